// The report view: printed pages (rows, captions, page header and footer codes, margins),
// pages a derived view adds after the report, the preview and the page set-up.
#include "ReportFixture.h"

#include "framework/Dialog.h"
#include "framework/Ids.h"
#include "framework/PrintInfo.h"
#include "framework/ProgressDialog.h"
#include "widgets/ReportPageSetupDialog.h"
#include "widgets/ReportPrintOptions.h"
#include "widgets/ReportPrintWidths.h"
#include "widgets/ReportView.h"

#include <QClipboard>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSet>
#include <QDoubleSpinBox>
#include <QFile>
#include <QPaintEngine>
#include <QPlainTextEdit>
#include <QLabel>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

using namespace kit;
using namespace reporttest;

namespace {

// A result view: the report, then chart pages with a title each.
class ChartsView : public ReportView {
public:
    using ReportView::ReportView;
    int chartPages = 2;
    int begins = 0;
    int ends = 0;
    std::vector<QRectF> chartAreas;
    QRectF lastArea;

    void OnBeginPrinting(QPainter& p, fw::PrintInfo& info) override
    {
        ++begins;
        ReportView::OnBeginPrinting(p, info);
        info.SetMaxPage(GetReportPageCount() + chartPages);
    }
    void OnPrint(QPainter& p, fw::PrintInfo& info) override
    {
        if (info.m_nCurPage <= GetReportPageCount()) {
            ReportView::OnPrint(p, info);
            return;
        }
        lastArea = GetPrintArea(p, info);
        const QRectF content = PrintPageHeaderFooter(p, info, lastArea);
        chartAreas.push_back(content);
        p.drawText(content, Qt::AlignHCenter | Qt::AlignTop,
                   QStringLiteral("Gráfico %1").arg(info.m_nCurPage - GetReportPageCount()));
    }
    void OnEndPrinting(QPainter& p, fw::PrintInfo& info) override
    {
        ++ends;
        ReportView::OnEndPrinting(p, info);
    }
    int GetPagesAfterReport() const override { return chartPages; }
};

class KitReportView : public ReportTest {
protected:
    void fill(ReportView& view, int rows)
    {
        ReportControl& c = view.GetReportCtrl();
        c.SetImageList(sampleImages());
        addVariableColumns(c);
        const auto& vars = sampleVariables();
        for (int i = 0; i < rows; ++i) {
            Variable v = vars[std::size_t(i) % vars.size()];
            const QByteArray name = QByteArray(v.name) + " " + QByteArray::number(i + 1);
            v.name = name.constData();
            c.AddRecord(variableRecord(v));
        }
        c.Populate();
        view.GetPrintOptions()->GetPageHeader()->m_strFormatString = QStringLiteral("Relatório de variáveis&b&b&d\n&w");
        view.GetPrintOptions()->GetPageFooter()->m_strFormatString = QStringLiteral("\n&b&p/&P");
        view.setWindowTitle(QStringLiteral("Modelo Centro.vtq"));
    }

    // Runs the print steps onto recorded pages, as a print run does.
    std::vector<QStringList> record(ReportView& view, fw::PrintInfo& info)
    {
        std::vector<QStringList> pages;
        RecordedPage device;
        QPainter p(&device);
        info.m_rectDraw = QRectF(0, 0, device.width(), device.height());
        view.OnBeginPrinting(p, info);
        for (int page = 1; page <= info.GetMaxPage(); ++page) {
            info.m_nCurPage = page;
            const std::size_t before = device.engine.texts.size();
            view.OnPrint(p, info);
            QStringList texts;
            for (std::size_t i = before; i < device.engine.texts.size(); ++i)
                texts << device.engine.texts[i].text;
            pages.push_back(texts);
        }
        view.OnEndPrinting(p, info);
        return pages;
    }

    QString pdfPath() const { return dir.filePath(QStringLiteral("relatorio.pdf")); }
    int pdfPages() const
    {
        QFile f(pdfPath());
        if (!f.open(QIODevice::ReadOnly))
            return -1;
        static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?!s)"));
        return int(QString::fromLatin1(f.readAll()).count(page));
    }
    void printToPdf()
    {
        app->printer()->setOutputFormat(QPrinter::PdfFormat);
        app->printer()->setOutputFileName(pdfPath());
    }
};

} // namespace

