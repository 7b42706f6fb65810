// Draws the program's own pictures into the folder given on the command line:
//   splash.png  450 x 282, shown while the main window comes up;
//   about.png   178 x 299, down the left side of the About box;
//   banner4263.png, banner4264.png, banner4267.png, banner4269.png, banner4271.png, banner4273.png,
//   banner4275.png, banner4277.png, banner4279.png, banner4265.png  300 x 40, the banners at the
//               top right of the record forms, one per property type;
//   ../noimage.png  320 x 240, next to the program: what a photo position without a photo shows.
// Each picture is one row of the table at the end; a new picture is a new row.

#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>

#include <cstdio>
#include <functional>

namespace {

const QColor kDeepBlue(0x0B, 0x2F, 0x5B);
const QColor kBlue(0x1D, 0x5F, 0xA8);
const QColor kSky(0x5B, 0x9B, 0xD5);
const QColor kGold(0xF2, 0xB1, 0x34);

void background(QPainter& p, const QRect& r)
{
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0.0, kDeepBlue);
    g.setColorAt(0.65, kBlue);
    g.setColorAt(1.0, kSky);
    p.fillRect(r, g);
    // A faint grid, as on a chart.
    p.setPen(QPen(QColor(255, 255, 255, 18), 1));
    for (int x = r.left(); x < r.right(); x += 24)
        p.drawLine(x, r.top(), x, r.bottom());
    for (int y = r.top(); y < r.bottom(); y += 24)
        p.drawLine(r.left(), y, r.right(), y);
}

// Buildings along the bottom edge, lit windows here and there. The seed keeps the skyline the
// same from build to build.
void skyline(QPainter& p, const QRect& r, int baseHeight, quint32 seed)
{
    QRandomGenerator random(seed);
    int x = r.left() - 4;
    while (x < r.right()) {
        const int w = 18 + int(random.bounded(22));
        const int h = baseHeight / 2 + int(random.bounded(quint32(baseHeight)));
        const QRect building(x, r.bottom() - h + 1, w, h);
        const int shade = 40 + int(random.bounded(30));
        p.fillRect(building, QColor(255, 255, 255, shade));
        p.setPen(QColor(255, 255, 255, 90));
        p.drawLine(building.topLeft(), building.topRight());
        for (int wy = building.top() + 5; wy < building.bottom() - 4; wy += 8)
            for (int wx = building.left() + 4; wx < building.right() - 3; wx += 7)
                if (random.bounded(5) == 0)
                    p.fillRect(QRect(wx, wy, 3, 4), QColor(255, 236, 170, 200));
        x += w + 2;
    }
}

// Sample points around a rising line: the market data a valuation model is fitted to.
void scatterAndLine(QPainter& p, const QRectF& area, int points, quint32 seed)
{
    QRandomGenerator random(seed);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 190));
    for (int i = 0; i < points; ++i) {
        const double t = random.generateDouble();
        const double noise = (random.generateDouble() - 0.5) * 0.35;
        const double y = 1.0 - (0.15 + 0.7 * t + noise * 0.5);
        p.drawEllipse(QPointF(area.left() + t * area.width(), area.top() + qBound(0.0, y, 1.0) * area.height()), 2.2,
                      2.2);
    }
    QPen line(kGold, 2.5);
    line.setCapStyle(Qt::RoundCap);
    p.setPen(line);
    p.drawLine(QPointF(area.left(), area.top() + 0.85 * area.height()),
               QPointF(area.right(), area.top() + 0.15 * area.height()));
}

QFont font(int pixelSize, bool bold)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    return f;
}

