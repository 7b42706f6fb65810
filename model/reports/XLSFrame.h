#pragma once
// The window of a workbook opened to become a model: one tab per worksheet at the bottom, each a
// read-only grid of the sheet, and the pane "Planilha do Excel" at the left, which shows the
// workbook, the selection of the sheet in front and the choices the new model takes (the block,
// whether its first row holds the names, the area and the typology).

#include "model/data/XLSSelection.h"

#include "framework/ChildFrame.h"
#include "framework/View.h"
#include "platform/spreadsheet/Spreadsheet.h"

#include <QPointer>

#include <vector>

class QToolBar;
class CXLSDoc;
class CXLSGridView;
class ISpreadsheetWorksheet;

namespace kit {
class DockingPane;
class DockingPaneManager;
class PropertyGrid;
class PropertyGridItem;
class PropertyGridItemBool;
class PropertyGridItemNumber;
class SheetTabs;
}

class CXLSFrame : public fw::ChildFrame, public IXLSSelectionFrame {
    Q_OBJECT
public:
    enum { ID_PANE = 6092, ID_BARRA_EDICAO = 6055, IDS_BARRA_EDICAO = 6006 };

    CXLSFrame();
    ~CXLSFrame() override;

    bool OnCreateClient(fw::CreateContext& ctx) override;

    // Shows a sheet's selection in the pane, replacing whatever was typed there.
    void SetSelection(CXLSSelection selecao) override;
    // The document's areas, `atual` current; and the typologies of an area (by its code).
    void CarregarAreas(CXLSDoc* doc, int atual);
    void CarregarTipologias(CXLSDoc* doc, int area);
    // The pane's grid, made on the first call.
    kit::PropertyGrid* CriarGradePropriedades();
    // The pane's title names the kind of the workbook at `path`: an OpenDocument spreadsheet is
    // no "Planilha do Excel".
    void MostrarTipoPlanilha(const QString& path);

    // What the document's save reads.
    int GetColunaInicial() const;
    int GetColunaFinal() const;
    int GetLinhaInicial() const;
    int GetLinhaFinal() const;
    bool GetPrimeiraLinha() const;
    // Catalogue codes of the current area and typology; 0 when the list has none.
    int GetArea() const;
    int GetTipologia() const;

    const CXLSSelection& GetSelecao() const { return m_selecao; }
    kit::DockingPaneManager* GetPaneManager() const { return m_pPanes; }
    QToolBar* GetBarraEdicao() const { return m_pBarra; }
    kit::PropertyGridItem* GetItem(const QString& caption) const;

private:
    void OnGridValueChanged(kit::PropertyGridItem* item);

    QPointer<kit::PropertyGrid> m_wndPropertyGrid;
    kit::PropertyGridItem* m_pArea = nullptr;
    kit::PropertyGridItem* m_pTipologia = nullptr;
    kit::PropertyGridItemNumber* m_pTotalPlanilhas = nullptr;
    kit::PropertyGridItemNumber* m_pPlanilhaSelecionada = nullptr;
    kit::PropertyGridItem* m_pNomePlanilha = nullptr;
    kit::PropertyGridItemNumber* m_pColunas = nullptr;
    kit::PropertyGridItemNumber* m_pLinhas = nullptr;
    kit::PropertyGridItemBool* m_pPrimeiraLinha = nullptr;
    kit::PropertyGridItemNumber* m_pColunaInicial = nullptr;
    kit::PropertyGridItemNumber* m_pColunaFinal = nullptr;
    kit::PropertyGridItemNumber* m_pLinhaInicial = nullptr;
    kit::PropertyGridItemNumber* m_pLinhaFinal = nullptr;
    kit::DockingPaneManager* m_pPanes = nullptr;
    QToolBar* m_pBarra = nullptr;
    CXLSSelection m_selecao;
};

class CXLSTabView : public fw::View {
    Q_OBJECT
public:
    enum { IDC_TABS = 6062 };

    explicit CXLSTabView(fw::Document* doc, QWidget* parent = nullptr);

    // Tabs "Plan1", "Plan2", ..., up to `n` (those made before stay), each with its grid view;
    // the first tab's grid is made at once, the others' when their tab is first shown (a workbook
    // may hold thousands of sheets). 1, or -1 when a view could not be made.
    int CriarPlanilhas(int n);
    // Shows the worksheet in tab i (from 1), now or when its grid is made; the tab keeps a
    // reference to it.
    int AnexarPlanilha(ISpreadsheetWorksheet* planilha, int i);
    // Makes the current tab's grid view the frame's active view and shows its selection.
    void AtivarPlanilha();
    // The current tab (from 0); -1 without tabs.
    int pageIndex() const;

    kit::SheetTabs* GetTabCtrl() const { return m_pTabCtrl; }
    // The tab's grid view, made now if it was not yet.
    CXLSGridView* GetGridView(int tab) const;
    CXLSGridView* GetCurrentGridView() const;

    void OnInitialUpdate() override;
    void OnActivateView(bool activate, fw::View* activated, fw::View* deactivated) override;

private:
    kit::SheetTabs* m_pTabCtrl;
    bool m_bAtivando = false;
    bool m_bIniciada = false;  // the views had their initial update: a grid made later gets its own
    std::vector<SpreadsheetPtr<ISpreadsheetWorksheet>> m_planilhas;  // per tab, until its grid takes it
};
