// The spreadsheet engine's public interface: plain C++, reference counted, no Qt.
//
// The engine lives in a shared library of its own (see SpreadsheetLoader.h) and is reached only
// through these abstract classes. Every virtual operation is noexcept and returns a status; the
// inline, non-virtual members beside them turn a failure into a SpreadsheetError thrown in the
// caller's own module, so no exception ever crosses the library boundary.
//
// Rows and columns are counted from 1 everywhere (cell A1 is (1, 1)). Texts are UTF-8. The objects
// of one workbook are used from one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class ISpreadsheetWorkbook;

enum class SpreadsheetStatus : int {
    Ok = 0,
    InvalidArgument,  // bad row/column, range text, code or null pointer
    NotFound,         // sheet index or name that does not exist
    FileError,        // the file cannot be opened, read or written
    FormatError,      // the bytes are not a workbook the engine reads (truncated, other format)
    NotSupported,     // an operation the engine deliberately does not do (writing .xls, …)
    Closed,           // the workbook was closed already
    InternalError,
    PasswordProtected, // the workbook is saved under a password
};

class SpreadsheetError : public std::runtime_error {
public:
    SpreadsheetError(SpreadsheetStatus status, const std::string& message)
        : std::runtime_error(message), m_status(status) {}
    SpreadsheetStatus status() const noexcept { return m_status; }

private:
    SpreadsheetStatus m_status;
};

// Reference counting shared by every engine object. A new object comes with one reference that
// belongs to the caller; SpreadsheetPtr manages it.
class ISpreadsheetObject {
public:
    virtual void AddRef() noexcept = 0;
    virtual void Release() noexcept = 0;
    // Text of the last failure of a call on this object (empty when none); valid until the next call.
    virtual const char* LastError() const noexcept = 0;

protected:
    virtual ~ISpreadsheetObject() = default;

    void check(SpreadsheetStatus s) const {
        if (s != SpreadsheetStatus::Ok) throw SpreadsheetError(s, LastError());
    }
};

template <class T>
class SpreadsheetPtr {
public:
    SpreadsheetPtr() noexcept = default;
    SpreadsheetPtr(std::nullptr_t) noexcept {}
    // Takes over a reference the caller already owns (a fresh object from an engine call).
    static SpreadsheetPtr adopt(T* p) noexcept { SpreadsheetPtr r; r.m_p = p; return r; }
    // Adds a reference of its own.
    explicit SpreadsheetPtr(T* p) noexcept : m_p(p) { if (m_p) m_p->AddRef(); }
    SpreadsheetPtr(const SpreadsheetPtr& o) noexcept : m_p(o.m_p) { if (m_p) m_p->AddRef(); }
    SpreadsheetPtr(SpreadsheetPtr&& o) noexcept : m_p(std::exchange(o.m_p, nullptr)) {}
    SpreadsheetPtr& operator=(SpreadsheetPtr o) noexcept { std::swap(m_p, o.m_p); return *this; }
    ~SpreadsheetPtr() { if (m_p) m_p->Release(); }

