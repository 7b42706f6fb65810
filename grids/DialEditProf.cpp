/*
 * Edits or adds one professional through the opener's recordset: three bound text fields, and two
 * lists for the company and the occupation. The lists are outside the bindings, so OnInitDialog
 * fills them, OnSalvar reads them and writes their codes, and Recarregar selects them anew. Each
 * list has an old value beside it, and a code is written only when the choice differs from that.
 * The write, its refusals and the closing of the dialog go through the recordedit functions.
 */
#include "DialEditProf.h"

#include "DialEdit.h"
#include "GridWindows.h"
#include "Mascaras.h"

#include "framework/DataExchange.h"
#include "framework/MessageBox.h"
#include "widgets/IconButton.h"
#include "widgets/MaskEdit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include <iterator>

// The two lists are members with the dialog as parent. They are destroyed as members before the
// base class deletes its children, so they are not deleted twice.
CDialEditProf::CDialEditProf(QWidget* parent) : fw::Dialog(IDD, parent), m_cbEmpresa(this), m_cbCategoria(this)
{
    RegisterGridStrings();
    setWindowTitle(QStringLiteral("Adicionar profissionais"));
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    // The buddy set here is what LabelOf follows to name a field in a message, for the lists as
    // well as the edits.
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
    grid->itemAtPosition(0, 1)->setAlignment(Qt::AlignLeft);
    addRow(1, QStringLiteral("CNPJ de vinculação"), &m_cbEmpresa, IDC_EMPRESA);
    m_editCPF = new kit::MaskEdit(this);
    // Wide enough for the whole code with its punctuation.
    m_editCPF->setFixedWidth(m_editCPF->fontMetrics().horizontalAdvance(mascaras::kCPF.mascara()) + 24);
    addRow(2, QStringLiteral("CPF do profissional"), m_editCPF, IDC_CPF);
    grid->itemAtPosition(2, 1)->setAlignment(Qt::AlignLeft);
    auto* nome = new QLineEdit(this);
    addRow(3, QStringLiteral("Nome do profissional"), nome, IDC_NOME);
    auto* crea = new QLineEdit(this);
    addRow(4, QStringLiteral("CREA do profissional"), crea, IDC_CREA);
    addRow(5, QStringLiteral("Cargo ou função"), &m_cbCategoria, IDC_CATEGORIA);
    grid->setColumnStretch(1, 1);

    m_btnSave = new kit::IconButton(QStringLiteral("Salvar"), this);
    setControlId(m_btnSave, IDC_SALVAR);
    m_btnCancel = new kit::IconButton(QStringLiteral("Cancel"), this);
    setControlId(m_btnCancel, fw::IDCANCEL);
    recordedit::SetupButtons(m_btnSave, m_btnCancel);
    recordedit::LayOutFieldsAndButtons(this, grid, m_btnSave, m_btnCancel);
    setMinimumWidth(470);
    // Tab goes down the fields as they stand (the two lists were made first, as members).
    QWidget* ordem[] = {&m_cbEmpresa, m_editCPF, nome, crea, &m_cbCategoria, m_btnSave, m_btnCancel};
    // Links each control to the one before it, so seven controls make six pairs. The read-only
    // code is left out, as it takes the focus by click only.
    for (std::size_t i = 1; i < std::size(ordem); ++i)
        setTabOrder(ordem[i - 1], ordem[i]);

    onCommand(IDC_SALVAR, [this] { OnSalvar(); });
    recordedit::WatchTyping(this, m_bDigitado);
}

CDialEditProf::~CDialEditProf() = default;

// On the way back the CPF is replaced after the general exchange, which would otherwise overwrite
// the form DocumentoParaGravar chose. The id test covers the time before OnInitDialog has bound
// field 0.
void CDialEditProf::DoDataExchange(fw::DataExchange& dx)
{
    fw::DDX_Text(dx, IDC_CODIGO, m_strCodigo);
    m_Fields.DoDataExchange(dx);
    if (dx.m_bSaveAndValidate && !m_Fields.empty() && m_Fields[0].m_nID == IDC_CPF)
        m_Fields[0].m_strValue = recordedit::DocumentoParaGravar(*m_editCPF);
}

