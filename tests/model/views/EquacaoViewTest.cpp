// The equation views: the formula for a table of transformation codes, the curve along each
// independent variable, two-valued variables, and the network's equation view.
#include "ViewsFixture.h"

#include "model/views/EquacaoView.h"
#include "model/views/EquacaoViewRNA.h"

#include "framework/PrintInfo.h"
#include "widgets/StepButtons.h"

#include <QLocale>
#include <QPrinter>
#include <QTest>
#include <QTextEdit>

using namespace viewstest;

namespace {

class ModelViewsEquacao : public ModelViewsTest {
protected:
    // Codes and exponents of (area, rooms, price) and the coefficients 0.5, -0.25 and 1.5 in
    // the selected model.
    static void definir(CModelo& m, std::array<int, 3> codigos, std::array<double, 3> expoentes)
    {
        CModeloResultados& r = m.Resultados;
        for (int j = 0; j < 3; ++j) {
            r.Transformacoes(j, r.NeSelec) = codigos[std::size_t(j)];
            r.grau(j, r.NeSelec) = expoentes[std::size_t(j)];
        }
        r.b(0, r.NeSelec) = 0.5;
        r.b(1, r.NeSelec) = -0.25;
        r.b(2, r.NeSelec) = 1.5;
    }
};

} // namespace

TEST_F(ModelViewsEquacao, FormulaForEachTransformation)
{
    struct Caso {
        std::array<int, 3> codigos;
        std::array<double, 3> expoentes;
        const char* estimativa;
        const char* regressao;
    };
    const Caso casos[] = {
        {{3, 1, 3}, {1, 1, 1}, "Preço = e^(\t\n\t+1,5\n\t+0,5 * ln (Área)\n\t-0,25 * Quartos)",
         "ln (Preço) = \t\n\t+1,5\n\t+0,5 * ln (Área)\n\t-0,25 * Quartos"},
        {{0, 2, 0}, {2, 1, 0.5}, "Preço = (\t\n\t+1,5\n\t+0,5 * Área^2,00\n\t-0,25 / Quartos)^2,00",
         "Preço ^0,50 = \t\n\t+1,5\n\t+0,5 * Área^2,00\n\t-0,25 / Quartos"},
        {{4, 7, 5}, {1, 1, 1}, "Preço = (\t\n\t+1,5\n\t+0,5 * Área²\n\t-0,25 / Quartos½)²",
         "Preço½ = \t\n\t+1,5\n\t+0,5 * Área²\n\t-0,25 / Quartos½"},
        {{6, 5, 1}, {1, 1, 1}, "Preço = \t\n\t+1,5\n\t+0,5 / Área²\n\t-0,25 * Quartos½",
         "Preço = \t\n\t+1,5\n\t+0,5 / Área²\n\t-0,25 * Quartos½"},
        {{1, 1, 6}, {1, 1, 1}, "Preço = 1/(\t\n\t+1,5\n\t+0,5 * Área\n\t-0,25 * Quartos)½",
         "1/Preço² = \t\n\t+1,5\n\t+0,5 * Área\n\t-0,25 * Quartos"},
    };
    CVantroDoc* doc = calculado();
    ASSERT_NE(doc, nullptr);
    for (const Caso& caso : casos) {
        definir(doc->m_Modelo, caso.codigos, caso.expoentes);
        auto* e = vista<CEquacaoView>(doc, QSize(900, 600));
        auto* t = vista<CEquacaoViewT>(doc, QSize(900, 600));
        EXPECT_EQ(e->TextoEquacao(), QStringLiteral("Função Estimativa:\n\n") + QString::fromUtf8(caso.estimativa));
        EXPECT_EQ(t->TextoEquacao(), QStringLiteral("Equação Regressão:\n\n") + QString::fromUtf8(caso.regressao));
        e->close();
        t->close();
    }
}

// The list's figures keep their significant digits: the coefficient of a regressor in large
// units (a squared coordinate in metres) shows as itself, never as "0,000000"; the elasticity,
// a share in percent, keeps its two decimals.
TEST_F(ModelViewsEquacao, ACoefficientOfALargeRegressorShowsItsSignificantDigits)
{
    CVantroDoc* doc = calculado();
    ASSERT_NE(doc, nullptr);
    definir(doc->m_Modelo, {1, 1, 1}, {1, 1, 1});
    CModeloResultados& r = doc->m_Modelo.Resultados;
    r.b(0, r.NeSelec) = -2.95e-8;
    r.b(1, r.NeSelec) = 1234.5678;
    r.crescEst(0, r.NeSelec) = 0.000012;
    auto* e = vista<CEquacaoView>(doc, QSize(900, 600));
    const QStringList coef = coluna(e->GetReportCtrl(), 4);
    ASSERT_EQ(coef.size(), 3);
    EXPECT_EQ(coef[0], QStringLiteral("-0,0000000295"));
    EXPECT_EQ(coef[1], QStringLiteral("1.234,567800"));
    EXPECT_EQ(coluna(e->GetReportCtrl(), 6)[0], QStringLiteral("0,00%"));
    e->close();
}

