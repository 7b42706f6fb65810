#pragma once
// Axis scales: the range an axis shows (the caller's, or one that fits the data) and the tick
// values along it, labelled through the program's one number formatting.

#include "PlotData.h"

#include <QList>
#include <QString>

namespace charts {

struct Range {
    double min = 0;
    double max = 1;
    double span() const { return max - min; }
    bool operator==(const Range&) const = default;
};

struct Ranges {
    Range x; // bottom axis
    Range y; // left axis
    Range z; // depth axis (3-D charts)
};

// The data's range [lo, hi] with a margin of `share` of each end's magnitude added outward: for
// positive data the scale from (1 - share) lo to (1 + share) hi, and for data below zero one that
// still holds both ends (a scale of 0.98 lo to 1.02 hi would cut them off).
Range outwardRange(double lo, double hi, double share);

// The ranges the chart shows: an axis the caller set keeps its scale; an automatic one fits the
// finite data with a small margin (bars and columns keep their zero baseline). A 3-D chart fits
// its 3-D series only; a 2-D chart its other series.
Ranges chartRanges(const ChartState& state);

struct Ticks {
    QList<double> values;
    int decimals = 0;
};

// Round tick values inside [min, max], at most about maxCount of them (1, 2 or 5 times a power
// of ten apart, and whole numbers apart when whole is set), with the decimals their step needs.
Ticks niceTicks(const Range& range, int maxCount, bool whole = false);

// A tick label: the value with the ticks' decimals, pt_BR grouped ("1.234,5"); past six decimals
// in exponent notation ("2,5E-11"), 0 as "0".
QString tickText(double value, int decimals);

// A value shown as a point label: three significant digits (all the whole ones), trailing
// zeros dropped.
QString valueText(double value);

} // namespace charts
