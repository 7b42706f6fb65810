/*
 * Assembles the database window and keeps its parts in step with the selected property type.
 * OnCreateClient builds the nested splitters and views first, then the docking panes, the commands
 * and the theme, because the later steps use widgets made by the earlier ones. The pane contents
 * are created once and cached in members, so showing a pane again reuses them. A type chosen in
 * the frame goes through OnSelecionaTabela, which posts a command to the record list; one chosen
 * by the document comes in through SincronizarTabela, which posts nothing. Whether the tree and
 * the task panel are visible is kept in the main frame, so the database windows share it.
 */
#include "ChildFrame.h"

#include "ConsultaImovel.h"
#include "CustomItemBairros.h"
#include "DatabaseIds.h"
#include "DatabaseStrings.h"
#include "ItemTreeView.h"
#include "MainFrame.h"
#include "QuoralDoc.h"
#include "ReportView.h"
#include "ShellWindows.h"
#include "StaticFrameWnd.h"

#include "framework/Application.h"
#include "framework/Dialog.h"
#include "framework/Profile.h"
#include "framework/StringTable.h"
#include "widgets/Caption.h"
#include "widgets/DockingPane.h"
#include "widgets/Icons.h"
#include "widgets/PaneNavigation.h"
#include "widgets/PropertyGrid.h"
#include "widgets/PropertyGridItem.h"
#include "widgets/Splitter.h"
#include "widgets/TaskPanel.h"
#include "widgets/Theme.h"

#include <QAction>
#include <QDate>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QShowEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The splitters of the frame: thin bars, no border of their own.
// Made without a parent: SetPane puts it in its place.
kit::SplitterWnd* novoSplitter(int rows, int cols)
{
    auto* s = new kit::SplitterWnd(rows, cols);
    s->setHandleWidth(4);
    // Dragging a bar cannot collapse a pane to nothing; panes disappear only through the explicit
    // hide calls.
    s->setChildrenCollapsible(false);
    return s;
}

// The task panel's items: caption (string id), image index and icon id.
struct ItemPainel {
    int id;
    int imagem;
    int icone;
};
// The icon id equals the caption id except for 144, 145 and 148, so one cannot stand in for the
// other. Image indexes run on from 10 here to 11 in kAuxiliares because both tables fill the same
// panel's images and must not overlap.
constexpr ItemPainel kTabelas[] = {{138, 0, 138}, {139, 1, 139}, {140, 2, 140}, {141, 3, 141},
                                   {142, 4, 142}, {143, 5, 143}, {144, 6, 149}, {145, 7, 151},
                                   {146, 8, 146}, {147, 9, 147}, {148, 10, 150}};
constexpr ItemPainel kAuxiliares[] = {{dbid::IDS_DADOS_AUXILIARES, 11, 190}, {dbid::IDS_TABELA_ENDERECOS, 12, 188}};

constexpr int kLarguraPaineis = 300;

// The modelling module's typology, in its own order.
const char* const kTipologias[] = {"Apartamentos",  "Armazéns", "Imóveis Históricos",    "Escritórios",
                                   "Lojas",         "TERRENOS", "Garagens",              "Casas (Moradias)",
                                   "Propriedades rústicas", "Terrenos urbanizáveis"};

} // namespace

// The filter starts as the condition "TRUE", which excludes no record, so it is never an empty
// piece of SQL. The strings are registered here because criarLegenda loads one of them later.
CChildFrame::CChildFrame(QWidget* parent) : fw::ChildFrame(parent), m_strFiltro(QStringLiteral("TRUE"))
{
    RegisterDatabaseStrings();
    setAlwaysMaximized(true);
}

CChildFrame::~CChildFrame() = default;

// Prefers the record list's document and falls back on the active one while there is no list yet.
// The result is null if the active document is of another class.
CQuoralDoc* CChildFrame::GetDocument() const
{
    return m_pReportView ? m_pReportView->GetDocument() : qobject_cast<CQuoralDoc*>(GetActiveDocument());
}

