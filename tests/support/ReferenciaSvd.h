// The tests' one reference for a least-squares fit with a constant, computed apart from the
// program's factor: an SVD, in long double, of the design centred on its column means with every
// column scaled to unit norm. It applies no rule of dependence and no rule of exactness: a test
// that needs the program's rules reads them from the figures here (the condition number, the
// residuals' size).
#pragma once

#include <Eigen/Dense>

#include <algorithm>
#include <cmath>
#include <limits>

namespace svdref {

using MatrizL = Eigen::Matrix<long double, Eigen::Dynamic, Eigen::Dynamic>;
using VetorL = Eigen::Matrix<long double, Eigen::Dynamic, 1>;

// Columns centred on their means and scaled to unit norm, with their SVD. A column of norm 0 stays
// 0 (a zero singular value).
struct Centradas
{
    int n = 0, p = 0;
    VetorL media, norma;
    MatrizL c;                 // n x p, centred and scaled
    VetorL sv;                 // singular values, largest first
    MatrizL u, v;              // thin U (n x p) and V (p x p)
    long double condicao = 0;  // sv(0) / sv(p - 1); infinite for a zero singular value

    explicit Centradas(const MatrizL& x)
        : n(int(x.rows())), p(int(x.cols())), media(x.colwise().mean().transpose()), norma(p),
          c(x.rowwise() - media.transpose())
    {
        // A second pass takes out the first mean's rounding, which a column far from zero beside
        // what it varies by would carry into every centred value.
        const VetorL resto = c.colwise().mean().transpose();
        c.rowwise() -= resto.transpose();
        media += resto;
        for (int j = 0; j < p; ++j) {
            norma(j) = c.col(j).norm();
            if (norma(j) > 0) c.col(j) /= norma(j);
        }
        const Eigen::JacobiSVD<MatrizL> svd(c, Eigen::ComputeThinU | Eigen::ComputeThinV);
        sv = svd.singularValues();
        u = svd.matrixU();
        v = svd.matrixV();
        // Fewer rows than columns give fewer singular values than columns: the columns are
        // dependent, as a zero singular value says.
        condicao = p == 0                          ? 1.0L
                   : sv.size() == p && sv(p - 1) > 0 ? sv(0) / sv(p - 1)
                                                     : std::numeric_limits<long double>::infinity();
    }

    // (C'C)^-1 of the scaled columns, V S^-2 V' (not by inverting C'C, whose condition number is
    // the square of C's).
    MatrizL Inversa() const { return v * sv.array().square().inverse().matrix().asDiagonal() * v.transpose(); }
};

// The fit of y on X with a constant. Figures over the residual variance use n - p - 1 degrees of
// freedom and are whatever that division gives (infinite or not a number where it has no value).
struct Ajuste
{
    Centradas x;
    long double yMedia = 0;
    VetorL yc;                  // the dependent centred
    VetorL bEscalado;           // slopes of the scaled columns
    VetorL b;                   // p slopes, then the intercept
    VetorL e, ajustados;        // residuals and fitted values
    VetorL h;                   // leverages, 1/n + |row of U|^2
    long double sse = 0, sst = 0;

    Ajuste(const MatrizL& X, const VetorL& y) : x(X), yMedia(y.mean()), yc(y.array() - y.mean())
    {
        const int n = x.n, p = x.p;
        bEscalado = x.v * (x.sv.cwiseInverse().asDiagonal() * (x.u.transpose() * yc));
        b.resize(p + 1);
        b.head(p) = bEscalado.cwiseQuotient(x.norma);
        b(p) = yMedia - x.media.dot(b.head(p));
        const VetorL ajusteC = x.c * bEscalado;
        e = yc - ajusteC;
        ajustados = ajusteC.array() + yMedia;
        sse = e.squaredNorm();
        sst = yc.squaredNorm();
        h = x.u.rowwise().squaredNorm().array() + 1.0L / n;
    }
    Ajuste(const Eigen::MatrixXd& X, const Eigen::VectorXd& y) : Ajuste(MatrizL(X.cast<long double>()), VetorL(y.cast<long double>())) {}

    int Gl() const { return x.n - x.p - 1; }
    long double S2() const { return sse / Gl(); }
    long double S() const { return std::sqrt(S2()); }
    long double R() const { return std::sqrt((sst - sse) / sst); }
    long double F() const { return ((sst - sse) / x.p) / S2(); }

    // t of each slope, then of the intercept.
    VetorL T() const
    {
        const int p = x.p;
        const MatrizL inv = x.Inversa();
        VetorL t(p + 1);
        for (int j = 0; j < p; ++j) t(j) = bEscalado(j) / std::sqrt(S2() * inv(j, j));
        const VetorL mz = x.media.cwiseQuotient(x.norma);
        t(p) = b(p) / std::sqrt(S2() * (1.0L / x.n + mz.dot(inv * mz)));
        return t;
    }

    // Cook's distance of row i: e² h / (p' s² (1 - h)²), p' = p + 1 parameters.
    long double Cook(int i) const
    {
        const long double um = 1.0L - h(i);
        return e(i) * e(i) / ((x.p + 1) * S2()) * h(i) / (um * um);
    }

    // The estimate and the leverage of an item (p transformed values).
    long double Estimativa(const Eigen::VectorXd& item) const { return yMedia + Escalado(item).dot(bEscalado); }
    long double Alavancagem(const Eigen::VectorXd& item) const
    {
        const VetorL z = Escalado(item);
        return 1.0L / x.n + z.dot(x.Inversa() * z);
    }

private:
    VetorL Escalado(const Eigen::VectorXd& item) const
    {
        return (item.cast<long double>() - x.media).cwiseQuotient(x.norma);
    }
};

// a and b agree to the relative tol, measured against the larger of their sizes and `unidade`, the
// size below which the figure's own unit no longer tells values apart.
inline bool Perto(double a, double b, double tol, double unidade = 0.0)
{
    return std::fabs(a - b) <= tol * std::max({std::fabs(a), std::fabs(b), unidade});
}

}  // namespace svdref
