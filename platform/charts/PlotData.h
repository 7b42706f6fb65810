#pragma once
// What a chart holds, as one plain value: its series in typed storage (one list per field, no
// object per point), its titles and its axes. The screen, printing and pictures all draw from
// such a value; copying it is cheap because the lists are shared until written.

#include "framework/Colors.h"

#include <QColor>
#include <QList>
#include <QPointF>
#include <QString>

namespace charts {

// Series kinds, by the numbers callers pass to AddSeries.
enum class SeriesKind { Line = 0, Bar = 1, Point = 4, FastLine = 6, Point3D = 19, FrequencyColumn = 29 };
bool isSeriesKind(int kind);

// A series' name, "Series<index>", as the legend shows it and a data source names it; and
// the index a name gives (-1 for none).
QString seriesName(int index);
int seriesIndex(const QString& name);

// Function kinds of Series_SetFunction: a least-squares line through the points of a source
// series, or points sampled from the owner's callback.
enum class FunctionKind { None = 0, Trend = 13, Sampled = 26 };

// A point given this colour takes an automatic one: the next colour of the sequence when its
// series colours each point, else the series colour.
inline constexpr fw::ColorRef kAutoColor = 0x20000000;

// The automatic colours, in order: series i takes colour i, and under per-point colouring
// point i takes colour i (both modulo the count).
QColor automaticColor(int index);

// Point symbols, by the numbers callers pass.
enum class PointerStyle { Square = 0, Circle = 1, Triangle = 2, DownTriangle = 3, Cross = 4, DiagonalCross = 5, Star = 6, Diamond = 7, SmallDot = 8 };

struct Pointer {
    int style = int(PointerStyle::Circle);
    int halfWidth = 3;  // pixels from the centre to the edge of the fill
    int halfHeight = 3;
    bool visible = true;
    bool shadeOutline = true;  // outlined in a darker shade of the point's own colour
    fw::ColorRef outline = 0;  // else in this colour
    int outlineWidth = 1;
};

// What a point label shows.
enum class MarkStyle { Value = 0, Label = 1, LabelOrValue = 2 };

struct Marks {
    bool visible = false;
    int style = int(MarkStyle::LabelOrValue);
    bool transparent = true; // text alone; else on a small framed box
    int offset = 0;          // extra pixels between the point and its label
    int pointSize = 8;
    int angle = 0; // degrees, counter-clockwise
};

struct Series {
    SeriesKind kind = SeriesKind::Point;
    QList<QPointF> points;
    QList<double> z; // 3-D series only, one per point
    QList<fw::ColorRef> colors;
    // Labels packed into one text: label i runs from labelEnds[i-1] (0 for the first) to labelEnds[i].
    QString labelText;
    QList<qsizetype> labelEnds;

    QColor color;
    bool colorEachPoint = false;
    int lineWidth = 2;
    Pointer pointer;
    Marks marks;

    FunctionKind function = FunctionKind::None;
    int period = 0; // sampled: number of points, from start by step
    double start = 0;
    double step = 0;
    int source = -1; // trend: the series whose points it follows

    int count() const { return int(points.size()); }
    QString label(int i) const;
    // The colour the point is drawn in (automatic colours resolved).
    QColor pointColor(int i) const;
    void append(double x, double y, double z, const QString& label, fw::ColorRef color);
    void clear();

    bool isLine() const { return kind == SeriesKind::Line || kind == SeriesKind::FastLine; }
    bool isColumn() const { return kind == SeriesKind::Bar || kind == SeriesKind::FrequencyColumn; }
    bool isThreeD() const { return kind == SeriesKind::Point3D; }
    // Width of a bar or column in x units: frequency columns touch, bars keep a gap.
    double columnWidth() const;
};

struct Axis {
    QString title;
    bool visible = true;
    bool automatic = true;
    double min = 0; // the scale set by the caller, used while not automatic
    double max = 1;
};

struct ChartState {
    QList<Series> series;
    QString title;
    bool titleBold = true;
    int titlePointSize = 10;
    bool titleVisible = true;
    Axis bottom;
    Axis left;
    Axis depth;
    int axisStyle = 1; // 0 plain, 1 grid lines, 2 grid lines and the plot framed
    int aspectPercent = 75; // 3-D: share of the plot the front face keeps
    int aspectAngle = 30;   // 3-D: degrees the depth axis rises
    bool legendVisible = false;

    bool isThreeD() const;
};

} // namespace charts
