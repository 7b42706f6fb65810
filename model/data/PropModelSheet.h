#pragma once
// The model property sheet: what a model is (identification, variables, their kinds and uses,
// password), on a working copy the caller fills and reads back. A wizard for a new model; a
// form with a navigation list for the properties of an open model and for a worksheet turned
// into a model.

#include "widgets/PropertyPage.h"
#include "widgets/PropertySheetDialog.h"

#include "model/doc/ModelWindows.h"
#include "model/doc/PropSenhaModelo.h"

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class CListaVariaveis;
class CPropNomeVariaveis;
class CPropTipoVariaveis;

namespace kit {
class DateEdit;
}

// Page 1: the model's identification.
class CPropNovoModelo : public kit::PropertyPage {
    Q_OBJECT
public:
    enum {
        IDD = 6155,
        IDC_AUTOR = 6358,
        IDC_NOME = 6359,
        IDC_DATA = 6295,
        IDC_AREA = 6356,
        IDC_TIPOLOGIA = 6357,
        IDC_DESCRICAO = 6360,
    };

    explicit CPropNovoModelo(QWidget* parent = nullptr);

    modeldoc::CPropModelSheetDados* m_pFolha = nullptr;
    CListaVariaveis* m_pCatalogo = nullptr;

    bool OnInitDialog() override;
    bool OnSetActive() override;
    int OnWizardNext() override;
    bool OnApply() override;

    QLineEdit* GetAutor() const { return m_autor; }
    QLineEdit* GetNome() const { return m_nome; }
    kit::DateEdit* GetData() const { return m_data; }
    QComboBox* GetArea() const { return m_area; }
    QComboBox* GetTipologia() const { return m_tipologia; }
    QPlainTextEdit* GetDescricao() const { return m_descricao; }

private:
    void preencherTipologias(int area);
    void gravar();

    QLineEdit* m_autor;
    QLineEdit* m_nome;
    kit::DateEdit* m_data;
    QComboBox* m_area;
    QComboBox* m_tipologia;
    QPlainTextEdit* m_descricao;
    bool m_bPreenchendo = false;
};

class CPropModelSheet : public kit::PropertySheetDialog {
    Q_OBJECT
public:
    // The look follows dados.Aparencia: 6 the wizard, anything else the navigation list.
    explicit CPropModelSheet(modeldoc::CPropModelSheetDados& dados, QWidget* parent = nullptr);
    ~CPropModelSheet() override;

    bool OnInitDialog() override;
    // The sheet closes only on variable names fit for a model, also names it was given and the
    // user never edited: an empty or repeated one shows the names page on it.
    void OnOK() override;

    CPropNovoModelo* GetPaginaModelo() const { return m_pModelo.get(); }
    CPropNomeVariaveis* GetPaginaNomes() const { return m_pNomes.get(); }
    CPropTipoVariaveis* GetPaginaTipos() const { return m_pTipos.get(); }
    CPropSenhaModelo* GetPaginaSenha() const { return m_pSenha.get(); }
    QLabel* GetEtapa() const { return m_pEtapa; }
    QProgressBar* GetProgresso() const { return m_pProgresso; }

protected:
    void OnActivatePage(kit::PropertyPage* page) override;

private:
    bool conferirNomes();

    modeldoc::CPropModelSheetDados& m_Dados;
    std::unique_ptr<CPropNovoModelo> m_pModelo;
    std::unique_ptr<CPropNomeVariaveis> m_pNomes;
    std::unique_ptr<CPropTipoVariaveis> m_pTipos;
    std::unique_ptr<CPropSenhaModelo> m_pSenha;
    QLabel* m_pEtapa = nullptr;
    QProgressBar* m_pProgresso = nullptr;
};

// Runs the sheet on the working copy; IDCANCEL when cancelled.
int ExecutarPropModelSheet(modeldoc::CPropModelSheetDados& dados);
