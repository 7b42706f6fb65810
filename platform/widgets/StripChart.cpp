/*
 * Keeps the latest values of a series and paints them as a line that moves left as new ones
 * arrive. Range changes, new points and resets only alter state and ask for a repaint; paintEvent
 * then works out margins, scale and path anew. The points are stored as raw values, so that a new
 * range rescales those already there.
 */
#include "StripChart.h"
#include "framework/Numbers.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace kit {

StripChart::StripChart(QWidget* parent) : QWidget(parent)
{
    setMinimumSize(160, 90);
}

void StripChart::SetRange(double lower, double upper, int decimals)
{
    m_lower = lower;
    // An empty or inverted range becomes one unit high, as paintEvent divides by upper minus
    // lower: SetRange(5, 5, 1) gives 5 to 6.
    m_upper = upper > lower ? upper : lower + 1.0;
    m_decimals = std::clamp(decimals, 0, 12);
    update();
}

void StripChart::AppendPoint(double value)
{
    m_points.push_back(value);
    // Only what one screen width can show is kept.
    const size_t limite = 4096;
    if (m_points.size() > limite)
        m_points.erase(m_points.begin(), m_points.begin() + long(m_points.size() - limite));
    update();
}

void StripChart::Reset()
{
    m_points.clear();
    update();
}

void StripChart::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), m_background);
    const QFontMetrics fm = fontMetrics();
    const QString alto = fw::formatNumber(m_upper, m_decimals);
    const QString baixo = fw::formatNumber(m_lower, m_decimals);
    // The left margin follows the wider of the two limit labels, so more decimals move the plot
    // area right.
    const int margemEsq = std::max(fm.horizontalAdvance(alto), fm.horizontalAdvance(baixo)) + 8;
    const QRect area = rect().adjusted(margemEsq, fm.height() / 2 + 4, -6, -fm.height() - 6);
    if (area.width() < 4 || area.height() < 4)
        return;
    p.setPen(m_grid);
    p.drawRect(area);
    QPen tracejado(m_grid, 1, Qt::DotLine);
    p.setPen(tracejado);
    for (int i = 1; i < 4; ++i) {
        const int y = area.top() + area.height() * i / 4;
        p.drawLine(area.left(), y, area.right(), y);
    }
    p.setPen(m_grid);
    p.drawText(QRect(0, area.top() - fm.height() / 2, margemEsq - 4, fm.height()), Qt::AlignRight, alto);
    p.drawText(QRect(0, area.bottom() - fm.height() / 2, margemEsq - 4, fm.height()), Qt::AlignRight, baixo);
    p.drawText(QRect(area.left(), area.bottom() + 2, area.width(), fm.height()), Qt::AlignHCenter, m_xUnits);
    if (!m_yUnits.isEmpty())
        p.drawText(QRect(2, area.top() + area.height() / 2 - fm.height() / 2, margemEsq, fm.height()), Qt::AlignLeft,
                   m_yUnits);

    // One pixel per point, newest at the right edge.
    const int n = std::min<int>(int(m_points.size()), area.width());
    // A line needs two points; with fewer, the frame, grid and labels stand alone.
    if (n < 2)
        return;
    auto yDe = [&](double v) {
        const double t = (v - m_lower) / (m_upper - m_lower);
        return area.bottom() - std::clamp(t, 0.0, 1.0) * area.height();
    };
    QPainterPath linha;
    const size_t inicio = m_points.size() - size_t(n);
    for (int i = 0; i < n; ++i) {
        const double v = m_points[inicio + size_t(i)];
        // With n = 3 and the right edge at 300 the points fall on x = 298, 299 and 300. NaN and
        // infinity go to the bottom line.
        const QPointF ponto(area.right() - (n - 1 - i), std::isfinite(v) ? yDe(v) : area.bottom());
        if (i == 0)
            linha.moveTo(ponto);
        else
            linha.lineTo(ponto);
    }
    p.setRenderHint(QPainter::Antialiasing);
    p.setClipRect(area);
    p.setPen(QPen(m_plot, 1.5));
    p.drawPath(linha);
}

}  // namespace kit