// Fills the lists, sets the mask, binds the fields, and only then loads and shows the row. The
// mask has to be in place before UpdateData writes the CPF into its edit.
bool CDialEditProf::OnInitDialog()
{
    m_strTitle = QStringLiteral("Tabela de ");
    m_cbEmpresa.clear();
    m_cbCategoria.clear();
    m_cbEmpresa.FillFromStringBox();
    m_cbCategoria.FillFromStringBox();
    // An edited professional whose company or occupation the lists lack (none stored, or
    // company 0) shows none, and keeps it unless one is chosen.
    if (m_nMode == 0) {
        // An index of -1 means that nothing is selected, so OnSalvar gets no new company from a
        // list the user did not touch.
        if (m_strOldEmpresa.isEmpty())
            m_cbEmpresa.setCurrentIndex(-1);
        if (m_strOldCategoria.isEmpty())
            m_cbCategoria.setCurrentIndex(-1);
    }
    m_editCPF->SetEditMask(mascaras::kCPF.mascara(), mascaras::kCPF.modelo(), mascaras::kCPF.mascara());
    m_Fields.m_pDlg = this;
    // The positions matter: DoDataExchange expects the CPF at index 0, and OnSalvar tests the name
    // at index 1.
    m_Fields[0].Set(QStringLiteral("CPF"), IDC_CPF, QString());
    m_Fields[0].m_strLabel = QStringLiteral("CPF do profissional");
    m_Fields[1].Set(QStringLiteral("Nome"), IDC_NOME, QString());
    m_Fields[1].m_strLabel = QStringLiteral("Nome do profissional");
    m_Fields[2].Set(QStringLiteral("CREA"), IDC_CREA, QString());
    m_Fields[2].m_strLabel = QStringLiteral("CREA Profissional");
    m_strTitle += QStringLiteral("Profissionais");
    setWindowTitle(m_strTitle);
    if (m_pRecordset)
        m_Fields.TakeLimits(*m_pRecordset);
    // Any mode but 2 needs a current row. Without a recordset, or when the read fails, the user
    // gets a message and the dialog ends.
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
    // The width depends on the text, which UpdateData has just put in.
    if (auto* codigo = item<QLineEdit>(IDC_CODIGO))
        recordedit::FitToText(codigo);
    m_cbEmpresa.setFocus(Qt::OtherFocusReason);
    return true;
}

