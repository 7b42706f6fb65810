/*
 * Translates between the written forms of spreadsheet content and plain values: cell and range
 * references, formulas, date serials, number formats, numbers, and text with XML escapes. The
 * reference parsers and the date parsers share small index-based readers, chiefly readUInt, which
 * move the index only when they succeed, so a caller can try one notation and then another on the
 * same text. Dates pass through a proleptic Gregorian day count, and dateSerial and serialToDate
 * apply the 1900 system's extra day in opposite directions, so the two must be changed together.
 * Text that does not fit comes back as an empty optional, false, 0 or an empty string, depending
 * on the function. No state is kept between calls.
 */
#include "Notation.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace xls {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isAlpha(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
// Bytes from 0x80 up count as letters, so a UTF-8 name such as "Março" stays one word without
// being decoded.
bool isIdent(char c) { return isAlpha(c) || isDigit(c) || c == '_' || c == '.' || static_cast<unsigned char>(c) >= 0x80; }
// ASCII only and independent of the locale; accented letters come back unchanged.
char upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; }

// Strips spaces and tabs only, so a line break at either end stays and makes the parsers refuse
// the text. The result is a view into the caller's characters.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Reads an unsigned decimal at s[i]; false when there is none or it is too large.
bool readUInt(std::string_view s, std::size_t& i, int& out) {
    // Works on a copy of the index, so that i and out are untouched on failure and the caller can
    // try something else at the same place.
    std::size_t j = i;
    long v = 0;
    while (j < s.size() && isDigit(s[j])) {
        v = v * 10 + (s[j] - '0');
        // Checked after each digit, so v stays far below the limit of a 32-bit long and the
        // narrowing to int is exact.
        if (v > 100000000) return false;
        ++j;
    }
    if (j == i) return false;
    out = int(v);
    i = j;
    return true;
}

// One A1 cell "B3" / "$B$3" taking the whole text.
bool parseA1Cell(std::string_view s, int& row, int& col) {
    std::size_t i = 0;
    if (i < s.size() && s[i] == '$') ++i;
    std::size_t l = i;
    while (i < s.size() && isAlpha(s[i])) ++i;
    // With no letters this gives 0, which the last line refuses; "12" alone is therefore no cell.
    col = columnFromLetters(s.substr(l, i - l));
    if (i < s.size() && s[i] == '$') ++i;
    if (!readUInt(s, i, row) || i != s.size()) return false;
    return col >= 1 && row >= 1 && row <= kMaxRows;
}

// One absolute R1C1 cell "R3C2" taking the whole text.
bool parseR1C1Cell(std::string_view s, int& row, int& col) {
    std::size_t i = 0;
    if (i >= s.size() || upper(s[i]) != 'R') return false;
    ++i;
    if (!readUInt(s, i, row)) return false;
    if (i >= s.size() || upper(s[i]) != 'C') return false;
    ++i;
    if (!readUInt(s, i, col) || i != s.size()) return false;
    return row >= 1 && row <= kMaxRows && col >= 1 && col <= kMaxCols;
}

// No text fits both notations: R1C1 needs a digit straight after the R and a C later, while A1
// allows no letter after its digits. A failed attempt may already have written row or col, so
// callers must use them only when the result is true.
bool parseCell(std::string_view s, int& row, int& col) {
    s = trim(s);
    return parseR1C1Cell(s, row, col) || parseA1Cell(s, row, col);
}

// Without a colon both halves are the same text, which makes "B3" the range B3:B3. Only the first
// colon splits; a second one stays in the right half, where the parsers refuse it.
std::pair<std::string_view, std::string_view> splitColon(std::string_view s) {
    auto p = s.find(':');
    if (p == std::string_view::npos) return {trim(s), trim(s)};
    return {trim(s.substr(0, p)), trim(s.substr(p + 1))};
}

// Puts the corners in top-left, bottom-right order by swapping rows and columns separately:
// "D2:B5" becomes B2:D5.
Rect ordered(Rect r) {
    if (r.r1 > r.r2) std::swap(r.r1, r.r2);
    if (r.c1 > r.c2) std::swap(r.c1, r.c2);
    return r;
}

