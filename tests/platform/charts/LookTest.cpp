// The charts of the modelling views built as those views build them, on screen and on paper:
// written as pictures into QUORAL_SCREENSHOTS (when set) to be looked at, and checked for the
// texts and colours a reader needs.

#include "ChartFixture.h"

#include "support/Screenshot.h"

#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

// Colour numbers here hold red in the lowest byte and blue in the highest, the reverse of the
// usual RRGGBB: 0x00FFFF is red plus green, which the test below looks for as QColor(255, 255, 0),
// and 0x0000FF is pure red.
constexpr fw::ColorRef kYellow = 0x00FFFF;
constexpr fw::ColorRef kRedRef = 0x0000FF;
constexpr fw::ColorRef kBlueRef = 0xFF0000;

// The two vectors run in parallel: one index is one data row, and the charts label it index + 1.
// Both must have the same length, since the loops are bounded by estimate and index residual with
// it.
struct Sample {
    std::vector<double> estimate;
    std::vector<double> residual; // standardised
};

// Estimates of a price-per-m2 model and their standardised residuals, two of them outliers.
Sample sample(int n)
{
    // A fixed seed repeats the same sample on every run, so pictures can be compared and the pixel
    // counts in the test stay steady.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> price(2200, 6400);
    std::normal_distribution<double> noise(0, 0.9);
    Sample s;
    for (int i = 0; i < n; ++i) {
        s.estimate.push_back(price(rng));
        s.residual.push_back(noise(rng));
    }
    // Written over the random draws once the loop is done, so at least two rows lie beyond the +-2
    // limits. Index 17 needs n to be 18 or more. On the charts these are rows 6 and 18.
    s.residual[5] = 2.4;
    s.residual[17] = -2.7;
    return s;
}

// Series are addressed by the order in which they were added: 0 to 2 are the horizontal limit
// lines and 3 holds the points, so each AddSeries has to come before the calls that style its
// index.
void residualChart(CPlotvia& chart, const Sample& s, bool numbers)
{
    chart.SetAutoRepaint(false);
    for (int i = 0; i < 3; ++i) {
        chart.AddSeries(CPlotvia::FastLine);
        chart.FL_LinePen_SetWidth(i, 2);
    }
    chart.Series_SetColor(0, kRedRef);
    chart.Series_SetColor(1, kBlueRef);
    chart.Series_SetColor(2, kRedRef);
    chart.AddSeries(CPlotvia::Points);
    chart.Series_Marks(3, numbers, 2, true, 0, 8, 0);
    chart.Series_Point_Pointer(3, 1, 3, 3, true, false, kBlueRef, 2);
    chart.Axis_BL_SetStyle(2);
    chart.Axis_Bottom_SetAutomatic(false);
    chart.Axis_Left_SetAutomatic(false);
    // Widening by a factor works because the estimates are positive: 2200 would give 2156, and
    // 6400 would give 6528. With a negative minimum the factor would move the limit inwards and
    // cut points off.
    const double lo = *std::min_element(s.estimate.begin(), s.estimate.end()) * 0.98;
    const double hi = *std::max_element(s.estimate.begin(), s.estimate.end()) * 1.02;
    // Starting from 2 keeps the +-2 lines inside the axis even when all residuals are small. If
    // the -2.7 set in the sample is the largest in size, the axis runs from -3.2 to 3.2.
    double r = 2;
    for (double e : s.residual)
        r = std::max(r, std::abs(e));
    chart.Axis_Bottom_SetMinMax(lo, hi);
    chart.Axis_Left_SetMinMax(-r - 0.5, r + 0.5);
    for (size_t i = 0; i < s.estimate.size(); ++i)
        chart.Series_AddXY(3, s.estimate[i], s.residual[i], QString::number(i + 1), std::abs(s.residual[i]) < 2 ? kYellow : kRedRef);
    // Two points at the ends of the bottom axis are enough for each level line: k = 0, 1, 2 gives
    // the heights -2, 0 and 2.
    for (int k = 0; k < 3; ++k) {
        chart.FL_AddRealTime(k, lo, -2.0 + 2 * k, QString(), kYellow);
        chart.FL_AddRealTime(k, hi, -2.0 + 2 * k, QString(), kYellow);
    }
    chart.Axis_Left(QStringLiteral("Resíduos / DP"), true);
    chart.Axis_Bottom(QStringLiteral("Valores estimados"), true);
    chart.Title_Header(QStringLiteral("Resíduos Regressão"), true, 8, true);
    chart.SetAutoRepaint(true);
}

