// What a chart draws, read from the pixels of pictures: where points land, in which colours,
// lines in their series colour with gaps at missing values, columns by their height, the
// depth of 3-D points, labels, and the same drawing on a device of another resolution.

#include "ChartFixture.h"
#include "charts/PlotFrame.h"

#include <QApplication>
#include <QFile>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QPicture>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <limits>

using chartstest::Blob;
using chartstest::find;
using chartstest::render;

namespace {

// Charts are filled through calls, painted into an image, and judged by what find, extent and
// inkIn measure there: pixel counts, centres and bounding boxes of a colour, or the amount of ink
// in a rectangle. Saturated colours act as tags, so a mark is recognised by its colour and nothing
// else in that picture may share it unless the test counts on it. Most tests paint through render;
// others go through a recording, a caller's painter, a PDF printer or a PlotFrame in a scene. A
// minimum count is usually asserted before centres are compared, because the centre of nothing
// proves nothing.
const QColor kRed(255, 0, 0);
const QColor kGreen(0, 200, 0);
const QColor kBlue(0, 0, 255);

// A point series of big plain markers, so their pixels are easy to find.
int bigPoints(CPlotvia& chart)
{
    const int s = chart.AddSeries(CPlotvia::Points);
    chart.Series_Point_Pointer(s, 1, 6, 6, true, true, 0, 0);
    return s;
}

TEST(ChartsRender, PointsLandWhereTheirValuesSayInTheirOwnColours)
{
    CPlotvia chart;
    const int s = bigPoints(chart);
    // Fixed scales make positions predictable and put x = 50 outside; automatic ones would stretch
    // to take that point in and move the other three.
    chart.Axis_Bottom_SetMinMax(0, 10);
    chart.Axis_Left_SetMinMax(0, 10);
    chart.Series_AddXY(s, 2, 2, QString(), fw::toColorRef(kRed));
    chart.Series_AddXY(s, 5, 5, QString(), fw::toColorRef(kGreen));
    chart.Series_AddXY(s, 8, 8, QString(), fw::toColorRef(kBlue));
    chart.Series_AddXY(s, 50, 5, QString(), fw::toColorRef(kBlue)); // outside the scale: not drawn

    const QImage image = render(chart);
    const Blob red = find(image, kRed);
    const Blob green = find(image, kGreen);
    const Blob blue = find(image, kBlue);
    ASSERT_GT(red.count, 50);
    ASSERT_GT(green.count, 50);
    // Blue is used for two points on purpose: if the one at x = 50 were drawn too, the blue count
    // would be about twice the red and miss the tolerance of a quarter.
    EXPECT_NEAR(blue.count, red.count, red.count / 4) << "one blue marker only";
    // Equal steps in value, equal steps in pixels; y grows upwards.
    EXPECT_NEAR(blue.centre.x() - green.centre.x(), green.centre.x() - red.centre.x(), 1.5);
    // Pixel rows count downwards, so the larger value has the smaller y and these differences are
    // taken the other way round from the x ones.
    EXPECT_NEAR(red.centre.y() - green.centre.y(), green.centre.y() - blue.centre.y(), 1.5);
    EXPECT_GT(green.centre.x(), red.centre.x() + 100);
    EXPECT_LT(green.centre.y(), red.centre.y() - 50);

    // Fitted to the data, the same points spread over the whole plot.
    chart.Axis_Bottom_SetAutomatic(true);
    chart.Axis_Left_SetAutomatic(true);
    chart.Series_Clear(s);
    chart.Series_AddXY(s, 2, 2, QString(), fw::toColorRef(kRed));
    chart.Series_AddXY(s, 8, 8, QString(), fw::toColorRef(kBlue));
    const QImage fitted = render(chart);
    // On the scale 0 to 10 the points 2 and 8 are 6/10 of the plot apart; fitted, they are nearly
    // the whole width apart, at best 10/6 = 1.67 times as far. The factor 1.4 leaves room for a
    // margin at both ends.
    EXPECT_GT(find(fitted, kBlue).centre.x() - find(fitted, kRed).centre.x(), 1.4 * (blue.centre.x() - red.centre.x()));
}

TEST(ChartsRender, LinesTakeTheSeriesColourAndBreakAtMissingValues)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    CPlotvia chart;
    const int s = chart.AddSeries(CPlotvia::FastLine);
    chart.Series_SetColor(s, fw::toColorRef(kRed));
    chart.FL_LinePen_SetWidth(s, 3);
    chart.Axis_Bottom_SetMinMax(0, 4);
    chart.Axis_Left_SetMinMax(0, 4);
    // Points given yellow: a line is drawn in its series colour all the same.
    chart.FL_AddRealTime(s, 0, 1, QString(), 0x00FFFF);
    chart.FL_AddRealTime(s, 1, 1, QString(), 0x00FFFF);
    // The missing value has to keep its place in the order: were the point simply dropped, the
    // line would run on from x = 1 to x = 3 and fill the gap measured below.
    chart.FL_AddRealTime(s, nan, 2, QString(), 0x00FFFF);
    chart.FL_AddRealTime(s, 3, 1, QString(), 0x00FFFF);
    chart.FL_AddRealTime(s, 4, 1, QString(), 0x00FFFF);