    T* get() const noexcept { return m_p; }
    T* operator->() const {
        if (!m_p) throw SpreadsheetError(SpreadsheetStatus::InvalidArgument, "no spreadsheet object");
        return m_p;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const noexcept { return m_p != nullptr; }
    void reset() noexcept { if (m_p) { m_p->Release(); m_p = nullptr; } }
    // Out-parameter for the raw calls: releases the held object first.
    T** put() noexcept { reset(); return &m_p; }

private:
    T* m_p = nullptr;
};

// Kinds of cell content as GetCellKind reports them.
enum SpreadsheetCellKind : int {
    CellEmpty = 0,
    CellInteger = 1,  // a number with a whole value that fits in 32 bits
    CellReal = 2,     // any other number
    CellDate = 3,     // a number shown as a date (its value is the serial day number)
    CellText = 7,
    CellFormula = 8,  // a formula without a stored result (one written through PutFormula)
};

// Horizontal alignment codes of ISpreadsheetStyle::SetHorizontalAlignment.
enum SpreadsheetHAlign : int { HAlignGeneral = 0, HAlignLeft = 1, HAlignCenter = 2, HAlignRight = 3, HAlignFill = 4, HAlignJustify = 5 };
// Vertical alignment codes of ISpreadsheetStyle::SetVerticalAlignment.
enum SpreadsheetVAlign : int { VAlignTop = 0, VAlignCenter = 1, VAlignBottom = 2, VAlignJustify = 3 };
// Border sides and line styles.
enum SpreadsheetBorderSide : int { BorderTop = 0, BorderBottom = 1, BorderLeft = 2, BorderRight = 3 };
enum SpreadsheetLineStyle : int { LineNone = 0, LineThin = 1, LineMedium = 2, LineDashed = 3, LineDotted = 4, LineThick = 5, LineDouble = 6 };
// Fill pattern kinds.
enum SpreadsheetPattern : int { PatternNone = 0, PatternSolid = 1 };
// Underline kinds.
enum SpreadsheetUnderline : int { UnderlineNone = 0, UnderlineSingle = 1, UnderlineDouble = 2 };
// Chart kinds.
enum SpreadsheetChartKind : int { ChartScatter = 11 };
// Chart axes.
enum SpreadsheetAxis : int { AxisX = 0, AxisY = 1 };

class ISpreadsheetFont : public ISpreadsheetObject {
public:
    virtual SpreadsheetStatus TrySetName(const char* name) noexcept = 0;
    virtual SpreadsheetStatus TrySetSize(double points) noexcept = 0;
    virtual SpreadsheetStatus TrySetBold(bool on) noexcept = 0;
    virtual SpreadsheetStatus TrySetItalic(bool on) noexcept = 0;
    virtual SpreadsheetStatus TrySetUnderline(int kind) noexcept = 0;  // SpreadsheetUnderline
    virtual SpreadsheetStatus TrySetColor(std::uint32_t rgb) noexcept = 0;  // 0xRRGGBB
    // Font family code (2 = a swiss family, what every report font carries); kept with the font.
    virtual SpreadsheetStatus TrySetFamily(int code) noexcept = 0;

    void SetName(const std::string& n) { check(TrySetName(n.c_str())); }
    void SetSize(double p) { check(TrySetSize(p)); }
    void SetBold(bool b) { check(TrySetBold(b)); }
    void SetItalic(bool b) { check(TrySetItalic(b)); }
    void SetUnderline(int k) { check(TrySetUnderline(k)); }
    void SetColor(std::uint32_t rgb) { check(TrySetColor(rgb)); }
    void SetFamily(int code) { check(TrySetFamily(code)); }
};

// A cell style. Apply() makes the style, as it is at that moment, the workbook's current style:
// every cell written afterwards, on any sheet of the workbook, takes it. Before any Apply, a write
// keeps the cell's own style (or takes its column's style for a new cell).
class ISpreadsheetStyle : public ISpreadsheetObject {
public:
    virtual SpreadsheetStatus TryGetFont(ISpreadsheetFont** font) noexcept = 0;
    virtual SpreadsheetStatus TrySetNumberFormat(const char* format) noexcept = 0;
    virtual SpreadsheetStatus TrySetHorizontalAlignment(int code) noexcept = 0;  // SpreadsheetHAlign
    virtual SpreadsheetStatus TrySetVerticalAlignment(int code) noexcept = 0;    // SpreadsheetVAlign
    virtual SpreadsheetStatus TrySetWrap(bool on) noexcept = 0;
    // Line style LineNone removes the side's border.
    virtual SpreadsheetStatus TrySetBorder(int side, int lineStyle) noexcept = 0;
    virtual SpreadsheetStatus TrySetBorderColor(int side, std::uint32_t rgb) noexcept = 0;
    virtual SpreadsheetStatus TrySetPattern(int kind, std::uint32_t rgb) noexcept = 0;  // SpreadsheetPattern
    // Integer option without an effect on the look (kept for callers that set it).
    virtual SpreadsheetStatus TrySetOption(int value) noexcept = 0;
    virtual SpreadsheetStatus TryApply() noexcept = 0;