bool CChildFrame::OnCreateClient(fw::CreateContext& ctx)
{
    // A failure here ends the creation before any docking pane exists.
    if (!criarCliente(ctx))
        return false;
    criarPaineis();
    registrarComandos();
    AplicarTema();
    // The table tree and the task panel the user hid stay hidden in every database window.
    if (CMainFrame* main = GetMainFrame()) {
        // These flags outlive a single window, so a new one opens the way the user left the last.
        // Without a main frame both columns stay visible.
        if (!main->m_bTreeView)
            OcultarListaTabelas();
        if (!main->m_bTabView)
            m_wndSplitter->HideColumn(0);
    }
    return true;
}

// Works from the outside in: each inner splitter is placed in a cell of the one around it before
// its own cells are filled. It fails if the context's document is not a CQuoralDoc or the view it
// creates is not a CReportView.
bool CChildFrame::criarCliente(fw::CreateContext& ctx)
{
    auto* doc = qobject_cast<CQuoralDoc*>(ctx.document);
    if (!doc)
        return false;
    m_wndSplitter = novoSplitter(1, 2);
    criarTaskPanel();
    // The width of 195 is provisional; the first showEvent replaces it.
    m_wndSplitter->SetPane(0, 0, m_wndTaskPanel, QSize(195, 0));

    m_wndSplitterDados = novoSplitter(2, 1);
    m_wndSplitter->SetPane(0, 1, m_wndSplitterDados);
    criarLegenda();
    m_wndSplitterDados->SetPane(0, 0, m_wndCaption, QSize(0, 22));
    m_wndSplitterDados->SetRowInfo(0, 22, 0);

    m_wndSplitterTabelas = novoSplitter(1, 2);
    m_wndSplitterDados->SetPane(1, 0, m_wndSplitterTabelas);
    m_pTreeView = new CItemTreeView(doc);
    m_pTreeCtrl = m_pTreeView->GetTreeCtrl();
    m_wndSplitterTabelas->SetPane(0, 0, m_pTreeView, QSize(190, 0));

    m_wndSplitterLista = novoSplitter(2, 1);
    m_wndSplitterTabelas->SetPane(0, 1, m_wndSplitterLista);
    m_pReportView = qobject_cast<CReportView*>(CreateView(ctx));
    if (!m_pReportView)
        return false;
    m_wndSplitterLista->SetPane(0, 0, m_pReportView, QSize(0, 400));
    // The photo view comes from a module; until then its row stays empty.
    QWidget* fotos = nullptr;
    // Both an unregistered factory and one that returns null lead to the blank frame below, so the
    // row always has a widget and the splitter keeps its two rows.
    if (auto criar = shell::windows().Find(shell::PhotoView))
        fotos = criar(doc, nullptr);
    if (!fotos) {
        auto* vazio = new QFrame;
        vazio->setFrameShape(QFrame::StyledPanel);
        vazio->setBackgroundRole(QPalette::Base);
        vazio->setAutoFillBackground(true);
        fotos = vazio;
    }
    // Held in a QPointer, which becomes null by itself if the widget is destroyed elsewhere.
    m_pImageView = fotos;
    m_wndSplitterLista->SetPane(1, 0, fotos);

    // Done once all the cells are filled, so that the sizes given above are applied to the
    // complete nest.
    for (kit::SplitterWnd* s : {m_wndSplitter, m_wndSplitterDados, m_wndSplitterTabelas, m_wndSplitterLista})
        s->RecalcLayout();
    m_wndSplitterDados->SetSplitterStyle(kit::SplitterNoFullDrag | kit::SplitterNoBorder | kit::SplitterNoSize);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_wndSplitter);
    return true;
}

