// The regression options: the choices it offers, the checks of "Calcular" and what reaches the
// model.
#include "AnalysisFixture.h"

#include "model/analysis/FitRLDlg.h"
#include "framework/Document.h"
#include "model/doc/GridCtrlEx.h"
#include "widgets/MarkupLabel.h"
#include "widgets/PropertyGrid.h"
#include "widgets/PropertyGridItem.h"

namespace {

using analysistest::flush;
using namespace modeltest;

class ModelFitOpcoesRL : public ::testing::Test {
protected:
    void SetUp() override
    {
        Forma f;
        f.texto = false;
        montarModelo(m, d, f);
        m.OpcoesRL.neModelos = 50;
        // Areas that do not track the prices too closely (|r| < 0.99 for every pair).
        for (int r = 0; r < 12; ++r)
            d.Linhas[size_t(r)]->Valores[0] = kArea[r] + ((r % 3) - 1) * 300.0;
        for (int v = 0; v < 3; ++v)
            m.Variaveis.Habilitada[v] = 1;
    }

    std::unique_ptr<CFitRLDlg> abrir()
    {
        auto dlg = std::make_unique<CFitRLDlg>(m, d);
        dlg->Create();
        flush();
        return dlg;
    }

    // A tick the user makes: the cell changes, then the grid reports it.
    static void marcar(CFitRLDlg& dlg, int row, int col, bool on)
    {
        dlg.Grade()->SetItemCheck(row, col, on);
        emit dlg.Grade()->itemChanged(row, col);
        flush();
    }