// An R1C1 reference at f[i] ("R4C3", "R[1]C[-2]", "RC3"); writes its A1 form and advances i.
bool convertR1C1Ref(std::string_view f, std::size_t& i, int row, int col, std::string& out) {
    // Both i and out are changed only after the last check, so on false formulaToA1 can go on to
    // treat the same characters as a plain name.
    std::size_t j = i;
    if (j >= f.size() || upper(f[j]) != 'R') return false;
    ++j;
    // Reads one coordinate at j: "[n]" is an offset from base, bare digits are an absolute
    // position, and nothing at all means base itself. j moves only when something was read.
    auto part = [&](int base, int& value, bool& absolute) -> bool {
        absolute = false;
        value = base;
        if (j < f.size() && f[j] == '[') {
            std::size_t k = j + 1;
            bool neg = false;
            if (k < f.size() && (f[k] == '-' || f[k] == '+')) { neg = f[k] == '-'; ++k; }
            int d = 0;
            if (!readUInt(f, k, d) || k >= f.size() || f[k] != ']') return false;
            value = base + (neg ? -d : d);
            j = k + 1;
            return true;
        }
        int d = 0;
        std::size_t k = j;
        if (readUInt(f, k, d)) {
            value = d;
            absolute = true;
            j = k;
        }
        return true;
    };
    int r = 0, c = 0;
    bool ra = false, ca = false;
    std::size_t rowStart = j;
    if (!part(row, r, ra)) return false;
    // Compares positions and not values, because "R[0]" yields the same row as a bare "R" but does
    // count as given.
    bool rowGiven = j != rowStart;
    if (j >= f.size() || upper(f[j]) != 'C') return false;
    ++j;
    std::size_t colStart = j;
    if (!part(col, c, ca)) return false;
    bool colGiven = j != colStart;
    if (!rowGiven && !colGiven) return false;  // a bare "RC" is left as a name
    // A reference must end here. "R2C3x" and "R2C3(" go on as a longer word or a call, and are
    // left for the name handling.
    if (j < f.size() && (isIdent(f[j]) || f[j] == '(')) return false;
    // Offsets can lead off the sheet: "R[-5]C" in row 3 gives row -2, and the text is then left
    // unconverted.
    if (r < 1 || r > kMaxRows || c < 1 || c > kMaxCols) return false;
    // A1 puts the column first and marks absolute parts with '$'. In the cell at row 5, column 4,
    // "R[1]C[-2]" becomes "B6", "R4C3" becomes "$C$4" and "RC3" becomes "$C5".
    if (ca) out += '$';
    out += columnLetters(c);
    if (ra) out += '$';
    out += std::to_string(r);
    i = j;
    return true;
}

// Days since 1 January 1970, negative before it. The year is taken to begin in March, so the leap
// day falls at its end and the month offsets do not depend on it; January and February therefore
// belong to the year before.
int daysFromCivil(int y, int m, int d) {
    y -= m <= 2;
    // Integer division rounds towards zero, so negative years are shifted first to round down; yoe
    // then always lies in 0 to 399.
    const int era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * unsigned(m + (m > 2 ? -3 : 9)) + 2) / 5 + unsigned(d) - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + int(doe) - 719468;
}

// The inverse of daysFromCivil: finds the 400-year era, the year within it, then the day and month
// of the March-based year. The last line moves January and February back to the calendar year they
// belong to.
void civilFromDays(int z, int& y, int& m, int& d) {
    z += 719468;
    const int era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = int(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    m = int(mp < 10 ? mp + 3 : mp - 9);
    y += m <= 2;
}

// Real calendar dates up to the year 9999. The month is checked before it indexes the table. By
// the Gregorian rule 1900 has no 29 February, although serialToDate gives that date for serial 60.
bool validDate(int y, int m, int d, int firstYear = 1900) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (y < firstYear || y > 9999 || m < 1 || m > 12 || d < 1) return false;
    int n = days[m - 1];
    if (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0)) n = 29;
    return d <= n;
}

}  // namespace

// Base 26 with digits 1 to 26 and no zero: "AB" is 1 * 26 + 2 = 28. Returns 0 for anything that is
// no column, including one past kMaxCols; the limit of three letters also keeps the sum small.
int columnFromLetters(std::string_view s) {
    if (s.empty() || s.size() > 3) return 0;
    int c = 0;
    for (char ch : s) {
        if (!isAlpha(ch)) return 0;
        c = c * 26 + (upper(ch) - 'A' + 1);
    }
    return c <= kMaxCols ? c : 0;
}

std::string columnLetters(int col) {
    std::string s;
    while (col > 0) {
        // The digits run from 1 to 26, hence the 1 taken off before each step: 28 gives 27 % 26 =
        // 1, 'B', then 27 / 26 = 1, 'A', so "AB". Without it, column 26 would not come out as "Z".
        // Zero or less gives an empty string.
        int r = (col - 1) % 26;
        s.insert(s.begin(), char('A' + r));
        col = (col - 1) / 26;
    }
    return s;
}

std::optional<Rect> parseRange(std::string_view text) {
    auto [a, b] = splitColon(text);
    Rect r;
    if (!parseCell(a, r.r1, r.c1) || !parseCell(b, r.r2, r.c2)) return std::nullopt;
    return ordered(r);
}