// The curve of each independent variable runs in 31 points exactly over its range with the
// others at their means; the steps move between the variables and stop at the ends.
TEST_F(ModelViewsEquacao, CurveAlongEachVariable)
{
    CVantroDoc* doc = calculado();
    ASSERT_NE(doc, nullptr);
    auto* v = vista<CEquacaoView>(doc);
    const CModeloResultados& r = doc->m_Modelo.Resultados;
    const double b0 = r.b(2, 0), b1 = r.b(0, 0), b2 = r.b(1, 0);
    double quartos = 0;
    for (double q : modeltest::kQuartos)
        quartos += q / 12.0;
    const charts::Series* curva = v->GetChart().series(1);
    ASSERT_NE(curva, nullptr);
    ASSERT_EQ(curva->count(), 31);
    EXPECT_EQ(curva->points.front().x(), 850.0);
    EXPECT_NEAR(curva->points.back().x(), 2400.0, 1e-9);
    for (const QPointF& p : curva->points)
        EXPECT_NEAR(p.y(), std::exp(b0 + b1 * std::log(p.x()) + b2 * quartos), 1e-9) << p.x();
    EXPECT_EQ(v->GetChart().Get_Title_Header(), QStringLiteral("Estimativa p/Área"));
    // The dependent's row: the estimate at the means, a blank elasticity.
    const kit::ReportControl& c = v->GetReportCtrl();
    ASSERT_EQ(c.GetRecords()->GetCount(), 3);
    EXPECT_EQ(c.GetRecords()->GetAt(2)->GetItem(6)->GetCaption(), QStringLiteral(" "));
    EXPECT_EQ(c.GetRecords()->GetAt(2)->GetItem(5)->GetCaption(), QStringLiteral("ln(y)"));
    EXPECT_EQ(c.GetRecords()->GetAt(0)->GetItem(5)->GetCaption(), QStringLiteral("ln(x)"));

    v->Passo(+1);
    EXPECT_EQ(v->GetVariavel(), 1);
    EXPECT_EQ(v->GetChart().Get_Title_Header(), QStringLiteral("Estimativa p/Quartos"));
    EXPECT_EQ(curva->points.front().x(), 1.0);
    v->Passo(+1);
    EXPECT_EQ(v->GetVariavel(), 1);
    v->Passo(-1);
    v->Passo(-1);
    EXPECT_EQ(v->GetVariavel(), 0);

    // Printing goes through every variable's chart and shows the chosen one again after.
    v->Passo(+1);
    app->printer()->setOutputFormat(QPrinter::PdfFormat);
    app->printer()->setOutputFileName(dir.filePath(QStringLiteral("equacao.pdf")));
    v->OnFilePrintDirect();
    EXPECT_EQ(v->GetVariavel(), 1);
    EXPECT_EQ(v->GetChartPages(), 2);
    EXPECT_EQ(v->GetChart().Get_Title_Header(), QStringLiteral("Estimativa p/Quartos"));
    quoraltest::screenshot(v, QStringLiteral("equacao-view"));
    v->close();
}

// A range of exactly 30 gives the estimate's curve the step 1.0001, its last point just beyond the
// maximum; the regression scale keeps the exact step. The equation box takes the user's edits.
TEST_F(ModelViewsEquacao, AStepOfOneIsNudgedInTheEstimateScale)
{
    CVantroDoc* doc = calculado(QStringLiteral("trinta.vtq"), Forma(), [](CModelo& m, CDadosModelo& d) {
        fixarLogLog(m, d);
        for (std::size_t i = 0; i < d.Linhas.size(); ++i)
            d.Linhas[i]->Valores[1] = std::min(30.0, 3.0 * double(i));
    });
    ASSERT_NE(doc, nullptr);
    auto* e = vista<CEquacaoView>(doc);
    auto* t = vista<CEquacaoViewT>(doc);
    e->Passo(+1);
    t->Passo(+1);
    const charts::Series* ce = e->GetChart().series(1);
    const charts::Series* ct = t->GetChart().series(1);
    ASSERT_EQ(ce->count(), 31);
    ASSERT_EQ(ct->count(), 31);
    EXPECT_EQ(ce->points.front().x(), 0.0);
    EXPECT_NEAR(ce->points.back().x(), 30.003, 1e-9);
    EXPECT_NEAR(ct->points.back().x(), 30.0, 1e-9);

    auto* texto = e->findChild<QTextEdit*>();
    ASSERT_NE(texto, nullptr);
    EXPECT_FALSE(texto->isReadOnly());
    texto->moveCursor(QTextCursor::End);
    texto->setFocus();
    QTest::keyClicks(texto, QStringLiteral(" m²"));
    EXPECT_TRUE(e->TextoEquacao().endsWith(QStringLiteral(" m²")));
    e->close();
    t->close();
}

