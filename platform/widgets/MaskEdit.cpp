#include "widgets/MaskEdit.h"

#include <QMouseEvent>

namespace kit {

namespace {

// The mask's places and the input-mask character Qt uses for each (digits are optional there,
// so a partly typed code is kept as typed).
QChar qtPlace(QChar c)
{
    switch (c.unicode()) {
    case u'0':
    case u'9':
        return u'0';
    case u'L':
        return u'a';
    case u'A':
        return u'n';
    case u'&':
        return u'x';
    default:
        return QChar();
    }
}

bool fits(QChar place, QChar c)
{
    switch (place.unicode()) {
    case u'0':
    case u'9':
        return c.isDigit();
    case u'L':
        return c.isLetter();
    case u'A':
        return c.isLetterOrNumber();
    default:
        return c.isPrint();
    }
}

} // namespace

MaskEdit::MaskEdit(QWidget* parent) : QLineEdit(parent) {}

bool MaskEdit::isInputPlace(int index) const
{
    return index >= 0 && index < m_mask.size() && !qtPlace(m_mask[index]).isNull();
}

void MaskEdit::SetEditMask(const QString& mask, const QString& prompt, const QString& defaultText)
{
    m_mask = mask;
    m_prompt = u'_';
    for (int i = 0; i < mask.size(); ++i) {
        if (isInputPlace(i) && i < prompt.size()) {
            m_prompt = prompt[i];
            break;
        }
    }
    static const QString meta = QStringLiteral("AaNnXx90Dd#HhBb<>!\\{}[];");
    QString qt;
    for (QChar c : mask) {
        const QChar place = qtPlace(c);
        if (!place.isNull()) {
            qt += place;
        } else {
            if (meta.contains(c))
                qt += u'\\';
            qt += c;
        }
    }
    setInputMask(qt + u';' + m_prompt);
    SetMaskedText(defaultText);
}

void MaskEdit::SetMaskedText(const QString& value)
{
    // The characters that go into the places, in order; literals and prompts of the value are
    // left out, and the first character that fits no place ends the filling.
    QString input;
    int place = 0;
    auto nextPlace = [this](int from) {
        while (from < m_mask.size() && !isInputPlace(from))
            ++from;
        return from;
    };
    place = nextPlace(0);
    for (QChar c : value) {
        if (place >= m_mask.size())
            break;
        if (fits(m_mask[place], c)) {
            input += c;
            place = nextPlace(place + 1);
        } else if (c != m_prompt && !m_mask.contains(c)) {
            break;
        }
    }
    setText(input);
    m_value = value;
    m_shown = text();
    setModified(false);
}

QString MaskEdit::GetMaskedText() const
{
    if (!IsValueEdited())
        return m_value;
    const QString shown = displayText();
    QString input;
    for (int i = 0; i < shown.size(); ++i)
        if (isInputPlace(i) && shown[i] != m_prompt)
            input += shown[i];
    return input;
}

QString MaskEdit::GetDisplayText() const
{
    return displayText();
}

bool MaskEdit::IsComplete() const
{
    const QString shown = displayText();
    for (int i = 0; i < m_mask.size(); ++i)
        if (isInputPlace(i) && (i >= shown.size() || shown[i] == m_prompt))
            return false;
    return true;
}

void MaskEdit::moveToFirstEmptyPlace()
{
    const QString shown = displayText();
    for (int i = 0; i < m_mask.size(); ++i) {
        if (isInputPlace(i) && (i >= shown.size() || shown[i] == m_prompt)) {
            if (cursorPosition() > i)
                setCursorPosition(i);
            return;
        }
    }
}

void MaskEdit::mousePressEvent(QMouseEvent* event)
{
    QLineEdit::mousePressEvent(event);
    // A click past what is typed starts typing at the first empty place, not in the middle.
    if (event->button() == Qt::LeftButton && !hasSelectedText())
        moveToFirstEmptyPlace();
}

void MaskEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    if (!hasSelectedText())
        moveToFirstEmptyPlace();
}

} // namespace kit
