#pragma once
// Page 4 of the model property sheet, "Informe a senha para o modelo": whether the model is
// protected, with which kind, and a new password typed twice. The edits never show the stored
// password: left empty with the protection on, they keep it.

#include "widgets/PropertyPage.h"

class CListaVariaveis;
class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QRadioButton;

namespace modeldoc {
struct CPropModelSheetDados;
}

class CPropSenhaModelo : public kit::PropertyPage {
    Q_OBJECT
public:
    enum {
        IDD = 6157,
        IDC_PROTEGIDO = 6220,
        IDC_SENHA = 6358,
        IDC_REDIGITE = 6359,
        IDC_SOMENTE_LEITURA = 6361,
        IDC_ACESSO_COMPLETO = 6364,
    };
    static constexpr int kTamanhoMinimo = 6;
    static constexpr int kTamanhoMaximo = 12;

    explicit CPropSenhaModelo(QWidget* parent = nullptr);

    // The sheet's working copy, read when the page shows and written on commit.
    modeldoc::CPropModelSheetDados* m_pFolha = nullptr;
    CListaVariaveis* m_pCatalogo = nullptr;

    bool OnInitDialog() override;
    void DoDataExchange(fw::DataExchange& dx) override;
    bool OnSetActive() override;
    bool OnWizardFinish() override;
    bool OnApply() override;

    QString m_strSenha;
    QString m_strRedigite;

private:
    void OnProtegido();
    void OnTipo(int tipo);
    // Finish and Apply alike; false keeps the sheet open on the page.
    bool Confirmar();
    void habilitar(bool on);

    QCheckBox* m_check;
    QLineEdit* m_senha;
    QLineEdit* m_redigite;
    QRadioButton* m_somenteLeitura;
    QRadioButton* m_acessoCompleto;
};
