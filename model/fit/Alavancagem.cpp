/*
 * Evaluates leverages, centred estimates, residuals and Cook's distances for a linear model's
 * sample. A CAlavancagem or CEquacaoCentrada has to be prepared first; until then its results are
 * not numbers. ResiduosEquacao prepares an equation from the sample and cleans its residuals of
 * rounding, while CalcularDistanciaCook takes its leverages from a CAlavancagem and records a
 * reason for each row left without a distance.
 */
#include "model/fit/Alavancagem.h"

#include <cmath>

bool CAlavancagem::Preparar(const Eigen::MatrixXd& X)
{
    // The count stays 0 until every check has passed, so a failed call also invalidates an earlier
    // successful one.
    m_n = 0;
    m_p = static_cast<int>(X.cols());
    const Eigen::Index n = X.rows();
    if (n < 1 || !X.allFinite())
        return false;
    // A model with the constant alone has nothing to factor and is still valid.
    if (m_p > 0 && !m_fator.Fatorar(X))
        return false;
    m_n = static_cast<int>(n);
    return true;
}

double CAlavancagem::operator()(const Eigen::VectorXd& x) const
{
    if (m_n < 1 || x.size() != m_p)
        return std::nan("");
    // With no independents each row weighs the same: 4 rows give a leverage of 0.25.
    if (m_p == 0)
        return 1.0 / m_n;
    return m_fator.Alavancagem(x.data());
}

Eigen::VectorXd CAlavancagem::Alavancagens(const Eigen::MatrixXd& X) const
{
    if (m_n < 1 || X.cols() != m_p)
        return Eigen::VectorXd::Constant(X.rows(), std::nan(""));
    if (m_p == 0)
        return Eigen::VectorXd::Constant(X.rows(), 1.0 / m_n);
    return m_fator.Alavancagens(X);
}

bool CAlavancagem::AlavancagemUm(double h) const
{
    // The constant's leverage 1/n is 1 only for a sample of a single row.
    if (m_p == 0)
        return m_n == 1;
    return m_n > 0 && m_fator.AlavancagemUm(h);
}

void CEquacaoCentrada::Preparar(const Eigen::MatrixXd& X, const Eigen::VectorXd& y, const Eigen::VectorXd& b,
                                double b0)
{
    const Eigen::Index n = X.rows(), p = X.cols();
    m_b = b;
    // Set before the size checks, so that an early return leaves an equation whose estimates are
    // not numbers.
    m_media.setConstant(p, std::nan(""));
    m_resto.setZero(p);
    m_centro = std::nan("");
    if (b.size() != p || y.size() != n || n < 1)
        return;
    // The equation at the sample's means, from its intercept, and the sum of the sizes of its terms,
    // which bounds the rounding of that sum.
    double noCentro = b0, tamanho = std::fabs(b0);
    for (Eigen::Index j = 0; j < p; ++j) {
        MediaEmPartes(X.col(j).data(), n, m_media(j), m_resto(j));
        const double media = m_media(j) + m_resto(j);
        noCentro += b(j) * media;
        tamanho += std::fabs(b(j) * media);
    }
    const double yMedio = MediaCorrigida(y);
    // The tolerance follows the size of the terms, not of their sum. With b0 = -999990, one term
    // of 1000000 and a mean of y of 10, it is about 0.002, so a b0 off by 0.001 still counts as
    // the fit and the mean of y is used.
    const bool ajuste = std::fabs(noCentro - yMedio) <= 1e-9 * (tamanho + std::fabs(yMedio));
    m_centro = ajuste ? yMedio : noCentro;
}

void CEquacaoCentrada::Preparar(const CFatorQR& fator, int d, const Eigen::VectorXd& b)
{
    const int p = fator.Ordem();
    m_b = b;
    m_media.resize(p);
    m_resto.resize(p);
    for (int j = 0; j < p; ++j) {
        m_media(j) = fator.Media(j);
        m_resto(j) = fator.Resto(j);
    }
    // In the factor's numbering the right-hand sides follow the p independents, so d = 0 reads
    // mean p. A wrong number of slopes leaves the equation unprepared.
    m_centro = b.size() == p ? fator.MediaCorrigida(p + d) : std::nan("");
}

double CEquacaoCentrada::operator()(const double* x) const
{
    double e = m_centro;
    // The two parts of the mean are subtracted in turn; adding them first could round the small
    // one away.
    for (Eigen::Index j = 0; j < m_b.size(); ++j) e += m_b(j) * ((x[j] - m_media(j)) - m_resto(j));
    return e;
}

