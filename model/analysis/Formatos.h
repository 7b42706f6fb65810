#pragma once
// The printf-style texts of the statistics windows, in the display locale's decimal mark. A value
// that is not finite shows "Erro" instead of a number.

#include <QString>
#include <QStringList>

class QLabel;


namespace analysis {

QString NaLocalidade(const QString& texto);

// One number with a printf format ("%8.7G", "%-9.2f" …), set by the program's one number
// formatting (fw::formatPattern): grouping, decimal comma, significant digits when small.
QString Formatar(const char* formato, double v);

// The note under a dialog's figures: "Em branco: " and each reason given (empty ones left out), one
// a line; hidden when none is.
void NotaEmBranco(QLabel* nota, const QStringList& motivos);

}  // namespace analysis
