/*
 * Turns one picture into a row of equal icons. The loader looks at the dimensions the reader
 * reports before decoding, then leaves the cutting, and the handling of an unreadable picture, to
 * cutImageStrip.
 */
#include "ImageStrip.h"

#include <QImageReader>

namespace kit {

std::vector<QImage> cutImageStrip(const QImage& strip, QSize iconSize, const QColor& transparent)
{
    std::vector<QImage> icons;
    // A failed read arrives here as a null image and gives an empty list.
    if (strip.isNull() || iconSize.isEmpty() || strip.height() < iconSize.height())
        return icons;
    QImage source = strip.convertToFormat(QImage::Format_ARGB32);
    if (transparent.isValid()) {
        // Alpha is masked out, so pixels match on their colour alone.
        const QRgb key = transparent.rgb() & 0x00FFFFFF;
        for (int y = 0; y < source.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(source.scanLine(y));
            for (int x = 0; x < source.width(); ++x)
                if ((line[x] & 0x00FFFFFF) == key)
                    line[x] = 0;
        }
    }
    // Whole icons only: 100 pixels at 16 each give 6, and the last 4 columns are dropped.
    const int count = source.width() / iconSize.width();
    icons.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        icons.push_back(source.copy(i * iconSize.width(), 0, iconSize.width(), iconSize.height()));
    return icons;
}

std::vector<QImage> loadImageStrip(const QString& path, QSize iconSize, const QColor& transparent)
{
    QImageReader reader(path);
    // A strip is a small picture; refuse anything absurd before decoding it.
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > 100000 || size.height() > 1024))
        return {};
    return cutImageStrip(reader.read(), iconSize, transparent);
}

} // namespace kit