Eigen::VectorXd CEquacaoCentrada::Estimativas(const Eigen::MatrixXd& X, Eigen::VectorXd* tamanhos) const
{
    Eigen::VectorXd e(X.rows());
    if (tamanhos)
        tamanhos->setConstant(X.rows(), std::fabs(m_centro));
    if (X.cols() != m_b.size()) {
        e.setConstant(std::nan(""));
        return e;
    }
    e.setConstant(m_centro);
    for (Eigen::Index j = 0; j < m_b.size(); ++j) {
        const Eigen::ArrayXd termo = m_b(j) * ((X.col(j).array() - m_media(j)) - m_resto(j));
        e.array() += termo;
        if (tamanhos)
            tamanhos->array() += termo.abs();
    }
    return e;
}

void ResiduosEquacao(const Eigen::MatrixXd& X, const Eigen::VectorXd& y, const Eigen::VectorXd& b, double b0,
                     double dpReg, Eigen::VectorXd& ajustados, Eigen::VectorXd& residuos)
{
    CEquacaoCentrada equacao;
    equacao.Preparar(X, y, b, b0);
    Eigen::VectorXd tamanhos;
    ajustados = equacao.Estimativas(X, &tamanhos);
    // Only finite estimates are replaced, so an equation that could not be evaluated is not passed
    // off as an exact fit.
    if (dpReg == 0.0 && ajustados.allFinite())
        ajustados = y;
    residuos = y - ajustados;
    // A residual within its rounding is 0, and its estimate the observed value (Ruido.h).
    for (Eigen::Index i = 0; i < residuos.size() && i < y.size(); ++i)
        if (SemRuido(residuos(i), std::fabs(y(i)) + tamanhos(i)) == 0.0) {
            residuos(i) = 0.0;
            ajustados(i) = y(i);
        }
}

CDistanciaCook CalcularDistanciaCook(const Eigen::MatrixXd& X, const Eigen::VectorXd& e, double s)
{
    CDistanciaCook out;
    const Eigen::Index n = X.rows();
    // Counts the constant: 2 independents make 3 parameters, and fewer than 3 rows are then
    // refused.
    const Eigen::Index p = X.cols() + 1;
    CAlavancagem alavancagem;
    out.alavanca.setConstant(n, std::nan(""));
    out.distancia.setConstant(n, std::nan(""));
    out.motivo.assign(std::size_t(n), Indefinicao::Singular);
    // A value that is not a number is no dependence of the columns, and says so.
    const auto naoFinito = [&] {
        out.finito = false;
        out.motivo.assign(std::size_t(n), Indefinicao::NaoFinito);
        return out;
    };
    // Tested before Preparar, which refuses such a design too and would have it reported as
    // dependent columns.
    if (!X.allFinite())
        return naoFinito();
    if (n < p || e.size() != n || !alavancagem.Preparar(X)) {
        out.posto = false;
        // A column out of the range of the fit keeps that reason.
        if (alavancagem.MotivoValores() != Indefinicao::Nenhuma)
            out.motivo.assign(std::size_t(n), alavancagem.MotivoValores());
        return out;
    }
    // Checked after the design, so a dependent design keeps its own reason even when its residuals
    // are not numbers.
    if (!e.allFinite())
        return naoFinito();
    out.alavanca = alavancagem.Alavancagens(X);
    const Indefinicao variancia = IndefinicaoVariancia(int(n), int(p) - 1, s);
    // Residuals and s over a power of two near the largest residual, so that no square overflows or
    // underflows whatever the dependent's units.
    const double binaria = EscalaBinaria(e), sb = s / binaria;
    // The residual and s are divided by the same factor, which cancels in the ratio below and
    // leaves the distance unchanged.
    const double escala = double(p) * sb * sb;
    for (Eigen::Index i = 0; i < n; ++i) {
        const double h = out.alavanca[i];
        Indefinicao& motivo = out.motivo[std::size_t(i)];
        // Leverage 1 belongs to the row and takes precedence over the variance's reason, which is
        // the same for the whole sample.
        motivo = alavancagem.AlavancagemUm(h) ? Indefinicao::AlavancagemUm : variancia;
        if (motivo != Indefinicao::Nenhuma)
            continue;
        const double um = 1.0 - h;
        const double eb = e[i] / binaria;
        // The distance is e² / (p s²) · h / (1 - h)². With e = 2, s = 1, p = 2 and h = 0.5 it is 2
        // · 0.5 / 0.25 = 4.
        out.distancia[i] = eb * eb / escala * h / (um * um);
    }
    return out;
}