// Builds the panel from the two item tables, one group for each.
void CChildFrame::criarTaskPanel()
{
    auto* painel = new CStaticFrameWnd<kit::TaskPanel>();
    m_wndTaskPanel = painel;
    painel->setAccessibleName(QStringLiteral("Banco de dados"));
    painel->SetIconSize(QSize(32, 32));
    painel->SetOwner(this);
    // An item refers to its picture by index, so the images are loaded before the items are added.
    // The item with caption 144, for instance, uses image 6, which is drawn from icon 149.
    for (const ItemPainel& i : kTabelas)
        painel->SetImage(i.imagem, kit::commandIcon(i.icone));
    for (const ItemPainel& i : kAuxiliares)
        painel->SetImage(i.imagem, kit::commandIcon(i.icone));
    kit::TaskPanelGroup* tabelas = painel->AddGroup(dbid::IDS_GRUPO_TABELA_DADOS);
    for (const ItemPainel& i : kTabelas)
        tabelas->AddLinkItem(i.id, i.imagem);
    kit::TaskPanelGroup* auxiliares = painel->AddGroup(dbid::IDS_GRUPO_TABELAS_AUXILIARES);
    for (const ItemPainel& i : kAuxiliares)
        auxiliares->AddLinkItem(i.id, i.imagem);
    painel->SetBehaviour(kit::TaskPanelBehaviour::List);
    painel->SetSelectItemOnFocus(true);
    tabelas->SetExpanded(true);
    painel->AllowDrag(true);
    painel->SetBehaviour(kit::TaskPanelBehaviour::Toolbox);
    connect(painel, &kit::TaskPanel::itemRightClicked, this,
            [this](kit::TaskPanelItem* item, const QPoint& pos) { onTaskPanelRightClick(item, pos); });
}

void CChildFrame::criarLegenda()
{
    m_wndCaption = new kit::Caption(fw::LoadString(dbid::IDS_BANCO_DADOS));
    m_wndCaption->setAlignment(Qt::AlignHCenter);
    m_wndCaption->SetCaptionColors(QPalette::Button, QPalette::Dark, QPalette::Base);
    m_wndCaption->setIcon(kit::commandIcon(100));
    m_wndCaption->setBorderSize(0);
    QFont fonte = m_wndCaption->font();
    // Sized in pixels to fit the 22 pixel row that criarCliente gives the caption.
    fonte.setPixelSize(16);
    fonte.setBold(true);
    m_wndCaption->setFont(fonte);
    // The pushpin brings the tree back into its column after OcultarListaTabelas has moved it to
    // the caption.
    connect(m_wndCaption, &kit::Caption::pushPinClicked, this, [this] { onPushPin(); });
}

