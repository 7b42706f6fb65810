#pragma once
// Helpers of the chart tests: pictures of a chart and where a colour lands in them.

#include "charts/Plotvia.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPointF>

#include <cmath>
#include <optional>

namespace chartstest {

inline QImage render(CPlotvia& chart, QSize size = QSize(640, 400), int dpi = 96)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
    image.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
    image.fill(Qt::white);
    QPainter painter(&image);
    chart.Draw(painter, image.rect());
    return image;
}

inline bool near(QRgb pixel, const QColor& color, int tolerance = 40)
{
    return std::abs(qRed(pixel) - color.red()) <= tolerance && std::abs(qGreen(pixel) - color.green()) <= tolerance
        && std::abs(qBlue(pixel) - color.blue()) <= tolerance;
}

struct Blob {
    int count = 0;
    QPointF centre;
};

// Pixels of about this colour in the picture (optionally within a rectangle), and their centre.
inline Blob find(const QImage& image, const QColor& color, QRect within = QRect(), int tolerance = 40)
{
    const QImage img = image.convertToFormat(QImage::Format_ARGB32);
    if (within.isNull())
        within = img.rect();
    Blob blob;
    double sx = 0, sy = 0;
    for (int y = within.top(); y <= within.bottom(); ++y)
        for (int x = within.left(); x <= within.right(); ++x)
            if (near(img.pixel(x, y), color, tolerance)) {
                ++blob.count;
                sx += x;
                sy += y;
            }
    if (blob.count)
        blob.centre = QPointF(sx / blob.count, sy / blob.count);
    return blob;
}

// The bounding box of the pixels of about this colour.
inline QRect extent(const QImage& image, const QColor& color, int tolerance = 40)
{
    const QImage img = image.convertToFormat(QImage::Format_ARGB32);
    QRect box;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (near(img.pixel(x, y), color, tolerance))
                box |= QRect(x, y, 1, 1);
    return box;
}

// Dark pixels (text) inside the rectangle.
inline int inkIn(const QImage& image, const QRect& r)
{
    const QImage img = image.convertToFormat(QImage::Format_ARGB32);
    int n = 0;
    for (int y = std::max(0, r.top()); y <= std::min(img.height() - 1, r.bottom()); ++y)
        for (int x = std::max(0, r.left()); x <= std::min(img.width() - 1, r.right()); ++x)
            if (qGray(img.pixel(x, y)) < 110)
                ++n;
    return n;
}

} // namespace chartstest
