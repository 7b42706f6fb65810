#pragma once
// Number edits of the record forms: a right-aligned line edit that takes at most a number of
// whole digits and of decimals, shows numbers the Brazilian way ("1.234.567,89") and accepts
// them typed with or without the grouping.
//
//   kit::NumberEdit area(9, 2, false);        // 9 whole digits, 2 decimals, no sign
//   area.SetColumnType(kit::NumberEdit::Int16); // never more than an I2 column holds
//   area.SetValue(record.m_dArea);
//   record.m_dArea = area.GetValue();           // exactly what was set while untouched
//
// A value the user did not touch reads back exactly as it was set, even when the edit shows it
// rounded or it lies outside the limits; what the user types is refused keystroke by keystroke
// when it would pass the digit limits or the column's range, so nothing is ever stored wrapped.

#include <QLineEdit>

class QValidator;

namespace kit {

class NumberEdit : public QLineEdit {
    Q_OBJECT
    // The value a binding reads and writes (the text is its display).
    Q_PROPERTY(double value READ GetValue WRITE SetValue USER true)
public:
    // The range of the column the edit writes.
    enum ColumnType { Int16, Int32, Real, Currency };

    explicit NumberEdit(int maxWholeDigits = 9, int maxFracDigits = 2, bool allowNegative = true,
                        QWidget* parent = nullptr);
    explicit NumberEdit(QWidget* parent) : NumberEdit(9, 2, true, parent) {}
    ~NumberEdit() override;

    void SetMaxWholeDigits(int digits);
    void SetMaxFracDigits(int digits);
    int GetMaxWholeDigits() const { return m_whole; }
    int GetMaxFracDigits() const { return m_frac; }
    void SetAllowNegative(bool allow);
    bool GetAllowNegative() const { return m_negative; }

    // Values the user may type; whole-number columns also take no decimals.
    void SetRange(double minimum, double maximum);
    void SetColumnType(ColumnType type);
    double GetMinimum() const { return m_min; }
    double GetMaximum() const { return m_max; }

    void SetValue(double value);
    // The value set last while the text is as that call left it; otherwise the typed number
    // (0 for an empty text or one that holds no number).
    double GetValue() const;
    // Whether the text differs from what SetValue showed.
    bool IsValueEdited() const;

    // The text shown for a value (also what TextToDouble reads back as the same value).
    QString formatValue(double value) const;

signals:
    // The user finished changing the value (Enter or leaving the edit).
    void valueEdited(double value);

protected:
    void keyPressEvent(QKeyEvent* event) override;

    // What the text holds once prefixes and blanks are taken away; the currency edit adds its symbol.
    virtual QString decorate(const QString& number) const { return number; }
    virtual QString undecorate(const QString& text) const;
    virtual int minimumDecimals() const { return 0; }
    // The decimals a typed number is rounded to when the user finishes it; -1 keeps them all.
    virtual int entryDecimals() const { return -1; }

private:
    friend class NumberValidator;
    void updateValidator();
    void tidyTypedText();
    // Digits beyond the limits are allowed only as far as the text SetValue showed has them and
    // the text before this keystroke still had them: the shown value can be edited, but no new
    // number finer or wider than the edit takes can be typed.
    int allowedWhole() const;
    int allowedFrac() const;

    int m_whole;
    int m_frac;
    bool m_negative;
    bool m_integer = false; // a whole-number column
    double m_min;
    double m_max;
    double m_value = 0.0;
    QString m_shown;   // text SetValue put in; the value is exact while the text equals it
    QString m_before;  // the text as it stood before the change being validated
    QValidator* m_validator;
};

} // namespace kit