    SpreadsheetPtr<ISpreadsheetFont> Font() {
        ISpreadsheetFont* f = nullptr;
        check(TryGetFont(&f));
        return SpreadsheetPtr<ISpreadsheetFont>::adopt(f);
    }
    void SetNumberFormat(const std::string& f) { check(TrySetNumberFormat(f.c_str())); }
    void SetHorizontalAlignment(int c) { check(TrySetHorizontalAlignment(c)); }
    void SetVerticalAlignment(int c) { check(TrySetVerticalAlignment(c)); }
    void SetWrap(bool on) { check(TrySetWrap(on)); }
    void SetBorder(int side, int lineStyle) { check(TrySetBorder(side, lineStyle)); }
    void SetBorderColor(int side, std::uint32_t rgb) { check(TrySetBorderColor(side, rgb)); }
    void SetPattern(int kind, std::uint32_t rgb) { check(TrySetPattern(kind, rgb)); }
    void SetOption(int v) { check(TrySetOption(v)); }
    void Apply() { check(TryApply()); }
};

// The used range of a worksheet. An empty worksheet reports 0 for all four.
class ISpreadsheetDimensions : public ISpreadsheetObject {
public:
    virtual int FirstRow() const noexcept = 0;
    virtual int LastRow() const noexcept = 0;
    virtual int FirstColumn() const noexcept = 0;
    virtual int LastColumn() const noexcept = 0;
};

// Columns named by a range text: "A:A", "F:G" or the R1C1 form "C3:C5".
class ISpreadsheetColumns : public ISpreadsheetObject {
public:
    virtual SpreadsheetStatus TrySetWidth(double characters) noexcept = 0;
    virtual SpreadsheetStatus TrySetStyle(ISpreadsheetStyle* style) noexcept = 0;
    // Option 1: the width follows the longest content of the column when the workbook is written.
    virtual SpreadsheetStatus TrySetOption(int value) noexcept = 0;

    void SetWidth(double w) { check(TrySetWidth(w)); }
    void SetStyle(ISpreadsheetStyle* s) { check(TrySetStyle(s)); }
    void SetOption(int v) { check(TrySetOption(v)); }
};

// Rows named by a range text: "1:1", "3:5" or the R1C1 form "R1:R2".
class ISpreadsheetRows : public ISpreadsheetObject {
public:
    virtual SpreadsheetStatus TrySetHeight(double points) noexcept = 0;
    void SetHeight(double h) { check(TrySetHeight(h)); }
};

// A cell rectangle named by a range text: R1C1 ("R1C1:R1C7") or A1 ("A1:G1").
class ISpreadsheetRange : public ISpreadsheetObject {
public:
    // Merging sets no style: the cells keep the styles they were written with.
    virtual SpreadsheetStatus TryMerge() noexcept = 0;
    void Merge() { check(TryMerge()); }
};

// An XY scatter chart placed over a cell rectangle of its worksheet.
class ISpreadsheetChart : public ISpreadsheetObject {
public:
    // Adds a series over two R1C1 (or A1) ranges of the chart's worksheet; index counted from 1.
    virtual SpreadsheetStatus TryAddSeries(const char* xRange, const char* yRange, int* index) noexcept = 0;
    virtual SpreadsheetStatus TrySetAxisFont(int axis, const char* name, double points) noexcept = 0;
    // Bounds that are not in increasing order leave the axis scaled automatically.
    virtual SpreadsheetStatus TrySetAxisBounds(int axis, double minimum, double maximum) noexcept = 0;
    virtual SpreadsheetStatus TrySetAxisNumberFormat(int axis, const char* format) noexcept = 0;
    // Option 1 on an axis shows its major grid lines, 0 hides them.
    virtual SpreadsheetStatus TrySetAxisOption(int axis, int value) noexcept = 0;
    virtual SpreadsheetStatus TrySetChartAreaFont(const char* name, double points) noexcept = 0;
    // Border: line style (0 none, any other value a solid line), weight in points, colour.
    virtual SpreadsheetStatus TrySetChartAreaBorder(int lineStyle, double weight, std::uint32_t rgb) noexcept = 0;
    virtual SpreadsheetStatus TrySetChartAreaFill(int kind, std::uint32_t rgb) noexcept = 0;
    virtual SpreadsheetStatus TrySetPlotAreaBorder(int lineStyle, double weight, std::uint32_t rgb) noexcept = 0;
    virtual SpreadsheetStatus TrySetPlotAreaFill(int kind, std::uint32_t rgb) noexcept = 0;
    virtual SpreadsheetStatus TrySetLegend(bool shown) noexcept = 0;
    virtual SpreadsheetStatus TrySetSeriesLine(int series, int lineStyle) noexcept = 0;
    // A linear trend line; forward and backward extension in X units.
    virtual SpreadsheetStatus TrySetSeriesTrendLine(int series, bool showEquation, bool showRSquared,
                                                    double forward, double backward) noexcept = 0;

