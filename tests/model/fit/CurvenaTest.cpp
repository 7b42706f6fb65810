// The non-linear refinement of a linear model: coefficients on the untransformed dependent.
#include "model/Transformacoes.h"
#include "model/fit/Curvena.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

const double kX1[] = {1200, 850, 2100, 1500, 980, 1750, 1320, 2400, 1100, 1650, 900, 1980};
const double kX2[] = {3, 2, 4, 3, 2, 4, 3, 5, 2, 3, 1, 4};
const double kY[] = {310, 205, 545, 390, 240, 470, 330, 640, 260, 425, 195, 515};

struct Vendas
{
    Eigen::MatrixXd X{12, 2};
    Eigen::VectorXd y{12};
    Vendas()
    {
        for (int i = 0; i < 12; ++i)
            X(i, 0) = kX1[i], X(i, 1) = kX2[i], y[i] = kY[i];
    }
};

// Tight stops, the default Jacobian step.
Eigen::VectorXd Opcoes()
{
    Eigen::VectorXd o(5);
    o << 1e-14, 1e-14, 1e-14, 0, 1e-7;
    return o;
}

TEST(ModelFitCurvena, ExactModelIsRecovered)
{
    // price = exp(-1.2 + 0.95 ln(area) + 0.04 rooms): codes ln, x, and ln for the dependent.
    Vendas v;
    for (int i = 0; i < 12; ++i)
        v.y[i] = std::exp(-1.2 + 0.95 * std::log(v.X(i, 0)) + 0.04 * v.X(i, 1));
    const Eigen::Vector3i codigos(3, 1, 3);
    Eigen::Vector3d expoentes(ExpoenteCurvena(3), ExpoenteCurvena(1), ExpoenteCurvena(3));
    Eigen::VectorXd opcoes = Opcoes(), out;
    const int r = fnCurvena(v.y, v.X, Eigen::Vector3d(0.9, 0.05, -1.0), Eigen::Vector3d::Constant(-1e10),
                            Eigen::Vector3d::Constant(1e10), codigos, expoentes, opcoes, 200, out);
    ASSERT_GT(r, 0);
    ASSERT_EQ(out.size(), 3 + kInfoCurvena);
    EXPECT_NEAR(out[0], 0.95, 1e-7);
    EXPECT_NEAR(out[1], 0.04, 1e-8);
    EXPECT_NEAR(out[2], -1.2, 1e-6);  // intercept last
    EXPECT_LT(out[3 + 1], 1e-6);      // final ||e||
    EXPECT_GT(out[3 + 0], out[3 + 1]);
    EXPECT_EQ(out[3 + 6], r);         // the stop reason
    EXPECT_GE(out[3 + 5], 1);         // iterations
}

