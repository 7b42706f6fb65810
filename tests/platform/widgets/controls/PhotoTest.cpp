// Photo thumbnails: the fit rule, scaled and upright decoding of real JPEG files, the background
// loader and the photo button.
#include "ControlsFixture.h"

#include "widgets/PhotoButton.h"
#include "widgets/Thumbnail.h"
#include "support/Espera.h"
#include "support/Prazo.h"
#include "support/Tarefas.h"

#include <QBuffer>
#include <QDeadlineTimer>
#include <QFile>
#include <QHBoxLayout>
#include <QImageWriter>
#include <QPainter>
#include <QSignalSpy>
#include <QThread>

#include <set>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using controlstest::ControlsTest;

namespace {

// A JPEG photo, left half red and right half blue, with an EXIF orientation when one is given
// (6: the camera was turned, the photo shows turned a quarter clockwise).
QString writePhoto(const QString& path, QSize size, int orientation = 0)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    p.fillRect(QRect(0, 0, size.width() / 2, size.height()), QColor(220, 0, 0));
    p.fillRect(QRect(size.width() / 2, 0, size.width() - size.width() / 2, size.height()), QColor(0, 0, 220));
    p.end();
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(90);
    EXPECT_TRUE(writer.write(image));
    if (orientation) {
        // APP1 "Exif": a little-endian TIFF header and one IFD entry, Orientation (0x0112).
        QByteArray tiff = QByteArray::fromHex("49492a0008000000" "0100" "120103000100000000000000" "00000000");
        tiff[8 + 2 + 8] = char(orientation);
        const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
        QByteArray app1 = QByteArray::fromHex("ffe1");
        const int length = int(payload.size()) + 2;
        app1.append(char(length >> 8)).append(char(length & 0xFF)).append(payload);
        jpeg.insert(2, app1); // right after the start-of-image marker
    }
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(jpeg);
    return path;
}

bool near(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) < 60 && std::abs(a.green() - b.green()) < 60 && std::abs(a.blue() - b.blue()) < 60;
}

const QColor kRed(220, 0, 0);
const QColor kBlue(0, 0, 220);

class KitControlsThumbnail : public ControlsTest {};

TEST_F(KitControlsThumbnail, FitsShrinksNeverEnlargesAndCentres)
{
    struct Case {
        QSize photo;
        QSize box;
        QRect expected;
    };
    const Case cases[] = {
        {{4000, 3000}, {200, 120}, {20, 0, 160, 120}},
        {{100, 50}, {200, 120}, {50, 35, 100, 50}},
        {{10, 1000}, {200, 120}, {99, 0, 1, 120}}, // a side never shrinks below a pixel
        {{200, 120}, {200, 120}, {0, 0, 200, 120}},
        {{0, 50}, {200, 120}, {}},
        {{100, 50}, {0, 120}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kit::fitRect(c.photo, c.box), c.expected) << c.photo.width() << "x" << c.photo.height();
}

// A picture of two halves, red and blue, stored in the forms a camera or an editor writes: a
// palette of two colours is written one bit a pixel.
QString writeHalves(const QString& path, QSize size, QImage::Format format)
{
    QImage pic(size, QImage::Format_RGB32);
    pic.fill(kBlue);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width() / 2; ++x)
            pic.setPixelColor(x, y, kRed);
    const QImage stored = format == QImage::Format_RGB32
        ? pic
        : pic.convertToFormat(format, QList<QRgb>{kRed.rgb(), kBlue.rgb()}, Qt::ThresholdDither);
    return stored.save(path) ? path : QString();
}

TEST_F(KitControlsThumbnail, EveryKindOfPictureShowsWholeWhenScaled)
{
    const std::pair<const char*, QImage::Format> kinds[] = {
        {"paleta1.png", QImage::Format_Mono}, {"paleta8.png", QImage::Format_Indexed8},
        {"cores.png", QImage::Format_RGB32}, {"cores.jpg", QImage::Format_RGB32}};
    for (const auto& [name, format] : kinds) {
        const QString path = writeHalves(dir.filePath(QLatin1String(name)), QSize(400, 200), format);
        ASSERT_FALSE(path.isEmpty()) << name;
        const QImage thumb = kit::loadThumbnail(path, QSize(100, 100));
        ASSERT_EQ(thumb.size(), QSize(100, 50)) << name;
        for (int x : {5, 20, 40})
            EXPECT_TRUE(near(thumb.pixelColor(x, 25), kRed)) << name << " at " << x;
        for (int x : {60, 80, 95})
            EXPECT_TRUE(near(thumb.pixelColor(x, 25), kBlue)) << name << " at " << x;
    }
}

