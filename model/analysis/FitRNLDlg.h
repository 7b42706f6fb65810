#pragma once
// "Regressão Não Linear": the selected linear model's variables for review and the two options
// of the fit. The options reach the model only when "Calcular" accepts them.

#include "framework/Dialog.h"

class CModelo;
class CGridCtrlEx;
class CProperty_Number;

namespace kit {
class PropertyGrid;
}

class CFitRNLDlg : public fw::Dialog {
    Q_OBJECT
public:
    enum { IDD = 6147 };
    static constexpr double kErroInicial = 0.001;

    explicit CFitRNLDlg(CModelo& modelo, QWidget* parent = nullptr);

    bool OnInitDialog() override;
    void OnOK() override;

    CGridCtrlEx* Grade() const { return m_grade; }
    CProperty_Number* Iteracoes() const { return m_pIteracoes; }
    CProperty_Number* Erro() const { return m_pErro; }

private:
    CModelo& m_Modelo;
    kit::PropertyGrid* m_propriedades = nullptr;
    CGridCtrlEx* m_grade = nullptr;
    CProperty_Number* m_pIteracoes = nullptr;
    CProperty_Number* m_pErro = nullptr;
    int m_nDependente = -1;
};