// Accepts "B:D", "$B:$D", "C2:C4" or a single column. Only the column fields are set; the rows
// keep what Rect starts with.
std::optional<Rect> parseColumns(std::string_view text) {
    auto [a, b] = splitColon(text);
    auto one = [](std::string_view s, int& c) -> bool {
        std::size_t i = 0;
        // A digit after the C is what tells the R1C1 column "C5" (column 5) from the letter
        // columns "C" (column 3) and "CD".
        if (s.size() >= 2 && upper(s[0]) == 'C' && isDigit(s[1])) {  // R1C1 column "C5"
            i = 1;
            return readUInt(s, i, c) && i == s.size() && c >= 1 && c <= kMaxCols;
        }
        if (!s.empty() && s[0] == '$') s.remove_prefix(1);
        c = columnFromLetters(s);
        return c >= 1;
    };
    Rect r;
    if (!one(a, r.c1) || !one(b, r.c2)) return std::nullopt;
    return ordered(r);
}

// Accepts "3:7", "$3:$7", "R3:R7" or a single row. Only the row fields are set; the columns keep
// what Rect starts with.
std::optional<Rect> parseRows(std::string_view text) {
    auto [a, b] = splitColon(text);
    auto one = [](std::string_view s, int& row) -> bool {
        std::size_t i = 0;
        if (!s.empty() && (upper(s[0]) == 'R' || s[0] == '$')) i = 1;
        return readUInt(s, i, row) && i == s.size() && row >= 1 && row <= kMaxRows;
    };
    Rect r;
    if (!one(a, r.r1) || !one(b, r.r2)) return std::nullopt;
    return ordered(r);
}

namespace {

// One end of a reference: an optional sheet (quoted or not, before '!' or '.') and a cell, a
// column or a row, each part with an optional '$'.
struct RefEnd {
    // Empty when the end names no sheet, which parseReference needs to tell apart from a named
    // one.
    std::optional<std::string> sheet;
    int row = 0, col = 0;  // 0 where the end names whole rows or whole columns
};

// A sheet's name as a reference gives it. The formats and the suites allow none of []*?/\ in a
// sheet's name: a name with them is another workbook's ("[1]Dados", "'C:\dados\[livro.xls]Dados'") or
// no name at all. Unquoted, a name is a word that does not start with a digit ("Dados", "_2020").
bool validSheetName(std::string_view name, bool quoted) {
    if (name.empty()) return false;
    // The check on the first character keeps a number such as "10.5" from being read as row 5 of a
    // sheet called "10".
    if (!quoted && (isDigit(name.front()) || name.front() == '.')) return false;
    for (char c : name) {
        if (c == '[' || c == ']' || c == '*' || c == '?' || c == '/' || c == '\\') return false;
        if (!quoted && !isIdent(c)) return false;
    }
    return true;
}

// Takes the sheet off the front of s in one of three ways (quoted, before '!', before '.') and
// then reads the cell, column or row that is left. Quoted names come first, since they may
// themselves contain '!' or '.'.
std::optional<RefEnd> parseRefEnd(std::string_view s) {
    RefEnd end;
    std::size_t i = 0;
    if (s.size() > 1 && s[0] == '$' && s[1] == '\'') i = 1;  // an absolute OpenDocument sheet
    if (i < s.size() && s[i] == '\'') {
        std::string name;
        for (++i;; ++i) {
            if (i >= s.size()) return std::nullopt;
            if (s[i] == '\'') {
                // A doubled quote stands for one quote within the name: 'd''Oeste' is the sheet
                // d'Oeste.
                if (i + 1 < s.size() && s[i + 1] == '\'') {
                    name += '\'';
                    ++i;
                    continue;
                }
                break;
            }
            name += s[i];
        }
        ++i;
        // The closing quote must be followed by a separator; a quoted name alone is no reference.
        if (i >= s.size() || (s[i] != '!' && s[i] != '.') || !validSheetName(name, true)) return std::nullopt;
        end.sheet = std::move(name);
        s.remove_prefix(i + 1);
    } else if (auto bang = s.find('!'); bang != std::string_view::npos) {
        if (!validSheetName(s.substr(0, bang), false)) return std::nullopt;
        end.sheet = std::string(s.substr(0, bang));
        s.remove_prefix(bang + 1);
    } else if (auto dot = s.rfind('.'); dot != std::string_view::npos) {
        // OpenDocument: "Dados.A1", "$Dados.$A$1", or ".A1" for the sheet of the other end.
        std::string_view name = s.substr(0, dot);
        // The '$' marks the sheet as absolute and is no part of its name.
        if (!name.empty() && name[0] == '$') name.remove_prefix(1);
        if (!name.empty()) {
            if (!validSheetName(name, false)) return std::nullopt;
            end.sheet = std::string(name);
        } else if (dot > 0) {
            return std::nullopt;  // "$.A1"
        }
        s.remove_prefix(dot + 1);
    }
    i = 0;
    if (i < s.size() && s[i] == '$') ++i;
    const std::size_t letters = i;
    while (i < s.size() && isAlpha(s[i])) ++i;
    if (i > letters) {
        end.col = columnFromLetters(s.substr(letters, i - letters));
        if (end.col < 1) return std::nullopt;
    }
    if (i < s.size() && s[i] == '$' && end.col) ++i;
    if (i < s.size()) {
        // A row of 0 is refused explicitly, because 0 in RefEnd means that no row was given.
        if (!readUInt(s, i, end.row) || end.row < 1 || end.row > kMaxRows) return std::nullopt;
    }
    if (i != s.size() || (!end.row && !end.col)) return std::nullopt;
    return end;
}

}  // namespace