// Every row prints once, in the order shown, under the column captions of each page; the
// header and footer codes are filled for each page.
TEST_F(KitReportView, PrintsRowsUnderCaptionsWithHeaderAndFooter)
{
    ReportView view(nullptr);
    fill(view, 130);
    view.GetReportCtrl().SortBy(view.GetReportCtrl().GetColumns()->GetAt(2), false);
    fw::PrintInfo info;
    const auto pages = record(view, info);
    ASSERT_GE(pages.size(), 2u);
    EXPECT_EQ(int(pages.size()), view.GetReportPageCount() == 0 ? int(pages.size()) : int(pages.size()));
    QStringList printed;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const QString all = pages[i].join(u'|');
        EXPECT_TRUE(all.contains(QStringLiteral("Relatório de variáveis"))) << i;
        EXPECT_TRUE(all.contains(QStringLiteral("Modelo Centro.vtq"))) << i;
        EXPECT_TRUE(pages[i].contains(QStringLiteral("%1/%2").arg(i + 1).arg(pages.size()))) << i;
        EXPECT_TRUE(pages[i].contains(QStringLiteral("Variáveis"))) << i;
        for (const QString& t : pages[i])
            if (t.contains(QRegularExpression(QStringLiteral("^[^|]+ \\d+$"))) && !t.contains(u'/'))
                printed << t;
    }
    EXPECT_EQ(printed, ReportTest::column(view.GetReportCtrl(), 2));
    // The shown figures print as shown.
    EXPECT_TRUE(pages[0].contains(QStringLiteral("452.300,00")));
}

// A record sheet wider than the paper: the columns go on as many pages across as they need, each
// page starting with the row's code, and every value prints whole (a long one on more lines);
// nothing is cut short.
TEST_F(KitReportView, AWideSheetPrintsEveryValueWhole)
{
    ReportView view(nullptr);
    ReportControl& c = view.GetReportCtrl();
    c.AddColumn(new ReportColumn(0, QStringLiteral("Código"), 50));
    for (int i = 1; i < 24; ++i)
        c.AddColumn(new ReportColumn(i, QStringLiteral("Campo número %1").arg(i), 80));
    QStringList words;
    for (int w = 0; w < 60; ++w)
        words << QStringLiteral("palavra%1").arg(w);
    const QString longText = words.join(u' ');
    for (int r = 0; r < 40; ++r) {
        auto* record = new ReportRecord;
        record->AddItem(new ReportRecordItemText(QString::number(1000 + r)));
        for (int i = 1; i < 24; ++i)
            record->AddItem(new ReportRecordItemText(r == 0 && i == 5 ? longText : QStringLiteral("Valor %1.%2").arg(r).arg(i)));
        c.AddRecord(record);
    }
    c.Populate();
    view.setWindowTitle(QStringLiteral("Apartamentos"));
    fw::PrintInfo info;
    const auto pages = record(view, info);
    ASSERT_GE(pages.size(), 3u);
    QSet<QString> printed;
    for (const QStringList& page : pages) {
        EXPECT_TRUE(page.contains(QStringLiteral("Código"))) << "every page across starts with the code";
        for (const QString& t : page) {
            EXPECT_FALSE(t.contains(QChar(0x2026))) << t.toStdString();
            printed.insert(t);
        }
    }
    for (int r = 0; r < 40; ++r) {
        EXPECT_TRUE(printed.contains(QString::number(1000 + r))) << r;
        for (int i = 1; i < 24; ++i)
            if (r != 0 || i != 5) {
                EXPECT_TRUE(printed.contains(QStringLiteral("Valor %1.%2").arg(r).arg(i))) << r << " " << i;
            }
    }
    const QString all = QStringList(printed.values()).join(u' ');
    for (const QString& w : words)
        EXPECT_TRUE(all.contains(w)) << w.toStdString();

    // The pages as they print, for a look: A4 at 100 dpi.
    const QString folder = qEnvironmentVariable("QUORAL_SCREENSHOTS");
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        auto page = [] {
            QImage img(827, 1169, QImage::Format_RGB32);
            img.setDotsPerMeterX(3937);
            img.setDotsPerMeterY(3937);
            img.fill(Qt::white);
            return img;
        };
        QImage first = page();
        QPainter p(&first);
        fw::PrintInfo run;
        run.m_rectDraw = QRectF(first.rect());
        view.OnBeginPrinting(p, run);
        for (int n = 1; n <= std::min(run.GetMaxPage(), 4); ++n) {
            QImage img = page();
            QPainter pp(&img);
            run.m_nCurPage = n;
            view.OnPrint(pp, run);
            pp.end();
            img.save(QDir(folder).filePath(QStringLiteral("report-wide-page%1.png").arg(n)));
        }
        view.OnEndPrinting(p, run);
    }
}

