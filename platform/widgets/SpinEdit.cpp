#include "widgets/SpinEdit.h"

#include "widgets/EntryEnd.h"
#include "widgets/NumberEdit.h"

#include "framework/Locale.h"
#include "framework/Numbers.h"

#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>

namespace kit {
namespace {

// What a spin box takes: whole numbers of its range.
NumberLimits spinLimits(const QSpinBox& box)
{
    NumberLimits l;
    l.whole = 10;
    l.frac = 0;
    l.integer = true;
    l.minimum = box.minimum();
    l.maximum = box.maximum();
    return l;
}

} // namespace

SpinEdit::SpinEdit(QWidget* parent) : QSpinBox(parent)
{
    setLocale(fw::displayLocale());
    // The value follows the typing only once it is judged whole.
    setKeyboardTracking(false);
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
}

QString SpinEdit::fieldName() const
{
    return FieldName(this, m_fieldName);
}

QValidator::State SpinEdit::validate(QString& input, int&) const
{
    // Anything may stand while the user types; only a whole number of the range is a value.
    const NumberReading r = ReadTypedNumber(input.trimmed(), locale(), spinLimits(*this));
    return r.verdict == NumberReading::Number ? QValidator::Acceptable : QValidator::Intermediate;
}

void SpinEdit::fixup(QString&) const
{
    // Nothing is guessed from a text the box does not take: Commit refuses it.
}

bool SpinEdit::Commit()
{
    // A refusal not yet read: what the box shows again is not what the user typed.
    if (RefusalPending(this))
        return false;
    const QString typed = lineEdit()->text();
    if (typed == textFromValue(value()))
        return true;
    const NumberLimits limits = spinLimits(*this);
    const NumberReading r = ReadTypedNumber(typed.trimmed(), locale(), limits);
    if (r.verdict == NumberReading::Number) {
        setValue(int(r.value));
        return true;
    }
    const QString range = QStringLiteral("de %1 a %2").arg(fw::formatNumber(minimum(), 0, locale()),
                                                              fw::formatNumber(maximum(), 0, locale()));
    QString why;
    if (r.verdict == NumberReading::OutOfRange)
        why = NumberRefusalText(r, typed.trimmed(), fieldName(), limits, locale());
    else if (r.verdict == NumberReading::Empty)
        why = QStringLiteral("\"%1\" ficou vazio; aceita números inteiros %2. O valor anterior foi mantido.")
                  .arg(fieldName(), range);
    else
        why = QStringLiteral("\"%1\" não é um número inteiro, e \"%2\" aceita apenas números inteiros %3. "
                             "O valor anterior foi mantido.")
                  .arg(typed.trimmed(), fieldName(), range);
    setValue(value()); // shows the previous value again
    selectAll();
    TellRefusal(why, this);
    return false;
}

void SpinEdit::SetStepRange(int minimum, int maximum)
{
    m_stepRange = std::pair(std::min(minimum, maximum), std::max(minimum, maximum));
}

void SpinEdit::stepBy(int steps)
{
    if (!m_stepRange) {
        QSpinBox::stepBy(steps);
        return;
    }
    const auto [lo, hi] = *m_stepRange;
    const int from = std::clamp(value(), lo, hi);
    // A typed value beyond the arrows' range steps back into it from its nearer end.
    const int to = value() < lo || value() > hi ? from : std::clamp(from + steps * singleStep(), lo, hi);
    setValue(to);
    selectAll();
}

QAbstractSpinBox::StepEnabled SpinEdit::stepEnabled() const
{
    if (!m_stepRange)
        return QSpinBox::stepEnabled();
    const auto [lo, hi] = *m_stepRange;
    StepEnabled e = StepNone;
    if (value() > lo)
        e |= StepDownEnabled;
    if (value() < hi)
        e |= StepUpEnabled;
    return e;
}

void SpinEdit::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !Commit()) {
        event->accept(); // a refused number does not reach the dialog's default button
        return;
    }
    QSpinBox::keyPressEvent(event);
}

void SpinEdit::focusOutEvent(QFocusEvent* event)
{
    if (FocusOutEndsTyping(this, event))
        Commit();
    QSpinBox::focusOutEvent(event);
}

} // namespace kit
