/*
 * Maps view rows to record indexes for one section of the report and answers the views' questions
 * about cells, headers and edits. The map has two forms: a plain count when row r shows record r,
 * or the list m_rows when a filter, a sort or a removal breaks that rule. populate() builds the
 * map, sortRows() reorders it, and appendRecordRow() and removeRecord() adjust it one record at a
 * time. Each change of the map happens between the matching begin and end signals, or inside the
 * reset that beginRebind() opens and endRebind() closes.
 */
#include "ReportModel.h"

#include "ReportColumn.h"
#include "ReportControl.h"
#include "ReportRecord.h"

#include "platform/database/Types.h"

#include <QBrush>
#include <QFont>
#include <QFontMetrics>
#include <QHeaderView>

#include <algorithm>
#include <numeric>

namespace kit {

ReportModel::ReportModel(ReportControl* control, ReportRecords* records, Section section, QObject* parent)
    : QAbstractTableModel(parent), m_pControl(control), m_records(records), m_section(section)
{
}

int ReportModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat: a valid parent is a cell, and cells have no children.
    return parent.isValid() ? 0 : count();
}

int ReportModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_pControl->GetColumns()->GetCount();
}

bool ReportModel::isCell(const QModelIndex& index) const
{
    return index.isValid() && index.model() == this && !index.parent().isValid() && index.row() < rowCount()
        && index.column() < columnCount();
}

ReportColumn* ReportModel::column(int section) const
{
    return m_pControl->GetColumns()->GetAt(section);
}

int ReportModel::recordIndex(int row) const
{
    if (row < 0 || row >= count())
        return -1;
    // With m_rows {4, 0, 2}, row 1 shows record 0; in the count form the row number is the record
    // number.
    return m_bIdentity ? row : m_rows[std::size_t(row)];
}

int ReportModel::rowOfRecord(int record) const
{
    if (m_bIdentity)
        return record >= 0 && record < m_nIdentity ? record : -1;
    // A linear search in the list form, so its cost grows with the number of shown rows; the count
    // form answers at once.
    const auto it = std::find(m_rows.begin(), m_rows.end(), record);
    return it == m_rows.end() ? -1 : int(it - m_rows.begin());
}

// Switches from the count form to the list form without changing what is shown: a count of 3
// becomes {0, 1, 2}. Code that edits m_rows directly must call this first, since m_rows is not
// used in the count form.
void ReportModel::makeExplicit()
{
    if (!m_bIdentity)
        return;
    m_rows.resize(std::size_t(m_nIdentity));
    std::iota(m_rows.begin(), m_rows.end(), 0);
    m_bIdentity = false;
    m_nIdentity = 0;
}

ReportModel::Cell ReportModel::cell(const QModelIndex& index) const
{
    Cell c;
    if (!isCell(index))
        return c;
    c.col = column(index.column());
    c.record = recordIndex(index.row());
    if (!c.col || c.record < 0) {
        c.col = nullptr;
        return c;
    }
    // The item may be null while col is set. cellData() then still reads caption and value from
    // the records, but gives no icon, check box, font or colours.
    c.item = m_records->itemAt(c.record, c.col->GetItemIndex());
    return c;
}

QVariant ReportModel::data(const QModelIndex& index, int role) const
{
    const Cell c = cell(index);
    return c.col ? cellData(c, role) : QVariant();
}

void ReportModel::multiData(const QModelIndex& index, QModelRoleDataSpan roleDataSpan) const
{
    // A painted cell asks for several roles at once: the cell is found once for all of them.
    const Cell c = cell(index);
    for (QModelRoleData& roleData : roleDataSpan)
        roleData.setData(c.col ? cellData(c, roleData.role()) : QVariant());
}

