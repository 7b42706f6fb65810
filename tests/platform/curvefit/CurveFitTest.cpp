// The bounded Levenberg-Marquardt on exact problems, a certified one and scipy's figures.
#include "platform/curvefit/CurveFit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

// NIST StRD Misra1a: y = b1 (1 - exp(-b2 x)).
const double kX[] = {77.6, 114.9, 141.1, 190.8, 239.9, 289.0, 332.8, 378.4, 434.8, 477.3, 536.8, 593.1, 689.1, 760.0};
const double kY[] = {10.07, 14.73, 17.94, 23.93, 29.61, 35.18, 40.02, 44.82, 50.76, 55.05, 61.01, 66.40, 75.47, 81.78};

struct Misra
{
    Eigen::VectorXd x{14}, y{14};
    Misra()
    {
        for (int i = 0; i < 14; ++i)
            x[i] = kX[i], y[i] = kY[i];
    }
    cf::ModelFunction modelo() const
    {
        return [this](const Eigen::VectorXd& p, Eigen::VectorXd& f) {
            f = p[0] * (1.0 - (-p[1] * x.array()).exp());
            return true;
        };
    }
};

cf::Options Estritas(int iteracoes = 500)
{
    cf::Options o;
    o.relativeDecrease = 1e-15;
    o.gradient = 1e-14;
    o.step = 1e-15;
    o.maxIterations = iteracoes;
    return o;
}

const Eigen::Vector2d kLivre(-std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity());
const Eigen::Vector2d kLivreSup(std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity());

TEST(CurveFitLM, ExactProblemIsSolved)
{
    // y = 2 exp(0.3 t) with no noise: the fit finds it and the residual vanishes.
    Eigen::VectorXd t = Eigen::VectorXd::LinSpaced(10, 0, 3), y = 2.0 * (0.3 * t.array()).exp();
    auto f = [&](const Eigen::VectorXd& p, Eigen::VectorXd& v) {
        v = p[0] * (p[1] * t.array()).exp();
        return true;
    };
    const cf::Result r = cf::fit(f, y, Eigen::Vector2d(1, 0.1), kLivre, kLivreSup, Estritas());
    ASSERT_GT(static_cast<int>(r.status), 0);
    EXPECT_NEAR(r.parameters[0], 2.0, 1e-9);
    EXPECT_NEAR(r.parameters[1], 0.3, 1e-10);
    EXPECT_LT(r.finalNorm, 1e-8);
    EXPECT_GT(r.initialNorm, 1.0);
    EXPECT_GE(r.jacobianEvaluations, 1);
    EXPECT_GT(r.functionEvaluations, r.jacobianEvaluations);
}

TEST(CurveFitLM, CertifiedAndScipyFigures)
{
    Misra m;
    // NIST certified values (start 1 of the StRD page): b1 = 238.94212918, b2 = 5.5015643181e-4,
    // SSE 0.12455138894.
    cf::Result r = cf::fit(m.modelo(), m.y, Eigen::Vector2d(500, 1e-4), kLivre, kLivreSup, Estritas());
    ASSERT_GT(static_cast<int>(r.status), 0);
    EXPECT_NEAR(r.parameters[0], 238.94212918, 1e-6);
    EXPECT_NEAR(r.parameters[1], 5.5015643181e-4, 1e-11);
    EXPECT_NEAR(r.finalNorm * r.finalNorm, 0.12455138894, 1e-9);
    // With b1 <= 200 the bound is active. scipy 1.10.1 least_squares(method='trf', bounds ([0, 0],
    // [200, 1]), tolerances 1e-15) from (150, 1e-3): 200, 0.00067905936736418, SSE 3.3344458821973744.
    r = cf::fit(m.modelo(), m.y, Eigen::Vector2d(150, 1e-3), Eigen::Vector2d(0, 0), Eigen::Vector2d(200, 1),
                Estritas());
    ASSERT_GT(static_cast<int>(r.status), 0);
    EXPECT_EQ(r.parameters[0], 200.0);
    EXPECT_NEAR(r.parameters[1], 0.00067905936736418, 5e-11);  // forward differences: ~1e-7 relative
    EXPECT_NEAR(r.finalNorm * r.finalNorm, 3.3344458821973744, 1e-8);
}

