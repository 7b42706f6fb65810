/*
 * Works out the ranges a chart is drawn over, the round tick values within a range, and the text
 * for ticks and values. chartRanges collects the data's extent, widens it, lets fixed axis limits
 * replace it and finally rejects what cannot be drawn, so its results have a finite, positive
 * span. niceTicks returns the decimals its step needs, to be passed on to tickText.
 */
#include "PlotScale.h"

#include "framework/Numbers.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace charts {
namespace {

// Starts inside out, so the first value sets both ends and any() is false until then.
struct Extent {
    double min = std::numeric_limits<double>::infinity();
    double max = -std::numeric_limits<double>::infinity();
    bool any() const { return min <= max; }
    void add(double v)
    {
        if (!std::isfinite(v))
            return;
        min = std::min(min, v);
        max = std::max(max, v);
    }
};

// Gives a single value some room: 50 becomes 45 to 55, and 0 becomes -1 to 1.
Range widened(double value)
{
    const double d = value == 0 ? 1.0 : std::abs(value) * 0.1;
    return {value - d, value + d};
}

// Data extent plus a 5% margin so no point sits on the frame; a zero baseline of bars stays
// on the edge.
Range fit(const Extent& e, bool zeroBaseline)
{
    if (!e.any())
        return {0, 1};
    if (e.min == e.max)
        return widened(e.min);
    const double pad = (e.max - e.min) * 0.05;
    Range r{e.min - pad, e.max + pad};
    // Values 0 to 100 become -5 to 105, or 0 to 105 with bars. The exact comparison works because
    // chartRanges adds a literal 0 for columns.
    if (zeroBaseline && e.min == 0)
        r.min = 0;
    if (zeroBaseline && e.max == 0)
        r.max = 0;
    return r;
}

// A scale too wide for doubles cannot be drawn.
Range drawable(const Range& r)
{
    return std::isfinite(r.span()) && r.span() > 0 ? r : Range{0, 1};
}

Range axisRange(const Axis& axis, const Range& automatic)
{
    if (axis.automatic || !std::isfinite(axis.min) || !std::isfinite(axis.max))
        return automatic;
    // Limits given in reverse are swapped, so an axis never runs backwards.
    const double lo = std::min(axis.min, axis.max);
    const double hi = std::max(axis.min, axis.max);
    if (lo == hi)
        return widened(lo);
    return {lo, hi};
}

} // namespace

Range outwardRange(double lo, double hi, double share)
{
    return {lo - share * std::abs(lo), hi + share * std::abs(hi)};
}

Ranges chartRanges(const ChartState& state)
{
    const bool threeD = state.isThreeD();
    Extent x, y, z;
    bool columns = false;
    for (const Series& s : state.series) {
        if (s.isThreeD() != threeD)
            continue;
        // Half a column on each side keeps the outermost bars whole.
        const double half = s.isColumn() ? s.columnWidth() / 2 : 0;
        for (int i = 0; i < s.count(); ++i) {
            const QPointF& p = s.points[i];
            if (!std::isfinite(p.x()) || !std::isfinite(p.y()))
                continue;
            x.add(p.x() - half);
            x.add(p.x() + half);
            y.add(p.y());
            if (threeD)
                z.add(s.z.value(i));
        }
        if (s.isColumn() && s.count() > 0) {
            columns = true;
            y.add(0);
        }
    }
    Ranges r;
    r.x = drawable(axisRange(state.bottom, fit(x, false)));
    r.y = drawable(axisRange(state.left, fit(y, columns)));
    r.z = drawable(fit(z, false));
    return r;
}

Ticks niceTicks(const Range& range, int maxCount, bool whole)
{
    Ticks ticks;
    const double span = range.max - range.min;
    if (!(span > 0) || !std::isfinite(span))
        return ticks;
    // For 0 to 100 and 8 steps, raw is 12.5 and magnitude 10; 10 is too small, so the step is 20.
    const double raw = span / std::max(maxCount, 1);
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    double step = 10 * magnitude;
    for (double m : {1.0, 2.0, 5.0}) {
        if (m * magnitude >= raw * (1 - 1e-9)) {
            step = m * magnitude;
            break;
        }
    }
    if (whole)
        step = std::max(step, 1.0);
    // The tolerance keeps a first tick that rounding has put a hair above a whole multiple.
    const double first = std::ceil(range.min / step - 1e-9) * step;
    for (int i = 0; i <= 1000; ++i) {
        // Multiplying instead of adding up keeps rounding errors from growing along the axis.
        double v = first + i * step;
        if (v > range.max + step * 1e-9)
            break;
        if (std::abs(v) < step * 1e-9)
            v = 0;
        ticks.values.append(v);
    }
    // A step of 0.05 has a logarithm of about -1.3, which gives 2 decimals.
    const int decimals = -int(std::floor(std::log10(step) + 1e-9));
    ticks.decimals = std::clamp(decimals, 0, 300);
    return ticks;
}

QString tickText(double value, int decimals)
{
    // A label stays short: a step finer than a millionth labels its ticks in exponent notation
    // with the digits that tell them apart, never as a row of zeros the axis cuts.
    constexpr int kMostDecimals = 6;
    if (decimals <= kMostDecimals || !std::isfinite(value))
        return fw::formatNumber(value, decimals);
    if (value == 0)
        return QStringLiteral("0");
    const int magnitude = int(std::floor(std::log10(std::abs(value))));
    // Counts digits from the value's first down to the step's last: 0.00000123 with 8 decimals
    // gives -6 + 8 + 1 = 3.
    return fw::formatExponent(value, std::max(1, magnitude + decimals + 1));
}

QString valueText(double value)
{
    if (!std::isfinite(value) || value == 0)
        return fw::formatNumber(value, 0);
    const int magnitude = int(std::floor(std::log10(std::abs(value))));
    // Keeps about three significant digits: 0.01234 gets 4 decimals, 1234.5 none.
    QString text = fw::formatNumber(value, std::clamp(2 - magnitude, 0, 6));
    const QString point = fw::displayLocale().decimalPoint();
    // Zeros are trimmed only after a decimal point, or 100 would turn into 1.
    if (text.contains(point)) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(point))
            text.chop(point.size());
    }
    return text;
}

} // namespace charts
