/*
 * Collects the rows behind one valuation report, all or nothing. The property type selects a
 * table, the property row read from it yields three link Ids, and each link is followed to one
 * further row. Everything is gathered in a local LaudoRows that is moved to the caller only once
 * all four rows are there.
 */
#include "db/LaudoRows.h"

#include "platform/database/Connection.h"
#include "platform/database/Error.h"
#include "platform/database/Recordset.h"

namespace {

// The row of `table` whose Id is `id`; false when there is none.
bool ReadRow(const sql::Connection& conn, const QString& table, qint64 id, LaudoRow& row)
{
    // A table name cannot be bound, so it goes into the text; the callers here pass only names
    // fixed in this code. The Id is bound.
    sql::Recordset rs;
    rs.Open(QStringLiteral("Select * From [%1] Where Id = ?").arg(table), conn, sql::adOpenStatic, sql::adLockReadOnly,
            sql::adCmdText, {id});
    if (rs.EndOfFile())
        return false;
    // Cleared only after a row was found, since the loop below appends. Names and values grow
    // together, and LaudoRow::value relies on their equal indexes.
    row = LaudoRow();
    for (int i = 0; i < rs.fieldCount(); ++i) {
        row.names << rs.field(i).name;
        row.values << rs.value(i);
    }
    return true;
}

// A link column as an Id; nothing for a null or a value that is no whole number.
std::optional<qint64> LinkOf(const LaudoRow& row, QStringView column)
{
    // A missing column and a null column end the same way here, although value() tells them apart.
    // A text such as "12" converts to 12, while "abc" clears `ok`.
    const std::optional<QVariant> v = row.value(column);
    if (!v || v->isNull())
        return std::nullopt;
    bool ok = false;
    const qint64 id = v->toLongLong(&ok);
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

} // namespace

std::optional<QVariant> LaudoRow::value(QStringView name) const
{
    for (qsizetype i = 0; i < names.size(); ++i)
        if (QStringView(names.at(i)).compare(name, Qt::CaseInsensitive) == 0)
            return values.at(i);
    return std::nullopt;
}

QString PropertyTableName(int tpImovel)
{
    // The order is the numbering of the property types: type 6 reads tables[5], "TAB_Glebas". The
    // range test precedes the index, so 0 and 11 give an empty name.
    static const char* const tables[] = {"TAB_Apartamentos", "TAB_Casas",         "TAB_Terrenos",
                                         "TAB_Lojas",        "TAB_Escritorios",   "TAB_Glebas",
                                         "TAB_Imoveis_Rurais", "TAB_Garagens",    "TAB_Armazens",
                                         "TAB_Sitios_Historicos"};
    return tpImovel >= 1 && tpImovel <= 10 ? QString::fromLatin1(tables[tpImovel - 1]) : QString();
}

bool ReadLaudoRows(const QString& connectionString, int tpImovel, int id, LaudoRows& rows)
{
    // Emptied before the first early return, so data from a previous call cannot be taken for this
    // record's.
    rows = LaudoRows();
    const QString table = PropertyTableName(tpImovel);
    if (table.isEmpty())
        return false;
    try {
        sql::Connection conn;
        conn.Open(connectionString);
        LaudoRows read;
        if (!ReadRow(conn, table, id, read.imovel))
            return false;
        const auto laudo = LinkOf(read.imovel, u"Id_Laudo");
        const auto endereco = LinkOf(read.imovel, u"Id_Endereco");
        const auto vistoria = LinkOf(read.imovel, u"Id_Vistoria");
        if (!laudo || !endereco || !vistoria)
            return false;
        // The tests stop at the first missing row, and what was read by then is dropped with
        // `read`.
        if (!ReadRow(conn, QStringLiteral("TabAux_Laudo_Avaliacao"), *laudo, read.laudo)
            || !ReadRow(conn, QStringLiteral("TabAux_Endereco"), *endereco, read.endereco)
            || !ReadRow(conn, QStringLiteral("TabAux_Vistoria"), *vistoria, read.vistoria))
            return false;
        rows = std::move(read);
        return true;
    } catch (const sql::Error&) {
        return false;
    }
}