QVariant ReportModel::cellData(const Cell& c, int role) const
{
    const ReportColumn* col = c.col;
    const int record = c.record;
    const ReportRecordItem* item = c.item;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
    case Qt::ToolTipRole: {
        if (role == Qt::ToolTipRole && item && !item->GetTooltip().isEmpty())
            return item->GetTooltip();
        const QString caption = m_records->captionAt(record, *col);
        // An invalid value means no tip at all, where an empty caption remains a valid text for
        // the display and edit roles.
        if (role == Qt::ToolTipRole && caption.isEmpty())
            return QVariant();
        return caption;
    }
    case ValueRole: return m_records->valueAt(record, col->GetItemIndex());
    case Qt::TextAlignmentRole: return QVariant::fromValue(col->GetAlignment() | Qt::AlignVCenter);
    case Qt::DecorationRole:
        if (item && item->GetIconIndex() >= 0) {
            const QIcon icon = m_pControl->GetImage(item->GetIconIndex());
            if (!icon.isNull())
                return icon;
        }
        return QVariant();
    case Qt::CheckStateRole:
        if (item && item->GetHasCheckbox())
            return item->IsChecked() ? Qt::Checked : Qt::Unchecked;
        return QVariant();
    case Qt::FontRole:
        if (item && item->IsBold()) {
            QFont f = m_pControl->font();
            f.setBold(true);
            return f;
        }
        return QVariant();
    case Qt::ForegroundRole:
        if (item && item->GetTextColor().isValid())
            return QBrush(item->GetTextColor());
        return QVariant();
    case Qt::BackgroundRole:
        if (item && item->GetBackgroundColor().isValid())
            return QBrush(item->GetBackgroundColor());
        return QVariant();
    default: return QVariant();
    }
}

QVariant ReportModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return QVariant();
    const ReportColumn* col = column(section);
    if (!col)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole: {
        // A column narrower than its caption shows only its icon, as icon columns are meant to.
        if (col->GetIconIndex() >= 0 && !m_pControl->GetImage(col->GetIconIndex()).isNull()) {
            const QFontMetrics fm(m_pControl->header()->font());
            // A caption 80 pixels wide with a 16 pixel icon needs 80 + 16 + 24 = 120, so a section
            // of 100 shows the icon alone. When the icon can't be found the caption is kept, or
            // the header would be blank.
            const int need = fm.horizontalAdvance(col->GetCaption()) + m_pControl->iconSize().width() + 24;
            if (m_pControl->header()->sectionSize(section) < need)
                return QString();
        }
        return col->GetCaption();
    }
    case Qt::ToolTipRole: return col->GetCaption();
    case Qt::DecorationRole:
        if (col->GetIconIndex() >= 0) {
            const QIcon icon = m_pControl->GetImage(col->GetIconIndex());
            if (!icon.isNull())
                return icon;
        }
        return QVariant();
    case Qt::TextAlignmentRole: return QVariant::fromValue(col->GetHeaderAlignment() | Qt::AlignVCenter);
    default: return QVariant();
    }
}

Qt::ItemFlags ReportModel::flags(const QModelIndex& index) const
{
    if (!isCell(index))
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled;
    if (m_section != FooterRows)
        f |= Qt::ItemIsSelectable;
    const ReportColumn* col = column(index.column());
    const int record = recordIndex(index.row());
    const ReportRecordItem* item = col && record >= 0 ? m_records->itemAt(record, col->GetItemIndex()) : nullptr;
    // Item and column must both allow editing, and footer rows never do.
    if (!item || !item->IsEditable() || !col->IsEditable() || m_section == FooterRows)
        return f;
    // A check box item is toggled, never text-edited, and it doesn't depend on the control's edit
    // switches tested below.
    if (item->GetHasCheckbox())
        return f | Qt::ItemIsUserCheckable;
    const bool editing = m_section == HeaderRows ? m_pControl->IsHeaderRowsAllowEdit() : m_pControl->IsAllowEdit();
    if (editing)
        f |= Qt::ItemIsEditable;
    return f;
}

