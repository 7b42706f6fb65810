/*
 * Maps a grid's visible rows and columns onto typed storage, or onto a callback when the grid is
 * virtual, and tells Qt's views about each change. Reads turn a model row into a stored row first,
 * then fetch the value, its display text or its colour by the column's kind. Writes by the user
 * and writes by the program meet in one conversion routine that either stores a fitting value or
 * leaves the cell alone; only the user's path checks the flags and reports an edit. The column
 * descriptions and the storage's columns must stay in step, and so must the list of visible rows,
 * which is kept in ascending order. Structural changes happen between Qt's begin and end calls,
 * because the views still rely on the old shape until the end call.
 */
#include "CellGridModel.h"

#include "framework/Numbers.h"

#include <QFont>

#include <algorithm>
#include <cmath>

namespace kit {

namespace {

// Bool is not in the list, so it does not count as a number: write() takes a bool for a tick cell
// but refuses it for a real or integer cell.
bool isNumberType(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

bool isWholeType(const QVariant& v)
{
    return isNumberType(v) && v.typeId() != QMetaType::Double && v.typeId() != QMetaType::Float;
}

} // namespace

CellGridModel::CellGridModel(QObject* parent) : QAbstractTableModel(parent) {}

// A table has no child rows, so a valid parent gives 0. Otherwise the virtual row count comes
// first, then the filter's list, then the storage.
int CellGridModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    if (isVirtual())
        return m_virtualRows;
    return m_filtered ? int(m_visible.size()) : m_store.rowCount();
}

int CellGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

// The inverse of storedRow(). With a filter on, it is a binary search, which is why m_visible must
// stay in ascending order. With visible rows {1, 4, 7}, stored row 4 gives model row 1 and stored
// row 5 gives -1.
int CellGridModel::modelRow(int stored) const
{
    if (!m_filtered)
        return stored >= 0 && stored < rowCount() ? stored : -1;
    const auto it = std::lower_bound(m_visible.begin(), m_visible.end(), stored);
    return it != m_visible.end() && *it == stored ? int(it - m_visible.begin()) : -1;
}

// A limit of 0 means none is set, first for the column and then for the whole grid: an own limit
// of 0 with a default of 40 gives 40, and 0 with 0 leaves the text unlimited.
int CellGridModel::textLimit(int c) const
{
    const int own = m_columns[size_t(c)].textLimit;
    return own > 0 ? own : m_defaultTextLimit;
}

// A tick comes back as a bool and a choice as the index of its option, not as the option's text.
QVariant CellGridModel::value(int stored, int c) const
{
    if (isVirtual())
        return m_virtualValue ? m_virtualValue(stored, c) : QVariant();
    switch (m_store.kind(c)) {
    case GridCellKind::Text:
        return m_store.text(stored, c);
    case GridCellKind::Real:
        return m_store.real(stored, c);
    case GridCellKind::Integer:
        return m_store.integer(stored, c);
    case GridCellKind::Check:
        return m_store.integer(stored, c) != 0;
    case GridCellKind::Combo:
        return int(m_store.integer(stored, c));
    }
    return QVariant();
}

QString CellGridModel::displayText(int stored, int c) const
{
    const GridColumn& col = m_columns[size_t(c)];
    // The column's kind plays no part for a virtual cell: the type the callback returned decides.
    // Whole numbers get no decimals, fractional types get the column's decimals, and the rest is
    // shown as QVariant converts it to text.
    if (isVirtual()) {
        const QVariant v = value(stored, c);
        if (isWholeType(v))
            return fw::formatNumber(v.toDouble(), 0);
        if (isNumberType(v))
            return fw::formatNumber(v.toDouble(), col.decimals);
        return v.toString();
    }
    switch (col.kind) {
    case GridCellKind::Text:
        return m_store.text(stored, c);
    case GridCellKind::Real:
        return fw::formatNumber(m_store.real(stored, c), col.decimals);
    case GridCellKind::Integer:
        return fw::formatNumber(double(m_store.integer(stored, c)), 0);
    case GridCellKind::Check:
        return m_store.integer(stored, c) ? QStringLiteral("1") : QStringLiteral("0");
    case GridCellKind::Combo: {
        const qint64 i = m_store.integer(stored, c);
        // An index of -1 stands for no choice and shows as empty text. The range check also covers
        // an index left over when setColumn() shortens the options without changing the kind.
        return i >= 0 && i < col.options.size() ? col.options[qsizetype(i)] : QString();
    }
    }
    return QString();
}

QVariant CellGridModel::data(const QModelIndex& index, int role) const
{
    // storedRow() and the column lookup index their vectors without a range check, so a stale or
    // foreign index has to be turned away here.
    if (!index.isValid() || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return QVariant();
    const int stored = storedRow(index.row());
    const int c = index.column();
    const GridColumn& col = m_columns[size_t(c)];
    // A tick column in a virtual grid is not treated as ticks; its cells show the callback's value
    // as text.
    const bool check = !isVirtual() && col.kind == GridCellKind::Check;
    switch (role) {
    case Qt::DisplayRole:
        // A tick cell gives no text, as its state goes out through CheckStateRole; otherwise "1"
        // or "0" would appear next to the box.
        return check ? QVariant() : QVariant(displayText(stored, c));
    case Qt::EditRole:
        if (isVirtual())
            return value(stored, c);
        switch (col.kind) {
        case GridCellKind::Real:
            return numberForClipboard(m_store.real(stored, c));
        case GridCellKind::Integer:
            return QString::number(m_store.integer(stored, c));
        case GridCellKind::Check:
        case GridCellKind::Combo:
            return value(stored, c);
        case GridCellKind::Text:
            return m_store.text(stored, c);
        }
        return QVariant();
    case Qt::CheckStateRole:
        if (!check)
            return QVariant();
        return m_store.integer(stored, c) ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole:
        // A virtual cell is laid out by what it holds, as a spreadsheet does: texts at the left.
        if (isVirtual() && value(stored, c).typeId() == QMetaType::QString)
            return int(gridAlignment(GridAlignLeft));
        return int(gridAlignment(col.align));
    case Qt::BackgroundRole: {
        const QColor color = background(stored, c);
        return color.isValid() ? QVariant(color) : QVariant();
    }
    case Qt::FontRole:
        if (c < m_fixedColumns && m_fixedBold) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return QVariant();
    case FixedRole:
        return c < m_fixedColumns;
    case KindRole:
        return int(col.kind);
    case HeadingLookRole:
        return headingLook(c);
    default:
        return QVariant();
    }
}

// Fixed cells are enabled but cannot be selected. Read-only and virtual cells can be selected but
// not changed. Tick cells are checkable rather than editable, so setData() accepts only
// CheckStateRole for them, and the other kinds only EditRole.
Qt::ItemFlags CellGridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid() || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return Qt::NoItemFlags;
    const int c = index.column();
    if (c < m_fixedColumns)
        return Qt::ItemIsEnabled;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const GridColumn& col = m_columns[size_t(c)];
    if (m_readOnly || col.readOnly || isVirtual())
        return f;
    if (col.kind == GridCellKind::Check)
        return f | Qt::ItemIsUserCheckable;
    return f | Qt::ItemIsEditable;
}

// The user's way in. It relies on flags() to refuse fixed, read-only and virtual cells, then
// passes the value to write() and, only if that succeeded, signals the views first and the cell's
// owner second. cellEdited carries the model row, not the stored one.
bool CellGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return false;
    const Qt::ItemFlags f = flags(index);
    const int c = index.column();
    const GridColumn& col = m_columns[size_t(c)];
    QVariant v = value;
    if (role == Qt::CheckStateRole) {
        if (!(f & Qt::ItemIsUserCheckable))
            return false;
        // Only Qt::Checked counts as ticked; a partially checked state is stored as unticked.
        v = value.toInt() == Qt::Checked;
    } else if (role == Qt::EditRole) {
        if (!(f & Qt::ItemIsEditable))
            return false;
        if (col.kind == GridCellKind::Text) {
            QString text = value.toString();
            const int limit = textLimit(c);
            // The text limit is applied to user edits only. Texts written through setValue() are
            // stored at full length.
            if (limit > 0 && text.size() > limit)
                text.truncate(limit);
            v = text;
        }
    } else {
        return false;
    }
    if (!write(storedRow(index.row()), c, v))
        return false;
    emit dataChanged(index, index);
    emit cellEdited(index.row(), c);
    return true;
}