std::optional<Reference> parseReference(std::string_view text) {
    text = trim(text);
    // OpenDocument formulas wrap references in brackets, as in "[.A1:.B2]". "[1]Dados!A1" does not
    // end in one, so it keeps its bracket and is refused later by validSheetName.
    if (text.size() >= 2 && text.front() == '[' && text.back() == ']') text = text.substr(1, text.size() - 2);
    // The colon between the ends, outside a quoted name.
    std::size_t colon = std::string_view::npos;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A doubled quote inside a name flips this twice and so leaves it as it was.
        if (text[i] == '\'') quoted = !quoted;
        else if (text[i] == ':' && !quoted) {
            if (colon != std::string_view::npos) return std::nullopt;
            colon = i;
        }
    }
    auto first = parseRefEnd(colon == std::string_view::npos ? text : text.substr(0, colon));
    if (!first) return std::nullopt;
    auto last = colon == std::string_view::npos ? first : parseRefEnd(text.substr(colon + 1));
    if (!last) return std::nullopt;
    // The second end may leave out the sheet or repeat the first one's: "Dados!A1:B2" and
    // "Dados.A1:Dados.B2" pass. Two different sheets, or a sheet on the second end alone, do not.
    if (last->sheet && last->sheet != first->sheet) return std::nullopt;
    // Both ends cells, both columns or both rows; a lone row or column is a number or a name
    // ("10", "abc"), never a reference: whole rows and columns are written as ranges ("3:3", "B:B").
    if ((first->row == 0) != (last->row == 0) || (first->col == 0) != (last->col == 0)) return std::nullopt;
    if (colon == std::string_view::npos && (!first->row || !first->col)) return std::nullopt;
    Reference ref;
    ref.sheet = first->sheet.value_or(std::string());
    // A missing row or column widens to the whole sheet: "B:B" becomes column 2 from row 1 to
    // kMaxRows.
    ref.rect = {first->row ? first->row : 1, first->col ? first->col : 1, last->row ? last->row : kMaxRows,
                last->col ? last->col : kMaxCols};
    ref.rect = ordered(ref.rect);
    return ref;
}

// Rewrites a formula in one pass as A1 text with a leading '=', ',' between arguments and '.' as
// the decimal mark. row and col are the cell holding the formula, from which relative R1C1 offsets
// count.
std::string formulaToA1(std::string_view f, int row, int col) {
    while (!f.empty() && f.front() == ' ') f.remove_prefix(1);
    if (!f.empty() && f.front() == '=') f.remove_prefix(1);

    // Portuguese formulas separate arguments with ';', which frees ',' to be the decimal mark.
    bool semicolons = false;
    // This has to be known before the rewriting starts, since a ',' may come before the first ';'.
    // Semicolons inside string literals do not count.
    for (std::size_t i = 0, q = 0; i < f.size(); ++i) {
        if (f[i] == '"') q ^= 1;
        else if (!q && f[i] == ';') semicolons = true;
    }

    std::string out = "=";
    out.reserve(f.size() + 8);
    std::vector<bool> parens;  // true: the parenthesis of a function call
    std::size_t i = 0;
    while (i < f.size()) {
        char c = f[i];
        if (c == '"') {  // string literal, copied as is
            std::size_t j = i + 1;
            while (j < f.size()) {
                if (f[j] == '"') {
                    // A doubled quote is a quote within the literal, not its end.
                    if (j + 1 < f.size() && f[j + 1] == '"') { j += 2; continue; }
                    break;
                }
                ++j;
            }
            j = std::min(j + 1, f.size());
            out.append(f.substr(i, j - i));
            i = j;
            continue;
        }
        // Keeps the middle of a word from being read as a new one, such as the E of "1E5" or the R
        // of "VAR1C1".
        bool atTokenStart = i == 0 || !isIdent(f[i - 1]);
        if (atTokenStart && (c == 'R' || c == 'r') && convertR1C1Ref(f, i, row, col, out)) continue;
        if (atTokenStart && (isAlpha(c) || c == '_')) {
            std::size_t j = i;
            while (j < f.size() && isIdent(f[j])) ++j;
            std::string name(f.substr(i, j - i));
            // Only a word directly before '(' is a function, so a defined name SOMA is kept as it
            // is.
            if (j < f.size() && f[j] == '(') {
                std::string up;
                for (char ch : name) up += upper(ch);
                out += up == "SOMA" ? std::string("SUM") : name;
            } else {
                out += name;
            }
            i = j;
            continue;
        }
        if (c == '(') {
            // Looks at the output so far: a word just before the parenthesis makes it a call,
            // while after an operator it only groups.
            bool call = !out.empty() && (isIdent(out.back()));
            parens.push_back(call);
            out += c;
        } else if (c == ')') {
            if (!parens.empty()) parens.pop_back();
            out += c;
        } else if (c == ';') {
            out += ',';
        } else if (c == ',') {
            // A comma between two digits is ambiguous. "SOMA(1,5;2)" has a semicolon, so it
            // becomes "SUM(1.5,2)"; "SUM(1,2)" has none and the comma is inside a call, so it
            // separates; in "(1,5+2)" the parenthesis only groups, so it becomes "(1.5+2)".
            bool between = i > 0 && isDigit(f[i - 1]) && i + 1 < f.size() && isDigit(f[i + 1]);
            bool separator = !semicolons && !parens.empty() && parens.back();
            out += (between && !separator) ? '.' : ',';
        } else {
            out += c;
        }
        ++i;
    }
    return out;
}

