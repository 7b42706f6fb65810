// Cook's distances in the program's residual window, after a search run through "Calcular": a
// row that alone decides a column (leverage 1) and an exact fit have no distance to show, in the
// list or in the chart; every other row's distance equals one computed from an SVD of the
// centred design. An exact fit's report says of its partial correlations what the correlation
// window says.

#include "ProgramFixture.h"

#include "framework/ChildFrame.h"
#include "model/analysis/CorrelacoesView.h"
#include "model/analysis/FitRLDlg.h"
#include "model/reports/TerDoc.h"
#include "model/reports/TerView.h"
#include "model/views/DCookView.h"
#include "platform/charts/PlotData.h"
#include "platform/richtext/Editor.h"
#include "support/ReferenciaSvd.h"
#include "support/Screenshot.h"
#include "widgets/MarkupLabel.h"
#include "widgets/ReportControl.h"
#include "widgets/ReportRecord.h"
#include "widgets/SheetTabs.h"

#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace {

class DistanciaCookPrograma : public programtest::ProgramFixture {
protected:
    CVantroDoc* abrir(const std::function<double(int)>& terceira, const std::function<double(int)>& preco)
    {
        return openThreeVariables(terceira, preco);
    }

    // Prices that the area and the third variable give exactly.
    CVantroDoc* abrirExato()
    {
        const auto terceira = [](int r) { return 5.0 + (r * 7) % 11; };
        return abrir(terceira, [&](int r) { return 20000.0 + 800.0 * modeltest::kArea[r] + 30000.0 * terceira(r); });
    }

    CDCookView* cook(CVantroDoc* doc) { return residualPage<CDCookView>(doc, QStringLiteral("Distância de Cook")); }

    // Cook's distances of the least-squares fit of y on X with a constant, by the tests' SVD
    // reference: NaN where a row's leverage is 1 or the residual variance 0.
    static Eigen::VectorXd referencia(const Eigen::MatrixXd& X, const Eigen::VectorXd& y)
    {
        const svdref::Ajuste a(X, y);
        // An exact fit: residuals of rounding only.
        const bool exato = a.sse <= 1e-24L * a.sst;
        Eigen::VectorXd out(X.rows());
        for (int i = 0; i < int(X.rows()); ++i)
            out(i) = std::fabs(1.0L - a.h(i)) < 1e-9L || exato ? std::nan("") : double(a.Cook(i));
        return out;
    }

    // The selected model's design and answer, as transformed.
    static void desenho(CVantroDoc* doc, Eigen::MatrixXd& X, Eigen::VectorXd& y)
    {
        ASSERT_TRUE(doc->m_Dados.MontarMatrizModelo(doc->m_Modelo.Resultados.NeSelec));
        X = doc->m_Dados.XTransf;
        y = doc->m_Dados.YTransf.col(0);
    }

    // The list's and chart's faults against the reference, row by row.
    static void conferir(CDCookView* v, const Eigen::VectorXd& esperado)
    {
        kit::ReportControl& lista = v->GetReportCtrl();
        const Eigen::Index n = esperado.size();
        ASSERT_EQ(lista.GetRecords()->GetCount(), n);
        const charts::Series* pontos = v->GetChart().series(1);
        ASSERT_NE(pontos, nullptr);
        int semValor = 0;
        for (Eigen::Index i = 0; i < n; ++i) {
            SCOPED_TRACE(i);
            kit::ReportRecordItem* celula = lista.GetRecords()->GetAt(int(i))->GetItem(6);
            const bool ponto = std::any_of(pontos->points.begin(), pontos->points.end(),
                                           [&](const QPointF& p) { return int(p.x()) == i + 1; });
            if (std::isnan(esperado(i))) {
                ++semValor;
                EXPECT_TRUE(celula->GetCaption().trimmed().isEmpty()) << celula->GetCaption().toStdString();
                EXPECT_FALSE(celula->GetTooltip().isEmpty());
                EXPECT_FALSE(ponto);
            } else {
                EXPECT_NEAR(v->GetCook()(i), esperado(i), 1e-7 * (1 + esperado(i)));
                EXPECT_TRUE(ponto);
            }
        }
        EXPECT_EQ(pontos->count(), n - semValor);
    }
};

} // namespace

