// The engine's in-memory workbook: sheets in order, sparse cells, interned styles, merges,
// column and row settings, sheet options and charts. Rows and columns are 1-based here too.
#pragma once

#include "Notation.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace xls {

// How a cell is stored. Date is a number shown as a date; Formula keeps its text and, when read
// from a file, its last result.
enum class Kind : std::uint8_t { Empty, Number, Date, Text, Formula, Bool, Error };

struct StyleFormat {
    std::string fontName;      // empty: the default font
    double fontSize = 0;       // 0: the default size
    bool bold = false;
    bool italic = false;
    int underline = 0;
    bool hasColor = false;
    std::uint32_t color = 0;   // 0xRRGGBB
    int family = 0;
    std::string numberFormat;  // empty: general
    int hAlign = 0;            // SpreadsheetHAlign
    int vAlign = -1;           // -1: the default (bottom)
    bool wrap = false;
    std::array<int, 4> border{};          // SpreadsheetLineStyle per SpreadsheetBorderSide
    std::array<bool, 4> hasBorderColor{};
    std::array<std::uint32_t, 4> borderColor{};
    int pattern = 0;           // SpreadsheetPattern
    std::uint32_t fillColor = 0;

    bool operator==(const StyleFormat&) const = default;
    std::size_t hash() const;
};

// 24 bytes: a large sheet holds millions of them, and every copy of them costs by its size.
struct Cell {
    std::int16_t col = 0;       // 1..kMaxCols
    Kind kind = Kind::Empty;
    Kind result = Kind::Empty;  // Formula: kind of the stored result (Number, Text, Bool, Error or Empty)
    std::uint32_t style = 0;    // index into Book::styles
    double number = 0;          // Number, Date, Bool, a formula's numeric result
    std::uint32_t text = 0;     // Text, Error: index into Sheet::strings; Formula: its formula text
    std::uint32_t resultText = 0;  // Formula with a text result
};
static_assert(sizeof(Cell) == 24);

// Memory for the cell rows of a sheet. Past its first small chunk it takes memory in large pages:
// every new small page costs a fault, and on a busy machine the faults of a sheet of a million
// cells take longer than filling them. Memory of rows that grew or went is reused for other rows;
// all of it is given back when the last row that uses it goes.
class CellArena {
public:
    CellArena() = default;
    CellArena(const CellArena&) = delete;
    CellArena& operator=(const CellArena&) = delete;
    ~CellArena();
    void* allocate(std::size_t bytes);
    void deallocate(void* p, std::size_t bytes) noexcept;
    // Before the first cell: about how many bytes the sheet's rows will take, so that their memory
    // is taken at once and made ready while the first rows fill.
    void expect(std::size_t bytes);
    // For tests: the kernel call that faults a chunk's pages in fails, as it does before Linux 5.14,
    // in every arena of the process.
    static void refusePopulate(bool refused);

private:
    struct Chunk {
        char* base;
        std::size_t size;
        bool mapped;  // by mmap, else by operator new
    };
    std::mutex m_mutex;
    std::vector<Chunk> m_chunks;
    char* m_next = nullptr;
    char* m_end = nullptr;
    std::array<void*, 64> m_free{};  // freed blocks by size class, each holding the next
    std::thread m_filling;  // faults in the pages of the newest chunk
    Chunk takeChunk(std::size_t size);
};

// Rows of a sheet take their memory from the sheet's arena; a row made without one, or copied,
// takes ordinary memory.
template <class T>
class ArenaAllocator {
public:
    using value_type = T;
    using propagate_on_container_copy_assignment = std::true_type;
    using propagate_on_container_move_assignment = std::true_type;
    using propagate_on_container_swap = std::true_type;

    ArenaAllocator() noexcept = default;
    explicit ArenaAllocator(std::shared_ptr<CellArena> arena) noexcept : m_arena(std::move(arena)) {}
    template <class U>
    ArenaAllocator(const ArenaAllocator<U>& other) noexcept : m_arena(other.arena()) {}

