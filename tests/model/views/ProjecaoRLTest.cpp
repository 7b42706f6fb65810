// The valuation of new items on models calculated by the real regression search: estimates and
// intervals against an independent least-squares package, the log-normal estimates, a
// decreasing code, the curve and the failures that leave the intervals empty.
#include "ProjecaoFixture.h"

#include "model/views/ProjecaoRL.h"

#include <QTemporaryDir>

#include <cmath>

using namespace viewstest;

namespace {

// Three items (area, rooms): inside the sample, near its top, and beyond its area range.
Eigen::MatrixXd itens()
{
    Eigen::MatrixXd x(3, 2);
    x << 1000, 3, 2100, 4, 3000, 2;
    return x;
}

// statsmodels 0.13.5, OLS(price ~ 1 + area + rooms) on the twelve sales (for the ln case, of
// ln(price)), get_prediction(items).summary_frame(alpha): mean, mean_ci_lower, mean_ci_upper,
// obs_ci_lower, obs_ci_upper. Nine degrees of freedom: an exact row of the Student table.
struct Figura {
    int nivel;  // the Student table's column: 4 "80%", 2 "95%"
    double valores[3][5];
};
const Figura kLinear[] = {
    {4, {{262.0536119121461, 255.13746717594728, 268.9697566483449, 251.5984442158523, 272.5087796084399},
         {548.0214284418811, 543.8877096234452, 552.155147260317, 539.1577325527237, 556.8851243310385},
         {722.8756098445691, 696.0919046253249, 749.6593150638133, 694.9678270803124, 750.7833926088258}}},
    {2, {{262.0536119121461, 250.74118873597615, 273.36603508831604, 244.95256994880202, 279.15465387549017},
         {548.0214284418811, 541.2600927051242, 554.782764178638, 533.5234844821172, 562.519372401645},
         {722.8756098445691, 679.0667222022889, 766.6844974868493, 677.2281197211325, 768.5230999680057}}},
};
const Figura kLn[] = {
    {4, {{5.609300067645228, 5.5223506448020085, 5.696249490488448, 5.477858226620158, 5.740741908670299},
         {6.305615436647601, 6.2536465321251224, 6.35758434117008, 6.194181498924135, 6.417049374371067},
         {6.557003806974033, 6.220280415656435, 6.893727198291631, 6.206148569447621, 6.907859044500445}}},
    {2, {{5.609300067645228, 5.467080853958437, 5.75151928133202, 5.394306630485369, 5.8242935048050875},
         {6.305615436647601, 6.220612264738367, 6.390618608556835, 6.1233480163148615, 6.487882856980341},
         {6.557003806974033, 6.006240680811742, 7.1077669331363245, 5.983125863139126, 7.130881750808941}}},
};
const double kSLn = 0.0712737208088961;

// The table holds three decimals of t: the half-widths agree to about 1e-4 of themselves.
void compararIntervalos(const CProjecaoRL::Resultado& r, const double (&f)[3][5], double tol,
                        const std::function<double(double)>& escala)
{
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(r.icMin[i], escala(f[i][1]), tol);
        EXPECT_NEAR(r.icMax[i], escala(f[i][2]), tol);
        EXPECT_NEAR(r.ipMin[i], escala(f[i][3]), tol);
        EXPECT_NEAR(r.ipMax[i], escala(f[i][4]), tol);
    }
}

}  // namespace

