/*
 * Builds the window around an opened workbook: sheet tabs in the client area and a property pane
 * holding the block and model choices. The frame's pane is both display and store: SetSelection
 * writes a sheet's selection into its items, and the Get methods read back whatever they hold at
 * that moment. The tab view makes grids lazily and passes the front sheet's selection to the frame
 * through AtivarPlanilha whenever the tab changes. Tabs must be created with CriarPlanilhas before
 * worksheets are attached. The tab index counts from 0, while the sheet number in a selection
 * counts from 1.
 */
#include "XLSFrame.h"

#include "XLSDoc.h"

#include "model/data/XLSGridCtrl.h"

#include "framework/StringTable.h"
#include "widgets/DockingPane.h"
#include "widgets/Icons.h"
#include "widgets/PaneNavigation.h"
#include "widgets/PropertyGrid.h"
#include "widgets/PropertyGridItem.h"
#include "widgets/SheetTabs.h"

#include <QDate>
#include <QLabel>
#include <QMainWindow>
#include <QTabBar>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString kAreas = QStringLiteral("Área de concentração");
const QString kTipologia = QStringLiteral("Tipologia");

}  // namespace

CXLSFrame::CXLSFrame()
{
    // This is the frame's own copy of the selection. GetPrimeiraLinha does not read it but asks
    // the pane's item, which is created with true. SetSelection brings both to the same value.
    m_selecao.bPrimeiraLinha = false;
    setWindowIcon(kit::commandIcon(ID_PANE));
}

CXLSFrame::~CXLSFrame()
{
    // The grid may sit in no pane at the end; it is ours either way.
    if (m_wndPropertyGrid && !m_wndPropertyGrid->parent())
        delete m_wndPropertyGrid.data();
}

bool CXLSFrame::OnCreateClient(fw::CreateContext& ctx)
{
    if (!fw::ChildFrame::OnCreateClient(ctx))
        return false;
    m_pPanes = new kit::DockingPaneManager(this);
    if (!m_pPanes->InstallDockingPanes(this))
        return false;
    QMainWindow* host = m_pPanes->mainWindow();

    m_pBarra = new QToolBar(fw::LoadString(IDS_BARRA_EDICAO), host);
    m_pBarra->setObjectName(QString::number(ID_BARRA_EDICAO));
    m_pBarra->setMovable(false);
    m_pBarra->addWidget(new QLabel(QStringLiteral("   "), m_pBarra));
    host->addToolBar(Qt::TopToolBarArea, m_pBarra);

    // F6 and Shift+F6 move between the grid and the pane.
    kit::bindPaneCommands(this, this);

    kit::DockingPane* pane = m_pPanes->CreatePane(ID_PANE, QSize(320, 160), kit::DockDirection::Left); // wide enough for its captions
    if (pane) {
        pane->SetTitle(fw::LoadString(ID_PANE));
        pane->SetIcon(kit::commandIcon(ID_PANE));
        pane->Attach(CriarGradePropriedades());
        // A pane shown again may come without its child. It then gets the grid from
        // CriarGradePropriedades, which returns the existing one if it is still alive, so values
        // already typed are kept.
        connect(m_pPanes, &kit::DockingPaneManager::showWindow, this, [this](kit::DockingPane* p) {
            if (p->GetID() == ID_PANE && !p->GetChild())
                p->Attach(CriarGradePropriedades());
        });
        pane->Select();
    }
    return true;
}

