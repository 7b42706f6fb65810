// Reading of .xlsx and .ods workbooks through liborcus, straight into the engine's model.
#include "Notation.h"
#include "OrcusPassOver.h"
#include "Package.h"
#include "WorkbookModel.h"
#include "XlsxCells.h"
#include "XmlScan.h"

#include <orcus/measurement.hpp>
#include <orcus/orcus_ods.hpp>
#include <orcus/orcus_xlsx.hpp>
#include <orcus/spreadsheet/import_interface.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <unordered_map>

namespace ss = orcus::spreadsheet;

namespace xls {

namespace {

std::uint32_t rgb(ss::color_elem_t r, ss::color_elem_t g, ss::color_elem_t b) {
    return (std::uint32_t(r) << 16) | (std::uint32_t(g) << 8) | std::uint32_t(b);
}

double toPoints(double v, orcus::length_unit_t u) {
    switch (u) {
    case orcus::length_unit_t::centimeter: return v / 2.54 * 72.0;
    case orcus::length_unit_t::millimeter: return v / 25.4 * 72.0;
    case orcus::length_unit_t::inch: return v * 72.0;
    case orcus::length_unit_t::twip: return v / 20.0;
    case orcus::length_unit_t::pixel: return v * 0.75;
    default: return v;
    }
}

int lineStyle(ss::border_style_t s) {
    using B = ss::border_style_t;
    switch (s) {
    case B::unknown: case B::none: return 0;
    case B::thin: case B::hair: case B::solid: return 1;
    case B::medium: return 2;
    case B::dashed: case B::medium_dashed: case B::fine_dashed: case B::dash_dot: case B::dash_dot_dot:
    case B::medium_dash_dot: case B::medium_dash_dot_dot: case B::slant_dash_dot: return 3;
    case B::dotted: return 4;
    case B::thick: return 5;
    case B::double_border: case B::double_thin: return 6;
    }
    return 1;
}

int sideIndex(ss::border_direction_t d) {
    switch (d) {
    case ss::border_direction_t::top: return 0;
    case ss::border_direction_t::bottom: return 1;
    case ss::border_direction_t::left: return 2;
    case ss::border_direction_t::right: return 3;
    default: return -1;
    }
}

struct Font {
    std::string name;
    double size = 0;
    bool bold = false, italic = false;
    int underline = 0;
    bool hasColor = false;
    std::uint32_t color = 0;
};
struct Fill {
    int pattern = 0;
    std::uint32_t color = 0;
    bool hasFg = false;
};
struct Border {
    std::array<int, 4> style{};
    std::array<bool, 4> hasColor{};
    std::array<std::uint32_t, 4> color{};
};
struct Xf {
    std::size_t font = 0, fill = 0, border = 0, numFmt = 0;
    int hAlign = 0, vAlign = -1;
};

class Styles final : public ss::iface::import_styles {
public:
    std::vector<Font> fonts;
    std::vector<Fill> fills;
    std::vector<Border> borders;
    std::unordered_map<std::size_t, std::string> formatById;
    std::vector<std::string> formats;  // in commit order
    bool formatIds = false;
    std::vector<Xf> xfs;
    std::vector<bool> wrap;  // per cell format, from the file's own style part (the reader gives none)

    Font font;
    Fill fill;
    Border border;
    std::size_t fmtId = 0;
    bool fmtIdSet = false;
    std::string fmtCode;
    Xf xf;

    void set_font_count(size_t) override {}
    void set_font_bold(bool b) override { font.bold = b; }
    void set_font_italic(bool b) override { font.italic = b; }
    void set_font_name(std::string_view s) override { font.name = s; }
    void set_font_size(double p) override { font.size = p; }
    void set_font_underline(ss::underline_t e) override {
        font.underline = e == ss::underline_t::none ? 0
                         : (e == ss::underline_t::double_line || e == ss::underline_t::double_accounting) ? 2 : 1;
    }
    void set_font_underline_width(ss::underline_width_t) override {}
    void set_font_underline_mode(ss::underline_mode_t) override {}
    void set_font_underline_type(ss::underline_type_t) override {}
    void set_font_underline_color(ss::color_elem_t, ss::color_elem_t, ss::color_elem_t, ss::color_elem_t) override {}
    void set_font_color(ss::color_elem_t, ss::color_elem_t r, ss::color_elem_t g, ss::color_elem_t b) override {
        font.hasColor = true;
        font.color = rgb(r, g, b);
    }
    void set_strikethrough_style(ss::strikethrough_style_t) override {}
    void set_strikethrough_type(ss::strikethrough_type_t) override {}
    void set_strikethrough_width(ss::strikethrough_width_t) override {}
    void set_strikethrough_text(ss::strikethrough_text_t) override {}
    size_t commit_font() override {
        fonts.push_back(font);
        font = Font{};
        return fonts.size() - 1;
    }

