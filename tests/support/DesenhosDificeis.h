// Designs that test a least-squares fit where it is hard, and what each statistic of their fit must
// be, computed apart from the program: an SVD of the centred design with unit-norm columns in long
// double. The table: a column that is 0 but in one row (that row has leverage 1), an exact fit,
// n = p + 1 and n = p + 2 rows, Kahan designs of 6 to 16 columns (condition numbers up to 1e9
// accepted, one of 6e10 refused) far from zero and in units from 1e-6 to 1e9, a northing in metres
// beside its square and cube, columns scaled by 1e-8 and 1e12, a constant column and a column that
// another gives in feet.
#pragma once

#include "model/fit/ModeloLinear.h"

#include <Eigen/Dense>
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <limits>
#include <random>
#include <string>
#include <vector>

// Reasons print as their text in a failed expectation.
inline void PrintTo(Indefinicao motivo, std::ostream* os)
{
    *os << (motivo == Indefinicao::Nenhuma ? "(nenhum)" : TextoIndefinicao(motivo));
}

namespace desenhos {

using MatrizL = Eigen::Matrix<long double, Eigen::Dynamic, Eigen::Dynamic>;
using VetorL = Eigen::Matrix<long double, Eigen::Dynamic, 1>;

struct Desenho
{
    std::string nome;
    Eigen::MatrixXd X;     // n x p, as the model's transformed independents
    Eigen::VectorXd y;     // its transformed dependent
    Eigen::MatrixXd novos; // items to value (rows of p values)
};

// A Kahan matrix (p x p): rows scaled by sin(t)^i, ones on the diagonal and -cos(t) above it. Its
// QR factor without pivoting has no small diagonal entry while its smallest singular value is tiny.
inline Eigen::MatrixXd Kahan(int p, double t)
{
    const double s = std::sin(t), c = std::cos(t);
    Eigen::MatrixXd k = Eigen::MatrixXd::Identity(p, p);
    for (int i = 0; i < p; ++i) {
        for (int j = i + 1; j < p; ++j) k(i, j) = -c;
        k.row(i) *= std::pow(s, i);
    }
    return k;
}

// n rows whose centred columns are a Kahan matrix's times orthonormal columns, moved far from zero
// (a mean of 1000 (j + 1)) and into units from 1e-6 to 1e9: the centred, scaled design has the
// Kahan matrix's condition number.
inline Eigen::MatrixXd DesenhoKahan(int n, int p, double t, std::mt19937_64& g)
{
    std::normal_distribution<double> z(0.0, 1.0);
    Eigen::MatrixXd a(n, p);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < p; ++j) a(i, j) = z(g);
    a.rowwise() -= a.colwise().mean();
    const Eigen::MatrixXd q = Eigen::HouseholderQR<Eigen::MatrixXd>(a).householderQ() * Eigen::MatrixXd::Identity(n, p);
    Eigen::MatrixXd x = q * Kahan(p, t);
    for (int j = 0; j < p; ++j) {
        const double unidade = std::pow(10.0, -6 + (j * 5) % 16);
        x.col(j) = ((x.col(j) / x.col(j).norm()).array() + 1000.0 * (j + 1)) * unidade;
    }
    return x;
}

