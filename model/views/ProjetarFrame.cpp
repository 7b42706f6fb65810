/*
 * Builds the window in which new items are valued: a tool bar on top, the view below it, and three
 * docked panes with property grids for the regression, the neural networks and the DEA results.
 * Each grid is built on the first call of its getter and reused afterwards. Most rows only show
 * results; the level, the kind of estimate and the model list can be edited. Such an edit reaches
 * valorAlterado, which posts ID_PROJETAR to have the values projected again, and Nivel and
 * Estimativa turn the chosen rows into the indices a projection takes.
 */
#include "ProjetarFrame.h"

#include "framework/Application.h"
#include "framework/StringTable.h"
#include "model/doc/VantroDoc.h"
#include "widgets/DockingPane.h"
#include "widgets/Icons.h"
#include "widgets/PaneNavigation.h"
#include "widgets/PropertyGrid.h"
#include "widgets/PropertyGridItem.h"

#include <QAction>
#include <QLineEdit>
#include <QToolBar>
#include <QVBoxLayout>

using namespace projecao;

namespace projecao {

// Has to run before a frame is created, because OnCreateClient and GetGridRL read their captions
// from these texts. The command texts have two parts divided by a line break, the longer
// description first and the short name second.
void RegistrarTextos()
{
    fw::AddStrings({
        {IDS_NIVEL, "Nível de Confiança"},
        {IDS_ESTIMATIVA, "Estimativa pela"},
        {IDS_EXTRAPOLAR, "Deseja extrapolar ?"},
        {IDS_BARRA, "Barra de Edição"},
        {IDS_MINIMO_DADOS, "O Modelo necessita de pelo menos um dado !"},
        {IDS_MAXIMO_DADOS, "Número máximo de dados = %1 !"},
        {IDS_POSICAO, "Estimativa: %i de %i"},
        {IDS_DESABILITADAS, "Variáveis desabilitadas"},
        {IDS_NUMERICA, "Variável numérica"},
        {IDS_TEXTO, "Variável texto"},
        {IDS_SEM_RELATORIO, "Não foi possível criar o relatório !"},
        {IDS_PROTEGIDO, "Modelo protegido por senha !"},
        {IDP_REGRESSAO, "Regressão Linear"},
        {IDP_REDES, "Redes Neurais Artificiais"},
        {IDP_DEA, "Envelopamento Dados"},
        {ID_PROJETAR, "Projetar Valores\nProjetar Valores"},
        {ID_ADICIONAR, "Adicionar\nAdicionar"},
        {ID_EXCLUIR, "Excluir\nExcluir"},
        {ID_RELATORIO, "Gera relatório para impressão\nRelatório"},
        {ID_VOLTAR, "Voltar\nVoltar"},
        {ID_AVANCAR, "Avançar\nAvançar"},
    });
}

}  // namespace projecao

namespace {

kit::PropertyGridItem* filho(kit::PropertyGridItem* categoria, const QString& caption)
{
    auto* item = new kit::PropertyGridItem(caption);
    item->SetReadOnly(true);
    return categoria->AddChildItem(item);
}

// The three grids get the same object name, so a search by that name alone cannot tell them apart.
kit::PropertyGrid* novaGrade(QWidget* parent)
{
    auto* g = new kit::PropertyGrid(parent);
    g->setObjectName(QStringLiteral("59648"));
    g->ShowToolBar(false);
    g->ShowHelp(true);
    return g;
}

}  // namespace

CProjetarFrame::CProjetarFrame()
{
    setAlwaysMaximized(true);
    setWindowIcon(kit::commandIcon(6355));
}

