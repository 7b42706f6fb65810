// What the tests that change a column's unit share: a sample of sales with the columns valuers
// put in a model (areas, counts, ages, and coordinates in metres with the square of one, about
// 5e10), the transformations, and a least-squares reference computed apart from the program's.
#pragma once

#include "model/Transformacoes.h"
#include "support/ReferenciaSvd.h"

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

// Ordinary least squares with a constant, in doubles, from the tests' SVD reference.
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
        const svdref::Ajuste a(X, y);
        // The inverse of the correlation matrix is (C'C)^-1 of the unit-norm columns.
        inversaCorrelacoes = a.x.Inversa().cast<double>();
        b = a.b.cast<double>();
        t = a.T().cast<double>();
        e = a.e.cast<double>();
        h = a.h.cast<double>();
        sse = double(a.sse);
        sst = double(a.sst);
        r = double(a.R());
        f = double(a.F());
        s = double(a.S());
    }
};

using svdref::Perto;

}  // namespace escalas
