#pragma once
// The date field of the forms: "dd/MM/yyyy" with a calendar popup. It keeps the time of day of
// the value it was given, so a timestamp that is only edited by its date keeps its hours. A
// field that may be empty shows nothing for a missing date (NULL); typing a digit or an arrow
// key in it starts from today, and Delete on the whole text empties it again.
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

signals:
    // The user changed the date or emptied the field (invalid value).
    void valueChanged(const QDateTime& value);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void startFromToday();
    void applyRange();

    bool m_nullable = false;
    QDate m_first;
    QDate m_last;
};

} // namespace kit
