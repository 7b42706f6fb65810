#pragma once
// Currency edits of the record forms: a number edit for amounts in reais that shows them as
// "R$ 1.234,56" (two decimals at least, more when the stored amount has them). What the user
// types may carry the symbol or not and is rounded to centavos when finished; TextToDouble reads
// the shown text back as the same amount. Amounts a form computes are rounded to centavos by
// the form (fw::roundDecimals) before they are set.
//
//   kit::CurrencyEdit price(15, 2);
//   price.SetValue(row.m_dValorAvaliacao);
//   row.m_dValorAvaliacao = price.GetValue();

#include "widgets/NumberEdit.h"

namespace kit {

class CurrencyEdit : public NumberEdit {
    Q_OBJECT
public:
    explicit CurrencyEdit(int maxWholeDigits = 9, int maxFracDigits = 2, QWidget* parent = nullptr);
    explicit CurrencyEdit(QWidget* parent) : CurrencyEdit(9, 2, parent) {}

protected:
    QString decorate(const QString& number) const override;
    QString undecorate(const QString& text) const override;
    int minimumDecimals() const override { return 2; }
    // What the user types is an amount in centavos.
    int entryDecimals() const override { return 2; }
};

} // namespace kit
