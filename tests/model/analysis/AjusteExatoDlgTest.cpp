// The linearisation dialog and the found-models dialog over an exact fit found by the real search:
// a Durbin-Watson d that was never computed for the model shown, or that has no value, is blank.
#include "AnalysisFixture.h"

#include "model/analysis/ResultadosLinear.h"
#include "model/analysis/TextosAjuste.h"
#include "model/fit/DurbinWatson.h"

namespace {

class AjusteExatoDlg : public ::testing::Test {
protected:
    void SetUp() override
    {
        analysis::RegistrarTextosAjuste();
        modeltest::montarModelo(m, d);
        // Price an exact linear function of area and rooms.
        for (auto& l : d.Linhas)
            if (l) l->Valores(2) = 1200.0 * l->Valores(0) + 15000.0 * l->Valores(1) + 30000.0;
        ASSERT_NE(busca.calcula, nullptr) << dlerror();
        ASSERT_TRUE(busca.calcula(&m, &d, nullptr, nullptr));
        d.Modelo = &m;
        ASSERT_TRUE(d.CalcularEstatisticasVariaveis());
        const Eigen::MatrixXi& t = m.Resultados.Transformacoes;
        for (int i = 0; i < m.Resultados.Ne && exato < 0; ++i)
            if (t(0, i) == 1 && t(1, i) == 1 && t(2, i) == 1) exato = i;
        ASSERT_GE(exato, 0);
    }
    analysistest::BibliotecaBusca busca;
    CModelo m;
    CDadosModelo d;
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
