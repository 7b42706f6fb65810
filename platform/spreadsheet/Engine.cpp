// The engine objects behind the public interface, and the library's export "Start".
#include "Notation.h"
#include "Spreadsheet.h"
#include "WorkbookModel.h"
#include "platform/files/Links.h"
#include "platform/files/Reason.h"
#include "platform/files/Replace.h"
#include "platform/threads/LoadedTls.h"
#include "platform/threads/Stop.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>

namespace fs = std::filesystem;
using S = SpreadsheetStatus;

namespace xls {

namespace {

// Counted in characters, not bytes: TryPutText measures a UTF-8 text against it with textLength.
constexpr std::size_t kMaxText = kMaxTextChars;
// The cells that repeated values of a read workbook may fill when it is written: a whole sheet of
// the legacy format, 65 536 rows by 256 columns.
constexpr std::uint64_t kMaxRepeatedCells = std::uint64_t(65536) * 256;

// The reason of the calling thread's last failure, whichever object failed. Its alignment is the
// library's whole thread-local block's (see LoadedTls.h).
inline std::string& threadError() noexcept
{
    // Each thread makes its own string on its first use of it. The pointer LastError returns is
    // into this string, so the thread's next call that fails or succeeds through ok() may change
    // what it points to.
    alignas(kLoadedTlsAlign) static thread_local std::string error;
    return error;
}

// Reference counting, error reporting and exception handling shared by the engine's objects. An
// object deletes itself when its count reaches zero, so it must be made with new; the count starts
// at 1, and that first reference goes to the caller who receives the pointer.
template <class I>
class Ref : public I {
public:
    // Relaxed order is enough here: whoever adds a reference already holds one, so the count
    // cannot reach zero meanwhile.
    void AddRef() noexcept override { m_refs.fetch_add(1, std::memory_order_relaxed); }
    void Release() noexcept override {
        // fetch_sub gives the count before the subtraction, so 1 means this was the last
        // reference. The acquire and release order makes what other threads did before dropping
        // their references visible to the destructor.
        if (m_refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
    }
    // The reason of the calling thread's last failure: one engine opens workbooks on several
    // threads at once, and each reads the reason of its own call.
    const char* LastError() const noexcept override { return threadError().c_str(); }

protected:
    // Copying the message may itself run out of memory; that exception is swallowed, as nothing
    // may leave a noexcept call, and the status still reaches the caller.
    S fail(S s, const std::string& message) const noexcept {
        try { threadError() = message; } catch (...) {}
        return s;
    }
    // Clears the reason as well, so that LastError after a success does not repeat the failure of
    // an earlier call on this thread.
    S ok() const noexcept {
        threadError().clear();
        return S::Ok;
    }
    // Runs an operation, turning any exception into a status: nothing may leave the library.
    template <class F>
    S guard(F&& f) const noexcept {
        // The first handler that matches wins, so the particular exceptions stand before
        // std::exception. A status that the operation returns itself, from ok() or fail(), passes
        // through unchanged.
        try {
            return f();
        } catch (const FileError& e) {
            return fail(S::FileError, e.what());
        } catch (const std::bad_alloc&) {
            return fail(S::InternalError, "out of memory");
        } catch (const std::exception& e) {
            return fail(S::InternalError, e.what());
        } catch (...) {
            return fail(S::InternalError, "unexpected failure");
        }
    }

private:
    std::atomic<int> m_refs{1};
};


// Gives the extension with its dot, "Book.XLS" as ".xls", and an empty text when there is none.
std::string lowerExtension(const std::string& path) {
    std::string ext = fs::path(path).extension().string();
    // The cast matters for bytes above 127: tolower is undefined for a negative char.
    for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

bool sameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    // When both exist, the files themselves are compared, so one reached through a symbolic or
    // hard link is recognised under two different names.
    if (fs::exists(a, ec) && fs::exists(b, ec)) return fs::equivalent(a, b, ec);
    // With one of them missing only names can be compared, after links in the existing part of
    // each path are followed: "/tmp/./x.xlsx" and "/tmp/x.xlsx" come out equal.
    return fs::weakly_canonical(a, ec) == fs::weakly_canonical(b, ec);
}

// Why no file could be made in `folder`, the system having said `err`: the folder itself is
// looked at, as a name that is a file and one that is missing both may come back as "not a
// directory" or "no such file".
std::string folderFault(const std::string& folder, int err) {
    struct stat st{};
    if (::stat(folder.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode) ? files::reasonOf(err) : "o nome é de um arquivo, não de uma pasta";
    // errno is now stat's own. A missing folder, or a file in the middle of its path, explains the
    // failure better than `err`; for any other failure of stat the first error is kept.
    return files::reasonOf(errno == ENOENT || errno == ENOTDIR ? errno : err);
}

// Creates an empty private file in the folder of `path` (a scratch file, never put in place of
// another); returns its path.
std::string scratchFile(const std::string& path) {
    // mkostemp writes the name it chose over the six X's in this buffer, which is why the template
    // is a modifiable string and is also what gets returned.
    std::string tmpl = path + ".XXXXXX";
    // The file is created and opened in one step, so no other process can take the name in
    // between; O_CLOEXEC keeps the descriptor out of programs started meanwhile.
    const int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
    if (fd < 0) {
        // Saved at once, as the path and string work below may change errno.
        const int err = errno;
        const std::string folder = fs::path(path).parent_path().string();
        throw FileError("não foi possível criar um arquivo temporário em \"" + folder + "\": " + folderFault(folder, err));
    }
    ::close(fd);
    // The file exists, empty and closed; removing it is up to the caller.
    return tmpl;
}

// Writes `book` where `path` points (its links followed): into a private file beside it, on disk,
// then put in place of the old file, so that a crash leaves one or the other whole. `keep` is asked
// once the new file is in place (before, where the old one cannot be kept under a second name):
// when it answers false the old file is put back, or the new one removed.
S writeFileInPlace(const Book& book, const std::string& path, const std::function<bool()>& keep, std::string& error) {
    // The callback can answer only with an error number, so the writer's message and the lack of
    // memory come out through these two variables.
    std::string written;
    bool outOfMemory = false;
    const int e = files::writeFile(
        path,
        [&](int, const std::string& tmp) {
            // Exceptions are turned into error numbers here rather than let through
            // files::writeFile, which takes its answer as a number.
            try {
                writeXlsx(book, tmp);
                return 0;
            } catch (const std::bad_alloc&) {
                outOfMemory = true;
                return ENOMEM;
            } catch (const std::exception& x) {
                // The writer's own words name the private file; the disk's reason names the target.
                const int cause = errno;
                // These causes concern the disk or the rights on it. Returning them leaves
                // `written` empty, so the message below names the target and gives the system's
                // reason.
                if (cause == ENOSPC || cause == EDQUOT || cause == EIO || cause == EFBIG || cause == EROFS ||
                    cause == EACCES || cause == EPERM)
                    return cause;
                // For any other cause the writer's words are kept and EIO serves only as a nonzero
                // answer; the text in `written` is what gets reported.
                written = x.what();
                return EIO;
            }
        },
        keep);
    if (e == 0) return S::Ok;
    // Looked at first, because a lack of memory is reported as an internal error and not as a
    // fault of the file.
    if (outOfMemory) {
        error = "out of memory";
        return S::InternalError;
    }
    if (e == ECANCELED)
        error = "cancelled";
    else if (!written.empty())
        error = written;
    else
        error = "não foi possível gravar " + path + ": " + files::reasonOf(e);
    return S::FileError;
}

bool validSheetName(std::string_view name) {
    // The empty test must come first: front() and back() are undefined on an empty view.
    if (name.empty() || name.front() == '\'' || name.back() == '\'') return false;
    std::size_t chars = 0;
    for (unsigned char c : name) {
        if (c == '[' || c == ']' || c == ':' || c == '*' || c == '?' || c == '/' || c == '\\') return false;
        // Counts characters of UTF-8 by skipping the continuation bytes, those of the form
        // 10xxxxxx: "ação" has 6 bytes but counts 4.
        chars += (c & 0xC0) != 0x80;
    }
    return chars <= 31;
}

// Rows and columns count from 1, both limits included.
bool validCell(int row, int col) { return row >= 1 && row <= kMaxRows && col >= 1 && col <= kMaxCols; }

std::string cellName(int row, int col) { return "(" + std::to_string(row) + ", " + std::to_string(col) + ")"; }

class WorkbookImpl;
class WorksheetImpl;

// A format being put together. The setters change only `fmt`; cells get it once TryApply makes it
// the workbook's current style, and columns when it is passed to their TrySetStyle. It holds a
// reference to the workbook, so it may outlive the caller's own.
class StyleImpl final : public Ref<ISpreadsheetStyle> {
public:
    StyleImpl(WorkbookImpl* wb);
    ~StyleImpl() override;
    StyleFormat fmt;

    S TryGetFont(ISpreadsheetFont** font) noexcept override;
    // A null text clears the format. The assignment may allocate, hence the guard, which the
    // setters of plain numbers do without.
    S TrySetNumberFormat(const char* f) noexcept override {
        return guard([&] { fmt.numberFormat = f ? f : ""; return ok(); });
    }
    S TrySetHorizontalAlignment(int code) noexcept override {
        if (code < 0 || code > 5) return fail(S::InvalidArgument, "unknown horizontal alignment " + std::to_string(code));
        fmt.hAlign = code;
        return ok();
    }
    S TrySetVerticalAlignment(int code) noexcept override {
        if (code < 0 || code > 3) return fail(S::InvalidArgument, "unknown vertical alignment " + std::to_string(code));
        // Code 2 is kept as -1; 0, 1 and 3 are kept as they come.
        fmt.vAlign = code == 2 ? -1 : code;
        return ok();
    }
    S TrySetWrap(bool on) noexcept override { fmt.wrap = on; return ok(); }
    S TrySetBorder(int side, int style) noexcept override {
        // The side is also the index into the arrays of `fmt`, so it must be checked before the
        // write below.
        if (side < 0 || side > 3) return fail(S::InvalidArgument, "unknown border side");
        if (style < 0 || style > 6) return fail(S::InvalidArgument, "unknown border style");
        fmt.border[side] = style;
        return ok();
    }
    S TrySetBorderColor(int side, std::uint32_t rgb) noexcept override {
        if (side < 0 || side > 3) return fail(S::InvalidArgument, "unknown border side");
        // A flag of its own lets black, whose value is 0, be told from no colour chosen. The mask
        // below drops the top byte: 0xFF112233 becomes 0x112233.
        fmt.hasBorderColor[side] = true;
        fmt.borderColor[side] = rgb & 0xFFFFFF;
        return ok();
    }
    S TrySetPattern(int kind, std::uint32_t rgb) noexcept override {
        if (kind < 0 || kind > 1) return fail(S::InvalidArgument, "unknown fill pattern");
        fmt.pattern = kind;
        // Without a pattern the colour is stored as 0, whatever the caller passed.
        fmt.fillColor = kind ? rgb & 0xFFFFFF : 0;
        return ok();
    }
    // Options are accepted and have no effect.
    S TrySetOption(int) noexcept override { return ok(); }
    S TryApply() noexcept override;

private:
    WorkbookImpl* m_wb;
};

// Has no data of its own: each setter writes into the style's `fmt`, so a change of font reaches
// cells only at the style's next TryApply. The font holds the style and the style the workbook, so
// they can be released in any order.
class FontImpl final : public Ref<ISpreadsheetFont> {
public:
    explicit FontImpl(StyleImpl* s) : m_style(s) {}  // holds the style while the font lives
    S TrySetName(const char* name) noexcept override {
        return guard([&] { m_style->fmt.fontName = name ? name : ""; return ok(); });
    }
    S TrySetSize(double p) noexcept override {
        // Written as a negated range so that NaN, for which every comparison is false, is refused
        // as well.
        if (!(p > 0 && p <= 409)) return fail(S::InvalidArgument, "font size out of range");
        m_style->fmt.fontSize = p;
        return ok();
    }
    S TrySetBold(bool on) noexcept override { m_style->fmt.bold = on; return ok(); }
    S TrySetItalic(bool on) noexcept override { m_style->fmt.italic = on; return ok(); }
    S TrySetUnderline(int k) noexcept override {
        if (k < 0 || k > 2) return fail(S::InvalidArgument, "unknown underline kind");
        m_style->fmt.underline = k;
        return ok();
    }
    S TrySetColor(std::uint32_t rgb) noexcept override {
        // Unlike a border colour, black counts here as no colour chosen: 0 leaves hasColor false.
        m_style->fmt.hasColor = (rgb & 0xFFFFFF) != 0;
        m_style->fmt.color = rgb & 0xFFFFFF;
        return ok();
    }
    S TrySetFamily(int code) noexcept override {
        if (code < 0 || code > 5) return fail(S::InvalidArgument, "unknown font family");
        m_style->fmt.family = code;
        return ok();
    }

private:
    SpreadsheetPtr<StyleImpl> m_style;
};

// What TryClose does with the workbook: nothing for ReadOnly, a file at the path for File, bytes
// to be fetched with TryCopyBytes for Memory.
enum class Target { ReadOnly, File, Memory };

// The workbook that sheets, styles and their parts refer back to. Changes gather in `book` and are
// written out only by TryClose; until then neither the target file nor the bytes exist in their
// new form.
class WorkbookImpl final : public Ref<ISpreadsheetWorkbook> {
public:
    // The notice is read from this->book, as the parameter of the same name has already been moved
    // from. That works because members are initialised in the order of their declaration, and
    // `book` is declared before m_notice.
    WorkbookImpl(std::unique_ptr<Book> book, Target target, std::string path)
        : book(std::move(book)), m_target(target), m_path(std::move(path)), m_notice(readingNotice(*this->book)) {}

    std::shared_ptr<Book> book; // shared with a writing given up by a stopped job, until it ends
    // Once set, cell writes and new sheets are refused with Closed; cell reads do not look at it
    // and go on working.
    bool closed = false;
    // False until the first TryApply and not reset afterwards. Both this and currentStyle belong
    // to the workbook, so a style applied through one sheet holds for writes to all of them.
    bool styleApplied = false;
    std::uint32_t currentStyle = 0;

    S TryAddWorksheet(const char* name, ISpreadsheetWorksheet** sheet) noexcept override;
    S TryGetWorksheet(int index, ISpreadsheetWorksheet** sheet) noexcept override;
    S TryGetWorksheetByName(const char* name, ISpreadsheetWorksheet** sheet) noexcept override;
    int WorksheetCount() const noexcept override { return int(book->sheets.size()); }
    const char* ReadingNotice() const noexcept override { return m_notice.c_str(); }
    S TrySetOption(int) noexcept override { return ok(); }
    S TryClose() noexcept override {
        // Closing again is a success and writes nothing more.
        if (closed) return ok();
        return guard([&] {
            if (m_target != Target::ReadOnly) {
                // The file format has no repeats: a value that a read file repeats is written cell by cell.
                std::uint64_t repeated = 0;
                // The cells are counted before any are made, so a file with enormous repeats is
                // refused without filling memory. The first factor is widened to 64 bits so that
                // the product is computed in them.
                for (const auto& sheet : book->sheets)
                    for (const Block& b : sheet->blocks) repeated += std::uint64_t(b.r2 - b.r1 + 1) * (b.c2 - b.c1 + 1);
                // The limit itself is allowed: one block of 65536 rows by 256 columns makes
                // 16777216 cells and passes, one cell more is refused.
                if (repeated > kMaxRepeatedCells)
                    return fail(S::NotSupported, "the workbook repeats values over more cells than can be written");
                // Has to come before the writing thread starts, as that thread only reads the
                // book.
                for (auto& sheet : book->sheets) sheet->expandBlocks();
            }
            if (m_target == Target::File) {
                // Written on a thread of its own: a share that stops answering holds that thread,
                // and a job stopped meanwhile gives it up, its file left as it was.
                struct Written {
                    S status = S::Ok;
                    std::string error;
                };
                // On the heap and shared, because the thread may go on after this call has
                // returned; it then leaves its result here for nobody to read, instead of on a
                // stack that is gone.
                const auto written = std::make_shared<Written>();
                // Everything is captured by value and `this` is not, so a writing that was given
                // up touches neither this object nor this call's variables. Its copy of the shared
                // pointer keeps the book alive until it ends.
                const bool ended = thr::waitAside([b = book, path = m_path, written](const std::function<bool()>& keep) {
                    written->status = writeFileInPlace(*b, path, keep, written->error);
                });
                // waitAside answers false when the wait was given up, and `written` may then still
                // be changing, so it is not looked at.
                if (!ended) {
                    // The book is still being read by that thread: nothing writes to it any more.
                    closed = true;
                    return fail(S::FileError, "a gravação de " + m_path + " foi cancelada");
                }
                // Returns with `closed` still false: after a failed writing the workbook can be
                // changed further and closed again.
                if (written->status != S::Ok) return fail(written->status, written->error);
            } else if (m_target == Target::Memory) {
                // An unset and an empty TMPDIR are treated alike, and /tmp is used.
                const char* dir = std::getenv("TMPDIR");
                // A FileError thrown here passes to the guard, which gives the FileError status
                // with its message.
                std::string tmp = scratchFile((fs::path(dir && *dir ? dir : "/tmp") / ".quoral-workbook").string());
                try {
                    // The package is made in memory: only the library's own parts go through the file.
                    std::string data;
                    writeXlsx(*book, tmp, &data);
                    // The scratch file is removed on both ways out, here and in the handler; from
                    // here on only `data` holds the package.
                    std::remove(tmp.c_str());
                    m_bytes = std::move(data);
                } catch (const std::exception& e) {
                    std::remove(tmp.c_str());
                    return fail(S::FileError, "o arquivo temporário \"" + tmp + "\" não pôde ser gravado ("
                                                  + e.what() + ")");
                }
            }
            // Reached only when nothing failed, and by a ReadOnly workbook without any writing.
            closed = true;
            return ok();
        });
    }
    std::size_t ByteSize() const noexcept override { return m_bytes.size(); }
    // The caller asks ByteSize for the size and then passes a buffer at least that large. Before
    // an in-memory workbook is closed, and for the other targets, there are no bytes: the size is
    // 0 and a copy into any non-null buffer succeeds without writing.
    S TryCopyBytes(void* dest, std::size_t capacity) const noexcept override {
        if (!dest || capacity < m_bytes.size()) return fail(S::InvalidArgument, "the buffer is too small");
        std::copy(m_bytes.begin(), m_bytes.end(), static_cast<unsigned char*>(dest));
        return ok();
    }

    // The style index a write gives to a cell; keeps the existing one before any Apply.
    std::uint32_t styleFor(const Sheet& s, const Cell* existing, int col) const {
        // An applied style wins over everything, including the style a cell already has.
        if (styleApplied) return currentStyle;
        if (existing) return existing->style;
        // A cell not there yet takes its column's style, so a style set with TrySetStyle reaches
        // cells written later; with no entry for the column it takes style 0.
        auto it = s.columns.find(col);
        return it != s.columns.end() ? it->second.style : 0;
    }

private:
    Target m_target;
    std::string m_path;
    std::string m_notice;  // what the reading changed of the file (see readingNotice)
    // Filled by TryClose for the Memory target only.
    std::string m_bytes;
};

// Defined here because AddRef and Release need the whole WorkbookImpl, which is only declared
// where StyleImpl stands.
StyleImpl::StyleImpl(WorkbookImpl* wb) : m_wb(wb) { m_wb->AddRef(); }
StyleImpl::~StyleImpl() { m_wb->Release(); }

S StyleImpl::TryGetFont(ISpreadsheetFont** font) noexcept {
    if (!font) return fail(S::InvalidArgument, "null pointer");
    return guard([&] {
        *font = new FontImpl(this);
        return ok();
    });
}

S StyleImpl::TryApply() noexcept {
    return guard([&] {
        // What is kept is the index of the format as it is now. Changing this style afterwards
        // does nothing to later writes until it is applied again.
        m_wb->currentStyle = m_wb->book->intern(fmt);
        m_wb->styleApplied = true;
        return ok();
    });
}

// Base of the objects that work on one sheet: keeps the workbook alive.
template <class I>
class SheetPart : public Ref<I> {
public:
    // The reference taken here is given back in the destructor, so `sheet`, which belongs to the
    // workbook's book, stays valid for as long as this object lives.
    SheetPart(WorkbookImpl* wb, Sheet* s) : wb(wb), sheet(s) { wb->AddRef(); }
    ~SheetPart() override { wb->Release(); }
    WorkbookImpl* wb;
    Sheet* sheet;
};

// The used range as it was when the object was made: cells written later do not change it. Nothing
// of the sheet is kept, so no reference to the workbook is needed.
class DimensionsImpl final : public Ref<ISpreadsheetDimensions> {
public:
    explicit DimensionsImpl(const Sheet& s) { s.usedRange(m_r1, m_c1, m_r2, m_c2); }
    int FirstRow() const noexcept override { return m_r1; }
    int LastRow() const noexcept override { return m_r2; }
    int FirstColumn() const noexcept override { return m_c1; }
    int LastColumn() const noexcept override { return m_c2; }

private:
    int m_r1, m_c1, m_r2, m_c2;
};

class ColumnsImpl final : public SheetPart<ISpreadsheetColumns> {
public:
    ColumnsImpl(WorkbookImpl* wb, Sheet* s, int c1, int c2) : SheetPart(wb, s), m_c1(c1), m_c2(c2) {}
    S TrySetWidth(double w) noexcept override {
        // Zero is a valid width; NaN fails the comparison and is refused.
        if (!(w >= 0 && w <= 255)) return fail(S::InvalidArgument, "column width out of range");
        return guard([&] {
            // Indexing makes an entry for each column that has none, so setting one property also
            // creates the others with their defaults.
            for (int c = m_c1; c <= m_c2; ++c) sheet->columns[c].width = w;
            return ok();
        });
    }
    S TrySetStyle(ISpreadsheetStyle* style) noexcept override {
        if (!style) return fail(S::InvalidArgument, "null style");
        return guard([&] {
            // The cast relies on styles being made only by TryCreateStyle. The format is interned
            // once, before the loop, so all the columns share one index; it is taken directly from
            // `fmt` and needs no TryApply.
            std::uint32_t idx = wb->book->intern(static_cast<StyleImpl*>(style)->fmt);
            for (int c = m_c1; c <= m_c2; ++c) sheet->columns[c].style = idx;
            return ok();
        });
    }
    S TrySetOption(int v) noexcept override {
        return guard([&] {
            // 1 turns automatic fitting on; any other value turns it off.
            for (int c = m_c1; c <= m_c2; ++c) sheet->columns[c].autoFit = v == 1;
            return ok();
        });
    }

private:
    int m_c1, m_c2;
};

class RowsImpl final : public SheetPart<ISpreadsheetRows> {
public:
    RowsImpl(WorkbookImpl* wb, Sheet* s, int r1, int r2) : SheetPart(wb, s), m_r1(r1), m_r2(r2) {}
    S TrySetHeight(double h) noexcept override {
        // Zero is allowed here, while TrySetDefaultRowHeight refuses it.
        if (!(h >= 0 && h <= 409)) return fail(S::InvalidArgument, "row height out of range");
        return guard([&] {
            // Each row of the range gets an entry of its own, so the cost grows with the number of
            // rows even where they hold no cells.
            for (int r = m_r1; r <= m_r2; ++r) sheet->rowHeights[r] = h;
            return ok();
        });
    }

private:
    int m_r1, m_r2;
};

class RangeImpl final : public SheetPart<ISpreadsheetRange> {
public:
    RangeImpl(WorkbookImpl* wb, Sheet* s, Rect r) : SheetPart(wb, s), m_r(r) {}
    S TryMerge() noexcept override {
        if (m_r.r1 == m_r.r2 && m_r.c1 == m_r.c2) return ok();  // a single cell has nothing to merge
        // Two ranges overlap when, in rows and in columns alike, each begins no later than the
        // other ends. With A1:B2 merged, B2:C3 is refused: rows 1 <= 3 and 2 <= 2, columns
        // likewise, so they share B2.
        for (const xls::Merge& m : sheet->merges)
            if (m.r1 <= m_r.r2 && m_r.r1 <= m.r2 && m.c1 <= m_r.c2 && m_r.c1 <= m.c2) {
                // Merging the very same range again succeeds without a second entry.
                if (m.r1 == m_r.r1 && m.c1 == m_r.c1 && m.r2 == m_r.r2 && m.c2 == m_r.c2) return ok();
                return fail(S::InvalidArgument, "the range overlaps a merged range");
            }
        return guard([&] {
            // Only the range is recorded; the contents of its cells are left alone.
            sheet->merges.push_back({m_r.r1, m_r.c1, m_r.r2, m_r.c2});
            return ok();
        });
    }

private:
    Rect m_r;
};

class ChartImpl final : public SheetPart<ISpreadsheetChart> {
public:
    ChartImpl(WorkbookImpl* wb, Sheet* s, std::size_t index) : SheetPart(wb, s), m_index(index) {}

    S TryAddSeries(const char* x, const char* y, int* index) noexcept override {
        // Both ranges are read before anything is added, so a bad one leaves the chart unchanged.
        // A null text is read as an empty one.
        auto rx = parseRange(x ? x : ""), ry = parseRange(y ? y : "");
        if (!rx || !ry) return fail(S::InvalidArgument, "bad series range");
        return guard([&] {
            ChartSeries s;
            s.xr1 = rx->r1; s.xc1 = rx->c1; s.xr2 = rx->r2; s.xc2 = rx->c2;
            s.yr1 = ry->r1; s.yc1 = ry->c1; s.yr2 = ry->r2; s.yc2 = ry->c2;
            chart().series.push_back(s);
            // The size after the addition is the new series' number counted from 1, which is what
            // TrySetSeriesLine and TrySetSeriesTrendLine expect.
            if (index) *index = int(chart().series.size());
            return ok();
        });
    }
    S TrySetAxisFont(int axis, const char* name, double points) noexcept override {
        if (axis < 0 || axis > 1) return fail(S::InvalidArgument, "unknown axis");
        return guard([&] {
            chart().axes[axis].fontName = name ? name : "";
            // A size of zero or less, or NaN, leaves the present size while the name is still
            // replaced.
            if (points > 0) chart().axes[axis].fontSize = points;
            return ok();
        });
    }
    S TrySetAxisBounds(int axis, double mn, double mx) noexcept override {
        if (axis < 0 || axis > 1) return fail(S::InvalidArgument, "unknown axis");
        // NaN and infinities are an error, whereas finite bounds in the wrong order are not: for
        // -10 the caller's 0.98 and 1.02 give -9.8 and -10.2, and the scale stays automatic. Equal
        // bounds do the same.
        if (!std::isfinite(mn) || !std::isfinite(mx)) return fail(S::InvalidArgument, "axis bounds not finite");
        ChartAxis& a = chart().axes[axis];
        // Bounds in the wrong order (0.98 and 1.02 times one negative value) leave the scale automatic.
        a.hasMin = a.hasMax = mn < mx;
        a.min = mn;
        a.max = mx;
        return ok();
    }
    S TrySetAxisNumberFormat(int axis, const char* f) noexcept override {
        if (axis < 0 || axis > 1) return fail(S::InvalidArgument, "unknown axis");
        return guard([&] { chart().axes[axis].numberFormat = f ? f : ""; return ok(); });
    }
    S TrySetAxisOption(int axis, int v) noexcept override {
        if (axis < 0 || axis > 1) return fail(S::InvalidArgument, "unknown axis");
        // Records that gridlines were decided on, so that turning them off differs from never
        // having set them.
        chart().axes[axis].gridlinesSet = true;
        chart().axes[axis].gridlines = v == 1;
        return ok();
    }
    S TrySetChartAreaFont(const char* name, double points) noexcept override {
        return guard([&] {
            chart().fontName = name ? name : "";
            if (points > 0) chart().fontSize = points;
            return ok();
        });
    }
    S TrySetChartAreaBorder(int style, double weight, std::uint32_t rgb) noexcept override {
        chart().areaBorder = line(style, weight, rgb);
        return ok();
    }
    S TrySetChartAreaFill(int kind, std::uint32_t rgb) noexcept override {
        // The leading true marks the fill as set, so choosing kind 0 is kept apart from leaving
        // the fill alone. Any kind other than 0 becomes 1.
        chart().areaFill = ChartFill{true, kind ? 1 : 0, rgb & 0xFFFFFF};
        return ok();
    }
    S TrySetPlotAreaBorder(int style, double weight, std::uint32_t rgb) noexcept override {
        chart().plotBorder = line(style, weight, rgb);
        return ok();
    }
    S TrySetPlotAreaFill(int kind, std::uint32_t rgb) noexcept override {
        chart().plotFill = ChartFill{true, kind ? 1 : 0, rgb & 0xFFFFFF};
        return ok();
    }
    S TrySetLegend(bool shown) noexcept override { chart().legend = shown; return ok(); }
    S TrySetSeriesLine(int series, int style) noexcept override {
        // Series count from 1. The test for values below 1 comes first, as a negative number
        // turned into size_t would be huge.
        if (series < 1 || std::size_t(series) > chart().series.size()) return fail(S::NotFound, "no such series");
        chart().series[series - 1].lineStyle = style ? 1 : 0;
        return ok();
    }
    S TrySetSeriesTrendLine(int series, bool eq, bool r2, double fwd, double bwd) noexcept override {
        if (series < 1 || std::size_t(series) > chart().series.size()) return fail(S::NotFound, "no such series");
        // The extensions must be finite and not negative; zero means the line is not extended on
        // that side.
        if (!std::isfinite(fwd) || !std::isfinite(bwd) || fwd < 0 || bwd < 0)
            return fail(S::InvalidArgument, "bad trend line extension");
        ChartSeries& s = chart().series[series - 1];
        // A second call replaces the settings of the series' trend line rather than adding
        // another.
        s.trend = true;
        s.trendEquation = eq;
        s.trendRSquared = r2;
        s.trendForward = fwd;
        s.trendBackward = bwd;
        return ok();
    }

private:
    // An index and not a pointer: creating another chart on the sheet may move the existing ones
    // in memory, but not their positions.
    std::size_t m_index;
    Chart& chart() { return sheet->charts[m_index]; }
    static ChartLine line(int style, double weight, std::uint32_t rgb) {
        ChartLine l;
        l.set = true;
        l.style = style ? 1 : 0;
        // A weight that is not finite or not positive becomes 0.75, and a larger one is capped at
        // 20: 0 gives 0.75, 1.5 stays, 25 gives 20.
        l.weight = std::isfinite(weight) && weight > 0 ? std::min(weight, 20.0) : 0.75;
        l.hasColor = true;
        l.color = rgb & 0xFFFFFF;
        return l;
    }
};

// Cells of one sheet, addressed from 1. Writes go through writable() and then cell(), which
// settles the style; reads go through readable(). Reading an absent or empty cell succeeds and
// leaves the caller's outputs untouched, so callers must give them a value beforehand.
class WorksheetImpl final : public SheetPart<ISpreadsheetWorksheet> {
public:
    using SheetPart::SheetPart;

    S TryPutText(int row, int col, const char* text, std::size_t length) noexcept override {
        if (S s = writable(row, col); s != S::Ok) return s;
        if (!text && length) return fail(S::InvalidArgument, "null text");
        // A UTF-8 character has at most 4 bytes, so a text of over 4 times the limit is refused by
        // its length alone, without counting. A shorter one is counted in characters.
        if (length > kMaxText * 4 || textLength(std::string_view(text ? text : "", length)) > kMaxText)
            return fail(S::InvalidArgument, "text longer than 32767 characters at " + cellName(row, col));
        return guard([&] {
            Cell& c = cell(row, col);
            c.kind = Kind::Text;
            // The cell keeps only the handle that addString returns; the characters are stored
            // with the sheet.
            c.text = sheet->addString(std::string_view(text ? text : "", length));
            return ok();
        });
    }
    // A double holds every 32-bit integer exactly, so integers and reals share one kind and
    // TryGetCellKind tells them apart by value.
    S TryPutInteger(int row, int col, std::int32_t v) noexcept override { return putNumber(row, col, v, Kind::Number); }
    S TryPutReal(int row, int col, double v) noexcept override { return putNumber(row, col, v, Kind::Number); }
    S TryPutFormula(int row, int col, const char* formula) noexcept override {
        if (S s = writable(row, col); s != S::Ok) return s;
        if (!formula || !*formula) return fail(S::InvalidArgument, "empty formula");
        return guard([&] {
            // Converted before cell() is called, so a formula that makes the conversion throw
            // leaves the cell as it was.
            std::string a1 = formulaToA1(formula, row, col);
            Cell& c = cell(row, col);
            c.kind = Kind::Formula;
            // Drops any result of an earlier formula. With none, TryGetCellKind reports
            // CellFormula and the readers of text and numbers find nothing.
            c.result = Kind::Empty;
            c.number = 0;
            c.text = sheet->addString(a1);
            return ok();
        });
    }
    S TryPutDate(int row, int col, const char* text) noexcept override {
        if (!text) return fail(S::InvalidArgument, "null date text");
        // A text that is not a date is not an error: it is stored as plain text.
        if (auto v = parseDateText(text)) return putNumber(row, col, *v, Kind::Date);
        return TryPutText(row, col, text, std::strlen(text));
    }
    S TryPutDateTime(int row, int col, int y, int mo, int d, int h, int mi, int s) noexcept override {
        char buf[64];
        // The parts are put in day, month, year order and go through the same parser as
        // TryPutDate, which thus decides which dates exist: 2024, 3, 5, 14, 7, 9 becomes
        // "05/03/2024 14:07:09".
        std::snprintf(buf, sizeof buf, "%02d/%02d/%04d %02d:%02d:%02d", d, mo, y, h, mi, s);
        auto v = parseDateText(buf);
        if (!v) return fail(S::InvalidArgument, std::string("not a valid date: ") + buf);
        return putNumber(row, col, *v, Kind::Date);
    }

    S TryGetCellKind(int row, int col, int* kind) noexcept override {
        if (!kind) return fail(S::InvalidArgument, "null pointer");
        if (!validCell(row, col)) return fail(S::InvalidArgument, "no cell at " + cellName(row, col));
        const Cell* c = sheet->find(row, col, m_hint);
        if (!c) { *kind = CellEmpty; return ok(); }
        switch (c->kind) {
        case Kind::Number: *kind = numberKind(c->number); break;
        // Truth values are reported as integers, in step with numeric(), which reads them as their
        // number.
        case Kind::Bool: *kind = CellInteger; break;
        case Kind::Date: *kind = CellDate; break;
        case Kind::Text: case Kind::Error: *kind = CellText; break;
        // A formula is classed by its result. The empty text is tested before the general text
        // case, which would otherwise claim it; what remains without a result is CellFormula.
        case Kind::Formula:
            *kind = c->result == Kind::Number ? (dated(*c) ? CellDate : numberKind(c->number))
                    : c->result == Kind::Bool ? CellInteger
                    : emptyText(*c) ? CellEmpty
                    : (c->result == Kind::Text || c->result == Kind::Error) ? CellText : CellFormula;
            break;
        case Kind::Empty: *kind = CellEmpty; break;
        }
        return ok();
    }
    S TryGetText(int row, int col, const char** text, std::size_t* length) noexcept override {
        if (!text || !length) return fail(S::InvalidArgument, "null pointer");
        const Cell* c = nullptr;
        // readable() answers Ok with a null cell where nothing is stored, and the call then ends
        // as a success without touching the outputs.
        if (S s = readable(row, col, c); s != S::Ok || !c) return s;
        return guard([&] {
            switch (c->kind) {
            // Stored texts are handed out directly from the sheet; the other kinds are built in
            // m_scratch, where the next built text replaces them.
            case Kind::Text: case Kind::Error: give(sheet->str(c->text), text, length); break;
            case Kind::Number: scratch(numberText(c->number), text, length); break;
            case Kind::Date: scratch(dateOrNumberText(c->number), text, length); break;
            case Kind::Bool: scratch(c->number ? "TRUE" : "FALSE", text, length); break;
            case Kind::Formula:
                // Leaves the outputs untouched, just as for an absent cell.
                if (emptyText(*c)) break;
                if (c->result == Kind::Text || c->result == Kind::Error) give(sheet->str(c->resultText), text, length);
                else if (c->result == Kind::Number)
                    scratch(dated(*c) ? dateOrNumberText(c->number) : numberText(c->number), text, length);
                else if (c->result == Kind::Bool) scratch(c->number ? "TRUE" : "FALSE", text, length);
                break;
            case Kind::Empty: break;
            }
            return ok();
        });
    }
    S TryGetInteger(int row, int col, std::int32_t* value) noexcept override {
        if (!value) return fail(S::InvalidArgument, "null pointer");
        double v = 0;
        // NotFound is turned into a success here: a cell without a number leaves the caller's
        // value as it was.
        if (S s = numeric(row, col, v); s != S::Ok) return s == S::NotFound ? ok() : s;
        if (std::isnan(v)) return ok();
        // Rounds toward zero, so -2.7 gives -2. The limits are then applied before the conversion,
        // as converting a double outside the range of an int32 is undefined: 3000000000 gives
        // 2147483647.
        v = std::trunc(v);
        *value = v >= 2147483647.0 ? std::numeric_limits<std::int32_t>::max()
                 : v <= -2147483648.0 ? std::numeric_limits<std::int32_t>::min() : std::int32_t(v);
        return ok();
    }
    S TryGetReal(int row, int col, double* value) noexcept override {
        if (!value) return fail(S::InvalidArgument, "null pointer");
        double v = 0;
        if (S s = numeric(row, col, v); s != S::Ok) return s == S::NotFound ? ok() : s;
        *value = v;
        return ok();
    }
    S TryGetDateText(int row, int col, const char** text, std::size_t* length) noexcept override {
        if (!text || !length) return fail(S::InvalidArgument, "null pointer");
        const Cell* c = nullptr;
        if (S s = readable(row, col, c); s != S::Ok || !c) return s;
        return guard([&] {
            // Other cells, and serials for which serialToText gives nothing, succeed with the
            // outputs untouched, whereas TryGetText falls back to the number.
            if (c->kind == Kind::Date || dated(*c)) {
                std::string t = serialToText(c->number);
                if (!t.empty()) scratch(std::move(t), text, length);
            }
            return ok();
        });
    }
    S TryGetFormula(int row, int col, const char** text, std::size_t* length) noexcept override {
        if (!text || !length) return fail(S::InvalidArgument, "null pointer");
        const Cell* c = nullptr;
        if (S s = readable(row, col, c); s != S::Ok || !c) return s;
        // Gives the text stored by formulaToA1 or by the reader, not the result; cells without a
        // formula leave the outputs untouched.
        if (c->kind == Kind::Formula) give(sheet->str(c->text), text, length);
        return ok();
    }

    const char* Name() const noexcept override { return sheet->name.c_str(); }
    bool Hidden() const noexcept override { return sheet->hidden; }
    S TryCreateStyle(ISpreadsheetStyle** style) noexcept override {
        if (!style) return fail(S::InvalidArgument, "null pointer");
        return guard([&] { *style = new StyleImpl(wb); return ok(); });
    }
    S TryGetDimensions(ISpreadsheetDimensions** dims) noexcept override {
        if (!dims) return fail(S::InvalidArgument, "null pointer");
        return guard([&] { *dims = new DimensionsImpl(*sheet); return ok(); });
    }
    S TryGetColumns(const char* range, ISpreadsheetColumns** cols) noexcept override {
        if (!cols) return fail(S::InvalidArgument, "null pointer");
        auto r = parseColumns(range ? range : "");
        if (!r) return fail(S::InvalidArgument, std::string("bad column range \"") + (range ? range : "") + "\"");
        return guard([&] { *cols = new ColumnsImpl(wb, sheet, r->c1, r->c2); return ok(); });
    }
    S TryGetRows(const char* range, ISpreadsheetRows** rows) noexcept override {
        if (!rows) return fail(S::InvalidArgument, "null pointer");
        auto r = parseRows(range ? range : "");
        if (!r) return fail(S::InvalidArgument, std::string("bad row range \"") + (range ? range : "") + "\"");
        return guard([&] { *rows = new RowsImpl(wb, sheet, r->r1, r->r2); return ok(); });
    }
    S TryGetRange(const char* range, ISpreadsheetRange** out) noexcept override {
        if (!out) return fail(S::InvalidArgument, "null pointer");
        auto r = parseRange(range ? range : "");
        if (!r) return fail(S::InvalidArgument, std::string("bad range \"") + (range ? range : "") + "\"");
        return guard([&] { *out = new RangeImpl(wb, sheet, *r); return ok(); });
    }
    S TryCreateChart(int kind, int top, int left, int bottom, int right, ISpreadsheetChart** chart) noexcept override {
        if (!chart) return fail(S::InvalidArgument, "null pointer");
        if (kind != ChartScatter) return fail(S::NotSupported, "only XY scatter charts (kind 11) are made");
        // Both corners must be cells of the sheet, and the second may not lie above or to the left
        // of the first; a chart over a single cell passes.
        if (!validCell(top, left) || !validCell(bottom, right) || bottom < top || right < left)
            return fail(S::InvalidArgument, "bad chart rectangle");
        return guard([&] {
            Chart c;
            c.kind = kind;
            c.top = top; c.left = left; c.bottom = bottom; c.right = right;
            // Added before the ChartImpl is made, so that the chart's index is the last one.
            sheet->charts.push_back(c);
            *chart = new ChartImpl(wb, sheet, sheet->charts.size() - 1);
            return ok();
        });
    }
    S TrySetDefaultRowHeight(double p) noexcept override {
        if (!(p > 0 && p <= 409)) return fail(S::InvalidArgument, "row height out of range");
        sheet->defaultRowHeight = p;
        return ok();
    }
    S TrySetShowGridlines(bool on) noexcept override { sheet->gridlines = on; return ok(); }
    S TryGetWorkbook(ISpreadsheetWorkbook** out) noexcept override {
        if (!out) return fail(S::InvalidArgument, "null pointer");
        // The caller gets the same workbook object and must release it, so a reference is added on
        // its behalf.
        wb->AddRef();
        *out = wb;
        return ok();
    }

private:
    // Owns the last text built for a caller. The pointer given out stays good until another text
    // is built through this same worksheet object.
    std::string m_scratch;
    // The engine never erases rows, so the row found last stays valid for the next call.
    Sheet::RowHint m_hint;

    // A formula whose result is the empty text reads as an empty cell, as the office suites show it.
    bool emptyText(const Cell& c) const { return c.result == Kind::Text && sheet->str(c.resultText).empty(); }
    // A number, or a formula's numeric result, that its format shows as a date.
    bool dated(const Cell& c) const {
        // The index is checked against the table before it is used; a style beyond the table
        // simply counts as not a date.
        return (c.kind == Kind::Number || (c.kind == Kind::Formula && c.result == Kind::Number)) &&
               c.style < wb->book->styles.size() && isDateFormat(wb->book->styles[c.style].numberFormat);
    }
    // A serial that no date text holds reads as its number, never as nothing.
    static std::string dateOrNumberText(double serial) {
        std::string t = serialToText(serial);
        return t.empty() ? numberText(serial) : t;
    }
    // Whole numbers within the range of an int32 are integers: 3.0 is CellInteger, while 3.5 and
    // 2147483648.0 are CellReal. Infinities and NaN are real too.
    static int numberKind(double v) {
        return std::isfinite(v) && v == std::trunc(v) && v >= -2147483648.0 && v <= 2147483647.0 ? CellInteger
                                                                                                  : CellReal;
    }
    static void give(const std::string& s, const char** text, std::size_t* length) {
        *text = s.c_str();
        *length = s.size();
    }
    void scratch(std::string s, const char** text, std::size_t* length) {
        // Moved into the member first, so that the pointer given out does not refer to the
        // parameter, which ends with this call.
        m_scratch = std::move(s);
        give(m_scratch, text, length);
    }
    S writable(int row, int col) {
        // Success returns plain Ok without clearing the error text; the operation that follows
        // does that through ok().
        if (wb->closed) return fail(S::Closed, "the workbook is closed");
        if (!validCell(row, col)) return fail(S::InvalidArgument, "no cell at " + cellName(row, col));
        return S::Ok;
    }
    // Does not ask whether the workbook is closed, so cells can still be read after TryClose.
    S readable(int row, int col, const Cell*& c) {
        if (!validCell(row, col)) return fail(S::InvalidArgument, "no cell at " + cellName(row, col));
        c = sheet->find(row, col, m_hint);
        return ok();
    }
    Cell& cell(int row, int col) {
        // The style is settled before at(), which makes the cell when it is missing: afterwards a
        // new cell could not be told from an existing one, and the column's style would not be
        // used. `existing` is not used after at().
        const Cell* existing = sheet->find(row, col, m_hint);
        std::uint32_t style = wb->styleFor(*sheet, existing, col);
        Cell& c = sheet->at(row, col, m_hint);
        c.style = style;
        return c;
    }
    S putNumber(int row, int col, double v, Kind k) {
        if (S s = writable(row, col); s != S::Ok) return s;
        return guard([&] {
            Cell& c = cell(row, col);
            c.kind = k;
            c.number = v;
            return ok();
        });
    }
    // NotFound: nothing numeric to read, the caller's value stays.
    S numeric(int row, int col, double& v) {
        const Cell* c = nullptr;
        if (S s = readable(row, col, c); s != S::Ok) return s;
        if (!c) return S::NotFound;
        switch (c->kind) {
        case Kind::Number: case Kind::Date: case Kind::Bool: v = c->number; return S::Ok;
        // Texts are tried as numbers, so a number stored as text can still be read as one.
        case Kind::Text: {
            auto p = parseNumber(sheet->str(c->text));
            if (!p) return S::NotFound;
            v = *p;
            return S::Ok;
        }
        case Kind::Formula:
            if (c->result == Kind::Number || c->result == Kind::Bool) { v = c->number; return S::Ok; }
            if (c->result == Kind::Text) {
                auto p = parseNumber(sheet->str(c->resultText));
                if (!p) return S::NotFound;
                v = *p;
                return S::Ok;
            }
            // A formula with an error or without a result has no number.
            return S::NotFound;
        default: return S::NotFound;
        }
    }
};

S WorkbookImpl::TryAddWorksheet(const char* name, ISpreadsheetWorksheet** sheet) noexcept {
    if (!sheet || !name) return fail(S::InvalidArgument, "null pointer");
    if (closed) return fail(S::Closed, "the workbook is closed");
    if (!validSheetName(name)) return fail(S::InvalidArgument, std::string("invalid sheet name \"") + name + "\"");
    if (book->sheetByName(name)) return fail(S::InvalidArgument, std::string("a sheet \"") + name + "\" exists already");
    return guard([&] {
        auto s = std::make_unique<Sheet>();
        s->name = name;
        // Each sheet is allocated on its own and the list holds pointers, so the Sheet pointers of
        // existing objects stay valid as the list grows.
        book->sheets.push_back(std::move(s));
        *sheet = new WorksheetImpl(this, book->sheets.back().get());
        return ok();
    });
}

S WorkbookImpl::TryGetWorksheet(int index, ISpreadsheetWorksheet** sheet) noexcept {
    if (!sheet) return fail(S::InvalidArgument, "null pointer");
    // Sheets count from 1, so number 1 is sheets[0]. Testing for values below 1 first keeps
    // negative numbers out of the cast.
    if (index < 1 || std::size_t(index) > book->sheets.size())
        return fail(S::NotFound, "no sheet number " + std::to_string(index));
    return guard([&] { *sheet = new WorksheetImpl(this, book->sheets[index - 1].get()); return ok(); });
}

S WorkbookImpl::TryGetWorksheetByName(const char* name, ISpreadsheetWorksheet** sheet) noexcept {
    if (!sheet || !name) return fail(S::InvalidArgument, "null pointer");
    Sheet* s = book->sheetByName(name);
    if (!s) return fail(S::NotFound, std::string("no sheet named \"") + name + "\"");
    // Each call makes a new object. Several may work on one sheet, sharing its cells but each with
    // its own scratch text and row hint.
    return guard([&] { *sheet = new WorksheetImpl(this, s); return ok(); });
}

// Makes workbooks from a file, from bytes or empty, and chooses the Target that settles what
// closing does. Targets are checked before reading starts, and the reader's exceptions are sorted
// into statuses by parse().
class EngineImpl final : public Ref<ISpreadsheetEngine> {
public:
    S TryOpen(const char* readPath, const char* writePath, ISpreadsheetWorkbook** wb) noexcept override {
        if (!wb || !readPath || !*readPath) return fail(S::InvalidArgument, "no workbook path");
        std::string out = writePath ? writePath : "";
        // Without a write path the workbook is only for reading, and closing it writes nothing.
        bool readOnly = out.empty();
        if (!readOnly) {
            // A look at a share that does not answer, given up when the job is stopped.
            const auto same = std::make_shared<bool>(false);
            // The paths are copied and the answer is shared, because the thread may still be
            // waiting on the share after this call has given up and returned.
            if (!thr::waitAside([in = std::string(readPath), out, same](const std::function<bool()>&) {
                    *same = sameFile(in, out);
                }))
                return fail(S::FileError, "a abertura de " + out + " foi cancelada");
            // A write path that leads to the very file being read opens the workbook as read only.
            readOnly = *same;
        }
        if (!readOnly) {
            if (S s = writableTarget(out); s != S::Ok) return s;
        }
        return guard([&] {
            S status = S::Ok;
            auto book = parse([&] { return readWorkbookFile(readPath); }, readPath, status);
            // parse() has already recorded the reason, so its status is passed on as it is.
            if (!book) return status;
            *wb = new WorkbookImpl(std::move(book), readOnly ? Target::ReadOnly : Target::File, out);
            return ok();
        });
    }
    S TryCreate(const char* path, ISpreadsheetWorkbook** wb) noexcept override {
        if (!wb || !path || !*path) return fail(S::InvalidArgument, "no workbook path");
        // Only the name is examined here; no file is made until the workbook is closed.
        if (S s = writableTarget(path); s != S::Ok) return s;
        return guard([&] {
            *wb = new WorkbookImpl(std::make_unique<Book>(), Target::File, path);
            return ok();
        });
    }
    S TryCreateInMemory(ISpreadsheetWorkbook** wb) noexcept override {
        if (!wb) return fail(S::InvalidArgument, "null pointer");
        return guard([&] {
            *wb = new WorkbookImpl(std::make_unique<Book>(), Target::Memory, {});
            return ok();
        });
    }
    S TryOpenFromBytes(const void* data, std::size_t size, ISpreadsheetWorkbook** wb) noexcept override {
        if (!wb || (!data && size)) return fail(S::InvalidArgument, "null pointer");
        return guard([&] {
            S status = S::Ok;
            // The bytes are copied into a string of their own for the reader.
            auto book = parse([&] { return readWorkbook(std::string(static_cast<const char*>(data), size)); },
                              "os dados recebidos", status);
            if (!book) return status;
            *wb = new WorkbookImpl(std::move(book), Target::Memory, {});
            return ok();
        });
    }

private:
    S writableTarget(const std::string& path) {
        std::string ext = lowerExtension(path);
        // Compared in lower case, so "Book.XLS" is refused too. Other extensions, or none, are
        // accepted.
        if (ext == ".xls" || ext == ".ods")
            return fail(S::NotSupported, "workbooks are written as .xlsx only; " + ext + " cannot be written");
        return S::Ok;
    }
    // Null (with the error and `status` set) when the bytes are not a readable workbook, or the
    // reader could not read them.
    template <class Read>
    std::unique_ptr<Book> parse(Read&& read, const std::string& what, S& status) {
        // A lack of memory and file errors are thrown on to the surrounding guard, which has
        // statuses for them. The rest is sorted here, the reader's own failures and passwords
        // before the general handler, which takes anything else as a badly formed workbook.
        try {
            return read();
        } catch (const std::bad_alloc&) {
            throw;
        } catch (const FileError&) {
            throw;
        } catch (const ReaderError& e) {
            // No fault of the workbook's.
            status = fail(S::InternalError, what + ": " + e.what());
            return nullptr;
        } catch (const PasswordError& e) {
            status = fail(S::PasswordProtected, what + ": " + e.what());
            return nullptr;
        } catch (const std::exception& e) {
            status = fail(S::FormatError, what + ": " + e.what());
            return nullptr;
        }
    }
};

}  // namespace

}  // namespace xls

// The library's entry point, exported under its plain C name so it can be looked up by that name.
// The engine comes with one reference, which the caller must release; null means it could not be
// made.
extern "C" __attribute__((visibility("default"))) ISpreadsheetEngine* Start() {
    // This library's own threads for its calls on a target's share, when new ones are refused.
    thr::reserveAsideThreads(4);
    // No exception may cross the C interface, and with no object yet there is no LastError to ask,
    // so a failure shows only as null.
    try {
        return new xls::EngineImpl();
    } catch (...) {
        return nullptr;
    }
}
