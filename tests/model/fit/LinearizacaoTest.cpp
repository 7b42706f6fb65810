#include "model/fit/Linearizacao.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// A determination that rises toward `pico` and falls beyond it.
std::function<double(double)> Pico(double pico, std::vector<double>& tentados)
{
    return [pico, &tentados](double p) {
        tentados.push_back(p);
        return 1.0 - (p - pico) * (p - pico);
    };
}

TEST(BuscarExpoente, WalksStepsSkipsZeroReversesOnceAndStepsBack)
{
    struct Caso
    {
        int codigo;
        double pico;
        double fim;
        std::vector<double> primeiros;
    };
    const Caso casos[] = {
        // x^2 rising all the way: 2.1 ... 3.0 and ends at p0 + N s.
        {4, 10.0, 3.0, {2.1, 2.2, 2.3}},
        // 1/x climbs down to its peak, then one step back.
        {2, -1.35, -1.3, {-1.1, -1.2, -1.3, -1.4}},
        // ln x: 0.1, then 0 is skipped for -0.1.
        {3, -0.5, -0.5, {0.1, -0.1, -0.2}},
        // The first step lowers: reverse once from p0 (x, upward first).
        {1, 0.75, 0.7, {1.1, 0.9, 0.8, 0.7, 0.6}},
        // Both directions lower: back at p0.
        {1, 1.0, 1.0, {1.1, 0.9}},
        // Also from 0.2, where 0.2 + 0.1 - 0.1 is not 0.2 in binary.
        {3, 0.2, 0.2, {0.1, 0.3}},
        {7, -0.5, -0.5, {-0.6, -0.4}},
    };
    for (const Caso& c : casos) {
        std::vector<double> tentados;
        const CInicioLinearizacao ini = InicioLinearizacao(c.codigo, 0);
        const double r2Ref = 1.0 - (ini.p0 - c.pico) * (ini.p0 - c.pico);
        const CResultadoBusca r = BuscarExpoente(ini, 1.0, 0.1, r2Ref, Pico(c.pico, tentados));
        EXPECT_NEAR(r.p, c.fim, 1e-9) << c.codigo;
        // Back at the start means exactly the start, so that the model is left as it was.
        if (c.fim == ini.p0) {
            EXPECT_EQ(r.p, ini.p0) << c.codigo;
        }
        ASSERT_GE(tentados.size(), c.primeiros.size()) << c.codigo;
        for (std::size_t k = 0; k < c.primeiros.size(); ++k)
            EXPECT_NEAR(tentados[k], c.primeiros[k], 1e-9) << c.codigo << " trial " << k;
        EXPECT_LE(tentados.size(), 11u);
    }
}

TEST(BuscarExpoente, NoStepsLeaveTheExponentAndNaNIsNoDecrease)
{
    std::vector<double> tentados;
    const CInicioLinearizacao ini = InicioLinearizacao(4, 0);
    EXPECT_EQ(BuscarExpoente(ini, 0.05, 0.1, 0.5, Pico(2, tentados)).p, 2.0);
    EXPECT_EQ(BuscarExpoente(ini, -1, 0.1, 0.5, Pico(2, tentados)).p, 2.0);
    EXPECT_TRUE(tentados.empty());
    // Step 0 is taken as 1; NaN determinations never stop the search.
    int n = 0;
    const CResultadoBusca r = BuscarExpoente(ini, 3, 0, 0.5, [&](double) {
        ++n;
        return std::nan("");
    });
    EXPECT_EQ(n, 3);
    EXPECT_NEAR(r.p, 5.0, 1e-12);
}

// The trials of y = 4 + 2 (x / unidade)^potencia + w, w a second regressor, exactly, with the first
// regressor x = unidade (1 + passo r) ticked.
CEnsaioLinearizacao EnsaioPotencia(double unidade, double passo, double potencia)
{
    const int n = 15;
    CEnsaioLinearizacao e;
    e.X.resize(n, 2);
    e.y.resize(n);
    e.g.resize(n);
    for (int r = 0; r < n; ++r) {
        const double x = unidade * (1.0 + r * passo), w = std::sin(r * 1.3);
        e.g(r) = e.X(r, 0) = x;
        e.X(r, 1) = w;
        e.y(r) = 4 + 2 * std::pow(x / unidade, potencia) + w;
    }
    e.yBruto = e.y;
    e.posicao = 0;
    e.estimativa = true;
    e.inversa = [](double v, double) { return v; };
    return e;
}

TEST(CEnsaioLinearizacao, FindsThePowerOfAnIndependent)
{
    CEnsaioLinearizacao e = EnsaioPotencia(1.0, 0.7, 1.5);
    const CInicioLinearizacao ini = InicioLinearizacao(1, 0);
    const double r2Ref = e.Determinacao(ini.p0);
    const CResultadoBusca r =
        BuscarExpoente(ini, 1.0, 0.1, r2Ref, [&](double p) { return e.Determinacao(p); });
    EXPECT_NEAR(r.p, 1.5, 1e-9);
    const CEstatisticasRL fit = e.Ajustar(r.p);
    EXPECT_NEAR(fit.Coef(0), 2.0, 1e-9);
    EXPECT_NEAR(fit.CorrelReg, 1.0, 1e-12);
}

// A power that takes the ticked column out of the range of the fit (x near 2e27: x^p's squares pass
// the range above p = 5) is a refused trial: the search stops inside the range instead of
// walking on to the power the data follow (8), and its model has every figure.
TEST(CEnsaioLinearizacao, APowerOutOfTheRangeOfTheFitEndsTheSearch)
{
    CEnsaioLinearizacao e = EnsaioPotencia(2e27, 0.07, 8.0);
    const CInicioLinearizacao ini = InicioLinearizacao(1, 0);
    EXPECT_EQ(e.Ajustar(5.2).Indefinida, Indefinicao::GrandeDemais);
    const CResultadoBusca r = BuscarExpoente(ini, 10.0, 0.1, e.Determinacao(ini.p0), [&](double p) { return e.Determinacao(p); });
    EXPECT_NEAR(r.p, 5.0, 1e-9);
    const CEstatisticasRL fit = e.Ajustar(r.p);
    EXPECT_EQ(fit.Indefinida, Indefinicao::Nenhuma);
    EXPECT_TRUE(fit.t.allFinite() && fit.t.cwiseAbs().minCoeff() > 0);
}

}  // namespace
