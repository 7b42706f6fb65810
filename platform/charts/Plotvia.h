#pragma once
// The chart of the modelling views: a window that shows series of points over a bottom and a
// left axis (or in a 3-D box), filled through the calls the views make, and that prints,
// copies and saves itself. Series and points are addressed by their 0-based index in order of
// creation; colours are 0x00BBGGRR numbers (fw::ColorRef).
//
//   m_chart.Create(this, QRect(), 6059);
//   m_chart.SetAutoRepaint(false);                 // no repaint while filling
//   const int s = m_chart.AddSeries(CPlotvia::Points);
//   m_chart.Series_AddXY(s, 1.5, 2.0, QStringLiteral("1"), 0x00FFFF);
//   m_chart.SetAutoRepaint(true);                  // one repaint for the whole fill
//
// What a series shows: line kinds draw one line in the series colour; points, bars, columns
// and 3-D points are drawn each in its own colour (an automatic one for a point added with
// AutoColor). Non-finite values are kept but not drawn.

#include "PlotData.h"
#include "PlotScale.h"

#include <QGraphicsView>
#include <QPointer>

#include <functional>
#include <memory>

class QGraphicsScene;
class QImage;
class QPainter;

namespace charts {
class PlotFrame;
}

class CPlotvia : public QGraphicsView {
    Q_OBJECT
public:
    // Series kinds of AddSeries.
    enum Kind { Line = 0, Bar = 1, Points = 4, FastLine = 6, Points3D = 19, FrequencyColumns = 29 };
    // Function kinds of Series_SetFunction: the least-squares line through the points of the
    // data source; points sampled from FunctionCalculate (period points, from start by step).
    enum Function { FunctionTrend = 13, FunctionCalculated = 26 };
    static constexpr fw::ColorRef AutoColor = charts::kAutoColor;

    // The owner's function of a sampled series: receives x, returns y.
    using FunctionCalculate = std::function<double(double x)>;

    explicit CPlotvia(QWidget* parent = nullptr);
    ~CPlotvia() override;

    // Makes the chart a visible child of parent at rect, named by the control id. Its second
    // window, the strip, becomes a child of parent too, empty until the owner lays it out.
    bool Create(QWidget* parent, const QRect& rect, int id);
    // The strip: the chart's own commands (copy, save as picture), for a row above the chart.
    QWidget* GetStrip() const { return m_strip; }

    // ---- Series ----
    // The index of the new series, or -1 for an unknown kind.
    int AddSeries(int kind);
    void RemoveAllSeries();
    void Series_Clear(int series);
    // Appends a point; label may be empty. FL_AddRealTime is the same call for line series.
    void Series_AddXY(int series, double x, double y, const QString& label, fw::ColorRef color);
    void FL_AddRealTime(int series, double x, double y, const QString& label, fw::ColorRef color);
    void Series_AddXYZ(int series, double x, double y, double z, const QString& label, fw::ColorRef color);
    // The colour the point is drawn in, automatic colours resolved; 0 for a point that does not exist.
    fw::ColorRef Series_GetPointColor(int series, int point) const;
    void Series_SetColor(int series, fw::ColorRef color);
    // Points added with AutoColor take the automatic colour sequence, one per point.
    void Series_SetColorEachPoint(int series, bool each);
    void FL_LinePen_SetWidth(int series, int width);
    // Point labels: style 0 the y value, 1 the label, 2 the label or, without one, the y value;
    // transparent false puts them on a small framed box; offset adds pixels between point and
    // label; angle turns them (degrees). Labels that would cover one another are left out.
    void Series_Marks(int series, bool visible, int style, bool transparent, int offset, int pointSize, int angle);
    // Point symbol: style 0 square, 1 circle, 2 triangle, 3 down triangle, 4 cross, 5 diagonal
    // cross, 6 star, 7 diamond, 8 small dot; half sizes in pixels. The outline takes a darker
    // shade of each point's colour when shadeOutline is set, else the given colour.
    void Series_Point_Pointer(int series, int style, int halfWidth, int halfHeight, bool visible, bool shadeOutline,
                              fw::ColorRef outline, int outlineWidth);
    void Series_Point3D_Pointer(int series, int style, int halfWidth, int halfHeight, bool visible, bool shadeOutline);

