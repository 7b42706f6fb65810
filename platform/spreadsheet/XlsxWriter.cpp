// Writing of the engine's model as .xlsx through libxlsxwriter.
#include "Notation.h"
#include "Package.h"
#include "WorkbookModel.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <optional>
#include <set>
#include <stdexcept>
#include <unordered_map>

namespace xls {

namespace {

lxw_color_t color(std::uint32_t rgb) { return rgb == 0 ? lxw_color_t(LXW_COLOR_BLACK) : lxw_color_t(rgb); }

std::uint8_t borderStyle(int s) {
    switch (s) {
    case 1: return LXW_BORDER_THIN;
    case 2: return LXW_BORDER_MEDIUM;
    case 3: return LXW_BORDER_DASHED;
    case 4: return LXW_BORDER_DOTTED;
    case 5: return LXW_BORDER_THICK;
    case 6: return LXW_BORDER_DOUBLE;
    default: return LXW_BORDER_NONE;
    }
}

void check(lxw_error e, const char* what) {
    if (e != LXW_NO_ERROR) throw std::runtime_error(std::string(what) + ": " + lxw_strerror(e));
}

// Width of a column in pixels from its width in characters, as spreadsheet programs draw it.
double columnPixels(double chars) { return chars < 1 ? chars * 12 : chars * 7 + 5; }

// The result stored with a formula that the program wrote. Spreadsheet programs that do not
// recalculate a workbook when they open it show the stored result, so it must be the right number:
// arithmetic (+ - * /, signs, parentheses) on numbers and cells, of the same sheet or of another
// one named before "!", and SUM over cells of the same sheet, are worked out; any other formula
// keeps the result 0 until it is recalculated.
class FormulaValue {
public:
    explicit FormulaValue(const Sheet& sheet, const Book* book = nullptr, int depth = 0)
        : m_sheet(sheet), m_book(book), m_depth(depth) {}

    std::optional<double> of(std::string_view formula) {
        if (m_depth > 16) return std::nullopt;
        m_f = formula;
        m_i = 0;
        if (peek() == '=') ++m_i;
        auto v = expression();
        if (!v || peek() != 0 || !std::isfinite(*v)) return std::nullopt;
        return v;
    }

private:
    const Sheet& m_sheet;
    const Book* m_book;
    int m_depth;
    std::string_view m_f;
    std::size_t m_i = 0;

    char peek() {
        while (m_i < m_f.size() && m_f[m_i] == ' ') ++m_i;
        return m_i < m_f.size() ? m_f[m_i] : 0;
    }
    static bool letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
    static bool digit(char c) { return c >= '0' && c <= '9'; }