// Makes the grid once and hands back the same one afterwards. The QPointer turns null if the grid
// is destroyed elsewhere, in which case the next call builds a new one and points the item members
// at its new items.
kit::PropertyGrid* CXLSFrame::CriarGradePropriedades()
{
    if (m_wndPropertyGrid)
        return m_wndPropertyGrid;
    auto* g = new kit::PropertyGrid(this);
    m_wndPropertyGrid = g;
    g->ShowToolBar(false);
    g->setObjectName(QStringLiteral("0"));
    // The captions are longer than the values: give them the larger share.
    g->SetViewDivider(0.6);
    // The cast relies on AddChildItem returning the item it was given, which is made as a number
    // item right here.
    const auto numero = [](kit::PropertyGridItem* cat, const QString& caption) {
        return static_cast<kit::PropertyGridItemNumber*>(cat->AddChildItem(new kit::PropertyGridItemNumber(caption, 0, 0)));
    };

    kit::PropertyGridItem* propriedades = g->AddCategory(QStringLiteral("Propriedades"));
    propriedades->AddChildItem(new kit::PropertyGridItem(QStringLiteral("Autor do modelo")));
    propriedades->AddChildItem(new kit::PropertyGridItem(QStringLiteral("Nome do modelo")));
    propriedades->AddChildItem(new kit::PropertyGridItemDate(QStringLiteral("Data criação"), QDate::currentDate()));
    m_pArea = propriedades->AddChildItem(new kit::PropertyGridItem(kAreas));
    m_pArea->SetFlags(kit::PropertyGridItem::HasComboButton);
    m_pTipologia = propriedades->AddChildItem(new kit::PropertyGridItem(kTipologia));
    m_pTipologia->SetFlags(kit::PropertyGridItem::HasComboButton);
    propriedades->AddChildItem(new kit::PropertyGridItem(QStringLiteral("Descrição do modelo")));

    kit::PropertyGridItem* planilhas = g->AddCategory(QStringLiteral("Planilhas do Excel"));
    m_pTotalPlanilhas = numero(planilhas, QStringLiteral("Total de planilhas"));
    m_pPlanilhaSelecionada = numero(planilhas, QStringLiteral("Planilha selecionada"));
    m_pNomePlanilha = planilhas->AddChildItem(new kit::PropertyGridItem(QStringLiteral("Nome da planilha")));
    m_pColunas = numero(planilhas, QStringLiteral("Número de colunas"));
    m_pLinhas = numero(planilhas, QStringLiteral("Número de linhas"));

    kit::PropertyGridItem* selecao = g->AddCategory(QStringLiteral("Seleção dos dados"));
    m_pPrimeiraLinha = static_cast<kit::PropertyGridItemBool*>(
        selecao->AddChildItem(new kit::PropertyGridItemBool(QStringLiteral("Primeira linha"), true)));
    m_pPrimeiraLinha->SetDescription(QStringLiteral("Indica se a primeira linha contém o nome das variáveis."));
    m_pPrimeiraLinha->SetTooltip(QStringLiteral("Indica se a primeira linha contém o nome das variáveis."));
    m_pColunaInicial = numero(selecao, QStringLiteral("Coluna inicial"));
    m_pColunaFinal = numero(selecao, QStringLiteral("Coluna final"));
    m_pLinhaInicial = numero(selecao, QStringLiteral("Linha inicial"));
    m_pLinhaFinal = numero(selecao, QStringLiteral("Linha final"));
    // These ranges only serve until the first SetSelection, which replaces them with the sheet's
    // own limits. The final column starts at 2, not 1, so a block spans at least two columns when
    // the first is 1.
    m_pColunaInicial->AddSpinButton(1, 1);
    m_pColunaFinal->AddSpinButton(2, 2);
    m_pLinhaInicial->AddSpinButton(1, 1);
    m_pLinhaFinal->AddSpinButton(1, 1);

    g->ExpandAll();
    // Connected after the items exist, so filling the grid above cannot reach the handler.
    connect(g, &kit::PropertyGrid::valueChanged, this, &CXLSFrame::OnGridValueChanged);
    return g;
}

// Has no effect until OnCreateClient has made the pane. The extension is compared without regard
// to case, so "dados.ODS" also gets the OpenDocument title.
void CXLSFrame::MostrarTipoPlanilha(const QString& path)
{
    kit::DockingPane* pane = m_pPanes ? m_pPanes->FindPane(ID_PANE) : nullptr;
    if (!pane)
        return;
    // The description the open dialog gives the kind.
    pane->SetTitle(path.endsWith(QLatin1String(".ods"), Qt::CaseInsensitive) ? QStringLiteral("Planilha OpenDocument")
                                                                              : fw::LoadString(ID_PANE));
}

