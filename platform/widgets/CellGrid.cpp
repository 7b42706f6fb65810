/*
 * Shows a table of typed columns whose callers count in grid rows, while the data lie in stored
 * rows and the view draws model rows. A grid row is a stored row plus m_fixedRows, and a stored
 * row that the filter hides has no model row, so code here converts before it touches the view.
 * Merges are kept in stored rows, and applySpans turns them into view spans. A second view over
 * the same model and selection draws the leading columns; updateFrozen and updateFrozenGeometry
 * bring it in line with the grid. A closed editor reaches onEditorClosed, which queues finishEdit
 * so the cursor moves after the view is done.
 */
#include "CellGrid.h"

#include "CellGridDelegate.h"
#include "CellGridModel.h"
#include "GridFilter.h"

#include "framework/MessageBox.h"
#include "framework/PrintInfo.h"
#include "framework/WaitCursor.h"

#include <QApplication>
#include <QClipboard>
#include <QCollator>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <set>

namespace kit {

// The leading columns, drawn over the scrolling grid so they stay in place. It shares the
// grid's model, selection and delegate; the grid keeps the focus and the keyboard.
class CellGridFrozenView : public QTableView {
public:
    explicit CellGridFrozenView(CellGrid* grid) : QTableView(grid), m_grid(grid)
    {
        m_header = new GridFilterHeader(this);
        // The header is replaced first, because the settings further down go to m_header and would
        // be lost on the default header.
        setHorizontalHeader(m_header);
        // Clicks and closed edits hand the focus to the grid, which keeps the keyboard.
        setFocusPolicy(Qt::ClickFocus);
        setFocusProxy(grid);
        verticalHeader()->hide();
        // The bars are hidden but still work: updateFrozen links the vertical one to the grid's
        // bar, and that link is what scrolls this view.
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        // Has to match the grid's own mode, since raw scroll bar values are copied between the two
        // views; a bar counting rows instead of pixels would put them at different places.
        setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        setWordWrap(false);
        setTabKeyNavigation(false);
        m_header->setSectionsClickable(true);
        m_header->setHighlightSections(false);
        m_header->setDefaultAlignment(Qt::AlignCenter);
        m_header->setSectionResizeMode(QHeaderView::Interactive);
        verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    }
    GridFilterHeader* header() const { return m_header; }
    // Lets the grid open an editor in this view. The base class keeps edit() protected, and
    // CellGrid::edit sends the leading columns here.
    bool startEdit(const QModelIndex& index, EditTrigger trigger, QEvent* event) { return edit(index, trigger, event); }

protected:
    // The grid takes the focus before the press is handled, so the keyboard is already with it
    // when the click changes the current cell in the shared selection.
    void mousePressEvent(QMouseEvent* event) override
    {
        m_grid->setFocus(Qt::MouseFocusReason);
        QTableView::mousePressEvent(event);
    }
    // The wheel moves the grid, and this view follows through the linked scroll bars. Turning over
    // the frozen columns therefore scrolls just like turning over the others.
    void wheelEvent(QWheelEvent* event) override { QCoreApplication::sendEvent(m_grid->viewport(), event); }
    // Typed letters must not make this view jump to a matching row and move the current cell it
    // shares with the grid.
    void keyboardSearch(const QString&) override {}

private:
    // Also the parent of this view, so it outlives the view and is not owned here.
    CellGrid* m_grid;
    GridFilterHeader* m_header;
};

namespace {

// Empty results for the bulk getters, which return references: a local vector would be gone by the
// time the caller read it.
const std::vector<double> kNoReals;
const std::vector<qint64> kNoIntegers;
const std::vector<QString> kNoTexts;

} // namespace

// The headers, the model and the delegate are put in place before anything is connected or set,
// because the later lines reach them through the view, such as verticalHeader(), and must find the
// new objects.
CellGrid::CellGrid(QWidget* parent)
    : QTableView(parent), m_model(new CellGridModel(this)), m_delegate(new CellGridDelegate(this)),
      m_header(new GridFilterHeader(this)), m_printer(this)
{
    setHorizontalHeader(m_header);
    setVerticalHeader(new GridRowHeader(this));
    setModel(m_model);
    // This call connects the view to the delegate's closeEditor. Slots run in the order they were
    // connected, so the grid's own connection has to come after it.
    setItemDelegate(m_delegate);
    // After the view's own handling of the closed editor.
    connect(m_delegate, &QAbstractItemDelegate::closeEditor, this, &CellGrid::onEditorClosed);
    connect(m_model, &CellGridModel::cellEdited, this, &CellGrid::onCellEdited);
    // Queued: the box comes up after the editor has closed, never inside its commit.
    connect(this, &CellGrid::editRefused, this, [this](int row, int column, const QString& text) {
        // The column is tested again because this runs later, from the event loop, and columns may
        // have gone since the edit was refused. A refused text in an Integer column reads "não é
        // um número inteiro", in another kind only "não é um número".
        const bool whole = column >= 0 && column < m_model->columnCount()
                           && m_model->column(column).kind == GridCellKind::Integer;
        const QString heading = column >= 0 && column < m_model->columnCount() ? m_model->heading(column) : QString();
        fw::MessageBox(QStringLiteral("\"%1\" não é um número%2. A célula da coluna \"%3\", linha %4, "
                                      "mantém o valor anterior.")
                           .arg(text.trimmed(), whole ? QStringLiteral(" inteiro") : QString(), heading)
                           .arg(row + 1),
                       QString(), fw::MB_ICONEXCLAMATION);
    }, Qt::QueuedConnection);

    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    setTabKeyNavigation(true);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);

    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setHighlightSections(true);
    m_header->setSectionsClickable(true);
    m_header->setHighlightSections(false);
    m_header->setDefaultAlignment(Qt::AlignCenter);
    m_header->setSectionResizeMode(QHeaderView::Interactive);
    m_header->setTextElideMode(Qt::ElideRight);
    // The width a column is given unless it says otherwise: such columns need no sizing of their own.
    m_header->setDefaultSectionSize(GridColumn().width);
    connect(m_header, &QHeaderView::sectionClicked, this, &CellGrid::onSectionClicked);
    connect(m_header, &QHeaderView::sectionMoved, this, &CellGrid::onSectionMoved);
    // Hiding a section reports a size of 0, so only positive sizes are noted in the model and the
    // last real width is not overwritten. The width is then passed to the frozen view; its header
    // answers with the same size, and the comparison made in updateFrozen ends the exchange there.
    connect(m_header, &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        if (size > 0)
            m_model->noteWidth(logical, size);
        if (m_frozen && logical < leadingColumns())
            m_frozen->setColumnWidth(logical, size);
        updateFrozenGeometry();
    });
    connect(m_header, &GridFilterHeader::filterTextChanged, this, &CellGrid::onFilterText);
    connect(m_header, &GridFilterHeader::filterLeft, this, [this] { setFocus(Qt::OtherFocusReason); });
    SetRowHeight();
}

CellGrid::~CellGrid()
{
    // An editor still open is closed by the focus change the widget's own teardown makes; its
    // delegate must not tell a grid that is no longer one.
    m_delegate->blockSignals(true);
    if (m_frozenDelegate)
        m_frozenDelegate->blockSignals(true);
}

// ---- Coordinates

QModelIndex CellGrid::indexOf(int row, int column) const
{
    // With a caption row, grid row 5 is stored row 4; if the filter shows stored rows 0, 2 and 4
    // only, that is model row 2. The caption row, a column out of range and a hidden row all give
    // an invalid index, so callers must test it. A virtual grid has no filter mapping, and the
    // number is only checked against the row count.
    const int s = stored(row);
    if (s < 0 || column < 0 || column >= GetColumnCount())
        return QModelIndex();
    const int modelRow = m_model->isVirtual() ? (s < m_model->rowCount() ? s : -1) : m_model->modelRow(s);
    return modelRow < 0 ? QModelIndex() : m_model->index(modelRow, column);
}

// The way back from indexOf: model row to stored row, then plus the caption row. An invalid index
// gives -1.
int CellGrid::gridRow(const QModelIndex& index) const
{
    return index.isValid() ? m_model->storedRow(index.row()) + m_fixedRows : -1;
}

// True for a row the filter hides as well, since GetRowCount counts stored rows. Cells can thus be
// read and written while they are out of view.
bool CellGrid::dataCell(int row, int column) const
{
    return IsValid(row, column) && !isCaption(row);
}

bool CellGrid::IsValid(int row, int column) const
{
    return row >= 0 && row < GetRowCount() && column >= 0 && column < GetColumnCount();
}

// Fixed and frozen columns both start at the left, so the larger count covers the other: 1 fixed
// and 3 frozen make 3. The result is capped at the column count, which gives 2 in a grid of two
// columns.
int CellGrid::leadingColumns() const
{
    return std::min(std::max(m_frozenColumns, m_model->fixedColumns()), GetColumnCount());
}

// ---- Columns

int CellGrid::InsertColumn(int column, const GridColumn& description)
{
    return InsertColumns(column, {description});
}

// A position out of range, such as -1, means the end. The return value is the place the first new
// column really took.
int CellGrid::InsertColumns(int column, const std::vector<GridColumn>& descriptions)
{
    if (column < 0 || column > GetColumnCount())
        column = GetColumnCount();
    if (descriptions.empty())
        return column;
    // Merges hold column numbers, which the new columns would shift, so all of them are dropped
    // while the old numbers still hold.
    dropMerges();
    m_model->insertColumns(column, descriptions);
    columnsInserted(column, int(descriptions.size()), [&](int i) { return descriptions[size_t(i)].width; });
    return column;
}

int CellGrid::InsertColumns(int column, int count, const GridColumn& description)
{
    if (column < 0 || column > GetColumnCount())
        column = GetColumnCount();
    if (count <= 0)
        return column;
    dropMerges();
    m_model->insertColumns(column, count, description);
    columnsInserted(column, count, [&](int) { return description.width; });
    return column;
}

// Runs once the model has the new columns, because it sizes their sections. It also opens the same
// gap in m_filters, which must keep one entry per column: other methods index it by column number.
void CellGrid::columnsInserted(int column, int count, const std::function<int(int)>& width)
{
    m_filters.insert(m_filters.begin() + column, size_t(count), QString());
    {
        // New sections come in at the header's default width: only the others are sized, each
        // alone (a width told to the header places every column after it again, and a sheet may
        // bring thousands of columns).
        const bool updates = m_header->updatesEnabled();
        m_header->setUpdatesEnabled(false);
        // Read from the first new section, which still has the header's default width. With a
        // default of 80, new columns of 80, 80 and 120 cost a single setColumnWidth call.
        const int standard = columnWidth(column);
        for (int i = 0; i < count; ++i) {
            const int w = std::max(width(i), 0);
            if (w != standard)
                setColumnWidth(column + i, w);
        }
        // Goes back to the earlier setting instead of plain true, so a caller that had turned
        // updates off keeps them off.
        m_header->setUpdatesEnabled(updates);
    }
    updateFrozen();
}

