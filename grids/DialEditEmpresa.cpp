/*
 * Edits or adds one company through the opener's recordset, with four bound fields and no lists.
 * OnInitDialog binds the fields, loads the row unless one is being added, and shows it. OnSalvar
 * reads the controls back, checks them and leaves the write and its outcome to the recordedit
 * functions. The CNPJ takes a path of its own on the way back, because its masked edit decides
 * which form of the text is stored.
 */
#include "DialEditEmpresa.h"

#include "DialEdit.h"
#include "Mascaras.h"
#include "GridWindows.h"

#include "framework/DataExchange.h"
#include "framework/MessageBox.h"
#include "widgets/IconButton.h"
#include "widgets/MaskEdit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

// Builds the rows and then the buttons. The plain edits are not kept in members, since the field
// bindings reach them by control id.
CDialEditEmpresa::CDialEditEmpresa(QWidget* parent) : fw::Dialog(IDD, parent)
{
    RegisterGridStrings();
    setWindowTitle(QStringLiteral("Adicionar empresas"));
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    // Ties each label to its edit as buddy, which LabelOf needs to name the field in a message.
    auto addRow = [this, grid](int row, const QString& label, QWidget* edit, int id) {
        auto* l = new QLabel(label, this);
        l->setBuddy(edit);
        setControlId(edit, id);
        grid->addWidget(l, row, 0);
        grid->addWidget(edit, row, 1);
    };
    auto* codigo = new QLineEdit(this);
    codigo->setReadOnly(true);
    codigo->setFocusPolicy(Qt::ClickFocus);
    addRow(0, QStringLiteral("Código"), codigo, IDC_CODIGO);
    // The item exists only once addRow has placed the edit. Aligned left, the edit keeps its own
    // width instead of filling the column.
    grid->itemAtPosition(0, 1)->setAlignment(Qt::AlignLeft);
    m_editCNPJ = new kit::MaskEdit(this);
    // Wide enough for the whole code with its punctuation.
    m_editCNPJ->setFixedWidth(m_editCNPJ->fontMetrics().horizontalAdvance(mascaras::kCNPJ.mascara()) + 24);
    addRow(1, QStringLiteral("CNPJ"), m_editCNPJ, IDC_CNPJ);
    grid->itemAtPosition(1, 1)->setAlignment(Qt::AlignLeft);
    addRow(2, QStringLiteral("Nome fantasia"), new QLineEdit(this), IDC_NOME_FANTASIA);
    addRow(3, QStringLiteral("Razão social"), new QLineEdit(this), IDC_RAZAO_SOCIAL);
    addRow(4, QStringLiteral("CREA da empresa"), new QLineEdit(this), IDC_CREA);
    grid->setColumnStretch(1, 1);

    m_btnSave = new kit::IconButton(QStringLiteral("Salvar"), this);
    setControlId(m_btnSave, IDC_SALVAR);
    m_btnCancel = new kit::IconButton(QStringLiteral("Cancel"), this);
    setControlId(m_btnCancel, fw::IDCANCEL);
    recordedit::SetupButtons(m_btnSave, m_btnCancel);
    recordedit::LayOutFieldsAndButtons(this, grid, m_btnSave, m_btnCancel);
    setMinimumWidth(470);

    onCommand(IDC_SALVAR, [this] { OnSalvar(); });
    // Comes after all the edits are made, because later ones would not be watched.
    recordedit::WatchTyping(this, m_bDigitado);
}

CDialEditEmpresa::~CDialEditEmpresa() = default;

// The bound fields are exchanged first, and on the way back the CNPJ is then replaced by the text
// DocumentoParaGravar chooses. In the opposite order the general exchange would overwrite it.
void CDialEditEmpresa::DoDataExchange(fw::DataExchange& dx)
{
    fw::DDX_Text(dx, IDC_CODIGO, m_strCodigo);
    m_Fields.DoDataExchange(dx);
    // The id test makes sure that field 0 has been bound to the CNPJ, which happens in
    // OnInitDialog.
    if (dx.m_bSaveAndValidate && !m_Fields.empty() && m_Fields[0].m_nID == IDC_CNPJ)
        m_Fields[0].m_strValue = recordedit::DocumentoParaGravar(*m_editCNPJ);
}

