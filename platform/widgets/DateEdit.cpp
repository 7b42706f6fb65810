#include "widgets/DateEdit.h"

#include "widgets/CalendarFit.h"
#include "widgets/EntryEnd.h"

#include "framework/Locale.h"
#include "framework/MessageBox.h"
#include "platform/database/TwoDigitYears.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QFrame>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QRegularExpression>
#include <QScreen>
#include <QStyleOption>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace kit {

namespace {

// The mask: two places of the day, two of the month and four of the year, with "/" between.
const QChar kBlank = u'_';
const QChar kSeparator = u'/';
constexpr int kLength = 10;
struct Section {
    int start;
    int size;
};
constexpr Section kSections[] = {{0, 2}, {3, 2}, {6, 4}};
constexpr int kDay = 0, kYear = 2;

QString blankMask()
{
    return QStringLiteral("__/__/____");
}

// The part a caret position belongs to: the one it stands in or at the end of.
int sectionOf(int pos)
{
    return pos <= 2 ? 0 : pos <= 5 ? 1 : 2;
}

// What parts a typed date: the "/" of the mask, and the marks people write between day, month
// and year ("7-3-24", "7.3.24", a keypad's ","). A blank parts nothing ("7 - 3 - 24" is "7-3-24").
bool separates(QChar c)
{
    return c.isPunct() || c.isSymbol();
}

bool isPlace(int i)
{
    return i >= 0 && i < kLength && i != 2 && i != 5;
}

// The first place at or after `pos`, -1 past the last.
int placeFrom(int pos)
{
    while (pos < kLength && !isPlace(pos))
        ++pos;
    return pos < kLength ? pos : -1;
}

// The last place before `pos`, -1 before the first.
int placeBefore(int pos)
{
    --pos;
    while (pos >= 0 && !isPlace(pos))
        --pos;
    return pos;
}

// A caret left on a separator moves past it, so the next digit goes to the next part.
int pastSeparator(int pos)
{
    return pos < kLength && !isPlace(pos) ? pos + 1 : pos;
}

bool allBlank(const QString& text)
{
    for (int i = 0; i < text.size(); ++i)
        if (isPlace(i) && text[i] != kBlank)
            return false;
    return true;
}

void blank(QString& text, int from, int to)
{
    for (int i = std::max(from, 0); i < std::min(to, int(text.size())); ++i)
        if (isPlace(i))
            text[i] = kBlank;
}

enum class Reading { Empty, Whole, Incomplete, NoDate, OutOfRange };

struct Read {
    Reading kind;
    QDate date;
};

Read readText(const QString& text, const QDate& first, const QDate& last)
{
    if (text.isEmpty() || allBlank(text))
        return {Reading::Empty, QDate()};
    if (text.contains(kBlank))
        return {Reading::Incomplete, QDate()};
    const QDate date(text.mid(6, 4).toInt(), text.mid(3, 2).toInt(), text.mid(0, 2).toInt());
    if (!date.isValid())
        return {Reading::NoDate, QDate()};
    if (date < first || date > last)
        return {Reading::OutOfRange, date};
    return {Reading::Whole, date};
}

// A year typed with two digits ("07/03/24__", the day and month whole) as the year it names:
// "07/03/2024". Any other text is returned as it is.
QString withWholeYear(const QString& text)
{
    if (text.size() != kLength || text[8] != kBlank || text[9] != kBlank)
        return text;
    for (int i : {0, 1, 3, 4, 6, 7})
        if (!text[i].isDigit())
            return text;
    QString out = text;
    out.replace(6, 4, QString::number(sql::yearOfTwoDigits(text.mid(6, 2).toInt())));
    return out;
}

// A date typed year first, as systems write it ("2024-3-7"): four digits, a mark, then the
// month and the day. Only from the first digit after the year's mark: "2025/" over a clicked
// year is still the year typed alone.
bool yearFirst(const QString& run)
{
    static const QRegularExpression started(QStringLiteral("^\\d{4}/\\d"));
    return started.match(run).hasMatch();
}

// The field's text for a year-first run and where the next digit goes. A month or day closed by
// its mark, or by the typing ending (`ended`), is padded ("3/" is "03"); one still being typed
// shows its blank place. Empty when the run has no place in a date ("2024/3/123").
std::pair<QString, int> yearFirstText(const QString& run, bool ended)
{
    static const QRegularExpression form(QStringLiteral("^(\\d{4})/(\\d{1,2})(?:(/)(\\d{0,2}))?$"));
    const QRegularExpressionMatch m = form.match(run);
    if (!m.hasMatch())
        return {QString(), -1};
    auto part = [](const QString& digits, bool closed) {
        return closed ? digits.rightJustified(2, u'0') : digits.leftJustified(2, kBlank);
    };
    const bool dayBegun = m.capturedLength(3) > 0;
    const QString month = part(m.captured(2), dayBegun || ended);
    const QString day = part(m.captured(4), ended && m.capturedLength(4) > 0);
    const int caret = dayBegun ? int(m.capturedLength(4)) : 3 + int(m.capturedLength(2));
    return {day + kSeparator + month + kSeparator + m.captured(1), caret};
}

// A pasted text parted as "/" parts a typed date, whatever marks it has ("07-03-2024" and
// "7. 3. 24" are "07/03/2024" and "7/3/24").
QString partedAsTyped(const QString& pasted)
{
    QString text;
    for (QChar c : pasted) {
        if (c.isLetterOrNumber())
            text += c;
        else if (!text.endsWith(kSeparator))
            text += kSeparator;
    }
    return text;
}

// The date of a moment as lists and other programs write one, a time of day before or after it
// ("10:00 07/03/2024", "07/03/2024 10:00:00"); empty for any other text.
QString dateOfMoment(const QString& text)
{
    static const QRegularExpression form(
        QStringLiteral("^(?:(\\d{1,2}):(\\d{2})(?::(\\d{2}))?\\s+([^\\s:]+)|([^\\s:]+)\\s+(\\d{1,2}):(\\d{2})(?::(\\d{2}))?)$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return QString();
    const int at = m.capturedLength(4) > 0 ? 1 : 6;
    if (m.captured(at).toInt() > 23 || m.captured(at + 1).toInt() > 59 || m.captured(at + 2).toInt() > 59)
        return QString();
    return m.captured(at == 1 ? 4 : 5);
}

QString textOf(const QDate& date)
{
    return date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

// The drop-down arrow of the calendar button, drawn by the style as a combo box draws its own.
QIcon arrowIcon(const QWidget* owner)
{
    const qreal ratio = owner->devicePixelRatioF();
    QPixmap pixmap(QSize(16, 16) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    QStyleOption option;
    option.initFrom(owner);
    option.rect = QRect(3, 4, 10, 8);
    owner->style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &option, &painter, owner);
    return QIcon(pixmap);
}

// The drop-down that holds the calendar; Escape closes it without choosing.
class CalendarPopup : public QFrame {
public:
    explicit CalendarPopup(QWidget* owner) : QFrame(owner, Qt::Popup)
    {
        setFrameShape(QFrame::StyledPanel);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(1, 1, 1, 1);
        calendar = new QCalendarWidget(this);
        calendar->setLocale(fw::displayLocale());
        calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        FitCalendar(calendar);
        layout->addWidget(calendar);
    }

    QCalendarWidget* calendar;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_F4) {
            hide();
            return;
        }
        QFrame::keyPressEvent(event);
    }
};

} // namespace

DateEdit::DateEdit(QWidget* parent) : QLineEdit(parent), m_first(QDate(1752, 9, 15)), m_last(QDate(9999, 12, 31))
{
    setLocale(fw::displayLocale());
    // Every character arrives as a key and goes through the mask; a dropped text would not.
    setAttribute(Qt::WA_InputMethodEnabled, false);
    setAcceptDrops(false);
    QAction* calendar = addAction(arrowIcon(this), QLineEdit::TrailingPosition);
    calendar->setToolTip(QStringLiteral("Calendário (F4)"));
    connect(calendar, &QAction::triggered, this, &DateEdit::showCalendar);
    connect(this, &QLineEdit::textChanged, this, &DateEdit::textChangedElsewhere);
    SetValue(QDateTime(QDate::currentDate(), QTime(0, 0)));
}

void DateEdit::SetNullable(bool nullable)
{
    m_nullable = nullable;
    if (!nullable && IsNull())
        SetValue(QDateTime(std::clamp(QDate::currentDate(), m_first, m_last), QTime(0, 0)));
}

void DateEdit::SetDateRange(const QDate& minimum, const QDate& maximum)
{
    if (minimum.isValid())
        m_first = minimum;
    if (maximum.isValid())
        m_last = std::max(maximum, m_first);
}

void DateEdit::SetValue(const QDateTime& value)
{
    if (!value.isValid() && !m_nullable)
        return;
    m_value = value;
    m_anchor = value;
    endRun();
    write(textOf(value.date()), 0);
}

void DateEdit::setValueTold(const QDateTime& value)
{
    if (value == m_value)
        return;
    m_value = value;
    emit valueChanged(m_value);
}

void DateEdit::write(const QString& text, int caret)
{
    m_writing = true;
    m_shown = text;
    if (QLineEdit::text() != text)
        setText(text);
    setCursorPosition(std::clamp(caret, 0, int(text.size())));
    m_writing = false;
    follow();
}

void DateEdit::follow()
{
    const Read read = readText(m_shown, m_first, m_last);
    if (read.kind == Reading::Whole) {
        // The date typed with the time of day held before; an empty field's starts at midnight.
        QDateTime value = m_anchor.isValid() ? m_anchor : QDateTime(read.date, QTime(0, 0));
        value.setDate(read.date);
        setValueTold(value);
    } else if (read.kind == Reading::Empty && m_nullable) {
        setValueTold(QDateTime());
    } else {
        setValueTold(m_anchor); // no whole date (yet), or untouched outside the range
    }
}

bool DateEdit::Commit()
{
    const bool following = !hasSelectedText() && cursorPosition() == m_runCaret && !m_typed.isEmpty();
    const bool byYear = following && yearFirst(m_run);
    // What the user typed in a row over the whole field, to be quoted as typed if it is refused.
    const QString typed = following && (byYear || m_runFrom == 0) ? m_typed : QString();
    const bool pasted = following && m_pastedRun;
    if (byYear) {
        if (const QString closed = yearFirstText(m_run, true).first; !closed.isEmpty())
            write(closed, kLength);
        endRun();
    }
    // One digit typed into a blanked day or month, and the typing ends: that digit is the part,
    // as "/" would have closed it.
    if (m_runSection >= 0 && m_runSection != kYear && m_runLength == 1 && cursorPosition() == m_runCaret
        && !hasSelectedText() && m_runCaret < m_shown.size() && m_shown[m_runCaret] == kBlank)
        typeSeparator();
    endRun();
    // Only when the typing ends: while it goes on, "24" may still become "2024".
    if (const QString whole = withWholeYear(m_shown); whole != m_shown)
        write(whole, kLength);
    const Read read = readText(m_shown, m_first, m_last);
    if (read.kind == Reading::Empty && m_nullable) {
        if (!m_shown.isEmpty())
            write(QString(), 0);
        m_anchor = QDateTime();
        return true;
    }
    if (read.kind == Reading::Whole || m_shown == textOf(m_anchor.date())) {
        m_anchor = m_value;
        return true;
    }
    const QString shown = m_shown;
    write(textOf(m_anchor.date()), 0);
    if (read.kind == Reading::OutOfRange)
        TellRefusal(QStringLiteral("A data %1 está fora do intervalo aceito (de %2 a %3). A data anterior foi mantida.")
                        .arg(shown, textOf(m_first), textOf(m_last)));
    else
        // A whole date typed day first shows as typed; part of one, one typed year first, or
        // text pasted over the field, is quoted as the keys or the paste gave it (the mask would
        // show blanks or moved digits).
        TellRefusal(QStringLiteral("A data %1 não existe. A data anterior foi mantida.")
                        .arg(!typed.isEmpty() && (byYear || pasted || read.kind == Reading::Incomplete) ? typed : shown));
    return false;
}

void DateEdit::Revert()
{
    endRun();
    write(textOf(m_anchor.date()), 0);
}

void DateEdit::endRun()
{
    m_runSection = -1;
    m_runCaret = -1;
}

void DateEdit::typeChar(QChar c)
{
    const bool digit = c.isDigit() && c.unicode() < 128;
    m_key = c;
    if ((digit || separates(c)) && typeYearFirst(digit ? c : kSeparator))
        return;
    if (digit)
        typeDigit(c);
    else if (separates(c))
        typeSeparator();
    else if (!c.isSpace())
        QApplication::beep(); // a letter has no place in a date: nothing changes
}

void DateEdit::typeDigit(QChar digit)
{
    QString text = m_shown.isEmpty() ? blankMask() : m_shown;
    int caret = m_shown.isEmpty() ? 0 : cursorPosition();
    const bool following = !hasSelectedText() && caret == m_runCaret;
    if (hasSelectedText()) {
        blank(text, selectionStart(), selectionEnd());
        caret = selectionStart();
        m_runSection = -1;
    }
    const int at = placeFrom(caret);
    extendRun(digit, caret, following);
    if (at < 0) {
        // Digits past the year, with the typing begun past the day: a whole date typed from the
        // month or the year, typed again from the day. Typed from the day, they have no place.
        if (m_runFrom > 0)
            retypeRunFromDay();
        return;
    }
    const int section = sectionOf(at);
    const Section& s = kSections[section];
    if (at == s.start) {
        // Typing that goes on into a part starts it afresh: a date typed over the one shown
        // mixes none of the old digits into it.
        if (caret == m_runCaret)
            blank(text, s.start, s.start + s.size);
        m_runSection = section;
        m_runLength = 1;
    } else if (section == m_runSection && caret == m_runCaret && m_runLength == at - s.start) {
        ++m_runLength;
    } else {
        m_runSection = -1;
    }
    text[at] = digit;
    m_runCaret = pastSeparator(at + 1);
    write(text, m_runCaret);
}

void DateEdit::typeSeparator()
{
    if (m_shown.isEmpty())
        return;
    const int caret = hasSelectedText() ? selectionEnd() : cursorPosition();
    const bool following = !hasSelectedText() && caret == m_runCaret;
    extendRun(kSeparator, hasSelectedText() ? selectionStart() : caret, following);
    if (following && m_runSection >= 0) {
        const int section = m_runSection;
        const Section& s = kSections[section];
        m_runSection = -1;
        if (m_runLength < s.size && section == kYear && m_runFrom > 0) {
            // No part follows the year: the typing began a whole date after the day.
            retypeRunFromDay();
            return;
        }
        if (m_runLength < s.size && section == kYear) {
            // A whole date typed from the day, then "/" after part of its year: the year ends
            // there, and nothing typed after it takes its places.
            m_runCaret = s.start + s.size;
            setCursorPosition(m_runCaret);
            return;
        }
        if (m_runLength < s.size && section != kYear) {
            // One digit of a day or month, then "/": that digit is the whole part.
            QString text = m_shown;
            text.replace(s.start, s.size, text.mid(s.start, m_runLength).rightJustified(s.size, u'0'));
            m_runCaret = kSections[section + 1].start;
            write(text, m_runCaret);
        }
        // After a whole part the caret already stands past its "/".
        return;
    }
    m_runSection = -1;
    if (following && m_runFrom > 0 && caret >= kSections[kYear].start) {
        // "/" in or past the year, after typing begun inside a part: no part is left to close,
        // so the typing was a whole date.
        retypeRunFromDay();
        return;
    }
    const int section = sectionOf(caret);
    if (section != kYear) {
        m_runCaret = kSections[section + 1].start;
        setCursorPosition(m_runCaret);
    }
}

bool DateEdit::typeYearFirst(QChar c)
{
    if (hasSelectedText() || cursorPosition() != m_runCaret || !yearFirst(m_run + c))
        return false;
    const QString run = m_run + c;
    const auto [text, caret] = yearFirstText(run, false);
    if (text.isEmpty()) {
        QApplication::beep(); // past the day of a date typed year first: nothing changes
        return true;
    }
    m_run = run;
    m_typed += m_key;
    m_runSection = -1;
    m_runCaret = caret;
    write(text, caret);
    return true;
}

void DateEdit::extendRun(QChar c, int from, bool following)
{
    if (following) {
        m_run += c;
        m_typed += m_key;
    } else {
        m_run = c;
        m_typed = m_key;
        m_runFrom = from;
        m_pastedRun = false;
    }
}

void DateEdit::retypeRunFromDay()
{
    const QString run = m_run;
    const QString typed = m_typed;
    endRun();
    write(blankMask(), 0);
    for (QChar c : run)
        typeChar(c);
    m_typed = typed;
}

void DateEdit::erase(bool backward)
{
    if (m_shown.isEmpty())
        return;
    if (hasSelectedText()) {
        eraseSelection();
        return;
    }
    QString text = m_shown;
    int caret = cursorPosition();
    const int at = backward ? placeBefore(caret) : placeFrom(caret);
    if (at < 0)
        return;
    text[at] = kBlank;
    caret = backward ? at : pastSeparator(at + 1);
    endRun();
    if (allBlank(text))
        write(m_nullable ? QString() : text, 0); // all blank: typing starts again at the first place
    else
        write(text, caret);
}

void DateEdit::eraseSelection()
{
    if (m_shown.isEmpty() || !hasSelectedText())
        return;
    QString text = m_shown;
    const int from = selectionStart();
    blank(text, from, selectionEnd());
    endRun();
    if (allBlank(text))
        write(m_nullable ? QString() : text, 0);
    else
        write(text, from);
}

void DateEdit::pasteText(const QString& pasted)
{
    if (isReadOnly())
        return;
    const QString given = pasted.trimmed();
    // A time of day in it: the date beside it is taken when it is whole ("10:00 07/03/2024");
    // anything else names no date the field can tell, and is refused as pasted.
    static const QRegularExpression time(QStringLiteral("\\d:\\d\\d"));
    if (time.match(given).hasMatch()) {
        const QString date = dateOfMoment(given);
        if (date.isEmpty() || !pasteWhole(partedAsTyped(date), given))
            TellRefusal(QStringLiteral("O texto colado \"%1\" não é uma data. O campo não foi alterado.").arg(given),
                        this);
        return;
    }
    const QString text = partedAsTyped(given);
    if (pasteWhole(text, given))
        return;
    static const QRegularExpression digitsAndSeparators(QStringLiteral("^[0-9/]+$"));
    if (!digitsAndSeparators.match(text).hasMatch()) {
        QApplication::beep(); // no date in it: nothing changes
        return;
    }
    for (QChar c : text)
        typeChar(c);
    // Typed over the field from its start: a refusal quotes it as it was pasted.
    if (m_runFrom == 0 && m_runCaret >= 0 && cursorPosition() == m_runCaret) {
        m_typed = given;
        m_pastedRun = true;
    }
}

bool DateEdit::pasteWhole(const QString& text, const QString& given)
{
    // A whole date fills the field wherever the caret stands; the parts keep the digits given,
    // and a year of two digits is the year it names.
    static const QRegularExpression whole(
        QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{4}|\\d{2})$|^(\\d{2})(\\d{2})(\\d{4}|\\d{2})$"));
    // Four digits first are a year: the date is written year first ("2020-05-09").
    static const QRegularExpression byYear(QStringLiteral("^\\d{4}/\\d{1,2}/\\d{1,2}$"));
    if (byYear.match(text).hasMatch()) {
        endRun();
        write(yearFirstText(text, true).first, kLength);
        // Kept as a run typed year first, so that a refusal quotes it as pasted.
        m_run = text;
        m_typed = given;
        m_runFrom = 0;
        m_runCaret = kLength;
        return true;
    }
    const QRegularExpressionMatch m = whole.match(text);
    if (!m.hasMatch())
        return false;
    const int first = m.capturedLength(1) > 0 ? 1 : 4;
    QString year = m.captured(first + 2);
    if (year.size() == 2)
        year = QString::number(sql::yearOfTwoDigits(year.toInt()));
    endRun();
    write(m.captured(first).rightJustified(2, u'0') + kSeparator + m.captured(first + 1).rightJustified(2, u'0')
              + kSeparator + year,
          kLength);
    return true;
}

void DateEdit::step(int by)
{
    if (isReadOnly())
        return;
    const Read read = readText(m_shown, m_first, m_last);
    if (read.kind == Reading::Empty) {
        // An empty field starts from today.
        pick(std::clamp(QDate::currentDate(), m_first, m_last));
        setSelection(kSections[kDay].start, kSections[kDay].size);
        return;
    }
    if (read.kind != Reading::Whole) {
        QApplication::beep(); // no date to step from
        return;
    }
    const int section = sectionOf(hasSelectedText() ? selectionStart() : cursorPosition());
    QDate date = read.date;
    switch (section) {
    case 0: date = date.addDays(by); break;
    case 1: date = date.addMonths(by); break;
    default: date = date.addYears(by); break;
    }
    pick(std::clamp(date, m_first, m_last));
    setSelection(kSections[section].start, kSections[section].size);
}

void DateEdit::pick(const QDate& date)
{
    endRun();
    write(textOf(date), kLength);
    m_anchor = m_value;
}

void DateEdit::textChangedElsewhere(const QString& text)
{
    if (m_writing || text == m_shown)
        return;
    // Changed past the keys (a program's setText): taken as a date pasted into the field.
    const QString before = m_shown;
    write(before, cursorPosition());
    if (text.trimmed().isEmpty()) {
        if (m_nullable)
            write(QString(), 0);
        return;
    }
    selectAll();
    pasteText(text);
}

void DateEdit::keyPressEvent(QKeyEvent* event)
{
    if (event == QKeySequence::Paste) {
        pasteText(QApplication::clipboard()->text());
        return;
    }
    if (event == QKeySequence::Cut) {
        cutSelection();
        return;
    }
    const bool alt = event->modifiers() & Qt::AltModifier;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!Commit())
            return; // Enter does not reach the dialog's default button with a date refused
        QLineEdit::keyPressEvent(event);
        return;
    case Qt::Key_F4:
        showCalendar();
        return;
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (alt && event->key() == Qt::Key_Down)
            showCalendar();
        else if (!alt)
            step(event->key() == Qt::Key_Up ? 1 : -1);
        return;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        step(event->key() == Qt::Key_PageUp ? 10 : -10);
        return;
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        if (!isReadOnly())
            erase(event->key() == Qt::Key_Backspace);
        return;
    default:
        break;
    }
    const QString typed = event->text();
    if (!typed.isEmpty() && typed.front().isPrint() && !(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))) {
        if (!isReadOnly())
            for (QChar c : typed)
                typeChar(c);
        return;
    }
    // Caret moves, selection and copy are the line edit's own; nothing else may change the text.
    endRun();
    m_writing = true;
    QLineEdit::keyPressEvent(event);
    m_writing = false;
    if (text() != m_shown)
        write(m_shown, std::min(cursorPosition(), int(m_shown.size())));
}

