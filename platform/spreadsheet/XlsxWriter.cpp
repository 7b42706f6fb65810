// Writing of the engine's model as .xlsx through libxlsxwriter.
#include "Notation.h"
#include "Package.h"
#include "WorkbookModel.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <charconv>
#include <cmath>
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
// arithmetic (+ - * /, signs, parentheses) on numbers and cells of the same sheet, and SUM, are
// worked out; any other formula keeps the result 0 until it is recalculated.
class FormulaValue {
public:
    explicit FormulaValue(const Sheet& sheet, int depth = 0) : m_sheet(sheet), m_depth(depth) {}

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
            if (c->result == Kind::Empty) return FormulaValue(m_sheet, m_depth + 1).of(m_sheet.str(c->text));
            return inRange ? std::optional<double>(0.0) : std::nullopt;
        case Kind::Text: case Kind::Error:
            if (!inRange) return std::nullopt;
            return 0.0;
        }
        return std::nullopt;
    }
};

class Writer {
public:
    Writer(const Book& book, lxw_workbook* wb) : m_book(book), m_wb(wb), m_formats(book.styles.size(), nullptr) {}

    void write() {
        for (const auto& s : m_book.sheets) {
            exact.emplace_back();
            writeSheet(*s);
        }
    }

    // Numbers whose exact text the library would shorten, per sheet, in the order written.
    std::vector<std::vector<ExactNumber>> exact;
    bool hasExact() const {
        for (const auto& l : exact)
            if (!l.empty()) return true;
        return false;
    }

private:
    const Book& m_book;
    lxw_workbook* m_wb;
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
        lxw_worksheet* ws = workbook_add_worksheet(m_wb, s.name.c_str());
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

        for (const auto& [r, cells] : s.rows) {
            auto row = lxw_row_t(r - 1);
            for (const Cell& c : cells) {
                auto col = lxw_col_t(c.col - 1);
                lxw_error e = LXW_NO_ERROR;
                switch (c.kind) {
                case Kind::Empty:
                    if (c.style) e = worksheet_write_blank(ws, row, col, format(c.style));
                    break;
                case Kind::Number:
                    // Non-finite values have no place in the file format: they are kept as their text.
                    if (std::isfinite(c.number)) {
                        e = worksheet_write_number(ws, row, col, c.number, format(c.style));
                        noteExact(row, c);
                    } else e = worksheet_write_string(ws, row, col, numberText(c.number).c_str(), format(c.style));
                    break;
                case Kind::Date:
                    e = worksheet_write_number(ws, row, col, c.number, dateFormat(c.style, c.number));
                    noteExact(row, c);
                    break;
                case Kind::Bool: e = worksheet_write_boolean(ws, row, col, c.number != 0, format(c.style)); break;
                case Kind::Text:
                case Kind::Error:
                    if (s.str(c.text).empty()) {
                        if (c.style) e = worksheet_write_blank(ws, row, col, format(c.style));
                    } else {
                        e = worksheet_write_string(ws, row, col, escapeXmlUnderscores(s.str(c.text)).c_str(), format(c.style));
                    }
                    break;
                case Kind::Formula:
                    // An error result keeps its text: the file format has no other way to store it here.
                    if (c.result == Kind::Text || c.result == Kind::Error)
                        e = worksheet_write_formula_str(ws, row, col, s.str(c.text).c_str(), format(c.style),
                                                        s.str(c.resultText).c_str());
                    else {
                        double result = std::isfinite(c.number) ? c.number : 0;
                        if (c.result == Kind::Empty) result = FormulaValue(s).of(s.str(c.text)).value_or(0.0);
                        e = worksheet_write_formula_num(ws, row, col, s.str(c.text).c_str(), format(c.style), result);
                    }
                    break;
                }
                check(e, "cell");
            }
        }
        for (const Chart& ch : s.charts) writeChart(s, ws, ch);
    }

    void noteExact(std::size_t row, const Cell& c) {
        std::string text;
        if (needsExactText(c.number, text)) exact.back().push_back({int(row) + 1, c.col, std::move(text)});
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

void writeXlsx(const Book& book, const std::string& path) {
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
    // The library prints numbers with 16 significant digits; a stored real must read back exactly.
    if (writer.hasExact()) writeExactNumbers(path, writer.exact);
}

}  // namespace xls