    std::optional<double> expression() {
        auto v = term();
        while (v && (peek() == '+' || peek() == '-')) {
            char op = m_f[m_i++];
            auto w = term();
            if (!w) return std::nullopt;
            v = op == '+' ? *v + *w : *v - *w;
        }
        return v;
    }
    std::optional<double> term() {
        auto v = unary();
        while (v && (peek() == '*' || peek() == '/')) {
            char op = m_f[m_i++];
            auto w = unary();
            if (!w || (op == '/' && *w == 0)) return std::nullopt;
            v = op == '*' ? *v * *w : *v / *w;
        }
        return v;
    }
    std::optional<double> unary() {
        if (peek() == '-') { ++m_i; auto v = unary(); return v ? std::optional<double>(-*v) : std::nullopt; }
        if (peek() == '+') { ++m_i; return unary(); }
        return primary();
    }
    std::optional<double> primary() {
        char c = peek();
        if (c == '(') {
            ++m_i;
            auto v = expression();
            if (!v || peek() != ')') return std::nullopt;
            ++m_i;
            return v;
        }
        if (digit(c) || c == '.') {
            double v = 0;
            auto r = std::from_chars(m_f.data() + m_i, m_f.data() + m_f.size(), v);
            if (r.ec != std::errc()) return std::nullopt;
            m_i = std::size_t(r.ptr - m_f.data());
            return v;
        }
        if (c == '\'' || letter(c)) {
            if (auto other = otherSheet()) {
                auto r = range();
                if (!r || r->r1 != r->r2 || r->c1 != r->c2) return std::nullopt;
                return FormulaValue(*other, m_book, m_depth + 1).cellValue(r->r1, r->c1, false);
            }
        }
        if (letter(c) || c == '$') {
            std::size_t j = m_i;
            while (j < m_f.size() && letter(m_f[j])) ++j;
            if (j < m_f.size() && m_f[j] == '(') {
                std::string name(m_f.substr(m_i, j - m_i));
                for (char& ch : name) ch = char(std::toupper(static_cast<unsigned char>(ch)));
                if (name != "SUM") return std::nullopt;
                m_i = j + 1;
                return sum();
            }
            auto r = range();
            if (!r || r->r1 != r->r2 || r->c1 != r->c2) return std::nullopt;
            return cellValue(r->r1, r->c1, false);
        }
        return std::nullopt;
    }
    // The sheet a reference at m_i names ("Modelo!", "'Dados 2'!"), past its "!"; none (and m_i
    // where it was) when the reference names no sheet or one the book does not have.
    const Sheet* otherSheet() {
        if (!m_book) return nullptr;
        std::size_t j = m_i;
        std::string name;
        if (m_f[j] == '\'') {
            for (++j; j < m_f.size(); ++j) {
                if (m_f[j] == '\'') {
                    if (j + 1 < m_f.size() && m_f[j + 1] == '\'') { name += '\''; ++j; continue; }
                    break;
                }
                name += m_f[j];
            }
            if (j >= m_f.size()) return nullptr;
            ++j;
        } else {
            while (j < m_f.size() && (letter(m_f[j]) || digit(m_f[j]) || m_f[j] == '_' || m_f[j] == '.')) name += m_f[j++];
        }
        if (name.empty() || j >= m_f.size() || m_f[j] != '!') return nullptr;
        const Sheet* sheet = m_book->sheetByName(name);
        if (sheet) m_i = j + 1;
        return sheet;
    }
    // A cell or a range of cells at m_i ("$C$4", "G5:G10").
    std::optional<Rect> range() {
        std::size_t j = m_i;
        auto cellEnd = [&](std::size_t k) {
            if (k < m_f.size() && m_f[k] == '$') ++k;
            while (k < m_f.size() && letter(m_f[k])) ++k;
            if (k < m_f.size() && m_f[k] == '$') ++k;
            while (k < m_f.size() && digit(m_f[k])) ++k;
            return k;
        };
        j = cellEnd(j);
        if (j < m_f.size() && m_f[j] == ':') j = cellEnd(j + 1);
        if (j < m_f.size() && (letter(m_f[j]) || digit(m_f[j]) || m_f[j] == '(' || m_f[j] == '!')) return std::nullopt;
        auto r = parseRange(m_f.substr(m_i, j - m_i));
        if (r) m_i = j;
        return r;
    }
    std::optional<double> sum() {
        double total = 0;
        for (;;) {
            std::size_t start = m_i;
            char c = peek();
            std::optional<Rect> r;
            if (letter(c) || c == '$') {
                r = range();
                if (r && peek() != ',' && peek() != ')') { r.reset(); m_i = start; }
            }
            if (r) {
                for (auto it = m_sheet.rows.lower_bound(r->r1); it != m_sheet.rows.end() && it->first <= r->r2; ++it)
                    for (const Cell& cell : it->second)
                        if (cell.col >= r->c1 && cell.col <= r->c2) {
                            auto v = cellValue(it->first, cell.col, true);
                            if (!v) return std::nullopt;
                            total += *v;
                        }
            } else {
                auto v = expression();
                if (!v) return std::nullopt;
                total += *v;
            }
            if (peek() == ',') { ++m_i; continue; }
            if (peek() != ')') return std::nullopt;
            ++m_i;
            return total;
        }
    }
    // In a SUM range a text counts as nothing; in arithmetic it has no value.
    std::optional<double> cellValue(int row, int col, bool inRange) {
        const Cell* c = m_sheet.find(row, col);
        if (!c) return 0.0;
        switch (c->kind) {
        case Kind::Empty: return 0.0;
        case Kind::Number: case Kind::Date: case Kind::Bool:
            if (!std::isfinite(c->number)) return std::nullopt;
            return c->number;
        case Kind::Formula:
            if (c->result == Kind::Number || c->result == Kind::Bool) return c->number;
            if (c->result == Kind::Empty) return FormulaValue(m_sheet, m_book, m_depth + 1).of(m_sheet.str(c->text));
            return inRange ? std::optional<double>(0.0) : std::nullopt;
        case Kind::Text: case Kind::Error:
            if (!inRange) return std::nullopt;
            return 0.0;
        }
        return std::nullopt;
    }
};

// The longest text of a cell, in characters, as the library checks it.
constexpr std::size_t kMaxCellText = 32767;

// "%.16G" as printf gives it, the form the library writes numbers in.
void appendG16(std::string& out, double v) {
    char buf[40];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 16);
    for (char* p = buf; p < r.ptr; ++p)
        if (*p == 'e') *p = 'E';
    out.append(buf, r.ptr);
}

// A number as the sheet stores it: the library's 16 digits, or the shortest exact form where those
// would read back as another number.
void appendNumber(std::string& out, double v) {
    char buf[32];
    bool beyond16 = false;
    char* end = shortestNumber(v, buf, beyond16);
    if (beyond16) out.append(buf, end);
    else appendG16(out, v);
}

void appendInt(std::string& out, std::uint64_t v) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

// Element text escaped as the library escapes it.
void appendEscaped(std::string& out, std::string_view text) {
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c;
        }
    }
}

void appendColumnName(std::string& out, int col) {  // 1-based
    char name[8];
    int n = 0;
    for (; col > 0; col = (col - 1) / 26) name[n++] = char('A' + (col - 1) % 26);
    while (n) out += name[--n];
}

class Writer {
public:
    Writer(const Book& book, lxw_workbook* wb) : m_book(book), m_wb(wb), m_formats(book.styles.size(), nullptr) {}

