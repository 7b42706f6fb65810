#pragma once
// The figures of statistical results as the modelling windows show them: one notation (the
// display locale's grouping and decimal mark). A column keeps its one format for every value:
// a small value shows with the column's decimals like any other.

#include "Locale.h"

#include <QString>

namespace fw {

// A printf-style pattern ("x^%3.2f", "%8.7G", "%2.4f%%") with the value set the program's way:
// 'f' with exactly its decimals through formatNumber, 'g'/'G'/'e'/'E' with the locale's decimal
// mark and grouping, whole conversions rounded; the flags "-+0" and widths are kept.
// Non-finite values give "Erro".
QString formatPattern(const QString& pattern, double value, const QLocale& locale = displayLocale());

} // namespace fw