    int AddSeries(const std::string& x, const std::string& y) {
        int i = 0;
        check(TryAddSeries(x.c_str(), y.c_str(), &i));
        return i;
    }
    void SetAxisFont(int axis, const std::string& name, double points = 0) { check(TrySetAxisFont(axis, name.c_str(), points)); }
    void SetAxisBounds(int axis, double mn, double mx) { check(TrySetAxisBounds(axis, mn, mx)); }
    void SetAxisNumberFormat(int axis, const std::string& f) { check(TrySetAxisNumberFormat(axis, f.c_str())); }
    void SetAxisOption(int axis, int v) { check(TrySetAxisOption(axis, v)); }
    void SetChartAreaFont(const std::string& name, double points = 0) { check(TrySetChartAreaFont(name.c_str(), points)); }
    void SetChartAreaBorder(int style, double weight, std::uint32_t rgb) { check(TrySetChartAreaBorder(style, weight, rgb)); }
    void SetChartAreaFill(int kind, std::uint32_t rgb) { check(TrySetChartAreaFill(kind, rgb)); }
    void SetPlotAreaBorder(int style, double weight, std::uint32_t rgb) { check(TrySetPlotAreaBorder(style, weight, rgb)); }
    void SetPlotAreaFill(int kind, std::uint32_t rgb) { check(TrySetPlotAreaFill(kind, rgb)); }
    void SetLegend(bool shown) { check(TrySetLegend(shown)); }
    void SetSeriesLine(int series, int style) { check(TrySetSeriesLine(series, style)); }
    void SetSeriesTrendLine(int series, bool eq, bool r2, double fwd = 0, double bwd = 0) {
        check(TrySetSeriesTrendLine(series, eq, r2, fwd, bwd));
    }
};

class ISpreadsheetWorksheet : public ISpreadsheetObject {
public:
    virtual SpreadsheetStatus TryPutText(int row, int col, const char* text, std::size_t length) noexcept = 0;
    virtual SpreadsheetStatus TryPutInteger(int row, int col, std::int32_t value) noexcept = 0;
    // Non-finite values are stored as given; in the file they become the texts "NaN", "Inf" and
    // "-Inf", which the numeric getters read back as the same values.
    virtual SpreadsheetStatus TryPutReal(int row, int col, double value) noexcept = 0;
    // R1C1 or A1 formula text starting with "="; R1C1 references become A1, "SOMA" becomes "SUM" and a
    // decimal comma between digits inside the arguments becomes a point.
    virtual SpreadsheetStatus TryPutFormula(int row, int col, const char* formula) noexcept = 0;
    // A date given as text: "dd/mm/yyyy", "dd.mm.yyyy" or "yyyy-mm-dd", optionally followed by
    // "hh:mm" or "hh:mm:ss". A text that is no date is stored as text.
    virtual SpreadsheetStatus TryPutDate(int row, int col, const char* text) noexcept = 0;
    virtual SpreadsheetStatus TryPutDateTime(int row, int col, int year, int month, int day,
                                             int hour, int minute, int second) noexcept = 0;

    virtual SpreadsheetStatus TryGetCellKind(int row, int col, int* kind) noexcept = 0;
    // The getters leave *out untouched for an empty cell (and for a text that is no number in the
    // numeric getters). The text of a number is its shortest exact form with a decimal point; the
    // text of a date is its date text. The pointer stays valid until the next call on this object or
    // the next change of the sheet; the wrappers below copy it at once.
    virtual SpreadsheetStatus TryGetText(int row, int col, const char** text, std::size_t* length) noexcept = 0;
    // A real gives its whole part (toward zero), clamped to the 32-bit range.
    virtual SpreadsheetStatus TryGetInteger(int row, int col, std::int32_t* value) noexcept = 0;
    virtual SpreadsheetStatus TryGetReal(int row, int col, double* value) noexcept = 0;
    // "dd/mm/yyyy" (with " hh:mm:ss" when the time is not midnight) of a date cell or a number with a
    // date format; leaves *text untouched for any other cell.
    virtual SpreadsheetStatus TryGetDateText(int row, int col, const char** text, std::size_t* length) noexcept = 0;
    // The formula text (A1, starting with "=") of a formula cell; untouched for other cells.
    virtual SpreadsheetStatus TryGetFormula(int row, int col, const char** text, std::size_t* length) noexcept = 0;

