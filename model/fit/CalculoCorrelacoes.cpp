#include "model/fit/CalculoCorrelacoes.h"

#include "model/DadosModelo.h"
#include "model/Modelo.h"
#include "model/Transformacoes.h"
#include "model/fit/ModeloLinear.h"

#include <algorithm>
#include <cmath>

Eigen::MatrixXd ProdutosCentrados(const Eigen::MatrixXd& dados)
{
    // Centred before they are multiplied: the raw sums of products less the product of the sums
    // lose every digit that a column's mean shares with its values.
    // Each column is also divided by a power of two near its largest size (EscalaBinaria): exact,
    // and no product overflows or underflows whatever the column's units.
    const Eigen::RowVectorXd media = MediasCorrigidas(dados);
    Eigen::MatrixXd c = dados.rowwise() - media;
    for (Eigen::Index j = 0; j < c.cols(); ++j) c.col(j) /= EscalaBinaria(c.col(j));
    return c.transpose() * c;
}

bool CalcularCorrelacoes(const Eigen::MatrixXd& dados, Eigen::MatrixXd& simples, Eigen::MatrixXd& parciais)
{
    const int p = static_cast<int>(dados.cols());
    simples.setZero(p, p);
    parciais.setZero(p, p);

    const Eigen::MatrixXd c = ProdutosCentrados(dados);
    for (int i = 0; i < p; ++i)
        for (int j = 0; j < p; ++j)
            if (i != j) simples(i, j) = c(i, j) / std::sqrt(std::fabs(c(i, i) * c(j, j)));
    bool ok = simples.allFinite();
    if (p < 2) return ok;

    // With P the inverse of the correlation matrix, the partial correlation of i and j given all
    // the others is -P(i, j) / sqrt(P(i, i) P(j, j)): the geometric mean of the coefficient of i in
    // the regression of j and of j in that of i. Its size is kept, not its sign.
    CFatorQR fator;
    if (!fator.Fatorar(dados)) {
        for (int i = 0; i < p; ++i)
            for (int j = 0; j < p; ++j)
                if (i != j) parciais(i, j) = std::nan("");
        return false;
    }
    const Eigen::MatrixXd inv = fator.InversaCorrelacoes();
    for (int i = 0; i < p; ++i)
        for (int j = 0; j < p; ++j)
            if (i != j) parciais(i, j) = std::fabs(inv(i, j) / std::sqrt(inv(i, i) * inv(j, j)));
    return ok && parciais.allFinite();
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
    m_bFinito = t.allFinite();
    m_bValido = CalcularCorrelacoes(t, simples, parciais);
}
