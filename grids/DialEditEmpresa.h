#pragma once
// The dialog in which one company is added or edited through the recordset of the companies
// grid: CNPJ (stored as its digits), trade name, legal name (required) and CREA.

#include "DDXFields.h"

#include "framework/Dialog.h"
#include "framework/SessionEnd.h"

#include <functional>
#include <memory>

namespace kit {
class IconButton;
class MaskEdit;
} // namespace kit

class CDialEditEmpresa : public fw::Dialog, public fw::SessionEnd {
    Q_OBJECT
public:
    enum { IDD = 365, IDC_CODIGO = 1004, IDC_CNPJ = 1027, IDC_NOME_FANTASIA = 1035, IDC_RAZAO_SOCIAL = 1040,
           IDC_CREA = 1044, IDC_SALVAR = 1010 };

    explicit CDialEditEmpresa(QWidget* parent = nullptr);
    ~CDialEditEmpresa() override;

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

    std::shared_ptr<sql::Recordset> m_pRecordset;
    CDDXFields m_Fields{4};
    int m_nMode = 0; // 0 edit the current row, 2 add a row
    QString m_strTitle;
    QString m_strCodigo;
    kit::MaskEdit* m_editCNPJ;
    kit::IconButton* m_btnSave;
    kit::IconButton* m_btnCancel;
};