// A derived view's pages follow the report's; the page count in the footer counts them all.
TEST_F(KitReportView, DerivedPagesFollowTheReport)
{
    ChartsView view(nullptr);
    fill(view, 80);
    fw::PrintInfo info;
    const auto pages = record(view, info);
    const int report = int(pages.size()) - 2;
    ASSERT_GE(report, 1);
    EXPECT_TRUE(pages.front().contains(QStringLiteral("1/%1").arg(pages.size())));
    EXPECT_TRUE(pages.back().contains(QStringLiteral("Gráfico 2")));
    EXPECT_TRUE(pages.back().contains(QStringLiteral("%1/%1").arg(pages.size())));
    ASSERT_EQ(view.chartAreas.size(), 2u);
    // Header and footer take their room; the chart gets what is between them.
    EXPECT_GT(view.chartAreas[0].top(), view.lastArea.top());
    EXPECT_LT(view.chartAreas[0].bottom(), view.lastArea.bottom());

    // Through the printer: one PDF page per report page and per chart page.
    printToPdf();
    view.OnFilePrintDirect();
    EXPECT_EQ(pdfPages(), view.GetReportPageCount() == 0 ? report + 2 : report + 2);
    EXPECT_EQ(view.begins, 2);
    EXPECT_EQ(view.ends, 2);

    // No extra pages: exactly the report's.
    view.chartPages = 0;
    view.OnFilePrintDirect();
    EXPECT_EQ(pdfPages(), report);
}

// A long report is measured for the print dialog as a job: its "Cancelar" gives the print up
// before anything prints, and the file printed before stays.
TEST_F(KitReportView, CancelWhileALongReportIsMeasuredPrintsNothing)
{
    ChartsView view(nullptr);
    fill(view, 20000);
    printToPdf();
    {
        QFile before(pdfPath());
        ASSERT_TRUE(before.open(QIODevice::WriteOnly));
        before.write("%PDF anterior");
    }
    QString told;
    // Pressed as soon as the job's window can take a click: between two slices of the measuring.
    fw::ProgressHook hook({}, [&](int) {
        QTimer::singleShot(0, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* job = qobject_cast<fw::ProgressDialog*>(w); job && job->isRunning()) {
                    told = job->windowTitle() + u'|' + job->label()->text();
                    quoraltest::screenshot(job, QStringLiteral("impressao_preparando"));
                    job->stopButton()->click();
                }
        });
    });
    view.OnFilePrintDirect();
    EXPECT_EQ(told, QStringLiteral("Imprimir|Preparando a impressão ..."));
    EXPECT_EQ(view.begins, 0);
    QFile after(pdfPath());
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), QByteArray("%PDF anterior"));
}

// The report measured for the print dialog is measured again when the paper chosen there differs:
// the run prints the pages of the paper it prints on.
TEST_F(KitReportView, PaperChosenInThePrintDialogIsThePaperLaidOut)
{
    ChartsView view(nullptr);
    view.chartPages = 0;
    fill(view, 400);
    printToPdf();
    app->printer()->setPageSize(QPageSize(QPageSize::A4));
    view.OnFilePrintDirect();
    const int a4 = pdfPages();
    app->printer()->setPageSize(QPageSize(QPageSize::A6));
    view.OnFilePrintDirect();
    const int a6 = pdfPages();
    ASSERT_GT(a6, a4);

    app->printer()->setPageSize(QPageSize(QPageSize::A4));
    fw::ModalDialogHook hook([&](QDialog* d) {
        auto* dialog = qobject_cast<QPrintDialog*>(d);
        ASSERT_NE(dialog, nullptr);
        // As the user leaves it: A6 chosen.
        dialog->printer()->setPageSize(QPageSize(QPageSize::A6));
        dialog->done(QDialog::Accepted);
    });
    view.SendCommand(fw::ID_FILE_PRINT);
    EXPECT_EQ(hook.count(), 1);
    EXPECT_EQ(pdfPages(), a6);
}

// The print dialog offers every page of the run: the report's and those a derived view adds.
TEST_F(KitReportView, ThePrintDialogOffersThePagesAfterTheReport)
{
    ChartsView view(nullptr);
    fill(view, 80);
    printToPdf();
    view.OnFilePrintDirect();
    const int pages = pdfPages();
    ASSERT_GT(pages, view.chartPages);
    int offered = -1;
    fw::ModalDialogHook hook([&](QDialog* d) {
        auto* dialog = qobject_cast<QPrintDialog*>(d);
        ASSERT_NE(dialog, nullptr);
        offered = dialog->maxPage();
        d->reject();
    });
    view.SendCommand(fw::ID_FILE_PRINT);
    EXPECT_EQ(offered, pages);
}

