// Reading of legacy .xls workbooks (BIFF5 and BIFF8, the formats of Excel 5 to 2003 and of every
// office suite's ".xls"): the values of the cells, the last results of formulas, number formats,
// merges and sheet names. Charts, drawings and other objects are passed over.
#include "Biff.h"
#include "Notation.h"
#include "WorkbookModel.h"

#include <cstdio>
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
    kArray = 0x0221, kTable = 0x0236, kSharedFormula = 0x04BC, kBlank = 0x0201, kMulBlank = 0x00BE,
};
enum : std::uint16_t { kBiff5 = 0x0500, kBiff8 = 0x0600 };
enum : std::uint16_t { kGlobals = 0x0005, kWorksheet = 0x0010, kChart = 0x0020, kMacroSheet = 0x0040, kModule = 0x0006 };

// The longest record a workbook holds (longer data goes on in CONTINUE records).
constexpr std::size_t kMaxRecord = 8224;

// The sizes a record of this type may have, where a wrong one would leave the reader taking the
// next records' headers for data or their data for headers: those of the records it decodes, and
// of the records whose size is set in each version. Any other record may have any size, none at
// all included (a filter's mode, a header, the end of the interface).
struct Sizes {
    std::size_t least, most;
};
Sizes recordSizes(std::uint16_t type, bool biff8) {
    switch (type) {
    case kEof: return {0, 0};
    case kBof: return {8, 20};
    case kNumber: return {14, 14};
    case kRk: case kLabelSst: return {10, 10};
    case kBoolErr: return {8, 9};
    case kBlank: return {6, 6};
    case kMulRk: return {12, kMaxRecord};
    case kMulBlank: return {8, kMaxRecord};
    case kLabel: case kRString: return {8, kMaxRecord};
    case kFormula: return {22, kMaxRecord};
    case kString: return {2, kMaxRecord};
    case 0x0208: return {16, 16};                     // ROW
    case 0x0200: return biff8 ? Sizes{14, 14} : Sizes{10, 10};  // DIMENSIONS
    case kXf: return biff8 ? Sizes{20, 20} : Sizes{16, 16};
    case kDateMode: case kCodePage: return {2, 2};
    case kSheet: return {7, kMaxRecord};
    case kSst: return {8, kMaxRecord};
    case kFormat: return {3, kMaxRecord};
    case kMerged: return {2, kMaxRecord};
    case 0x023E: return {10, 18};  // WINDOW2
    case 0x020B: return {biff8 ? 16u : 12u, kMaxRecord};  // INDEX
    case 0x0031: return {biff8 ? 15u : 14u, kMaxRecord};  // FONT
    case 0x003D: return {18, 18};  // WINDOW1
    case 0x00A1: return {34, 34};  // SETUP
    case 0x007D: return {10, 12};  // COLINFO
    case 0x0293: return {4, kMaxRecord};  // STYLE
    case 0x0225: return {4, 4};    // DEFAULTROWHEIGHT
    case 0x0026: case 0x0027: case 0x0028: case 0x0029: return {8, 8};  // margins
    case 0x0010: case 0x0080: case 0x01C1: return {8, 8};  // DELTA, GUTS, RECALCID
    case 0x00FF: return {2, kMaxRecord};  // EXTSST
    case 0x008C: return {4, 4};    // COUNTRY
    case 0x00D7: return {4, kMaxRecord};  // DBCELL
    default: return {0, kMaxRecord};
    }
}

