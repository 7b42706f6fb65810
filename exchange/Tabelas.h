#pragma once
// The record tables as the exchange reads and writes them: the columns of each table by ordinal
// (from db/RecordColumns.h, the tables' persistent format) and the property tables by type.

#include <QString>

#include <vector>

namespace exchange {

enum class DbKind { I2, I4, R8, CUR, BOOL, TS, WSTR };

struct DbColumn {
    int ordinal;
    const char* name;
    DbKind kind;
    int capacity; // characters of a text column, terminator included
};

// The columns of one of the fifteen record tables, in ordinal order; empty for another name.
const std::vector<DbColumn>& Columns(const QString& table);

// "TAB_Apartamentos" ... "TAB_Sitios_Historicos" for the types 1 to 10; empty otherwise.
QString PropertyTable(int tpImovel);

// A column list of the table for SQL ("\"Id\", \"LatitudeG\", ..."), ordinals from..to.
QString ColumnList(const QString& table, int fromOrdinal = 1);

} // namespace exchange
