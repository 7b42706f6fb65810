/*
 * Converts between wide text and UTF-8 one code point at a time, keeping no state between calls.
 * Where wchar_t has two bytes, code points above U+FFFF are surrogate pairs, joined on the way to
 * UTF-8 and split on the way back. Neither direction reports an error: malformed input becomes
 * U+FFFD.
 */
#include "TextoUtf8.h"

std::string ParaUtf8(std::wstring_view w)
{
    std::string out;
    out.reserve(w.size());
    for (size_t i = 0; i < w.size(); ++i) {
        char32_t c = static_cast<char32_t>(w[i]);
        if constexpr (sizeof(wchar_t) == 2) {
            if (c >= 0xD800 && c < 0xDC00 && i + 1 < w.size()) {
                const char32_t lo = static_cast<char32_t>(w[i + 1]);
                if (lo >= 0xDC00 && lo < 0xE000) {
                    // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600; the extra step then
                    // skips the second half.
                    c = 0x10000 + ((c - 0xD800) << 10) + (lo - 0xDC00);
                    ++i;
                }
            }
        }
        // A surrogate that reaches this point had no partner, and UTF-8 has no valid form for it.
        if ((c >= 0xD800 && c < 0xE000) || c > 0x10FFFF)
            c = 0xFFFD;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::wstring DeUtf8(std::string_view s)
{
    std::wstring out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        const unsigned char b = static_cast<unsigned char>(s[i]);
        // n counts the continuation bytes announced by the lead byte; c starts with the lead
        // byte's own payload bits.
        int n = 0;
        char32_t c = 0;
        if (b < 0x80) {
            c = b;
        } else if ((b & 0xE0) == 0xC0) {
            n = 1;
            c = b & 0x1F;
        } else if ((b & 0xF0) == 0xE0) {
            n = 2;
            c = b & 0x0F;
        } else if ((b & 0xF8) == 0xF0) {
            n = 3;
            c = b & 0x07;
        } else {
            out += L'\xFFFD';
            ++i;
            continue;
        }
        bool ok = true;
        for (int k = 1; ok && k <= n; ++k) {
            if (i + k >= s.size() || (static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
                ok = false;
            else
                c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        }
        // Indexed by n: the smallest value that needs that many continuation bytes. C0 80 decodes
        // to 0, below 0x80, so this overlong form is refused.
        static const char32_t minimo[] = {0, 0x80, 0x800, 0x10000};
        if (!ok || c < minimo[n] || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) {
            out += L'\xFFFD';
            // Steps over one byte, not the announced length, so a good character after a broken
            // lead survives: E2 41 gives U+FFFD, then "A".
            ++i;
            continue;
        }
        if constexpr (sizeof(wchar_t) == 2) {
            if (c >= 0x10000) {
                c -= 0x10000;
                out += static_cast<wchar_t>(0xD800 + (c >> 10));
                out += static_cast<wchar_t>(0xDC00 + (c & 0x3FF));
                i += n + 1;
                continue;
            }
        }
        out += static_cast<wchar_t>(c);
        i += n + 1;
    }
    return out;
}
