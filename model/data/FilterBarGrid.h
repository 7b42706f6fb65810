#pragma once
// The filter window: the sample read-only in a grid with a filter bar, where a numeric
// variable's box takes a comparison ("< 500", ">= 2,5", "<> 0", "100") and a text variable's
// box a text to find. On the visible selected rows the user deletes rows, considers them again
// or takes them out of the considered rows; the grid goes back into the model when the
// document saves.

#include "BasicGridCtrl.h"
#include "DadosGrade.h"

#include "framework/ChildFrame.h"
#include "framework/View.h"
#include "model/Modelo.h"
#include "model/doc/ModelWindows.h"

#include <optional>

class CVantroDoc;

namespace modeldata {

// A numeric filter as typed: a comparison and its number. Numbers are read in the display
// notation ("2,5"); the C notation ("2.5") is taken too.
struct FiltroNumerico {
    enum Operador { Igual, Menor, Maior, MenorIgual, MaiorIgual, Diferente };
    Operador operador = Igual;
    double valor = 0.0;
    bool Aceita(double x) const;
};
// The filter of a text; nothing for an empty box or a text without a number (which filters
// nothing), `valido` false for the latter.
std::optional<FiltroNumerico> LerFiltroNumerico(const QString& texto, bool* valido = nullptr);

}  // namespace modeldata

class CFilterBarGridCtrl : public CBasicGridCtrl {
    Q_OBJECT
public:
    explicit CFilterBarGridCtrl(QWidget* parent = nullptr);

    // The variable block the filter reads the variables' kinds from (the view's copy).
    void SetVariaveis(const CModeloVariaveis* variaveis, int primeiraVariavel);
    bool IsItemFilteredByFilterBar(int row, int column, const QString& filter) const override;

private:
    const CModeloVariaveis* m_pVariaveis = nullptr;
    int m_nPrimeiraVariavel = 2;
    // The last filter read, kept so that a pass over many rows reads each box once.
    mutable int m_nColunaCache = -1;
    mutable QString m_strCache;
    mutable std::optional<modeldata::FiltroNumerico> m_cache;
};

class CFilterBarGridView : public fw::View, public modeldoc::IEditorModelo {
    Q_OBJECT
public:
    explicit CFilterBarGridView(CVantroDoc* doc, QWidget* parent = nullptr);
    ~CFilterBarGridView() override;

    void OnInitialUpdate() override;
    void OnActivateView(bool activate, fw::View* activated, fw::View* deactivated) override;
    // Writes the grid back into the model, by variable; false, writing nothing, when the
    // model's layout or rows changed under the window in a way it cannot follow.
    bool SalvarDados(QString& erro) override;

    void ExcluirDados();
    void ReconsiderarDados();
    void DesabilitarDados();

    CFilterBarGridCtrl* GetGrid() const { return m_pGrid; }
    const modeldata::LayoutGrade& Layout() const { return m_layout; }

    bool m_bEditado = false;
    bool m_bDadosAlterados = false;

private:
    // The visible selected rows, or the current row; empty when none.
    std::vector<int> linhasAlvo() const;
    void marcar(bool considerado, bool tipo, int pergunta);
    void marcarEditado();
    void validarFiltro(int column, const QString& text);

    QPointer<CVantroDoc> m_pDoc; // the window may outlive its document at shutdown
    CFilterBarGridCtrl* m_pGrid;
    // The variables the grid was filled with, and when.
    modeldata::VinculoModelo m_Vinculo;
    modeldata::LayoutGrade m_layout{-1, 0, 1, 2};
    int m_nLinhas = 0;
    int m_nVariaveis = 0;
};

class CFilterBarGridFrame : public fw::ChildFrame {
    Q_OBJECT
public:
    CFilterBarGridFrame();
};
