// The window of sheet tabs built from a table: which views and tabs the model's state gives,
// where inserted tabs go, the activation hand-over, and the document's reference on close.

#include "DataFixture.h"

#include "model/data/ModelTabView.h"
#include "widgets/SheetTabs.h"

using namespace modeltest;

namespace {

// A hosted view that answers the number of its tab.
class Hospedada : public fw::View, public CPaginaModelo {
public:
    Hospedada(fw::Document* doc, int pagina) : fw::View(doc), m_pagina(pagina) {}
    int pageIndex() const override { return m_pagina; }
    int ativacoes = 0;
    void OnActivateView(bool activate, fw::View* a, fw::View* d) override
    {
        fw::View::OnActivateView(activate, a, d);
        // The call also comes when the view is losing activation or another one is gaining it;
        // just the change that makes this view active is counted.
        if (activate && a == this)
            ++ativacoes;
    }

private:
    int m_pagina;
};

// Makes the function that a table row uses to create its view. The number is captured by value,
// since the function runs long after this call has returned.
CAbaModelo::Criar hospedada(int pagina)
{
    return [pagina](CVantroDoc* d) -> fw::View* { return new Hospedada(d, pagina); };
}

bool rna(const CModelo& m) { return m.RNA.RNACalculada != 0; }
bool dea(const CModelo& m) { return m.DEA.DEACalculado != 0; }
bool calculado(const CModelo& m) { return m.Resultados.Calculado != 0; }

// Like the residual window: two fixed tabs and two inserted at position 2; the third row is
// made always but shown only for a calculated model.
std::vector<CAbaModelo> tabela()
{
    // After the identifier come the condition for making the view, the condition for showing its
    // tab and the position to insert it at. An empty first condition means the view is made in any
    // case. Rows are taken in order, so with both networks present Rede goes in at 2 and then
    // Fronteira, also at 2, pushes it to 3.
    return {
        {QStringLiteral("Primeira"), hospedada(0), 6018},
        {QStringLiteral("Segunda"), hospedada(1), 6019},
        {QStringLiteral("Calculada"), hospedada(2), 6022, {}, calculado},
        {QStringLiteral("Rede"), hospedada(3), 6020, rna, rna, 2},
        {QStringLiteral("Fronteira"), hospedada(4), 6021, dea, dea, 2},
    };
}

class ModelDataTabView : public ModelDataTest {
protected:
    void SetUp() override
    {
        ModelDataTest::SetUp();
        // The table is read when the window is opened, not here, so a test can change linhas up to
        // its command. The member pointer tells the view which of the document's references to
        // clear.
        registrar(modeldoc::ResiduosViewTab, [this](CVantroDoc* d) -> fw::View* {
            return new CModelTabView(d, linhas, &CVantroDoc::m_pFrameResiduos);
        });
    }

    // Opens the window by the model's command, or brings up the one already open. Returns null
    // when the command fails or leaves no frame.
    CModelTabView* abrirTabs(CVantroDoc* doc)
    {
        if (!comando(doc, 34210) || !doc->m_pFrameResiduos)
            return nullptr;
        flush();
        return doc->m_pFrameResiduos->findChild<CModelTabView*>();
    }

    static QStringList textos(CModelTabView* v)
    {
        QStringList t;
        for (int i = 0; i < v->GetTabs()->GetItemCount(); ++i)
            t << v->GetTabs()->GetItemText(i);
        return t;
    }