TEST(ModelFitCurvena, MatchesScipyAndHonoursTheOptions)
{
    // scipy 1.10.1 least_squares(method='trf', bounds +-1e10, tolerances 1e-15) of
    // y = exp(b2 + b0 ln x1 + b1 x2) from (0.9, 0.05, -0.5): SSE 883.25987926721.
    Vendas v;
    const Eigen::Vector3i codigos(3, 1, 3);
    const Eigen::Vector3d expoentes(0.2, 1.0, 0.2);
    const Eigen::Vector3d inicio(0.9, 0.05, -0.5), inf = Eigen::Vector3d::Constant(-1e10),
                          sup = Eigen::Vector3d::Constant(1e10);
    Eigen::VectorXd opcoes = Opcoes(), out;
    ASSERT_GT(fnCurvena(v.y, v.X, inicio, inf, sup, codigos, expoentes, opcoes, 500, out), 0);
    EXPECT_NEAR(out[0], 0.9791253288561098, 1e-6);
    EXPECT_NEAR(out[1], 0.04067047100724183, 1e-7);
    EXPECT_NEAR(out[2], -1.3473902771182147, 1e-5);
    EXPECT_NEAR(out[4] * out[4], 883.25987926721, 1e-6);

    // Code 0 takes the model's exponent: 1/x as x^-1 and x^2 for the squares; a linear dependent.
    // scipy least_squares(method='lm') of y = b2 + b0 / x1 + b1 x2^2.
    const Eigen::Vector3i zero(0, 0, 1);
    ASSERT_GT(fnCurvena(v.y, v.X, Eigen::Vector3d(0, 0, 0), inf, sup, zero, Eigen::Vector3d(-1, 2, 1), opcoes, 500,
                        out),
              0);
    EXPECT_NEAR(out[0], -287416.09835534444, 0.05);  // forward differences: ~1e-7 relative
    EXPECT_NEAR(out[1], 10.601366855960553, 1e-6);
    EXPECT_NEAR(out[2], 486.06368905677124, 1e-4);

    // "Erro máximo" alone (the rest left 0 take their defaults): stops on the relative decrease.
    Eigen::VectorXd soErro = Eigen::VectorXd::Zero(1);
    soErro[0] = 0.5;
    EXPECT_EQ(fnCurvena(v.y, v.X, inicio, inf, sup, codigos, expoentes, soErro, 500, out), 1);
    EXPECT_EQ(soErro.size(), 1);  // the options are read, not resized
    // The iteration cap.
    EXPECT_EQ(fnCurvena(v.y, v.X, inicio, inf, sup, codigos, expoentes, opcoes, 1, out), 5);
    EXPECT_EQ(out[3 + 5], 1);
    // A bound holds: the slope of the rooms kept at or below 0.03.
    Eigen::Vector3d supRooms = sup;
    supRooms[1] = 0.03;
    Eigen::Vector3d inicio2(0.9, 0.02, -0.5);
    ASSERT_GT(fnCurvena(v.y, v.X, inicio2, inf, supRooms, codigos, expoentes, opcoes, 500, out), 0);
    EXPECT_EQ(out[1], 0.03);
}

TEST(ModelFitCurvena, Refusals)
{
    Vendas v;
    const Eigen::Vector3i codigos(3, 1, 3);
    const Eigen::Vector3d expoentes(0.2, 1.0, 0.2), inicio(0.9, 0.05, -0.5);
    const Eigen::Vector3d inf = Eigen::Vector3d::Constant(-1e10), sup = Eigen::Vector3d::Constant(1e10);
    Eigen::VectorXd opcoes = Opcoes(), out;
    Eigen::MatrixXd xNan = v.X;
    xNan(4, 1) = std::nan("");
    Eigen::VectorXd yInf = v.y;
    yInf[2] = INFINITY;
    Eigen::MatrixXd xZero = v.X;
    xZero(0, 0) = 0;  // ln 0
    EXPECT_EQ(fnCurvena(v.y, xNan, inicio, inf, sup, codigos, expoentes, opcoes, 50, out), -2);
    EXPECT_EQ(out.size(), 0);
    EXPECT_EQ(fnCurvena(yInf, v.X, inicio, inf, sup, codigos, expoentes, opcoes, 50, out), -2);
    EXPECT_EQ(fnCurvena(v.y, xZero, inicio, inf, sup, codigos, expoentes, opcoes, 50, out), -2);
    EXPECT_EQ(fnCurvena(v.y, v.X, inicio, Eigen::Vector3d(1, -1e10, -1e10), sup, codigos, expoentes, opcoes, 50, out),
              -3);
    EXPECT_EQ(fnCurvena(v.y.head(11), v.X, inicio, inf, sup, codigos, expoentes, opcoes, 50, out), -1);
    EXPECT_EQ(fnCurvena(v.y, v.X, Eigen::Vector2d(1, 1), inf, sup, codigos, expoentes, opcoes, 50, out), -1);
    // A start whose estimates overflow.
    EXPECT_EQ(fnCurvena(v.y, v.X, Eigen::Vector3d(500, 0, 0), inf, sup, codigos, expoentes, opcoes, 50, out), -4);
}

}  // namespace
