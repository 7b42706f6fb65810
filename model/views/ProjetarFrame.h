#pragma once
// The projection window's frame: three docked panes, each a property grid that shows the
// valuation of the current item (regression, networks, data envelope), a tool bar with the
// projection commands and a box telling which item is current. It keeps the parameters of a
// projection: the confidence level, the estimate of a dependent in ln, and the chosen model.

#include "framework/ChildFrame.h"

class QLineEdit;
class QToolBar;
class CVantroDoc;

namespace kit {
class DockingPaneManager;
class DockingPane;
class PropertyGrid;
class PropertyGridItem;
}

namespace projecao {

// Pane, control and string ids of the projection window.
enum : int {
    IDP_REGRESSAO = 6026,
    IDP_REDES = 6027,
    IDP_DEA = 6028,
    IDC_ITEM = 6182,
    IDC_GRADE = 6000,
    IDS_NIVEL = 6001,
    IDS_ESTIMATIVA = 6002,
    IDS_EXTRAPOLAR = 6005,
    IDS_BARRA = 6006,
    IDS_MINIMO_DADOS = 6010,
    IDS_MAXIMO_DADOS = 6014,
    IDS_POSICAO = 6015,
    IDS_DESABILITADAS = 6317,
    IDS_NUMERICA = 6319,
    IDS_TEXTO = 6328,
    IDS_SEM_RELATORIO = 6348,
    IDS_PROTEGIDO = 6353,
};

// The commands of the tool bar.
enum : int {
    ID_PROJETAR = 34024,
    ID_ADICIONAR = 34021,
    ID_EXCLUIR = 34026,
    ID_PROPRIEDADES = 34115,
    ID_RELATORIO = 34022,
    ID_VOLTAR = 34027,
    ID_AVANCAR = 34025,
};

// The confidence levels, in the Student table's column order.
inline constexpr const char* kNiveis[] = {"99%", "98%", "95%", "90%", "80%", "60%", "50%", "40%", "20%", "10%"};

void RegistrarTextos();

}  // namespace projecao

class CProjetarFrame : public fw::ChildFrame {
    Q_OBJECT
public:
    CProjetarFrame();

    bool OnCreateClient(fw::CreateContext& ctx) override;

    kit::PropertyGrid* GetGridRL();
    kit::PropertyGrid* GetGridRNA();
    kit::PropertyGrid* GetGridDEA();
    kit::DockingPaneManager* GetPaneManager() const { return m_pPanes; }
    QToolBar* GetBarra() const { return m_pBarra; }
    QLineEdit* GetEditItem() const { return m_editItem; }

    // The chosen confidence level (the Student table's column, 4 when none) and estimate
    // (0 "Moda", 1 "Mediana", 2 "Média").
    int Nivel() const;
    int Estimativa() const;

    // Regression grid: the groups "Valor Unitário" and "Valor Total" (minimum, mean,
    // maximum), "Intervalo Predição" (total pair, then unit pair), "Campo de Arbítrio" and
    // "Parâmetros".
    kit::PropertyGridItem* m_pCatUnitario = nullptr;
    kit::PropertyGridItem* m_pCatTotal = nullptr;
    kit::PropertyGridItem* m_pUnitario[3] = {};
    kit::PropertyGridItem* m_pTotal[3] = {};
    kit::PropertyGridItem* m_pCatPredicao = nullptr;
    kit::PropertyGridItem* m_pPredicao[4] = {};
    kit::PropertyGridItem* m_pCatArbitrio = nullptr;
    kit::PropertyGridItem* m_pRLMinimo = nullptr;
    kit::PropertyGridItem* m_pRLMaximo = nullptr;
    kit::PropertyGridItem* m_pCatParametros = nullptr;
    kit::PropertyGridItem* m_pNivel = nullptr;
    kit::PropertyGridItem* m_pEstimativa = nullptr;
    kit::PropertyGridItem* m_pCorrelacao = nullptr;
    // Network grid.
    kit::PropertyGridItem* m_pCatRNA = nullptr;
    kit::PropertyGridItem* m_pRNAUnitario = nullptr;
    kit::PropertyGridItem* m_pRNATotal = nullptr;
    kit::PropertyGridItem* m_pCatBagging = nullptr;
    kit::PropertyGridItem* m_pBagUnitario = nullptr;
    kit::PropertyGridItem* m_pBagTotal = nullptr;
    kit::PropertyGridItem* m_pRNAMinimo = nullptr;
    kit::PropertyGridItem* m_pRNAMaximo = nullptr;
    kit::PropertyGridItem* m_pBagMinimo = nullptr;
    kit::PropertyGridItem* m_pBagMaximo = nullptr;

private:
    void valorAlterado(kit::PropertyGridItem* item);
    CVantroDoc* documento() const;

    kit::DockingPaneManager* m_pPanes = nullptr;
    QToolBar* m_pBarra = nullptr;
    QLineEdit* m_editItem = nullptr;
    kit::PropertyGrid* m_gridRL = nullptr;
    kit::PropertyGrid* m_gridRNA = nullptr;
    kit::PropertyGrid* m_gridDEA = nullptr;
};
