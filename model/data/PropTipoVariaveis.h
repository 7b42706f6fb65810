#pragma once
// Page 3 of the model property sheet, "Análise preliminar das variáveis": per variable its
// classification (a choice with an icon), description, decimals and whether it is continuous.
// The list follows the working copy: it is built again whenever page 2 changed the variables.

#include "widgets/PropertyPage.h"

#include "model/doc/ModelWindows.h"

#include <vector>

class QPlainTextEdit;
class QRadioButton;
class QSpinBox;
class CListaVariaveis;

namespace kit {
class PropertyGrid;
class PropertyGridItem;
}

class CPropTipoVariaveis : public kit::PropertyPage {
    Q_OBJECT
public:
    enum {
        IDD = 6158,
        IDC_LISTA = 6299,
        IDC_DESCRICAO = 6300,
        IDC_DISCRETA = 6363,
        IDC_CONTINUA = 6362,
        IDC_DECIMAIS = 6359,
    };

    explicit CPropTipoVariaveis(QWidget* parent = nullptr);
    ~CPropTipoVariaveis() override;

    modeldoc::CPropModelSheetDados* m_pFolha = nullptr;
    CListaVariaveis* m_pCatalogo = nullptr;

    bool OnInitDialog() override;
    bool OnSetActive() override;
    bool OnKillActive() override;
    bool OnApply() override;
    int OnWizardBack() override;

    kit::PropertyGrid* GetLista() const { return m_pLista; }
    QPlainTextEdit* GetDescricao() const { return m_pDescricao; }
    QSpinBox* GetDecimais() const { return m_pDecimais; }
    QRadioButton* GetContinua() const { return m_pContinua; }
    QRadioButton* GetDiscreta() const { return m_pDiscreta; }
    // The property of variable i of the working copy; null when none.
    kit::PropertyGridItem* Propriedade(int variavel) const;

private:
    struct Variavel {
        kit::PropertyGridItem* item = nullptr;
        bool numerica = true;
        int decimais = 0;
        int continua = 0;
        QString descricao;
        bool alterada = false;       // the user changed one of its values
        bool classeAlterada = false;  // ... its classification among them
    };
    void montar();
    void mostrar(kit::PropertyGridItem* item);
    Variavel* selecionada();
    // The variables as the list was built from them: names and kinds.
    QStringList assinatura() const;
    void gravar();

    kit::PropertyGrid* m_pLista;
    QPlainTextEdit* m_pDescricao;
    QSpinBox* m_pDecimais;
    QRadioButton* m_pContinua;
    QRadioButton* m_pDiscreta;
    std::vector<Variavel> m_variaveis;  // in the working copy's order
    QStringList m_assinatura;
    bool m_bMostrando = false;
};
