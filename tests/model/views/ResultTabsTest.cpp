// The windows of tabs over the result views: which tabs a model gives, in which order, and the
// selected tab's view as the frame's active view.
#include "ViewsFixture.h"

#include "model/views/AderenciaView.h"
#include "model/views/EquacaoViewRNA.h"
#include "model/views/ResiduosView.h"
#include "model/views/ResultTabs.h"

#include "framework/ChildFrame.h"
#include "framework/Dialog.h"
#include "framework/StringTable.h"
#include "widgets/SheetTabs.h"

#include <QFile>
#include <QTemporaryDir>

using namespace viewstest;

namespace {

class ModelViewsTabs : public ModelViewsTest {
protected:
    // The network options as the training dialog leaves them, then a real training run.
    static bool treinar(CVantroDoc* doc)
    {
        CModeloRNA& rna = doc->m_Modelo.RNA;
        rna.NEUROh = 3;
        rna.funcao = 3;
        rna.metodo = 1;
        rna.k = 8;
        rna.Aleatoria = 1;
        rna.FatorConv = 0.01;
        rna.Momentum_RNA = 0.5;
        rna.m_bRNA_linear_S = 1;
        doc->m_Dados.Modelo = &doc->m_Modelo;
        return analysis::TreinarRNAModelo(doc);
    }
    template <class Tab>
    Tab* abrirJanela(CVantroDoc* doc, int comandoId, QPointer<fw::ChildFrame>& frame)
    {
        if (!comando(doc, comandoId) || !frame)
            return nullptr;
        flush();
        frame->resize(1280, 760);
        flush();
        return frame ? frame->findChild<Tab*>() : nullptr;
    }
    static QStringList textos(CModelTabView* v)
    {
        QStringList t;
        for (int i = 0; i < v->GetTabs()->GetItemCount(); ++i)
            t << v->GetTabs()->GetItemText(i);
        return t;
    }
};

} // namespace

// A model with linear results, a trained network and DEA scores: four residual tabs, DEA
// before the network; choosing a tab makes its view the frame's active one.
TEST_F(ModelViewsTabs, ResidualWindowTabsInOrder)
{
    CVantroDoc* doc = calculado();
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(treinar(doc));
    doc->m_Modelo.DEA.DEACalculado = 1;
    doc->m_Dados.DEA1.ReSize(1, 12);
    doc->m_Dados.DEA2.ReSize(1, 12);
    doc->m_Dados.DEA1 = 1.0;
    doc->m_Dados.DEA2 = 0.98;
    auto* tabs = abrirJanela<CResiduosViewTab>(doc, 34210, doc->m_pFrameResiduos);
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(textos(tabs), (QStringList{QStringLiteral("Resíduos Regressão"), QStringLiteral("Distância de Cook"),
                                         QStringLiteral("Resíduos DEA"), QStringLiteral("Resíduos RNA")}));
    quoraltest::screenshot(doc->m_pFrameResiduos, QStringLiteral("residuos-janela"));

    tabs->GetTabs()->SetCurSel(3);
    flush();
    auto* rede = qobject_cast<CResiduosViewRNA*>(doc->m_pFrameResiduos->GetActiveView());
    ASSERT_NE(rede, nullptr);
    EXPECT_EQ(rede->GetReportCtrl().GetRecords()->GetCount(), 12);
    EXPECT_EQ(rede->GetChart().Get_Title_Header(), QStringLiteral("Residuos Estimativa"));
    // The network's estimates are its own, in prices.
    EXPECT_NEAR(valor(rede->GetReportCtrl(), 0, 1), modeltest::kPreco[0], 1e-9);
    EXPECT_TRUE(std::isfinite(valor(rede->GetReportCtrl(), 0, 2)));
    quoraltest::screenshot(doc->m_pFrameResiduos, QStringLiteral("residuos-rna-janela"));

    // The DEA view: the scores beside the observed value, the estimate from them.
    tabs->GetTabs()->SetCurSel(2);
    flush();
    auto* fronteira = qobject_cast<CResiduosViewDEA*>(doc->m_pFrameResiduos->GetActiveView());
    ASSERT_NE(fronteira, nullptr);
    const kit::ReportControl& d = fronteira->GetReportCtrl();
    ASSERT_EQ(d.GetRecords()->GetCount(), 12);
    EXPECT_EQ(d.GetColumns()->GetAt(2)->GetCaption(), QStringLiteral("% C"));
    EXPECT_EQ(valor(d, 3, 3), 0.98);
    EXPECT_NEAR(valor(d, 3, 4), modeltest::kPreco[3] * (0.98 + 1.0) / 2.0, 1e-9);
    EXPECT_EQ(fronteira->GetChart().Get_Title_Header(), QStringLiteral("Resíduos DEA"));

    // Closing forgets the window; the command opens a new one.
    doc->m_pFrameResiduos->Close();
    flush();
    EXPECT_EQ(doc->m_pFrameResiduos, nullptr);
    EXPECT_NE(abrirJanela<CResiduosViewTab>(doc, 34210, doc->m_pFrameResiduos), nullptr);
}

