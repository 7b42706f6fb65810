// Drawing at 600 dots per inch into a recording device: where each object puts its marks,
// in device units, and what it writes.

#include "RecordingDevice.h"

#include "reports/engine/DrawGrid.h"
#include "reports/engine/ReportGenerator.h"

#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using reporttest::Lines;
using reporttest::RecordingDevice;

namespace {

// Draws the objects of `lines` as page `page` of their section (which starts on page 1) at
// 600 dpi; returns the recorded calls.
QStringList DrawLines(const QStringList& lines, int page = 1, const QPoint& printableOrigin = QPoint(),
                      const std::function<void(CReportGenerator&)>& fill = {})
{
    CReportGenerator report;
    EXPECT_TRUE(report.LoadFromArray(lines, CReportGenerator::kBody));
    if (fill)
        fill(report);
    report.Paginate();
    RecordingDevice device(600);
    QPainter painter(&device);
    DrawContext dc = DrawContext::forPainter(painter);
    EXPECT_EQ(dc.dpi, 600);
    dc.printableOrigin = printableOrigin;
    for (const auto& object : report.GetSections().front()->m_Objects)
        object->Draw(page, dc);
    painter.end();
    return device.calls();
}

QStringList Only(const QStringList& calls, const QString& kind)
{
    QStringList out;
    for (const QString& c : calls)
        if (c.startsWith(kind + u' '))
            out << c;
    return out;
}

} // namespace

TEST(ReportDraw, ShapesInDeviceUnits)
{
    const QStringList calls = DrawLines({
        QStringLiteral("report_box:1,1,2,2,,a,0,1,0.01,0,255"),
        QStringLiteral("report_box:1,1,2,2,,b,0,1,0,2,0,1,65280"),
        QStringLiteral("report_box:1,1,2,2,,invisivel,0,0,0.5,0,0,0"),
        QStringLiteral("report_ellipse:0.5,1,1.5,1.25,,c,0,0,0,0,0,1,16711680"),
        QStringLiteral("report_line:1,3,7.5,3,,d,0,0.02,1,0"),
        QStringLiteral("report_box:1,1,2,2,,e,0,1,0.1,6,0"),
    });
    EXPECT_EQ(Lines(calls), Lines({
                                "rect 600,600 600x600 pen=6 #ff0000 brush=none",
                                "rect 600,600 600x600 pen=c0 #000000 style=3 brush=#00ff00",
                                "ellipse 300,600 600x150 pen=none brush=#0000ff",
                                "line 600,1800 4500,1800 pen=12 #000000 style=2",
                                "rect 630,630 540x540 pen=60 #000000 brush=none", // inside frame
                            }));

    // A printable area 0.25 inch from the paper's edge: the object still lands 1 inch from it.
    EXPECT_EQ(Lines(DrawLines({QStringLiteral("report_box:1,1,2,2,,a,0,1,0.01,0,0")}, 1, QPoint(150, 150))),
              "rect 450,450 600x600 pen=6 #000000 brush=none");
}

// The painter's own device gives the scale and, for a printer drawing from its printable area,
// the origin to take off.
TEST(ReportDraw, ContextFollowsThePrinter)
{
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("a.pdf")));
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageMargins(QMarginsF(0.25, 0.5, 0.25, 0.25), QPageLayout::Inch);
    for (const bool full : {false, true}) {
        printer.setFullPage(full);
        QPainter painter(&printer);
        const DrawContext dc = DrawContext::forPainter(painter);
        EXPECT_EQ(dc.dpi, printer.resolution());
        EXPECT_EQ(dc.printableOrigin, full ? QPoint() : QPoint(printer.resolution() / 4, printer.resolution() / 2));
    }
}