// Whether a record of this type can stand in a part of this kind: chart records in charts only,
// those of the oldest formats (types below 6) and of the unused ranges of types nowhere, but for
// the empty records that writers leave: of type 0 as padding, and of type 0xFFFF where the office
// suite has no record of the format for what it saves (a colour scale, a data bar).
bool knownType(std::uint16_t type, std::uint16_t part, std::size_t size) {
    if (type >= 0x1000 && type <= 0x10FF) return part == kChart;
    return (type >= 0x0006 && type <= 0x04FF) || (type >= 0x0800 && type <= 0x08FF) ||
           ((type == 0 || type == 0xFFFF) && size == 0);
}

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
        if (!biffRecordAt(m_stream, 0, r) || r.type != kBof || r.data.size() < 4)
            throw BiffError("o arquivo não começa por uma pasta de trabalho");
        const std::uint16_t version = le16(r.data, 0);
        if ((version != kBiff5 && version != kBiff8) || le16(r.data, 2) != kGlobals)
            throw BiffError("sua versão não é uma das do Excel 5 ao 2003");
        m_biff8 = version == kBiff8;
        m_decrypted = m_biff8 && biffDecrypt(m_stream);
        // A workbook under a password says so before any of its records, which are encrypted, is
        // checked (the encryption of Excel 95 is not read).
        if (!m_decrypted && underPassword()) throw BiffPasswordError();
        const std::vector<Part> parts = layout();
        readGlobals(parts.front());
        // The workbook lists its sheets where they lie, in the order in which they follow it.
        if (m_sheets.size() != parts.size() - 1)
            throw BiffError("a pasta lista " + std::to_string(m_sheets.size()) + " planilhas, mas guarda " +
                            std::to_string(parts.size() - 1));
        m_book = std::make_unique<Book>();
        for (std::size_t i = 0; i < m_sheets.size(); ++i) {
            const SheetEntry& e = m_sheets[i];
            const Part& part = parts[i + 1];
            if (e.at != part.begin || e.kind != part.kind)
                throw BiffError("a planilha \"" + e.name + "\" não está onde a pasta a indica");
            if (e.kind == kWorksheet) readSheet(e, part);
        }
        if (m_book->sheets.empty()) throw BiffError("a pasta não tem planilhas de células");
        markFormattedNumbers(*m_book, m_date1904);
        return std::move(m_book);
    }

