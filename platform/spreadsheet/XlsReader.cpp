// Reading of legacy .xls workbooks (BIFF5 and BIFF8, the formats of Excel 5 to 2003 and of every
// office suite's ".xls"): the values of the cells, the last results of formulas, number formats,
// merges and sheet names. Charts, drawings and other objects are passed over.
#include "Biff.h"
#include "Notation.h"
#include "WorkbookModel.h"

#include <cstring>
#include <map>
#include <optional>

namespace xls {

namespace {

enum : std::uint16_t {
    kFormula = 0x0006, kEof = 0x000A, kDateMode = 0x0022, kFilePass = 0x002F, kContinue = 0x003C,
    kCodePage = 0x0042, kSheet = 0x0085, kMulRk = 0x00BD, kRString = 0x00D6, kXf = 0x00E0, kMerged = 0x00E5,
    kSst = 0x00FC, kLabelSst = 0x00FD, kNumber = 0x0203, kLabel = 0x0204, kBoolErr = 0x0205, kString = 0x0207,
    kRk = 0x027E, kFormat = 0x041E, kBof = 0x0809,
    kArray = 0x0221, kTable = 0x0236, kSharedFormula = 0x04BC,
};
enum : std::uint16_t { kBiff5 = 0x0500, kBiff8 = 0x0600 };
enum : std::uint16_t { kGlobals = 0x0005, kWorksheet = 0x0010 };

double doubleAt(std::string_view b, std::size_t at) {
    double v;
    std::memcpy(&v, b.data() + at, sizeof v);
    return v;
}

// A number stored in 30 bits: an integer or the top of a double, optionally hundredths.
double rkValue(std::uint32_t rk) {
    double v;
    if (rk & 0x02) {
        v = double(std::int32_t(rk) >> 2);
    } else {
        const std::uint64_t bits = std::uint64_t(rk & 0xFFFFFFFC) << 32;
        std::memcpy(&v, &bits, sizeof v);
    }
    return rk & 0x01 ? v / 100 : v;
}

class XlsBook {
public:
    explicit XlsBook(const std::string& file) : m_stream(biffWorkbookStream(file)) {}

    std::unique_ptr<Book> read() {
        BiffRecord r;
        if (!biffRecordAt(m_stream, 0, r) || r.type != kBof || r.data.size() < 4) damaged();
        const std::uint16_t version = le16(r.data, 0);
        if ((version != kBiff5 && version != kBiff8) || le16(r.data, 2) != kGlobals)
            throw BiffError("its version is not one of Excel 5 to 2003");
        m_biff8 = version == kBiff8;
        readGlobals(r.at + 4 + r.data.size());
        m_book = std::make_unique<Book>();
        for (const SheetEntry& e : m_sheets) readSheet(e);
        markFormattedNumbers(*m_book, m_date1904);
        return std::move(m_book);
    }

private:
    struct SheetEntry {
        std::size_t at;
        std::string name;
    };

    std::string m_stream;
    bool m_biff8 = true, m_date1904 = false;
    std::optional<BiffCodePage> m_page;
    std::map<std::uint16_t, std::string> m_formats;
    std::vector<std::uint16_t> m_xfFormats;  // the number format of each cell format
    std::vector<std::optional<std::uint32_t>> m_xfStyles;
    std::vector<SheetEntry> m_sheets;
    std::vector<std::string> m_texts;  // the shared text table
    std::unique_ptr<Book> m_book;

    [[noreturn]] static void damaged() { throw BiffError("its content is damaged"); }

    const BiffCodePage& page() {
        if (!m_page) m_page.emplace();
        return *m_page;
    }

    // A record with the CONTINUE records after it.
    std::vector<std::string_view> continued(BiffRecord& r) const {
        std::vector<std::string_view> parts{r.data};
        BiffRecord next;
        while (biffRecordAt(m_stream, r.at + 4 + r.data.size(), next) && next.type == kContinue) {
            parts.push_back(next.data);
            r = next;
        }
        return parts;
    }

    // A text with a count of `countBytes` bytes before it.
    std::string text(BiffCursor& c, int countBytes) {
        const std::size_t n = countBytes == 1 ? c.u8() : c.u16();
        return m_biff8 ? c.unicode(n) : c.bytes(n, page());
    }

