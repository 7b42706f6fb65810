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
    CFatorQR fator;
    CEstatisticasRL out;
    Eigen::VectorXd b = Eigen::VectorXd::Constant(p, std::nan(""));
    double b0 = std::nan("");
    if (fator.Fatorar(X, y)) fator.Coeficientes(0, b.data(), &b0);
    // Fitted values from the centred columns, as the slopes were found.
    const Eigen::VectorXd yhat = ((X.rowwise() - fator.Media().transpose()) * b).array() + y.mean();
    out.Singular = fator.Singular();
    DeterminacoesRL(yhat, y, yBruto, inversa, out);
    SomasRL(p, out);
    if (out.Singular) {
        out.Coef = Eigen::VectorXd::Constant(p + 1, std::nan(""));
        out.t = out.Coef;
    } else {
        CoeficientesRL(fator, 0, out);
    }
    return out;
}