    void set_fill_count(size_t) override {}
    void set_fill_pattern_type(ss::fill_pattern_t fp) override { fill.pattern = fp == ss::fill_pattern_t::none ? 0 : 1; }
    void set_fill_fg_color(ss::color_elem_t, ss::color_elem_t r, ss::color_elem_t g, ss::color_elem_t b) override {
        fill.color = rgb(r, g, b);
        fill.hasFg = true;
    }
    void set_fill_bg_color(ss::color_elem_t, ss::color_elem_t r, ss::color_elem_t g, ss::color_elem_t b) override {
        if (!fill.hasFg) fill.color = rgb(r, g, b);
    }
    size_t commit_fill() override {
        fills.push_back(fill);
        fill = Fill{};
        return fills.size() - 1;
    }

    void set_border_count(size_t) override {}
    void set_border_style(ss::border_direction_t dir, ss::border_style_t style) override {
        int i = sideIndex(dir);
        if (i >= 0) border.style[i] = lineStyle(style);
    }
    void set_border_color(ss::border_direction_t dir, ss::color_elem_t, ss::color_elem_t r, ss::color_elem_t g,
                          ss::color_elem_t b) override {
        int i = sideIndex(dir);
        if (i >= 0) { border.hasColor[i] = true; border.color[i] = rgb(r, g, b); }
    }
    void set_border_width(ss::border_direction_t dir, double width, orcus::length_unit_t unit) override {
        // OpenDocument gives widths instead of named styles.
        int i = sideIndex(dir);
        if (i >= 0 && border.style[i] == 0 && width > 0) border.style[i] = toPoints(width, unit) > 1.5 ? 2 : 1;
    }
    size_t commit_border() override {
        borders.push_back(border);
        border = Border{};
        return borders.size() - 1;
    }

    void set_cell_hidden(bool) override {}
    void set_cell_locked(bool) override {}
    void set_cell_print_content(bool) override {}
    void set_cell_formula_hidden(bool) override {}
    size_t commit_cell_protection() override { return 0; }

    void set_number_format_count(size_t) override {}
    void set_number_format_identifier(size_t id) override { fmtId = id; fmtIdSet = true; formatIds = true; }
    void set_number_format_code(std::string_view s) override { fmtCode = s; }
    size_t commit_number_format() override {
        if (fmtIdSet) formatById[fmtId] = fmtCode;
        formats.push_back(fmtCode);
        fmtIdSet = false;
        fmtCode.clear();
        return formats.size() - 1;
    }

    void set_cell_xf_count(size_t) override {}
    void set_cell_style_xf_count(size_t) override {}
    void set_dxf_count(size_t) override {}
    void set_xf_font(size_t i) override { xf.font = i; }
    void set_xf_fill(size_t i) override { xf.fill = i; }
    void set_xf_border(size_t i) override { xf.border = i; }
    void set_xf_protection(size_t) override {}
    void set_xf_number_format(size_t i) override { xf.numFmt = i; }
    void set_xf_style_xf(size_t) override {}
    void set_xf_apply_alignment(bool) override {}
    void set_xf_horizontal_alignment(ss::hor_alignment_t a) override {
        using H = ss::hor_alignment_t;
        xf.hAlign = a == H::left ? 1 : a == H::center ? 2 : a == H::right ? 3 : a == H::filled ? 4
                  : (a == H::justified || a == H::distributed) ? 5 : 0;
    }
    void set_xf_vertical_alignment(ss::ver_alignment_t a) override {
        using V = ss::ver_alignment_t;
        xf.vAlign = a == V::top ? 0 : a == V::middle ? 1 : a == V::bottom ? 2
                  : (a == V::justified || a == V::distributed) ? 3 : -1;
    }
    size_t commit_cell_xf() override {
        xfs.push_back(xf);
        xf = Xf{};
        return xfs.size() - 1;
    }
    size_t commit_cell_style_xf() override { xf = Xf{}; return 0; }
    size_t commit_dxf() override { xf = Xf{}; return 0; }

    void set_cell_style_count(size_t) override {}
    void set_cell_style_name(std::string_view) override {}
    void set_cell_style_xf(size_t) override {}
    void set_cell_style_builtin(size_t) override {}
    void set_cell_style_parent_name(std::string_view) override {}
    size_t commit_cell_style() override { return 0; }

    std::string formatCode(std::size_t i) const {
        if (formatIds) {
            auto it = formatById.find(i);
            if (it != formatById.end()) return it->second;
            return builtinFormatCode(int(i));
        }
        return i < formats.size() ? formats[i] : std::string();
    }

