/*
 * Shows a table whose cell texts are not stored: the model asks a handler for a cell when
 * painting, copying or sizing needs it, and keeps just the last answer. Callers count grid rows,
 * where the caption row, if there is one, is row 0; the model counts only the rows below it, so
 * the methods add or subtract the fixed row count on the way. Errors from the handler travel as a
 * queued signal to a message box that opens once until a count is set or the items are deleted.
 * Sorting is left to the owner: the header shows the mark and passes clicks on.
 */
#include "VirtualGrid.h"

#include "ListHeader.h"

#include "framework/MessageBox.h"
#include "framework/PrintInfo.h"
#include "framework/WaitCursor.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTimer>

#include <algorithm>
#include <set>

namespace kit {

// The model asks the owner's handler for each cell it is asked about and keeps the last
// answer, so the several roles a cell is painted with cost one request.
class VirtualGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit VirtualGridModel(QObject* parent) : QAbstractTableModel(parent) {}

    int rowCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : m_rows; }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : m_columns;
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // checkIndex also turns away an index outside the present counts, so the handler is not
        // asked for a row or column that is gone.
        if (!index.isValid() || !checkIndex(index, CheckIndexOption::IndexIsValid))
            return QVariant();
        switch (role) {
        case Qt::DisplayRole:
            return fetch(index.row() + m_fixedRows, index.column()).text;
        case Qt::TextAlignmentRole:
            return int(gridAlignment(fetch(index.row() + m_fixedRows, index.column()).format));
        case Qt::BackgroundRole:
            return m_background.isValid() ? QVariant(m_background) : QVariant();
        default:
            return QVariant();
        }
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        // The captions are grid row 0, but only while there is a fixed row; without one, row 0 is
        // a data row and must not appear in the header as well.
        if (orientation != Qt::Horizontal || section < 0 || section >= m_columns || m_fixedRows == 0)
            return QVariant();
        if (role == Qt::DisplayRole)
            return fetch(0, section).text;
        if (role == Qt::TextAlignmentRole)
            return int(gridAlignment(fetch(0, section).format));
        return QVariant();
    }

    void setHandler(VirtualGrid::DispInfoHandler handler)
    {
        m_handler = std::move(handler);
        refresh();
    }
    int rows() const { return m_rows; }
    int columns() const { return m_columns; }
    int fixedRows() const { return m_fixedRows; }

    void setRows(int rows)
    {
        // Grows or shrinks at the end, so the selection and the current cell survive in the rows
        // that stay; a reset would drop them. From 10 to 15 rows it inserts 10 to 14, and back to
        // 10 it removes 10 to 14. Both ends of the range count, and m_rows has to change between
        // the begin and end calls.
        rows = std::max(rows, 0);
        forget();
        if (rows > m_rows) {
            beginInsertRows(QModelIndex(), m_rows, rows - 1);
            m_rows = rows;
            endInsertRows();
        } else if (rows < m_rows) {
            beginRemoveRows(QModelIndex(), rows, m_rows - 1);
            m_rows = rows;
            endRemoveRows();
        }
        // The rows that stay may hold other data now, and when the count is unchanged this is the
        // only thing that tells the views.
        refresh();
    }
    void setColumns(int columns)
    {
        // Works as setRows does, at the right end of the table.
        columns = std::max(columns, 0);
        forget();
        if (columns > m_columns) {
            beginInsertColumns(QModelIndex(), m_columns, columns - 1);
            m_columns = columns;
            endInsertColumns();
        } else if (columns < m_columns) {
            beginRemoveColumns(QModelIndex(), columns, m_columns - 1);
            m_columns = columns;
            endRemoveColumns();
        }
        refresh();
    }
    // Changes which grid row the first model row is; the rows themselves are set again after.
    void setFixedRows(int fixed, int gridRows)
    {
        // Each model row now stands for another grid row, so what the views remember by row would
        // be wrong. The reset makes them drop it.
        beginResetModel();
        forget();
        m_fixedRows = fixed;
        m_rows = std::max(0, gridRows - fixed);
        endResetModel();
    }
    void clear()
    {
        beginResetModel();
        forget();
        // The fixed row count is kept, so with a caption row GetRowCount answers 1 after this.
        m_rows = 0;
        m_columns = 0;
        endResetModel();
    }
    void setBackground(const QColor& color)
    {
        m_background = color;
        refresh();
    }
    QColor background() const { return m_background; }

    // Forgets every answer and tells the views to ask again.
    void refresh()
    {
        forget();
        // Without rows or columns index(0, 0) is invalid, and dataChanged needs valid corners.
        if (m_rows > 0 && m_columns > 0)
            emit dataChanged(index(0, 0), index(m_rows - 1, m_columns - 1));
        if (m_columns > 0)
            emit headerDataChanged(Qt::Horizontal, 0, m_columns - 1);
    }

    // The answer for a grid cell, asked of the handler unless it is the last one asked.
    const GridDispInfo& fetch(int row, int column) const
    {
        // The reference returned points into this one-cell cache. A fetch of another cell
        // overwrites it, so callers take the text or format out at once.
        if (m_cached && m_cache.row == row && m_cache.column == column)
            return m_cache;
        m_cache = GridDispInfo();
        m_cache.row = row;
        m_cache.column = column;
        if (m_handler) {
            // The handler fills a local copy: should it cause another fetch while it runs, that
            // one writes to m_cache and cannot mix into this answer.
            GridDispInfo info = m_cache;
            m_handler(info);
            // An error does not discard the answer. It is kept like any other, so the cell's next
            // role does not ask, and report, again.
            if (!info.errorText.isEmpty())
                emit const_cast<VirtualGridModel*>(this)->readError(info.errorText, info.errorCaption);
            // The handler answers for the cell it was asked about.
            info.row = row;
            info.column = column;
            m_cache = std::move(info);
        }
        m_cached = true;
        return m_cache;
    }

