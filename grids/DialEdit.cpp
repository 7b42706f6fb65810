/*
 * Holds the steps the add and edit dialogs share, then the dialog for one row of an address table.
 * A Save runs one way: the controls are read into the bound fields, the values are checked,
 * WriteRow puts them in the recordset and updates it, and Concluir turns the outcome into a closed
 * or still open dialog. The checks come before the recordset holds a change, and WriteRow drops
 * the change on each path that does not store the row. The recordset comes from the opener, which
 * must set it, the table and the mode before the dialog runs.
 */
#include "DialEdit.h"

#include "GridWindows.h"
#include "Mascaras.h"

#include "framework/DataExchange.h"
#include "framework/MessageBox.h"
#include "framework/Numbers.h"
#include "framework/WaitCursor.h"
#include "platform/database/Types.h"
#include "platform/database/WriteRefusal.h"
#include "widgets/IconButton.h"
#include "widgets/MaskEdit.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

namespace recordedit {

// Only Stored gives true, and the caller then ends the dialog with OK. After Reloaded and Kept the
// dialog stays open, and after Gone it has already been ended here, so the caller must do nothing
// more on false.
bool Concluir(fw::Dialog* dialog, WriteResult result, const std::function<void()>& reload, bool& reler)
{
    switch (result) {
    case WriteResult::Stored: return true;
    case WriteResult::Reloaded: reload(); break;
    case WriteResult::Gone:
        // The flag is set before the dialog ends, so that the opener finds it once the dialog has
        // returned.
        reler = true;
        dialog->EndDialog(fw::IDCANCEL);
        break;
    case WriteResult::Kept: break;
    }
    return false;
}

// Goes from the field name to a control id, and from the control to the label that has it as
// buddy. The name is compared without regard to case. For example, Cod_UF paired with IDC_UF finds
// the state list, whose buddy label reads "UF". An unknown field, a null dialog or a control
// without a buddy label gives an empty string.
QString LabelOf(const fw::Dialog* dialog, const CDDXFields& fields, const QString& field,
                const std::vector<std::pair<QString, int>>& extra)
{
    int id = -1;
    for (const CDDXField& f : fields)
        if (f.m_strName.compare(field, Qt::CaseInsensitive) == 0)
            id = f.m_nID;
    // This loop runs second, so an extra pair wins over a bound field of the same name.
    for (const auto& [name, control] : extra)
        if (name.compare(field, Qt::CaseInsensitive) == 0)
            id = control;
    const QWidget* control = id != -1 && dialog ? dialog->GetDlgItem(id) : nullptr;
    if (!control)
        return QString();
    // The ampersand that marks a label's shortcut key is taken out, since the text goes into a
    // message.
    for (const QLabel* label : dialog->findChildren<QLabel*>())
        if (label->buddy() == control)
            return label->text().remove(u'&').trimmed();
    return QString();
}

// Runs the whole write inside one try, so that an error from AddNew, from the caller's write or
// from Update is handled in the same place. The caller must have finished its own checks by now. A
// null dialog is accepted and gives the boxes an empty title.
WriteResult WriteRow(fw::Dialog* dialog, sql::Recordset& rs, bool addNew,
                     const std::function<bool(QString& fieldName)>& write, const sql::FieldLabel& label)
{
    // Declared outside the try so that the last handler can still read which field write had
    // reached when it threw.
    QString fieldName;
    const QString caption = dialog ? dialog->windowTitle() : QString();
    try {
        if (addNew)
            rs.AddNew();
        // CancelUpdate also takes back the AddNew above, so a refused value leaves no half-made
        // row in the recordset.
        if (!write(fieldName)) {
            rs.CancelUpdate();
            return WriteResult::Kept;
        }
        // Created after write, which may show a message of its own. It is destroyed on leaving the
        // try block, before a handler opens its box.
        fw::WaitCursor wait;
        rs.Update();
        return WriteResult::Stored;
    } catch (const sql::Error& e) {
        // The error code decides whether the user gets a question, a message that leaves the
        // dialog open, or a message after which it closes.
        switch (sql::refusalOf(e.code())) {
        case sql::WriteRefusal::Changed: {
            const QString text = sql::changedText(sql::fieldList(e.columns(), label)) + QStringLiteral("\n\n")
                + sql::reloadOrKeepQuestion();
            const bool reload = fw::MessageBox(text, caption, fw::MB_YESNO | fw::MB_ICONEXCLAMATION) == fw::IDYES;
            // Resync goes to the database again and can fail in its turn, so it has its own
            // handler. An exception thrown inside a catch block is not caught by the other
            // handlers of the same try.
            try {
                // Reload: the row as stored now. Keep: the fields named are taken as read, so the
                // user's values go there at the next Save.
                rs.Resync(reload ? QStringList() : e.columns());
                rs.CancelUpdate();
            } catch (const sql::Error& again) {
                rs.CancelUpdate();
                fw::MessageBox(sql::refusalText(again, sql::WriteAction::Save, label), caption,
                               fw::MB_OK | fw::MB_ICONEXCLAMATION);
                // The row may have disappeared between the refusal and the second read; then the
                // dialog must close. After another failure the answer is Kept, even if the user
                // asked to reload, because the row was not read again and there is nothing new to
                // show.
                return sql::refusalOf(again.code()) == sql::WriteRefusal::Gone ? WriteResult::Gone : WriteResult::Kept;
            }
            return reload ? WriteResult::Reloaded : WriteResult::Kept;
        }
        case sql::WriteRefusal::Gone:
            rs.CancelUpdate();
            fw::MessageBox(sql::refusalText(e, sql::WriteAction::Save, label), caption, fw::MB_OK | fw::MB_ICONEXCLAMATION);
            return WriteResult::Gone;
        case sql::WriteRefusal::Busy:
            rs.CancelUpdate();
            fw::MessageBox(sql::refusalText(e, sql::WriteAction::Save, label), caption, fw::MB_OK | fw::MB_ICONEXCLAMATION);
            return WriteResult::Kept;
        // Refusals with no case of their own show the stop icon, and the dialog stays open.
        default:
            rs.CancelUpdate();
            fw::MessageBox(sql::refusalText(e, sql::WriteAction::Save, label), caption, fw::MB_OK | fw::MB_ICONSTOP);
            return WriteResult::Kept;
        }
    } catch (...) {
        // Reached by exceptions that are not sql::Error. The held change is dropped before the box
        // opens, as in the cases above.
        rs.CancelUpdate();
        fw::MessageBox(kErroInesperado, kCampoInvalido + fieldName,
                       fw::MB_OK | fw::MB_ICONSTOP);
    }
    return WriteResult::Kept;
}

// Relies on textEdited and activated, which Qt emits for the user's actions and not when the
// program sets a text or an index, so filling the dialog does not count as typing. Only controls
// that exist at the call are watched, so it must come after they are made. The flag is held by
// reference and must live as long as the dialog.
void WatchTyping(fw::Dialog* dialog, bool& typed)
{
    for (QLineEdit* edit : dialog->findChildren<QLineEdit*>())
        QObject::connect(edit, &QLineEdit::textEdited, dialog, [&typed] { typed = true; });
    for (QComboBox* box : dialog->findChildren<QComboBox*>())
        QObject::connect(box, &QComboBox::activated, dialog, [&typed] { typed = true; });
}

void AtSessionEnd(fw::Dialog* dialog, bool typed, const std::function<void()>& save)
{
    // With nothing typed there is nothing to ask about, and the session's end is not held up by a
    // question.
    if (!typed) {
        dialog->reject();
        return;
    }
    // Asked while the session ends, the question offers "Sim" and "Não" alone. A save refused
    // keeps the dialog open, and the question comes again.
    if (fw::MessageBox(kPerguntaSalvar, dialog->windowTitle(), fw::MB_YESNOCANCEL | fw::MB_ICONQUESTION) == fw::IDYES)
        save();
    else
        dialog->reject();
}

void SetupButtons(kit::IconButton* save, kit::IconButton* cancel)
{
    save->SetIcon(227);
    cancel->SetIcon(229);
    for (kit::IconButton* b : {save, cancel}) {
        b->SetAlign(kit::IconButton::IconAbove);
        b->DrawFlat(false);
        b->setMinimumWidth(96);
    }
    // Enter saves; it never ends the dialog without storing.
    save->setDefault(true);
    // A push button in a QDialog is auto-default and would become the default button while it has
    // the focus. Turning this off leaves Save as the default.
    cancel->setAutoDefault(false);
}

// The new layout is installed on the dialog and takes over the two layouts added to it. The field
// layout must therefore come without a parent, and the dialog must not have a layout yet.
void LayOutFieldsAndButtons(QWidget* dialog, QLayout* fields, kit::IconButton* save, kit::IconButton* cancel)
{
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(save);
    buttons->addSpacing(24);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->addLayout(fields);
    layout->addSpacing(16);
    layout->addLayout(buttons);
}

// Works out the width from the inside outwards: the text at the current font, the text margins,
// five pixels for the edit's own spacing, then the frame as the style draws it. A text 80 pixels
// wide without margins asks for 85 before the frame. It sets a minimum, so a layout may still make
// the edit wider.
void FitToText(QLineEdit* edit)
{
    QStyleOptionFrame opt;
    opt.initFrom(edit);
    opt.lineWidth = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, edit);
    const QMargins margins = edit->textMargins();
    const QFontMetrics fm = edit->fontMetrics();
    // The line edit keeps two pixels each side of its text, and one for the cursor.
    const QSize text(fm.horizontalAdvance(edit->text()) + margins.left() + margins.right() + 5, fm.height());
    edit->setMinimumWidth(edit->style()->sizeFromContents(QStyle::CT_LineEdit, &opt, text, edit).width());
}

