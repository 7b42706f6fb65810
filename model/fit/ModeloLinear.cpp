#include "model/fit/ModeloLinear.h"

#include "model/Estatistica.h"

#include <Eigen/SVD>

#include <algorithm>

#include <cmath>
#include <limits>

void SomasRL(int p, const CSomasRL& somas, CEstatisticasRL& out)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const int n = out.n;
    out.p = p;
    out.NOutliers = 0;
    // The stored sums in the dependent's units. Its column is in the range of the fit, so its total
    // and any residual sum of a fit that is not exact are normal numbers.
    out.SQResid = somas.resid * somas.escala * somas.escala;
    out.SQTotal = somas.total * somas.escala * somas.escala;
    out.SQResidBruto = somas.residBruto * somas.escalaBruta * somas.escalaBruta;
    out.SQTotalBruto = somas.totalBruto * somas.escalaBruta * somas.escalaBruta;
    const Indefinicao motivo = IndefinicaoVariancia(n, p, somas.resid);
    if (motivo == Indefinicao::GrausLiberdade) {
        out.DPReg = out.DPEst = nan;
    } else {
        const double gl = n - p - 1;
        out.DPReg = somas.escala * std::sqrt(somas.resid / gl);
        out.DPEst = somas.escalaBruta * std::sqrt(somas.residBruto / gl);
    }
    if (motivo != Indefinicao::Nenhuma) {
        if (out.Indefinida == Indefinicao::Nenhuma) out.Indefinida = motivo;
        out.FCalc = out.SignifModelo = nan;
        for (double& f : out.Faixas) f = nan;
        return;
    }
    const double s2 = somas.resid / (n - p - 1);
    out.FCalc = ((somas.total - somas.resid) / p) / s2;
    out.SignifModelo = SignificanciaF(out.FCalc, p, n - p - 1);
    BandasResiduos(out.Residuos, out.DPReg, out);
}

double EscalaBinaria(const Eigen::VectorXd& v)
{
    const double maior = v.size() > 0 ? v.cwiseAbs().maxCoeff() : 0.0;
    if (!(maior > 0.0) || !std::isfinite(maior)) return 1.0;
    return std::ldexp(1.0, std::ilogb(maior));
}

double SignificanciaT(int gl, double t)
{
    return std::isnan(t) ? t : 100.0 * ProbabilidadeStudent(gl, t);
}

const char* TextoIndefinicao(Indefinicao motivo)
{
    switch (motivo) {
    case Indefinicao::Singular: return "Variáveis linearmente dependentes: o modelo não tem solução única.";
    case Indefinicao::NaoFinito: return "Valores inválidos: as variáveis do modelo contêm um valor não numérico ou infinito.";
    case Indefinicao::GrandeDemais: return "Valores grandes demais: as somas das variáveis do modelo excedem o limite do cálculo.";
    case Indefinicao::PequenoDemais: return "Valores pequenos demais: as somas das variáveis do modelo ficam abaixo do limite do cálculo.";
    case Indefinicao::GrausLiberdade: return "Dados insuficientes: o número de dados deve ser maior que o de variáveis.";
    case Indefinicao::AjusteExato: return "Ajuste exato: a variância residual é nula.";
    case Indefinicao::RegressaoExata:
        return "Ajuste exato da regressão: o desvio padrão da estimativa é nulo.";
    case Indefinicao::AlavancagemUm: return "Alavancagem 1: o dado determina sozinho o seu valor ajustado.";
    case Indefinicao::ForaDoDominio:
        return "Estimativa fora do domínio: um valor ajustado não tem inverso na transformação da variável dependente.";
    case Indefinicao::SemRegressao:
        return "Sem regressão calculada: o desvio padrão da estimativa é o da regressão linear.";
    case Indefinicao::Nenhuma: break;
    }
    return "";
}

Indefinicao IndefinicaoEstimativa(double correlReg, double correlEst)
{
    return std::isnan(correlEst) && std::isfinite(correlReg) ? Indefinicao::ForaDoDominio : Indefinicao::Nenhuma;
}

