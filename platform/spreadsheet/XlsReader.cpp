// Reading of legacy .xls (BIFF) workbooks through freexl: values and sheet names only (the
// library gives no styles, merges or widths). What it gets wrong is taken from the workbook's
// records (see Biff.h).
#include "Biff.h"
#include "Notation.h"
#include "WorkbookModel.h"

#include <freexl.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <stdexcept>

namespace xls {

namespace {

struct Handle {
    const void* h = nullptr;
    ~Handle() { if (h) freexl_close(h); }
};

struct Fd {
    int fd = -1;
    ~Fd() { if (fd >= 0) ::close(fd); }
};

// freexl gives dates as "YYYY-MM-DD", "YYYY-MM-DD HH:MM:SS" or "HH:MM:SS".
double dateValue(const char* text) {
    std::string_view s(text ? text : "");
    if (auto v = parseDateText(s)) return *v;
    int h = 0, m = 0, sec = 0;
    if (std::sscanf(text ? text : "", "%d:%d:%d", &h, &m, &sec) >= 2) return (h * 3600.0 + m * 60.0 + sec) / 86400.0;
    return 0;
}

[[noreturn]] void refuse(const std::string& why) { throw std::runtime_error("the workbook cannot be read (.xls): " + why); }

}  // namespace

std::unique_ptr<Book> readXls(const std::string& bytes) {
    XlsExtras extras = readXlsExtras(bytes);
    const std::string& given = extras.hidden.empty() ? bytes : extras.hidden;

    // The library reads files: it gets one in memory, so a reader that crashes leaves no copy of
    // the workbook behind.
    Fd file{memfd_create("workbook.xls", MFD_CLOEXEC)};
    if (file.fd < 0) refuse("the workbook cannot be handed to its reader");
    for (std::size_t done = 0; done < given.size();) {
        ssize_t n = ::write(file.fd, given.data() + done, given.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) refuse("the workbook cannot be handed to its reader");
        done += std::size_t(n);
    }
    Handle x;
    int rc = freexl_open(("/proc/self/fd/" + std::to_string(file.fd)).c_str(), &x.h);
    if (rc != FREEXL_OK) refuse("error " + std::to_string(rc));
    unsigned int count = 0;
    if (freexl_get_info(x.h, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK) refuse("its content is damaged");
    auto book = std::make_unique<Book>();
    for (unsigned short i = 0; i < count; ++i) {
        auto sheet = std::make_unique<Sheet>();
        const char* name = nullptr;
        if (freexl_get_worksheet_name(x.h, i, &name) == FREEXL_OK && name) sheet->name = name;
        else sheet->name = "Plan" + std::to_string(i + 1);
        if (freexl_select_active_worksheet(x.h, i) != FREEXL_OK) refuse("sheet " + std::to_string(i + 1));
        unsigned int rows = 0;
        unsigned short cols = 0;
        if (freexl_worksheet_dimensions(x.h, &rows, &cols) != FREEXL_OK) refuse("sheet size");
        if (rows > unsigned(kMaxRows) || cols > kMaxCols) refuse("sheet too large");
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

    // The library's sheets are those of the workbook, found by name (by position if the names differ).
    auto sheetFor = [&](int k) -> Sheet* {
        if (k < 0 || std::size_t(k) >= extras.sheetNames.size()) return nullptr;
        if (Sheet* s = book->sheetByName(extras.sheetNames[std::size_t(k)])) return s;
        return std::size_t(k) < book->sheets.size() ? book->sheets[std::size_t(k)].get() : nullptr;
    };
    for (const XlsExtras::Flag& f : extras.flags) {
        Sheet* s = sheetFor(f.sheet);
        if (!s || f.row >= kMaxRows || f.col >= kMaxCols) continue;
        Cell& cell = s->at(f.row + 1, f.col + 1);
        if (f.error) {
            cell.kind = Kind::Error;
            cell.number = 0;
            cell.text = s->addString(xlsErrorText(f.value));
        } else {
            cell.kind = Kind::Bool;
            cell.number = f.value != 0;
        }
    }
    for (const XlsExtras::SharedText& t : extras.sharedCells) {
        Sheet* s = sheetFor(t.sheet);
        if (!s || t.row >= kMaxRows || t.col >= kMaxCols || t.index >= extras.texts.size() ||
            extras.texts[t.index].empty())
            continue;
        Cell& cell = s->at(t.row + 1, t.col + 1);
        cell.kind = Kind::Text;
        cell.text = s->addString(extras.texts[t.index]);
    }
    return book;
}

}  // namespace xls