    StyleFormat format(std::size_t xfIndex) const {
        StyleFormat f;
        if (xfIndex >= xfs.size()) return f;
        const Xf& x = xfs[xfIndex];
        if (x.font < fonts.size()) {
            const Font& fo = fonts[x.font];
            f.fontName = fo.name;
            f.fontSize = fo.size;
            f.bold = fo.bold;
            f.italic = fo.italic;
            f.underline = fo.underline;
            // Black is the default colour; keeping it unset lets defaults compare equal.
            f.hasColor = fo.hasColor && fo.color != 0;
            f.color = f.hasColor ? fo.color : 0;
        }
        if (x.fill < fills.size() && fills[x.fill].pattern) {
            f.pattern = 1;
            f.fillColor = fills[x.fill].color;
        }
        if (x.border < borders.size()) {
            const Border& b = borders[x.border];
            f.border = b.style;
            for (int i = 0; i < 4; ++i) {
                f.hasBorderColor[i] = b.style[i] && b.hasColor[i] && b.color[i] != 0;
                f.borderColor[i] = f.hasBorderColor[i] ? b.color[i] : 0;
            }
        }
        f.numberFormat = formatCode(x.numFmt);
        if (f.numberFormat == "General" || f.numberFormat == "GENERAL") f.numberFormat.clear();
        f.hAlign = x.hAlign;
        f.vAlign = x.vAlign == 2 ? -1 : x.vAlign;
        f.wrap = xfIndex < wrap.size() && wrap[xfIndex];
        return f;
    }
};

class SharedStrings final : public ss::iface::import_shared_strings {
public:
    std::vector<std::string> items;
    std::string segments;

    bool decode = false;  // .xlsx texts carry "_xHHHH_" escapes

    size_t append(std::string_view s) override {
        items.push_back(held(s));
        return items.size() - 1;
    }
    size_t add(std::string_view s) override { return append(s); }
    void set_segment_font(size_t) override {}
    void set_segment_bold(bool) override {}
    void set_segment_italic(bool) override {}
    void set_segment_font_name(std::string_view) override {}
    void set_segment_font_size(double) override {}
    void set_segment_font_color(ss::color_elem_t, ss::color_elem_t, ss::color_elem_t, ss::color_elem_t) override {}
    void append_segment(std::string_view s) override {
        if (segments.size() < kMaxTextChars * 4 + 8) segments += held(s);
    }
    size_t commit_segments() override {
        items.emplace_back(keptText(segments));
        segments.clear();
        return items.size() - 1;
    }

private:
    // The text as a cell keeps it (see keptText): its escapes decoded before it is cut, as an
    // escape of seven characters stands for one. No UTF-16 unit takes more than seven, so seven
    // times the longest text and two units more hold all that is kept.
    std::string held(std::string_view s) const {
        if (!decode) return std::string(keptText(s));
        std::string text = decodeXmlEscapes(s.substr(0, kMaxTextChars * 7 + 14));
        text.resize(keptText(text).size());
        return text;
    }
};

class SheetImport;

// Whether a formula names what a workbook the engine writes would not hold: another workbook
// ("[1]Fonte!D2") or the columns of a table ("Vendas[Preço]"). Both are written in brackets, which
// a formula holds nowhere else outside its texts.
bool namesOutsideParts(std::string_view formula) {
    bool text = false;
    for (char c : formula) {
        if (c == '"') text = !text;
        else if (c == '[' && !text) return true;
    }
    return false;
}

class Formula final : public ss::iface::import_formula {
public:
    explicit Formula(SheetImport& s) : m_sheet(s) {}
    void set_position(ss::row_t row, ss::col_t col) override { m_row = row; m_col = col; }
    void set_formula(ss::formula_grammar_t g, std::string_view f) override {
        // Only formulas in the .xlsx grammar that stand on their own can be written again; of
        // others the result is kept.
        if (g != ss::formula_grammar_t::xlsx || namesOutsideParts(f)) return;
        m_text = f;
        m_hasText = true;
    }
    void set_shared_formula_index(size_t) override {}
    void set_result_string(std::string_view v) override { m_result = Kind::Text; m_string = v; }
    void set_result_value(double v) override { m_result = Kind::Number; m_value = v; }
    void set_result_bool(bool v) override { m_result = Kind::Bool; m_value = v ? 1 : 0; }
    void set_result_empty() override { m_result = Kind::Empty; }
    void commit() override;

private:
    SheetImport& m_sheet;
    ss::row_t m_row = 0;
    ss::col_t m_col = 0;
    std::string m_text, m_string;
    bool m_hasText = false;
    Kind m_result = Kind::Empty;
    double m_value = 0;

