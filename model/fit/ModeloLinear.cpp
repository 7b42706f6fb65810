#include "model/fit/ModeloLinear.h"

#include "model/Estatistica.h"

#include <Eigen/LU>

#include <algorithm>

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

void SomasRL(int p, CEstatisticasRL& out)
{
    const int n = out.n;
    out.p = p;
    const double gl = n - p - 1;
    const double s2 = out.SQResid / gl;
    out.FCalc = ((out.SQTotal - out.SQResid) / p) / s2;
    out.SignifModelo = SignificanciaF(out.FCalc, p, n - p - 1);
    out.DPReg = std::sqrt(s2);
    out.DPEst = std::sqrt(out.SQResidBruto / gl);
    BandasResiduos(out.Residuos, out.DPReg, out);
}

void CoeficientesRL(const CFatorQR& fator, int d, CEstatisticasRL& out)
{
    const int n = fator.Linhas(), p = fator.Ordem();
    out.Coef.resize(p + 1);
    out.t.resize(p + 1);
    double b0 = 0.0;
    fator.Coeficientes(d, out.Coef.data(), &b0);
    out.Coef(p) = b0;
    const double s2 = out.SQResid / (n - p - 1);
    std::vector<double> dinv(p);
    fator.DiagonalInversa(dinv.data());
    for (int j = 0; j < p; ++j) out.t(j) = out.Coef(j) / std::sqrt(s2 * dinv[j]);
    out.t(p) = b0 / std::sqrt(s2 * (fator.FormaQuadratica(fator.Media().data()) + 1.0 / n));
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
    // scale 0, and so a zero pivot.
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
        return false;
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

bool CFatorQR::Fatorar(const CFatorQR& todos, const int* colunas, int p, int m)
{
    const int q = p + m, qTodos = todos.m_p + todos.m_m;
    if (!Iniciar(todos.m_n, p, m) || todos.m_r.rows() != qTodos) return false;
    bool finito = true, constante = false;
    for (int c = 0; c < q; ++c) {
        const int o = colunas[c];
        if (o < 0 || o >= qTodos) return false;
        m_media(c) = todos.m_media(o);
        m_resto(c) = todos.m_resto(o);
        m_norma(c) = todos.m_norma(o);
        finito = finito && std::isfinite(m_media(c)) && std::isfinite(m_norma(c)) && todos.m_r.col(o).allFinite();
        if (c < p && (!(m_norma(c) > 0.0) || ColunaConstante(m_norma(c), m_media(c), m_n))) {
            m_norma(c) = 0.0;
            constante = true;
        }
    }
    if (!finito) {
        m_r.setConstant(q, q, std::nan(""));
        return false;
    }
    // The columns of R are the data's centred, scaled columns already rotated: Q' X = R, so that
    // the factor of those columns of R is the factor of those columns of the data.
    Eigen::MatrixXd bloco(kBlocoLinhas, q);
    for (int i0 = 0; i0 < qTodos; i0 += kBlocoLinhas) {
        const int b = std::min(kBlocoLinhas, qTodos - i0);
        for (int c = 0; c < q; ++c) {
            if (c < p && m_norma(c) == 0.0)
                bloco.col(c).head(b).setZero();
            else
                bloco.col(c).head(b) = todos.m_r.col(colunas[c]).segment(i0, b);
        }
        Reduzir(bloco, b);
    }
    return Concluir(constante);
}

bool CFatorQR::Iniciar(int n, int p, int m)
{
    m_n = n;
    m_p = p;
    m_m = m;
    m_bSingular = true;
    m_rInv.resize(0, 0);
    if (p < 0 || m < 0) return false;
    m_media.setZero(p + m);
    m_resto.setZero(p + m);
    m_norma.setZero(p + m);
    m_r.setZero(p + m, p + m);
    return n >= 1;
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
    bool singular = constante || m_n < p + 1;
    for (int j = 0; j < p; ++j)
        if (!(std::fabs(m_r(j, j)) > kToleranciaPosto)) singular = true;
    m_bSingular = singular;
    m_rInv = m_r.topLeftCorner(p, p).triangularView<Eigen::Upper>().solve(Eigen::MatrixXd::Identity(p, p));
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

void CFatorQR::Coeficientes(int d, double* b, double* b0) const
{
    const int p = m_p;
    if (d < 0 || d >= m_m) {
        for (int j = 0; j < p; ++j) b[j] = std::nan("");
        *b0 = std::nan("");
        return;
    }
    // R11 bs = the right-hand side's projection; each slope then back to the columns' units.
    const int c = p + d;
    Eigen::VectorXd z = m_r.col(c).head(p);
    m_r.topLeftCorner(p, p).triangularView<Eigen::Upper>().solveInPlace(z);
    double intercepto = m_media(c) + m_resto(c);
    for (int j = 0; j < p; ++j) {
        b[j] = z(j) * m_norma(c) / m_norma(j);
        intercepto -= b[j] * m_media(j) + b[j] * m_resto(j);
    }
    *b0 = intercepto;
}

void CFatorQR::DiagonalInversa(double* d) const
{
    // (Xc'Xc)^-1 = S^-1 R11^-1 R11^-T S^-1 with S the column norms.
    for (int j = 0; j < m_p; ++j) d[j] = m_rInv.row(j).squaredNorm() / (m_norma(j) * m_norma(j));
}

double CFatorQR::FormaQuadratica(const double* v) const
{
    Eigen::VectorXd z(m_p);
    for (int j = 0; j < m_p; ++j) z(j) = v[j] / m_norma(j);
    m_r.topLeftCorner(m_p, m_p).triangularView<Eigen::Upper>().transpose().solveInPlace(z);
    return z.squaredNorm();
}

double CFatorQR::Alavancagem(const double* x) const
{
    Eigen::VectorXd d(m_p);
    for (int j = 0; j < m_p; ++j) d(j) = (x[j] - m_media(j)) - m_resto(j);
    return 1.0 / m_n + FormaQuadratica(d.data());
}

Eigen::VectorXd CFatorQR::Alavancagens(const Eigen::MatrixXd& X) const
{
    const Eigen::Index n = X.rows();
    Eigen::VectorXd h(n);
    if (X.cols() != m_p) {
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

Eigen::MatrixXd CFatorQR::InversaCorrelacoes() const
{
    return m_rInv * m_rInv.transpose();
}