    void write() {
        // Sheets with charts give their texts to the library's table, and then so does every sheet.
        m_ownStrings = std::none_of(m_book.sheets.begin(), m_book.sheets.end(),
                                    [](const auto& sheet) { return !sheet->charts.empty(); });
        for (std::size_t i = 0; i < m_book.sheets.size(); ++i) {
            sheets.emplace_back();
            sheets.back().part = "xl/worksheets/sheet" + std::to_string(i + 1) + ".xml";
            writeSheet(*m_book.sheets[i]);
        }
        if (!m_strings.texts.empty()) {
            // The library then writes a table, and names it among the parts; the package gets ours.
            if (!lxw_get_sst_index(m_wb->sst, "x", LXW_FALSE)) check(LXW_ERROR_MEMORY_MALLOC_FAILED, "shared strings");
            m_strings.write(sharedStrings.emplace());
        }
    }

    // What the package needs beyond what the library wrote, per sheet, and the shared strings.
    std::vector<SheetPatch> sheets;
    std::optional<DeflatePiece> sharedStrings;

private:
    // The shared strings of the sheets written here, numbered in the order first met as the library
    // numbers them: a table of indices searched by hash instead of the library's tree of copies.
    class SharedStrings {
    public:
        std::vector<std::string> texts;
        std::uint64_t count = 0;  // cells that name them

        std::uint32_t add(std::string text) {
            ++count;
            if (texts.size() * 2 >= m_slots.size()) grow();
            const std::size_t mask = m_slots.size() - 1;
            for (std::size_t i = std::hash<std::string_view>()(text) & mask;; i = (i + 1) & mask) {
                if (m_slots[i] == 0) {
                    texts.push_back(std::move(text));
                    m_slots[i] = std::uint32_t(texts.size());
                    return m_slots[i] - 1;
                }
                if (texts[m_slots[i] - 1] == text) return m_slots[i] - 1;
            }
        }
        // The table's part as the library writes it.
        void write(DeflatePiece& out) const {
            std::string& x = out.text();
            x = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<sst "
                "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" count=\"";
            appendInt(x, count);
            x += "\" uniqueCount=\"";
            appendInt(x, texts.size());
            x += "\">";
            for (const std::string& t : texts) {
                if (x.size() >= (1 << 18)) out.pack(DeflatePiece::More);
                // The texts come with their escapes (escapeXmlText); blanks at either end are kept.
                const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n'; };
                x += !t.empty() && (space(t.front()) || space(t.back())) ? "<si><t xml:space=\"preserve\">" : "<si><t>";
                for (char c : t) {
                    if (c == '&') {
                        x += "&amp;";
                    } else if (c == '<') {
                        x += "&lt;";
                    } else if (c == '>') {
                        x += "&gt;";
                    } else {
                        x += c;
                    }
                }
                x += "</t></si>";
            }
            x += "</sst>";
            out.pack(DeflatePiece::Last);
        }

    private:
        std::vector<std::uint32_t> m_slots;  // index + 1 of a text; 0 free
        void grow() {
            std::vector<std::uint32_t> slots(std::max<std::size_t>(m_slots.size() * 2, 1024), 0);
            const std::size_t mask = slots.size() - 1;
            for (std::uint32_t k = 0; k < texts.size(); ++k) {
                std::size_t i = std::hash<std::string_view>()(texts[k]) & mask;
                while (slots[i]) i = (i + 1) & mask;
                slots[i] = k + 1;
            }
            m_slots = std::move(slots);
        }
    };

    const Book& m_book;
    lxw_workbook* m_wb;
    bool m_ownStrings = false;
    SharedStrings m_strings;
    std::vector<lxw_format*> m_formats;
    std::unordered_map<std::uint64_t, lxw_format*> m_dateFormats;
    lxw_format* makeFormat(const StyleFormat& s, const std::string& numberFormat) {
        lxw_format* f = workbook_add_format(m_wb);
        if (!f) throw std::runtime_error("out of memory for cell formats");
        if (!s.fontName.empty()) format_set_font_name(f, s.fontName.c_str());
        if (s.fontSize > 0) format_set_font_size(f, s.fontSize);
        if (s.bold) format_set_bold(f);
        if (s.italic) format_set_italic(f);
        if (s.underline == 1) format_set_underline(f, LXW_UNDERLINE_SINGLE);
        else if (s.underline == 2) format_set_underline(f, LXW_UNDERLINE_DOUBLE);
        if (s.hasColor) format_set_font_color(f, color(s.color));
        if (s.family) format_set_font_family(f, std::uint8_t(s.family));
        if (!numberFormat.empty()) format_set_num_format(f, numberFormat.c_str());
        switch (s.hAlign) {
        case 1: format_set_align(f, LXW_ALIGN_LEFT); break;
        case 2: format_set_align(f, LXW_ALIGN_CENTER); break;
        case 3: format_set_align(f, LXW_ALIGN_RIGHT); break;
        case 4: format_set_align(f, LXW_ALIGN_FILL); break;
        case 5: format_set_align(f, LXW_ALIGN_JUSTIFY); break;
        default: break;
        }
        switch (s.vAlign) {
        case 0: format_set_align(f, LXW_ALIGN_VERTICAL_TOP); break;
        case 1: format_set_align(f, LXW_ALIGN_VERTICAL_CENTER); break;
        case 2: format_set_align(f, LXW_ALIGN_VERTICAL_BOTTOM); break;
        case 3: format_set_align(f, LXW_ALIGN_VERTICAL_JUSTIFY); break;
        default: break;
        }
        if (s.wrap) format_set_text_wrap(f);
        if (s.border[0]) format_set_top(f, borderStyle(s.border[0]));
        if (s.border[1]) format_set_bottom(f, borderStyle(s.border[1]));
        if (s.border[2]) format_set_left(f, borderStyle(s.border[2]));
        if (s.border[3]) format_set_right(f, borderStyle(s.border[3]));
        if (s.border[0] && s.hasBorderColor[0]) format_set_top_color(f, color(s.borderColor[0]));
        if (s.border[1] && s.hasBorderColor[1]) format_set_bottom_color(f, color(s.borderColor[1]));
        if (s.border[2] && s.hasBorderColor[2]) format_set_left_color(f, color(s.borderColor[2]));
        if (s.border[3] && s.hasBorderColor[3]) format_set_right_color(f, color(s.borderColor[3]));
        if (s.pattern) {
            format_set_pattern(f, LXW_PATTERN_SOLID);
            format_set_bg_color(f, color(s.fillColor));
        }
        return f;
    }

