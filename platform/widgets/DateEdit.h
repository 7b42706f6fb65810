#pragma once
// The date field of the forms, the dialogs and the property grid: a "dd/MM/yyyy" mask with a
// calendar drop-down (the arrow, F4 or Alt+Down). What the user types is what it keeps:
// - a digit fills the place at the caret and moves on past the separators, so the whole date
//   types as "15032025" or "15/03/2025"; typing that goes on into the next part starts that
//   part afresh, so a date typed over one shown keeps none of its digits (the first digit
//   typed changes only its own place); "/" after one digit of a day or month closes it
//   ("1/3/2025" is 01/03/2025), and so does the typing ending right after that digit typed
//   into a blanked part (a clicked month, "3", Tab); a year of two digits is read when the typing
//   ends, 00 to 29 as 2000 to 2029 and 30 to 99 as 1930 to 1999 ("7/3/24" is 07/03/2024), and so
//   is one pasted;
// - "/" after part of a year, or after typing begun inside a part that reached the year, and a
//   digit past the year's last place, with the typing begun past the day, show a whole date typed
//   from the month or the year: what was typed in a row is typed again from the day of an empty
//   field, so "7/3/24" or "07032024" over a clicked month or year, or from anywhere in it, is
//   07/03/2024; "/" after a whole year typed over the year does nothing; "/" after part of the
//   year of a date typed from the day ends the year there ("7/3/24/" is 07/03/2024, "7/3/2/2025"
//   names no date and is refused);
// - "-", "." or any other mark between the parts is a "/" ("7-3-24", "7.3.24" and "7 - 3 - 24"
//   are "7/3/24"), typed or pasted, whatever part the typing starts on; four digits and a mark
//   first begin a date written year first ("2024-3-7" and "2024/03/07" are 07/03/2024), from
//   whichever part the typing starts, typed or pasted; a blank changes nothing,
//   and a letter has no place in a date: it changes nothing, with a beep;
// - a selected text is typed over from its start: select-all (or Tab into the field) and typing
//   starts again; Backspace and Delete blank digits; a date pasted whole fills the field, also
//   with a time of day before or after it ("10:00 07/03/2024"); any other pasted text with a
//   time in it is refused with a message that quotes it, the field unchanged;
// - a click on the day, month or year selects it, so typing replaces it; a click inside the part
//   already selected puts the caret where it lands, to change one digit;
// - Up and Down (PageUp and PageDown by ten) step the part at the caret.
// The value follows the text while it is a whole date inside the range; while it is not, the
// value is the date held before the typing began. Leaving the field or Enter ends the typing: a
// text that names no date ("31/02/2025", "15/03/2___") or a date outside the range is refused
// with a message and the date before comes back; nothing is corrected silently. The message
// quotes a date typed day first as the field shows it, and part of a date typed in a row, or one
// typed year first, as it was typed ("7-3-124").
//
// It keeps the time of day of the value it was given, so a timestamp that is only edited by its
// date keeps its hours. A field that may be empty shows nothing for a missing date (NULL):
// typing in it starts from blank places, Up, Down and the calendar start from today, and
// Backspace or Delete that blank every digit empty it again. A value set and left untouched
// reads back exactly as it was set, also when it lies outside the range.
//
//   kit::DateEdit data;
//   data.SetNullable(true);
//   data.SetValue(row.isNull ? QDateTime() : row.dataInclusao);
//   if (data.IsNull()) ... else row.dataInclusao = data.GetValue();
//
// Its value is its user property, so the data exchange of dialogs reads and sets it (an empty
// field reads as an invalid date).

#include <QDateTime>
#include <QLineEdit>

class QCalendarWidget;
class QFrame;
class QMenu;

namespace kit {

class DateEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(QDateTime value READ GetValue WRITE SetValue NOTIFY valueChanged USER true)
public:
    explicit DateEdit(QWidget* parent = nullptr);

    void SetNullable(bool nullable);
    bool IsNullable() const { return m_nullable; }

    // An invalid value empties a field that may be empty and is ignored by one that may not.
    // Setting a value tells no change.
    void SetValue(const QDateTime& value);
    void SetValue(const QDate& date)
    {
        SetValue(date.isValid() ? QDateTime(date, IsNull() ? QTime(0, 0) : m_value.time()) : QDateTime());
    }
    // Invalid while empty; otherwise the date with the time of day of the value given.
    QDateTime GetValue() const { return m_value; }
    bool IsNull() const { return !m_value.isValid(); }
    void SetNull() { SetValue(QDateTime()); }

    // The first and last dates the user may choose.
    void SetDateRange(const QDate& minimum, const QDate& maximum);
    QDate MinimumDate() const { return m_first; }
    QDate MaximumDate() const { return m_last; }

    // Ends the typing as leaving the field does: a whole date stays, anything else is refused
    // with its message and the date before comes back. False when refused. For an owner that
    // reads the value while the field still has the focus (an item editor closing on Enter).
    bool Commit();
    // Drops the typing without a word: the date held before it comes back.
    void Revert();

    // The calendar of the drop-down, made when first asked for.
    QCalendarWidget* calendarWidget();
    void showCalendar();

    // The field's menu: the line edit's entries, changing the text as the keys do.
    QMenu* createDateContextMenu();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    // The user changed the date or emptied the field (invalid value).
    void valueChanged(const QDateTime& value);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void typeChar(QChar c);
    // The caret no longer stands where typing left it.
    void endRun();
    void typeDigit(QChar digit);
    void typeSeparator();
    // Follows the run with `c` typed at `from`, or starts a new one there.
    void extendRun(QChar c, int from, bool following);
    // Takes `c` into a date typed year first; false when the run is not one.
    bool typeYearFirst(QChar c);
    void retypeRunFromDay();
    void erase(bool backward);
    void eraseSelection();
    void cutSelection();
    void pasteText(const QString& text);
    // Fills the field with a whole date `text` (parted by "/"), pasted as `given`; false when
    // `text` is no whole date.
    bool pasteWhole(const QString& text, const QString& given);
    void step(int by);
    void pick(const QDate& date);
    // Shows the text and lets the value follow it.
    void write(const QString& text, int caret);
    void follow();
    void setValueTold(const QDateTime& value);
    void textChangedElsewhere(const QString& text);

    bool m_nullable = false;
    QDate m_first;
    QDate m_last;
    QDateTime m_value;
    QDateTime m_anchor;  // the date held before the typing began
    QString m_shown;     // the text as the mask left it
    bool m_writing = false;
    // Digits typed in a row from the start of a day, month or year, for "/" to close it, and
    // where the last digit or "/" typed left the caret (-1 once it moved otherwise).
    int m_runSection = -1;
    int m_runLength = 0;
    int m_runCaret = -1;
    // Everything typed in a row while the caret followed the typing, and where it began, for a
    // whole date typed from the month or the year to be typed again from the day.
    QString m_run;
    int m_runFrom = -1;
    // The run as the keys gave it ("7-3-24"), to quote in a refusal, and the key being typed.
    QString m_typed;
    QChar m_key;
    // The run began with a text pasted over the field.
    bool m_pastedRun = false;
    bool m_selectOnRelease = false;
    QFrame* m_popup = nullptr;
    QCalendarWidget* m_calendar = nullptr;
};

} // namespace kit