int CellGrid::InsertColumn(int column, const QString& heading, int width, GridCellKind kind)
{
    GridColumn description;
    description.heading = heading;
    description.width = width;
    description.kind = kind;
    // Numbers line up at the right and check boxes sit in the middle. Text and Combo columns keep
    // the alignment a new GridColumn starts with.
    if (kind == GridCellKind::Real || kind == GridCellKind::Integer)
        description.align = GridAlignRight;
    if (kind == GridCellKind::Check)
        description.align = GridAlignCenter;
    return InsertColumn(column, description);
}

void CellGrid::DeleteColumn(int column)
{
    if (column < 0 || column >= GetColumnCount())
        return;
    dropMerges();
    m_model->removeColumn(column);
    // Takes out the deleted column's entry so the texts after it stay with their own columns.
    m_filters.erase(m_filters.begin() + column);
    if (m_sortColumn == column)
        m_sortColumn = -1;
    updateFrozen();
}

void CellGrid::DeleteAllColumns()
{
    dropMerges();
    m_model->removeAllColumns();
    m_filters.clear();
    m_sortColumn = -1;
    updateFrozen();
}

// Works one column at a time from the right end, through DeleteColumn and InsertColumn, so merges
// and filter texts follow. Going from 5 to 3 removes column 4, then column 3; a negative count
// empties the grid.
void CellGrid::SetColumnCount(int columns)
{
    columns = std::max(columns, 0);
    while (GetColumnCount() > columns)
        DeleteColumn(GetColumnCount() - 1);
    while (GetColumnCount() < columns)
        InsertColumn(-1, QString());
}

int CellGrid::GetColumnCount() const
{
    return m_model->columnCount();
}

const GridColumn& CellGrid::GetColumn(int column) const
{
    // A reference is returned, so the description handed out for a bad column number has to be
    // static.
    static const GridColumn none;
    return column >= 0 && column < GetColumnCount() ? m_model->column(column) : none;
}

void CellGrid::SetColumn(int column, const GridColumn& description)
{
    if (column < 0 || column >= GetColumnCount())
        return;
    m_model->setColumn(column, description);
    // The header keeps widths of its own and is told separately; a negative width becomes 0.
    setColumnWidth(column, std::max(description.width, 0));
}

namespace {

// Changes one property of a column by copying its description, letting the caller's function alter
// the copy and handing the whole back through setColumn, so the model takes part in the change. A
// column out of range is ignored here, which is why the setters built on it make no test of their
// own.
template <class F>
void editColumn(CellGridModel* model, int column, F change)
{
    if (column < 0 || column >= model->columnCount())
        return;
    GridColumn description = model->column(column);
    change(description);
    model->setColumn(column, description);
}

} // namespace

void CellGrid::SetColumnKind(int column, GridCellKind kind)
{
    editColumn(m_model, column, [kind](GridColumn& d) { d.kind = kind; });
}

void CellGrid::SetColumnHeading(int column, const QString& heading)
{
    editColumn(m_model, column, [&](GridColumn& d) { d.heading = heading; });
}

QString CellGrid::GetColumnHeading(int column) const
{
    return column >= 0 && column < GetColumnCount() ? m_model->heading(column) : QString();
}

void CellGrid::SetHeadingFormat(std::function<QString(int column)> format)
{
    m_model->setHeadingFormat(std::move(format));
}

void CellGrid::SetColumnIcon(int column, const QIcon& icon)
{
    editColumn(m_model, column, [&](GridColumn& d) { d.icon = icon; });
}

void CellGrid::SetColumnWidth(int column, int width)
{
    if (column < 0 || column >= GetColumnCount())
        return;
    editColumn(m_model, column, [width](GridColumn& d) { d.width = width; });
    setColumnWidth(column, std::max(width, 0));
}

// A hidden column reports 0 too, because the header gives hidden sections no size.
int CellGrid::GetColumnWidth(int column) const
{
    return column >= 0 && column < GetColumnCount() ? columnWidth(column) : 0;
}

void CellGrid::SetColumnAlign(int column, int align)
{
    editColumn(m_model, column, [align](GridColumn& d) { d.align = align; });
}

void CellGrid::SetHeaderAlign(int column, int align)
{
    editColumn(m_model, column, [align](GridColumn& d) { d.headingAlign = align; });
}

void CellGrid::SetColumnDecimals(int column, int decimals)
{
    editColumn(m_model, column, [decimals](GridColumn& d) { d.decimals = std::max(decimals, 0); });
}

void CellGrid::SetColumnOptions(int column, const QStringList& options)
{
    editColumn(m_model, column, [&](GridColumn& d) { d.options = options; });
}

void CellGrid::SetColumnReadOnly(int column, bool readOnly)
{
    editColumn(m_model, column, [readOnly](GridColumn& d) { d.readOnly = readOnly; });
}

void CellGrid::SetColumnBackColor(int column, const QColor& color)
{
    editColumn(m_model, column, [&](GridColumn& d) { d.background = color; });
}

void CellGrid::SetColumnHeadingLook(int column, bool headingLook)
{
    editColumn(m_model, column, [headingLook](GridColumn& d) { d.headingLook = headingLook; });
}

void CellGrid::SetColumnTextLimit(int column, int limit)
{
    editColumn(m_model, column, [limit](GridColumn& d) { d.textLimit = std::max(limit, 0); });
}

void CellGrid::SetDefaultTextLimit(int limit)
{
    m_model->setDefaultTextLimit(limit);
}

void CellGrid::SetColumnVisible(int column, bool visible)
{
    if (column < 0 || column >= GetColumnCount())
        return;
    setColumnHidden(column, !visible);
    // The frozen view keeps its own record of hidden columns and its width depends on them, so it
    // is brought up to date on each change.
    updateFrozen();
}

bool CellGrid::IsColumnVisible(int column) const
{
    return column >= 0 && column < GetColumnCount() && !isColumnHidden(column);
}

void CellGrid::SetColumnsMovable(bool movable)
{
    m_header->setSectionsMovable(movable);
}

int CellGrid::GetColumnOrderIndex(int column) const
{
    return m_header->visualIndex(column);
}

int CellGrid::GetColumnAtOrder(int position) const
{
    return m_header->logicalIndex(position);
}

void CellGrid::onSectionMoved(int, int oldVisual, int newVisual)
{
    // Moving the section back emits sectionMoved again; the flag stops that second call from
    // undoing the undo.
    if (m_movingSection)
        return;
    // The fixed and frozen columns keep their places at the left.
    const int lead = leadingColumns();
    // With two leading columns, dragging position 4 to position 1 arrives as (4, 1) and is
    // answered with a move from 1 back to 4. A move wholly to the right of the leading columns is
    // left alone.
    if (oldVisual < lead || newVisual < lead) {
        m_movingSection = true;
        m_header->moveSection(newVisual, oldVisual);
        m_movingSection = false;
    }
}

// ---- Rows

void CellGrid::SetRowCount(int rows)
{
    if (m_model->isVirtual())
        return;
    // The caller's count includes the caption row: SetRowCount(10) with a caption leaves 9 stored
    // rows.
    const int data = std::max(rows - m_fixedRows, 0);
    // Only a cut at the end can hit a merge. Every stored row about to go is listed, and the
    // merges that reach into one of them are dropped before the rows disappear.
    if (data < m_model->storedRows()) {
        std::vector<int> gone;
        for (int s = data; s < m_model->storedRows(); ++s)
            gone.push_back(s);
        removeMergesIn(gone);
    }
    m_model->setStoredRows(data);
}

// Counts the rows the filter hides as well, so grid row numbers do not change while the user
// filters.
int CellGrid::GetRowCount() const
{
    return (m_model->isVirtual() ? m_model->rowCount() : m_model->storedRows()) + m_fixedRows;
}

int CellGrid::AppendRow()
{
    AppendRows(1);
    return GetRowCount() - 1;
}

void CellGrid::AppendRows(int count)
{
    if (m_model->isVirtual() || count <= 0)
        return;
    m_model->insertStoredRows(m_model->storedRows(), count);
}

int CellGrid::InsertRowAt(int row)
{
    if (m_model->isVirtual())
        return -1;
    // The place is brought into range instead of refused: row 0 of a grid with a caption becomes
    // stored row 0, and the return value is then 1.
    const int s = std::clamp(stored(row), 0, m_model->storedRows());
    // Merges are moved while the numbers still mean the old rows. The spans are built after the
    // insert, since applySpans asks the model where each row now stands.
    shiftMerges(s, 1);
    m_model->insertStoredRows(s, 1);
    applySpans();
    return s + m_fixedRows;
}

void CellGrid::RemoveRow(int row)
{
    RemoveRows({row});
}

void CellGrid::RemoveRows(std::vector<int> rows)
{
    if (m_model->isVirtual())
        return;
    // The caption row and rows out of range are passed over, so a mixed list still removes its
    // valid rows.
    std::vector<int> storedRows;
    for (int row : rows)
        if (row >= m_fixedRows && row < GetRowCount())
            storedRows.push_back(stored(row));
    if (storedRows.empty())
        return;
    removeMergesIn(storedRows);
    m_model->removeStoredRows(std::move(storedRows));
    applySpans();
}

void CellGrid::RemoveAll()
{
    if (m_model->isVirtual())
        return;
    dropMerges();
    m_model->setStoredRows(0);
}

void CellGrid::DeleteAllItems()
{
    RemoveAll();
    DeleteAllColumns();
}

void CellGrid::SetRowData(int row, qint64 value)
{
    // The test uses column 0, so a grid without columns takes no row data.
    if (dataCell(row, 0) && !m_model->isVirtual())
        m_model->storage().setRowData(stored(row), value);
}

qint64 CellGrid::GetRowData(int row) const
{
    return row >= m_fixedRows && stored(row) < m_model->storedRows() ? m_model->storage().rowData(stored(row)) : 0;
}

// Looks through the stored rows in order, hidden ones included, and returns the first match as a
// grid row, or -1.
int CellGrid::FindRowByData(qint64 value) const
{
    const GridStorage& store = m_model->storage();
    for (int s = 0; s < store.rowCount(); ++s)
        if (store.rowData(s) == value)
            return s + m_fixedRows;
    return -1;
}

int CellGrid::GetRowId(int row) const
{
    return row >= m_fixedRows && stored(row) < m_model->storedRows() ? m_model->storage().rowId(stored(row)) : -1;
}