    lxw_format* format(std::uint32_t style) {
        if (style == 0 || style >= m_formats.size()) return nullptr;
        if (!m_formats[style]) m_formats[style] = makeFormat(m_book.styles[style], m_book.styles[style].numberFormat);
        return m_formats[style];
    }

    // A date cell whose style shows no date gets the style with a date format added.
    lxw_format* dateFormat(std::uint32_t style, double serial) {
        const StyleFormat& s = m_book.styles[style < m_book.styles.size() ? style : 0];
        if (isDateFormat(s.numberFormat)) return format(style);
        bool time = serial != std::floor(serial);
        std::uint64_t key = std::uint64_t(style) << 1 | (time ? 1 : 0);
        auto it = m_dateFormats.find(key);
        if (it != m_dateFormats.end()) return it->second;
        lxw_format* f = makeFormat(s, time ? "dd/mm/yyyy hh:mm:ss" : "dd/mm/yyyy");
        m_dateFormats.emplace(key, f);
        return f;
    }

    static std::size_t displayLength(const Sheet& s, const Cell& c) {
        switch (c.kind) {
        case Kind::Text: {
            std::size_t n = 0;
            for (unsigned char ch : s.str(c.text)) n += (ch & 0xC0) != 0x80;
            return n;
        }
        case Kind::Number: return numberText(c.number).size();
        case Kind::Date: return 10;
        default: return 0;
        }
    }

    void writeSheet(const Sheet& s) {
        // A name that holds what reads as an escape ("x_x0041_y") is written escaped, as texts are.
        lxw_worksheet* ws = workbook_add_worksheet(m_wb, escapeXmlText(s.name).c_str());
        if (!ws) throw std::runtime_error("the sheet name \"" + s.name + "\" cannot be written");
        if (s.defaultRowHeight > 0) worksheet_set_default_row(ws, s.defaultRowHeight, LXW_FALSE);
        if (!s.gridlines) worksheet_gridlines(ws, LXW_HIDE_ALL_GRIDLINES);

        // Columns whose width follows their content.
        std::unordered_map<int, std::size_t> fit;
        for (const auto& [col, info] : s.columns)
            if (info.autoFit) fit[col] = 0;
        if (!fit.empty()) {
            for (const auto& [r, row] : s.rows)
                for (const Cell& c : row) {
                    auto it = fit.find(c.col);
                    if (it != fit.end()) it->second = std::max(it->second, displayLength(s, c));
                }
        }
        for (const auto& [col, info] : s.columns) {
            double width = info.width >= 0 ? info.width : LXW_DEF_COL_WIDTH;
            if (info.autoFit) width = std::clamp(double(fit[col]) * 1.1 + 2.0, LXW_DEF_COL_WIDTH, 80.0);
            // Sizes read from other files may exceed what the format allows.
            check(worksheet_set_column(ws, lxw_col_t(col - 1), lxw_col_t(col - 1), std::min(width, 255.0),
                                       format(info.style)),
                  "column settings");
        }
        for (const auto& [row, height] : s.rowHeights)
            check(worksheet_set_row(ws, lxw_row_t(row - 1), std::min(height, 409.0), nullptr), "row settings");
        for (const Merge& m : s.merges)
            check(worksheet_merge_range(ws, lxw_row_t(m.r1 - 1), lxw_col_t(m.c1 - 1), lxw_row_t(m.r2 - 1),
                                        lxw_col_t(m.c2 - 1), "", nullptr),
                  "merged range");

        // The library numbers the cell formats as it meets them in the sheet: the columns' first,
        // then the cells'; they are numbered here in that order.
        for (const auto& [col, info] : s.columns)
            if (lxw_format* f = format(info.style)) lxw_format_get_xf_index(f);
        // Charts take their cached data from the cells the library holds, so a sheet with charts
        // hands it its cells; the cells of any other sheet are written here, in the library's form.
        if (s.charts.empty()) writeCells(s, ws, sheets.back());
        else libraryCells(s, ws, sheets.back());
        for (const Chart& ch : s.charts) writeChart(s, ws, ch);
    }

