// A report printed through a framework view onto a PDF printer, and a page drawn on an image
// to be looked at.

#include "reports/engine/ReportGenerator.h"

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

namespace {

// A one-page body of every kind of object, and a grid whose rows run onto a second page.
const QStringList kPage{
    QStringLiteral("report_box:0.5,0.5,8,1.2,,cabecalho,0,1,0.02,0,8421376,1,15790320"),
    QStringLiteral("report_label:0.6,0.55,7.9,1.15,LAUDO DE AVALIA\u00c7\u00c3O,titulo,0,Arial,160,1,0,0,0,0,37"),
    QStringLiteral("report_label:0.5,1.4,2.5,1.65,Solicitante\\colon,r1,0,Arial,90,1"),
    QStringLiteral("report_field:2.5,1.4,8,1.65,,Solicitante,0,Arial,90"),
    QStringLiteral("report_label:0.5,1.7,2.5,1.95,Valor (R$)\\colon,r2,0,Arial,90,1"),
    QStringLiteral("report_field:2.5,1.7,8,1.95,,Valor,0,Arial,90,0,0,0,0,0,0"),
    QStringLiteral("report_line:0.5,2.05,8,2.05,,regua,0,0.01,0,0"),
    QStringLiteral("report_grid:0.5,2.2,8,7.2,,itens,0,1,0.01,0,0,1,0.005,0,0,1,0,2,12632256,5,"
                   "1#Arial#90#0#0#1#0#0#1#n|0#Arial#90#0#0#0#0#0#0#desc|1.5#Arial#90#0#0#0#0#0#2#valor"),
    QStringLiteral("report_ellipse:6.5,7.5,7.8,8.3,,selo,0,1,0.02,0,128,0"),
    QStringLiteral("report_picture_gdi:0.5,7.5,3.5,10,,foto,0,1,0.01,0,0"),
    QStringLiteral("report_label:0.5,10.6,8,10.9,P\u00e1g. [%page%] - [%date%],rodape,0,Times New Roman,80,0,1,0,0,0,2"),
};

// Looks objects up by name, so the template must be loaded first. The grid holds 5 rows an inch
// over 5 inches (2.2 to 7.2), or 25 a page. Heading, separator, 26 items, double separator and
// total make 30 rows, hence two pages.
void Fill(CReportGenerator& report)
{
    report.SetFieldText(QStringLiteral("Solicitante"), QStringLiteral("Caixa Econômica Federal — agência Centro"));
    report.SetFieldText(QStringLiteral("Valor"), QStringLiteral("[%bold%]250.000,00"));
    QStringList rows{QStringLiteral("[%bold%]Item|[%bold%]Descrição|[%bold%]Valor"), QStringLiteral("[%separator%]")};
    // `|` parts the cells to match the grid's three columns. The amounts are i * 1000 for i from 1
    // to 26, which add up to the 351.000,00 typed in the total row; change the count and that text
    // must change too.
    for (int i = 1; i <= 26; ++i)
        rows << QStringLiteral("%1|Benfeitoria número %1 com texto longo que quebra na coluna|%2,00").arg(i).arg(i * 1000);
    rows << QStringLiteral("[%double-separator%]") << QStringLiteral("|[%italic%]Total|351.000,00");
    report.FillGrid(QStringLiteral("itens"), rows);
}

QImage Photo()
{
    QImage image(400, 300, QImage::Format_RGB32);
    QPainter p(&image);
    // A new QImage has undefined pixels, so the first fill has to cover all of it.
    p.fillRect(image.rect(), QColor(120, 170, 220));
    p.fillRect(QRect(0, 200, 400, 100), QColor(90, 150, 80));
    p.setBrush(QColor(200, 80, 60));
    p.drawRect(120, 110, 160, 100);
    return image;
}

// Builds the report when printing is prepared, draws from it page by page and empties it at the
// end. `steps` notes the page numbers asked for, so the test can check their order and that none
// repeats.
class ReportView : public fw::View {
public:
    ReportView() : fw::View(nullptr) {}
    CReportGenerator report;
    QStringList steps;

