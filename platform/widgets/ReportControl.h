#pragma once
// The report control: a list of records under a column header, with sorting by a click on a
// caption, a filter, a column chooser, header rows (a row for a new record above the list),
// footer rows (fixed below it), multiple selection, a focused row, copying as tab-separated text
// and a layout that can be saved in the settings.
//
//   kit::ReportControl list;
//   list.AddColumn(new kit::ReportColumn(0, "Id", 40));
//   list.AddColumn(new kit::ReportColumn(1, "Municipio", 160));
//   list.AddRecord(record);               // or bind a query:
//   list.GetDataManager()->SetDataSource(recordset);
//   list.GetDataManager()->DataBind();    // one column per field, one record per row
//   list.Populate();
//   connect(&list, &kit::ReportControl::itemClicked, ...);
//
// Rows are the records that pass the filter, in the sort order; GetRows() hands them out in
// display order, GetSelectedRows() the selected ones top to bottom. Row objects live as long as
// the control; a row names a position, so after a new Populate or sort it may show another
// record.

#include "ReportModel.h"

#include <QIcon>
#include <QList>
#include <QPointer>
#include <QTableView>

#include <memory>
#include <vector>

class QMenu;
class QTimer;

namespace sql {
class Recordset;
}

namespace kit {

class ReportColumn;
class ReportColumns;
class ReportControl;
class ReportHeader;
class ReportModel;
class ReportRecord;
class ReportRecords;
class ReportRows;
class ReportRowsView;
class ReportFilterEditControl;
class ReportSubListControl;

class ReportRow {
public:
    // Position among the rows of its part (body, header rows or footer rows).
    int GetIndex() const { return m_nIndex; }
    // The record the row shows now; null when the row is past the end.
    ReportRecord* GetRecord() const;
    bool IsHeaderRow() const;
    bool IsFooterRow() const;
    bool IsSelected() const;
    void SetSelected(bool selected);
    bool IsFocused() const;
    // Scrolls the row into view.
    void EnsureVisible();
    ReportControl* GetControl() const;

private:
    friend class ReportRows;
    ReportRow(ReportRows* rows, int index) : m_pRows(rows), m_nIndex(index) {}
    ReportRows* m_pRows;
    int m_nIndex;
};

class ReportRows {
public:
    int GetCount() const;
    // Null when out of range.
    ReportRow* GetAt(int index) const;

    ReportRows(ReportControl* control, ReportModel* model);
    ~ReportRows();
    ReportRows(const ReportRows&) = delete;
    ReportRows& operator=(const ReportRows&) = delete;
    ReportControl* control() const { return m_pControl; }
    ReportModel* model() const { return m_pModel; }

private:
    ReportControl* m_pControl;
    ReportModel* m_pModel;
    mutable std::vector<std::unique_ptr<ReportRow>> m_rows;
};

// The selected body rows, top to bottom.
class ReportSelectedRows {
public:
    int GetCount() const { return int(m_rows.size()); }
    ReportRow* GetAt(int index) const;
    bool Contains(const ReportRow* row) const;
    // Walking the selection: pos = GetFirstSelectedRowPosition(); while (pos >= 0) { row =
    // GetNextSelectedRow(pos); ... } (-1 ends the walk).
    int GetFirstSelectedRowPosition() const { return m_rows.empty() ? -1 : 0; }
    ReportRow* GetNextSelectedRow(int& position) const;
    auto begin() const { return m_rows.begin(); }
    auto end() const { return m_rows.end(); }

private:
    friend class ReportControl;
    std::vector<ReportRow*> m_rows;
};

// Binds a query to the control: one column per field (captioned with the field's name, showing
// the item of the field's ordinal) and one record per row. The control shares the recordset with
// its owner and never leaves its cursor moved (see ReportBoundTable.h).
class ReportDataManager {
public:
    explicit ReportDataManager(ReportControl* control) : m_pControl(control) {}

    void SetDataSource(std::shared_ptr<sql::Recordset> recordset);
    const std::shared_ptr<sql::Recordset>& GetDataSource() const { return m_pDataSource; }
    // Rebuilds the columns and the records from the data source and populates the control.
    // False when there is no open data source or when its owner holds a pending edit on it (the
    // control then keeps what it showed).
    bool DataBind();
    // A record with one empty item per field, typed as its field, for a new-record row; only the
    // fields the recordset writes are editable. Null without a bound data source. The caller owns
    // it (normally by adding it to the header records).
    ReportRecord* CreateEmptyRecord() const;
    // Writes the record's values as a new row of the data source (AddNew, the fields it writes,
    // Update) and, with addToReport, shows the new row as the last row of the control. False when
    // the data source refuses it; nothing is left pending then and the record keeps its values.
    bool AddRecord(ReportRecord* record, bool addToReport = true);

private:
    ReportControl* m_pControl;
    std::shared_ptr<sql::Recordset> m_pDataSource;
};

struct ReportPaintManager {
    // Printed pages get a frame around their contents.
    bool m_bPrintPageRectangle = false;
};

class ReportControl : public QTableView {
    Q_OBJECT
public:
    explicit ReportControl(QWidget* parent = nullptr);
    ~ReportControl() override;