    const QImage image = render(chart);
    // The wider tolerance of 30 also catches yellow softened by smoothed edges.
    EXPECT_EQ(find(image, QColor(255, 255, 0), QRect(), 30).count, 0);
    // The pieces from 0 to 1 and from 3 to 4 are equally long, so the centre of all red pixels
    // falls at x = 2, in the middle of the gap, where no red pixel is. The rectangles below are
    // placed from that centre.
    const Blob all = find(image, kRed);
    ASSERT_GT(all.count, 100);
    // The two pieces sit at y = 1; nothing red in the gap between x = 1 and x = 3.
    const int y = int(all.centre.y());
    const Blob left = find(image, kRed, QRect(0, y - 3, int(all.centre.x()) - 40, 7));
    // This window runs over the full height, so a stroke crossing the gap at another level, for
    // instance towards y = 2, is caught as well.
    const Blob gap = find(image, kRed, QRect(int(all.centre.x()) - 25, 0, 50, image.height()));
    EXPECT_GT(left.count, 50);
    EXPECT_EQ(gap.count, 0);
}

TEST(ChartsRender, ColumnsStandOnZeroWithTheirHeights)
{
    CPlotvia chart;
    const int s = chart.AddSeries(CPlotvia::FrequencyColumns);
    // With the scale fixed at 0 to 2, the values 1 and 2 take half and the whole of the plot
    // height, which gives the ratio 2 checked below.
    chart.Axis_Left_SetMinMax(0, 2);
    chart.Series_AddXY(s, 1, 1, QString(), fw::toColorRef(kGreen));
    chart.Series_AddXY(s, 2, 2, QString(), fw::toColorRef(kBlue));
    const QImage image = render(chart);
    const QRect low = chartstest::extent(image, kGreen, 20);
    const QRect high = chartstest::extent(image, kBlue, 20);
    // Below about 20 pixels, one pixel of rounding in the low column would already use up the
    // tolerance of 0.1 on the ratio.
    ASSERT_GT(low.height(), 20);
    EXPECT_NEAR(high.bottom(), low.bottom(), 1) << "one baseline";
    EXPECT_NEAR(double(high.height()) / low.height(), 2.0, 0.1);
    EXPECT_NEAR(high.left(), low.right(), 4) << "classes touch (their outlines between them)";
    EXPECT_NEAR(high.width(), low.width(), 2);
}