bool ReportModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!isCell(index))
        return false;
    const ReportColumn* col = column(index.column());
    const int record = recordIndex(index.row());
    ReportRecordItem* item = col && record >= 0 ? m_records->itemAt(record, col->GetItemIndex()) : nullptr;
    if (!item || !(flags(index) & (Qt::ItemIsUserCheckable | Qt::ItemIsEditable)))
        return false;
    if (role == Qt::CheckStateRole && item->GetHasCheckbox()) {
        // Anything but Checked, partially checked included, unchecks the item.
        item->SetChecked(value.toInt() == Qt::Checked);
        emit dataChanged(index, index, {Qt::CheckStateRole});
        emit checkToggled(index.row(), index.column());
        return true;
    }
    if (role == Qt::EditRole && (flags(index) & Qt::ItemIsEditable)) {
        // The item may refuse the text; then no signal is sent and the view is told that the edit
        // failed.
        if (!item->OnEditChanged(value.toString()))
            return false;
        // The whole row is announced, so the record's other columns are read again too. The row is
        // not filtered or sorted again here.
        emit dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
        emit valueEdited(index.row(), index.column());
        return true;
    }
    return false;
}

// A record passes when one visible column contains the filter; text in a hidden column doesn't
// count. The filter must already be folded, as populate() does once before its loop.
bool ReportModel::accepts(int record, const QString& foldedFilter) const
{
    const ReportColumns* cols = m_pControl->GetColumns();
    for (int c = 0; c < cols->GetCount(); ++c) {
        const ReportColumn* col = cols->GetAt(c);
        if (col->IsVisible() && m_records->captionContains(record, *col, foldedFilter))
            return true;
    }
    return false;
}

void ReportModel::sortVector(std::vector<int>& rows) const
{
    const ReportColumns* cols = m_pControl->GetColumns();
    const ReportColumn* col = cols->GetSortColumn();
    if (!col)
        return;
    const bool increasing = cols->IsSortIncreasing();
    // Stable, from record order: rows that compare equal keep the order they were added in.
    std::stable_sort(rows.begin(), rows.end(), [this, col, increasing](int a, int b) {
        const int c = m_records->compareAt(a, b, *col);
        // Both directions use a strict comparison, so equal records are never "less" in either.
        // Negating the result for decreasing order would break the ordering rule that
        // std::stable_sort requires.
        return increasing ? c < 0 : c > 0;
    });
}

// Rebuilds the row map from the records. Filter and sort apply to the body only; header and footer
// rows show all their records in record order. When neither is active, no list is built and the
// count form is used.
void ReportModel::populate()
{
    const bool body = m_section == Body;
    const QString filter = body ? sql::foldKey(m_pControl->GetFilterText().trimmed()) : QString();
    const bool sorted = body && m_pControl->GetColumns()->GetSortColumn();
    const int n = m_records->GetCount();
    std::vector<int> rows;
    const bool identity = filter.isEmpty() && !sorted;
    if (!identity) {
        rows.reserve(std::size_t(n));
        for (int i = 0; i < n; ++i)
            if (filter.isEmpty() || accepts(i, filter))
                rows.push_back(i);
        if (sorted)
            sortVector(rows);
    }
    const int shown = identity ? n : int(rows.size());
    // Run only after the views have been warned, because it changes what count() returns.
    auto take = [&] {
        if (identity) {
            m_bIdentity = true;
            m_nIdentity = n;
        } else {
            m_rows = std::move(rows);
        }
    };
    // Row insert signals must not be nested in a model reset, so the map is replaced silently
    // here.
    if (m_bRebinding) {
        // Inside a rebinding's reset: the views learn of the rows when it ends.
        m_rows.clear();
        m_bIdentity = false;
        m_nIdentity = 0;
        take();
        return;
    }
    removeAllRows();
    if (shown > 0) {
        // The last row is inclusive: 5 shown records are inserted as 0 to 4. With none shown,
        // removeAllRows() has already left the right empty state.
        beginInsertRows(QModelIndex(), 0, shown - 1);
        take();
        endInsertRows();
    }
}

