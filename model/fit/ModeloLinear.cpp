#include "model/fit/ModeloLinear.h"

#include <Eigen/LU>

#include <cmath>
#include <limits>

bool CSistemaNormal::Fatorar(const double* a, int p)
{
    m_p = p;
    m_l.assign(static_cast<std::size_t>(p) * p, 0.0);
    m_tmp.resize(p);
    m_bSingular = false;
    // A pivot that keeps less than this share of its column's own square sum means
    // the column is a linear combination of the ones before it.
    const double limite = 64.0 * std::numeric_limits<double>::epsilon();
    for (int j = 0; j < p; ++j) {
        const double ajj = a[j + j * p];
        double d = ajj;
        for (int k = 0; k < j; ++k) d -= m_l[j + k * p] * m_l[j + k * p];
        if (!(d > limite * ajj) || !(ajj > 0) || !std::isfinite(d)) {
            m_bSingular = true;
            return false;
        }
        const double ljj = std::sqrt(d);
        m_l[j + j * p] = ljj;
        for (int i = j + 1; i < p; ++i) {
            double s = a[i + j * p];
            for (int k = 0; k < j; ++k) s -= m_l[i + k * p] * m_l[j + k * p];
            m_l[i + j * p] = s / ljj;
        }
    }
    return true;
}

void CSistemaNormal::Resolver(const double* c, double* b) const
{
    const int p = m_p;
    // L z = c, then L' b = z.
    for (int i = 0; i < p; ++i) {
        double s = c[i];
        for (int k = 0; k < i; ++k) s -= m_l[i + k * p] * m_tmp[k];
        m_tmp[i] = s / m_l[i + i * p];
    }
    for (int i = p - 1; i >= 0; --i) {
        double s = m_tmp[i];
        for (int k = i + 1; k < p; ++k) s -= m_l[k + i * p] * b[k];
        b[i] = s / m_l[i + i * p];
    }
}

void CSistemaNormal::DiagonalInversa(double* d) const
{
    const int p = m_p;
    if (m_bSingular) {
        for (int j = 0; j < p; ++j) d[j] = std::nan("");
        return;
    }
    // (A^-1)_jj is the squared norm of column j of L^-1.
    std::vector<double> linv(static_cast<std::size_t>(p) * p, 0.0);
    for (int j = 0; j < p; ++j) {
        for (int i = j; i < p; ++i) {
            double s = (i == j) ? 1.0 : 0.0;
            for (int k = j; k < i; ++k) s -= m_l[i + k * p] * linv[k + j * p];
            linv[i + j * p] = s / m_l[i + i * p];
        }
    }
    for (int j = 0; j < p; ++j) {
        double s = 0.0;
        for (int i = j; i < p; ++i) s += linv[i + j * p] * linv[i + j * p];
        d[j] = s;
    }
}

double CSistemaNormal::FormaQuadratica(const double* v) const
{
    if (m_bSingular) return std::nan("");
    const int p = m_p;
    double s2 = 0.0;
    for (int i = 0; i < p; ++i) {
        double s = v[i];
        for (int k = 0; k < i; ++k) s -= m_l[i + k * p] * m_tmp[k];
        m_tmp[i] = s / m_l[i + i * p];
        s2 += m_tmp[i] * m_tmp[i];
    }
    return s2;
}

double InversaEstimativa(double y, int codigo)
{
    switch (codigo) {
    case 1: return y;
    case 2: return 1.0 / y;
    case 3: return std::exp(y);
    case 4: return std::sqrt(y);
    case 5: return y * y;
    case 6: return std::sqrt(1.0 / y);
    case 7: return (1.0 / y) * (1.0 / y);
    default: return y;
    }
}

void BandasResiduos(const Eigen::VectorXd& e, double s, CEstatisticasRL& out)
{
    int faixa[3] = {0, 0, 0};
    int outliers = 0;
    const int n = static_cast<int>(e.size());
    for (int r = 0; r < n; ++r) {
        const double z = std::fabs(e(r) / s);
        if (z <= 1.0) ++faixa[0];
        if (z <= 1.64) ++faixa[1];
        if (z <= 1.96) ++faixa[2];
        if (z > 2.0) ++outliers;
    }
    out.NOutliers = outliers;
    for (int k = 0; k < 3; ++k) out.Faixas[k] = n > 0 ? static_cast<double>((100 * faixa[k]) / n) : 0.0;
}

bool InvertMatrix(const Eigen::MatrixXd& a, Eigen::MatrixXd& out)
{
    Eigen::FullPivLU<Eigen::MatrixXd> lu(a);
    if (a.rows() == a.cols() && lu.rank() == a.cols()) {
        out = lu.inverse();
        return true;
    }
    // A singular or non-square matrix has no inverse: say so, and leave entries
    // that cannot be mistaken for one.
    out.setConstant(a.rows(), a.cols(), std::nan(""));
    return false;
}