    void reset() {
        m_text.clear();
        m_string.clear();
        m_hasText = false;
        m_result = Kind::Empty;
        m_value = 0;
    }
};

void setRowHeight(Sheet& sheet, ss::row_t row, double height, orcus::length_unit_t unit) {
    if (row >= 0 && row < kMaxRows) sheet.rowHeights[int(row) + 1] = toPoints(height, unit);
}

class SheetProperties final : public ss::iface::import_sheet_properties {
public:
    explicit SheetProperties(Sheet& s) : m_sheet(s) {}
    void set_column_width(ss::col_t col, double width, orcus::length_unit_t unit) override {
        // Files store the width with the cell padding of 5 pixels; the writer adds it again.
        double pixels = unit == orcus::length_unit_t::xlsx_column_digit || unit == orcus::length_unit_t::unknown
                            ? width * 7.0
                            : toPoints(width, unit) * 96.0 / 72.0;
        double chars = std::round(std::max(0.0, (pixels - 5.0) / 7.0) * 100.0) / 100.0;
        if (col >= 0 && col < kMaxCols) m_sheet.columns[int(col) + 1].width = chars;
    }
    void set_column_hidden(ss::col_t, bool) override {}
    void set_row_height(ss::row_t row, double height, orcus::length_unit_t unit) override {
        setRowHeight(m_sheet, row, height, unit);
    }
    void set_row_hidden(ss::row_t, bool) override {}
    void set_merge_cell_range(const ss::range_t& r) override {
        m_sheet.merges.push_back(
            {int(r.first.row) + 1, int(r.first.column) + 1, int(r.last.row) + 1, int(r.last.column) + 1});
    }

private:
    Sheet& m_sheet;
};

// An array formula (entered with Ctrl+Shift+Enter, or spilled over its neighbours by the newer
// suites): every cell of its range holds a result of its own, which is kept as that cell's value.
// The formula is not: written again as the formula of one cell, it would work out something else.
class ArrayFormula final : public ss::iface::import_array_formula {
public:
    explicit ArrayFormula(SheetImport& s) : m_sheet(s) {}
    void set_range(const ss::range_t& range) override { m_first = range.first; }
    void set_formula(ss::formula_grammar_t, std::string_view) override {}
    void set_result_string(ss::row_t row, ss::col_t col, std::string_view v) override;
    void set_result_value(ss::row_t row, ss::col_t col, double v) override;
    void set_result_bool(ss::row_t row, ss::col_t col, bool v) override;
    void set_result_empty(ss::row_t, ss::col_t) override {}
    void commit() override {}

private:
    SheetImport& m_sheet;
    ss::address_t m_first{0, 0};
};

class SheetImport final : public ss::iface::import_sheet {
public:
    SheetImport(Sheet& s, SharedStrings& strings)
        : m_sheet(s), m_strings(strings), m_shared(s), m_props(s), m_formula(*this), m_arrayFormula(*this) {}

    ss::iface::import_sheet_properties* get_sheet_properties() override { return &m_props; }
    ss::iface::import_formula* get_formula() override { return &m_formula; }
    ss::iface::import_array_formula* get_array_formula() override { return &m_arrayFormula; }
    ss::iface::import_sheet_view* get_sheet_view() override { return &m_view; }
    ss::iface::import_data_table* get_data_table() override { return &m_dataTable; }
    ss::iface::import_auto_filter* get_auto_filter() override { return &m_autoFilter; }
    ss::iface::import_table* get_table() override { return &m_table; }
    ss::iface::import_conditional_format* get_conditional_format() override { return &m_conditionalFormat; }
    ss::iface::import_named_expression* get_named_expression() override { return &m_names; }

    void set_auto(ss::row_t row, ss::col_t col, std::string_view s) override {
        if (auto v = parseNumber(s)) setNumber(row, col, *v, Kind::Number);
        else setText(row, col, s);
    }
    void set_string(ss::row_t row, ss::col_t col, ss::string_id_t i) override {
        if (i >= m_strings.items.size() || !valid(row, col)) return;
        Cell& c = m_sheet.at(int(row) + 1, int(col) + 1);
        c.kind = Kind::Text;
        c.text = m_shared.index(std::uint32_t(i), m_strings.items);
    }
    void set_value(ss::row_t row, ss::col_t col, double v) override { setNumber(row, col, v, Kind::Number); }
    void set_bool(ss::row_t row, ss::col_t col, bool v) override { setNumber(row, col, v ? 1 : 0, Kind::Bool); }
    void set_date_time(ss::row_t row, ss::col_t col, int y, int mo, int d, int h, int mi, double s) override {
        setNumber(row, col, dateSerial(y, mo, d, h, mi, s), Kind::Date);
    }
    void set_format(ss::row_t row, ss::col_t col, size_t xf) override {
        if (!valid(row, col)) return;
        m_sheet.at(int(row) + 1, int(col) + 1).style = std::uint32_t(xf) + 1;  // resolved at the end
    }
    void set_format(ss::row_t r1, ss::col_t c1, ss::row_t r2, ss::col_t c2, size_t xf) override {
        // Only small blocks: a whole-column format must not create a million cells.
        if (!valid(r1, c1) || !valid(r2, c2) || double(r2 - r1 + 1) * double(c2 - c1 + 1) > 4096) return;
        for (auto r = r1; r <= r2; ++r)
            for (auto c = c1; c <= c2; ++c) set_format(r, c, xf);
    }
    void fill_down_cells(ss::row_t, ss::col_t, ss::row_t) override {}
    ss::range_size_t get_sheet_size() const override { return {kMaxRows, kMaxCols}; }

    // A stored result kept as the cell's value (Text, Number or Bool; nothing for another kind).
    // An empty text shows as an empty cell, as in the suites.
    void setResult(ss::row_t row, ss::col_t col, Kind result, double value, std::string_view str) {
        if (result == Kind::Text && !str.empty()) setText(row, col, str);
        else if (result == Kind::Number || result == Kind::Bool) setNumber(row, col, value, result);
    }