// Visible means let through by the filter, not scrolled into sight.
bool CellGrid::IsRowVisible(int row) const
{
    return row >= m_fixedRows && row < GetRowCount() && (m_model->isVirtual() || m_model->modelRow(stored(row)) >= 0);
}

// ---- Fixed and frozen parts

void CellGrid::SetFixedRowCount(int rows)
{
    // There is at most one caption row, so larger counts are treated as 1.
    rows = std::clamp(rows, 0, 1);
    // A virtual grid has no stored rows to turn into headings, so only the number is taken over.
    if (rows == m_fixedRows || m_model->isVirtual()) {
        m_fixedRows = rows;
        return;
    }
    if (rows == 1) {
        // The first row becomes the caption row: its texts are the headings.
        if (m_model->storedRows() > 0) {
            // The texts are read before the row is removed. The total stays the same: 10 stored
            // rows become 9 plus the caption. An empty grid keeps the headings it has.
            for (int c = 0; c < GetColumnCount(); ++c)
                SetColumnHeading(c, m_model->displayText(0, c));
            removeMergesIn({0});
            m_model->removeStoredRows({0});
        }
    } else {
        // Going back to no caption opens a new first row in its place, so the merges below move
        // down by one with their cells.
        shiftMerges(0, 1);
        m_model->insertStoredRows(0, 1);
    }
    m_fixedRows = rows;
    m_header->setVisible(true);
    applySpans();
}

int CellGrid::GetFixedRowCount() const
{
    return m_fixedRows;
}

void CellGrid::SetFixedColumnCount(int columns)
{
    m_model->setFixedColumns(std::max(columns, 0));
    updateFrozen();
    const QModelIndex current = currentIndex();
    if (current.isValid() && current.column() < m_model->fixedColumns()) {
        // The cursor may not rest on a column that has just become a heading, so it goes to the
        // first shown column beside them in the same row. NoUpdate leaves the selection as it was.
        const int c = firstEditableColumn();
        if (c >= 0)
            selectionModel()->setCurrentIndex(m_model->index(current.row(), c), QItemSelectionModel::NoUpdate);
    }
}

int CellGrid::GetFixedColumnCount() const
{
    return m_model->fixedColumns();
}

void CellGrid::SetFixedCellsBold(bool bold)
{
    m_model->setFixedBold(bold);
}

void CellGrid::FreezeColumns(int count)
{
    m_frozenColumns = std::max(count, 0);
    updateFrozen();
}

// Builds the frozen view the first time there is a leading column, and on each call copies the
// grid's look, widths and filter texts to it. Methods that add, remove or hide columns end with
// it.
void CellGrid::updateFrozen()
{
    // The filter boxes follow their columns when columns come and go.
    for (int c = 0, n = std::min(GetColumnCount(), m_header->filterEditCount()); c < n; ++c)
        m_header->setFilterText(c, m_filters[size_t(c)]);
    const int lead = leadingColumns();
    // With nothing to hold in place the view is only hidden; its connections and delegate stay
    // ready for the next time.
    if (lead == 0) {
        if (m_frozen)
            m_frozen->hide();
        return;
    }
    if (!m_frozen) {
        m_frozen = new CellGridFrozenView(this);
        m_frozen->installEventFilter(this);
        m_frozen->setModel(m_model);
        // setModel gave the view a selection model of its own. setSelectionModel does not delete
        // the one it replaces, so it is remembered and deleted here.
        QItemSelectionModel* own = m_frozen->selectionModel();
        m_frozen->setSelectionModel(selectionModel());
        delete own;
        // The frozen view gets a delegate of its own: with a shared one, each view would be told
        // to close editors that the other had opened.
        m_frozenDelegate = new CellGridDelegate(this);
        m_frozen->setItemDelegate(m_frozenDelegate);
        connect(m_frozenDelegate, &QAbstractItemDelegate::closeEditor, this, &CellGrid::onEditorClosed);
        // Both are children of the grid, and the viewport has to lie below so the frozen columns
        // cover the cells that scroll under them.
        viewport()->stackUnder(m_frozen);
        GridFilterHeader* header = m_frozen->header();
        connect(header, &QHeaderView::sectionClicked, this, &CellGrid::onSectionClicked);
        applyHeaderClicks(header, m_frozen);
        // Carries a width dragged in the frozen heading to the grid. The comparison ends the
        // exchange with the constructor's connection, and the column test ignores the columns this
        // view keeps hidden.
        connect(header, &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
            if (logical < leadingColumns() && columnWidth(logical) != size)
                setColumnWidth(logical, size);
        });
        connect(header, &GridFilterHeader::filterTextChanged, this, &CellGrid::onFilterText);
        connect(header, &GridFilterHeader::filterLeft, this, [this] { setFocus(Qt::OtherFocusReason); });
        // The grid's rows decide where both parts stand. The frozen part is laid out on its own
        // and may still have fewer rows than the grid (rows just added): a value it took then is
        // its range's clamp, not a scroll, so it follows the grid again once its range grows.
        QScrollBar* rows = verticalScrollBar();
        QScrollBar* frozenRows = m_frozen->verticalScrollBar();
        connect(rows, &QScrollBar::valueChanged, frozenRows, &QScrollBar::setValue);
        connect(frozenRows, &QScrollBar::rangeChanged, this, [rows, frozenRows] { frozenRows->setValue(rows->value()); });
        connect(frozenRows, &QScrollBar::valueChanged, this, [rows, frozenRows](int value) {
            // Equal ranges mean both parts have the same rows, so the change is a real scroll and
            // the grid follows. Suppose the grid stands at 600 of 900 while the frozen range still
            // ends at 400: its value is cut to 400, and passing that on would pull the grid back
            // up.
            if (frozenRows->maximum() == rows->maximum())
                rows->setValue(value);
            else
                frozenRows->setValue(rows->value());
        });
    }
    // These are copied on every call, not only when the view is built, so settings changed on the
    // grid in the meantime reach the frozen part.
    m_frozen->setSelectionBehavior(selectionBehavior());
    m_frozen->setSelectionMode(selectionMode());
    m_frozen->setEditTriggers(editTriggers());
    m_frozen->setFont(font());
    m_frozen->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
    m_frozen->verticalHeader()->setMinimumSectionSize(verticalHeader()->minimumSectionSize());
    GridFilterHeader* header = m_frozen->header();
    header->setVisible(!m_header->isHidden());
    header->setFilterBarVisible(m_header->filterBarVisible());
    header->setSortIndicatorShown(m_header->isSortIndicatorShown());
    header->setSortIndicator(m_header->sortIndicatorSection(), m_header->sortIndicatorOrder());
    for (int c = 0; c < GetColumnCount(); ++c) {
        // The view has all the model's columns and shows only the leading ones; a leading column
        // hidden in the grid is hidden here too.
        m_frozen->setColumnHidden(c, c >= lead || isColumnHidden(c));
        if (c < lead)
            m_frozen->setColumnWidth(c, columnWidth(c));
        header->setFilterText(c, size_t(c) < m_filters.size() ? m_filters[size_t(c)] : QString());
    }
    header->setPrompt(m_header->prompt());
    applySpans();
    // Shown before it is placed, because updateFrozenGeometry returns at once for a hidden view.
    m_frozen->show();
    m_frozen->verticalScrollBar()->setValue(verticalScrollBar()->value());
    updateFrozenGeometry();
}

void CellGrid::updateFrozenGeometry()
{
    if (!m_frozen || m_frozen->isHidden())
        return;
    // Adds up the shown leading columns only: widths of 50 and 70 with a hidden column between
    // them give 120.
    int width = 0;
    const int lead = leadingColumns();
    for (int c = 0; c < lead; ++c)
        if (!isColumnHidden(c))
            width += columnWidth(c);
    const int headerHeight = m_header->isHidden() ? 0 : m_header->height();
    // The grid's own heading height is forced on the frozen one, so the first rows of both parts
    // start at the same level.
    m_frozen->header()->setFixedHeight(headerHeight);
    const QRect area = viewport()->geometry();
    // A look's style sheet may give the frozen part a frame of its own: it goes outside the rows,
    // so they stand level with the others.
    const int frame = m_frozen->frameWidth();
    // With the viewport at (30, 40), a heading of 24 and a frame of 1, the view starts at (29,
    // 15). A width of 120 becomes 122 with the frame, and leading columns wider than the viewport
    // are cut to it.
    m_frozen->setGeometry(area.left() - frame, area.top() - headerHeight - frame, std::min(width, area.width()) + 2 * frame,
                          area.height() + headerHeight + 2 * frame);
}

// ---- Cells

void CellGrid::SetItemText(int row, int column, const QString& text)
{
    // The caption row has no stored cells: its texts are the column headings, so reading and
    // writing go there.
    if (isCaption(row)) {
        SetColumnHeading(column, text);
        return;
    }
    if (dataCell(row, column))
        m_model->setValue(stored(row), column, text);
}

QString CellGrid::GetItemText(int row, int column) const
{
    if (isCaption(row))
        return GetColumnHeading(column);
    return dataCell(row, column) ? m_model->displayText(stored(row), column) : QString();
}

void CellGrid::SetItemDouble(int row, int column, double value)
{
    if (dataCell(row, column))
        m_model->setValue(stored(row), column, value);
}

double CellGrid::GetItemDouble(int row, int column) const
{
    const QVariant v = GetItemValue(row, column);
    // Text is read by readGridNumber, and a text that is no number counts as 0.
    if (v.typeId() == QMetaType::QString)
        return readGridNumber(v.toString()).value_or(0.0);
    return v.toDouble();
}

void CellGrid::SetItemInt(int row, int column, qint64 value)
{
    if (dataCell(row, column))
        m_model->setValue(stored(row), column, value);
}

qint64 CellGrid::GetItemInt(int row, int column) const
{
    const QVariant v = GetItemValue(row, column);
    // Text is rounded to the nearest whole number, with halves away from zero: one that reads as
    // 2.5 gives 3, and one that cannot be read gives 0.
    if (v.typeId() == QMetaType::QString)
        return qint64(std::llround(readGridNumber(v.toString()).value_or(0.0)));
    return v.toLongLong();
}

void CellGrid::SetItemCheck(int row, int column, bool checked)
{
    if (dataCell(row, column))
        m_model->setValue(stored(row), column, checked);
}

bool CellGrid::GetItemCheck(int row, int column) const
{
    return GetItemValue(row, column).toBool();
}

void CellGrid::SetItemCombo(int row, int column, int choice)
{
    if (dataCell(row, column))
        m_model->setValue(stored(row), column, qint64(choice));
}

int CellGrid::GetItemCombo(int row, int column) const
{
    const QVariant v = GetItemValue(row, column);
    // An invalid value means there is no such cell; -1 is also what SetColumnIntegers uses to fill
    // up Combo columns.
    return v.isValid() ? v.toInt() : -1;
}

