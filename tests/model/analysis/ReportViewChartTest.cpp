// The report-and-chart view base: the model's page set-up, and printed runs where the chart
// pages follow the report's pages.
#include "AnalysisFixture.h"

#include "model/analysis/XTPReportViewChart.h"

#include "charts/Plotvia.h"
#include "framework/PrintInfo.h"
#include "widgets/ReportColumn.h"
#include "widgets/ReportControl.h"
#include "widgets/ReportPrintOptions.h"
#include "widgets/ReportRecord.h"

#include "support/RecordedPage.h"

#include <QFile>
#include <QPrinter>
#include <QRegularExpression>

namespace {

using analysistest::flush;

using quoraltest::RecordedPage;
using DrawnText = quoraltest::PageTextRecorder::Text;

// A result view of rows and two charts, the second page switching the one chart's title.
class GraficosView : public CXTPReportViewChart {
public:
    GraficosView(fw::Document* doc, int linhas, int graficos) : CXTPReportViewChart(doc), m_linhas(linhas), m_graficos(graficos)
    {
        m_chart.Create(this, QRect(0, 0, 400, 300), 6059);
        const int s = m_chart.AddSeries(CPlotvia::Points);
        for (int i = 0; i < 20; ++i)
            m_chart.Series_AddXY(s, i, (i % 5) - 2.0, QString(), 0x0000FF);
    }
    void OnInitialUpdate() override
    {
        kit::ReportControl& c = GetReportCtrl();
        c.AddColumn(new kit::ReportColumn(0, QStringLiteral("Nº"), 40));
        c.AddColumn(new kit::ReportColumn(1, QStringLiteral("Resíduo"), 80));
        for (int i = 0; i < m_linhas; ++i) {
            auto* r = new kit::ReportRecord;
            r->AddItem(new kit::ReportRecordItemText(QStringLiteral("linha %1").arg(i + 1)));
            r->AddItem(new kit::ReportRecordItemDouble(i * 0.5, 2));
            c.AddRecord(r);
        }
        c.Populate();
        m_nChartPages = std::uint16_t(m_graficos);
        CXTPReportViewChart::OnInitialUpdate();
    }
    void GetChartPage(int page, CPlotvia*& chart, QString& title, QString& subTitle) override
    {
        pedidas.push_back(page);
        m_chart.Axis_Bottom(QStringLiteral("Eixo %1").arg(page), true);
        chart = &m_chart;
        title = QStringLiteral("Gráfico número %1").arg(page);
        subTitle = QStringLiteral("não impresso");
    }
    std::vector<int> pedidas;
    std::vector<QRect> graficos;
    void PrintChartPage(QPainter& p, fw::PrintInfo* info, CPlotvia* chart, QString title) override
    {
        CXTPReportViewChart::PrintChartPage(p, info, chart, title);
        graficos.push_back(GetLastChartRect());
    }

private:
    CPlotvia m_chart;
    int m_linhas;
    int m_graficos;
};

class ReportViewChart : public modeltest::ModelDocTest {
protected:
    CVantroDoc* modelo()
    {
        CVantroDoc* doc = abrirModelo();
        EXPECT_NE(doc, nullptr);
        if (doc) {
            CModeloPagina& p = doc->m_Modelo.Pagina;
            p.Cabecalho = L"Avaliação Centro&b&b&w";
            p.Rodape = L"&d&bPágina &p de &P";
            p.m_Esq = 20, p.m_Dir = 15, p.m_Sup = 10, p.m_Inf = 12;
        }
        return doc;
    }

    // The print steps of a run onto recorded pages; the texts of each page.
    static std::vector<std::vector<DrawnText>> gravar(CXTPReportViewChart& view, RecordedPage& device)
    {
        std::vector<std::vector<DrawnText>> pages;
        QPainter p(&device);
        fw::PrintInfo info;
        info.m_rectDraw = QRectF(0, 0, device.width(), device.height());
        view.OnBeginPrinting(p, info);
        for (int page = 1; page <= info.GetToPage(); ++page) {
            info.m_nCurPage = page;
            view.OnPrepareDC(p, &info);
            const std::size_t before = device.engine.texts.size();
            p.save();
            view.OnPrint(p, info);
            p.restore();
            pages.emplace_back(device.engine.texts.begin() + std::ptrdiff_t(before), device.engine.texts.end());
        }
        view.OnEndPrinting(p, info);
        return pages;
    }
    static QStringList textos(const std::vector<DrawnText>& page)
    {
        QStringList out;
        for (const auto& t : page)
            out << t.text;
        return out;
    }