kit::PropertyGridItem* CXLSFrame::GetItem(const QString& caption) const
{
    return m_wndPropertyGrid ? m_wndPropertyGrid->FindItem(caption) : nullptr;
}

// Overwrites every number in the pane with those of the given sheet. The ranges are set before the
// numbers, so that this sheet's values meet its own limits and not those of the sheet shown
// before.
void CXLSFrame::SetSelection(CXLSSelection sel)
{
    m_selecao = sel;
    if (!CriarGradePropriedades())
        return;
    m_pTotalPlanilhas->SetNumber(sel.nTotalPlanilhas);
    m_pNomePlanilha->SetValue(sel.varNomePlanilha);
    m_pPlanilhaSelecionada->SetNumber(sel.nPlanilhaSelecionada);
    m_pColunas->SetNumber(sel.nColunas);
    m_pLinhas->SetNumber(sel.nLinhas);
    // std::max keeps each range valid for an empty sheet: with a final column of 0 the first range
    // is 1 to 1 and the second 2 to 2. With a selection ending at column 5 in a sheet of 12
    // columns, the arrows of the initial column run from 1 to 5, while typing accepts 1 to 12.
    m_pColunaInicial->SetSpinRange(1, std::max(1, sel.nColunaFinal));
    m_pColunaFinal->SetSpinRange(2, std::max(2, sel.nColunaFinal));
    m_pLinhaInicial->SetSpinRange(1, std::max(1, sel.nLinhaFinal));
    m_pLinhaFinal->SetSpinRange(1, std::max(1, sel.nLinhaFinal));
    // The arrows stay within the selection; a number typed may reach the sheet's last column or
    // row (the save checks the block).
    m_pColunaInicial->SetTypedRange(1, std::max(1, sel.nColunas));
    m_pColunaFinal->SetTypedRange(2, std::max(2, sel.nColunas));
    m_pLinhaInicial->SetTypedRange(1, std::max(1, sel.nLinhas));
    m_pLinhaFinal->SetTypedRange(1, std::max(1, sel.nLinhas));
    m_pColunaInicial->SetNumber(sel.nColunaInicial);
    m_pColunaFinal->SetNumber(sel.nColunaFinal);
    m_pLinhaInicial->SetNumber(sel.nLinhaInicial);
    m_pLinhaFinal->SetNumber(sel.nLinhaFinal);
    m_pPrimeiraLinha->SetBool(sel.bPrimeiraLinha);
}

// Areas and typologies carry their catalogue codes, so the typologies of an area are found by
// its code and the new model gets codes, whatever order the catalogue lists them in.
void CXLSFrame::CarregarAreas(CXLSDoc* doc, int atual)
{
    if (!doc || !CriarGradePropriedades())
        return;
    m_pArea->RemoveAllConstraints();
    for (const auto& a : doc->m_areas)
        m_pArea->AddConstraint(QString::fromStdWString(a.Nome), a.Codigo);
    // `atual` is a position in the list, not a catalogue code. Outside the list, as 0 is when the
    // catalogue is empty, nothing is current and GetArea gives 0.
    m_pArea->SetCurrentIndex(atual >= 0 && atual < m_pArea->GetConstraintCount() ? atual : -1);
}

// Here `area` is a catalogue code, matched against each typology's parent. The old list is dropped
// first, and the first match becomes current, or none if the area has no typologies.
void CXLSFrame::CarregarTipologias(CXLSDoc* doc, int area)
{
    if (!doc || !CriarGradePropriedades())
        return;
    m_pTipologia->RemoveAllConstraints();
    for (const auto& t : doc->m_tipologias)
        if (t.Pai == area)
            m_pTipologia->AddConstraint(QString::fromStdWString(t.Nome), t.Codigo);
    m_pTipologia->SetCurrentIndex(m_pTipologia->GetConstraintCount() > 0 ? 0 : -1);
}

