// Scaling a picture smoothly, whatever form it is stored in. Header only: the photo import, the
// kit's thumbnails and the printed report all scale photos, and none of them links the others.
#pragma once

#include <QImage>
#include <QImageReader>

namespace img {

// Qt's smooth scaling of a one-bit picture (a two-colour palette, as editors save a drawing)
// loses its colours and makes stripes, in QImage::scaled and in the decoders that scale while
// they read: such a picture is decoded whole and scaled in full colour.
inline bool mayDecodeScaled(QImageReader& reader)
{
    const QImage::Format stored = reader.imageFormat();
    return stored != QImage::Format_Mono && stored != QImage::Format_MonoLSB;
}

inline QImage scaledSmoothly(const QImage& image, QSize size)
{
    if (image.depth() == 1)
        return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32)
            .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace img