// Creates the view before the panes, since the pane manager needs it as its client. A missing view
// or pane makes the creation fail with false.
bool CProjetarFrame::OnCreateClient(fw::CreateContext& ctx)
{
    m_pBarra = new QToolBar(fw::LoadString(IDS_BARRA), this);
    m_pBarra->setObjectName(QStringLiteral("6009"));
    m_pBarra->setIconSize(QSize(20, 20));
    m_pBarra->setMovable(false);
    fw::Application* app = fw::Application::instance();
    const int botoes[] = {ID_PROJETAR, 0, ID_ADICIONAR, ID_EXCLUIR, 0, ID_PROPRIEDADES, 0, ID_RELATORIO, 0,
                          ID_VOLTAR, ID_AVANCAR};
    // A 0 in the list stands for a separator, and the other entries are command ids that also
    // serve as the actions' object names.
    for (const int id : botoes) {
        if (id == 0) {
            m_pBarra->addSeparator();
            continue;
        }
        // Takes the part after the line break as the button's text: for ID_RELATORIO that is
        // "Relatório".
        auto* a = new QAction(kit::commandIcon(id), fw::LoadString(id).section('\n', 1, 1), this);
        a->setObjectName(QString::number(id));
        m_pBarra->addAction(a);
        if (app)
            app->bindAction(a, id, this);
    }
    m_editItem = new QLineEdit(m_pBarra);
    m_editItem->setObjectName(QString::number(IDC_ITEM));
    m_editItem->setFixedWidth(140);
    // The field only displays text, and without a focus policy it never takes the keyboard from
    // the view by a click or the Tab key.
    m_editItem->setReadOnly(true);
    m_editItem->setFocusPolicy(Qt::NoFocus);
    m_pBarra->addWidget(m_editItem);

    fw::View* view = CreateView(ctx, this);
    if (!view)
        return false;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The panes dock around the view, under the tool bar.
    m_pPanes = new kit::DockingPaneManager(this);
    m_pPanes->InstallDockingPanes(this);
    m_pPanes->setClient(view);
    // Inserted at index 0 so that the bar stays on top, whatever the layout already holds.
    layout->insertWidget(0, m_pBarra);
    kit::DockingPane* rl = m_pPanes->CreatePane(IDP_REGRESSAO, QSize(320, 160), kit::DockDirection::Right);
    kit::DockingPane* rna = m_pPanes->CreatePane(IDP_REDES, QSize(320, 160), kit::DockDirection::Right, rl);
    kit::DockingPane* dea = m_pPanes->CreatePane(IDP_DEA, QSize(320, 160), kit::DockDirection::Right, rna);
    for (kit::DockingPane* p : {rl, rna, dea}) {
        if (!p)
            return false;
        p->SetTitle(fw::LoadString(p->GetID()));
        p->SetOptions(kit::PaneNoCloseable | kit::PaneNoFloatable);
    }
    // The three panes are joined into one group, each attached to the one before it. The
    // regression pane is selected at the end, once its grid is in place, so that it is the one in
    // front.
    m_pPanes->AttachPane(rna, rl);
    m_pPanes->AttachPane(dea, rna);
    rl->Attach(GetGridRL());
    rna->Attach(GetGridRNA());
    dea->Attach(GetGridDEA());
    rl->Select();
    // F6 and Shift+F6 move the keyboard between the view and the panes.
    kit::bindPaneCommands(this, this);
    return true;
}

// Takes the active document, or else that of the first view. The result is null when there is
// neither, or when the document is of another type, so callers must test it.
CVantroDoc* CProjetarFrame::documento() const
{
    return qobject_cast<CVantroDoc*>(GetActiveDocument() ? GetActiveDocument()
                                                          : (views().empty() ? nullptr : views().front()->GetDocument()));
}