QString DocumentoParaGravar(const kit::MaskEdit& edit)
{
    // An untouched value goes back as it was read, so saving another field does not rewrite the
    // document number in a different form.
    return edit.IsValueEdited() ? mascaras::TextoPreenchido(edit.GetDisplayText()) : edit.GetMaskedText();
}

} // namespace recordedit

namespace {

// Table kinds: the bound column, which is also the label and the title's word.
const char* const kWords[] = {"UF", "Municipio", "Bairro", "Logradouro"};

} // namespace

// Builds the controls with placeholder texts; OnInitDialog sets the title and the name label once
// the table is known. The state list and its label are members that also have the dialog as
// parent. Members are destroyed before the base class deletes its children, and each leaves its
// parent then, so they are not deleted twice.
CDialEdit::CDialEdit(QWidget* parent) : fw::Dialog(IDD, parent), m_cbUF(this), m_stUF(QStringLiteral("UF"), this)
{
    RegisterGridStrings();
    setWindowTitle(QStringLiteral("Adicionar Dados"));
    auto* codigoLabel = new QLabel(QStringLiteral("Código"), this);
    auto* codigo = new QLineEdit(this);
    codigo->setReadOnly(true);
    // Keeps the read-only code out of the Tab order, while a click can still select it for
    // copying.
    codigo->setFocusPolicy(Qt::ClickFocus);
    setControlId(codigo, IDC_CODIGO);
    auto* nomeLabel = new QLabel(QStringLiteral("Distrito"), this);
    setControlId(nomeLabel, IDC_NOME_LABEL);
    m_editNome = new QLineEdit(this);
    setControlId(m_editNome, IDC_NOME);
    // LabelOf finds a control's label through its buddy, so without this a message could not name
    // the field.
    nomeLabel->setBuddy(m_editNome);
    setControlId(&m_cbUF, IDC_UF);
    setControlId(&m_stUF, IDC_UF_LABEL);
    m_stUF.setBuddy(&m_cbUF);
    // Hidden until OnInitDialog knows whether the table is the municipalities.
    m_stUF.hide();
    m_cbUF.hide();
    m_btnSave = new kit::IconButton(QStringLiteral("Salvar"), this);
    setControlId(m_btnSave, IDC_SALVAR);
    m_btnCancel = new kit::IconButton(recordedit::kCancelar, this);
    setControlId(m_btnCancel, fw::IDCANCEL);
    recordedit::SetupButtons(m_btnSave, m_btnCancel);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    grid->addWidget(codigoLabel, 0, 0);
    grid->addWidget(codigo, 0, 1, Qt::AlignLeft);
    grid->addWidget(nomeLabel, 1, 0);
    grid->addWidget(m_editNome, 1, 1);
    grid->addWidget(&m_stUF, 2, 0);
    grid->addWidget(&m_cbUF, 2, 1);
    grid->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_btnSave);
    buttons->addSpacing(24);
    buttons->addWidget(m_btnCancel);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->addLayout(grid);
    layout->addSpacing(12);
    layout->addLayout(buttons);
    setMinimumWidth(420);
    // Tab goes down the fields as they stand (the state list was made first, as a member).
    setTabOrder(m_editNome, &m_cbUF);
    // While the state list is hidden Qt passes over it, and Tab goes from the name to Save.
    setTabOrder(&m_cbUF, m_btnSave);
    setTabOrder(m_btnSave, m_btnCancel);

    onCommand(IDC_SALVAR, [this] { OnSalvar(); });
    // Must follow the creation of the edit and the list, because only controls already there are
    // found.
    recordedit::WatchTyping(this, m_bDigitado);
    // This flag follows the name alone. Choosing another state sets m_bDigitado and leaves this
    // one as it was.
    connect(m_editNome, &QLineEdit::textEdited, this, [this] { m_bModified = true; });
}

