#pragma once
// The layer of a frame that draws the data: every series straight from its typed storage in one
// pass (lines, markers in each point's colour, bars and columns), the point labels (placed so
// none covers another) and the 3-D box with its axes.

#include <QGraphicsItem>

namespace charts {

class PlotFrame;

class PlotLayer : public QGraphicsItem {
public:
    PlotLayer(const PlotFrame& frame, QGraphicsItem* parent);

    void setBounds(const QRectF& bounds);
    QRectF boundingRect() const override { return m_bounds; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    const PlotFrame& m_frame;
    QRectF m_bounds;
};

} // namespace charts
