/*
 * Turns the column macros of db/RecordColumns.h into a map that the exchange searches by table
 * name at run time. The map is built once, on the first look-up, and is only read after that. A
 * type number leads to a table name, the name to its columns, and the columns to the quoted list
 * an SQL statement needs.
 */
#include "Tabelas.h"

#include "db/RecordColumns.h"

#include <QHash>

namespace exchange {

namespace {

// The trailing comma lets the columns of one table follow each other inside an initializer list.
#define QX_COLUMN(ord, name, kind, cap) {ord, #name, DbKind::kind, cap},
#define QX_TABLE(t) {QStringLiteral(#t), {QUORAL_COLUMNS_##t(QX_COLUMN)}},

const QHash<QString, std::vector<DbColumn>>& tables()
{
    static const QHash<QString, std::vector<DbColumn>> all = {
        QX_TABLE(TabAux_Endereco)
        QX_TABLE(TabAux_Evento)
        QX_TABLE(TabAux_Condominio)
        QX_TABLE(TabAux_Vistoria)
        QX_TABLE(TabAux_Laudo_Avaliacao)
        QX_TABLE(TAB_Apartamentos)
        QX_TABLE(TAB_Casas)
        QX_TABLE(TAB_Terrenos)
        QX_TABLE(TAB_Lojas)
        QX_TABLE(TAB_Escritorios)
        QX_TABLE(TAB_Glebas)
        QX_TABLE(TAB_Imoveis_Rurais)
        QX_TABLE(TAB_Garagens)
        QX_TABLE(TAB_Armazens)
        QX_TABLE(TAB_Sitios_Historicos)
    };
    return all;
}

#undef QX_TABLE
#undef QX_COLUMN

} // namespace

const std::vector<DbColumn>& Columns(const QString& table)
{
    // Static because the function returns a reference: a local empty list would be gone by the
    // time the caller used it.
    static const std::vector<DbColumn> none;
    const auto it = tables().constFind(table);
    return it == tables().constEnd() ? none : *it;
}

QString PropertyTable(int tpImovel)
{
    static const char* const names[] = {"TAB_Apartamentos", "TAB_Casas", "TAB_Terrenos", "TAB_Lojas",
                                        "TAB_Escritorios", "TAB_Glebas", "TAB_Imoveis_Rurais", "TAB_Garagens",
                                        "TAB_Armazens", "TAB_Sitios_Historicos"};
    // The range is tested before the array is indexed, so 0 and 11 give an empty name; type 3
    // reads names[2], TAB_Terrenos.
    return tpImovel >= 1 && tpImovel <= 10 ? QString::fromLatin1(names[tpImovel - 1]) : QString();
}

QString ColumnList(const QString& table, int fromOrdinal)
{
    QString out;
    for (const DbColumn& c : Columns(table)) {
        if (c.ordinal < fromOrdinal)
            continue;
        // Tests the text built so far, not the loop position: with fromOrdinal 2 the column 1 is
        // skipped and must leave no comma in front.
        if (!out.isEmpty())
            out += QStringLiteral(", ");
        out += u'"' + QString::fromLatin1(c.name) + u'"';
    }
    return out;
}

} // namespace exchange
