#pragma once
// An editable grid of typed cells, kept column by column (texts, reals, whole numbers, ticks,
// choices), for samples of tens of thousands of rows by dozens of variables.
//
// Rows and columns are numbered as the grid shows them: with a fixed row (SetFixedRowCount(1))
// row 0 is the caption row, drawn as the column headings, and data rows start at 1; without
// one, row 0 is the first data row. Fixed columns are leading columns drawn like headings,
// never edited; frozen columns stay in place while the others scroll. A filter bar under the
// headings hides the rows whose cells do not hold what the user typed. Rows keep their order
// as stored; a click on a heading sorts them by that column when heading sorts are on.
//
// The keyboard follows the spreadsheet rules the sample grids were always used with: typing,
// F2, a double click or Enter begin editing; Enter ends an edit and moves down or right (or
// asks the owner for a new row on the last cell); Tab, the arrows, Home and End end an edit at
// the text's edges and go on editing in the next cell; Escape drops the edit. Owners tune
// these with SetOption. Cells the user changes (an edit, a tick, a choice, a paste) are reported
// with itemChanged, after the change; cells set by the owner are not.

#include "GridColumn.h"
#include "GridPrint.h"

#include <QTableView>

#include <functional>
#include <vector>

class QPainter;
class QTimer;

namespace fw {
struct PrintInfo;
}

namespace kit {

class CellGridModel;
class CellGridDelegate;
class CellGridFrozenView;
class GridFilterHeader;
class GridStorage;

class CellGrid : public QTableView {
    Q_OBJECT
public:
    // Keyboard options (SetOption); each holds 1 (on) or 0 (off).
    enum Option {
        EnterBeginsEdit = 0, // Enter may begin editing (on)
        TabEndsEdit,         // Tab ends an edit (on)
        LeftRightEndEdit,    // Left and Right end an edit at the text's edges (on)
        UpDownEndEdit,       // Up and Down end an edit (on)
        HomeEndEndEdit,      // Home and End end an edit at the text's edges (on)
        EnterMovesDown,      // after Enter the current cell moves down, else right (on)
        KeepLastCell,        // Enter on the very last cell selects it again (on)
        EditAfterEnter,      // after the move that follows Enter, editing begins (off)
        OptionCount
    };
    // Why an edit ended, as endInplaceEdit reports it.
    enum EndEditReason {
        EndEditOther = 0, // the focus went elsewhere, or a choice was made
        EndEditEnter,
        EndEditEscape,
        EndEditTab,
        EndEditBacktab,
        EndEditLeft,
        EndEditRight,
        EndEditUp,
        EndEditDown,
        EndEditHome,
        EndEditEnd,
    };
    // Orders two rows by a column: negative, 0 or positive.
    using Compare = std::function<int(int row1, int row2, int column)>;
    // The value of a cell of a virtual grid: a double, a whole number or a text; empty for none.
    using VirtualValue = std::function<QVariant(int row, int column)>;

    explicit CellGrid(QWidget* parent = nullptr);
    ~CellGrid() override;

    // ---- Columns
    // Inserts a column (at the end for -1 or past the end) and returns its index.
    int InsertColumn(int column, const GridColumn& description);
    int InsertColumn(int column, const QString& heading, int width = 80, GridCellKind kind = GridCellKind::Text);
    // Inserts the columns in this order from `column` (at the end for -1 or past the end) in one
    // step, however many there are; returns the index of the first.
    int InsertColumns(int column, const std::vector<GridColumn>& descriptions);
    // `count` columns like `description`, in one step.
    int InsertColumns(int column, int count, const GridColumn& description);
    void DeleteColumn(int column);
    void DeleteAllColumns();
    // Adds text columns or drops the last ones.
    void SetColumnCount(int columns);
    int GetColumnCount() const;
    const GridColumn& GetColumn(int column) const;
    // Replaces a column's description; a change of kind empties its cells.
    void SetColumn(int column, const GridColumn& description);
    void SetColumnKind(int column, GridCellKind kind);
    void SetColumnHeading(int column, const QString& heading);
    QString GetColumnHeading(int column) const;
    // The heading of every column without one of its own, made as it is asked for: a sheet's
    // thousands of columns need no text each. An empty function leaves such headings empty.
    void SetHeadingFormat(std::function<QString(int column)> format);
    void SetColumnIcon(int column, const QIcon& icon);
    void SetColumnWidth(int column, int width);
    int GetColumnWidth(int column) const;
    void SetColumnAlign(int column, int align);    // GridAlign code
    void SetHeaderAlign(int column, int align);
    void SetColumnDecimals(int column, int decimals);
    void SetColumnOptions(int column, const QStringList& options);
    void SetColumnReadOnly(int column, bool readOnly);
    void SetColumnBackColor(int column, const QColor& color);
    // Draws the column in the headings' colours, following the look (a row-number column).
    void SetColumnHeadingLook(int column, bool headingLook);
    // Most characters the user may type into a text cell of the column; 0 for the grid's limit.
    void SetColumnTextLimit(int column, int limit);
    // Most characters for every text column without a limit of its own; 0 for none.
    void SetDefaultTextLimit(int limit);
    void SetColumnVisible(int column, bool visible);
    bool IsColumnVisible(int column) const;
    // Lets the user drag columns to another place (never into the fixed or frozen ones).
    void SetColumnsMovable(bool movable);
    // Columns by the order the user sees them.
    int GetColumnOrderIndex(int column) const;
    int GetColumnAtOrder(int position) const;

