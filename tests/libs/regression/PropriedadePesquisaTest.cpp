// The search lists a model exactly as the one fit of that model gives it, and keeps or refuses
// the designs the fit keeps or refuses, over the designs of DesenhosDificeis.h: whether the walk
// ranked a design by its normal equations or handed it to the QR factor (ill-conditioned ones),
// the list shows the fit's figures, to the bit.
#include "support/DesenhosDificeis.h"

#include "libs/regression/PesquisaRL.h"
#include "model/Transformacoes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <vector>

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

// Every figure of a kept model equals that model's one fit, to the bit.
void EsperarAjuste(const CModeloPesquisado& rec, const CEstatisticasRL& est, int n, int p)
{
    for (int j = 0; j <= p; ++j) {
        EXPECT_PRED2(Igual, rec.m_vCoeficientes(j), est.Coef(j)) << j;
        EXPECT_PRED2(Igual, rec.m_vT(j), est.t(j)) << j;
        EXPECT_PRED2(Igual, rec.m_vSignificancia(j), SignificanciaT(n - p - 1, est.t(j))) << j;
    }
    for (const auto& [lista, fit] : {std::pair{rec.m_dSQResid, est.SQResid}, {rec.m_dSQTotal, est.SQTotal},
                                     {rec.m_dFCalc, est.FCalc}, {rec.m_dCorrelReg, est.CorrelReg},
                                     {rec.m_dCorrelEst, est.CorrelEst}, {rec.m_dDPReg, est.DPReg},
                                     {rec.m_dDPEst, est.DPEst}, {rec.m_dSignifModelo, est.SignifModelo}})
        EXPECT_PRED2(Igual, lista, fit);
    for (int k = 0; k < 3; ++k) EXPECT_PRED2(Igual, rec.m_vFaixas(k, 0), est.Faixas[k]);
    EXPECT_EQ(rec.m_nOutliers, est.NOutliers);
}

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
            if (est.Indefinida == Indefinicao::GrandeDemais || est.Indefinida == Indefinicao::PequenoDemais) {
                // A column out of the range of the fit: refused before the walk, with the reason.
                EXPECT_EQ(res.status, StatusPesquisa::EntradaInvalida);
                EXPECT_NE(res.mensagem.find(est.Indefinida == Indefinicao::GrandeDemais ? "grandes demais" : "pequenos demais"),
                          std::string::npos) << res.mensagem;
                continue;
            }
            if (est.Singular) {
                EXPECT_EQ(res.status, StatusPesquisa::SemModelo);
                EXPECT_TRUE(res.lista.empty());
                continue;
            }
            ASSERT_EQ(res.status, StatusPesquisa::Concluida);
            ASSERT_EQ(res.lista.size(), 1u);
            EsperarAjuste(*res.lista.front(), est, n, p);
        }
    }
}

// A kept model's figures are the one fit of that model, to the bit, whatever the list's capacity:
// over Kahan designs far from zero whose centred condition numbers at x run from about 10 to past
// 1e8, searched at x, 1/x and x² (729 models), every model kept at capacity 1, 10 or 1000 equals
// AjustarMQO of its transformed columns, and a model kept at two capacities has the same record at both.
TEST(PropriedadePesquisa, AKeptModelIsItsOneFitWhateverTheListsCapacity)
{
    std::mt19937_64 g(72);
    std::normal_distribution<double> z(0.0, 1.0);
    double maiorCondicao = 0;
    for (const double angulo : {1.2, 0.25, 0.05, 0.02, 0.012}) {
        const int n = 60, p = 5;
        const Eigen::MatrixXd X = DesenhoKahan(n, p, angulo, g);
        Eigen::VectorXd y = Eigen::VectorXd::Constant(n, 1e4);
        for (int j = 0; j < p; ++j) y += (j % 2 ? -300.0 : 500.0) * X.col(j) / X.col(j).maxCoeff();
        for (int i = 0; i < n; ++i) y(i) += 20.0 * z(g);
        const double condicao = double(svdref::Centradas(X.cast<long double>()).condicao);
        maiorCondicao = std::max(maiorCondicao, condicao);
        SCOPED_TRACE(testing::Message() << "condition " << condicao);
        CDadosPesquisa d = Dados({"", X, y, {}});
        d.fixos.setZero();
        std::map<std::vector<int>, const CModeloPesquisado*> vistos;
        std::vector<CResultadoPesquisa> resultados;
        for (const int capacidade : {1, 10, 1000}) {
            SCOPED_TRACE(testing::Message() << "capacity " << capacidade);
            CConfigPesquisa cfg;
            std::fill(std::begin(cfg.codigos), std::end(cfg.codigos), false);
            cfg.codigos[0] = cfg.codigos[1] = cfg.codigos[2] = cfg.codigos[4] = true;
            cfg.nModelos = capacidade;
            resultados.push_back(PesquisarModelos(d, cfg, {}));
            const CResultadoPesquisa& res = resultados.back();
            ASSERT_EQ(res.status, StatusPesquisa::Concluida);
            ASSERT_EQ(res.lista.size(), std::size_t(std::min(capacidade, 729) - int(capacidade == 1000 ? res.singulares : 0)));
            for (const auto& r : res.lista) {
                const CModeloPesquisado& rec = *r;
                const std::vector<int> cod(rec.m_vCodigos.data(), rec.m_vCodigos.data() + p + 1);
                Eigen::MatrixXd Xt(n, p);
                Eigen::VectorXd yt(n);
                for (int i = 0; i < n; ++i) {
                    for (int j = 0; j < p; ++j) Xt(i, j) = TransformarValor(X(i, j), cod[std::size_t(j)], 1.0);
                    yt(i) = TransformarValor(y(i), cod[std::size_t(p)], 1.0);
                }
                const int cd = cod[std::size_t(p)];
                const CEstatisticasRL est = AjustarMQO(Xt, yt, y, [cd](double v) { return InverterElemento(v, cd, 1.0); });
                ASSERT_FALSE(est.Singular);
                EsperarAjuste(rec, est, n, p);
                // The same model at another capacity: the same record, relative changes included.
                const auto [onde, novo] = vistos.emplace(cod, &rec);
                if (!novo) {
                    const CModeloPesquisado& outro = *onde->second;
                    EXPECT_EQ(std::memcmp(rec.m_vVariacao.data(), outro.m_vVariacao.data(), sizeof(double) * p), 0);
                    EXPECT_PRED2(Igual, rec.m_dChave, outro.m_dChave);
                }
            }
            if (testing::Test::HasFailure()) return;
        }
    }
    EXPECT_GT(maiorCondicao, 1e8);
}
