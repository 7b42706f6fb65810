/*
 * Converts between Windows-1252 bytes and UTF-16, one code unit per byte both ways. One table
 * serves both directions, so bytes decoded here encode back to themselves.
 */
#include "Windows1252.h"

namespace fw {

namespace {

// 0x80–0x9F; 0 where the code page leaves the code unassigned.
constexpr char16_t kHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

} // namespace

QString fromWindows1252(QByteArrayView bytes)
{
    QString out(bytes.size(), Qt::Uninitialized);
    char16_t* p = reinterpret_cast<char16_t*>(out.data());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        // Byte 0x80 gives U+20AC; 0x81, whose entry is 0, stays U+0081.
        p[i] = (b >= 0x80 && b < 0xA0 && kHigh[b - 0x80]) ? kHigh[b - 0x80] : char16_t(b);
    }
    return out;
}

int windows1252Code(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] && kHigh[i] == c)
            return 0x80 + i;
    // The unassigned codes map to the C1 controls of the same number, as they read.
    if (c >= 0x80 && c < 0xA0 && !kHigh[c - 0x80])
        return c;
    // U+0080 ends here too: code 0x80 already belongs to U+20AC.
    return -1;
}

QByteArray toWindows1252(QStringView text, bool* lossless)
{
    QByteArray out(text.size(), Qt::Uninitialized);
    bool all = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int code = windows1252Code(text[i].unicode());
        if (code < 0)
            all = false;
        // Works per UTF-16 unit, so a character stored as a surrogate pair becomes two question
        // marks and the output keeps the text's length.
        out[i] = char(code < 0 ? '?' : code);
    }
    if (lossless)
        *lossless = all;
    return out;
}

} // namespace fw