inline std::vector<Desenho> Tabela()
{
    std::mt19937_64 g(66);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::normal_distribution<double> z(0.0, 1.0);
    std::vector<Desenho> t;
    auto novos = [&](const Eigen::MatrixXd& x) {
        // The mean point, a row of the sample moved a little, and a point beyond the sample.
        Eigen::MatrixXd m(3, x.cols());
        m.row(0) = x.colwise().mean();
        m.row(1) = x.row(1).array() * 1.01;
        m.row(2) = x.colwise().maxCoeff().array() * 1.2 - x.colwise().minCoeff().array() * 0.2;
        return m;
    };
    auto ruido = [&](const Eigen::MatrixXd& x, const Eigen::VectorXd& b, double b0, double sigma) {
        Eigen::VectorXd y = (x * b).array() + b0;
        for (Eigen::Index i = 0; i < y.size(); ++i) y(i) += sigma * z(g);
        return y;
    };
    auto aleatorio = [&](int n, int p) {
        Eigen::MatrixXd x(n, p);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < p; ++j) x(i, j) = 50.0 * (j + 1) + 30.0 * u(g) + j * std::floor(4 * u(g));
        return x;
    };
    {
        Eigen::MatrixXd x = aleatorio(30, 3);
        x.col(2).setZero();
        x(7, 2) = 1.0;  // a dummy of one row: its leverage is 1
        t.push_back({"indicadora", x, ruido(x, Eigen::Vector3d(2.0, -1.5, 40.0), 100.0, 3.0), novos(x)});
    }
    {
        const Eigen::MatrixXd x = aleatorio(20, 3);
        const Eigen::VectorXd y = (x * Eigen::Vector3d(3.0, -2.0, 0.5)).array() + 7.0;
        t.push_back({"exato", x, y, novos(x)});
    }
    for (const int n : {5, 6}) {
        const Eigen::MatrixXd x = aleatorio(n, 4);
        t.push_back({"n = " + std::to_string(n) + ", p = 4", x, ruido(x, Eigen::Vector4d(1, 2, -1, 0.5), 10.0, 2.0),
                     novos(x)});
    }
    const struct { int p; double t; } kahan[] = {{6, 0.3}, {8, 0.3}, {10, 0.3}, {12, 0.4}, {16, 0.6}, {16, 0.5}, {16, 0.4}};
    for (const auto& k : kahan) {
        const Eigen::MatrixXd x = DesenhoKahan(40, k.p, k.t, g);
        Eigen::VectorXd b(k.p);
        for (int j = 0; j < k.p; ++j) b(j) = (j % 2 ? -1.0 : 1.0) / x.col(j).cwiseAbs().maxCoeff();
        const Eigen::VectorXd y = ruido(x, b, 5.0, 0.01);
        t.push_back({"Kahan " + std::to_string(k.p) + " colunas, t = " + std::to_string(k.t), x, y, novos(x)});
    }
    {
        // A northing in whole metres, its square and its cube, beside an area.
        const int n = 200;
        Eigen::MatrixXd x(n, 4);
        for (int i = 0; i < n; ++i) {
            const double norte = 7400000.0 + std::round(5000.0 * (2 * u(g) - 1));
            x.row(i) << norte, norte * norte, norte * norte * norte, 40.0 + 300.0 * u(g);
        }
        Eigen::VectorXd y(n);
        for (int i = 0; i < n; ++i) {
            const double d = (x(i, 0) - 7400000.0) / 1000.0;
            y(i) = 150000.0 + 2500.0 * x(i, 3) + 8000.0 * d - 900.0 * d * d + 40.0 * d * d * d + 20000.0 * z(g);
        }
        t.push_back({"norte, norte² e norte³ em metros", x, y, novos(x)});
    }
    {
        Eigen::MatrixXd x = aleatorio(50, 4);
        const Eigen::VectorXd y = ruido(x, Eigen::Vector4d(1, -2, 3, 0.5), 20.0, 5.0);
        x.col(1) *= 1e-8;
        x.col(3) *= 1e12;
        t.push_back({"colunas em 1e-8 e 1e12", x, y, novos(x)});
    }
    {
        Eigen::MatrixXd x = aleatorio(25, 3);
        const Eigen::VectorXd y = ruido(x, Eigen::Vector3d(1, 1, 1), 0.0, 1.0);
        x.col(1).setConstant(7.0);
        t.push_back({"coluna constante", x, y, novos(x)});
        x.col(1) = x.col(0) / 0.3048;
        t.push_back({"coluna em pés", x, y, novos(x)});
    }
    return t;
}