// Besides the grid, the first call creates the items that Nivel, Estimativa and valorAlterado work
// with. In the three-row groups, index 0 is the minimum, 1 the middle value and 2 the maximum.
kit::PropertyGrid* CProjetarFrame::GetGridRL()
{
    if (m_gridRL)
        return m_gridRL;
    m_gridRL = novaGrade(this);
    m_gridRL->SetViewDivider(0.6);
    kit::PropertyGrid* g = m_gridRL;
    const QString minimo = QStringLiteral("Mínimo"), medio = QStringLiteral("Médio"), maximo = QStringLiteral("Máximo");
    m_pCatUnitario = g->AddCategory(QStringLiteral("Valor Unitário"));
    m_pUnitario[0] = filho(m_pCatUnitario, minimo);
    m_pUnitario[1] = filho(m_pCatUnitario, medio);
    m_pUnitario[2] = filho(m_pCatUnitario, maximo);
    m_pCatTotal = g->AddCategory(QStringLiteral("Valor Total"));
    m_pTotal[0] = filho(m_pCatTotal, minimo);
    m_pTotal[1] = filho(m_pCatTotal, medio);
    m_pTotal[2] = filho(m_pCatTotal, maximo);
    m_pCatPredicao = g->AddCategory(QStringLiteral("Intervalo Predição"));
    kit::PropertyGridItem* predicao = m_pCatPredicao;
    // Four rows forming two pairs: 0 and 1 are the minimum and maximum of the first, 2 and 3 those
    // of the second.
    m_pPredicao[0] = filho(predicao, minimo);
    m_pPredicao[1] = filho(predicao, maximo);
    m_pPredicao[2] = filho(predicao, minimo);
    m_pPredicao[3] = filho(predicao, maximo);
    m_pCatArbitrio = g->AddCategory(QStringLiteral("Campo de Arbítrio"));
    m_pRLMinimo = filho(m_pCatArbitrio, QStringLiteral("RL Mínimo"));
    m_pRLMaximo = filho(m_pCatArbitrio, QStringLiteral("RL Máximo"));
    m_pCatParametros = g->AddCategory(QStringLiteral("Parâmetros"));
    m_pNivel = m_pCatParametros->AddChildItem(new kit::PropertyGridItem(fw::LoadString(IDS_NIVEL)));
    m_pEstimativa = m_pCatParametros->AddChildItem(new kit::PropertyGridItem(fw::LoadString(IDS_ESTIMATIVA)));
    kit::PropertyGridItem* coef = g->AddCategory(QStringLiteral("Coeficientes"));
    // The list starts without options. valorAlterado takes the chosen index as the number of the
    // model, so the options must be added in model order, without gaps.
    m_pCorrelacao = coef->AddChildItem(new kit::PropertyGridItem(QStringLiteral("Correlação")));
    // The position in this list is the level that Nivel returns and that CProjecaoRL uses as the
    // column of the Student table, so the order of kNiveis must match that table.
    for (int i = 0; i < 10; ++i)
        m_pNivel->AddConstraint(QString::fromLatin1(kNiveis[i]), i);
    // The order is fixed by CProjecaoRL, which takes the index as 0 for the mode, 1 for the median
    // and 2 for the mean. Reordering the texts would silently change the estimate.
    for (const char* e : {"Moda", "Mediana", "Média"})
        m_pEstimativa->AddConstraint(QString::fromUtf8(e));
    m_pNivel->SetValue(QStringLiteral("80%"));
    m_pEstimativa->SetValue(QStringLiteral("Moda"));
    for (kit::PropertyGridItem* i : {m_pNivel, m_pEstimativa, m_pCorrelacao})
        i->SetFlags(kit::PropertyGridItem::HasComboButton);
    for (kit::PropertyGridItem* c : {m_pCatUnitario, m_pCatTotal, predicao, m_pCatArbitrio, m_pCatParametros, coef})
        c->Expand();
    // Connected only after the starting values are set, so that filling the grid does not post a
    // projection.
    connect(g, &kit::PropertyGrid::valueChanged, this, &CProjetarFrame::valorAlterado);
    return g;
}

