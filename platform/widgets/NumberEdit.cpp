/*
 * Reads, judges and shows numbers in a line edit, keeping the exact double beside its possibly
 * rounded text. ReadTypedNumber turns a text into a verdict, a C-form text and a value; Commit
 * acts on it when Enter or a focus loss ends the typing, either reformatting the text and emitting
 * valueEdited or restoring the accepted text and telling the refusal. Two texts carry the state:
 * m_shown is the one m_value belongs to, m_accepted the one a refusal restores. After the edit
 * itself calls setText, shownByEdit has to follow, or the change counts as the user's.
 */
#include "widgets/NumberEdit.h"

#include "widgets/EntryEnd.h"

#include "framework/Locale.h"
#include "framework/MessageBox.h"
#include "framework/Numbers.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace kit {

namespace {

// The line edit's own margin on each side of its text.
constexpr int kTextMargin = 2;

// An empty text passes too: onlyDigitsChanged needs that for pure insertions and erasures, and
// ReadTypedNumber tests for emptiness itself.
bool asciiDigits(const QString& s)
{
    return std::all_of(s.begin(), s.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// The whole digits without their leading zeros (one zero for none).
QString significantWhole(const QString& whole)
{
    qsizetype i = 0;
    while (i < whole.size() && whole[i] == u'0')
        ++i;
    return i == whole.size() ? QStringLiteral("0") : whole.mid(i);
}

// Whether a change of the text typed or erased digits alone (the part that differs, in the text
// before and after, is digits).
bool onlyDigitsChanged(const QString& before, const QString& after)
{
    // For "12.345" becoming "12.35" the common head is "12.3" and the common tail "5", which
    // leaves "4" against nothing: digits alone.
    qsizetype head = 0;
    while (head < before.size() && head < after.size() && before[head] == after[head])
        ++head;
    qsizetype endBefore = before.size();
    qsizetype endAfter = after.size();
    // The tail may not run into the head, or a repeated character would be matched twice, as in
    // "11" becoming "1".
    while (endBefore > head && endAfter > head && before[endBefore - 1] == after[endAfter - 1]) {
        --endBefore;
        --endAfter;
    }
    return asciiDigits(before.mid(head, endBefore - head)) && asciiDigits(after.mid(head, endAfter - head));
}

// The widest number the digits allow ("999,99"), as a plain C-form text.
QString ninesText(const NumberLimits& limits)
{
    QString s(std::max(1, limits.whole), u'9');
    if (!limits.integer && limits.frac > 0)
        s += u'.' + QString(limits.frac, u'9');
    return s;
}

// One end of the range a refusal quotes: the column's bound where it is tighter than the digits.
QString boundText(double bound, const NumberLimits& limits, const QLocale& locale)
{
    const QString nines = ninesText(limits);
    // With nine whole digits a bound of 32767 is the tighter one and is quoted; with three, the
    // digits are, and 999 is quoted instead.
    if (std::fabs(bound) < nines.toDouble()) {
        const bool whole = bound == std::floor(bound);
        return fw::formatNumber(bound, whole ? 0 : limits.frac, locale);
    }
    const QString shown = fw::formatNumberText(nines, -1, locale);
    return bound < 0 ? locale.negativeSign() + shown : shown;
}

} // namespace

NumberReading ReadTypedNumber(const QString& text, const QLocale& locale, const NumberLimits& limits)
{
    // The verdict starts as NotANumber, so each plain "return r" below reports a malformed text.
    NumberReading r;
    QString s = text.trimmed();
    if (s.isEmpty()) {
        r.verdict = NumberReading::Empty;
        return r;
    }
    bool negative = false;
    if (s.startsWith(u'-') || s.startsWith(locale.negativeSign())) {
        negative = true;
        s = s.mid(s.startsWith(u'-') ? 1 : locale.negativeSign().size());
    } else if (s.startsWith(u'+')) {
        s = s.mid(1);
    }
    const QString dec = locale.decimalPoint();
    const QString grp = locale.groupSeparator();
    // Only the first decimal separator splits the text. A second one, or a group mark after it,
    // stays in the fraction and fails the digit test.
    const qsizetype point = s.indexOf(dec);
    QString whole = point >= 0 ? s.left(point) : s;
    const QString fraction = point >= 0 ? s.mid(point + dec.size()) : QString();
    // The grouping only in its places: one to three digits, then groups of three.
    if (!grp.isEmpty() && whole.contains(grp)) {
        // With "." as the mark, "1.234.567" joins to 1234567, while "12.35" is refused for its
        // two-digit group.
        const QStringList parts = whole.split(grp);
        if (parts.front().isEmpty() || parts.front().size() > 3)
            return r;
        for (qsizetype i = 1; i < parts.size(); ++i)
            if (parts[i].size() != 3)
                return r;
        whole = parts.join(QString());
    }
    // One side may be empty: ",5" reads as 0.5, but a lone separator is no number.
    if (!asciiDigits(whole) || !asciiDigits(fraction) || (whole.isEmpty() && fraction.isEmpty()))
        return r;

    // Trailing zeros are dropped for judging only. With two decimals allowed, "1,500" is judged as
    // one decimal and kept as "1.50"; in a whole-number edit "5,00" passes as "5".
    QString decimals = fraction;
    while (decimals.endsWith(u'0'))
        decimals.chop(1);
    if (!decimals.isEmpty() && (limits.integer || limits.frac <= 0)) {
        r.verdict = NumberReading::NotWhole;
        return r;
    }
    if (decimals.size() > limits.frac) {
        r.verdict = NumberReading::TooManyDecimals;
        return r;
    }
    // Leading zeros do not use up the digit limit: "007" counts as one digit.
    const QString digits = significantWhole(whole);
    if (digits.size() > std::max(1, limits.whole)) {
        r.verdict = NumberReading::OutOfRange;
        return r;
    }
    // The decimals as typed (trailing zeros too) as far as the edit takes them.
    const QString kept = fraction.left(std::max(decimals.size(), std::min<qsizetype>(fraction.size(), limits.frac)));
    // A zero loses its sign, so "-0,00" becomes "0.00" and never a negative zero.
    const bool zero = digits == QStringLiteral("0") && decimals.isEmpty();
    r.plain = (negative && !zero ? QStringLiteral("-") : QString()) + digits;
    if (!kept.isEmpty())
        r.plain += u'.' + kept;
    bool ok = false;
    r.value = r.plain.toDouble(&ok);
    if (!ok || !std::isfinite(r.value) || r.value < limits.minimum || r.value > limits.maximum) {
        r.verdict = NumberReading::OutOfRange;
        return r;
    }
    r.verdict = NumberReading::Number;
    return r;
}

QString NumberRefusalText(const NumberReading& reading, const QString& typed, const QString& field,
                          const NumberLimits& limits, const QLocale& locale)
{
    QString why;
    switch (reading.verdict) {
    case NumberReading::NotWhole:
        why = QStringLiteral("\"%1\" não é um número inteiro, e \"%2\" aceita apenas números inteiros.").arg(typed, field);
        break;
    case NumberReading::TooManyDecimals:
        why = QStringLiteral("\"%1\" tem mais casas decimais do que \"%2\" aceita (no máximo %3).")
                  .arg(typed, field)
                  .arg(limits.frac);
        break;
    case NumberReading::OutOfRange:
        why = QStringLiteral("\"%1\" está fora dos limites de \"%2\" (de %3 a %4).")
                  .arg(typed, field, boundText(limits.minimum, limits, locale), boundText(limits.maximum, limits, locale));
        break;
    // The typed text can hold anything here, even "%2". The two-argument arg replaces both markers
    // in one pass, so such a text is quoted as it stands.
    default: why = QStringLiteral("\"%1\" não é um número válido para \"%2\".").arg(typed, field); break;
    }
    return why + QStringLiteral(" O valor anterior foi mantido.");
}

NumberEdit::NumberEdit(int maxWholeDigits, int maxFracDigits, bool allowNegative, QWidget* parent)
    : QLineEdit(parent),
      m_whole(std::max(1, maxWholeDigits)),
      m_frac(std::max(0, maxFracDigits)),
      m_negative(allowNegative),
      m_min(-std::numeric_limits<double>::max()),
      m_max(std::numeric_limits<double>::max())
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(this, &QLineEdit::textChanged, this, &NumberEdit::textChangedTo);
    // Virtual calls made during construction reach NumberEdit's own decorate and minimumDecimals,
    // so this first text carries nothing a subclass adds.
    SetValue(0.0);
}

void NumberEdit::shownByEdit()
{
    m_lastText = text();
    m_ownMarks = true;
}

void NumberEdit::textChangedTo(const QString& text)
{
    // Once cleared, the flag stays cleared until shownByEdit: typing or erasing a mark makes the
    // grouping the user's, and later digits do not change that.
    if (!onlyDigitsChanged(m_lastText, text))
        m_ownMarks = false;
    m_lastText = text;
}

// m_ownMarks describes the current text only, so another text such as m_accepted gets the strict
// reading alone. With "1.234" shown and a 5 typed at its end, "1.2345" fails on its four-digit
// group, and the second reading without marks gives 12345.
NumberReading NumberEdit::read(const QString& text) const
{
    const QLocale loc = fw::displayLocale();
    const QString number = undecorate(text);
    NumberReading r = ReadTypedNumber(number, loc, limits());
    // Only the edit's own grouping, shifted by digits, is read past; marks the user typed are not.
    if (r.verdict == NumberReading::NotANumber && m_ownMarks && text == this->text()
        && number.contains(loc.groupSeparator()))
        r = ReadTypedNumber(QString(number).remove(loc.groupSeparator()), loc, limits());
    return r;
}

NumberEdit::~NumberEdit() = default;

void NumberEdit::SetMaxWholeDigits(int digits)
{
    m_whole = std::max(1, digits);
}

void NumberEdit::SetMaxFracDigits(int digits)
{
    m_frac = std::max(0, digits);
}

void NumberEdit::SetAllowNegative(bool allow)
{
    m_negative = allow;
}

void NumberEdit::SetRange(double minimum, double maximum)
{
    // The bounds may come in either order.
    m_min = std::min(minimum, maximum);
    m_max = std::max(minimum, maximum);
}

void NumberEdit::SetColumnType(ColumnType type)
{
    // Set anew on every call, so a change back to Real or Currency brings the decimals back;
    // m_frac itself is left alone. The call also replaces a range set earlier.
    m_integer = type == Int16 || type == Int32;
    switch (type) {
    case Int16:
        SetRange(std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max());
        break;
    case Int32:
        SetRange(std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max());
        break;
    case Real:
        SetRange(-std::numeric_limits<double>::max(), std::numeric_limits<double>::max());
        break;
    case Currency:
        // Stored with four decimals in 19 digits: fifteen whole digits at most.
        SetRange(-999999999999999.9999, 999999999999999.9999);
        break;
    }
}

NumberLimits NumberEdit::limits() const
{
    NumberLimits l;
    l.whole = m_whole;
    l.integer = m_integer;
    l.frac = m_integer ? 0 : m_frac;
    // Without negatives the lower bound rises to zero at least: an Int16 edit then takes 0 to
    // 32767. A positive m_min stays.
    l.minimum = m_negative ? m_min : std::max(m_min, 0.0);
    l.maximum = m_max;
    return l;
}

QString NumberEdit::fieldName() const
{
    return FieldName(this, m_fieldName);
}

QString NumberEdit::undecorate(const QString& text) const
{
    return text.trimmed();
}

QString NumberEdit::formatValue(double value) const
{
    // NaN and infinity show as an empty text, yet GetValue still returns them while that text is
    // untouched.
    if (!std::isfinite(value))
        return QString();
    // The decimals the value needs to be shown as itself (up to 15 significant digits).
    int decimals = 0;
    if (value != 0.0) {
        // For 1234.5 the magnitude is 3, so it is written with 11 decimals and trimmed to one. The
        // cut at 15 digits also hides binary noise: 0.30000000000000004 shows one decimal.
        const int magnitude = int(std::floor(std::log10(std::fabs(value))));
        const QString s = QString::number(value, 'f', std::clamp(14 - magnitude, 0, 15));
        const qsizetype point = s.indexOf(u'.');
        qsizetype end = s.size();
        while (point >= 0 && end > point + 1 && s[end - 1] == u'0')
            --end;
        decimals = point < 0 ? 0 : int(end - point - 1);
    }
    return decorate(fw::formatNumber(value, std::max(decimals, minimumDecimals())));
}

void NumberEdit::SetWidestValue(double value)
{
    m_widest = formatValue(value);
    updateGeometry();
}

int NumberEdit::widestWidth() const
{
    if (m_widest.isEmpty())
        return 0;
    // As the line edit measures itself: the text, its margins and the frame around them.
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QMargins margins = textMargins();
    const int text = fontMetrics().horizontalAdvance(m_widest) + 2 * kTextMargin + margins.left() + margins.right()
                     + 1; // the caret after the last digit
    return style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(text, fontMetrics().height()), this).width();
}

