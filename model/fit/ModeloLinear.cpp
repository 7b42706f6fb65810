#include "model/fit/ModeloLinear.h"

#include "model/Estatistica.h"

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

void RestanteRL(const CSistemaNormal& sistema, const double* b, double b0, const double* xMedia,
                CEstatisticasRL& out)
{
    const int n = out.n;
    const int p = sistema.Ordem();
    out.p = p;
    out.Singular = sistema.Singular();
    out.Coef.resize(p + 1);
    out.t.resize(p + 1);
    for (int j = 0; j < p; ++j) out.Coef(j) = b[j];
    out.Coef(p) = b0;
    const double gl = n - p - 1;
    const double s2 = out.SQResid / gl;
    std::vector<double> dinv(p);
    sistema.DiagonalInversa(dinv.data());
    for (int j = 0; j < p; ++j) out.t(j) = b[j] / std::sqrt(s2 * dinv[j]);
    out.t(p) = b0 / std::sqrt(s2 * (sistema.FormaQuadratica(xMedia) + 1.0 / n));
    out.FCalc = ((out.SQTotal - out.SQResid) / p) / (out.SQResid / gl);
    out.SignifModelo = SignificanciaF(out.FCalc, p, n - p - 1);
    out.DPReg = std::sqrt(s2);
    out.DPEst = std::sqrt(out.SQResidBruto / gl);
    BandasResiduos(out.Residuos, out.DPReg, out);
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
    if (a.rows() == a.cols() && a.allFinite()) {
        Eigen::FullPivLU<Eigen::MatrixXd> lu(a);
        out = lu.rank() == a.cols() ? Eigen::MatrixXd(lu.inverse()) : Eigen::MatrixXd(a.partialPivLu().inverse());
        if (out.allFinite())
            return true;
    }
    // No inverse: entries that cannot be mistaken for one.
    out.setConstant(a.rows(), a.cols(), std::nan(""));
    return false;
}
