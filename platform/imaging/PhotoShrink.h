// In-process photo shrinking (what the outside "convert -resize 640x480^>" did).
//
//   if (!img::ShrinkPhotoFile(src, dst, 640, 480)) { /* not written */ }
#pragma once

#include <QSize>
#include <QString>

#include <functional>

namespace img {

// The size that the geometry "WxH^>" gives an image of size `size`: scaled, keeping its
// aspect, so that it just covers W by H, and only when that makes it smaller; otherwise unchanged.
QSize CoverShrinkSize(QSize size, int width, int height);

// Copies `source` over `target` through a temporary file in the target's folder renamed over it,
// so a failed copy leaves an existing target untouched; true at once when both name the same file.
bool CopyPhotoFile(const QString& source, const QString& target, const std::function<bool()>& stop = {});

// Reads `source`, shrinks it by CoverShrinkSize and writes it to `target` in the format of the
// target's extension (through a temporary file renamed over the target). An image that needs
// no shrinking is copied unchanged. Returns false when the source cannot be read or the target
// cannot be written.
bool ShrinkPhotoFile(const QString& source, const QString& target, int width, int height);

} // namespace img
