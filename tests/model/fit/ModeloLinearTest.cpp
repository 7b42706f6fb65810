#include "model/fit/ModeloLinear.h"
#include "model/Transformacoes.h"
#include "model/fit/Alavancagem.h"
#include "model/fit/CalculoCorrelacoes.h"

#include <Eigen/Dense>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>

namespace {

// Twelve sales: area, rooms, price. Reference numbers from statsmodels 0.13.5 OLS
// (/usr/bin/python3) on the same data.
struct Amostra
{
    Eigen::MatrixXd X{12, 2};
    Eigen::VectorXd y{12};
    Amostra()
    {
        const double x1[] = {1200, 850, 2100, 1500, 980, 1750, 1320, 2400, 1100, 1650, 900, 1980};
        const double x2[] = {3, 2, 4, 3, 2, 4, 3, 5, 2, 3, 1, 4};
        const double yy[] = {310, 205, 545, 390, 240, 470, 330, 640, 260, 425, 195, 515};
        for (int r = 0; r < 12; ++r) {
            X(r, 0) = x1[r];
            X(r, 1) = x2[r];
            y(r) = yy[r];
        }
    }
};

auto identidade = [](double v) { return InverterElemento(v, 1, 1); };

TEST(AjustarMQO, LinearModelMatchesReference)
{
    Amostra a;
    const CEstatisticasRL e = AjustarMQO(a.X, a.y, a.y, identidade);
    ASSERT_FALSE(e.Singular);
    EXPECT_NEAR(e.Coef(0), 0.2408999401490832, 1e-12);
    EXPECT_NEAR(e.Coef(1), 20.97788236574347, 1e-10);
    EXPECT_NEAR(e.Coef(2), -41.77997533416749, 1e-9);  // intercept last
    EXPECT_NEAR(e.t(0), 24.34315230118088, 1e-9);
    EXPECT_NEAR(e.t(1), 4.727761038565415, 1e-10);
    EXPECT_NEAR(e.t(2), -7.925143190313736, 1e-10);
    EXPECT_NEAR(e.SQResid, 289.2651486297766, 1e-8);
    EXPECT_NEAR(e.SQTotal, 229422.91666666666, 1e-7);
    EXPECT_NEAR(e.FCalc, 3564.5546541482863, 1e-6);
    EXPECT_NEAR(e.CorrelReg, 0.9993693821230054, 1e-13);
    EXPECT_NEAR(e.DPReg, 5.669265567070851, 1e-11);
    EXPECT_NEAR(e.SignifModelo, 0.9999999999999103, 1e-13);
    // Untransformed dependent: both scales coincide (the transformed one's residuals are taken
    // from the centred values, the other's from the fitted values: the same to rounding).
    EXPECT_NEAR(e.CorrelEst, e.CorrelReg, 1e-15);
    EXPECT_NEAR(e.DPEst, e.DPReg, 1e-13 * e.DPReg);
    // Residuals are orthogonal to the regressors.
    EXPECT_NEAR((a.X.transpose() * e.Residuos).norm(), 0.0, 1e-6);
    EXPECT_NEAR(e.Residuos.sum(), 0.0, 1e-9);
}

TEST(AjustarMQO, TransformedModelReportsTheEstimateOnTheRawScale)
{
    Amostra a;
    Eigen::MatrixXd X = a.X;
    X.col(0) = X.col(0).array().log();
    const Eigen::VectorXd ly = a.y.array().log();
    const CEstatisticasRL e = AjustarMQO(X, ly, a.y, [](double v) { return InverterElemento(v, 3, 1); });
    EXPECT_NEAR(e.Coef(0), 0.9295231329403575, 1e-11);
    EXPECT_NEAR(e.Coef(1), 0.06863257826465946, 1e-12);
    EXPECT_NEAR(e.Coef(2), -1.076723114987793, 1e-10);
    EXPECT_NEAR(e.t(0), 12.630785251573688, 1e-9);
    EXPECT_NEAR(e.t(2), -2.2903475822468735, 1e-10);
    EXPECT_NEAR(e.CorrelReg, 0.9978585697399802, 1e-12);
    EXPECT_NEAR(e.DPReg, 0.02861741733646098, 1e-13);
    EXPECT_NEAR(e.FCalc, 1047.3258443102711, 1e-7);
    // numpy: exp of the fitted values against the prices.
    EXPECT_NEAR(e.CorrelEst, 0.9970696816580862, 1e-12);
    EXPECT_NEAR(e.DPEst, 12.213809855706524, 1e-9);
}

// An exact fit has a residual variance of 0: its residuals are rounding and become 0, and every
// figure that divides by that variance (t, F, bands) has no value, with the reason.
TEST(AjustarMQO, PerfectFitLeavesTheFiguresOverItsZeroVarianceWithoutValue)
{
    Amostra a;
    const Eigen::VectorXd y = 3.0 * a.X.col(0) - 2.0 * a.X.col(1) + Eigen::VectorXd::Constant(12, 7.0);
    const CEstatisticasRL e = AjustarMQO(a.X, y, y, identidade);
    EXPECT_FALSE(e.Singular);
    EXPECT_EQ(e.Indefinida, Indefinicao::AjusteExato);
    EXPECT_EQ(e.CorrelReg, 1.0);
    EXPECT_EQ(e.SQResid, 0.0);
    EXPECT_EQ(e.DPReg, 0.0);
    EXPECT_EQ(e.Residuos, Eigen::VectorXd::Zero(12));
    EXPECT_NEAR(e.Coef(0), 3.0, 1e-12);
    EXPECT_EQ(e.NOutliers, 0);
    for (double v : {e.FCalc, e.SignifModelo, e.t(0), e.t(1), e.t(2), e.Faixas[0], e.Faixas[1], e.Faixas[2]})
        EXPECT_TRUE(std::isnan(v));
    EXPECT_STREQ(TextoIndefinicao(e.Indefinida), "Ajuste exato: a variância residual é nula.");
}

TEST(AjustarMQO, ResidualBandsTruncateAndCountOutliers)
{
    CEstatisticasRL out;
    Eigen::VectorXd e(9);
    e << 0.1, -0.5, 1.0, -0.9, 0.2, 0.3, -0.4, 1.7, -2.5;  // 7 within 1 (1.0 included), 8 within 1.96
    BandasResiduos(e, 1.0, out);
    EXPECT_EQ(out.Faixas[0], 77.0);
    EXPECT_EQ(out.Faixas[1], 77.0);
    EXPECT_EQ(out.Faixas[2], 88.0);
    EXPECT_EQ(out.NOutliers, 1);
}

TEST(AjustarMQO, CollinearColumnsAreReportedSingular)
{
    Amostra a;
    Eigen::MatrixXd X(12, 3);
    X << a.X, a.X.col(0) * 2.0 + a.X.col(1);
    const CEstatisticasRL e = AjustarMQO(X, a.y, a.y, identidade);
    EXPECT_TRUE(e.Singular);
    EXPECT_EQ(e.Indefinida, Indefinicao::Singular);
    EXPECT_TRUE(std::isnan(e.Coef(0)) && std::isnan(e.t(2)) && std::isnan(e.FCalc));
}

// Whatever Fatorar answers, the factor is safe to read: a refused one (a value that is not finite,
// too few rows, a constant or a dependent column, impossible counts) gives coefficients, inverse, leverages and correlations that are not numbers,
// with their full size (read under the sanitizers, a refusal before the inverse was made would
// read past it).
TEST(CFatorQR, ARefusedFactorIsSafeToReadAndGivesNoNumbers)
{
    Amostra a;
    Eigen::MatrixXd naoFinito = a.X;
    naoFinito(3, 1) = std::nan("");
    Eigen::MatrixXd constante = a.X;
    constante.col(1).setConstant(4.0);
    Eigen::MatrixXd dependente = a.X;
    dependente.col(1) = 3.0 * a.X.col(0);
    const struct {
        const char* caso;
        std::function<bool(CFatorQR&)> fatorar;
    } casos[] = {
        {"not finite", [&](CFatorQR& f) { return f.Fatorar(naoFinito, a.y); }},
        {"too few rows", [&](CFatorQR& f) { return f.Fatorar(a.X.topRows(2), a.y.head(2)); }},
        {"constant", [&](CFatorQR& f) { return f.Fatorar(constante, a.y); }},
        {"dependent", [&](CFatorQR& f) { return f.Fatorar(dependente, a.y); }},
        {"right-hand side of another size", [&](CFatorQR& f) { return f.Fatorar(a.X, a.y.head(5)); }},
        {"a column out of range", [&](CFatorQR& f) { return f.Fatorar(a.X, a.y * 1e-170); }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        CFatorQR f;
        EXPECT_FALSE(c.fatorar(f));
        EXPECT_TRUE(f.Singular());
        const int p = f.Ordem();
        ASSERT_EQ(p, 2);
        std::vector<double> b(2), d(2);
        double b0 = 0;
        f.Coeficientes(0, b.data(), &b0);
        f.ValoresT(0, 1.0, d.data());
        for (const double v : {b[0], b[1], b0, d[0], d[1], f.FormaQuadratica(a.X.row(0).data()), f.Alavancagem(a.X.row(0).data())})
            EXPECT_TRUE(std::isnan(v));
        const Eigen::VectorXd h = f.Alavancagens(a.X);
        ASSERT_EQ(h.size(), 12);
        EXPECT_TRUE(h.array().isNaN().all());
        const Eigen::MatrixXd inv = f.InversaCorrelacoes();
        ASSERT_EQ(inv.rows(), 2);
        EXPECT_TRUE(inv.array().isNaN().all());
        EXPECT_FALSE(f.AlavancagemUm(std::nan("")));
    }
    CFatorQR f;
    EXPECT_FALSE(f.Fatorar(5, -1, nullptr));
    EXPECT_EQ(f.Ordem(), 0);
}

// A value that is not a finite number, in the dependent or in a regressor, is no dependence of the
// variables: the fit, Cook's distances and the correlations give no figures, for that reason and
// with its own text.
TEST(AjustarMQO, AValueThatIsNotANumberHasItsOwnReason)
{
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* caso;
        int linha, coluna;  // coluna 2 is the dependent
        double valor;
    } casos[] = {
        {"NaN in the dependent", 4, 2, std::nan("")},
        {"infinity in the dependent", 0, 2, inf},
        {"NaN in a regressor", 11, 0, std::nan("")},
        {"minus infinity in a regressor", 6, 1, -inf},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        Amostra a;
        (c.coluna == 2 ? a.y(c.linha) : a.X(c.linha, c.coluna)) = c.valor;
        const CEstatisticasRL e = AjustarMQO(a.X, a.y, a.y, identidade);
        EXPECT_TRUE(e.Singular);
        EXPECT_EQ(e.Indefinida, Indefinicao::NaoFinito);
        EXPECT_TRUE(e.Coef.array().isNaN().all() && std::isnan(e.FCalc) && std::isnan(e.DPReg));
        EXPECT_STREQ(TextoIndefinicao(e.Indefinida),
                     "Valores inválidos: as variáveis do modelo contêm um valor não numérico ou infinito.");

        // Cook's distances of the model, its residuals taken as the fit gave them.
        Eigen::VectorXd residuos = a.y - a.X * Eigen::Vector2d(0.24, 21.0) - Eigen::VectorXd::Constant(12, -41.8);
        const CDistanciaCook cook = CalcularDistanciaCook(a.X, residuos, 5.7);
        EXPECT_FALSE(cook.finito);
        EXPECT_TRUE(cook.distancia.array().isNaN().all());
        for (const Indefinicao m : cook.motivo) EXPECT_EQ(m, Indefinicao::NaoFinito);

        Eigen::MatrixXd todas(12, 3), simples, parciais;
        todas << a.X, a.y;
        EXPECT_FALSE(CalcularCorrelacoes(todas, simples, parciais));
    }
    // A dependent design keeps its own reason.
    Amostra a;
    a.X.col(1) = 2.0 * a.X.col(0);
    EXPECT_EQ(AjustarMQO(a.X, a.y, a.y, identidade).Indefinida, Indefinicao::Singular);
    const CDistanciaCook cook = CalcularDistanciaCook(a.X, a.y, 1.0);
    EXPECT_TRUE(cook.finito);
    EXPECT_FALSE(cook.posto);
}

// Numbers, every one, out of the range of the fit (a column's sum of squares not a finite normal
// double) are too large or too small for it, not invalid: the fit and Cook's distances say so.
TEST(AjustarMQO, AColumnOutOfTheRangeOfTheFitHasItsOwnReason)
{
    const auto ln = [](double v) { return InverterElemento(v, 3, 1); };
    const struct {
        const char* caso;
        std::function<void(Amostra&, Eigen::VectorXd& bruto)> mudar;
        bool ln;
        Indefinicao motivo;
    } casos[] = {
        {"a regressor's sum overflows", [](Amostra& a, Eigen::VectorXd&) { a.X.col(0).head(4).setConstant(1.7e308); }, false,
         Indefinicao::GrandeDemais},
        {"the dependent's sum overflows", [](Amostra& a, Eigen::VectorXd& b) { b = a.y; b.head(4).setConstant(1.7e308); a.y = b; },
         false, Indefinicao::GrandeDemais},
        {"a regressor's squares overflow", [](Amostra& a, Eigen::VectorXd&) { a.X.col(0) *= 1e160; }, false,
         Indefinicao::GrandeDemais},
        {"a regressor's squares underflow", [](Amostra& a, Eigen::VectorXd&) { a.X.col(1) *= 1e-170; }, false,
         Indefinicao::PequenoDemais},
        {"the dependent's squares overflow", [](Amostra& a, Eigen::VectorXd& b) { b = a.y *= 1e160; }, false,
         Indefinicao::GrandeDemais},
        {"the dependent's squares underflow", [](Amostra& a, Eigen::VectorXd& b) { b = a.y *= 1e-170; }, false,
         Indefinicao::PequenoDemais},
        // Fitted at ln, in range; the estimate's figures take the untransformed values' sums.
        {"the untransformed dependent's squares overflow",
         [](Amostra& a, Eigen::VectorXd& b) { b = a.y * 1e160; a.y = b.array().log(); }, true, Indefinicao::GrandeDemais},
        // The dependent at 1e153 beside a regressor at 1e-156 nearly collinear with the other,
        // whose slope would be about 1e309: the regressor is below the range.
        {"a slope would overflow",
         [](Amostra& a, Eigen::VectorXd& b) {
             const Eigen::VectorXd quartos = a.X.col(1);
             a.X.col(1) = (a.X.col(0) + quartos) * 1e-156;
             for (int i = 0; i < 12; ++i) a.y(i) = (quartos(i) + 0.1 * std::sin(i)) * 1e153;
             b = a.y;
         },
         false, Indefinicao::PequenoDemais},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        Amostra a;
        Eigen::VectorXd bruto = a.y;
        c.mudar(a, bruto);
        const CEstatisticasRL e = c.ln ? AjustarMQO(a.X, a.y, bruto, ln) : AjustarMQO(a.X, a.y, bruto, identidade);
        EXPECT_TRUE(e.Singular);
        EXPECT_EQ(e.Indefinida, c.motivo);
        EXPECT_TRUE(e.Coef.array().isNaN().all() && e.t.array().isNaN().all() && std::isnan(e.SQTotal));
        const CDistanciaCook cook = CalcularDistanciaCook(a.X, a.y, 1.0);
        if (c.caso == std::string("a regressor's squares underflow")) {
            for (const Indefinicao m : cook.motivo) EXPECT_EQ(m, Indefinicao::PequenoDemais);
        }
    }
    EXPECT_STREQ(TextoIndefinicao(Indefinicao::GrandeDemais),
                 "Valores grandes demais: as somas das variáveis do modelo excedem o limite do cálculo.");
    EXPECT_STREQ(TextoIndefinicao(Indefinicao::PequenoDemais),
                 "Valores pequenos demais: as somas das variáveis do modelo ficam abaixo do limite do cálculo.");
}

}  // namespace