QSize NumberEdit::sizeHint() const
{
    QSize size = QLineEdit::sizeHint();
    size.setWidth(std::max(size.width(), widestWidth()));
    return size;
}

QSize NumberEdit::minimumSizeHint() const
{
    QSize size = QLineEdit::minimumSizeHint();
    size.setWidth(std::max(size.width(), widestWidth()));
    return size;
}

void NumberEdit::SetValue(double value)
{
    // The fields are set before setText because textChanged fires inside it: a slot that calls
    // GetValue then finds the new exact value. The value is not checked against the limits, and
    // valueEdited is not emitted.
    m_value = value;
    m_shown = formatValue(value);
    m_accepted = m_shown;
    setText(m_shown);
    setModified(false);
    shownByEdit();
}

bool NumberEdit::IsValueEdited() const
{
    // Compared with m_shown, not m_accepted, so a committed entry still counts as edited until
    // SetValue or KeepValueShown.
    return text() != m_shown;
}

void NumberEdit::KeepValueShown()
{
    if (text() != m_accepted)
        return; // still being typed: judged when the typing ends
    // GetValue has to run before m_shown changes; once m_shown equals the text, it would just
    // return the old m_value.
    m_value = GetValue();
    m_shown = text();
    m_accepted = m_shown;
    shownByEdit();
}

