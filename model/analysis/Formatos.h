#pragma once
// The printf-style texts of the statistics windows, in the display locale's decimal mark. A value
// that is not finite shows "Erro" instead of a number.

#include <QString>


namespace analysis {

QString NaLocalidade(const QString& texto);

// One number with a printf format ("%8.7G", "%-9.2f" …), set by the program's one number
// formatting (fw::formatPattern): grouping, decimal comma, significant digits when small.
QString Formatar(const char* formato, double v);

}  // namespace analysis
