#pragma once
// Colours kept as 0x00BBGGRR numbers (red in the low byte), as stored settings, chart calls and
// label styles give them, turned into QColor and back in one place.

#include <QColor>

namespace fw {

using ColorRef = quint32;

inline constexpr ColorRef RGBRef(int r, int g, int b)
{
    return ColorRef(r & 0xFF) | (ColorRef(g & 0xFF) << 8) | (ColorRef(b & 0xFF) << 16);
}

// The byte above blue is ignored (it carries flags in some callers).
inline QColor fromColorRef(ColorRef ref)
{
    return QColor(int(ref & 0xFF), int((ref >> 8) & 0xFF), int((ref >> 16) & 0xFF));
}

inline ColorRef toColorRef(const QColor& color)
{
    return RGBRef(color.red(), color.green(), color.blue());
}

} // namespace fw