// Falls back at most once: an unreadable text leads to m_accepted, and if that cannot be read
// either, m_value is the answer.
double NumberEdit::valueOfText(const QString& text) const
{
    if (text == m_shown)
        return m_value;
    const NumberReading r = read(text);
    if (r.verdict == NumberReading::Empty)
        return 0.0;
    if (r.verdict != NumberReading::Number)
        return text == m_accepted ? m_value : valueOfText(m_accepted);
    return entryDecimals() >= 0 ? fw::roundDecimals(r.value, entryDecimals()) : r.value;
}

double NumberEdit::GetValue() const
{
    return valueOfText(text());
}

bool NumberEdit::Commit()
{
    // A refusal not yet read: what the edit shows again is not what the user typed.
    if (RefusalPending(this))
        return false;
    const QString typed = text();
    // Nothing new was typed, so valueEdited is not emitted again.
    if (typed == m_accepted)
        return true;
    // The user came back to the text SetValue showed after another value was accepted. This
    // reports the exact m_value, not a number read from its rounded text.
    if (typed == m_shown) {
        m_accepted = typed;
        shownByEdit();
        emit valueEdited(m_value);
        return true;
    }
    const QLocale loc = fw::displayLocale();
    const NumberLimits lim = limits();
    const NumberReading r = read(typed);
    if (r.verdict != NumberReading::Number && r.verdict != NumberReading::Empty) {
        // The copy in typed still holds the refused text for the message after setText has
        // replaced it in the edit.
        setText(m_accepted);
        shownByEdit();
        TellRefusal(NumberRefusalText(r, typed.trimmed(), fieldName(), lim, loc), this);
        return false;
    }
    QString shown;
    if (r.verdict == NumberReading::Empty) {
        shown = decorate(fw::formatNumber(0.0, minimumDecimals()));
    } else {
        // The typed decimals stay as typed, down to the edit's rounding; only the grouping and
        // the symbol are added.
        const qsizetype point = r.plain.indexOf(u'.');
        // "1234.50" gives two decimals and so "1.234,50"; an entryDecimals of 1 would cut that to
        // one.
        int decimals = point < 0 ? 0 : int(r.plain.size() - point - 1);
        if (entryDecimals() >= 0)
            decimals = std::min(decimals, entryDecimals());
        shown = decorate(fw::formatNumberText(r.plain, std::max(decimals, minimumDecimals()), loc));
    }
    if (shown != typed) {
        // The caret is kept by its distance from the end, since group marks are added to its left.
        // In "1234" with the caret after the 2 that distance is 2, which puts it after the 2 in
        // "1.234" as well.
        const int fromEnd = int(typed.size()) - cursorPosition();
        setText(shown);
        setCursorPosition(std::max(0, int(shown.size()) - fromEnd));
    }
    // Set before the signal, so a slot that calls Commit again returns at once. The emitted value
    // is read back from the text now shown, with any rounding applied.
    m_accepted = shown;
    shownByEdit();
    emit valueEdited(GetValue());
    return true;
}

void NumberEdit::keyPressEvent(QKeyEvent* event)
{
    // The keypad's decimal key types the decimal comma, whatever its label.
    if ((event->modifiers() & Qt::KeypadModifier) && (event->key() == Qt::Key_Period || event->key() == Qt::Key_Comma)) {
        // QLineEdit inserts the event's text, so it is the locale's decimal point given here that
        // counts.
        QKeyEvent comma(event->type(), Qt::Key_Comma, event->modifiers(), fw::displayLocale().decimalPoint());
        QLineEdit::keyPressEvent(&comma);
        return;
    }
    // An accepted number goes on to QLineEdit, so returnPressed comes after the value is
    // committed.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !Commit()) {
        event->accept(); // a refused number does not reach the dialog's default button
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void NumberEdit::focusOutEvent(QFocusEvent* event)
{
    // The context menu (to paste) taking the focus does not end the typing.
    if (FocusOutEndsTyping(this, event))
        Commit();
    // Called after Commit, so editingFinished finds the text already accepted or restored.
    QLineEdit::focusOutEvent(event);
}

} // namespace kit