    // Whether the library writes the cell at all: a blank one only with a format.
    bool written(const Sheet& s, const Cell& c) const {
        const bool blank = c.kind == Kind::Empty || ((c.kind == Kind::Text || c.kind == Kind::Error) && s.str(c.text).empty());
        return !blank || (c.style != 0 && c.style < m_formats.size());
    }

    // The format index of a cell written with format f: a cell without one takes its column's.
    static std::int32_t styleIndex(lxw_worksheet* ws, lxw_format* f, int col) {
        if (!f && col - 1 < int(ws->col_formats_max)) f = ws->col_formats[col - 1];
        return f ? lxw_format_get_xf_index(f) : 0;
    }

    // A cell's text as both tables store it: every character kept, the controls and a null
    // included, as escapes; refused when longer than a cell holds.
    static std::string cellText(std::string_view text) {
        std::size_t chars = 0;
        for (char c : text) chars += (c & 0xC0) != 0x80;
        if (chars > kMaxCellText) check(LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED, "cell");
        return escapeXmlText(text);
    }

    // Puts the escaped text in the shared string table as the library does; its index. The text
    // holds no null character (escapeXmlText), so the library takes it whole.
    std::int32_t sharedString(lxw_worksheet* ws, std::string text) {
        if (m_ownStrings) return std::int32_t(m_strings.add(std::move(text)));
        sst_element* e = lxw_get_sst_index(ws->sst, text.c_str(), LXW_FALSE);
        if (!e) check(LXW_ERROR_SHARED_STRING_INDEX_NOT_FOUND, "cell");
        return std::int32_t(e->index);
    }

    // The sheet's <sheetData> element, written as the library writes it (rows with their spans per
    // block of 16 rows, heights and cells), with the numbers exact.
    void writeCells(const Sheet& s, lxw_worksheet* ws, SheetPatch& patch) {
        patch.own = true;
        // Deflated a slice at a time, so the sheet is never held whole.
        constexpr std::size_t kSlice = 1 << 18;
        std::string& x = patch.sheetData.text();
        x.reserve(kSlice + 4096);
        x = "<sheetData>";
        bool any = false;
        const double defaultHeight = ws->default_row_height;
        lxw_row_t rowMin = LXW_ROW_MAX, rowMax = 0;
        lxw_col_t colMin = LXW_COL_MAX, colMax = 0;
        auto extent = [&](const CellRow& row, int& lo, int& hi) {
            lo = hi = 0;
            for (const Cell& c : row)
                if (written(s, c)) {
                    if (!lo) lo = c.col;
                    hi = c.col;
                }
            return lo != 0;
        };
        auto cellsIt = s.rows.begin();
        auto heightsIt = s.rowHeights.begin();
        int block = -1, spanLo = 0, spanHi = 0;
        std::string ref;
        while (cellsIt != s.rows.end() || heightsIt != s.rowHeights.end()) {
            const int r = cellsIt == s.rows.end()                 ? heightsIt->first
                          : heightsIt == s.rowHeights.end()       ? cellsIt->first
                                                                  : std::min(cellsIt->first, heightsIt->first);
            const CellRow* row = cellsIt != s.rows.end() && cellsIt->first == r ? &cellsIt->second : nullptr;
            const bool sized = heightsIt != s.rowHeights.end() && heightsIt->first == r;
            double height = defaultHeight;
            bool hidden = false;
            if (sized) {
                height = std::min(heightsIt->second, 409.0);
                if (height == 0) {
                    hidden = true;
                    height = defaultHeight;
                }
                ++heightsIt;
            }
            if (row) ++cellsIt;
            int lo = 0, hi = 0;
            const bool data = row && extent(*row, lo, hi);
            if (!data && !sized) continue;
            any = true;
            if (x.size() >= kSlice) patch.sheetData.pack(DeflatePiece::More);
            if (r < 1 || r > int(LXW_ROW_MAX)) check(LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE, "cell");
            if (data && (r - 1) / 16 != block) {
                // The span of a block of 16 rows covers the cells of all its rows.
                block = (r - 1) / 16;
                spanLo = lo;
                spanHi = hi;
                for (auto it = cellsIt; it != s.rows.end() && (it->first - 1) / 16 == block; ++it) {
                    int l = 0, h = 0;
                    if (!extent(it->second, l, h)) continue;
                    spanLo = std::min(spanLo, l);
                    spanHi = std::max(spanHi, h);
                }
            }
            x += "<row r=\"";
            appendInt(x, std::uint64_t(r));
            x += '"';
            if (data || ws->default_row_set) {
                x += " spans=\"";
                if (data) {
                    appendInt(x, std::uint64_t(spanLo));
                    x += ':';
                    appendInt(x, std::uint64_t(spanHi));
                } else {
                    x += "1:1";
                }
                x += '"';
            }
            if (height != LXW_DEF_ROW_HEIGHT) {
                x += " ht=\"";
                appendG16(x, height);
                x += '"';
            }
            if (hidden) x += " hidden=\"1\"";
            if (height != LXW_DEF_ROW_HEIGHT) x += " customHeight=\"1\"";
            if (ws->excel_version == 2010) x += " x14ac:dyDescent=\"0.25\"";
            if (!data) {
                x += "/>";
                continue;
            }
            x += '>';
            rowMin = std::min(rowMin, lxw_row_t(r - 1));
            rowMax = std::max(rowMax, lxw_row_t(r - 1));
            for (const Cell& c : *row) {
                if (!written(s, c)) continue;
                if (c.col < 1 || c.col > int(LXW_COL_MAX)) check(LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE, "cell");
                colMin = std::min(colMin, lxw_col_t(c.col - 1));
                colMax = std::max(colMax, lxw_col_t(c.col - 1));
                writeCell(s, ws, c, r, x);
            }
            x += "</row>";
        }
        if (any) x += "</sheetData>";
        else x = "<sheetData/>";
        patch.sheetData.pack(DeflatePiece::End);
        x.shrink_to_fit();
        // The dimension the library writes covers the cells too.
        if (rowMin != LXW_ROW_MAX) {
            ws->dim_rowmin = std::min(ws->dim_rowmin, rowMin);
            ws->dim_rowmax = std::max(ws->dim_rowmax, rowMax);
            ws->dim_colmin = std::min(ws->dim_colmin, colMin);
            ws->dim_colmax = std::max(ws->dim_colmax, colMax);
        }
    }