signals:
    void readError(const QString& text, const QString& caption);

private:
    void forget() { m_cached = false; }

    VirtualGrid::DispInfoHandler m_handler;
    int m_rows = 0;
    int m_columns = 0;
    int m_fixedRows = 0;
    QColor m_background;
    // Mutable because data() and headerData() are const and still fill the cache.
    mutable GridDispInfo m_cache;
    mutable bool m_cached = false;
};

namespace {

// Cells on an owner's background get a text colour that reads on it, whatever the look.
class VirtualGridDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The base class fills the option and draws it in one go. Both steps are done here so that
        // the text colour can be adjusted in between, once the option holds the cell's colours.
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        keepTextThatShows(&opt);
        const QWidget* widget = opt.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        // The base call has to come first, as it puts the BackgroundRole colour into
        // backgroundBrush. A cell without an owner's colour has no brush there and keeps the
        // palette of the look.
        QStyledItemDelegate::initStyleOption(option, index);
        if (option->backgroundBrush.style() != Qt::NoBrush) {
            const QColor ink = gridTextColor(option->palette, option->backgroundBrush.color());
            option->palette.setColor(QPalette::Text, ink);
        }
    }
};

} // namespace

VirtualGrid::VirtualGrid(QWidget* parent) : QTableView(parent), m_model(new VirtualGridModel(this)), m_printer(this)
{
    // This also gives the view a new selection model, so the connection to selectionModel() below
    // has to come later. Setting another model would leave that connection behind on the old one.
    setModel(m_model);
    setItemDelegate(new VirtualGridDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    UseListHeader(this);
    verticalHeader()->hide();
    horizontalHeader()->hide();
    horizontalHeader()->setHighlightSections(false);
    // The header must be clickable to emit sectionClicked; the view's own reactions to a press are
    // cut off below.
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setSortIndicatorShown(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    horizontalHeader()->setTextElideMode(Qt::ElideRight);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // A caption click is the owner's to answer; it selects no column.
    disconnect(horizontalHeader(), &QHeaderView::sectionPressed, this, nullptr);
    disconnect(horizontalHeader(), &QHeaderView::sectionEntered, this, nullptr);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &VirtualGrid::onSectionClicked);
    // Queued, because the signal may be emitted from the middle of painting, where a message box
    // must not open. It appears once control is back in the event loop.
    connect(m_model, &VirtualGridModel::readError, this, &VirtualGrid::showReadError, Qt::QueuedConnection);
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
        // Listeners get grid rows: with a caption row, model row 0 is reported as row 1. When
        // there is no current cell they get the values of a default CellId.
        const CellId cell = current.isValid() ? CellId(current.row() + m_model->fixedRows(), current.column()) : CellId();
        emit focusCellChanged(cell.row, cell.column);
    });
    applyRowHeight();
}

VirtualGrid::~VirtualGrid() = default;

void VirtualGrid::SetDispInfoHandler(DispInfoHandler handler)
{
    m_model->setHandler(std::move(handler));
    viewport()->update();
}

void VirtualGrid::SetRowCount(int rows)
{
    // A new count stands for new content, so its first read error may be shown again.
    m_errorShown = false;
    // The count includes the caption row: 101 with a fixed row makes 100 model rows. A result
    // below zero becomes 0 in the model.
    m_model->setRows(rows - m_model->fixedRows());
    viewport()->update();
}

int VirtualGrid::GetRowCount() const
{
    return m_model->rows() + m_model->fixedRows();
}

void VirtualGrid::SetColumnCount(int columns)
{
    m_errorShown = false;
    m_model->setColumns(columns);
}

int VirtualGrid::GetColumnCount() const
{
    return m_model->columns();
}

