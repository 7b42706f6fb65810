// Rounding noise: a residual within its own rounding is 0 on both scales, and so is every figure
// made of such residuals (the estimate's standard deviation of an exact fit), while a residual
// above its rounding keeps its value. The verdict is the same when the units of the columns and of
// the dependent change (by 1e-8 and 1e12) and when the rows are reordered. A coefficient within
// its own rounding is 0 as well, and a small one above it keeps its value.
#include "model/Transformacoes.h"
#include "model/fit/Alavancagem.h"
#include "model/fit/ModeloLinear.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Caso
{
    std::string nome;
    Eigen::MatrixXd X;
    Eigen::VectorXd y;  // untransformed
    int codigo;         // of the dependent: 1 x, 3 ln x
    bool exato;         // the fit is exact on the regression scale
    int alavancaUm;     // a row of leverage 1, or -1
};

std::vector<Caso> Casos()
{
    std::mt19937_64 g(74);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    const int n = 25;
    Eigen::MatrixXd X(n, 3);
    for (int i = 0; i < n; ++i) X.row(i) << 40.0 + 300.0 * u(g), 1.0 + std::floor(5 * u(g)), 1990.0 + 30.0 * u(g);
    std::vector<Caso> casos;
    // Prices that the columns give exactly, untransformed and through ln.
    Eigen::VectorXd y = 20000.0 + 800.0 * X.col(0).array() + 3000.0 * X.col(1).array() - 7.5 * X.col(2).array();
    casos.push_back({"exato", X, y, 1, true, -1});
    Eigen::VectorXd ln = 9.0 + 0.004 * X.col(0).array() + 0.07 * X.col(1).array() - 0.001 * X.col(2).array();
    casos.push_back({"exato em ln", X, ln.array().exp(), 3, true, -1});
    // Noise, and a third column that is 0 but in one row: that row fits itself alone.
    Eigen::MatrixXd Xu = X;
    Xu.col(2).setZero();
    Xu(9, 2) = 1.0;
    Eigen::VectorXd ruido = y;
    for (int i = 0; i < n; ++i) ruido(i) += 5000.0 * (u(g) - 0.5);
    casos.push_back({"alavancagem 1", Xu, ruido, 1, false, 9});
    casos.push_back({"alavancagem 1 em ln", Xu, ruido, 3, false, 9});
    // Residuals small beside the prices but far above their rounding: they stay.
    Eigen::VectorXd pequeno = y;
    for (int i = 0; i < n; ++i) pequeno(i) += (i % 2 ? 1e-4 : -1e-4) * (1 + i % 3);
    casos.push_back({"resíduos pequenos", X, pequeno, 1, false, -1});
    return casos;
}

// Runs `caso` over the rows in every unit (1, 1e-8, 1e12), in their own order and in a reordered
// one: `caso` gets the unit and each row's place in the data.
template <class Caso>
void emCadaUnidadeEOrdem(std::string_view nome, int n, unsigned semente, Caso&& caso)
{
    std::vector<int> ordem(static_cast<std::size_t>(n));
    std::iota(ordem.begin(), ordem.end(), 0);
    std::mt19937 g(semente);
    for (const double unidade : {1.0, 1e-8, 1e12}) {
        for (const bool embaralhar : {false, true}) {
            SCOPED_TRACE(testing::Message() << nome << ", unit " << unidade << (embaralhar ? ", rows reordered" : ""));
            if (embaralhar) std::shuffle(ordem.begin(), ordem.end(), g);
            caso(unidade, ordem);
        }
    }
}

}  // namespace