    int paginasPdf(const QString& path) const
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return -1;
        static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?!s)"));
        return int(QString::fromLatin1(f.readAll()).count(page));
    }
};

} // namespace

// The model's header, footer and margins reach the print options; the report's pages come
// first, then one page per chart with the codes filled and the chart in the middle two thirds.
TEST_F(ReportViewChart, ReportPagesThenChartPages)
{
    CVantroDoc* doc = modelo();
    ASSERT_NE(doc, nullptr);
    GraficosView view(doc, 150, 2);
    view.setWindowTitle(QStringLiteral("Resíduos - vendas.vtq"));
    view.OnInitialUpdate();
    const kit::ReportPrintOptions* o = view.GetPrintOptions();
    EXPECT_EQ(o->GetPageHeader()->m_strFormatString, QStringLiteral("Avaliação Centro&b&b&w"));
    EXPECT_EQ(o->GetPageFooter()->m_strFormatString, QStringLiteral("&d&bPágina &p de &P"));
    EXPECT_EQ(o->GetMargins(), QMargins(2000, 1000, 1500, 1200));

    RecordedPage device;
    const auto pages = gravar(view, device);
    const int report = int(view.GetReportPages());
    ASSERT_GE(report, 2);
    ASSERT_EQ(int(pages.size()), report + 2);
    EXPECT_EQ(view.pedidas, (std::vector<int>{1, 2}));
    const int total = int(pages.size());
    for (int i = 0; i < total; ++i) {
        const QStringList t = textos(pages[std::size_t(i)]);
        EXPECT_TRUE(t.contains(QStringLiteral("Avaliação Centro"))) << i;
        EXPECT_TRUE(t.join(u'|').contains(QStringLiteral("Página %1 de %2").arg(i + 1).arg(total))) << t.join(u'|').toStdString();
        const bool chartPage = i >= report;
        EXPECT_EQ(t.join(u'|').contains(QStringLiteral("linha ")), !chartPage) << i;
        EXPECT_EQ(t.join(u'|').contains(QStringLiteral("Gráfico número")), chartPage) << i;
    }
    // The second chart page shows the chart as switched for it; the second text is not printed.
    const QString last = textos(pages.back()).join(u'|');
    EXPECT_TRUE(last.contains(QStringLiteral("Eixo 2")));
    EXPECT_FALSE(last.contains(QStringLiteral("não impresso")));

    // Bold title above the chart; the chart spans the middle two thirds of the content's width.
    ASSERT_EQ(view.graficos.size(), 2u);
    const QRect chart = view.graficos.back();
    // The title spans the content's width.
    const QRect title = view.GetLastTitleRect();
    const int w = title.width();
    EXPECT_GT(w, 1500);
    EXPECT_EQ(chart.left() - title.left(), w / 6);
    EXPECT_EQ(chart.right() + 1 - title.left(), 5 * (w / 6));
    EXPECT_GT(chart.top(), title.bottom() + title.height());
    for (const auto& [pos, text, width] : pages.back()) {
        if (text.startsWith(QStringLiteral("Eixo"))) {
            EXPECT_TRUE(chart.adjusted(-2, -2, 2, 2).contains(pos.toPoint())) << pos.x() << "," << pos.y();
        }
    }
}

// Through the printer: report pages then chart pages, and without chart pages exactly the
// report's; screen painting never takes the chart-page path.
TEST_F(ReportViewChart, PrintedToPdf)
{
    CVantroDoc* doc = modelo();
    ASSERT_NE(doc, nullptr);
    const QString pdf = dir.filePath(QStringLiteral("residuos.pdf"));
    app->printer()->setOutputFormat(QPrinter::PdfFormat);
    app->printer()->setOutputFileName(pdf);

    GraficosView com(doc, 120, 1);
    com.OnInitialUpdate();
    com.OnFilePrintDirect();
    const int report = int(com.GetReportPages());
    ASSERT_GE(report, 2);
    EXPECT_EQ(paginasPdf(pdf), report + 1);
    EXPECT_EQ(com.pedidas, (std::vector<int>{1}));

    GraficosView sem(doc, 120, 0);
    sem.OnInitialUpdate();
    sem.OnFilePrintDirect();
    EXPECT_EQ(paginasPdf(pdf), report);
    EXPECT_TRUE(sem.pedidas.empty());

    QImage screen(200, 200, QImage::Format_RGB32);
    QPainter p(&screen);
    com.OnPrepareDC(p, nullptr);
    EXPECT_TRUE(p.transform().isIdentity());
    flush();
}