    void setFormula(ss::row_t row, ss::col_t col, const std::string& text, bool hasText, Kind result, double value,
                    const std::string& stored) {
        if (!valid(row, col)) return;
        // An .xlsx keeps a text result with the escapes of its texts ("_x000D_" for a carriage return).
        const std::string str = result == Kind::Text && m_strings.decode ? decodeXmlEscapes(stored) : stored;
        if (!hasText) {  // a dependant of a shared formula, or a formula not kept: keep the result
            setResult(row, col, result, value, str);
            return;
        }
        Cell& c = m_sheet.at(int(row) + 1, int(col) + 1);
        c.kind = Kind::Formula;
        c.text = m_sheet.addString(text.empty() || text[0] != '=' ? "=" + text : text);
        c.result = result;
        c.number = value;
        if (result == Kind::Text) c.resultText = m_sheet.addString(str);
    }

private:
    Sheet& m_sheet;
    SharedStrings& m_strings;
    Sheet::SharedTexts m_shared;
    SheetProperties m_props;
    Formula m_formula;
    ArrayFormula m_arrayFormula;
    passover::SheetView m_view;
    passover::DataTable m_dataTable;
    passover::AutoFilter m_autoFilter;
    passover::Table m_table;
    passover::ConditionalFormat m_conditionalFormat;
    passover::NamedExpression m_names;

    static bool valid(ss::row_t r, ss::col_t c) { return r >= 0 && c >= 0 && r < kMaxRows && c < kMaxCols; }
    void setText(ss::row_t row, ss::col_t col, std::string_view s) {
        if (!valid(row, col)) return;
        Cell& c = m_sheet.at(int(row) + 1, int(col) + 1);
        c.kind = Kind::Text;
        c.text = m_sheet.addString(s);
    }
    void setNumber(ss::row_t row, ss::col_t col, double v, Kind k) {
        if (!valid(row, col)) return;
        Cell& c = m_sheet.at(int(row) + 1, int(col) + 1);
        c.kind = k;
        c.number = v;
    }
};

void Formula::commit() {
    m_sheet.setFormula(m_row, m_col, m_text, m_hasText, m_result, m_value, m_string);
    reset();
}

// Results come by their place in the range.
void ArrayFormula::set_result_string(ss::row_t row, ss::col_t col, std::string_view v) {
    m_sheet.setResult(m_first.row + row, m_first.column + col, Kind::Text, 0, v);
}
void ArrayFormula::set_result_value(ss::row_t row, ss::col_t col, double v) {
    m_sheet.setResult(m_first.row + row, m_first.column + col, Kind::Number, v, {});
}
void ArrayFormula::set_result_bool(ss::row_t row, ss::col_t col, bool v) {
    m_sheet.setResult(m_first.row + row, m_first.column + col, Kind::Bool, v ? 1 : 0, {});
}

class GlobalSettings final : public ss::iface::import_global_settings {
public:
    void set_origin_date(int, int, int) override {}
    void set_default_formula_grammar(ss::formula_grammar_t g) override { m_grammar = g; }
    ss::formula_grammar_t get_default_formula_grammar() const override { return m_grammar; }
    void set_character_set(orcus::character_set_t) override {}

private:
    ss::formula_grammar_t m_grammar = ss::formula_grammar_t::xlsx;
};

// A reference of the file that is no reference: the file is damaged, and the message is ours,
// not the reading library's.
class AddressError : public std::runtime_error {
public:
    explicit AddressError(std::string_view address)
        : std::runtime_error("o endereço de célula \"" + std::string(address) + "\" é inválido") {}
};

// Cell and range references of the file, in every form the formats write (see parseReference),
// 0-based for the reading library. A reference to a sheet the workbook does not have is none: it
// is never taken for another sheet. The references of names and their base cells serve nothing the
// program reads: one that cannot be read is passed over (answered with no cell), not taken for
// damage.
class References final : public ss::iface::import_reference_resolver {
public:
    References(const Book& book, bool names) : m_book(book), m_names(names) {}

    ss::src_address_t resolve_address(std::string_view address) override { return resolve_range(address).first; }
    ss::src_range_t resolve_range(std::string_view range) override {
        // A list of ranges, as a sheet's view keeps the cells selected apart ("B2 C3:D4"), is read
        // for its first: the library takes one, and nothing the program reads of the cells holds a
        // list. A name's list is none: a name stands for all of its cells or for nothing.
        const auto ref = parseReference(m_names ? range : firstOfList(range));
        const int sheet = ref ? referencedSheet(m_book, *ref, 0) : -1;
        if (sheet < 0) {
            if (m_names) return {{-1, -1, -1}, {-1, -1, -1}};
            throw AddressError(range);
        }
        return {{ss::sheet_t(sheet), ss::row_t(ref->rect.r1 - 1), ss::col_t(ref->rect.c1 - 1)},
                {ss::sheet_t(sheet), ss::row_t(ref->rect.r2 - 1), ss::col_t(ref->rect.c2 - 1)}};
    }

private:
    const Book& m_book;
    bool m_names;