Indefinicao IndefinicaoVariancia(int n, int p, double sqResid)
{
    if (n - p - 1 < 1) return Indefinicao::GrausLiberdade;
    if (sqResid == 0.0) return Indefinicao::AjusteExato;
    return Indefinicao::Nenhuma;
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

void MediaEmPartes(const double* x, Eigen::Index n, double& media, double& resto)
{
    resto = 0.0;
    if (n <= 0) {
        media = std::nan("");
        return;
    }
    double soma = 0.0;
    for (Eigen::Index i = 0; i < n; ++i) soma += x[i];
    media = soma / static_cast<double>(n);
    if (!std::isfinite(media)) return;
    for (Eigen::Index i = 0; i < n; ++i) resto += x[i] - media;
    resto /= static_cast<double>(n);
}

double MediaCorrigida(const double* x, Eigen::Index n)
{
    double media, resto;
    MediaEmPartes(x, n, media, resto);
    return media + resto;
}

Eigen::RowVectorXd MediasCorrigidas(const Eigen::MatrixXd& x)
{
    Eigen::RowVectorXd m(x.cols());
    for (Eigen::Index j = 0; j < x.cols(); ++j) m(j) = MediaCorrigida(x.col(j).data(), x.rows());
    return m;
}

bool ColunaConstante(double normaCentrada, double media, int n)
{
    // A column that is not numbers is no constant: its figures must come out as not numbers.
    if (!std::isfinite(normaCentrada) || !std::isfinite(media)) return false;
    return !(normaCentrada > kToleranciaPosto * std::sqrt(static_cast<double>(n)) * std::fabs(media));
}

Indefinicao FaixaSomaQuadrados(double normaCentrada)
{
    const double soma = normaCentrada * normaCentrada;
    if (!(soma <= kSomaMaxima)) return Indefinicao::GrandeDemais;
    if (normaCentrada > 0.0 && soma < kSomaMinima) return Indefinicao::PequenoDemais;
    return Indefinicao::Nenhuma;
}

namespace {

// Rows reduced at a time: enough to keep the inner loops long, few enough to stay in cache.
constexpr int kBlocoLinhas = 128;

// Mean and centred norm of n values, the norm summed on values scaled by their largest size so
// that no square overflows. The mean comes in two parts, media + resto, and a value is centred as
// (x - media) - resto: the first difference is exact for values near their mean, so what a
// column's values share with its mean (a coordinate in metres, its square) costs no digit of
// what varies.
void MediaENorma(const double* x, int n, double& media, double& resto, double& norma)
{
    MediaEmPartes(x, n, media, resto);
    double maior = 0.0;
    for (int i = 0; i < n; ++i) maior = std::max(maior, std::fabs((x[i] - media) - resto));
    if (!(maior > 0.0) || !std::isfinite(maior)) {
        norma = maior;
        return;
    }
    double q = 0.0;
    for (int i = 0; i < n; ++i) {
        const double v = ((x[i] - media) - resto) / maior;
        q += v * v;
    }
    norma = maior * std::sqrt(q);
}

}  // namespace

bool CFatorQR::Fatorar(int n, int p, const double* const* x, int m, const double* const* y)
{
    const int q = p + m;
    if (!Iniciar(n, p, m)) return false;
    auto coluna = [&](int c) { return c < p ? x[c] : y[c - p]; };

    // Each column centred and scaled to unit norm: a design column that is a constant keeps
    // scale 0, and so a zero singular value.
    bool finito = true, constante = false;
    Eigen::VectorXd escala(q);
    for (int c = 0; c < q; ++c) {
        MediaENorma(coluna(c), n, m_media(c), m_resto(c), m_norma(c));
        finito = finito && std::isfinite(m_media(c)) && std::isfinite(m_norma(c));
        if (c < p && ColunaConstante(m_norma(c), m_media(c), n)) {
            m_norma(c) = 0.0;
            constante = true;
        }
        escala(c) = m_norma(c) > 0.0 ? 1.0 / m_norma(c) : 0.0;
    }
    if (!finito) {
        m_r.setConstant(q, q, std::nan(""));
        // Values that are all numbers whose sums overflow are too large, not invalid.
        m_motivo = Indefinicao::GrandeDemais;
        for (int c = 0; c < q && m_motivo == Indefinicao::GrandeDemais; ++c)
            if (!Eigen::Map<const Eigen::VectorXd>(coluna(c), n).allFinite()) m_motivo = Indefinicao::NaoFinito;
        return false;
    }
    // A column out of the range of the fit (a constant of the design has norm 0 by now).
    for (int c = 0; c < q; ++c) {
        if (const Indefinicao motivo = FaixaSomaQuadrados(m_norma(c)); motivo != Indefinicao::Nenhuma) {
            m_r.setConstant(q, q, std::nan(""));
            m_motivo = motivo;
            return false;
        }
    }

    // The factor R of the stacked rows, updated a block at a time.
    Eigen::MatrixXd bloco(kBlocoLinhas, q);
    for (int i0 = 0; i0 < n; i0 += kBlocoLinhas) {
        const int b = std::min(kBlocoLinhas, n - i0);
        for (int c = 0; c < q; ++c) {
            const double* v = coluna(c) + i0;
            double* w = bloco.col(c).data();
            for (int i = 0; i < b; ++i) w[i] = ((v[i] - m_media(c)) - m_resto(c)) * escala(c);
        }
        Reduzir(bloco, b);
    }
    return Concluir(constante);
}

bool CFatorQR::Iniciar(int n, int p, int m)
{
    // Until the rule is applied the factor is refused, with figures that are not numbers.
    const bool contagens = p >= 0 && m >= 0;
    m_n = n;
    m_p = contagens ? p : 0;
    m_m = contagens ? m : 0;
    m_bSingular = true;
    m_motivo = Indefinicao::Nenhuma;
    m_condicao = std::nan("");
    m_media.setZero(m_p + m_m);
    m_resto.setZero(m_p + m_m);
    m_norma.setZero(m_p + m_m);
    m_r.setZero(m_p + m_m, m_p + m_m);
    m_rInv.setConstant(m_p, m_p, std::nan(""));
    return contagens && n >= 1;
}

void CFatorQR::Reduzir(Eigen::MatrixXd& bloco, int b)
{
    // For each column k a Householder reflection of (R(k, k), the block's column k) zeroes the
    // block's column and is applied to the columns after it.
    const int q = static_cast<int>(m_r.cols());
    for (int k = 0; k < q; ++k) {
        double* w = bloco.col(k).data();
        double sigma = 0.0;
        for (int i = 0; i < b; ++i) sigma += w[i] * w[i];
        if (sigma == 0.0) continue;
        const double alfa = m_r(k, k);
        const double mu = std::sqrt(alfa * alfa + sigma);
        const double beta = alfa > 0.0 ? -mu : mu;
        const double tau = (beta - alfa) / beta;
        const double f = 1.0 / (alfa - beta);
        for (int i = 0; i < b; ++i) w[i] *= f;
        m_r(k, k) = beta;
        for (int j = k + 1; j < q; ++j) {
            double* z = bloco.col(j).data();
            double s = m_r(k, j);
            for (int i = 0; i < b; ++i) s += w[i] * z[i];
            s *= tau;
            m_r(k, j) -= s;
            for (int i = 0; i < b; ++i) z[i] -= s * w[i];
        }
    }
}

bool CFatorQR::Concluir(bool constante)
{
    const int p = m_p;
    const Eigen::MatrixXd r11 = m_r.topLeftCorner(p, p).triangularView<Eigen::Upper>();
    // The singular values of R are those of the centred, scaled design.
    double maior = 1.0, menor = 1.0;
    if (p > 0) {
        const Eigen::JacobiSVD<Eigen::MatrixXd> svd(r11);
        maior = svd.singularValues()(0);
        menor = svd.singularValues()(p - 1);
    }
    m_condicao = constante || !(menor > 0.0) ? std::numeric_limits<double>::infinity() : maior / menor;
    m_bSingular = constante || m_n < p + 1 || !(menor > kToleranciaPosto * maior);
    if (!m_bSingular)
        m_rInv = r11.triangularView<Eigen::Upper>().solve(Eigen::MatrixXd::Identity(p, p));
    return !m_bSingular;
}

bool CFatorQR::Fatorar(const Eigen::MatrixXd& X)
{
    std::vector<const double*> x(static_cast<std::size_t>(X.cols()));
    for (Eigen::Index j = 0; j < X.cols(); ++j) x[static_cast<std::size_t>(j)] = X.col(j).data();
    return Fatorar(static_cast<int>(X.rows()), static_cast<int>(X.cols()), x.data());
}

bool CFatorQR::Fatorar(const Eigen::MatrixXd& X, const Eigen::VectorXd& y)
{
    if (y.size() != X.rows()) return Fatorar(0, static_cast<int>(X.cols()), nullptr);
    std::vector<const double*> x(static_cast<std::size_t>(X.cols()));
    for (Eigen::Index j = 0; j < X.cols(); ++j) x[static_cast<std::size_t>(j)] = X.col(j).data();
    const double* yy = y.data();
    return Fatorar(static_cast<int>(X.rows()), static_cast<int>(X.cols()), x.data(), 1, &yy);
}

Eigen::VectorXd CFatorQR::Medias() const
{
    Eigen::VectorXd m(m_p);
    for (int j = 0; j < m_p; ++j) m(j) = MediaCorrigida(j);
    return m;
}

namespace {

// The size that bounds the rounding of each slope z of the scaled columns (R11 z = the projection
// of a dependent of norm 1): that of the projection and of each product of R with the slopes,
// carried through R11^-1.
Eigen::VectorXd TamanhosEscalados(const Eigen::MatrixXd& r, const Eigen::MatrixXd& rInv, const Eigen::VectorXd& z)
{
    const Eigen::Index p = z.size();
    Eigen::VectorXd termos(p);
    for (Eigen::Index k = 0; k < p; ++k) termos(k) = 1.0 + r.row(k).head(p).cwiseAbs().dot(z.cwiseAbs());
    return rInv.cwiseAbs() * termos;
}

}  // namespace

bool CFatorQR::Escalados(int d, Eigen::VectorXd& z) const
{
    if (m_bSingular || d < 0 || d >= m_m) return false;
    z = m_r.col(m_p + d).head(m_p);
    m_r.topLeftCorner(m_p, m_p).triangularView<Eigen::Upper>().solveInPlace(z);
    // A slope within its own rounding is 0 (Ruido.h), as the slope of a column that an exact
    // solution leaves out.
    const Eigen::VectorXd tamanho = TamanhosEscalados(m_r, m_rInv, z);
    for (int j = 0; j < m_p; ++j) z(j) = SemRuido(z(j), tamanho(j));
    return true;
}

void CFatorQR::Coeficientes(int d, double* b, double* b0) const
{
    const int p = m_p;
    Eigen::VectorXd z;
    if (!Escalados(d, z)) {
        for (int j = 0; j < p; ++j) b[j] = std::nan("");
        *b0 = std::nan("");
        return;
    }
    // Each slope of the scaled columns back to the columns' units; the intercept within its
    // rounding is 0 too: that of its terms, and that of each slope times its column's mean.
    const Eigen::VectorXd tamanho = TamanhosEscalados(m_r, m_rInv, z);
    const int c = p + d;
    double intercepto = m_media(c) + m_resto(c);
    double tamanho0 = std::fabs(intercepto);
    for (int j = 0; j < p; ++j) {
        const double escala = m_norma(c) / m_norma(j);
        b[j] = z(j) * escala;
        intercepto -= b[j] * m_media(j) + b[j] * m_resto(j);
        tamanho0 += (std::fabs(b[j]) + tamanho(j) * escala) * std::fabs(MediaCorrigida(j));
    }
    *b0 = SemRuido(intercepto, tamanho0);
}

void CFatorQR::ValoresT(int d, double s, double* t) const
{
    Eigen::VectorXd z;
    if (!Escalados(d, z)) {
        for (int j = 0; j < m_p; ++j) t[j] = std::nan("");
        return;
    }
    // With S the column norms, (Xc'Xc)^-1 = S^-1 R11^-1 R11^-T S^-1 and a slope is z_j times the
    // dependent's norm over S_j: S_j cancels, and t_j = z_j |y| / (s |row j of R11^-1|).
    for (int j = 0; j < m_p; ++j) t[j] = z(j) * m_norma(m_p + d) / (s * m_rInv.row(j).norm());
}

double CFatorQR::FormaQuadratica(const double* v) const
{
    if (m_bSingular) return std::nan("");
    Eigen::VectorXd z(m_p);
    for (int j = 0; j < m_p; ++j) z(j) = v[j] / m_norma(j);
    m_r.topLeftCorner(m_p, m_p).triangularView<Eigen::Upper>().transpose().solveInPlace(z);
    return z.squaredNorm();
}

double CFatorQR::Alavancagem(const double* x) const
{
    Eigen::VectorXd d(m_p);
    for (int j = 0; j < m_p; ++j) d(j) = Centrar(j, x[j]);
    return 1.0 / m_n + FormaQuadratica(d.data());
}

Eigen::VectorXd CFatorQR::Alavancagens(const Eigen::MatrixXd& X) const
{
    const Eigen::Index n = X.rows();
    Eigen::VectorXd h(n);
    if (X.cols() != m_p || m_bSingular) {
        h.setConstant(std::nan(""));
        return h;
    }
    const Eigen::VectorXd escala = m_norma.head(m_p).cwiseInverse();
    Eigen::MatrixXd z(m_p, kBlocoLinhas);
    const auto rt = m_r.topLeftCorner(m_p, m_p).triangularView<Eigen::Upper>().transpose();
    for (Eigen::Index i0 = 0; i0 < n; i0 += kBlocoLinhas) {
        const Eigen::Index b = std::min<Eigen::Index>(kBlocoLinhas, n - i0);
        auto bz = z.leftCols(b);
        bz = (((X.middleRows(i0, b).rowwise() - m_media.head(m_p).transpose()).rowwise() - m_resto.head(m_p).transpose()) *
              escala.asDiagonal())
                 .transpose();
        rt.solveInPlace(bz);
        h.segment(i0, b) = bz.colwise().squaredNorm().transpose().array() + 1.0 / m_n;
    }
    return h;
}

bool CFatorQR::AlavancagemUm(double h) const
{
    if (!std::isfinite(h)) return false;
    // A leverage is known to about the design's condition number times the rounding unit.
    const double folga = 64.0 * std::numeric_limits<double>::epsilon() * m_condicao * (m_p + 1);
    return !(1.0 - h > std::max(kToleranciaPosto, folga));
}

Eigen::MatrixXd CFatorQR::InversaCorrelacoes() const
{
    return m_rInv * m_rInv.transpose();
}