    bool OnPreparePrinting(fw::PrintInfo& info) override
    {
        report.LoadFromArray(kPage, CReportGenerator::kBody);
        Fill(report);
        static_cast<CDrawPictureGDI*>(report.FindObject(QStringLiteral("foto")))->SetImage(Photo(), QString());
        // The objects must exist before they are filled, and rows must be in place before Paginate
        // can count pages. The count goes into `info` before it is handed on.
        info.SetMaxPage(report.Paginate());
        return DoPreparePrinting(info);
    }
    void OnPrint(QPainter& painter, fw::PrintInfo& info) override
    {
        steps << QString::number(info.m_nCurPage);
        report.DrawPage(painter, info.m_nCurPage);
    }
    void OnEndPrinting(QPainter&, fw::PrintInfo&) override
    {
        report.ClearData();
        // Body sections add up on each load, so a second print would otherwise carry two copies of
        // the page.
        report.RemoveAll();
    }
};

} // namespace

TEST(ReportPrint, ViewPrintsEveryPageToPdf)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Set before the application is built, so that settings go to the temporary folder; the inner
    // block ends the application before the name is reset.
    fw::Profile::setFileName(dir.filePath(QStringLiteral("Quoral.conf")));
    {
        fw::Application app(QStringLiteral("Quoral"));
        const QString pdf = dir.filePath(QStringLiteral("laudo.pdf"));
        app.printer()->setOutputFormat(QPrinter::PdfFormat);
        app.printer()->setOutputFileName(pdf);
        ReportView view;
        view.OnFilePrintDirect();
        EXPECT_EQ(view.steps, (QStringList{"1", "2"}));
        EXPECT_EQ(view.report.GetSectionCount(), 0);
        QFile f(pdf);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString content = QString::fromLatin1(f.readAll());
        // The lookahead skips the `/Pages` tree node and counts single page objects only. Latin-1
        // maps each byte to one character, so binary streams cannot upset the search.
        static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?!s)"));
        EXPECT_EQ(content.count(page), 2);
        EXPECT_TRUE(content.contains(QStringLiteral("/Subtype /Image")));
    }
    fw::Profile::setFileName(QString());
}

// Page 1 at 100 dpi on an A4 image, written where QUORAL_SCREENSHOTS points.
TEST(ReportPrint, PageScreenshot)
{
    CReportGenerator report;
    ASSERT_TRUE(report.LoadFromArray(kPage, CReportGenerator::kBody));
    Fill(report);
    static_cast<CDrawPictureGDI*>(report.FindObject(QStringLiteral("foto")))->SetImage(Photo(), QString());
    ASSERT_EQ(report.Paginate(), 2);
    for (int page = 1; page <= 2; ++page) {
        QImage image(827, 1169, QImage::Format_RGB32); // A4 at 100 dpi
        // 100 dots an inch / 0.0254 m = 3937 dots a metre. The report is laid out in inches, so
        // this sets its scale on the image.
        image.setDotsPerMeterX(3937);
        image.setDotsPerMeterY(3937);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        report.DrawPage(painter, page);
        // Ends painting before the pixels are read. At 100 dpi the header box covers x 50 to 800
        // and y 50 to 120, so (400, 60) falls in its fill, on page 2 as well, since the body's
        // fixed objects are drawn on both pages.
        painter.end();
        // Something was drawn inside the grid's frame and the header's fill.
        EXPECT_EQ(image.pixelColor(400, 60), QColor(240, 240, 240));
        // With the variable unset the test still checks the pixel but writes no image.
        const QString folder = qEnvironmentVariable("QUORAL_SCREENSHOTS");
        if (!folder.isEmpty()) {
            QDir().mkpath(folder);
            EXPECT_TRUE(image.save(QDir(folder).filePath(QStringLiteral("report_engine_page%1.png").arg(page))));
        }
    }
}