    // The text up to the first blank outside quotes (a sheet's name may hold blanks).
    static std::string_view firstOfList(std::string_view list) {
        bool quoted = false;
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (list[i] == '\'') quoted = !quoted;
            else if (list[i] == ' ' && !quoted && i > 0) return list.substr(0, i);
        }
        return list;
    }
};

class Factory final : public ss::iface::import_factory {
public:
    explicit Factory(Book& b) : m_book(b), m_references(b, false), m_nameReferences(b, true) {}

    ss::iface::import_reference_resolver* get_reference_resolver(ss::formula_ref_context_t context) override {
        return context == ss::formula_ref_context_t::global ? &m_references : &m_nameReferences;
    }

    ss::iface::import_global_settings* get_global_settings() override { return &m_settings; }
    ss::iface::import_named_expression* get_named_expression() override { return &m_names; }
    ss::iface::import_pivot_cache_definition* create_pivot_cache_definition(ss::pivot_cache_id_t) override {
        return &m_pivotCache;
    }
    ss::iface::import_pivot_cache_records* create_pivot_cache_records(ss::pivot_cache_id_t) override {
        return &m_pivotRecords;
    }
    ss::iface::import_shared_strings* get_shared_strings() override { return &m_strings; }
    ss::iface::import_styles* get_styles() override { return &m_styles; }
    ss::iface::import_sheet* append_sheet(ss::sheet_t, std::string_view name) override {
        auto sheet = std::make_unique<Sheet>();
        sheet->name = name;
        m_imports.push_back(std::make_unique<SheetImport>(*sheet, m_strings));
        m_book.sheets.push_back(std::move(sheet));
        return m_imports.back().get();
    }
    ss::iface::import_sheet* get_sheet(std::string_view name) override {
        for (std::size_t i = 0; i < m_book.sheets.size(); ++i)
            if (m_book.sheets[i]->name == name) return m_imports[i].get();
        return nullptr;
    }
    ss::iface::import_sheet* get_sheet(ss::sheet_t i) override {
        return i >= 0 && std::size_t(i) < m_imports.size() ? m_imports[i].get() : nullptr;
    }
    void finalize() override {}
    void setWrapFlags(std::vector<bool> w) { m_styles.wrap = std::move(w); }
    // Dates count from 1904 (workbooks from old Macintosh programs); the import interface does not say.
    void setDate1904(bool on) { m_date1904 = on; }
    void setDecodeEscapes() { m_strings.decode = true; }
    const std::vector<std::string>& sharedStrings() const { return m_strings.items; }

    // Turns the file's cell formats into the book's styles, then marks the numbers they show as
    // dates or truth values.
    void resolveStyles() {
        std::unordered_map<std::size_t, std::uint32_t> map;
        for (auto& sheet : m_book.sheets)
            sheet->forEachCell([&](Cell& c) {
                if (!c.style) return;
                std::size_t xf = c.style - 1;
                auto it = map.find(xf);
                if (it == map.end()) it = map.emplace(xf, m_book.intern(m_styles.format(xf))).first;
                c.style = it->second;
            });
        markFormattedNumbers(m_book, m_date1904);
    }

private:
    Book& m_book;
    GlobalSettings m_settings;
    References m_references, m_nameReferences;
    SharedStrings m_strings;
    Styles m_styles;
    passover::NamedExpression m_names;
    passover::PivotCacheDefinition m_pivotCache;
    passover::PivotCacheRecords m_pivotRecords;
    std::vector<std::unique_ptr<SheetImport>> m_imports;
    bool m_date1904 = false;
};

}  // namespace

namespace {

struct XlsxExtras {
    std::vector<bool> wrap;  // wrap flag of each cell format ("<cellXfs>" of the styles part)
    bool date1904 = false;   // "date1904" of the workbook part
};

// What the import interface does not carry, read from the package's own parts.
XlsxExtras xlsxExtras(const PreparedPackage& pkg) {
    XlsxExtras extras;
    std::string_view w = pkg.part(pkg.workbook);
    extras.date1904 = w.find("date1904=\"1\"") != std::string_view::npos ||
                      w.find("date1904=\"true\"") != std::string_view::npos;

    std::string_view x = pkg.part(pkg.styles);
    auto begin = x.find("<cellXfs"), end = x.find("</cellXfs>");
    if (begin == std::string_view::npos || end == std::string_view::npos || end < begin) return extras;
    std::string_view xfs = x.substr(begin, end - begin);
    std::size_t pos = xfs.find('>');
    while (pos != std::string_view::npos) {
        auto at = xfs.find("<xf", pos);
        if (at == std::string_view::npos) break;
        auto tagEnd = xfs.find('>', at);
        if (tagEnd == std::string_view::npos) break;
        std::size_t close = xfs[tagEnd - 1] == '/' ? tagEnd : xfs.find("</xf>", tagEnd);
        if (close == std::string_view::npos) close = xfs.size();
        std::string_view xf = xfs.substr(at, close - at);
        extras.wrap.push_back(xf.find("wrapText=\"1\"") != std::string_view::npos ||
                              xf.find("wrapText=\"true\"") != std::string_view::npos);
        pos = close;
    }
    return extras;
}

// Where the reading library is wrong about the cells of an .xlsx sheet, the sheet's own XML is
// read again: numbers exactly as written (the library's number parsing is off in the last digit
// for about a third of all doubles), error values, ISO dates, the result stored with each formula,
// which is none when the program that wrote the file does not calculate, and the texts of array
// formulas' cells, which the library drops.
class SheetCells {
public:
    explicit SheetCells(Sheet& sheet) : m_sheet(sheet) {}

