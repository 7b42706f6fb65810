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
    col = 0;
    while (i < s.size() && i < 3 && s[i] >= 'A' && s[i] <= 'Z') col = col * 26 + (s[i++] - 'A' + 1);
    return i > 0 && col <= kMaxCols && unsignedValue(s.substr(i), kMaxRows, row) && row >= 1;
}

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
            if (value.find('&') != std::string_view::npos || !f(name, value)) return false;
        }
    }
    // The text of a <v> element, which must hold no markup and no entity.
    bool valueText(std::string_view& text) {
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

bool readPlainSheetData(std::string_view x, Sheet& cells, std::size_t& begin, std::size_t& end) {
    const std::size_t at = x.find("<sheetData");
    if (at == std::string_view::npos || x.substr(0, at).find("<!--") != std::string_view::npos) return false;
    Scanner in(x, at);
    bool empty = false;
    if (!in.tag("<sheetData") || !in.attributes(empty, [](std::string_view, std::string_view) { return false; }))
        return false;
    std::uint64_t row = 0;
    std::vector<Cell>* cur = nullptr;
    while (!empty) {
        in.skipBlanks();
        if (in.take("</sheetData>")) break;
        if (!in.tag("<row")) return false;
        std::uint64_t number = row + 1;
        bool rowEmpty = false, sized = false;
        double height = 0;
        const bool ok = in.attributes(rowEmpty, [&](std::string_view name, std::string_view value) {
            if (name == "r") return unsignedValue(value, kMaxRows, number) && number > row;
            if (name == "ht") {
                auto r = std::from_chars(value.data(), value.data() + value.size(), height);
                sized = true;
                return r.ec == std::errc() && r.ptr == value.data() + value.size();
            }
            return true;
        });
        if (!ok || number < 1 || number > std::uint64_t(kMaxRows)) return false;
        row = number;
        if (sized) cells.rowHeights[int(row)] = height;
        cur = nullptr;
        int col = 0;
        while (!rowEmpty) {
            in.skipBlanks();
            if (in.take("</row>")) break;
            if (!in.tag("<c")) return false;
            std::uint64_t xf = 0;
            int next = col + 1;
            char type = 'n';
            bool cellEmpty = false;
            const bool good = in.attributes(cellEmpty, [&](std::string_view name, std::string_view value) {
                if (name == "r") {
                    std::uint64_t r = 0;
                    return cellAddress(value, r, next) && r == row;
                }
                if (name == "t") {
                    type = value == "n" ? 'n' : value == "s" ? 's' : value == "b" ? 'b' : 0;
                    return type != 0;
                }
                if (name == "s") return unsignedValue(value, 0x7FFFFFFF, xf);
                return true;
            });
            if (!good || next <= col || next > kMaxCols) return false;
            col = next;
            std::string_view value;
            if (!cellEmpty) {
                in.skipBlanks();
                if (in.take("<v>")) {
                    if (!in.valueText(value)) return false;
                    in.skipBlanks();
                } else if (in.take("<v/>")) {
                    in.skipBlanks();
                }
                if (!in.take("</c>")) return false;
            }
            if (value.empty() && xf == 0) continue;  // nothing to keep
            Cell c;
            c.col = col;
            c.style = xf ? std::uint32_t(xf + 1) : 0;
            if (!value.empty()) {
                std::uint64_t n = 0;
                if (type == 'n') {
                    auto v = parseNumber(value);
                    if (!v) return false;
                    c.kind = Kind::Number;
                    c.number = *v;
                } else if (type == 's') {
                    if (!unsignedValue(value, 0xFFFFFFFF, n)) return false;
                    c.kind = Kind::Text;
                    c.text = std::uint32_t(n);
                } else {
                    if (!unsignedValue(value, ~std::uint64_t(0), n)) return false;
                    c.kind = Kind::Bool;
                    c.number = n != 0;
                }
            }
            if (!cur) {
                auto it = cells.rows.emplace_hint(cells.rows.end(), int(row), std::vector<Cell>());
                if (it != cells.rows.begin()) it->second.reserve(std::prev(it)->second.size());
                cur = &it->second;
            }
            cur->push_back(c);
        }
    }
    begin = at;
    end = in.position();
    return x.find("<sheetData", end) == std::string_view::npos;
}

void takeSheetCells(Sheet&& cells, Sheet& sheet, const std::vector<std::string>& sharedStrings) {
    for (const auto& [r, h] : cells.rowHeights) sheet.rowHeights[r] = h;
    const bool whole = sheet.rows.empty();
    if (whole) sheet.rows = std::move(cells.rows);
    auto resolve = [&](Cell& c) {
        if (c.kind != Kind::Text) return true;
        if (c.text < sharedStrings.size()) {
            c.text = sheet.addString(sharedStrings[c.text]);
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
            it = row.empty() ? sheet.rows.erase(it) : std::next(it);
        }
        return;
    }
    for (auto& [r, row] : cells.rows)
        for (Cell& c : row) {
            if (!resolve(c) && c.kind == Kind::Empty && !c.style) continue;
            Cell& to = sheet.at(r, c.col);
            if (c.kind != Kind::Empty) {
                to.kind = c.kind;
                to.number = c.number;
                to.text = c.text;
            }
            if (c.style) to.style = c.style;
        }
}

}  // namespace xls