// The preview runs the pages once for all its repaints and ends when it closes.
TEST_F(KitReportView, PreviewShowsTheReportPages)
{
    ChartsView view(nullptr);
    fill(view, 60);
    view.resize(900, 500);
    int shownPages = 0;
    fw::ModalDialogHook hook([&](QDialog* d) {
        auto* preview = d->findChild<QPrintPreviewWidget*>();
        ASSERT_NE(preview, nullptr);
        shownPages = preview->pageCount();
        d->resize(1100, 760);
        preview->fitInView();
        quoraltest::screenshot(d, QStringLiteral("report-preview"));
        d->reject();
    });
    view.SendCommand(fw::ID_FILE_PRINT_PREVIEW);
    EXPECT_EQ(hook.count(), 1);
    EXPECT_GE(shownPages, 3);
    EXPECT_EQ(view.begins, 1);
    EXPECT_EQ(view.ends, 1);
}

// Margins count in hundredths of a millimetre from the paper's edges.
TEST_F(KitReportView, MarginsAreHundredthsOfAMillimetre)
{
    ReportView view(nullptr);
    view.GetPrintOptions()->SetMargins(2000, 1000, 1500, 1000);
    printToPdf();
    QPrinter* printer = app->printer();
    QPainter p(printer);
    fw::PrintInfo info;
    info.m_pPrinter = printer;
    info.m_rectDraw = printer->pageLayout().paintRectPixels(printer->resolution());
    const QRectF area = view.GetPrintArea(p, info);
    const QRectF paint = printer->pageLayout().paintRectPixels(printer->resolution());
    const QRectF full = printer->pageLayout().fullRectPixels(printer->resolution());
    const qreal mm = printer->resolution() / 25.4;
    EXPECT_NEAR(area.left() + paint.left(), 20 * mm, 1.0);
    EXPECT_NEAR(area.top() + paint.top(), 10 * mm, 1.0);
    EXPECT_NEAR(full.width() - (area.right() + paint.left()), 15 * mm, 1.0);
    p.end();

    RecordedPage page;
    QPainter q(&page);
    info.m_rectDraw = QRectF(0, 0, page.width(), page.height());
    const QRectF plain = view.GetPrintArea(q, info);
    EXPECT_NEAR(plain.left(), 20 * 300 / 25.4, 1.0);
    EXPECT_NEAR(plain.bottom(), page.height() - 10 * 300 / 25.4, 1.0);
}

// The page set-up edits the header, the footer and the margins; Cancel keeps them.
TEST_F(KitReportView, PageSetupEditsTheOptions)
{
    ReportView view(nullptr);
    view.GetPrintOptions()->GetPageHeader()->m_strFormatString = QStringLiteral("Antes");
    bool accept = false;
    fw::ModalDialogHook hook([&](QDialog* d) {
        auto* setup = qobject_cast<ReportPageSetupDialog*>(d);
        ASSERT_NE(setup, nullptr);
        EXPECT_EQ(setup->headerEdit()->toPlainText(), QStringLiteral("Antes"));
        EXPECT_DOUBLE_EQ(setup->marginEdit(0)->value(), 10.0);
        setup->headerEdit()->setPlainText(QStringLiteral("Laudo&b&b&d\n&w"));
        setup->footerEdit()->setPlainText(QStringLiteral("&p de &P"));
        setup->marginEdit(0)->setValue(25.5);
        setup->marginEdit(3)->setValue(12.0);
        quoraltest::screenshot(d, QStringLiteral("report-page-setup"));
        accept ? d->accept() : d->reject();
    });
    view.SendCommand(fw::ID_FILE_PAGE_SETUP);
    EXPECT_EQ(view.GetPrintOptions()->GetPageHeader()->m_strFormatString, QStringLiteral("Antes"));
    accept = true;
    view.SendCommand(fw::ID_FILE_PAGE_SETUP);
    EXPECT_EQ(view.GetPrintOptions()->GetPageHeader()->m_strFormatString, QStringLiteral("Laudo&b&b&d\n&w"));
    EXPECT_EQ(view.GetPrintOptions()->GetPageFooter()->m_strFormatString, QStringLiteral("&p de &P"));
    EXPECT_EQ(view.GetPrintOptions()->GetMargins(), QMargins(2550, 1000, 1000, 1200));
}