    void read(std::string_view x) {
        XmlScanner scan(x);
        XmlNode n;
        long long row = 0, col = 0;
        while (scan.next(n)) {
            if (n.type == XmlNode::Text) {
                if (m_inValue) appendXmlText(m_value, n.text);
                continue;
            }
            const std::string_view name = n.name.substr(n.name.rfind(':') + 1);  // prefixed or not
            if (name == "row" && n.type != XmlNode::End) {
                auto r = xmlAttribute(n.attrs, "r");
                row = r ? std::atoll(std::string(*r).c_str()) : row + 1;
                col = 0;
            } else if (name == "c") {
                if (n.type == XmlNode::End) {
                    finish();
                    continue;
                }
                m_row = row;
                m_col = ++col;
                m_type = {};
                m_formula = m_hasValue = false;
                m_value.clear();
                forEachXmlAttribute(n.attrs, [&](std::string_view a, std::string_view v, std::string_view) {
                    if (a == "t") m_type = v;
                    else if (a == "r") {
                        if (auto ref = parseRange(v)) {
                            m_row = row = ref->r1;
                            m_col = col = ref->c1;
                        }
                    }
                });
                if (n.type == XmlNode::Empty) finish();
            } else if (name == "f") {
                m_formula = true;
            } else if (name == "v") {
                m_inValue = n.type == XmlNode::Start;
                if (n.type != XmlNode::End) m_hasValue = true;
            }
        }
    }

private:
    Sheet& m_sheet;
    long long m_row = 0, m_col = 0;
    std::string_view m_type;
    bool m_formula = false, m_hasValue = false, m_inValue = false;
    std::string m_value;

    void finish() {
        m_inValue = false;
        if (m_row < 1 || m_row > kMaxRows || m_col < 1 || m_col > kMaxCols) return;
        const int r = int(m_row), c = int(m_col);
        Cell* cell = const_cast<Cell*>(m_sheet.find(r, c));
        const bool formula = cell && cell->kind == Kind::Formula;
        const bool valued = m_hasValue && !m_value.empty();
        if (m_formula && m_hasValue && m_type == "str" && formula) {
            // The empty text is a result too: the formula is not left to be worked out again.
            if (!valued) {
                cell->result = Kind::Text;
                cell->resultText = m_sheet.addString("");
            }
            return;
        }
        if (m_formula && !valued) {
            // No stored result: no value, not the library's NaN.
            if (formula) {
                cell->result = Kind::Empty;
                cell->number = 0;
            } else if (cell && cell->kind == Kind::Number) {
                cell->kind = Kind::Empty;
                cell->number = 0;
            }
            return;
        }
        if (!valued) return;
        if (m_type.empty() || m_type == "n") {
            auto v = parseNumber(m_value);
            if (v && cell && (cell->kind == Kind::Number || (formula && cell->result == Kind::Number))) cell->number = *v;
        } else if (m_type == "e") {
            if (formula) {
                cell->result = Kind::Error;
                cell->resultText = m_sheet.addString(m_value);
                cell->number = 0;
            } else {
                Cell& e = m_sheet.at(r, c);
                e.kind = Kind::Error;
                e.text = m_sheet.addString(m_value);
                e.number = 0;
            }
        } else if (m_type == "b") {
            if (formula) {
                cell->result = Kind::Bool;
                cell->number = m_value != "0" && m_value != "false";
            }
        } else if (m_type == "str") {
            // A text result outside a formula's own cell: that of an array formula's cell, which
            // the reading library does not give.
            if (!cell || cell->kind == Kind::Empty) {
                Cell& e = m_sheet.at(r, c);
                e.kind = Kind::Text;
                e.text = m_sheet.addString(decodeXmlEscapes(m_value));
            }
        } else if (m_type == "d") {
            std::string unheld;
            if (auto v = parseIsoDateTime(m_value, &unheld)) {
                if (formula) {
                    cell->result = Kind::Number;
                    cell->number = *v;
                } else {
                    Cell& e = m_sheet.at(r, c);
                    e.kind = Kind::Date;
                    e.number = *v;
                }
            } else if (!unheld.empty()) {
                if (formula) {
                    cell->result = Kind::Text;
                    cell->resultText = m_sheet.addString(unheld);
                } else {
                    Cell& e = m_sheet.at(r, c);
                    e.kind = Kind::Text;
                    e.text = m_sheet.addString(unheld);
                }
            }
        }
    }
};

void readSheetCells(PreparedPackage& pkg, Book& book, const std::vector<std::string>& sharedStrings) {
    for (std::size_t i = 0; i < pkg.sheets.size(); ++i) {
        const auto& [name, part] = pkg.sheets[i];
        // By name, not position: a chart sheet in the list has no worksheet of its own. The name
        // as written: names that differ in case alone are refused later, never read as one.
        auto named = std::find_if(book.sheets.begin(), book.sheets.end(), [&](const auto& s) { return s->name == name; });
        if (named == book.sheets.end()) continue;
        Sheet* sheet = named->get();
        auto plain = pkg.plainCells.find(part);
        if (plain == pkg.plainCells.end()) {
            SheetCells(*sheet).read(pkg.part(part));
            continue;
        }
        takeSheetCells(std::move(plain->second), *sheet, sharedStrings);  // each sheet has a part of its own
    }
}

// The values go under the styles that the reading library gave the cells; a repeated value stays
// one block, whatever its repeat counts.
void applyOdsValues(const std::vector<OdsValue>& values, Book& book) {
    for (const OdsValue& v : values) {
        if (v.sheet < 0 || std::size_t(v.sheet) >= book.sheets.size()) continue;
        Sheet& s = *book.sheets[std::size_t(v.sheet)];
        Cell value;
        value.kind = v.kind;
        value.number = v.number;
        value.text = v.kind == Kind::Text || v.kind == Kind::Error ? s.addString(v.text) : 0;
        const int row = v.row + 1, col = v.col + 1;
        if (v.rows == 1 && v.cols == 1) {
            Cell& cell = s.at(row, col);
            value.col = col;
            value.style = cell.style;
            cell = value;
            continue;
        }
        if (const Cell* styled = s.stored(row, col)) value.style = styled->style;
        s.blocks.push_back({row, col, row + v.rows - 1, col + v.cols - 1, value});
    }
}

}  // namespace

