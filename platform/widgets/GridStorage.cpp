/*
 * Keeps a grid's cells in one vector per column, chosen by the column's kind: doubles for Real,
 * integers for Integer, Check and Combo, strings for the rest. Vectors that a kind does not use
 * stay empty, and so does the background vector until a first colour is set, which is why the
 * helpers skip empty vectors. Row data and row ids run parallel to the cells: a change of the row
 * count is made to the columns and to both of them before m_rows follows, because the vectors in
 * use must hold m_rows entries.
 */
#include "GridStorage.h"

#include <algorithm>

namespace kit {

namespace {

bool usesIntegers(GridCellKind kind)
{
    return kind == GridCellKind::Integer || kind == GridCellKind::Check || kind == GridCellKind::Combo;
}

qint64 emptyInteger(GridCellKind kind)
{
    return kind == GridCellKind::Combo ? -1 : 0;
}

template <class T>
void removeSorted(std::vector<T>& values, const std::vector<int>& sortedRows)
{
    if (values.empty() || sortedRows.empty())
        return;
    // The rows must be ascending and free of duplicates, as one cursor walks them beside the
    // values. Values before the first removed row stay put; removing 1 and 3 from a b c d e moves
    // c to 1 and e to 2, and the resize leaves a c e.
    size_t out = size_t(sortedRows.front());
    size_t next = 0;
    for (size_t in = out; in < values.size(); ++in) {
        if (next < sortedRows.size() && size_t(sortedRows[next]) == in) {
            ++next;
            continue;
        }
        values[out++] = std::move(values[in]);
    }
    values.resize(out);
}

template <class T>
void permute(std::vector<T>& values, const std::vector<int>& order)
{
    if (values.empty())
        return;
    std::vector<T> out;
    out.reserve(values.size());
    // The order must name every old row once, since a value is moved out when it is taken: 2, 0, 1
    // turns a b c into c a b.
    for (int from : order)
        out.push_back(std::move(values[size_t(from)]));
    values.swap(out);
}

} // namespace

void GridStorage::setBackground(int row, int column, QRgb color)
{
    auto& b = col(column).backgrounds;
    if (b.empty()) {
        // Clearing a cell in a column without colours changes nothing, so no array is made for it.
        if (color == 0)
            return;
        b.resize(size_t(m_rows), 0);
    }
    b[size_t(row)] = color;
}

void GridStorage::resizeColumn(Column& c, int rows)
{
    if (!c.backgrounds.empty())
        c.backgrounds.resize(size_t(rows), 0);
    if (c.kind == GridCellKind::Real)
        c.reals.resize(size_t(rows), 0.0);
    else if (usesIntegers(c.kind))
        c.ints.resize(size_t(rows), emptyInteger(c.kind));
    else
        c.texts.resize(size_t(rows));
}

void GridStorage::insertIntoColumn(Column& c, int at, int count)
{
    if (!c.backgrounds.empty())
        c.backgrounds.insert(c.backgrounds.begin() + at, size_t(count), 0);
    if (c.kind == GridCellKind::Real)
        c.reals.insert(c.reals.begin() + at, size_t(count), 0.0);
    else if (usesIntegers(c.kind))
        c.ints.insert(c.ints.begin() + at, size_t(count), emptyInteger(c.kind));
    else
        c.texts.insert(c.texts.begin() + at, size_t(count), QString());
}

void GridStorage::insertColumn(int at, GridCellKind kind)
{
    insertColumns(at, {kind});
}

void GridStorage::insertColumns(int at, const std::vector<GridCellKind>& kinds)
{
    at = std::clamp(at, 0, columnCount());
    // In place: a sheet brings thousands of columns, and a copy of them all is memory taken and
    // given back for nothing.
    const auto first = m_columns.insert(m_columns.begin() + at, kinds.size(), Column());
    for (size_t i = 0; i < kinds.size(); ++i) {
        Column& c = first[std::ptrdiff_t(i)];
        c.kind = kinds[i];
        resizeColumn(c, m_rows);
    }
}

void GridStorage::removeColumn(int at)
{
    if (at >= 0 && at < columnCount())
        m_columns.erase(m_columns.begin() + at);
}

void GridStorage::clearColumns()
{
    m_columns.clear();
}

void GridStorage::setKind(int column, GridCellKind kind)
{
    Column& c = col(column);
    // The colours outlive a change of kind, so they are set aside while the fresh Column drops the
    // old values.
    std::vector<QRgb> backgrounds = std::move(c.backgrounds);
    c = Column();
    c.kind = kind;
    c.backgrounds = std::move(backgrounds);
    resizeColumn(c, m_rows);
}

void GridStorage::setRowCount(int rows)
{
    rows = std::max(rows, 0);
    if (rows > m_rows) {
        // Growth goes through insertRows so that the new rows get their ids.
        insertRows(m_rows, rows - m_rows);
        return;
    }
    for (Column& c : m_columns)
        resizeColumn(c, rows);
    m_rowData.resize(size_t(rows));
    m_rowIds.resize(size_t(rows));
    m_rows = rows;
}

void GridStorage::insertRows(int at, int count)
{
    if (count <= 0)
        return;
    at = std::clamp(at, 0, m_rows);
    for (Column& c : m_columns)
        insertIntoColumn(c, at, count);
    m_rowData.insert(m_rowData.begin() + at, size_t(count), 0);
    std::vector<int> ids(static_cast<size_t>(count));
    // Ids continue from the old row count wherever the rows go: inserting 2 rows at the top of 3
    // gives 3, 4, 0, 1, 2.
    for (int i = 0; i < count; ++i)
        ids[size_t(i)] = m_rows + i;
    m_rowIds.insert(m_rowIds.begin() + at, ids.begin(), ids.end());
    m_rows += count;
}

void GridStorage::removeRows(std::vector<int> rows)
{
    // These three steps give removeSorted the list it needs, and make rows.size() the true number
    // of rows taken off m_rows below.
    rows.erase(std::remove_if(rows.begin(), rows.end(), [this](int r) { return r < 0 || r >= m_rows; }), rows.end());
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    if (rows.empty())
        return;
    for (Column& c : m_columns) {
        removeSorted(c.reals, rows);
        removeSorted(c.ints, rows);
        removeSorted(c.texts, rows);
        removeSorted(c.backgrounds, rows);
    }
    removeSorted(m_rowData, rows);
    removeSorted(m_rowIds, rows);
    m_rows -= int(rows.size());
}

void GridStorage::permuteRows(const std::vector<int>& order)
{
    if (int(order.size()) != m_rows)
        return;
    for (Column& c : m_columns) {
        permute(c.reals, order);
        permute(c.ints, order);
        permute(c.texts, order);
        permute(c.backgrounds, order);
    }
    permute(m_rowData, order);
    permute(m_rowIds, order);
}

} // namespace kit