TEST(ChartsRender, DeeperThreeDPointsLieUpAndRightAndNearerOnesCoverThem)
{
    const QColor magenta(255, 0, 255);
    CPlotvia chart;
    const int s = chart.AddSeries(CPlotvia::Points3D);
    chart.Series_Point3D_Pointer(s, 1, 8, 8, true, true);
    chart.Axis_Aspect(75, 30);
    // These two black points spread the data from 0 to 10 in x, y and z; their colour is not
    // measured.
    chart.Series_AddXYZ(s, 0, 0, 0, QString(), 0);
    chart.Series_AddXYZ(s, 10, 10, 10, QString(), 0);
    // Red and blue share x and y and differ in z alone, so the distance between their centres is
    // the effect of depth.
    chart.Series_AddXYZ(s, 5, 5, 0, QString(), fw::toColorRef(kRed));
    chart.Series_AddXYZ(s, 5, 5, 10, QString(), fw::toColorRef(kBlue));
    // The nearer point added first, the farther one after: the farther is drawn first all the same.
    chart.Series_AddXYZ(s, 2, 8, 0, QString(), fw::toColorRef(kGreen));
    // A depth of 0.2 out of 10 moves the marker by a fiftieth of the full shift, so it nearly
    // coincides with the green one. Drawn in the order of adding, magenta would lie on top and
    // outnumber the green.
    chart.Series_AddXYZ(s, 2, 8, 0.2, QString(), fw::toColorRef(magenta));
    const QImage image = render(chart);
    const Blob nearPoint = find(image, kRed);
    const Blob farPoint = find(image, kBlue);
    ASSERT_GT(nearPoint.count, 50);
    ASSERT_GT(farPoint.count, 50);
    EXPECT_GT(farPoint.centre.x(), nearPoint.centre.x() + 20);
    EXPECT_LT(farPoint.centre.y(), nearPoint.centre.y() - 10);
    const Blob green = find(image, kGreen);
    const Blob hidden = find(image, magenta);
    ASSERT_GT(green.count, 100);
    EXPECT_LT(hidden.count, green.count / 2);
}