namespace {

// Runs the reading library over a prepared package. Its messages are English and technical: they
// reach the user inside a sentence of ours.
template <class Filter>
void readWithLibrary(Filter& filter, const std::string& bytes) {
    try {
        filter.read_stream(bytes);
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const AddressError& e) {
        throw std::runtime_error(std::string("ela está danificada: ") + e.what());
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("seu XML está danificado (a biblioteca de leitura diz: \"") + e.what() + "\")");
    }
}

}  // namespace

std::unique_ptr<Book> readOrcus(std::string_view bytes, bool ods) {
    auto book = std::make_unique<Book>();
    Factory factory(*book);
    const std::string cannot = std::string("a pasta de trabalho (") + (ods ? ".ods" : ".xlsx") + ") não pôde ser lida: ";
    try {
        if (ods) {
            OdsContent content;
            PreparedPackage pkg = prepareOds(bytes, content);
            orcus::orcus_ods filter(&factory);
            readWithLibrary(filter, pkg.bytes);
            applyOdsValues(content.values, *book);
            // The heights of the rows the library was not given, read as it reads them.
            for (const OdsRowHeight& h : content.heights) {
                if (std::size_t(h.sheet) >= book->sheets.size()) continue;
                const orcus::length_t length = orcus::to_length(content.lengths[h.length]);
                setRowHeight(*book->sheets[std::size_t(h.sheet)], h.row, length.value, length.unit);
            }
            for (const auto& [sheet, merge] : content.merges)
                if (std::size_t(sheet) < book->sheets.size()) book->sheets[std::size_t(sheet)]->merges.push_back(merge);
            for (std::size_t i = 0; i < content.hidden.size() && i < book->sheets.size(); ++i)
                book->sheets[i]->hidden = content.hidden[i];
        } else {
            PreparedPackage pkg = prepareXlsx(bytes);
            XlsxExtras extras = xlsxExtras(pkg);
            factory.setWrapFlags(std::move(extras.wrap));
            factory.setDate1904(extras.date1904);
            factory.setDecodeEscapes();
            orcus::orcus_xlsx filter(&factory);
            readWithLibrary(filter, pkg.bytes);
            readSheetCells(pkg, *book, factory.sharedStrings());
            for (auto& sheet : book->sheets) {
                sheet->hidden = std::find(pkg.hiddenSheets.begin(), pkg.hiddenSheets.end(), sheet->name) !=
                                pkg.hiddenSheets.end();
                // Sheet names carry the escapes of texts; the parts were matched by the names as written.
                sheet->name = decodeXmlEscapes(sheet->name);
            }
        }
    } catch (const std::bad_alloc&) {
        throw std::runtime_error(cannot + "ela está danificada ou é grande demais para a memória");
    } catch (const PasswordError& e) {
        throw PasswordError(cannot + e.what());
    } catch (const std::exception& e) {
        throw std::runtime_error(cannot + e.what());
    }
    if (book->sheets.empty()) throw std::runtime_error(cannot + "ela não tem planilhas de células");
    factory.resolveStyles();
    return book;
}

}  // namespace xls
