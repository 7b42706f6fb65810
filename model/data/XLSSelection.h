#pragma once
// The selection of a worksheet grid, handed from the grid to the worksheet window's pane: the
// range chosen (1-based, both ends included), the worksheet's size, which sheet it is, and
// whether the first row holds the variables' names.

#include <QString>

struct CXLSSelection {
    int nLinhaInicial = 0;
    int nLinhaFinal = 0;
    int nColunaInicial = 0;
    int nColunaFinal = 0;
    int nColunas = 0;              // the worksheet's last used column
    int nLinhas = 0;               // the worksheet's last used row
    int nTotalPlanilhas = 0;       // worksheets in the workbook
    int nPlanilhaSelecionada = 0;  // the sheet's tab, from 1
    int nReserva1 = 0;
    int nReserva2 = 0;
    QString varNomePlanilha;
    bool bPrimeiraLinha = true;

    bool operator==(const CXLSSelection&) const = default;
};

// The window that shows a grid's selection (the worksheet window); the grid view finds it
// among its parents.
class IXLSSelectionFrame {
public:
    virtual void SetSelection(CXLSSelection selecao) = 0;

protected:
    ~IXLSSelectionFrame() = default;
};
