// Durbin-Watson, analysis of variance, correlations and principal components.
#include "model/fit/AnaliseVariancia.h"
#include "model/fit/CalculoCorrelacoes.h"
#include "model/fit/ComponentesPrincipais.h"
#include "model/fit/DurbinWatson.h"

#include <Eigen/Dense>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// The first array holds residuals in row order and the second the key that sorts them; d is then
// the sum of squared differences of consecutive residuals over the sum of their squares.
TEST(DurbinWatson, OrdersResidualsStablyByKey)
{
    const double alterna[] = {1, -1, 1, -1}, crescente[] = {1, 2, 3, 4}, linha[] = {0, 1, 2, 3};
    // The three steps between 1 and -1 are each 2 in size, so d = (4 + 4 + 4) / 4 = 3.
    EXPECT_DOUBLE_EQ(EstatisticaDurbinWatson(alterna, linha, 4), 3.0);
    // Steps of 1 give d = (1 + 1 + 1) / (1 + 4 + 9 + 16) = 3 / 30.
    EXPECT_DOUBLE_EQ(EstatisticaDurbinWatson(crescente, linha, 4), 0.1);
    // Keys reverse the order: same d for a reversal.
    const double invertidas[] = {3, 2, 1, 0};
    EXPECT_DOUBLE_EQ(EstatisticaDurbinWatson(crescente, invertidas, 4), 0.1);
    // Equal keys keep row order: residuals 1, 4 share a key; order (1, 4, 2, 3) by keys.
    const double chaves[] = {0, 2, 3, 0};
    // Sorted: rows 0, 3, 1, 2 -> e = 1, 4, 2, 3: (9 + 4 + 1) / 30.
    EXPECT_DOUBLE_EQ(EstatisticaDurbinWatson(crescente, chaves, 4), 14.0 / 30.0);
    // All residuals zero: not finite, returned as computed.
    const double zeros[] = {0, 0, 0};
    // The sum of squares that divides is 0 here, so a caller must be ready for a result that is
    // not a number.
    EXPECT_FALSE(std::isfinite(EstatisticaDurbinWatson(zeros, linha, 3)));
}

TEST(AnaliseVariancia, DerivesDegreesOfFreedomAndFormatsCells)
{
    // The arguments are total sum of squares, residual sum of squares, F, parameters with the
    // intercept counted, and rows. Hence 3 - 1 = 2 explained degrees of freedom, 20 - 3 = 17
    // residual and 20 - 1 = 19 in total.
    const CTabelaAnaliseVariancia t = CalcularAnaliseVariancia(250.25, 50.5, 12.5, 3, 20);
    EXPECT_EQ(t.GLExplicada, 2);
    EXPECT_EQ(t.GLResidual, 17);
    EXPECT_EQ(t.GLTotal, 19);
    EXPECT_DOUBLE_EQ(t.SQExplicada, 199.75);
    EXPECT_DOUBLE_EQ(t.QMExplicada, 199.75 / 2);
    EXPECT_DOUBLE_EQ(t.QMResidual, 50.5 / 17);
    // The format depends on the size of the value: 199.75 and 250.25 are rounded to whole numbers,
    // while 50.5 keeps six decimals.
    EXPECT_EQ(CTabelaAnaliseVariancia::FormatarSomaQuadrados(t.SQExplicada), "200");
    EXPECT_EQ(CTabelaAnaliseVariancia::FormatarSomaQuadrados(t.SQResidual), "50.500000");
    EXPECT_EQ(CTabelaAnaliseVariancia::FormatarSomaQuadrados(t.SQTotal), "250");
    // 50.5 / 17 = 2.970588..., shown to four decimals.
    EXPECT_EQ(CTabelaAnaliseVariancia::FormatarQuadradoMedio(t.QMResidual), "2.9706");
    EXPECT_EQ(CTabelaAnaliseVariancia::FormatarF(12.5), "12.50");
}

