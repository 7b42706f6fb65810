// Template bodies of ModeloLinear.h.
#include <cmath>

template <class Inversa>
void DeterminacoesRL(const Eigen::VectorXd& yhat, const Eigen::VectorXd& y,
                     const Eigen::VectorXd& yBruto, Inversa inversa, CEstatisticasRL& out)
{
    const Eigen::Index n = y.size();
    out.n = static_cast<int>(n);
    out.Ajustados = yhat;
    out.Residuos = y - yhat;
    out.SQResid = out.Residuos.squaredNorm();
    out.SQTotal = (y.array() - y.mean()).square().sum();
    out.CorrelReg = std::sqrt((out.SQTotal - out.SQResid) / out.SQTotal);

    out.ResiduosBrutos.resize(n);
    for (Eigen::Index r = 0; r < n; ++r) out.ResiduosBrutos(r) = yBruto(r) - inversa(yhat(r));
    out.SQResidBruto = out.ResiduosBrutos.squaredNorm();
    out.SQTotalBruto = (yBruto.array() - yBruto.mean()).square().sum();
    out.CorrelEst = CorrelacaoEstimativa(out.SQTotalBruto, out.SQResidBruto);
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
    out.Singular = sistema.Singular();
    DeterminacoesRL(yhat, y, yBruto, inversa, out);
    RestanteRL(sistema, b.data(), b0, xMedia.data(), out);
    return out;
}