bool CellGrid::SetItemValue(int row, int column, const QVariant& value)
{
    if (isCaption(row)) {
        SetColumnHeading(column, value.toString());
        return true;
    }
    return dataCell(row, column) && m_model->setValue(stored(row), column, value);
}

QVariant CellGrid::GetItemValue(int row, int column) const
{
    if (isCaption(row))
        return GetColumnHeading(column);
    return dataCell(row, column) ? m_model->value(stored(row), column) : QVariant();
}

void CellGrid::SetItemBackColor(int row, int column, const QColor& color)
{
    if (dataCell(row, column))
        m_model->setBackground(stored(row), column, color);
}

QColor CellGrid::GetItemBackColor(int row, int column) const
{
    return dataCell(row, column) && !m_model->isVirtual() ? m_model->background(stored(row), column) : QColor();
}

void CellGrid::SetColumnReals(int column, std::vector<double> values)
{
    if (column < 0 || column >= GetColumnCount() || m_model->isVirtual() ||
        GetColumn(column).kind != GridCellKind::Real)
        return;
    // The vector must hold one value per stored row, in stored order: 3 values for 5 rows get two
    // zeros added, and surplus values are cut.
    values.resize(size_t(m_model->storedRows()), 0.0);
    // Swapping puts the whole column in place without a call per cell. This goes past the model's
    // setValue, so columnChanged has to follow for the change to be noticed.
    m_model->storage().reals(column).swap(values);
    m_model->columnChanged(column);
}

void CellGrid::SetColumnIntegers(int column, std::vector<qint64> values)
{
    if (column < 0 || column >= GetColumnCount() || m_model->isVirtual())
        return;
    const GridCellKind kind = GetColumn(column).kind;
    if (kind != GridCellKind::Integer && kind != GridCellKind::Check && kind != GridCellKind::Combo)
        return;
    // Rows without a value get no choice (-1) in a Combo column and 0 in the other two kinds.
    values.resize(size_t(m_model->storedRows()), kind == GridCellKind::Combo ? -1 : 0);
    // Check columns hold only 0 and 1, so a 7 from the caller is stored as 1.
    if (kind == GridCellKind::Check)
        for (qint64& v : values)
            v = v != 0;
    m_model->storage().integers(column).swap(values);
    m_model->columnChanged(column);
}

void CellGrid::SetColumnTexts(int column, std::vector<QString> values)
{
    if (column < 0 || column >= GetColumnCount() || m_model->isVirtual() ||
        GetColumn(column).kind != GridCellKind::Text)
        return;
    values.resize(size_t(m_model->storedRows()));
    m_model->storage().texts(column).swap(values);
    m_model->columnChanged(column);
}

const std::vector<double>& CellGrid::GetColumnReals(int column) const
{
    if (column < 0 || column >= GetColumnCount() || GetColumn(column).kind != GridCellKind::Real)
        return kNoReals;
    return m_model->storage().reals(column);
}

const std::vector<qint64>& CellGrid::GetColumnIntegers(int column) const
{
    if (column < 0 || column >= GetColumnCount())
        return kNoIntegers;
    // Integer, Check and Combo columns share one kind of storage, so all three can be read here;
    // another kind gives the empty vector.
    const GridCellKind kind = GetColumn(column).kind;
    if (kind != GridCellKind::Integer && kind != GridCellKind::Check && kind != GridCellKind::Combo)
        return kNoIntegers;
    return m_model->storage().integers(column);
}

const std::vector<QString>& CellGrid::GetColumnTexts(int column) const
{
    if (column < 0 || column >= GetColumnCount() || GetColumn(column).kind != GridCellKind::Text)
        return kNoTexts;
    return m_model->storage().texts(column);
}

const GridStorage& CellGrid::Storage() const
{
    return m_model->storage();
}

// ---- Merged cells

void CellGrid::MergeRange(const CellRange& range)
{
    // Both corners must be data cells, which keeps the caption row out of a merge.
    if (!range.isValid() || !dataCell(range.top, range.left) || !dataCell(range.bottom, range.right) ||
        m_model->isVirtual())
        return;
    const CellRange block(stored(range.top), range.left, stored(range.bottom), range.right);
    // A new block replaces every merge it overlaps, so two merges never share a cell. Two blocks
    // overlap when each starts before the other ends, by rows and by columns: rows 2 to 4 with
    // columns 1 and 2 meet rows 4 to 6 with columns 2 and 3 in one cell, and the older one goes.
    m_merges.erase(std::remove_if(m_merges.begin(), m_merges.end(),
                                  [&](const CellRange& m) {
                                      return m.left <= block.right && block.left <= m.right &&
                                             m.top <= block.bottom && block.top <= m.bottom;
                                  }),
                   m_merges.end());
    // A range of a single cell is not kept, so merging one cell only removes the merge it was part
    // of.
    if (block.top != block.bottom || block.left != block.right)
        m_merges.push_back(block);
    applySpans();
}

void CellGrid::UnmergeRange(const CellRange& range)
{
    const CellRange block(stored(range.top), range.left, stored(range.bottom), range.right);
    // A merge that the range only touches is removed whole; none is cut down to what lies outside
    // the range.
    m_merges.erase(std::remove_if(m_merges.begin(), m_merges.end(),
                                  [&](const CellRange& m) {
                                      return m.left <= block.right && block.left <= m.right &&
                                             m.top <= block.bottom && block.top <= m.bottom;
                                  }),
                   m_merges.end());
    applySpans();
}

void CellGrid::UnmergeAll()
{
    dropMerges();
}

// The first hit is the only one, since MergeRange lets no two merges overlap. A cell outside all
// merges gives an invalid range.
CellRange CellGrid::storedMerge(int storedRow, int column) const
{
    for (const CellRange& m : m_merges)
        if (m.contains(storedRow, column))
            return m;
    return CellRange();
}

CellRange CellGrid::GetMergedRange(int row, int column) const
{
    const CellRange m = storedMerge(stored(row), column);
    // Returned unchanged: adding the caption row to an invalid range could make it look like a
    // real one.
    if (!m.isValid())
        return m;
    return CellRange(m.top + m_fixedRows, m.left, m.bottom + m_fixedRows, m.right);
}

void CellGrid::dropMerges()
{
    if (m_merges.empty())
        return;
    m_merges.clear();
    applySpans();
}

// Makes room for rows inserted at the stored row given. For a merge of rows 2 to 4, a row inserted
// at 2 moves it to 3 to 5, one at 3 ends it and one at 5 leaves it alone. The caller has to
// rebuild the spans afterwards.
void CellGrid::shiftMerges(int from, int delta)
{
    std::vector<CellRange> kept;
    for (CellRange m : m_merges) {
        if (m.top < from && m.bottom >= from)
            continue; // a row opened inside the block ends it
        if (m.top >= from) {
            m.top += delta;
            m.bottom += delta;
        }
        kept.push_back(m);
    }
    m_merges.swap(kept);
}

// Drops the merges that lose a row and moves up those below removed rows. It must run while the
// numbers still mean the old rows, and it leaves the spans to the caller.
void CellGrid::removeMergesIn(const std::vector<int>& storedRows)
{
    if (m_merges.empty())
        return;
    std::vector<int> rows = storedRows;
    std::sort(rows.begin(), rows.end());
    std::vector<CellRange> kept;
    for (CellRange m : m_merges) {
        // Finds the first removed row at or below the top of the merge; its place in the sorted
        // list is the number of removed rows above. With rows 1 and 6 removed, a merge of 3 to 5
        // finds the 6 at place 1, is not hit and becomes 2 to 4.
        const auto first = std::lower_bound(rows.begin(), rows.end(), m.top);
        if (first != rows.end() && *first <= m.bottom)
            continue;
        const int above = int(first - rows.begin());
        m.top -= above;
        m.bottom -= above;
        kept.push_back(m);
    }
    m_merges.swap(kept);
}

// Rebuilds the spans of both views from m_merges. Spans count in model rows, so this is needed
// again when the filter or an insertion changes which model row a stored row has.
void CellGrid::applySpans()
{
    clearSpans();
    if (m_frozen)
        m_frozen->clearSpans();
    for (const CellRange& m : m_merges) {
        int first = -1;
        int count = 0;
        for (int s = m.top; s <= m.bottom; ++s) {
            // Hidden rows are left out and the shown ones close up: a merge of stored rows 2 to 5
            // with row 3 hidden spans three model rows.
            const int row = m_model->modelRow(s);
            if (row < 0)
                continue;
            if (first < 0)
                first = row;
            ++count;
        }
        const int columns = m.right - m.left + 1;
        // No span is set when the filter hides the whole block or leaves a single cell of it.
        if (first < 0 || count * columns < 2)
            continue;
        setSpan(first, m.left, count, columns);
        if (m_frozen)
            m_frozen->setSpan(first, m.left, count, columns);
    }
}

// ---- Editing and keyboard

void CellGrid::SetReadOnly(bool readOnly)
{
    m_model->setReadOnly(readOnly);
}

bool CellGrid::IsReadOnly() const
{
    return m_model->readOnly();
}

void CellGrid::SetOption(int option, int value)
{
    if (option >= 0 && option < OptionCount)
        m_options[option] = value;
}

int CellGrid::GetOption(int option) const
{
    return option >= 0 && option < OptionCount ? m_options[option] : 0;
}

bool CellGrid::BeginEdit()
{
    const QModelIndex current = currentIndex();
    if (!current.isValid() || !(current.flags() & Qt::ItemIsEditable))
        return false;
    // AllEditTriggers opens the editor whatever triggers the view is set to. The call goes through
    // the grid's own edit(), so a leading column is edited in the frozen view.
    return edit(current, QAbstractItemView::AllEditTriggers, nullptr);
}

bool CellGrid::IsEditing() const
{
    // Either view can hold the open editor, and each has its own delegate to ask.
    return m_delegate->hasEditor() || (m_frozenDelegate && m_frozenDelegate->hasEditor());
}

bool CellGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    // Cells under the frozen part are edited there, where they show.
    if (m_frozen && m_frozen->isVisible() && index.isValid() && index.column() < leadingColumns())
        return m_frozen->startEdit(index, trigger, event);
    return QTableView::edit(index, trigger, event);
}

void CellGrid::onEditorClosed(QWidget* editor)
{
    // Both delegates are connected to this slot, so the sender tells which one had the editor and
    // can say which cell it was and why it closed.
    auto* delegate = qobject_cast<CellGridDelegate*>(sender());
    if (!delegate)
        return;
    const CellGridDelegate::Ended ended = delegate->take(editor);
    if (!ended.index.isValid())
        return;
    // Kept as a stored row because the call below is queued, and a filter applied before it runs
    // would give the model row to another row.
    const int storedRow = m_model->storedRow(ended.index.row());
    const int column = ended.index.column();
    const int reason = ended.reason;
    // After the view has finished closing the edit.
    QMetaObject::invokeMethod(this, [this, storedRow, column, reason] { finishEdit(storedRow, column, reason); },
                              Qt::QueuedConnection);
}

