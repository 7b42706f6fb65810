#pragma once
// A scrolling line of values, one point appended at a time (newest at the right): a value range
// with its decimals, unit texts for both axes, and background, grid and plot colours.

#include <QColor>
#include <QWidget>

#include <vector>

namespace kit {

class StripChart : public QWidget {
    Q_OBJECT
public:
    explicit StripChart(QWidget* parent = nullptr);

    void SetRange(double lower, double upper, int decimals);
    double GetLower() const { return m_lower; }
    double GetUpper() const { return m_upper; }
    void SetXUnits(const QString& text) { m_xUnits = text; update(); }
    void SetYUnits(const QString& text) { m_yUnits = text; update(); }
    void SetBackgroundColor(const QColor& c) { m_background = c; update(); }
    void SetGridColor(const QColor& c) { m_grid = c; update(); }
    void SetPlotColor(const QColor& c) { m_plot = c; update(); }
    void AppendPoint(double value);
    void Reset();
    const std::vector<double>& Points() const { return m_points; }
    void InvalidateCtrl() { update(); }

    QSize sizeHint() const override { return {320, 160}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_lower = 0.0;
    double m_upper = 1.0;
    int m_decimals = 1;
    QString m_xUnits;
    QString m_yUnits;
    QColor m_background{0, 0, 64};
    QColor m_grid{192, 192, 255};
    QColor m_plot{Qt::white};
    std::vector<double> m_points;
};

}  // namespace kit
