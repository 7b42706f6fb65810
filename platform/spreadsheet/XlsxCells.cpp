/*
 * Turns worksheet XML that arrives in slices into rows of cells, and gives up on markup it does
 * not expect rather than guessing. feed() buffers each slice, take() consumes what is complete
 * according to m_phase, and row() parses one whole row through a Scanner; a refusal travels back
 * up as -1 or false and leaves the reader in Failed. finish() yields the remaining XML only once
 * the phase is After. takeSheetCells() comes last, since it needs the shared string table to turn
 * the indices held by text cells into texts.
 */
#include "XlsxCells.h"

#include "Notation.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

namespace xls {

namespace {

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Digits only, at most `max`.
bool unsignedValue(std::string_view s, std::uint64_t max, std::uint64_t& v) {
    // Twelve digits stay far below the 64-bit limit, so the sum below cannot overflow, whatever
    // `max` is.
    if (s.empty() || s.size() > 12) return false;
    v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + std::uint64_t(c - '0');
    }
    return v <= max;
}

// A plain cell address ("B7"): no '$', no sheet, capitals only.
bool cellAddress(std::string_view s, std::uint64_t& row, int& col) {
    std::size_t i = 0;
    // Letters count in base 26 with A as 1: "AB12" gives 1 * 26 + 2 = 28. The loop stops after
    // three letters, so a fourth is left for unsignedValue, which refuses it.
    col = 0;
    while (i < s.size() && i < 3 && s[i] >= 'A' && s[i] <= 'Z') col = col * 26 + (s[i++] - 'A' + 1);
    // `row` is tested last because it is set only when the digits were accepted; "A0" and a bare
    // "A" both fail.
    return i > 0 && col <= kMaxCols && unsignedValue(s.substr(i), kMaxRows, row) && row >= 1;
}

// A cursor over text it does not own: the views it hands out are good only while that text is
// unchanged. take() and tag() leave the position alone when they fail, so alternatives can be
// tried in turn; after a failed attributes() the position may lie inside the tag.
class Scanner {
public:
    Scanner(std::string_view x, std::size_t at) : m_x(x), m_i(at) {}

    void skipBlanks() {
        while (m_i < m_x.size() && blank(m_x[m_i])) ++m_i;
    }
    bool take(std::string_view s) {
        if (m_x.compare(m_i, s.size(), s) != 0) return false;
        m_i += s.size();
        return true;
    }
    // A start tag named `name` ("<c" followed by a blank, '>' or '/').
    bool tag(std::string_view name) {
        if (m_x.compare(m_i, name.size(), name) != 0 || m_i + name.size() >= m_x.size()) return false;
        const char next = m_x[m_i + name.size()];
        if (!blank(next) && next != '>' && next != '/') return false;
        // The character after the name is left unread, so that attributes() sees the '>' or "/>".
        m_i += name.size();
        return true;
    }
    // The attributes up to the end of the tag; f(name, value) for each. False when broken; `empty`
    // tells an empty element.
    template <class F>
    bool attributes(bool& empty, F&& f) {
        for (;;) {
            skipBlanks();
            if (m_i >= m_x.size()) return false;
            if (m_x[m_i] == '>') {
                ++m_i;
                empty = false;
                return true;
            }
            if (take("/>")) {
                empty = true;
                return true;
            }
            const std::size_t nameBegin = m_i;
            while (m_i < m_x.size() && !blank(m_x[m_i]) && m_x[m_i] != '=' && m_x[m_i] != '>' && m_x[m_i] != '/') ++m_i;
            const std::string_view name = m_x.substr(nameBegin, m_i - nameBegin);
            skipBlanks();
            if (name.empty() || !take("=")) return false;
            skipBlanks();
            if (m_i >= m_x.size() || (m_x[m_i] != '"' && m_x[m_i] != '\'')) return false;
            const char quote = m_x[m_i++];
            const std::size_t valueEnd = m_x.find(quote, m_i);
            if (valueEnd == std::string_view::npos) return false;
            const std::string_view value = m_x.substr(m_i, valueEnd - m_i);
            m_i = valueEnd + 1;
            // Values are compared as raw text, so one with an entity is refused instead of
            // decoded. A false from f ends the whole read, which is how callers reject a value.
            if (value.find('&') != std::string_view::npos || !f(name, value)) return false;
        }
    }
    // The text of a <v> element, which must hold no markup and no entity.
    bool valueText(std::string_view& text) {
        // The text ends at the first '<', and that must begin "</v>", so a nested element or a
        // comment inside the value fails.
        const std::size_t lt = m_x.find('<', m_i);
        if (lt == std::string_view::npos) return false;
        text = m_x.substr(m_i, lt - m_i);
        if (text.find('&') != std::string_view::npos) return false;
        m_i = lt;
        return take("</v>");
    }
    std::size_t position() const { return m_i; }

private:
    std::string_view m_x;
    std::size_t m_i;
};

}  // namespace

