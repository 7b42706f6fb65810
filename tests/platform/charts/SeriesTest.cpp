// What a chart keeps of the calls that fill it: series of every kind with their points,
// labels and colours, function series, and the scales of the axes.

#include "charts/Plotvia.h"

#include "framework/Colors.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <vector>

namespace {

// Charts are filled through their public calls and read back through series(),
// Series_GetPointColor and the axis ranges; a picture is painted only to show that extreme scales
// can be drawn. A series is addressed by the index AddSeries returned, counted from 0 in order of
// creation, so several tests add a series beforehand to keep the tested one off index 0. Function
// series get their points when the function is set or the data source is checked, which makes the
// order of those calls matter. The tick tests leave the chart out and call niceTicks, tickText and
// valueText directly.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// One kind of series to run the test with; threeD chooses the call that adds the points and
// whether the depths are checked too.
struct KindCase {
    int kind;
    bool threeD;
};

class ChartsSeries : public ::testing::TestWithParam<KindCase> {};

TEST_P(ChartsSeries, KeepsEveryPointWithItsLabelAndColourInOrder)
{
    const KindCase c = GetParam();
    CPlotvia chart;
    // This series occupies index 0 and must stay empty, so that a point filed under the wrong
    // index is noticed.
    ASSERT_EQ(chart.AddSeries(CPlotvia::Points), 0);
    const int s = chart.AddSeries(c.kind);
    ASSERT_EQ(s, 1);
    if (c.threeD) {
        chart.Series_AddXYZ(s, 1.5, -2, 7, QStringLiteral("1"), 0x0000FF);
        chart.Series_AddXYZ(s, 3, 4.25, 8, QString(), 0x00FFFF);
        chart.Series_AddXYZ(s, 5, 6, 9, QStringLiteral("12"), 0);
    } else {
        chart.Series_AddXY(s, 1.5, -2, QStringLiteral("1"), 0x0000FF);
        // The middle point goes in through the other adding call, whatever the kind, since both
        // must append to the same list in order.
        chart.FL_AddRealTime(s, 3, 4.25, QString(), 0x00FFFF);
        chart.Series_AddXY(s, 5, 6, QStringLiteral("12"), 0);
    }
    const charts::Series* series = chart.series(s);
    ASSERT_NE(series, nullptr);
    EXPECT_EQ(int(series->kind), c.kind);
    ASSERT_EQ(series->count(), 3);
    EXPECT_EQ(series->points[0], QPointF(1.5, -2));
    EXPECT_EQ(series->points[1], QPointF(3, 4.25));
    EXPECT_EQ(series->points[2], QPointF(5, 6));
    if (c.threeD) {
        EXPECT_EQ(series->z, (QList<double>{7, 8, 9}));
    }
    EXPECT_EQ(series->label(0), QStringLiteral("1"));
    // The unlabelled point in the middle must hold its place, or "12" would slide to index 1.
    EXPECT_EQ(series->label(1), QString());
    EXPECT_EQ(series->label(2), QStringLiteral("12"));
    EXPECT_EQ(chart.Series_GetPointColor(s, 0), 0x0000FFu);
    EXPECT_EQ(chart.Series_GetPointColor(s, 1), 0x00FFFFu);
    EXPECT_EQ(chart.Series_GetPointColor(s, 2), 0u);
    EXPECT_EQ(chart.series(0)->count(), 0) << "points went to the series named";

    chart.Series_Clear(s);
    EXPECT_EQ(chart.series(s)->count(), 0);
    // Asking for the label of a point that is gone gives an empty string and must not fail.
    EXPECT_EQ(chart.series(s)->label(0), QString());
}

// The generated name holds the kind's number, so a kind can be listed once only: gtest demands
// distinct test names.
INSTANTIATE_TEST_SUITE_P(Kinds, ChartsSeries,
                         ::testing::Values(KindCase{CPlotvia::Line, false}, KindCase{CPlotvia::Bar, false},
                                           KindCase{CPlotvia::Points, false}, KindCase{CPlotvia::FastLine, false},
                                           KindCase{CPlotvia::Points3D, true}, KindCase{CPlotvia::FrequencyColumns, false}),
                         [](const auto& info) { return "Kind" + std::to_string(info.param.kind); });

TEST(ChartsSeriesErrors, UnknownKindsAndIndexesChangeNothing)
{
    CPlotvia chart;
    EXPECT_EQ(chart.AddSeries(2), -1);
    EXPECT_EQ(chart.AddSeries(-1), -1);
    EXPECT_EQ(chart.SeriesCount(), 0);
    // With no series yet, index 0 is as unknown as 3 or -1; the calls must return without effect.
    chart.Series_AddXY(0, 1, 1, QString(), 0);
    chart.Series_SetColor(3, 0xFF);
    chart.Series_Marks(-1, true, 2, true, 0, 8, 0);
    EXPECT_FALSE(chart.Series_SetFunction(0, CPlotvia::FunctionTrend, 0, 0, 0));
    EXPECT_EQ(chart.Series_GetPointColor(0, 0), 0u);
    EXPECT_EQ(chart.series(0), nullptr);

    ASSERT_EQ(chart.AddSeries(CPlotvia::Points), 0);
    EXPECT_EQ(chart.Series_GetPointColor(0, 0), 0u) << "a point that does not exist";
    // A refused function number must leave the series as plain as it was, not half switched over.
    EXPECT_FALSE(chart.Series_SetFunction(0, 7, 0, 0, 0));
    EXPECT_EQ(chart.series(0)->function, charts::FunctionKind::None);

    chart.RemoveAllSeries();
    EXPECT_EQ(chart.SeriesCount(), 0);
    EXPECT_EQ(chart.AddSeries(CPlotvia::FastLine), 0) << "indexes start again after removing all";
}

TEST(ChartsColors, AutomaticColoursFollowTheSequenceUnderPerPointColouring)
{
    CPlotvia chart;
    const int bars = chart.AddSeries(CPlotvia::Bar);
    chart.Series_SetColorEachPoint(bars, true);
    std::vector<fw::ColorRef> given;
    for (int i = 0; i < 5; ++i) {
        chart.Series_AddXY(bars, i + 1, 10.0 * i, QString(), CPlotvia::AutoColor);
        // The colour is read right after its point is added, as a caller copying it to another
        // chart would do.
        given.push_back(chart.Series_GetPointColor(bars, i));
    }
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(given[size_t(i)], fw::toColorRef(charts::automaticColor(i))) << "point " << i;
        for (int j = 0; j < i; ++j)
            EXPECT_NE(given[size_t(i)], given[size_t(j)]) << "points " << i << " and " << j << " share a colour";
    }