void VirtualGrid::SetFixedRowCount(int rows)
{
    // At most one fixed row is possible, since the header has a single line of captions.
    rows = std::clamp(rows, 0, 1);
    if (rows == m_model->fixedRows())
        return;
    // GetRowCount is evaluated before the model changes, so the total stays the same: 101 rows
    // without a caption row become one caption row and 100 model rows.
    m_model->setFixedRows(rows, GetRowCount());
    horizontalHeader()->setVisible(rows > 0);
}

int VirtualGrid::GetFixedRowCount() const
{
    return m_model->fixedRows();
}

void VirtualGrid::DeleteAllItems()
{
    m_errorShown = false;
    m_model->clear();
}

void VirtualGrid::SetColumnWidth(int column, int width)
{
    if (column >= 0 && column < GetColumnCount())
        setColumnWidth(column, std::max(width, 0));
}

int VirtualGrid::GetColumnWidth(int column) const
{
    return column >= 0 && column < GetColumnCount() ? columnWidth(column) : 0;
}

void VirtualGrid::AutoSize()
{
    // The widths come from the captions alone. No data cell is read, so this stays quick however
    // many rows there are.
    applyRowHeight();
    const QFontMetrics metrics(horizontalHeader()->font());
    // Room for the text, the sort mark and the section's margins.
    const int extra = metrics.height() + 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this) + 8;
    for (int c = 0; c < GetColumnCount(); ++c) {
        const QString caption = m_model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        // With a font height of 16 and a header margin of 4, extra is 16 + 8 + 8 = 32, so a
        // caption of 50 pixels gets 82. An empty caption still gets at least 32.
        setColumnWidth(c, std::max(metrics.horizontalAdvance(caption) + extra, 32));
    }
}

void VirtualGrid::SetDefaultCellBackColor(const QColor& color)
{
    m_model->setBackground(color);
}

QColor VirtualGrid::GetDefaultCellBackColor() const
{
    return m_model->background();
}

