// Every chart of the model windows at the largest sample the program accepts: a model of
// 100 000 rows calculated by the real search, with a network and DEA scores beside it. Each chart
// window is shown and grabbed as the user sees it, and its point series must be painted over the
// chart (the pixels that change when the series' symbol is hidden) and hold every row.

#include "ViewsFixture.h"

#include "model/analysis/DistFrequencia.h"
#include "model/analysis/GraficoVariaveis.h"
#include "model/analysis/PCAView.h"
#include "model/data/ExibirVariaveis.h"
#include "model/reports/RelatorioEstatistico.h"
#include "model/views/AderenciaView.h"
#include "model/views/DCookView.h"
#include "model/views/ResiduosView.h"

#include "charts/Plotvia.h"

#include <QImage>

#include <functional>

using namespace viewstest;

namespace {

constexpr int kLinhas = 100000;

// The pixels of a picture that differ from another one inside a rectangle.
int diferentes(const QImage& a, const QImage& b, const QRect& dentro)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    const QRect r = dentro.intersected(x.rect()).intersected(y.rect());
    int n = 0;
    for (int l = r.top(); l <= r.bottom(); ++l)
        for (int c = r.left(); c <= r.right(); ++c)
            n += x.pixel(c, l) != y.pixel(c, l);
    return n;
}

// Shows or hides the symbol of a point series, keeping its looks.
void simbolo(CPlotvia& chart, int serie, bool visivel)
{
    const charts::Series* s = chart.series(serie);
    const charts::Pointer p = s->pointer;
    if (s->isThreeD())
        chart.Series_Point3D_Pointer(serie, p.style, p.halfWidth, p.halfHeight, visivel, p.shadeOutline);
    else
        chart.Series_Point_Pointer(serie, p.style, p.halfWidth, p.halfHeight, visivel, p.shadeOutline, p.outline,
                                   p.outlineWidth);
    chart.Repaint();
}

class ModelViewsGraficosGrandes : public ModelViewsTest {
protected:
    void SetUp() override
    {
        ModelViewsTest::SetUp();
        modeltest::Forma f;
        f.linhas = kLinhas;
        doc = calculado(QStringLiteral("grande.vtq"), f);
        ASSERT_NE(doc, nullptr);
        ASSERT_EQ(doc->m_Modelo.Resultados.NdConsid, kLinhas);
        // A trained network (its weights set, as the training leaves them) and DEA scores.
        CModeloRNA& rna = doc->m_Modelo.RNA;
        rna.RNACalculada = 2;
        rna.NEUROh = 3;
        rna.funcao = 3;
        rna.m_bRNA_linear_S = 1;
        rna.W1.resize(3, 3);
        rna.W1 << 0.9, -0.4, 0.1, 0.3, 0.7, -0.2, -0.5, 0.2, 0.4;
        rna.W2.resize(1, 4);
        rna.W2 << 0.6, -0.3, 0.4, 0.1;
        ASSERT_TRUE(doc->m_Dados.PrepararDadosRNA());
        doc->m_Modelo.DEA.DEACalculado = 1;
        doc->m_Dados.DEA1.ReSize(1, kLinhas);
        doc->m_Dados.DEA2.ReSize(1, kLinhas);
        for (int i = 1; i <= kLinhas; ++i) {
            doc->m_Dados.DEA1(1, i) = 1.0 + 0.05 * (i % 7);
            doc->m_Dados.DEA2(1, i) = 1.0 - 0.04 * (i % 5);
        }
    }

    // The chart as its window shows it: the pixels its point series paints there, and its points.
    void confereGrafico(QWidget* janela, CPlotvia* chart, int serie, const char* nome)
    {
        SCOPED_TRACE(nome);
        ASSERT_NE(chart, nullptr);
        ASSERT_NE(chart->series(serie), nullptr);
        EXPECT_EQ(chart->series(serie)->count(), kLinhas) << "every considered row is a point";
        flush();
        const QRect area(chart->mapTo(janela, QPoint(0, 0)), chart->size());
        ASSERT_FALSE(area.isEmpty());
        const QImage com = janela->grab().toImage();
        simbolo(*chart, serie, false);
        flush();
        const QImage sem = janela->grab().toImage();
        simbolo(*chart, serie, true);
        flush();
        const int pintados = diferentes(com, sem, area);
        EXPECT_GT(pintados, 400) << "the points are painted over the chart";
        EXPECT_EQ(diferentes(com, sem, QRect(QPoint(0, 0), janela->size())), pintados) << "and nowhere else";
        quoraltest::screenshot(janela, QStringLiteral("grafico_grande_%1").arg(QString::fromLatin1(nome)));
    }

