/*
 * Turns numbers and lists of reasons into display text for the statistics windows; the functions
 * keep no state between calls.
 */
#include "Formatos.h"

#include "framework/Locale.h"
#include "framework/Figures.h"

#include <QLabel>
#include <QLocale>

#include <cmath>

namespace analysis {

QString NaLocalidade(const QString& texto)
{
    const QString ponto = fw::displayLocale().decimalPoint();
    QString r = texto;
    // Every point is replaced, not just the first: with a comma locale "1.5" becomes "1,5".
    return ponto == QLatin1String(".") ? r : r.replace(u'.', ponto);
}

QString Formatar(const char* formato, double v)
{
    // A figure that is no number shows as the bare word, without the format's padding.
    if (!std::isfinite(v))
        return QStringLiteral("Erro");
    return fw::formatPattern(QString::fromLatin1(formato), v);
}

void NotaEmBranco(QLabel* nota, const QStringList& motivos)
{
    QStringList linhas;
    for (const QString& porque : motivos)
        if (!porque.isEmpty())
            linhas << QStringLiteral("Em branco: %1").arg(porque);
    // With no reason left, the label is emptied as well as hidden, so no old text remains.
    nota->setText(linhas.join(u'\n'));
    nota->setVisible(!linhas.isEmpty());
}

}  // namespace analysis
