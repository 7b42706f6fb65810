// The goodness-of-fit views: classes of the residual distribution as densities, the number of
// classes offered for a sample, and the two charts of the view.
#include "ViewsFixture.h"

#include "model/views/AderenciaView.h"
#include "model/doc/MessageRecord.h"
#include "model/fit/ModeloLinear.h"

#include "widgets/StepButtons.h"

using namespace viewstest;

namespace {
class ModelViewsAderencia : public ModelViewsTest {};
} // namespace

TEST(ModelViewsClasses, CountAndDensities)
{
    for (const auto& [n, classes] : std::vector<std::pair<int, int>>{{8, 3}, {9, 3}, {16, 4}, {100, 10}, {2000, 32}})
        EXPECT_EQ(ClassesPara(n), classes) << n;

    // Classes centred on the extremes; the densities integrate to 1 like the normal curve.
    Eigen::VectorXd r(7);
    r << -2, -1, -1, 0, 0.4, 1, 2;
    const CClassesFrequencia c = CalcularClasses(r, 5);
    ASSERT_EQ(c.centro.size(), 5);
    EXPECT_EQ(c.centro[0], -2.0);
    EXPECT_EQ(c.centro[4], 2.0);
    EXPECT_EQ(c.contagem, (Eigen::VectorXi(5) << 1, 2, 2, 1, 1).finished());
    EXPECT_NEAR(c.densidade.sum() * c.largura, 1.0, 1e-12);
    EXPECT_NEAR(c.densidade[1], 2.0 / 7.0, 1e-12);

    // Equal residuals: classes of width 0 on the one value, none counting it.
    const CClassesFrequencia iguais = CalcularClasses(Eigen::VectorXd::Constant(4, 0.3), 3);
    ASSERT_EQ(iguais.contagem.size(), 3);
    EXPECT_EQ(iguais.largura, 0.0);
    EXPECT_EQ(iguais.contagem, Eigen::VectorXi::Zero(3));
    EXPECT_EQ(iguais.densidade, Eigen::VectorXd::Zero(3));
    EXPECT_EQ(iguais.centro, Eigen::VectorXd::Constant(3, 0.3));
}

// Sixteen rows offer 3 or 4 classes through the steps; eight rows give 3 with the steps hidden.
TEST_F(ModelViewsAderencia, ClassesOfTheView)
{
    Forma f;
    f.linhas = 16;
    CVantroDoc* doc = calculado(QStringLiteral("dezesseis.vtq"), f);
    ASSERT_NE(doc, nullptr);
    auto* v = vista<CAderenciaView>(doc);
    EXPECT_EQ(v->GetClasses(), 4);
    EXPECT_TRUE(v->GetSpin()->isVisible());
    EXPECT_EQ(v->GetChartFrequencia().series(0)->count(), 4);
    v->Passo(-1);
    v->Passo(-1);
    EXPECT_EQ(v->GetClasses(), 3);
    EXPECT_EQ(v->GetChartFrequencia().series(0)->count(), 3);
    v->Passo(+1);
    v->Passo(+1);
    EXPECT_EQ(v->GetClasses(), 4);

    // The normal curve: 61 points, its peak at 0.
    const charts::Series* normal = v->GetChartFrequencia().series(1);
    ASSERT_EQ(normal->count(), 61);
    EXPECT_NEAR(normal->points[30].x(), 0.0, 1e-12);
    EXPECT_NEAR(normal->points[30].y(), 1.0 / std::sqrt(6.283184), 1e-12);
    // The identity line spans the observed and estimated values together.
    const charts::Series* identidade = v->GetChart().series(2);
    ASSERT_EQ(identidade->count(), 2);
    const charts::Series* pontos = v->GetChart().series(1);
    ASSERT_EQ(pontos->count(), 16);
    for (const QPointF& p : pontos->points) {
        EXPECT_GE(std::min(p.x(), p.y()), identidade->points[0].x());
        EXPECT_LE(std::max(p.x(), p.y()), identidade->points[1].x());
    }
    EXPECT_EQ(v->GetChartPages(), 2);
    quoraltest::screenshot(v, QStringLiteral("aderencia-view"));
    v->close();

    f.linhas = 8;
    CVantroDoc* oito = calculado(QStringLiteral("oito.vtq"), f);
    ASSERT_NE(oito, nullptr);
    auto* w = vista<CAderenciaView>(oito);
    EXPECT_EQ(w->GetClasses(), 3);
    EXPECT_FALSE(w->GetSpin()->isVisible());
    EXPECT_EQ(w->GetMaxClasses(), -1);
    w->Passo(+1);
    EXPECT_EQ(w->GetClasses(), 3);
    w->close();
}

// A network that gives every price exactly (linear units, weights that carry the prices' own
// plane through the scaling): its residuals are all 0, and so is their deviation. The network's
// page leaves the standardised residuals blank with that reason, and draws no distribution of
// them, as the regression's page does.
TEST_F(ModelViewsAderencia, AnExactNetworkLeavesItsStandardisedResidualsBlankWithTheReason)
{
    const double c0 = 20000, c1 = 800, c2 = 15000;
    Forma f;
    f.texto = false;
    CVantroDoc* doc = abrir(escrever(QStringLiteral("plano.vtq"), f, [&](CModelo&, CDadosModelo& d) {
        for (const auto& l : d.Linhas)
            l->Valores[2] = c0 + c1 * l->Valores[0] + c2 * l->Valores[1];
    }));
    ASSERT_NE(doc, nullptr);
    CModeloRNA& rna = doc->m_Modelo.RNA;
    rna.RNACalculada = 2;
    rna.NEUROh = 1;
    rna.funcao = 1;
    rna.m_bRNA_linear_S = 1;
    ASSERT_TRUE(doc->m_Dados.PrepararDadosRNA());
    const Eigen::VectorXd inf = rna.lInf, sup = rna.lSup;
    ASSERT_EQ(inf.size(), 3);
    // The scaled price as a plane of the scaled inputs: one hidden unit carries it, the output
    // passes it on.
    const double faixa = sup[2] - inf[2];
    rna.W1.resize(1, 3);
    rna.W1 << c1 * (sup[0] - inf[0]) / faixa, c2 * (sup[1] - inf[1]) / faixa, (c0 + c1 * inf[0] + c2 * inf[1] - inf[2]) / faixa;
    rna.W2.resize(1, 2);
    rna.W2 << 1, 0;
    auto* v = vista<CAderenciaViewRNA>(doc);
    const kit::ReportControl& c = v->GetReportCtrl();
    ASSERT_EQ(c.GetRecords()->GetCount(), 12);
    const QString exato = QString::fromUtf8(TextoIndefinicao(Indefinicao::AjusteExato));
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(valor(c, i, 3), 0.0);
        auto* padronizado = dynamic_cast<CXTPReportRecordItemDouble*>(c.GetRecords()->GetAt(i)->GetItem(5));
        ASSERT_NE(padronizado, nullptr);
        EXPECT_EQ(padronizado->GetCaption().trimmed(), QString());
        EXPECT_EQ(padronizado->GetMotivo(), exato);
    }
    EXPECT_EQ(v->GetChartFrequencia().series(0)->count(), 0);
    EXPECT_TRUE(v->GetChartFrequencia().Get_Title_Header().contains(exato))
        << v->GetChartFrequencia().Get_Title_Header().toStdString();
    quoraltest::screenshot(v, QStringLiteral("aderencia-rna-exata"));
    v->close();
}