QVariant CellGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        if (section < 0 || section >= columnCount())
            return QVariant();
        const GridColumn& col = m_columns[size_t(section)];
        switch (role) {
        case Qt::DisplayRole:
            return heading(section);
        case Qt::DecorationRole:
            return col.icon.isNull() ? QVariant() : QVariant(col.icon);
        case Qt::TextAlignmentRole:
            return int(gridAlignment(col.headingAlign));
        default:
            return QVariant();
        }
    }
    if (section < 0 || section >= rowCount())
        return QVariant();
    // Numbers follow the rows as shown, so with a filter on they still run 1, 2, 3 without gaps,
    // whatever stored rows lie behind them.
    if (role == Qt::DisplayRole && m_lineNumbers)
        return QString::number(section + 1);
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    return QVariant();
}

// The conversion shared by setData() and setValue(). It returns false before touching the storage
// when the value does not fit, and sends no signals itself, so each caller has to announce the
// change.
bool CellGridModel::write(int stored, int c, const QVariant& v)
{
    if (isVirtual() || stored < 0 || stored >= m_store.rowCount() || c < 0 || c >= columnCount())
        return false;
    const GridColumn& col = m_columns[size_t(c)];
    const bool text = v.typeId() == QMetaType::QString;
    switch (col.kind) {
    case GridCellKind::Text:
        m_store.setText(stored, c, v.toString());
        return true;
    case GridCellKind::Real: {
        std::optional<double> d;
        if (isNumberType(v))
            d = v.toDouble();
        else if (text)
            d = readGridNumber(v.toString());
        if (!d)
            return false;
        m_store.setReal(stored, c, *d);
        return true;
    }
    case GridCellKind::Integer: {
        std::optional<double> d;
        // Whole types go straight to 64 bits. A detour through double would round large values,
        // since a double holds whole numbers exactly only up to 2^53.
        if (isWholeType(v)) {
            m_store.setInteger(stored, c, v.toLongLong());
            return true;
        }
        if (isNumberType(v))
            d = v.toDouble();
        else if (text)
            d = readGridNumber(v.toString());
        // A fraction has no place in a whole-number cell.
        if (!d || !std::isfinite(*d) || *d != std::trunc(*d) || std::abs(*d) > 9.0e15)
            return false;
        m_store.setInteger(stored, c, qint64(*d));
        return true;
    }
    case GridCellKind::Check: {
        std::optional<bool> b;
        if (v.typeId() == QMetaType::Bool)
            b = v.toBool();
        else if (isNumberType(v))
            b = v.toDouble() != 0;
        else if (text)
            b = readGridCheck(v.toString());
        if (!b)
            return false;
        m_store.setInteger(stored, c, *b ? 1 : 0);
        return true;
    }
    case GridCellKind::Combo: {
        // -2 means nothing matched and is refused below, while -1 is a legal value meaning no
        // choice. With the options Red and Green, " green " is trimmed and gives 1, empty text
        // gives -1, and "Blue" stays at -2. If two options have the same text, the first wins. A
        // fractional number matches neither branch and is refused too.
        qint64 i = -2;
        if (isWholeType(v)) {
            i = v.toLongLong();
        } else if (text) {
            const QString t = v.toString().trimmed();
            if (t.isEmpty())
                i = -1;
            for (qsizetype k = 0; k < col.options.size() && i == -2; ++k)
                if (col.options[k].compare(t, Qt::CaseInsensitive) == 0)
                    i = k;
        }
        if (i < -1 || i >= col.options.size())
            return false;
        m_store.setInteger(stored, c, i);
        return true;
    }
    }
    return false;
}