    void readGlobals(std::size_t at) {
        BiffRecord r;
        for (; biffRecordAt(m_stream, at, r); at = r.at + 4 + r.data.size()) {
            if (r.type == kEof) return;
            switch (r.type) {
            case kFilePass: throw BiffError("it is protected by a password");
            case kCodePage:
                if (r.data.size() >= 2 && !m_page) m_page.emplace(le16(r.data, 0));
                break;
            case kDateMode:
                m_date1904 = r.data.size() >= 2 && le16(r.data, 0) == 1;
                break;
            case kFormat: {
                BiffCursor c({r.data});
                const std::uint16_t id = c.u16();
                m_formats[id] = text(c, m_biff8 ? 2 : 1);
                break;
            }
            case kXf:
                if (r.data.size() < 4) damaged();
                m_xfFormats.push_back(le16(r.data, 2));
                break;
            case kSheet: {
                if (r.data.size() < 7) damaged();
                BiffCursor c({r.data});
                const std::size_t start = c.u32();
                c.skip(1);  // visibility: hidden sheets are read too
                const std::uint8_t kind = c.u8();
                std::string name = m_biff8 ? c.unicode(c.u8()) : c.bytes(c.u8(), page());
                if (kind == 0) m_sheets.push_back({start, std::move(name)});  // not a chart, macro or module sheet
                break;
            }
            case kSst: {
                if (!m_biff8 || !m_texts.empty()) break;
                BiffCursor c(continued(r));
                c.skip(4);
                const std::uint32_t count = c.u32();
                m_texts.reserve(std::min<std::uint32_t>(count, 1 << 20));
                for (std::uint32_t k = 0; k < count && !c.atEnd(); ++k) m_texts.push_back(c.unicode(c.u16()));
                break;
            }
            default: break;
            }
        }
        damaged();  // the workbook's part never ends
    }

    std::uint32_t style(std::uint16_t xf) {
        if (xf >= m_xfFormats.size()) return 0;
        if (m_xfStyles.size() < m_xfFormats.size()) m_xfStyles.resize(m_xfFormats.size());
        if (!m_xfStyles[xf]) {
            const std::uint16_t id = m_xfFormats[xf];
            auto it = m_formats.find(id);
            StyleFormat f;
            f.numberFormat = it != m_formats.end() ? it->second : builtinFormatCode(id);
            if (f.numberFormat == "General" || f.numberFormat == "GENERAL") f.numberFormat.clear();
            m_xfStyles[xf] = m_book->intern(f);
        }
        return *m_xfStyles[xf];
    }

    // The cell at a record's row and column, or null when it lies outside the engine's sheets.
    Cell* cell(Sheet& s, std::uint16_t row, std::uint16_t col, std::uint16_t xf) {
        if (row >= kMaxRows || col >= kMaxCols) return nullptr;
        Cell& c = s.at(row + 1, col + 1);
        c = Cell{};
        c.col = col + 1;
        c.style = style(xf);
        return &c;
    }
    void number(Sheet& s, std::uint16_t row, std::uint16_t col, std::uint16_t xf, double v) {
        if (Cell* c = cell(s, row, col, xf)) {
            c->kind = Kind::Number;
            c->number = v;
        }
    }
    void textCell(Sheet& s, std::uint16_t row, std::uint16_t col, std::uint16_t xf, std::string t) {
        if (t.empty()) return;  // an empty text is an empty cell
        if (Cell* c = cell(s, row, col, xf)) {
            c->kind = Kind::Text;
            c->text = s.addString(t);
        }
    }
    // A boolean, or an error value shown as its text.
    void flag(Sheet& s, std::uint16_t row, std::uint16_t col, std::uint16_t xf, bool error, std::uint8_t value) {
        if (Cell* c = cell(s, row, col, xf)) {
            c->kind = error ? Kind::Error : Kind::Bool;
            c->number = error ? 0 : value != 0;
            if (error) c->text = s.addString(xlsErrorText(value));
        }
    }