TEST_F(ModelViewsTest, ValuationMatchesTheReferenceIntervalsAtEightyAndNinetyFivePercent)
{
    CVantroDoc* doc = calculado(1);
    ASSERT_NE(doc, nullptr);
    CProjecaoRL p;
    ASSERT_TRUE(p.Preparar(doc->m_Modelo, doc->m_Dados));
    EXPECT_FALSE(p.Decrescente());
    for (const Figura& f : kLinear) {
        SCOPED_TRACE(f.nivel);
        const CProjecaoRL::Resultado r = p.Projetar(itens(), f.nivel, 0);
        ASSERT_EQ(r.falha, CProjecaoRL::FalhaIntervalos::Nenhuma);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(r.yHat[i], f.valores[i][0], 1e-6);
        compararIntervalos(r, f.valores, 0.01, [](double v) { return v; });
        // Wider at 95 % than at 80 %, prediction wider than confidence.
        EXPECT_LT(r.ipMin[0], r.icMin[0]);
        EXPECT_GT(r.ipMax[0], r.icMax[0]);
    }
}

// The sample's areas and the items' in another unit (the area multiplied by 10^k): the same
// estimates, leverages and intervals, on a model the search calculated again.
TEST_F(ModelViewsTest, ValuationIsTheSameInAnyUnitOfAnIndependent)
{
    auto projetar = [&](double c) {
        CVantroDoc* doc = calculado(3, Forma(), [c](CModelo&, CDadosModelo& d) {
            for (const auto& l : d.Linhas)
                l->Valores[0] *= c;
        });
        CProjecaoRL p;
        EXPECT_TRUE(doc && p.Preparar(doc->m_Modelo, doc->m_Dados));
        Eigen::MatrixXd x = itens();
        x.col(0) *= c;
        return p.Projetar(x, 4, 2);
    };
    const CProjecaoRL::Resultado base = projetar(1.0);
    ASSERT_EQ(base.falha, CProjecaoRL::FalhaIntervalos::Nenhuma);
    for (const double c : {1e-8, 1e12}) {
        SCOPED_TRACE(c);
        const CProjecaoRL::Resultado r = projetar(c);
        ASSERT_EQ(r.falha, CProjecaoRL::FalhaIntervalos::Nenhuma);
        for (int i = 0; i < 3; ++i) {
            for (const auto& [a, b] : {std::pair{r.yHat[i], base.yHat[i]}, {r.h[i], base.h[i]},
                                       {r.icMin[i], base.icMin[i]}, {r.icMax[i], base.icMax[i]},
                                       {r.ipMin[i], base.ipMin[i]}, {r.ipMax[i], base.ipMax[i]}})
                EXPECT_NEAR(a, b, 1e-9 * std::fabs(b)) << i;
        }
    }
}

TEST_F(ModelViewsTest, ValuationOfALogDependentShiftsByTheChosenEstimate)
{
    CVantroDoc* doc = calculado(3);
    ASSERT_NE(doc, nullptr);
    CProjecaoRL p;
    ASSERT_TRUE(p.Preparar(doc->m_Modelo, doc->m_Dados));
    ASSERT_EQ(p.CodigoDependente(), 3);
    // "Moda" moves the regression-scale values down by s², "Mediana" keeps them, "Média"
    // moves them up by s²/2; every bound moves with the estimate.
    const struct {
        int estimativa;
        double shift;
    } casos[] = {{0, -kSLn * kSLn}, {1, 0.0}, {2, kSLn * kSLn / 2}};
    for (const auto& c : casos)
        for (const Figura& f : kLn) {
            SCOPED_TRACE(c.estimativa);
            const CProjecaoRL::Resultado r = p.Projetar(itens(), f.nivel, c.estimativa);
            for (int i = 0; i < 3; ++i)
                EXPECT_NEAR(r.yHat[i], std::exp(f.valores[i][0] + c.shift), 1e-6);
            compararIntervalos(r, f.valores, 0.01, [&](double v) { return std::exp(v + c.shift); });
        }
}