void VirtualGrid::SetListMode(bool wholeRows)
{
    m_listMode = wholeRows;
    setSelectionBehavior(wholeRows ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
}

bool VirtualGrid::GetListMode() const
{
    return m_listMode;
}

QModelIndex VirtualGrid::indexOf(int row, int column) const
{
    // With a fixed row, grid row 0 becomes -1 here and gives an invalid index, as does any cell
    // outside the table. The caption row can therefore be neither focused, selected nor scrolled
    // to.
    return m_model->index(row - m_model->fixedRows(), column);
}

CellId VirtualGrid::GetFocusCell() const
{
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return CellId();
    return CellId(current.row() + m_model->fixedRows(), current.column());
}

void VirtualGrid::SetFocusCell(int row, int column)
{
    const QModelIndex index = indexOf(row, column);
    if (!index.isValid()) {
        // NoUpdate moves the current cell and leaves the selection as it is. A cell outside the
        // table means no current cell.
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        return;
    }
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
}

void VirtualGrid::SetSelectedRange(const CellRange& range)
{
    const QModelIndex topLeft = indexOf(range.top, range.left);
    const QModelIndex bottomRight = indexOf(range.bottom, range.right);
    // One corner outside the data rows is enough to clear the selection; the range is not cut to
    // fit. With a caption row, a range that starts at row 0 falls under this too.
    if (!range.isValid() || !topLeft.isValid() || !bottomRight.isValid()) {
        selectionModel()->clearSelection();
        return;
    }
    // In list mode the range widens to whole rows, whatever its columns are.
    const auto command = m_listMode ? QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows
                                    : QItemSelectionModel::ClearAndSelect;
    selectionModel()->select(QItemSelection(topLeft, bottomRight), command);
}

CellRange VirtualGrid::GetSelectedRange() const
{
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return CellRange();
    // Starts inside out, so that the first cell sets all four sides. The result is the box around
    // the selection and may hold cells that are not selected: model rows 2 and 5 under a caption
    // row give 3 to 6.
    CellRange box(INT_MAX, INT_MAX, -1, -1);
    for (const QModelIndex& index : selected) {
        box.top = std::min(box.top, index.row());
        box.bottom = std::max(box.bottom, index.row());
        box.left = std::min(box.left, index.column());
        box.right = std::max(box.right, index.column());
    }
    box.top += m_model->fixedRows();
    box.bottom += m_model->fixedRows();
    return box;
}

void VirtualGrid::EnsureVisible(int row, int column)
{
    const QModelIndex index = indexOf(row, column);
    if (index.isValid())
        scrollTo(index);
}

bool VirtualGrid::IsValid(int row, int column) const
{
    // The caption row counts as valid here, although indexOf has no index for it.
    return row >= 0 && row < GetRowCount() && column >= 0 && column < GetColumnCount();
}

void VirtualGrid::SetHeaderSort(bool enabled)
{
    m_headerSort = enabled;
}

void VirtualGrid::SetSortColumn(int column, bool ascending)
{
    // Only the mark is set here; no row is moved. A column outside the table becomes -1, which
    // stands for no sort column and hides the mark.
    m_sortColumn = column >= 0 && column < GetColumnCount() ? column : -1;
    m_sortAscending = ascending;
    QHeaderView* header = horizontalHeader();
    header->setSortIndicatorShown(m_sortColumn >= 0);
    header->setSortIndicator(m_sortColumn, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    // In another order the same row numbers may mean other records, so the selection and the
    // current cell are both dropped.
    selectionModel()->clear();
}

void VirtualGrid::onSectionClicked(int section)
{
    // The header flips its own mark on a click; the mark shows the owner's order only.
    QHeaderView* header = horizontalHeader();
    // Putting the mark back would emit sortIndicatorChanged, though the order has not changed.
    const QSignalBlocker block(header);
    header->setSortIndicator(m_sortColumn, m_sortAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
    if (m_headerSort && section >= 0 && section < GetColumnCount() && GetFixedRowCount() > 0)
        emit captionClicked(section);
}

void VirtualGrid::Refresh()
{
    // Counts, selection and scroll position stay as they are. m_errorShown stays too, so an error
    // already shown is not shown again.
    m_model->refresh();
    viewport()->update();
}

QString VirtualGrid::SelectionText() const
{
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return QString();
    // A set, because each selected cell of a row brings the row again and the lines have to come
    // out from top to bottom.
    std::set<int> rows;
    int left = INT_MAX;
    int right = -1;
    for (const QModelIndex& index : selected) {
        rows.insert(index.row());
        left = std::min(left, index.column());
        right = std::max(right, index.column());
    }
    const QItemSelectionModel* selection = selectionModel();
    std::vector<QStringList> lines;
    lines.reserve(rows.size());
    for (int row : rows) {
        QStringList fields;
        for (int column = left; column <= right; ++column) {
            const QModelIndex index = m_model->index(row, column);
            // Unselected cells within the box become empty fields, so the columns stay aligned.
            // With cells (0, 1) and (2, 3) selected there are two lines of three fields: the first
            // has its text in front, the second at the end. Row 1 has no selected cell and gets no
            // line.
            fields << (selection->isSelected(index) ? m_model->fetch(row + m_model->fixedRows(), column).text : QString());
        }
        lines.push_back(fields);
    }
    return joinTabSeparated(lines);
}

void VirtualGrid::OnEditCopy()
{
    // The handler is asked for every selected cell, which can take a while for a large selection.
    fw::WaitCursor wait;
    copyToClipboard(SelectionText());
}

void VirtualGrid::SetPrintMargins(const QMarginsF& millimetres)
{
    m_printer.setMargins(millimetres);
}

void VirtualGrid::OnBeginPrinting(QPainter& painter, fw::PrintInfo& info)
{
    // begin has to run before the first page, because it answers the number of pages; printPage
    // then draws the current one, and end finishes the job.
    info.SetMaxPage(m_printer.begin(painter));
}

void VirtualGrid::OnPrint(QPainter& painter, fw::PrintInfo& info)
{
    m_printer.printPage(painter, info.m_nCurPage);
}

void VirtualGrid::OnEndPrinting(QPainter&, fw::PrintInfo&)
{
    m_printer.end();
}

void VirtualGrid::keyPressEvent(QKeyEvent* event)
{
    // Handled before the base class, which would answer the copy key itself with the text of the
    // current cell alone.
    if (event == QKeySequence::Copy) {
        OnEditCopy();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
    // The base class sees the key first. Accepting it afterwards keeps it from going on to the
    // parent widget.
    if (event->key() == Qt::Key_F && (event->modifiers() & Qt::ControlModifier)) {
        event->accept();
        emit findRequested();
    }
}

void VirtualGrid::changeEvent(QEvent* event)
{
    QTableView::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        applyRowHeight();
}

void VirtualGrid::focusInEvent(QFocusEvent* event)
{
    // Taking the focus selects no record: the owner asks the user to choose one until he does.
    const bool hadCurrent = currentIndex().isValid();
    QTableView::focusInEvent(event);
    if (!hadCurrent && currentIndex().isValid())
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
}

void VirtualGrid::applyRowHeight()
{
    // Text height plus room above and below, as the grids have always shown their rows.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 9);
    verticalHeader()->setMinimumSectionSize(fontMetrics().height() + 2);
}

void VirtualGrid::showReadError(const QString& text, const QString& caption)
{
    if (m_errorShown)
        return;
    // Set before the box opens, so that errors of other cells still in the queue return at once
    // and do not stack up more boxes.
    m_errorShown = true;
    fw::MessageBox(text, caption, fw::MB_OK | fw::MB_ICONERROR);
}

} // namespace kit

#include "VirtualGrid.moc"