    // ---- Rows
    // Rows in all, the caption row included when the grid has one.
    void SetRowCount(int rows);
    int GetRowCount() const;
    // Adds an empty row at the end and returns its row.
    int AppendRow();
    void AppendRows(int count);
    // Inserts an empty row so that it becomes this row.
    int InsertRowAt(int row);
    void RemoveRow(int row);
    // Removes the rows (any order, each once).
    void RemoveRows(std::vector<int> rows);
    // Removes every data row.
    void RemoveAll();
    // No rows and no columns.
    void DeleteAllItems();
    // A number the owner keeps with a row (0 for a new row); it travels with the row.
    void SetRowData(int row, qint64 value);
    qint64 GetRowData(int row) const;
    // The first row holding the value; -1 when none.
    int FindRowByData(qint64 value) const;
    // The row count when the row was made (the place an appended row got); it travels with it.
    int GetRowId(int row) const;
    // False when the filter bar hides the row.
    bool IsRowVisible(int row) const;

    // ---- Fixed and frozen parts
    // 0 or 1: whether row 0 is the caption row.
    void SetFixedRowCount(int rows);
    int GetFixedRowCount() const;
    void SetFixedColumnCount(int columns);
    int GetFixedColumnCount() const;
    // Bold text in the fixed columns.
    void SetFixedCellsBold(bool bold);
    // The leading columns that stay in place while the others scroll (fixed columns always do).
    void FreezeColumns(int count);
    void UnfreezeColumns() { FreezeColumns(0); }
    int GetFrozenColumnCount() const { return m_frozenColumns; }

    // ---- Cells
    // The caption row's cells are the column headings. Text written to a number, tick or
    // choice cell is read as the user's typing is; a text that does not fit leaves the cell.
    void SetItemText(int row, int column, const QString& text);
    // The cell as shown ("1.234,50"); a tick reads "1" or "0".
    QString GetItemText(int row, int column) const;
    void SetItemDouble(int row, int column, double value);
    double GetItemDouble(int row, int column) const;
    void SetItemInt(int row, int column, qint64 value);
    qint64 GetItemInt(int row, int column) const;
    void SetItemCheck(int row, int column, bool checked);
    bool GetItemCheck(int row, int column) const;
    // A position in the column's choices, -1 for none.
    void SetItemCombo(int row, int column, int choice);
    int GetItemCombo(int row, int column) const;
    // Any kind: a double, a whole number, a bool or a text; false when the value does not fit.
    bool SetItemValue(int row, int column, const QVariant& value);
    QVariant GetItemValue(int row, int column) const;
    void SetItemBackColor(int row, int column, const QColor& color);
    QColor GetItemBackColor(int row, int column) const;
    bool IsValid(int row, int column) const;

    // Whole columns in one pass, data rows in order (shorter arrays fill the first rows).
    void SetColumnReals(int column, std::vector<double> values);
    void SetColumnIntegers(int column, std::vector<qint64> values);
    void SetColumnTexts(int column, std::vector<QString> values);
    const std::vector<double>& GetColumnReals(int column) const;
    const std::vector<qint64>& GetColumnIntegers(int column) const;
    const std::vector<QString>& GetColumnTexts(int column) const;

    // ---- Merged cells: a block shown, printed and edited as its first cell.
    void MergeRange(const CellRange& range);
    void UnmergeRange(const CellRange& range);
    void UnmergeAll();
    // The merged block that holds the cell; invalid when none.
    CellRange GetMergedRange(int row, int column) const;