// Three variables drawn with numpy (default_rng(7)), rounded to 6 decimals.
Eigen::MatrixXd TresVariaveis()
{
    const std::vector<std::vector<double>> d = {
        {0.00123, -1.529398, 0.968206}, {0.298746, -0.298506, -0.224431},
        {-0.274138, -1.143002, 0.616528}, {-0.890592, -1.343192, -0.782776},
        {-0.454671, 0.788096, -1.109751}, {-0.991647, -1.402523, 0.207571},
        {0.060144, 0.003564, 0.915025}, {1.340215, 1.688519, 0.703027},
        {-0.492207, -0.878924, -1.031728}, {-0.620475, -0.483987, -0.738791},
        {0.489842, 0.404369, 0.591671}, {0.356887, 0.277914, -2.024311},
        {0.105414, -1.161807, 0.149358}, {-0.930468, -0.482141, -0.135357},
        {-0.029252, 1.341272, 0.577603}, {0.695303, -1.129963, 1.462976},
        {-1.344215, 0.052854, -0.756905}, {-0.457616, -0.155215, -0.428253},
        {-1.901223, -1.782204, 0.07054}, {-1.289538, 1.226694, 0.523321},
        {-1.841735, -0.342781, -0.809155}, {-0.235091, -1.340344, 0.295964},
        {-1.267446, -0.685952, 0.315331}, {0.271264, 0.739448, -0.409115},
        {0.156751, -0.094731, -0.102893}, {-0.186931, 0.570752, -1.455522},
        {-2.51676, -1.576573, 0.021737}, {-0.538693, 0.344032, -0.777205},
        {-0.048501, 1.409422, 0.446866}, {0.113309, -0.607677, 0.99092}};
    // One row per observation and one column per variable, the layout that both the correlation
    // and the principal component routines take.
    Eigen::MatrixXd m(d.size(), 3);
    for (std::size_t r = 0; r < d.size(); ++r)
        for (int c = 0; c < 3; ++c) m(r, c) = d[r][c];
    return m;
}

TEST(CalculoCorrelacoes, SimpleAndPartialMatchIndependentReference)
{
    const Eigen::MatrixXd d = TresVariaveis();
    Eigen::MatrixXd simples, parciais;
    ASSERT_TRUE(CalcularCorrelacoes(d, simples, parciais));
    // numpy.corrcoef; partials as correlations of residuals after regressing on the third.
    EXPECT_NEAR(simples(0, 1), 0.39725415862004115, 1e-12);
    EXPECT_NEAR(simples(0, 2), 0.23742484933705546, 1e-12);
    // A simple correlation keeps its sign, unlike the partial of the same pair checked below.
    EXPECT_NEAR(simples(2, 1), -0.12019403243579811, 1e-12);
    EXPECT_NEAR(parciais(0, 1), 0.4415255803927834, 1e-10);
    EXPECT_NEAR(parciais(1, 0), 0.4415255803927834, 1e-10);
    EXPECT_NEAR(parciais(0, 2), 0.31301318980874443, 1e-10);
    // By the three-variable formula the numerator is -0.1202 - 0.3973 x 0.2374 = -0.2145 and the
    // divisor 0.8915, so the signed value would be -0.2406.
    EXPECT_NEAR(parciais(2, 1), 0.24062797569760708, 1e-10);  // a negative partial shows its size
    EXPECT_NEAR(parciais(1, 2), 0.24062797569760708, 1e-10);
    for (int i = 0; i < 3; ++i) {
        // Both diagonals hold exactly 0, not the 1 of a correlation matrix; CalcularPCA puts 1
        // there in mode 'r'.
        EXPECT_EQ(simples(i, i), 0.0);
        EXPECT_EQ(parciais(i, i), 0.0);
    }
    // The closed form for three variables agrees.
    const double r01 = simples(0, 1), r02 = simples(0, 2), r12 = simples(1, 2);
    EXPECT_NEAR(parciais(0, 1), std::fabs(r01 - r02 * r12) / std::sqrt((1 - r02 * r02) * (1 - r12 * r12)), 1e-12);
}

TEST(CalculoCorrelacoes, LinearImagesGiveUnitCorrelationAndReportSingular)
{
    // Column 1 = 2 x column 0 + 1: every regression that holds both is singular.
    Eigen::MatrixXd d(6, 4);
    // The values fill the matrix row by row, so the first row is 1, 3, 2, 5 and column 1 reads 3,
    // 5, 7, 9, 11, 13.
    d << 1, 3, 2, 5, 2, 5, 1, 7, 3, 7, 4, 6, 4, 9, 3, 9, 5, 11, 6, 8, 6, 13, 2, 12;
    Eigen::MatrixXd simples, parciais;
    EXPECT_FALSE(CalcularCorrelacoes(d, simples, parciais));
    // The simple correlations are still filled in when the call returns false; only the partials
    // need the regressions.
    EXPECT_NEAR(simples(0, 1), 1.0, 1e-12);
}