    // A caller copies a bar's colour to a matching point of another chart: it reads back as given.
    CPlotvia other;
    const int bars2 = other.AddSeries(CPlotvia::Bar);
    other.Series_SetColorEachPoint(bars2, true);
    // The chart colours per point here as well, and its own choice for point 0 would be
    // automaticColor(0). A given colour has precedence, so automaticColor(3) comes back.
    other.Series_AddXY(bars2, 1, 1, QString(), given[3]);
    EXPECT_EQ(other.Series_GetPointColor(bars2, 0), given[3]);
}

TEST(ChartsColors, WithoutPerPointColouringAnAutomaticPointTakesTheSeriesColour)
{
    CPlotvia chart;
    chart.AddSeries(CPlotvia::Points);
    const int s = chart.AddSeries(CPlotvia::Points);
    chart.Series_AddXY(s, 1, 1, QString(), CPlotvia::AutoColor);
    chart.Series_AddXY(s, 2, 2, QString(), 0x00FF00);
    // The tested series has index 1, and so its default colour is the second of the sequence.
    EXPECT_EQ(chart.Series_GetPointColor(s, 0), fw::toColorRef(charts::automaticColor(1)));
    EXPECT_NE(chart.Series_GetPointColor(s, 0), fw::toColorRef(chart.series(0)->color)) << "two series, two colours";

    chart.Series_SetColor(s, 0x0000FF);
    // An automatic point is not fixed to the colour it had when added: the series colour is looked
    // up on reading, so a later change reaches it.
    EXPECT_EQ(chart.Series_GetPointColor(s, 0), 0x0000FFu) << "follows the series colour";
    EXPECT_EQ(chart.Series_GetPointColor(s, 1), 0x00FF00u) << "a point's own colour stays";
}

