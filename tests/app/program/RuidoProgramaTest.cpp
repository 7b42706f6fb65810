// Figures made of rounding noise show as 0 in the program's windows and in the saved model: the
// standard deviations of an exact fit in the found-models window (untransformed and through ln)
// and the coefficient of a variable the exact fit leaves out in the model's list,
// the residual of a sale that alone decides a column, and the DEA residuals of the units on the
// frontier, each run through the commands a user gives.

#include "ProgramFixture.h"

#include "framework/ChildFrame.h"
#include "model/analysis/CalcularDEA.h"
#include "model/analysis/FitRLDlg.h"
#include "model/analysis/Resultados.h"
#include "model/views/DCookView.h"
#include "model/views/ResiduosView.h"
#include "support/Screenshot.h"
#include "widgets/MarkupLabel.h"
#include "widgets/ReportControl.h"
#include "widgets/ReportRecord.h"
#include "widgets/SheetTabs.h"

#include <cmath>

namespace {

class RuidoPrograma : public programtest::ProgramFixture {
protected:
    // "Calcular"; the found-models window it opens shows its first model, whose "Desvio Padrão"
    // (regression, then estimate) is read, and is photographed under `foto` when one is given.
    QStringList calcular(const QString& foto = {})
    {
        QStringList desvios;
        onDialog = [&](QDialog* d) {
            if (auto* fit = qobject_cast<CFitRLDlg*>(d)) {
                fit->OnOK();
                EXPECT_FALSE(fit->isVisible()) << fit->Aviso()->GetMarkupText().toStdString();
            } else if (auto* janela = qobject_cast<CResultados*>(d)) {
                janela->MostrarModelo(0);
                for (const QString& t : janela->Texto(6210).split(QLatin1Char('\n')))
                    desvios << t.trimmed();
                if (!foto.isEmpty())
                    quoraltest::screenshot(janela, foto);
            }
        };
        click(34209);
        onDialog = nullptr;
        return desvios;
    }

    // The saved model's standard deviations of its first model.
    static std::pair<double, double> salvos(CVantroDoc* doc)
    {
        CModelo m;
        CDadosModelo d(g_pXlsEngine.get());
        d.Modelo = &m;
        EXPECT_TRUE(d.LerModelo(doc->GetPathName().toStdString()));
        const CModeloResultados& r = m.Resultados;
        return {r.DesvioPadraoReg(0, 0), r.DesvioPadraoEst(0, 0)};
    }
};

} // namespace

