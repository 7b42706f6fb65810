// A photo that another program shortens while it is being imported (a folder being synced, a
// camera's card written again): the import must say the photo is no whole picture, never end
// the program.
#include "platform/imaging/PhotoShrink.h"

#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include <unistd.h>

namespace {

// Whether this process holds the file open or mapped.
bool held(const std::string& path)
{
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);)
        if (line.find(path) != std::string::npos)
            return true;
    std::error_code error;
    for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd", error))
        if (std::filesystem::read_symlink(fd.path(), error) == path)
            return true;
    return false;
}

// The file is cut to nothing the moment the reading holds it; whatever the reading then makes of
// it, the program goes on.
void readWhileShortened(const QString& path)
{
    const std::string p = QFile::encodeName(path).toStdString();
    std::atomic<bool> done{false};
    std::thread cutter([&] {
        while (!done && !held(p))
            std::this_thread::yield();
        if (!done)
            ::truncate(p.c_str(), 0);
    });
    const img::PhotoRead read(path, QSize(800, 600));
    done = true;
    cutter.join();
    std::exit(0);
}

TEST(ImagingPhotoReadDeath, APhotoShortenedWhileReadLeavesTheProgramRunning)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QImage big(4000, 3000, QImage::Format_RGB32);
    auto* rng = QRandomGenerator::global();
    for (int y = 0; y < big.height(); ++y) {
        auto* line = reinterpret_cast<quint32*>(big.scanLine(y));
        for (int x = 0; x < big.width(); ++x)
            line[x] = rng->generate();
    }
    const QString path = dir.filePath(QStringLiteral("foto.jpg"));
    ASSERT_TRUE(big.save(path, "JPEG", 95));
    ASSERT_TRUE(img::PhotoRead(path, QSize(800, 600)).isWhole());
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(readWhileShortened(path), ::testing::ExitedWithCode(0), "");
}

// Photos of other formats cut short, as a copy that stopped halfway leaves them: none is whole.
TEST(ImagingPhotoRead, OtherFormatsCutShortAreNoWholePicture)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QImage pic(1200, 900, QImage::Format_RGB32);
    auto* rng = QRandomGenerator::global();
    for (int y = 0; y < pic.height(); ++y)
        for (int x = 0; x < pic.width(); ++x)
            pic.setPixel(x, y, (x * 7 + y * 3) % 256 * 0x10101 ^ (rng->generate() & 0x0F0F0F));
    for (const char* format : {"png", "bmp", "ppm", "gif", "webp", "tiff"}) {
        const QString whole = dir.filePath(QStringLiteral("inteira.") + QLatin1String(format));
        if (!pic.save(whole, format))
            continue; // no writer for it here
        QFile f(whole);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        const QString cut = dir.filePath(QStringLiteral("metade.") + QLatin1String(format));
        QFile c(cut);
        ASSERT_TRUE(c.open(QIODevice::WriteOnly));
        c.write(bytes.left(bytes.size() / 2));
        c.close();
        EXPECT_TRUE(img::PhotoRead(whole).isWhole()) << format;
        EXPECT_FALSE(img::PhotoRead(cut).isWhole()) << format << " cut to half is taken as whole";
        EXPECT_FALSE(img::PhotoRead(cut, QSize(640, 480)).isWhole()) << format << " cut to half, shrunk";
    }
}


// A picture larger than the cover is shrunk as it shows, whatever form it is stored in (a PNG of
// a two-colour palette is written one bit a pixel, and its scaled decode made stripes).
TEST(ImagingPhotoRead, EveryKindOfPictureShrinksAsItShows)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QColor red(220, 0, 0), blue(0, 0, 220);
    QImage pic(1280, 960, QImage::Format_RGB32);
    pic.fill(blue);
    for (int y = 0; y < pic.height(); ++y)
        for (int x = 0; x < pic.width() / 2; ++x)
            pic.setPixelColor(x, y, red);
    const std::pair<const char*, QImage> kinds[] = {
        {"paleta1.png", pic.convertToFormat(QImage::Format_Mono, {red.rgb(), blue.rgb()}, Qt::ThresholdDither)},
        {"paleta8.png", pic.convertToFormat(QImage::Format_Indexed8, {red.rgb(), blue.rgb()}, Qt::ThresholdDither)},
        {"cores.png", pic},
        {"cores.jpg", pic}};
    auto near = [](const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 && std::abs(a.blue() - b.blue()) < 40;
    };
    for (const auto& [name, stored] : kinds) {
        const QString source = dir.filePath(QLatin1String(name));
        ASSERT_TRUE(stored.save(source)) << name;
        const img::PhotoRead photo(source, QSize(640, 480));
        ASSERT_TRUE(photo.isWhole()) << name;
        const QString target = dir.filePath(QStringLiteral("menor_") + QLatin1String(name));
        ASSERT_TRUE(photo.writeTo(target)) << name;
        const QImage shrunk(target);
        ASSERT_EQ(shrunk.size(), QSize(640, 480)) << name;
        for (int x : {10, 150, 300})
            EXPECT_TRUE(near(shrunk.pixelColor(x, 240), red)) << name << " at " << x;
        for (int x : {340, 500, 630})
            EXPECT_TRUE(near(shrunk.pixelColor(x, 240), blue)) << name << " at " << x;
    }
}

} // namespace