    // ---- Editing and keyboard
    void SetReadOnly(bool readOnly);
    bool IsReadOnly() const;
    void SetOption(int option, int value);
    int GetOption(int option) const;
    // The column selected in the row that Enter on the last cell asks for; the columns before
    // it are taken as fixed by the grid's users.
    void SetFirstDataColumn(int column) { m_firstDataColumn = column; }
    int GetFirstDataColumn() const { return m_firstDataColumn; }
    // Begins editing the current cell; false when it cannot be edited.
    bool BeginEdit();
    bool IsEditing() const;

    // ---- Selection
    // Whole rows selected.
    void SetListMode(bool wholeRows);
    bool GetListMode() const;
    // One row (or cell) at a time.
    void SetSingleSelection(bool single);
    CellId GetCurSel() const;
    // Makes the cell current and the only one selected.
    void SetCurSel(int row, int column);
    // Makes the cell current without changing the selection; invalid clears it.
    void SetFocusCell(int row, int column);
    CellId GetFocusCell() const { return GetCurSel(); }
    // Selects a block, adding it to the selection or replacing it.
    void SetSelectedRange(const CellRange& range, bool add = false);
    // The selected blocks (of visible rows), as the user made them.
    std::vector<CellRange> GetSelectedRanges() const;
    // Every visible row that lies in a selected block, each once, top to bottom.
    std::vector<int> GetSelectedRows() const;
    // The row of the current cell (the first row of its merged block); -1 for none.
    int GetCurrentRow() const;
    void EnsureVisible(int row, int column);

    // ---- Sorting
    // A click on a heading sorts the rows by its column (again: the other way) and marks it.
    void SetHeaderSort(bool enabled);
    bool GetHeaderSort() const { return m_headerSort; }
    void SortItems(int column, bool ascending);
    // Replaces the order of SortItems; an empty function restores the order by value.
    void SetCompareFunction(Compare compare) { m_compare = std::move(compare); }
    int GetSortColumn() const { return m_sortColumn; }
    bool GetSortAscending() const { return m_sortAscending; }

    // ---- Row headings
    // A heading column before the cells (the row header), of the given width.
    void EnableRowHeader(bool enable, int width = 30);
    // The row header shows each row's place (1, 2, ...).
    void EnableLineNumbers(bool enable);

    // ---- Filter bar
    void EnableFilterBar(bool enable, const QString& prompt = QString());
    bool IsFilterBarEnabled() const;
    void SetFilterText(int column, const QString& text);
    QString GetFilterText(int column) const;
    // Shows every row again and empties the boxes.
    void ClearFilter();
    // Decides again which rows the filter bar lets through. What the user types in the boxes
    // applies once he pauses; texts set by the owner apply at once.
    void ApplyFilter();
    // Whether a cell fails its column's filter text (its row is then hidden). By default the
    // cell's text must hold the filter text, letter case and accents aside.
    virtual bool IsItemFilteredByFilterBar(int row, int column, const QString& filter) const;

    // ---- Virtual mode: cells read from the callback, nothing stored, nothing edited.
    void SetVirtualMode(int rows, VirtualValue value);
    void ClearVirtualMode();
    bool IsVirtualMode() const;

    // ---- Clipboard
    // The selected cells (bounding block, unselected cells empty) as tab-separated text.
    QString SelectionText() const;
    void Copy();
    // Asks "Deseja substituir o conteúdo das células?" when cells are selected, then writes
    // the clipboard's text from the top-left selected cell (or the current cell) on. With an
    // edit open, the text goes into the edit.
    bool PasteFromClipboard();
    // Writes tab-separated text from the cell on, skipping hidden rows and columns, never
    // adding any; numbers read in the display or the C notation. Selects what it wrote.
    bool PasteText(int row, int column, const QString& text);
    // The fields the last paste could not write (a word into a number cell, say), each as
    // "<heading>, linha <n>: <text>"; the cells kept their values. Empty fields are not listed.
    const QStringList& LastPasteRefused() const { return m_pasteRefused; }
    // What of the last paste fell outside the grid, blank fields aside.
    struct PasteOutside {
        int lines = 0;     // lines of the text below the last row
        int firstLine = 0; // the first of them, counted from 1 in the text
        int fields = 0;    // fields right of the last column...
        int linesCut = 0;  // ...over this many lines
    };
    const PasteOutside& LastPasteOutside() const { return m_pasteOutside; }

    // ---- Columns chooser: a small window where the user shows and hides columns.
    void ShowColumnsChooser(bool show);
    bool IsColumnsChooserVisible() const;