// The least-squares fit of a design with a constant and every statistic the model windows show,
// in long double from the SVD of the centred design with unit-norm columns. What has no value is
// NaN, and `motivo` (or `motivoLinha` for a row's influence) says why, by the program's rule read
// with a margin: no design of the table lies near its thresholds.
struct Referencia
{
    int n = 0, p = 0;
    double condicao = 0;
    Indefinicao motivo = Indefinicao::Nenhuma;  // of the figures over the residual variance
    bool singular = false;
    Eigen::VectorXd b, t;          // slopes then intercept, their t
    Eigen::VectorXd ajustados, e;  // fitted values and residuals
    Eigen::VectorXd h, cook;       // leverages, Cook's distances
    std::vector<Indefinicao> motivoLinha;
    double sse = 0, sst = 0, r = 0, s = 0, f = 0;
    Eigen::MatrixXd simples, parciais;  // of [X y], p + 1 square, the dependent last
    bool parciaisDefinidas = true;
    double condicaoTodas = 0;           // of [X y], centred and scaled
    Eigen::VectorXd estimativaNovos, hNovos;

    Referencia(const Eigen::MatrixXd& X, const Eigen::VectorXd& y, const Eigen::MatrixXd& novos)
    {
        const long double nan = std::numeric_limits<long double>::quiet_NaN();
        n = int(X.rows());
        p = int(X.cols());
        const MatrizL x = X.cast<long double>();
        const VetorL yl = y.cast<long double>();
        const VetorL media = x.colwise().mean().transpose();
        MatrizL c = x.rowwise() - media.transpose();
        VetorL norma(p);
        bool constante = false;
        for (int j = 0; j < p; ++j) {
            norma(j) = c.col(j).norm();
            constante = constante || norma(j) <= 1e-12L * std::sqrt((long double)n) * std::fabs(media(j));
            if (norma(j) > 0) c.col(j) /= norma(j);
        }
        const long double ym = yl.mean();
        const VetorL yc = yl.array() - ym;
        Eigen::JacobiSVD<MatrizL> svd(c, Eigen::ComputeThinU | Eigen::ComputeThinV);
        const VetorL sv = svd.singularValues();
        condicao = constante || sv(p - 1) == 0 ? INFINITY : double(sv(0) / sv(p - 1));
        singular = constante || n < p + 1 || !(condicao < 0.5 / kToleranciaPosto);
        EXPECT_TRUE(singular || condicao < 0.5 / kToleranciaPosto) << "a design near the rule's threshold";
        b.setConstant(p + 1, double(nan));
        t = b;
        ajustados.setConstant(n, double(nan));
        e = h = cook = ajustados;
        motivoLinha.assign(std::size_t(n), Indefinicao::Singular);
        estimativaNovos.setConstant(novos.rows(), double(nan));
        hNovos = estimativaNovos;
        sse = sst = r = s = f = double(nan);
        CorrelacoesParciais(X, y);
        if (singular) {
            motivo = Indefinicao::Singular;
            return;
        }
        const MatrizL& v = svd.matrixV();
        const MatrizL& uu = svd.matrixU();
        const VetorL bz = v * (sv.cwiseInverse().asDiagonal() * (uu.transpose() * yc));
        const MatrizL inv = v * sv.array().square().inverse().matrix().asDiagonal() * v.transpose();
        VetorL bl(p + 1);
        bl.head(p) = bz.cwiseQuotient(norma);
        bl(p) = ym - media.dot(bl.head(p));
        b = bl.cast<double>();
        const VetorL ajusteC = c * bz;
        VetorL el = yc - ajusteC;
        const long double ssel = el.squaredNorm(), sstl = yc.squaredNorm();
        const bool exato = std::sqrt(ssel) <= 0.25L * kToleranciaPosto * yl.norm();
        if (exato) {
            el.setZero();
        } else {
            EXPECT_GT(std::sqrt(ssel), 4.0L * kToleranciaPosto * yl.norm()) << "a fit near the exact fit's threshold";
        }
        e = el.cast<double>();
        ajustados = (ajusteC.array() + ym).cast<double>();
        if (exato) ajustados = y;
        sse = double(el.squaredNorm());
        sst = double(sstl);
        r = double(std::sqrt((sstl - el.squaredNorm()) / sstl));
        const VetorL hl = uu.rowwise().squaredNorm().array() + 1.0L / n;
        h = hl.cast<double>();
        for (Eigen::Index i = 0; i < novos.rows(); ++i) {
            const VetorL zi = (novos.row(i).transpose().cast<long double>() - media).cwiseQuotient(norma);
            estimativaNovos(i) = double(ym + zi.dot(bz));
            hNovos(i) = double(1.0L / n + zi.dot(inv * zi));
        }
        const int gl = n - p - 1;
        motivo = gl < 1 ? Indefinicao::GrausLiberdade : exato ? Indefinicao::AjusteExato : Indefinicao::Nenhuma;
        if (gl >= 1) s = double(std::sqrt(el.squaredNorm() / gl));
        for (int i = 0; i < n; ++i) {
            const long double um = 1.0L - hl(i);
            Indefinicao& m = motivoLinha[std::size_t(i)];
            if (um < 1e-12L) {
                m = Indefinicao::AlavancagemUm;
            } else {
                EXPECT_GT(um, 1e-4L) << "a leverage near 1 in row " << i;
                m = motivo;
            }
            if (m == Indefinicao::Nenhuma)
                cook(i) = double(el(i) * el(i) / ((p + 1) * el.squaredNorm() / gl) * hl(i) / (um * um));
        }
        if (motivo != Indefinicao::Nenhuma) return;
        const long double s2 = el.squaredNorm() / gl;
        f = double(((sstl - el.squaredNorm()) / p) / s2);
        for (int j = 0; j < p; ++j) t(j) = double(bz(j) / std::sqrt(s2 * inv(j, j)));
        const VetorL mz = media.cwiseQuotient(norma);
        t(p) = double(bl(p) / std::sqrt(s2 * (1.0L / n + mz.dot(inv * mz))));
    }

