/*
 * A table widget showing records in three parts: the body, which is the control's own QTableView,
 * and optional header and footer rows in small views. Each part has its own ReportModel and
 * ReportRows, but the columns are shared: their changes reach columnsChanged, are laid out on the
 * body's header and copied to the other views by applyLayoutTo. Moves of the current cell meet in
 * noteCurrent, where OnFocusChanging may refuse them, and keys meet in dispatchKey. Flags such as
 * m_bSizingColumns and m_bPlacing keep the layout steps from answering their own changes.
 */
#include "ReportControl.h"

#include "ListHeader.h"
#include "ReportBoundTable.h"
#include "ReportColumn.h"
#include "ReportFieldChooser.h"
#include "ReportRecord.h"

#include "framework/Profile.h"
#include "platform/database/Error.h"
#include "platform/database/Recordset.h"
#include "platform/database/Types.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDataStream>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <utility>

namespace kit {

namespace {

constexpr int kMinColumnWidth = 16;
constexpr int kDividerHeight = 2;
// Written first in a saved state; RestoreState refuses bytes that do not begin with it.
constexpr quint32 kStateMagic = 0x52505431; // "RPT1"
// Rows whose texts size the columns of a bound query: about a first screen.
constexpr int kSizingRows = 40;

} // namespace

// The header rows and the footer rows: a small list sharing the body's columns, placed above
// and under the body.
class ReportRowsView : public QTableView {
public:
    // The view has no visible scroll bars or column header, because applyLayoutTo and
    // scrollContentsBy steer both from the body. Header rows select single cells and may be
    // edited; footer rows take neither focus nor selection. It starts hidden, and placeFixedRows
    // shows it once there are rows to show.
    ReportRowsView(ReportControl* control, ReportModel* model, bool top)
        : QTableView(control), m_pControl(control), m_bTop(top)
    {
        setObjectName(top ? QStringLiteral("headerRows") : QStringLiteral("footerRows"));
        setModel(model);
        horizontalHeader()->hide();
        verticalHeader()->hide();
        verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        setShowGrid(false);
        setWordWrap(false);
        setCornerButtonEnabled(false);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
        horizontalHeader()->setMinimumSectionSize(kMinColumnWidth);
        horizontalHeader()->setStretchLastSection(false);
        if (top) {
            setSelectionBehavior(QAbstractItemView::SelectItems);
            setSelectionMode(QAbstractItemView::SingleSelection);
            setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                            | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
        } else {
            setSelectionMode(QAbstractItemView::NoSelection);
            setFocusPolicy(Qt::NoFocus);
            setEditTriggers(QAbstractItemView::NoEditTriggers);
        }
        hide();
    }

    // Gives OnKeyDown the plain table behaviour. Going through keyPressEvent instead would
    // dispatch the same key again without end.
    void baseKeyPress(QKeyEvent* event) { QTableView::keyPressEvent(event); }
    int rowHeight() const { return verticalHeader()->defaultSectionSize(); }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // A key the cell editor passed back (Enter that ends an edit) is the editor's, not the
        // row's.
        if (state() == EditingState && !hasFocus()) {
            QTableView::keyPressEvent(event);
            return;
        }
        // OnKeyDown runs in the control for all three parts, so the control is told which part the
        // key came from.
        m_pControl->dispatchKey(m_bTop ? ReportModel::HeaderRows : ReportModel::FooterRows, event);
        // A key left alone goes on to the control (these rows' parent), which passes it by.
        if (!event->isAccepted())
            m_pControl->m_pPassingKey = event;
    }
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override
    {
        QTableView::currentChanged(current, previous);
        // Filling the header rows can move their current cell while the body has the focus. Such a
        // move is not reported, or it would take the focused row away from the body.
        if (m_bTop && (m_pControl->m_focusSection == ReportModel::HeaderRows || hasFocus()))
            m_pControl->noteCurrent(ReportModel::HeaderRows, current, previous);
    }
    void focusInEvent(QFocusEvent* event) override
    {
        QTableView::focusInEvent(event);
        if (m_bTop)
            m_pControl->noteCurrent(ReportModel::HeaderRows, currentIndex(), QModelIndex());
    }
    void paintEvent(QPaintEvent* event) override
    {
        QTableView::paintEvent(event);
        // The divider that sets these rows apart from the body.
        QPainter p(viewport());
        // The pen is centred on its line, so the line lies half the divider's height from the
        // edge: at y = 49 in a viewport 50 pixels high.
        p.setPen(QPen(palette().color(QPalette::Mid), kDividerHeight));
        const int y = m_bTop ? viewport()->height() - kDividerHeight / 2 : kDividerHeight / 2;
        p.drawLine(0, y, viewport()->width(), y);
    }
    // Ignored, the event travels on to the parent, which is the control, and its contextMenuEvent
    // decides.
    void contextMenuEvent(QContextMenuEvent* event) override { event->ignore(); }

private:
    ReportControl* m_pControl;
    bool m_bTop;
};

// ---- ReportRow, ReportRows, ReportSelectedRows --------------------------------------------------

ReportRecord* ReportRow::GetRecord() const
{
    // Sorting and filtering make a row's position differ from its record's index, so the model
    // translates. A negative index gives no record.
    const int record = m_pRows->model()->recordIndex(m_nIndex);
    return record >= 0 ? m_pRows->model()->records()->GetAt(record) : nullptr;
}

bool ReportRow::IsHeaderRow() const
{
    return m_pRows->model()->section() == ReportModel::HeaderRows;
}

bool ReportRow::IsFooterRow() const
{
    return m_pRows->model()->section() == ReportModel::FooterRows;
}

bool ReportRow::IsSelected() const
{
    const QTableView* view = m_pRows->control()->viewOf(m_pRows->model());
    const QModelIndex idx = m_pRows->model()->index(m_nIndex, 0);
    // isRowSelected asks about the row as a whole, not about a single selected cell in it.
    return view && idx.isValid() && view->selectionModel()->isRowSelected(m_nIndex, QModelIndex());
}

void ReportRow::SetSelected(bool selected)
{
    QTableView* view = m_pRows->control()->viewOf(m_pRows->model());
    const QModelIndex idx = m_pRows->model()->index(m_nIndex, 0);
    // Footer rows cannot be selected, so the call does nothing for them, just as for a row number
    // the model no longer has.
    if (!view || !idx.isValid() || m_pRows->model()->section() == ReportModel::FooterRows)
        return;
    view->selectionModel()->select(idx, (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect)
                                            | QItemSelectionModel::Rows);
}

bool ReportRow::IsFocused() const
{
    return m_pRows->control()->GetFocusedRow() == this;
}

void ReportRow::EnsureVisible()
{
    QTableView* view = m_pRows->control()->viewOf(m_pRows->model());
    const QModelIndex idx = m_pRows->model()->index(m_nIndex, 0);
    if (view && idx.isValid())
        view->scrollTo(idx);
}

ReportControl* ReportRow::GetControl() const
{
    return m_pRows->control();
}

ReportRows::ReportRows(ReportControl* control, ReportModel* model) : m_pControl(control), m_pModel(model) {}

ReportRows::~ReportRows() = default;

int ReportRows::GetCount() const
{
    return m_pModel->rowCount();
}

// A row object stands for a position, not for a record: after a sort or a filter the same pointer
// may lead to another record. Code that means a certain record should hold the record.
ReportRow* ReportRows::GetAt(int index) const
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    // Row objects are made on first use and kept for the control's life, so a pointer handed
    // out never dangles.
    if (std::size_t(index) >= m_rows.size())
        m_rows.resize(std::size_t(index) + 1);
    auto& slot = m_rows[std::size_t(index)];
    if (!slot)
        slot.reset(new ReportRow(const_cast<ReportRows*>(this), index));
    return slot.get();
}

ReportRow* ReportSelectedRows::GetAt(int index) const
{
    return index >= 0 && index < GetCount() ? m_rows[std::size_t(index)] : nullptr;
}