    // Columns.
    ReportColumns* GetColumns() const { return m_columns.get(); }
    // Appends the column (the control owns it) and returns it.
    ReportColumn* AddColumn(ReportColumn* column);
    ReportHeader* GetReportHeader() const { return m_header.get(); }

    // Records of the body. Changes show after Populate; a change inside an item repaints by itself.
    ReportRecords* GetRecords() const { return m_records.get(); }
    ReportRecord* AddRecord(ReportRecord* record);
    // Rebuilds the rows: the records that pass the filter, in the sort order.
    void Populate();
    // Removes the record and its row at once; false when it is not a body record.
    bool RemoveRecordEx(ReportRecord* record);
    // Empties the control: records, rows and any bound query (columns stay).
    void ResetContent();
    // Reads every shown cell again.
    void RedrawControl();

    ReportRows* GetRows() const { return m_rows.get(); }
    ReportSelectedRows GetSelectedRows() const;
    // The row with the keyboard focus (a body row, or a header row while the header rows have the
    // focus); null when none.
    ReportRow* GetFocusedRow() const;
    void SetFocusedRow(ReportRow* row);

    // Header rows (shown between the column header and the body, e.g. a row for a new record) and
    // footer rows (fixed under the body).
    ReportRecords* GetHeaderRecords() const { return m_headerRecords.get(); }
    ReportRecords* GetFooterRecords() const { return m_footerRecords.get(); }
    ReportRows* GetHeaderRows() const { return m_headerRowsList.get(); }
    ReportRows* GetFooterRows() const { return m_footerRowsList.get(); }
    void ShowHeaderRows(bool show = true);
    bool IsHeaderRowsVisible() const { return m_bShowHeaderRows; }
    void ShowFooterRows(bool show = true);
    bool IsFooterRowsVisible() const { return m_bShowFooterRows; }
    void PopulateHeaderRows();
    void PopulateFooterRows();
    void HeaderRowsAllowEdit(bool allow = true);
    bool IsHeaderRowsAllowEdit() const { return m_bHeaderRowsAllowEdit; }

    // Editing of item texts in the body (check boxes of editable items toggle either way).
    void AllowEdit(bool allow = true);
    bool IsAllowEdit() const { return m_bAllowEdit; }
    void SetMultipleSelection(bool multiple = true);
    bool IsMultipleSelection() const;

    // Icons of items and column captions, by index.
    void SetImageList(const QList<QIcon>& images);
    QIcon GetImage(int index) const;

    // Only the records with the text in one of their shown cells (case and accents aside).
    void SetFilterText(const QString& text);
    const QString& GetFilterText() const { return m_strFilterText; }

    // The selected rows as text: the shown columns in their order, separated by tabs, one line
    // per row, top to bottom.
    QString GetSelectedRowsText() const;
    bool CanCopy() const;
    // Puts GetSelectedRowsText on the clipboard.
    void Copy();

    // The column layout (order, widths, shown columns, sort column). Restoring refuses a state
    // made for other columns.
    QByteArray SerializeState() const;
    bool RestoreState(const QByteArray& state);
    // The same through the settings: section "ReportControl", the given value.
    bool SaveState(const QString& entry = QStringLiteral("State")) const;
    bool LoadState(const QString& entry = QStringLiteral("State"));

    ReportDataManager* GetDataManager() const { return m_dataManager.get(); }
    ReportPaintManager* GetPaintManager() const { return m_paintManager.get(); }

    // The column header.
    QHeaderView* header() const { return horizontalHeader(); }

    // Internal: used by the header, the rows, the data manager and the outside controls.
    ReportModel* bodyModel() const { return m_bodyModel; }
    ReportModel* headerRowsModel() const { return m_headerModel; }
    ReportModel* footerRowsModel() const { return m_footerModel; }
    QTableView* viewOf(const ReportModel* model) const;
    ReportRow* rowAt(const ReportModel* model, int row) const;
    void setAutoColumnSizing(bool on);
    bool autoColumnSizing() const { return m_bAutoColumnSizing; }
    void setAllowColumnSort(bool on) { m_bAllowSort = on; }
    bool allowColumnSort() const { return m_bAllowSort; }
    void setAllowColumnResize(bool on);
    bool allowColumnResize() const { return m_bAllowResize; }
    void setAllowColumnReorder(bool on);
    bool allowColumnReorder() const;
    void setAllowColumnRemove(bool on) { m_bAllowRemove = on; }
    bool allowColumnRemove() const { return m_bAllowRemove; }
    void attachSubList(ReportSubListControl* list);
    void attachFilterEdit(ReportFilterEditControl* edit);
    void bindTable(std::shared_ptr<class ReportBoundTable> table);
    void boundRowAppended();
    // Sorts by the column (a click on its caption); a second sort on the same column reverses it.
    void SortBy(ReportColumn* column, bool increasing);
    // The header menu: sorting and the shown columns, at the given column.
    QMenu* createHeaderMenu(int logicalColumn, QWidget* parent);
    void showHeaderMenu(const QPoint& globalPos, int logicalColumn);

signals:
    // A click on a cell (after a click on a check box has toggled it).
    void itemClicked(kit::ReportRow* row, kit::ReportColumn* column);
    void itemDoubleClicked(kit::ReportRow* row, kit::ReportColumn* column);
    // A check box changed, by the mouse or by Space.
    void itemCheckChanged(kit::ReportRow* row, kit::ReportColumn* column);
    // The user finished editing a cell's text.
    void valueChanged(kit::ReportRow* row, kit::ReportColumn* column);
    // Every key pressed in the control, after the control has handled it (arrows have moved the
    // focus by then).
    void keyDown(int key);
    void focusedRowChanged(kit::ReportRow* row);
    void rowsSelectionChanged();
    // The user sorted by a column.
    void sortChanged();

protected:
    // Before the focus moves to another row or column; false keeps it where it is. The default
    // allows every move.
    virtual bool OnFocusChanging(ReportRow* newRow, ReportColumn* newColumn);
    // Every key pressed in the body or in the header or footer rows, before anything else; the
    // base runs the control's own handling and signals keyDown. An override that calls the base
    // keeps the keyboard working.
    virtual void OnKeyDown(QKeyEvent* event);

