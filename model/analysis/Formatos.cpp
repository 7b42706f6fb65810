#include "Formatos.h"

#include "framework/Locale.h"
#include "framework/Figures.h"

#include <QLocale>

namespace analysis {

QString NaLocalidade(const QString& texto)
{
    const QString ponto = fw::displayLocale().decimalPoint();
    QString r = texto;
    return ponto == QLatin1String(".") ? r : r.replace(u'.', ponto);
}

QString Formatar(const char* formato, double v)
{
    return fw::formatPattern(QString::fromLatin1(formato), v);
}

}  // namespace analysis