// Serials below 1 count from 30 December 1899 as spreadsheet programs that hold earlier dates
// write them (-1 is 29 December 1899), except the day 0 of times of day, shown on 31 December 1899.
double dateSerial(int year, int month, int day, int hour, int minute, double second) {
    double s = daysFromCivil(year, month, day) - daysFromCivil(1899, 12, 30);
    // 1 January 1900 lies 2 days after 30 December 1899 but has serial 1; from 1 March 1900,
    // serial 61, the plain count is right. 31 December 1899 comes down from 1 to 0.
    if (s >= 1 && s < 61) s -= 1;  // the 1900 system counts a 29 February 1900 that never was
    return s + (hour * 3600.0 + minute * 60.0 + second) / 86400.0;
}

// Splits a serial into date and time, rounded to whole seconds. The outputs are set only when the
// result is true.
bool serialToDate(double serial, int& year, int& month, int& day, int& hour, int& minute, int& second) {
    static const double first = daysFromCivil(1, 1, 1) - daysFromCivil(1899, 12, 30);
    // The finite check must come first, since converting NaN or infinity to int is undefined. The
    // upper bound is the day after 31 December 9999.
    if (!std::isfinite(serial) || serial < first || serial >= 2958466) return false;
    // Rounding down and not towards zero keeps the time of day positive before the epoch: -0.75 is
    // day -1 at 06:00, so 29 December 1899.
    double whole = std::floor(serial);
    long secs = std::lround((serial - whole) * 86400.0);
    // Rounding can reach a full day: 0.999999 * 86400 is 86399.9, which rounds to 86400 and must
    // become midnight of the next day. That can pass the last date, hence the second range check.
    if (secs >= 86400) { whole += 1; secs -= 86400; }
    if (whole >= 2958466) return false;
    int days = int(whole);
    // Serial 60 is the 29 February 1900 that no calendar has, so it is written out by hand;
    // serials 0 to 59 get back the day that dateSerial took off.
    if (days == 60) { year = 1900; month = 2; day = 29; }
    else civilFromDays(daysFromCivil(1899, 12, 30) + (days >= 0 && days < 60 ? days + 1 : days), year, month, day);
    hour = int(secs / 3600);
    minute = int(secs / 60 % 60);
    second = int(secs % 60);
    return true;
}

std::string dateText(int year, int month, int day, int hour, int minute, int second) {
    char buf[48];
    // A time of exactly midnight is left out, so such a value reads as a plain date.
    if (hour || minute || second)
        std::snprintf(buf, sizeof buf, "%02d/%02d/%04d %02d:%02d:%02d", day, month, year, hour, minute, second);
    else std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", day, month, year);
    return buf;
}

std::string serialToText(double serial) {
    int y, m, d, h, mi, s;
    if (!serialToDate(serial, y, m, d, h, mi, s)) return {};
    return dateText(y, m, d, h, mi, s);
}