TEST(ChartsRender, LargeSeriesOnScreenLookLikeTheirTrueShapes)
{
    // 1 500 points: on a picture they are stamped, through a vector recording they are true
    // shapes; both must put the same marks in the same places.
    CPlotvia chart;
    const int s = chart.AddSeries(CPlotvia::Points);
    // No point is given blue, so the blue pixels counted at the end come from this call's marker
    // outline.
    chart.Series_Point_Pointer(s, 1, 4, 4, true, false, fw::toColorRef(kBlue), 2);
    // The points form a grid of 50 columns and 30 rows. Point 777 is the single red one, in column
    // 777 % 50 = 27 and row 777 / 50 = 15, and its centre tells whether both ways agree on
    // position.
    for (int i = 0; i < 1500; ++i)
        chart.Series_AddXY(s, i % 50, i / 50, QString(), i == 777 ? fw::toColorRef(kRed) : fw::toColorRef(kGreen));
    const QImage stamped = render(chart);
    QPicture recording;
    {
        // The block ends the painter, which completes the recording before it is played.
        QPainter painter(&recording);
        chart.Draw(painter, QRect(0, 0, 640, 400));
    }
    QImage shapes(640, 400, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it needs a background before colours can be counted.
    shapes.fill(Qt::white);
    {
        QPainter painter(&shapes);
        recording.play(&painter);
    }
    const Blob a = find(stamped, kRed);
    const Blob b = find(shapes, kRed);
    ASSERT_GT(b.count, 10);
    EXPECT_NEAR(a.centre.x(), b.centre.x(), 1.0);
    EXPECT_NEAR(a.centre.y(), b.centre.y(), 1.0);
    // Counts are compared loosely since edges may be smoothed differently, most loosely for the
    // lone red marker with its few pixels.
    EXPECT_NEAR(a.count, b.count, b.count * 0.3);
    EXPECT_NEAR(find(stamped, kGreen).count, find(shapes, kGreen).count, find(shapes, kGreen).count * 0.1);
    EXPECT_NEAR(find(stamped, kBlue).count, find(shapes, kBlue).count, find(shapes, kBlue).count * 0.15);
}

TEST(ChartsRender, PointLabelsShowWhenMarksAreOnAndNeverCoverEachOther)
{
    CPlotvia chart;
    const int s = chart.AddSeries(CPlotvia::Points);
    chart.Series_Point_Pointer(s, 1, 3, 3, true, false, 0xFF0000, 1);
    chart.Axis_Bottom_SetMinMax(0, 10);
    chart.Axis_Left_SetMinMax(0, 10);
    chart.Series_AddXY(s, 5, 5, QStringLiteral("88"), fw::toColorRef(kRed));
    const QImage hidden = render(chart);
    const Blob point = find(hidden, kRed);
    ASSERT_GT(point.count, 5);
    // The rectangle reaches from 25 to 7 pixels above the centre of the point, clear of the small
    // marker. No ink there before the marks are switched on means that later ink belongs to the
    // label.
    const QRect above(int(point.centre.x()) - 15, int(point.centre.y()) - 25, 30, 18);
    EXPECT_EQ(chartstest::inkIn(hidden, above), 0);

    chart.Series_Marks(s, true, 2, true, 0, 8, 0);
    const QImage shown = render(chart);
    const int one = chartstest::inkIn(shown, above);
    EXPECT_GT(one, 10) << "the row number above the point";

    // A second label on the same spot is left out rather than printed over the first.
    chart.Series_AddXY(s, 5, 5, QStringLiteral("11"), fw::toColorRef(kRed));
    // The count must be exactly the same: a second text printed at this spot would change the ink.
    EXPECT_EQ(chartstest::inkIn(render(chart), above), one);
}

TEST(ChartsRender, LegendListsTheSeriesInTheirColoursWhenShown)
{
    CPlotvia chart;
    const int line = chart.AddSeries(CPlotvia::FastLine);
    chart.Series_SetColor(line, fw::toColorRef(kRed));
    chart.FL_AddRealTime(line, 0, 10, QString(), 0);
    chart.FL_AddRealTime(line, 10, 10, QString(), 0);
    // The line at 10 on a scale of 0 to 20 runs at mid-height, far from the bottom strip, so red
    // found there can come from the legend alone.
    chart.Axis_Left_SetMinMax(0, 20);
    const QRect bottom(0, 352, 640, 48);
    EXPECT_EQ(find(render(chart), kRed, bottom).count, 0) << "no legend unless asked";
    chart.Legend_SetVisible(true);
    EXPECT_GT(find(render(chart), kRed, bottom).count, 10);
}

TEST(ChartsRender, APrinterOfAnotherResolutionGetsTheSameDrawingScaled)
{
    CPlotvia chart;
    const int s = bigPoints(chart);
    // The title and axis texts give the ink comparison at the end something besides markers to
    // measure.
    chart.Title_Header(QStringLiteral("Resíduos Regressão"), true, 8, true);
    chart.Axis_Bottom(QStringLiteral("Valores estimados"), true);
    chart.Axis_Left(QStringLiteral("Resíduos / DP"), true);
    chart.Series_AddXY(s, 1, 1, QString(), fw::toColorRef(kRed));
    chart.Series_AddXY(s, 3, 2, QString(), fw::toColorRef(kBlue));

    // 6.67 x 4.17 inches, on screen and at 300 dpi.
    const QImage screen = render(chart, QSize(640, 400), 96);
    const QImage paper = render(chart, QSize(2000, 1250), 300);
    const Blob a = find(screen, kBlue);
    const Blob b = find(paper, kBlue);
    ASSERT_GT(a.count, 0);
    ASSERT_GT(b.count, 0);
    // Centres are compared as fractions of the picture's width and height; 0.005 is 3.2 pixels of
    // 640 and 10 of 2000.
    EXPECT_NEAR(a.centre.x() / 640, b.centre.x() / 2000, 0.005);
    EXPECT_NEAR(a.centre.y() / 400, b.centre.y() / 1250, 0.005);
    // Markers and texts keep their size in inches: about (300/96)^2 times the pixels.
    const double ratio = (300.0 / 96) * (300.0 / 96);
    // The ratio is 3.125 squared, about 9.77, so the count on paper may be 7.8 to 11.7 times the
    // one on screen.
    EXPECT_NEAR(double(b.count) / a.count, ratio, ratio * 0.2);
    const int inkScreen = chartstest::inkIn(screen, screen.rect());
    const int inkPaper = chartstest::inkIn(paper, paper.rect());
    EXPECT_NEAR(double(inkPaper) / inkScreen, ratio, ratio * 0.35);
}

TEST(ChartsRender, PrintingTakesDeviceUnitsWhateverThePaintersTransform)
{
    CPlotvia chart;
    const int s = bigPoints(chart);
    chart.Series_AddXY(s, 1, 1, QString(), fw::toColorRef(kBlue));
    chart.Series_AddXY(s, 2, 2, QString(), fw::toColorRef(kBlue));
    QImage page(1000, 800, QImage::Format_ARGB32_Premultiplied);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        // If this mapping were applied to the target, its corner would land at ((500 + 40) / 4,
        // (400 + 40) / 4) = (135, 110) with a size of 100 by 75, wholly outside the rectangle
        // searched below.
        painter.scale(0.25, 0.25); // a mapping of the caller's own
        painter.translate(40, 40);
        chart.Printer_PrintPartialHandle(painter, QRect(500, 400, 400, 300));
        EXPECT_EQ(painter.worldTransform().m11(), 0.25) << "the caller's mapping is left as it was";
    }
    const QRect target(500, 400, 400, 300);
    const Blob inside = find(page, kBlue, target);
    EXPECT_GT(inside.count, 50);
    // Equal counts for the page and the target mean that no marker pixel fell outside it.
    EXPECT_EQ(find(page, kBlue).count, inside.count);
    EXPECT_GT(chartstest::inkIn(page, target), 100) << "axes and labels";
}

