// The chart component's page: each series kind once, filled as the modelling views fill them,
// with the sample of a price-per-m2 model.

#include "Demos.h"

#include "charts/Plotvia.h"

#include <QGridLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <random>

namespace {

// Colours are written as 0xBBGGRR, with red in the lowest byte, so 0x0000FF is red and 0xFF0000 is
// blue.
constexpr fw::ColorRef kYellow = 0x00FFFF;
constexpr fw::ColorRef kRed = 0x0000FF;
constexpr fw::ColorRef kBlue = 0xFF0000;

// The three vectors run in parallel: one index is one row of the sample. The charts index them
// together, so they must keep the same length.
struct Model {
    std::vector<double> estimate; // R$/m2
    std::vector<double> observed;
    std::vector<double> residual; // standardised
};

Model model()
{
    // The fixed seed repeats the same sample on each run, which keeps the charts comparable
    // between runs.
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> price(2400, 7200);
    std::normal_distribution<double> noise(0, 0.85);
    Model m;
    for (int i = 0; i < 64; ++i) {
        const double e = price(rng);
        // Rows 9 and 41, labelled 10 and 42 on the charts, get fixed residuals beyond 2 in size,
        // so the sample has an outlier on both sides whatever the noise gives.
        const double r = i == 9 ? 2.6 : i == 41 ? -2.3 : noise(rng);
        m.estimate.push_back(e);
        m.residual.push_back(r);
        // One standard deviation is worth 380 R$/m2 here: an estimate of 5000 with residual 2.6 is
        // observed at 5988.
        m.observed.push_back(e + 380 * r);
    }
    return m;
}

// Residuals against estimates, with the reference lines at -2, 0 and +2 and the row numbers.
void residuals(CPlotvia& c, const Model& m)
{
    c.SetAutoRepaint(false);
    // Series are addressed by the order in which they are added: 0 to 2 are the reference lines
    // and 3 the points. The middle line, at zero, is blue and the outer two are red.
    for (int k = 0; k < 3; ++k) {
        c.AddSeries(CPlotvia::FastLine);
        c.FL_LinePen_SetWidth(k, 2);
        c.Series_SetColor(k, k == 1 ? kBlue : kRed);
    }
    c.AddSeries(CPlotvia::Points);
    c.Series_Marks(3, true, 2, true, 0, 8, 0);
    c.Series_Point_Pointer(3, 1, 3, 3, true, false, kBlue, 2);
    c.Axis_BL_SetStyle(2);
    // A 2% margin keeps the extreme points off the frame: estimates from 2400 to 7200 would give
    // an axis from 2352 to 7344. The sample must not be empty, since both results are
    // dereferenced.
    const double lo = *std::min_element(m.estimate.begin(), m.estimate.end()) * 0.98;
    const double hi = *std::max_element(m.estimate.begin(), m.estimate.end()) * 1.02;
    c.Axis_Bottom_SetMinMax(lo, hi);
    c.Axis_Left_SetMinMax(-3.1, 3.1);
    // Points strictly within 2 deviations are yellow; those at 2 or beyond are red and match the
    // area outside the outer lines.
    for (size_t i = 0; i < m.estimate.size(); ++i)
        c.Series_AddXY(3, m.estimate[i], m.residual[i], QString::number(i + 1), std::abs(m.residual[i]) < 2 ? kYellow : kRed);
    for (int k = 0; k < 3; ++k) {
        // k of 0, 1 and 2 gives heights -2, 0 and 2. Two points per line are enough, at the ends
        // of the bottom axis.
        c.FL_AddRealTime(k, lo, 2.0 * (k - 1), QString(), kYellow);
        c.FL_AddRealTime(k, hi, 2.0 * (k - 1), QString(), kYellow);
    }
    c.Axis_Left(QStringLiteral("Resíduos / DP"), true);
    c.Axis_Bottom(QStringLiteral("Valores estimados (R$/m²)"), true);
    c.Title_Header(QStringLiteral("Resíduos Regressão"), true, 8, true);
    c.SetAutoRepaint(true);
}

// Estimated against observed, the least-squares trend and the identity line.
void adherence(CPlotvia& c, const Model& m)
{
    c.SetAutoRepaint(false);
    c.AddSeries(CPlotvia::FastLine);
    c.AddSeries(CPlotvia::Points);
    c.AddSeries(CPlotvia::FastLine);
    // The trend line gets no points of its own: it names its source here, and CheckDataSource(0)
    // is called further down, once the points are in series 1.
    c.Series_SetFunction(0, CPlotvia::FunctionTrend, 0, 0, 0);
    c.Series_SetDataSource(0, QStringLiteral("Series1"));
    c.FL_LinePen_SetWidth(0, 2);
    c.Series_Point_Pointer(1, 1, 3, 3, true, false, kBlue, 2);
    c.FL_LinePen_SetWidth(2, 1);
    c.Series_SetColor(2, 0);
    c.Axis_BL_SetStyle(2);
    // The starting values lie outside the data, so the first row replaces both. The range covers
    // observed and estimated values together, and the identity line from (lo, lo) to (hi, hi) then
    // spans the points on both axes.
    double lo = 1e300, hi = -1e300;
    for (size_t i = 0; i < m.estimate.size(); ++i) {
        c.Series_AddXY(1, m.observed[i], m.estimate[i], QString::number(i + 1), kYellow);
        lo = std::min({lo, m.observed[i], m.estimate[i]});
        hi = std::max({hi, m.observed[i], m.estimate[i]});
    }
    c.Series_AddXY(2, lo, lo, QString(), 0);
    c.Series_AddXY(2, hi, hi, QString(), 0);
    c.Series_CheckDataSource(0);
    c.Axis_Left(QStringLiteral("Estimado"), true);
    c.Axis_Bottom(QStringLiteral("Observado"), true);
    c.Title_Header(QStringLiteral("Valores Estimados x Observados"), true, 8, true);
    c.SetAutoRepaint(true);
}

// Frequencies of the standardised residuals over the reduced normal curve.
void distribution(CPlotvia& c, const Model& m)
{
    c.SetAutoRepaint(false);
    c.AddSeries(CPlotvia::FrequencyColumns);
    c.Series_Marks(0, true, 2, true, 0, 8, 0);
    c.AddSeries(CPlotvia::FastLine);
    c.FL_LinePen_SetWidth(1, 2);
    c.Series_SetColor(1, kBlue);
    c.Axis_Bottom_SetMinMax(-3.5, 3.5);
    // The curve has 61 points from -3 to 3 in steps of 0.1. 6.283184 stands for 2π, so the peak at
    // x = 0 is about 0.399.
    for (int k = 0; k <= 60; ++k) {
        const double x = -3.0 + 0.1 * k;
        c.FL_AddRealTime(1, x, std::exp(-x * x / 2) / std::sqrt(6.283184), QString(), kBlue);
    }
    const int classes = 8;
    const auto [rlo, rhi] = std::minmax_element(m.residual.begin(), m.residual.end());
    // Dividing by one less than the number of classes centres the first class on the smallest
    // residual and the last on the largest. From -2.3 to 2.6 the width is 0.7 and the centres run
    // -2.3, -1.6 and so on up to 2.6. As classes exclude their upper edge, this also keeps the
    // largest residual inside the last one. The two fixed outliers ensure that the width is not
    // zero.
    const double w = (*rhi - *rlo) / (classes - 1);
    for (int j = 0; j < classes; ++j) {
        const double lower = *rlo - w / 2 + j * w;
        const auto count = std::count_if(m.residual.begin(), m.residual.end(), [&](double r) { return r >= lower && r < lower + w; });
        // The bar stands at the centre of its class and its height is the share of the rows, not
        // their number.
        c.Series_AddXY(0, lower + w / 2, double(count) / double(m.residual.size()), QString(), 0x00FF00);
    }
    c.Title_Header(QStringLiteral("Distribuição Freqüências"), true, 8, true);
    c.SetAutoRepaint(true);
}

// One bar per variable in the automatic colours, as the correlation view draws them.
void correlations(CPlotvia& c)
{
    const double r[] = {0.71, 0.83, -0.38, 0.42, -0.61, 1.0};
    c.SetAutoRepaint(false);
    c.AddSeries(CPlotvia::Bar);
    c.Series_SetColorEachPoint(0, true);
    // Coefficients become percentages rounded upwards, which for negative ones means towards zero:
    // -0.385 would give -38.
    for (int i = 0; i < 6; ++i)
        c.Series_AddXY(0, i + 1, std::ceil(100 * r[i]), QString(), CPlotvia::AutoColor);
    c.Series_Marks(0, true, 0, false, 0, 8, 0);
    c.Title_Header(QStringLiteral("Correlações isoladas p/Preço/m²"), true, 8, true);
    c.SetAutoRepaint(true);
}

// Three variables of the sample as 3-D points labelled with their row numbers.
void variables(CPlotvia& c)
{
    std::mt19937 rng(9);
    std::uniform_real_distribution<double> area(45, 240);
    std::uniform_int_distribution<int> rooms(1, 4);
    c.SetAutoRepaint(false);
    c.AddSeries(CPlotvia::Points3D);
    c.Series_Marks(0, true, 2, true, 0, 8, 0);
    c.Series_Point3D_Pointer(0, 1, 4, 4, true, false);
    c.Axis_BL_SetStyle(2);
    c.Axis_Aspect(75, 30);
    c.Axis_Depth(QStringLiteral("Dormitórios"), true);
    c.Series_SetColor(0, 255);
    for (int i = 0; i < 36; ++i) {
        // Area and rooms draw from the same generator, so swapping these two lines would change
        // the whole sample.
        const double a = area(rng);
        const int d = rooms(rng);
        // Price grows with area and rooms, plus a swing of up to 60000 either way that keeps the
        // points off a plane. The first point has no swing, as sin(0) is 0.
        c.Series_AddXYZ(0, a, 4800 * a + 25000 * d + 60000 * std::sin(i * 1.7), d, QString::number(i + 1), 255);
    }
    c.Axis_Bottom(QStringLiteral("Área"), true);
    c.Axis_Left(QStringLiteral("Preço"), true);
    c.Title_Header(QString(), true, 8, true);
    c.SetAutoRepaint(true);
}

// The estimate of an item and its confidence and prediction bounds over its area.
void projection(CPlotvia& c)
{
    const fw::ColorRef colours[] = {0, fw::RGBRef(51, 102, 255), fw::RGBRef(51, 102, 255), fw::RGBRef(255, 102, 0),
                                    fw::RGBRef(255, 102, 0)};
    // Entries pair with colours by index: 0 is the estimate, 1 and 2 the inner bounds at 5%, 3 and
    // 4 the outer ones at 13%.
    const double spread[] = {0, -0.05, 0.05, -0.13, 0.13};
    c.SetAutoRepaint(false);
    for (int k = 0; k < 5; ++k) {
        c.AddSeries(CPlotvia::FastLine);
        c.FL_LinePen_SetWidth(k, k == 0 ? 4 : 2);
        c.Series_SetColor(k, colours[k]);
    }
    c.Axis_BL_SetStyle(2);
    c.Axis_Bottom_SetMinMax(60, 260);
    // The top is 1,815,000, just above the highest bound: at area 260 the total is 1,430,000 and
    // the outer bound 1,801,800.
    c.Axis_Left_SetMinMax(0, 1.1 * 1.65e6);
    for (int p = 0; p <= 20; ++p) {
        const double area = 60 + 10 * p;
        const double total = 52000 + area * 5300;
        // The spread is narrowest at p = 10, area 160, and doubles towards both ends. At area 160
        // the total is 900,000 and the upper outer bound 1,017,000; at area 260 the 13% has become
        // 26%.
        for (int k : {1, 0, 2, 3, 4})
            c.FL_AddRealTime(k, area, total * (1 + spread[k] * (1 + std::abs(p - 10) / 10.0)), QString(), 0xFFFF);
    }
    c.Axis_Bottom(QStringLiteral("Área"), true);
    c.Title_Header(QStringLiteral("Total"), true, 8, true);
    c.SetAutoRepaint(true);
}

QWidget* page()
{
    auto* page = new QWidget;
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(6, 6, 6, 6);
    grid->setSpacing(6);
    // One sample feeds the residual, adherence and distribution charts, so a row number means the
    // same row in the first two.
    const Model m = model();

    // The residual chart with its strip above it, as the residual views lay them out.
    auto* host = new QWidget(page);
    auto* column = new QVBoxLayout(host);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* chart = new CPlotvia;
    chart->Create(host, QRect(), 6059);
    chart->GetStrip()->setFixedHeight(30);
    column->addWidget(chart->GetStrip());
    column->addWidget(chart);
    residuals(*chart, m);
    grid->addWidget(host, 0, 0);

    using Fill = void (*)(CPlotvia&, const Model&);
    // The last three charts take no model, so lambdas adapt them to the common signature. They
    // must stay without captures to convert to a function pointer.
    const Fill fills[] = {adherence, distribution, [](CPlotvia& c, const Model&) { correlations(c); },
                          [](CPlotvia& c, const Model&) { variables(c); }, [](CPlotvia& c, const Model&) { projection(c); }};
    for (int i = 0; i < 5; ++i) {
        auto* c = new CPlotvia;
        c->Create(page, QRect(), 6060 + i);
        fills[i](*c, m);
        // Cell (0, 0) holds the residual chart, so the others start one place on: i = 0 goes to
        // (0, 1), i = 2 to (1, 0) and i = 4 to (1, 2).
        grid->addWidget(c, (i + 1) / 3, (i + 1) % 3);
    }
    return page;
}

} // namespace

// Constructing this object adds the page to demos() before main runs. The widgets are built later,
// when the stored function is called, because they need a QApplication.
static kitgallery::Demo demo(QStringLiteral("Gráficos (CPlotvia)"), [] { return page(); });