bool PlainSheetReader::feed(std::string_view slice) {
    if (m_phase == Failed) return false;
    if (m_phase == After) {
        m_stripped.append(slice);
        return true;
    }
    m_buf.append(slice);
    if (!take()) m_phase = Failed;
    return m_phase != Failed;
}

bool PlainSheetReader::finish(std::string& stripped) {
    if (m_phase != After) return false;
    // One cell table only, and no comment that could hide markup from this reading.
    const std::size_t at = m_stripped.find("<sheetData/>");
    // The placeholder is 12 characters long, so the search starts right after it and finds only a
    // further cell table.
    if (m_stripped.find("<sheetData", at + 12) != std::string::npos) return false;
    stripped = std::move(m_stripped);
    return true;
}

bool PlainSheetReader::take() {
    if (m_phase == Before) {
        const std::size_t at = m_buf.find("<sheetData");
        if (at == std::string::npos) {
            // Keep a tail that may be the start of the tag.
            const std::size_t keep = std::min<std::size_t>(m_buf.size(), 10);
            m_stripped.append(m_buf, 0, m_buf.size() - keep);
            m_buf.erase(0, m_buf.size() - keep);
            // The search runs over the joined text, so a "<!--" cut between two slices is still
            // found once its end has moved here from the kept tail.
            return m_stripped.find("<!--") == std::string::npos;
        }
        const std::size_t gt = m_buf.find('>', at);
        if (gt == std::string::npos) return true;  // the tag is not whole yet
        m_stripped.append(m_buf, 0, at);
        if (m_stripped.find("<!--") != std::string::npos) return false;
        const std::string_view tag = std::string_view(m_buf).substr(at, gt + 1 - at);
        if (tag != "<sheetData>" && tag != "<sheetData/>") return false;
        m_stripped += "<sheetData/>";
        m_buf.erase(0, gt + 1);
        if (tag == "<sheetData/>") {
            m_phase = After;
            m_stripped += m_buf;
            m_buf.clear();
            return true;
        }
        m_phase = Rows;
    }
    std::size_t at = 0;
    // Rows do not nest: every row that starts before the last row end is whole.
    const std::size_t whole = m_buf.rfind("</row>");
    // `at` moves over the finished rows while m_buf stays as it is, which keeps `whole` a valid
    // offset; the buffer is cut once, after the loop.
    for (;;) {
        while (at < m_buf.size() && blank(m_buf[at])) ++at;
        const std::string_view rest = std::string_view(m_buf).substr(at);
        if (rest.substr(0, 12) == "</sheetData>") {
            m_phase = After;
            m_stripped.append(rest.substr(12));
            m_buf.clear();
            return true;
        }
        // What remains may be the start of the end tag, such as "</she", or nothing at all: both
        // wait for the next slice.
        if (rest.size() < 12 && std::string_view("</sheetData>").substr(0, rest.size()) == rest) break;
        const int got = row(m_buf, at, whole);
        if (got < 0) return false;
        if (got == 0) break;
    }
    // An unfinished row stays at the front of the buffer and is parsed again from its start when
    // more text comes.
    m_buf.erase(0, at);
    return true;
}