TEST(RuidoArredondamento, AResidualWithinItsRoundingIsZeroInEveryUnitAndOrder)
{
    for (const Caso& c : Casos()) {
        const int n = int(c.X.rows()), p = int(c.X.cols());
        emCadaUnidadeEOrdem(c.nome, n, 7, [&](double unidade, const std::vector<int>& ordem) {
            Eigen::MatrixXd X(n, p);
            Eigen::VectorXd y(n);
            for (int i = 0; i < n; ++i) {
                X.row(i) = c.X.row(ordem[std::size_t(i)]) * unidade;
                y(i) = c.y(ordem[std::size_t(i)]) * unidade;
            }
            X.col(1) /= unidade;  // one column keeps its unit
            Eigen::VectorXd yt(n);
            for (int i = 0; i < n; ++i) yt(i) = TransformarValor(y(i), c.codigo, 1.0);
            const int cd = c.codigo;
            const auto inversa = [cd](double v) { return InverterElemento(v, cd, 1.0); };
            const CEstatisticasRL est = AjustarMQO(X, yt, y, inversa);
            ASSERT_FALSE(est.Singular);
            Eigen::VectorXd ajustados, residuos;
            ResiduosEquacao(X, yt, est.Coef.head(p), est.Coef(p), est.DPReg, ajustados, residuos);
            for (int i = 0; i < n; ++i) {
                SCOPED_TRACE(testing::Message() << "row " << ordem[std::size_t(i)]);
                const bool zero = c.exato || ordem[std::size_t(i)] == c.alavancaUm;
                for (const double e : {est.Residuos(i), est.ResiduosBrutos(i), residuos(i)}) {
                    if (zero)
                        EXPECT_EQ(e, 0.0);
                    else
                        EXPECT_NE(e, 0.0);
                }
                if (zero) {
                    EXPECT_EQ(est.Ajustados(i), yt(i));
                    EXPECT_EQ(ajustados(i), yt(i));
                }
            }
            if (c.exato) {
                EXPECT_EQ(est.Indefinida, Indefinicao::AjusteExato);
                EXPECT_EQ(est.DPReg, 0.0);
                EXPECT_EQ(est.DPEst, 0.0);
                EXPECT_EQ(est.CorrelEst, 1.0);
            } else {
                EXPECT_GT(est.DPEst, 0.0);
            }
        });
    }
}

// A coefficient within its own rounding is 0: the slope of a column that exact prices leave out,
// and the intercept of prices without one, on either scale, in every unit and row order. A small
// coefficient that is no rounding (a slope of 1e-6 on rooms beside prices in tens of thousands)
// keeps its value.
TEST(RuidoArredondamento, ACoefficientWithinItsRoundingIsZeroInEveryUnitAndOrder)
{
    std::mt19937_64 g(91);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    const int n = 25;
    Eigen::MatrixXd X(n, 3);
    for (int i = 0; i < n; ++i) X.row(i) << 40.0 + 300.0 * u(g), 1.0 + std::floor(5 * u(g)), 1990.0 + 30.0 * u(g);
    const struct {
        const char* nome;
        int codigo;
        Eigen::Vector4d coef;  // slopes, then the intercept, on the regression scale
    } casos[] = {
        {"coluna fora", 1, {800.0, 0.0, -7.5, 20000.0}},
        {"coluna fora em ln", 3, {0.004, 0.0, -0.001, 9.0}},
        {"sem intercepto", 1, {800.0, 3000.0, -7.5, 0.0}},
        {"coeficiente pequeno", 1, {800.0, 1e-6, -7.5, 20000.0}},
    };
    for (const auto& c : casos) {
        emCadaUnidadeEOrdem(c.nome, n, 3, [&](double unidade, const std::vector<int>& ordem) {
            Eigen::MatrixXd Xo(n, 3);
            Eigen::VectorXd yt(n), y(n);
            for (int i = 0; i < n; ++i) {
                Xo.row(i) = X.row(ordem[std::size_t(i)]);
                yt(i) = c.coef(3) + Xo.row(i).dot(c.coef.head(3));
                y(i) = InverterElemento(yt(i), c.codigo, 1.0);
            }
            // The rooms in another unit: their slope changes by it, no other figure does.
            Xo.col(1) *= unidade;
            const int cd = c.codigo;
            const auto inversa = [cd](double v) { return InverterElemento(v, cd, 1.0); };
            const CEstatisticasRL est = AjustarMQO(Xo, yt, y, inversa);
            ASSERT_FALSE(est.Singular);
            for (int j = 0; j < 4; ++j) {
                SCOPED_TRACE(testing::Message() << "coefficient " << j);
                const double esperado = j == 1 ? c.coef(j) / unidade : c.coef(j);
                if (esperado == 0.0)
                    EXPECT_EQ(est.Coef(j), 0.0);
                else
                    EXPECT_NEAR(est.Coef(j), esperado, 1e-4 * std::fabs(esperado));
            }
        });
    }
}
