#include "platform/imaging/PhotoShrink.h"
#include "platform/imaging/ScaledDecode.h"

#include "platform/files/Replace.h"
#include "platform/threads/Stop.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace img {

QSize CoverShrinkSize(QSize size, int width, int height)
{
    if (size.width() <= 0 || size.height() <= 0 || width <= 0 || height <= 0)
        return size;
    const double scale = std::max(double(width) / size.width(), double(height) / size.height());
    if (scale >= 1.0)
        return size;
    return QSize(std::max(1, int(std::lround(size.width() * scale))),
                 std::max(1, int(std::lround(size.height() * scale))));
}

namespace {

// A photo another program holds a lease on (a folder being synchronised) waits for the lease to
// go, up to the system's lease-break time; a job stopped meanwhile gives the wait up.
bool openPhoto(const QString& source, QFile& file, const std::function<bool()>& stop = {})
{
    const int fd = thr::openFile(QFile::encodeName(source).constData(), O_RDONLY, stop);
    if (fd < 0)
        return false;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    return true;
}

} // namespace

namespace {

// Writes all of `bytes` to `fd`; false with errno when the system takes less.
bool writeAll(int fd, const char* bytes, qint64 size)
{
    const int e = files::writeAll(fd, bytes, std::size_t(size));
    errno = e;
    return e == 0;
}

// Writes a photo file through a private file beside the target put in its place, so that a write
// that fails halfway leaves an old photo as it was.
bool writeReplacing(const QString& target, const std::function<bool(int fd)>& write)
{
    const int e = files::writeFile(QFile::encodeName(target).toStdString(),
                                   [&](int fd, const std::string&) { return write(fd) ? 0 : (errno ? errno : EIO); });
    errno = e;
    return e == 0;
}

} // namespace

bool CopyPhotoInto(const QString& source, int fd, const std::function<bool()>& stop)
{
    QFile in;
    if (!openPhoto(source, in, stop))
        return false;
    QByteArray buffer(256 * 1024, Qt::Uninitialized);
    for (;;) {
        // A large photo takes a while: a job stopped meanwhile gives the copy up.
        if (stop && stop()) {
            errno = ECANCELED;
            return false;
        }
        const qint64 n = in.read(buffer.data(), buffer.size());
        if (n < 0) {
            errno = EIO;
            return false;
        }
        if (n == 0)
            return true;
        if (!writeAll(fd, buffer.constData(), n))
            return false;
    }
}

bool CopyPhotoFile(const QString& source, const QString& target, const std::function<bool()>& stop)
{
    // A photo that already is the target stays where it is.
    const QFileInfo from(source);
    if (from.exists() && QFileInfo(target).canonicalFilePath() == from.canonicalFilePath())
        return true;
    if (!from.isFile())
        return false;
    return writeReplacing(target, [&](int fd) { return CopyPhotoInto(source, fd, stop); });
}

namespace {

// Whether the JPEG data runs from its start marker to its end marker. A file cut short decodes all
// the same, its missing part grey, with no more than a warning: only its markers tell. Segments
// are passed over by their lengths and the coded data of a scan by its stuffed bytes; stray bytes
// between segments are let pass, as the decoder lets them.
bool jpegReachesItsEnd(const uchar* p, qsizetype n)
{
    if (n < 4 || p[0] != 0xFF || p[1] != 0xD8)
        return false;
    qsizetype i = 2;
    for (;;) {
        while (i < n && p[i] != 0xFF)
            ++i;
        while (i < n && p[i] == 0xFF) // fill bytes before a marker
            ++i;
        if (i >= n)
            return false;
        const uchar marker = p[i++];
        if (marker == 0xD9) // end of image
            return true;
        if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue; // no segment follows
        if (i + 2 > n)
            return false;
        const qsizetype length = (qsizetype(p[i]) << 8) | p[i + 1];
        if (length < 2 || i + length > n)
            return false;
        i += length;
        if (marker != 0xDA)
            continue;
        // A scan: its coded data ends at the first marker that is not a restart.
        for (;;) {
            const void* ff = std::memchr(p + i, 0xFF, std::size_t(n - i));
            if (!ff)
                return false;
            i = static_cast<const uchar*>(ff) - p;
            if (i + 1 >= n)
                return false;
            const uchar next = p[i + 1];
            if (next == 0x00 || (next >= 0xD0 && next <= 0xD7))
                i += 2;
            else if (next == 0xFF)
                ++i;
            else
                break;
        }
    }
}

// Whether a bitmap holds every pixel its headers declare. Its decoder reads one cut short all the
// same, the missing rows black, without a word.
bool bmpHoldsItsPixels(const uchar* p, qsizetype n)
{
    const auto le = [p](qsizetype at, int bytes) {
        quint32 v = 0;
        for (int i = bytes - 1; i >= 0; --i)
            v = (v << 8) | p[at + i];
        return v;
    };
    if (n < 26)
        return false;
    const quint64 offset = le(10, 4);
    const quint32 header = le(14, 4);
    quint64 width = 0, height = 0, bits = 0, compression = 0, imageSize = 0;
    if (header == 12) {
        width = le(18, 2);
        height = le(20, 2);
        bits = le(24, 2);
    } else if (header >= 40 && n >= 14 + 40) {
        width = quint64(std::abs(qint64(qint32(le(18, 4)))));
        height = quint64(std::abs(qint64(qint32(le(22, 4)))));
        bits = le(28, 2);
        compression = le(30, 4);
        imageSize = le(34, 4);
    } else {
        return false;
    }
    quint64 needed = 0;
    if (compression == 0 || compression == 3 || compression == 6) // plain pixels, bit fields
        needed = (width * bits + 31) / 32 * 4 * height;
    else
        needed = imageSize; // compressed: the size the header gives
    return offset + needed <= quint64(n);
}

} // namespace