    void writeCell(const Sheet& s, lxw_worksheet* ws, const Cell& c, int r, std::string& x) {
        auto open = [&](lxw_format* f, const char* type) {
            x += "<c r=\"";
            appendColumnName(x, c.col);
            appendInt(x, std::uint64_t(r));
            x += '"';
            if (std::int32_t i = styleIndex(ws, f, c.col)) {
                x += " s=\"";
                appendInt(x, std::uint64_t(i));
                x += '"';
            }
            if (type) {
                x += " t=\"";
                x += type;
                x += '"';
            }
        };
        auto text = [&](std::string t, lxw_format* f) {
            const std::int32_t id = sharedString(ws, std::move(t));
            open(f, "s");
            x += "><v>";
            appendInt(x, std::uint64_t(id));
            x += "</v></c>";
        };
        switch (c.kind) {
        case Kind::Empty:
            open(format(c.style), nullptr);
            x += "/>";
            break;
        case Kind::Number:
        case Kind::Date:
            // Non-finite values have no place in the file format: they are kept as their text.
            if (c.kind == Kind::Number && !std::isfinite(c.number)) {
                text(numberText(c.number), format(c.style));
                break;
            }
            open(c.kind == Kind::Date ? dateFormat(c.style, c.number) : format(c.style), nullptr);
            x += "><v>";
            if (std::isfinite(c.number)) appendNumber(x, c.number);
            else x += std::isnan(c.number) ? (std::signbit(c.number) ? "-NAN" : "NAN") : (c.number < 0 ? "-INF" : "INF");
            x += "</v></c>";
            break;
        case Kind::Bool:
            open(format(c.style), "b");
            x += c.number != 0 ? "><v>1</v></c>" : "><v>0</v></c>";
            break;
        case Kind::Text:
        case Kind::Error:
            if (s.str(c.text).empty()) {
                open(format(c.style), nullptr);
                x += "/>";
            } else {
                text(cellText(s.str(c.text)), format(c.style));
            }
            break;
        case Kind::Formula: {
            // An error result keeps its text: the file format has no other way to store it here.
            const bool textResult = c.result == Kind::Text || c.result == Kind::Error;
            open(format(c.style), textResult ? "str" : nullptr);
            std::string_view f = s.str(c.text);
            if (!f.empty() && f.front() == '=') f.remove_prefix(1);
            x += "><f>";
            appendEscaped(x, f.substr(0, f.find('\0')));
            x += "</f><v>";
            if (textResult) {
                const std::string& t = s.str(c.resultText);
                appendEscaped(x, std::string_view(t).substr(0, t.find('\0')));
            } else {
                double result = std::isfinite(c.number) ? c.number : 0;
                if (c.result == Kind::Empty) result = FormulaValue(s, &m_book).of(s.str(c.text)).value_or(0.0);
                appendG16(x, result);
            }
            x += "</v></c>";
            break;
        }
        }
    }