TEST(ReportDraw, LabelsAndFieldsText)
{
    const QStringList calls =
        DrawLines({QStringLiteral("report_label:1,1,7,1.5,Pág. [%page%],l,0,Arial,100,0,0,0,0,255,0"),
                   QStringLiteral("report_field:1,2,7,2.5,,f,0,Arial,100,0,0,0,0,0,2"),
                   QStringLiteral("report_label:1,3,7,3.5,[%bold%]Total,m,0,Arial,100"),
                   QStringLiteral("report_field:1,4,7,4.5,,g,0,Arial,120"),
                   QStringLiteral("report_field:1,5,7,5.5,,h,0,Arial,100"),
                   QStringLiteral("report_field:1,6,7,6.5,Em [%date%] às [%time%],i,0,Arial,100")},
                  3, QPoint(), [](CReportGenerator& r) {
                      r.SetFieldText(QStringLiteral("f"), QStringLiteral("Pág. [%page%]"));
                      r.SetFieldText(QStringLiteral("g"), QStringLiteral("[%bold%]Total"));
                      r.SetFieldText(QStringLiteral("h"), QStringLiteral("[%italic%]a[%italic%]b"));
                  });
    const QStringList texts = Only(calls, QStringLiteral("text"));
    ASSERT_EQ(texts.size(), 6);
    EXPECT_TRUE(texts[0].startsWith(QStringLiteral("text \"Pág. 3\" at 600,"))) << texts[0].toStdString();
    EXPECT_TRUE(texts[0].endsWith(QStringLiteral("#ff0000"))); // COLORREF 255 is red
    EXPECT_TRUE(texts[1].startsWith(QStringLiteral("text \"Pág. 3\""))) << texts[1].toStdString();
    const double right = texts[1].section(u' ', 4, 4).section(u',', 0, 0).toDouble();
    EXPECT_GT(right, 3000); // right-aligned against 4200
    EXPECT_TRUE(texts[2].startsWith(QStringLiteral("text \"[%bold%]Total\"")));
    EXPECT_FALSE(texts[2].contains(QStringLiteral(" bold")));
    EXPECT_TRUE(texts[3].startsWith(QStringLiteral("text \"Total\"")));
    EXPECT_TRUE(texts[3].contains(QStringLiteral(" bold")));
    EXPECT_TRUE(texts[4].startsWith(QStringLiteral("text \"ab\"")));
    EXPECT_TRUE(texts[4].contains(QStringLiteral(" italic")));
    static const QRegularExpression when(QStringLiteral("^text \"Em \\d\\d/\\d\\d/\\d{4} às \\d\\d:\\d\\d:\\d\\d\""));
    EXPECT_TRUE(when.match(texts[5]).hasMatch()) << texts[5].toStdString();
}

// Fonts are sized by their character cell: ascent plus descent is the size in points.
TEST(ReportDraw, FontCellHeight)
{
    RecordingDevice device(600);
    QPainter painter(&device);
    for (const char* face : {"Arial", "Times New Roman", "Courier New"}) {
        const QFont font = ReportFont(QString::fromLatin1(face), PointsToDevice(12, 600), false, false, false, false, painter);
        const QFontMetricsF metrics(font, &device);
        EXPECT_NEAR(metrics.ascent() + metrics.descent(), 100, 3) << face;
    }
}

TEST(ReportDraw, GridRowsRulesAndSeparators)
{
    QStringList rows{QStringLiteral("[%separator%]"), QStringLiteral("[%double-separator%]"),
                     QStringLiteral("[%bold-separator%]"), QStringLiteral("[%bold%]a[%italic%]|b|extra")};
    for (int i = 4; i < 30; ++i)
        rows << QStringLiteral("%1|x").arg(i);
    // Outline of width 0, vertical rules 0.01 inch, rules under rows; 4 rows an inch over 6 inches.
    const QString grid = QStringLiteral("report_grid:0.5,3,8,9,,tab,0,1,0,0,0,1,0.01,0,0,1,0,0,8421504,4,"
                                        "2#Arial#90#0#0#0#0#0#0#cod|0#Arial#90#0#0#0#0#0#2#desc");
    auto fill = [&](CReportGenerator& r) { r.FillGrid(QStringLiteral("tab"), rows); };

    const QStringList page1 = DrawLines({grid}, 1, QPoint(), fill);
    ASSERT_GE(page1.size(), 7);
    EXPECT_EQ(page1[0], QStringLiteral("rect 300,1800 4500x3600 pen=c0 #000000 brush=none"));
    EXPECT_EQ(page1[1], QStringLiteral("line 1500,1800 1500,5400 pen=6 #000000"));
    // Rows 150 units high; separators at a quarter of the row (37), the double also at a half,
    // the bold one 18 units thick.
    EXPECT_EQ(page1[2], QStringLiteral("line 300,1837 4800,1837 pen=c0 #000000"));
    EXPECT_EQ(page1[3], QStringLiteral("line 300,1987 4800,1987 pen=c0 #000000"));
    EXPECT_EQ(page1[4], QStringLiteral("line 300,2024 4800,2024 pen=c0 #000000"));
    EXPECT_EQ(page1[5], QStringLiteral("line 300,2137 4800,2137 pen=18 #000000"));
    const QStringList texts = Only(page1, QStringLiteral("text"));
    ASSERT_EQ(texts.size(), 2 * 21); // rows 3 to 23, "extra" dropped
    // Column 0: inset of a quarter of 9 points (19) plus the outline (at least 1); column 1 is
    // right-aligned, so only its start is checked through column 0.
    EXPECT_TRUE(texts[0].startsWith(QStringLiteral("text \"a\" at 320,"))) << texts[0].toStdString();
    EXPECT_TRUE(texts[0].contains(QStringLiteral(" bold italic")));
    EXPECT_TRUE(texts[1].startsWith(QStringLiteral("text \"b\"")));
    EXPECT_FALSE(texts[1].contains(QStringLiteral("bold")));
    EXPECT_TRUE(page1.contains(QStringLiteral("line 300,2400 4800,2400 pen=c0 #808080"))); // under row 3
    EXPECT_EQ(texts.last().section(u'"', 1, 1), QStringLiteral("x"));

    // Page 2 draws rows 24 to 29 and still rules down to the grid's bottom.
    const QStringList page2 = DrawLines({grid}, 2, QPoint(), fill);
    const QStringList texts2 = Only(page2, QStringLiteral("text"));
    ASSERT_EQ(texts2.size(), 12);
    EXPECT_TRUE(texts2[0].startsWith(QStringLiteral("text \"24\" at 320,")));
    EXPECT_TRUE(page2.contains(QStringLiteral("line 1500,1800 1500,5400 pen=6 #000000")));

    // Without rows per inch: outline and rules only, and nothing divides by zero.
    QString frame = grid;
    frame.replace(QStringLiteral(",8421504,4,"), QStringLiteral(",8421504,0,"));
    EXPECT_EQ(Lines(DrawLines({frame}, 1, QPoint(), fill)),
              Lines({"rect 300,1800 4500x3600 pen=c0 #000000 brush=none", "line 1500,1800 1500,5400 pen=6 #000000"}));
}

