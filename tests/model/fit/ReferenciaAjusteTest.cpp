// One-model fits against an SVD in long double on the centred data, over designs whose columns
// differ in scale by hundreds of orders of magnitude, or whose answer is small beside its mean.
#include "model/fit/ModeloLinear.h"

#include <Eigen/SVD>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace {

using MatL = Eigen::Matrix<long double, Eigen::Dynamic, Eigen::Dynamic>;
using VecL = Eigen::Matrix<long double, Eigen::Dynamic, 1>;

struct Referencia {
    VecL b;
    long double sqResid = 0;
    VecL t;
};

Referencia referencia(const Eigen::MatrixXd& X, const Eigen::VectorXd& y)
{
    const Eigen::Index n = X.rows(), p = X.cols();
    MatL xc = X.cast<long double>();
    VecL yc = y.cast<long double>();
    const VecL mx = xc.colwise().mean().transpose();
    const long double my = yc.mean();
    xc.rowwise() -= mx.transpose();
    yc.array() -= my;
    const VecL escala = xc.colwise().norm().transpose();
    const MatL xs = xc * escala.cwiseInverse().asDiagonal();
    const Eigen::JacobiSVD<MatL> svd(xs, Eigen::ComputeThinU | Eigen::ComputeThinV);
    const VecL bs = svd.solve(yc);
    Referencia r;
    r.b = bs.cwiseQuotient(escala);
    const VecL e = yc - xc * r.b;
    r.sqResid = e.squaredNorm();
    const long double s2 = r.sqResid / (n - p - 1);
    const VecL sv = svd.singularValues();
    const MatL v = svd.matrixV();
    r.t.resize(p);
    for (Eigen::Index j = 0; j < p; ++j) {
        long double d = 0;
        for (Eigen::Index k = 0; k < p; ++k) d += v(j, k) * v(j, k) / (sv(k) * sv(k));
        d /= escala(j) * escala(j);
        r.t(j) = r.b(j) / std::sqrt(s2 * d);
    }
    return r;
}

struct Desenho {
    std::string nome;
    int n, p;
    std::function<double(int, int)> x;
    std::function<double(int, const Eigen::MatrixXd&)> y;
};

TEST(ReferenciaAjuste, EveryFigureAgreesWithTheSvd)
{
    const std::vector<Desenho> desenhos = {
        {"1e150 ao lado de 1e-150", 20, 2,
         [](int i, int j) { return j == 0 ? 1e150 * (i + 1 + 0.3 * std::sin(i)) : 1e-150 * std::cos(1.7 * i); },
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
        for (int i = 0; i < d.n; ++i)
            for (int j = 0; j < d.p; ++j) X(i, j) = d.x(i, j);
        Eigen::VectorXd y(d.n);
        for (int i = 0; i < d.n; ++i) y(i) = d.y(i, X);
        const CEstatisticasRL est = AjustarMQO(X, y, y, [](double v) { return v; });
        const Referencia ref = referencia(X, y);
        ASSERT_FALSE(est.Singular);
        EXPECT_EQ(est.Indefinida, Indefinicao::Nenhuma);
        EXPECT_NEAR(est.SQResid / double(ref.sqResid), 1.0, 1e-6) << est.SQResid << " " << double(ref.sqResid);
        for (int j = 0; j < d.p; ++j) {
            EXPECT_NEAR(est.Coef(j) / double(ref.b(j)), 1.0, 1e-6) << j;
            EXPECT_NEAR(est.t(j) / double(ref.t(j)), 1.0, 1e-6) << j;
        }
    }
}

}  // namespace