    T* allocate(std::size_t n) {
        if (n > std::size_t(-1) / sizeof(T)) throw std::bad_alloc();
        return static_cast<T*>(m_arena ? m_arena->allocate(n * sizeof(T)) : ::operator new(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept {
        if (m_arena) m_arena->deallocate(p, n * sizeof(T));
        else ::operator delete(p);
    }
    ArenaAllocator select_on_container_copy_construction() const noexcept { return {}; }
    const std::shared_ptr<CellArena>& arena() const noexcept { return m_arena; }
    template <class U>
    bool operator==(const ArenaAllocator<U>& other) const noexcept {
        return m_arena == other.arena();
    }

private:
    std::shared_ptr<CellArena> m_arena;
};

// One row's cells, sorted by column.
using CellRow = std::vector<Cell, ArenaAllocator<Cell>>;
// A sheet's rows by number. Their entries take memory from the sheet's arena too: a tall sheet has
// a million of them, and taken one by one from the heap of a reading thread, which gives its memory
// back as soon as it is freed, they cost that thread's faults again at every reading.
using RowMap = std::map<int, CellRow, std::less<int>, ArenaAllocator<std::pair<const int, CellRow>>>;

struct ColumnInfo {
    double width = -1;      // characters; -1 keeps the default
    std::uint32_t style = 0;
    bool autoFit = false;
};

struct ChartSeries {
    int xr1 = 0, xc1 = 0, xr2 = 0, xc2 = 0;
    int yr1 = 0, yc1 = 0, yr2 = 0, yc2 = 0;
    int lineStyle = -1;  // -1: default
    bool trend = false, trendEquation = false, trendRSquared = false;
    double trendForward = 0, trendBackward = 0;
};

struct ChartLine {
    bool set = false;
    int style = 1;
    double weight = 0.75;
    bool hasColor = false;
    std::uint32_t color = 0;
};

struct ChartFill {
    bool set = false;
    int kind = 1;
    std::uint32_t color = 0xFFFFFF;
};

struct ChartAxis {
    std::string fontName;
    double fontSize = 0;
    bool hasMin = false, hasMax = false;
    double min = 0, max = 0;
    std::string numberFormat;
    bool gridlines = false;
    bool gridlinesSet = false;
};

struct Chart {
    int kind = 11;
    int top = 1, left = 1, bottom = 16, right = 8;
    std::vector<ChartSeries> series;
    std::array<ChartAxis, 2> axes;
    std::string fontName;
    double fontSize = 0;
    ChartLine areaBorder, plotBorder;
    ChartFill areaFill, plotFill;
    bool legend = true;
};

struct Merge {
    int r1, c1, r2, c2;
};

// A rectangle of equal cells that a file gives once with a repeat count; kept whole, so that a
// small file cannot make millions of cells. The cell's `col` is unused. A sheet keeps its blocks in
// row order: those of one repeated row share their rows and come together.
struct Block {
    int r1, c1, r2, c2;
    Cell cell;
};

class Sheet {
public:
    std::string name;
    bool hidden = false;  // the file hides the sheet from its tabs
    std::shared_ptr<CellArena> arena = std::make_shared<CellArena>();
    // By row number; only rows that hold cells, so that a cell far down costs no more than one
    // near the top. Each row is sorted by column; rows made by newRow take memory from `arena`.
    RowMap rows{RowMap::allocator_type(arena)};
    std::vector<std::string, ArenaAllocator<std::string>> strings{ArenaAllocator<std::string>(arena)};
    std::map<int, ColumnInfo> columns;
    std::map<int, double> rowHeights;
    std::vector<Merge> merges;
    std::vector<Block> blocks;  // under the cells of `rows`: a cell with content there hides them
    std::vector<Chart> charts;
    double defaultRowHeight = 0;  // 0: the default
    bool gridlines = true;

    // The row a lookup found last, to start the next from: cells are mostly written and read row
    // after row. Valid while no row is erased.
    struct RowHint {
        int row = 0;
        CellRow* cells = nullptr;
    };

    // Null when the cell holds nothing.
    const Cell* find(int row, int col) const;
    const Cell* find(int row, int col, RowHint& hint) const;
    // The cell of `rows` at (row, col), empty ones included; null when there is none.
    const Cell* stored(int row, int col) const;
    // Calls f(cell) for every stored cell, those of blocks once each.
    template <class F>
    void forEachCell(F&& f) {
        for (auto& [r, row] : rows)
            for (Cell& c : row) f(c);
        for (Block& b : blocks) f(b.cell);
    }
    // Makes the blocks' cells ordinary ones (for writing a file, which has no repeats).
    void expandBlocks();
    // The cell, created empty when missing.
    Cell& at(int row, int col);
    Cell& at(int row, int col, RowHint& hint);
    // A new empty row `number` placed at `hint` (as for std::map::emplace_hint), its memory from the
    // arena, with room for `room` cells.
    RowMap::iterator newRow(RowMap::iterator hint, int number, std::size_t room);
    // Keeps a text of the sheet, cut to the longest text a cell holds (kMaxTextChars); its index.
    // The indexes of the texts it cut are kept in `cutStrings`, for telling the cells that show them.
    std::uint32_t addString(std::string_view s);
    std::vector<std::uint32_t> cutStrings;
    const std::string& str(std::uint32_t i) const { return strings[i]; }
    // The texts of a workbook's shared table that a sheet's cells show, each kept once in the sheet
    // however many cells show it; for the reading of one sheet.
    class SharedTexts {
    public:
        explicit SharedTexts(Sheet& sheet) : m_sheet(sheet) {}
        // The sheet's index of text `k` of `table`.
        std::uint32_t index(std::uint32_t k, const std::vector<std::string>& table) {
            auto [it, fresh] = m_kept.try_emplace(k, 0);
            if (fresh) it->second = m_sheet.addString(table[k]);
            return it->second;
        }

    private:
        Sheet& m_sheet;
        std::unordered_map<std::uint32_t, std::uint32_t> m_kept;
    };

    // Used range; all 0 for an empty sheet.
    void usedRange(int& r1, int& c1, int& r2, int& c2) const;
};

// A cell whose text was longer than a cell holds, and was cut to it; all 1-based.
struct CutText {
    int sheet, row, col;
};

class Book {
public:
    Book();
    std::vector<std::unique_ptr<Sheet>> sheets;
    std::vector<StyleFormat> styles;  // styles[0] is the default
    std::uint32_t intern(const StyleFormat& f);

    Sheet* sheetByName(std::string_view name) const;  // compared without regard to ASCII case

    // The cells whose texts the reading cut, in sheet and row order: the first kMaxCutTexts of them,
    // and how many there are in all.
    static constexpr std::size_t kMaxCutTexts = 20;
    std::vector<CutText> cutTexts;
    std::uint64_t cutTextCount = 0;
    // Finds them, from the sheets' cut strings (after a reading).
    void findCutTexts();

private:
    std::unordered_map<std::size_t, std::vector<std::uint32_t>> m_styleIndex;
};

// The sheet (from 0) that a reference read on sheet `own` names: `own` when it names none, -1 when
// the book has no sheet of that name (compared without regard to ASCII case); never another sheet.
int referencedSheet(const Book& book, const Reference& ref, int own);

// What a reading changed of what the file holds, in Portuguese, naming the sheets and cells (texts
// cut to the longest a cell holds); empty when nothing.
std::string readingNotice(const Book& book);

// A file that cannot be opened, read or created.
class FileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The workbook is saved under a password; the message says which kind of workbook.
class PasswordError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The reader program failed for a reason of its own, not of the workbook's: it could not be
// started, the system ended it, it ended with an error code.
class ReaderError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The whole content of the file at path. Throws FileError.
std::string readFileBytes(const std::string& path);

// Read a workbook (in a child process: see Isolation.h). Throws std::runtime_error with a clear
// message when the bytes are not a workbook of a known type or cannot be read.
std::unique_ptr<Book> readWorkbook(const std::string& bytes);
// The file is opened and read by the reader, never here. Throws FileError when it cannot be read.
std::unique_ptr<Book> readWorkbookFile(const std::string& path);
// The reader's opening of a workbook file: a descriptor of it, or FileError (a folder, a pipe, a
// file that cannot be opened), or std::runtime_error when its first bytes are no workbook's.
int openWorkbookFile(const std::string& path);
// The parsing itself, in the calling process; only the reader program runs it on outside files.
std::unique_ptr<Book> parseWorkbook(std::string_view bytes);

std::unique_ptr<Book> readOrcus(std::string_view bytes, bool ods);  // .xlsx / .ods
std::unique_ptr<Book> readXls(const std::string& bytes);              // .xls (BIFF)

// After reading: numbers whose format shows a date become dates, counted from 1900 when the file
// counts from 1904, and numbers whose format shows truth values become booleans; so do the results
// of formulas, which keep their kind.
void markFormattedNumbers(Book& book, bool date1904);

// Writes the workbook as .xlsx at path; with `into`, the package goes there, path serving the library
// as its scratch file. Throws std::runtime_error on failure.
void writeXlsx(const Book& book, const std::string& path, std::string* into = nullptr);

}  // namespace xls
