// The linearisation dialog and the found-models dialog over an exact fit found by the real search:
// a Durbin-Watson d that was never computed for the model shown, or that has no value, is blank.
#include "AnalysisFixture.h"

#include "model/analysis/ResultadosLinear.h"
#include "model/analysis/TextosAjuste.h"
#include "model/fit/DurbinWatson.h"

#include <dlfcn.h>

namespace {

extern "C" {
typedef int (*ProgressoFn)(void*, double, double, double, double, int*);
typedef bool (*CalculaFn)(CModelo*, CDadosModelo*, void*, ProgressoFn);
}

class AjusteExatoDlg : public ::testing::Test {
protected:
    void SetUp() override
    {
        analysis::RegistrarTextosAjuste();
        modeltest::montarModelo(m, d);
        // Price an exact linear function of area and rooms.
        for (auto& l : d.Linhas)
            if (l) l->Valores(2) = 1200.0 * l->Valores(0) + 15000.0 * l->Valores(1) + 30000.0;
        const std::string caminho = std::string(QUORAL_BIN_DIR) + "/libcorvalt.so";
        h = dlopen(caminho.c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(h, nullptr) << dlerror();
        const auto calcula = reinterpret_cast<CalculaFn>(dlsym(h, "Calcula"));
        ASSERT_NE(calcula, nullptr);
        ASSERT_TRUE(calcula(&m, &d, nullptr, nullptr));
        d.Modelo = &m;
        ASSERT_TRUE(d.CalcularEstatisticasVariaveis());
        const Eigen::MatrixXi& t = m.Resultados.Transformacoes;
        for (int i = 0; i < m.Resultados.Ne && exato < 0; ++i)
            if (t(0, i) == 1 && t(1, i) == 1 && t(2, i) == 1) exato = i;
        ASSERT_GE(exato, 0);
    }
    void TearDown() override
    {
        if (h) dlclose(h);
    }

    CModelo m;
    CDadosModelo d;
    void* h = nullptr;
    int exato = -1;
    fw::MessageBoxResponder caixas;
};

TEST_F(AjusteExatoDlg, DurbinWatsonBlankUntilComputedAndWithoutValue)
{
    CModeloResultados& r = m.Resultados;
    r.NeSelec = exato;
    {
        // Right after the search no d was computed for any model.
        CResultadosLinear dlg(m, d);
        dlg.Create();
        EXPECT_EQ(dlg.Valor(QStringLiteral("Resultados"), QStringLiteral("d Calculado")), QString());
        EXPECT_EQ(dlg.Valor(QStringLiteral("Resultados"), QStringLiteral("Durbin Watson")), QString());
    }
    // Ordered by the fitted values: an exact fit's residuals are all 0 and d has no value.
    CalcularDurbinWatson(&m, &d, r.NvConsid - 1);
    {
        CResultadosLinear dlg(m, d);
        dlg.Create();
        EXPECT_EQ(dlg.Valor(QStringLiteral("Resultados"), QStringLiteral("d Calculado")), QString());
        EXPECT_EQ(dlg.Valor(QStringLiteral("Resultados"), QStringLiteral("Durbin Watson")), QString());
    }
}

TEST_F(AjusteExatoDlg, DurbinWatsonByAnIndependentHasNoValueEither)
{
    // Ordered by area: the exact fit's d by area is 0/0 too, and no d carried from before shows.
    CModeloResultados& r = m.Resultados;
    r.NeSelec = exato;
    CalcularDurbinWatson(&m, &d, 0);
    CResultadosLinear dlg(m, d);
    dlg.Create();
    EXPECT_EQ(dlg.Valor(QStringLiteral("Resultados"), QStringLiteral("d Calculado")), QString());
    EXPECT_EQ(dlg.Valor(QStringLiteral("Resultados"), QStringLiteral("Durbin Watson")), QString());
}

}  // namespace