bool ReportSelectedRows::Contains(const ReportRow* row) const
{
    return std::find(m_rows.begin(), m_rows.end(), row) != m_rows.end();
}

ReportRow* ReportSelectedRows::GetNextSelectedRow(int& position) const
{
    // The position is a cursor that starts at 0. With two rows selected, 0 gives the first and
    // becomes 1, then 1 gives the second and becomes -1, which ends the walk. Calling again with
    // -1 gives null.
    if (position < 0 || position >= GetCount()) {
        position = -1;
        return nullptr;
    }
    ReportRow* row = m_rows[std::size_t(position)];
    position = position + 1 < GetCount() ? position + 1 : -1;
    return row;
}

// ---- ReportDataManager -------------------------------------------------------------------------

void ReportDataManager::SetDataSource(std::shared_ptr<sql::Recordset> recordset)
{
    // What is shown does not change until DataBind. After a different recordset is set, AddRecord
    // refuses in the meantime, since the bound table still belongs to the old one.
    m_pDataSource = std::move(recordset);
}

bool ReportDataManager::DataBind()
{
    if (!m_pDataSource)
        return false;
    try {
        // A recordset in the middle of an edit is not bound; the edit has to be finished or
        // cancelled first.
        if (m_pDataSource->State() != sql::adStateOpen || m_pDataSource->EditMode() != sql::adEditNone)
            return false;
    } catch (const sql::Error&) {
        return false;
    }
    auto table = std::make_shared<ReportBoundTable>(m_pDataSource);
    if (!table->bound())
        return false;
    // Reached only with a complete table, so the refusals above leave the earlier binding and its
    // columns as they were.
    m_pControl->bindTable(std::move(table));
    return true;
}

ReportRecord* ReportDataManager::CreateEmptyRecord() const
{
    const ReportBoundTable* table = m_pControl->GetRecords()->boundTable();
    if (!table)
        return nullptr;
    auto* record = new ReportRecord;
    for (int f = 0; f < table->fieldCount(); ++f) {
        // Each item starts as a null of its field's type. AddRecord leaves nulls out of the write,
        // so a field the user never fills in gets what the database gives it.
        const QMetaType type = sql::metaTypeOfKind(table->field(f).kind);
        auto* item = new ReportRecordItemVariant(type.isValid() ? QVariant(type) : QVariant(), table->decimals(f));
        item->SetEditable(table->isWritable(f));
        record->AddItem(item);
    }
    return record;
}

bool ReportDataManager::AddRecord(ReportRecord* record, bool addToReport)
{
    ReportBoundTable* table = m_pControl->GetRecords()->boundTable();
    // The row is written through the data source but appended to the bound table, so both must
    // come from the same recordset. The record itself is only read here; it is neither kept nor
    // deleted.
    if (!record || !table || !m_pDataSource || table->recordset() != m_pDataSource)
        return false;
    sql::Recordset& rs = *m_pDataSource;
    QVariantList values;
    try {
        if (rs.State() != sql::adStateOpen || rs.EditMode() != sql::adEditNone)
            return false;
        rs.AddNew();
        for (int f = 0; f < table->fieldCount() && f < record->GetItemCount(); ++f) {
            const QVariant v = record->GetItem(f)->GetValue();
            // Skips empty values and fields that belong to a table other than the one written to,
            // as happens with a query that joins tables.
            if (table->isWritable(f) && v.isValid() && !v.isNull())
                rs.setValue(f, v);
        }
        // The row is read back after this, while the recordset still stands on it, so that the
        // list shows the stored values and not the typed ones.
        rs.Update();
        // What the database stored (its new Id, its defaults).
        for (int f = 0; f < table->fieldCount(); ++f)
            values << rs.value(f);
    } catch (const sql::Error&) {
        // An edit left open would make later calls fail on the EditMode test, so it is cancelled.
        // Cancelling can throw too; that error is dropped because the result is already false.
        try {
            if (rs.State() == sql::adStateOpen && rs.EditMode() != sql::adEditNone)
                rs.CancelUpdate();
        } catch (const sql::Error&) {
        }
        return false;
    }
    // The table gets the row in either case. Without addToReport the control's records and its
    // body model are not told of it.
    table->appendRow(values);
    if (addToReport)
        m_pControl->boundRowAppended();
    return true;
}

// ---- ReportHeader ------------------------------------------------------------------------------

void ReportHeader::SetAutoColumnSizing(bool autoSizing)
{
    // The header keeps no settings of its own; it hands each call to the control that holds them.
    m_pControl->setAutoColumnSizing(autoSizing);
}

bool ReportHeader::IsAutoColumnSizing() const
{
    return m_pControl->autoColumnSizing();
}

void ReportHeader::AllowColumnSort(bool allow)
{
    m_pControl->setAllowColumnSort(allow);
}

bool ReportHeader::IsAllowColumnSort() const
{
    return m_pControl->allowColumnSort();
}

void ReportHeader::AllowColumnResize(bool allow)
{
    m_pControl->setAllowColumnResize(allow);
}

bool ReportHeader::IsAllowColumnResize() const
{
    return m_pControl->allowColumnResize();
}

void ReportHeader::AllowColumnReorder(bool allow)
{
    m_pControl->setAllowColumnReorder(allow);
}

bool ReportHeader::IsAllowColumnReorder() const
{
    return m_pControl->allowColumnReorder();
}

void ReportHeader::AllowColumnRemove(bool allow)
{
    m_pControl->setAllowColumnRemove(allow);
}

bool ReportHeader::IsAllowColumnRemove() const
{
    return m_pControl->allowColumnRemove();
}

void ReportHeader::SetSubListCtrl(ReportSubListControl* list)
{
    m_pControl->attachSubList(list);
}

void ReportHeader::SetFilterEditCtrl(ReportFilterEditControl* edit)
{
    m_pControl->attachFilterEdit(edit);
}

// ---- ReportControl -----------------------------------------------------------------------------

