#include "CheckedWrite.h"

#include <QStringList>

namespace sql::detail {

namespace {

const QString kSource = QStringLiteral("Quoral.Database");

QString columnList(const std::vector<CheckedColumn>& columns)
{
    QStringList names;
    for (const CheckedColumn& c : columns)
        names << quoteIdentifier(c.name);
    return names.join(QStringLiteral(", "));
}

void bindKey(Statement& st, int& index, const RowKey& key)
{
    for (const StoredValue& v : key.values)
        st.bind(index++, v);
}

// The row is no longer found by its key: gone, or its key changed. The one row that holds
// everything else as it was read is named, so that the user can tell, but only under a code the
// table did not hold when the row was read: then another program changed the code of this very
// row. A row that merely holds the same data (a copy made before) proves nothing.
[[noreturn]] void gone(const Connection& conn, const QString& table, const RowKey& key,
                       const std::vector<CheckedColumn>& others)
{
    QVariant same;
    std::vector<const CheckedColumn*> known;
    for (const CheckedColumn& c : others)
        if (c.known && c.name.compare(key.idColumn, Qt::CaseInsensitive) != 0)
            known.push_back(&c);
    if (!known.empty() && !key.idColumn.isEmpty() && key.newestAtRead.isValid() && !key.newestAtRead.isNull()) {
        QStringList conditions;
        for (const CheckedColumn* c : known)
            conditions << quoteIdentifier(c->name) + QStringLiteral(" IS ?");
        conditions << quoteIdentifier(key.idColumn) + QStringLiteral(" > ?");
        Statement st = conn.prepare(QStringLiteral("SELECT %1 FROM %2 WHERE %3 LIMIT 2")
                                        .arg(quoteIdentifier(key.idColumn), quoteIdentifier(table),
                                             conditions.join(QStringLiteral(" AND "))),
                                    false);
        int i = 1;
        for (const CheckedColumn* c : known)
            st.bind(i++, c->read);
        st.bind(i, StoredValue::of(key.newestAtRead));
        if (st.step()) {
            same = st.value(0);
            if (st.step())
                same = QVariant();
        }
    }
    Error e(DB_E_DELETEDROW, QStringLiteral("No row of %1 has the key %2 any more.").arg(table, key.shown.toString()),
            kSource);
    e.setRowKeys(key.shown, same);
    throw e;
}

// The row as stored now, column by column; throws when no row (or more than one) has the key.
std::vector<StoredValue> readNow(const Connection& conn, const QString& table, const RowKey& key,
                                 const std::vector<CheckedColumn>& columns, const std::vector<CheckedColumn>& others)
{
    const QString list = columns.empty() ? QStringLiteral("1") : columnList(columns);
    Statement st = conn.prepare(
        QStringLiteral("SELECT %1 FROM %2 WHERE %3 LIMIT 2").arg(list, quoteIdentifier(table), key.condition), false);
    int i = 1;
    bindKey(st, i, key);
    if (!st.step())
        gone(conn, table, key, others);
    std::vector<StoredValue> now;
    now.reserve(columns.size());
    for (std::size_t c = 0; c < columns.size(); ++c)
        now.push_back(st.stored(int(c)));
    if (st.step())
        throw Error(ADO_E_NOTUPDATABLE, QStringLiteral("The key of %1 names more than one row.").arg(table), kSource);
    return now;
}

[[noreturn]] void conflict(const QString& table, QStringList columns)
{
    Error e(DB_E_CONCURRENCYVIOLATION,
            QStringLiteral("A row of %1 was changed by another connection since it was read (%2).")
                .arg(table, columns.join(QStringLiteral(", "))),
            kSource);
    e.setColumns(std::move(columns));
    throw e;
}

} // namespace

std::vector<StoredValue> writeChecked(const Connection& conn, const QString& table, const RowKey& key,
                                      const std::vector<CheckedColumn>& columns, const std::vector<CheckedColumn>& others)
{
    // The transaction takes the write lock before the row is read: nothing can change it between
    // the decision and the write.
    Transaction tx(conn);
    std::vector<StoredValue> now = readNow(conn, table, key, columns, others);
    QStringList conflicts;
    std::vector<std::size_t> writes;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const CheckedColumn& c = columns[i];
        if (c.known && !sameForUser(c.read, now[i], c.kind)) {
            // Another connection changed it; to the very value written here is no conflict.
            if (!sameForUser(c.value, now[i], c.kind))
                conflicts << c.name;
            continue;
        }
        if (now[i] != c.value)
            writes.push_back(i);
    }
    if (!conflicts.isEmpty())
        conflict(table, conflicts);
    if (!writes.empty()) {
        QStringList sets;
        for (std::size_t i : writes)
            sets << quoteIdentifier(columns[i].name) + QStringLiteral(" = ?");
        Statement st = conn.prepare(QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                                        .arg(quoteIdentifier(table), sets.join(QStringLiteral(", ")), key.condition),
                                    false);
        int index = 1;
        for (std::size_t i : writes)
            st.bind(index++, columns[i].value);
        bindKey(st, index, key);
        st.execute();
        // What the database made of the values (its column affinity) is what was stored.
        now = readNow(conn, table, key, columns, others);
    }
    tx.commit();
    return now;
}

void deleteChecked(const Connection& conn, const QString& table, const RowKey& key,
                   const std::vector<CheckedColumn>& asRead)
{
    Transaction tx(conn);
    const std::vector<StoredValue> now = readNow(conn, table, key, asRead, asRead);
    QStringList conflicts;
    for (std::size_t i = 0; i < asRead.size(); ++i)
        if (asRead[i].known && !sameForUser(asRead[i].read, now[i], asRead[i].kind))
            conflicts << asRead[i].name;
    if (!conflicts.isEmpty())
        conflict(table, conflicts);
    Statement st =
        conn.prepare(QStringLiteral("DELETE FROM %1 WHERE %2").arg(quoteIdentifier(table), key.condition), false);
    int index = 1;
    bindKey(st, index, key);
    st.execute();
    tx.commit();
}

} // namespace sql::detail