TEST(CalcularPCA, TwoByTwoCorrelationHasEigenvaluesOnePlusMinusRho)
{
    // Declared as a matrix, not auto, so that the two columns are copied before the temporary they
    // come from is destroyed.
    const Eigen::MatrixXd d = TresVariaveis().leftCols(2);
    Eigen::MatrixXd r, v;
    Eigen::VectorXd l;
    ASSERT_TRUE(CalcularPCA(d, r, v, l, 'r'));
    const double rho = 0.39725415862004115;
    EXPECT_NEAR(r(0, 1), rho, 1e-12);
    EXPECT_EQ(r(0, 0), 1.0);
    // Sorted first, so the test does not depend on the order in which the routine returns the
    // eigenvalues: 0.6027 and 1.3973 here.
    std::vector<double> ls = {l(0), l(1)};
    std::sort(ls.begin(), ls.end());
    EXPECT_NEAR(ls[0], 1 - rho, 1e-12);
    EXPECT_NEAR(ls[1], 1 + rho, 1e-12);
}

TEST(CalcularPCA, EigenpairsReconstructTheMatrixInEveryMode)
{
    Eigen::MatrixXd d = TresVariaveis();
    d.col(1) = d.col(1) * 3.0 + d.col(0);  // some correlation and scale
    // The checks in this loop hold for any symmetric matrix with orthonormal eigenvectors in the
    // columns of v, so they say nothing about which matrix a mode builds; the divisor checks after
    // the loop do that.
    for (char modo : {'r', 'v', 'S'}) {
        Eigen::MatrixXd r, v;
        Eigen::VectorXd l;
        ASSERT_TRUE(CalcularPCA(d, r, v, l, modo));
        // The tolerance is relative to the norm of r, because the entries of a sum of squares
        // matrix are far larger than those of a correlation matrix.
        EXPECT_NEAR((v * l.asDiagonal() * v.transpose() - r).norm(), 0.0, 1e-10 * r.norm()) << modo;
        EXPECT_NEAR((v.transpose() * v - Eigen::MatrixXd::Identity(3, 3)).norm(), 0.0, 1e-12) << modo;
        // The eigenvalues of a matrix add up to its trace, which ties l to r without using the
        // vectors.
        EXPECT_NEAR(l.sum(), r.trace(), 1e-10 * std::fabs(r.trace())) << modo;
    }
    // Mode divisors: covariance uses n - 1, sums of squares centre nothing.
    Eigen::MatrixXd r, v;
    Eigen::VectorXd l;
    CalcularPCA(d, r, v, l, 'v');
    // Subtracts each column's mean from every row, giving the deviations whose cross products over
    // 29, for the 30 rows, are the covariances.
    const Eigen::MatrixXd c = d.rowwise() - d.colwise().mean();
    EXPECT_NEAR((r - c.transpose() * c / (d.rows() - 1)).norm(), 0.0, 1e-12);
    CalcularPCA(d, r, v, l, 's');
    // The reference uses d itself and not the centred c, so centring in this mode would fail here.
    EXPECT_NEAR((r - d.transpose() * d).norm(), 0.0, 1e-10);
}

TEST(CalcularPCA, ConstantVariableIsUncorrelated)
{
    Eigen::MatrixXd d = TresVariaveis();
    // A column without variance would make its correlations 0 / 0. The expected result is a plain
    // 1 on the diagonal and 0 elsewhere, compared exactly, so that no NaN reaches the eigenvalue
    // computation.
    d.col(1).setConstant(4.2);
    Eigen::MatrixXd r, v;
    Eigen::VectorXd l;
    ASSERT_TRUE(CalcularPCA(d, r, v, l, 'r'));
    EXPECT_EQ(r(1, 1), 1.0);
    EXPECT_EQ(r(1, 0), 0.0);
    EXPECT_EQ(r(2, 1), 0.0);
}

}  // namespace