// No signal is connected here, because the rows all come from filho and are read-only.
kit::PropertyGrid* CProjetarFrame::GetGridRNA()
{
    if (m_gridRNA)
        return m_gridRNA;
    m_gridRNA = novaGrade(this);
    kit::PropertyGrid* g = m_gridRNA;
    m_pCatRNA = g->AddCategory(QStringLiteral("Valor RNA"));
    m_pRNAUnitario = filho(m_pCatRNA, QStringLiteral("Unitário"));
    m_pRNATotal = filho(m_pCatRNA, QStringLiteral("Total"));
    m_pCatBagging = g->AddCategory(QStringLiteral("Valor RNA - Bagging"));
    m_pBagUnitario = filho(m_pCatBagging, QStringLiteral("Unitário"));
    m_pBagTotal = filho(m_pCatBagging, QStringLiteral("Total"));
    kit::PropertyGridItem* arbitrio = g->AddCategory(QStringLiteral("Campo de Arbítrio"));
    m_pRNAMinimo = filho(arbitrio, QStringLiteral("RNA Mínimo"));
    m_pRNAMaximo = filho(arbitrio, QStringLiteral("RNA Máximo"));
    m_pBagMinimo = filho(arbitrio, QStringLiteral("RNA Bag Mínimo"));
    m_pBagMaximo = filho(arbitrio, QStringLiteral("RNA Bag Máximo"));
    m_pCatRNA->Expand();
    arbitrio->Expand();
    return g;
}

kit::PropertyGrid* CProjetarFrame::GetGridDEA()
{
    if (m_gridDEA)
        return m_gridDEA;
    m_gridDEA = novaGrade(this);
    kit::PropertyGridItem* valor = m_gridDEA->AddCategory(QStringLiteral("Valor DEA"));
    filho(valor, QStringLiteral("Unitário"));
    filho(valor, QStringLiteral("Total"));
    kit::PropertyGridItem* arbitrio = m_gridDEA->AddCategory(QStringLiteral("Campo de Arbítrio"));
    filho(arbitrio, QStringLiteral("DEA Minimo"));
    filho(arbitrio, QStringLiteral("DEA Maximo"));
    valor->Expand();
    arbitrio->Expand();
    return m_gridDEA;
}

// Index 4 stands in when the grid does not exist yet or the text matches none of the ten options,
// so the result is always a valid column from 0 to 9.
int CProjetarFrame::Nivel() const
{
    const int i = m_pNivel ? m_pNivel->GetCurrentIndex() : -1;
    return i >= 0 && i < 10 ? i : 4;
}

int CProjetarFrame::Estimativa() const
{
    // An empty choice counts as the median: no shift.
    const int i = m_pEstimativa ? m_pEstimativa->GetCurrentIndex() : -1;
    return i >= 0 ? i : 1;
}

// A change of model alters the document, so it passes the password check, is saved and is shown in
// the views before the new projection is posted. A change of level or estimate only affects the
// projection and needs none of those steps.
void CProjetarFrame::valorAlterado(kit::PropertyGridItem* item)
{
    if (item == m_pCorrelacao) {
        CVantroDoc* doc = documento();
        if (!doc)
            return;
        const int k = item->GetCurrentIndex();
        CModeloResultados& r = doc->m_Modelo.Resultados;
        // Ignores an index that names no model, and the model already selected. The second test
        // also ends the round trip when the refused choice below is set back: should SetValue
        // signal again, the index equals NeSelec and nothing more happens.
        if (k < 0 || k >= r.Ne || k == r.NeSelec)
            return;
        // Choosing another model changes the results: not without the password; the list shows
        // the selected model again.
        if (!doc->GuardaBloqueio()) {
            if (r.NeSelec >= 0 && r.NeSelec < item->GetConstraintCount())
                item->SetValue(item->GetConstraint(r.NeSelec).text);
            return;
        }
        // The new selection is stored before saving and updating, so both work with the model just
        // chosen.
        r.NeSelec = k;
        doc->SalvarDocumento();
        doc->UpdateAllViews(nullptr, 2);
        fw::postCommand(this, ID_PROJETAR);
    } else if (item == m_pNivel || item == m_pEstimativa) {
        fw::postCommand(this, ID_PROJETAR);
    }
}