    // The cells of a sheet with charts, through the library; the numbers it would shorten are noted
    // for the package.
    void libraryCells(const Sheet& s, lxw_worksheet* ws, SheetPatch& patch) {
        for (const auto& [r, cells] : s.rows) {
            auto row = lxw_row_t(r - 1);
            for (const Cell& c : cells) {
                auto col = lxw_col_t(c.col - 1);
                lxw_error e = LXW_NO_ERROR;
                lxw_format* f = c.kind == Kind::Date ? dateFormat(c.style, c.number) : format(c.style);
                switch (c.kind) {
                case Kind::Empty:
                    if (c.style) e = worksheet_write_blank(ws, row, col, f);
                    break;
                case Kind::Number:
                    if (std::isfinite(c.number)) {
                        e = worksheet_write_number(ws, row, col, c.number, f);
                        noteExact(patch, row, c);
                    } else e = worksheet_write_string(ws, row, col, numberText(c.number).c_str(), f);
                    break;
                case Kind::Date:
                    e = worksheet_write_number(ws, row, col, c.number, f);
                    noteExact(patch, row, c);
                    break;
                case Kind::Bool: e = worksheet_write_boolean(ws, row, col, c.number != 0, f); break;
                case Kind::Text:
                case Kind::Error:
                    if (s.str(c.text).empty()) {
                        if (c.style) e = worksheet_write_blank(ws, row, col, f);
                    } else {
                        e = worksheet_write_string(ws, row, col, cellText(s.str(c.text)).c_str(), f);
                    }
                    break;
                case Kind::Formula:
                    if (c.result == Kind::Text || c.result == Kind::Error)
                        e = worksheet_write_formula_str(ws, row, col, s.str(c.text).c_str(), f, s.str(c.resultText).c_str());
                    else {
                        double result = std::isfinite(c.number) ? c.number : 0;
                        if (c.result == Kind::Empty) result = FormulaValue(s, &m_book).of(s.str(c.text)).value_or(0.0);
                        e = worksheet_write_formula_num(ws, row, col, s.str(c.text).c_str(), f, result);
                    }
                    break;
                }
                check(e, "cell");
                // Numbered now, in the order the library meets them, as for the other sheets.
                if (written(s, c)) styleIndex(ws, f, c.col);
            }
        }
    }

    void noteExact(SheetPatch& patch, std::size_t row, const Cell& c) {
        std::string text;
        if (needsExactText(c.number, text)) patch.exact.push_back({int(row) + 1, c.col, std::move(text)});
    }

    static lxw_chart_line line(const ChartLine& l) {
        lxw_chart_line out{};
        if (l.style == 0) { out.none = LXW_TRUE; return out; }
        out.color = l.hasColor ? color(l.color) : LXW_COLOR_UNSET;
        out.width = float(l.weight > 0 ? l.weight : 0.75);
        return out;
    }

    static lxw_chart_fill fill(const ChartFill& fl) {
        lxw_chart_fill out{};
        if (fl.kind == 0) out.none = LXW_TRUE;
        else out.color = color(fl.color);
        return out;
    }

    // The library caches the numbers of a series from the cells it holds, and a formula's there as
    // 0: a range of numbers and formulas is cached here with the results the cells are written with.
    // A range with texts (the library's text cache) or longer than a cache counts is left to it.
    void cacheFormulaResults(const Sheet& s, lxw_series_range* range, int r1, int c1, int r2, int c2) {
        if (!range || !range->data_cache || (r1 != r2 && c1 != c2) || r2 < r1 || c2 < c1 ||
            std::int64_t(r2 - r1 + 1) * (c2 - c1 + 1) > UINT16_MAX)
            return;
        bool formulas = false;
        for (int r = r1; r <= r2; ++r)
            for (int c = c1; c <= c2; ++c)
                if (const Cell* cell = s.find(r, c)) {
                    const Kind k = cell->kind == Kind::Formula ? cell->result : cell->kind;
                    if (k == Kind::Text || k == Kind::Error) return;
                    formulas = formulas || cell->kind == Kind::Formula;
                }
        if (!formulas) return;
        std::uint16_t count = 0;
        for (int r = r1; r <= r2; ++r)
            for (int c = c1; c <= c2; ++c) {
                auto* point = static_cast<lxw_series_data_point*>(calloc(1, sizeof(lxw_series_data_point)));
                if (!point) throw std::bad_alloc();
                const Cell* cell = s.find(r, c);
                if (!cell || cell->kind == Kind::Empty || !std::isfinite(cell->number)) point->no_data = LXW_TRUE;
                else point->number = cell->number;
                if (cell && cell->kind == Kind::Formula) {
                    point->no_data = LXW_FALSE;
                    point->number = std::isfinite(cell->number) ? cell->number : 0;
                    if (cell->result == Kind::Empty)
                        point->number = FormulaValue(s, &m_book).of(s.str(cell->text)).value_or(0.0);
                }
                STAILQ_INSERT_TAIL(range->data_cache, point, list_pointers);
                ++count;
            }
        range->num_data_points = count;
        range->ignore_cache = LXW_TRUE;
    }