    void keyPressEvent(QKeyEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
    void focusInEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void changeEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    friend class ReportRowsView;
    friend class ReportRow;
    using QTableView::setModel;

    void columnsChanged(ReportColumn* column, int change);
    void applyHeaderLayout();
    void applyLayoutTo(QTableView* view);
    void layoutColumns();
    void onSectionResized(int logical, int oldSize, int newSize);
    void onSectionMoved();
    void onHeaderClicked(int logical);
    void scheduleRefresh();
    void sizeBoundColumns();
    void placeFixedRows();
    // Rows of one height, from the font: room for the text, an icon and a check box.
    void applyRowHeight();
    int fixedRowsHeight(const ReportModel* model, const ReportRowsView* view) const;
    // The view of the header rows (top) or of the footer rows, made on first use.
    ReportRowsView* rowsView(bool top) const;
    void connectView(ReportModel* model, QTableView* view);
    void placeHeaderRowsInTabOrder();
    void dispatchKey(ReportModel::Section section, QKeyEvent* event);
    // The focus moved inside a part, or into another part (previous invalid: no way back).
    void noteCurrent(ReportModel::Section section, const QModelIndex& current, const QModelIndex& previous);
    bool toggleCheck(QTableView* view, const QModelIndex& current);
    ReportModel* modelOf(ReportModel::Section section) const;
    QTableView* viewOfSection(ReportModel::Section section) const;

    std::unique_ptr<ReportColumns> m_columns;
    std::unique_ptr<ReportHeader> m_header;
    std::unique_ptr<ReportRecords> m_records;
    std::unique_ptr<ReportRecords> m_headerRecords;
    std::unique_ptr<ReportRecords> m_footerRecords;
    std::unique_ptr<ReportDataManager> m_dataManager;
    std::unique_ptr<ReportPaintManager> m_paintManager;
    ReportModel* m_bodyModel = nullptr;
    ReportModel* m_headerModel = nullptr;
    ReportModel* m_footerModel = nullptr;
    std::unique_ptr<ReportRows> m_rows;
    std::unique_ptr<ReportRows> m_headerRowsList;
    std::unique_ptr<ReportRows> m_footerRowsList;
    mutable ReportRowsView* m_headerView = nullptr;
    mutable ReportRowsView* m_footerView = nullptr;
    QPointer<ReportSubListControl> m_subList;
    QPointer<ReportFilterEditControl> m_filterEdit;
    QList<QIcon> m_images;
    QString m_strFilterText;
    QTimer* m_refreshTimer;
    std::vector<int> m_order; // logical columns in the order shown
    ReportRow* m_pFocused = nullptr;
    ReportColumn* m_pFocusedColumn = nullptr;
    ReportModel::Section m_focusSection = ReportModel::Body;
    ReportModel::Section m_keySection = ReportModel::Body;
    bool m_bShowHeaderRows = false;
    bool m_bShowFooterRows = false;
    bool m_bHeaderRowsAllowEdit = false;
    bool m_bAllowEdit = false;
    bool m_bAutoColumnSizing = true;
    bool m_bAllowSort = true;
    bool m_bAllowResize = true;
    bool m_bAllowRemove = true;
    bool m_bSizingColumns = false;
    bool m_bRevertingFocus = false;
    bool m_bBatchColumns = false;
    bool m_bPlacing = false;
    bool m_bInFocusHook = false;
    bool m_bConstructed = false;
    QKeyEvent* m_pPassingKey = nullptr;
};

} // namespace kit

Q_DECLARE_METATYPE(kit::ReportRow*)
Q_DECLARE_OPAQUE_POINTER(kit::ReportColumn*)
Q_DECLARE_METATYPE(kit::ReportColumn*)