// A column zero but in one sale: that sale's distance is blank, with its reason, and no point;
// the chart's title names the sale; the other sales' distances are right.
TEST_F(DistanciaCookPrograma, ARowOfLeverageOneIsBlankInTheListAndAbsentFromTheChart)
{
    const int unica = 4;
    CVantroDoc* doc = abrir([&](int r) { return r == unica ? 1.0 : 0.0; },
                            [](int r) { return modeltest::kPreco[r] * (r % 2 ? 0.9 : 1.1); });
    ASSERT_NE(doc, nullptr);
    calculate();
    ASSERT_EQ(doc->m_Modelo.Resultados.Calculado, 1);
    CDCookView* v = cook(doc);
    ASSERT_NE(v, nullptr);
    Eigen::MatrixXd X;
    Eigen::VectorXd y;
    desenho(doc, X, y);
    const Eigen::VectorXd esperado = referencia(X, y);
    ASSERT_TRUE(std::isnan(esperado(unica)));
    conferir(v, esperado);
    EXPECT_TRUE(v->GetChart().state().title.contains(QString::number(unica + 1)))
        << v->GetChart().state().title.toStdString();
    quoraltest::screenshot(frame(), QStringLiteral("program_cook_alavanca_um"), QSize(1366, 768));
    doc->OnCloseDocument();
    settle();
}

// Prices that the area and the third variable give exactly: no sale has a distance, and the chart draws none.
TEST_F(DistanciaCookPrograma, AnExactFitHasNoDistanceInTheListOrTheChart)
{
    CVantroDoc* doc = abrirExato();
    ASSERT_NE(doc, nullptr);
    calculate();
    ASSERT_EQ(doc->m_Modelo.Resultados.Calculado, 1);
    CDCookView* v = cook(doc);
    ASSERT_NE(v, nullptr);
    Eigen::MatrixXd X;
    Eigen::VectorXd y;
    desenho(doc, X, y);
    const Eigen::VectorXd esperado = referencia(X, y);
    ASSERT_TRUE(esperado.array().isNaN().all()) << "the selected model fits exactly";
    conferir(v, esperado);
    quoraltest::screenshot(frame(), QStringLiteral("program_cook_ajuste_exato"), QSize(1366, 768));
    doc->OnCloseDocument();
    settle();
}

// The rich-text report of an exact fit: every "Influência" cell of its partial correlations says
// "Indeterminada" and the reason follows, as the correlation window shows them; no "Erro".
TEST_F(DistanciaCookPrograma, AnExactFitsReportSaysWhatTheCorrelationWindowSays)
{
    CVantroDoc* doc = abrirExato();
    ASSERT_NE(doc, nullptr);
    calculate();
    ASSERT_EQ(doc->m_Modelo.Resultados.Calculado, 1);

    click(34214);
    fw::ChildFrame* f = doc->m_pFrameCorrelacoes;
    ASSERT_NE(f, nullptr);
    auto* janela = f->findChild<CCorrelacoesView*>();
    ASSERT_NE(janela, nullptr);
    janela->Alternar();
    const QString naJanela = janela->GetReportCtrl().GetRecords()->GetAt(0)->GetItem(5)->GetCaption();
    const QString motivo = janela->GetGraficoInfluencia()->Get_Title_Header();
    ASSERT_EQ(naJanela, QStringLiteral("Indeterminada"));

    click(34215);
    auto* relatorio = qobject_cast<CTerDoc*>(frame()->MDIGetActive()->GetActiveDocument());
    ASSERT_NE(relatorio, nullptr);
    const QString texto = relatorio->GetTerView()->editor()->document()->toPlainText();
    const QString secao = texto.mid(texto.indexOf(QStringLiteral("Correlações Parciais:")));
    ASSERT_FALSE(secao.isEmpty());
    EXPECT_FALSE(secao.contains(QStringLiteral("Erro"))) << secao.toStdString();
    // Four variables: six pairs, each with its "Influência".
    EXPECT_EQ(secao.count(naJanela), 6) << secao.toStdString();
    EXPECT_TRUE(secao.contains(motivo + QLatin1Char('.'))) << secao.toStdString();
    // The picture shows the section, its first table at the top of the page.
    rtf::Editor* editor = relatorio->GetTerView()->editor();
    ASSERT_TRUE(editor->find(QStringLiteral("Correlações Parciais:")));
    editor->ensureCursorVisible();
    editor->verticalScrollBar()->setValue(editor->verticalScrollBar()->value() + editor->viewport()->height() / 2);
    settle();
    quoraltest::screenshot(frame(), QStringLiteral("program_relatorio_ajuste_exato"), QSize(1366, 768));
}
