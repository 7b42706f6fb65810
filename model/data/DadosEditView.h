#pragma once
// The two grids of the data window: the sample (row number, considered and kind ticks, one
// column per variable) and the items to value (one column per variable). Each edits its own
// grid only; the data window writes the grids into the model when the document saves, driven
// by the two flags below.

#include "BasicGridCtrl.h"
#include "DadosGrade.h"

#include "framework/View.h"
#include "model/Modelo.h"

class CDadosFrame;
class CDadosModelo;
class CVantroDoc;

class CDadosEditView : public fw::View {
    Q_OBJECT
public:
    explicit CDadosEditView(CVantroDoc* doc, QWidget* parent = nullptr);
    ~CDadosEditView() override;

    void OnInitialUpdate() override;
    void OnActivateView(bool activate, fw::View* activated, fw::View* deactivated) override;
    void OnBeginPrinting(QPainter& painter, fw::PrintInfo& info) override;
    void OnPrint(QPainter& painter, fw::PrintInfo& info) override;
    void OnEndPrinting(QPainter& painter, fw::PrintInfo& info) override;

    // The data window's copy of the variable block; set before the initial update.
    void SetVariaveis(const CModeloVariaveis* variaveis) { m_pVariaveis = variaveis; }
    CBasicGridCtrl* GetGrid() const { return m_pGrid; }
    const modeldata::LayoutGrade& Layout() const { return m_layout; }
    bool IsProjecao() const { return m_bProjecao; }

    // Appends one row; appends the rows the add-data dialog asks for; deletes the selected
    // rows or the current one (with a question).
    void AdicionarLinha() { AdicionarLinhas(1); }
    void AdicionarDados();
    void ExcluirDados();

    // The current cell into the frame's boxes; the value box into the current cell.
    void AtualizarCaixas();
    void GravarCaixaValor();

    bool m_bEnterAbaixo = false;
    bool m_bEditado = false;
    bool m_bDadosAlterados = false;
    int m_bSeletorColunas = 0;

protected:
    virtual void preencher();
    virtual void alternarSeletorColunas();
    CDadosFrame* frame() const;
    void aoAlterarItem(int row, int column);
    void marcarEditado(bool dados);
    void renumerar();
    // Appends `n` rows at once and shows the last.
    virtual void AdicionarLinhas(int n);

    CVantroDoc* m_pDoc;
    CBasicGridCtrl* m_pGrid;
    const CModeloVariaveis* m_pVariaveis = nullptr;
    modeldata::LayoutGrade m_layout;
    bool m_bProjecao = false;
    int m_nLinhas = 0;
    int m_nVariaveis = 0;
    qint64 m_nNovas = 0;  // rows added so far (their data values run -1, -2, ...)
};

class CDadosAvalView : public CDadosEditView {
    Q_OBJECT
public:
    explicit CDadosAvalView(CVantroDoc* doc, QWidget* parent = nullptr);

    int m_bSeletorColunasAval = 0;

protected:
    void AdicionarLinhas(int n) override;
    void preencher() override;
    void alternarSeletorColunas() override;
};