// Observed values go along the bottom and estimates up the side. Series 1 has the points, series 0
// a trend computed from a data source, and series 2 the diagonal where both values agree.
void adherenceChart(CPlotvia& chart, const Sample& s)
{
    chart.SetAutoRepaint(false);
    chart.AddSeries(CPlotvia::FastLine);
    chart.AddSeries(CPlotvia::Points);
    chart.AddSeries(CPlotvia::FastLine);
    chart.Series_SetFunction(0, CPlotvia::FunctionTrend, 0, 0, 0);
    chart.Series_SetDataSource(0, QStringLiteral("Series1"));
    chart.FL_LinePen_SetWidth(0, 2);
    chart.Series_Marks(1, true, 2, true, 0, 8, 0);
    chart.Series_Point_Pointer(1, 1, 3, 3, true, false, kBlueRef, 2);
    chart.FL_LinePen_SetWidth(2, 1);
    chart.Axis_BL_SetStyle(2);
    chart.Legend_SetVisible(false);
    double lo = 1e300, hi = -1e300;
    for (size_t i = 0; i < s.estimate.size(); ++i) {
        // The observed value is rebuilt from the residual at 320 per unit: 2.4 puts it 768 above
        // the estimate. A positive residual therefore falls to the right of the diagonal.
        const double observed = s.estimate[i] + 320 * s.residual[i];
        chart.Series_AddXY(1, observed, s.estimate[i], QString::number(i + 1), kYellow);
        lo = std::min({lo, observed, s.estimate[i]});
        hi = std::max({hi, observed, s.estimate[i]});
    }
    // One common range for both coordinates makes this the line y = x, long enough to span every
    // point in either direction.
    chart.Series_AddXY(2, lo, lo, QString(), 0);
    chart.Series_AddXY(2, hi, hi, QString(), 0);
    // The trend's source was named while it had no points yet, so it is checked here, after the
    // points are in. The test expects series 0 to have points of its own afterwards.
    chart.Series_CheckDataSource(0);
    chart.Axis_Left(QStringLiteral("Estimado"), true);
    chart.Axis_Bottom(QStringLiteral("Observado"), true);
    chart.Title_Header(QString(), false, 8, true);
    chart.SetAutoRepaint(true);
}

void distributionChart(CPlotvia& chart, const Sample& s)
{
    chart.SetAutoRepaint(false);
    chart.AddSeries(CPlotvia::FrequencyColumns);
    chart.Series_Marks(0, true, 2, true, 0, 8, 0);
    chart.AddSeries(CPlotvia::FastLine);
    chart.FL_LinePen_SetWidth(1, 2);
    chart.Axis_Bottom_SetMinMax(-3.5, 3.5);
    // The standard normal density from -3 to 3 in 61 points, peaking at about 0.399 for k = 30.
    // Counting in whole steps keeps rounding from building up in x.
    for (int k = 0; k <= 60; ++k) {
        const double x = -3.0 + 0.1 * k;
        chart.FL_AddRealTime(1, x, std::exp(-x * x / 2) / std::sqrt(6.283184), QString(), kBlueRef);
    }
    const int classes = 9;
    const double lo = *std::min_element(s.residual.begin(), s.residual.end());
    const double hi = *std::max_element(s.residual.begin(), s.residual.end());
    // Dividing by one less than the number of classes centres the first class on the lowest
    // residual and the last on the highest. From -2.7 to 2.4 the width is 5.1 / 8 = 0.6375, and
    // the first class starts at -3.01875. If all residuals were equal the width would be 0 and
    // every class would stay empty.
    const double w = (hi - lo) / (classes - 1);
    for (int j = 0; j < classes; ++j) {
        const double lower = lo - w / 2 + j * w;
        int count = 0;
        // The lower bound belongs to the class and the upper one to the next, so a residual on a
        // boundary is not meant to count twice. The column's height is the share of the sample,
        // not the count.
        for (double r : s.residual)
            count += r >= lower && r < lower + w;
        chart.Series_AddXY(0, lower + w / 2, double(count) / double(s.residual.size()), QString(), 0x00FF00);
    }
    chart.Series_SetColor(1, kBlueRef);
    chart.Title_Header(QStringLiteral("Distribuição Freqüências"), false, 8, true);
    chart.SetAutoRepaint(true);
}

