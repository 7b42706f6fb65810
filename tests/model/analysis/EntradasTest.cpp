// The numeric entries the fitting part puts into the model document's table.
#include "AnalysisFixture.h"

#include "model/doc/ModelWindows.h"

#include <cmath>

namespace {

using namespace modeltest;

// Calls two entries of the document's window table directly: the Curvena curve fit and the
// AvaliarRNA network estimate. SetUp runs RegisterAnalysis before each test, ahead of the lookups
// by Find. The Curvena tests start from problemaLog, whose exact answer is known, and then cap the
// iterations or spoil one input. A zero return and Convergiu are checked separately, since a fit
// can run without converging.
class ModelFitEntradas : public ::testing::Test {
protected:
    void SetUp() override { RegisterAnalysis(); }
};

// y = 2 + 3 ln(x) exactly, the independent under code 3 and the dependent under code 1.
modeldoc::CCurvenaEntrada problemaLog()
{
    modeldoc::CCurvenaEntrada e;
    const int n = 8;
    e.X.resize(n, 1);
    e.y.resize(n);
    for (int i = 0; i < n; ++i) {
        // x runs from 1 to 8, which keeps the logarithm finite: row 0 gives y = 2 + 3 ln 1 = 2,
        // row 7 about 8.24.
        e.X(i, 0) = 1.0 + i;
        e.y[i] = 2.0 + 3.0 * std::log(1.0 + i);
    }
    // Away from the answer (3, 2), so the fit has to iterate, yet inside the bounds of -100 to
    // 100.
    e.Inicio = Eigen::Vector2d(1.0, 1.0);
    e.Inferior = Eigen::Vector2d(-100, -100);
    e.Superior = Eigen::Vector2d(100, 100);
    e.Codigos = Eigen::Vector2i(3, 1);
    e.Expoentes = Eigen::Vector2d(1, 1);
    e.Opcoes = Eigen::VectorXd::Constant(5, 0.0);
    e.Opcoes[0] = 1e-12;
    e.Iteracoes = 200;
    return e;
}

TEST_F(ModelFitEntradas, CurvenaFitsAnExactModelAndReportsItsFigures)
{
    const auto curvena = modeldoc::windows().Find(modeldoc::Curvena);
    ASSERT_TRUE(curvena);
    const modeldoc::CCurvenaEntrada e = problemaLog();
    const Eigen::VectorXd opcoes = e.Opcoes;
    modeldoc::CCurvenaSaida s;
    ASSERT_EQ(curvena(e, s), 0);
    EXPECT_TRUE(s.Convergiu);
    ASSERT_EQ(s.Coeficientes.size(), 2);
    EXPECT_NEAR(s.Coeficientes[0], 3.0, 1e-6);  // slope first, intercept last
    EXPECT_NEAR(s.Coeficientes[1], 2.0, 1e-6);
    EXPECT_LT(s.Erro, 1e-10);
    EXPECT_GT(s.Iteracoes, 0);
    // The caller's options are not rewritten with the fit's defaults.
    EXPECT_EQ(e.Opcoes, opcoes);
}

TEST_F(ModelFitEntradas, CurvenaIterationCapIsNotConvergence)
{
    modeldoc::CCurvenaEntrada e = problemaLog();
    // One step cannot reach the answer from (1, 1); the call still returns 0, with the count and
    // the remaining error filled in.
    e.Iteracoes = 1;
    modeldoc::CCurvenaSaida s;
    ASSERT_EQ(modeldoc::windows().Find(modeldoc::Curvena)(e, s), 0);
    EXPECT_FALSE(s.Convergiu);
    EXPECT_EQ(s.Iteracoes, 1);
    EXPECT_GT(s.Erro, 0.0);
}

TEST_F(ModelFitEntradas, CurvenaRefusesBadInput)
{
    const auto curvena = modeldoc::windows().Find(modeldoc::Curvena);
    struct Caso {
        const char* nome;
        std::function<void(modeldoc::CCurvenaEntrada&)> estragar;
    } casos[] = {
        {"shapes", [](auto& e) { e.y.conservativeResize(3); }},
        {"non-finite data", [](auto& e) { e.y[2] = std::nan(""); }},
        {"start outside the bounds", [](auto& e) { e.Inicio[0] = 1000; }},
    };
    for (const Caso& c : casos) {
        // Rebuilt for each case, so one case's damage does not carry into the next.
        modeldoc::CCurvenaEntrada e = problemaLog();
        c.estragar(e);
        modeldoc::CCurvenaSaida s;
        // Set to true beforehand so that the check below shows the refusal itself clears the flag.
        s.Convergiu = true;
        EXPECT_NE(curvena(e, s), 0) << c.nome;
        EXPECT_FALSE(s.Convergiu) << c.nome;
        EXPECT_EQ(s.Coeficientes.size(), 0) << c.nome;
    }
}

TEST_F(ModelFitEntradas, NetworkEstimatesNeedATrainedNetwork)
{
    const auto avaliar = modeldoc::windows().Find(modeldoc::AvaliarRNA);
    ASSERT_TRUE(avaliar);
    CModelo m;
    CDadosModelo d;
    montarModelo(m, d);
    Eigen::VectorXd est;
    EXPECT_FALSE(avaliar(m, d, Eigen::MatrixXd::Ones(2, 3), est));
}

}  // namespace