TEST(ChartsFunction, SampledSeriesAsksTheOwnerForEachPointInOrder)
{
    CPlotvia chart;
    chart.AddSeries(CPlotvia::Points);
    const int f = chart.AddSeries(CPlotvia::Line);
    std::vector<double> asked;
    // The function refers to a local vector, so it may be called only while this test's variables
    // live.
    chart.SetFunctionCalculate([&asked](double x) {
        asked.push_back(x);
        return x * x;
    });
    ASSERT_TRUE(chart.Series_SetFunction(f, CPlotvia::FunctionCalculated, 31, 0, 1.0001));
    ASSERT_EQ(asked.size(), 31u);
    const charts::Series* s = chart.series(f);
    ASSERT_EQ(s->count(), 31);
    for (int k = 0; k < 31; ++k) {
        // Point k lies at start + k * step, here k * 1.0001, and is asked for in that order. The
        // comparison allows just a few units in the last place, which leaves little room for
        // rounding that builds up.
        EXPECT_DOUBLE_EQ(asked[size_t(k)], k * 1.0001);
        EXPECT_DOUBLE_EQ(s->points[k].y(), k * 1.0001 * k * 1.0001);
    }
    // The last point lies at 30 * 1.0001 = 30.003.
    EXPECT_GT(s->points.last().x(), 30.0) << "the last point lies just beyond 30";

    // An owner that hands out precomputed values by a counter gets exactly one call per point.
    int next = 0;
    const std::vector<double> curve = {5, 4, 3, 2, 1};
    // std::min keeps the index within the five values even if too many calls come, while next goes
    // on counting, so a surplus call shows in the check below instead of reading past the end.
    chart.SetFunctionCalculate([&](double) { return curve[size_t(std::min(next++, 4))]; });
    chart.Series_SetFunction(f, CPlotvia::FunctionCalculated, 5, 10, 0.5);
    EXPECT_EQ(next, 5);
    // Starting at 10 in steps of 0.5, five points end at 12. They replace the 31 points sampled
    // before instead of following them.
    EXPECT_EQ(chart.series(f)->points, (QList<QPointF>{{10, 5}, {10.5, 4}, {11, 3}, {11.5, 2}, {12, 1}}));

    // Without an owner function the series stays empty.
    CPlotvia lonely;
    lonely.AddSeries(CPlotvia::Line);
    // Setting the function succeeds even with no owner to ask; what is missing is the points.
    EXPECT_TRUE(lonely.Series_SetFunction(0, CPlotvia::FunctionCalculated, 10, 0, 1));
    EXPECT_EQ(lonely.series(0)->count(), 0);
}