ReportControl::ReportControl(QWidget* parent)
    : QTableView(parent), m_columns(std::make_unique<ReportColumns>(this)),
      m_header(std::make_unique<ReportHeader>(this)), m_records(std::make_unique<ReportRecords>(this)),
      m_headerRecords(std::make_unique<ReportRecords>(this)), m_footerRecords(std::make_unique<ReportRecords>(this)),
      m_dataManager(std::make_unique<ReportDataManager>(this)),
      m_paintManager(std::make_unique<ReportPaintManager>()),
      m_refreshTimer(new QTimer(this))
{
    qRegisterMetaType<kit::ReportRow*>();
    qRegisterMetaType<kit::ReportColumn*>();
    m_bodyModel = new ReportModel(this, m_records.get(), ReportModel::Body, this);
    m_headerModel = new ReportModel(this, m_headerRecords.get(), ReportModel::HeaderRows, this);
    m_footerModel = new ReportModel(this, m_footerRecords.get(), ReportModel::FooterRows, this);
    m_rows = std::make_unique<ReportRows>(this, m_bodyModel);
    m_headerRowsList = std::make_unique<ReportRows>(this, m_headerModel);
    m_footerRowsList = std::make_unique<ReportRows>(this, m_footerModel);

    // Captions wider than their columns end in "…", never cut on the left.
    setHorizontalHeader(new ListHeader(Qt::Horizontal, this));
    QTableView::setModel(m_bodyModel);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setAlternatingRowColors(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Qt's own sorting on a click stays off, because onHeaderClicked checks whether the control
    // and the column allow it and sets the order through the columns.
    setSortingEnabled(false);

    QHeaderView* h = header();
    h->setStretchLastSection(false);
    h->setSectionsMovable(true);
    h->setSectionsClickable(true);
    h->setHighlightSections(false);
    h->setMinimumSectionSize(kMinColumnWidth);
    h->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(h, &QHeaderView::sectionResized, this, &ReportControl::onSectionResized);
    connect(h, &QHeaderView::sectionMoved, this, [this] { onSectionMoved(); });
    connect(h, &QHeaderView::sectionClicked, this, &ReportControl::onHeaderClicked);
    connect(h, &QHeaderView::customContextMenuRequested, this,
            [this, h](const QPoint& pos) { showHeaderMenu(h->mapToGlobal(pos), h->logicalIndexAt(pos)); });

    // The header and footer rows get their views when first shown or asked for: most lists
    // never show them, and each view costs a table and two headers to build.
    applyRowHeight();

    // Signals of the three parts.
    connectView(m_bodyModel, this);
    for (ReportModel* model : {m_bodyModel, m_headerModel, m_footerModel}) {
        connect(model, &ReportModel::checkToggled, this, [this, model](int row, int column) {
            emit itemCheckChanged(rowAt(model, row), m_columns->GetAt(column));
        });
        connect(model, &ReportModel::valueEdited, this, [this, model](int row, int column) {
            emit valueChanged(rowAt(model, row), m_columns->GetAt(column));
        });
    }
    // A reset can change the sections of the view's own column header, so the body's order, widths
    // and hidden columns are copied onto it again.
    connect(m_headerModel, &QAbstractItemModel::modelReset, this, [this] { applyLayoutTo(m_headerView); });
    connect(m_footerModel, &QAbstractItemModel::modelReset, this, [this] { applyLayoutTo(m_footerView); });

    m_columns->setChangeHandler([this](ReportColumn* c, ReportColumns::Change change) { columnsChanged(c, int(change)); });
    for (ReportRecords* records : {m_records.get(), m_headerRecords.get(), m_footerRecords.get()})
        records->setChangeHandler([this] { scheduleRefresh(); });

    m_refreshTimer->setSingleShot(true);
    // With no delay and a single shot, any number of changes made in one go lead to one redraw
    // when the event loop next runs.
    m_refreshTimer->setInterval(0);
    connect(m_refreshTimer, &QTimer::timeout, this, &ReportControl::RedrawControl);
    // Resize, style and geometry events can arrive while the parts above are still being made;
    // their handlers do no work of their own until this is set.
    m_bConstructed = true;
}

void ReportControl::connectView(ReportModel* model, QTableView* view)
{
    connect(view, &QAbstractItemView::clicked, this, [this, model, view](const QModelIndex& idx) {
        // A click on a check box leaves the current row where it was; the row clicked is the
        // one the owner reads as focused.
        if (model != m_footerModel && view->currentIndex().row() != idx.row()) {
            // With Ctrl or Shift held the selection is left as the click made it and only the
            // current cell moves; otherwise the clicked row or cell becomes the whole selection.
            const bool extending = QGuiApplication::keyboardModifiers() & (Qt::ControlModifier | Qt::ShiftModifier);
            const auto flags = extending ? QItemSelectionModel::NoUpdate
                : model == m_bodyModel ? QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows
                                       : QItemSelectionModel::ClearAndSelect;
            view->selectionModel()->setCurrentIndex(idx, flags);
        }
        // Sent after the current cell has moved, so a handler that asks for the focused row gets
        // the clicked one, unless OnFocusChanging refused the move.
        emit itemClicked(rowAt(model, idx.row()), m_columns->GetAt(idx.column()));
    });
    connect(view, &QAbstractItemView::doubleClicked, this, [this, model](const QModelIndex& idx) {
        emit itemDoubleClicked(rowAt(model, idx.row()), m_columns->GetAt(idx.column()));
    });
}

ReportRowsView* ReportControl::rowsView(bool top) const
{
    // A reference to the member itself, so the view made below is stored and the next call returns
    // it.
    ReportRowsView*& view = top ? m_headerView : m_footerView;
    if (view)
        return view;
    auto* self = const_cast<ReportControl*>(this);
    ReportModel* model = top ? m_headerModel : m_footerModel;
    view = new ReportRowsView(self, model, top);
    // applyRowHeight passes over views that do not exist yet, so a new one takes the height the
    // body has now.
    view->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
    self->connectView(model, view);
    if (top)
        self->placeHeaderRowsInTabOrder();
    return view;
}

void ReportControl::placeHeaderRowsInTabOrder()
{
    // Tab leads from the widget before the list to its header rows, and from them to the body.
    if (!m_headerView)
        return;
    // Accepts a widget where Tab would stop outside this control. The control's own children, such
    // as its scroll bars, lie in the chain as well and must not count as the widget before the
    // list.
    auto tabStop = [this](QWidget* w) {
        return w != this && !isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && !w->isWindow();
    };
    // The focus chain is a ring, so the walk back ends at this control when nothing else takes
    // Tab. Then only the order from header rows to body is set.
    QWidget* before = previousInFocusChain();
    while (before != this && !tabStop(before))
        before = before->previousInFocusChain();
    if (before != this)
        setTabOrder(before, m_headerView);
    setTabOrder(m_headerView, this);
}

ReportControl::~ReportControl()
{
    // Letting go of the model moves the current row; nobody is told of rows of a control that
    // goes (its owner may already be gone in part).
    blockSignals(true);
    if (m_subList)
        m_subList->attach(nullptr);
    if (m_filterEdit)
        m_filterEdit->attach(nullptr);
    // The views go before the records their models read, and none is made again while they go.
    m_bConstructed = false;
    // The member is cleared before the view is deleted, so code that runs during the deletion
    // finds no view instead of a half-destroyed one.
    delete std::exchange(m_headerView, nullptr);
    delete std::exchange(m_footerView, nullptr);
    // The models are child objects and outlive the members that own the records, so the body must
    // let go of its model while those records still exist.
    QTableView::setModel(nullptr);
}

// Asking for the header or footer view builds it if it does not exist yet, even from a const
// method. Code that should not cause that reads m_headerView or m_footerView directly.
QTableView* ReportControl::viewOf(const ReportModel* model) const
{
    if (model == m_bodyModel)
        return const_cast<ReportControl*>(this);
    if (model == m_headerModel)
        return rowsView(true);
    if (model == m_footerModel)
        return rowsView(false);
    return nullptr;
}

ReportModel* ReportControl::modelOf(ReportModel::Section section) const
{
    switch (section) {
    case ReportModel::HeaderRows: return m_headerModel;
    case ReportModel::FooterRows: return m_footerModel;
    default: return m_bodyModel;
    }
}

QTableView* ReportControl::viewOfSection(ReportModel::Section section) const
{
    return viewOf(modelOf(section));
}

ReportRow* ReportControl::rowAt(const ReportModel* model, int row) const
{
    if (model == m_bodyModel)
        return m_rows->GetAt(row);
    if (model == m_headerModel)
        return m_headerRowsList->GetAt(row);
    if (model == m_footerModel)
        return m_footerRowsList->GetAt(row);
    return nullptr;
}

// ---- columns -----------------------------------------------------------------------------------

ReportColumn* ReportControl::AddColumn(ReportColumn* column)
{
    return m_columns->Add(column);
}

void ReportControl::columnsChanged(ReportColumn* column, int change)
{
    switch (ReportColumns::Change(change)) {
    case ReportColumns::Change::Columns:
        // bindTable replaces all the columns at once and then sets the order and resets the models
        // itself, once instead of once per column.
        if (m_bBatchColumns)
            return;
        if (!column) {
            m_order.clear();
        } else {
            // A new column goes last on screen, whatever order the user has given the others.
            m_order.push_back(column->GetIndex());
        }
        // The three models share the columns and must agree on their number: applyHeaderLayout and
        // applyLayoutTo skip a header whose section count does not fit.
        for (ReportModel* m : {m_bodyModel, m_headerModel, m_footerModel})
            m->resetColumns();
        applyHeaderLayout();
        break;
    case ReportColumns::Change::Look:
        if (column && m_bodyModel->columnCount() > column->GetIndex())
            m_bodyModel->headerDataChanged(Qt::Horizontal, column->GetIndex(), column->GetIndex());
        scheduleRefresh();
        break;
    case ReportColumns::Change::Layout:
        // These widths are being set by the control itself. Laying out again for each one would
        // overwrite sizes the caller is still working out.
        if (m_bSizingColumns)
            return;
        applyHeaderLayout();
        break;
    case ReportColumns::Change::Sort: {
        const ReportColumn* c = m_columns->GetSortColumn();
        header()->setSortIndicatorShown(c != nullptr);
        if (c)
            header()->setSortIndicator(c->GetIndex(), m_columns->IsSortIncreasing() ? Qt::AscendingOrder : Qt::DescendingOrder);
        // Without a sort column the same call brings the rows back to record order.
        m_bodyModel->sortRows();
        break;
    }
    }
    if (m_subList)
        m_subList->UpdateList();
}

void ReportControl::applyHeaderLayout()
{
    m_bSizingColumns = true;
    QHeaderView* h = header();
    const int n = m_columns->GetCount();
    if (h->count() == n) {
        // Visual order first, then what each column shows.
        for (int v = 0; v < int(m_order.size()) && v < n; ++v) {
            // m_order names the column for each place from left to right. Places before v are
            // already settled, and moving a later section to v shifts only those between. For {2,
            // 0, 1} over 0, 1, 2, the first step moves column 2 to the front and the rest then
            // fits.
            const int from = h->visualIndex(m_order[std::size_t(v)]);
            if (from != v && from >= 0)
                h->moveSection(from, v);
        }
        for (int c = 0; c < n; ++c) {
            const ReportColumn* col = m_columns->GetAt(c);
            h->setSectionHidden(c, !col->IsVisible());
            h->setSectionResizeMode(c, m_bAllowResize && col->IsResizable() ? QHeaderView::Interactive : QHeaderView::Fixed);
            if (!m_bAutoColumnSizing)
                h->resizeSection(c, std::max(col->GetWidth(), kMinColumnWidth));
        }
        const ReportColumn* sort = m_columns->GetSortColumn();
        h->setSortIndicatorShown(sort != nullptr);
        if (sort)
            h->setSortIndicator(sort->GetIndex(), m_columns->IsSortIncreasing() ? Qt::AscendingOrder : Qt::DescendingOrder);
    }
    m_bSizingColumns = false;
    // layoutColumns raises and clears the sizing flag itself, so it is called after this method
    // has finished with the flag. It also explains why the widths were left alone above.
    if (m_bAutoColumnSizing)
        layoutColumns();
    applyLayoutTo(m_headerView);
    applyLayoutTo(m_footerView);
}

void ReportControl::applyLayoutTo(QTableView* view)
{
    // Header or footer rows not shown follow the columns when they are placed and shown.
    if (!view || view->isHidden())
        return;
    QHeaderView* master = header();
    QHeaderView* h = view->horizontalHeader();
    // While a change of columns is under way the two headers can differ in length; the copy is
    // left for the call that follows the reset.
    if (h->count() != master->count())
        return;
    for (int v = 0; v < master->count(); ++v) {
        const int logical = master->logicalIndex(v);
        const int from = h->visualIndex(logical);
        if (from != v)
            h->moveSection(from, v);
    }
    for (int c = 0; c < master->count(); ++c) {
        h->setSectionHidden(c, master->isSectionHidden(c));
        h->resizeSection(c, master->sectionSize(c));
    }
    // The offset is copied last, when the widths it depends on are in place.
    view->horizontalScrollBar()->setValue(horizontalScrollBar()->value());
}

void ReportControl::layoutColumns()
{
    if (!m_bAutoColumnSizing || header()->count() != m_columns->GetCount())
        return;
    const int available = viewport()->width();
    // Before the control has a size there is nothing to share; resizeEvent calls again when it
    // gets one.
    if (available <= 0)
        return;
    // Columns share the width in proportion to their widths; fixed ones keep theirs.
    std::vector<int> autoCols;
    int fixed = 0;
    double weights = 0;
    for (int c = 0; c < m_columns->GetCount(); ++c) {
        const ReportColumn* col = m_columns->GetAt(c);
        if (!col->IsVisible())
            continue;
        if (col->IsAutoSize()) {
            autoCols.push_back(c);
            // Counting a width of 0 as 1 keeps the sum above zero, so the division below is
            // defined.
            weights += std::max(col->GetWidth(), 1);
        } else {
            fixed += std::max(col->GetWidth(), kMinColumnWidth);
        }
    }
    m_bSizingColumns = true;
    int left = std::max(available - fixed, 0);
    for (int c = 0; c < m_columns->GetCount(); ++c) {
        const ReportColumn* col = m_columns->GetAt(c);
        if (col->IsVisible() && !col->IsAutoSize())
            header()->resizeSection(c, std::max(col->GetWidth(), kMinColumnWidth));
    }
    // With 300 pixels, a fixed column of 60 and weights 100 and 50, 240 are left: the first column
    // gets 240 * 100 / 150 = 160 and the last the remaining 80. Giving the last column the rest,
    // not its own rounded share, leaves no gap from rounding.
    double remainingWeight = weights;
    for (std::size_t i = 0; i < autoCols.size(); ++i) {
        const ReportColumn* col = m_columns->GetAt(autoCols[i]);
        const double w = std::max(col->GetWidth(), 1);
        const int size = i + 1 == autoCols.size() ? left : int(std::lround(left * w / remainingWeight));
        const int clamped = std::max(size, kMinColumnWidth);
        header()->resizeSection(autoCols[i], clamped);
        // A column raised to the minimum takes the extra from those after it. When the room runs
        // out the rest stay at the minimum, and together they are wider than the viewport.
        left = std::max(left - clamped, 0);
        remainingWeight -= w;
    }
    m_bSizingColumns = false;
    applyLayoutTo(m_headerView);
    applyLayoutTo(m_footerView);
}

void ReportControl::onSectionResized(int logical, int, int newSize)
{
    // Only a resize by the user goes on from here; the layout methods raise the flag around the
    // sizes they set.
    if (m_bSizingColumns)
        return;
    ReportColumn* col = m_columns->GetAt(logical);
    if (!col)
        return;
    m_bSizingColumns = true;
    if (m_bAutoColumnSizing) {
        // The user widened or narrowed a column: the columns after it give or take the
        // difference, and from now on every column keeps its share.
        QHeaderView* h = header();
        const int available = viewport()->width();
        const int visual = h->visualIndex(logical);
        int before = 0;
        std::vector<int> after;
        double afterWeight = 0;
        for (int v = 0; v < h->count(); ++v) {
            const int c = h->logicalIndex(v);
            if (h->isSectionHidden(c))
                continue;
            // Adds up what keeps its size: the columns up to and including the dragged one, and
            // later ones that do not size automatically. The automatic ones after it share what
            // remains.
            if (v <= visual) {
                before += h->sectionSize(c);
            } else if (m_columns->GetAt(c)->IsAutoSize()) {
                after.push_back(c);
                afterWeight += std::max(h->sectionSize(c), 1);
            } else {
                before += h->sectionSize(c);
            }
        }
        int room = available - before;
        const int minAfter = int(after.size()) * kMinColumnWidth;
        // The dragged column may not push the others below their minimum. With 400 pixels, 390
        // used and three columns after it, room is 10 but 48 are needed, so the dragged column
        // gives back 38.
        if (room < minAfter) {
            h->resizeSection(logical, std::max(newSize - (minAfter - room), kMinColumnWidth));
            room = minAfter;
        }
        for (std::size_t i = 0; i < after.size(); ++i) {
            const int c = after[i];
            const double w = std::max(h->sectionSize(c), 1);
            // Shares the room by present size: 100 pixels over columns of 60 and 90 give 40 to the
            // first and the remaining 60 to the last.
            const int size = i + 1 == after.size() ? room : std::max(int(std::lround(room * w / afterWeight)), kMinColumnWidth);
            h->resizeSection(c, std::max(size, kMinColumnWidth));
            room -= h->sectionSize(c);
            afterWeight -= w;
        }
        // The sizes on screen become the stored widths, and so the weights for the next layout: a
        // wider window then scales the columns as the user left them. The flag is still up, so
        // SetWidth starts no layout here.
        for (int c = 0; c < h->count(); ++c)
            if (!h->isSectionHidden(c))
                m_columns->GetAt(c)->SetWidth(h->sectionSize(c));
    } else {
        col->SetWidth(newSize);
    }
    m_bSizingColumns = false;
    applyLayoutTo(m_headerView);
    applyLayoutTo(m_footerView);
}

void ReportControl::onSectionMoved()
{
    if (m_bSizingColumns)
        return;
    QHeaderView* h = header();
    // m_order is read back from the header because later calls of applyHeaderLayout restore the
    // order from it; without this the next layout would undo the user's move.
    m_order.clear();
    for (int v = 0; v < h->count(); ++v)
        m_order.push_back(h->logicalIndex(v));
    applyLayoutTo(m_headerView);
    applyLayoutTo(m_footerView);
    if (m_subList)
        m_subList->UpdateList();
}

void ReportControl::onHeaderClicked(int logical)
{
    ReportColumn* col = m_columns->GetAt(logical);
    if (!m_bAllowSort || !col || !col->IsSortable())
        return;
    // The first click on a column sorts upwards and each further click on it turns the order
    // round. Record order is not reached by clicking; the header menu offers it.
    const bool increasing = m_columns->GetSortColumn() == col ? !m_columns->IsSortIncreasing() : true;
    SortBy(col, increasing);
}

void ReportControl::SortBy(ReportColumn* column, bool increasing)
{
    // Setting the column already sorts the rows, through columnsChanged. RestoreState sets it
    // directly, so a restored order does not emit sortChanged.
    m_columns->SetSortColumn(column, increasing);
    emit sortChanged();
}

void ReportControl::setAutoColumnSizing(bool on)
{
    m_bAutoColumnSizing = on;
    // Columns that share the width have nothing to scroll to, so the bar is offered only when they
    // keep their own widths.
    setHorizontalScrollBarPolicy(on ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    applyHeaderLayout();
}

void ReportControl::setAllowColumnResize(bool on)
{
    m_bAllowResize = on;
    applyHeaderLayout();
}

void ReportControl::setAllowColumnReorder(bool on)
{
    header()->setSectionsMovable(on);
}

bool ReportControl::allowColumnReorder() const
{
    return header()->sectionsMovable();
}

void ReportControl::attachSubList(ReportSubListControl* list)
{
    if (m_subList == list)
        return;
    if (m_subList)
        m_subList->attach(nullptr);
    m_subList = list;
    if (list) {
        // A list that works for another control is released there first. That release calls
        // attach(nullptr) on the list, so it has to come before attach(this) or it would undo it.
        if (list->m_control && list->m_control != this)
            list->m_control->attachSubList(nullptr);
        list->attach(this);
    }
}

void ReportControl::attachFilterEdit(ReportFilterEditControl* edit)
{
    if (m_filterEdit == edit)
        return;
    if (m_filterEdit)
        m_filterEdit->attach(nullptr);
    m_filterEdit = edit;
    if (edit) {
        // As in attachSubList, the other control lets go before this one attaches.
        if (edit->m_control && edit->m_control != this)
            edit->m_control->attachFilterEdit(nullptr);
        edit->attach(this);
    }
}

// ---- records and rows --------------------------------------------------------------------------

ReportRecord* ReportControl::AddRecord(ReportRecord* record)
{
    return m_records->Add(record);
}

void ReportControl::Populate()
{
    m_bodyModel->populate();
    m_headerModel->populate();
    m_footerModel->populate();
    // The number of header and footer rows decides how much height they take from the body, so
    // their places are worked out again.
    if (isVisible())
        updateGeometries();
}

void ReportControl::PopulateHeaderRows()
{
    m_headerModel->populate();
    updateGeometries();
}

void ReportControl::PopulateFooterRows()
{
    m_footerModel->populate();
    updateGeometries();
}

bool ReportControl::RemoveRecordEx(ReportRecord* record)
{
    // Refuses a record of the header or footer rows, and one whose stored index no longer leads
    // back to it, before anything is removed.
    if (!record || record->GetRecords() != m_records.get() || m_records->GetAt(record->GetIndex()) != record)
        return false;
    m_bodyModel->removeRecord(record->GetIndex());
    return true;
}

void ReportControl::ResetContent()
{
    // Only the body is emptied; the columns and the header and footer rows stay.
    m_records->RemoveAll();
    m_bodyModel->populate();
}

void ReportControl::RedrawControl()
{
    // This redraw covers whatever the timer was waiting to do.
    m_refreshTimer->stop();
    m_bodyModel->refreshAll();
    m_headerModel->refreshAll();
    m_footerModel->refreshAll();
}

void ReportControl::scheduleRefresh()
{
    if (!m_refreshTimer->isActive())
        m_refreshTimer->start();
}

void ReportControl::bindTable(std::shared_ptr<ReportBoundTable> table)
{
    // Binding the same query again (after an edit, say) keeps the layout the user gave it.
    const QByteArray previous = m_columns->GetCount() > 0 ? SerializeState() : QByteArray();
    // While this flag is up columnsChanged ignores added and cleared columns, so the order, the
    // models and the layout are brought up to date by hand further down.
    m_bBatchColumns = true;
    m_columns->Clear();
    m_bBatchColumns = false;
    m_records->bind(table);
    m_bodyModel->beginRebind();
    m_bodyModel->populate();
    // One column per field, captioned with its name; numbers read right-aligned.
    m_bBatchColumns = true;
    // The column's item index is the field's number, and this is how a column finds its values in
    // the bound table.
    for (int f = 0; f < table->fieldCount(); ++f) {
        const sql::FieldInfo& info = table->field(f);
        auto* col = new ReportColumn(f, info.name, 80);
        switch (info.kind) {
        case sql::ColumnKind::Integer:
        case sql::ColumnKind::SmallInt:
        case sql::ColumnKind::Real:
        case sql::ColumnKind::Currency: col->SetAlignment(Qt::AlignRight); break;
        default: break;
        }
        m_columns->Add(col);
    }
    // The notices that normally extend m_order were held back, so it is rebuilt here in field
    // order. RestoreState may replace it just below.
    m_order.clear();
    for (int c = 0; c < m_columns->GetCount(); ++c)
        m_order.push_back(c);
    m_bBatchColumns = false;
    m_bodyModel->endRebind();
    for (ReportModel* m : {m_headerModel, m_footerModel})
        m->resetColumns();
    // The earlier layout fits only when number, captions and item indexes of the columns are the
    // same. Otherwise the new columns are measured, and laid out once after that.
    if (previous.isEmpty() || !RestoreState(previous)) {
        sizeBoundColumns();
        applyHeaderLayout();
    }
    if (m_subList)
        m_subList->UpdateList();
    if (isVisible())
        updateGeometries();
}

void ReportControl::sizeBoundColumns()
{
    // Wide enough for the caption and for the longest text of the first screen, within reason.
    // Measuring one text per column keeps a wide query quick to show.
    const QFontMetrics body(font());
    const QFontMetrics head(header()->font());
    const int rows = std::min(m_records->GetCount(), kSizingRows);
    for (int c = 0; c < m_columns->GetCount(); ++c) {
        ReportColumn* col = m_columns->GetAt(c);
        QString longest;
        for (int r = 0; r < rows; ++r) {
            const QString text = m_records->captionAt(r, *col);
            // Length is compared in characters and only the winner is measured in pixels, so the
            // width is an estimate where letters differ much in width.
            if (text.size() > longest.size())
                longest = text;
        }
        const int w = std::max(head.horizontalAdvance(col->GetCaption()) + 28, body.horizontalAdvance(longest) + 16);
        m_bSizingColumns = true;
        // A caption 50 pixels wide and a text of 100 give max(78, 116) = 116. An empty column
        // still gets at least 40, and a long text no more than 320.
        col->SetWidth(std::clamp(w, 40, 320));
        m_bSizingColumns = false;
    }
}

void ReportControl::boundRowAppended()
{
    // The records grow before the model is told, because the model is given the index of the last
    // record, which must exist by then.
    m_records->appendBoundRow();
    m_bodyModel->appendRecordRow(m_records->GetCount() - 1);
}

ReportSelectedRows ReportControl::GetSelectedRows() const
{
    ReportSelectedRows out;
    const int n = m_bodyModel->rowCount();
    if (n == 0 || !selectionModel())
        return out;
    // Rows are marked first and collected after, so a row covered by two ranges comes once and the
    // result runs from top to bottom. Ranges 5 to 6 and 2 to 5 give 2, 3, 4, 5, 6, whichever was
    // selected first.
    std::vector<char> selected(std::size_t(n), 0);
    for (const QItemSelectionRange& range : selectionModel()->selection())
        for (int r = range.top(); r <= range.bottom(); ++r)
            if (r >= 0 && r < n)
                selected[std::size_t(r)] = 1;
    for (int r = 0; r < n; ++r)
        if (selected[std::size_t(r)])
            out.m_rows.push_back(m_rows->GetAt(r));
    return out;
}

ReportRow* ReportControl::GetFocusedRow() const
{
    // Reads the view's current cell, not m_pFocused. When the current cell moves within one part,
    // this therefore already gives the new row while OnFocusChanging is being asked.
    QTableView* view = viewOfSection(m_focusSection);
    const QModelIndex idx = view ? view->currentIndex() : QModelIndex();
    return idx.isValid() ? rowAt(modelOf(m_focusSection), idx.row()) : nullptr;
}

void ReportControl::SetFocusedRow(ReportRow* row)
{
    if (!row || row->GetControl() != this || row->IsFooterRow())
        return;
    const ReportModel* model = row->IsHeaderRow() ? m_headerModel : m_bodyModel;
    QTableView* view = viewOf(model);
    // Keeps the column the view is in; without a current cell it takes the column shown first.
    const int column = view->currentIndex().isValid() ? view->currentIndex().column() : header()->logicalIndex(0);
    const QModelIndex idx = model->index(row->GetIndex(), std::max(column, 0));
    if (!idx.isValid())
        return;
    const ReportModel::Section section = row->IsHeaderRow() ? ReportModel::HeaderRows : ReportModel::Body;
    if (section != m_focusSection) {
        // Going to another part is asked about before its view changes. noteCurrent returns
        // nothing, so a part that has not changed afterwards means the move was refused. Once
        // accepted, the setCurrentIndex below reports the same row and column and is passed over.
        noteCurrent(section, idx, QModelIndex());
        if (m_focusSection != section)
            return;
    }
    const auto flags = section == ReportModel::Body
        ? QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows
        : QItemSelectionModel::ClearAndSelect;
    view->selectionModel()->setCurrentIndex(idx, flags);
    view->scrollTo(idx);
}

void ReportControl::noteCurrent(ReportModel::Section section, const QModelIndex& current, const QModelIndex& previous)
{
    // Putting a refused move back, or moving the current cell inside OnFocusChanging, leads here
    // again; neither may ask a second time.
    if (m_bRevertingFocus || m_bInFocusHook)
        return;
    // Losing the current row happens when a part is filled again; that is no move of the user.
    // The focus coming into another part is one, even where that part has no current row yet.
    if (!current.isValid() && section == m_focusSection) {
        if (section == m_focusSection && m_pFocused) {
            m_pFocused = nullptr;
            emit focusedRowChanged(nullptr);
        }
        return;
    }
    ReportRow* newRow = current.isValid() ? rowAt(modelOf(section), current.row()) : nullptr;
    ReportColumn* newColumn = current.isValid() ? m_columns->GetAt(current.column()) : nullptr;
    // Clicks and focus changes often report the cell that is already current. Passing over them
    // keeps OnFocusChanging to real moves.
    if (section == m_focusSection && newRow == m_pFocused && newColumn == m_pFocusedColumn)
        return;
    m_bInFocusHook = true;
    const bool allowed = OnFocusChanging(newRow, newColumn);
    m_bInFocusHook = false;
    if (!allowed) {
        // Within one part the view has already moved and is put back, leaving the selection alone.
        // For a move to another part it is enough not to change m_focusSection.
        if (section == m_focusSection && previous.isValid()) {
            m_bRevertingFocus = true;
            viewOfSection(section)->selectionModel()->setCurrentIndex(previous, QItemSelectionModel::NoUpdate);
            m_bRevertingFocus = false;
        }
        return;
    }
    // The new state is stored before the signal, so a handler sees it. A move along the same row
    // changes only the column and sends no signal.
    m_focusSection = section;
    m_pFocusedColumn = newColumn;
    if (newRow != m_pFocused) {
        m_pFocused = newRow;
        emit focusedRowChanged(newRow);
    }
}

bool ReportControl::OnFocusChanging(ReportRow*, ReportColumn*)
{
    return true;
}

void ReportControl::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    // While the header rows hold the focus, refilling or sorting the body may move its current
    // cell; that must not make the body the focused part.
    if (m_focusSection == ReportModel::Body || hasFocus())
        noteCurrent(ReportModel::Body, current, previous);
}

void ReportControl::focusInEvent(QFocusEvent* event)
{
    QTableView::focusInEvent(event);
    // Coming back from the header rows makes the body's own current row the focused one, even
    // though the current cell of the body did not move.
    if (m_focusSection != ReportModel::Body)
        noteCurrent(ReportModel::Body, currentIndex(), QModelIndex());
}

void ReportControl::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    QTableView::selectionChanged(selected, deselected);
    emit rowsSelectionChanged();
}