// Only a change of area has a consequence: the typologies are listed anew, so the one chosen for
// the previous area is lost. The other items are simply read when needed.
void CXLSFrame::OnGridValueChanged(kit::PropertyGridItem* item)
{
    if (item != m_pArea)
        return;
    auto* doc = qobject_cast<CXLSDoc*>(GetActiveDocument());
    if (!doc)
        return;
    CarregarTipologias(doc, int(m_pArea->GetCurrentData().value_or(0)));
}

// Like the getters below, returns 0 while the pane's grid has not been made. Since columns and
// rows count from 1, 0 never names a real one.
int CXLSFrame::GetColunaInicial() const
{
    return m_pColunaInicial ? int(m_pColunaInicial->GetNumber()) : 0;
}

int CXLSFrame::GetColunaFinal() const
{
    return m_pColunaFinal ? int(m_pColunaFinal->GetNumber()) : 0;
}

int CXLSFrame::GetLinhaInicial() const
{
    return m_pLinhaInicial ? int(m_pLinhaInicial->GetNumber()) : 0;
}

int CXLSFrame::GetLinhaFinal() const
{
    return m_pLinhaFinal ? int(m_pLinhaFinal->GetNumber()) : 0;
}

bool CXLSFrame::GetPrimeiraLinha() const
{
    return m_pPrimeiraLinha && m_pPrimeiraLinha->GetBool();
}

int CXLSFrame::GetArea() const
{
    return m_pArea ? int(m_pArea->GetCurrentData().value_or(0)) : 0;
}

int CXLSFrame::GetTipologia() const
{
    return m_pTipologia ? int(m_pTipologia->GetCurrentData().value_or(0)) : 0;
}

// ---- The sheet tabs

CXLSTabView::CXLSTabView(fw::Document* doc, QWidget* parent) : fw::View(doc, parent)
{
    m_pTabCtrl = new kit::SheetTabs(this);
    m_pTabCtrl->setObjectName(QString::number(IDC_TABS));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pTabCtrl);
    setFocusProxy(m_pTabCtrl);
    // Each tab change goes through AtivarPlanilha, which also makes the grid of a tab shown for
    // the first time.
    connect(m_pTabCtrl, &kit::SheetTabs::currentChanged, this, [this] { AtivarPlanilha(); });
}

// Can be called again with a larger n: counting starts from the tabs already there. From none with
// n = 3, "Plan1" gets a real grid and b becomes 1, then "Plan2" and "Plan3" are added as pending.
// A smaller n removes nothing.
int CXLSTabView::CriarPlanilhas(int n)
{
    int b = m_pTabCtrl->GetItemCount();
    if (b == 0 && n > 0) {
        m_pTabCtrl->AddItem(QStringLiteral("Plan1"), new CXLSGridView(GetDocument(), m_pTabCtrl));
        ++b;
    }
    // The other sheets' grids are made when their tabs are first shown.
    QStringList abas;
    for (; b < n; ++b)
        abas << QStringLiteral("Plan%1").arg(b + 1);
    m_pTabCtrl->InsertPendingItems(-1, abas);
    // One slot per tab, grown but never shrunk, so AnexarPlanilha can index it with any tab number
    // it has accepted.
    if (int(m_planilhas.size()) < m_pTabCtrl->GetItemCount())
        m_planilhas.resize(size_t(m_pTabCtrl->GetItemCount()));
    return 1;
}

// A null worksheet throws, while a number without a tab is ignored and still gives 1, so
// CriarPlanilhas has to come first. If the tab has its grid the sheet goes straight to it;
// otherwise it waits in m_planilhas until GetGridView makes the grid.
int CXLSTabView::AnexarPlanilha(ISpreadsheetWorksheet* planilha, int i)
{
    if (!planilha)
        throw SpreadsheetError(SpreadsheetStatus::InvalidArgument, "no worksheet");
    if (i < 1 || i > m_pTabCtrl->GetItemCount())
        return 1;
    if (auto* view = qobject_cast<CXLSGridView*>(m_pTabCtrl->GetItemWindow(i - 1))) {
        CXLSGridCtrl* grade = view->GetGridCtrl();
        grade->SetWorksheet(planilha);
        grade->m_selecao.nPlanilhaSelecionada = i;
    } else {
        m_planilhas[size_t(i - 1)] = SpreadsheetPtr<ISpreadsheetWorksheet>(planilha);
    }
    return 1;
}

