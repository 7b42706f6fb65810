/*
 * Declares the frame that creates the list's bars, controls and docking manager and hands them out
 * through its getters. These pointers are null until OnCreateClient runs, so callers must allow
 * for null before that.
 */
#pragma once
// The frame of a model's variable list: always maximised, with the list's floating column
// chooser and filter box and the collapsed "Anotações" pane at the bottom.

#include "framework/ChildFrame.h"
#include "model/DataModel.h"

class QDockWidget;

namespace kit {
class DockingPaneManager;
class ReportFilterEditControl;
class ReportSubListControl;
}

class CVtqChildFrame : public fw::ChildFrame, public CDataModel {
    Q_OBJECT
public:
    // The bar and control ids of the chooser and the filter also serve, written as decimal text,
    // as the Qt object names of those widgets.
    enum {
        IDD_COLUNAS = 6107,
        IDC_COLUNAS = 6200,
        ID_BARRA_COLUNAS = 34032,
        IDD_FILTRO = 6148,
        IDC_FILTRO = 6228,
        ID_BARRA_FILTRO = 32941,
        ID_PANE_ANOTACOES = 6393,
        ID_LISTA_COLUNAS = 34135,
    };

    CVtqChildFrame();
    ~CVtqChildFrame() override;

    bool OnCreateClient(fw::CreateContext& ctx) override;

    kit::ReportSubListControl* GetListaColunas() const { return m_pColunas; }
    kit::ReportFilterEditControl* GetFiltro() const { return m_pFiltro; }
    QDockWidget* GetBarraColunas() const { return m_pBarraColunas; }
    QDockWidget* GetBarraFiltro() const { return m_pBarraFiltro; }
    kit::DockingPaneManager* GetPaneManager() const { return m_pPanes; }
    bool IsListaColunasVisivel() const { return m_bListaColunas; }

private:
    void OnListaColunas();
    void aoFechar();

    // The destructor deletes none of these: Qt's parent chain owns the bars and the controls
    // inside them.
    kit::DockingPaneManager* m_pPanes = nullptr;
    QDockWidget* m_pBarraColunas = nullptr;
    QDockWidget* m_pBarraFiltro = nullptr;
    kit::ReportSubListControl* m_pColunas = nullptr;
    kit::ReportFilterEditControl* m_pFiltro = nullptr;
    // Flipped by the command, and set back to false when the bar is hidden by other means.
    bool m_bListaColunas = false;
};