void CellGrid::finishEdit(int storedRow, int column, int reason)
{
    // Rows or columns may have been removed between the closing of the editor and this call.
    if (storedRow >= m_model->storedRows() || column >= GetColumnCount())
        return;
    // Sent before the cursor moves, so a listener can deal with the finished cell ahead of any new
    // edit.
    emit endInplaceEdit(storedRow + m_fixedRows, column, reason);
    switch (reason) {
    case EndEditEnter:
        moveAfterEnter(storedRow, column);
        break;
    case EndEditTab:
    case EndEditBacktab:
    case EndEditLeft:
    case EndEditRight:
    case EndEditUp:
    case EndEditDown:
    case EndEditHome:
    case EndEditEnd:
        // Leaving a cell by Tab or an arrow goes on editing in the cell reached. When there is
        // nowhere to go, no editor is opened again.
        if (goToNext(storedRow, column, reason) && !IsEditing())
            BeginEdit();
        break;
    default:
        break;
    }
}

// Returns a position on screen, not a column number, because the user may have moved columns. It
// is -1 when all are hidden.
int CellGrid::lastVisibleVisualColumn() const
{
    for (int v = m_header->count() - 1; v >= 0; --v)
        if (!m_header->isSectionHidden(m_header->logicalIndex(v)))
            return v;
    return -1;
}

// Walks the columns in the order on screen, with step 1 or -1, and returns a column number, or -1
// at the end. If the screen shows 0, 3, 1, 2 and column 1 is hidden, the step right from 3 gives
// 2. Fixed columns are passed over as well.
int CellGrid::nextVisibleColumn(int column, int step) const
{
    for (int v = m_header->visualIndex(column) + step; v >= 0 && v < m_header->count(); v += step) {
        const int logical = m_header->logicalIndex(v);
        if (!m_header->isSectionHidden(logical) && logical >= m_model->fixedColumns())
            return logical;
    }
    return -1;
}

// Looks only at hidden and fixed columns, from the left of the screen; a column set read-only can
// be the answer.
int CellGrid::firstEditableColumn() const
{
    for (int v = 0; v < m_header->count(); ++v) {
        const int logical = m_header->logicalIndex(v);
        if (!m_header->isSectionHidden(logical) && logical >= m_model->fixedColumns())
            return logical;
    }
    return -1;
}

void CellGrid::selectStored(int storedRow, int column)
{
    SetCurSel(storedRow + m_fixedRows, column);
}

void CellGrid::moveAfterEnter(int storedRow, int column)
{
    // The row has no model row when the filter has hidden it since the edit, and then there is no
    // place to move from.
    const int row = m_model->modelRow(storedRow);
    if (row < 0)
        return;
    const int last = m_model->rowCount() - 1;
    bool moved = false;
    // Enter goes down or to the right by option, and neither wraps: it stays put in the last row
    // or at the last column.
    if (m_options[EnterMovesDown]) {
        if (row < last) {
            selectStored(m_model->storedRow(row + 1), column);
            moved = true;
        }
    } else {
        const int next = nextVisibleColumn(column, 1);
        if (next >= 0) {
            selectStored(storedRow, next);
            moved = true;
        }
    }
    // Runs only when the move failed: the bottom right cell is selected again, so it is current
    // and in sight after the edit.
    if (!moved && m_options[KeepLastCell] && row == last && m_header->visualIndex(column) == lastVisibleVisualColumn())
        selectStored(storedRow, column);
    // Opens whatever cell is current now, which is the same one again if the cursor had nowhere to
    // go.
    if (m_options[EditAfterEnter] && !IsEditing())
        BeginEdit();
}

// Selects the neighbour that the ending key asks for and tells whether there was one. Only Tab and
// Shift+Tab go on to another row.
bool CellGrid::goToNext(int storedRow, int column, int reason)
{
    int row = m_model->modelRow(storedRow);
    if (row < 0)
        return false;
    int target = column;
    switch (reason) {
    case EndEditTab:
        target = nextVisibleColumn(column, 1);
        // Past the last shown column Tab goes to the first one of the next row. On the last row
        // the target stays -1 and the test at the end turns it down.
        if (target < 0 && row + 1 < m_model->rowCount()) {
            ++row;
            target = firstEditableColumn();
        }
        break;
    case EndEditBacktab:
        target = nextVisibleColumn(column, -1);
        if (target < 0 && row > 0) {
            --row;
            target = m_header->logicalIndex(lastVisibleVisualColumn());
        }
        break;
    case EndEditLeft:
    // Home and End move one column, just like Left and Right.
    case EndEditHome:
        target = nextVisibleColumn(column, -1);
        break;
    case EndEditRight:
    case EndEditEnd:
        target = nextVisibleColumn(column, 1);
        break;
    case EndEditUp:
        --row;
        break;
    case EndEditDown:
        ++row;
        break;
    default:
        return false;
    }
    if (target < 0 || row < 0 || row >= m_model->rowCount())
        return false;
    selectStored(m_model->storedRow(row), target);
    return true;
}

void CellGrid::keyPressEvent(QKeyEvent* event)
{
    // Copy and paste are taken before the base class sees the key, so the whole selection is
    // handled and not just the current cell.
    if (event == QKeySequence::Copy) {
        Copy();
        event->accept();
        return;
    }
    if (event == QKeySequence::Paste) {
        PasteFromClipboard();
        event->accept();
        return;
    }
    const int key = event->key();
    if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) && (event->modifiers() & Qt::ControlModifier)) {
        // Ctrl+Tab leaves the grid whatever cell is current.
        QWidget::focusNextPrevChild(key == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier));
        event->accept();
        return;
    }
    // While an editor is open Enter belongs to it, and the move comes from finishEdit.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && state() != QAbstractItemView::EditingState) {
        const QModelIndex current = currentIndex();
        if (!current.isValid() || IsReadOnly() || m_model->isVirtual()) {
            // An ignored key goes on to the parent, so Enter can still reach a dialog's default
            // button from a grid that cannot be edited.
            event->ignore();
            return;
        }
        const bool lastCell = current.row() == m_model->rowCount() - 1 &&
                              m_header->visualIndex(current.column()) == lastVisibleVisualColumn();
        if (lastCell) {
            // The grid adds no row itself but asks for one. With 5 rows, row 5 exists only if a
            // listener added it during the signal, and then the cursor moves there; otherwise it
            // stays.
            const int oldRows = GetRowCount();
            emit appendRowRequested();
            if (IsValid(oldRows, m_firstDataColumn))
                SetCurSel(oldRows, m_firstDataColumn);
        } else if (m_options[EnterBeginsEdit]) {
            BeginEdit();
        }
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

QModelIndex CellGrid::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    QModelIndex next = QTableView::moveCursor(cursorAction, modifiers);
    // Fixed columns are headings: the cursor stays on the cells beside them.
    if (next.isValid() && next.column() < m_model->fixedColumns()) {
        const int column = firstEditableColumn();
        // If all the other columns are hidden, the cursor stays where it is.
        next = column >= 0 ? m_model->index(next.row(), column) : currentIndex();
    }
    return next;
}

void CellGrid::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    if (m_geometriesPending && index.isValid()) {
        // A scroll needs the scroll bars the rows and columns make: placed now, hidden or not
        // (the view scrolls to its current cell on showing, before the grid has placed them).
        // The first cell of a grid still at its start is in sight whatever they are.
        const bool first = hint == QAbstractItemView::EnsureVisible && horizontalScrollBar()->value() == 0 &&
                           verticalScrollBar()->value() == 0 && verticalHeader()->visualIndex(index.row()) == 0 &&
                           horizontalHeader()->visualIndex(index.column()) == 0;
        if (first)
            return;
        m_geometriesPending = false;
        // The base version is called directly, because the grid's own one would only mark the work
        // as pending again while the grid is hidden.
        QTableView::updateGeometries();
        updateFrozenGeometry();
    }
    if (!m_frozen || m_frozen->isHidden() || !index.isValid()) {
        QTableView::scrollTo(index, hint);
        return;
    }
    const int lead = leadingColumns();
    if (index.column() < lead) {
        // A frozen cell never scrolls the others sideways.
        const int h = horizontalScrollBar()->value();
        QTableView::scrollTo(index, hint);
        horizontalScrollBar()->setValue(h);
        return;
    }
    QTableView::scrollTo(index, hint);
    // The base class takes a cell under the frozen part to be in sight. With a frozen width of 120
    // and the cell's left edge at 90, scrolling back by 30 brings it out beside the frozen
    // columns.
    const int frozenWidth = m_frozen->width();
    const QRect rect = visualRect(index);
    if (rect.left() < frozenWidth)
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - (frozenWidth - rect.left()));
}

bool CellGrid::focusNextPrevChild(bool next)
{
    if (!tabKeyNavigation() || state() == QAbstractItemView::EditingState)
        return QTableView::focusNextPrevChild(next);
    const QModelIndex current = currentIndex();
    const int rows = m_model->rowCount();
    // Without a current cell or without rows there is nothing to step through, so Tab leaves at
    // once.
    bool atEdge = !current.isValid() || rows == 0;
    // nextVisibleColumn decides what the last cell is, so hidden columns at the right do not hold
    // Tab back.
    if (!atEdge && next)
        atEdge = current.row() == rows - 1 && nextVisibleColumn(current.column(), 1) < 0;
    if (!atEdge && !next)
        atEdge = current.row() == 0 && nextVisibleColumn(current.column(), -1) < 0;
    // Tab on the last cell (Shift+Tab on the first) moves on to the next control.
    if (atEdge)
        return QWidget::focusNextPrevChild(next);
    return QTableView::focusNextPrevChild(next);
}

// ---- Selection

void CellGrid::SetListMode(bool wholeRows)
{
    // Remembered besides the view's own setting, because selections made by code go straight to
    // the selection model and must ask for whole rows themselves, as SetCurSel and
    // SetSelectedRange do.
    m_listMode = wholeRows;
    setSelectionBehavior(wholeRows ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    if (m_frozen)
        m_frozen->setSelectionBehavior(selectionBehavior());
}

bool CellGrid::GetListMode() const
{
    return m_listMode;
}

void CellGrid::SetSingleSelection(bool single)
{
    setSelectionMode(single ? QAbstractItemView::SingleSelection : QAbstractItemView::ExtendedSelection);
    if (m_frozen)
        m_frozen->setSelectionMode(selectionMode());
}

CellId CellGrid::GetCurSel() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? CellId(gridRow(current), current.column()) : CellId();
}

