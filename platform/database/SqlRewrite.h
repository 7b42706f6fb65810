// Rewrite of the Access-only SQL that the program's query texts use into SQLite SQL.
//
//   [T]![c]        -> [T].[c]                 (the bang between names)
//   #m/d/yyyy#     -> '2020-02-01 00:00:00'   (date literals, with an optional time; the text
//                                             form in which the layer stores dates)
//   a & b          -> a || b                  (text concatenation)
//   a / b          -> a *1.0/ b               (Access always divides as floating point)
//   Access functions that SQLite lacks run as SQL functions registered on every connection
//   (IIf, Nz, UCase, LCase, Mid, Len, Left, Right, Trim, LTrim, RTrim, CStr, CInt, CLng, CDbl,
//   Val, Now, Year, Month, Day); the rewrite only maps Left( and Right(, which SQLite reads as
//   join keywords, to acc_left( and acc_right(.
//   L RIGHT JOIN (X) ON c -> (X) LEFT JOIN L ON c   (the same rows; SQLite cannot reorder a
//                  RIGHT JOIN and would scan L once per row of X), at every depth, also with a
//                  plain table for (X); a longer left side goes into parentheses. Left alone in a
//                  text whose select list has a bare "*", where the swap would change the column
//                  order, and with USING.
//   DISTINCTROW    -> DISTINCT
//   = True, <> False -> <> 0   and   = False, <> True -> = 0   (yes/no columns hold -1, SQLite's
//                  TRUE is 1); a bare True (WHERE True) stays
// Quoted texts ('...' with doubled apostrophes) and bracketed or double-quoted names are
// never touched. Text that has none of these forms comes back unchanged.
#pragma once

#include <QString>

namespace sql {

// Both steps: what the layer applies to the SQL it prepares.
QString rewriteAccessSql(const QString& sqlText);
// Only the RIGHT JOINs turned around.
QString turnRightJoins(const QString& sqlText);
// Everything but the joins: the text SQLite runs with its RIGHT JOINs as written.
QString rewriteAccessForms(const QString& sqlText);

} // namespace sql