// Creates the panes, joins the three on the right into one group around the filter, and attaches
// their contents. The order matters: each right-hand pane after the first names the one before it
// as its neighbour.
void CChildFrame::criarPaineis()
{
    m_paneManager = new kit::DockingPaneManager(this);
    m_paneManager->InstallDockingPanes(this);
    using kit::DockDirection;
    // The right-hand panes start wide enough for the field names and filter captions to be read.
    const QSize direita(kLarguraPaineis, 200);
    kit::DockingPane* propriedades =
        m_paneManager->CreatePane(dbid::ID_PANE_PROPRIEDADES, direita, DockDirection::Right);
    kit::DockingPane* filtro = m_paneManager->CreatePane(dbid::ID_PANE_FILTRO, direita, DockDirection::Right, propriedades);
    kit::DockingPane* modelo = m_paneManager->CreatePane(dbid::ID_PANE_MODELO, direita, DockDirection::Right, filtro);
    kit::DockingPane* consulta = m_paneManager->CreatePane(dbid::ID_PANE_SQL, QSize(200, 220), DockDirection::Bottom);
    m_paneManager->AttachPane(propriedades, filtro);
    m_paneManager->AttachPane(modelo, filtro);

    propriedades->SetTitle(QStringLiteral("Informações sobre o Imóvel"));
    propriedades->SetOptions(kit::PaneNoCloseable);
    filtro->SetTitle(QStringLiteral("Consulta Tabela de dados"));
    filtro->SetOptions(kit::PaneNoCloseable | kit::PaneNoFloatable);
    modelo->SetTitle(QStringLiteral("Exportar Dados"));
    modelo->SetOptions(kit::PaneNoCloseable | kit::PaneNoFloatable);
    consulta->SetTitle(QStringLiteral("SQL - Consulta Tabela de Dados"));
    consulta->SetOptions(kit::PaneNoFloatable);

    // Every pane's content is made now, so the detail categories exist before the first type
    // is selected whichever pane the user looks at.
    propriedades->Attach(criarGradePropriedades());
    filtro->Attach(CriarGradeFiltro());
    modelo->Attach(criarGradeModelo());
    consulta->Attach(criarPainelSQL());
    // Runs when a pane is shown and attaches its content again. The creating methods return the
    // widget they already made, so what the user entered is kept.
    connect(m_paneManager, &kit::DockingPaneManager::showWindow, this, [this](kit::DockingPane* pane) {
        switch (pane->GetID()) {
        case dbid::ID_PANE_PROPRIEDADES: pane->Attach(criarGradePropriedades()); break;
        case dbid::ID_PANE_FILTRO: pane->Attach(CriarGradeFiltro()); break;
        case dbid::ID_PANE_MODELO: pane->Attach(criarGradeModelo()); break;
        case dbid::ID_PANE_SQL: pane->Attach(criarPainelSQL()); break;
        default: break;
        }
    });
    // Hidden only after its editor exists, so DefinirTextoSQL can update the text while the pane
    // is out of sight.
    m_paneManager->HidePane(consulta);
    propriedades->Select();
    kit::bindPaneCommands(this, this);
}

// Builds the grid on the first call and returns the same one afterwards. A second grid would leave
// the category members pointing at items of a grid that is no longer the one shown.
kit::PropertyGrid* CChildFrame::criarGradePropriedades()
{
    if (m_wndPropriedades)
        return m_wndPropriedades;
    m_wndPropriedades = new kit::PropertyGrid;
    m_wndPropriedades->setAccessibleName(QStringLiteral("Informações sobre o Imóvel"));
    m_wndPropriedades->ShowToolBar(true);
    m_wndPropriedades->LoadToolBar(
        {kit::ID_PROPERTYGRID_CATEGORIZED, kit::ID_PROPERTYGRID_ALPHABETICAL, 0, dbid::ID_EXIBIR_DADOS});
    // Checkable, so that the button can show whether it is on.
    if (QAction* exibir = m_wndPropriedades->GetToolBarAction(dbid::ID_EXIBIR_DADOS))
        exibir->setCheckable(true);
    m_wndPropriedades->SetOwner(this);
    m_pCategoriaEndereco = m_wndPropriedades->AddCategory(QStringLiteral("Endereço"));
    m_pCategoriaEvento = m_wndPropriedades->AddCategory(QStringLiteral("Evento"));
    m_pCategoriaCondominio = m_wndPropriedades->AddCategory(QStringLiteral("Condomínio"));
    m_pCategoriaUnidade = m_wndPropriedades->AddCategory(QStringLiteral("Unidade"));
    m_pCategoriaVistoria = m_wndPropriedades->AddCategory(QStringLiteral("Vistoria"));
    m_pCategoriaLaudo = m_wndPropriedades->AddCategory(QStringLiteral("Laudo de Avaliação"));
    return m_wndPropriedades;
}

