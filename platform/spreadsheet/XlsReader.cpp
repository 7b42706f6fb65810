// Reading of legacy .xls (BIFF) workbooks through freexl: values and sheet names only (the
// library gives no styles, merges or widths).
#include "Notation.h"
#include "WorkbookModel.h"

#include <freexl.h>

#include <cstdio>
#include <stdexcept>

namespace xls {

namespace {

struct Handle {
    const void* h = nullptr;
    ~Handle() { if (h) freexl_close(h); }
};

// freexl gives dates as "YYYY-MM-DD", "YYYY-MM-DD HH:MM:SS" or "HH:MM:SS".
double dateValue(const char* text) {
    std::string_view s(text ? text : "");
    if (auto v = parseDateText(s)) return *v;
    int h = 0, m = 0, sec = 0;
    if (std::sscanf(text ? text : "", "%d:%d:%d", &h, &m, &sec) >= 2) return (h * 3600.0 + m * 60.0 + sec) / 86400.0;
    return 0;
}

}  // namespace

std::unique_ptr<Book> readXls(const std::string& path) {
    Handle x;
    int rc = freexl_open(path.c_str(), &x.h);
    if (rc != FREEXL_OK) throw std::runtime_error("the workbook cannot be read (.xls): error " + std::to_string(rc));
    unsigned int count = 0;
    if (freexl_get_info(x.h, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK)
        throw std::runtime_error("the workbook cannot be read (.xls): no sheet count");
    auto book = std::make_unique<Book>();
    for (unsigned short i = 0; i < count; ++i) {
        auto sheet = std::make_unique<Sheet>();
        const char* name = nullptr;
        if (freexl_get_worksheet_name(x.h, i, &name) == FREEXL_OK && name) sheet->name = name;
        else sheet->name = "Plan" + std::to_string(i + 1);
        if (freexl_select_active_worksheet(x.h, i) != FREEXL_OK)
            throw std::runtime_error("the workbook cannot be read (.xls): sheet " + std::to_string(i + 1));
        unsigned int rows = 0;
        unsigned short cols = 0;
        if (freexl_worksheet_dimensions(x.h, &rows, &cols) != FREEXL_OK)
            throw std::runtime_error("the workbook cannot be read (.xls): sheet size");
        if (rows > unsigned(kMaxRows) || cols > kMaxCols)
            throw std::runtime_error("the workbook cannot be read (.xls): sheet too large");
        for (unsigned int r = 0; r < rows; ++r) {
            for (unsigned short c = 0; c < cols; ++c) {
                FreeXL_CellValue v;
                if (freexl_get_cell_value(x.h, r, c, &v) != FREEXL_OK) continue;
                switch (v.type) {
                case FREEXL_CELL_INT: {
                    Cell& cell = sheet->at(int(r) + 1, int(c) + 1);
                    cell.kind = Kind::Number;
                    cell.number = v.value.int_value;
                    break;
                }
                case FREEXL_CELL_DOUBLE: {
                    Cell& cell = sheet->at(int(r) + 1, int(c) + 1);
                    cell.kind = Kind::Number;
                    cell.number = v.value.double_value;
                    break;
                }
                case FREEXL_CELL_TEXT:
                case FREEXL_CELL_SST_TEXT: {
                    if (!v.value.text_value || !*v.value.text_value) break;
                    Cell& cell = sheet->at(int(r) + 1, int(c) + 1);
                    cell.kind = Kind::Text;
                    cell.text = sheet->addString(v.value.text_value);
                    break;
                }
                case FREEXL_CELL_DATE:
                case FREEXL_CELL_DATETIME:
                case FREEXL_CELL_TIME: {
                    Cell& cell = sheet->at(int(r) + 1, int(c) + 1);
                    cell.kind = Kind::Date;
                    cell.number = dateValue(v.value.text_value);
                    StyleFormat f;
                    f.numberFormat = v.type == FREEXL_CELL_DATE ? "dd/mm/yyyy"
                                     : v.type == FREEXL_CELL_TIME ? "hh:mm:ss" : "dd/mm/yyyy hh:mm:ss";
                    cell.style = book->intern(f);
                    break;
                }
                default: break;
                }
            }
        }
        book->sheets.push_back(std::move(sheet));
    }
    return book;
}

}  // namespace xls