void ReportModel::removeAllRows()
{
    // An empty model must stop here, as the range would otherwise run from 0 to -1.
    if (count() == 0)
        return;
    beginRemoveRows(QModelIndex(), 0, count() - 1);
    m_rows.clear();
    m_bIdentity = false;
    m_nIdentity = 0;
    endRemoveRows();
}

// Must be paired with endRebind(). The old rows go before the reset opens, so views get a normal
// removal for them; after that, populate() sends no signals of its own until the pair is closed.
void ReportModel::beginRebind()
{
    removeAllRows();
    beginResetModel();
    m_bRebinding = true;
}

void ReportModel::endRebind()
{
    m_bRebinding = false;
    endResetModel();
}

void ReportModel::sortRows()
{
    if (count() == 0)
        return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    makeExplicit();
    // Read after layoutAboutToBeChanged, because views may create persistent indexes in response
    // to it.
    const QModelIndexList before = persistentIndexList();
    std::vector<int> oldRows = m_rows;
    std::vector<int> rows = m_rows;
    // Back to record order first, so that the stable sort leaves ties as populate() would, not as
    // the previous sort left them. Without a sort column, or outside the body, this is the final
    // order.
    std::sort(rows.begin(), rows.end());
    if (m_section == Body)
        sortVector(rows);
    m_rows = rows;
    // Indexed by record number, so it is sized by all records, not by the shown ones; records that
    // are filtered out stay at -1.
    std::vector<int> newRowOf(std::size_t(m_records->GetCount()), -1);
    for (std::size_t r = 0; r < m_rows.size(); ++r)
        newRowOf[std::size_t(m_rows[r])] = int(r);
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& p : before) {
        // If row 0 showed record 2 and the new order is {0, 1, 2}, newRowOf[2] is 2 and the
        // persistent index moves from row 0 to row 2, keeping the selection on its record.
        const int record = oldRows[std::size_t(p.row())];
        after << index(newRowOf[std::size_t(record)], p.column());
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// columnCount() reads the control's columns directly, so there is no column state to update here;
// the reset makes the views ask again.
void ReportModel::resetColumns()
{
    beginResetModel();
    endResetModel();
}

void ReportModel::refreshAll()
{
    if (count() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void ReportModel::appendRecordRow(int record)
{
    const int row = count();
    beginInsertRows(QModelIndex(), row, row);
    // With 3 rows in the count form, record 3 just raises the count to 4. An empty model given
    // record 0 also takes the count form. Any other record goes into the list, without a check
    // against filter or sort.
    if ((m_bIdentity || row == 0) && record == row) {
        m_bIdentity = true;
        m_nIdentity = row + 1;
    } else {
        makeExplicit();
        m_rows.push_back(record);
    }
    endInsertRows();
}

void ReportModel::removeRecord(int record)
{
    if (record < 0 || record >= m_records->GetCount())
        return;
    // Looked up before the removal, while row and record numbers still agree. A record that is
    // filtered out gives -1: it is removed without row signals, but the numbers after it still
    // shift.
    const int row = rowOfRecord(record);
    if (row >= 0)
        beginRemoveRows(QModelIndex(), row, row);
    m_records->RemoveAt(record);
    if (m_bIdentity) {
        // Later records move up with their rows: still in record order.
        if (row >= 0)
            --m_nIdentity;
    } else {
        if (row >= 0)
            m_rows.erase(m_rows.begin() + row);
        // Removing record 1 from {3, 1, 2} leaves {3, 2}, which becomes {2, 1}, because the
        // records behind the removed one now have indexes one lower.
        for (int& r : m_rows)
            if (r > record)
                --r;
    }
    if (row >= 0)
        endRemoveRows();
}

} // namespace kit
