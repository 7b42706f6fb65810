#pragma once
// The dialog in which one row of an address table (states, municipalities, neighbourhoods,
// streets) is added or edited through the recordset of the editor's grid.
//
//   CDialEdit dlg;
//   dlg.m_pRecordset = m_Grid.m_pRecordset;        // on the row to edit
//   dlg.m_nTable = 1;                              // municipalities
//   dlg.m_nMode = 0;                               // 0 edit, 2 add
//   dlg.m_strCodigo = VariantToString(rs.value("Id"));
//   dlg.m_strOldUF = VariantToString(rs.value("COD_UF"));
//   dlg.m_cbUF.SetStringBox(&m_boxUF, dlg.m_strOldUF);
//   if (dlg.DoModal() == fw::IDOK && dlg.m_bModified) ...
//
// Save checks every value before it holds anything, and drops what it held when the database
// refuses the row; Cancel leaves the recordset as it found it.

#include "DDXFields.h"
#include "DataComboBox.h"

#include "framework/Dialog.h"

#include <QLabel>

#include <functional>
#include <memory>

class QLineEdit;

namespace kit {
class IconButton;
}

// The add and edit dialogs' common steps.
namespace recordedit {
// Texts the address, company and professional dialogs share.
inline const QString kAutoNumeracao = QStringLiteral("Auto Numeração");
inline const QString kCancelar = QStringLiteral("Cancelar");
// The writing step of a Save: a new row when adding, the values (write returns false after
// reporting a refused one), then Update. On any failure the held change is dropped, a database
// error is shown under "Campo inválido " and anything else as "Erro inesperado" under
// "Campo inválido " and the field being written; true when the row was stored.
bool WriteRow(sql::Recordset& rs, bool addNew, const std::function<bool(QString& fieldName)>& write);
// Makes Save and Cancel look as the edit dialogs' buttons do.
void SetupButtons(kit::IconButton* save, kit::IconButton* cancel);
// The company and professional dialogs' layout: their field grid over Save and Cancel on the right.
void LayOutFieldsAndButtons(QWidget* dialog, QLayout* fields, kit::IconButton* save, kit::IconButton* cancel);
// Makes the read-only code field wide enough for its text at its font (a code, or
// "Auto Numeração" when adding), so it shows whole at any font size; call once the text is in.
void FitToText(QLineEdit* edit);
} // namespace recordedit

class CDialEdit : public fw::Dialog {
    Q_OBJECT
public:
    enum { IDD = 106, IDC_CODIGO = 1004, IDC_NOME = 1005, IDC_NOME_LABEL = 1013, IDC_UF = 1015, IDC_UF_LABEL = 1016,
           IDC_SALVAR = 1010 };

    explicit CDialEdit(QWidget* parent = nullptr);
    ~CDialEdit() override;

    bool OnInitDialog() override;
    void DoDataExchange(fw::DataExchange& dx) override;
    void OnCancel() override;
    void OnSalvar();

    bool m_bModified = false; // the user changed the name
    std::shared_ptr<sql::Recordset> m_pRecordset;
    CDDXFields m_Fields{1};
    int m_nMode = 0;  // 0 edit the current row, 2 add a row
    int m_nTable = 0; // 0 TabAux_UF, 1 TabAux_Municipios, 2 TabAux_Bairros, 3 TabAux_Logradouro
    CDataComboBox m_cbUF;
    QLabel m_stUF;
    QString m_strNameLabel;
    QString m_strTitle;
    QString m_strCodigo;
    QString m_strOldUF; // the row's Cod_UF as text; empty when adding
    kit::IconButton* m_btnSave;
    kit::IconButton* m_btnCancel;

private:
    QLineEdit* m_editNome;
};
