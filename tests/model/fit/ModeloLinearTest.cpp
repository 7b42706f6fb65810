#include "model/fit/ModeloLinear.h"
#include "model/Transformacoes.h"

#include <Eigen/Dense>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <random>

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
// too few rows, a constant or a dependent column, impossible counts, a column that is not among
// those factored) gives coefficients, inverse, leverages and correlations that are not numbers,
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
    CFatorQR todos;
    ASSERT_TRUE(todos.Fatorar(a.X, a.y));
    const int foraDosLimites[] = {0, 7, 2};
    const struct {
        const char* caso;
        std::function<bool(CFatorQR&)> fatorar;
    } casos[] = {
        {"not finite", [&](CFatorQR& f) { return f.Fatorar(naoFinito, a.y); }},
        {"too few rows", [&](CFatorQR& f) { return f.Fatorar(a.X.topRows(2), a.y.head(2)); }},
        {"constant", [&](CFatorQR& f) { return f.Fatorar(constante, a.y); }},
        {"dependent", [&](CFatorQR& f) { return f.Fatorar(dependente, a.y); }},
        {"right-hand side of another size", [&](CFatorQR& f) { return f.Fatorar(a.X, a.y.head(5)); }},
        {"column not factored", [&](CFatorQR& f) { return f.Fatorar(todos, foraDosLimites, 2, 1); }},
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
        f.DiagonalInversa(d.data());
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

// The inverse as a property over random regular matrices of several sizes: A·inv(A) = I, the
// same inverse whatever the order of A's rows (its columns reordered alike), and the inverse of a
// badly scaled matrix (the cross products of a column of ones beside 1/x² of large x, where a
// full-pivot rank test sees no full rank) equal to the one its scaling gives. Singular and
// non-square matrices are refused with entries that cannot pass for an inverse.
TEST(InvertMatrix, InvertsRegularMatricesWhateverTheirRowOrderAndRefusesSingularOnes)
{
    std::srand(41);
    for (int n : {1, 2, 3, 5, 8}) {
        for (int k = 0; k < 20; ++k) {
            SCOPED_TRACE(testing::Message() << n << " x " << n << ", draw " << k);
            // Well conditioned: a random matrix pushed away from singularity by its diagonal.
            const Eigen::MatrixXd a = Eigen::MatrixXd::Random(n, n) + 2.0 * n * Eigen::MatrixXd::Identity(n, n);
            Eigen::MatrixXd inv;
            ASSERT_TRUE(InvertMatrix(a, inv));
            EXPECT_LT((a * inv - Eigen::MatrixXd::Identity(n, n)).cwiseAbs().maxCoeff(), 1e-12);

            Eigen::PermutationMatrix<Eigen::Dynamic> p(n);
            p.setIdentity();
            std::mt19937 gerador(unsigned(41 + k));
            std::shuffle(p.indices().data(), p.indices().data() + n, gerador);
            Eigen::MatrixXd invPermutada;
            ASSERT_TRUE(InvertMatrix(p * a, invPermutada));
            EXPECT_LT((invPermutada - inv * p.inverse()).cwiseAbs().maxCoeff(), 1e-12);

            // D·A·D with D scaling one row and column by 1e-9: D·inv(D·A·D)·D is inv(A).
            if (n >= 2) {
                Eigen::VectorXd d = Eigen::VectorXd::Ones(n);
                d(n / 2) = 1e-9;
                const Eigen::MatrixXd escalada = d.asDiagonal() * a * d.asDiagonal();
                Eigen::MatrixXd invEscalada;
                ASSERT_TRUE(InvertMatrix(escalada, invEscalada));
                EXPECT_LT((d.asDiagonal() * invEscalada * d.asDiagonal() - inv).cwiseAbs().maxCoeff(), 1e-9);
            }
        }
    }

    Eigen::MatrixXd inv;
    Eigen::MatrixXd a(2, 2);
    a << 2, 1, 1, 1;
    ASSERT_TRUE(InvertMatrix(a, inv));
    EXPECT_LT((inv - (Eigen::MatrixXd(2, 2) << 1, -1, -1, 2).finished()).norm(), 1e-14);

    Eigen::MatrixXd repetida = Eigen::MatrixXd::Random(4, 4);
    repetida.row(3) = 2.0 * repetida.row(1);
    Eigen::MatrixXd retangular = Eigen::MatrixXd::Random(2, 3);
    Eigen::MatrixXd comNaN = Eigen::MatrixXd::Identity(2, 2);
    comNaN(0, 1) = std::nan("");
    for (const Eigen::MatrixXd& m : {Eigen::MatrixXd((Eigen::MatrixXd(2, 2) << 1, 2, 2, 4).finished()),
                                     Eigen::MatrixXd(Eigen::MatrixXd::Zero(3, 3)), repetida, retangular, comNaN}) {
        SCOPED_TRACE(testing::Message() << m.rows() << " x " << m.cols());
        EXPECT_FALSE(InvertMatrix(m, inv));
        EXPECT_EQ(inv.rows(), m.rows());
        EXPECT_EQ(inv.cols(), m.cols());
        EXPECT_FALSE(inv.allFinite());
    }
}

}  // namespace
