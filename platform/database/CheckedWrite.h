// Internal to the layer: the one rule by which row accessors and recordsets write a stored row
// (optimistic locking).
//
// Inside the write's transaction, so that no other connection can write in between, the row is
// read as it is stored now and each column is decided on its stored value (storage class and
// bytes), never on the text a window showed:
//   - unchanged for the user since it was read (see sameForUser): the new value is written;
//   - changed by another, to the very value written now: nothing to write, no conflict;
//   - changed by another to anything else: a conflict. Nothing of the row is written, and the
//     error names every such column.
// A deletion is refused the same way when any column it read changed since.
#pragma once

#include "Connection.h"
#include "StoredValue.h"

#include <QString>
#include <QVariant>

#include <vector>

namespace sql::detail {

struct CheckedColumn {
    QString name; // column of the table, unquoted
    ColumnKind kind = ColumnKind::Other;
    bool known = false; // whether `read` is what the row held when it was read
    StoredValue read;
    StoredValue value; // what is written
};

// What names the row in the table: "rowid = ?" or "Id = ? AND TpImovel = ?" and its values.
struct RowKey {
    QString condition;
    std::vector<StoredValue> values;
    QVariant shown; // the key as the user knows it (its Id), for messages
    QString idColumn; // the column the user knows the row by, to name a row holding the same data
    // The largest code of the table when the row was read: a row under a larger code came since,
    // so a row that holds the same data there is this one under a code another program changed.
    // Invalid: no row is named.
    QVariant newestAtRead;
};

// Writes the columns (see above) and returns each one's stored value after the write, in the
// order given. `others`: the remaining columns as read, by which a row no longer found by its key
// is looked for elsewhere. Throws Error: DB_E_CONCURRENCYVIOLATION with columns(),
// DB_E_DELETEDROW with rowKey() and sameDataKey(), DB_E_RESOURCELOCKED when another connection
// keeps writing, or the database's own error.
std::vector<StoredValue> writeChecked(const Connection& conn, const QString& table, const RowKey& key,
                                      const std::vector<CheckedColumn>& columns,
                                      const std::vector<CheckedColumn>& others);

// Deletes the row unless one of the columns it read changed since (those are named, as above); a
// row no longer there is DB_E_DELETEDROW.
void deleteChecked(const Connection& conn, const QString& table, const RowKey& key,
                   const std::vector<CheckedColumn>& asRead);

} // namespace sql::detail