// ---- header and footer rows --------------------------------------------------------------------

void ReportControl::ShowHeaderRows(bool show)
{
    m_bShowHeaderRows = show;
    updateGeometries();
}

void ReportControl::ShowFooterRows(bool show)
{
    m_bShowFooterRows = show;
    updateGeometries();
}

void ReportControl::HeaderRowsAllowEdit(bool allow)
{
    m_bHeaderRowsAllowEdit = allow;
    m_headerModel->refreshAll();
}

void ReportControl::AllowEdit(bool allow)
{
    m_bAllowEdit = allow;
    setEditTriggers(allow ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                          | QAbstractItemView::SelectedClicked
                          : QAbstractItemView::NoEditTriggers);
}

void ReportControl::SetMultipleSelection(bool multiple)
{
    setSelectionMode(multiple ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

bool ReportControl::IsMultipleSelection() const
{
    return selectionMode() == QAbstractItemView::ExtendedSelection;
}

int ReportControl::fixedRowsHeight(const ReportModel* model, const ReportRowsView* view) const
{
    // Two rows of 24 pixels need 50 with the divider, and no rows need 0, which keeps the part
    // hidden. A view not built yet is reckoned with the body's row height, the one rowsView will
    // give it.
    const int rows = model->rowCount();
    const int height = view ? view->rowHeight() : verticalHeader()->defaultSectionSize();
    return rows > 0 ? rows * height + kDividerHeight : 0;
}

void ReportControl::updateGeometries()
{
    // Placing the fixed rows changes the viewport's margins, which asks for this again.
    if (m_bPlacing)
        return;
    // The base class sets the margins for the column header alone, so the fixed rows can claim
    // their space only after it.
    QTableView::updateGeometries();
    placeFixedRows();
}

void ReportControl::placeFixedRows()
{
    if (!m_bConstructed || m_bPlacing)
        return;
    m_bPlacing = true;
    const int top = m_bShowHeaderRows ? fixedRowsHeight(m_headerModel, m_headerView) : 0;
    const int bottom = m_bShowFooterRows ? fixedRowsHeight(m_footerModel, m_footerView) : 0;
    if (top > 0)
        rowsView(true);
    if (bottom > 0)
        rowsView(false);
    const int headerHeight = header()->isHidden() ? 0 : header()->height();
    if (top > 0 || bottom > 0) {
        // The viewport's geometry is read after the margins are set, because the other parts are
        // placed around it. Leaving the frame aside, a column header of 24 and header rows of 50
        // put the viewport at 74, the column header at 0 and the header rows at 24.
        setViewportMargins(0, headerHeight + top, 0, bottom);
        const QRect vg = viewport()->geometry();
        header()->setGeometry(vg.left(), vg.top() - top - headerHeight, vg.width(), headerHeight);
        if (top > 0)
            m_headerView->setGeometry(vg.left(), vg.top() - top, vg.width(), top);
        if (bottom > 0)
            m_footerView->setGeometry(vg.left(), vg.bottom() + 1, vg.width(), bottom);
    }
    if (m_headerView)
        m_headerView->setVisible(top > 0);
    if (m_footerView)
        m_footerView->setVisible(bottom > 0);
    // applyLayoutTo passes over hidden views, so the columns are copied after the views are shown.
    if (top > 0)
        applyLayoutTo(m_headerView);
    if (bottom > 0)
        applyLayoutTo(m_footerView);
    m_bPlacing = false;
}

void ReportControl::applyRowHeight()
{
    const int icon = style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, this);
    // The taller of text and icon plus 8: a font 17 high with icons of 16 gives rows of 25.
    const int h = std::max(fontMetrics().height(), icon) + 8;
    for (QTableView* v : {static_cast<QTableView*>(this), static_cast<QTableView*>(m_headerView),
                          static_cast<QTableView*>(m_footerView)})
        if (v)
            v->verticalHeader()->setDefaultSectionSize(h);
}

void ReportControl::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    if (!m_bConstructed)
        return;
    // The columns share the new width first; the fixed rows are then placed and copy the result.
    layoutColumns();
    placeFixedRows();
}