TEST(ReportDraw, PicturesFitOrStretch)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QImage wide(3000, 1000, QImage::Format_RGB32);
    wide.fill(Qt::darkGreen);
    QImage square(1000, 1000, QImage::Format_ARGB32);
    square.fill(Qt::transparent);
    ASSERT_TRUE(wide.save(dir.filePath(QStringLiteral("wide.png"))));
    ASSERT_TRUE(square.save(dir.filePath(QStringLiteral("square.png"))));

    CReportGenerator report;
    ASSERT_TRUE(report.LoadFromArray({QStringLiteral("report_picture_gdi:1,1,5,3,wide.png,a"),
                                      QStringLiteral("report_picture_gdi:1,1,3,5,square.png,b,0,1,0,0,0"),
                                      QStringLiteral("report_picture:1,1,3,2,square.png,c"),
                                      QStringLiteral("report_picture_gdi:1,1,3,5,,d")},
                                     CReportGenerator::kBody, dir.path()));
    report.Paginate();
    // Transparent parts print white.
    const QImage& held = static_cast<CDrawPictureGDI*>(report.FindObject(QStringLiteral("b")))->GetImage();
    EXPECT_FALSE(held.hasAlphaChannel());
    EXPECT_EQ(held.pixelColor(5, 5), QColor(Qt::white));

    RecordingDevice device(600);
    QPainter painter(&device);
    report.DrawPage(painter, 1);
    report.DrawPage(painter, 1);
    painter.end();
    const QStringList once{
        // 4 x 2 inches, a 3:1 photo: full width inside one unit of border, at the top, scaled once.
        "image 601,601 2398x799 of 2398x799",
        // 2 x 4 inches, a square photo: full width, at the top, left to the device to enlarge.
        "rect 600,600 1200x2400 pen=c0 #000000 brush=#ffffff",
        "image 601,601 1198x1198 of 1000x1000",
        // A plain picture stretches over its rectangle.
        "image 601,601 1198x598 of 1000x1000",
    };
    EXPECT_EQ(Lines(device.calls()), Lines(once + once));
    EXPECT_EQ(CDrawPictureGDI::FitRect(QRect(0, 0, 100, 50), QSize()), QRect());
}

// Printing runs every page as one document; a page that is not in any section prints empty.
TEST(ReportDraw, PrintToPdf)
{
    QTemporaryDir dir;
    CReportGenerator report;
    report.SetTitle(QStringLiteral("Laudo de teste"));
    ASSERT_TRUE(report.LoadFromArray({QStringLiteral("report_label:1,1,7,2,Página [%page%],a,0,Arial,200")},
                                     CReportGenerator::kBody));
    ASSERT_TRUE(report.LoadFromArray({QStringLiteral("report_label:1,1,7,2,Página [%page%],b,0,Arial,200")},
                                     CReportGenerator::kBody));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString pdf = dir.filePath(QStringLiteral("laudo.pdf"));
    printer.setOutputFileName(pdf);
    printer.setFullPage(true);
    EXPECT_TRUE(report.Print(printer));
    EXPECT_EQ(printer.docName(), QStringLiteral("Laudo de teste"));
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?!s)"));
    EXPECT_EQ(QString::fromLatin1(f.readAll()).count(page), 2);

    // A printer that refuses the document prints nothing and still reports success.
    QPrinter refusing(QPrinter::HighResolution);
    refusing.setOutputFormat(QPrinter::PdfFormat);
    refusing.setOutputFileName(dir.filePath(QStringLiteral("sem/pasta/laudo.pdf")));
    EXPECT_TRUE(report.Print(refusing));
    EXPECT_FALSE(QFile::exists(refusing.outputFileName()));

    RecordingDevice device;
    QPainter painter(&device);
    report.DrawPage(painter, 9);
    painter.end();
    EXPECT_TRUE(device.calls().isEmpty());
}
