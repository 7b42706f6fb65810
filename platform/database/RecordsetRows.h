#pragma once
// The stored rows of a recordset, column by column, and a view of them that a list can keep.
//
//   sql::RecordsetRows rows = rs.rows();      // the visible rows as they stand, in their order
//   for (int r = 0; r < rows.rowCount(); ++r)
//       use(rows.column(f).get(rows.storageRow(r)));
//
// The view shares the recordset's storage instead of copying it, and it keeps what it saw: a
// later edit, AddNew, Delete, Requery or Close of the recordset does not reach it.

#include "StoredValue.h"
#include "Types.h"

#include <QString>
#include <QVariant>

#include <cstddef>
#include <map>
#include <memory>
#include <vector>

namespace sql {

// Columns of a long result keep their cells in large blocks that are kept for reuse when let go
// (platform/memory), so a list of many rows read anew touches memory already in place instead
// of faulting in fresh pages. Smaller columns use the usual heap.
void* allocateColumn(std::size_t bytes);
void releaseColumn(void* p, std::size_t bytes) noexcept;

template <class T>
struct ColumnAllocator {
    using value_type = T;
    ColumnAllocator() = default;
    template <class U>
    ColumnAllocator(const ColumnAllocator<U>&) noexcept
    {
    }
    T* allocate(std::size_t n) { return static_cast<T*>(allocateColumn(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { releaseColumn(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const ColumnAllocator<U>&) const noexcept
    {
        return true;
    }
};

template <class T>
using ColumnVector = std::vector<T, ColumnAllocator<T>>;

// One column of the stored rows: numbers without per-cell allocation, texts that repeat sharing
// one string, dates as their stored text.
struct ColumnData {
    enum Store { Ints, Reals, Texts, Vars };
    ColumnKind kind = ColumnKind::Other;
    Store store = Vars;
    ColumnVector<qint64> ints;
    ColumnVector<double> reals;
    ColumnVector<QString> texts;
    ColumnVector<QVariant> vars;
    ColumnVector<bool> nulls;
    // Cells whose stored value the column's own form cannot give back exactly (a text that is
    // not UTF-8, a text in a number column, a number in a text column), as they are stored: a
    // write decides on these. Few or none in a column.
    std::map<std::size_t, StoredValue> exact;

    static Store storeOf(ColumnKind k);
    // The value of a stored row: a null of the column's type, a Bool, an int (a qint64 beyond
    // its range), a double, a QDateTime (a date stored as text that is no date reads as that
    // text), a QString, or what the database gave for other kinds.
    QVariant get(std::size_t row) const;
    std::size_t size() const { return nulls.size(); }
    // Appends a value in storage form (what the database holds; see toStorage).
    void append(const QVariant& stored);
    void append(const StoredValue& stored);
    // Puts a stored value into a row.
    void set(std::size_t row, const StoredValue& stored);
    // The cell as stored: its storage class and bytes.
    StoredValue stored(std::size_t row) const;
};

class RecordsetRows {
public:
    RecordsetRows() = default;
    // The visible rows are the stored rows named in order, or the first count stored rows as
    // they lie when order is empty (a result neither sorted, filtered nor thinned).
    RecordsetRows(std::vector<std::shared_ptr<const ColumnData>> columns, std::vector<std::size_t> order,
                  std::size_t count)
        : m_columns(std::move(columns)), m_order(std::move(order)), m_count(count)
    {
    }

    int rowCount() const { return int(m_count); }
    int fieldCount() const { return int(m_columns.size()); }
    const ColumnData& column(int field) const { return *m_columns[std::size_t(field)]; }
    // Where the visible row (0-based) is stored in its columns.
    std::size_t storageRow(int row) const { return m_order.empty() ? std::size_t(row) : m_order[std::size_t(row)]; }
    QVariant value(int row, int field) const { return column(field).get(storageRow(row)); }

private:
    std::vector<std::shared_ptr<const ColumnData>> m_columns;
    std::vector<std::size_t> m_order;
    std::size_t m_count = 0;
};

} // namespace sql
