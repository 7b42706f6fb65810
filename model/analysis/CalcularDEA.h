#pragma once
// "Calcular DEA - Envoltória de Dados": the correlations of the DEA variables and, per considered
// variable, the transformation under which it enters the frontier. Every opening starts from "x";
// the codes reach the model only on "Calcular".

#include "framework/Dialog.h"

#include <vector>

class CModelo;
class CDadosModelo;
class CGridCtrlEx;
class QLabel;

namespace kit {
class PropertyGrid;
class PropertyGridItem;
}

class CCalcularDEA : public fw::Dialog {
    Q_OBJECT
public:
    enum { IDD = 6137 };

    CCalcularDEA(CModelo& modelo, CDadosModelo& dados, QWidget* parent = nullptr);

    bool OnInitDialog() override;
    void OnOK() override;

    CGridCtrlEx* Grade() const { return m_grade; }
    // The model and data the grid was computed from.
    const CModelo& Modelo() const { return m_Modelo; }
    const CDadosModelo& Dados() const { return m_Dados; }
    kit::PropertyGrid* Propriedades() const { return m_propriedades; }
    // Why cells of the grid are blank (hidden when none is).
    QLabel* Nota() const { return m_nota; }
    // The item of the g-th considered variable (from 0).
    kit::PropertyGridItem* Item(int g) const { return g >= 0 && g < int(m_itens.size()) ? m_itens[size_t(g)] : nullptr; }

private:
    CModelo& m_Modelo;
    CDadosModelo& m_Dados;
    int m_nNvConsid = 0;
    CGridCtrlEx* m_grade = nullptr;
    kit::PropertyGrid* m_propriedades = nullptr;
    QLabel* m_nota = nullptr;
    std::vector<kit::PropertyGridItem*> m_itens;
};