void ReportControl::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    // Header and footer rows follow sideways scrolling only; they stand still while the body
    // scrolls up and down.
    if (dx != 0) {
        for (ReportRowsView* v : {m_headerView, m_footerView})
            if (v)
                v->horizontalScrollBar()->setValue(horizontalScrollBar()->value());
    }
}

void ReportControl::changeEvent(QEvent* event)
{
    QTableView::changeEvent(event);
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::PaletteChange:
        if (!m_bConstructed)
            break;
        // Row heights and colours come from the font, the style and the palette.
        applyRowHeight();
        updateGeometries();
        viewport()->update();
        for (ReportRowsView* v : {m_headerView, m_footerView})
            if (v)
                v->viewport()->update();
        break;
    case QEvent::ParentChange:
        // Moving into another window puts the header rows after the body in its tab order.
        if (m_bConstructed)
            placeHeaderRowsInTabOrder();
        break;
    default: break;
    }
}

// ---- keyboard ----------------------------------------------------------------------------------

void ReportControl::keyPressEvent(QKeyEvent* event)
{
    // A key the header or footer rows left alone goes on to whatever holds the control.
    if (event == std::exchange(m_pPassingKey, nullptr)) {
        // The stored pointer is compared and never followed. It is cleared by each key that
        // arrives here, so a later event that happens to have the same address is not taken for
        // the passed one.
        event->ignore();
        return;
    }
    if (state() == EditingState && !hasFocus()) {
        QTableView::keyPressEvent(event);
        return;
    }
    dispatchKey(ReportModel::Body, event);
}