TEST(ChartsFunction, TrendIsTheLeastSquaresLineOfItsSourceOverItsRange)
{
    CPlotvia chart;
    // The trend is made before its source, so it has index 0 and the points have index 1, the
    // number in the name "Series1".
    const int trend = chart.AddSeries(CPlotvia::FastLine);
    const int points = chart.AddSeries(CPlotvia::Points);
    chart.AddSeries(CPlotvia::FastLine);
    ASSERT_TRUE(chart.Series_SetFunction(trend, CPlotvia::FunctionTrend, 0, 0, 0));
    ASSERT_TRUE(chart.Series_SetDataSource(trend, QStringLiteral("Series1")));
    EXPECT_EQ(chart.series(trend)->count(), 0) << "the source has no points yet";

    // y = 1 + 2x with residuals +1, -1, -1, +1 around it: the fit is the line itself.
    const double xs[] = {1, 2, 3, 4};
    const double ys[] = {4, 4, 6, 10};
    for (int i = 0; i < 4; ++i)
        chart.Series_AddXY(points, xs[i], ys[i], QString::number(i + 1), 0x00FFFF);
    // A point without a usable x must stay out of the fit: one NaN in the sums would spoil slope
    // and intercept alike, and y = 100 would pull the line away.
    chart.Series_AddXY(points, kNaN, 100, QString(), 0x00FFFF);
    // The source has changed since the function was set, and this call computes the line anew from
    // its present points.
    chart.Series_CheckDataSource(trend);
    const charts::Series* s = chart.series(trend);
    // A straight line needs two points, which lie at the smallest and the largest x of the source.
    ASSERT_EQ(s->count(), 2);
    // Least squares of (1,4) (2,4) (3,6) (4,10): slope 2, intercept 1.
    EXPECT_DOUBLE_EQ(s->points[0].x(), 1);
    // The means are 2.5 and 6, the slope is 10 / 5 = 2 and the intercept 6 - 2 * 2.5 = 1, so the
    // ends lie at 1 + 2 * 1 = 3 and 1 + 2 * 4 = 9.
    EXPECT_NEAR(s->points[0].y(), 3, 1e-12);
    EXPECT_DOUBLE_EQ(s->points[1].x(), 4);
    EXPECT_NEAR(s->points[1].y(), 9, 1e-12);

    // Refilled and checked again, it follows; a source with one point or one x gives no line.
    chart.Series_Clear(points);
    chart.Series_AddXY(points, 2, 2, QString(), 0);
    chart.Series_CheckDataSource(trend);
    EXPECT_EQ(chart.series(trend)->count(), 0);
    chart.Series_AddXY(points, 2, 5, QString(), 0);
    chart.Series_CheckDataSource(trend);
    // Two points at the same x have no spread in x, and the slope would be a division by zero.
    EXPECT_EQ(chart.series(trend)->count(), 0);

    EXPECT_FALSE(chart.Series_SetDataSource(trend, QStringLiteral("Pontos")));
}

TEST(ChartsAxes, AutomaticScalesFitTheDataAndScalesSetByTheCallerStay)
{
    CPlotvia chart;
    const int s = chart.AddSeries(CPlotvia::Points);
    chart.Series_AddXY(s, 10, -5, QString(), 0);
    chart.Series_AddXY(s, 20, 5, QString(), 0);
    // Neither coordinate is finite, so this point must not widen the scales.
    chart.Series_AddXY(s, kInf, kNaN, QString(), 0);
    charts::Range x = chart.bottomRange();
    charts::Range y = chart.leftRange();
    EXPECT_LT(x.min, 10);
    // The margin beyond the data is there but small: less than 1 at either end of a width of 10.
    EXPECT_GT(x.min, 9);
    EXPECT_GT(x.max, 20);
    EXPECT_LT(x.max, 21);
    EXPECT_LT(y.min, -5);
    EXPECT_GT(y.max, 5);

    chart.Axis_Bottom_SetMinMax(0, 100);
    chart.Axis_Left_SetMinMax(3, -3); // reversed: the smaller is the minimum
    chart.Series_AddXY(s, 500, 500, QString(), 0);
    // A scale set by the caller is kept exactly, without a margin, although a point at 500 has
    // just been added.
    EXPECT_EQ(chart.bottomRange(), (charts::Range{0, 100}));
    EXPECT_EQ(chart.leftRange(), (charts::Range{-3, 3}));

    chart.Axis_Bottom_SetAutomatic(true);
    EXPECT_GT(chart.bottomRange().max, 500);

    // Switching to manual keeps what is shown; adding points later does not move it.
    const charts::Range shown = chart.bottomRange();
    chart.Axis_Bottom_SetAutomatic(false);
    chart.Series_AddXY(s, 5000, 0, QString(), 0);
    EXPECT_EQ(chart.bottomRange(), shown);

    // A scale that cannot be drawn (infinite bound) falls back to fitting the data.
    chart.Axis_Left_SetMinMax(0, kInf);
    // The fallback takes in the point at y = 500 added above, hence the second check.
    EXPECT_TRUE(std::isfinite(chart.leftRange().max));
    EXPECT_GT(chart.leftRange().max, 500);
}