    template <class V>
    V* abrirVista(const char* nome)
    {
        V* v = vista<V>(doc);
        v->setWindowTitle(QString::fromLatin1(nome));
        return v;
    }

    CVantroDoc* doc = nullptr;
};

} // namespace

TEST_F(ModelViewsGraficosGrandes, EveryChartWindowPaintsEveryPoint)
{
    {
        auto* v = abrirVista<CResiduosView>("residuos");
        confereGrafico(v, &v->GetChart(), 3, "residuos");
        v->OnRegressaoEstimativa();
        confereGrafico(v, &v->GetChart(), 3, "residuos_estimativa");
        v->close();
    }
    {
        auto* v = abrirVista<CDCookView>("cook");
        // Cook's distance of every row: none refused, none left out.
        EXPECT_EQ(v->GetChart().series(1)->count(), kLinhas);
        confereGrafico(v, &v->GetChart(), 1, "cook");
        v->close();
    }
    {
        auto* v = abrirVista<CResiduosViewRNA>("residuos_rna");
        confereGrafico(v, &v->GetChart(), 3, "residuos_rna");
        v->close();
    }
    {
        auto* v = abrirVista<CResiduosViewDEA>("residuos_dea");
        confereGrafico(v, &v->GetChart(), 3, "residuos_dea");
        v->close();
    }
    {
        auto* v = abrirVista<CAderenciaView>("aderencia");
        confereGrafico(v, &v->GetChart(), 1, "aderencia");
        v->close();
    }
    {
        auto* v = abrirVista<CAderenciaViewRNA>("aderencia_rna");
        confereGrafico(v, &v->GetChart(), 1, "aderencia_rna");
        v->close();
    }
    {
        auto* v = abrirVista<CGraficoVariaveis>("variaveis");
        confereGrafico(v, v->GetGrafico(), 0, "variaveis");
        v->close();
    }
    {
        auto* v = abrirVista<CPCAView>("pca");
        confereGrafico(v, v->GetGraficoDispersao(), 0, "pca");
        v->close();
    }
    {
        auto* v = abrirVista<CExibirVariaveis>("exibir_variaveis");
        confereGrafico(v, v->GetGrafico(), 1, "exibir_variaveis");
        v->close();
    }
    flush();
}

// The frequency distribution counts every row into its classes and draws their columns.
TEST_F(ModelViewsGraficosGrandes, FrequencyColumnsCountEveryRow)
{
    auto* v = vista<CDistFrequencia>(doc);
    const charts::Series* colunas = v->GetGrafico()->series(0);
    ASSERT_NE(colunas, nullptr);
    ASSERT_GT(colunas->count(), 0);
    double soma = 0;
    for (const QPointF& p : colunas->points)
        soma += p.y();
    EXPECT_NEAR(soma, 1.0, 1e-9) << "the relative frequencies of all classes";
    const QImage imagem = v->grab().toImage();
    const QRect area(v->GetGrafico()->mapTo(v, QPoint(0, 0)), v->GetGrafico()->size());
    int verdes = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            verdes += imagem.pixel(x, y) == qRgb(0, 255, 0);
    EXPECT_GT(verdes, 400) << "the columns are painted";
    v->close();
}

// The statistical report's two charts, drawn into the picture the report inserts.
TEST_F(ModelViewsGraficosGrandes, TheReportsChartsPaintEveryPoint)
{
    const relatorio::DadosGraficos d = relatorio::CalcularDadosGraficos(doc->m_Modelo, doc->m_Dados);
    ASSERT_EQ(d.estimadoT.size(), kLinhas);
    const std::pair<void (*)(CPlotvia&, const relatorio::DadosGraficos&), int> graficos[] = {
        {&relatorio::DesenharAderencia, 1}, {&relatorio::DesenharResiduos, 3}};
    for (const auto& [desenhar, serie] : graficos) {
        CPlotvia grafico;
        grafico.resize(500, 300);
        desenhar(grafico, d);
        ASSERT_EQ(grafico.series(serie)->count(), kLinhas);
        const QImage com = grafico.toImage(grafico.size());
        simbolo(grafico, serie, false);
        const QImage sem = grafico.toImage(grafico.size());
        EXPECT_GT(diferentes(com, sem, com.rect()), 400);
    }
}