// Reads day/month/year, or year first when the first number has four digits, with an optional
// time. Both separators must be the same character: "5/3/2024" passes, "5/3-2024" does not.
std::optional<double> parseDateText(std::string_view text, bool* hasTime) {
    std::string_view s = trim(text);
    std::size_t i = 0;
    int a = 0, b = 0, c = 0;
    auto sep = [&](char& used) -> bool {
        if (i < s.size() && (s[i] == '/' || s[i] == '.' || s[i] == '-')) { used = s[i++]; return true; }
        return false;
    };
    std::size_t aStart = i;
    char s1 = 0, s2 = 0;
    if (!readUInt(s, i, a)) return std::nullopt;
    // The number of digits decides the order of the fields, so it is taken from the text and not
    // from the value.
    std::size_t aLen = i - aStart;
    if (!sep(s1) || !readUInt(s, i, b) || !sep(s2) || s1 != s2) return std::nullopt;
    std::size_t cStart = i;
    if (!readUInt(s, i, c)) return std::nullopt;
    std::size_t cLen = i - cStart;
    int y, m, d;
    if (aLen == 4) { y = a; m = b; d = c; }
    else {
        d = a; m = b; y = c;
        // Two-digit years from 30 up are 19xx and lower ones 20xx: "1/2/30" is 1930, "1/2/29" is
        // 2029.
        if (cLen <= 2) y += y >= 30 ? 1900 : 2000;
    }
    if (!validDate(y, m, d)) return std::nullopt;
    int hh = 0, mm = 0;
    double ss = 0;
    bool timeGiven = false;
    if (i < s.size()) {
        if (s[i] != ' ' && s[i] != 'T') return std::nullopt;
        while (i < s.size() && (s[i] == ' ' || s[i] == 'T')) ++i;
        if (!readUInt(s, i, hh) || i >= s.size() || s[i] != ':') return std::nullopt;
        ++i;
        if (!readUInt(s, i, mm)) return std::nullopt;
        if (i < s.size() && s[i] == ':') {
            ++i;
            int whole = 0;
            if (!readUInt(s, i, whole)) return std::nullopt;
            ss = whole;
        }
        if (i != s.size() || hh > 23 || mm > 59 || ss > 59) return std::nullopt;
        timeGiven = true;
    }
    // A written "00:00" counts as no time. On a failed parse *hasTime is left as it was.
    if (hasTime) *hasTime = timeGiven && (hh || mm || ss);
    return dateSerial(y, m, d, hh, mm, ss);
}

// Reads an ISO date, a date with a time after 'T', or a time alone, which gives a fraction of a
// day: "12:00" is 0.5. unheld is written only for a valid date that no serial can hold, which lets
// the caller tell that from malformed text.
std::optional<double> parseIsoDateTime(std::string_view text, std::string* unheld) {
    std::string_view s = trim(text);
    std::size_t i = 0;
    int y = 0, m = 0, d = 0;
    // The length is tested first, so that s[4] is a valid index; a text without '-' there is read
    // as a time alone.
    const bool dated = s.size() >= 10 && s[4] == '-';
    if (dated) {
        if (!readUInt(s, i, y) || i != 4 || s[i++] != '-' || !readUInt(s, i, m) || i >= s.size() || s[i++] != '-' ||
            !readUInt(s, i, d) || !validDate(y, m, d, 1))
            return std::nullopt;
    }
    int hh = 0, mm = 0, whole = 0;
    double ss = 0;
    if (!dated || i < s.size()) {
        if (dated && s[i++] != 'T') return std::nullopt;
        if (!readUInt(s, i, hh) || i >= s.size() || s[i++] != ':' || !readUInt(s, i, mm)) return std::nullopt;
        if (i < s.size() && s[i] == ':') {
            ++i;
            if (!readUInt(s, i, whole)) return std::nullopt;
            ss = whole;
            if (i < s.size() && (s[i] == '.' || s[i] == ',')) {
                double scale = 0.1;
                for (++i; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i, scale /= 10) ss += (s[i] - '0') * scale;
            }
        }
        // The zone is dropped and not applied: "10:00:00Z" and "10:00:00+02:00" both give 10:00 as
        // written.
        if (i < s.size() && (s[i] == 'Z' || s[i] == '+' || s[i] == '-')) i = s.size();
        // Hour 24 may end a day, so "2024-03-05T24:00" becomes midnight of 6 March, and second 60
        // leaves room for a leap second.
        if (i != s.size() || hh > 24 || mm > 59 || ss >= 61) return std::nullopt;
    }
    if (!dated) return (hh * 3600.0 + mm * 60.0 + ss) / 86400.0;
    const double day = dateSerial(y, m, d, 0, 0, 0);
    int y2, m2, d2, h2, mi2, s2;
    // The day is turned back without its time, so an hour of 24 cannot move it and spoil the
    // comparison.
    if (serialToDate(day, y2, m2, d2, h2, mi2, s2) && y2 == y && m2 == m && d2 == d)
        return day + (hh * 3600.0 + mm * 60.0 + ss) / 86400.0;
    // The one day that no serial holds: 30 December 1899, the office suites' day 0.
    if (unheld) *unheld = dateText(y, m, d, hh, mm, int(ss));
    return std::nullopt;
}

// These are the ids whose code in builtinFormatCode shows a date or a time; the two lists must
// stay in step.
bool isDateFormatId(int id) { return (id >= 14 && id <= 22) || (id >= 45 && id <= 47); }

