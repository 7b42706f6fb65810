// A chart of 65 535 points drawn into a 1600 x 1000 picture, against QPainter drawing the same
// points with the same pens into a picture of the same size, measured in the same run.
//   QT_QPA_PLATFORM=offscreen bench_chart
// Prints, for a line and for a point series, the median of five drawings of each and their
// ratio (chart / QPainter).

#include "charts/Plotvia.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

namespace {

// The chart title and the printed labels spell this number out, so they have to change with it.
constexpr int kPoints = 65535;
const QSize kSize(1600, 1000);

// Parallel arrays: index i is the same point in all three.
struct Data {
    std::vector<double> x, y;
    std::vector<fw::ColorRef> colors;
};

// Residuals of a 65 535-row sample against its estimates; the line is their running mean.
Data makeData(bool line)
{
    // The fixed seed repeats the data from run to run. For a line, y is a running sum of 0.05 r:
    // draws of 1 and -0.4 give 0.05, then 0.03.
    std::mt19937 rng(3);
    std::normal_distribution<double> noise(0, 1);
    Data d;
    double walk = 0;
    for (int i = 0; i < kPoints; ++i) {
        const double r = noise(rng);
        walk += r * 0.05;
        // For points, x drifts from about 2000 to 6500 with a spread of 300, which takes a second
        // draw per row.
        d.x.push_back(line ? i : 2000 + 4500.0 * i / kPoints + 300 * noise(rng));
        d.y.push_back(line ? walk : r);
        // ColorRef keeps red in the low byte: yellow within two deviations, red beyond.
        d.colors.push_back(std::abs(r) < 2 ? 0x00FFFF : 0x0000FF);
    }
    return d;
}

// The middle of five sorted times, so up to two slow runs leave the result alone. Index 2 goes
// with the five runs. Whatever `work` does is timed, the blank image included, on both sides
// alike.
double medianMs(const std::function<void()>& work)
{
    std::vector<double> times;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[2];
}

QImage blank()
{
    QImage image(kSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

// The same points mapped into about the plot the chart lays out, drawn by QPainter alone.
QPolygonF mapped(const Data& d)
{
    // Both spans must be above zero, as they divide below. The lowest x lands on pixel 70 and the
    // highest on 1580; the lowest y lands on 930 and the highest on 30, as image rows grow
    // downwards.
    const auto [xlo, xhi] = std::minmax_element(d.x.begin(), d.x.end());
    const auto [ylo, yhi] = std::minmax_element(d.y.begin(), d.y.end());
    const QRectF plot(70, 30, 1510, 900);
    QPolygonF points;
    points.reserve(kPoints);
    for (int i = 0; i < kPoints; ++i)
        points.append(QPointF(plot.left() + (d.x[size_t(i)] - *xlo) / (*xhi - *xlo) * plot.width(),
                              plot.bottom() - (d.y[size_t(i)] - *ylo) / (*yhi - *ylo) * plot.height()));
    return points;
}

// The ratio compares drawing alone; filling is shown beside it but left out. Above 1 the chart is
// the slower.
void report(const char* what, double fill, double chart, double raw)
{
    std::printf("%-34s fill %7.1f ms   chart %7.1f ms   QPainter %7.1f ms   ratio %.2f\n", what, fill, chart, raw, chart / raw);
}

void lineBench()
{
    const Data d = makeData(true);
    CPlotvia chart;
    QElapsedTimer timer;
    timer.start();
    // Repainting stays off while points are added and comes back on inside the timed part, so
    // anything that switch triggers counts as filling.
    chart.SetAutoRepaint(false);
    chart.AddSeries(CPlotvia::FastLine);
    chart.FL_LinePen_SetWidth(0, 2);
    chart.Series_SetColor(0, 0xFF0000);
    for (int i = 0; i < kPoints; ++i)
        chart.FL_AddRealTime(0, d.x[size_t(i)], d.y[size_t(i)], QString(), 0x00FFFF);
    chart.Axis_Bottom(QStringLiteral("Dado"), true);
    chart.Axis_Left(QStringLiteral("Média móvel"), true);
    chart.Title_Header(QStringLiteral("65 535 pontos"), true, 8, true);
    chart.SetAutoRepaint(true);
    const double fill = timer.nsecsElapsed() / 1e6;

    // The painter is declared after the image and so is destroyed first, as QPainter requires of
    // the device it paints on.
    const double drawn = medianMs([&] {
        QImage image = blank();
        QPainter painter(&image);
        chart.Draw(painter, image.rect());
    });
    const QPolygonF points = mapped(d);
    const double raw = medianMs([&] {
        QImage image = blank();
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        // Separate segments have no joins between them; the round caps cover the corners.
        painter.setPen(QPen(QColor(0, 0, 255), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // Segments in one call: a single polyline of this length strokes about ten times slower.
        QList<QLineF> segments;
        segments.reserve(kPoints);
        // Starts at 1 because each segment needs the point before it: 65534 segments in all.
        for (int i = 1; i < kPoints; ++i)
            segments.append(QLineF(points[i - 1], points[i]));
        painter.drawLines(segments);
    });
    report("fast line, 65 535 points", fill, drawn, raw);
}

void pointBench()
{
    const Data d = makeData(false);
    CPlotvia chart;
    QElapsedTimer timer;
    timer.start();
    chart.SetAutoRepaint(false);
    chart.AddSeries(CPlotvia::Points);
    chart.Series_Point_Pointer(0, 1, 3, 3, true, false, 0xFF0000, 2);
    // Building each label is part of the fill time, and labels count from 1.
    for (int i = 0; i < kPoints; ++i)
        chart.Series_AddXY(0, d.x[size_t(i)], d.y[size_t(i)], QString::number(i + 1), d.colors[size_t(i)]);
    chart.Axis_Bottom(QStringLiteral("Valores estimados"), true);
    chart.Axis_Left(QStringLiteral("Resíduos / DP"), true);
    chart.Title_Header(QStringLiteral("Resíduos Regressão"), true, 8, true);
    chart.SetAutoRepaint(true);
    const double fill = timer.nsecsElapsed() / 1e6;

    const double drawn = medianMs([&] {
        QImage image = blank();
        QPainter painter(&image);
        chart.Draw(painter, image.rect());
    });
    const QPolygonF points = mapped(d);
    const double raw = medianMs([&] {
        QImage image = blank();
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(0, 0, 255), 2));
        // Matches neither colour in the data, so the first point always sets the brush. After that
        // it changes only when the colour does, which spares a state change per point while
        // keeping the drawing order.
        fw::ColorRef brush = ~0u;
        for (int i = 0; i < kPoints; ++i) {
            if (d.colors[size_t(i)] != brush) {
                brush = d.colors[size_t(i)];
                painter.setBrush(fw::fromColorRef(brush));
            }
            // These are radii, so each marker is 8 pixels wide before the pen.
            painter.drawEllipse(points[i], 4.0, 4.0);
        }
    });
    report("points in their colours, 65 535", fill, drawn, raw);
}

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform when QApplication is built, so the default must be in place by then; a
    // value already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    lineBench();
    pointBench();
    return 0;
}