void CellGrid::SetCurSel(int row, int column)
{
    const QModelIndex index = indexOf(row, column);
    // A hidden row or a cell out of range leaves the current cell and the selection as they are.
    if (!index.isValid())
        return;
    QItemSelectionModel::SelectionFlags command = QItemSelectionModel::ClearAndSelect;
    if (m_listMode)
        command |= QItemSelectionModel::Rows;
    selectionModel()->setCurrentIndex(index, command);
    scrollTo(index);
}

void CellGrid::SetFocusCell(int row, int column)
{
    const QModelIndex index = indexOf(row, column);
    // Moves the cursor without changing the selection. Unlike SetCurSel, a cell that is not there
    // leaves the grid without a current cell.
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    if (index.isValid())
        scrollTo(index);
}

void CellGrid::SetSelectedRange(const CellRange& range, bool add)
{
    QItemSelection selection;
    if (range.isValid()) {
        const int left = std::clamp(range.left, 0, GetColumnCount() - 1);
        const int right = std::clamp(range.right, 0, GetColumnCount() - 1);
        int runStart = -1;
        int runEnd = -1;
        // Collects neighbouring model rows into one block, so selecting rows 3 to 1000 adds a
        // single range and not 998. Rows the filter hides have no index and are passed over.
        const auto flush = [&] {
            if (runStart >= 0)
                selection.select(m_model->index(runStart, left), m_model->index(runEnd, right));
            runStart = runEnd = -1;
        };
        const int top = std::max(range.top, m_fixedRows);
        const int bottom = std::min(range.bottom, GetRowCount() - 1);
        for (int row = top; row <= bottom; ++row) {
            const QModelIndex index = indexOf(row, left);
            if (!index.isValid())
                continue;
            if (runStart >= 0 && index.row() == runEnd + 1) {
                runEnd = index.row();
            } else {
                flush();
                runStart = runEnd = index.row();
            }
        }
        flush();
    }
    // An invalid range gives an empty selection: without add it clears what was selected, with add
    // it changes nothing.
    QItemSelectionModel::SelectionFlags command = add ? QItemSelectionModel::Select : QItemSelectionModel::ClearAndSelect;
    if (m_listMode)
        command |= QItemSelectionModel::Rows;
    selectionModel()->select(selection, command);
}

std::vector<CellRange> CellGrid::GetSelectedRanges() const
{
    std::vector<CellRange> ranges;
    for (const QItemSelectionRange& range : selectionModel()->selection()) {
        // Rows the filter hides between shown rows split a block.
        int start = -1;
        // Starts at -2 so that no stored row can seem to follow it.
        int previous = -2;
        for (int row = range.top(); row <= range.bottom(); ++row) {
            const int s = m_model->storedRow(row);
            // Neighbouring model rows may be far apart in storage. If the filter shows stored rows
            // 0, 1, 4 and 5 and all are selected, the step from 1 to 4 closes the first block, and
            // the result is 0 to 1 and 4 to 5.
            if (s != previous + 1 && start >= 0) {
                ranges.emplace_back(start + m_fixedRows, range.left(), previous + m_fixedRows, range.right());
                start = -1;
            }
            if (start < 0)
                start = s;
            previous = s;
        }
        if (start >= 0)
            ranges.emplace_back(start + m_fixedRows, range.left(), previous + m_fixedRows, range.right());
    }
    return ranges;
}

std::vector<int> CellGrid::GetSelectedRows() const
{
    // Several selected blocks can cover the same row; the set lists each row once and in ascending
    // order.
    std::set<int> rows;
    for (const QItemSelectionRange& range : selectionModel()->selection())
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows.insert(m_model->storedRow(row) + m_fixedRows);
    return std::vector<int>(rows.begin(), rows.end());
}

int CellGrid::GetCurrentRow() const
{
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return -1;
    const int s = m_model->storedRow(current.row());
    // Any cell of a merge answers with the merge's top row.
    const CellRange merge = storedMerge(s, current.column());
    return (merge.isValid() ? merge.top : s) + m_fixedRows;
}

void CellGrid::EnsureVisible(int row, int column)
{
    const QModelIndex index = indexOf(row, column);
    if (index.isValid())
        scrollTo(index);
}

void CellGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    // Also sent by selectionChanged, so one click that moves the cursor and the selection sends it
    // twice; listeners should expect repeats.
    emit selChanged();
}

void CellGrid::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    QTableView::selectionChanged(selected, deselected);
    emit selChanged();
}

void CellGrid::onCellEdited(int modelRow, int column)
{
    emit itemChanged(m_model->storedRow(modelRow) + m_fixedRows, column);
}

// ---- Sorting

void CellGrid::SetHeaderSort(bool enabled)
{
    if (enabled == m_headerSort)
        return;
    m_headerSort = enabled;
    applyHeaderClicks(m_header, this);
    if (m_frozen)
        applyHeaderClicks(m_frozen->header(), m_frozen);
}

// Switches a header between the two uses of a click. The old connections go first, so repeated
// calls never leave two of them; sectionEntered stays disconnected in both modes.
void CellGrid::applyHeaderClicks(QHeaderView* header, QTableView* view)
{
    // A heading click either sorts or selects its column, never both.
    disconnect(header, &QHeaderView::sectionPressed, view, nullptr);
    disconnect(header, &QHeaderView::sectionEntered, view, nullptr);
    if (!m_headerSort)
        connect(header, &QHeaderView::sectionPressed, view, &QTableView::selectColumn);
}

