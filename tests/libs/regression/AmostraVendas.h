// Small samples shared by the regression tests.
#pragma once

#include "libs/regression/PesquisaRL.h"

#include <Eigen/Core>

#include <cmath>
#include <vector>

// Twelve sales: area, rooms, price (the dependent, last).
inline Eigen::MatrixXd AmostraVendas()
{
    const double x1[] = {1200, 850, 2100, 1500, 980, 1750, 1320, 2400, 1100, 1650, 900, 1980};
    const double x2[] = {3, 2, 4, 3, 2, 4, 3, 5, 2, 3, 1, 4};
    const double y[] = {310, 205, 545, 390, 240, 470, 330, 640, 260, 425, 195, 515};
    Eigen::MatrixXd m(12, 3);
    for (int r = 0; r < 12; ++r) m.row(r) << x1[r], x2[r], y[r];
    return m;
}

// A larger positive sample with n rows and h columns, deterministic and without ties.
inline Eigen::MatrixXd AmostraSintetica(int n, int h)
{
    Eigen::MatrixXd m(n, h);
    for (int r = 0; r < n; ++r) {
        double y = 5.0;
        for (int j = 0; j + 1 < h; ++j) {
            const double x = 1.0 + 9.0 * std::fmod(0.6180339887 * (r + 1) * (j + 2) + 0.1 * j, 1.0);
            m(r, j) = x;
            y += (j % 2 ? 1.0 / x : std::log(x)) * (j + 1);
        }
        m(r, h - 1) = std::exp(0.2 * y + 0.05 * std::sin(3.7 * r));
    }
    return m;
}

// The search's data of a sample (the dependent last), with the fixed codes given and the others
// searched.
inline CDadosPesquisa DadosPesquisa(const Eigen::MatrixXd& m, const std::vector<int>& fixos = {})
{
    CDadosPesquisa d;
    const int h = static_cast<int>(m.cols());
    d.dados = m;
    d.fixos.setZero(h);
    for (std::size_t j = 0; j < fixos.size(); ++j) d.fixos(j) = fixos[j];
    d.media = m.colwise().mean().transpose();
    d.minimo = m.colwise().minCoeff().transpose();
    d.maximo = m.colwise().maxCoeff().transpose();
    d.dw = Eigen::VectorXd::Constant(h, -1.0);
    d.expoentes = Eigen::VectorXd::Ones(h);
    return d;
}