// Everything that can be refused without the database is settled first: the name, the limits, then
// the two choices. Only after that does WriteRow touch the recordset.
void CDialEditProf::OnSalvar()
{
    if (!UpdateData(true) || !m_pRecordset)
        return;
    // The name is what the professional lists show.
    if (m_Fields[1].m_strValue.trimmed().isEmpty()) {
        m_Fields.ReportInvalid(m_Fields[1]);
        return;
    }
    if (m_Fields.CheckValues(*m_pRecordset) != 0)
        return;
    // Both choices are read before anything is held; a new professional needs both.
    const QString empresa = m_cbEmpresa.GetSelectedValue();
    const QString categoria = m_cbCategoria.GetSelectedValue();
    if (m_nMode != 0 && (empresa.isEmpty() || categoria.isEmpty())) {
        // Tells an empty list from one where nothing was chosen, since the user must do something
        // different in each case. With both choices missing, the company is reported first and
        // gets the focus; the occupation comes up at the next Save.
        const bool noList = empresa.isEmpty() ? m_cbEmpresa.count() == 0 : m_cbCategoria.count() == 0;
        const QString text = empresa.isEmpty()
            ? (noList ? QStringLiteral("Você não pode incluir profissionais antes de cadastrar a empresa!")
                      : QStringLiteral("Escolha a empresa do profissional."))
            : (noList ? QStringLiteral("Não há cargos ou funções cadastrados: o profissional não pode ser incluído.")
                      : QStringLiteral("Escolha o cargo ou função do profissional."));
        fw::MessageBox(text, m_strTitle, fw::MB_OK | fw::MB_ICONEXCLAMATION);
        (empresa.isEmpty() ? &m_cbEmpresa : &m_cbCategoria)->setFocus(Qt::OtherFocusReason);
        return;
    }
    // With an old company of "12", choosing "15" writes 15, while "12" or no choice leaves the
    // column alone. An edited row with a company the list lacks therefore keeps it.
    const bool writeEmpresa = !empresa.isEmpty() && empresa != m_strOldEmpresa;
    const bool writeCategoria = !categoria.isEmpty() && categoria != m_strOldCategoria;
    // The lists are not bound fields, so their columns are paired with their controls here.
    const auto label = [this](const QString& field) {
        return recordedit::LabelOf(this, m_Fields, field,
                                   {{QStringLiteral("Id_CNPJ"), IDC_EMPRESA}, {QStringLiteral("Categoria"), IDC_CATEGORIA}});
    };
    const auto write = [&](QString& fieldName) {
        if (m_Fields.SaveToRecordset(*m_pRecordset) == -1)
            return false;
        if (writeEmpresa) {
            // Set before the value, so that an unexpected failure is reported under this column;
            // the occupation below does the same.
            fieldName = QStringLiteral("Id_CNPJ");
            m_pRecordset->setValue(QStringLiteral("Id_CNPJ"), empresa.toInt());
        }
        if (writeCategoria) {
            fieldName = QStringLiteral("Categoria");
            m_pRecordset->setValue(QStringLiteral("Categoria"), categoria.toInt());
        }
        return true;
    };
    // On false the dialog either stays open or has already been ended because the row is gone, so
    // the flags below are not touched.
    if (!recordedit::Concluir(this, recordedit::WriteRow(this, *m_pRecordset, m_nMode != 0, write, label),
                              [this] {
                                 Recarregar();
                                 if (m_onRecarregado)
                                     m_onRecarregado();
                             }, m_bReler))
        return;
    // Set only once the row is stored, and before OnOK ends the dialog, so that they tell of
    // changes that reached the database.
    m_bEmpresaChanged = writeEmpresa;
    m_bCategoriaChanged = writeCategoria;
    OnOK();
}

// Shows the row that WriteRow has just read again, in the fields and in both lists. If a read
// fails, the message comes first and the controls are still refreshed from the fields.
void CDialEditProf::Recarregar()
{
    try {
        m_Fields.LoadFromRecordset(*m_pRecordset);
        // The old values must follow the row. If the dialog opened on company 12 and another user
        // stored 15, choosing 12 again has to count as a change; against the earlier "12" it would
        // be skipped.
        m_strOldEmpresa = VariantToString(m_pRecordset->value(QStringLiteral("Id_CNPJ")));
        m_strOldCategoria = VariantToString(m_pRecordset->value(QStringLiteral("Categoria")));
        m_cbEmpresa.ShowStringBoxValue(m_strOldEmpresa);
        m_cbCategoria.ShowStringBoxValue(m_strOldCategoria);
    } catch (const sql::Error& e) {
        fw::MessageBox(sql::refusalText(e), m_strTitle, fw::MB_OK | fw::MB_ICONERROR);
    }
    UpdateData(false);
}

void CDialEditProf::OnCancel()
{
    // A pending edit would otherwise stay in the recordset after the dialog has closed. The open
    // state is tested before EditMode is asked.
    if (m_pRecordset && m_pRecordset->State() == sql::adStateOpen && m_pRecordset->EditMode() != sql::adEditNone)
        m_pRecordset->CancelUpdate();
    fw::Dialog::OnCancel();
}

void CDialEditProf::OnSessionEnd()
{
    // Passes the button's own Save, with all its checks, so a row with a missing name or choice
    // keeps the dialog open.
    recordedit::AtSessionEnd(this, m_bDigitado, [this] { OnSalvar(); });
}
