#pragma once
// The cells of a cell grid, kept column by column in typed arrays: a sample of 65 535 rows by
// 63 variables is 63 arrays of doubles, not four million variants. Row attributes (the owner's
// data value and the id a row got when it was made) travel with their rows.

#include "GridColumn.h"

#include "platform/memory/LargeAllocator.h"

#include <QRgb>
#include <QString>

#include <cstdint>
#include <vector>

namespace kit {

class GridStorage {
public:
    int rowCount() const { return m_rows; }
    int columnCount() const { return int(m_columns.size()); }

    // Columns; a new column's cells hold the kind's empty value (empty text, 0, unticked, -1).
    void insertColumn(int at, GridCellKind kind);
    // Several columns at once, in this order from `at`.
    void insertColumns(int at, const std::vector<GridCellKind>& kinds);
    void removeColumn(int at);
    void clearColumns();
    GridCellKind kind(int column) const { return m_columns[size_t(column)].kind; }
    // Changes what the column holds; its cells start empty again.
    void setKind(int column, GridCellKind kind);

    // Rows; new rows hold empty values and data value 0. A row's id is the row count at the
    // moment it was made (the position an appended row got), and stays with it.
    void setRowCount(int rows);
    void insertRows(int at, int count);
    // Removes the rows (any order, duplicates ignored) in one pass over each column.
    void removeRows(std::vector<int> rows);
    // Reorders the rows: new row i is old row order[i].
    void permuteRows(const std::vector<int>& order);

    // Cells. Each accessor fits one family of kinds: real() for Real, integer() for Integer,
    // Check and Combo, text() for Text.
    double real(int row, int column) const { return col(column).reals[size_t(row)]; }
    void setReal(int row, int column, double v) { col(column).reals[size_t(row)] = v; }
    qint64 integer(int row, int column) const { return col(column).ints[size_t(row)]; }
    void setInteger(int row, int column, qint64 v) { col(column).ints[size_t(row)] = v; }
    const QString& text(int row, int column) const { return col(column).texts[size_t(row)]; }
    void setText(int row, int column, const QString& v) { col(column).texts[size_t(row)] = v; }

    // Whole columns, for filling and reading a grid in one pass.
    std::vector<double>& reals(int column) { return col(column).reals; }
    const std::vector<double>& reals(int column) const { return col(column).reals; }
    std::vector<qint64>& integers(int column) { return col(column).ints; }
    const std::vector<qint64>& integers(int column) const { return col(column).ints; }
    std::vector<QString>& texts(int column) { return col(column).texts; }
    const std::vector<QString>& texts(int column) const { return col(column).texts; }

    // A cell's own background, 0 for none (colours are kept opaque); a column that never had
    // one keeps no array for them.
    QRgb background(int row, int column) const
    {
        const auto& b = col(column).backgrounds;
        return b.empty() ? 0 : b[size_t(row)];
    }
    void setBackground(int row, int column, QRgb color);
    void clearBackgrounds(int column) { col(column).backgrounds.clear(); }

    qint64 rowData(int row) const { return m_rowData[size_t(row)]; }
    void setRowData(int row, qint64 value) { m_rowData[size_t(row)] = value; }
    int rowId(int row) const { return m_rowIds[size_t(row)]; }

private:
    struct Column {
        GridCellKind kind = GridCellKind::Text;
        std::vector<double> reals;
        std::vector<qint64> ints;
        std::vector<QString> texts;
        std::vector<QRgb> backgrounds;
    };
    Column& col(int column) { return m_columns[size_t(column)]; }
    const Column& col(int column) const { return m_columns[size_t(column)]; }
    static void resizeColumn(Column& c, int rows);
    static void insertIntoColumn(Column& c, int at, int count);

    // A sheet brings thousands of columns, and a window is made for every opening.
    std::vector<Column, mem::LargeAllocator<Column>> m_columns;
    std::vector<qint64> m_rowData;
    std::vector<int> m_rowIds;
    int m_rows = 0;
};

} // namespace kit