// Made once, like the details grid, and so keeps the entered values when the pane is shown again.
kit::PropertyGrid* CChildFrame::criarGradeModelo()
{
    if (m_wndModelo)
        return m_wndModelo;
    m_wndModelo = new kit::PropertyGrid;
    m_wndModelo->setAccessibleName(QStringLiteral("Exportar Dados"));
    m_wndModelo->ShowToolBar(true);
    m_wndModelo->LoadToolBar({dbid::ID_CRIAR_MODELO});
    m_wndModelo->SetOwner(this);
    m_pCatModelo = m_wndModelo->AddCategory(QStringLiteral("Propriedades do Modelo"));
    m_pItemAutor = m_pCatModelo->AddChildItem(new kit::PropertyGridItem(QStringLiteral("Autor")));
    m_pItemNomeRef = m_pCatModelo->AddChildItem(new kit::PropertyGridItem(QStringLiteral("Nome ref. modelo")));
    // Starts with the day on which the grid is made; a window left open past midnight keeps the
    // earlier date.
    m_pItemData = new kit::PropertyGridItemDate(QStringLiteral("Data"), QDate::currentDate());
    // Day, month and four-digit year: 5 March 2024 reads 05/03/2024.
    m_pItemData->SetDateFormat(QStringLiteral("%d/%m/%Y"));
    m_pCatModelo->AddChildItem(m_pItemData);
    m_pItemInfComplementares =
        m_pCatModelo->AddChildItem(new kit::PropertyGridItem(QStringLiteral("Inf. Complementares")));
    m_pItemTipologia = m_pCatModelo->AddChildItem(new kit::PropertyGridItem(QStringLiteral("Tipologia")));
    m_pItemTipologia->SetFlags(kit::PropertyGridItem::HasComboButton);
    for (const char* t : kTipologias)
        m_pItemTipologia->AddConstraint(QString::fromUtf8(t));
    m_pItemTipologia->SetCurrentIndex(m_nTpImovel);
    m_pCatModelo->Expand();
    return m_wndModelo;
}

// Also made once. DefinirTextoSQL may call it before the pane exists, and criarPaineis then
// attaches that same editor.
QPlainTextEdit* CChildFrame::criarPainelSQL()
{
    if (m_wndSQL)
        return m_wndSQL;
    m_wndSQL = new QPlainTextEdit;
    fw::Dialog::setControlId(m_wndSQL, dbid::IDC_SQL);
    m_wndSQL->setAccessibleName(QStringLiteral("SQL - Consulta Tabela de Dados"));
    m_wndSQL->setFrameShape(QFrame::NoFrame);
    m_wndSQL->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Tab moves on to the next control instead of typing a tab character, so the keyboard can
    // leave the editor.
    m_wndSQL->setTabChangesFocus(true);
    QFont fonte = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fonte.setPixelSize(15);
    m_wndSQL->setFont(fonte);
    return m_wndSQL;
}

// Gives an empty text while the editor has not been made.
QString CChildFrame::TextoSQL() const
{
    return m_wndSQL ? m_wndSQL->toPlainText() : QString();
}

void CChildFrame::DefinirTextoSQL(const QString& text)
{
    if (!m_wndSQL)
        criarPainelSQL();
    // Shown, never run: the replacement is not kept for undo.
    m_wndSQL->setUndoRedoEnabled(false);
    m_wndSQL->setPlainText(text);
    // Switched on again so that the user's own typing can be undone, but no further back than this
    // text.
    m_wndSQL->setUndoRedoEnabled(true);
}

// Takes the theme from the main frame, or without one from the stored setting, with the default
// when nothing is stored. The value used is remembered in m_nTema.
void CChildFrame::AplicarTema()
{
    CMainFrame* main = GetMainFrame();
    m_nTema = main ? main->m_nControlTheme
                   : fw::Profile::GetInt(QStringLiteral("Settings"), QStringLiteral("Theme"), kit::kDefaultPaintTheme);
    kit::setControlTheme(this, kit::controlThemeFor(m_nTema));
}

void CChildFrame::AtualizarLegenda(const QString& text, const QIcon& icon)
{
    if (m_wndCaption)
        m_wndCaption->UpdateCaption(text, icon);
}

void CChildFrame::SelecionarItemArvore(int index)
{
    if (m_pTreeView)
        m_pTreeView->SelecionarItem(index);
}