void ReportControl::dispatchKey(ReportModel::Section section, QKeyEvent* event)
{
    // The earlier part is put back afterwards, so a key dispatched from within a handler does not
    // leave the outer one with the wrong part.
    const ReportModel::Section previous = m_keySection;
    m_keySection = section;
    OnKeyDown(event);
    m_keySection = previous;
}

void ReportControl::OnKeyDown(QKeyEvent* event)
{
    QTableView* view = viewOfSection(m_keySection);
    if (event->matches(QKeySequence::Copy)) {
        // Copies the selected rows of the body, even when the key was pressed in the header rows.
        Copy();
        event->accept();
    } else if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier
               && toggleCheck(view, view->currentIndex())) {
        event->accept();
    } else if (view == this) {
        // Calls the table's own handler directly; the overridden one would dispatch the key to
        // this method again.
        QTableView::keyPressEvent(event);
    } else {
        static_cast<ReportRowsView*>(view)->baseKeyPress(event);
    }
    // Sent for each key that gets here, whether or not it did something, and after its effect.
    emit keyDown(event->key());
}

bool ReportControl::toggleCheck(QTableView* view, const QModelIndex& current)
{
    if (!current.isValid())
        return false;
    auto* model = static_cast<ReportModel*>(view->model());
    // The check box of the current cell, else the first one of the row as shown.
    QModelIndex target;
    if (model->flags(current) & Qt::ItemIsUserCheckable)
        target = current;
    // Goes through the columns from left to right as shown and leaves out hidden ones, so the box
    // that changes is one the user can see.
    const QHeaderView* h = view->horizontalHeader();
    for (int v = 0; !target.isValid() && v < h->count(); ++v) {
        const int c = h->logicalIndex(v);
        const QModelIndex idx = model->index(current.row(), c);
        if (!h->isSectionHidden(c) && (model->flags(idx) & Qt::ItemIsUserCheckable))
            target = idx;
    }
    if (!target.isValid())
        return false;
    const bool checked = model->data(target, Qt::CheckStateRole).toInt() == Qt::Checked;
    // When the model turns the change down, false lets OnKeyDown treat the space bar as an
    // ordinary key.
    if (!model->setData(target, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole))
        return false;
    // As a click on the check box would.
    emit itemClicked(rowAt(model, target.row()), m_columns->GetAt(target.column()));
    return true;
}