// Prices that the area and the third variable give exactly, as they are and through ln: both
// standard deviations of the first model show 0, and 0 is what the model saved; in the model's
// list the rooms, which the exact prices leave out, have the coefficient 0 and every other
// coefficient (the intercept in the price's row) is the exact one.
TEST_F(RuidoPrograma, AnExactFitsStandardDeviationsAreZeroInTheWindowAndTheFile)
{
    const auto terceira = [](int r) { return 5.0 + (r * 7) % 11; };
    const struct {
        const char* caso;
        const char* foto;
        std::function<double(int)> preco;
        std::initializer_list<int> codigos;
        int codigoDependente;
        QStringList coeficientes;  // area, rooms, third, intercept
    } casos[] = {
        {"untransformed", "x", [&](int r) { return 20000.0 + 800.0 * modeltest::kArea[r] + 30000.0 * terceira(r); }, {1}, 1,
         {"800,000000", "0,000000", "30.000,000000", "20.000,000000"}},
        {"through ln", "ln", [&](int r) { return std::exp(10.0 + 0.002 * modeltest::kArea[r] + 0.05 * terceira(r)); }, {3}, 3,
         {"0,002000", "0,000000", "0,050000", "10,000000"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        CVantroDoc* doc = openThreeVariables(terceira, c.preco, c.codigos);
        ASSERT_NE(doc, nullptr);
        const QStringList desvios = calcular(QStringLiteral("program_ruido_modelos_") + QLatin1String(c.foto));
        ASSERT_EQ(doc->m_Modelo.Resultados.Calculado, 1);
        EXPECT_EQ(doc->m_Modelo.Resultados.Transformacoes(3, 0), c.codigoDependente);
        EXPECT_EQ(desvios, (QStringList{QStringLiteral("0"), QStringLiteral("0")}));
        const auto [reg, est] = salvos(doc);
        EXPECT_EQ(reg, 0.0);
        EXPECT_EQ(est, 0.0);
        CVantroView* lista = doc->findView<CVantroView>();
        ASSERT_NE(lista, nullptr);
        const QAbstractItemModel* m = lista->GetReportCtrl().model();
        QStringList coeficientes;
        for (int linha = 0; linha < m->rowCount(); ++linha)
            coeficientes << m->index(linha, CVantroView::ColCoef).data().toString();
        EXPECT_EQ(coeficientes, c.coeficientes);
        doc->OnCloseDocument();
        settle();
    }
}

// A column zero but in one sale: that sale alone decides it, and its residual shows 0 in the
// residual window.
TEST_F(RuidoPrograma, TheResidualOfASaleOfLeverageOneIsZero)
{
    const int unica = 4;
    CVantroDoc* doc = openThreeVariables([&](int r) { return r == unica ? 1.0 : 0.0; },
                            [](int r) { return modeltest::kPreco[r] * (r % 2 ? 0.9 : 1.1); }, {1});
    ASSERT_NE(doc, nullptr);
    calcular();
    ASSERT_EQ(doc->m_Modelo.Resultados.Calculado, 1);
    auto* v = residualPage<CDCookView>(doc, QStringLiteral("Distância de Cook"));
    ASSERT_NE(v, nullptr);
    kit::ReportRecords* linhas = v->GetReportCtrl().GetRecords();
    ASSERT_EQ(linhas->GetCount(), 12);
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        const QString residuo = linhas->GetAt(i)->GetItem(3)->GetCaption().trimmed();
        if (i == unica)
            EXPECT_EQ(residuo, QStringLiteral("0,00"));
        else
            EXPECT_NE(residuo, QStringLiteral("0,00"));
    }
    doc->OnCloseDocument();
    settle();
}

// The DEA of the twelve sales: the residual of every unit whose two scores are 1 (on the frontier)
// shows 0, and no other unit's does.
TEST_F(RuidoPrograma, TheDeaResidualOfAUnitOnTheFrontierIsZero)
{
    CVantroDoc* doc = openThreeVariables([](int r) { return 2.0 + (r * 5) % 7; },
                            [](int r) { return modeltest::kPreco[r] * (r % 2 ? 0.9 : 1.1); }, {1});
    ASSERT_NE(doc, nullptr);
    calcular();
    ASSERT_EQ(doc->m_Modelo.Resultados.Calculado, 1);
    calculateDea();
    ASSERT_EQ(doc->m_Modelo.DEA.DEACalculado, 1);
    auto* v = residualPage<CResiduosViewDEA>(doc, QStringLiteral("Resíduos DEA"));
    ASSERT_NE(v, nullptr);
    kit::ReportRecords* linhas = v->GetReportCtrl().GetRecords();
    ASSERT_EQ(linhas->GetCount(), 12);
    int naFronteira = 0;
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        const bool fronteira = doc->m_Dados.DEA1(1, i + 1) == 1.0 && doc->m_Dados.DEA2(1, i + 1) == 1.0;
        naFronteira += fronteira;
        const QString residuo = linhas->GetAt(i)->GetItem(5)->GetCaption().trimmed();
        if (fronteira)
            EXPECT_EQ(residuo, QStringLiteral("0,00"));
        else
            EXPECT_NE(residuo, QStringLiteral("0,00"));
    }
    EXPECT_GT(naFronteira, 0);
    quoraltest::screenshot(frame(), QStringLiteral("program_ruido_dea"), QSize(1366, 768));
    doc->OnCloseDocument();
    settle();
}
