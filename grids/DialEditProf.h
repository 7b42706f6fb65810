#pragma once
// The dialog in which one professional is added or edited through the recordset of the
// professionals grid: company and occupation chosen from the editor's lists, CPF (stored as its
// digits), name (required) and CREA.

#include "DDXFields.h"
#include "DataComboBox.h"

#include "framework/Dialog.h"
#include "framework/SessionEnd.h"

#include <functional>
#include <memory>

namespace kit {
class IconButton;
class MaskEdit;
} // namespace kit

class CDialEditProf : public fw::Dialog, public fw::SessionEnd {
    Q_OBJECT
public:
    enum { IDD = 366, IDC_CODIGO = 1004, IDC_EMPRESA = 1052, IDC_CPF = 1048, IDC_NOME = 1026, IDC_CREA = 1030,
           IDC_CATEGORIA = 1050, IDC_SALVAR = 1010 };

    explicit CDialEditProf(QWidget* parent = nullptr);
    ~CDialEditProf() override;

    bool OnInitDialog() override;
    void DoDataExchange(fw::DataExchange& dx) override;
    void OnCancel() override;
    // A row the user changed is saved or dropped as the user answers, never dropped unasked.
    void OnSessionEnd() override;
    void OnSalvar();
    // Shows the row as the recordset holds it now (after it was read again).
    void Recarregar();
    bool m_bDigitado = false; // the user typed or chose something since the dialog opened
    bool m_bReler = false; // the row is no longer there: the opener reads its table again
    // The row was read again (the user chose to see what another user stored): the opener shows it
    // at once where it lists the row too, not only once the dialog closes.
    std::function<void()> m_onRecarregado;

    bool m_bCategoriaChanged = false; // Save wrote Categoria
    bool m_bEmpresaChanged = false;   // Save wrote Id_CNPJ
    std::shared_ptr<sql::Recordset> m_pRecordset;
    CDDXFields m_Fields{3};
    int m_nMode = 0; // 0 edit the current row, 2 add a row
    CDataComboBox m_cbEmpresa;
    CDataComboBox m_cbCategoria;
    kit::MaskEdit* m_editCPF;
    QString m_strCodigo;
    QString m_strOldCategoria; // the row's Categoria as text; empty when adding
    QString m_strOldEmpresa;   // the row's Id_CNPJ as text; empty when adding
    QString m_strTitle;
    kit::IconButton* m_btnSave;
    kit::IconButton* m_btnCancel;
};
