#include "platform/imaging/PhotoShrink.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QSaveFile>

#include <algorithm>
#include <cmath>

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

bool CopyPhotoFile(const QString& source, const QString& target, const std::function<bool()>& stop)
{
    // A photo that already is the target stays where it is.
    const QFileInfo from(source);
    if (from.exists() && QFileInfo(target).canonicalFilePath() == from.canonicalFilePath())
        return true;
    if (!from.isFile())
        return false;
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    // Written beside the target under a temporary name and renamed over it only when whole, so
    // a copy that fails halfway leaves the old photo as it was.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    QByteArray buffer(256 * 1024, Qt::Uninitialized);
    for (;;) {
        // A large photo takes a while: a job stopped meanwhile leaves the target as it was.
        if (stop && stop()) {
            out.cancelWriting();
            return false;
        }
        const qint64 n = in.read(buffer.data(), buffer.size());
        if (n < 0) {
            out.cancelWriting();
            return false;
        }
        if (n == 0)
            break;
        if (out.write(buffer.constData(), n) != n) {
            out.cancelWriting();
            return false;
        }
    }
    return out.commit();
}

bool ShrinkPhotoFile(const QString& source, const QString& target, int width, int height)
{
    QImageReader reader(source);
    reader.setAutoTransform(true);
    const QSize original = reader.size();
    if (!original.isValid())
        return false;
    const QSize wanted = CoverShrinkSize(original, width, height);
    if (wanted == original)
        return CopyPhotoFile(source, target); // nothing to shrink: keep the file as it is
    reader.setScaledSize(wanted);
    QImage image = reader.read();
    if (image.isNull()) {
        // Some formats cannot decode scaled: decode whole and scale here.
        QImageReader full(source);
        full.setAutoTransform(true);
        image = full.read();
        if (image.isNull())
            return false;
        image = image.scaled(wanted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    const QByteArray format = QFileInfo(target).suffix().toLower().toLatin1();
    if (!image.save(&out, format.isEmpty() ? nullptr : format.constData(), 90))
        return false;
    return out.commit();
}

} // namespace img