    virtual const char* Name() const noexcept = 0;
    // Whether the workbook's file hides the sheet from its tabs (a sheet added here never is).
    virtual bool Hidden() const noexcept = 0;
    virtual SpreadsheetStatus TryCreateStyle(ISpreadsheetStyle** style) noexcept = 0;
    virtual SpreadsheetStatus TryGetDimensions(ISpreadsheetDimensions** dims) noexcept = 0;
    virtual SpreadsheetStatus TryGetColumns(const char* range, ISpreadsheetColumns** cols) noexcept = 0;
    virtual SpreadsheetStatus TryGetRows(const char* range, ISpreadsheetRows** rows) noexcept = 0;
    virtual SpreadsheetStatus TryGetRange(const char* range, ISpreadsheetRange** out) noexcept = 0;
    virtual SpreadsheetStatus TryCreateChart(int kind, int topRow, int leftCol, int bottomRow, int rightCol,
                                             ISpreadsheetChart** chart) noexcept = 0;
    // Sheet-wide row height in points (the report's "size 15.0").
    virtual SpreadsheetStatus TrySetDefaultRowHeight(double points) noexcept = 0;
    virtual SpreadsheetStatus TrySetShowGridlines(bool on) noexcept = 0;
    // The workbook that holds this sheet.
    virtual SpreadsheetStatus TryGetWorkbook(ISpreadsheetWorkbook** wb) noexcept = 0;

