/*
 * Prints sample grids onto A4 images and PDF printers and checks how their columns and rows are
 * cut into pages. Some tests drive GridPrinter directly, running begin on the painter before they
 * read the page count, the bands or the content rectangle. Others go through the grid's
 * OnBeginPrinting, OnPrint and OnEndPrinting, called by the test or forwarded from a view during
 * the framework's print run. The margin and print-run tests also lay out a second GridPrinter with
 * the same settings, to get at figures the grid's own printing does not hand out.
 */
#include "GridTestSupport.h"

#include "widgets/CellGrid.h"
#include "widgets/GridPrint.h"

#include "framework/Application.h"
#include "framework/PrintInfo.h"
#include "framework/Profile.h"
#include "framework/View.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>

using namespace gridtest;
using kit::CellGrid;
using kit::GridCellKind;
using kit::GridPrinter;

namespace {

// A sample grid: row number and two ticks kept at the left, then the variables.
void fill(CellGrid& grid, int variables, int rows)
{
    // Variable v lands in column 3 + v, so the frozen count and the offset in the loop below must
    // change together if a leading column is added.
    grid.InsertColumn(-1, QStringLiteral("Dado"), 40, GridCellKind::Integer);
    grid.InsertColumn(-1, QString(), 25, GridCellKind::Check);
    grid.InsertColumn(-1, QString(), 25, GridCellKind::Check);
    for (int v = 0; v < variables; ++v)
        grid.InsertColumn(-1, QStringLiteral("Variável %1").arg(v + 1), 80, GridCellKind::Real);
    grid.FreezeColumns(3);
    grid.SetRowCount(rows);
    // A value tells its own place: row 5 of variable 2 holds 2000 + 1.25 = 2001.25, in column 5.
    // The first tick is off in rows 0, 3, 6 and so on.
    for (int r = 0; r < rows; ++r) {
        grid.SetItemInt(r, 0, r + 1);
        grid.SetItemCheck(r, 1, r % 3 != 0);
        for (int v = 0; v < variables; ++v)
            grid.SetItemDouble(r, 3 + v, 1000.0 * v + r / 4.0);
    }
}

QImage a4Page()
{
    QImage page(QSize(794, 1123), QImage::Format_RGB32); // A4 at 96 dpi
    // 96 dots per inch divided by 0.0254 is about 3780 per metre. Without it, millimetre margins
    // would be converted at the image's default resolution.
    page.setDotsPerMeterX(3780);
    page.setDotsPerMeterY(3780);
    page.fill(Qt::white);
    return page;
}

void save(const QImage& image, const QString& name)
{
    const QString folder = qEnvironmentVariable("QUORAL_SCREENSHOTS");
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        image.save(QDir(folder).filePath(name + QStringLiteral(".png")));
    }
}

TEST(KitGridPrint, AWideSampleSplitsIntoBandsLedByTheFrozenColumns)
{
    CellGrid grid;
    fill(grid, 63, 200);
    QImage page = a4Page();
    QPainter painter(&page);
    GridPrinter printer(&grid);
    printer.setRepeatedColumns(3);
    const int pages = printer.begin(painter);
    std::set<int> columns;
    std::set<int> firstRows;
    int across = 0;
    for (int p = 1; p <= pages; ++p) {
        const std::vector<int> band = printer.pageColumns(p);
        // Three repeated columns plus at least one variable; this also keeps begin() + 3 inside
        // the vector for the lines below.
        ASSERT_GE(band.size(), 4u);
        EXPECT_EQ((std::vector<int>(band.begin(), band.begin() + 3)), (std::vector<int>{0, 1, 2}));
        columns.insert(band.begin() + 3, band.end());
        // Pages side by side share their first row, so the set counts the steps down, while across
        // counts the pages starting at row 0, one for each band.
        firstRows.insert(printer.pageRows(p).first);
        if (printer.pageRows(p).first == 0)
            ++across;
    }
    // Every variable once across the bands, every row down the pages, on down x across pages.
    EXPECT_EQ(columns.size(), 63u);
    EXPECT_EQ(*columns.begin(), 3);
    EXPECT_GT(across, 5);
    EXPECT_EQ(pages, int(firstRows.size()) * across);
    // Rows count from 0 and the second of the pair is inclusive, so 200 rows end at 199.
    EXPECT_EQ(printer.pageRows(pages).second, 199);
    printer.printPage(painter, across + 2);
    painter.end();
    save(page, QStringLiteral("cell-grid-print-band"));
}

TEST(KitGridPrint, ANarrowGridShrinksToThePageWidthInOneBand)
{
    CellGrid grid;
    fill(grid, 9, 20);
    QImage page = a4Page();
    QPainter painter(&page);
    GridPrinter printer(&grid);
    // The column widths add up to 40 + 25 + 25 + 9 x 80 = 810, against about 718 pixels between
    // the margins, so a single page depends on shrinking.
    EXPECT_EQ(printer.begin(painter), 1);
    EXPECT_EQ(printer.pageColumns(1).size(), 12u);
    EXPECT_EQ(printer.pageRows(1), std::make_pair(0, 19));
    // The printed block spans the page between the margins.
    EXPECT_NEAR(printer.contentRect().width(), 794 - 2 * 10 / 25.4 * 96, 1.0);
}