private:
    struct SheetEntry {
        std::size_t at;
        std::uint16_t kind;  // that of the sheet's part
        std::string name;
        bool hidden;
    };
    // A part of the stream: the workbook's, or a sheet's, from its BOF to past its EOF.
    struct Part {
        std::size_t begin, end;
        std::uint16_t kind;
    };

    std::string m_stream;
    bool m_biff8 = true, m_date1904 = false, m_decrypted = false;
    std::optional<BiffCodePage> m_page;
    std::map<std::uint16_t, std::string> m_formats;
    std::vector<std::uint16_t> m_xfFormats;  // the number format of each cell format
    std::vector<std::optional<std::uint32_t>> m_xfStyles;
    std::vector<SheetEntry> m_sheets;
    std::vector<std::string> m_texts;  // the shared text table
    std::unique_ptr<Book> m_book;

    [[noreturn]] static void damaged(const BiffRecord& r) {
        char what[96];
        std::snprintf(what, sizeof what, "o registro de tipo 0x%04X na posição %zu está danificado", unsigned(r.type), r.at);
        throw BiffError(what);
    }
    [[noreturn]] static void cutShort() { throw BiffError("o arquivo termina antes do fim de suas planilhas"); }

    // Whether the encryption record follows the workbook's beginning (after its WRITEPROT, when the
    // workbook has a password to modify too).
    bool underPassword() const {
        BiffRecord r;
        std::size_t at = 0;
        for (int k = 0; k < 3 && biffRecordAt(m_stream, at, r); ++k, at = r.at + 4 + r.data.size()) {
            if (r.type == kFilePass) return true;
            if (k > 0 && r.type != 0x0086) return false;
        }
        return false;
    }

    // Every record of the stream, checked: the parts it holds, one after another from its start
    // (charts inside a sheet count as the sheet's), and nothing after the last one but padding.
    // A record whose length was changed makes the ones after it unreadable, and is found here.
    std::vector<Part> layout() const {
        std::vector<Part> parts;
        std::vector<std::uint16_t> open;  // kinds of the parts begun and not ended, outermost first
        BiffRecord r;
        for (std::size_t at = 0; at < m_stream.size(); at = r.at + 4 + r.data.size()) {
            if (open.empty() && !parts.empty() &&
                m_stream.find_first_not_of('\0', at) == std::string::npos)
                break;  // padding
            if (!biffRecordAt(m_stream, at, r)) cutShort();
            const Sizes sizes = recordSizes(r.type, m_biff8);
            if (r.type == kBof) {
                if (r.data.size() < sizes.least || r.data.size() > sizes.most || open.size() >= 4) damaged(r);
                if (open.empty()) parts.push_back({at, 0, le16(r.data, 2)});
                open.push_back(le16(r.data, 2));
                continue;
            }
            if (open.empty() || !knownType(r.type, open.back(), r.data.size()) || r.data.size() > kMaxRecord ||
                (open.back() != kChart && (r.data.size() < sizes.least || r.data.size() > sizes.most))) {
                if (m_stream.find_first_not_of('\0', at) == std::string::npos) cutShort();  // padding where records should be
                damaged(r);
            }
            // A run of blank cells, which nothing else reads, says where it ends.
            if (r.type == kMulBlank && open.back() != kChart &&
                (r.data.size() % 2 || le16(r.data, 2) + (r.data.size() - 6) / 2 != le16(r.data, r.data.size() - 2) + 1u))
                damaged(r);
            if (r.type == kEof) {
                open.pop_back();
                if (open.empty()) parts.back().end = at + 4;
            }
        }
        if (!open.empty() || parts.empty()) cutShort();
        return parts;
    }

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

    void readGlobals(const Part& part) {
        BiffRecord r;
        for (std::size_t at = part.begin; at < part.end && biffRecordAt(m_stream, at, r); at = r.at + 4 + r.data.size()) {
            switch (r.type) {
            case kFilePass:
                if (!m_decrypted) throw BiffPasswordError();
                break;
            case kCodePage:
                if (!m_page) m_page.emplace(le16(r.data, 0));
                break;
            case kDateMode:
                m_date1904 = le16(r.data, 0) == 1;
                break;
            case kFormat: {
                BiffCursor c({r.data});
                const std::uint16_t id = c.u16();
                m_formats[id] = text(c, m_biff8 ? 2 : 1);
                if (!c.atEnd()) damaged(r);
                break;
            }
            case kXf:
                m_xfFormats.push_back(le16(r.data, 2));
                break;
            case kSheet: {
                BiffCursor c({r.data});
                const std::size_t start = c.u32();
                const bool hidden = (c.u8() & 0x03) != 0;  // hidden, or hidden from the user's menus too
                const std::uint8_t kind = c.u8();
                std::string name = m_biff8 ? c.unicode(c.u8()) : c.bytes(c.u8(), page());
                if (!c.atEnd()) damaged(r);
                // The kind of part each kind of sheet has: cells (or a dialog), a macro sheet, a chart, a module.
                const std::uint16_t partKind = kind == 0 ? kWorksheet : kind == 1 ? kMacroSheet
                                               : kind == 2 ? kChart : kind == 6 ? kModule : 0;
                if (!partKind) damaged(r);
                m_sheets.push_back({start, partKind, std::move(name), hidden});
                break;
            }
            case kSst: {
                if (!m_biff8 || !m_texts.empty()) break;
                BiffCursor c(continued(r));
                c.skip(4);
                const std::uint32_t count = c.u32();
                m_texts.reserve(std::min<std::uint32_t>(count, 1 << 20));
                for (std::uint32_t k = 0; k < count; ++k) {
                    if (c.atEnd()) damaged(r);  // fewer texts than it counts
                    m_texts.push_back(c.unicode(c.u16()));
                }
                break;
            }
            default: break;
            }
        }
    }

    std::uint32_t style(std::uint16_t xf) {
        if (xf >= m_xfFormats.size()) {
            // A workbook with cell formats has one for every cell; one written without any has none.
            if (!m_xfFormats.empty()) throw BiffError("uma célula usa um formato que a pasta não tem");
            return 0;
        }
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
    // A text of the shared table, which the sheet keeps once however many cells show it.
    void sharedTextCell(Sheet& s, Sheet::SharedTexts& kept, std::uint16_t row, std::uint16_t col, std::uint16_t xf,
                        std::uint32_t k) {
        if (m_texts[k].empty()) return;  // an empty text is an empty cell
        if (Cell* c = cell(s, row, col, xf)) {
            c->kind = Kind::Text;
            c->text = kept.index(k, m_texts);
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

    void readSheet(const SheetEntry& e, const Part& part) {
        auto sheet = std::make_unique<Sheet>();
        sheet->name = e.name;
        sheet->hidden = e.hidden;
        Sheet& s = *sheet;

        // A formula with a text result: the text comes in the record after it.
        struct Pending {
            bool waiting = false;
            std::uint16_t row = 0, col = 0, xf = 0;
        } pending;
        Sheet::SharedTexts shared(s);
        int depth = 0;
        BiffRecord r;
        // The part's records are whole and checked (see layout).
        for (std::size_t at = part.begin; at < part.end && biffRecordAt(m_stream, at, r); at = r.at + 4 + r.data.size()) {
            // Charts and other objects inside the sheet bring parts of their own.
            if (r.type == kBof) ++depth;
            else if (r.type == kEof) --depth;
            if (depth != 1) continue;
            const std::string_view d = r.data;
            switch (r.type) {
            case kNumber:
                number(s, le16(d, 0), le16(d, 2), le16(d, 4), doubleAt(d, 6));
                break;
            case kRk:
                number(s, le16(d, 0), le16(d, 2), le16(d, 4), rkValue(le32(d, 6)));
                break;
            case kMulRk: {
                // A row's run of numbers: the first column, six bytes a number, the last column.
                const std::uint16_t row = le16(d, 0), first = le16(d, 2);
                const std::size_t n = (d.size() - 6) / 6;
                if ((d.size() - 6) % 6 || le16(d, d.size() - 2) != first + n - 1) damaged(r);
                for (std::size_t i = 0; i < n; ++i)
                    number(s, row, std::uint16_t(first + i), le16(d, 4 + 6 * i), rkValue(le32(d, 6 + 6 * i)));
                break;
            }
            case kLabelSst: {
                const std::uint32_t k = le32(d, 6);
                if (k >= m_texts.size()) damaged(r);
                sharedTextCell(s, shared, le16(d, 0), le16(d, 2), le16(d, 4), k);
                break;
            }
            case kLabel:
            case kRString: {
                BiffCursor c({d});
                const std::uint16_t row = c.u16(), col = c.u16(), xf = c.u16();
                textCell(s, row, col, xf, text(c, 2));
                if (r.type == kLabel && !c.atEnd()) damaged(r);  // a rich text has its runs after it
                break;
            }
            case kBoolErr:
                flag(s, le16(d, 0), le16(d, 2), le16(d, 4), d[7] != 0, std::uint8_t(d[6]));
                break;
            case kFormula: {
                const std::uint16_t row = le16(d, 0), col = le16(d, 2), xf = le16(d, 4);
                if (22 + std::size_t(le16(d, 20)) > d.size()) damaged(r);  // the formula's tokens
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
                const std::size_t n = le16(d, 0);
                if (d.size() != 2 + 8 * n) damaged(r);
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
        m_book->sheets.push_back(std::move(sheet));
    }
};

}  // namespace

std::unique_ptr<Book> readXls(const std::string& bytes) {
    try {
        return XlsBook(bytes).read();
    } catch (const EncryptedPackageError& e) {
        throw PasswordError(std::string("a pasta de trabalho (.xlsx) não pôde ser lida: ") + e.what());
    } catch (const BiffPasswordError& e) {
        throw PasswordError(std::string("a pasta de trabalho (.xls) não pôde ser lida: ") + e.what());
    } catch (const BiffError& e) {
        throw std::runtime_error(std::string("a pasta de trabalho (.xls) não pôde ser lida: ") + e.what());
    }
}

}  // namespace xls
