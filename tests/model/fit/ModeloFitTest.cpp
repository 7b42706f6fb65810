// The statistics that work on a calculated model: Durbin-Watson, correlations and
// the linearisation of a variable.
#include "model/DadosModelo.h"
#include "model/Modelo.h"
#include "model/Transformacoes.h"
#include "model/fit/CalculoCorrelacoes.h"
#include "model/fit/DurbinWatson.h"
#include "model/fit/Linearizacao.h"
#include "model/fit/ModeloLinear.h"

#include <gtest/gtest.h>

#include "../VendasDoze.h"

namespace {

// Twelve sales (area, rooms, price) with one fitted model at the given codes.
// Reference numbers: statsmodels 0.13.5 / scipy 1.10.1 on the same data (/usr/bin/python3).
struct ModeloVendas
{
    CModelo m;
    CDadosModelo d;
    explicit ModeloVendas(Eigen::Vector3i codigos)
    {
        m.Inicializar(3, 3, 12, 0, 1);
        m.Variaveis.Tipo.setOnes();
        m.Resultados.VarDep = 2;
        d.Inicializar(&m, true, false);
        for (int r = 0; r < 12; ++r) d.Linhas[r]->Valores << modeltest::kArea[r], modeltest::kQuartos[r], modeltest::kPreco[r];
        CModeloResultados& res = m.Resultados;
        res.Calculado = 1;
        res.Transformacoes.col(0) = codigos;
        res.grau.setOnes();
        // The model's own fit, as the search stores it.
        d.CalcularEstatisticasVariaveis();
        Eigen::MatrixXd x(12, 2);
        Eigen::VectorXd yt(12);
        for (int r = 0; r < 12; ++r) {
            x(r, 0) = TransformarValor(modeltest::kArea[r], codigos(0), 1);
            x(r, 1) = TransformarValor(modeltest::kQuartos[r], codigos(1), 1);
            yt(r) = TransformarValor(modeltest::kPreco[r], codigos(2), 1);
        }
        const CEstatisticasRL e =
            AjustarMQO(x, yt, d.Dados.col(2), [&](double v) { return InverterElemento(v, codigos(2), 1); });
        res.b.col(0) = e.Coef;
        res.CorrelacaoReg(0, 0) = e.CorrelReg;
        res.CorrelacaoEst(0, 0) = e.CorrelEst;
        res.DesvioPadraoReg(0, 0) = e.DPReg;
        res.DW.setConstant(-1);
    }
};

TEST(CalcularDurbinWatson, OrdersByFittedValuesOrByAVariable)
{
    ModeloVendas mv(Eigen::Vector3i(1, 1, 1));
    CalcularDurbinWatson(&mv.m, &mv.d, 2);
    EXPECT_NEAR(mv.m.Resultados.DW(2, 0), 2.034181559182103, 1e-12);
    CalcularDurbinWatson(&mv.m, &mv.d, 0);
    EXPECT_NEAR(mv.m.Resultados.DW(0, 0), 2.0652918286274464, 1e-12);
    // The dependent's ordering keeps its value; the other rows stay "not computed".
    EXPECT_NEAR(mv.m.Resultados.DW(2, 0), 2.034181559182103, 1e-12);
    EXPECT_EQ(mv.m.Resultados.DW(1, 0), -1);
    EXPECT_EQ(mv.m.Resultados.Metodo, 0);
    EXPECT_TRUE(mv.m.Resultados.SeleMod);
    CalcularDurbinWatson(nullptr, &mv.d, 0);
    CalcularDurbinWatson(&mv.m, &mv.d, 7);
    EXPECT_EQ(mv.m.Resultados.Metodo, 0);
}

TEST(CCalculoCorrelacoes, WorksOnTheVariablesAsTheModelTransformsThem)
{
    ModeloVendas mv(Eigen::Vector3i(3, 1, 3));
    Eigen::MatrixXd simples, parciais;
    CCalculoCorrelacoes calc(&mv.m, &mv.d, simples, parciais);
    ASSERT_TRUE(calc.Valido());
    // numpy.corrcoef of ln area, rooms, ln price; partials by the three-variable formula, with their
    // sign (area and rooms are negatively related once the price is given).
    EXPECT_NEAR(simples(0, 1), 0.9406742058313845, 1e-12);
    EXPECT_NEAR(simples(2, 0), 0.9956478559989527, 1e-12);
    EXPECT_NEAR(simples(1, 2), 0.9591056904906945, 1e-12);
    EXPECT_NEAR(parciais(0, 1), 0.5404853141909934, 1e-9);
    EXPECT_NEAR(parciais(2, 0), 0.9729332862248289, 1e-9);
}

TEST(LinearizarVariavel, FindsTheExponentAndRefitsTheModel)
{
    ModeloVendas mv(Eigen::Vector3i(1, 1, 1));
    CalcularDurbinWatson(&mv.m, &mv.d, 0);  // the refit recomputes this ordering, and only it
    std::vector<int> posicoes;
    const CResultadoLinearizacao r =
        LinearizarVariavel(mv.m, mv.d, 0, 1.0, 0.1, [&](int pos, int n) {
            posicoes.push_back(pos);
            EXPECT_EQ(n, 10);
        });
    // Area^1.1 lowers the determination, so the search turns: 0.9 raises it, 0.8 not.
    ASSERT_TRUE(r.alterado);
    EXPECT_NEAR(r.p, 0.9, 1e-12);
    EXPECT_EQ(posicoes, (std::vector<int>{1, 1, 2}));
    const CModeloResultados& res = mv.m.Resultados;
    EXPECT_EQ(res.Transformacoes(0, 0), 0);
    EXPECT_NEAR(res.grau(0, 0), 0.9, 1e-12);
    EXPECT_NEAR(res.b(0, 0), 0.5609127674989417, 1e-10);
    EXPECT_NEAR(res.b(1, 0), 20.15224807463749, 1e-9);
    EXPECT_NEAR(res.b(2, 0), -80.91930557582359, 1e-8);
    EXPECT_NEAR(res.t(0, 0), 24.81165502722137, 1e-8);
    EXPECT_NEAR(res.t(2, 0), -13.527094176297185, 1e-9);
    EXPECT_NEAR(res.stdt(1, 0), 99.87019495988625, 1e-7);
    EXPECT_NEAR(res.stdt(0, 0), 99.99, 1e-9);
    EXPECT_NEAR(res.CorrelacaoReg(0, 0), 0.9993926395515227, 1e-12);
    EXPECT_NEAR(res.CorrelacaoEst(0, 0), 0.9993926395515227, 1e-12);
    EXPECT_NEAR(res.FCalculado(0, 0), 3701.1800351567945, 1e-6);
    EXPECT_NEAR(res.SignificanciaModelo(0, 0), 0.9999999999999242, 1e-13);
    EXPECT_NEAR(res.DesvioPadraoReg(0, 0), 5.563773500156162, 1e-10);
    EXPECT_EQ(res.Normalidade(0, 0), 83);
    EXPECT_EQ(res.Normalidade(1, 0), 91);
    EXPECT_EQ(res.Normalidade(2, 0), 100);
    EXPECT_NEAR(mv.d.Linhas[0]->ValoresPorModelo(0), -0.789391271155182, 1e-9);
    EXPECT_NEAR(res.DW(0, 0), 2.2539224159538422, 1e-10);
    EXPECT_EQ(res.DW(2, 0), -1);

    // Again from the stored exponent: 0.8 lowers it, 1.0 too, so nothing changes.
    const double b0 = res.b(2, 0);
    const CResultadoLinearizacao r2 = LinearizarVariavel(mv.m, mv.d, 0, 1.0, 0.1);
    EXPECT_FALSE(r2.alterado);
    EXPECT_EQ(res.Transformacoes(0, 0), 0);
    EXPECT_EQ(res.b(2, 0), b0);
}

TEST(LinearizarVariavel, NoVariableOrNoStepLeavesTheModel)
{
    ModeloVendas mv(Eigen::Vector3i(1, 4, 1));
    EXPECT_TRUE(LinearizarVariavel(mv.m, mv.d, -1, 1, 0.1).semVariavel);
    const CResultadoLinearizacao r = LinearizarVariavel(mv.m, mv.d, 1, 0.05, 0.1);
    EXPECT_FALSE(r.alterado);
    EXPECT_EQ(mv.m.Resultados.Transformacoes(1, 0), 4);  // the code is put back
}

}  // namespace