// A window of several methods shows the page of the method asked for, and makes it when the
// method's results came after the window opened: the DEA residuals of a DEA run later.
TEST_F(ModelViewsTabs, AMethodsPageIsShownAndMadeWhenItCameLater)
{
    CVantroDoc* doc = calculado();
    ASSERT_NE(doc, nullptr);
    auto* tabs = abrirJanela<CResiduosViewTab>(doc, 34210, doc->m_pFrameResiduos);
    ASSERT_NE(tabs, nullptr);
    ASSERT_EQ(textos(tabs), (QStringList{QStringLiteral("Resíduos Regressão"), QStringLiteral("Distância de Cook")}));
    // No network: no page of it, and the window stays as it is.
    EXPECT_FALSE(tabs->MostrarMetodo(modeldoc::MetodoAjuste::Rede));
    EXPECT_EQ(tabs->GetTabs()->GetCurSel(), 0);

    doc->m_Modelo.DEA.DEACalculado = 1;
    doc->m_Dados.DEA1.ReSize(1, 12);
    doc->m_Dados.DEA2.ReSize(1, 12);
    doc->m_Dados.DEA1 = 1.0;
    doc->m_Dados.DEA2 = 0.98;
    ASSERT_TRUE(tabs->MostrarMetodo(modeldoc::MetodoAjuste::Envoltoria));
    flush();
    EXPECT_EQ(textos(tabs), (QStringList{QStringLiteral("Resíduos Regressão"), QStringLiteral("Distância de Cook"),
                                         QStringLiteral("Resíduos DEA")}));
    EXPECT_EQ(tabs->GetTabs()->GetItemText(tabs->GetTabs()->GetCurSel()), QStringLiteral("Resíduos DEA"));
    auto* fronteira = qobject_cast<CResiduosViewDEA*>(doc->m_pFrameResiduos->GetActiveView());
    ASSERT_NE(fronteira, nullptr);
    EXPECT_EQ(fronteira->GetReportCtrl().GetRecords()->GetCount(), 12);
    // Asked again, the page is only shown; the regression's page likewise.
    ASSERT_TRUE(tabs->MostrarMetodo(modeldoc::MetodoAjuste::Linear));
    EXPECT_EQ(tabs->GetTabs()->GetCurSel(), 0);
    ASSERT_TRUE(tabs->MostrarMetodo(modeldoc::MetodoAjuste::Envoltoria));
    EXPECT_EQ(tabs->GetTabs()->GetItemCount(), 3);
    EXPECT_EQ(tabs->GetTabs()->GetCurSel(), 2);
}

// A model without linear results but with a trained network: the equation window starts with
// the network's tab; the goodness-of-fit window of a calculated model without a network has
// only the regression tab.
// Without the network library the network's windows say so, once for each command that shows
// them, and their estimates are left as errors; so with a library that lacks the routine.
TEST_F(ModelViewsTabs, NetworkWindowsWithoutTheLibrarySaySoOncePerCommand)
{
    CVantroDoc* doc = calculado();
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(treinar(doc));
    QTemporaryDir vazia;
    ASSERT_TRUE(QFile::copy(QStringLiteral(QUORAL_BIN_DIR "/libcorvalt.so"), vazia.filePath(QStringLiteral("libvtqRNA.so"))));
    QTemporaryDir semPasta;
    const struct {
        QString pasta;
        QString texto;
    } casos[] = {{semPasta.path(), fw::FormatString(6345, {QStringLiteral("libvtqRNA.so")})},
                 {vazia.path(), QStringLiteral("Não foi possível executar a rotina de cálculo !")}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.texto.toStdString());
        DefinirPastaPrograma(caso.pasta.toStdString());
        boxes.clear();
        auto* tabs = abrirJanela<CResiduosViewTab>(doc, 34210, doc->m_pFrameResiduos);
        ASSERT_NE(tabs, nullptr);
        tabs->GetTabs()->SetCurSel(tabs->GetTabs()->GetItemCount() - 1);
        flush();
        auto* rede = qobject_cast<CResiduosViewRNA*>(doc->m_pFrameResiduos->GetActiveView());
        ASSERT_NE(rede, nullptr);
        EXPECT_EQ(rede->GetReportCtrl().GetRecords()->GetAt(0)->GetItem(2)->GetCaption(), QStringLiteral("Erro"));
        ASSERT_EQ(boxes.calls().size(), 1u);
        EXPECT_EQ(boxes.calls()[0].text, caso.texto);
        // The equation window evaluates the network at every point of its curve: one message.
        // Its inputs show their sample means; the estimate and the sensitivities, which only the
        // network gives, stay blank with the reason.
        boxes.clear();
        ASSERT_NE(abrirJanela<CEquacaoViewTab>(doc, 34213, doc->m_pFrameEquacao), nullptr);
        EXPECT_EQ(boxes.calls().size(), 1u);
        auto* equacao = doc->m_pFrameEquacao->findChild<CEquacaoViewRNA*>();
        ASSERT_NE(equacao, nullptr);
        const kit::ReportControl& linhas = equacao->GetReportCtrl();
        ASSERT_EQ(linhas.GetRecords()->GetCount(), 3);
        for (int linha = 0; linha < 3; ++linha) {
            SCOPED_TRACE(linha);
            const kit::ReportRecord* r = linhas.GetRecords()->GetAt(linha);
            EXPECT_EQ(r->GetItem(2)->GetCaption().isEmpty(), linha == 2) << r->GetItem(2)->GetCaption().toStdString();
            EXPECT_EQ(r->GetItem(4)->GetCaption().trimmed(), QString());
        }
        EXPECT_NE(linhas.GetRecords()->GetAt(0)->GetItem(2)->GetCaption(), QStringLiteral("0,00"));
        EXPECT_EQ(linhas.GetRecords()->GetAt(0)->GetItem(4)->GetTooltip(), QStringLiteral("A rede neural não pôde ser avaliada."));
        if (caso.pasta == semPasta.path()) {
            qobject_cast<CEquacaoViewTab*>(doc->m_pFrameEquacao->findChild<CEquacaoViewTab*>())->GetTabs()->SetCurSel(2);
            flush();
            quoraltest::screenshot(doc->m_pFrameEquacao, QStringLiteral("equacao-rna-sem-biblioteca"));
        }
        doc->m_pFrameResiduos->Close();
        doc->m_pFrameEquacao->Close();
        flush();
    }
    DefinirPastaPrograma(QUORAL_BIN_DIR);
}