    CModelo m;
    CDadosModelo d;
    fw::MessageBoxResponder caixas;
};

TEST_F(ModelFitOpcoesRL, OpensWithTheModelsChoices)
{
    m.OpcoesRL.Metodo = 3;
    m.Variaveis.TransformacaoRL[0] = 9;  // out of range: "Auto"
    m.Variaveis.TransformacaoRL[1] = 3;
    m.Variaveis.Crescimento[1] = 1;
    auto dlg = abrir();
    quoraltest::screenshot(dlg.get(), QStringLiteral("FitRLDlg"));
    // A single fit is offered as the simplified walk, and the model already says so.
    EXPECT_EQ(m.OpcoesRL.Metodo, 2);
    EXPECT_EQ(dlg->Propriedades()->FindItem(QStringLiteral("Tipo"))->GetValue(), QStringLiteral("Simplificado"));
    CGridCtrlEx* g = dlg->Grade();
    ASSERT_EQ(g->GetRowCount(), 3);
    EXPECT_EQ(g->GetItemText(0, CFitRLDlg::colVariavel), QStringLiteral("Área"));
    EXPECT_EQ(g->GetItemCombo(0, CFitRLDlg::colTransformacao), 0);
    EXPECT_EQ(g->GetItemCombo(1, CFitRLDlg::colTransformacao), 3);
    EXPECT_EQ(g->GetItemCombo(1, CFitRLDlg::colRestricao), 1);
    // The dependent (price) is ticked "D" and not "I".
    EXPECT_TRUE(g->GetItemCheck(2, CFitRLDlg::colD));
    EXPECT_FALSE(g->GetItemCheck(2, CFitRLDlg::colI));
    EXPECT_TRUE(g->GetItemCheck(0, CFitRLDlg::colI));
}

TEST_F(ModelFitOpcoesRL, DependentTickMovesAndClearsTheRowsI)
{
    auto dlg = abrir();
    marcar(*dlg, 0, CFitRLDlg::colD, true);
    CGridCtrlEx* g = dlg->Grade();
    EXPECT_FALSE(g->GetItemCheck(0, CFitRLDlg::colI));
    EXPECT_FALSE(g->GetItemCheck(2, CFitRLDlg::colD));
    EXPECT_EQ(dlg->LinhaDependente(), 0);
    // "I" on the dependent's row takes its "D" away.
    marcar(*dlg, 0, CFitRLDlg::colI, true);
    EXPECT_FALSE(g->GetItemCheck(0, CFitRLDlg::colD));
    // Price back as the dependent, area as an independent: the model takes it.
    marcar(*dlg, 2, CFitRLDlg::colD, true);
    dlg->OnOK();
    EXPECT_EQ(dlg->result(), fw::IDOK);
    EXPECT_EQ(m.Resultados.VarDep, 2);
    EXPECT_EQ(m.Resultados.NvConsid, 3);
    EXPECT_EQ(m.Variaveis.Habilitada[2], 1);
}

// "D" moved to another variable: one dependent, the price back to an ordinary class; the former
// dependent takes part as a regressor only when the user ticks its "I".
TEST_F(ModelFitOpcoesRL, AnotherDependentLeavesOneVariableOfTheDependentsClass)
{
    const CModelo inicial = m;
    for (const bool regressor : {false, true}) {
        SCOPED_TRACE(regressor ? "price ticked I" : "price unticked");
        m = inicial;
        auto dlg = abrir();
        marcar(*dlg, 1, CFitRLDlg::colD, true);
        if (regressor)
            marcar(*dlg, 2, CFitRLDlg::colI, true);
        dlg->OnOK();
        ASSERT_EQ(dlg->result(), fw::IDOK);
        EXPECT_EQ(m.Resultados.VarDep, 1);
        EXPECT_EQ(m.Variaveis.Classificacao, Eigen::Vector3i(1, 7, 1));
        EXPECT_EQ(m.IsEnabled(2), regressor);
        EXPECT_EQ(m.Resultados.NvConsid, regressor ? 3 : 2);
    }
}

TEST_F(ModelFitOpcoesRL, RefusalsKeepTheDialogAndTheModel)
{
    struct Caso {
        const char* nome;
        std::function<void(CFitRLDlg&)> fazer;
        QString mensagem;
    } casos[] = {
        {"one variable",
         [](CFitRLDlg& dlg) {
             marcar(dlg, 0, CFitRLDlg::colI, false);
             marcar(dlg, 1, CFitRLDlg::colI, false);
         },
         QStringLiteral("Número de variáveis insuficiente!")},
        {"no dependent", [](CFitRLDlg& dlg) { marcar(dlg, 2, CFitRLDlg::colD, false); },
         QStringLiteral("A variável dependente não está habilitada!")},
        {"models 1", [](CFitRLDlg& dlg) { dlg.Propriedades()->FindItem(QStringLiteral("Número de modelos"))->SetValue("1"); },
         QStringLiteral("Número de modelos inadequado !")},
        {"models 10000",
         [](CFitRLDlg& dlg) { dlg.Propriedades()->FindItem(QStringLiteral("Número de modelos"))->SetValue("10000"); },
         QStringLiteral("Número de modelos inadequado !")},
    };
    for (const Caso& c : casos) {
        const CModelo antes = m;
        auto dlg = abrir();
        // A change that the refusal must not leave in the model.
        dlg->Grade()->SetItemCombo(0, CFitRLDlg::colTransformacao, 4);
        c.fazer(*dlg);
        caixas.clear();
        dlg->OnOK();
        EXPECT_TRUE(dlg->isVisible()) << c.nome;
        ASSERT_EQ(caixas.calls().size(), 1u) << c.nome;
        EXPECT_EQ(caixas.calls()[0].text, c.mensagem) << c.nome;
        EXPECT_EQ(m.Variaveis.TransformacaoRL, antes.Variaveis.TransformacaoRL) << c.nome;
        EXPECT_EQ(m.Variaveis.Habilitada, antes.Variaveis.Habilitada) << c.nome;
        EXPECT_EQ(m.OpcoesRL.neModelos, 50) << c.nome;
        if (c.mensagem.startsWith(QStringLiteral("Número de modelos"))) {
            EXPECT_EQ(dlg->Propriedades()->FindItem(QStringLiteral("Número de modelos"))->GetValue(), QStringLiteral("50"));
        }
        EXPECT_EQ(m.Resultados.VarDep, 2) << c.nome;
    }
}

TEST_F(ModelFitOpcoesRL, ModelCountLimitsAndUnchangedOptions)
{
    for (const char* n : {"2", "9999"}) {
        m.OpcoesRL.SeleMod = false;
        m.OpcoesRL.MQ_MV = false;
        m.OpcoesRL.Transformacoes[5] = true;
        m.OpcoesRL.Transformacoes[6] = false;
        auto dlg = abrir();
        dlg->Propriedades()->FindItem(QStringLiteral("Número de modelos"))->SetValue(QString::fromLatin1(n));
        dlg->OnOK();
        EXPECT_EQ(dlg->result(), fw::IDOK) << n;
        EXPECT_EQ(m.OpcoesRL.neModelos, QString::fromLatin1(n).toInt());
        // Options the user did not touch stay exactly as stored.
        EXPECT_FALSE(m.OpcoesRL.SeleMod);
        EXPECT_FALSE(m.OpcoesRL.MQ_MV);
        EXPECT_TRUE(m.OpcoesRL.Transformacoes[5]);
        EXPECT_FALSE(m.OpcoesRL.Transformacoes[6]);
    }
    EXPECT_TRUE(caixas.calls().empty());
}

TEST_F(ModelFitOpcoesRL, DataCheckNamesConstantThenCollinearVariables)
{
    struct Caso {
        const char* nome;
        std::function<double(int)> quartos;
        QString aviso;
    } casos[] = {
        {"constant", [](int) { return 3.0; }, QStringLiteral("A variável Quartos é constante!")},
        // Rooms following the price but for a small wobble.
        {"collinear", [](int r) { return kPreco[r % 12] / 100.0 + (r % 2 ? 0.05 : -0.05); },
         QStringLiteral("As variáveis Preço e Quartos são 100% colineares!")},
    };
    for (const Caso& c : casos) {
        for (int r = 0; r < 12; ++r)
            d.Linhas[size_t(r)]->Valores[1] = c.quartos(r);
        if (std::string(c.nome) == "collinear")
            for (int r = 0; r < 12; ++r)
                d.Linhas[size_t(r)]->Valores[0] = r + 1.0;  // the area no longer tracks the rooms
        const CModelo antes = m;
        auto dlg = abrir();
        dlg->Propriedades()->FindItem(QStringLiteral("Número de modelos"))->SetValue("20");
        dlg->OnOK();
        EXPECT_TRUE(dlg->isVisible()) << c.nome;
        EXPECT_TRUE(dlg->Aviso()->GetMarkupText().contains(c.aviso)) << c.nome << ": "
                                                                    << dlg->Aviso()->GetMarkupText().toStdString();
        EXPECT_EQ(m.OpcoesRL.neModelos, antes.OpcoesRL.neModelos) << c.nome;
        if (std::string(c.nome) == "collinear")
            quoraltest::screenshot(dlg.get(), QStringLiteral("FitRLDlg_colinear"));
    }
}

}  // namespace
