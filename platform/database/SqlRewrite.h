// Rewrite of the Access-only SQL that the program's query texts use into SQLite SQL.
//
//   [T]![c]        -> [T].[c]                 (the bang between names)
//   #m/d/yyyy#     -> '2020-02-01'            (date literals, with an optional time)
//   a & b          -> a || b                  (text concatenation)
//   Access functions that SQLite lacks run as SQL functions registered on every connection
//   (IIf, Nz, UCase, LCase, Mid, Len, Left, Right, Trim, LTrim, RTrim, CStr, CInt, CLng, CDbl,
//   Val, Now, Year, Month, Day); the rewrite only maps the ones that clash with SQLite names.
//   DISTINCTROW    -> DISTINCT
//   True / False   stay (SQLite knows them as 1 / 0; yes/no columns hold -1, so the rewrite
//                  turns "= True" and "<> False" compares into "<> 0" and "= False" into "= 0")
// Quoted texts ('...' with doubled apostrophes) and bracketed or double-quoted names are
// never touched. Text that has none of these forms comes back unchanged.
#pragma once

#include <QString>

namespace sql {

QString rewriteAccessSql(const QString& sqlText);

} // namespace sql