void ReportControl::contextMenuEvent(QContextMenuEvent* event)
{
    // The menu key reaches sorting and the column chooser without a mouse.
    if (event->reason() != QContextMenuEvent::Keyboard) {
        // A right click with the mouse is left to whatever holds the control.
        event->ignore();
        return;
    }
    int logical = currentIndex().isValid() ? currentIndex().column() : header()->logicalIndex(0);
    if (logical < 0)
        return;
    // A column scrolled off to the left has a negative position, so the menu then opens at the
    // left edge. Without any columns the method has already returned.
    const int x = header()->sectionViewportPosition(logical);
    showHeaderMenu(header()->mapToGlobal(QPoint(std::max(x, 0), header()->height())), logical);
}

QMenu* ReportControl::createHeaderMenu(int logicalColumn, QWidget* parent)
{
    auto* menu = new QMenu(parent);
    ReportColumn* col = m_columns->GetAt(logicalColumn);
    if (col && m_bAllowSort && col->IsSortable()) {
        QAction* up = menu->addAction(QStringLiteral("Ordenar em ordem crescente"));
        QAction* down = menu->addAction(QStringLiteral("Ordenar em ordem decrescente"));
        // The actions hold plain pointers to columns, so the menu must be gone before the columns
        // are cleared or bound anew.
        connect(up, &QAction::triggered, this, [this, col] { SortBy(col, true); });
        connect(down, &QAction::triggered, this, [this, col] { SortBy(col, false); });
        if (m_columns->GetSortColumn()) {
            QAction* none = menu->addAction(QStringLiteral("Ordem original"));
            connect(none, &QAction::triggered, this, [this] { SortBy(nullptr, true); });
        }
        menu->addSeparator();
    }
    menu->addSection(QStringLiteral("Colunas"));
    const int visible = m_columns->GetVisibleColumnsCount();
    for (int v = 0; v < header()->count(); ++v) {
        ReportColumn* c = m_columns->GetAt(header()->logicalIndex(v));
        if (!c)
            continue;
        QAction* a = menu->addAction(c->GetCaption().isEmpty() ? QStringLiteral("(sem título)") : c->GetCaption());
        a->setCheckable(true);
        a->setChecked(c->IsVisible());
        // The last visible column cannot be unticked: with one visible its entry is disabled,
        // while hidden ones can still be ticked. Without it no caption would be left in the
        // header.
        a->setEnabled(m_bAllowRemove && !(c->IsVisible() && visible <= 1));
        // Connected after setChecked, so the initial mark does not count as a change of
        // visibility.
        connect(a, &QAction::toggled, this, [c](bool on) { c->SetVisible(on); });
    }
    return menu;
}