void CellGrid::onSectionClicked(int section)
{
    // The heading flips its own mark on a click; it shows the grid's order only.
    for (QHeaderView* header : {static_cast<QHeaderView*>(m_header), m_frozen ? static_cast<QHeaderView*>(m_frozen->header()) : nullptr}) {
        if (!header)
            continue;
        // Blocked so that correcting the mark is not announced as a new sort order.
        const QSignalBlocker block(header);
        header->setSortIndicator(m_sortColumn, m_sortAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
    }
    if (!m_headerSort || section < 0 || section >= GetColumnCount() || m_model->isVirtual())
        return;
    // A first click sorts ascending and the next one on the same heading turns it round; another
    // heading starts ascending again.
    const bool ascending = section == m_sortColumn ? !m_sortAscending : true;
    SortItems(section, ascending);
    // Only a click sends this. A sort that code asks for through SortItems does not.
    emit sorted(section, ascending);
}

void CellGrid::SortItems(int column, bool ascending)
{
    if (column < 0 || column >= GetColumnCount() || m_model->isVirtual())
        return;
    // An open edit is finished before its row moves.
    if (IsEditing())
        setFocus(Qt::OtherFocusReason);
    const GridStorage& store = m_model->storage();
    const int n = store.rowCount();
    // Lists the old row numbers in their new order: values 30, 10 and 20 give 1, 2, 0. Hidden rows
    // are sorted along with the shown ones.
    std::vector<int> order(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    std::function<bool(int, int)> less;
    if (m_compare) {
        // The caller's comparison counts in grid rows, so the caption row is added to both; a
        // negative result puts the first row ahead.
        less = [this, column](int a, int b) { return m_compare(a + m_fixedRows, b + m_fixedRows, column) < 0; };
    } else {
        switch (store.kind(column)) {
        case GridCellKind::Real: {
            const auto& v = store.reals(column);
            // NaN compares false with everything, which is not the consistent order
            // std::stable_sort requires, so these values need a rule of their own.
            less = [&v](int a, int b) {
                // Values that are no number go last.
                if (std::isnan(v[size_t(a)]) || std::isnan(v[size_t(b)]))
                    return !std::isnan(v[size_t(a)]) && std::isnan(v[size_t(b)]);
                return v[size_t(a)] < v[size_t(b)];
            };
            break;
        }
        case GridCellKind::Integer:
        case GridCellKind::Check:
        case GridCellKind::Combo: {
            const auto& v = store.integers(column);
            less = [&v](int a, int b) { return v[size_t(a)] < v[size_t(b)]; };
            break;
        }
        case GridCellKind::Text: {
            QCollator collator(QLocale(QLocale::Portuguese, QLocale::Brazil));
            collator.setCaseSensitivity(Qt::CaseInsensitive);
            // Digits are compared as numbers, so "item 2" comes before "item 10".
            collator.setNumericMode(true);
            // One key per row, so the sort compares keys instead of collating texts again.
            auto sortKeys = std::make_shared<std::vector<QCollatorSortKey>>();
            sortKeys->reserve(size_t(n));
            for (int s = 0; s < n; ++s)
                sortKeys->push_back(collator.sortKey(store.text(s, column)));
            // The shared pointer keeps the keys alive after this block ends, and copying the
            // comparison does not copy the keys.
            less = [sortKeys](int a, int b) { return (*sortKeys)[size_t(a)].compare((*sortKeys)[size_t(b)]) < 0; };
            break;
        }
        }
    }
    // The order is turned by swapping the arguments and not by reversing the result, so equal rows
    // keep their present order either way. Sorting by one column and then by another thus leaves
    // the first order within equal values.
    if (ascending)
        std::stable_sort(order.begin(), order.end(), less);
    else
        std::stable_sort(order.begin(), order.end(), [&less](int a, int b) { return less(b, a); });
    // A sort can scatter the rows of a merge, so no merge outlives it.
    dropMerges();
    m_model->permuteRows(order);
    m_sortColumn = column;
    m_sortAscending = ascending;
    for (QHeaderView* header : {static_cast<QHeaderView*>(m_header), m_frozen ? static_cast<QHeaderView*>(m_frozen->header()) : nullptr}) {
        if (!header)
            continue;
        const QSignalBlocker block(header);
        header->setSortIndicatorShown(true);
        header->setSortIndicator(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    }
    const QModelIndex current = currentIndex();
    if (current.isValid())
        scrollTo(current);
}

// ---- Row headings

void CellGrid::EnableRowHeader(bool enable, int width)
{
    m_rowHeader = enable;
    verticalHeader()->setVisible(enable);
    verticalHeader()->setMinimumWidth(std::max(width, 0));
    updateGeometries();
}

void CellGrid::EnableLineNumbers(bool enable)
{
    m_model->setLineNumbers(enable);
    // The numbers are drawn in the row headings, so those are switched on at 30 pixels or more.
    // Turning the numbers off leaves the headings shown.
    if (enable && !m_rowHeader)
        EnableRowHeader(true, std::max(verticalHeader()->minimumWidth(), 30));
}

// ---- Filter bar

void CellGrid::EnableFilterBar(bool enable, const QString& prompt)
{
    m_header->setPrompt(prompt);
    m_header->setFilterBarVisible(enable);
    // Texts left behind would go on hiding rows with no box in sight to show why.
    if (!enable)
        ClearFilter();
    // Puts the kept texts into the boxes that now exist, since SetFilterText can be called while
    // the bar is off.
    for (int c = 0, n = std::min(GetColumnCount(), m_header->filterEditCount()); c < n; ++c)
        m_header->setFilterText(c, m_filters[size_t(c)]);
    updateFrozen();
    updateGeometries();
}

bool CellGrid::IsFilterBarEnabled() const
{
    return m_header->filterBarVisible();
}

void CellGrid::SetFilterText(int column, const QString& text)
{
    if (column < 0 || column >= GetColumnCount())
        return;
    m_filters[size_t(column)] = text;
    m_header->setFilterText(column, text);
    if (m_frozen)
        m_frozen->header()->setFilterText(column, text);
    // A text set by code filters at once; only typing goes through the timer.
    ApplyFilter();
}

QString CellGrid::GetFilterText(int column) const
{
    return column >= 0 && size_t(column) < m_filters.size() ? m_filters[size_t(column)] : QString();
}

void CellGrid::ClearFilter()
{
    for (size_t c = 0; c < m_filters.size(); ++c) {
        m_filters[c].clear();
        m_header->setFilterText(int(c), QString());
        if (m_frozen)
            m_frozen->header()->setFilterText(int(c), QString());
    }
    // One pass over the rows after all the texts are gone, instead of one per column.
    ApplyFilter();
}

void CellGrid::onFilterText(int column, const QString& text)
{
    if (column < 0 || column >= GetColumnCount())
        return;
    m_filters[size_t(column)] = text;
    // The same box shows in the frozen part and under it.
    m_header->setFilterText(column, text);
    if (m_frozen)
        m_frozen->header()->setFilterText(column, text);
    scheduleFilter();
}

void CellGrid::scheduleFilter()
{
    // A large sample is filtered again once the user stops typing, not at every key.
    if (!m_filterTimer) {
        m_filterTimer = new QTimer(this);
        m_filterTimer->setSingleShot(true);
        m_filterTimer->setInterval(m_model->storedRows() > 5000 ? 300 : 0);
        connect(m_filterTimer, &QTimer::timeout, this, &CellGrid::ApplyFilter);
    }
    // Chosen afresh each time, since the row count may have changed since the timer was made. With
    // 6000 rows, keys typed 100 ms apart restart the wait and filter once, 300 ms after the last
    // one; small grids filter as soon as the event loop is free.
    m_filterTimer->setInterval(m_model->storedRows() > 5000 ? 300 : 0);
    m_filterTimer->start();
}

void CellGrid::ApplyFilter()
{
    // This pass uses the newest texts, so one still waiting has nothing left to do.
    if (m_filterTimer)
        m_filterTimer->stop();
    if (m_model->isVirtual())
        return;
    // The current cell is remembered by its stored row, because the model rows are about to be
    // numbered anew.
    const QModelIndex current = currentIndex();
    const int currentStored = current.isValid() ? m_model->storedRow(current.row()) : -1;
    const int currentColumn = current.column();
    std::vector<int> active;
    for (size_t c = 0; c < m_filters.size(); ++c)
        if (!m_filters[c].trimmed().isEmpty())
            active.push_back(int(c));
    if (active.empty()) {
        m_model->showAllRows();
    } else {
        std::vector<int> visible;
        const int n = m_model->storedRows();
        visible.reserve(size_t(n));
        // A row is shown only if it passes every column that has a filter, and the first one that
        // turns it down ends its test. The list comes out in stored order.
        for (int s = 0; s < n; ++s) {
            bool hidden = false;
            for (int c : active) {
                if (IsItemFilteredByFilterBar(s + m_fixedRows, c, m_filters[size_t(c)])) {
                    hidden = true;
                    break;
                }
            }
            if (!hidden)
                visible.push_back(s);
        }
        m_model->setVisibleRows(std::move(visible));
    }
    applySpans();
    if (currentStored >= 0) {
        const int row = m_model->modelRow(currentStored);
        // The cursor returns to the same row under its new number, without changing the selection.
        // If the filter now hides that row, this is skipped.
        if (row >= 0)
            selectionModel()->setCurrentIndex(m_model->index(row, currentColumn), QItemSelectionModel::NoUpdate);
    }
}

bool CellGrid::IsItemFilteredByFilterBar(int row, int column, const QString& filter) const
{
    // Compares with the text as the cell shows it, so a number is matched in its displayed form.
    return gridTextFilterHides(GetItemText(row, column), filter);
}

// ---- Virtual mode

void CellGrid::SetVirtualMode(int rows, VirtualValue value)
{
    // Merges belong to stored rows and do not carry over. The spans are cleared after the switch,
    // when the model already has its new rows.
    m_merges.clear();
    m_model->setVirtual(rows, std::move(value));
    applySpans();
}

void CellGrid::ClearVirtualMode()
{
    m_model->setVirtual(0, {});
}

bool CellGrid::IsVirtualMode() const
{
    return m_model->isVirtual();
}

// ---- Clipboard

namespace {

// Gives one cell's text for the clipboard. Real and Integer cells are taken from the stored value
// and not from the shown text, so the way a column displays numbers plays no part; a virtual grid
// has no storage and is asked for the value instead.
QString copyText(const CellGridModel* model, int s, int c)
{
    if (model->isVirtual()) {
        const QVariant v = model->value(s, c);
        if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
            return numberForClipboard(v.toDouble());
        return v.toString();
    }
    const GridStorage& store = model->storage();
    switch (store.kind(c)) {
    case GridCellKind::Real:
        return numberForClipboard(store.real(s, c));
    case GridCellKind::Integer:
        return QString::number(store.integer(s, c));
    default:
        return model->displayText(s, c);
    }
}

} // namespace

QString CellGrid::SelectionText() const
{
    const QItemSelection selection = selectionModel()->selection();
    if (selection.isEmpty())
        return QString();
    // Finds the smallest rectangle around all selected blocks, with columns measured by their
    // position on screen, so the copy has them in the order the user sees.
    int top = INT_MAX;
    int bottom = -1;
    int leftVisual = INT_MAX;
    int rightVisual = -1;
    for (const QItemSelectionRange& range : selection) {
        top = std::min(top, range.top());
        bottom = std::max(bottom, range.bottom());
        for (int c = range.left(); c <= range.right(); ++c) {
            if (isColumnHidden(c))
                continue;
            leftVisual = std::min(leftVisual, m_header->visualIndex(c));
            rightVisual = std::max(rightVisual, m_header->visualIndex(c));
        }
    }
    // Everything selected lies in hidden columns.
    if (rightVisual < 0)
        return QString();
    std::vector<int> columns;
    for (int v = leftVisual; v <= rightVisual; ++v) {
        const int c = m_header->logicalIndex(v);
        if (!isColumnHidden(c))
            columns.push_back(c);
    }
    const auto selected = [&selection](int row, int column) {
        for (const QItemSelectionRange& range : selection)
            if (row >= range.top() && row <= range.bottom() && column >= range.left() && column <= range.right())
                return true;
        return false;
    };
    std::vector<QStringList> lines;
    lines.reserve(size_t(bottom - top + 1));
    // Cells inside the rectangle that are not selected become empty fields, which keeps the others
    // in their places: selecting the top left and bottom right of a 2 by 3 area gives two lines of
    // three fields each.
    for (int row = top; row <= bottom; ++row) {
        QStringList fields;
        fields.reserve(qsizetype(columns.size()));
        const int s = m_model->storedRow(row);
        for (int c : columns)
            fields << (selected(row, c) ? copyText(m_model, s, c) : QString());
        lines.push_back(std::move(fields));
    }
    return joinTabSeparated(lines);
}

void CellGrid::Copy()
{
    fw::WaitCursor wait;
    copyToClipboard(SelectionText());
}

bool CellGrid::PasteFromClipboard()
{
    if (IsReadOnly() || m_model->isVirtual())
        return false;
    // With an edit open the text goes into the edit.
    if (IsEditing()) {
        if (auto* line = qobject_cast<QLineEdit*>(QApplication::focusWidget())) {
            line->paste();
            return true;
        }
        return false;
    }
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return false;
    const QString text = QApplication::clipboard()->text();
    if (text.isEmpty())
        return false;
    int anchorRow = gridRow(current);
    int anchorColumn = current.column();
    const QItemSelection selection = selectionModel()->selection();
    // A selection moves the start to its upper left cell as seen on screen, whichever cell is
    // current. Hidden and fixed columns do not count, and if it has no others the current cell
    // remains the start.
    if (!selection.isEmpty()) {
        int top = INT_MAX;
        int leftVisual = INT_MAX;
        for (const QItemSelectionRange& range : selection) {
            top = std::min(top, range.top());
            for (int c = range.left(); c <= range.right(); ++c)
                if (!isColumnHidden(c) && c >= m_model->fixedColumns())
                    leftVisual = std::min(leftVisual, m_header->visualIndex(c));
        }
        if (leftVisual != INT_MAX) {
            anchorRow = m_model->storedRow(top) + m_fixedRows;
            anchorColumn = m_header->logicalIndex(leftVisual);
        }
    }
    // A paste starts at a cell that takes values; one that starts at a row number, say, would
    // otherwise write nothing and say nothing.
    const QModelIndex anchor = indexOf(anchorRow, anchorColumn);
    if (anchor.isValid() && !(anchor.flags() & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable))) {
        const QString heading = GetColumnHeading(anchorColumn);
        fw::MessageBox((heading.isEmpty() ? QStringLiteral("A célula escolhida não recebe valores")
                                          : QStringLiteral("A coluna \"%1\" não recebe valores").arg(heading)) +
                           QStringLiteral(": nada foi colado. Clique na célula onde o texto colado deve começar "
                                          "e cole de novo."),
                       QString(), fw::MB_ICONEXCLAMATION);
        return false;
    }
    // Asked whenever something is selected, even a single cell and even if the cells are empty.
    if (!selection.isEmpty() && fw::MessageBox(QStringLiteral("Deseja substituir o conteúdo das células?"), QString(),
                                               fw::MB_YESNO | fw::MB_ICONQUESTION) != fw::IDYES)
        return false;
    return PasteText(anchorRow, anchorColumn, text);
}

// Writes tab-separated text from the given cell on and selects the area. True means the paste was
// carried out, not that every field was taken: refused and surplus fields are reported by
// pasteRefused and m_pasteOutside.
bool CellGrid::PasteText(int row, int column, const QString& text)
{
    if (IsReadOnly() || m_model->isVirtual())
        return false;
    const QModelIndex anchor = indexOf(row, column);
    if (!anchor.isValid() || !(anchor.flags() & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)))
        return false;
    // Both describe the latest paste only, so they are emptied before the text is read.
    m_pasteRefused.clear();
    m_pasteOutside = PasteOutside();
    const std::vector<QStringList> lines = splitTabSeparated(text);
    if (lines.empty())
        return false;
    const auto blank = [](const QString& field) { return field.trimmed().isEmpty(); };
    const int firstVisual = m_header->visualIndex(column);
    int lastRow = anchor.row();
    std::set<int> written;
    for (size_t k = 0; k < lines.size(); ++k) {
        // Counts in model rows, so the lines go to the rows in view and the rows the filter hides
        // are not written.
        const int modelRow = anchor.row() + int(k);
        if (modelRow >= m_model->rowCount()) {
            // The paste never adds rows: the lines left over are counted for the owner to tell.
            for (size_t rest = k; rest < lines.size(); ++rest) {
                // Blank lines at the end of a text are no loss and are not counted.
                if (std::all_of(lines[rest].begin(), lines[rest].end(), blank))
                    continue;
                if (m_pasteOutside.lines++ == 0)
                    m_pasteOutside.firstLine = int(rest) + 1;
            }
            break;
        }
        int visual = firstVisual;
        for (qsizetype f = 0; f < lines[k].size(); ++f) {
            const QString& field = lines[k][f];
            // Columns hidden or of no width are stepped over.
            while (visual < m_header->count() &&
                   (isColumnHidden(m_header->logicalIndex(visual)) || columnWidth(m_header->logicalIndex(visual)) == 0))
                ++visual;
            if (visual >= m_header->count()) {
                // Counts the fields that are not blank from here on: a line of four filled fields
                // with two columns left adds 2 fields and one cut line.
                const auto over = std::count_if(lines[k].begin() + f, lines[k].end(), [&](const QString& x) { return !blank(x); });
                if (over > 0) {
                    ++m_pasteOutside.linesCut;
                    m_pasteOutside.fields += int(over);
                }
                break;
            }
            const int c = m_header->logicalIndex(visual++);
            const QModelIndex index = m_model->index(modelRow, c);
            const QString value = field.trimmed();
            bool ok = true;
            // A check cell takes its state under another role than text, so the word is turned
            // into a yes or no first, and one that readGridCheck cannot read is refused. A cell
            // that is neither checkable nor editable is passed over without a report.
            if (index.flags() & Qt::ItemIsUserCheckable) {
                const auto checked = readGridCheck(value);
                ok = checked && m_model->setData(index, *checked ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
            } else if (index.flags() & Qt::ItemIsEditable) {
                ok = m_model->setData(index, value, Qt::EditRole);
            }
            // An empty field that a cell does not accept is not reported, as no text was lost.
            if (!ok && !value.isEmpty())
                m_pasteRefused << QStringLiteral("%1, linha %2: %3")
                                      .arg(GetColumnHeading(c))
                                      .arg(m_model->storedRow(modelRow) + 1)
                                      .arg(value);
            written.insert(c);
            lastRow = std::max(lastRow, modelRow);
        }
    }
    if (!m_pasteRefused.isEmpty() || m_pasteOutside.lines > 0 || m_pasteOutside.fields > 0)
        emit pasteRefused(m_pasteRefused);
    if (written.empty())
        return true;
    QItemSelection selection;
    // Turns the columns written into blocks of neighbouring numbers: 1, 2, 3 and 5 become 1 to 3
    // and 5 alone. Hidden columns that were stepped over thus stay out of the selection.
    for (auto it = written.begin(); it != written.end();) {
        const int first = *it;
        int last = first;
        while (++it != written.end() && *it == last + 1)
            last = *it;
        selection.select(m_model->index(anchor.row(), first), m_model->index(lastRow, last));
    }
    selectionModel()->setCurrentIndex(anchor, QItemSelectionModel::NoUpdate);
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    return true;
}

// ---- Columns chooser

void CellGrid::buildColumnsChooser()
{
    // A child of the grid, so it is deleted along with it, while the Tool flag makes it a window
    // of its own.
    auto* window = new QWidget(this, Qt::Tool);
    window->setWindowTitle(QStringLiteral("Colunas"));
    auto* layout = new QVBoxLayout(window);
    auto* list = new QListWidget(window);
    list->setObjectName(QStringLiteral("columns"));
    layout->addWidget(list);
    connect(list, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        SetColumnVisible(item->data(Qt::UserRole).toInt(), item->checkState() == Qt::Checked);
    });
    // Lets the grid notice the window being shown or hidden, even when the user closes it
    // directly.
    window->installEventFilter(this);
    m_chooser = window;
}

void CellGrid::ShowColumnsChooser(bool show)
{
    if (!show) {
        if (m_chooser)
            m_chooser->hide();
        return;
    }
    if (!m_chooser)
        buildColumnsChooser();
    auto* list = m_chooser->findChild<QListWidget*>(QStringLiteral("columns"));
    {
        // Filling the list changes its items, and each change would otherwise reach
        // SetColumnVisible as if the user had ticked a box.
        const QSignalBlocker block(list);
        list->clear();
        // The list is made anew at each call, so it follows headings and columns changed since.
        // Fixed columns are not offered.
        for (int c = m_model->fixedColumns(); c < GetColumnCount(); ++c) {
            const QString heading = GetColumnHeading(c);
            auto* item = new QListWidgetItem(heading.isEmpty() ? QStringLiteral("Coluna %1").arg(c + 1) : heading, list);
            item->setIcon(GetColumn(c).icon);
            // Keeps the column number with the item, since the item's row differs from it once
            // there are fixed columns.
            item->setData(Qt::UserRole, c);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            item->setCheckState(IsColumnVisible(c) ? Qt::Checked : Qt::Unchecked);
        }
    }
    if (!m_chooser->isVisible()) {
        m_chooser->resize(220, 280);
        // Placed inside the grid's right edge: in a grid 800 wide it starts at 560 and, being 220
        // wide, leaves 20 free.
        m_chooser->move(mapToGlobal(QPoint(width() - 240, 20)));
        m_chooser->show();
    }
    list->setFocus();
}

bool CellGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_chooser && (event->type() == QEvent::Show || event->type() == QEvent::Hide))
        emit columnsChooserVisibleChanged(event->type() == QEvent::Show);
    // A look reaches the frozen part after the grid, and may give it a frame: it is placed again
    // once it has taken the look.
    if (watched == m_frozen && event->type() == QEvent::StyleChange)
        QMetaObject::invokeMethod(this, &CellGrid::updateFrozenGeometry, Qt::QueuedConnection);
    return QTableView::eventFilter(watched, event);
}