    void readSheet(const SheetEntry& e) {
        auto sheet = std::make_unique<Sheet>();
        sheet->name = e.name;
        Sheet& s = *sheet;
        BiffRecord r;
        if (!biffRecordAt(m_stream, e.at, r) || r.type != kBof || r.data.size() < 4) damaged();
        if (le16(r.data, 2) != kWorksheet) return;  // a dialog or another kind of sheet

        // A formula with a text result: the text comes in the record after it.
        struct Pending {
            bool waiting = false;
            std::uint16_t row = 0, col = 0, xf = 0;
        } pending;
        int depth = 0;
        bool ended = false;
        for (std::size_t at = e.at; biffRecordAt(m_stream, at, r); at = r.at + 4 + r.data.size()) {
            // Charts and other objects inside the sheet bring parts of their own.
            if (r.type == kBof) ++depth;
            else if (r.type == kEof && --depth == 0) {
                ended = true;
                break;
            }
            if (depth != 1) continue;
            const std::string_view d = r.data;
            switch (r.type) {
            case kNumber:
                if (d.size() < 14) damaged();
                number(s, le16(d, 0), le16(d, 2), le16(d, 4), doubleAt(d, 6));
                break;
            case kRk:
                if (d.size() < 10) damaged();
                number(s, le16(d, 0), le16(d, 2), le16(d, 4), rkValue(le32(d, 6)));
                break;
            case kMulRk: {
                if (d.size() < 6) damaged();
                const std::uint16_t row = le16(d, 0), first = le16(d, 2);
                for (std::size_t i = 0; 4 + 6 * (i + 1) <= d.size() - 2; ++i)
                    number(s, row, std::uint16_t(first + i), le16(d, 4 + 6 * i), rkValue(le32(d, 6 + 6 * i)));
                break;
            }
            case kLabelSst: {
                if (d.size() < 10) damaged();
                const std::uint32_t k = le32(d, 6);
                if (k >= m_texts.size()) damaged();
                textCell(s, le16(d, 0), le16(d, 2), le16(d, 4), m_texts[k]);
                break;
            }
            case kLabel:
            case kRString: {
                BiffCursor c({d});
                const std::uint16_t row = c.u16(), col = c.u16(), xf = c.u16();
                textCell(s, row, col, xf, text(c, 2));
                break;
            }
            case kBoolErr:
                if (d.size() < 8) damaged();
                flag(s, le16(d, 0), le16(d, 2), le16(d, 4), d[7] != 0, std::uint8_t(d[6]));
                break;
            case kFormula: {
                if (d.size() < 20) damaged();
                const std::uint16_t row = le16(d, 0), col = le16(d, 2), xf = le16(d, 4);
                pending.waiting = false;
                if (le16(d, 12) != 0xFFFF) {
                    number(s, row, col, xf, doubleAt(d, 6));
                    break;
                }
                switch (std::uint8_t(d[6])) {
                case 0: pending = {true, row, col, xf}; break;  // a text
                case 1: flag(s, row, col, xf, false, std::uint8_t(d[8])); break;
                case 2: flag(s, row, col, xf, true, std::uint8_t(d[8])); break;
                default: break;  // an empty text: an empty cell
                }
                continue;
            }
            case kString:
                if (pending.waiting) {
                    BiffCursor c(continued(r));
                    textCell(s, pending.row, pending.col, pending.xf, text(c, 2));
                    pending.waiting = false;
                }
                continue;
            case kMerged: {
                if (d.size() < 2) damaged();
                const std::size_t n = std::min<std::size_t>(le16(d, 0), (d.size() - 2) / 8);
                for (std::size_t i = 0; i < n; ++i) {
                    const std::size_t at8 = 2 + 8 * i;
                    const int r1 = le16(d, at8), r2 = le16(d, at8 + 2), c1 = le16(d, at8 + 4), c2 = le16(d, at8 + 6);
                    if (r1 <= r2 && c1 <= c2 && r2 < kMaxRows && c2 < kMaxCols && (r1 != r2 || c1 != c2))
                        s.merges.push_back({r1 + 1, c1 + 1, r2 + 1, c2 + 1});
                }
                break;
            }
            default: break;
            }
            // Records that come between a formula and its text (shared and array formulas) keep it waiting.
            if (r.type != kContinue && r.type != kSharedFormula && r.type != kArray && r.type != kTable)
                pending.waiting = false;
        }
        if (!ended) damaged();  // the records lost their order, or the file was cut short
        m_book->sheets.push_back(std::move(sheet));
    }
};

}  // namespace

std::unique_ptr<Book> readXls(const std::string& bytes) {
    try {
        return XlsBook(bytes).read();
    } catch (const BiffError& e) {
        throw std::runtime_error(std::string("the workbook cannot be read (.xls): ") + e.what());
    }
}

}  // namespace xls