TEST(KitGridPrint, MarginsAreMeasuredFromThePapersEdge)
{
    // Declared before the printer, so the folder outlives the file the printer writes in it.
    QTemporaryDir dir;
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setOutputFileName(dir.filePath(QStringLiteral("grade.pdf")));
    pdf.setPageSize(QPageSize(QPageSize::A4));
    // A printer that cannot print the outer quarter inch.
    pdf.setPageMargins(QMarginsF(6.35, 6.35, 6.35, 6.35), QPageLayout::Millimeter);
    CellGrid grid;
    fill(grid, 5, 150);
    // One inch from the paper's left edge is three quarters inside the printable area.
    grid.SetPrintMargins(QMarginsF(25.4, 20, 15, 10));
    QPainter painter(&pdf);
    fw::PrintInfo info;
    grid.OnBeginPrinting(painter, info);
    const double dpi = pdf.resolution();
    GridPrinter probe(&grid);
    probe.setMargins(grid.GetPrintMargins());
    probe.begin(painter);
    // The painter's origin is the corner of the printable area, not of the paper, so 6.35 mm comes
    // off each margin. At 1200 dpi the left edge is 19.05 mm, or 900 dots, and the top 13.65 mm,
    // about 645 dots.
    EXPECT_NEAR(probe.contentRect().left(), 0.75 * dpi, 2.0);
    EXPECT_NEAR(probe.contentRect().top(), (20 - 6.35) / 25.4 * dpi, 2.0);

    grid.OnEndPrinting(painter, info);
    painter.end();
}

// A view that prints its grid, as the sample and variable views do.
class GridView : public fw::View {
public:
    // The view is the grid's parent and deletes it, so the raw pointer is good for as long as the
    // view lives.
    GridView() : fw::View(nullptr), grid(new CellGrid(this)) {}
    void OnBeginPrinting(QPainter& painter, fw::PrintInfo& info) override { grid->OnBeginPrinting(painter, info); }
    void OnPrint(QPainter& painter, fw::PrintInfo& info) override { grid->OnPrint(painter, info); }
    void OnEndPrinting(QPainter& painter, fw::PrintInfo& info) override { grid->OnEndPrinting(painter, info); }
    CellGrid* grid;
};

TEST(KitGridPrint, AViewPrintsItsGridThroughTheFrameworksPrintRun)
{
    QTemporaryDir dir;
    // Set before the application exists and reset after the inner block has destroyed it, so the
    // temporary file stays in force for the application's whole life.
    fw::Profile::setFileName(dir.filePath(QStringLiteral("Quoral.conf")));
    {
        fw::Application app(QStringLiteral("Quoral"));
        const QString path = dir.filePath(QStringLiteral("amostra.pdf"));
        app.printer()->setOutputFormat(QPrinter::PdfFormat);
        app.printer()->setOutputFileName(path);
        GridView view;
        fill(*view.grid, 20, 300);
        view.OnFilePrintDirect();

        // The layout the grid makes for that printer's pages.
        GridPrinter layout(view.grid);
        // Has to match the FreezeColumns(3) in fill, or the bands, and with them the page totals,
        // could differ.
        layout.setRepeatedColumns(3);
        QPrinter probe(QPrinter::HighResolution);
        probe.setOutputFormat(QPrinter::PdfFormat);
        probe.setOutputFileName(dir.filePath(QStringLiteral("probe.pdf")));
        probe.setPageLayout(app.printer()->pageLayout());
        QPainter probePainter(&probe);
        const int expected = layout.begin(probePainter);
        probePainter.end();
        ASSERT_GT(expected, 2);

        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The lookahead skips the /Pages tree node, so each match is one page. Latin-1 maps each
        // byte to one character, so binary streams in the file do not upset the search.
        static const QRegularExpression pageObject(QStringLiteral("/Type\\s*/Page(?!s)"));
        EXPECT_EQ(QString::fromLatin1(file.readAll()).count(pageObject), expected);
    }
    fw::Profile::setFileName(QString());
}

TEST(KitGridPrint, FixedColumnsAndMergedCellsPrintAsOnScreen)
{
    CellGrid grid;
    grid.SetColumnCount(5);
    grid.SetRowCount(6);
    grid.SetFixedRowCount(1);
    grid.SetFixedColumnCount(3);
    grid.SetFixedCellsBold(true);
    const QStringList names{QStringLiteral("Área"), QStringLiteral("Frente"), QStringLiteral("Idade"),
                            QStringLiteral("Valor"), QStringLiteral("Padrão")};
    grid.SetItemText(0, 1, QStringLiteral("Forma"));
    grid.SetItemText(0, 2, QStringLiteral("Variável"));
    grid.SetItemText(0, 3, QStringLiteral("PCA1"));
    grid.SetItemText(0, 4, QStringLiteral("PCA2"));
    for (int r = 1; r < 6; ++r) {
        grid.SetItemText(r, 0, QString::number(r));
        grid.SetItemText(r, 1, QStringLiteral("ln(x)"));
        grid.SetItemText(r, 2, names[r - 1]);
        grid.SetItemText(r, 3, QStringLiteral("%1").arg(0.1234 * r, 0, 'f', 4));
        grid.SetItemText(r, 4, QStringLiteral("%1").arg(-0.4321 * r, 0, 'f', 4));
    }
    grid.SetItemBackColor(2, 0, QColor(255, 128, 64));
    grid.MergeRange(kit::CellRange(4, 3, 5, 4));
    QImage page = a4Page();
    QPainter painter(&page);
    fw::PrintInfo info;
    grid.OnBeginPrinting(painter, info);
    EXPECT_EQ(info.GetMaxPage(), 1);
    grid.OnPrint(painter, info);
    painter.end();
    // The owner's colour shows on the fixed cell.
    const QRgb orange = QColor(255, 128, 64).rgb();
    bool found = false;
    for (int y = 0; y < 300 && !found; ++y)
        for (int x = 0; x < 300 && !found; ++x)
            found = page.pixel(x, y) == orange;
    EXPECT_TRUE(found);
    save(page.copy(0, 0, 500, 260), QStringLiteral("cell-grid-print-fixed"));
}

} // namespace
