// What the tests that change a column's unit share: a sample of sales with the columns valuers
// put in a model (areas, counts, ages, and coordinates in metres with the square of one, about
// 5e10), the transformations, and a least-squares reference computed apart from the program's.
#pragma once

#include "model/Transformacoes.h"

#include <Eigen/Dense>

#include <algorithm>
#include <cmath>
#include <random>

namespace escalas {

// The sample's columns; the price is the dependent, last.
enum Coluna { Area, Quartos, Idade, Este, Este2, Norte, Preco, NColunas };

// n sales, drawn from a fixed seed: area in m², rooms, age in years, easting and northing in
// metres (UTM-like) and the easting's square; every value above 0, the price too.
inline Eigen::MatrixXd Amostra(int n, unsigned semente = 56)
{
    std::mt19937_64 g(semente);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::normal_distribution<double> ruido(0.0, 1.0);
    Eigen::MatrixXd m(n, NColunas);
    for (int i = 0; i < n; ++i) {
        const double area = 40.0 + 360.0 * u(g);
        const double quartos = std::min(6.0, 1.0 + std::floor(area / 80.0 + u(g)));
        const double idade = 1.0 + 59.0 * u(g);
        const double este = 2.2e5 + 4e4 * (u(g) - 0.5);
        const double norte = 4.63e6 + 5e4 * (u(g) - 0.5);
        const double preco = 1.5e5 + 2500.0 * area + 12000.0 * quartos - 900.0 * idade + 4.0 * (este - 2.2e5)
                             - 6e-5 * (este - 2.2e5) * (este - 2.2e5) + 1.5 * (norte - 4.63e6)
                             + 2e4 * ruido(g);
        m.row(i) << area, quartos, idade, este, este * este, norte, preco;
    }
    return m;
}

// The power q by which a code's value scales when x is multiplied by c (it becomes c^q times the
// value); 0 for ln, which is shifted by ln c instead.
inline double Potencia(int codigo)
{
    const double q[] = {1, 1, -1, 0, 2, 0.5, -2, -0.5};
    return q[codigo];
}

// The columns of m under the codes, one code per column.
inline Eigen::MatrixXd Transformada(const Eigen::MatrixXd& m, const Eigen::VectorXi& codigos)
{
    Eigen::MatrixXd t(m.rows(), m.cols());
    for (Eigen::Index j = 0; j < m.cols(); ++j)
        for (Eigen::Index i = 0; i < m.rows(); ++i) t(i, j) = TransformarValor(m(i, j), codigos(j), 1.0);
    return t;
}

// Ordinary least squares with a constant on the standardised design (every column centred and
// divided by its deviation), by Eigen's JacobiSVD: a computation apart from the program's.
struct Referencia
{
    Eigen::VectorXd b;  // slopes, then the intercept
    Eigen::VectorXd t;  // their t values
    Eigen::VectorXd e;  // residuals
    Eigen::VectorXd h;  // leverages (the hat matrix's diagonal of [1 X])
    Eigen::MatrixXd inversaCorrelacoes;  // of the design's columns
    double sse = 0, sst = 0, r = 0, f = 0, s = 0;

    Referencia(const Eigen::MatrixXd& X, const Eigen::VectorXd& y)
    {
        const Eigen::Index n = X.rows(), p = X.cols();
        const Eigen::RowVectorXd media = X.colwise().mean();
        const Eigen::MatrixXd xc = X.rowwise() - media;
        const Eigen::RowVectorXd dp = (xc.colwise().squaredNorm() / double(n)).cwiseSqrt();
        const Eigen::MatrixXd z = xc * dp.cwiseInverse().asDiagonal();
        const Eigen::VectorXd yc = y.array() - y.mean();
        const Eigen::JacobiSVD<Eigen::MatrixXd> svd(z, Eigen::ComputeThinU | Eigen::ComputeThinV);
        const Eigen::VectorXd sv = svd.singularValues();
        const Eigen::MatrixXd& v = svd.matrixV();
        const Eigen::VectorXd bz = v * (sv.cwiseInverse().asDiagonal() * (svd.matrixU().transpose() * yc));
        const Eigen::MatrixXd inv = v * sv.array().square().inverse().matrix().asDiagonal() * v.transpose();
        inversaCorrelacoes = inv * double(n);
        b.resize(p + 1);
        b.head(p) = bz.cwiseQuotient(dp.transpose());
        b(p) = y.mean() - media.dot(b.head(p));
        e = yc - z * bz;
        sse = e.squaredNorm();
        sst = yc.squaredNorm();
        r = std::sqrt((sst - sse) / sst);
        const double gl = double(n - p - 1);
        s = std::sqrt(sse / gl);
        f = ((sst - sse) / double(p)) / (sse / gl);
        t.resize(p + 1);
        for (Eigen::Index j = 0; j < p; ++j) t(j) = bz(j) / (s * std::sqrt(inv(j, j)));
        const Eigen::VectorXd mz = media.cwiseQuotient(dp).transpose();
        t(p) = b(p) / (s * std::sqrt(1.0 / double(n) + mz.dot(inv * mz)));
        h = svd.matrixU().rowwise().squaredNorm().array() + 1.0 / double(n);
    }
};

// a and b agree to a relative tol, measured against the larger of their sizes and `unidade`, the
// size below which the figure's own unit no longer tells values apart.
inline bool Perto(double a, double b, double tol, double unidade = 0.0)
{
    return std::fabs(a - b) <= tol * std::max({std::fabs(a), std::fabs(b), unidade});
}

}  // namespace escalas