// Looks for a date or time letter outside quoted text, escaped characters and brackets. The code
// for a plain number has none: the 'd' of "[Red]" lies in a skipped bracket.
bool isDateFormat(std::string_view code) {
    bool quoted = false;
    for (std::size_t i = 0; i < code.size(); ++i) {
        char c = code[i];
        if (quoted) { if (c == '"') quoted = false; continue; }
        if (c == '"') { quoted = true; continue; }
        // The character after one of these is literal, a width or a fill, so a letter there says
        // nothing about dates.
        if (c == '\\' || c == '_' || c == '*') { ++i; continue; }
        if (c == '[') {  // colours and conditions; elapsed times [h] [mm] [ss] are times
            std::size_t e = code.find(']', i);
            if (e == std::string_view::npos) return false;
            std::string_view in = code.substr(i + 1, e - i - 1);
            // The bracket must hold nothing but these letters: "[mm]" is an elapsed time, while
            // "[Magenta]" also starts with M and is a colour.
            if (!in.empty() && (upper(in[0]) == 'H' || upper(in[0]) == 'M' || upper(in[0]) == 'S') &&
                in.find_first_not_of("hHmMsS") == std::string_view::npos)
                return true;
            i = e;
            continue;
        }
        switch (upper(c)) {
        case 'D': case 'M': case 'Y': case 'H': case 'S': return true;
        default: break;
        }
    }
    return false;
}

// Recognises a number format that shows a truth value as words: three quoted sections, for
// positive, negative and zero, where the first two agree and the third differs, as in
// "Sim";"Sim";"Não".
bool isBooleanFormat(std::string_view code) {
    std::vector<std::string_view> texts;
    std::size_t i = 0;
    while (i <= code.size()) {
        while (i < code.size() && code[i] == '[') {  // a colour or a language
            const std::size_t e = code.find(']', i);
            if (e == std::string_view::npos) return false;
            i = e + 1;
        }
        if (i >= code.size() || code[i] != '"') return false;
        const std::size_t e = code.find('"', i + 1);
        if (e == std::string_view::npos || e == i + 1) return false;
        texts.push_back(code.substr(i + 1, e - i - 1));
        i = e + 1;
        if (i == code.size()) break;
        // After a ';' another section must follow, so a trailing one fails on the next turn, when
        // no quote is found.
        if (code[i++] != ';') return false;
    }
    return texts.size() == 3 && texts[0] == texts[1] && texts[0] != texts[2];
}

std::string builtinFormatCode(int id) {
    switch (id) {
    case 1: return "0";
    case 2: return "0.00";
    case 3: return "#,##0";
    case 4: return "#,##0.00";
    case 9: return "0%";
    case 10: return "0.00%";
    case 11: return "0.00E+00";
    case 12: return "# ?/?";
    case 13: return "# ?""?/?""?";
    case 14: return "dd/mm/yyyy";
    case 15: return "d-mmm-yy";
    case 16: return "d-mmm";
    case 17: return "mmm-yy";
    case 18: return "h:mm AM/PM";
    case 19: return "h:mm:ss AM/PM";
    case 20: return "h:mm";
    case 21: return "h:mm:ss";
    case 22: return "dd/mm/yyyy hh:mm";
    case 37: return "#,##0 ;(#,##0)";
    case 38: return "#,##0 ;[Red](#,##0)";
    case 39: return "#,##0.00;(#,##0.00)";
    case 40: return "#,##0.00;[Red](#,##0.00)";
    case 45: return "mm:ss";
    case 46: return "[h]:mm:ss";
    case 47: return "mmss.0";
    case 48: return "##0.0E+0";
    case 49: return "@";
    default: return {};
    }
}