TEST(ChartsAxes, ExtremeValuesAndScalesStillDraw)
{
    CPlotvia chart;
    const int s = chart.AddSeries(CPlotvia::Points);
    // The distance between these values is 2e308, more than a double can hold (about 1.8e308), so
    // a plain max - min would be infinite.
    chart.Series_AddXY(s, -1e308, 1e308, QStringLiteral("1"), 0);
    chart.Series_AddXY(s, 1e308, -1e308, QStringLiteral("2"), 0);
    chart.Series_Marks(s, true, 0, true, 0, 8, 0);
    EXPECT_TRUE(std::isfinite(chart.bottomRange().span()));
    QImage image(300, 200, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    chart.Draw(painter, image.rect());

    chart.Axis_Left_SetMinMax(1e-300, 2e-300);
    // Equal bounds have no width to divide by when values are mapped to pixels, so the range has
    // to be widened before drawing.
    chart.Axis_Bottom_SetMinMax(5, 5);
    EXPECT_GT(chart.bottomRange().span(), 0);
    chart.Draw(painter, image.rect());
}

TEST(ChartsAxes, BarsAndColumnsKeepTheirZeroBaselineAndWholeWidth)
{
    CPlotvia chart;
    const int columns = chart.AddSeries(CPlotvia::FrequencyColumns);
    for (int i = 0; i < 5; ++i)
        chart.Series_AddXY(columns, 1 + i, 0.1 * (i + 1), QString(), 0x00FF00);
    EXPECT_DOUBLE_EQ(chart.series(columns)->columnWidth(), 1.0) << "classes touch";
    EXPECT_EQ(chart.leftRange().min, 0);
    // A column of width 1 at position 1 reaches from 0.5 to 1.5 and the one at 5 ends at 5.5; a
    // scale fitted to the positions alone would cut both in half.
    EXPECT_LT(chart.bottomRange().min, 0.5) << "the first column shows whole";
    EXPECT_GT(chart.bottomRange().max, 5.5);

    CPlotvia negative;
    const int bars = negative.AddSeries(CPlotvia::Bar);
    negative.Series_AddXY(bars, 1, -12, QString(), 0);
    negative.Series_AddXY(bars, 2, -30, QString(), 0);
    // With negative values alone the baseline is the upper end of the scale, again exactly 0
    // without a margin.
    EXPECT_EQ(negative.leftRange().max, 0);
    // Bars one unit apart take 0.7 of it and leave a gap, unlike the columns above.
    EXPECT_NEAR(negative.series(bars)->columnWidth(), 0.7, 1e-12);
}

// count is the number of ticks asked for, not a promise: values may hold more or fewer. texts may
// be shorter than values and is checked from the first tick on.
struct TickCase {
    double min;
    double max;
    int count;
    std::vector<double> values;
    int decimals;
    std::vector<const char*> texts;
};

// gtest finds this by its name and the argument's type and uses it to print the parameter in its
// messages.
[[maybe_unused]] void PrintTo(const TickCase& c, std::ostream* out)
{
    *out << c.min << ".." << c.max << " in " << c.count;
}

class ChartsTicks : public ::testing::TestWithParam<TickCase> {};

TEST_P(ChartsTicks, RoundValuesWithTheDecimalsTheirStepNeeds)
{
    const TickCase c = GetParam();
    const charts::Ticks t = charts::niceTicks({c.min, c.max}, c.count);
    // The sizes must agree before the loops, which index both lists by the same number.
    ASSERT_EQ(t.values.size(), qsizetype(c.values.size()));
    for (size_t i = 0; i < c.values.size(); ++i)
        EXPECT_NEAR(t.values[qsizetype(i)], c.values[i], 1e-9) << i;
    EXPECT_EQ(t.decimals, c.decimals);
    for (size_t i = 0; i < c.texts.size(); ++i)
        EXPECT_EQ(charts::tickText(t.values[qsizetype(i)], t.decimals), QString::fromUtf8(c.texts[i]));
}

// The steps are 1, 2 or 5 times a power of ten. From 0 to 1 with four ticks asked for, 0.5 gives
// three ticks, where 0.2 would give six. Ticks stay inside the range, so 0 to 28 ends at 25, and a
// range without width gives none. Texts have a decimal comma and dots between thousands.
INSTANTIATE_TEST_SUITE_P(Table, ChartsTicks,
                         ::testing::Values(TickCase{-2.5, 2.5, 5, {-2, -1, 0, 1, 2}, 0, {"-2", "-1", "0"}},
                                           TickCase{0, 1, 4, {0, 0.5, 1}, 1, {"0,0", "0,5", "1,0"}},
                                           TickCase{0, 1, 6, {0, 0.2, 0.4, 0.6, 0.8, 1}, 1, {"0,0", "0,2"}},
                                           TickCase{0.98 * 1234, 1.02 * 1500, 4, {1300, 1400, 1500}, 0, {"1.300", "1.400"}},
                                           TickCase{-0.013, 0.011, 3, {-0.01, 0, 0.01}, 2, {"-0,01", "0,00", "0,01"}},
                                           TickCase{0, 28, 6, {0, 5, 10, 15, 20, 25}, 0, {"0", "5"}},
                                           TickCase{1250000, 1750000, 3, {1400000, 1600000}, 0, {"1.400.000", "1.600.000"}},
                                           // a 1/y² model's estimates: exponent labels, never a row of zeros
                                           TickCase{1e-11, 3e-11, 4, {1e-11, 1.5e-11, 2e-11, 2.5e-11, 3e-11}, 12,
                                                    {"1E-11", "1,5E-11", "2E-11"}},
                                           TickCase{-2e-9, 1e-9, 3, {-2e-9, -1e-9, 0, 1e-9}, 9, {"-2E-09", "-1E-09", "0"}},
                                           TickCase{1, 1, 5, {}, 0, {}}));

TEST(ChartsTicks, WholeStepsForBarsAtWholePositions)
{
    // Eight ticks over a span of 3 would call for a step below 1; the last argument holds it at
    // whole numbers, so no tick falls between two bars.
    const charts::Ticks t = charts::niceTicks({0.5, 3.5}, 8, true);
    EXPECT_EQ(t.values, (QList<double>{1, 2, 3}));
    EXPECT_EQ(t.decimals, 0);
}

TEST(ChartsTicks, PointValuesShowThreeSignificantDigitsInPtBr)
{
    EXPECT_EQ(charts::valueText(0.1875), QStringLiteral("0,188"));
    // Zeros after the comma are not significant digits, so 0.09375 keeps 938 and gets four
    // decimals.
    EXPECT_EQ(charts::valueText(0.09375), QStringLiteral("0,0938"));
    EXPECT_EQ(charts::valueText(12.5), QStringLiteral("12,5"));
    // Digits before the comma are never dropped to reach three; the value is rounded to a whole
    // number instead.
    EXPECT_EQ(charts::valueText(1234.5), QStringLiteral("1.235"));
    EXPECT_EQ(charts::valueText(-0.5), QStringLiteral("-0,5"));
    EXPECT_EQ(charts::valueText(0), QStringLiteral("0"));
    EXPECT_EQ(charts::valueText(kInf), QStringLiteral("Erro"));
}

} // namespace