// The program's way in: it takes a stored row, ignores the read-only and fixed flags, and does not
// emit cellEdited.
bool CellGridModel::setValue(int stored, int c, const QVariant& v)
{
    if (!write(stored, c, v))
        return false;
    changedStored(stored, c);
    return true;
}

// A row hidden by the filter has no model index, so nothing is announced for it; the views read
// the new value once the row is shown.
void CellGridModel::changedStored(int stored, int c)
{
    const int row = modelRow(stored);
    if (row >= 0) {
        const QModelIndex i = index(row, c);
        emit dataChanged(i, i);
    }
}

void CellGridModel::setBackground(int stored, int c, const QColor& color)
{
    if (isVirtual() || stored < 0 || stored >= m_store.rowCount() || c < 0 || c >= columnCount())
        return;
    // 0 means the cell has no colour of its own. Forcing the alpha byte to 0xFF keeps black
    // (0xFF000000) distinct from that, at the price of dropping any transparency. An invalid
    // colour therefore clears the cell's own colour.
    m_store.setBackground(stored, c, color.isValid() ? (color.rgb() | 0xFF000000u) : 0u);
    changedStored(stored, c);
}

// The cell's own colour wins over the column's. Virtual cells have only the column's.
QColor CellGridModel::background(int stored, int c) const
{
    if (!isVirtual() && stored < m_store.rowCount()) {
        if (const QRgb own = m_store.background(stored, c))
            return QColor::fromRgb(own);
    }
    return m_columns[size_t(c)].background;
}

