/*
 * Stores a series' points in parallel lists and derives labels, point colours and column widths
 * from them. Appending and clearing treat the lists together, so one index means the same point in
 * each. Free functions check kind numbers, convert series names to indexes and back, and supply
 * the automatic colours.
 */
#include "PlotData.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <vector>

namespace charts {

bool isSeriesKind(int kind)
{
    // A number outside the enum, such as 2, matches no case and ends in false.
    switch (SeriesKind(kind)) {
    case SeriesKind::Line:
    case SeriesKind::Bar:
    case SeriesKind::Point:
    case SeriesKind::FastLine:
    case SeriesKind::Point3D:
    case SeriesKind::FrequencyColumn:
        return true;
    }
    return false;
}

QString seriesName(int index)
{
    return QStringLiteral("Series%1").arg(index);
}

int seriesIndex(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral("^\\s*series\\s*(\\d+)\\s*$"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = pattern.match(name);
    bool ok = false;
    // The pattern takes no sign, and a number too large for int clears ok: both give -1, while "
    // series 3 " gives 3.
    const int index = m.hasMatch() ? m.captured(1).toInt(&ok) : -1;
    return ok ? index : -1;
}

QColor automaticColor(int index)
{
    // Distinct on a light and on a dark background, and told apart by most colour-blind users
    // through their lightness as well as their hue.
    static const QColor colors[] = {
        QColor(0x2E, 0x6F, 0xD8), // blue
        QColor(0xE4, 0x57, 0x2E), // vermilion
        QColor(0x2A, 0xA1, 0x5A), // green
        QColor(0xF2, 0xA9, 0x00), // amber
        QColor(0x8E, 0x44, 0xAD), // purple
        QColor(0x17, 0xA2, 0xB8), // teal
        QColor(0xD8, 0x1B, 0x60), // magenta
        QColor(0x79, 0x55, 0x48), // brown
        QColor(0x9A, 0xB8, 0x1E), // olive green
        QColor(0x5C, 0x6B, 0xC0), // indigo
        QColor(0xFF, 0x8A, 0x65), // coral
        QColor(0x60, 0x7D, 0x8B), // slate
    };
    constexpr int count = int(sizeof(colors) / sizeof(colors[0]));
    // The second modulo keeps negative indexes in range: -1 gives 11, and 12 gives 0.
    return colors[((index % count) + count) % count];
}

QString Series::label(int i) const
{
    if (i < 0 || i >= labelEnds.size())
        return QString();
    // Ends 3, 3, 7 make label 1 empty and label 2 the four characters from 3.
    const qsizetype begin = i == 0 ? 0 : labelEnds[i - 1];
    return labelText.mid(begin, labelEnds[i] - begin);
}

QColor Series::pointColor(int i) const
{
    const fw::ColorRef c = i >= 0 && i < colors.size() ? colors[i] : kAutoColor;
    if (c != kAutoColor)
        return fw::fromColorRef(c);
    return colorEachPoint ? automaticColor(i) : color;
}

void Series::append(double x, double y, double zValue, const QString& text, fw::ColorRef c)
{
    points.append(QPointF(x, y));
    // The kind must be set before the first point, or z falls out of step with points.
    if (isThreeD())
        z.append(zValue);
    colors.append(c);
    labelText += text;
    labelEnds.append(labelText.size());
}

void Series::clear()
{
    points.clear();
    z.clear();
    colors.clear();
    labelText.clear();
    labelEnds.clear();
}

double Series::columnWidth() const
{
    // Non-finite x values stay out, as NaN would break the ordering std::sort needs.
    std::vector<double> xs;
    xs.reserve(size_t(points.size()));
    for (const QPointF& p : points)
        if (std::isfinite(p.x()))
            xs.push_back(p.x());
    std::sort(xs.begin(), xs.end());
    double gap = 0;
    for (size_t i = 1; i < xs.size(); ++i) {
        // Repeated values count as no gap: 1, 2, 2, 4 yields 1, so a bar is 0.7 wide.
        const double d = xs[i] - xs[i - 1];
        if (d > 0 && (gap == 0 || d < gap))
            gap = d;
    }
    if (gap == 0)
        gap = 1;
    return kind == SeriesKind::FrequencyColumn ? gap : gap * 0.7;
}

bool ChartState::isThreeD() const
{
    // One 3-D series makes the whole chart 3-D; a chart without series is flat.
    return std::any_of(series.begin(), series.end(), [](const Series& s) { return s.isThreeD(); });
}

} // namespace charts
