#include "model/fit/ModeloLinear.h"
#include "model/Transformacoes.h"

#include <Eigen/Dense>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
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
    // Untransformed dependent: both scales coincide.
    EXPECT_DOUBLE_EQ(e.CorrelEst, e.CorrelReg);
    EXPECT_DOUBLE_EQ(e.DPEst, e.DPReg);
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

TEST(AjustarMQO, PerfectFitHasNoBandsAndNoOutliers)
{
    Amostra a;
    const Eigen::VectorXd y = 3.0 * a.X.col(0) - 2.0 * a.X.col(1) + Eigen::VectorXd::Constant(12, 7.0);
    const CEstatisticasRL e = AjustarMQO(a.X, y, y, identidade);
    EXPECT_FALSE(e.Singular);
    EXPECT_NEAR(e.CorrelReg, 1.0, 1e-12);
    EXPECT_NEAR(e.DPReg, 0.0, 1e-9);
    EXPECT_NEAR(e.Coef(0), 3.0, 1e-12);
    EXPECT_EQ(e.NOutliers, 0);
    // Residuals of exactly 0 over s = 0 are not numbers and count in no band; tiny
    // rounding residuals over a tiny s could land anywhere, so only ask for no outlier
    // when the fit is exact.
    if (e.SQResid == 0.0) {
        EXPECT_EQ(e.Faixas[0], 0.0);
        EXPECT_FALSE(std::isfinite(e.FCalc));
    }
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
    CSistemaNormal s;
    const double constante[] = {0.0};
    EXPECT_FALSE(s.Fatorar(constante, 1));  // a constant column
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

TEST(CSistemaNormal, InverseDiagonalAndQuadraticFormMatchADirectInverse)
{
    Eigen::MatrixXd m = Eigen::MatrixXd::Random(6, 4);
    const Eigen::MatrixXd a = m.transpose() * m + Eigen::MatrixXd::Identity(4, 4);
    CSistemaNormal s;
    ASSERT_TRUE(s.Fatorar(a.data(), 4));
    const Eigen::MatrixXd inv = a.inverse();
    Eigen::VectorXd d(4), v = Eigen::VectorXd::LinSpaced(4, 1, 4), b(4);
    s.DiagonalInversa(d.data());
    EXPECT_NEAR((d - inv.diagonal()).norm(), 0.0, 1e-12);
    EXPECT_NEAR(s.FormaQuadratica(v.data()), v.dot(inv * v), 1e-11);
    s.Resolver(v.data(), b.data());
    EXPECT_NEAR((b - inv * v).norm(), 0.0, 1e-12);
}

}  // namespace
