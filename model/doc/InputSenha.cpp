/*
 * Builds the password prompt in code and ends it by comparing the typed text with the model's
 * password or by counting presses of OK.
 */
#include "InputSenha.h"

#include "ModelDocStrings.h"

#include "framework/DataExchange.h"
#include "framework/MessageBox.h"
#include "model/Modelo.h"
#include "model/SenhaModelo.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CInputSenha::CInputSenha(CModelo* modelo, QWidget* parent) : fw::Dialog(IDD, parent), m_pModelo(modelo)
{
    setWindowTitle(QStringLiteral("Digite a senha"));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("Senha : "), this);
    m_edit = new QLineEdit(this);
    m_edit->setEchoMode(QLineEdit::Password);
    m_edit->setMinimumWidth(180);
    // DoDataExchange finds the field by this id, so both must use IDC_SENHA.
    setControlId(m_edit, IDC_SENHA);
    label->setBuddy(m_edit);
    row->addWidget(label);
    row->addWidget(m_edit, 1);
    layout->addLayout(row);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    QPushButton* cancel = buttons->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    setControlId(ok, fw::IDOK);
    setControlId(cancel, fw::IDCANCEL);
    ok->setDefault(true);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

bool CInputSenha::OnInitDialog()
{
    fw::Dialog::OnInitDialog();
    // A dialog object shown again starts its count afresh.
    m_nPressionado = 0;
    m_edit->setFocus(Qt::OtherFocusReason);
    return false;
}

void CInputSenha::DoDataExchange(fw::DataExchange& dx)
{
    fw::DDX_Text(dx, IDC_SENHA, m_strSenha);
}

void CInputSenha::OnOK()
{
    // The three presses see 0, 1 and 2. The third cancels before the text is read, so even the
    // right password is no longer accepted then; a press whose UpdateData fails counts as well.
    const int anteriores = m_nPressionado++;
    if (anteriores == 2) {
        EndDialog(fw::IDCANCEL);
        return;
    }
    if (!UpdateData(true))
        return;
    // Without a model no text matches, and the wrong-password message follows.
    if (m_pModelo && ConferirSenha(m_pModelo->Senha, m_strSenha.toStdWString())) {
        EndDialog(fw::IDOK);
        return;
    }
    fw::AfxMessageBox(modeldoc::IDS_SENHA_INVALIDA_PROMPT);
    // With the old entry selected, the next typing replaces it.
    m_edit->selectAll();
    m_edit->setFocus(Qt::OtherFocusReason);
}
