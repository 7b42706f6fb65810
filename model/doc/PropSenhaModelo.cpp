/*
 * Edits the protection fields of the sheet's working copy, m_pFolha, which may be null. The check
 * box and the radio buttons write Protegido and TipoSenha as soon as they are clicked, while a
 * typed password stays in the page until Confirmar, which Finish and Apply both go through.
 * Confirmar reads the edits through DoDataExchange, checks them, and only then writes Senha and
 * Desbloqueado.
 */
#include "PropSenhaModelo.h"

#include "ModelWindows.h"

#include "framework/DataExchange.h"
#include "framework/MessageBox.h"
#include "widgets/PropertySheet.h"
#include "widgets/TextLimit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

CPropSenhaModelo::CPropSenhaModelo(QWidget* parent) : kit::PropertyPage(IDD, 0, parent)
{
    setWindowTitle(QStringLiteral("Informe a senha para o modelo"));
    auto* layout = new QVBoxLayout(this);
    m_check = new QCheckBox(QStringLiteral("Modelo protegido por Senha"), this);
    setControlId(m_check, IDC_PROTEGIDO);
    layout->addWidget(m_check);

    auto* group = new QGroupBox(QStringLiteral("Opções"), this);
    auto* grid = new QGridLayout(group);
    // Builds one row of the group: caption, masked edit, hint. The control id set here is the one
    // DoDataExchange names, so the two must agree.
    auto addEdit = [&](int row, const QString& label, const QString& hint, int id) {
        auto* edit = new QLineEdit(group);
        edit->setEchoMode(QLineEdit::Password);
        edit->setMaxLength(kTamanhoMaximo);
        kit::TellTextLimit(edit);
        edit->setMinimumWidth(140);
        setControlId(edit, id);
        auto* caption = new QLabel(label, group);
        caption->setBuddy(edit);
        grid->addWidget(caption, row, 0);
        grid->addWidget(edit, row, 1);
        grid->addWidget(new QLabel(hint, group), row, 2);
        return edit;
    };
    m_senha = addEdit(0, QStringLiteral("Senha"), QStringLiteral("» entre 6 e 12 caracteres"), IDC_SENHA);
    m_redigite = addEdit(1, QStringLiteral("Redigite"), QStringLiteral("» redigite a mesma senha"), IDC_REDIGITE);
    m_somenteLeitura = new QRadioButton(QStringLiteral("Somente Leitura"), group);
    m_acessoCompleto = new QRadioButton(QStringLiteral("Acesso completo"), group);
    setControlId(m_somenteLeitura, IDC_SOMENTE_LEITURA);
    setControlId(m_acessoCompleto, IDC_ACESSO_COMPLETO);
    auto* radios = new QButtonGroup(this);
    radios->addButton(m_somenteLeitura);
    radios->addButton(m_acessoCompleto);
    grid->addWidget(m_somenteLeitura, 2, 1, 1, 2);
    grid->addWidget(m_acessoCompleto, 3, 1, 1, 2);
    grid->setColumnStretch(2, 1);
    layout->addWidget(group);
    layout->addStretch(1);

    // Qt emits clicked for the user's action, not for setChecked, so OnSetActive and OnProtegido
    // can set the buttons without marking the page modified.
    connect(m_check, &QCheckBox::clicked, this, &CPropSenhaModelo::OnProtegido);
    connect(m_somenteLeitura, &QRadioButton::clicked, this, [this] { OnTipo(1); });
    connect(m_acessoCompleto, &QRadioButton::clicked, this, [this] { OnTipo(2); });
}

bool CPropSenhaModelo::OnInitDialog()
{
    kit::PropertyPage::OnInitDialog();
    // Off until OnSetActive has read the working copy.
    habilitar(false);
    return true;
}

void CPropSenhaModelo::DoDataExchange(fw::DataExchange& dx)
{
    fw::DDX_Text(dx, IDC_SENHA, m_strSenha);
    fw::DDV_MaxChars(dx, m_strSenha, kTamanhoMaximo);
    fw::DDX_Text(dx, IDC_REDIGITE, m_strRedigite);
    fw::DDV_MaxChars(dx, m_strRedigite, kTamanhoMaximo);
}

