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
    // The untransformed dependent enters the estimate's figures: it is held to the range of the fit
    // as the factor's columns are.
    const bool brutoFinito = yBruto.size() == n && yBruto.allFinite();
    const double mediaBruta = brutoFinito ? MediaCorrigida(yBruto) : nan;
    const Eigen::VectorXd ycBruto = yBruto.array() - mediaBruta;
    CSomasRL somas;
    somas.escalaBruta = EscalaBinaria(ycBruto);
    somas.totalBruto = (ycBruto / somas.escalaBruta).array().square().sum();
    const Indefinicao faixaBruta =
        brutoFinito ? FaixaSomaQuadrados(somas.escalaBruta * std::sqrt(somas.totalBruto)) : Indefinicao::Nenhuma;
    if (fator.Singular() || d < 0 || yBruto.size() != n || !brutoFinito || faixaBruta != Indefinicao::Nenhuma) {
        out.Singular = true;
        out.Indefinida = yBruto.size() == n && !brutoFinito                   ? Indefinicao::NaoFinito
                         : fator.MotivoValores() != Indefinicao::Nenhuma      ? fator.MotivoValores()
                         : faixaBruta != Indefinicao::Nenhuma                 ? faixaBruta
                                                                              : Indefinicao::Singular;
        return out;
    }
    // Inside the range of the fit no slope can overflow (kMargemFaixa).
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
    // Sums of squares are taken over the values divided by a power of two near the largest of them
    // (EscalaBinaria), so that no square overflows or underflows on the way: a dependent near either
    // end of the range has the verdicts and figures of one in units of 1.
    const double ey = EscalaBinaria(yc);
    // Exact by what y varies, not by its size: a mean far from zero is no rounding of the residuals.
    const bool exato = (out.Residuos / ey).norm() <= kToleranciaPosto * (yc / ey).norm();
    for (int i = 0; i < n; ++i) {
        // A residual within its rounding is 0, and its fitted value the observed one.
        if (exato || SemRuido(out.Residuos(i), tamanho(i)) == 0.0) {
            out.Residuos(i) = 0.0;
            out.Ajustados(i) = y[i];
        }
    }
    somas.escala = ey;
    somas.resid = (out.Residuos / ey).squaredNorm();
    somas.total = (yc / ey).squaredNorm();
    out.CorrelReg = std::sqrt((somas.total - somas.resid) / somas.total);

    for (int i = 0; i < n; ++i) out.ResiduosBrutos(i) = ResiduoBruto(yBruto(i), out.Ajustados(i), inversa);
    somas.residBruto = (out.ResiduosBrutos / somas.escalaBruta).squaredNorm();
    out.CorrelEst = CorrelacaoEstimativa(somas.totalBruto, somas.residBruto);

    SomasRL(p, somas, out);
    // t of each coefficient, when the residual variance has a value other than 0: over the scaled
    // variance s2, the scale then taken out of the root.
    if (out.Indefinida != Indefinicao::Nenhuma) return out;
    const double s2 = somas.resid / (n - p - 1);
    fator.ValoresT(d, ey * std::sqrt(s2), out.t.data());
    const Eigen::VectorXd medias = fator.Medias();
    out.t(p) = out.Coef(p) / (ey * std::sqrt(s2 * (fator.FormaQuadratica(medias.data()) + 1.0 / n)));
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
