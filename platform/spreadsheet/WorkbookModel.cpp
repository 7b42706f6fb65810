#include "WorkbookModel.h"

#include "Isolation.h"
#include "Notation.h"
#include "Package.h"

#include "platform/memory/LargeBlocks.h"
#include "platform/threads/Threads.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <bit>
#include <utility>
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

// Sheet names are compared without regard to ASCII case.
char foldCase(char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : c; }

bool iequal(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (foldCase(a[i]) != foldCase(b[i])) return false;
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

namespace {

const Cell* inRow(const CellRow& r, int col) {
    auto it = std::lower_bound(r.begin(), r.end(), col, [](const Cell& c, int k) { return c.col < k; });
    return it != r.end() && it->col == col ? &*it : nullptr;
}

}  // namespace

const Cell* Sheet::stored(int row, int col) const {
    auto found = rows.find(row);
    return found == rows.end() ? nullptr : inRow(found->second, col);
}

const Cell* Sheet::find(int row, int col) const {
    RowHint hint;
    return find(row, col, hint);
}

const Cell* Sheet::find(int row, int col, RowHint& hint) const {
    const Cell* c = nullptr;
    if (hint.cells && hint.row == row) {
        c = inRow(*hint.cells, col);
    } else if (auto found = rows.find(row); found != rows.end()) {
        // Only rows that exist are remembered: another writer of the sheet may add the row later.
        hint = {row, const_cast<CellRow*>(&found->second)};
        c = inRow(found->second, col);
    }
    if (c && c->kind != Kind::Empty) return c;
    if (blocks.empty()) return nullptr;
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
    RowHint hint;
    return at(row, col, hint);
}

RowMap::iterator Sheet::newRow(RowMap::iterator hint, int number, std::size_t room) {
    auto it = rows.emplace_hint(hint, number, CellRow(ArenaAllocator<Cell>(arena)));
    it->second.reserve(room);
    return it;
}

Cell& Sheet::at(int row, int col, RowHint& hint) {
    if (!hint.cells || hint.row != row) {
        auto found = rows.lower_bound(row);
        if (found == rows.end() || found->first != row) {
            // Rows tend to be as long as the one before: room for as many cells at once.
            found = newRow(found, row, found != rows.begin() ? std::prev(found)->second.size() : 0);
        }
        hint = {row, &found->second};
    }
    auto& r = *hint.cells;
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
    const std::string_view held = heldText(s);
    strings.emplace_back(held);
    const auto index = std::uint32_t(strings.size() - 1);
    if (held.size() < s.size()) cutStrings.push_back(index);
    return index;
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
    // Each row is sorted by column: only its first and last cells with content count, found from
    // its two ends, so that a sheet of full rows costs its rows, not its cells.
    for (const auto& [r, row] : rows) {
        auto first = std::find_if(row.begin(), row.end(), [](const Cell& c) { return c.kind != Kind::Empty; });
        if (first == row.end()) continue;
        auto last = std::find_if(row.rbegin(), row.rend(), [](const Cell& c) { return c.kind != Kind::Empty; });
        take(r, first->col, r, last->col);
    }
    for (const Block& b : blocks) take(b.r1, b.c1, b.r2, b.c2);
}

namespace {

using mem::kLargePage;
constexpr std::size_t kFirstChunk = std::size_t(64) << 10;  // a small sheet never needs more
constexpr std::size_t kLargestChunk = std::size_t(32) << 20;
constexpr std::size_t kLargestBlock = std::size_t(1) << 20;  // larger blocks get a mapping of their own

// The size class of a block of `bytes` (four sizes per doubling, at least 64 bytes) and its size.
std::size_t sizeClass(std::size_t bytes, std::size_t& size) {
    if (bytes <= 64) {
        size = 64;
        return 0;
    }
    const int k = int(std::bit_width(bytes - 1)) - 1;  // 2^k < bytes <= 2^(k+1)
    const std::size_t step = std::size_t(1) << (k - 2);
    const std::size_t q = (bytes + step - 1) / step;  // 5..8
    size = q * step;
    return 1 + std::size_t(k - 6) * 4 + (q - 5);
}

}  // namespace

CellArena::~CellArena() {
    if (m_filling.joinable()) m_filling.join();
    for (const Chunk& c : m_chunks) {
        if (c.mapped) mem::giveLarge(c.base, c.size);
        else ::operator delete(c.base);
    }
}

namespace {

std::atomic<bool> g_populateRefused{false};  // set by tests

// Faults in the pages of [p, p + n) as a write would, without writing: the cells that other threads
// write there meanwhile stay as they are. False where the kernel cannot (before 5.14) or will not.
bool populate(char* p, std::size_t n) {
    if (g_populateRefused.load(std::memory_order_relaxed)) return false;
    return madvise(p, n, MADV_POPULATE_WRITE) == 0;
}

}  // namespace

void CellArena::refusePopulate(bool refused) { g_populateRefused.store(refused, std::memory_order_relaxed); }

CellArena::Chunk CellArena::takeChunk(std::size_t size) {
    if (size < kLargePage) return {static_cast<char*>(::operator new(size)), size, false};
    if (m_filling.joinable()) m_filling.join();
    Chunk c{nullptr, 0, true};
    c.base = mem::takeLarge(size, false, c.size);
    if (!c.base) throw std::bad_alloc();
    // The chunk's pages are faulted in on a thread of their own, ahead of the cells that reach
    // them, instead of one by one as they are reached: from an eighth in (the first cells fault
    // in their own pages meanwhile), then the start. Where the kernel cannot do that, the pages are
    // left to fault in as the cells reach them: the thread never touches the memory itself, which
    // the cells are being written into.
    // Without a thread the pages are faulted in as they are reached.
    thr::tryStart(m_filling, [p = c.base, n = c.size] {
        const std::size_t skip = (n / 8) & ~(kLargePage - 1);
        for (auto [from, to] : {std::pair{skip, n}, std::pair{std::size_t(0), skip}})
            if (to > from && !populate(p + from, to - from)) return;
    });
    return c;
}

void CellArena::expect(std::size_t bytes) {
    bytes = std::min((bytes + kLargePage - 1) & ~(kLargePage - 1), std::size_t(256) << 20);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (bytes < 2 * kLargePage || !m_chunks.empty()) return;
    m_chunks.reserve(1);
    m_chunks.push_back(takeChunk(bytes));
    m_next = m_chunks.back().base;
    m_end = m_next + m_chunks.back().size;
}

void* CellArena::allocate(std::size_t bytes) {
    if (bytes > kLargestBlock) {
        const std::size_t size = (bytes + kLargePage - 1) & ~(kLargePage - 1);
        std::size_t got = 0;
        char* p = mem::takeLarge(size, true, got);
        if (!p) throw std::bad_alloc();
        return p;
    }
    std::size_t size = 0;
    const std::size_t k = sizeClass(bytes, size);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (void* p = m_free[k]) {
        m_free[k] = *static_cast<void**>(p);
        return p;
    }
    if (std::size_t(m_end - m_next) < size) {
        // Each chunk twice the one before, so a sheet takes few of them whatever its size; never
        // smaller than the block (a sheet's first row may be wider than the first chunk).
        const std::size_t chunk = std::max(size, m_chunks.empty() ? kFirstChunk
                                                 : m_chunks.size() == 1 ? kLargePage
                                                                        : std::min(m_chunks.back().size * 2, kLargestChunk));
        m_chunks.reserve(m_chunks.size() + 1);
        const Chunk c = takeChunk(chunk);
        m_chunks.push_back(c);
        m_next = c.base;
        m_end = c.base + c.size;
    }
    void* p = m_next;
    m_next += size;
    return p;
}

void CellArena::deallocate(void* p, std::size_t bytes) noexcept {
    if (!p) return;
    if (bytes > kLargestBlock) {
        mem::giveLarge(static_cast<char*>(p), (bytes + kLargePage - 1) & ~(kLargePage - 1));
        return;
    }
    std::size_t size = 0;
    const std::size_t k = sizeClass(bytes, size);
    std::lock_guard<std::mutex> lock(m_mutex);
    *static_cast<void**>(p) = m_free[k];
    m_free[k] = p;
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

void Book::findCutTexts() {
    cutTexts.clear();
    cutTextCount = 0;
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        Sheet& s = *sheets[i];
        if (s.cutStrings.empty()) continue;
        std::vector<bool> cut(s.strings.size());
        for (std::uint32_t k : s.cutStrings)
            if (k < cut.size()) cut[k] = true;
        // Whether the text a cell shows, its own or its formula's result, was cut.
        auto showsCut = [&](const Cell& c) {
            const bool formula = c.kind == Kind::Formula;
            const Kind shown = formula ? c.result : c.kind;
            const std::uint32_t text = formula ? c.resultText : c.text;
            return (shown == Kind::Text || shown == Kind::Error) && text < cut.size() && cut[text];
        };
        auto note = [&](int row, int col, std::uint64_t cells) {
            if (cutTexts.size() < kMaxCutTexts) cutTexts.push_back({int(i) + 1, row, col});
            cutTextCount += cells;
        };
        for (const auto& [r, row] : s.rows)
            for (const Cell& c : row)
                if (showsCut(c)) note(r, c.col, 1);
        for (const Block& b : s.blocks)
            if (showsCut(b.cell)) note(b.r1, b.c1, std::uint64_t(b.r2 - b.r1 + 1) * std::uint64_t(b.c2 - b.c1 + 1));
    }
}

int referencedSheet(const Book& book, const Reference& ref, int own) {
    if (ref.sheet.empty()) return own;
    for (std::size_t i = 0; i < book.sheets.size(); ++i)
        if (iequal(book.sheets[i]->name, ref.sheet)) return int(i);
    return -1;
}

std::string readingNotice(const Book& book) {
    if (book.cutTextCount == 0 || book.cutTexts.empty()) return {};
    auto where = [&](const CutText& t) {
        // A sheet's name may be thousands of characters long in an .ods: the notice names it by
        // its start, whole characters kept.
        std::string sheet = book.sheets[std::size_t(t.sheet - 1)]->name;
        if (sheet.size() > 40) {
            std::size_t cut = 37;
            while (cut > 0 && (static_cast<unsigned char>(sheet[cut]) & 0xC0) == 0x80) --cut;
            sheet = sheet.substr(0, cut) + "...";
        }
        return columnLetters(t.col) + std::to_string(t.row) + " da planilha \"" + sheet + "\"";
    };
    const std::string limit = "32.767 caracteres, o máximo de uma célula";
    if (book.cutTextCount == 1)
        return "o texto da célula " + where(book.cutTexts.front()) + " passa de " + limit + ", e foi cortado nesse limite";
    std::string cells;
    for (std::size_t i = 0; i < book.cutTexts.size(); ++i) {
        if (i) cells += i + 1 == book.cutTexts.size() && book.cutTextCount == book.cutTexts.size() ? " e " : ", ";
        cells += where(book.cutTexts[i]);
    }
    if (book.cutTextCount > book.cutTexts.size())
        cells += " e mais " + std::to_string(book.cutTextCount - book.cutTexts.size());
    return "os textos de " + std::to_string(book.cutTextCount) + " células passam de " + limit +
           ", e foram cortados nesse limite: " + cells;
}

namespace {

bool isXls(std::string_view bytes) {
    return bytes.size() >= 8 && std::memcmp(bytes.data(), "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) == 0;
}

bool isZip(std::string_view bytes) { return bytes.size() >= 4 && std::memcmp(bytes.data(), "PK\x03\x04", 4) == 0; }

constexpr std::string_view kOdsType = "application/vnd.oasis.opendocument.spreadsheet";

// An OpenDocument package stores its media type first and uncompressed; some programs put it
// elsewhere, or compress it, so the package's directory is asked when it is not there. A damaged
// package is left to the .xlsx reading, which says what is wrong with it.
bool isOds(std::string_view bytes) {
    if (bytes.size() > 38 + 46 && bytes.compare(30, 8, "mimetype") == 0 && bytes.find(kOdsType, 38) < 120) return true;
    try {
        ZipPackage package(bytes);
        const ZipPackage::Part* type = package.find("mimetype");
        if (type && type->size <= 256) return package.unpack(*type).starts_with(kOdsType);
        return !type && !package.find("[Content_Types].xml") && package.find("content.xml");
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

namespace {

// Sheets are known by name without regard to case: a workbook with two of one name is damaged,
// and reading it as it stands would show one sheet's cells under the other's name.
void checkSheetNames(const Book& book) {
    std::unordered_map<std::string, const std::string*> seen;
    for (const auto& sheet : book.sheets) {
        std::string key = sheet->name;
        for (char& c : key) c = foldCase(c);
        auto [it, fresh] = seen.emplace(std::move(key), &sheet->name);
        if (!fresh)
            throw std::runtime_error("a pasta de trabalho está danificada: duas de suas planilhas se chamam \"" +
                                     *it->second + "\" e \"" + sheet->name + "\"");
    }
}

}  // namespace

std::unique_ptr<Book> parseWorkbook(std::string_view bytes) {
    std::unique_ptr<Book> book;
    if (isXls(bytes)) {
        book = readXls(std::string(bytes));
    } else if (isZip(bytes)) {
        book = readOrcus(bytes, isOds(bytes));
    }
    if (book) {
        checkSheetNames(*book);
        book->findCutTexts();
        return book;
    }
    if (bytes.empty()) throw std::runtime_error("o arquivo está vazio");
    throw std::runtime_error("o arquivo não é uma pasta de trabalho (.xlsx, .ods ou .xls)");
}

std::unique_ptr<Book> readWorkbook(const std::string& bytes) {
    if (!isXls(bytes) && !isZip(bytes)) return parseWorkbook(bytes);  // only says why it is no workbook
    return readIsolated(bytes);
}

std::string readFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) throw FileError("não foi possível abrir " + path);
    auto size = in.tellg();
    if (size < 0) throw FileError("não foi possível ler " + path);
    std::string bytes(std::size_t(size), '\0');
    in.seekg(0);
    if (!in.read(bytes.data(), std::streamsize(bytes.size()))) throw FileError("não foi possível ler " + path);
    return bytes;
}

int openWorkbookFile(const std::string& path) {
    // Only a plain file is opened: a named pipe (or a device) with nobody at its other end would
    // hold the reading until someone came. The opening itself waits as it must, for a file another
    // program holds a lease on (a share still writing it).
    const auto refuse = [&path](const struct stat& st) {
        if (S_ISDIR(st.st_mode)) throw FileError(path + " é uma pasta, não um arquivo");
        if (!S_ISREG(st.st_mode)) throw FileError(path + " não é um arquivo comum (é um canal ou um dispositivo)");
    };
    struct stat st{};
    if (::stat(path.c_str(), &st) == 0) refuse(st);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // Why, in the user's words: what they can mend differs for each.
        const int e = errno;
        const char* why = e == ENOENT         ? "o arquivo não existe"
                          : e == EACCES || e == EPERM ? "não há permissão para lê-lo"
                          : e == ELOOP        ? "os atalhos do caminho formam um laço"
                          : e == ENAMETOOLONG ? "o caminho é longo demais"
                          : e == ENOTDIR      ? "uma parte do caminho não é uma pasta"
                          : e == EMFILE || e == ENFILE ? "o sistema não permite abrir mais arquivos"
                                                       : nullptr;
        throw FileError("não foi possível abrir " + path + ": " + (why ? std::string(why) : std::strerror(e)));
    }
    try {
        if (fstat(fd, &st) != 0) throw FileError("não foi possível ler " + path);
        refuse(st);
        // The first bytes tell a workbook; they alone say why anything else is none, however large.
        std::string head(8, '\0');
        const ssize_t n = ::pread(fd, head.data(), head.size(), 0);
        if (n < 0) throw FileError("não foi possível ler " + path);
        head.resize(std::size_t(n));
        if (!isXls(head) && !isZip(head)) parseWorkbook(head);
    } catch (...) {
        ::close(fd);
        throw;
    }
    return fd;
}

std::unique_ptr<Book> readWorkbookFile(const std::string& path) {
    // Even the opening is the reader's: it may wait (a lease, a share), and a wait of the reader's
    // ends with the job's stop, where one of this thread's would not.
    return readIsolatedPath(path);
}

}  // namespace xls