TEST(ChartsRender, PrintsOnAPrinter)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("page.pdf"));
    CPlotvia chart;
    const int s = chart.AddSeries(CPlotvia::Points3D);
    chart.Series_Marks(s, true, 2, true, 0, 8, 0);
    for (int i = 0; i < 30; ++i)
        chart.Series_AddXYZ(s, i, i * i, i % 4, QString::number(i + 1), 0);
    chart.Title_Header(QStringLiteral("Gráfico de variáveis"), true, 8, true);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    {
        // The painter has to end before the file is read, since the PDF is finished only then.
        QPainter painter(&printer);
        // The target is computed in the printer's own pixels: two thirds of the width and one
        // third of the height, centred on the printable area.
        const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
        chart.Printer_PrintPartialHandle(painter, QRect(page.width() / 6, page.height() / 3, page.width() * 2 / 3, page.height() / 3));
    }
    QFile pdf(path);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    // The header alone would also be there for an empty page, hence the demand on size.
    EXPECT_GT(bytes.size(), 4000);
}

} // namespace

// A title wider than its chart is read whole, on as many lines as it needs, at the sizes a window
// and a narrow printed page give it; the plot stands below it.
TEST(ChartsRender, ALongTitleGoesOnSeveralLinesAndIsNeverCut)
{
    const QString titulo = QStringLiteral("Resíduos DEA (Ajuste exato da regressão: o desvio padrão da estimativa é nulo.)");
    for (const QSizeF size : {QSizeF(640, 400), QSizeF(380, 300), QSizeF(220, 200)}) {
        SCOPED_TRACE(size.width());
        QGraphicsScene scene;
        charts::PlotFrame frame(&scene);
        charts::ChartState state;
        state.title = titulo;
        state.titlePointSize = 8;
        // The frame is driven without a CPlotvia, so the title can be read back as text from the
        // scene instead of being guessed from pixels.
        frame.show(state, charts::Look::paper(QApplication::font()), size);
        QString shown;
        qreal bottom = 0;
        for (QGraphicsItem* item : scene.items())
            if (auto* text = dynamic_cast<QGraphicsTextItem*>(item); text && text->toPlainText().contains(QStringLiteral("Resíduos"))) {
                shown = text->toPlainText();
                bottom = text->sceneBoundingRect().bottom();
            }
        // simplified() turns line breaks and runs of blanks into single spaces, so a wrapped title
        // equals the original while a shortened one does not. If no title item was found, shown is
        // still empty and this fails.
        EXPECT_EQ(shown.simplified().toStdString(), titulo.toStdString());
        EXPECT_GT(frame.plotArea().top(), bottom - 1);
    }
}