bool CellGrid::IsColumnsChooserVisible() const
{
    return m_chooser && m_chooser->isVisible();
}

// ---- Printing

void CellGrid::SetPrintMargins(const QMarginsF& millimetres)
{
    m_printer.setMargins(millimetres);
}

QMarginsF CellGrid::GetPrintMargins() const
{
    return m_printer.margins();
}

void CellGrid::OnBeginPrinting(QPainter& painter, fw::PrintInfo& info)
{
    m_printer.setRepeatedColumns(leadingColumns());
    m_printer.setHeadingLook([this](int column) { return m_model->headingLook(column); });
    // Merges are stored rows and the printer asks in model rows, so the question and the answer
    // are both converted. A merge whose first or last row is hidden by the filter is given as no
    // merge.
    m_printer.setSpanLookup([this](int modelRow, int column) {
        if (m_model->isVirtual())
            return CellRange();
        const CellRange m = storedMerge(m_model->storedRow(modelRow), column);
        if (!m.isValid())
            return m;
        const int top = m_model->modelRow(m.top);
        const int bottom = m_model->modelRow(m.bottom);
        return top < 0 || bottom < 0 ? CellRange() : CellRange(top, m.left, bottom, m.right);
    });
    // The number of pages is known only after the printer has laid out the grid with the settings
    // above.
    info.SetMaxPage(m_printer.begin(painter));
}

void CellGrid::OnPrint(QPainter& painter, fw::PrintInfo& info)
{
    m_printer.printPage(painter, info.m_nCurPage);
}

void CellGrid::OnEndPrinting(QPainter&, fw::PrintInfo&)
{
    m_printer.end();
}

// ---- Looks

void CellGrid::SetRowHeight()
{
    // Text height plus room above and below, as the sample grids have always shown their rows.
    const int height = fontMetrics().height() + 9;
    // The header tells every row's new size to its view one row at a time, and the view's handling
    // of each grows with the rows: a sheet of a million rows took minutes to take a new font. The
    // view is laid out once instead.
    auto resize = [height, minimum = fontMetrics().height() + 2](QTableView* view) {
        QHeaderView* rows = view->verticalHeader();
        // Nothing is laid out again when a style change leaves the font's height as it was.
        if (rows->defaultSectionSize() == height && rows->minimumSectionSize() == minimum)
            return;
        const QSignalBlocker quiet(rows);
        // A minimum above a row's height resizes that row alone, laying out the others each time:
        // the rows take the new height first, under the lower of the two minimums.
        rows->setMinimumSectionSize(std::min(minimum, rows->minimumSectionSize()));
        // If the text height grows from 14 to 20, the minimum stays at 16 while the rows go from
        // 23 to 29, and then rises to 22. Shrinking works too, because the minimum drops to 16
        // before the rows do.
        rows->setDefaultSectionSize(height);
        rows->setMinimumSectionSize(minimum);
        // The blocked signals would have led to a repaint, so both viewports are asked for one
        // here.
        rows->viewport()->update();
        view->viewport()->update();
    };
    resize(this);
    if (m_frozen)
        resize(m_frozen);
    // The views were not told of the new heights either, so the scroll ranges are worked out once
    // at the end.
    updateGeometries();
}

void CellGrid::changeEvent(QEvent* event)
{
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        // The frozen part takes the font first, so its text is in step when the rows of both parts
        // get their new height.
        if (m_frozen)
            m_frozen->setFont(font());
        SetRowHeight();
        updateFrozenGeometry();
    }
}

void CellGrid::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    updateFrozenGeometry();
}

void CellGrid::updateGeometries()
{
    // A hidden grid places its headings and scroll bars when it shows: filling it (the thousands of
    // columns of a sheet, a tab not yet shown) would measure its headings at every step.
    if (!isVisible()) {
        m_geometriesPending = true;
        return;
    }
    m_geometriesPending = false;
    // The base class first settles the room for headings and scroll bars; the frozen part is
    // placed by the viewport that results.
    QTableView::updateGeometries();
    updateFrozenGeometry();
}

void CellGrid::showEvent(QShowEvent* event)
{
    QTableView::showEvent(event);
    // The work may already have been done by scrollTo while the view was being shown, and in that
    // case the flag is no longer set.
    if (m_geometriesPending)
        updateGeometries();
}

} // namespace kit