// A training that fails through the command (the network library missing) leaves no network: the
// equation window, which showed it, closes, and the network's commands go off.
TEST_F(ModelViewsTabs, AFailedTrainingClosesTheNetworksWindows)
{
    CVantroDoc* doc = calculado();
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(treinar(doc));
    ASSERT_NE(abrirJanela<CEquacaoViewTab>(doc, 34213, doc->m_pFrameEquacao), nullptr);
    QTemporaryDir semPasta;
    DefinirPastaPrograma(semPasta.path().toStdString());
    boxes.clear();
    doc->SetModifiedFlag(false);
    fw::ModalDialogHook hook([](QDialog* d) { d->done(fw::IDOK); });
    comando(doc, 34200);
    DefinirPastaPrograma(QUORAL_BIN_DIR);
    QStringList textos;
    for (const auto& c : boxes.calls())
        textos << c.text;
    EXPECT_EQ(textos, (QStringList{fw::FormatString(6345, {QStringLiteral("libvtqRNA.so")}),
                                   QStringLiteral("Não foi possível concluir o treinamento!")}));
    EXPECT_EQ(doc->m_Modelo.RNA.RNACalculada, 0);
    EXPECT_EQ(doc->m_Modelo.RNA.bagging, 0);
    flush();
    EXPECT_FALSE(doc->m_pFrameEquacao);
    EXPECT_FALSE(habilitado(doc, 34207));
    EXPECT_FALSE(habilitado(doc, 34208));
}

TEST_F(ModelViewsTabs, EquationAndGoodnessOfFitWindows)
{
    Forma f;
    f.texto = false;
    CVantroDoc* rede = abrir(escrever(QStringLiteral("rede.vtq"), f, [](CModelo& m, CDadosModelo&) {
        for (int v : {0, 1, 2})
            m.Variaveis.Habilitada[v] = 1;
        m.Resultados.NvConsid = 3;
    }));
    ASSERT_NE(rede, nullptr);
    ASSERT_TRUE(treinar(rede));
    ASSERT_EQ(rede->m_Modelo.Resultados.Calculado, 0);
    auto* eq = abrirJanela<CEquacaoViewTab>(rede, 34213, rede->m_pFrameEquacao);
    ASSERT_NE(eq, nullptr);
    EXPECT_EQ(textos(eq), QStringList{QStringLiteral("Equação RNA")});
    flush();
    // The window stays: the network's view has what it shows.
    ASSERT_NE(rede->m_pFrameEquacao, nullptr);
    auto* v = rede->m_pFrameEquacao->findChild<CEquacaoViewRNA*>();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->GetChart().series(1)->count(), 41);
    quoraltest::screenshot(rede->m_pFrameEquacao, QStringLiteral("equacao-janela"));

    CVantroDoc* doc = calculado();
    ASSERT_NE(doc, nullptr);
    auto* ajuste = abrirJanela<CValoresAjustadosTab>(doc, 34204, doc->m_pFrameAderencia);
    ASSERT_NE(ajuste, nullptr);
    EXPECT_EQ(textos(ajuste), QStringList{QStringLiteral("Regressão Linear")});
    EXPECT_NE(doc->m_pFrameAderencia->GetActiveView(), nullptr);
    quoraltest::screenshot(doc->m_pFrameAderencia, QStringLiteral("aderencia-janela"));
    auto* eqCalc = abrirJanela<CEquacaoViewTab>(doc, 34213, doc->m_pFrameEquacao);
    ASSERT_NE(eqCalc, nullptr);
    EXPECT_EQ(textos(eqCalc), (QStringList{QStringLiteral("Função Estimativa"), QStringLiteral("Equação Regressão")}));
}
