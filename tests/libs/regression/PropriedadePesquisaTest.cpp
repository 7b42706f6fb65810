// The search lists a model exactly as the one fit of that model gives it, and keeps or refuses
// the designs the fit keeps or refuses, over the designs of DesenhosDificeis.h: whether the walk
// ranked a design by its normal equations or handed it to the QR factor (ill-conditioned ones),
// the list shows the fit's figures, to the bit.
#include "support/DesenhosDificeis.h"

#include "libs/regression/PesquisaRL.h"
#include "model/Transformacoes.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace desenhos;

CDadosPesquisa Dados(const Desenho& des)
{
    const int h = int(des.X.cols()) + 1;
    CDadosPesquisa d;
    d.dados.resize(des.X.rows(), h);
    d.dados << des.X, des.y;
    d.fixos.setOnes(h);  // every code fixed at x: the walk fits this one model
    d.media = d.dados.colwise().mean().transpose();
    d.minimo = d.dados.colwise().minCoeff().transpose();
    d.maximo = d.dados.colwise().maxCoeff().transpose();
    d.dw = Eigen::VectorXd::Constant(h, -1);
    d.expoentes = Eigen::VectorXd::Ones(h);
    return d;
}

// Equal to the bit, or both without value.
bool Igual(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b)); }

}  // namespace

TEST(PropriedadePesquisa, TheListShowsTheFitOfEachModelAndRefusesWhatTheFitRefuses)
{
    for (const Desenho& des : Tabela()) {
        SCOPED_TRACE(des.nome);
        const int n = int(des.X.rows()), p = int(des.X.cols());
        if (n <= p + 1)
            continue;  // the search refuses too few rows before it starts
        for (const bool estimativa : {true, false}) {
            CConfigPesquisa cfg;
            cfg.estimativa = estimativa;
            cfg.nModelos = 5;
            const CResultadoPesquisa res = PesquisarModelos(Dados(des), cfg, {});
            const CEstatisticasRL est = AjustarMQO(des.X, des.y, des.y, [](double v) { return InverterElemento(v, 1, 1.0); });
            if (est.Singular) {
                EXPECT_EQ(res.status, StatusPesquisa::SemModelo);
                EXPECT_TRUE(res.lista.empty());
                continue;
            }
            ASSERT_EQ(res.status, StatusPesquisa::Concluida);
            ASSERT_EQ(res.lista.size(), 1u);
            const CModeloPesquisado& rec = *res.lista.front();
            for (int j = 0; j <= p; ++j) {
                EXPECT_PRED2(Igual, rec.m_vCoeficientes(j), est.Coef(j)) << j;
                EXPECT_PRED2(Igual, rec.m_vT(j), est.t(j)) << j;
                EXPECT_EQ(std::isnan(rec.m_vSignificancia(j)), std::isnan(est.t(j))) << j;
            }
            for (const auto& [lista, fit] : {std::pair{rec.m_dSQResid, est.SQResid}, {rec.m_dSQTotal, est.SQTotal},
                                             {rec.m_dFCalc, est.FCalc}, {rec.m_dCorrelReg, est.CorrelReg},
                                             {rec.m_dCorrelEst, est.CorrelEst}, {rec.m_dDPReg, est.DPReg},
                                             {rec.m_dDPEst, est.DPEst}, {rec.m_dSignifModelo, est.SignifModelo}})
                EXPECT_PRED2(Igual, lista, fit);
            for (int k = 0; k < 3; ++k) EXPECT_PRED2(Igual, rec.m_vFaixas(k, 0), est.Faixas[k]);
            EXPECT_EQ(rec.m_nOutliers, est.NOutliers);
        }
    }
}
