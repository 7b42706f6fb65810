// The zip packages of .xlsx and .ods files. Outside packages are read from memory with every
// declared size checked before anything is unpacked, and each part the reader needs is unpacked
// once; the reading library then gets a package of those parts alone, stored without compression,
// with what it would misread mended. The packages the writer makes get their exact numbers here.
#pragma once

#include "WorkbookModel.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace xls {

// What the engine unpacks of one package at most, all parts together: far above the largest
// workbooks of the trade, far below what would exhaust the reader's memory.
inline constexpr std::uint64_t kMaxUnpackedSize = std::uint64_t(512) << 20;

struct ZipEntry {
    std::string name;
    std::string data;
    std::optional<std::uint32_t> crc;  // the checksum, when it is known already
};

// The directory of a zip package held in memory (the bytes must outlive it). The constructor
// checks every entry against the file: its data lies inside the file, and its unpacked size is one
// that its packed size can give. Throws std::runtime_error on a damaged package.
class ZipPackage {
public:
    struct Part {
        std::string name;
        std::uint16_t flags = 0, method = 0;
        std::uint32_t crc = 0;
        std::uint64_t packedSize = 0, size = 0;
        std::uint64_t dataOffset = 0;
    };

    explicit ZipPackage(std::string_view bytes);
    const std::vector<Part>& parts() const { return m_parts; }
    const Part* find(std::string_view name) const;  // null when absent
    // Throws unless these parts, with those unpacked so far, stay within kMaxUnpackedSize; called
    // before any of them is unpacked.
    void checkUnpackedSize(const std::vector<const Part*>& parts) const;
    // The part's content; throws when it is damaged, unpacks to another size than it declares or
    // would take the package beyond kMaxUnpackedSize.
    std::string unpack(const Part& part);
    // The same, handed to `take` a slice at a time as it is unpacked; the checks are made at the end.
    // False when `take` stopped it by giving false (the part then counts as not unpacked).
    bool unpackSlices(const Part& part, const std::function<bool(std::string_view)>& take);

private:
    std::string_view m_bytes;
    std::vector<Part> m_parts;
    std::uint64_t m_unpacked = 0;
};


// A package made for the reading library: its parts stored uncompressed, each readable here too.
struct PreparedPackage {
    std::string bytes;
    std::map<std::string, std::pair<std::size_t, std::size_t>, std::less<>> parts;  // offset, size
    std::string workbook;  // the main part
    std::string styles;    // .xlsx: the styles part
    std::vector<std::pair<std::string, std::string>> sheets;  // .xlsx worksheets in order: name, part
    std::vector<std::string> hiddenSheets;  // .xlsx: the names of the sheets the workbook hides
    // .xlsx worksheets of plain values, by part: their cells, read here (see XlsxCells.h); the
    // reading library gets these sheets without them.
    std::map<std::string, Sheet, std::less<>> plainCells;

    std::string_view part(std::string_view name) const;  // empty when absent
};

// The entries stored uncompressed, so the reading library only copies them; each entry's data is
// released as it is stored.
PreparedPackage storePackage(std::vector<ZipEntry>& entries);

// The .xlsx package as the reader takes it: only the workbook, its sheets, shared strings and
// styles; the cells of sheets of plain values read into `plainCells`; relationship targets made relative to their part; inline strings moved into the shared
// string table; phonetic readings dropped from texts; single underlines ("<u/>") given their value.
// Throws std::runtime_error on a damaged or oversized package.
PreparedPackage prepareXlsx(std::string_view bytes);

// The value of one cell of an .ods sheet, or of a block of equal cells (repeated rows and columns).
struct OdsValue {
    int sheet = 0;  // 0-based, in the order of the document's tables
    int row = 0, col = 0;  // 0-based
    int rows = 1, cols = 1;
    Kind kind = Kind::Empty;  // Number, Date, Bool, Text or Error
    double number = 0;
    std::string text;
};

// The height of a row that the reading library is not given (see prepareOds), as the file writes
// it: `length` indexes OdsContent::lengths ("0.178in").
struct OdsRowHeight {
    int sheet = 0, row = 0;  // 0-based
    std::uint32_t length = 0;
};

// What an .ods package holds that the reading library does not give.
struct OdsContent {
    std::vector<OdsValue> values;
    std::vector<std::pair<int, Merge>> merges;  // sheet (0-based), cells merged (1-based)
    std::vector<bool> hidden;                   // of each sheet: the document hides it
    std::vector<OdsRowHeight> heights;
    std::vector<std::string> lengths;
};

// The .ods package as the reader takes it: content.xml and styles.xml, with every cell's value
// taken out (the reading library misplaces cells after merged ones and misses several kinds of
// value), so that it reads the look of the cells and `content` gives what they hold, which cells
// are merged and which sheets are hidden. Cells left with no look of their own are not passed on
// (runs of them become one repeated cell), nor rows left with nothing but their style: `content`
// gives those rows' heights as the library would have set them (on the first row of a repeat),
// so that a sheet of plain values costs the library nothing. The hidden sheets in which the suite keeps the values of
// another document that formulas refer to are no sheets of the workbook: they are left out.
// Throws std::runtime_error on a damaged or oversized package, and on one encrypted under a password.
PreparedPackage prepareOds(std::string_view bytes, OdsContent& content);

// A number whose exact text the writer would shorten: its cell (1-based) and its exact text.
struct ExactNumber {
    int row, col;
    std::string text;
};
// The shortest form of a finite v that reads back exactly, in buf; its end. `beyond16` tells whether
// it has more significant digits than the writer's 16.
char* shortestNumber(double v, char (&buf)[32], bool& beyond16);
// Whether the writer's 16-digit form of v reads back as another number; then `text` gets v's
// shortest exact form.
bool needsExactText(double v, std::string& text);
// Text deflated as it is written, as a piece that can stand between other deflated data of one part
// (it ends on a byte boundary and is not the last block), so a large part is never held unpacked.
// A piece of many slices is deflated on a thread of its own while the next slice is written.
class DeflatePiece {
public:
    explicit DeflatePiece(int level = 1);
    ~DeflatePiece();
    DeflatePiece(DeflatePiece&& other) noexcept;
    DeflatePiece& operator=(DeflatePiece&&) = delete;
    DeflatePiece(const DeflatePiece&) = delete;
    // Text to append; pack() deflates what has gathered.
    std::string& text() { return m_text; }
    enum Step { More, End, Last };  // more text follows; the piece ends; the part ends
    void pack(Step step);
    std::string_view packed() const;  // after End or Last
    std::uint64_t packedSize() const;
    std::uint32_t crc() const;
    std::uint64_t size() const;

private:
    struct State;
    std::unique_ptr<State> m_state;
    std::string m_text;
};

// What a written .xlsx package still needs in one of its sheets.
struct SheetPatch {
    std::string part;                // "xl/worksheets/sheet<i>.xml"
    DeflatePiece sheetData;          // own: the <sheetData> element that replaces the library's
    std::vector<ExactNumber> exact;  // otherwise: exact texts for the library's cells, in row-major order
    bool own = false;
};
// Completes the package the library wrote at path: the sheets' patches applied, the shared strings
// part replaced by `sharedStrings` when given, every other part copied as it is packed. With `into`,
// the whole package goes there instead, and the file at path stays as the library wrote it.
void completeWrittenPackage(const std::string& path, const std::vector<SheetPatch>& sheets,
                            const DeflatePiece* sharedStrings = nullptr, std::string* into = nullptr);

}  // namespace xls