void DateEdit::inputMethodEvent(QInputMethodEvent* event)
{
    if (!isReadOnly())
        for (QChar c : event->commitString())
            typeChar(c);
    event->accept();
}

void DateEdit::mousePressEvent(QMouseEvent* event)
{
    // A click selects the part it lands in, unless that part is selected already: then the
    // caret goes where the click lands.
    m_selectOnRelease = false;
    endRun();
    if (event->button() == Qt::LeftButton && !m_shown.isEmpty()) {
        const Section& s = kSections[sectionOf(cursorPositionAt(event->position().toPoint()))];
        m_selectOnRelease = !(hasSelectedText() && selectionStart() == s.start && selectedText().size() == s.size);
    }
    QLineEdit::mousePressEvent(event);
}

void DateEdit::mouseReleaseEvent(QMouseEvent* event)
{
    QLineEdit::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && m_selectOnRelease && !hasSelectedText() && !m_shown.isEmpty()) {
        const Section& s = kSections[sectionOf(cursorPosition())];
        setSelection(s.start, s.size);
    }
    m_selectOnRelease = false;
}

void DateEdit::focusOutEvent(QFocusEvent* event)
{
    // The calendar or the menu taking the focus does not end the typing.
    if (FocusOutEndsTyping(this, event))
        Commit();
    QLineEdit::focusOutEvent(event);
}

