#pragma once
// The printf-style texts of the statistics windows, in the display locale's decimal mark. A value
// that is not finite shows "Erro" instead of a number.

#include <QString>

#include <cmath>

namespace analysis {

QString NaLocalidade(const QString& texto);

// One number with a printf format ("%8.7G", "%-9.2f" …).
inline QString Formatar(const char* formato, double v)
{
    if (!std::isfinite(v))
        return QStringLiteral("Erro");
    return NaLocalidade(QString::asprintf(formato, v));
}

}  // namespace analysis
