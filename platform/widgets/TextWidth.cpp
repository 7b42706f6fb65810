/*
 * Finds the width of the widest of many texts: add replaces the digits of each text, looks the
 * result up in a hash, and measures only on a miss.
 */
#include "TextWidth.h"

#include <algorithm>

namespace kit {

QChar widestDigit(const QFontMetrics& metrics)
{
    QChar widest = u'0';
    for (char16_t d = u'1'; d <= u'9'; ++d)
        if (metrics.horizontalAdvance(QChar(d)) > metrics.horizontalAdvance(widest))
            widest = QChar(d);
    return widest;
}

QString digitClass(QString text, QChar digit)
{
    for (QChar& ch : text)
        if (ch >= u'0' && ch <= u'9')
            ch = digit;
    return text;
}

WidestText::WidestText(const QFontMetrics& metrics) : m_metrics(metrics), m_digit(widestDigit(metrics)) {}

void WidestText::add(const QString& text)
{
    const QString key = digitClass(text, m_digit);
    // If 8 is the widest digit, "12,50" and "97,31" both look up "88,88", so the second add costs
    // no measurement.
    auto it = m_classes.constFind(key);
    if (it == m_classes.constEnd())
        it = m_classes.insert(key, m_metrics.horizontalAdvance(key));
    m_width = std::max(m_width, *it);
}

} // namespace kit
