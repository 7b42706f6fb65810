/*
 * Checks how searched models are ranked and how a list of them survives the trip into the result
 * matrices and back. Hand-made records are first sorted with PrecedeModelo; then a list of two
 * goes through GravarModelosPesquisados and returns one column at a time through
 * PreencherModeloPesquisado. The round trip is compared without tolerance, so a value that is
 * rounded or recomputed on the way fails.
 */
#include "libs/regression/ModeloPesquisado.h"
#include "model/Modelo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

// Sets just the key and the ordinal, which are all the ordering test needs; the round-trip test
// fills in the other fields itself.
std::unique_ptr<CModeloPesquisado> Registro(double chave, std::uint64_t ordem)
{
    auto r = std::make_unique<CModeloPesquisado>();
    r->m_dChave = chave;
    r->m_nOrdem = ordem;
    return r;
}

TEST(ModeloPesquisado, NonFiniteKeysSortLastAndTiesKeepTheirOrder)
{
    const double nan = std::nan(""), inf = std::numeric_limits<double>::infinity();
    ListaModelos l;
    l.push_back(Registro(nan, 0));
    l.push_back(Registro(0.5, 1));
    l.push_back(Registro(inf, 2));
    l.push_back(Registro(0.9, 3));
    l.push_back(Registro(-inf, 4));
    l.push_back(Registro(0.5, 5));
    // std::sort is not stable, so equal keys keep their order only because the comparison falls
    // back on m_nOrdem.
    std::sort(l.begin(), l.end(), [](const auto& a, const auto& b) { return PrecedeModelo(*a, *b); });
    // Finite keys descend: 0.9, then both 0.5 by ordinal, 1 before 5. NaN and the two infinities
    // tie with each other and follow by ordinal: 0, 2, 4.
    const std::uint64_t ordem[] = {3, 1, 5, 0, 2, 4};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(l[i]->m_nOrdem, ordem[i]) << i;
    EXPECT_FALSE(CompararModelosPesquisados(*Registro(nan, 0), *Registro(-1e300, 0)));
    EXPECT_TRUE(CompararModelosPesquisados(*Registro(-1e300, 0), *Registro(inf, 0)));
}

TEST(ModeloPesquisado, WriteThenFillRoundTripsEveryField)
{
    const int h = 3;
    ListaModelos l;
    // Many fields vary with i, so a mix-up of the two columns shows.
    for (int i = 0; i < 2; ++i) {
        auto r = Registro(0.9 - i * 0.1, i);
        r->m_vCodigos = Eigen::Vector3i(1 + i, 2, 3);
        r->m_vFaixas = Eigen::Vector3d(60, 90, 95 + i);
        r->m_nOutliers = i + 1;
        r->m_vT = Eigen::Vector3d(1, 2, 3) * (i + 1);
        r->m_vCoeficientes = Eigen::Vector3d(4, 5, 6) * (i + 1);
        r->m_vSignificancia = Eigen::Vector3d(7, 8, 9);
        r->m_vDW = Eigen::Vector3d(-1, -1, 1.8);
        r->m_vExpoentes = Eigen::Vector3d(1, 0.5, 1);
        r->m_vSegundoBloco = Eigen::Vector2d(0, 0);
        // One entry per independent variable, h - 1 = 2, where the coefficients have h = 3.
        r->m_vVariacao = Eigen::Vector2d(0.1, -0.2 * i);
        r->m_dSQResid = 10 + i;
        r->m_dSQTotal = 100;
        r->m_dS1 = 11;
        r->m_dS9 = 19;
        r->m_dFCalc = 30 + i;
        r->m_dCorrelReg = 0.95;
        r->m_dCorrelEst = r->m_dChave;
        r->m_dDPReg = 2;
        r->m_dDPEst = 3;
        r->m_dSignifModelo = 0.999;
        l.push_back(std::move(r));
    }
    CModelo m;
    // Sized for 7 models while the list holds 2: Ne must follow the list.
    m.Inicializar(4, 3, 10, 1, 7);
    m.Resultados.NvConsid = h;
    GravarModelosPesquisados(m.Resultados, l);
    const CModeloResultados& res = m.Resultados;
    EXPECT_EQ(res.Ne, 2);
    EXPECT_EQ(res.NeSelec, 0);
    EXPECT_EQ(res.VarDep, -1);
    EXPECT_EQ(res.Metodo, -1);
    EXPECT_EQ(res.b.rows(), 3);
    EXPECT_EQ(res.crescEst(2, 1), 0.0);  // the row after the independents stays 0

    ListaModelos copia;
    // One record serves both columns, so the second fill must overwrite what the first left.
    copia.push_back(std::make_unique<CModeloPesquisado>());
    for (int i = 0; i < 2; ++i) {
        PreencherModeloPesquisado(copia, 0, res, i);
        const CModeloPesquisado& a = *copia[0];
        const CModeloPesquisado& b = *l[i];
        EXPECT_EQ(a.m_vCodigos, b.m_vCodigos);
        EXPECT_EQ(a.m_vFaixas, b.m_vFaixas);
        EXPECT_EQ(a.m_nOutliers, b.m_nOutliers);
        EXPECT_EQ(a.m_vT, b.m_vT);
        EXPECT_EQ(a.m_vCoeficientes, b.m_vCoeficientes);
        EXPECT_EQ(a.m_vSignificancia, b.m_vSignificancia);
        EXPECT_EQ(a.m_vDW, b.m_vDW);
        EXPECT_EQ(a.m_vExpoentes, b.m_vExpoentes);
        EXPECT_EQ(a.m_vVariacao, b.m_vVariacao);
        EXPECT_EQ(a.m_dSQResid, b.m_dSQResid);
        EXPECT_EQ(a.m_dS1, 11.0);
        EXPECT_EQ(a.m_dS9, 19.0);
        EXPECT_EQ(a.m_dFCalc, b.m_dFCalc);
        EXPECT_EQ(a.m_dCorrelEst, b.m_dCorrelEst);
        EXPECT_EQ(a.m_dDPEst, b.m_dDPEst);
        EXPECT_EQ(a.m_dSignifModelo, b.m_dSignifModelo);
    }
    // The list holds one record, so position 1 is past its end and throws, unlike a column past
    // Ne.
    EXPECT_THROW(PreencherModeloPesquisado(copia, 1, res, 0), std::out_of_range);
    // A column beyond Ne leaves the record as it was.
    copia[0]->m_dFCalc = -5;
    // With Ne = 2 the columns are 0 and 1, so 2 is the first one beyond.
    PreencherModeloPesquisado(copia, 0, res, 2);
    EXPECT_EQ(copia[0]->m_dFCalc, -5);
    // An empty list writes nothing.
    GravarModelosPesquisados(m.Resultados, ListaModelos());
    EXPECT_EQ(m.Resultados.Ne, 2);
}

}  // namespace
