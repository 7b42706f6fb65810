#pragma once
// The frame of the property-database window: the task panel of tables, the caption bar "Banco
// de dados", the table tree, the record list over the photo pane in nested splitters, and four
// docking panes (the selected record's details, the filter, the model properties and the SQL
// of the list). It keeps the type it shows and the filter condition, and runs the commands of
// the window.

#include "FiltroItem.h"

#include "framework/ChildFrame.h"

#include <QIcon>
#include <QPointer>
#include <QVariantList>

#include <utility>
#include <vector>

class CItemTreeView;
class CQuoralDoc;
class CReportView;
class QPlainTextEdit;
class QTreeWidget;

namespace kit {
class Caption;
class DockingPane;
class DockingPaneManager;
class PropertyGrid;
class PropertyGridItem;
class PropertyGridItemDate;
class SplitterWnd;
class TaskPanel;
class TaskPanelItem;
} // namespace kit

class CChildFrame : public fw::ChildFrame {
    Q_OBJECT
public:
    explicit CChildFrame(QWidget* parent = nullptr);
    ~CChildFrame() override;

    // Splitters and views, then the panes, grids and theme.
    bool OnCreateClient(fw::CreateContext& ctx) override;

    CQuoralDoc* GetDocument() const;

    // Hides the table tree; the caption bar then offers it in a pop-up with a pushpin.
    void OcultarListaTabelas();
    // Shows the table tree in its column again.
    void MostrarListaTabelas();
    // The main frame's paint theme on the frame's own windows.
    void AplicarTema();
    // Text and icon of the caption bar "Banco de dados".
    void AtualizarLegenda(const QString& text, const QIcon& icon);

    // The frame's own selection of a type: table name, filter "TRUE", the SQL pane, then the
    // document's selection through the record list, and the tree item.
    void OnSelecionaTabela(int tpImovel);
    // Brings the frame in line with a type the document selected (no command is sent).
    void SincronizarTabela(int tpImovel);
    // Selects the tree item of the type (0: the root) without sending its command again.
    void SelecionarItemArvore(int index);

    // The filter grid, made once.
    kit::PropertyGrid* CriarGradeFiltro();
    // Composes the condition of the filter grid into m_strFiltro and m_paramsFiltro and shows
    // it, with the values in place, in the SQL pane.
    void MontarFiltro();
    // The condition with its values written in place, for reading (never run).
    QString TextoFiltro() const;
    // Tells the user when the pane shows choices that "Adicionar filtro" has not made into the
    // filter the list runs with; the funnel runs with the filter added last.
    void AvisarFiltroNaoAdicionado();

    // Commands.
    void OnEditar();
    void OnAdicionarFiltro();
    void OnFiltrar();
    void OnLimparFiltro();
    void OnConectarBancoDados();
    void OnImportarModelo();
    void OnVisualizarLaudo();
    void OnListaTabelas();
    void OnBarraBancoDados();
    void OnExibirDados();
    // The task panel's menu command on an item.
    void OnTaskPanelMenu(kit::TaskPanelItem* item, int command);

    // The SQL pane's text.
    QString TextoSQL() const;
    void DefinirTextoSQL(const QString& text);

    // Splitters: outer (task panel | data), data (caption / tables), tables (tree | list) and
    // list (records / photos).
    kit::SplitterWnd* m_wndSplitter = nullptr;
    kit::SplitterWnd* m_wndSplitterDados = nullptr;
    kit::SplitterWnd* m_wndSplitterTabelas = nullptr;
    kit::SplitterWnd* m_wndSplitterLista = nullptr;
    kit::TaskPanel* m_wndTaskPanel = nullptr;
    kit::Caption* m_wndCaption = nullptr;
    CItemTreeView* m_pTreeView = nullptr;
    QTreeWidget* m_pTreeCtrl = nullptr;
    CReportView* m_pReportView = nullptr;
    QPointer<QWidget> m_pImageView;
    kit::DockingPaneManager* m_paneManager = nullptr;
    kit::PropertyGrid* m_wndPropriedades = nullptr;
    kit::PropertyGrid* m_wndFiltro = nullptr;
    kit::PropertyGrid* m_wndModelo = nullptr;
    QPlainTextEdit* m_wndSQL = nullptr;