// Resets the filter as OnSelecionaTabela does, but leaves the SQL pane's text alone and posts no
// command, since the document has already made the selection and a command would start it again.
void CChildFrame::SincronizarTabela(int tpImovel)
{
    m_nTpImovel = tpImovel;
    m_strTabela = CConsultaImovel::Tabela(tpImovel);
    m_strFiltro = QStringLiteral("TRUE");
    m_paramsFiltro.clear();
    SelecionarItemArvore(tpImovel);
}

void CChildFrame::OnSelecionaTabela(int tpImovel)
{
    m_strTabela = CConsultaImovel::Tabela(tpImovel);
    m_strFiltro = QStringLiteral("TRUE");
    // The values must match the "?" marks of the condition one for one; "TRUE" has none, so the
    // old values have to go with the old filter.
    m_paramsFiltro.clear();
    DefinirTextoSQL(QStringLiteral("SELECT * From ") + m_strTabela);
    m_nTpImovel = tpImovel;
    // The type is added to the base id, so type 3 sends ID_TABELA_BASE + 3. The command is posted
    // rather than run here, and the frame's table, filter and type are already up to date when the
    // list handles it.
    if (m_pReportView)
        fw::postCommand(m_pReportView, dbid::ID_TABELA_BASE + tpImovel);
    SelecionarItemArvore(tpImovel);
}

// Takes the tree out of its column and then hands it to the caption bar, which can still show it.
// The choice is recorded in the main frame for windows opened later.
void CChildFrame::OcultarListaTabelas()
{
    if (!m_wndSplitterTabelas)
        return;
    m_wndSplitterTabelas->HideColumn(0);
    m_wndCaption->SetChildWindow(m_pTreeView);
    if (CMainFrame* main = GetMainFrame())
        main->m_bTreeView = false;
}

void CChildFrame::MostrarListaTabelas()
{
    if (!m_wndSplitterTabelas)
        return;
    // The caption bar gives up the tree before the column is shown, the reverse of the order in
    // OcultarListaTabelas.
    m_wndCaption->SetChildWindow(nullptr);
    m_wndSplitterTabelas->ShowColumn(0);
    if (CMainFrame* main = GetMainFrame())
        main->m_bTreeView = true;
}

void CChildFrame::OnListaTabelas()
{
    CMainFrame* main = GetMainFrame();
    // The main frame's flag decides when there is one; otherwise the splitter is asked. Both
    // methods called below update the flag themselves.
    const bool mostrada = main ? main->m_bTreeView : !m_wndSplitterTabelas->isPaneHidden(0, 0);
    if (mostrada)
        OcultarListaTabelas();
    else
        MostrarListaTabelas();
}

// Shows or hides the task panel in this window only; other open windows are not touched, and new
// ones read the flag in OnCreateClient.
void CChildFrame::OnBarraBancoDados()
{
    CMainFrame* main = GetMainFrame();
    const bool mostrada = main ? main->m_bTabView : !m_wndSplitter->isPaneHidden(0, 0);
    if (mostrada)
        m_wndSplitter->HideColumn(0);
    else
        m_wndSplitter->ShowColumn(0);
    // The old state was read before the column changed, so its opposite is the new one.
    if (main)
        main->m_bTabView = !mostrada;
}

void CChildFrame::onPushPin()
{
    MostrarListaTabelas();
}

void CChildFrame::showEvent(QShowEvent* event)
{
    fw::ChildFrame::showEvent(event);
    // Sets the initial width a single time, so a width the user drags later survives hiding and
    // showing the window. A show event that comes while the width is still 0 does not use up this
    // one chance.
    if (!m_bLarguraInicial && width() > 0 && m_wndSplitter) {
        // The task panel takes a seventh of the frame's width, and at least what its texts need:
        // the frame may first show before the desktop has maximised the program's window.
        m_bLarguraInicial = true;
        // With a size hint of 220, a frame 1400 wide gives max(220, 200) = 220, and one 2100 wide
        // gives max(220, 300) = 300.
        m_wndSplitter->SetColumnInfo(0, std::max(m_wndTaskPanel->sizeHint().width(), width() / 7), 0);
        m_wndSplitter->RecalcLayout();
    }
}
