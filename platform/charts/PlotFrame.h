#pragma once
// One drawing of a chart. A QChart lays out the title, the axes (ticks at round values, labelled
// with pt_BR numbers) and the legend; a layer over its plot area draws the series, their point
// labels and, for 3-D series, the box of the three axes in our own oblique projection. The widget
// keeps one frame on screen; printing and pictures build their own at the size they draw, so
// texts keep their size whatever the device.

#include "PlotData.h"
#include "PlotScale.h"

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QSizeF>

class QCategoryAxis;
class QChart;
class QGraphicsScene;
class QPainter;
class QPalette;

namespace charts {

// Colours and font family of a drawing.
struct Look {
    QColor background;
    QColor text;
    QColor grid;
    QColor axis;
    QString fontFamily;

    // The window's looks, on screen.
    static Look fromPalette(const QPalette& palette, const QFont& font);
    // Black on white, for paper and for pictures pasted into documents.
    static Look paper(const QFont& font);
};

// A font of the given size in points, held in pixels of the 96-dpi layout so that scaling a
// drawing onto a printer scales its texts with it.
QFont layoutFont(const QString& family, double pointSize, bool bold = false);

class PlotLayer;

class PlotFrame {
public:
    // The chart is added to the scene, which owns it from then on.
    explicit PlotFrame(QGraphicsScene* scene);
    ~PlotFrame();
    PlotFrame(const PlotFrame&) = delete;
    PlotFrame& operator=(const PlotFrame&) = delete;

    // Shows the state in this look at this size (in pixels of the 96-dpi layout).
    void show(const ChartState& state, const Look& look, const QSizeF& size);
    void resize(const QSizeF& size);

    QChart* chart() const { return m_chart; }
    const ChartState& state() const { return m_state; }
    const Look& look() const { return m_look; }
    const Ranges& ranges() const { return m_ranges; }
    QSizeF size() const { return m_size; }
    QRectF plotArea() const;

    // Draws the frame, laid out at its size, scaled into target of the painter.
    void render(QPainter& painter, const QRectF& target);

private:
    void rebuild();
    void setupAxis(QCategoryAxis* axis, const Axis& state, const Range& range, double length, bool horizontal, bool whole);

    QGraphicsScene* m_scene;
    QChart* m_chart;
    QCategoryAxis* m_bottom;
    QCategoryAxis* m_left;
    PlotLayer* m_layer;
    ChartState m_state;
    Look m_look;
    Ranges m_ranges;
    QSizeF m_size;
};

} // namespace charts