QMenu* DateEdit::createDateContextMenu()
{
    // The line edit's own entries, in its own words, each going through the mask (nothing to
    // undo: every change was a key of its own).
    auto* menu = new QMenu(this);
    auto add = [this, menu](const char* text, QKeySequence::StandardKey key, bool enabled, auto slot) {
        QString label = QCoreApplication::translate("QLineEdit", text);
        if (key != QKeySequence::UnknownKey)
            label += u'\t' + QKeySequence(key).toString(QKeySequence::NativeText);
        QAction* a = menu->addAction(label);
        a->setEnabled(enabled);
        connect(a, &QAction::triggered, this, slot);
    };
    const bool editable = !isReadOnly();
    const bool selected = hasSelectedText();
    add("Cu&t", QKeySequence::Cut, editable && selected, [this] { cutSelection(); });
    add("&Copy", QKeySequence::Copy, selected, [this] { copy(); });
    add("&Paste", QKeySequence::Paste, editable && !QApplication::clipboard()->text().isEmpty(),
        [this] { pasteText(QApplication::clipboard()->text()); });
    add("Delete", QKeySequence::UnknownKey, editable && selected, [this] { eraseSelection(); });
    menu->addSeparator();
    add("Select All", QKeySequence::SelectAll, !m_shown.isEmpty(), [this] { selectAll(); });
    return menu;
}

