// photos_bench: the thumbnails of four generated 4000 x 3000 JPEGs against their full decode,
// and each photo effect on a 12 MP image against one 32-bit copy of it.
#include "reports/photos/EfeitosFoto.h"
#include "reports/photos/ImageToolView.h"

#include <QApplication>
#include <QImageReader>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>

using Clock = std::chrono::steady_clock;

namespace {

// Seconds elapsed since t, as a fraction; the steady clock is not moved by changes to the system
// time.
double since(Clock::time_point t)
{
    return std::chrono::duration<double>(Clock::now() - t).count();
}

// A photo-like picture: gradients with noise, so the decoder has real work.
QImage gerar(int w, int h, int semente)
{
    QImage img(w, h, QImage::Format_RGB32);
    // A fixed seed per image gives the same noise, and so the same pixels, on every run.
    QRandomGenerator rng(semente);
    for (int y = 0; y < h; ++y) {
        // Writing a row as QRgb values relies on the 32-bit format chosen above; with another
        // pixel size the index x would land on the wrong bytes.
        auto* linha = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const int n = int(rng.bounded(24));
            // The mask keeps each channel in 0 to 255 by wrapping: at x = 3999 of 4000 the red
            // ramp is 254, and noise of 23 gives 277, stored as 21.
            linha[x] = qRgb((x * 255 / w + n) & 255, (y * 255 / h + n) & 255, ((x + y) / 32 + n) & 255);
        }
    }
    return img;
}

} // namespace

int main(int argc, char** argv)
{
    // Set before QApplication is built, because its constructor chooses the platform plugin; the
    // benchmark then needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    QStringList paths;
    for (int i = 0; i < 4; ++i) {
        const QString p = dir.filePath(QStringLiteral("foto%1.jpg").arg(i));
        gerar(4000, 3000, i).save(p, "JPG", 85);
        paths << p;
    }

    auto t = Clock::now();
    for (const QString& p : paths)
        CImageToolView::Miniatura(p);
    const double miniaturas = since(t);
    t = Clock::now();
    for (const QString& p : paths)
        QImageReader(p).read();
    const double inteiras = since(t);
    std::printf("thumbnails of four 4000x3000 JPEGs: %.3f s; full decode %.3f s; ratio %.2f\n", miniaturas, inteiras,
                miniaturas / inteiras);

    const QImage img = gerar(4000, 3000, 9);
    t = Clock::now();
    const QImage copia = img.convertToFormat(QImage::Format_ARGB32);
    const double base = since(t);
    std::printf("one convertToFormat copy of 12 MP: %.3f s\n", base);
    for (int efeito : fotos::kEfeitos) {
        t = Clock::now();
        // Every effect starts from the same untouched img, so no result feeds the next; the gamma
        // effect gets 500 as its parameter and the others 128.
        const QImage out = fotos::AplicarEfeito(img, efeito, efeito == fotos::ID_GAMMA ? 500 : 128);
        const double s = since(t);
        std::printf("effect %d: %.3f s, ratio %.1f\n", efeito, s, s / base);
    }
    return copia.isNull() ? 1 : 0;
}