TEST(CurveFitLM, StopsAndRefusals)
{
    Misra m;
    // Iteration cap.
    cf::Result r = cf::fit(m.modelo(), m.y, Eigen::Vector2d(500, 1e-4), kLivre, kLivreSup, Estritas(2));
    EXPECT_EQ(r.status, cf::Status::Iterations);
    EXPECT_EQ(r.iterations, 2);
    // A loose relative decrease ends early, with a lower SSE than at the start.
    cf::Options o = Estritas();
    o.relativeDecrease = 0.5;
    r = cf::fit(m.modelo(), m.y, Eigen::Vector2d(500, 1e-4), kLivre, kLivreSup, o);
    EXPECT_EQ(r.status, cf::Status::RelativeDecrease);
    EXPECT_LT(r.finalNorm, r.initialNorm);
    // SSE below its tolerance at the start.
    o = Estritas();
    o.sse = 1e6;
    EXPECT_EQ(cf::fit(m.modelo(), m.y, Eigen::Vector2d(500, 1e-4), kLivre, kLivreSup, o).status, cf::Status::SmallSse);
    // Cancel before the first step.
    std::atomic<bool> cancel{true};
    o = Estritas();
    o.cancel = &cancel;
    EXPECT_EQ(cf::fit(m.modelo(), m.y, Eigen::Vector2d(500, 1e-4), kLivre, kLivreSup, o).status, cf::Status::Cancelled);
    // Progress is told before every iteration, from 0 on, with the SSE so far; its stop ends the
    // fit there, with the parameters of the iterations done.
    for (const int pararEm : {0, 1, 3}) {
        std::vector<int> contadas;
        o = Estritas();
        o.progress = [&](int feitas, double sse) {
            EXPECT_TRUE(std::isfinite(sse));
            contadas.push_back(feitas);
            return feitas >= pararEm;
        };
        const cf::Result rp = cf::fit(m.modelo(), m.y, Eigen::Vector2d(500, 1e-4), kLivre, kLivreSup, o);
        EXPECT_EQ(rp.status, cf::Status::Cancelled) << pararEm;
        EXPECT_EQ(rp.iterations, pararEm);
        ASSERT_EQ(int(contadas.size()), pararEm + 1);
        for (int i = 0; i <= pararEm; ++i)
            EXPECT_EQ(contadas[size_t(i)], i);
        o.progress = {};
        o.maxIterations = pararEm;
        EXPECT_EQ(cf::fit(m.modelo(), m.y, Eigen::Vector2d(500, 1e-4), kLivre, kLivreSup, o).parameters, rp.parameters)
            << "the iterations done";
    }

    struct Caso
    {
        const char* nome;
        Eigen::VectorXd y, start, lower, upper;
        cf::Status esperado;
    };
    Eigen::VectorXd yNan = m.y;
    yNan[3] = std::nan("");
    const Eigen::Vector2d s(500, 1e-4);
    const Caso casos[] = {
        {"a value not a number", yNan, s, kLivre, kLivreSup, cf::Status::NotFinite},
        {"start outside the bounds", m.y, s, Eigen::Vector2d(0, 0), Eigen::Vector2d(200, 1), cf::Status::OutsideBounds},
        {"bounds crossed", m.y, s, Eigen::Vector2d(600, 0), Eigen::Vector2d(400, 1), cf::Status::OutsideBounds},
        {"bounds of another size", m.y, s, Eigen::Vector3d(0, 0, 0), kLivreSup, cf::Status::BadShape},
        {"no parameters", m.y, Eigen::VectorXd(), Eigen::VectorXd(), Eigen::VectorXd(), cf::Status::BadShape},
    };
    for (const Caso& c : casos) {
        const cf::Result rc = cf::fit(m.modelo(), c.y, c.start, c.lower, c.upper, Estritas());
        EXPECT_EQ(rc.status, c.esperado) << c.nome;
        EXPECT_EQ(rc.iterations, 0) << c.nome;
    }
    // A model that is not finite at the start.
    auto ruim = [](const Eigen::VectorXd&, Eigen::VectorXd& f) {
        f.setConstant(std::numeric_limits<double>::infinity());
        return true;
    };
    EXPECT_EQ(cf::fit(ruim, m.y, s, kLivre, kLivreSup, Estritas()).status, cf::Status::ModelFailed);
}

}  // namespace
