// Template bodies of ModeloLinear.h.
#include <cmath>
#include <limits>

template <class Inversa>
CEstatisticasRL EstatisticasFator(const CFatorQR& fator, int d, const double* const* x, const double* y,
                                  const Eigen::VectorXd& yBruto, Inversa inversa)
{
    const int n = fator.Linhas(), p = fator.Ordem();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    CEstatisticasRL out;
    out.n = n;
    out.p = p;
    out.Coef.setConstant(p + 1, nan);
    out.t.setConstant(p + 1, nan);
    out.Residuos.setConstant(n, nan);
    out.ResiduosBrutos.setConstant(n, nan);
    out.Ajustados.setConstant(n, nan);
    out.SQResid = out.SQTotal = out.FCalc = out.SignifModelo = nan;
    out.CorrelReg = out.CorrelEst = out.DPReg = out.DPEst = nan;
    out.SQResidBruto = out.SQTotalBruto = nan;
    for (double& f : out.Faixas) f = nan;
    if (fator.Singular() || d < 0 || yBruto.size() != n || !yBruto.allFinite()) {
        out.Singular = true;
        out.Indefinida = !fator.Finito() || !yBruto.allFinite() ? Indefinicao::NaoFinito : Indefinicao::Singular;
        return out;
    }
    fator.Coeficientes(d, out.Coef.data(), &out.Coef(p));

    // The residuals from the centred columns: y - mean(y) - sum of b_j (x_j - mean(x_j)), each with the
    // size of its terms, which bounds its rounding (Ruido.h).
    const int cy = p + d;
    Eigen::VectorXd ajuste = Eigen::VectorXd::Zero(n), tamanho = Eigen::VectorXd::Zero(n);
    for (int j = 0; j < p; ++j) {
        const double b = out.Coef(j);
        for (int i = 0; i < n; ++i) {
            const double termo = b * fator.Centrar(j, x[j][i]);
            ajuste(i) += termo;
            tamanho(i) += std::fabs(termo);
        }
    }
    Eigen::VectorXd yc(n);
    for (int i = 0; i < n; ++i) {
        yc(i) = fator.Centrar(cy, y[i]);
        tamanho(i) += std::fabs(yc(i));
    }
    out.Residuos = yc - ajuste;
    out.Ajustados = ajuste.array() + fator.MediaCorrigida(cy);
    // Exact by what y varies, not by its size: a mean far from zero is no rounding of the residuals.
    const bool exato = out.Residuos.norm() <= kToleranciaPosto * yc.norm();
    for (int i = 0; i < n; ++i) {
        // A residual within its rounding is 0, and its fitted value the observed one.
        if (exato || SemRuido(out.Residuos(i), tamanho(i)) == 0.0) {
            out.Residuos(i) = 0.0;
            out.Ajustados(i) = y[i];
        }
    }
    out.SQResid = out.Residuos.squaredNorm();
    out.SQTotal = yc.squaredNorm();
    out.CorrelReg = std::sqrt((out.SQTotal - out.SQResid) / out.SQTotal);

    const double mediaBruta = MediaCorrigida(yBruto);
    out.SQTotalBruto = (yBruto.array() - mediaBruta).square().sum();
    for (int i = 0; i < n; ++i) out.ResiduosBrutos(i) = ResiduoBruto(yBruto(i), out.Ajustados(i), inversa);
    out.SQResidBruto = out.ResiduosBrutos.squaredNorm();
    out.CorrelEst = CorrelacaoEstimativa(out.SQTotalBruto, out.SQResidBruto);

    SomasRL(p, out);
    // t of each coefficient, when the residual variance has a value other than 0.
    if (out.Indefinida != Indefinicao::Nenhuma) return out;
    const double s2 = out.SQResid / (n - p - 1);
    std::vector<double> dinv(static_cast<std::size_t>(p));
    fator.DiagonalInversa(dinv.data());
    for (int j = 0; j < p; ++j) out.t(j) = out.Coef(j) / std::sqrt(s2 * dinv[static_cast<std::size_t>(j)]);
    const Eigen::VectorXd medias = fator.Medias();
    out.t(p) = out.Coef(p) / std::sqrt(s2 * (fator.FormaQuadratica(medias.data()) + 1.0 / n));
    return out;
}

template <class Inversa>
CEstatisticasRL AjustarMQO(const Eigen::MatrixXd& X, const Eigen::VectorXd& y,
                           const Eigen::VectorXd& yBruto, Inversa inversa)
{
    CFatorQR fator;
    const int n = static_cast<int>(X.rows()), p = static_cast<int>(X.cols());
    std::vector<const double*> x(static_cast<std::size_t>(p));
    for (int j = 0; j < p; ++j) x[static_cast<std::size_t>(j)] = X.col(j).data();
    const double* yy = y.data();
    if (y.size() == n) fator.Fatorar(n, p, x.data(), 1, &yy);
    else fator.Fatorar(0, p, nullptr);
    return EstatisticasFator(fator, 0, x.data(), yy, yBruto, inversa);
}