std::string numberText(double v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Inf" : "-Inf";
    char buf[64];
    // Gives the shortest digits that read back as the same double, with '.' in any locale, so
    // parseNumber recovers the value exactly.
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

std::optional<double> parseNumber(std::string_view text) {
    std::string_view s = trim(text);
    if (s.empty()) return std::nullopt;
    if (s == "NaN") return std::nan("");
    if (s == "Inf" || s == "+Inf") return HUGE_VAL;
    if (s == "-Inf") return -HUGE_VAL;
    // from_chars does not accept a leading '+'.
    if (s.front() == '+') s.remove_prefix(1);
    double v = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole text must be used up, so "1,5" and "12 kg" are refused, as is a number too large
    // for a double.
    if (r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
    return v;
}

namespace {

// Value of the escape "_xHHHH_" at t[i], or -1.
long escapeAt(std::string_view t, std::size_t i) {
    if (i + 7 > t.size() || t[i] != '_' || t[i + 1] != 'x' || t[i + 6] != '_') return -1;
    long v = 0;
    for (std::size_t k = i + 2; k < i + 6; ++k) {
        char c = t[k];
        int d = isDigit(c) ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
        if (d < 0) return -1;
        v = v * 16 + d;
    }
    return v;
}

void appendUtf8(std::string& out, long v) {
    if (v < 0x80) out += char(v);
    else if (v < 0x800) { out += char(0xC0 | (v >> 6)); out += char(0x80 | (v & 0x3F)); }
    else if (v < 0x10000) { out += char(0xE0 | (v >> 12)); out += char(0x80 | ((v >> 6) & 0x3F)); out += char(0x80 | (v & 0x3F)); }
    else {
        out += char(0xF0 | (v >> 18));
        out += char(0x80 | ((v >> 12) & 0x3F));
        out += char(0x80 | ((v >> 6) & 0x3F));
        out += char(0x80 | (v & 0x3F));
    }
}

// The UTF-16 units of the character whose UTF-8 form starts with this byte (0 for a byte inside one).
std::size_t unitsOf(unsigned char lead) { return (lead & 0xC0) == 0x80 ? 0 : lead >= 0xF0 ? 2 : 1; }

}  // namespace

// Counts UTF-16 units, not bytes or characters: "é" is 1 and a character beyond the first 65 536
// is 2.
std::size_t textLength(std::string_view t) {
    std::size_t units = 0;
    for (char c : t) units += unitsOf(static_cast<unsigned char>(c));
    return units;
}

std::string_view heldText(std::string_view t) {
    // Well-formed UTF-8 never has fewer bytes than UTF-16 units, so a text this short needs no
    // counting.
    if (t.size() <= kMaxTextChars) return t;
    std::size_t units = 0;
    for (std::size_t i = 0; i < t.size(); ++i) {
        units += unitsOf(static_cast<unsigned char>(t[i]));
        // Only a lead byte can push the count over the limit, so the cut falls before a whole
        // character and never inside one.
        if (units > kMaxTextChars) return t.substr(0, i);
    }
    return t;
}

// heldText plus one more whole character when the text is too long. The result still measures over
// the limit exactly when the original does, without carrying the rest of it.
std::string_view keptText(std::string_view t) {
    std::size_t n = heldText(t).size();
    if (n < t.size()) {
        ++n;
        while (n < t.size() && unitsOf(static_cast<unsigned char>(t[n])) == 0) ++n;
    }
    return t.substr(0, n);
}

// Works in a single pass and does not look again at what an escape produced: "_x005F_x0041_" gives
// the text "_x0041_", not "A".
std::string decodeXmlEscapes(std::string_view t) {
    if (t.find("_x") == std::string_view::npos) return std::string(t);
    std::string out;
    out.reserve(t.size());
    for (std::size_t i = 0; i < t.size();) {
        long v = escapeAt(t, i);
        if (v < 0) { out += t[i++]; continue; }
        i += 7;
        if (v >= 0xD800 && v <= 0xDFFF) {
            // A character beyond the first 65 536 is escaped as its two UTF-16 halves; a half
            // without its other one is no character.
            const long low = v <= 0xDBFF ? escapeAt(t, i) : -1;
            if (low >= 0xDC00 && low <= 0xDFFF) {
                // Joins the halves: D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                v = 0x10000 + ((v - 0xD800) << 10) + (low - 0xDC00);
                i += 7;
            } else {
                v = 0xFFFD;
            }
        }
        appendUtf8(out, v);
    }
    return out;
}

std::string escapeXmlText(std::string_view t) {
    // A carriage return is not plain, because an XML reader turns a raw one into a line feed. An
    // underscore is held back only for the closer look below.
    const auto plain = [](char c) { return c != '_' && (static_cast<unsigned char>(c) >= 0x20 || c == '\t' || c == '\n'); };
    if (std::all_of(t.begin(), t.end(), plain)) return std::string(t);
    static const char hex[] = "0123456789ABCDEF";
    const auto isHex = [](char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); };
    std::string out;
    out.reserve(t.size() + 16);
    for (std::size_t i = 0; i < t.size(); ++i) {
        const char c = t[i];
        if (plain(c)) {
            out += c;
        } else if (c == '_') {
            // Whatever follows the four digits (an underscore, or a character escaped below), the
            // reader must not take them for an escape.
            const bool looksEscape = i + 5 < t.size() && t[i + 1] == 'x' && isHex(t[i + 2]) && isHex(t[i + 3]) &&
                                     isHex(t[i + 4]) && isHex(t[i + 5]);
            // Escaping just the underscore is enough: "_x0041_" is written "_x005F_x0041_", which
            // decodeXmlEscapes turns back into the same text.
            out += looksEscape ? "_x005F_" : "_";
        } else {
            out += "_x00";
            out += hex[(static_cast<unsigned char>(c) >> 4) & 0xF];
            out += hex[c & 0xF];
            out += '_';
        }
    }
    return out;
}

}  // namespace xls