// Returns null for an index without a tab. Otherwise it may create the grid, although it is const,
// so asking for a view just to inspect it costs a full grid.
CXLSGridView* CXLSTabView::GetGridView(int tab) const
{
    if (tab < 0 || tab >= m_pTabCtrl->GetItemCount())
        return nullptr;
    if (auto* view = qobject_cast<CXLSGridView*>(m_pTabCtrl->GetItemWindow(tab)))
        return view;
    // First shown: the grid is made now, with its sheet.
    auto* self = const_cast<CXLSTabView*>(this);
    auto* view = new CXLSGridView(self->GetDocument(), m_pTabCtrl);
    // SetItemWindow hands back the window it replaces, which is deleted here.
    delete m_pTabCtrl->SetItemWindow(tab, view);
    if (size_t(tab) < m_planilhas.size()) {
        // Moving the pointer out empties the slot, and the local one keeps the worksheet alive
        // while the grid takes it. Tab 4, for example, becomes sheet number 5 in the selection.
        if (const SpreadsheetPtr<ISpreadsheetWorksheet> planilha = std::move(self->m_planilhas[size_t(tab)])) {
            CXLSGridCtrl* grade = view->GetGridCtrl();
            grade->SetWorksheet(planilha.get());
            grade->m_selecao.nPlanilhaSelecionada = tab + 1;
        }
    }
    // Grids made before the tab view's initial update are not updated here; later ones would
    // otherwise miss theirs.
    if (m_bIniciada)
        view->OnInitialUpdate();
    return view;
}

CXLSGridView* CXLSTabView::GetCurrentGridView() const
{
    return GetGridView(m_pTabCtrl->GetCurSel());
}

int CXLSTabView::pageIndex() const
{
    return m_pTabCtrl->GetItemCount() > 0 ? m_pTabCtrl->GetCurSel() : -1;
}

// Brings the frame in line with the current tab. The grid's own selection is the source, so what
// was typed in the pane for the sheet left behind is replaced.
void CXLSTabView::AtivarPlanilha()
{
    auto* frame = qobject_cast<CXLSFrame*>(GetParentFrame());
    const int tab = m_pTabCtrl->GetCurSel();
    CXLSGridView* view = GetGridView(tab);
    if (!frame || !view || m_bAtivando)
        return;
    // SetActiveView can lead back here through OnActivateView; the flag stops that second pass.
    m_bAtivando = true;
    frame->SetActiveView(view);
    CXLSGridCtrl* grade = view->GetGridCtrl();
    grade->m_selecao.nPlanilhaSelecionada = tab + 1;
    frame->SetSelection(grade->m_selecao);
    m_bAtivando = false;
}

void CXLSTabView::OnInitialUpdate()
{
    // Set before anything below can make a grid, so that GetGridView gives such a grid its initial
    // update.
    m_bIniciada = true;
    fw::View::OnInitialUpdate();
    auto* frame = qobject_cast<CXLSFrame*>(GetParentFrame());
    auto* doc = qobject_cast<CXLSDoc*>(GetDocument());
    if (frame && doc) {
        frame->MostrarTipoPlanilha(doc->GetPathName());
        // Position 0 in the area list and the code of the first area name the same entry, so the
        // typologies listed belong to the area shown. With no areas the code is 0.
        frame->CarregarAreas(doc, 0);
        frame->CarregarTipologias(doc, doc->m_areas.empty() ? 0 : doc->m_areas.front().Codigo);
        doc->m_pFrame = frame;
    }
    // Comes last, once the lists are filled, and shows the first selection in the pane.
    AtivarPlanilha();
}

void CXLSTabView::OnActivateView(bool activate, fw::View* activated, fw::View* deactivated)
{
    fw::View::OnActivateView(activate, activated, deactivated);
    // When the frame activates the tab view itself, activation passes on to the grid of the
    // current tab. The test on `activated` leaves other views' activation alone.
    if (activate && activated == this)
        AtivarPlanilha();
}