    // The detail categories of the selected record.
    kit::PropertyGridItem* m_pCategoriaEndereco = nullptr;
    kit::PropertyGridItem* m_pCategoriaEvento = nullptr;
    kit::PropertyGridItem* m_pCategoriaCondominio = nullptr;
    kit::PropertyGridItem* m_pCategoriaUnidade = nullptr;
    kit::PropertyGridItem* m_pCategoriaVistoria = nullptr;
    kit::PropertyGridItem* m_pCategoriaLaudo = nullptr;

    // The model properties.
    kit::PropertyGridItem* m_pCatModelo = nullptr;
    kit::PropertyGridItem* m_pItemAutor = nullptr;
    kit::PropertyGridItem* m_pItemNomeRef = nullptr;
    kit::PropertyGridItem* m_pItemTipologia = nullptr;
    kit::PropertyGridItem* m_pItemInfComplementares = nullptr;
    kit::PropertyGridItemDate* m_pItemData = nullptr;

    // The type shown (0 until a table is selected), its table and the filter condition: SQL
    // with "?" for every value, the values in m_paramsFiltro.
    int m_nTpImovel = 0;
    QString m_strTabela;
    QString m_strFiltro;
    QVariantList m_paramsFiltro;
    // The condition of the pane as it was made, before the user chose anything in it.
    QString m_strFiltroPainelNovo;
    QVariantList m_paramsFiltroPainelNovo;
    int m_nTema = 0;
    bool m_bExibirDados = false;

    // The filter grid.
    std::vector<CFiltroItem> m_vecFiltros;
    kit::PropertyGridItem* m_pCatEndereco = nullptr;
    kit::PropertyGridItem* m_pCatDatas = nullptr;
    kit::PropertyGridItem* m_pCatEvento = nullptr;
    kit::PropertyGridItem* m_pCatFiltro = nullptr;
    kit::PropertyGridItem* m_pItemUF = nullptr;
    kit::PropertyGridItem* m_pItemMunicipio = nullptr;
    kit::PropertyGridItem* m_pItemBairro = nullptr;
    kit::PropertyGridItemDate* m_pItemDataDe = nullptr;
    kit::PropertyGridItemDate* m_pItemDataAte = nullptr;
    kit::PropertyGridItem* m_pItemOrigem = nullptr;
    kit::PropertyGridItem* m_pItemTipoNegocio = nullptr;
    kit::PropertyGridItem* m_pItemCampo = nullptr;
    kit::PropertyGridItem* m_pItemClassificacao = nullptr;
    kit::PropertyGridItem* m_pItemCriterios = nullptr;
    kit::PropertyGridItem* m_pItemOU = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    bool criarCliente(fw::CreateContext& ctx);
    void criarPaineis();
    void criarTaskPanel();
    void criarLegenda();
    kit::PropertyGrid* criarGradePropriedades();
    kit::PropertyGrid* criarGradeModelo();
    QPlainTextEdit* criarPainelSQL();
    void registrarComandos();
    void encaminhar(fw::CommandId id, fw::CommandId toList);
    // Posts the command to the view unless it waits there already.
    void postarUmaVez(fw::View* alvo, fw::CommandId id);
    void onFiltroValorAlterado(kit::PropertyGridItem* item);
    void onTaskPanelRightClick(kit::TaskPanelItem* item, const QPoint& globalPos);
    void onPushPin();
    void escolherBairros(kit::PropertyGridItem* item);
    QStringList nomesBairros() const;
    // The condition the pane's choices compose: SQL with "?" for every value, and the values.
    std::pair<QString, QVariantList> condicaoDoPainel() const;

    bool m_bLarguraInicial = false;
    // The commands posted to a view and not yet run there.
    std::vector<fw::CommandId> m_encaminhados;
};