PhotoRead::PhotoRead(const QString& source, QSize cover) : m_source(source)
{
    if (source.isEmpty() || !QFileInfo(source).isFile())
        return;
    QFile file;
    if (!openPhoto(source, file))
        return;
    // Read into memory once: the decoder and the check of its end see the same bytes. Never
    // mapped: a file another program shortens meanwhile (a folder being synchronised, a card
    // rewritten) would end the program at the first page no longer there.
    QByteArray bytes = file.readAll();
    const uchar* data = reinterpret_cast<const uchar*>(bytes.constData());
    const qint64 size = bytes.size();
    if (size <= 0)
        return;
    const auto decoder = [&bytes](QBuffer& device, QImageReader& reader) {
        device.setBuffer(&bytes);
        device.open(QIODevice::ReadOnly);
        reader.setDevice(&device);
        reader.setDecideFormatFromContent(true);
        reader.setAutoTransform(true);
    };
    QBuffer device;
    QImageReader reader;
    decoder(device, reader);
    const QSize original = reader.size();
    const QSize wanted = cover.isValid() ? CoverShrinkSize(original, cover.width(), cover.height()) : original;
    QImage image;
    const bool shrink = wanted != original && original.isValid();
    const bool scaled = shrink && img::mayDecodeScaled(reader);
    // The reader scales before it turns the picture upright; a picture decoded whole is upright.
    const QSize upright = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90)
        ? wanted.transposed()
        : wanted;
    if (scaled)
        reader.setScaledSize(wanted);
    bool decoded = reader.read(&image) && !image.isNull();
    if (!decoded && scaled) {
        // Some formats cannot decode scaled: decode whole and scale below.
        QBuffer again;
        QImageReader whole;
        decoder(again, whole);
        decoded = whole.read(&image) && !image.isNull();
    }
    if (decoded && shrink && image.size() != upright)
        image = img::scaledSmoothly(image, upright);
    // A JPEG is known by its start marker, as its decoder knows it; a bitmap by its own.
    const bool jpeg = size >= 2 && data[0] == 0xFF && data[1] == 0xD8;
    const bool bmp = size >= 2 && data[0] == 'B' && data[1] == 'M';
    m_whole = decoded && (!jpeg || jpegReachesItsEnd(data, size)) && (!bmp || bmpHoldsItsPixels(data, size));
    if (!m_whole)
        return;
    if (wanted != original) {
        m_shrunk = std::move(image);
    } else if (!original.isValid() && cover.isValid()) {
        // A format that tells its size only once decoded: the picture as it shows is judged.
        const QSize shown = CoverShrinkSize(image.size(), cover.width(), cover.height());
        if (shown != image.size())
            m_shrunk = img::scaledSmoothly(image, shown);
    }
}

bool PhotoRead::writeInto(int fd, const QString& targetName, const std::function<bool()>& stop) const
{
    if (!m_whole) {
        errno = EINVAL;
        return false;
    }
    if (m_shrunk.isNull())
        return CopyPhotoInto(m_source, fd, stop); // nothing to shrink: keep the file as it is
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    const QByteArray format = QFileInfo(targetName).suffix().toLower().toLatin1();
    if (!m_shrunk.save(&buffer, format.isEmpty() ? nullptr : format.constData(), 90)) {
        errno = EINVAL;
        return false;
    }
    return writeAll(fd, bytes.constData(), bytes.size());
}

bool PhotoRead::writeTo(const QString& target, const std::function<bool()>& stop) const
{
    if (!m_whole)
        return false;
    return writeReplacing(target, [&](int fd) { return writeInto(fd, target, stop); });
}

bool ShrinkPhotoFile(const QString& source, const QString& target, int width, int height)
{
    return PhotoRead(source, QSize(width, height)).writeTo(target);
}

} // namespace img