void correlationChart(CPlotvia& chart)
{
    const char* names[] = {"Área", "Padrão", "Idade", "Vagas", "Distância", "Preço/m²"};
    const double r[] = {0.62, 0.81, -0.44, 0.35, -0.57, 1.0};
    chart.SetAutoRepaint(false);
    chart.AddSeries(CPlotvia::Bar);
    chart.Series_SetColorEachPoint(0, true);
    // Bars show whole percentages, so 0.35 becomes 35. Rounding is upwards, which takes a negative
    // fraction towards zero. The names go through fromUtf8 because they contain accented letters.
    for (int i = 0; i < 6; ++i)
        chart.Series_AddXY(0, i + 1, std::ceil(100 * r[i]), QString::fromUtf8(names[i]), CPlotvia::AutoColor);
    chart.Series_Marks(0, true, 0, false, 0, 8, 0);
    chart.Title_Header(QStringLiteral("Correlações isoladas p/Preço/m²"), true, 8, true);
    chart.SetAutoRepaint(true);
}

void variablesChart(CPlotvia& chart, int n)
{
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> area(40, 260);
    std::uniform_int_distribution<int> rooms(1, 5);
    chart.SetAutoRepaint(false);
    chart.AddSeries(CPlotvia::Points3D);
    chart.Series_Marks(0, true, 2, true, 0, 8, 0);
    chart.Series_Point3D_Pointer(0, 1, 4, 4, true, false);
    chart.Axis_BL_SetStyle(2);
    chart.Axis_Aspect(75, 30);
    chart.Axis_Depth(QStringLiteral("Dormitórios"), true);
    chart.Series_SetColor(0, 255);
    chart.Axis_Bottom(QStringLiteral("Área"), true);
    chart.Axis_Left(QStringLiteral("Preço"), true);
    for (int i = 0; i < n; ++i) {
        // Both values come from one generator, so they are drawn in separate statements: as
        // arguments of a single call their order would be unspecified and the data could differ
        // between compilers.
        const double a = area(rng);
        const int d = rooms(rng);
        chart.Series_AddXYZ(0, a, a * 5200 + d * 21000 + 40000 * std::sin(i), d, QString::number(i + 1), 0);
    }
    chart.Title_Header(QString(), true, 8, true);
    chart.SetAutoRepaint(true);
}

// Series 0 is the thick central line; 1 and 2 form the inner band and 3 and 4 the outer one, each
// pair sharing a colour.
void projectionChart(CPlotvia& chart)
{
    chart.SetAutoRepaint(false);
    const fw::ColorRef colours[] = {0, fw::RGBRef(51, 102, 255), fw::RGBRef(51, 102, 255), fw::RGBRef(255, 102, 0),
                                    fw::RGBRef(255, 102, 0)};
    for (int k = 0; k < 5; ++k) {
        chart.AddSeries(CPlotvia::FastLine);
        chart.FL_LinePen_SetWidth(k, k == 0 ? 4 : 2);
        chart.Series_SetColor(k, colours[k]);
    }
    chart.Axis_BL_SetStyle(2);
    chart.Axis_Bottom_SetMinMax(60, 260);
    chart.Axis_Left_SetMinMax(0, 1.1 * 1.6e6);
    // Relative offsets at the middle of the range; the factor in the loop doubles them towards
    // both ends. At p = 10 the area is 160 and the total 902000, so series 4 lies 15% higher at
    // 1037300; at p = 0 and p = 20 it lies 30% higher.
    const double spread[] = {0, -0.06, 0.06, -0.15, 0.15};
    for (int p = 0; p <= 20; ++p) {
        const double area = 60 + 10 * p;
        const double total = 38000 + area * 5400;
        for (int k : {1, 0, 2, 3, 4})
            chart.FL_AddRealTime(k, area, total * (1 + spread[k] * (1 + std::abs(p - 10) / 10.0)), QString(), 0xFFFF);
    }
    chart.Title_Header(QStringLiteral("Total"), true, 8, true);
    chart.SetAutoRepaint(true);
}