void DateEdit::contextMenuEvent(QContextMenuEvent* event)
{
    const std::unique_ptr<QMenu> menu(createDateContextMenu());
    menu->exec(event->globalPos());
}

void DateEdit::cutSelection()
{
    if (!hasSelectedText())
        return;
    copy();
    if (!isReadOnly())
        eraseSelection();
}

QCalendarWidget* DateEdit::calendarWidget()
{
    if (!m_calendar) {
        auto* popup = new CalendarPopup(this);
        m_popup = popup;
        m_calendar = popup->calendar;
        connect(m_calendar, &QCalendarWidget::clicked, this, &DateEdit::pick);
        connect(m_calendar, &QCalendarWidget::activated, this, &DateEdit::pick);
        for (auto signal : {&QCalendarWidget::clicked, &QCalendarWidget::activated})
            connect(m_calendar, signal, m_popup, &QWidget::hide);
    }
    return m_calendar;
}

void DateEdit::showCalendar()
{
    if (isReadOnly() || !isEnabled())
        return;
    QCalendarWidget* calendar = calendarWidget();
    calendar->setDateRange(m_first, m_last);
    // It opens on the date typed or held; an empty field's on today, choosing nothing yet.
    const Read read = readText(m_shown, m_first, m_last);
    const QDate shown = read.kind == Reading::Whole             ? read.date
                        : m_value.isValid()                     ? m_value.date()
                                                                : QDate::currentDate();
    calendar->setSelectedDate(shown);
    calendar->setCurrentPage(shown.year(), shown.month());
    m_popup->adjustSize();
    const QSize size = m_popup->sizeHint();
    QPoint at = mapToGlobal(QPoint(0, height()));
    if (const QScreen* s = screen()) {
        const QRect room = s->availableGeometry();
        if (at.y() + size.height() > room.bottom())
            at.setY(mapToGlobal(QPoint(0, 0)).y() - size.height());
        at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() - size.width())));
    }
    m_popup->move(at);
    m_popup->show();
    calendar->setFocus(Qt::PopupFocusReason);
}

QSize DateEdit::sizeHint() const
{
    // Room for the date and the calendar button, not the line edit's seventeen letters.
    const QFontMetrics fm(font());
    QSize size = QLineEdit::sizeHint();
    size.setWidth(size.width() - 17 * fm.horizontalAdvance(u'x') + fm.horizontalAdvance(QStringLiteral("00/00/0000 ")));
    return size;
}

} // namespace kit
