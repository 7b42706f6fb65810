#include "widgets/DateEdit.h"

#include "widgets/CalendarFit.h"
#include "framework/Locale.h"
#include "framework/MessageBox.h"

#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTimer>

namespace kit {

namespace {
// The text of an empty field: blank, but not empty (Qt shows an empty special text as a date).
const QString kEmpty = QStringLiteral(" ");
} // namespace

DateEdit::DateEdit(QWidget* parent)
    : QDateTimeEdit(QDateTime(QDate::currentDate(), QTime(0, 0)), parent),
      m_first(QDate(1752, 9, 15)),
      m_last(QDate(9999, 12, 31))
{
    setLocale(fw::displayLocale());
    setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    setCalendarPopup(true);
    calendarWidget()->setLocale(fw::displayLocale());
    FitCalendar(calendarWidget());
    // A date stepped below the first one stands for no date.
    connect(this, &QDateTimeEdit::dateTimeChanged, this, [this](const QDateTime& v) {
        if (m_nullable && v != minimumDateTime() && v.date() < m_first) {
            SetNull();
            return;
        }
        emit valueChanged(GetValue());
    });
}

void DateEdit::applyRange()
{
    const QDateTime keep = dateTime();
    const bool wasNull = IsNull();
    if (m_nullable) {
        setDateTimeRange(QDateTime(m_first.addDays(-1), QTime(0, 0)), QDateTime(m_last, QTime(23, 59, 59, 999)));
        setSpecialValueText(kEmpty);
    } else {
        setSpecialValueText(QString());
        setDateTimeRange(QDateTime(m_first, QTime(0, 0)), QDateTime(m_last, QTime(23, 59, 59, 999)));
    }
    if (!wasNull) {
        const QSignalBlocker block(this);
        setDateTime(keep);
    }
}

void DateEdit::SetNullable(bool nullable)
{
    if (nullable == m_nullable)
        return;
    m_nullable = nullable;
    applyRange();
}

void DateEdit::SetDateRange(const QDate& minimum, const QDate& maximum)
{
    if (minimum.isValid())
        m_first = minimum;
    if (maximum.isValid())
        m_last = std::max(maximum, m_first);
    applyRange();
}

void DateEdit::SetValue(const QDateTime& value)
{
    const QSignalBlocker block(this);
    if (!value.isValid()) {
        if (m_nullable)
            setDateTime(minimumDateTime());
        return;
    }
    setDateTime(value);
}

bool DateEdit::IsNull() const
{
    return m_nullable && dateTime() == minimumDateTime();
}

QDateTime DateEdit::GetValue() const
{
    return IsNull() ? QDateTime() : dateTime();
}

void DateEdit::SetNull()
{
    if (!m_nullable)
        return;
    setDateTime(minimumDateTime());
}

void DateEdit::clear()
{
    if (m_nullable)
        SetNull();
    else
        QDateTimeEdit::clear();
}

void DateEdit::startFromToday()
{
    // The time of day of an empty field is kept at midnight; a new date starts there too.
    setDateTime(QDateTime(std::clamp(QDate::currentDate(), m_first, m_last), dateTime().time()));
    setSelectedSection(QDateTimeEdit::DaySection);
}

bool DateEdit::IsImpossibleDate(const QString& text)
{
    static const QRegularExpression whole(QStringLiteral("^\\s*(\\d{2})/(\\d{2})/(\\d{4})\\s*$"));
    const QRegularExpressionMatch m = whole.match(text);
    return m.hasMatch() && !QDate::isValid(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
}

QValidator::State DateEdit::validate(QString& input, int& pos) const
{
    // Kept as typed, so that leaving the field can refuse it: the base would correct the day.
    if (IsImpossibleDate(input))
        return QValidator::Intermediate;
    return QDateTimeEdit::validate(input, pos);
}

void DateEdit::fixup(QString& input) const
{
    // An impossible date is not turned into another one: the edit keeps its last date.
    if (!IsImpossibleDate(input))
        QDateTimeEdit::fixup(input);
}

void DateEdit::refuse(const QString& typed)
{
    // Told once the focus has settled: a box shown while the focus moves would pull it back.
    QTimer::singleShot(0, this, [typed] {
        fw::AfxMessageBox(QStringLiteral("A data %1 não existe. A data anterior foi mantida.").arg(typed.trimmed()),
                          fw::MB_OK | fw::MB_ICONEXCLAMATION);
    });
}

void DateEdit::focusOutEvent(QFocusEvent* event)
{
    const QString typed = lineEdit()->displayText();
    const bool impossible = IsImpossibleDate(typed);
    // The base finds the text no date and goes back to the value the edit holds.
    QDateTimeEdit::focusOutEvent(event);
    if (impossible)
        refuse(typed);
}

void DateEdit::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && IsImpossibleDate(lineEdit()->displayText())) {
        const QString typed = lineEdit()->displayText();
        lineEdit()->setText(textFromDateTime(dateTime())); // back to the date the edit holds
        refuse(typed);
        return; // Enter does not reach the dialog's default button with a date refused
    }
    const QString key = event->text();
    if (!IsNull() && !key.isEmpty() && key.front().isDigit() && !lineEdit()->hasSelectedText()) {
        // The digit replaces the one at the caret (after a separator there), as in a mask.
        const QString text = lineEdit()->text();
        int p = lineEdit()->cursorPosition();
        while (p < text.size() && !text[p].isDigit())
            ++p;
        if (p < text.size())
            lineEdit()->setSelection(p, 1);
    }
    if (IsNull()) {
        const QString typed = event->text();
        switch (event->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            startFromToday();
            return;
        default:
            break;
        }
        if (!typed.isEmpty() && typed.front().isDigit())
            startFromToday(); // and the digit goes into the day
    } else if (m_nullable && (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace)
               && lineEdit()->selectedText() == lineEdit()->text()) {
        SetNull();
        return;
    }
    QDateTimeEdit::keyPressEvent(event);
}

void DateEdit::mousePressEvent(QMouseEvent* event)
{
    if (IsNull() && calendarPopup()) {
        QStyleOptionComboBox opt;
        opt.initFrom(this);
        opt.editable = true;
        opt.frame = true;
        opt.subControls = QStyle::SC_All;
        const QRect arrow = style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxArrow, this);
        // The calendar of an empty field opens on today, not on the first date of the range.
        if (arrow.contains(event->position().toPoint()))
            startFromToday();
    }
    QDateTimeEdit::mousePressEvent(event);
}

} // namespace kit