void CellGridModel::columnChanged(int c)
{
    // Without rows, index(0, c) would be invalid and the signal would carry no usable range.
    if (rowCount() > 0 && c >= 0 && c < columnCount())
        emit dataChanged(index(0, c), index(rowCount() - 1, c));
}

void CellGridModel::allChanged()
{
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    if (columnCount() > 0)
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

void CellGridModel::setHeadingFormat(std::function<QString(int column)> format)
{
    m_headingFormat = std::move(format);
    if (columnCount() > 0)
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

void CellGridModel::insertColumn(int at, const GridColumn& column)
{
    insertColumns(at, {column});
}

void CellGridModel::insertColumns(int at, const std::vector<GridColumn>& columns)
{
    if (columns.empty())
        return;
    // A position outside the grid is moved to the nearest end, so a negative one inserts first and
    // one that is too large appends.
    at = std::clamp(at, 0, columnCount());
    std::vector<GridCellKind> kinds;
    kinds.reserve(columns.size());
    for (const GridColumn& c : columns)
        kinds.push_back(c.kind);
    beginInsertColumns(QModelIndex(), at, at + int(columns.size()) - 1);
    m_columns.insert(m_columns.begin() + at, columns.begin(), columns.end());
    m_store.insertColumns(at, kinds);
    endInsertColumns();
}

void CellGridModel::insertColumns(int at, int count, const GridColumn& column)
{
    if (count <= 0)
        return;
    at = std::clamp(at, 0, columnCount());
    beginInsertColumns(QModelIndex(), at, at + count - 1);
    m_columns.insert(m_columns.begin() + at, size_t(count), column);
    m_store.insertColumns(at, std::vector<GridCellKind>(size_t(count), column.kind));
    endInsertColumns();
}

void CellGridModel::removeColumn(int at)
{
    if (at < 0 || at >= columnCount())
        return;
    beginRemoveColumns(QModelIndex(), at, at);
    m_columns.erase(m_columns.begin() + at);
    m_store.removeColumn(at);
    endRemoveColumns();
}

void CellGridModel::removeAllColumns()
{
    if (columnCount() == 0)
        return;
    beginRemoveColumns(QModelIndex(), 0, columnCount() - 1);
    m_columns.clear();
    m_store.clearColumns();
    endRemoveColumns();
}

void CellGridModel::setColumn(int c, const GridColumn& column)
{
    if (c < 0 || c >= columnCount())
        return;
    // The kinds have to be compared before the assignment, after which they would always be equal.
    // The storage is touched only on a real change, so a new width or heading leaves the cells as
    // they are.
    const bool newKind = m_columns[size_t(c)].kind != column.kind;
    m_columns[size_t(c)] = column;
    if (newKind)
        m_store.setKind(c, column.kind);
    columnChanged(c);
    emit headerDataChanged(Qt::Horizontal, c, c);
}

void CellGridModel::setFixedColumns(int count)
{
    // The count may exceed the number of columns; then all of them are fixed, including ones added
    // later up to that count.
    m_fixedColumns = std::max(count, 0);
    allChanged();
}

void CellGridModel::setFixedBold(bool bold)
{
    m_fixedBold = bold;
    allChanged();
}

void CellGridModel::setReadOnly(bool readOnly)
{
    if (m_readOnly == readOnly)
        return;
    m_readOnly = readOnly;
    // The values are the same, but flags() now answers differently, so the views are told to ask
    // again.
    allChanged();
}

void CellGridModel::setLineNumbers(bool on)
{
    m_lineNumbers = on;
    if (rowCount() > 0)
        emit headerDataChanged(Qt::Vertical, 0, rowCount() - 1);
}

void CellGridModel::setStoredRows(int rows)
{
    rows = std::max(rows, 0);
    const int old = m_store.rowCount();
    if (rows == old)
        return;
    if (rows > old) {
        insertStoredRows(old, rows - old);
        return;
    }
    // Shrinking drops rows from the end: from 10 rows to 7, the list becomes 7, 8, 9.
    std::vector<int> gone(size_t(old - rows));
    for (int i = 0; i < old - rows; ++i)
        gone[size_t(i)] = rows + i;
    removeStoredRows(std::move(gone));
}

void CellGridModel::insertStoredRows(int at, int count)
{
    if (count <= 0 || isVirtual())
        return;
    at = std::clamp(at, 0, m_store.rowCount());
    // With a filter on, stored positions and model rows differ, so the list is rebuilt inside a
    // reset. Inserting 2 rows at 3 with {1, 4} visible moves 4 to 6, adds 3 and 4, and sorts to
    // {1, 3, 4, 6}. The shift has to come before the new rows are added, or they would be shifted
    // too.
    if (m_filtered) {
        // New rows show until the filter is applied again.
        beginResetModel();
        m_store.insertRows(at, count);
        for (int& s : m_visible)
            if (s >= at)
                s += count;
        for (int i = 0; i < count; ++i)
            m_visible.push_back(at + i);
        std::sort(m_visible.begin(), m_visible.end());
        endResetModel();
        return;
    }
    beginInsertRows(QModelIndex(), at, at + count - 1);
    m_store.insertRows(at, count);
    endInsertRows();
}

void CellGridModel::removeStoredRows(std::vector<int> rows)
{
    if (isVirtual())
        return;
    const int total = m_store.rowCount();
    // Out-of-range rows and duplicates are dropped. The sort must precede std::unique, which
    // removes only neighbouring duplicates, and the run building and binary searches below need
    // the order as well.
    rows.erase(std::remove_if(rows.begin(), rows.end(), [total](int r) { return r < 0 || r >= total; }), rows.end());
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    if (rows.empty())
        return;
    // Contiguous runs, last first, so the views keep their place.
    std::vector<std::pair<int, int>> runs;
    // Neighbouring rows merge into one run: {2, 3, 5} gives 2 to 3 and 5 to 5.
    for (int r : rows) {
        if (!runs.empty() && runs.back().second + 1 == r)
            runs.back().second = r;
        else
            runs.emplace_back(r, r);
    }
    // Scattered removals would send one pair of signals per run; beyond 16 runs a single reset
    // replaces them. A filtered grid takes this path too, because its model rows are not the
    // stored rows that the runs hold.
    if (m_filtered || runs.size() > 16) {
        beginResetModel();
        if (m_filtered) {
            std::vector<int> kept;
            kept.reserve(m_visible.size());
            for (int s : m_visible) {
                if (std::binary_search(rows.begin(), rows.end(), s))
                    continue;
                // Each remaining row moves up by the number of removed rows before it: with 2 and
                // 5 removed, stored row 6 becomes 4.
                kept.push_back(s - int(std::lower_bound(rows.begin(), rows.end(), s) - rows.begin()));
            }
            m_visible.swap(kept);
        }
        m_store.removeRows(std::move(rows));
        endResetModel();
        return;
    }
    // Going backwards keeps the earlier runs valid. Removing 2 to 3 first would turn row 5 into
    // row 3, and the next run would hit the wrong row.
    for (auto it = runs.rbegin(); it != runs.rend(); ++it) {
        beginRemoveRows(QModelIndex(), it->first, it->second);
        std::vector<int> run;
        run.reserve(size_t(it->second - it->first + 1));
        for (int r = it->first; r <= it->second; ++r)
            run.push_back(r);
        m_store.removeRows(std::move(run));
        endRemoveRows();
    }
}

// The order must name each stored row exactly once; only its length is checked here.
void CellGridModel::permuteRows(const std::vector<int>& order)
{
    const int n = m_store.rowCount();
    if (int(order.size()) != n || isVirtual())
        return;
    // The inverse of order, from old row to new. For {2, 0, 1}, old row 2 moves to 0, old row 0 to
    // 1 and old row 1 to 2.
    std::vector<int> newPosition(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        newPosition[size_t(order[size_t(i)])] = i;
    // This has to come before the persistent indexes are listed, because views and selection
    // models may create more of them in response to it.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<int> storedOfPersistent;
    // The stored rows behind the persistent indexes are noted now, as storedRow() would give other
    // answers once m_visible is rewritten.
    const QModelIndexList persistent = persistentIndexList();
    storedOfPersistent.reserve(size_t(persistent.size()));
    for (const QModelIndex& index : persistent)
        storedOfPersistent.push_back(storedRow(index.row()));
    m_store.permuteRows(order);
    if (m_filtered) {
        // The filter keeps showing the same records at their new places, in the new order. With
        // the order {2, 0, 1} and {0, 2} visible, the entries become {1, 0} and sort to {0, 1}.
        // The sort must be done before modelRow() is called below.
        for (int& s : m_visible)
            s = newPosition[size_t(s)];
        std::sort(m_visible.begin(), m_visible.end());
    }
    QModelIndexList moved;
    moved.reserve(persistent.size());
    for (qsizetype i = 0; i < persistent.size(); ++i)
        moved.append(index(modelRow(newPosition[size_t(storedOfPersistent[size_t(i)])]), persistent[i].column()));
    changePersistentIndexList(persistent, moved);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// Takes stored rows in any order and shows them in storage order. An empty list still counts as a
// filter and shows no rows; showAllRows() is what lifts it.
void CellGridModel::setVisibleRows(std::vector<int> rows)
{
    beginResetModel();
    std::sort(rows.begin(), rows.end());
    m_visible = std::move(rows);
    m_filtered = true;
    endResetModel();
}

void CellGridModel::showAllRows()
{
    if (!m_filtered)
        return;
    beginResetModel();
    m_visible.clear();
    m_filtered = false;
    endResetModel();
}

// An empty callback ends virtual mode. The stored rows are not touched by either switch, so they
// show again afterwards, and any filter is dropped.
void CellGridModel::setVirtual(int rows, VirtualValue value)
{
    const int before = rowCount();
    // Both counts are taken before the change, since the lambda moves the callback out of value,
    // and which signals to send depends on them.
    const int after = value ? std::max(rows, 0) : m_store.rowCount();
    const auto change = [&] {
        m_virtualValue = std::move(value);
        m_virtualRows = m_virtualValue ? std::max(rows, 0) : 0;
        m_visible.clear();
        m_filtered = false;
    };
    // With no rows on one side, what the views show changes by whole rows only: told as rows
    // coming or going, they keep their columns (a reset would measure every heading again).
    if (before == 0 && after > 0) {
        beginInsertRows(QModelIndex(), 0, after - 1);
        change();
        endInsertRows();
    } else if (before > 0 && after == 0) {
        beginRemoveRows(QModelIndex(), 0, before - 1);
        change();
        endRemoveRows();
    } else if (before == 0) {
        // No rows before and none after, so there is nothing to announce.
        change();
    } else {
        beginResetModel();
        change();
        endResetModel();
    }
}

} // namespace kit