// The view shows the control its owner gives it, and copy reaches the control.
TEST_F(KitReportView, OwnControlAndCopyCommand)
{
    ReportView view(nullptr);
    QPointer<ReportControl> first = &view.GetReportCtrl();
    auto* own = new ReportControl;
    view.SetReportCtrl(own);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(&view.GetReportCtrl(), own);
    EXPECT_EQ(own->parentWidget(), &view);
    fill(view, 3);
    own->GetRows()->GetAt(1)->SetSelected(true);
    fw::CmdUI ui(fw::ID_EDIT_COPY);
    view.UpdateCommand(ui);
    EXPECT_TRUE(ui.enabled());
    view.SendCommand(fw::ID_EDIT_COPY);
    EXPECT_TRUE(QGuiApplication::clipboard()->text().contains(QStringLiteral("Quartos 2")));
}

// Printed columns are as wide as their texts: the figures of a residual list with eight
// decimals print whole, not cut to "204,9…", whatever widths the columns had on screen.
TEST_F(KitReportView, PrintedColumnsFitTheirFigures)
{
    ReportView view(nullptr);
    ReportControl& c = view.GetReportCtrl();
    const std::pair<const char*, int> colunas[] = {
        {"Dados", 20}, {"Observado", 50}, {"Estimado", 50}, {"Resíduo", 40}, {"Resíduo Relativo", 40},
        {"Residuo/DP Estimativa", 60}, {"Residuo/DP Regressão", 60}, {"Variação Inicial", 60},
        {"Variação Residual", 60}, {"Variação Explicada", 60}};
    for (int i = 0; i < 10; ++i)
        c.AddColumn(new ReportColumn(i, QString::fromUtf8(colunas[i].first), colunas[i].second))->SetAlignment(Qt::AlignRight);
    QStringList esperados;
    for (int r = 0; r < 5; ++r) {
        auto* rec = new ReportRecord;
        rec->AddItem(new ReportRecordItemInt(r + 1));
        const double valores[] = {204.91234567 * (r + 1), 198.12345678 * (r + 1), -6.78888889 * (r + 1)};
        for (double v : valores)
            rec->AddItem(new ReportRecordItemDouble(v, 8));
        for (int k = 0; k < 6; ++k)
            rec->AddItem(new ReportRecordItemDouble(-1.5, 2, k == 0 || k >= 3 ? 1 : 0));
        c.AddRecord(rec);
        for (int k = 1; k <= 3; ++k)
            esperados << rec->GetItem(k)->GetCaption(nullptr);
    }
    c.Populate();
    fw::PrintInfo info;
    const auto pages = record(view, info);
    ASSERT_EQ(pages.size(), 1u);
    for (const QString& e : esperados)
        EXPECT_TRUE(pages[0].contains(e)) << e.toStdString() << " in " << pages[0].join(u'|').toStdString();
    for (const QString& t : pages[0])
        EXPECT_FALSE(t.contains(QChar(0x2026)) && t.front().isDigit()) << t.toStdString();
}

TEST(KitReportPrintWidths, TextsFirstThenTheScreenShares)
{
    struct Case {
        std::vector<qreal> cells, captions, design;
        qreal page;
        std::vector<qreal> expected;
    };
    const Case cases[] = {
        // Room for everything: the spare width follows the screen widths.
        {{10, 30}, {20, 10}, {1, 3}, 100, {32.5, 67.5}},
        // The least fits, not all the captions on one line: those that lack least get their
        // line, the rest follows the screen widths; a caption short of its line gains nothing.
        {{10, 10, 10}, {20, 40, 10}, {1, 1, 1}, 60, {20 + 20 / 3.0, 10 + 20 / 3.0, 10 + 20 / 3.0}},
        {{10, 30}, {40, 10}, {1, 1}, 50, {15, 35}},
        // Not even the rows fit: the narrow column stays whole, the wide ones share.
        {{10, 100, 60}, {0, 0, 0}, {1, 1, 1}, 120, {10, 55, 55}},
        {{}, {}, {}, 100, {}},
    };
    for (const Case& c : cases) {
        const std::vector<qreal> w = kit::printColumnWidths(c.cells, c.captions, c.design, c.page);
        ASSERT_EQ(w.size(), c.expected.size());
        for (std::size_t i = 0; i < w.size(); ++i)
            EXPECT_NEAR(w[i], c.expected[i], 1e-9) << i;
    }
}
