#pragma once
// Image strips: one picture holding a row of equal icons side by side, cut into its squares.

#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>

#include <vector>

namespace kit {

// The icons of the strip, left to right, each of the given size; a strip narrower than a whole
// icon gives none. A valid transparent colour becomes transparent (strips without alpha).
std::vector<QImage> cutImageStrip(const QImage& strip, QSize iconSize, const QColor& transparent = QColor());
// The same for a strip read from a file (PNG, BMP, ...); none when it cannot be read.
std::vector<QImage> loadImageStrip(const QString& path, QSize iconSize, const QColor& transparent = QColor());

} // namespace kit