void equationChart(CPlotvia& chart)
{
    chart.SetAutoRepaint(false);
    chart.AddSeries(CPlotvia::Points);
    chart.AddSeries(CPlotvia::Line);
    chart.SetFunctionCalculate([](double x) { return std::exp(7.9 + 0.42 * std::log(x) - 0.0011 * x); });
    // 31 points have 30 gaps between them, so starting at 40 with a step of 220 / 30 the last one
    // falls on 260. The logarithm in the function needs x above zero, which this range keeps.
    chart.Series_SetFunction(1, CPlotvia::FunctionCalculated, 31, 40, (260 - 40) / 30.0);
    chart.Title_Header(QStringLiteral("Estimativa p/Área"), true, 8, true);
    chart.Axis_BL_SetStyle(2);
    chart.SetAutoRepaint(true);
}

TEST(ChartsLook, ModellingViewChartsReadWellOnScreenAndOnPaper)
{
    const Sample s = sample(80);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Gráficos"));
    auto* grid = new QGridLayout(&window);
    grid->setContentsMargins(4, 4, 4, 4);
    // The charts must be declared after the window. The layout makes them its children, and being
    // destroyed first they leave it in time; otherwise the window would delete objects that live
    // on the stack.
    CPlotvia residual, adherence, distribution, correlation, variables, projection, equation;
    residualChart(residual, s, true);
    adherenceChart(adherence, s);
    distributionChart(distribution, s);
    correlationChart(correlation);
    variablesChart(variables, 40);
    projectionChart(projection);
    equationChart(equation);
    // The equation chart is left out of the three-by-two grid; it is checked by its point count
    // and drawn only on paper.
    CPlotvia* charts[] = {&residual, &adherence, &distribution, &correlation, &variables, &projection};
    for (int i = 0; i < 6; ++i)
        grid->addWidget(charts[i], i / 3, i % 3);
    window.resize(1366, 768);
    window.show();
    QApplication::processEvents();
    quoraltest::screenshot(&window, QStringLiteral("charts-views"));

    // The reader needs the outliers in red and the row numbers beside the points.
    const QImage paper = chartstest::render(residual, QSize(700, 440));
    // Each colour channel may differ by 30, which lets slightly blended edge pixels count. The
    // thresholds are only lower bounds, so small changes in drawing do not fail the test.
    EXPECT_GT(chartstest::find(paper, QColor(255, 0, 0), QRect(), 30).count, 60) << "two red outliers and the +-2 lines";
    EXPECT_GT(chartstest::find(paper, QColor(255, 255, 0), QRect(), 30).count, 200) << "yellow points";
    EXPECT_GT(adherence.series(0)->count(), 0) << "the trend follows its source";
    EXPECT_EQ(equation.series(1)->count(), 31);

    const QString folder = qEnvironmentVariable("QUORAL_SCREENSHOTS");
    if (!folder.isEmpty()) {
        const QDir dir(folder);
        // In the same order as the charts array, because one index picks both the chart and its
        // file name.
        const char* names[] = {"residual", "adherence", "distribution", "correlation", "variables3d", "projection"};
        for (int i = 0; i < 6; ++i)
            chartstest::render(*charts[i], QSize(700, 440)).save(dir.filePath(QStringLiteral("paper-%1.png").arg(QLatin1String(names[i]))));
        chartstest::render(equation, QSize(700, 440)).save(dir.filePath(QStringLiteral("paper-equation.png")));
    }
}

} // namespace