TEST_F(ModelViewsTest, ValuationUnderADecreasingCodeGivesTheBoundsReversed)
{
    CVantroDoc* doc = calculado(2);
    ASSERT_NE(doc, nullptr);
    CProjecaoRL p;
    ASSERT_TRUE(p.Preparar(doc->m_Modelo, doc->m_Dados));
    ASSERT_TRUE(p.Decrescente());
    const CProjecaoRL::Resultado r = p.Projetar(itens(), 4, 0);
    for (int i = 0; i < 2; ++i) {
        // 1/x turns the lower regression-scale bound into the larger value.
        EXPECT_GT(r.icMin[i], r.yHat[i]);
        EXPECT_LT(r.icMax[i], r.yHat[i]);
        EXPECT_GT(r.ipMin[i], r.icMin[i]);
    }
    const Eigen::MatrixXd c = p.Curva(itens().row(0).transpose(), 0, 4, 0);
    ASSERT_EQ(c.rows(), 21);
    for (int k = 0; k < 21; ++k) {
        EXPECT_GT(c(k, 1), c(k, 2));
        EXPECT_GT(c(k, 3), c(k, 4));
    }
}

TEST_F(ModelViewsTest, CurveRunsOverTheSampleRangeWidenedToTheItem)
{
    CVantroDoc* doc = calculado(1);
    ASSERT_NE(doc, nullptr);
    CProjecaoRL p;
    ASSERT_TRUE(p.Preparar(doc->m_Modelo, doc->m_Dados));
    const Eigen::MatrixXd x = itens();
    const CProjecaoRL::Resultado r = p.Projetar(x, 4, 0);
    // An item inside: exactly from the sample's minimum to its maximum area.
    Eigen::MatrixXd c = p.Curva(x.row(0).transpose(), 0, 4, 0);
    ASSERT_EQ(c.rows(), 21);
    EXPECT_EQ(c(0, 5), 850.0);
    EXPECT_EQ(c(20, 5), 2400.0);
    EXPECT_NEAR(c(10, 5), 1625.0, 1e-9);
    // The point at the item's own area gives the item's figures.
    Eigen::MatrixXd um(1, 2);
    um << c(10, 5), 3;
    const CProjecaoRL::Resultado m = p.Projetar(um, 4, 0);
    EXPECT_NEAR(c(10, 0), m.yHat[0], 1e-9);
    EXPECT_NEAR(c(10, 3), m.ipMin[0], 1e-9);
    // An item beyond: the range reaches it.
    c = p.Curva(x.row(2).transpose(), 0, 4, 0);
    EXPECT_EQ(c(20, 5), 3000.0);
    EXPECT_NEAR(c(20, 0), r.yHat[2], 1e-9);
    EXPECT_NEAR(c(20, 2), r.icMax[2], 1e-9);
    // Not an independent: no curve.
    EXPECT_EQ(p.Curva(x.row(0).transpose(), 2, 4, 0).rows(), 0);
}

TEST_F(ModelViewsTest, ValuationWithoutTheStudentTableOrDegreesOfFreedomLeavesTheIntervalsEmpty)
{
    CVantroDoc* doc = calculado(1);
    ASSERT_NE(doc, nullptr);
    CProjecaoRL p;
    ASSERT_TRUE(p.Preparar(doc->m_Modelo, doc->m_Dados));
    QTemporaryDir vazio;
    DefinirPastaPrograma(vazio.path().toStdString());
    CProjecaoRL::Resultado r = p.Projetar(itens(), 4, 0);
    EXPECT_EQ(r.falha, CProjecaoRL::FalhaIntervalos::SemTabela);
    EXPECT_FALSE(CProjecaoRL::Mensagem(r.falha).isEmpty());
    EXPECT_NEAR(r.yHat[0], kLinear[0].valores[0][0], 1e-6);
    EXPECT_TRUE(std::isnan(r.icMin[0]) && std::isnan(r.ipMax[2]));
    DefinirPastaPrograma(QUORAL_BIN_DIR);

    // A model file whose considered rows fell to the number of coefficients: no degree of
    // freedom is left (the search itself refuses such a sample).
    for (int i = 0; i < 9; ++i)
        doc->m_Dados.ExcluirLinha(i);
    doc->m_Modelo.Resultados.NdConsid = 3;
    ASSERT_TRUE(p.Preparar(doc->m_Modelo, doc->m_Dados));
    r = p.Projetar(itens(), 4, 0);
    EXPECT_EQ(r.falha, CProjecaoRL::FalhaIntervalos::GrausLiberdade);
    EXPECT_TRUE(std::isnan(r.ipMin[1]));
}

