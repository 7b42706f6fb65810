#include "widgets/NumberEdit.h"

#include "framework/Locale.h"
#include "framework/Numbers.h"

#include <QKeyEvent>
#include <QValidator>

#include <algorithm>
#include <cmath>
#include <limits>

namespace kit {

namespace {

// A number as typed, split into its parts; separators of thousands are dropped.
struct Typed {
    bool negative = false;
    bool hasPoint = false;
    QString whole;
    QString fraction;
    bool groupingInPlace = true;
};

// nullopt: characters that no number has.
std::optional<Typed> splitTyped(const QString& text, const QLocale& locale)
{
    Typed t;
    QString s = text.trimmed();
    if (s.startsWith(u'-') || s.startsWith(locale.negativeSign())) {
        t.negative = true;
        s = s.mid(1);
    } else if (s.startsWith(u'+')) {
        s = s.mid(1);
    }
    const QString dec = locale.decimalPoint();
    const QString grp = locale.groupSeparator();
    const int point = s.indexOf(dec);
    QString whole = point >= 0 ? s.left(point) : s;
    t.fraction = point >= 0 ? s.mid(point + dec.size()) : QString();
    t.hasPoint = point >= 0;
    for (QChar c : t.fraction)
        if (!c.isDigit())
            return std::nullopt;
    if (!grp.isEmpty() && whole.contains(grp)) {
        const QStringList parts = whole.split(grp);
        t.groupingInPlace = !parts.front().isEmpty() && parts.front().size() <= 3;
        for (qsizetype i = 1; i < parts.size(); ++i)
            t.groupingInPlace = t.groupingInPlace && parts[i].size() == 3;
        whole = parts.join(QString());
    }
    for (QChar c : whole)
        if (!c.isDigit())
            return std::nullopt;
    t.whole = whole;
    return t;
}

double valueOf(const Typed& t)
{
    QString plain = (t.negative ? QStringLiteral("-") : QString()) + (t.whole.isEmpty() ? QStringLiteral("0") : t.whole);
    if (!t.fraction.isEmpty())
        plain += u'.' + t.fraction;
    bool ok = false;
    const double v = plain.toDouble(&ok);
    return ok ? v : 0.0;
}

int significantWholeDigits(const QString& whole)
{
    int i = 0;
    while (i < whole.size() - 1 && whole[i] == u'0')
        ++i;
    return whole.isEmpty() ? 0 : int(whole.size() - i);
}

// The decimals a value needs to be shown as itself (up to 15 significant digits).
int neededDecimals(double value)
{
    if (value == 0.0 || !std::isfinite(value))
        return 0;
    const int magnitude = int(std::floor(std::log10(std::fabs(value))));
    const int decimals = std::clamp(14 - magnitude, 0, 15);
    QString s = QString::number(value, 'f', decimals);
    const int point = s.indexOf(u'.');
    if (point < 0)
        return 0;
    int end = s.size();
    while (end > point + 1 && s[end - 1] == u'0')
        --end;
    return end - point - 1;
}

} // namespace

class NumberValidator : public QValidator {
public:
    explicit NumberValidator(NumberEdit* edit) : QValidator(edit), m_edit(edit) {}

    State validate(QString& input, int&) const override
    {
        const QLocale loc = fw::displayLocale();
        // What SetValue showed stays acceptable, however fine or wide.
        if (input == m_edit->m_shown)
            return Acceptable;
        const QString s = m_edit->undecorate(input);
        if (s.isEmpty())
            return Acceptable;
        const auto t = splitTyped(s, loc);
        if (!t)
            return Invalid;
        if (t->negative && !(m_edit->m_negative && m_edit->m_min < 0))
            return Invalid;
        if (t->hasPoint && m_edit->allowedFrac() == 0)
            return Invalid;
        if (significantWholeDigits(t->whole) > m_edit->allowedWhole() || t->fraction.size() > m_edit->allowedFrac())
            return Invalid;
        if (t->whole.isEmpty() && t->fraction.isEmpty())
            return Intermediate; // "-" or "," alone
        const double v = valueOf(*t);
        // More digits only move a number away from zero: past the maximum, or below a
        // negative minimum, no further typing can bring it back.
        if (v > m_edit->m_max || (v < m_edit->m_min && v < 0))
            return Invalid;
        if (v < m_edit->m_min)
            return Intermediate;
        return t->groupingInPlace ? Acceptable : Intermediate;
    }

