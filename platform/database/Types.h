// Value conventions of the property database, shared by every part of the layer.
//
// Declared column types map to QVariant types:
//   INTEGER/INT/LONG/COUNTER/AUTOINCREMENT -> int (qint64 when out of 32-bit range)
//   SMALLINT/SHORT/BYTE                    -> int
//   REAL/DOUBLE/FLOAT/SINGLE/NUMERIC/DECIMAL/CURRENCY/MONEY -> double
//   YESNO/BOOLEAN/BIT                      -> bool   (stored -1 for true, 0 for false)
//   DATETIME/DATE/TIMESTAMP                -> QDateTime (stored as text "yyyy-MM-dd hh:mm:ss")
//   TEXT/VARCHAR(n)/CHAR/MEMO/LONGTEXT     -> QString
//   BLOB/LONGBINARY/OLEOBJECT              -> QByteArray
//   anything else                          -> the storage class of the value
// NULL reads as an invalid QVariant of the column's type (QVariant(QMetaType(type))).
#pragma once

#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QStringView>
#include <QVariant>

#include <optional>

namespace sql {

enum class ColumnKind { Integer, SmallInt, Real, Currency, Bool, DateTime, Text, Blob, Other };

// Kind of a declared SQL type (case-insensitive; "VARCHAR(100)" is Text).
ColumnKind kindOfDeclaredType(QStringView declared);
// QVariant type id for a kind.
QMetaType metaTypeOfKind(ColumnKind kind);
// The characters a declared text type holds ("VARCHAR(255)" gives 255); 0 when it declares none.
int declaredTextSize(QStringView declared);

// Dates: how the layer stores and reads DATETIME columns.
QString toDbDateTime(const QDateTime& dt);  // "yyyy-MM-dd hh:mm:ss", empty for an invalid date
QString toDbDate(const QDate& d);           // "yyyy-MM-dd"
QDateTime fromDbDateTime(QStringView text); // accepts "yyyy-MM-dd", "yyyy-MM-dd hh:mm[:ss[.zzz]]", "T" form
// The inside of an Access date literal #m/d/yyyy[ h:mm[:ss] [AM|PM]]# (month first, two-digit
// years 00-29 as 20xx) or #yyyy-mm-dd[ ...]#; invalid when it is no date.
QDateTime parseAccessDate(QStringView body);

// Values another program stored as text in a column of numbers, yes/no or dates, read as the
// people who typed them read them, so that a form and a grid show what the list shows:
// - a number in the C form ("12.5", "1e3") or the Brazilian one ("12,5", "1.234,56"); nothing for
//   any other text (the readers then keep SQLite's reading of its leading number);
// - a yes for "Sim", "S", "Verdadeiro" or "True" (case, accents and blanks aside) or a number other
//   than 0; a no for anything else;
// - a date in a stored form (fromDbDateTime), day/month/year with '/' or '.' ("01/03/2024"), or
//   year-month-day with parts of one digit, each with an optional time h:mm[:ss]; invalid for
//   any other text.
std::optional<double> numberFromText(QStringView text);
bool truthFromText(QStringView text);
QDateTime dateFromText(QStringView text);

// Converts a value read from SQLite to the QVariant of a column kind (yes/no -> bool, text date
// -> QDateTime, ...). A null input gives a null QVariant of the kind's type.
QVariant toKind(const QVariant& stored, ColumnKind kind);
// Converts a value to what is written for a column kind (bool -> -1/0, QDateTime -> text, any
// non-zero number written to a yes/no column -> -1). Null stays null.
QVariant toStorage(const QVariant& value, ColumnKind kind);

// Case- and accent-folded form used by the "PTFOLD" collation and by text compares of filters
// and finds: "São Paulo", "SAO PAULO" and "sao paulo" have the same key.
QString foldKey(QStringView text);
// Compares two texts the way the PTFOLD collation does (<0, 0, >0).
int foldCompare(QStringView a, QStringView b);

// LIKE with % or * for any run and _ or ? for one character, case and accents folded.
bool foldLike(QStringView text, QStringView pattern);

// Portuguese order of names: case and accents folded first, so "São Paulo" sorts between
// "Santos" and "Sorocaba"; texts equal when folded then put the plain letter before its accented
// forms and capitals first. Lists of names sort with it (the PTBR collation).
int collateCompare(QStringView a, QStringView b);

// Names of the collations registered on every connection.
inline constexpr const char* kFoldCollation = "PTFOLD";
inline constexpr const char* kSortCollation = "PTBR";

} // namespace sql