    std::vector<CAbaModelo> linhas = tabela();
};

TEST_F(ModelDataTabView, TabsFollowTheModelsState)
{
    struct Caso {
        bool rna, dea, calculado;
        QStringList abas;
    };
    const Caso casos[] = {
        {false, false, false, {"Primeira", "Segunda"}},
        {true, false, false, {"Primeira", "Segunda", "Rede"}},
        {false, true, true, {"Primeira", "Segunda", "Fronteira", "Calculada"}},
        {true, true, false, {"Primeira", "Segunda", "Fronteira", "Rede"}},
        {true, true, true, {"Primeira", "Segunda", "Fronteira", "Rede", "Calculada"}},
    };
    for (const Caso& c : casos) {
        // A file name for each state, such as tabs110.vtq, keeps the cases' documents apart.
        CVantroDoc* doc = abrirModelo(QStringLiteral("tabs%1%2%3.vtq").arg(c.rna).arg(c.dea).arg(c.calculado));
        ASSERT_NE(doc, nullptr);
        // The state is set before the window opens because the tabs are decided while it is built.
        doc->m_Modelo.RNA.RNACalculada = c.rna;
        doc->m_Modelo.DEA.DEACalculado = c.dea;
        doc->m_Modelo.Resultados.Calculado = c.calculado;
        CModelTabView* v = abrirTabs(doc);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(textos(v), c.abas) << c.rna << c.dea << c.calculado;
        // Views of false conditions are not made; the hidden-tab view is made all the same.
        EXPECT_EQ(v->GetView(3) != nullptr, c.rna);
        EXPECT_EQ(v->GetView(4) != nullptr, c.dea);
        // GetView counts rows of the table, not tabs: row 2 has a view even when its tab is not
        // shown.
        ASSERT_NE(v->GetView(2), nullptr);
        EXPECT_EQ(v->GetView(2)->objectName(), QStringLiteral("6022"));
        EXPECT_EQ(v->GetTabs()->FindItem(v->GetView(2)) >= 0, c.calculado);
        EXPECT_EQ(v->GetTabs()->GetCurSel(), 0);
        // LinhaDaAba goes the other way, from a tab's position to its row. Tab 2 is row 4 whenever
        // Fronteira exists, as it is inserted last; with the two fixed tabs alone there is no tab
        // 2 and the answer is -1.
        EXPECT_EQ(v->LinhaDaAba(2), c.dea ? 4 : (c.rna ? 3 : (c.calculado ? 2 : -1)));
        doc->m_pFrameResiduos->Close();
        flush();
    }
}

TEST_F(ModelDataTabView, AViewThatCannotBeMadeEndsTheBuild)
{
    // The second row now fails to give a view. The build stops there, so Rede is not made although
    // its condition is set to true below.
    linhas[1].criar = [](CVantroDoc*) -> fw::View* { return nullptr; };
    CVantroDoc* doc = abrirModelo();
    ASSERT_NE(doc, nullptr);
    doc->m_Modelo.RNA.RNACalculada = 1;
    CModelTabView* v = abrirTabs(doc);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(textos(v), QStringList{"Primeira"});
    EXPECT_EQ(v->GetView(3), nullptr);
    // The window's own view and Primeira.
    EXPECT_EQ(v->GetParentFrame()->views().size(), 2u);
}

TEST_F(ModelDataTabView, TheSelectedTabsViewIsTheActiveView)
{
    CVantroDoc* doc = abrirModelo();
    ASSERT_NE(doc, nullptr);
    doc->m_Modelo.DEA.DEACalculado = 1;
    CModelTabView* v = abrirTabs(doc);
    ASSERT_NE(v, nullptr);
    fw::ChildFrame* frame = v->GetParentFrame();
    // From the start the frame's active view is the hosted one, not the window that holds the
    // tabs.
    EXPECT_EQ(frame->GetActiveView(), v->GetView(0));
    EXPECT_EQ(v->pageIndex(), 0);

    // With DEA alone the tabs are Primeira, Segunda and Fronteira, so tab 2 shows the view of row
    // 4.
    v->GetTabs()->SetCurSel(2);
    EXPECT_EQ(frame->GetActiveView(), v->GetView(4));
    // The window answers with the position of its tab, 2, while the hosted view answers with the
    // number it was given, 4.
    EXPECT_EQ(v->pageIndex(), 2);
    EXPECT_EQ(PaginaDaView(frame->GetActiveView()), 4);
    EXPECT_EQ(PaginaDaView(v), 2);
    EXPECT_EQ(static_cast<Hospedada*>(v->GetView(4))->ativacoes, 1);

    // The frame activating the window itself ends on the selected tab's view again.
    frame->SetActiveView(v);
    EXPECT_EQ(frame->GetActiveView(), v->GetView(4));
    // Commands reach the selected view first.
    bool copiou = false;
    v->GetView(4)->onCommand(57634, [&copiou] { copiou = true; });
    // The command is sent to the frame, yet the handler set on the hosted view must take it.
    EXPECT_TRUE(frame->routeLocal(57634, fw::CmdPhase::Execute, nullptr));
    EXPECT_TRUE(copiou);
}

TEST_F(ModelDataTabView, ClosingForgetsTheWindowAndTheNextCommandOpensANewOne)
{
    CVantroDoc* doc = abrirModelo();
    ASSERT_NE(doc, nullptr);
    CModelTabView* v = abrirTabs(doc);
    ASSERT_NE(v, nullptr);
    // A QPointer becomes null when its frame is destroyed, which is how the test sees that the
    // window is really gone.
    QPointer<fw::ChildFrame> primeira = doc->m_pFrameResiduos;
    // A second command brings the same window up.
    EXPECT_EQ(abrirTabs(doc), v);
    EXPECT_EQ(doc->m_pFrameResiduos, primeira);

    ASSERT_TRUE(primeira->Close());
    // The frame is destroyed when pending events run, so both references are checked after this.
    flush();
    EXPECT_TRUE(primeira.isNull());
    EXPECT_TRUE(doc->m_pFrameResiduos.isNull());
    CModelTabView* nova = abrirTabs(doc);
    ASSERT_NE(nova, nullptr);
    EXPECT_NE(doc->m_pFrameResiduos, nullptr);
}

TEST_F(ModelDataTabView, TearDownClearsTheReferenceItHolds)
{
    CVantroDoc* doc = abrirModelo();
    ASSERT_NE(doc, nullptr);
    CModelTabView* v = abrirTabs(doc);
    ASSERT_NE(v, nullptr);
    // Deleting the view alone (the frame staying) still lets the document open a new window.
    delete v;
    EXPECT_TRUE(doc->m_pFrameResiduos.isNull());
}

TEST_F(ModelDataTabView, AWindowWithoutTabsHasNoPage)
{
    // The single row depends on a result the new model does not have, so neither view nor tab is
    // made.
    linhas = {{QStringLiteral("Rede"), hospedada(0), 6020, rna, rna}};
    CVantroDoc* doc = abrirModelo();
    ASSERT_NE(doc, nullptr);
    CModelTabView* v = abrirTabs(doc);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->GetTabs()->GetItemCount(), 0);
    EXPECT_EQ(v->pageIndex(), -1);
    // With no hosted view to hand the activation to, the window keeps it.
    EXPECT_EQ(v->GetParentFrame()->GetActiveView(), v);
}

}  // namespace
