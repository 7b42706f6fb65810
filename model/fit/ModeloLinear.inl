// Template bodies of ModeloLinear.h.
#include "model/fit/DistribuicaoF.h"

#include <cmath>

template <class Inversa>
void CompletarEstatisticasRL(const CSistemaNormal& sistema, const double* b, double b0,
                             const double* xMedia, const Eigen::VectorXd& yhat,
                             const Eigen::VectorXd& y, const Eigen::VectorXd& yBruto,
                             Inversa inversa, CEstatisticasRL& out)
{
    const int n = static_cast<int>(y.size());
    const int p = sistema.Ordem();
    out.n = n;
    out.p = p;
    out.Singular = sistema.Singular();
    out.Coef.resize(p + 1);
    out.t.resize(p + 1);
    for (int j = 0; j < p; ++j) out.Coef(j) = b[j];
    out.Coef(p) = b0;

    const double ymedia = y.mean();
    out.SQTotal = (y.array() - ymedia).square().sum();
    out.Ajustados = yhat;
    out.Residuos = y - yhat;
    const double sse = out.Residuos.squaredNorm();
    out.SQResid = sse;
    const double gl = n - p - 1;
    const double s2 = sse / gl;
    const double ssr = out.SQTotal - sse;
    out.CorrelReg = std::sqrt(ssr / out.SQTotal);

    std::vector<double> dinv(p);
    sistema.DiagonalInversa(dinv.data());
    for (int j = 0; j < p; ++j) out.t(j) = b[j] / std::sqrt(s2 * dinv[j]);
    out.t(p) = b0 / std::sqrt(s2 * (sistema.FormaQuadratica(xMedia) + 1.0 / n));

    const double ybMedia = yBruto.mean();
    const double sstB = (yBruto.array() - ybMedia).square().sum();
    out.ResiduosBrutos.resize(n);
    for (int r = 0; r < n; ++r) out.ResiduosBrutos(r) = yBruto(r) - inversa(yhat(r));
    const double sseB = out.ResiduosBrutos.squaredNorm();
    const double q = (sstB - sseB) / sstB;
    out.CorrelEst = (q >= 0 || std::isnan(q)) ? std::sqrt(q) : -std::sqrt(std::fabs(q));

    out.FCalc = (ssr / p) / (sse / gl);
    out.SignifModelo = SignificanciaFCalc(out.FCalc, p, n - p - 1);
    out.DPReg = std::sqrt(s2);
    out.DPEst = std::sqrt(sseB / gl);
    BandasResiduos(out.Residuos, out.DPReg, out);
}

template <class Inversa>
CEstatisticasRL AjustarMQO(const Eigen::MatrixXd& X, const Eigen::VectorXd& y,
                           const Eigen::VectorXd& yBruto, Inversa inversa)
{
    const int p = static_cast<int>(X.cols());
    const Eigen::VectorXd xMedia = X.colwise().mean().transpose();
    const Eigen::MatrixXd xc = X.rowwise() - xMedia.transpose();
    const double ymedia = y.mean();
    const Eigen::VectorXd yc = y.array() - ymedia;
    const Eigen::MatrixXd a = xc.transpose() * xc;
    const Eigen::VectorXd c = xc.transpose() * yc;
    CSistemaNormal sistema;
    CEstatisticasRL out;
    Eigen::VectorXd b = Eigen::VectorXd::Constant(p, std::nan(""));
    if (sistema.Fatorar(a.data(), p)) sistema.Resolver(c.data(), b.data());
    const double b0 = ymedia - xMedia.dot(b);
    const Eigen::VectorXd yhat = (xc * b).array() + ymedia;
    CompletarEstatisticasRL(sistema, b.data(), b0, xMedia.data(), yhat, y, yBruto, inversa, out);
    return out;
}