    void PutText(int r, int c, std::string_view s) { check(TryPutText(r, c, s.data(), s.size())); }
    void PutInteger(int r, int c, std::int32_t v) { check(TryPutInteger(r, c, v)); }
    void PutReal(int r, int c, double v) { check(TryPutReal(r, c, v)); }
    void PutFormula(int r, int c, const std::string& f) { check(TryPutFormula(r, c, f.c_str())); }
    void PutDate(int r, int c, const std::string& t) { check(TryPutDate(r, c, t.c_str())); }
    void PutDateTime(int r, int c, int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
        check(TryPutDateTime(r, c, y, mo, d, h, mi, s));
    }
    int GetCellKind(int r, int c) {
        int k = CellEmpty;
        check(TryGetCellKind(r, c, &k));
        return k;
    }
    // Returns `preset` for an empty cell.
    std::string GetText(int r, int c, std::string preset = {}) {
        const char* p = nullptr;
        std::size_t n = 0;
        check(TryGetText(r, c, &p, &n));
        return p ? std::string(p, n) : preset;
    }
    std::int32_t GetInteger(int r, int c, std::int32_t preset = 0) {
        check(TryGetInteger(r, c, &preset));
        return preset;
    }
    double GetReal(int r, int c, double preset = 0.0) {
        check(TryGetReal(r, c, &preset));
        return preset;
    }
    std::string GetDateText(int r, int c) {
        const char* p = nullptr;
        std::size_t n = 0;
        check(TryGetDateText(r, c, &p, &n));
        return p ? std::string(p, n) : std::string();
    }
    std::string GetFormula(int r, int c) {
        const char* p = nullptr;
        std::size_t n = 0;
        check(TryGetFormula(r, c, &p, &n));
        return p ? std::string(p, n) : std::string();
    }
    SpreadsheetPtr<ISpreadsheetStyle> CreateStyle() {
        ISpreadsheetStyle* s = nullptr;
        check(TryCreateStyle(&s));
        return SpreadsheetPtr<ISpreadsheetStyle>::adopt(s);
    }
    SpreadsheetPtr<ISpreadsheetDimensions> Dimensions() {
        ISpreadsheetDimensions* d = nullptr;
        check(TryGetDimensions(&d));
        return SpreadsheetPtr<ISpreadsheetDimensions>::adopt(d);
    }
    SpreadsheetPtr<ISpreadsheetColumns> Columns(const std::string& range) {
        ISpreadsheetColumns* c = nullptr;
        check(TryGetColumns(range.c_str(), &c));
        return SpreadsheetPtr<ISpreadsheetColumns>::adopt(c);
    }
    SpreadsheetPtr<ISpreadsheetRows> Rows(const std::string& range) {
        ISpreadsheetRows* r = nullptr;
        check(TryGetRows(range.c_str(), &r));
        return SpreadsheetPtr<ISpreadsheetRows>::adopt(r);
    }
    SpreadsheetPtr<ISpreadsheetRange> Range(const std::string& range) {
        ISpreadsheetRange* r = nullptr;
        check(TryGetRange(range.c_str(), &r));
        return SpreadsheetPtr<ISpreadsheetRange>::adopt(r);
    }
    SpreadsheetPtr<ISpreadsheetChart> CreateChart(int kind, int top, int left, int bottom, int right) {
        ISpreadsheetChart* c = nullptr;
        check(TryCreateChart(kind, top, left, bottom, right, &c));
        return SpreadsheetPtr<ISpreadsheetChart>::adopt(c);
    }
    void SetDefaultRowHeight(double p) { check(TrySetDefaultRowHeight(p)); }
    void SetShowGridlines(bool on) { check(TrySetShowGridlines(on)); }
    inline SpreadsheetPtr<ISpreadsheetWorkbook> Workbook();
};

class ISpreadsheetWorkbook : public ISpreadsheetObject {
public:
    // Appends a sheet; names must be unique in the workbook (compared without regard to case).
    virtual SpreadsheetStatus TryAddWorksheet(const char* name, ISpreadsheetWorksheet** sheet) noexcept = 0;
    virtual SpreadsheetStatus TryGetWorksheet(int index, ISpreadsheetWorksheet** sheet) noexcept = 0;  // from 1
    virtual SpreadsheetStatus TryGetWorksheetByName(const char* name, ISpreadsheetWorksheet** sheet) noexcept = 0;
    virtual int WorksheetCount() const noexcept = 0;
    // What the reading of the workbook changed of what its file holds, in Portuguese and naming the
    // sheets and cells (a text longer than the 32 767 characters a cell holds, cut to them); empty
    // when nothing, and for a workbook made here.
    virtual const char* ReadingNotice() const noexcept = 0;
    // Integer setting that every workbook of the program receives (5); kept, without effect.
    virtual SpreadsheetStatus TrySetOption(int value) noexcept = 0;
    // Writes the workbook to its target: a file (through a temporary file in the target's folder,
    // renamed over it, so a failed write keeps the old file) or the in-memory byte store. A workbook
    // opened for reading only writes nothing. After Close the workbook's sheets still read.
    virtual SpreadsheetStatus TryClose() noexcept = 0;
    // Bytes of an in-memory workbook after Close (size 0 before, or for a file-bound workbook).
    virtual std::size_t ByteSize() const noexcept = 0;
    virtual SpreadsheetStatus TryCopyBytes(void* dest, std::size_t capacity) const noexcept = 0;