void drawSplash(QPainter& p, const QRect& r)
{
    background(p, r);
    scatterAndLine(p, QRectF(210, 40, 215, 120), 36, 7);
    skyline(p, r, 70, 11);

    p.setPen(Qt::white);
    p.setFont(font(52, true));
    p.drawText(QRect(24, 28, 260, 64), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Quoral"));
    p.setPen(kGold);
    p.fillRect(QRect(28, 94, 64, 3), kGold);
    p.setPen(Qt::white);
    p.setFont(font(14, false));
    p.drawText(QRect(28, 104, 220, 40), Qt::AlignLeft | Qt::TextWordWrap,
               QStringLiteral("Banco de Dados do Mercado Imobiliário"));
    p.setFont(font(12, false));
    p.setPen(QColor(255, 255, 255, 210));
    p.drawText(QRect(28, 146, 200, 18), Qt::AlignLeft, QStringLiteral("versão 4.40"));

    // The bottom band with what the program is for.
    const QRect band(0, r.bottom() - 26, r.width(), 27);
    p.fillRect(band, QColor(5, 25, 50, 170));
    p.setPen(QColor(255, 255, 255, 230));
    p.setFont(font(11, false));
    p.drawText(band.adjusted(14, 0, -14, 0), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Avaliação de imóveis  •  Modelos estatísticos  •  Laudos"));
}

void drawAbout(QPainter& p, const QRect& r)
{
    background(p, r);
    scatterAndLine(p, QRectF(18, 120, 142, 70), 22, 5);
    skyline(p, r, 60, 3);

    p.setPen(Qt::white);
    p.setFont(font(34, true));
    p.drawText(QRect(0, 22, r.width(), 44), Qt::AlignHCenter | Qt::AlignVCenter, QStringLiteral("Quoral"));
    p.fillRect(QRect(r.width() / 2 - 28, 70, 56, 3), kGold);
    p.setFont(font(11, false));
    p.drawText(QRect(10, 80, r.width() - 20, 34), Qt::AlignHCenter | Qt::TextWordWrap,
               QStringLiteral("Banco de Dados do Mercado Imobiliário"));
}

// A record form's banner: the type's name over a band of the program's colours and a skyline.
std::function<void(QPainter&, const QRect&)> banner(const char* text, quint32 seed)
{
    return [text, seed](QPainter& p, const QRect& r) {
        QLinearGradient g(r.topLeft(), r.topRight());
        g.setColorAt(0.0, kDeepBlue);
        g.setColorAt(1.0, kSky);
        p.fillRect(r, g);
        p.setRenderHint(QPainter::Antialiasing);
        skyline(p, QRect(r.width() / 2, 0, r.width() / 2, r.height()), r.height() / 3, seed);
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPixelSize(17);
        f.setBold(true);
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(r.adjusted(12, 0, -8, 0), Qt::AlignLeft | Qt::AlignVCenter, QString::fromUtf8(text));
        p.setPen(kGold);
        p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    };
}

// The placeholder of a photo position: a light frame, a camera and "Sem foto".
void drawNoImage(QPainter& p, const QRect& r)
{
    p.fillRect(r, QColor(0xF4, 0xF6, 0xF9));
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0xB8, 0xC4, 0xD2), 2, Qt::DashLine));
    p.drawRect(r.adjusted(6, 6, -7, -7));
    const QRectF body(r.center().x() - 50, r.center().y() - 50, 100, 64);
    p.setPen(QPen(QColor(0x8A, 0x9B, 0xB0), 4));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(body, 10, 10);
    p.drawRect(QRectF(body.left() + 18, body.top() - 12, 26, 12));
    p.drawEllipse(body.center(), 20, 20);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(18);
    p.setFont(f);
    p.setPen(QColor(0x6B, 0x7C, 0x93));
    p.drawText(QRect(r.left(), int(body.bottom()) + 12, r.width(), 30), Qt::AlignHCenter | Qt::AlignTop,
               QStringLiteral("Sem foto"));
}

struct Picture {
    const char* file;
    QSize size;
    std::function<void(QPainter&, const QRect&)> draw;
};

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: makepictures <folder>\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(folder.path())) {
        std::fprintf(stderr, "makepictures: cannot create %s\n", argv[1]);
        return 1;
    }
    const Picture pictures[] = {
        {"splash.png", {450, 282}, drawSplash},
        {"about.png", {178, 299}, drawAbout},
        {"banner4263.png", {300, 40}, banner("Apartamentos", 4263)},
        {"banner4264.png", {300, 40}, banner("Armazéns / Galpões", 4264)},
        {"banner4267.png", {300, 40}, banner("Salas / Andar Corrido", 4267)},
        {"banner4269.png", {300, 40}, banner("Garagens", 4269)},
        {"banner4271.png", {300, 40}, banner("Glebas", 4271)},
        {"banner4273.png", {300, 40}, banner("Imóveis Rurais", 4273)},
        {"banner4275.png", {300, 40}, banner("Lojas", 4275)},
        {"banner4277.png", {300, 40}, banner("Lotes", 4277)},
        {"banner4279.png", {300, 40}, banner("Casas", 4279)},
        {"banner4265.png", {300, 40}, banner("Sítios Históricos", 4265)},
        {"../noimage.png", {320, 240}, drawNoImage},
    };
    for (const Picture& picture : pictures) {
        QImage image(picture.size, QImage::Format_RGB32);
        {
            QPainter p(&image);
            p.setRenderHint(QPainter::TextAntialiasing);
            picture.draw(p, image.rect());
        }
        const QString path = folder.filePath(QString::fromLatin1(picture.file));
        if (!image.save(path)) {
            std::fprintf(stderr, "makepictures: cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    return 0;
}