    // Simple and partial correlations of [X y], the partial ones from the inverse of their
    // correlation matrix; undefined when [X y] is dependent by the same rule.
    void CorrelacoesParciais(const Eigen::MatrixXd& X, const Eigen::VectorXd& y)
    {
        MatrizL todas(n, p + 1);
        todas << X.cast<long double>(), y.cast<long double>();
        todas.rowwise() -= todas.colwise().mean();
        bool constante = false;
        for (int j = 0; j <= p; ++j) {
            const long double nrm = todas.col(j).norm();
            constante = constante || nrm == 0;
            if (nrm > 0) todas.col(j) /= nrm;
        }
        const MatrizL corr = todas.transpose() * todas;
        simples = corr.cast<double>();
        // A constant has no correlation with anything.
        for (int j = 0; j <= p; ++j)
            if (corr(j, j) == 0) {
                simples.row(j).setConstant(std::nan(""));
                simples.col(j).setConstant(std::nan(""));
            }
        simples.diagonal().setZero();
        Eigen::JacobiSVD<MatrizL> svd(todas, Eigen::ComputeThinV);
        const VetorL sv = svd.singularValues();
        parciaisDefinidas = !constante && n >= p + 2 && sv(p) > 2 * kToleranciaPosto * sv(0);
        condicaoTodas = parciaisDefinidas ? double(sv(0) / sv(p)) : INFINITY;
        parciais.setConstant(p + 1, p + 1, std::nan(""));
        parciais.diagonal().setZero();
        if (!parciaisDefinidas) return;
        // The inverse of the correlation matrix from the singular values, not by inverting it: its
        // condition number is the square of the design's.
        const MatrizL inv = svd.matrixV() * sv.array().square().inverse().matrix().asDiagonal() * svd.matrixV().transpose();
        for (int i = 0; i <= p; ++i)
            for (int j = 0; j <= p; ++j)
                if (i != j) parciais(i, j) = double(-inv(i, j) / std::sqrt(inv(i, i) * inv(j, j)));
    }

    // The relative error a figure of this design may carry: the rounding of a solve through a
    // factor of its condition number, with room for the constants of the methods.
    static double Tolerancia(double condicao) { return 1e-12 + 1e4 * 2.220446049250313e-16 * (std::isfinite(condicao) ? condicao : 0.0); }
    double Tolerancia() const { return Tolerancia(condicao); }
};

// a and b agree to the relative tol, measured against the larger of their sizes and `unidade`.
inline bool Perto(double a, double b, double tol, double unidade = 0.0)
{
    return std::fabs(a - b) <= tol * std::max({std::fabs(a), std::fabs(b), unidade});
}

}  // namespace desenhos