    // ---- Printing, from a view's print steps: begin lays out the pages and sets the last page.
    void SetPrintMargins(const QMarginsF& millimetres);
    QMarginsF GetPrintMargins() const;
    void OnBeginPrinting(QPainter& painter, fw::PrintInfo& info);
    void OnPrint(QPainter& painter, fw::PrintInfo& info);
    void OnEndPrinting(QPainter& painter, fw::PrintInfo& info);
    // The page layout of the print run under way (owners and tests read where the cells go).
    const GridPrinter& PrintLayout() const { return m_printer; }

    // Row height from the font: its text height plus room around it.
    void SetRowHeight();

    // The stored cells, for an owner that reads a whole sample at once.
    const GridStorage& Storage() const;
    // The filter bar's header (tests and owners that place focus).
    GridFilterHeader* filterHeader() const { return m_header; }

signals:
    // The user changed the cell (after the change).
    void itemChanged(int row, int column);
    // The current cell or the selection changed.
    void selChanged();
    // An in-place edit ended; sent after the edit is fully closed.
    void endInplaceEdit(int row, int column, int reason);
    // Enter on the last cell of the last row: the owner appends a row now; the grid then makes
    // that row's cell at the first data column current.
    void appendRowRequested();
    // The rows were sorted by a heading click.
    void sorted(int column, bool ascending);
    void columnsChooserVisibleChanged(bool visible);
    // A paste left something out: fields no cell took (LastPasteRefused lists them) or text
    // outside the grid (LastPasteOutside); sent once, after the paste.
    void pasteRefused(const QStringList& fields);
    // What the user typed is no value of the cell's kind (letters in a number cell): the cell
    // keeps its value, and the grid tells the user so once the edit has closed.
    void editRefused(int row, int column, const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyboardSearch(const QString&) override {}
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = QAbstractItemView::EnsureVisible) override;
    bool focusNextPrevChild(bool next) override;
    void resizeEvent(QResizeEvent* event) override;
    void updateGeometries() override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class CellGridDelegate;
    friend class CellGridFrozenView;

    // What follows the model's insertion of `count` columns at `column`, `width(i)` the i-th's.
    void columnsInserted(int column, int count, const std::function<int(int)>& width);

    int stored(int row) const { return row - m_fixedRows; }
    QModelIndex indexOf(int row, int column) const;
    int gridRow(const QModelIndex& index) const;
    bool isCaption(int row) const { return row >= 0 && row < m_fixedRows; }
    bool dataCell(int row, int column) const;
    CellRange storedMerge(int storedRow, int column) const;
    void applySpans();
    void dropMerges();
    void shiftMerges(int from, int delta);
    void removeMergesIn(const std::vector<int>& storedRows);
    int leadingColumns() const;
    void updateFrozen();
    void updateFrozenGeometry();
    void onSectionClicked(int section);
    void applyHeaderClicks(QHeaderView* header, QTableView* view);
    void onSectionMoved(int logical, int oldVisual, int newVisual);
    void onCellEdited(int modelRow, int column);
    void onEditorClosed(QWidget* editor);
    void finishEdit(int storedRow, int column, int reason);
    void moveAfterEnter(int storedRow, int column);
    bool goToNext(int storedRow, int column, int reason);
    void selectStored(int storedRow, int column);
    int lastVisibleVisualColumn() const;
    int nextVisibleColumn(int column, int step) const;
    int firstEditableColumn() const;
    void onFilterText(int column, const QString& text);
    void scheduleFilter();
    void buildColumnsChooser();

    CellGridModel* m_model;
    CellGridDelegate* m_delegate;
    CellGridDelegate* m_frozenDelegate = nullptr; // each view owns the editors it opens
    GridFilterHeader* m_header;
    CellGridFrozenView* m_frozen = nullptr;
    QWidget* m_chooser = nullptr;
    QTimer* m_filterTimer = nullptr;
    GridPrinter m_printer;
    std::vector<CellRange> m_merges; // stored rows
    std::vector<QString> m_filters;
    QStringList m_pasteRefused;
    PasteOutside m_pasteOutside;
    Compare m_compare;
    int m_options[OptionCount] = {1, 1, 1, 1, 1, 1, 1, 0};
    int m_firstDataColumn = 0;
    int m_fixedRows = 0;
    int m_frozenColumns = 0;
    int m_sortColumn = -1;
    bool m_sortAscending = true;
    bool m_headerSort = false;
    bool m_listMode = false;
    bool m_rowHeader = false;
    bool m_movingSection = false;
    bool m_geometriesPending = false; // the headings and scroll bars wait for the grid to show
};

} // namespace kit