// The mask is set before UpdateData puts the stored CNPJ into the edit, and the fields are bound
// before the recordset is asked for limits or values.
bool CDialEditEmpresa::OnInitDialog()
{
    m_strTitle = QStringLiteral("Tabela de ");
    m_editCNPJ->SetEditMask(mascaras::kCNPJ.mascara(), mascaras::kCNPJ.modelo(), mascaras::kCNPJ.mascara());
    m_Fields.m_pDlg = this;
    // The CNPJ must stay at index 0, where DoDataExchange looks for it.
    m_Fields[0].Set(QStringLiteral("CNPJ"), IDC_CNPJ, QString());
    m_Fields[0].m_strLabel = QStringLiteral("CNPJ");
    m_Fields[1].Set(QStringLiteral("Nome_Fantasia"), IDC_NOME_FANTASIA, QString());
    m_Fields[1].m_strLabel = QStringLiteral("Nome Fantasia");
    m_Fields[2].Set(QStringLiteral("Razao_Social"), IDC_RAZAO_SOCIAL, QString());
    m_Fields[2].m_strLabel = QStringLiteral("Razão Social");
    m_Fields[3].Set(QStringLiteral("CREA"), IDC_CREA, QString());
    m_Fields[3].m_strLabel = QStringLiteral("Crea Empresa");
    m_strTitle += QStringLiteral("Empresas");
    setWindowTitle(m_strTitle);
    if (m_pRecordset)
        m_Fields.TakeLimits(*m_pRecordset);
    // In mode 2 there is no row to read, so the fields start empty. Otherwise a missing recordset
    // and a failed read both end the dialog through the same handler.
    if (m_nMode != 2) {
        try {
            if (!m_pRecordset)
                throw sql::Error(sql::E_POINTER, QStringLiteral("Nenhum conjunto de registros aberto."));
            m_Fields.LoadFromRecordset(*m_pRecordset);
        } catch (const sql::Error& e) {
            fw::MessageBox(e.message(), m_strTitle, fw::MB_OK | fw::MB_ICONERROR);
            EndDialog(fw::IDCANCEL);
            return false;
        }
    }
    UpdateData(false);
    // Measured after UpdateData, when the code is already in the edit.
    if (auto* codigo = item<QLineEdit>(IDC_CODIGO))
        recordedit::FitToText(codigo);
    m_editCNPJ->setFocus(Qt::OtherFocusReason);
    return true;
}

// UpdateData must come first, as CheckValues and the write work on the field values and not on the
// controls. A failure at any step leaves the dialog open with what the user typed, unless the row
// is gone or was read again.
void CDialEditEmpresa::OnSalvar()
{
    if (!UpdateData(true) || !m_pRecordset)
        return;
    if (m_Fields.CheckValues(*m_pRecordset) != 0)
        return;
    // All four columns are bound fields, so no extra pairs are needed.
    const auto label = [this](const QString& field) { return recordedit::LabelOf(this, m_Fields, field); };
    // Only a result of 0 lets the write go on to Update; another makes WriteRow drop the change.
    const auto write = [this](QString&) { return m_Fields.SaveToRecordset(*m_pRecordset) == 0; };
    if (recordedit::Concluir(this, recordedit::WriteRow(this, *m_pRecordset, m_nMode != 0, write, label),
                             [this] {
                                 Recarregar();
                                 if (m_onRecarregado)
                                     m_onRecarregado();
                             }, m_bReler))
        OnOK();
}

// Runs after WriteRow has read the row again. A failed read is reported, and the controls are then
// filled from whatever the fields hold.
void CDialEditEmpresa::Recarregar()
{
    try {
        m_Fields.LoadFromRecordset(*m_pRecordset);
    } catch (const sql::Error& e) {
        fw::MessageBox(sql::refusalText(e), m_strTitle, fw::MB_OK | fw::MB_ICONERROR);
    }
    UpdateData(false);
}

void CDialEditEmpresa::OnCancel()
{
    // Drops a pending edit, since the opener goes on using the same recordset. EditMode is asked
    // only when the recordset is open.
    if (m_pRecordset && m_pRecordset->State() == sql::adStateOpen && m_pRecordset->EditMode() != sql::adEditNone)
        m_pRecordset->CancelUpdate();
    fw::Dialog::OnCancel();
}

void CDialEditEmpresa::OnSessionEnd()
{
    // A save refused here leaves the dialog open, as it does from the button.
    recordedit::AtSessionEnd(this, m_bDigitado, [this] { OnSalvar(); });
}
