#include "widgets/CurrencyEdit.h"

namespace kit {

namespace {
const QString kSymbol = QStringLiteral("R$");
}

CurrencyEdit::CurrencyEdit(int maxWholeDigits, int maxFracDigits, QWidget* parent)
    : NumberEdit(maxWholeDigits, maxFracDigits, true, parent)
{
    SetColumnType(Currency);
    SetValue(0.0);
}

QString CurrencyEdit::decorate(const QString& number) const
{
    // The sign after the symbol ("R$ -1,00"), so that every reader of the text finds the number.
    return number.isEmpty() ? number : kSymbol + u' ' + number;
}

QString CurrencyEdit::undecorate(const QString& text) const
{
    QString t = text.trimmed();
    if (t.startsWith(kSymbol))
        t = t.mid(kSymbol.size()).trimmed();
    return t;
}

} // namespace kit
