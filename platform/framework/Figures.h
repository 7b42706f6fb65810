#pragma once
// The figures of statistical results as the modelling windows show them: one notation (the
// display locale's grouping and decimal mark), with small values keeping significant digits.

#include "Locale.h"

#include <QString>

namespace fw {

// formatNumber, except that a fraction too small for its decimals (fewer than two significant
// digits would show) keeps four significant digits ("0,00001235"), in scientific notation with
// the locale's decimal mark ("1,235E-09") when that would take more than nine decimals.
QString formatFigure(double value, int decimals, const QLocale& locale = displayLocale());

// A printf-style pattern ("x^%3.2f", "%8.7G", "%2.4f%%") with the value set the program's way:
// 'f' through formatFigure, 'g'/'G'/'e'/'E' with the locale's decimal mark and grouping, whole
// conversions rounded; the flags "-+0" and widths are kept. Non-finite values give "Erro".
QString formatPattern(const QString& pattern, double value, const QLocale& locale = displayLocale());

} // namespace fw
