/*
 * Turns painting into text that tests can compare. A QPainter opened on the device gets its
 * engine, which first receives pen and brush changes through updateState and then the drawing
 * calls. Each call is written with the pen and brush last seen, so the order of the two matters.
 * Lines pile up over successive painters until a test clears the list; tests read it whole or by
 * kind, and Lines joins it for comparison.
 */
#pragma once
// A paint device of a given resolution that records every drawing call as a line of text in
// device coordinates, so tests can assert where a report page puts its marks.

#include <QFont>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QStringList>
#include <QTextItem>

#include <string>

namespace reporttest {

// A list of calls as one text, one a line, for readable comparisons.
inline std::string Lines(const QStringList& calls)
{
    return calls.join(u'\n').toStdString();
}

class RecordingEngine : public QPaintEngine {
public:
    // Claiming all features keeps QPainter from replacing calls with emulated ones, such as paths
    // in place of rectangles.
    RecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}

    QStringList calls;

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }

    void updateState(const QPaintEngineState& state) override
    {
        // Only the parts flagged dirty are read; the rest keep their last value. Clip, transform
        // and other state leave no trace in the text.
        if (state.state() & DirtyPen)
            m_pen = state.pen();
        if (state.state() & DirtyBrush)
            m_brush = state.brush();
    }
    void drawRects(const QRectF* rects, int count) override
    {
        // A batch gives one line per rectangle, e.g. `rect 10,20 30x40 pen=1 #000000 brush=none`.
        for (int i = 0; i < count; ++i)
            calls << QStringLiteral("rect %1 %2").arg(geometry(rects[i]), style(true));
    }
    void drawEllipse(const QRectF& rect) override
    {
        calls << QStringLiteral("ellipse %1 %2").arg(geometry(rect), style(true));
    }
    void drawLines(const QLineF* lines, int count) override
    {
        for (int i = 0; i < count; ++i)
            calls << QStringLiteral("line %1,%2 %3,%4 %5")
                         .arg(lines[i].x1())
                         .arg(lines[i].y1())
                         .arg(lines[i].x2())
                         .arg(lines[i].y2())
                         .arg(style(false));
    }
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode) override
    {
        // Keeps just the point count and the first point, so there must be at least one; polygons
        // that differ later read the same.
        calls << QStringLiteral("polygon %1 points from %2,%3").arg(count).arg(points[0].x()).arg(points[0].y());
    }
    void drawPath(const QPainterPath& path) override
    {
        calls << QStringLiteral("path %1").arg(geometry(path.boundingRect()));
    }
    void drawPixmap(const QRectF& rect, const QPixmap& pixmap, const QRectF&) override
    {
        calls << QStringLiteral("pixmap %1 of %2x%3").arg(geometry(rect)).arg(pixmap.width()).arg(pixmap.height());
    }
    void drawImage(const QRectF& rect, const QImage& image, const QRectF&, Qt::ImageConversionFlags) override
    {
        calls << QStringLiteral("image %1 of %2x%3").arg(geometry(rect)).arg(image.width()).arg(image.height());
    }
    void drawTextItem(const QPointF& point, const QTextItem& item) override
    {
        const QFont font = item.font();
        QString looks;
        if (font.bold())
            looks += QStringLiteral(" bold");
        if (font.italic())
            looks += QStringLiteral(" italic");
        // Text takes its colour from the pen, and the point is the start of the baseline, not a
        // top left corner.
        calls << QStringLiteral("text \"%1\" at %2,%3 px%4%5 %6")
                     .arg(item.text())
                     .arg(point.x())
                     .arg(point.y())
                     .arg(font.pixelSize())
                     .arg(looks, m_pen.color().name());
    }

private:
    static QString geometry(const QRectF& r)
    {
        // arg() prints six significant digits: 1234.567 is recorded as 1234.57.
        return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    }
    QString style(bool withBrush) const
    {
        // A `c` marks a cosmetic pen, which includes width 0: `pen=c0 #000000`. A line style is
        // added only when not solid, so a dashed pen ends in `style=2`.
        QString s = m_pen.style() == Qt::NoPen ? QStringLiteral("pen=none")
                                                : QStringLiteral("pen=%1%2 %3")
                                                      .arg(m_pen.isCosmetic() ? QStringLiteral("c") : QString())
                                                      .arg(m_pen.width())
                                                      .arg(m_pen.color().name());
        if (m_pen.style() != Qt::NoPen && m_pen.style() != Qt::SolidLine)
            s += QStringLiteral(" style=%1").arg(int(m_pen.style()));
        if (withBrush)
            s += m_brush.style() == Qt::NoBrush ? QStringLiteral(" brush=none")
                                                 : QStringLiteral(" brush=%1").arg(m_brush.color().name());
        return s;
    }
    QPen m_pen;
    QBrush m_brush;
};

// A Letter page at `dpi` dots per inch on both axes.
class RecordingDevice : public QPaintDevice {
public:
    explicit RecordingDevice(int dpi = 600) : m_dpi(dpi) {}
    ~RecordingDevice() override = default;

    QPaintEngine* paintEngine() const override { return &m_engine; }
    QStringList& calls() { return m_engine.calls; }
    // The calls that start with the word, in order.
    QStringList calls(const QString& kind) const
    {
        QStringList out;
        // The added space makes the kind match as a whole word.
        for (const QString& c : m_engine.calls)
            if (c.startsWith(kind + u' '))
                out << c;
        return out;
    }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        // Multiplies before halving, since 17 / 2 would drop the half inch: 17 * 600 / 2 = 5100
        // dots for 8.5 inches.
        case PdmWidth: return 17 * m_dpi / 2;
        case PdmHeight: return 11 * m_dpi;
        case PdmWidthMM: return 216;
        case PdmHeightMM: return 279;
        case PdmNumColors: return INT_MAX;
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return m_dpi;
        case PdmDevicePixelRatio: return 1;
        // Qt divides this by the same scale to get the pixel ratio, here 1; the default 0 would
        // make it zero.
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    int m_dpi;
    // Mutable because paintEngine() is const yet must return an engine that can be written to.
    mutable RecordingEngine m_engine;
};

} // namespace reporttest