    SpreadsheetPtr<ISpreadsheetWorksheet> AddWorksheet(const std::string& name) {
        ISpreadsheetWorksheet* s = nullptr;
        check(TryAddWorksheet(name.c_str(), &s));
        return SpreadsheetPtr<ISpreadsheetWorksheet>::adopt(s);
    }
    SpreadsheetPtr<ISpreadsheetWorksheet> Worksheet(int index) {
        ISpreadsheetWorksheet* s = nullptr;
        check(TryGetWorksheet(index, &s));
        return SpreadsheetPtr<ISpreadsheetWorksheet>::adopt(s);
    }
    SpreadsheetPtr<ISpreadsheetWorksheet> WorksheetByName(const std::string& name) {
        ISpreadsheetWorksheet* s = nullptr;
        check(TryGetWorksheetByName(name.c_str(), &s));
        return SpreadsheetPtr<ISpreadsheetWorksheet>::adopt(s);
    }
    void SetOption(int v) { check(TrySetOption(v)); }
    void Close() { check(TryClose()); }
    std::vector<unsigned char> Bytes() const {
        std::vector<unsigned char> out(ByteSize());
        if (!out.empty()) check(TryCopyBytes(out.data(), out.size()));
        return out;
    }
};

inline SpreadsheetPtr<ISpreadsheetWorkbook> ISpreadsheetWorksheet::Workbook() {
    ISpreadsheetWorkbook* w = nullptr;
    check(TryGetWorkbook(&w));
    return SpreadsheetPtr<ISpreadsheetWorkbook>::adopt(w);
}

// File types the engine tells apart by content.
enum SpreadsheetFileType : int { FileTypeUnknown = 0, FileTypeXlsx = 1, FileTypeOds = 2, FileTypeXls = 3 };

class ISpreadsheetEngine : public ISpreadsheetObject {
public:
    // Opens the workbook at readPath (.xlsx, .ods or .xls, told apart by content). Close writes the
    // workbook to writePath as .xlsx; when writePath is empty or names the same file as readPath, the
    // workbook is opened for reading only and Close writes nothing (a source file is never written
    // back). A writePath ending in ".xls" gives NotSupported: the engine writes .xlsx only.
    virtual SpreadsheetStatus TryOpen(const char* readPath, const char* writePath, ISpreadsheetWorkbook** wb) noexcept = 0;
    // A new, empty workbook that Close writes to path (.xlsx; ".xls" gives NotSupported).
    virtual SpreadsheetStatus TryCreate(const char* path, ISpreadsheetWorkbook** wb) noexcept = 0;
    // A new, empty workbook that Close writes into the workbook's byte store (read with Bytes()).
    virtual SpreadsheetStatus TryCreateInMemory(ISpreadsheetWorkbook** wb) noexcept = 0;
    // A workbook read from bytes; Close writes the (changed) workbook into its byte store as .xlsx.
    virtual SpreadsheetStatus TryOpenFromBytes(const void* data, std::size_t size, ISpreadsheetWorkbook** wb) noexcept = 0;

    SpreadsheetPtr<ISpreadsheetWorkbook> Open(const std::string& readPath, const std::string& writePath = {}) {
        ISpreadsheetWorkbook* w = nullptr;
        check(TryOpen(readPath.c_str(), writePath.c_str(), &w));
        return SpreadsheetPtr<ISpreadsheetWorkbook>::adopt(w);
    }
    SpreadsheetPtr<ISpreadsheetWorkbook> Create(const std::string& path) {
        ISpreadsheetWorkbook* w = nullptr;
        check(TryCreate(path.c_str(), &w));
        return SpreadsheetPtr<ISpreadsheetWorkbook>::adopt(w);
    }
    SpreadsheetPtr<ISpreadsheetWorkbook> CreateInMemory() {
        ISpreadsheetWorkbook* w = nullptr;
        check(TryCreateInMemory(&w));
        return SpreadsheetPtr<ISpreadsheetWorkbook>::adopt(w);
    }
    SpreadsheetPtr<ISpreadsheetWorkbook> OpenFromBytes(const void* data, std::size_t size) {
        ISpreadsheetWorkbook* w = nullptr;
        check(TryOpenFromBytes(data, size, &w));
        return SpreadsheetPtr<ISpreadsheetWorkbook>::adopt(w);
    }
};

using SpreadsheetEnginePtr = SpreadsheetPtr<ISpreadsheetEngine>;
using SpreadsheetWorkbookPtr = SpreadsheetPtr<ISpreadsheetWorkbook>;
using SpreadsheetWorksheetPtr = SpreadsheetPtr<ISpreadsheetWorksheet>;
using SpreadsheetStylePtr = SpreadsheetPtr<ISpreadsheetStyle>;
using SpreadsheetFontPtr = SpreadsheetPtr<ISpreadsheetFont>;
using SpreadsheetDimensionsPtr = SpreadsheetPtr<ISpreadsheetDimensions>;

// The export of the engine library: returns a new engine with one reference for the caller, or null.
extern "C" {
typedef ISpreadsheetEngine* (*SpreadsheetStartFn)();
}
