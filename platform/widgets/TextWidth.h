#pragma once
// Widths of many texts that differ mostly in their digits (row numbers, columns of figures),
// measured a few times instead of once each. A text is measured as its digit class: the text
// with every digit made the font's widest, which is never narrower than the text itself. Texts
// of one class ("1.234,56" and "9.870,01") share one measurement.

#include <QFontMetrics>
#include <QHash>
#include <QString>

namespace kit {

// The digit of the font that takes the most room.
QChar widestDigit(const QFontMetrics& metrics);
// The text with each of its digits made `digit`.
QString digitClass(QString text, QChar digit);

// The width of the widest text added, one measurement per digit class.
class WidestText {
public:
    explicit WidestText(const QFontMetrics& metrics);
    void add(const QString& text);
    int width() const { return m_width; }

private:
    QFontMetrics m_metrics;
    QChar m_digit;
    QHash<QString, int> m_classes;
    int m_width = 0;
};

} // namespace kit