void CPropSenhaModelo::habilitar(bool on)
{
    for (QWidget* w : {static_cast<QWidget*>(m_senha), static_cast<QWidget*>(m_redigite),
                       static_cast<QWidget*>(m_somenteLeitura), static_cast<QWidget*>(m_acessoCompleto)})
        w->setEnabled(on);
}

bool CPropSenhaModelo::OnSetActive()
{
    if (kit::PropertySheet* sheet = GetSheet(); sheet && sheet->GetLook() == kit::PropertySheet::Wizard)
        sheet->SetWizardButtons(kit::PropertySheet::ButtonBack | kit::PropertySheet::ButtonFinish);
    const bool protegido = m_pFolha && m_pFolha->Protegido;
    m_check->setChecked(protegido);
    habilitar(protegido);
    // The stored password never comes back on screen: empty edits keep it.
    m_strSenha.clear();
    m_strRedigite.clear();
    if (protegido) {
        // Kind 1 is read-only; any other value, 0 included, shows as full access.
        const bool somenteLeitura = m_pFolha->TipoSenha == 1;
        m_somenteLeitura->setChecked(somenteLeitura);
        m_acessoCompleto->setChecked(!somenteLeitura);
    }
    const bool ok = kit::PropertyPage::OnSetActive();
    // Emptied after the base call, so that nothing it may have put in the edits stays there.
    m_senha->clear();
    m_redigite->clear();
    return ok;
}

void CPropSenhaModelo::OnProtegido()
{
    if (!m_pFolha)
        return;
    // Turning the protection on resets the kind to 1, even where it was 2 before. TipoSenha is
    // written by hand because setChecked does not reach OnTipo. Turning it off leaves Senha alone
    // until Confirmar, so unchecking and checking again loses no stored password.
    if (m_check->isChecked()) {
        habilitar(true);
        m_pFolha->Protegido = true;
        m_somenteLeitura->setChecked(true);
        m_acessoCompleto->setChecked(false);
        m_pFolha->TipoSenha = 1;
        m_senha->setFocus(Qt::OtherFocusReason);
    } else {
        habilitar(false);
        m_pFolha->Protegido = false;
    }
    SetModified(true);
}

void CPropSenhaModelo::OnTipo(int tipo)
{
    if (m_pFolha)
        m_pFolha->TipoSenha = tipo;
    SetModified(true);
}

bool CPropSenhaModelo::Confirmar()
{
    if (!m_pFolha)
        return true;
    // When the page is not created the strings keep what they had, normally nothing, and a
    // protected model with a stored password takes the branch that keeps it.
    if (isCreated() && !UpdateData(true))
        return false;
    if (m_pFolha->Protegido) {
        const bool vazias = m_strSenha.isEmpty() && m_strRedigite.isEmpty();
        if (vazias && !m_pFolha->Senha.empty()) {
            // The stored password stays; whoever edits the sheet holds the model unlocked.
            m_pFolha->Desbloqueado = true;
            return true;
        }
        // Blank edits with no stored password end here too, as length 0 is under 6. "abc" gets
        // message 6311; "abcdef" with "abcdeg" passes the length test and gets 6312 below.
        if (m_strSenha.size() < kTamanhoMinimo || m_strSenha.size() > kTamanhoMaximo) {
            fw::AfxMessageBox(6311);
            m_senha->setFocus(Qt::OtherFocusReason);
            return false;
        }
        if (m_strRedigite != m_strSenha) {
            fw::AfxMessageBox(6312);
            m_redigite->setFocus(Qt::OtherFocusReason);
            return false;
        }
        m_pFolha->Desbloqueado = true;
        m_pFolha->Senha = m_strSenha.toStdWString();
    } else {
        m_strSenha.clear();
        m_pFolha->Desbloqueado = false;
        m_pFolha->Senha.clear();
    }
    // Only the strings are emptied; a later commit reads again whatever the edits still hold.
    m_strSenha.clear();
    m_strRedigite.clear();
    return true;
}

bool CPropSenhaModelo::OnWizardFinish()
{
    // The base runs only after Confirmar has accepted the page, here and in OnApply.
    return Confirmar() && kit::PropertyPage::OnWizardFinish();
}

bool CPropSenhaModelo::OnApply()
{
    return Confirmar() && kit::PropertyPage::OnApply();
}