    void fixup(QString& input) const override
    {
        // Separators of thousands typed out of place are dropped: the digits are what counts.
        const QLocale loc = fw::displayLocale();
        const auto t = splitTyped(m_edit->undecorate(input), loc);
        if (!t || t->groupingInPlace)
            return;
        QString plain = (t->negative ? QStringLiteral("-") : QString()) + t->whole;
        if (t->hasPoint)
            plain += loc.decimalPoint() + t->fraction;
        input = plain;
    }

private:
    NumberEdit* m_edit;
};

NumberEdit::NumberEdit(int maxWholeDigits, int maxFracDigits, bool allowNegative, QWidget* parent)
    : QLineEdit(parent),
      m_whole(std::max(1, maxWholeDigits)),
      m_frac(std::max(0, maxFracDigits)),
      m_negative(allowNegative),
      m_min(-std::numeric_limits<double>::max()),
      m_max(std::numeric_limits<double>::max()),
      m_validator(new NumberValidator(this))
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setValidator(m_validator);
    connect(this, &QLineEdit::editingFinished, this, &NumberEdit::tidyTypedText);
    // Every accepted change: the next keystroke is judged against this text.
    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) { m_before = text; });
    SetValue(0.0);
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
    m_min = std::min(minimum, maximum);
    m_max = std::max(minimum, maximum);
}

void NumberEdit::SetColumnType(ColumnType type)
{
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

int NumberEdit::allowedWhole() const
{
    const QLocale loc = fw::displayLocale();
    const auto shown = splitTyped(undecorate(m_shown), loc);
    const auto before = splitTyped(undecorate(m_before), loc);
    const int extra = shown && before ? std::min(significantWholeDigits(shown->whole), significantWholeDigits(before->whole)) : 0;
    return std::max(m_whole, extra);
}

int NumberEdit::allowedFrac() const
{
    const int limit = m_integer ? 0 : m_frac;
    const QLocale loc = fw::displayLocale();
    const auto shown = splitTyped(undecorate(m_shown), loc);
    const auto before = splitTyped(undecorate(m_before), loc);
    const int extra = shown && before ? int(std::min(shown->fraction.size(), before->fraction.size())) : 0;
    return std::max(limit, extra);
}

QString NumberEdit::undecorate(const QString& text) const
{
    return text.trimmed();
}

QString NumberEdit::formatValue(double value) const
{
    if (!std::isfinite(value))
        return QString();
    return decorate(fw::formatNumber(value, std::max(neededDecimals(value), minimumDecimals())));
}

void NumberEdit::SetValue(double value)
{
    m_value = value;
    m_shown = formatValue(value);
    setText(m_shown);
    setModified(false);
}

bool NumberEdit::IsValueEdited() const
{
    return text() != m_shown;
}

double NumberEdit::GetValue() const
{
    if (!IsValueEdited())
        return m_value;
    const QLocale loc = fw::displayLocale();
    const QString s = undecorate(text());
    double typed = 0.0;
    if (const auto v = fw::parseNumber(s, loc))
        typed = *v;
    else if (const auto t = splitTyped(s, loc))
        typed = valueOf(*t);
    return entryDecimals() >= 0 ? fw::roundDecimals(typed, entryDecimals()) : typed;
}

void NumberEdit::tidyTypedText()
{
    if (!IsValueEdited())
        return;
    const QLocale loc = fw::displayLocale();
    const auto t = splitTyped(undecorate(text()), loc);
    QString shown;
    if (!t || (t->whole.isEmpty() && t->fraction.isEmpty())) {
        shown = decorate(fw::formatNumber(0.0, minimumDecimals()));
    } else {
        // The typed decimals stay as typed, down to the edit's rounding; only the grouping and
        // the symbol are added.
        QString plain = (t->negative ? QStringLiteral("-") : QString()) + (t->whole.isEmpty() ? QStringLiteral("0") : t->whole);
        if (!t->fraction.isEmpty())
            plain += u'.' + t->fraction;
        int decimals = int(t->fraction.size());
        if (entryDecimals() >= 0)
            decimals = std::min(decimals, entryDecimals());
        shown = decorate(fw::formatNumberText(plain, std::max(decimals, minimumDecimals()), loc));
    }
    if (shown != text()) {
        const int fromEnd = text().size() - cursorPosition();
        setText(shown);
        setCursorPosition(std::max(0, int(shown.size()) - fromEnd));
    }
    emit valueEdited(GetValue());
}

void NumberEdit::keyPressEvent(QKeyEvent* event)
{
    // The keypad's decimal key types the decimal comma, whatever its label.
    if ((event->modifiers() & Qt::KeypadModifier) && (event->key() == Qt::Key_Period || event->key() == Qt::Key_Comma)) {
        QKeyEvent comma(event->type(), Qt::Key_Comma, event->modifiers(), fw::displayLocale().decimalPoint());
        QLineEdit::keyPressEvent(&comma);
        return;
    }
    QLineEdit::keyPressEvent(event);
}

} // namespace kit