// An item that cannot be valued is left without any value, with why: one nobody filled in (every
// value at the 0 of a new item, where the sample never reaches 0), one lacking a value, one outside
// its transformation's domain. Filled items beside them are valued as ever, and a model whose
// variables all take 0 values the all-zero item.
TEST_F(ModelViewsTest, ItemsThatCannotBeValuedAreLeftBlankWithWhy)
{
    CVantroDoc* doc = calculado(1, Forma(), [](CModelo& m, CDadosModelo&) { m.Variaveis.TransformacaoRL[0] = 3; });
    ASSERT_NE(doc, nullptr);
    CProjecaoRL p;
    ASSERT_TRUE(p.Preparar(doc->m_Modelo, doc->m_Dados));
    ASSERT_EQ(doc->m_Modelo.Resultados.Transformacoes(0, doc->m_Modelo.Resultados.NeSelec), 3);
    const double nan = std::nan("");
    struct Caso {
        double area, quartos;
        QString motivo;
        bool erro;  // outside the model's transformations: shown as "Erro"
    };
    const Caso casos[] = {
        {1000, 3, QString(), false},
        {0, 0, CProjecaoRL::NaoPreenchido(), false},
        {0, 3, QStringLiteral("O valor 0,00 de \"Área\" está fora do domínio da transformação ln(x) do modelo."), true},
        {-5, 3, QStringLiteral("O valor -5,00 de \"Área\" está fora do domínio da transformação ln(x) do modelo."), true},
        {nan, 3, QStringLiteral("O item não tem valor para \"Área\"."), false},
        {2100, 0, QString(), false},  // no room is a value, not an item left unfilled
    };
    Eigen::MatrixXd x(std::size(casos), 2);
    for (size_t i = 0; i < std::size(casos); ++i)
        x.row(Eigen::Index(i)) << casos[i].area, casos[i].quartos;
    const CProjecaoRL::Resultado r = p.Projetar(x, 4, 0);
    ASSERT_EQ(r.motivos.size(), std::size(casos));
    for (size_t i = 0; i < std::size(casos); ++i) {
        SCOPED_TRACE(i);
        const Eigen::Index k = Eigen::Index(i);
        EXPECT_EQ(r.motivos[i], casos[i].motivo);
        EXPECT_EQ(r.Avaliado(k), casos[i].motivo.isEmpty());
        EXPECT_EQ(r.Erro(k), casos[i].erro);
        for (const Eigen::VectorXd* v : {&r.yHat, &r.yHatT, &r.icMin, &r.icMax, &r.ipMin, &r.ipMax})
            EXPECT_EQ(std::isfinite((*v)[k]), r.Avaliado(k));
    }
    // The first item is valued as it is alone.
    EXPECT_DOUBLE_EQ(r.yHat[0], p.Projetar(x.topRows(1), 4, 0).yHat[0]);

    // Rooms that may be 0 and an area in x that may be 0 as well: the all-zero item is a value.
    CVantroDoc* zeros = calculado(1, Forma(), [](CModelo&, CDadosModelo& d) {
        d.Linhas[0]->Valores[0] = 0;
        d.Linhas[1]->Valores[1] = 0;
    });
    ASSERT_NE(zeros, nullptr);
    ASSERT_TRUE(p.Preparar(zeros->m_Modelo, zeros->m_Dados));
    const CProjecaoRL::Resultado z = p.Projetar(Eigen::MatrixXd::Zero(1, 2), 4, 0);
    EXPECT_TRUE(z.Avaliado(0)) << z.motivos[0].toStdString();
    EXPECT_TRUE(std::isfinite(z.yHat[0]));
}