int PlainSheetReader::row(std::string_view x, std::size_t& at, std::size_t whole) {
    // A row is read once it is whole: its tag closes itself, or its end tag has come.
    const std::size_t gt = x.find('>', at);
    if (gt == std::string_view::npos) return 0;
    // This also keeps the x[gt - 1] below from reading before the row's start.
    if (gt == at) return -1;  // no tag at all
    const bool closed = x[gt - 1] == '/';
    // A last row end that lies before this tag's '>' belongs to an earlier row, so this one is
    // still incomplete.
    if (!closed && (whole == std::string_view::npos || whole < gt)) return 0;
    Scanner in(x, at);
    if (!in.tag("<row")) return -1;
    // A row without an "r" follows the one before it; the first such row is 1.
    std::uint64_t number = m_row + 1;
    bool rowEmpty = false, sized = false;
    double height = 0;
    const bool ok = in.attributes(rowEmpty, [&](std::string_view name, std::string_view value) {
        // Row numbers must rise, so a repeated or earlier row is refused.
        if (name == "r") return unsignedValue(value, kMaxRows, number) && number > m_row;
        if (name == "ht") {
            auto r = std::from_chars(value.data(), value.data() + value.size(), height);
            sized = true;
            return r.ec == std::errc() && r.ptr == value.data() + value.size();
        }
        return true;
    });
    // The range is tested again because a number taken by default never went through the check on
    // "r".
    if (!ok || number < 1 || number > std::uint64_t(kMaxRows)) return -1;
    m_row = number;
    if (sized) m_cells.rowHeights[int(m_row)] = height;
    // The row is created with its first kept cell, so one with nothing to keep adds no entry to
    // m_cells.rows.
    CellRow* cur = nullptr;
    int col = 0;
    while (!rowEmpty) {
        in.skipBlanks();
        if (in.take("</row>")) break;
        if (!in.tag("<c")) return -1;
        std::uint64_t xf = 0;
        int next = col + 1;
        char type = 'n';
        bool cellEmpty = false;
        const bool good = in.attributes(cellEmpty, [&](std::string_view name, std::string_view value) {
            if (name == "r") {
                std::uint64_t r = 0;
                return cellAddress(value, r, next) && r == m_row;
            }
            if (name == "t") {
                // Any other type becomes 0, which refuses the sheet.
                type = value == "n" ? 'n' : value == "s" ? 's' : value == "b" ? 'b' : 0;
                return type != 0;
            }
            // The limit leaves room for the + 1 below in a 32-bit style.
            if (name == "s") return unsignedValue(value, 0x7FFFFFFF, xf);
            return true;
        });
        // Columns must rise strictly: after C5, a cell without "r" is taken as D5, while another
        // C5 or a B5 is refused.
        if (!good || next <= col || next > kMaxCols) return -1;
        col = next;
        std::string_view value;
        if (!cellEmpty) {
            in.skipBlanks();
            if (in.take("<v>")) {
                if (!in.valueText(value)) return -1;
                in.skipBlanks();
            } else if (in.take("<v/>")) {
                in.skipBlanks();
            }
            // Only a value may stand inside a cell, so a formula or an inline string fails here.
            if (!in.take("</c>")) return -1;
        }
        // `col` has already moved on, so a skipped cell still counts for the position of the next.
        if (value.empty() && xf == 0) continue;  // nothing to keep
        Cell c;
        c.col = col;
        // Format 0 and a missing "s" both give 0, while s="4" gives 5.
        c.style = xf ? std::uint32_t(xf + 1) : 0;
        if (!value.empty()) {
            std::uint64_t n = 0;
            if (type == 'n') {
                auto v = parseNumber(value);
                if (!v) return -1;
                c.kind = Kind::Number;
                c.number = *v;
            } else if (type == 's') {
                if (!unsignedValue(value, 0xFFFFFFFF, n)) return -1;
                c.kind = Kind::Text;
                c.text = std::uint32_t(n);
            } else {
                // The bound is the largest 64-bit number, so only the length limit applies; any
                // value but zero counts as true.
                if (!unsignedValue(value, ~std::uint64_t(0), n)) return -1;
                c.kind = Kind::Bool;
                c.number = n != 0;
            }
        }
        if (!cur) {
            // Row numbers only rise, so the new row belongs at the end. The size of the last row
            // is passed as the room for this one.
            const std::size_t room = m_cells.rows.empty() ? 0 : m_cells.rows.rbegin()->second.size();
            cur = &m_cells.newRow(m_cells.rows.end(), int(m_row), room)->second;
        }
        cur->push_back(c);
    }
    // `at` changes only on success; a row that is incomplete or refused leaves it at the row's
    // start.
    at = in.position();
    return 1;
}

void takeSheetCells(Sheet&& cells, Sheet& sheet, const std::vector<std::string>& sharedStrings) {
    for (const auto& [r, h] : cells.rowHeights) sheet.rowHeights[r] = h;
    // Decided before the move below fills sheet.rows. An empty sheet takes over the rows as they
    // are; otherwise the cells are merged one by one.
    const bool whole = sheet.rows.empty();
    if (whole) sheet.rows = std::move(cells.rows);
    Sheet::SharedTexts kept(sheet);
    // Tells whether the cell still holds something worth keeping. It must run once per cell,
    // because it replaces the shared string index in c.text with the one kept.index gives.
    auto resolve = [&](Cell& c) {
        if (c.kind != Kind::Text) return true;
        if (c.text < sharedStrings.size()) {
            c.text = kept.index(c.text, sharedStrings);
            return true;
        }
        c.kind = Kind::Empty;
        c.text = 0;
        return c.style != 0;
    };
    if (whole) {
        for (auto it = sheet.rows.begin(); it != sheet.rows.end();) {
            auto& row = it->second;
            row.erase(std::remove_if(row.begin(), row.end(), [&](Cell& c) { return !resolve(c); }), row.end());
            // A row that lost all its cells is removed as well.
            it = row.empty() ? sheet.rows.erase(it) : std::next(it);
        }
        return;
    }
    for (auto& [r, row] : cells.rows)
        for (Cell& c : row) {
            if (!resolve(c) && c.kind == Kind::Empty && !c.style) continue;
            Cell& to = sheet.at(r, c.col);
            // A formatted blank brings only its style and leaves the value already in the sheet;
            // likewise a cell without a style leaves the present one.
            if (c.kind != Kind::Empty) {
                to.kind = c.kind;
                to.number = c.number;
                to.text = c.text;
            }
            if (c.style) to.style = c.style;
        }
}

}  // namespace xls
