#pragma once
// "Regressão Linear": the options of the regression search and, per numeric variable, its
// transformation, expected sign, whether it takes part and which one is the dependent. "Calcular"
// checks the choices on a copy of the model and writes them only when every check passes, so a
// refused OK leaves the model as it was.

#include "framework/Dialog.h"
#include "model/doc/Property.h"

#include <vector>

class CModelo;
class CDadosModelo;
class CExtGridCellCheckBoxEx;
class CGridCtrlEx;
class CProperty_ComboFitLR;
class CProperty_ComboVarVinc;
class CProperty_Number;

namespace kit {
class Caption;
class MarkupLabel;
class PropertyGrid;
class PropertyGridItem;
}

class CFitRLDlg : public fw::Dialog, public CJanelaNotificacao {
    Q_OBJECT
public:
    enum { IDD = 6151 };
    enum Coluna { colVariavel, colTransformacao, colRestricao, colI, colD };

    CFitRLDlg(CModelo& modelo, CDadosModelo& dados, QWidget* parent = nullptr);

    bool OnInitDialog() override;
    void OnOK() override;
    void OnNotificacao(int mensagem, qint64 primeiro, qint64 segundo) override;

    // The data check of the working copy: a constant variable, then pairs with |r| >= 0.99.
    bool VerificarDados(CModelo& copia);

    CGridCtrlEx* Grade() const { return m_grade; }
    kit::PropertyGrid* Propriedades() const { return m_propriedades; }
    kit::MarkupLabel* Aviso() const { return m_aviso; }

    // Grid row <-> variable index (numeric variables only, in variable order).
    int VariavelDaLinha(int linha) const { return m_variaveis[size_t(linha)]; }
    int LinhaDependente() const { return m_nLinhaDependente; }

private:
    void PreencherGrade();
    void OnCheck(int codigo, int numero);
    // Changed by the user: edited, or no longer showing what the dialog loaded.
    bool Alterado(const kit::PropertyGridItem* item) const;

    CModelo& m_Modelo;
    CDadosModelo& m_Dados;
    kit::Caption* m_caption = nullptr;
    kit::MarkupLabel* m_aviso = nullptr;
    kit::PropertyGrid* m_propriedades = nullptr;
    CGridCtrlEx* m_grade = nullptr;
    bool m_bGuarda = true;
    int m_nLinhaDependente = -1;
    std::vector<int> m_variaveis;
    std::vector<std::pair<const kit::PropertyGridItem*, QString>> m_carregados;

    kit::PropertyGridItem* m_pTipo = nullptr;
    CProperty_ComboFitLR* m_pTransformacoes = nullptr;
    kit::PropertyGridItem* m_pSelecao = nullptr;
    kit::PropertyGridItem* m_pCoeficientes = nullptr;
    CProperty_Number* m_pNumeroModelos = nullptr;
    kit::PropertyGridItem* m_pClassificacao = nullptr;
    kit::PropertyGridItem* m_pCategoria = nullptr;
    CProperty_ComboVarVinc* m_pVariavelBase = nullptr;
};
