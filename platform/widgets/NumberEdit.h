#pragma once
// Number edits of the record forms: a right-aligned line edit that takes at most a number of
// whole digits and of decimals, shows numbers the Brazilian way ("1.234.567,89") and accepts
// them typed with or without the grouping.
//
//   kit::NumberEdit area(9, 2, false);        // 9 whole digits, 2 decimals, no sign
//   area.SetColumnType(kit::NumberEdit::Int16); // never more than an I2 column holds
//   area.SetFieldName(QStringLiteral("Área total do lote"));
//   area.SetValue(record.m_dArea);
//   record.m_dArea = area.GetValue();           // exactly what was set while untouched
//
// A value the user did not touch reads back exactly as it was set, even when the edit shows it
// rounded or it lies outside the limits. What the user types is judged whole when the user
// finishes it (Enter, leaving the edit, or a form reading it through Commit): a text that is no
// number in the display locale's form, or one past the digit limits or the column's range, is
// refused with a message naming the field, and the edit goes back to its previous value. No part
// of a refused text is ever kept. Digits typed or erased inside a grouped number the edit shows
// keep its grouping: Backspace on the 4 of "12.345" leaves "12.35", read as 1235.

#include <QLineEdit>
#include <QLocale>

namespace kit {

// What a number edit takes.
struct NumberLimits {
    int whole = 9;       // whole digits
    int frac = 2;        // decimals; 0 or integer: whole numbers only
    bool integer = false;
    double minimum = -1.0e308;
    double maximum = 1.0e308;
};

// A text typed into a number edit, judged against its limits.
struct NumberReading {
    enum Verdict {
        Number,          // a number within the limits
        Empty,           // nothing typed (counts as 0)
        NotANumber,      // letters, an exponent, a second separator, misplaced grouping...
        NotWhole,        // decimals in a whole-number edit
        TooManyDecimals, // more decimals than the edit takes
        OutOfRange,      // more whole digits than it takes, or outside the column's range
    };
    Verdict verdict = NotANumber;
    double value = 0.0;
    QString plain; // the number as typed in C form ("-1234.5"), for Number
};

// Reads a typed number in the locale's form: an optional sign, whole digits with the locale's
// grouping in its places or none, an optional decimal separator and decimals. Trailing zeros of
// the decimals do not count against the limits.
NumberReading ReadTypedNumber(const QString& text, const QLocale& locale, const NumberLimits& limits);

// The message that tells the user a typed text was refused, naming the field; the range is
// given as the locale shows it.
QString NumberRefusalText(const NumberReading& reading, const QString& typed, const QString& field,
                          const NumberLimits& limits, const QLocale& locale);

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
    // Everything the edit takes, as ReadTypedNumber judges it.
    NumberLimits limits() const;

    // The name a refusal gives the field; when none is set, the text of the label whose buddy
    // the edit is.
    void SetFieldName(const QString& name) { m_fieldName = name; }
    QString fieldName() const;

    void SetValue(double value);
    // The value set last while the text is as that call left it; otherwise the typed number, or
    // the previous value while the text holds no number the edit takes.
    double GetValue() const;
    // Whether the text differs from what SetValue showed (or KeepValueShown kept).
    bool IsValueEdited() const;
    // The value shown becomes the one set, as if SetValue had shown it: what the user types next
    // is judged against it (a form calls it once it stored the value).
    void KeepValueShown();

    // Judges what the user typed since the last accepted value: a number is shown grouped and
    // reported by valueEdited; anything else is refused (told once the focus has settled) and
    // the previous value comes back. False when refused, and while a refusal waits to be read
    // (the click that left the edit and refused it acts on nothing).
    bool Commit();

    // The text shown for a value (also what TextToDouble reads back as the same value).
    QString formatValue(double value) const;

    // The edit asks its layout for room to show this value whole (its widest one).
    void SetWidestValue(double value);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The user finished changing the value (Enter or leaving the edit).
    void valueEdited(double value);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

    // What the text holds once prefixes and blanks are taken away; the currency edit adds its symbol.
    virtual QString decorate(const QString& number) const { return number; }
    virtual QString undecorate(const QString& text) const;
    virtual int minimumDecimals() const { return 0; }
    // The decimals a typed number is rounded to when the user finishes it; -1 keeps them all.
    virtual int entryDecimals() const { return -1; }

private:
    // What a text holds, as ReadTypedNumber reads it; the current text may also keep the group
    // marks the edit showed, misplaced by digits typed or erased among them ("12.35").
    NumberReading read(const QString& text) const;
    // The text the edit put in: its group marks are its own again.
    void shownByEdit();
    void textChangedTo(const QString& text);
    // The value a text holds, or the previous value when the edit does not take it.
    double valueOfText(const QString& text) const;
    // The width that shows the widest value whole (0 when none is set).
    int widestWidth() const;

    int m_whole;
    int m_frac;
    bool m_negative;
    bool m_integer = false; // a whole-number column
    double m_min;
    double m_max;
    double m_value = 0.0;
    QString m_shown;    // text SetValue put in; the value is exact while the text equals it
    QString m_accepted; // text of the last value taken (set or typed): what a refusal restores
    QString m_lastText; // the text before the latest change
    bool m_ownMarks = true; // the group marks are where the edit put them, or only digits moved them
    QString m_fieldName;
    QString m_widest; // text of the widest value; empty: the line edit's own size
};

} // namespace kit