void ReportControl::showHeaderMenu(const QPoint& globalPos, int logicalColumn)
{
    std::unique_ptr<QMenu> menu(createHeaderMenu(logicalColumn, this));
    menu->exec(globalPos);
}

// ---- images, filter, copy ----------------------------------------------------------------------

void ReportControl::SetImageList(const QList<QIcon>& images)
{
    m_images = images;
    if (m_columns->GetCount() > 0)
        m_bodyModel->headerDataChanged(Qt::Horizontal, 0, m_columns->GetCount() - 1);
    scheduleRefresh();
}

QIcon ReportControl::GetImage(int index) const
{
    return index >= 0 && index < m_images.size() ? m_images[index] : QIcon();
}

void ReportControl::SetFilterText(const QString& text)
{
    if (text == m_strFilterText)
        return;
    // Stored before the filter box is updated: should the box report its new text back, the test
    // above finds it unchanged and the exchange ends there.
    m_strFilterText = text;
    if (m_filterEdit && m_filterEdit->text() != text)
        m_filterEdit->setText(text);
    // Only the body is filled again; the header and footer rows stay as they are whatever the
    // filter says.
    m_bodyModel->populate();
}

QString ReportControl::GetSelectedRowsText() const
{
    const ReportSelectedRows rows = GetSelectedRows();
    if (rows.GetCount() == 0)
        return QString();
    std::vector<const ReportColumn*> cols;
    // The columns are taken in the order shown and without hidden ones, so the text matches what
    // the user sees.
    for (int v = 0; v < header()->count(); ++v) {
        const int c = header()->logicalIndex(v);
        if (!header()->isSectionHidden(c))
            cols.push_back(m_columns->GetAt(c));
    }
    QString out;
    for (const ReportRow* row : rows) {
        const int record = m_bodyModel->recordIndex(row->GetIndex());
        QStringList cells;
        for (const ReportColumn* col : cols) {
            QString text = m_records->captionAt(record, *col);
            // A tab or a line break inside a cell would split it in the target.
            text.replace(u'\t', u' ');
            text.replace(u'\r', u' ');
            text.replace(u'\n', u' ');
            cells << text;
        }
        // The last row ends in a line feed too: two rows of two cells give two tabs and two line
        // feeds.
        out += cells.join(u'\t') + u'\n';
    }
    return out;
}

bool ReportControl::CanCopy() const
{
    return selectionModel() && selectionModel()->hasSelection();
}

void ReportControl::Copy()
{
    const QString text = GetSelectedRowsText();
    // With nothing selected the clipboard keeps what it holds.
    if (!text.isEmpty())
        QGuiApplication::clipboard()->setText(text);
}

// ---- state -------------------------------------------------------------------------------------

QByteArray ReportControl::SerializeState() const
{
    QByteArray out;
    QDataStream ds(&out, QIODevice::WriteOnly);
    // Fixing the stream version keeps states readable under another Qt release. RestoreState must
    // use the same version and read the same fields in the same order and types.
    ds.setVersion(QDataStream::Qt_6_0);
    ds << kStateMagic << qint32(m_columns->GetCount());
    for (int c = 0; c < m_columns->GetCount(); ++c) {
        const ReportColumn* col = m_columns->GetAt(c);
        ds << col->GetCaption() << qint32(col->GetItemIndex()) << col->IsVisible() << qint32(col->GetWidth());
    }
    ds << qint32(header()->count());
    // Taken from the header and not from m_order, so it is the order actually on screen.
    for (int v = 0; v < header()->count(); ++v)
        ds << qint32(header()->logicalIndex(v));
    const ReportColumn* sort = m_columns->GetSortColumn();
    ds << qint32(sort ? sort->GetIndex() : -1) << m_columns->IsSortIncreasing();
    return out;
}

// Reads and checks the whole state before it changes anything, so a state that is refused leaves
// the present layout as it was.
bool ReportControl::RestoreState(const QByteArray& state)
{
    QDataStream ds(state);
    ds.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0;
    qint32 count = 0;
    ds >> magic >> count;
    if (ds.status() != QDataStream::Ok || magic != kStateMagic || count != m_columns->GetCount())
        return false;
    struct Saved {
        bool visible;
        int width;
    };
    std::vector<Saved> saved;
    for (int c = 0; c < count; ++c) {
        QString caption;
        qint32 itemIndex = 0, width = 0;
        bool visible = true;
        ds >> caption >> itemIndex >> visible >> width;
        const ReportColumn* col = m_columns->GetAt(c);
        // A state of other columns (another query, another version) is not ours to apply.
        if (ds.status() != QDataStream::Ok || caption != col->GetCaption() || itemIndex != col->GetItemIndex())
            return false;
        saved.push_back({visible, int(width)});
    }
    qint32 orderCount = 0;
    ds >> orderCount;
    std::vector<int> order;
    std::vector<char> seen(std::size_t(count), 0);
    for (int v = 0; v < orderCount && ds.status() == QDataStream::Ok; ++v) {
        qint32 logical = -1;
        ds >> logical;
        // An index out of range or seen before ends the reading. Together with the later test that
        // orderCount equals count, this makes the order name each column exactly once. A false
        // orderCount cannot keep the loop going either, since indexes soon repeat or the data
        // ends.
        if (logical < 0 || logical >= count || seen[std::size_t(logical)])
            return false;
        seen[std::size_t(logical)] = 1;
        order.push_back(logical);
    }
    qint32 sortIndex = -1;
    bool increasing = true;
    ds >> sortIndex >> increasing;
    if (ds.status() != QDataStream::Ok || orderCount != count || sortIndex < -1 || sortIndex >= count)
        return false;
    // A state that shows no column at all would leave an empty list with no caption to click, so
    // it is refused.
    if (std::none_of(saved.begin(), saved.end(), [](const Saved& s) { return s.visible; }))
        return false;
    // Under the flag each SetVisible and SetWidth is stored without a layout of its own; the
    // single applyHeaderLayout below then uses the new order, visibility and widths together.
    m_bSizingColumns = true;
    for (int c = 0; c < count; ++c) {
        m_columns->GetAt(c)->SetVisible(saved[std::size_t(c)].visible);
        m_columns->GetAt(c)->SetWidth(saved[std::size_t(c)].width);
    }
    m_bSizingColumns = false;
    m_order = order;
    applyHeaderLayout();
    // An index of -1 stands for no sort column, which puts the rows in record order.
    m_columns->SetSortColumn(sortIndex >= 0 ? m_columns->GetAt(sortIndex) : nullptr, increasing);
    if (m_subList)
        m_subList->UpdateList();
    return true;
}

bool ReportControl::SaveState(const QString& entry) const
{
    return fw::Profile::WriteBinary(QStringLiteral("ReportControl"), entry, SerializeState());
}

bool ReportControl::LoadState(const QString& entry)
{
    const QByteArray state = fw::Profile::GetBinary(QStringLiteral("ReportControl"), entry);
    // With nothing stored under the entry the result is false and the columns stay as they are.
    return !state.isEmpty() && RestoreState(state);
}

} // namespace kit
