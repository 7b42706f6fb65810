#include "model/fit/CalculoCorrelacoes.h"

#include "model/DadosModelo.h"
#include "model/Modelo.h"
#include "model/Transformacoes.h"

#include <cmath>
#include <limits>
#include <utility>

Eigen::MatrixXd ProdutosCentrados(const Eigen::MatrixXd& dados)
{
    const double n = static_cast<double>(dados.rows());
    const Eigen::VectorXd s = dados.colwise().sum().transpose();
    Eigen::MatrixXd c = dados.transpose() * dados;
    c -= s * s.transpose() / n;
    return c;
}

namespace {

// Regression of the last column on the others by Gaussian elimination of the
// centred cross-products; a zero pivot exchanges its row with the next one.
bool Regredir(Eigen::MatrixXd u, Eigen::VectorXd& b)
{
    const int p = static_cast<int>(u.rows());
    const int m = p - 1;  // unknowns
    // Each row's own square sum, to tell a pivot that rounding left behind from a
    // real one: a variable that is a linear image of the others has no partials.
    Eigen::VectorXd escala = u.diagonal().cwiseAbs();
    const double limite = 64.0 * std::numeric_limits<double>::epsilon();
    auto nulo = [&](int w) { return !(std::fabs(u(w, w)) > limite * escala(w)); };
    bool ok = true;
    for (int w = 0; w + 1 < m; ++w) {
        if (u(w, w) == 0.0) {
            u.row(w).swap(u.row(w + 1));
            std::swap(escala(w), escala(w + 1));
        }
        if (nulo(w)) ok = false;
        for (int r = w + 1; r < m; ++r) {
            const double mult = u(r, w) / u(w, w);
            u.row(r) -= mult * u.row(w);
        }
    }
    b.setZero(m);
    if (m == 0) return ok;
    if (nulo(m - 1)) ok = false;
    b(m - 1) = u(m - 1, p - 1) / u(m - 1, m - 1);
    for (int r = m - 2; r >= 0; --r) {
        double soma = u(r, p - 1);
        for (int t = r + 1; t < m; ++t) soma -= u(r, t) * b(t);
        b(r) = soma / u(r, r);
    }
    return ok && b.allFinite();
}

}  // namespace

bool CalcularCorrelacoes(const Eigen::MatrixXd& dados, const Eigen::VectorXd& coefDep,
                         Eigen::MatrixXd& simples, Eigen::MatrixXd& parciais)
{
    const int p = static_cast<int>(dados.cols());
    simples.setZero(p, p);
    parciais.setZero(p, p);
    bool ok = true;

    const Eigen::MatrixXd c = ProdutosCentrados(dados);
    for (int i = 0; i < p; ++i)
        for (int j = 0; j < p; ++j)
            if (i != j) simples(i, j) = c(i, j) / std::sqrt(std::fabs(c(i, i) * c(j, j)));
    if (!simples.allFinite()) ok = false;

    // Column j: the regression of variable j on all the others, with the dependent
    // standing at position j; the last column holds the model's own slopes.
    Eigen::MatrixXd reg = Eigen::MatrixXd::Zero(p, p);
    for (int i = 0; i + 1 < p; ++i) reg(i, p - 1) = coefDep(i);
    // Swapping two data columns swaps the same rows and columns of the centred
    // products, so they are formed once rather than once per variable.
    Eigen::MatrixXd trocada(p, p);
    for (int j = 0; j + 1 < p; ++j) {
        trocada = c;
        trocada.row(j).swap(trocada.row(p - 1));
        trocada.col(j).swap(trocada.col(p - 1));
        Eigen::VectorXd b;
        if (!Regredir(trocada, b)) ok = false;
        reg.col(j).head(p - 1) = b;
    }
    for (int j = 0; j + 1 < p; ++j) reg(p - 1, j) = reg(j, j);
    for (int i = 0; i < p; ++i)
        for (int j = 0; j < p; ++j)
            if (i != j) parciais(i, j) = std::sqrt(std::fabs(reg(i, j) * reg(j, i)));
    if (!parciais.allFinite()) ok = false;
    return ok;
}

CCalculoCorrelacoes::CCalculoCorrelacoes(CModelo* modelo, CDadosModelo* dados, Eigen::MatrixXd& simples,
                                         Eigen::MatrixXd& parciais)
{
    if (!modelo || !dados || !dados->CalcularEstatisticasVariaveis()) {
        simples.resize(0, 0);
        parciais.resize(0, 0);
        return;
    }
    const CModeloResultados& r = modelo->Resultados;
    const int m = r.NeSelec;
    Eigen::MatrixXd t = dados->Dados;
    const int p = static_cast<int>(t.cols());
    // Results that do not cover every column of the data (or the selected model) give no
    // correlations rather than figures read from outside them.
    if (m < 0 || r.Transformacoes.rows() < p || r.grau.rows() < p || r.b.rows() < p - 1
        || m >= r.Transformacoes.cols() || m >= r.grau.cols() || (p > 1 && m >= r.b.cols())) {
        simples.resize(0, 0);
        parciais.resize(0, 0);
        return;
    }
    for (int j = 0; j < p; ++j)
        for (Eigen::Index i = 0; i < t.rows(); ++i) t(i, j) = TransformarValor(t(i, j), r.Transformacoes(j, m), r.grau(j, m));
    Eigen::VectorXd coef(std::max(p - 1, 0));
    for (int i = 0; i + 1 < p; ++i) coef(i) = r.b(i, m);
    m_bValido = CalcularCorrelacoes(t, coef, simples, parciais);
}
