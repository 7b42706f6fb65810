// One-model fits against an SVD in long double on the centred data, over designs whose columns
// differ in scale by hundreds of orders of magnitude, or whose answer is small beside its mean.
#include "model/fit/ModeloLinear.h"
#include "support/ReferenciaSvd.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace {

struct Desenho {
    std::string nome;
    // With n = p + 2 the fit keeps a single residual degree of freedom, 4 - 2 - 1 = 1 in the last
    // design, since the intercept also takes one.
    int n, p;
    std::function<double(int, int)> x;
    // Takes the finished matrix as well as the row, because the third design builds its response
    // from X(i, 0).
    std::function<double(int, const Eigen::MatrixXd&)> y;
};

TEST(ReferenciaAjuste, EveryFigureAgreesWithTheSvd)
{
    const std::vector<Desenho> desenhos = {
        {"1e130 ao lado de 1e-130", 20, 2,
         [](int i, int j) { return j == 0 ? 1e130 * (i + 1 + 0.3 * std::sin(i)) : 1e-130 * std::cos(1.7 * i); },
         [](int i, const Eigen::MatrixXd&) { return 2 + 0.5 * i + std::sin(3.0 * i); }},
        {"colunas iguais a 1e-7", 30, 2,
         [](int i, int j) { return 3.0 + std::sin(0.7 * i) + (j == 1 ? 1e-7 * std::cos(2.3 * i) : 0.0); },
         [](int i, const Eigen::MatrixXd&) { return 1.0 + std::sin(1.3 * i); }},
        {"resposta pequena ao lado da media", 24, 1,
         [](int i, int) { return 50.0 + i; },
         [](int i, const Eigen::MatrixXd& X) { return 1e9 + 1000.0 * X(i, 0) + 1e-2 * std::sin(2.1 * i); }},
        {"n = p + 2", 4, 2,
         [](int i, int j) { return j == 0 ? double(i) : double(i * i) + 0.5 * (i % 2); },
         [](int i, const Eigen::MatrixXd&) { return std::cos(double(i)); }},
    };
    for (const Desenho& d : desenhos) {
        SCOPED_TRACE(d.nome);
        Eigen::MatrixXd X(d.n, d.p);
        // X has to be complete before y is evaluated, since a response may read it.
        for (int i = 0; i < d.n; ++i)
            for (int j = 0; j < d.p; ++j) X(i, j) = d.x(i, j);
        Eigen::VectorXd y(d.n);
        for (int i = 0; i < d.n; ++i) y(i) = d.y(i, X);
        // The same y goes in on both scales with an identity inverse, so no transformation takes
        // part in the comparison.
        const CEstatisticasRL est = AjustarMQO(X, y, y, [](double v) { return v; });
        const svdref::Ajuste ref(X, y);
        const svdref::VetorL t = ref.T();
        ASSERT_FALSE(est.Singular);
        EXPECT_EQ(est.Indefinida, Indefinicao::Nenhuma);
        // Dividing by the reference makes the tolerance relative; an absolute 1e-6 would pass
        // almost any value for figures many orders below 1.
        EXPECT_NEAR(est.SQResid / double(ref.sse), 1.0, 1e-6) << est.SQResid << " " << double(ref.sse);
        // Stops at p, so only the slopes are compared; the intercept sits at Coef(p).
        for (int j = 0; j < d.p; ++j) {
            EXPECT_NEAR(est.Coef(j) / double(ref.b(j)), 1.0, 1e-6) << j;
            EXPECT_NEAR(est.t(j) / double(t(j)), 1.0, 1e-6) << j;
        }
    }
}

}  // namespace
