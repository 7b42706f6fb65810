#pragma once
// A grid over rows that live elsewhere (the records of a query): it holds no cell data and asks
// its owner for the text and alignment of each cell when it shows, prints or copies it. Row 0
// is the caption row when the grid has one, drawn as the column headings; rows are selected
// whole in list mode. A click on a caption is reported and nothing more: the owner re-queries
// in another order and sets the sort mark, the grid never reorders rows itself. Ctrl+F is
// reported, Ctrl+C copies the selected cells as tab-separated text.

#include "GridColumn.h"
#include "GridPrint.h"

#include <QTableView>

#include <functional>
#include <memory>

class QPainter;

namespace fw {
struct PrintInfo;
}

namespace kit {

// One request for a cell's contents, answered by the owner's handler.
struct GridDispInfo {
    int row = 0;               // grid row: 0 is the caption row when the grid has one
    int column = 0;
    int format = GridAlignLeft; // GridAlign code of the text
    QString text;
    // A handler that cannot read the cell leaves its text and may say why: the grid shows the
    // first such message once, after it has painted, and not again until its rows are set anew.
    QString errorText;
    QString errorCaption;
};

class VirtualGridModel;

class VirtualGrid : public QTableView {
    Q_OBJECT
public:
    using DispInfoHandler = std::function<void(GridDispInfo&)>;

    explicit VirtualGrid(QWidget* parent = nullptr);
    ~VirtualGrid() override;

    // Where the cells' texts come from; without a handler every cell is empty.
    void SetDispInfoHandler(DispInfoHandler handler);

    // Rows count the caption row when there is one.
    void SetRowCount(int rows);
    int GetRowCount() const;
    void SetColumnCount(int columns);
    int GetColumnCount() const;
    // 0 or 1: whether row 0 is the caption row.
    void SetFixedRowCount(int rows);
    int GetFixedRowCount() const;
    // No rows and no columns.
    void DeleteAllItems();

    void SetColumnWidth(int column, int width);
    int GetColumnWidth(int column) const;
    // Fits each column to its caption and the rows to the font.
    void AutoSize();

    // Background of the data cells; invalid for the look's own.
    void SetDefaultCellBackColor(const QColor& color);
    QColor GetDefaultCellBackColor() const;

    // Whole rows selected (the default) or single cells.
    void SetListMode(bool wholeRows);
    bool GetListMode() const;
    CellId GetFocusCell() const;
    // Makes the cell current without selecting it; an invalid cell clears the focus.
    void SetFocusCell(int row, int column);
    // Selects the block (and nothing else); invalid clears the selection.
    void SetSelectedRange(const CellRange& range);
    void SetSelectedRange(int top, int left, int bottom, int right) { SetSelectedRange(CellRange(top, left, bottom, right)); }
    // The block that bounds the selected cells; invalid when none.
    CellRange GetSelectedRange() const;
    void EnsureVisible(int row, int column);
    bool IsValid(int row, int column) const;

    // Caption clicks are reported through captionClicked (on by default).
    void SetHeaderSort(bool enabled);
    bool GetHeaderSort() const { return m_headerSort; }
    // Records the sorted column (-1 for none) and its direction and marks its caption; the
    // selection and the focus cell are cleared, since the rows are about to change.
    void SetSortColumn(int column, bool ascending);
    int GetSortColumn() const { return m_sortColumn; }
    bool GetSortAscending() const { return m_sortAscending; }

    // Asks again for every cell shown, after the rows behind the grid changed.
    void Refresh();

    // The selected cells (whole selected rows in list mode) as tab-separated text, and its copy
    // to the clipboard.
    QString SelectionText() const;
    void OnEditCopy();

    // Printing, from a view's print steps: begin lays out the pages and sets the run's last page.
    void SetPrintMargins(const QMarginsF& millimetres);
    void OnBeginPrinting(QPainter& painter, fw::PrintInfo& info);
    void OnPrint(QPainter& painter, fw::PrintInfo& info);
    void OnEndPrinting(QPainter& painter, fw::PrintInfo& info);

signals:
    void captionClicked(int column);
    void findRequested();
    void focusCellChanged(int row, int column);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // Type-to-find would read every row through the handler: the grid has none.
    void keyboardSearch(const QString&) override {}
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void onSectionClicked(int section);
    void showReadError(const QString& text, const QString& caption);
    void applyRowHeight();
    QModelIndex indexOf(int row, int column) const;

    VirtualGridModel* m_model;
    GridPrinter m_printer;
    bool m_headerSort = true;
    int m_sortColumn = -1;
    bool m_sortAscending = true;
    bool m_listMode = true;
    bool m_errorShown = false;
};

} // namespace kit
