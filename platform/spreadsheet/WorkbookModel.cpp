#include "WorkbookModel.h"

#include "Isolation.h"
#include "Notation.h"
#include "Package.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <stdexcept>

namespace xls {

namespace {

template <class T>
void mix(std::size_t& h, const T& v) {
    h ^= std::hash<T>()(v) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
}

bool iequal(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x -= 32;
        if (y >= 'a' && y <= 'z') y -= 32;
        if (x != y) return false;
    }
    return true;
}

}  // namespace

std::size_t StyleFormat::hash() const {
    std::size_t h = 0;
    mix(h, fontName);
    mix(h, fontSize);
    mix(h, int(bold) | int(italic) << 1 | int(hasColor) << 2 | int(wrap) << 3);
    mix(h, underline);
    mix(h, color);
    mix(h, family);
    mix(h, numberFormat);
    mix(h, hAlign * 16 + vAlign);
    for (int i = 0; i < 4; ++i) {
        mix(h, border[i]);
        mix(h, hasBorderColor[i] ? borderColor[i] : 0xFFFFFFFFu);
    }
    mix(h, pattern);
    mix(h, fillColor);
    return h;
}

const Cell* Sheet::stored(int row, int col) const {
    auto found = rows.find(row);
    if (found == rows.end()) return nullptr;
    const auto& r = found->second;
    auto it = std::lower_bound(r.begin(), r.end(), col, [](const Cell& c, int k) { return c.col < k; });
    return it != r.end() && it->col == col ? &*it : nullptr;
}

const Cell* Sheet::find(int row, int col) const {
    if (const Cell* c = stored(row, col); c && c->kind != Kind::Empty) return c;
    // The blocks that can hold the row are those of the last repeated row starting at or before it.
    auto it = std::upper_bound(blocks.begin(), blocks.end(), row, [](int r, const Block& b) { return r < b.r1; });
    if (it == blocks.begin()) return nullptr;
    const int first = std::prev(it)->r1;
    while (it != blocks.begin() && std::prev(it)->r1 == first) {
        const Block& b = *--it;
        if (row <= b.r2 && col >= b.c1 && col <= b.c2) return &b.cell;
    }
    return nullptr;
}

void Sheet::expandBlocks() {
    for (const Block& b : blocks)
        for (int r = b.r1; r <= b.r2; ++r)
            for (int c = b.c1; c <= b.c2; ++c) {
                Cell& cell = at(r, c);
                if (cell.kind != Kind::Empty) continue;
                const std::uint32_t style = cell.style ? cell.style : b.cell.style;
                cell = b.cell;
                cell.col = c;
                cell.style = style;
            }
    blocks.clear();
}

Cell& Sheet::at(int row, int col) {
    auto found = rows.lower_bound(row);
    if (found == rows.end() || found->first != row) {
        found = rows.emplace_hint(found, row, std::vector<Cell>());
        // Rows tend to be as long as the one before: room for as many cells at once.
        if (found != rows.begin()) found->second.reserve(std::prev(found)->second.size());
    }
    auto& r = found->second;
    if (r.empty() || r.back().col < col) {  // the usual case: writing left to right
        r.push_back(Cell{});
        r.back().col = col;
        return r.back();
    }
    auto it = std::lower_bound(r.begin(), r.end(), col, [](const Cell& c, int k) { return c.col < k; });
    if (it != r.end() && it->col == col) return *it;
    it = r.insert(it, Cell{});
    it->col = col;
    return *it;
}

std::uint32_t Sheet::addString(std::string_view s) {
    strings.emplace_back(s);
    return std::uint32_t(strings.size() - 1);
}

void Sheet::usedRange(int& r1, int& c1, int& r2, int& c2) const {
    r1 = c1 = r2 = c2 = 0;
    auto take = [&](int top, int left, int bottom, int right) {
        if (!r1) {
            r1 = top; c1 = left; r2 = bottom; c2 = right;
            return;
        }
        r1 = std::min(r1, top);
        c1 = std::min(c1, left);
        r2 = std::max(r2, bottom);
        c2 = std::max(c2, right);
    };
    for (const auto& [r, row] : rows)
        for (const Cell& c : row)
            if (c.kind != Kind::Empty) take(r, c.col, r, c.col);
    for (const Block& b : blocks) take(b.r1, b.c1, b.r2, b.c2);
}

Book::Book() { styles.emplace_back(); }

void markFormattedNumbers(Book& book, bool date1904) {
    std::vector<signed char> shows(book.styles.size());  // 1 a date, 2 a truth value, 0 neither
    for (std::size_t i = 0; i < shows.size(); ++i) {
        const std::string& f = book.styles[i].numberFormat;
        shows[i] = isBooleanFormat(f) ? 2 : isDateFormat(f) ? 1 : 0;
    }
    for (auto& sheet : book.sheets)
        sheet->forEachCell([&](Cell& c) {
            const bool formula = c.kind == Kind::Formula;
            if (c.style >= shows.size() || !shows[c.style] || (formula ? c.result : c.kind) != Kind::Number) return;
            if (shows[c.style] == 2) {
                (formula ? c.result : c.kind) = Kind::Bool;
                c.number = c.number != 0;
                return;
            }
            if (!formula) c.kind = Kind::Date;
            if (date1904) c.number += 1462;  // days between the two systems' first days
        });
}

std::uint32_t Book::intern(const StyleFormat& f) {
    std::size_t h = f.hash();
    auto& bucket = m_styleIndex[h];
    for (std::uint32_t i : bucket)
        if (styles[i] == f) return i;
    if (f == styles[0]) return 0;
    styles.push_back(f);
    bucket.push_back(std::uint32_t(styles.size() - 1));
    return bucket.back();
}

Sheet* Book::sheetByName(std::string_view name) const {
    for (const auto& s : sheets)
        if (iequal(s->name, name)) return s.get();
    return nullptr;
}

namespace {

bool isXls(const std::string& bytes) {
    return bytes.size() >= 8 && std::memcmp(bytes.data(), "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) == 0;
}

bool isZip(const std::string& bytes) { return bytes.size() >= 4 && std::memcmp(bytes.data(), "PK\x03\x04", 4) == 0; }

}  // namespace

std::unique_ptr<Book> parseWorkbook(const std::string& bytes) {
    if (isXls(bytes)) return readXls(bytes);
    if (isZip(bytes)) {
        // An OpenDocument package stores its media type first and uncompressed.
        bool ods = bytes.size() > 38 + 46 && bytes.compare(30, 8, "mimetype") == 0 &&
                   bytes.find("application/vnd.oasis.opendocument.spreadsheet", 38) < 120;
        return readOrcus(bytes, ods);
    }
    if (bytes.empty()) throw std::runtime_error("the file is empty");
    throw std::runtime_error("the file is not a workbook (.xlsx, .ods or .xls)");
}

std::unique_ptr<Book> readWorkbook(const std::string& bytes) {
    if (!isXls(bytes) && !isZip(bytes)) return parseWorkbook(bytes);  // only says why it is no workbook
    return readIsolated(bytes);
}

std::string readFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) throw FileError("cannot open " + path);
    auto size = in.tellg();
    if (size < 0) throw FileError("cannot read " + path);
    std::string bytes(std::size_t(size), '\0');
    in.seekg(0);
    if (!in.read(bytes.data(), std::streamsize(bytes.size()))) throw FileError("cannot read " + path);
    return bytes;
}

std::unique_ptr<Book> readWorkbookFile(const std::string& path) { return readWorkbook(readFileBytes(path)); }

}  // namespace xls