// A two-valued variable shows its own icon and the estimates at its two values.
TEST_F(ModelViewsEquacao, TwoValuedVariable)
{
    CVantroDoc* doc = calculado(QStringLiteral("dois.vtq"), Forma(), [](CModelo& m, CDadosModelo& d) {
        fixarLogLog(m, d);
        for (std::size_t i = 0; i < d.Linhas.size(); ++i)
            d.Linhas[i]->Valores[1] = modeltest::kQuartos[i] > 2 ? 1.0 : 0.0;
    });
    ASSERT_NE(doc, nullptr);
    auto* v = vista<CEquacaoView>(doc);
    EXPECT_EQ(v->GetReportCtrl().GetRecords()->GetAt(1)->GetItem(0)->GetIconIndex(), 3);
    EXPECT_NE(v->GetReportCtrl().GetRecords()->GetAt(0)->GetItem(0)->GetIconIndex(), 3);
    v->Passo(+1);
    const charts::Series* pontos = v->GetChart().series(0);
    ASSERT_EQ(pontos->count(), 2);
    EXPECT_EQ(pontos->points[0].x(), 0.0);
    EXPECT_EQ(pontos->points[1].x(), 1.0);
    const charts::Series* curva = v->GetChart().series(1);
    EXPECT_NEAR(curva->points.front().y(), pontos->points[0].y(), 1e-9);
    EXPECT_NEAR(curva->points.back().y(), pontos->points[1].y(), 1e-9);
    v->close();
}

// The network's view: its weights as text, 41-point curves over each input's range, and
// sensitivities that agree with the network evaluated at the raised input.
TEST_F(ModelViewsEquacao, NetworkSensitivitiesAndCurves)
{
    CVantroDoc* doc = calculado();
    ASSERT_NE(doc, nullptr);
    CModeloRNA& rna = doc->m_Modelo.RNA;
    rna.NEUROh = 3;
    rna.funcao = 3;
    rna.metodo = 1;
    rna.k = 8;
    rna.Aleatoria = 1;
    rna.FatorConv = 0.01;
    rna.Momentum_RNA = 0.5;
    rna.m_bRNA_linear_S = 1;
    ASSERT_TRUE(analysis::TreinarRNAModelo(doc));
    auto* v = vista<CEquacaoViewRNA>(doc);
    const QString texto = v->TextoEquacao();
    EXPECT_TRUE(texto.startsWith(QStringLiteral("W1 - Neurônios da camada intermediária\n")));
    EXPECT_TRUE(texto.contains(QStringLiteral("W2 - Neurônios da camada de saída\n")));
    EXPECT_TRUE(texto.contains(QLocale(QLocale::Portuguese, QLocale::Brazil).toString(rna.W2(0, 0), 'f', 5) + u'\t'));
    ASSERT_EQ(v->GetCurvas().size(), 2u);
    const double minimos[] = {850, 1}, maximos[] = {2400, 5};
    double medias[] = {0, 0};
    for (int i = 0; i < 12; ++i)
        medias[0] += modeltest::kArea[i] / 12, medias[1] += modeltest::kQuartos[i] / 12;
    for (int j = 0; j < 2; ++j) {
        v->DesenharCurva(j);
        const charts::Series* curva = v->GetChart().series(1);
        ASSERT_EQ(curva->count(), 41);
        EXPECT_EQ(curva->points.front().x(), minimos[j]);
        EXPECT_NEAR(curva->points.back().x(), maximos[j], 1e-9);
        EXPECT_TRUE(std::isfinite(curva->points[20].y()));
        // The network at the raised input, through the chart's own evaluation at any x.
        const double acima = v->PontoFuncao(medias[j] + 0.1 * (maximos[j] - minimos[j]));
        EXPECT_NEAR(v->GetSensibilidade()[j], (acima - v->GetEstimativa()) / v->GetEstimativa(), 1e-9) << j;
    }
    const kit::ReportControl& c = v->GetReportCtrl();
    EXPECT_NEAR(valor(c, 0, 4), 100.0 * v->GetSensibilidade()[0], 1e-9);
    EXPECT_EQ(c.GetRecords()->GetAt(2)->GetItem(4)->GetCaption(), QStringLiteral(" "));
    quoraltest::screenshot(v, QStringLiteral("equacao-rna-view"));
    v->close();
}