    void writeChart(const Sheet& s, lxw_worksheet* ws, const Chart& ch) {
        lxw_chart* chart = workbook_add_chart(m_wb, LXW_CHART_SCATTER);
        if (!chart) throw std::runtime_error("the chart cannot be created");
        chart_title_off(chart);
        for (const ChartSeries& sr : ch.series) {
            lxw_chart_series* series = chart_add_series(chart, nullptr, nullptr);
            if (!series) throw std::runtime_error("the chart series cannot be created");
            chart_series_set_categories(series, s.name.c_str(), lxw_row_t(sr.xr1 - 1), lxw_col_t(sr.xc1 - 1),
                                        lxw_row_t(sr.xr2 - 1), lxw_col_t(sr.xc2 - 1));
            chart_series_set_values(series, s.name.c_str(), lxw_row_t(sr.yr1 - 1), lxw_col_t(sr.yc1 - 1),
                                    lxw_row_t(sr.yr2 - 1), lxw_col_t(sr.yc2 - 1));
            cacheFormulaResults(s, series->categories, sr.xr1, sr.xc1, sr.xr2, sr.xc2);
            cacheFormulaResults(s, series->values, sr.yr1, sr.yc1, sr.yr2, sr.yc2);
            if (sr.lineStyle >= 0) {
                lxw_chart_line l{};
                if (sr.lineStyle == 0) l.none = LXW_TRUE;
                chart_series_set_marker_line(series, &l);
            }
            if (sr.trend) {
                chart_series_set_trendline(series, LXW_CHART_TRENDLINE_TYPE_LINEAR, 0);
                if (sr.trendForward != 0 || sr.trendBackward != 0)
                    chart_series_set_trendline_forecast(series, sr.trendForward, sr.trendBackward);
                if (sr.trendEquation) chart_series_set_trendline_equation(series);
                if (sr.trendRSquared) chart_series_set_trendline_r_squared(series);
            }
        }
        lxw_chart_axis* axes[2] = {chart->x_axis, chart->y_axis};
        for (int i = 0; i < 2; ++i) {
            const ChartAxis& a = ch.axes[i];
            std::string name = !a.fontName.empty() ? a.fontName : ch.fontName;
            double size = a.fontSize > 0 ? a.fontSize : ch.fontSize;
            if (!name.empty() || size > 0) {
                lxw_chart_font f{};
                f.name = name.empty() ? nullptr : const_cast<char*>(name.c_str());
                f.size = size;
                chart_axis_set_num_font(axes[i], &f);  // the library copies the font
            }
            if (a.hasMin) chart_axis_set_min(axes[i], a.min);
            if (a.hasMax) chart_axis_set_max(axes[i], a.max);
            if (!a.numberFormat.empty()) chart_axis_set_num_format(axes[i], a.numberFormat.c_str());
            if (a.gridlinesSet) chart_axis_major_gridlines_set_visible(axes[i], a.gridlines);
        }
        if (ch.areaBorder.set) {
            lxw_chart_line l = line(ch.areaBorder);
            chart_chartarea_set_line(chart, &l);
        }
        if (ch.areaFill.set) {
            lxw_chart_fill f = fill(ch.areaFill);
            chart_chartarea_set_fill(chart, &f);
        }
        if (ch.plotBorder.set) {
            lxw_chart_line l = line(ch.plotBorder);
            chart_plotarea_set_line(chart, &l);
        }
        if (ch.plotFill.set) {
            lxw_chart_fill f = fill(ch.plotFill);
            chart_plotarea_set_fill(chart, &f);
        }
        if (!ch.legend) chart_legend_set_position(chart, LXW_CHART_LEGEND_NONE);

        // Size the chart to cover its cell rectangle.
        double width = 0, height = 0;
        for (int c = ch.left; c <= ch.right; ++c) {
            auto it = s.columns.find(c);
            width += columnPixels(it != s.columns.end() && it->second.width >= 0 ? it->second.width : LXW_DEF_COL_WIDTH);
        }
        double defaultRow = s.defaultRowHeight > 0 ? s.defaultRowHeight : 15.0;
        for (int r = ch.top; r <= ch.bottom; ++r) {
            auto it = s.rowHeights.find(r);
            height += (it != s.rowHeights.end() ? it->second : defaultRow) * 4.0 / 3.0;
        }
        lxw_chart_options opt{};
        opt.x_scale = width / 480.0;
        opt.y_scale = height / 288.0;
        check(worksheet_insert_chart_opt(ws, lxw_row_t(ch.top - 1), lxw_col_t(ch.left - 1), chart, &opt), "chart");
    }
};

}  // namespace

void writeXlsx(const Book& book, const std::string& path, std::string* into) {
    lxw_workbook_options options{};
    lxw_workbook* wb = workbook_new_opt(path.c_str(), &options);
    if (!wb) throw std::runtime_error("cannot create the workbook file " + path);
    Writer writer(book, wb);
    try {
        writer.write();
    } catch (...) {
        workbook_close(wb);  // frees the library's objects; the caller removes the file
        throw;
    }
    lxw_error e = workbook_close(wb);
    if (e != LXW_NO_ERROR) throw std::runtime_error("cannot write the workbook file " + path + ": " + lxw_strerror(e));
    // The library wrote every part but the cells of sheets without charts; the package gets them,
    // and the exact numbers of the others, in one pass.
    completeWrittenPackage(path, writer.sheets, writer.sharedStrings ? &*writer.sharedStrings : nullptr, into);
}

}  // namespace xls
