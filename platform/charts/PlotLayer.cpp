/*
 * Paints the data of a chart frame into its plot area, either flat or inside a 3-D box. A paint
 * builds one Projection from the frame's ranges, and the box, the series and the labels all place
 * their points through it. The order is fixed: box, then series, then labels, so later parts cover
 * earlier ones. Series whose dimension differs from the chart's are passed over. The projection
 * divides by the range spans without a check, so the ranges must not have zero width.
 */
#include "PlotLayer.h"

#include "PlotFrame.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPaintEngine>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <optional>
#include <vector>

namespace charts {
namespace {

// NaN stands for "no depth": map tests the depth with isfinite, so such a point stays on the front
// face.
constexpr double kNoDepth = std::numeric_limits<double>::quiet_NaN();
constexpr double kLabelPoints = 8;

// Data to pixels: x and y over the front face; in 3-D the depth shifts a point along the
// depth vector, from the front face (nearest depth) to the back one.
struct Projection {
    QRectF front;
    QPointF depth;
    Range x, y, z;
    bool threeD = false;

    // Pixel y grows downward, so y is measured up from the bottom edge. With x from 0 to 10 over a
    // face starting at pixel 100 and 200 wide, x = 5 lands on 200. Values outside the ranges are
    // extrapolated, not clamped; callers clip or drop them.
    QPointF map(double vx, double vy, double vz = kNoDepth) const
    {
        QPointF p(front.left() + (vx - x.min) / x.span() * front.width(), front.bottom() - (vy - y.min) / y.span() * front.height());
        if (threeD && std::isfinite(vz))
            p += depth * ((vz - z.min) / z.span());
        return p;
    }
};

// The tolerance of a billionth of the span keeps points that sit on an edge from being lost to
// rounding: for 0 to 100 it is 1e-7, so 100.00000005 still counts as inside.
bool inRange(double v, const Range& r)
{
    const double eps = r.span() * 1e-9;
    return v >= r.min - eps && v <= r.max + eps;
}

bool finitePoint(const QPointF& p)
{
    return std::isfinite(p.x()) && std::isfinite(p.y());
}

// Cuts the segment to the rectangle (Liang-Barsky); false when nothing of it is inside.
bool clipSegment(const QRectF& r, QPointF& a, QPointF& b)
{
    // Ends that are both inside stay exactly as they were, which lets drawLine recognise that a
    // segment starts where the last one stopped.
    if (r.contains(a) && r.contains(b))
        return true;
    const double dx = b.x() - a.x();
    const double dy = b.y() - a.y();
    // One entry for each of the left, right, top and bottom edges: the point at parameter t is on
    // the inner side of edge k while t * p[k] <= q[k].
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x() - r.left(), r.right() - a.x(), a.y() - r.top(), r.bottom() - a.y()};
    // The visible part runs from t0 to t1 and only ever shrinks. For a square from 0 to 10 and a
    // segment from (-5, 5) to (5, 5), the left edge gives t = -5 / -10 = 0.5, so t0 becomes 0.5,
    // t1 stays 1 and the result runs from (0, 5) to (5, 5).
    double t0 = 0;
    double t1 = 1;
    for (int k = 0; k < 4; ++k) {
        // Parallel to this edge: the segment is either wholly beyond it or not limited by it, and
        // dividing by zero is avoided.
        if (p[k] == 0) {
            if (q[k] < 0)
                return false;
            continue;
        }
        const double t = q[k] / p[k];
        // A negative p means the segment enters across this edge, a positive one that it leaves.
        // Entering after it has left, or the reverse, means it misses the rectangle.
        if (p[k] < 0) {
            if (t > t1)
                return false;
            t0 = std::max(t0, t);
        } else {
            if (t < t0)
                return false;
            t1 = std::min(t1, t);
        }
    }
    // Both results are measured from the old start, so it is copied before a is overwritten.
    const QPointF start = a;
    a = QPointF(start.x() + t0 * dx, start.y() + t0 * dy);
    b = QPointF(start.x() + t1 * dx, start.y() + t1 * dy);
    return true;
}

// When the depth list is shorter than the points, the remaining points get kNoDepth.
double depthOf(const Series& s, int i)
{
    return s.isThreeD() ? s.z.value(i, kNoDepth) : kNoDepth;
}

// Consecutive visible segments are collected in run and stroked together; whatever breaks the line
// (a gap in the data, a stretch outside the clip, a full run) flushes it and starts anew.
void drawLine(QPainter* p, const Series& s, const Projection& proj, const QRectF& clip)
{
    // Qt treats a pen of width 0 as a hairline of one device pixel whatever the scale, so the
    // width is at least 1.
    p->setPen(QPen(s.color, std::max(1, s.lineWidth), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p->setBrush(Qt::NoBrush);
    // Short polylines: stroking a long one that crosses itself costs far more than its pieces.
    constexpr int kRun = 256;
    QPolygonF run;
    run.reserve(std::min(s.count(), kRun + 1));
    auto flush = [&] {
        if (run.size() >= 2)
            p->drawPolyline(run);
        run.clear();
    };
    bool havePrevious = false;
    QPointF previous;
    for (int i = 0; i < s.count(); ++i) {
        const QPointF& d = s.points[i];
        const QPointF current = proj.map(d.x(), d.y(), depthOf(s, i));
        // A point that is not finite leaves a gap: with points 1, NaN, 3 nothing joins 1 to 3,
        // since the point after the gap only becomes the new previous.
        if (!finitePoint(d) || !finitePoint(current)) {
            flush();
            havePrevious = false;
            continue;
        }
        if (havePrevious) {
            QPointF a = previous;
            QPointF b = current;
            if (clipSegment(clip, a, b)) {
                // If clipping moved the start, the line has re-entered the area, and joining it to
                // the old run would draw a false stroke along the edge.
                if (run.isEmpty() || run.last() != a) {
                    flush();
                    run.append(a);
                }
                run.append(b);
                // Past 256 segments the run is drawn and its last point opens the next one, so the
                // pieces meet without a gap; the round caps cover the seam.
                if (run.size() > kRun) {
                    const QPointF last = run.last();
                    flush();
                    run.append(last);
                }
            } else {
                flush();
            }
        }
        // The unclipped point is kept, so the next segment is cut along its true direction.
        previous = current;
        havePrevious = true;
    }
    flush();
}

void drawColumns(QPainter* p, const Series& s, const Projection& proj)
{
    const double half = s.columnWidth() / 2;
    // Bars are cut 8 pixels outside the front face. The outline along a cut edge then falls beyond
    // the clip set by drawSeries, and far-off values do not reach the painter as huge coordinates.
    const QRectF limit = proj.front.adjusted(-8, -8, 8, 8);
    QRgb last = 0;
    bool first = true;
    for (int i = 0; i < s.count(); ++i) {
        const QPointF& d = s.points[i];
        if (!finitePoint(d))
            continue;
        // A bar spans from its value to zero, so negative values give an upside-down rectangle
        // that must be normalized. If zero is off the scale, the bar simply runs to the limit. A
        // value of exactly zero has no height and is skipped as empty.
        const QRectF bar = QRectF(proj.map(d.x() - half, d.y()), proj.map(d.x() + half, 0)).normalized().intersected(limit);
        if (bar.isEmpty())
            continue;
        const QColor fill = s.pointColor(i);
        // Pen and brush change only with the colour. The first flag is needed because 0, the
        // initial value of last, is also a real colour: fully transparent black.
        if (first || fill.rgba() != last) {
            first = false;
            last = fill.rgba();
            p->setBrush(fill);
            p->setPen(QPen(fill.darker(140), 1));
        }
        p->drawRect(bar);
    }
}

// These shapes consist of lines without an area, so they take the series colour through the pen
// and must not grow by an outline.
bool isStroked(int style)
{
    return style == int(PointerStyle::Cross) || style == int(PointerStyle::DiagonalCross) || style == int(PointerStyle::Star);
}

// Expects pen and brush to be set already by setMarkerPen. rx and ry are half sizes around the
// centre c; a style outside the enumeration falls through to the ellipse.
void drawShape(QPainter* p, int style, const QPointF& c, double rx, double ry)
{
    const double x = c.x();
    const double y = c.y();
    switch (PointerStyle(style)) {
    case PointerStyle::Square:
        p->drawRect(QRectF(x - rx, y - ry, 2 * rx, 2 * ry));
        return;
    case PointerStyle::Triangle: {
        const QPointF pts[3] = {{x, y - ry}, {x + rx, y + ry}, {x - rx, y + ry}};
        p->drawPolygon(pts, 3);
        return;
    }
    case PointerStyle::DownTriangle: {
        const QPointF pts[3] = {{x - rx, y - ry}, {x + rx, y - ry}, {x, y + ry}};
        p->drawPolygon(pts, 3);
        return;
    }
    case PointerStyle::Diamond: {
        const QPointF pts[4] = {{x, y - ry}, {x + rx, y}, {x, y + ry}, {x - rx, y}};
        p->drawPolygon(pts, 4);
        return;
    }
    case PointerStyle::Cross:
        p->drawLine(QPointF(x - rx, y), QPointF(x + rx, y));
        p->drawLine(QPointF(x, y - ry), QPointF(x, y + ry));
        return;
    case PointerStyle::DiagonalCross:
        p->drawLine(QPointF(x - rx, y - ry), QPointF(x + rx, y + ry));
        p->drawLine(QPointF(x - rx, y + ry), QPointF(x + rx, y - ry));
        return;
    case PointerStyle::Star:
        p->drawLine(QPointF(x - rx, y), QPointF(x + rx, y));
        p->drawLine(QPointF(x, y - ry), QPointF(x, y + ry));
        // 0.7 is close to the cosine of 45 degrees, so with rx equal to ry the diagonal arms are
        // about as long as the upright ones.
        p->drawLine(QPointF(x - rx * 0.7, y - ry * 0.7), QPointF(x + rx * 0.7, y + ry * 0.7));
        p->drawLine(QPointF(x - rx * 0.7, y + ry * 0.7), QPointF(x + rx * 0.7, y - ry * 0.7));
        return;
    case PointerStyle::SmallDot:
        // The dot is always 2 by 2 units, whatever the pointer's size.
        p->drawRect(QRectF(x - 1, y - 1, 2, 2));
        return;
    case PointerStyle::Circle:
        break;
    }
    p->drawEllipse(c, rx, ry);
}

void setMarkerPen(QPainter* p, const Pointer& ptr, const QColor& fill, double pen)
{
    if (isStroked(ptr.style)) {
        p->setPen(QPen(fill, std::max(1.5, pen)));
        p->setBrush(Qt::NoBrush);
    } else if (ptr.style == int(PointerStyle::SmallDot) || pen == 0) {
        // Zero width has to become NoPen explicitly, as Qt would still stroke a hairline with a
        // pen of width 0.
        p->setPen(Qt::NoPen);
        p->setBrush(fill);
    } else {
        p->setPen(QPen(ptr.shadeOutline ? fill.darker(170) : fw::fromColorRef(ptr.outline), pen));
        p->setBrush(fill);
    }
}

// A large series on a raster device (screen, picture) is stamped from one small picture per
// colour, which costs a fraction of filling every outline anew; printers and vector pictures,
// and small series, get the true shapes.
constexpr int kStampFrom = 1000;

// Where stamps go. The painter's device transform holds more than the world transform: the
// offset of a child widget inside the window it is painted into, and the screen's pixel ratio.
// Those stay when the world transform is reset, so a stamp's device position is mapped back
// through what stays, never placed as if the device began at the widget.
struct Stamping {
    QTransform device; // logical to device pixels, everything included
    QTransform base;   // what the painter still applies with no world transform
    QTransform toBase; // device pixels to the coordinates drawn in under base
    double ratio = 1;  // device pixels per unit under base
};

// Returns nothing when stamping does not pay or cannot be exact; drawMarkers then draws each shape
// in full.
std::optional<Stamping> stamping(QPainter* p, int count)
{
    const QPaintEngine* engine = p->paintEngine();
    if (count < kStampFrom || !engine || engine->type() != QPaintEngine::Raster)
        return std::nullopt;
    Stamping s;
    s.device = p->deviceTransform();
    // A rotated or sheared view would need turned stamps, so only shifts and scales pass.
    if (s.device.type() > QTransform::TxScale)
        return std::nullopt;
    // The world transform is cleared just long enough to read what the painter applies without it.
    p->save();
    p->setWorldTransform(QTransform());
    s.base = p->deviceTransform();
    p->restore();
    bool invertible = false;
    s.toBase = s.base.inverted(&invertible);
    // Only a shift and one even scale keep a stamp's pixels on device pixels.
    if (!invertible || s.base.type() > QTransform::TxScale || s.base.m11() <= 0 || s.base.m11() != s.base.m22())
        return std::nullopt;
    s.ratio = s.base.m11();
    return s;
}

// The marker is drawn at full device resolution, centred in a transparent image with about a unit
// of room on each side for antialiased edges.
QImage stamp(const Pointer& ptr, const QColor& fill, double rx, double ry, double pen, const Stamping& at)
{
    const double sx = std::abs(at.device.m11());
    const double sy = std::abs(at.device.m22());
    // The lowest bit makes the size odd, so the marker's centre falls in the middle of a pixel.
    // With rx 4.5, pen 1 and scale 1 the sum is 12, which becomes 13.
    const int w = int(std::ceil((2 * rx + pen + 2) * sx)) | 1;
    const int h = int(std::ceil((2 * ry + pen + 2) * sy)) | 1;
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(w / 2.0, h / 2.0);
    painter.scale(sx, sy);
    setMarkerPen(&painter, ptr, fill, pen);
    drawShape(&painter, ptr.style, QPointF(0, 0), rx, ry);
    painter.end();
    // Set only after painting: a painter on an image with a pixel ratio would scale the drawing
    // once more. Here the ratio just makes drawImage put one image pixel on one device pixel.
    image.setDevicePixelRatio(at.ratio);
    return image;
}

// Draws the markers in the given order (back to front in 3-D).
void drawMarkers(QPainter* p, const Series& s, const Projection& proj, const std::vector<int>* order)
{
    const Pointer& ptr = s.pointer;
    if (!ptr.visible)
        return;
    const double pen = std::max(0, ptr.outlineWidth);
    // The outline lies outside the fill, so the fill keeps its size whatever the pen.
    const double grow = isStroked(ptr.style) || ptr.style == int(PointerStyle::SmallDot) ? 0 : pen / 2;
    // With a half width of 4 and an outline of 2, rx is 5 and the stroke covers 4 to 6, leaving
    // the fill at 4.
    const double rx = std::max(1, ptr.halfWidth) + grow;
    const double ry = std::max(1, ptr.halfHeight) + grow;
    const int n = order ? int(order->size()) : s.count();
    const std::optional<Stamping> stamped = stamping(p, n);
    // Style, size and pen are the same for the whole series, so the colour alone identifies a
    // stamp.
    QHash<QRgb, QImage> stamps;
    if (stamped) {
        // Stamps are placed under the base transform. The mapping to device pixels was recorded
        // beforehand, so it still includes the world transform cleared here.
        p->save();
        p->setWorldTransform(QTransform());
    }
    QRgb last = 0;
    const QImage* current = nullptr;
    bool first = true;
    for (int k = 0; k < n; ++k) {
        const int i = order ? (*order)[size_t(k)] : k;
        const QPointF& d = s.points[i];
        // Markers are not clipped: one whose point is off the scale is left out whole, and one on
        // the edge is drawn whole over the frame.
        if (!finitePoint(d) || !inRange(d.x(), proj.x) || !inRange(d.y(), proj.y))
            continue;
        const QColor fill = s.pointColor(i);
        if (first || fill.rgba() != last) {
            first = false;
            last = fill.rgba();
            if (stamped) {
                QImage& image = stamps[last];
                if (image.isNull())
                    image = stamp(ptr, fill, rx, ry, pen, *stamped);
                // Adding a colour can move the entries of the hash, so this pointer is taken again
                // at every colour change and never kept across an insertion.
                current = &image;
            } else {
                setMarkerPen(p, ptr, fill, pen);
            }
        }
        const QPointF centre = proj.map(d.x(), d.y(), depthOf(s, i));
        if (!finitePoint(centre))
            continue;
        if (stamped) {
            // Whole device pixels, so the stamp is copied, not resampled.
            const QPointF at = stamped->device.map(centre);
            // A centre at 100.3 with a stamp 13 wide gives 93.8, rounded to 94; toBase then turns
            // the corner into the coordinates the painter now expects.
            const QPointF corner(std::round(at.x() - current->width() / 2.0), std::round(at.y() - current->height() / 2.0));
            p->drawImage(stamped->toBase.map(corner), *current);
        } else {
            drawShape(p, ptr.style, centre, rx, ry);
        }
    }
    if (stamped)
        p->restore();
}

// Keeps labels from covering one another: a label goes only where no earlier one is.
class LabelPlacer {
public:
    // An empty rectangle contains nothing, so with empty bounds no label is ever placed.
    explicit LabelPlacer(const QRectF& bounds)
        : m_bounds(bounds)
    {
    }

    // Whether a label could go there: inside the bounds and over no earlier label.
    bool free(const QRectF& r) const
    {
        // Tested first, which also limits the number of cells visited below to those the bounds
        // cover.
        if (!m_bounds.contains(r))
            return false;
        const int x0 = int(r.left() / kCell);
        const int x1 = int(r.right() / kCell);
        const int y0 = int(r.top() / kCell);
        const int y1 = int(r.bottom() / kCell);
        for (int cx = x0; cx <= x1; ++cx)
            for (int cy = y0; cy <= y1; ++cy) {
                const auto it = m_cells.constFind(key(cx, cy));
                if (it == m_cells.constEnd())
                    continue;
                // Labels that merely touch along an edge do not count as intersecting.
                for (const QRectF& other : *it)
                    if (other.intersects(r))
                        return false;
            }
        return true;
    }

    // Claims the space for a label. The rectangle is filed under every cell it touches: one from x
    // 50 to 140 goes into columns 0, 1 and 2. On false nothing is recorded.
    bool place(const QRectF& r)
    {
        if (!free(r))
            return false;
        const int x0 = int(r.left() / kCell);
        const int x1 = int(r.right() / kCell);
        const int y0 = int(r.top() / kCell);
        const int y1 = int(r.bottom() / kCell);
        for (int cx = x0; cx <= x1; ++cx)
            for (int cy = y0; cy <= y1; ++cy)
                m_cells[key(cx, cy)].append(r);
        return true;
    }

private:
    // Side of a grid cell in pixels. A test compares only with labels in the cells it touches, not
    // with all earlier ones.
    static constexpr double kCell = 64;
    // y passes through quint32 so that a negative one cannot spread its sign bits into the half
    // that holds x.
    static quint64 key(int x, int y) { return (quint64(quint32(x)) << 32) | quint32(y); }
    QRectF m_bounds;
    QHash<quint64, QList<QRectF>> m_cells;
};

// With the Label style the text may be empty, and drawLabels then skips the point; the other
// styles fall back on the y value.
QString markText(const Series& s, int i)
{
    switch (MarkStyle(s.marks.style)) {
    case MarkStyle::Value:
        return valueText(s.points[i].y());
    case MarkStyle::Label:
        return s.label(i);
    case MarkStyle::LabelOrValue:
        break;
    }
    const QString label = s.label(i);
    return label.isEmpty() ? valueText(s.points[i].y()) : label;
}

// All series share one placer, so where labels compete the earlier series, and within it the
// earlier point, wins.
void drawLabels(QPainter* p, const PlotFrame& frame, const Projection& proj, LabelPlacer& placer)
{
    const Look& look = frame.look();
    for (const Series& s : frame.state().series) {
        const Marks& marks = s.marks;
        if (!marks.visible || s.count() == 0 || s.isThreeD() != proj.threeD)
            continue;
        const QFont font = layoutFont(look.fontFamily, marks.pointSize > 0 ? marks.pointSize : kLabelPoints);
        const QFontMetricsF fm(font);
        p->setFont(font);
        const bool boxed = !marks.transparent;
        double gap = 2 + std::max(0, marks.offset);
        // Starts the gap at the marker's outer edge. The outline counts in full, since drawMarkers
        // grows the shape by half the pen and the stroke adds the other half: half height 4 and
        // outline 1 give 2 + 4 + 1 = 7.
        if (!s.isColumn() && !s.isLine() && s.pointer.visible)
            gap += std::max(1, s.pointer.halfHeight) + std::max(0, s.pointer.outlineWidth);
        for (int i = 0; i < s.count(); ++i) {
            const QPointF& d = s.points[i];
            if (!finitePoint(d) || !inRange(d.x(), proj.x) || !inRange(d.y(), proj.y))
                continue;
            const QPointF anchor = proj.map(d.x(), d.y(), depthOf(s, i));
            // A negative column hangs down from zero, so its label goes under its end.
            const bool below = s.isColumn() && d.y() < 0;
            QTransform turn;
            // Turns the label about its data point. Qt's positive angles run clockwise on screen,
            // so the minus sign makes a positive mark angle turn counter-clockwise.
            if (marks.angle != 0)
                turn.translate(anchor.x(), anchor.y()).rotate(-marks.angle).translate(-anchor.x(), -anchor.y());
            // The thinnest label this point could have lies inside its real one: where that is
            // already covered, the text is neither made nor measured. Among many points most labels
            // go this way, which keeps a numbered chart of 100 000 points quick to paint.
            const double thin = 1 + (boxed ? 6 : 0);
            const double tall = fm.height() + (boxed ? 2 : 0);
            if (!placer.free(turn.mapRect(QRectF(anchor.x() - thin / 2, below ? anchor.y() + gap : anchor.y() - gap - tall,
                                                 thin, tall))))
                continue;
            const QString text = markText(s, i);
            if (text.isEmpty())
                continue;
            const double w = fm.horizontalAdvance(text) + (boxed ? 6 : 0);
            const double h = fm.height() + (boxed ? 2 : 0);
            const QRectF box(anchor.x() - w / 2, below ? anchor.y() + gap : anchor.y() - gap - h, w, h);
            // mapRect gives the upright rectangle around the turned label, so a slanted label
            // claims more room than its text covers.
            if (!placer.place(turn.mapRect(box)))
                continue;
            p->save();
            // The turn is combined with the painter's present transform, not put in its place; box
            // itself stays in unturned coordinates.
            p->setTransform(turn, true);
            if (boxed) {
                p->setPen(QPen(look.grid, 1));
                p->setBrush(look.background);
                p->drawRoundedRect(box, 2, 2);
            }
            p->setPen(look.text);
            p->drawText(box, Qt::AlignCenter, text);
            p->restore();
        }
    }
}

// Each kind keeps to the plot in its own way: lines are cut segment by segment, columns use the
// painter's clip, markers are dropped by range.
void drawSeries(QPainter* p, const PlotFrame& frame, const Projection& proj, const QRectF& clip)
{
    for (const Series& s : frame.state().series) {
        if (s.count() == 0 || s.isThreeD() != proj.threeD)
            continue;
        if (s.isLine()) {
            drawLine(p, s, proj, clip);
        } else if (s.isColumn()) {
            // The clip must end with this series, or it would also cut the markers and labels
            // drawn afterwards.
            p->save();
            p->setClipRect(clip);
            drawColumns(p, s, proj);
            p->restore();
        } else if (s.isThreeD()) {
            // Far points first, so nearer ones cover them.
            std::vector<int> order(size_t(s.count()));
            std::iota(order.begin(), order.end(), 0);
            // Sorting indices leaves the series untouched, and the stable sort keeps points of
            // equal depth in their stored order.
            std::stable_sort(order.begin(), order.end(), [&s](int a, int b) { return s.z.value(a) > s.z.value(b); });
            drawMarkers(p, s, proj, &order);
        } else {
            drawMarkers(p, s, proj, nullptr);
        }
    }
}

// ---- 3-D box ----

struct Box {
    Projection proj;
    Ticks x, y, z;
};

// Reserves room around the box for labels and titles, then splits the rest between front face and
// depth vector. The margins match the offsets drawBox uses, so change both together.
Box layoutBox(const PlotFrame& frame, const QRectF& plot)
{
    const ChartState& st = frame.state();
    const Look& look = frame.look();
    const QFontMetricsF labels(layoutFont(look.fontFamily, kLabelPoints));
    const QFontMetricsF titles(layoutFont(look.fontFamily, kLabelPoints, true));
    Box box;
    box.proj.threeD = true;
    box.proj.x = frame.ranges().x;
    box.proj.y = frame.ranges().y;
    box.proj.z = frame.ranges().z;
    // The tick count follows the size: a plot 400 pixels high asks for about 10 steps on y, and a
    // tiny one still for 2.
    box.y = niceTicks(box.proj.y, std::max(2, int(plot.height() / 40)));
    box.z = niceTicks(box.proj.z, std::max(2, int(plot.height() / 50)));
    box.x = niceTicks(box.proj.x, std::max(2, int(plot.width() / 80)));

    auto widest = [&labels](const Ticks& t) {
        double w = 0;
        for (double v : t.values)
            w = std::max(w, labels.horizontalAdvance(tickText(v, t.decimals)));
        return w;
    };
    double left = 4, right = 8, bottom = 4;
    if (st.left.visible) {
        left += widest(box.y) + 6;
        if (!st.left.title.isEmpty())
            left += titles.height() + 4;
    }
    if (st.bottom.visible) {
        bottom += labels.height() + 4;
        if (!st.bottom.title.isEmpty())
            bottom += titles.height() + 4;
    }
    if (st.depth.visible) {
        right += widest(box.z) + 8;
        if (!st.depth.title.isEmpty())
            right += titles.height() + 8;
    }
    const QRectF inner = plot.adjusted(left, 6, -right, -bottom);
    // The front face keeps the given share of the room; the depth axis rises at the given
    // angle through the rest. Angles near 0 or 90 degrees would flatten the box to a line.
    const double share = std::clamp(st.aspectPercent, 20, 95) / 100.0;
    const double angle = std::clamp(st.aspectAngle, 5, 85) * M_PI / 180.0;
    // The longest depth vector that fits both ways. For 400 by 300 pixels, a share of 0.6 and 45
    // degrees, width allows 226 and height 170; the smaller wins, so dx and dy are 120 and the
    // front face is 280 by 180.
    const double length = std::max(0.0, std::min(inner.width() * (1 - share) / std::cos(angle), inner.height() * (1 - share) / std::sin(angle)));
    const double dx = length * std::cos(angle);
    const double dy = length * std::sin(angle);
    // The face moves down by dy because the back face rises above it; at least one pixel each way
    // keeps it from collapsing in a cramped plot.
    box.proj.front = QRectF(inner.left(), inner.top() + dy, std::max(1.0, inner.width() - dx), std::max(1.0, inner.height() - dy));
    box.proj.depth = QPointF(dx, -dy);
    return box;
}

void drawBox(QPainter* p, const PlotFrame& frame, const Box& box)
{
    const ChartState& st = frame.state();
    const Look& look = frame.look();
    const Projection& pr = box.proj;
    const Range& X = pr.x;
    const Range& Y = pr.y;
    const Range& Z = pr.z;
    auto at = [&pr](double x, double y, double z) { return pr.map(x, y, z); };
    auto line = [&](double x0, double y0, double z0, double x1, double y1, double z1) { p->drawLine(at(x0, y0, z0), at(x1, y1, z1)); };

    // The three far walls, faintly tinted so the box reads as a room.
    QColor wall = look.grid;
    wall.setAlphaF(0.25f);
    p->setPen(Qt::NoPen);
    p->setBrush(wall);
    // The corners go round the wall in turn; any other order would make the outline cross itself.
    const QPointF back[4] = {at(X.min, Y.min, Z.max), at(X.max, Y.min, Z.max), at(X.max, Y.max, Z.max), at(X.min, Y.max, Z.max)};
    const QPointF floor[4] = {at(X.min, Y.min, Z.min), at(X.max, Y.min, Z.min), at(X.max, Y.min, Z.max), at(X.min, Y.min, Z.max)};
    const QPointF side[4] = {at(X.min, Y.min, Z.min), at(X.min, Y.min, Z.max), at(X.min, Y.max, Z.max), at(X.min, Y.max, Z.min)};
    p->drawPolygon(back, 4);
    p->drawPolygon(floor, 4);
    p->drawPolygon(side, 4);

    // Each tick gives two lines, one on either wall that contains its axis: x on back and floor, y
    // on back and side, z on floor and side.
    if (st.axisStyle >= 1) {
        p->setPen(QPen(look.grid, 1));
        for (double x : box.x.values) {
            line(x, Y.min, Z.max, x, Y.max, Z.max);
            line(x, Y.min, Z.min, x, Y.min, Z.max);
        }
        for (double y : box.y.values) {
            line(X.min, y, Z.max, X.max, y, Z.max);
            line(X.min, y, Z.min, X.min, y, Z.max);
        }
        for (double z : box.z.values) {
            line(X.min, Y.min, z, X.max, Y.min, z);
            line(X.min, Y.min, z, X.min, Y.max, z);
        }
    }
    // Edges of the walls, then the three axes in front.
    p->setPen(QPen(look.grid.darker(115), 1));
    // Without a brush the second pass over the walls draws only their edges and does not tint the
    // grid again.
    p->setBrush(Qt::NoBrush);
    p->drawPolygon(back, 4);
    p->drawPolygon(floor, 4);
    p->drawPolygon(side, 4);
    p->setPen(QPen(look.axis, 1));
    if (st.bottom.visible)
        line(X.min, Y.min, Z.min, X.max, Y.min, Z.min);
    if (st.left.visible)
        line(X.min, Y.min, Z.min, X.min, Y.max, Z.min);
    if (st.depth.visible)
        line(X.max, Y.min, Z.min, X.max, Y.min, Z.max);

    const QFont labelFont = layoutFont(look.fontFamily, kLabelPoints);
    const QFont titleFont = layoutFont(look.fontFamily, kLabelPoints, true);
    const QFontMetricsF fm(labelFont);
    const QFontMetricsF tm(titleFont);
    p->setPen(look.text);
    p->setFont(labelFont);
    const double h = fm.height();
    // The widest labels are measured while they are drawn, because the titles further down are
    // placed beyond them.
    double widestY = 0;
    double widestZ = 0;
    if (st.bottom.visible)
        for (double x : box.x.values) {
            const QPointF a = at(x, Y.min, Z.min);
            p->drawText(QRectF(a.x() - 60, a.y() + 4, 120, h), Qt::AlignHCenter | Qt::AlignTop, tickText(x, box.x.decimals));
        }
    if (st.left.visible)
        for (double y : box.y.values) {
            const QString text = tickText(y, box.y.decimals);
            widestY = std::max(widestY, fm.horizontalAdvance(text));
            const QPointF a = at(X.min, y, Z.min);
            // The text is right-aligned in a box 200 wide that ends 6 pixels left of the axis.
            p->drawText(QRectF(a.x() - 206, a.y() - h / 2, 200, h), Qt::AlignRight | Qt::AlignVCenter, text);
        }
    if (st.depth.visible)
        for (double z : box.z.values) {
            const QString text = tickText(z, box.z.decimals);
            widestZ = std::max(widestZ, fm.horizontalAdvance(text));
            const QPointF a = at(X.max, Y.min, z);
            p->drawText(QRectF(a.x() + 8, a.y() - h / 2, 200, h), Qt::AlignLeft | Qt::AlignVCenter, text);
        }

    p->setFont(titleFont);
    const QRectF& f = pr.front;
    if (st.bottom.visible && !st.bottom.title.isEmpty())
        p->drawText(QRectF(f.left(), f.bottom() + 8 + h, f.width(), tm.height()), Qt::AlignHCenter | Qt::AlignTop, st.bottom.title);
    if (st.left.visible && !st.left.title.isEmpty()) {
        p->save();
        // The origin moves to the title's centre before the quarter turn, so the text reads upward
        // and its line runs along the height of the face.
        p->translate(f.left() - widestY - 12 - tm.height() / 2, f.center().y());
        p->rotate(-90);
        p->drawText(QRectF(-f.height() / 2, -tm.height() / 2, f.height(), tm.height()), Qt::AlignCenter, st.left.title);
        p->restore();
    }
    if (st.depth.visible && !st.depth.title.isEmpty()) {
        // Along the depth axis, beyond its labels (which stand level to its right).
        const QPointF a = at(X.max, Y.min, Z.min);
        const QPointF b = at(X.max, Y.min, Z.max);
        const double length = std::hypot(b.x() - a.x(), b.y() - a.y());
        // A box without depth has an axis of zero length; a fixed direction avoids dividing by it.
        const QPointF along = length > 0 ? (b - a) / length : QPointF(1, 0);
        const QPointF normal(-along.y(), along.x()); // down and to the right
        // How far the title must move off the axis to clear the labels, taken along the normal. At
        // 45 degrees with labels 20 wide and both fonts 12 high: 28 * 0.71 + 6 * 0.71 + 6 + 4,
        // about 34 pixels.
        const double clear = (widestZ + 8) * std::abs(normal.x()) + h / 2 * std::abs(normal.y()) + tm.height() / 2 + 4;
        const QPointF mid = (a + b) / 2 + normal * clear;
        const double degrees = std::atan2(b.y() - a.y(), b.x() - a.x()) * 180.0 / M_PI;
        p->save();
        p->translate(mid);
        p->rotate(degrees);
        // A title longer than the axis gets its full width and overhangs both ends equally.
        const double w = std::max(length, tm.horizontalAdvance(st.depth.title) + 4);
        p->drawText(QRectF(-w / 2, -tm.height() / 2, w, tm.height()), Qt::AlignCenter, st.depth.title);
        p->restore();
    }
}

} // namespace

// Only a reference to the frame is kept, so the frame must outlive the layer.
PlotLayer::PlotLayer(const PlotFrame& frame, QGraphicsItem* parent)
    : QGraphicsItem(parent)
    , m_frame(frame)
{
}

void PlotLayer::setBounds(const QRectF& bounds)
{
    // The scene must be told before boundingRect changes, or its index would keep the old
    // rectangle and leave stale areas on screen.
    prepareGeometryChange();
    m_bounds = bounds;
}

// Everything is laid out anew from the frame's current state at each paint; the layer itself keeps
// only its bounds.
void PlotLayer::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    const QRectF plot = m_frame.plotArea();
    if (plot.width() < 2 || plot.height() < 2)
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    Projection proj;
    if (m_frame.state().isThreeD()) {
        const Box box = layoutBox(m_frame, plot);
        drawBox(painter, m_frame, box);
        proj = box.proj;
        drawSeries(painter, m_frame, proj, plot);
    } else {
        proj.front = plot;
        proj.x = m_frame.ranges().x;
        proj.y = m_frame.ranges().y;
        drawSeries(painter, m_frame, proj, plot);
    }
    // Labels may use the whole bounds, not just the plot area, so those of points near the edge
    // can reach into the margins.
    LabelPlacer placer(m_bounds);
    drawLabels(painter, m_frame, proj, placer);
    painter->restore();
}

} // namespace charts
