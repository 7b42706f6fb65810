#pragma once
// The item model of a cell grid over its typed storage. Model rows are the rows the view shows:
// every stored row, or only those the filter bar lets through. Writes through setData are the
// user's (an edit, a tick, a choice, a paste) and are reported with cellEdited; the grid's own
// setters change cells quietly.

#include "GridColumn.h"
#include "GridStorage.h"

#include <QAbstractTableModel>

#include <functional>
#include <vector>

namespace kit {

class CellGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role {
        FixedRole = Qt::UserRole + 1, // bool: the cell lies in a fixed column
        KindRole,                     // int: the column's GridCellKind
        HeadingLookRole,              // bool: the cell is drawn in the headings' colours
    };
    using VirtualValue = std::function<QVariant(int row, int column)>;

    explicit CellGridModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Columns.
    const std::vector<GridColumn, mem::LargeAllocator<GridColumn>>& columns() const { return m_columns; }
    const GridColumn& column(int c) const { return m_columns[size_t(c)]; }
    // A column's heading: its own, or the owner's format's for a column without one.
    QString heading(int c) const
    {
        const QString& own = m_columns[size_t(c)].heading;
        return own.isEmpty() && m_headingFormat ? m_headingFormat(c) : own;
    }
    void setHeadingFormat(std::function<QString(int column)> format);
    void insertColumn(int at, const GridColumn& column);
    // Several columns at once, in this order from `at`, told to the views as one insertion.
    void insertColumns(int at, const std::vector<GridColumn>& columns);
    // `count` columns like `column` from `at`, as one insertion.
    void insertColumns(int at, int count, const GridColumn& column);
    void removeColumn(int at);
    void removeAllColumns();
    // Changes a column's description; a change of kind empties its cells.
    void setColumn(int c, const GridColumn& column);
    // Keeps the width the user dragged a column to, without telling the views.
    void noteWidth(int c, int width)
    {
        if (c >= 0 && c < columnCount())
            m_columns[size_t(c)].width = width;
    }
    void setFixedColumns(int count);
    int fixedColumns() const { return m_fixedColumns; }
    bool headingLook(int c) const { return c < m_fixedColumns || m_columns[size_t(c)].headingLook; }
    void setFixedBold(bool bold);
    bool fixedBold() const { return m_fixedBold; }
    int defaultTextLimit() const { return m_defaultTextLimit; }
    void setDefaultTextLimit(int limit) { m_defaultTextLimit = std::max(limit, 0); }
    int textLimit(int c) const;

    // Rows, in storage order (model rows map onto them).
    GridStorage& storage() { return m_store; }
    const GridStorage& storage() const { return m_store; }
    int storedRows() const { return m_store.rowCount(); }
    void setStoredRows(int rows);
    void insertStoredRows(int at, int count);
    void removeStoredRows(std::vector<int> rows);
    // Reorders the stored rows (new row i is old row order[i]); the view's current cell and
    // selection follow their rows.
    void permuteRows(const std::vector<int>& order);

    // The rows the view shows; an empty filter shows them all.
    bool isFiltered() const { return m_filtered; }
    void setVisibleRows(std::vector<int> rows);
    void showAllRows();
    int storedRow(int modelRow) const { return m_filtered ? m_visible[size_t(modelRow)] : modelRow; }
    // -1 when the filter hides the row.
    int modelRow(int storedRow) const;

    // A virtual grid reads its cells from the callback and stores nothing.
    bool isVirtual() const { return bool(m_virtualValue); }
    void setVirtual(int rows, VirtualValue value);

    // Cells, by stored row; each tells the views.
    QVariant value(int storedRow, int c) const;
    QString displayText(int storedRow, int c) const;
    // Writes a value of the column's kind; texts are read as the column reads what the user
    // types. False (nothing changed) when the value does not fit the column.
    bool setValue(int storedRow, int c, const QVariant& value);
    void setBackground(int storedRow, int c, const QColor& color);
    QColor background(int storedRow, int c) const;
    // Tells the views a whole column changed (after a fill through storage()).
    void columnChanged(int c);
    void allChanged();

    bool readOnly() const { return m_readOnly; }
    void setReadOnly(bool readOnly);
    void setLineNumbers(bool on);
    bool lineNumbers() const { return m_lineNumbers; }

signals:
    // The user changed the cell at this model row and column.
    void cellEdited(int modelRow, int column);

private:
    bool write(int storedRow, int c, const QVariant& value);
    void changedStored(int storedRow, int c);

    GridStorage m_store;
    std::vector<GridColumn, mem::LargeAllocator<GridColumn>> m_columns;
    std::vector<int> m_visible;
    bool m_filtered = false;
    int m_fixedColumns = 0;
    bool m_fixedBold = false;
    int m_defaultTextLimit = 0;
    bool m_readOnly = false;
    bool m_lineNumbers = false;
    VirtualValue m_virtualValue;
    std::function<QString(int column)> m_headingFormat;
    int m_virtualRows = 0;
};

} // namespace kit
