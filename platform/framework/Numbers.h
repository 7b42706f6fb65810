#pragma once
// Numbers shown to the user and read back from what the user typed, plus the small text and
// error helpers every window uses. Display texts group thousands the Brazilian way
// ("1.234.567,89"); what the user types is accepted with or without the grouping. Files, SQL
// and URLs never go through here: they use the C locale.

#include "Locale.h"

#include <QString>

#include <cstddef>
#include <optional>

namespace fw {

// The one display formatting of a number: fixed decimals, grouped thousands, rounded half
// away from zero on the decimal digits. Non-finite values give "Erro".
QString formatNumber(double value, int decimals, const QLocale& locale = displayLocale());

// The value rounded as formatNumber shows it with that many decimals, so an amount rounded to
// centavos (2) prints and stores the same figure. Non-finite values come back unchanged.
double roundDecimals(double value, int decimals);

// How a figure fills its decimals: always exactly the count given, or (for the figures of
// statistical lists) that count as a floor with the value's significant digits kept, or those
// significant digits in exponent notation (formatExponent).
enum class Digits { Decimals, Significant, Exponent };

// A figure of a statistical list: the given decimals, and a value too small for them to show as
// many significant digits (up to four) gets the decimals that do (zeros past the given decimals
// dropped), so that -2.95e-8 with 6 decimals reads "-0,0000000295", never "0,000000". Past 15
// decimals the figure turns to exponent notation ("-2,95E-20"). With 0 decimals, and for any value
// from 0.1 on, it is formatNumber. Non-finite values give "Erro".
QString formatSignificant(double value, int decimals, const QLocale& locale = displayLocale());

// A figure in exponent notation with `digits` significant digits, zeros after the first dropped
// ("-2,95E-20", "4E-03"); 0 is "0". Non-finite values give "Erro".
QString formatExponent(double value, int digits, const QLocale& locale = displayLocale());

// The one notation of a column of figures shown with `decimals`: Significant, or Exponent when
// one of them would need more than four decimals past the column's own to show its significant
// digits (as formatSignificant counts them). A column then never mixes "1,422E-13" with
// "0,0000000000381", and its figures keep about the width of its decimals.
Digits columnDigits(const double* values, std::size_t count, int decimals);

// Formats a plain number text (digits, an optional leading minus, a point as decimal mark)
// with the locale's separators and grouping; -1 decimals keeps as many as the text has. A text
// that is not such a number comes back unchanged.
QString formatNumberText(const QString& number, int decimals, const QLocale& locale = displayLocale());

// Reads a number the user typed: blanks around it, the thousands separator (in its places or
// left out), a leading "R$" and a trailing "%" are accepted; anything else gives nothing.
std::optional<double> parseNumber(const QString& text, const QLocale& locale = displayLocale());

// The longest number at the start of the text (after blanks), in the locale's notation;
// 0 when the text does not start with one.
double leadingNumber(const QString& text, const QLocale& locale = displayLocale());

} // namespace fw

// The program's number and error helpers, under the names every window calls them by.

// The value with the given decimals for display (as a floor, keeping its significant digits, with
// fw::Digits::Significant); "Erro" when it is not finite.
void FormatDouble(QString& out, double value, int decimals, fw::Digits digits = fw::Digits::Decimals);
// As FormatDouble, with "%" appended when percent is exactly 1 and the value was finite.
void FormatDoublePercent(QString& out, double value, int decimals, int percent,
                         fw::Digits digits = fw::Digits::Decimals);
// A plain number text ("-1234.5") formatted for display; -1 decimals: as many as it has.
QString FormatLocaleNumber(const QString& number, int decimals);
// The number at the start of a user's text, after removing every "R", "$" and grouping
// character (so "R$ 1.234,50" reads 1234.5); 0 when there is none.
double TextToDouble(const QString& text, QChar grouping);
double TextToDouble(const QString& text, QChar grouping, const QLocale& locale);
// Shows "<operation> failed with error <code>: <system text>" for the calling thread's last
// system error (errno) and returns the code; shows nothing and returns 0 when there is none.
int ShowLastError(const QString& operation);
// The text of a database error: its code, message, source and description on four lines.
QString ComErrorText(long code, const QString& message, const QString& source, const QString& description);
// The box of a database error (ComErrorText), with the stop icon.
void ShowComError(long code, const QString& message, const QString& source, const QString& description);

// A path split into drive (always empty here), folder (with its trailing "/"), file name and
// extension (with its dot).
class CSplitPath {
public:
    CSplitPath() = default;
    explicit CSplitPath(const QString& path);
    virtual ~CSplitPath() = default;

    const QString& GetDrive() const { return m_drive; }
    const QString& GetDir() const { return m_dir; }
    const QString& GetFileName() const { return m_fname; }
    const QString& GetExtension() const { return m_ext; }

private:
    QString m_drive;
    QString m_dir;
    QString m_fname;
    QString m_ext;
};