CDialEdit::~CDialEdit() = default;

// Serves both directions: UpdateData(false) fills the controls and UpdateData(true) reads them
// back. The state list is not part of it; OnSalvar and Recarregar deal with it themselves.
void CDialEdit::DoDataExchange(fw::DataExchange& dx)
{
    fw::DDX_Text(dx, IDC_CODIGO, m_strCodigo);
    fw::DDX_Text(dx, IDC_NOME_LABEL, m_strNameLabel);
    m_Fields.DoDataExchange(dx);
}

// The order matters: the name is bound to its column first, then limits and values are taken from
// the recordset for that binding, then UpdateData shows them. With m_nTable 1 the field is bound
// to Municipio and the title becomes "Tabela de Municipio". In mode 2 no row is read and the name
// starts empty.
bool CDialEdit::OnInitDialog()
{
    m_strTitle = QStringLiteral("Tabela de ");
    m_Fields.m_pDlg = this;
    // The bounds of kWords; a number outside them leaves the field unbound.
    if (m_nTable >= 0 && m_nTable <= 3) {
        const QString word = QString::fromLatin1(kWords[m_nTable]);
        m_Fields[0].Set(word, IDC_NOME, QString());
        m_Fields[0].m_strLabel = word;
        m_cbUF.setVisible(m_nTable == 1);
        m_stUF.setVisible(m_nTable == 1);
        m_strNameLabel = word;
        m_strTitle += word;
        setWindowTitle(m_strTitle);
    }
    if (m_pRecordset)
        m_Fields.TakeLimits(*m_pRecordset);
    if (m_nMode != 2) {
        try {
            // A missing recordset is thrown as an sql::Error so that it leaves by the same way as
            // a failed read: a message, then the dialog ends.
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
    // Only after UpdateData does the edit hold the text that is to be measured.
    if (auto* codigo = item<QLineEdit>(IDC_CODIGO))
        recordedit::FitToText(codigo);
    m_cbUF.clear();
    m_cbUF.FillFromStringBox();
    // An edited row whose state the list lacks shows none, and keeps it unless one is chosen.
    if (m_nMode == 0 && m_strOldUF.isEmpty())
        m_cbUF.setCurrentIndex(-1);
    m_editNome->setFocus(Qt::OtherFocusReason);
    return true;
}

// Each step may stop the Save and leave the dialog open: reading the controls, the name, the
// limits, the state, a namesake, and last the write itself. The recordset is not changed until
// WriteRow runs.
void CDialEdit::OnSalvar()
{
    if (!UpdateData(true) || !m_pRecordset)
        return;
    CDDXField& name = m_Fields[0];
    // A state without a name drops out of the lists, and the states after it would take its
    // position; the other tables store an emptied name as NULL.
    if (m_nTable == 0 && name.m_strValue.trimmed().isEmpty()) {
        m_Fields.ReportInvalid(name);
        return;
    }
    if (m_Fields.CheckValues(*m_pRecordset) != 0)
        return;
    // Stays invalid unless a different state has to be written; the later steps use isValid to
    // tell the two apart.
    QVariant codUF;
    if (m_nTable == 1) {
        if (m_cbUF.count() == 0) {
            fw::MessageBox(QStringLiteral("A tabela de UF está vazia: inclua a UF antes do município."), m_strTitle,
                           fw::MB_OK | fw::MB_ICONEXCLAMATION);
            return;
        }
        // With an old state of "35", choosing "41" sets codUF to 41, while leaving "35" keeps it
        // invalid and the column is not written.
        const QString value = m_cbUF.GetSelectedValue();
        bool ok = false;
        const int code = value.toInt(&ok);
        if (!value.isEmpty() && value != m_strOldUF && ok)
            codUF = code;
        else if (m_nMode == 2 && !ok) {
            // Only an added row must have a state. An edited one with nothing chosen goes on and
            // keeps what it has.
            fw::MessageBox(QStringLiteral("Escolha a UF do município."), m_strTitle, fw::MB_OK | fw::MB_ICONEXCLAMATION);
            m_cbUF.setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    // A municipality's state as it will be stored: the one chosen, else the row's own.
    const QVariant state = codUF.isValid() || m_nTable != 1 || m_nMode == 2 ? codUF : m_pRecordset->value(QStringLiteral("Cod_UF"));
    if (!nameIsFree(state, codUF.isValid()))
        return;
    // The state is not among the bound fields, so its control is given as an extra pair.
    const auto label = [this](const QString& field) {
        return recordedit::LabelOf(this, m_Fields, field, {{QStringLiteral("Cod_UF"), IDC_UF}});
    };
    const auto write = [&](QString& fieldName) {
        if (m_Fields.SaveToRecordset(*m_pRecordset) == -1)
            return false;
        if (codUF.isValid()) {
            // Named before the value is set, so that a failure in setValue is reported with this
            // field.
            fieldName = QStringLiteral("Cod_UF");
            m_pRecordset->setValue(QStringLiteral("Cod_UF"), codUF);
        }
        return true;
    };
    // Resync has already read the row again when the reload step runs, so Recarregar only has to
    // show it. The opener is told after that.
    if (recordedit::Concluir(this, recordedit::WriteRow(this, *m_pRecordset, m_nMode != 0, write, label),
                             [this] {
                                 Recarregar();
                                 if (m_onRecarregado)
                                     m_onRecarregado();
                             }, m_bReler))
        OnOK();
}

// Looks for one other row with the same trimmed name under the folding collation, and for a
// municipality also the same state. Without an open connection or a known table it lets the name
// pass unchecked. When it refuses, it has already shown the reason, so the caller just returns.
bool CDialEdit::nameIsFree(const QVariant& codUF, bool stateChanged)
{
    if (!m_conn.isOpen() || m_nTable < 0 || m_nTable > 3)
        return true;
    const QString column = QString::fromLatin1(kWords[m_nTable]);
    const QString name = m_Fields[0].m_strValue.trimmed();
    if (name.isEmpty())
        return true; // no name: nothing to mistake it for
    QVariant id; // none for a row being added
    if (m_nMode == 0) {
        id = m_pRecordset->value(QStringLiteral("Id"));
        // A name and state as read: a row stored before with a namesake is not refused for it.
        if (sql::foldCompare(m_pRecordset->value(column).toString().trimmed(), name) == 0 && !stateChanged)
            return true;
    }
    // In the same order as kWords, since m_nTable indexes both.
    static const char* const tables[] = {"TabAux_UF", "TabAux_Municipios", "TabAux_Bairros", "TabAux_Logradouro"};
    // The IS NOT comparison also works with a null id: for a row being added it is true of every
    // row that has an Id, where an ordinary unequal sign would give NULL and find nothing. Column
    // and table names cannot be bound as parameters, so they come from the fixed lists; the name
    // is bound.
    QString sqlText = QStringLiteral("SELECT Id, [%1] FROM [%2] WHERE trim([%1]) = ? COLLATE %3 AND Id IS NOT ?")
                          .arg(column, QLatin1String(tables[m_nTable]), QLatin1String(sql::kFoldCollation));
    QVariantList params{name, id};
    if (m_nTable == 1) {
        // IS also matches null with null, so municipalities without a state are compared among
        // themselves. The parameter is appended last to match its place in the text.
        sqlText += QStringLiteral(" AND Cod_UF IS ?");
        params << codUF;
    }
    sqlText += QStringLiteral(" LIMIT 1");
    QString found;
    QString code;
    QString uf;
    try {
        sql::Statement st = m_conn.prepare(sqlText);
        st.bindAll(params);
        if (!st.step())
            return true;
        code = st.value(0).toString();
        found = st.value(1).toString().trimmed();
        // Makes the phrase for the message: a state whose UF is SP gives "UF SP", and no state
        // gives "sem UF".
        if (m_nTable == 1)
            uf = codUF.isNull() ? QStringLiteral("sem UF")
                                : QStringLiteral("UF ") + m_conn.scalar(QStringLiteral("SELECT UF FROM TabAux_UF WHERE Id = ?"), {codUF}).toString();
    } catch (const sql::Error& e) {
        // A check that could not be made counts as a refusal, because the name might be a
        // duplicate.
        fw::MessageBox(QStringLiteral("Não foi possível verificar se \"%1\" já existe na tabela: %2. Nada foi gravado.")
                           .arg(name, sql::failureReason(e)),
                       m_strTitle, fw::MB_OK | fw::MB_ICONEXCLAMATION);
        return false;
    }
    QString text;
    switch (m_nTable) {
    case 0:
        text = QStringLiteral("A UF \"%1\" já existe na tabela (código %2). Escolha outra sigla ou use a que já existe.");
        break;
    case 1:
        // The third marker is filled here, so that all four texts reach the final call with only
        // the name and the code open.
        text = QStringLiteral("O município \"%1\" já existe na %3 (código %2). Escolha outro nome ou use o que já existe.")
                   .replace(QStringLiteral("%3"), uf);
        break;
    case 2:
        text = QStringLiteral("O bairro \"%1\" já existe na tabela (código %2). Escolha outro nome ou use o que já existe.");
        break;
    default:
        text = QStringLiteral("O logradouro \"%1\" já existe na tabela (código %2). Escolha outro nome ou use o que já existe.");
        break;
    }
    // Both values go in with one call, so a percent sign and digit inside the stored name is not
    // taken for a marker.
    fw::MessageBox(text.arg(found, code), m_strTitle, fw::MB_OK | fw::MB_ICONEXCLAMATION);
    m_editNome->setFocus(Qt::OtherFocusReason);
    m_editNome->selectAll();
    return false;
}

// Follows a Resync that read the row again. UpdateData stands outside the try, so the controls are
// refreshed from the fields even after a failed read.
void CDialEdit::Recarregar()
{
    try {
        m_Fields.LoadFromRecordset(*m_pRecordset);
        if (m_nTable == 1) {
            // The next Save compares the choice with this value. If it still held "35" after
            // another user stored "41", choosing 35 again would look unchanged and would not be
            // written.
            m_strOldUF = VariantToString(m_pRecordset->value(QStringLiteral("COD_UF")));
            m_cbUF.ShowStringBoxValue(m_strOldUF);
        }
    } catch (const sql::Error& e) {
        fw::MessageBox(sql::refusalText(e), m_strTitle, fw::MB_OK | fw::MB_ICONERROR);
    }
    UpdateData(false);
}

void CDialEdit::OnCancel()
{
    // The recordset outlives the dialog, so an edit still pending must be dropped before closing.
    // The state is tested first, and EditMode is asked only of an open recordset.
    if (m_pRecordset && m_pRecordset->State() == sql::adStateOpen && m_pRecordset->EditMode() != sql::adEditNone)
        m_pRecordset->CancelUpdate();
    fw::Dialog::OnCancel();
}

void CDialEdit::OnSessionEnd()
{
    // Uses the same Save as the button, so the dialog closes with OK only if the row was stored.
    recordedit::AtSessionEnd(this, m_bDigitado, [this] { OnSalvar(); });
}
