#pragma once
// Masked edits for codes such as the CEP, CNPJ and CPF: the literal characters of the mask
// stand in place and the user types only the digits.
//
//   kit::MaskEdit cep;
//   cep.SetEditMask("00.000-000", "__.___-___", "00.000-000");
//   cep.SetMaskedText(row.m_szCEP);     // "01310100" or "01.310-100"
//   row.m_szCEP = cep.GetMaskedText();  // the digits alone: "01310100"
//
// Mask characters: 0 and 9 a digit, L a letter, A a letter or digit, & any character; every
// other character is a literal. The prompt text gives the character shown in the empty
// places. A value set and left untouched reads back exactly as it was set, also when it does
// not fit the mask.

#include <QLineEdit>

namespace kit {

class MaskEdit : public QLineEdit {
    Q_OBJECT
    // The value a binding reads and writes (the text shows the literals as well).
    Q_PROPERTY(QString maskedText READ GetMaskedText WRITE SetMaskedText USER true)
public:
    explicit MaskEdit(QWidget* parent = nullptr);

    // The default text, when given, is shown until a value is set.
    void SetEditMask(const QString& mask, const QString& prompt, const QString& defaultText = QString());
    const QString& GetEditMask() const { return m_mask; }

    // Takes the input characters alone or the text with its literals.
    void SetMaskedText(const QString& value);
    // The input characters typed (no literals, no prompt characters); while untouched, exactly
    // what SetMaskedText was given.
    QString GetMaskedText() const;
    // The text as it shows, literals included ("01.310-100").
    QString GetDisplayText() const;
    // Whether every place of the mask is filled.
    bool IsComplete() const;
    bool IsValueEdited() const { return text() != m_shown; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    bool isInputPlace(int index) const;
    void moveToFirstEmptyPlace();

    QString m_mask;
    QChar m_prompt = u'_';
    QString m_value; // what SetMaskedText was given
    QString m_shown; // the text it showed
};

} // namespace kit