TEST_F(KitControlsThumbnail, DecodesScaledAndUpright)
{
    const QString turned = writePhoto(dir.filePath(QStringLiteral("turned.jpg")), QSize(400, 200), 6);
    EXPECT_EQ(kit::photoSize(turned), QSize(200, 400)) << "the orientation swaps the sides";
    const QImage thumb = kit::loadThumbnail(turned, QSize(100, 100));
    ASSERT_FALSE(thumb.isNull());
    EXPECT_EQ(thumb.size(), QSize(50, 100));
    // Turned a quarter clockwise, the red left half is now on top.
    EXPECT_TRUE(near(thumb.pixelColor(25, 10), kRed));
    EXPECT_TRUE(near(thumb.pixelColor(25, 90), kBlue));

    const QString plain = writePhoto(dir.filePath(QStringLiteral("FOTO.JPG")), QSize(400, 200));
    EXPECT_EQ(kit::loadThumbnail(plain, QSize(100, 100)).size(), QSize(100, 50));
    EXPECT_EQ(kit::loadThumbnail(plain, QSize(1000, 1000)).size(), QSize(400, 200)) << "never enlarged";
    EXPECT_EQ(kit::loadThumbnail(plain, QSize()).size(), QSize(400, 200));

    QFile text(dir.filePath(QStringLiteral("notas.jpg")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("não é uma foto");
    text.close();
    EXPECT_TRUE(kit::loadThumbnail(text.fileName(), QSize(100, 100)).isNull());
    EXPECT_TRUE(kit::loadThumbnail(dir.filePath(QStringLiteral("falta.jpg")), QSize(100, 100)).isNull());
    EXPECT_FALSE(kit::photoSize(dir.filePath(QStringLiteral("falta.jpg"))).isValid());
}

TEST_F(KitControlsThumbnail, LoaderDecodesManyAwayFromTheInterfaceThread)
{
    const quoraltest::Tarefas inicio;
    kit::ThumbnailLoader loader;
    QSignalSpy finished(&loader, &kit::ThumbnailLoader::finished);
    std::set<int> keys;
    bool onInterfaceThread = true;
    QObject::connect(&loader, &kit::ThumbnailLoader::thumbnailReady, [&](int key, const QString&, const QImage& image) {
        keys.insert(key);
        onInterfaceThread = onInterfaceThread && QThread::currentThread() == qApp->thread();
        if (key == 12)
            EXPECT_TRUE(image.isNull());
        else
            EXPECT_EQ(image.size(), QSize(80, 40));
    });
    for (int i = 0; i < 12; ++i)
        loader.load(i, writePhoto(dir.filePath(QStringLiteral("f%1.jpg").arg(i)), QSize(320, 160)), QSize(80, 80));
    loader.load(12, dir.filePath(QStringLiteral("falta.jpg")), QSize(80, 80));
    EXPECT_GT(loader.pending(), 0);
    ASSERT_TRUE(finished.wait(quoraltest::limiteMs(5000)));
    EXPECT_EQ(keys.size(), 13u);
    EXPECT_TRUE(onInterfaceThread) << "results arrive on the interface thread";
    EXPECT_EQ(loader.pending(), 0);

    // Stopped, nothing queued or under way before the stop reports. One decode is held at its
    // photo, a pipe whose other end the test has, until the loader was stopped; the others are
    // queued behind it or decoded meanwhile. Once every thread the loader started has ended, all
    // they posted is here to be handled, and none of it may arrive.
    ASSERT_TRUE(inicio.novasTerminaram()) << "the first decodes' threads";
    keys.clear();
    const QString pipe = dir.filePath(QStringLiteral("retida.jpg"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    QFile first(dir.filePath(QStringLiteral("f0.jpg")));
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    const QByteArray photo = first.readAll();
    const quoraltest::Tarefas antes;
    loader.load(100, pipe, QSize(80, 80));
    for (int i = 0; i < 12; ++i)
        loader.load(101 + i, dir.filePath(QStringLiteral("f%1.jpg").arg(i)), QSize(80, 80));
    int fd = -1;
    for (const QDeadlineTimer prazo(quoraltest::limiteMs(5000));
         (fd = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) < 0 && errno == ENXIO
         && !prazo.hasExpired();)
        QThread::msleep(2);
    ASSERT_GE(fd, 0) << "the pipe's decode never began";
    loader.stop();
    EXPECT_EQ(::write(fd, photo.constData(), size_t(photo.size())), photo.size());
    ::close(fd);
    ASSERT_TRUE(antes.novasTerminaram()) << "the loader's threads";
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(keys.empty());
    EXPECT_EQ(loader.pending(), 0);
}

class KitControlsPhotoButton : public ControlsTest {};

TEST_F(KitControlsPhotoButton, ShowsThePhotoFittedInsideItsFrame)
{
    const QString wide = writePhoto(dir.filePath(QStringLiteral("1234_Apto_F1.jpg")), QSize(800, 200));
    kit::PhotoButton button;
    button.resize(202, 122);
    QSignalSpy loaded(&button, &kit::PhotoButton::photoLoaded);
    button.SetPhotoPath(wide);
    EXPECT_TRUE(loaded.isEmpty()) << "a hidden button waits for its size";
    // The decode may finish while the window is still being shown on a busy machine: count
    // what arrived rather than wait for a signal that may already be in the spy.
    const auto loads = [&](int n) {
        return loaded.count() >= n || (loaded.wait(quoraltest::limiteMs(2500)) && loaded.count() >= n);
    };
    showAndFocus(&button);
    ASSERT_TRUE(loads(1));
    EXPECT_FALSE(button.IsLoading());
    const QImage face = button.grab().toImage();
    EXPECT_EQ(face.pixelColor(0, 0), QColor(0xC0, 0xC0, 0xC0)) << "grey frame";
    EXPECT_EQ(face.pixelColor(100, 10), QColor(Qt::white)) << "white above the photo";
    EXPECT_TRUE(near(face.pixelColor(50, 61), kRed));
    EXPECT_TRUE(near(face.pixelColor(150, 61), kBlue));

    // Growing decodes again at the larger size.
    button.resize(402, 242);
    EXPECT_TRUE(button.IsLoading());
    ASSERT_TRUE(loads(2));
    EXPECT_EQ(button.image().width(), 400);

    // A missing photo leaves the white face; the button still clicks from the keyboard.
    button.SetPhotoPath(dir.filePath(QStringLiteral("falta.jpg")));
    ASSERT_TRUE(loads(3));
    EXPECT_TRUE(loaded.last().at(0).value<QImage>().isNull());
    EXPECT_EQ(button.grab().toImage().pixelColor(200, 120), QColor(Qt::white));
    QSignalSpy clicked(&button, &QAbstractButton::clicked);
    QTest::keyClick(&button, Qt::Key_Space);
    EXPECT_EQ(clicked.count(), 1);
}

TEST_F(KitControlsPhotoButton, Screenshot)
{
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    const QString photos[] = {
        writePhoto(dir.filePath(QStringLiteral("a.jpg")), QSize(1200, 900)),
        writePhoto(dir.filePath(QStringLiteral("b.jpg")), QSize(900, 1200)),
        writePhoto(dir.filePath(QStringLiteral("c.jpg")), QSize(1200, 600), 6),
        QString(),
    };
    std::vector<kit::PhotoButton*> buttons;
    for (const QString& p : photos) {
        auto* b = new kit::PhotoButton;
        b->SetPhotoPath(p);
        layout->addWidget(b);
        buttons.push_back(b);
    }
    window.resize(700, 160);
    window.show();
    for (kit::PhotoButton* b : buttons)
        ASSERT_TRUE(quoraltest::ateQue([&] { return !b->IsLoading(); }));
    quoraltest::screenshot(&window, QStringLiteral("kit-controls-photos"));
}

} // namespace
