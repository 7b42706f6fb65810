// The search picks the same models whatever unit a column is in: with a column multiplied by
// 10^k, k from -8 to 12, both walks list the same combinations in the same order with the same
// correlations, F, deviations and t values, each coefficient scaled by the power of 10^k its
// transformation takes; and the kept models equal a least-squares reference on the standardised
// design. The transformations make large and small columns on their own: x² of a squared
// coordinate in metres is about 1e21 before any change of unit.
#include "AmostraVendas.h"
#include "support/AmostraEscalas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using namespace escalas;

constexpr double kTol = 1e-9;

CResultadoPesquisa Pesquisar(const Eigen::MatrixXd& m, int modo, int modelos)
{
    CConfigPesquisa cfg;
    cfg.modo = modo;
    for (int c = 0; c < 8; ++c) cfg.codigos[c] = c >= 1;
    cfg.nModelos = modelos;
    return PesquisarModelos(DadosPesquisa(m), cfg, {});
}

#define PERTO(a, b) EXPECT_PRED4(Perto, a, b, kTol, 0.0)

// A kept model against the least-squares reference of its combination.
void CompararComReferencia(const CModeloPesquisado& rec, const Eigen::MatrixXd& m)
{
    const Eigen::Index p = m.cols() - 1;
    const Eigen::MatrixXd t = Transformada(m, rec.m_vCodigos);
    const Referencia ref(t.leftCols(p), t.col(p));
    for (Eigen::Index k = 0; k <= p; ++k) {
        PERTO(rec.m_vCoeficientes(k), ref.b(k));
        PERTO(rec.m_vT(k), ref.t(k));
    }
    PERTO(rec.m_dCorrelReg, ref.r);
    PERTO(rec.m_dFCalc, ref.f);
    PERTO(rec.m_dDPReg, ref.s);
}

// The list of the sample with column j multiplied by c against the list of the sample as it is.
void CompararListas(const ListaModelos& l, const ListaModelos& l0, int j, double c)
{
    ASSERT_EQ(l.size(), l0.size());
    for (std::size_t i = 0; i < l.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "model " << i);
        const CModeloPesquisado &a = *l[i], &b = *l0[i];
        ASSERT_EQ(a.m_vCodigos, b.m_vCodigos);
        const Eigen::Index p = a.m_vCodigos.size() - 1;
        const int codigo = a.m_vCodigos(j);
        PERTO(a.m_dChave, b.m_dChave);
        PERTO(a.m_dCorrelReg, b.m_dCorrelReg);
        PERTO(a.m_dCorrelEst, b.m_dCorrelEst);
        PERTO(a.m_dFCalc, b.m_dFCalc);
        PERTO(a.m_dSignifModelo, b.m_dSignifModelo);
        PERTO(a.m_dDPReg, b.m_dDPReg);
        PERTO(a.m_dDPEst, b.m_dDPEst);
        PERTO(a.m_dSQResid, b.m_dSQResid);
        PERTO(a.m_dSQTotal, b.m_dSQTotal);
        EXPECT_EQ(a.m_nOutliers, b.m_nOutliers);
        EXPECT_EQ(a.m_vFaixas, b.m_vFaixas);
        for (Eigen::Index k = 0; k < p; ++k) {
            PERTO(a.m_vCoeficientes(k),
                  k == j ? b.m_vCoeficientes(k) * std::pow(c, -Potencia(codigo)) : b.m_vCoeficientes(k));
            PERTO(a.m_vT(k), b.m_vT(k));
            PERTO(a.m_vSignificancia(k), b.m_vSignificancia(k));
            PERTO(a.m_vVariacao(k, 0), b.m_vVariacao(k, 0));
        }
        // ln moves the intercept by the slope times ln c (and so its t); the powers leave it.
        if (codigo == 3) {
            PERTO(a.m_vCoeficientes(p), b.m_vCoeficientes(p) - b.m_vCoeficientes(j) * std::log(c));
        } else {
            PERTO(a.m_vCoeficientes(p), b.m_vCoeficientes(p));
            PERTO(a.m_vT(p), b.m_vT(p));
        }
    }
}

struct Caso
{
    int n, modo, modelos;
    std::vector<int> colunas;  // of the sample, the price last
    std::vector<int> escaladas;  // positions among them that are rescaled
    std::vector<int> expoentes;
};

TEST(PesquisaEscala, TheSameModelsAreFoundInAnyUnitOfAColumn)
{
    std::vector<int> todos;
    for (int k = -8; k <= 12; ++k) todos.push_back(k);
    const Caso casos[] = {
        {30, 1, 40, {Area, Idade, Este2, Norte, Preco}, {2}, todos},
        {30, 1, 40, {Area, Idade, Este2, Norte, Preco}, {0, 1, 3}, {-8, 12}},
        {300, 1, 40, {Area, Este, Este2, Norte, Preco}, {0, 1, 2, 3}, {-8, -3, 4, 12}},
        // A long list: the kept models are completed from one factor of the whole table.
        {300, 1, 600, {Area, Este, Este2, Norte, Preco}, {2}, {-8, 12}},
        {30000, 2, 40, {Area, Quartos, Idade, Este, Este2, Norte, Preco}, {4}, {-8, 12}},
    };
    for (const Caso& caso : casos) {
        const Eigen::MatrixXd tudo = Amostra(caso.n);
        Eigen::MatrixXd m(caso.n, Eigen::Index(caso.colunas.size()));
        for (std::size_t j = 0; j < caso.colunas.size(); ++j) m.col(Eigen::Index(j)) = tudo.col(caso.colunas[j]);
        SCOPED_TRACE(testing::Message() << "n " << caso.n << ", walk " << caso.modo);
        const CResultadoPesquisa base = Pesquisar(m, caso.modo, caso.modelos);
        ASSERT_EQ(base.status, StatusPesquisa::Concluida);
        ASSERT_EQ(base.lista.size(), std::size_t(caso.modelos));
        // The best three, and every hundredth after them.
        for (std::size_t i = 0; i < base.lista.size(); i += i < 3 ? 1 : 100) CompararComReferencia(*base.lista[i], m);
        for (int j : caso.escaladas) {
            for (int k : caso.expoentes) {
                if (k == 0) continue;
                SCOPED_TRACE(testing::Message() << "column " << j << " times 10^" << k);
                const double c = std::pow(10.0, k);
                Eigen::MatrixXd mc = m;
                mc.col(j) *= c;
                const CResultadoPesquisa res = Pesquisar(mc, caso.modo, caso.modelos);
                ASSERT_EQ(res.status, StatusPesquisa::Concluida);
                EXPECT_EQ(res.singulares, base.singulares);
                CompararListas(res.lista, base.lista, j, c);
                CompararComReferencia(*res.lista[0], mc);
                if (testing::Test::HasFailure()) return;
            }
        }
    }
}

}  // namespace
