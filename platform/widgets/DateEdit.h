#pragma once
// The date field of the forms: "dd/MM/yyyy" with a calendar popup. It keeps the time of day of
// the value it was given, so a timestamp that is only edited by its date keeps its hours. A
// field that may be empty shows nothing for a missing date (NULL); typing a digit or an arrow
// key in it starts from today, and Delete on the whole text empties it again. A digit typed at
// the caret replaces the digit there, wherever a click put it. A day, month and year that name no
// date ("31/02/2024") are refused when the field is left or Enter is pressed: the date goes back
// to the one before and a message says why; nothing is corrected silently.
//
//   kit::DateEdit data;
//   data.SetNullable(true);
//   data.SetValue(row.isNull ? QDateTime() : row.dataInclusao);
//   if (data.IsNull()) ... else row.dataInclusao = data.GetValue();
//
// It is a QDateTimeEdit, so the data exchange of dialogs reads and sets it as well; an empty
// field gives the data exchange the first date of its range, so a field that may be empty is
// read through GetValue.

#include <QDateTimeEdit>

namespace kit {

class DateEdit : public QDateTimeEdit {
    Q_OBJECT
public:
    explicit DateEdit(QWidget* parent = nullptr);

    void SetNullable(bool nullable);
    bool IsNullable() const { return m_nullable; }

    // An invalid value empties a field that may be empty and is ignored by one that may not.
    void SetValue(const QDateTime& value);
    void SetValue(const QDate& date)
    {
        SetValue(date.isValid() ? QDateTime(date, IsNull() ? QTime(0, 0) : dateTime().time()) : QDateTime());
    }
    // Invalid while empty; otherwise the date shown with the time of day of the value given.
    QDateTime GetValue() const;
    bool IsNull() const;
    void SetNull();

    // The first and last dates the user may choose (the empty value lies below them).
    void SetDateRange(const QDate& minimum, const QDate& maximum);

    void clear() override;
    QValidator::State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;

    // Whether the text has a whole day, month and year that name no date ("31/02/2024").
    static bool IsImpossibleDate(const QString& text);

signals:
    // The user changed the date or emptied the field (invalid value).
    void valueChanged(const QDateTime& value);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void startFromToday();
    // Tells the user that the text typed is no date; the caller lets the edit go back to its value.
    void refuse(const QString& typed);
    void applyRange();

    bool m_nullable = false;
    QDate m_first;
    QDate m_last;
};

} // namespace kit
