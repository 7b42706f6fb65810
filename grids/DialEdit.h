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
#include "framework/SessionEnd.h"
#include "platform/database/WriteRefusal.h"

#include <QLabel>

#include <functional>
#include <memory>

class QLineEdit;

namespace kit {
class IconButton;
class MaskEdit;
}

// The add and edit dialogs' common steps.
namespace recordedit {
// Texts the address, company and professional dialogs share.
inline const QString kAutoNumeracao = QStringLiteral("Auto Numeração");
inline const QString kCancelar = QStringLiteral("Cancelar");
// The question before a changed record is left.
inline const QString kPerguntaSalvar = QStringLiteral("Deseja salvar as alterações do registro atual?");

enum class WriteResult {
    Stored,   // the row is in the database
    Kept,     // not stored; the dialog stays as the user left it, for another Save
    Reloaded, // another user had changed the row: it was read again, the dialog shows it anew
    Gone,     // the row is no longer there: the dialog closes and its opener reads the table again
};
// The writing step of a Save: a new row when adding, the values (write returns false after
// reporting a refused one), then Update. A refusal of the database answers as every route that
// writes rows does (WriteRefusal.h), in a box under the dialog's title: fields another user or
// program changed since the row was read are named by the labels the dialog shows, and the user
// reloads the row ("Sim": the recordset reads it again, and the dialog must show it) or keeps
// what they typed ("Não": the next Save writes it there); a busy database leaves everything for
// another Save. The held change is dropped whenever the row was not stored. Anything else is
// "Erro inesperado" under "Campo inválido " and the field being written.
WriteResult WriteRow(fw::Dialog* dialog, sql::Recordset& rs, bool addNew,
                     const std::function<bool(QString& fieldName)>& write, const sql::FieldLabel& label);
// Ends a Save by what WriteRow came to: a row read again is shown anew (reload), a row no longer
// there closes the dialog so that its opener reads the table again (reler); true when the row was
// stored, for the dialog to close with OK.
bool Concluir(fw::Dialog* dialog, WriteResult result, const std::function<void()>& reload, bool& reler);
// The label a dialog shows beside the control of a field of its recordset: the bindings' own
// fields and the extra (field, control id) pairs.
QString LabelOf(const fw::Dialog* dialog, const CDDXFields& fields, const QString& field,
                const std::vector<std::pair<QString, int>>& extra = {});
// Counts what the user types or chooses in the dialog's edits and lists as a change of its row.
void WatchTyping(fw::Dialog* dialog, bool& typed);
// The session ends the program over the dialog: a row the user changed is saved (save) or
// dropped as the user answers the question, never dropped unasked; an untouched one closes.
void AtSessionEnd(fw::Dialog* dialog, bool typed, const std::function<void()>& save);
// Makes Save and Cancel look as the edit dialogs' buttons do.
void SetupButtons(kit::IconButton* save, kit::IconButton* cancel);
// The company and professional dialogs' layout: their field grid over Save and Cancel on the right.
void LayOutFieldsAndButtons(QWidget* dialog, QLayout* fields, kit::IconButton* save, kit::IconButton* cancel);
// Makes the read-only code field wide enough for its text at its font (a code, or
// "Auto Numeração" when adding), so it shows whole at any font size; call once the text is in.
void FitToText(QLineEdit* edit);
// What a company's CNPJ or a professional's CPF edit writes: the code as the edit shows it, with
// its dots, slash and hyphen, once the user changed it (the empty places left out, so an emptied
// edit writes nothing); the value as it was read while untouched.
QString DocumentoParaGravar(const kit::MaskEdit& edit);
} // namespace recordedit

class CDialEdit : public fw::Dialog, public fw::SessionEnd {
    Q_OBJECT
public:
    enum { IDD = 106, IDC_CODIGO = 1004, IDC_NOME = 1005, IDC_NOME_LABEL = 1013, IDC_UF = 1015, IDC_UF_LABEL = 1016,
           IDC_SALVAR = 1010 };

    explicit CDialEdit(QWidget* parent = nullptr);
    ~CDialEdit() override;

    bool OnInitDialog() override;
    void DoDataExchange(fw::DataExchange& dx) override;
    void OnCancel() override;
    // A row the user changed is saved or dropped as the user answers, never dropped unasked.
    void OnSessionEnd() override;
    void OnSalvar();
    // Shows the row as the recordset holds it now (after it was read again).
    void Recarregar();

    bool m_bModified = false; // the user changed the name
    bool m_bDigitado = false; // the user typed or chose something since the dialog opened
    bool m_bReler = false;    // the row is no longer there: the opener reads its table again
    // The row was read again (the user chose to see what another user stored): the opener shows it
    // at once where it lists the row too, not only once the dialog closes.
    std::function<void()> m_onRecarregado;
    std::shared_ptr<sql::Recordset> m_pRecordset;
    // The database of the recordset: a name another row of the table has is refused.
    sql::Connection m_conn;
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
    // Refuses, with a message naming it, a name another row of the table has (case and accents
    // aside; a municipality's within its state): two rows of one name leave the record forms
    // two entries to choose between with nothing to tell them apart. True when the name may go.
    bool nameIsFree(const QVariant& codUF, bool stateChanged);
    QLineEdit* m_editNome;
};
