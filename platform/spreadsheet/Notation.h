// Texts of the engine: cell and range references (A1 and R1C1), formulas, dates and numbers.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace xls {

inline constexpr int kMaxRows = 1048576;
inline constexpr int kMaxCols = 16384;
// The longest text of a cell, in characters as the workbook formats count them: UTF-16 units, so
// that a character beyond the first 65 536 (an emoji) counts two. The longer texts of files are
// cut to it.
inline constexpr std::size_t kMaxTextChars = 32767;

// The length of a UTF-8 text in those units.
std::size_t textLength(std::string_view text);
// The first kMaxTextChars units of a UTF-8 text (all of it when it is no longer), never cutting a
// character.
std::string_view heldText(std::string_view text);
// What a reader keeps of a text on its way to a cell: what the cell holds and the next character,
// so that the cell can still tell that its text was cut.
std::string_view keptText(std::string_view text);

struct Rect {
    int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
};

// "A" -> 1, "AB" -> 28; 0 when not letters or beyond the last column.
int columnFromLetters(std::string_view s);
std::string columnLetters(int col);

// A cell rectangle: "R1C1:R1C7", "R3C2", "A1:G1", "B3", with optional '$' in A1 texts.
std::optional<Rect> parseRange(std::string_view text);
// Whole columns: "A:A", "F:G", "C3:C5" (R1C1 columns), "C3". Gives c1..c2 only.
std::optional<Rect> parseColumns(std::string_view text);
// Whole rows: "1:1", "3:5", "R1:R2", "R4". Gives r1..r2 only.
std::optional<Rect> parseRows(std::string_view text);

// A reference as the workbook formats write it in their cells, names and print ranges, A1 only:
// "B3", "$B$3:$C$4", whole columns "$A:$B" and rows "$1:$3"; qualified by a sheet the .xlsx way
// ("Dados!B3", "'Preços de venda'!$A$1:$B$3") or the OpenDocument way ("$Dados.$A$1",
// "$'Vendas d''água'.$A$1:.$B$3", "[.B3]"). A quoted name doubles its apostrophes. `sheet` is
// the name as meant (unquoted), empty when the text names none. None (nullopt) for everything else
// a name or formula holds: a constant ("10", "0.05"), a bare name ("abc", "Taxa"), a lone row or
// column, a union or intersection, a range over two sheets, another workbook's cells ("[1]Fonte!D2",
// "'file:///dados/fonte.ods'#$Fonte.A1").
struct Reference {
    std::string sheet;
    Rect rect;
};
std::optional<Reference> parseReference(std::string_view text);

// A formula as the program writes it (R1C1 or A1, Portuguese "SOMA", decimal commas) turned into
// the A1 text with English function names and decimal points that the file stores. (row, col) is
// the formula's own cell, for relative R1C1 references. Starts with '='.
std::string formulaToA1(std::string_view formula, int row, int col);

// Day serials of the 1900 date system (1 is 1900-01-01, 61 is 1900-03-01). Earlier dates count
// back from 30 December 1899 as the office suites write them (-1 is 29 December 1899, back to
// 1 January of the year 1); serial 0 stays 31 December 1899, the day of a time of day alone.
double dateSerial(int year, int month, int day, int hour, int minute, double second);
bool serialToDate(double serial, int& year, int& month, int& day, int& hour, int& minute, int& second);
// "dd/mm/yyyy", with " hh:mm:ss" when the time is not midnight.
std::string dateText(int year, int month, int day, int hour, int minute, int second);
std::string serialToText(double serial);
// Parses "dd/mm/yyyy", "dd.mm.yyyy", "dd-mm-yyyy" or "yyyy-mm-dd", each optionally with
// " hh:mm" or " hh:mm:ss" (or 'T' before the time). Two-digit years are 19xx from 30 on, else 20xx.
std::optional<double> parseDateText(std::string_view text, bool* hasTime = nullptr);

// An ISO 8601 date and time as files store them: "2021-03-05", "2021-03-05T23:30:00.5" (a zone
// suffix is ignored: the time stays as written), or a time of day alone ("12:30:00") as a day fraction.
// A real date that no serial holds gives nullopt with its date text in `unheld`.
std::optional<double> parseIsoDateTime(std::string_view text, std::string* unheld = nullptr);

// Whether a number format code shows dates or times; builtin ids 14-22 and 45-47 do.
bool isDateFormat(std::string_view code);
bool isDateFormatId(int id);
// Whether a number format shows truth values: one quoted text for positive and negative numbers
// and another for zero, as the office suites write the format of their booleans
// ("\"TRUE\";\"TRUE\";\"FALSE\"", in any language).
bool isBooleanFormat(std::string_view code);
// Code of a builtin number format id (empty when unknown or general).
std::string builtinFormatCode(int id);

// Shortest text that reads back as the same double, with a decimal point; "NaN", "Inf", "-Inf".
std::string numberText(double v);
// A whole text as a number (surrounding blanks allowed); also "NaN", "Inf", "-Inf".
std::optional<double> parseNumber(std::string_view text);

// The "_xHHHH_" escapes of .xlsx texts. Decoding turns each escape into its character, and the two
// escaped UTF-16 halves of a character beyond the first 65 536 into that character. Escaping
// writes every control character but tab and line feed (a null and a carriage return included) as
// its escape, and the underscore of every "_xHHHH" the text holds as "_x005F_", also where the
// four digits are followed by an escape of ours, so that decoding gives the text back as typed.
std::string decodeXmlEscapes(std::string_view text);
std::string escapeXmlText(std::string_view text);

}  // namespace xls