    // ---- Function series ----
    // False for an unknown kind or series. A sampled series asks FunctionCalculate for its
    // points at once, in order of x; a trend follows its data source when set or checked.
    bool Series_SetFunction(int series, int kind, int period, double start, double step);
    // The source is named "Series<index>" ("Series1" is series 1).
    bool Series_SetDataSource(int series, const QString& source);
    void Series_CheckDataSource(int series);
    void SetFunctionCalculate(FunctionCalculate calculate) { m_calculate = std::move(calculate); }

    // ---- Axes, title, legend ----
    void Axis_Bottom(const QString& title, bool visible);
    void Axis_Left(const QString& title, bool visible);
    void Axis_Depth(const QString& title, bool visible);
    // An automatic axis fits the data; a manual one keeps the scale set last (switching to
    // manual keeps the scale shown until one is set).
    void Axis_Bottom_SetAutomatic(bool automatic);
    void Axis_Left_SetAutomatic(bool automatic);
    // Sets the scale and makes the axis manual.
    void Axis_Bottom_SetMinMax(double min, double max);
    void Axis_Left_SetMinMax(double min, double max);
    // 0 plain axes, 1 with grid lines, 2 with grid lines and the plot framed.
    void Axis_BL_SetStyle(int style);
    // 3-D: the share (percent) of the room the front face keeps and the angle (degrees) at
    // which the depth axis rises.
    void Axis_Aspect(int percent, int angle);
    void Title_Header(const QString& text, bool bold, int pointSize, bool visible);
    QString Get_Title_Header() const { return m_state.title; }
    void Legend_SetVisible(bool visible);

    // ---- Repainting ----
    // While off, changes do not show; switching it on shows them in one repaint.
    void SetAutoRepaint(bool on);
    void Repaint();

    // ---- Output ----
    // Draws the chart as on paper into rect of the painter's coordinates; texts and lines keep
    // their size in inches whatever the device (screen, printer, picture, preview).
    void Draw(QPainter& painter, const QRect& rect);
    // The same into a rectangle in device units, whatever the painter's transform.
    void Printer_PrintPartialHandle(QPainter& painter, const QRect& deviceRect);
    // The chart at its size as SVG, and with withBitmap also as a PNG picture, on the clipboard.
    bool Export_CopyToClipboardMetafile(bool withBitmap = true);
    bool Export_CopyToClipboardBitmap();
    // Writes the chart at its size as a PNG file, through a private file in the same folder put
    // in place of the target, so a failed write leaves the old file; the writing waits aside under
    // a window whose "Cancelar" gives it up. False on failure, with the system's error number in
    // `error` (ECANCELED for "Cancelar").
    bool SaveToBitmapFile(const QString& path, int* error = nullptr);

    // ---- Reading back ----
    int SeriesCount() const { return int(m_state.series.size()); }
    // Null for an index out of range.
    const charts::Series* series(int index) const;
    const charts::ChartState& state() const { return m_state; }
    // The scales shown now (the caller's, or fitted to the data).
    charts::Range bottomRange() const;
    charts::Range leftRange() const;
    // The chart at this size as on paper.
    QImage toImage(const QSize& size);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    charts::Series* at(int series);
    void changed();
    void refresh();
    void relook();
    void computeFunction(int series);
    void saveAs();
    QSize pictureSize() const;

    charts::ChartState m_state; // what the calls built; the screen shows what the last repaint published
    std::unique_ptr<QGraphicsScene> m_scene; // outlives the frame, whose chart it holds
    std::unique_ptr<charts::PlotFrame> m_frame;
    QPointer<QWidget> m_strip;
    FunctionCalculate m_calculate;
    bool m_autoRepaint = true;
    bool m_refreshPending = false;
};
