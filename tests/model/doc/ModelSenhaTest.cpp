// The model's password page and the password prompt: what the page commits, what it refuses,
// that the stored password never comes back on screen, and the prompt's three tries.
#include "model/doc/InputSenha.h"
#include "model/doc/ModelDocStrings.h"
#include "model/doc/ModelWindows.h"
#include "model/doc/PropSenhaModelo.h"

#include "framework/Dialog.h"
#include "framework/MessageBox.h"
#include "model/Modelo.h"
#include "model/SenhaModelo.h"
#include "support/AppFixture.h"
#include "support/Screenshot.h"
#include "widgets/PropertySheet.h"
#include "widgets/PropertySheetDialog.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Drives the password page inside a wizard-style sheet, and the password prompt as a modal dialog,
// checking the state each leaves behind. The page works on the fixture's `folha`: tests fill its
// edits, commit through `WizardFinish` or `Apply`, then read `folha` back. Message boxes are
// recorded in `boxes`, which is how a refusal is told from a silent success. The prompt test
// leaves the page alone and builds its own model and dialog for each case.
class ModelSenha : public quoraltest::AppTest {
protected:
    void SetUp() override
    {
        quoraltest::AppTest::SetUp();
        modeldoc::RegistrarTextosModelo();
        page = new CPropSenhaModelo;
        // The page must have its data before it is added and activated, since the first test reads
        // its initial state straight after set-up.
        page->m_pFolha = &folha;
        sheet = std::make_unique<kit::PropertySheet>();
        sheet->SetLook(kit::PropertySheet::Wizard);
        sheet->AddPage(page);
        sheet->resize(520, 320);
        sheet->Create();
        sheet->show();
        sheet->SetActivePage(0);
    }
    void TearDown() override
    {
        // `page` is a raw pointer that the fixture deletes itself, while the sheet still exists;
        // both are gone before the base class tears down.
        delete page;
        sheet.reset();
        quoraltest::AppTest::TearDown();
    }
    QCheckBox* protegido() const { return page->item<QCheckBox>(CPropSenhaModelo::IDC_PROTEGIDO); }
    QLineEdit* senha() const { return page->item<QLineEdit>(CPropSenhaModelo::IDC_SENHA); }
    QLineEdit* redigite() const { return page->item<QLineEdit>(CPropSenhaModelo::IDC_REDIGITE); }
    QRadioButton* radio(int id) const { return page->item<QRadioButton>(id); }
    // Shows the page again from the working copy.
    void reabrir()
    {
        // Calls the activation handler directly, so values a test wrote into `folha` reach the
        // controls without leaving the page.
        page->OnSetActive();
    }

    // Declared before `sheet`, so it is destroyed after it; the page holds a pointer to this
    // object.
    modeldoc::CPropModelSheetDados folha;
    CPropSenhaModelo* page = nullptr;
    std::unique_ptr<kit::PropertySheet> sheet;
    fw::MessageBoxResponder boxes;
};

}  // namespace

TEST_F(ModelSenha, PageRefusesShortOrUnrepeatedPasswordsAndStoresAGoodOne)
{
    EXPECT_EQ(page->windowTitle(), QStringLiteral("Informe a senha para o modelo"));
    EXPECT_EQ(protegido()->text(), QStringLiteral("Modelo protegido por Senha"));
    EXPECT_FALSE(protegido()->isChecked());
    EXPECT_FALSE(senha()->isEnabled());
    EXPECT_EQ(senha()->maxLength(), 12);
    EXPECT_EQ(senha()->echoMode(), QLineEdit::Password);

    // Ticked with the keyboard: the options open, read-only kind, the focus in the password.
    protegido()->setFocus();
    QTest::keyClick(protegido(), Qt::Key_Space);
    EXPECT_TRUE(folha.Protegido);
    // Kind 1 goes with the read-only radio button and kind 2 with full access, as the click
    // further down shows.
    EXPECT_EQ(folha.TipoSenha, 1);
    EXPECT_TRUE(senha()->isEnabled());
    EXPECT_TRUE(radio(CPropSenhaModelo::IDC_SOMENTE_LEITURA)->isChecked());
    EXPECT_TRUE(page->IsModified());
    quoraltest::screenshot(sheet.get(), QStringLiteral("model-password-page"), QSize(520, 320));

    struct Caso {
        const char* senha;
        const char* repetida;
        const char* mensagem;
    };
    // "abcde" matches its repeat, so only its length can refuse it; six characters pass below.
    // "abcdeF" differs only in case, so the comparison is exact. The empty pair is refused here
    // because no password is stored yet.
    const Caso casos[] = {
        {"abcde", "abcde", "Senha inválida !"},
        {"", "", "Senha inválida !"},
        {"abcdef", "abcdeF", "Senha redigitada não confere !"},
        {"abcdef", "", "Senha redigitada não confere !"},
    };
    for (const Caso& c : casos) {
        // Cleared for each case, so the count of one below belongs to this attempt alone.
        boxes.clear();
        senha()->setText(QString::fromUtf8(c.senha));
        redigite()->setText(QString::fromUtf8(c.repetida));
        EXPECT_FALSE(sheet->WizardFinish()) << c.senha;
        ASSERT_EQ(boxes.calls().size(), 1u);
        EXPECT_EQ(boxes.calls()[0].text, QString::fromUtf8(c.mensagem));
        EXPECT_TRUE(folha.Senha.empty());
        EXPECT_FALSE(folha.Desbloqueado);
    }
    // Thirteen characters do not fit in the edit.
    senha()->clear();
    // Typed key by key: the limit of 12 drops the final "m".
    QTest::keyClicks(senha(), QStringLiteral("abcdefghijklm"));
    EXPECT_EQ(senha()->text(), QStringLiteral("abcdefghijkl"));

    radio(CPropSenhaModelo::IDC_ACESSO_COMPLETO)->click();
    EXPECT_EQ(folha.TipoSenha, 2);
    senha()->setText(QStringLiteral("abcdef"));
    redigite()->setText(QStringLiteral("abcdef"));
    boxes.clear();
    EXPECT_TRUE(sheet->WizardFinish());
    EXPECT_TRUE(boxes.calls().empty());
    // The working copy receives the password as typed, not the form `SenhaParaArquivo` gives.
    EXPECT_EQ(folha.Senha, L"abcdef");
    EXPECT_TRUE(folha.Protegido);
    EXPECT_TRUE(folha.Desbloqueado);
    EXPECT_EQ(folha.TipoSenha, 2);
}

TEST_F(ModelSenha, StoredPasswordNeverShowsAndStaysWhenTheEditsAreLeftEmpty)
{
    // Starts from the file form, as if the model already had a password.
    folha.Senha = SenhaParaArquivo(L"guardada1");
    folha.Protegido = true;
    folha.TipoSenha = 2;
    folha.Desbloqueado = true;
    reabrir();
    EXPECT_TRUE(protegido()->isChecked());
    EXPECT_TRUE(radio(CPropSenhaModelo::IDC_ACESSO_COMPLETO)->isChecked());
    EXPECT_TRUE(senha()->text().isEmpty());
    EXPECT_TRUE(redigite()->text().isEmpty());
    // Taken after the page is shown again and before `Apply`, so the comparison covers what
    // `Apply` does with two empty edits.
    const std::wstring antes = folha.Senha;
    EXPECT_TRUE(sheet->Apply());
    EXPECT_EQ(folha.Senha, antes);
    EXPECT_TRUE(ConferirSenha(folha.Senha, L"guardada1"));
    EXPECT_TRUE(boxes.calls().empty());

    // A new one replaces it.
    senha()->setText(QStringLiteral("novasenha"));
    redigite()->setText(QStringLiteral("novasenha"));
    EXPECT_TRUE(sheet->Apply());
    EXPECT_EQ(folha.Senha, L"novasenha");

    // Unticked and applied: no password, not protected, not unlocked; the kind stays.
    reabrir();
    // A click toggles the box, so this unticks it only because the page has just shown the model
    // as protected.
    protegido()->click();
    EXPECT_FALSE(senha()->isEnabled());
    EXPECT_TRUE(sheet->Apply());
    EXPECT_TRUE(folha.Senha.empty());
    EXPECT_FALSE(folha.Protegido);
    EXPECT_FALSE(folha.Desbloqueado);
    EXPECT_EQ(folha.TipoSenha, 2);
}

TEST_F(ModelSenha, PromptTakesTheExactPasswordAndEndsAtTheThirdPress)
{
    struct Caso {
        std::wstring armazenada;
        std::vector<QString> tentativas;
        // A value of -1 marks a case whose attempts leave the prompt open, so Escape has to end
        // it; the result expected is then `IDCANCEL`.
        int resultado;
        int mensagens;
    };
    const std::wstring hash = SenhaParaArquivo(L"Segredo1");
    // Each wrong try before the third gives one message. In the third case "x" and "y" give two,
    // and the third press ends with `IDCANCEL` and no message, even with the right password. In
    // the last, "Claro123" and an empty try give two and leave the prompt open.
    const Caso casos[] = {
        {hash, {QStringLiteral("Segredo1")}, fw::IDOK, 0},
        {hash, {QStringLiteral("segredo1"), QStringLiteral("Segredo1")}, fw::IDOK, 1},
        {hash, {QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("Segredo1")}, fw::IDCANCEL, 2},
        {L"claro123", {QStringLiteral("claro123")}, fw::IDOK, 0},  // an older file's clear text
        {L"claro123", {QStringLiteral("Claro123"), QString()}, -1, 2},
    };
    int n = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(n);
        boxes.clear();
        CModelo modelo;
        modelo.Senha = c.armazenada;
        modelo.Protegido = true;
        CInputSenha prompt(&modelo);
        // `DoModal` blocks until the prompt closes, so the typing is set up beforehand and runs
        // while the prompt is up. It also advances `n`, which labels the next case's failures.
        fw::ModalDialogHook hook([&](QDialog*) {
            if (n++ == 0)
                quoraltest::screenshot(&prompt, QStringLiteral("model-password-prompt"));
            auto* edit = prompt.item<QLineEdit>(CInputSenha::IDC_SENHA);
            EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
            for (const QString& t : c.tentativas) {
                // An accepted password or the third press closes the prompt, and no more keys may
                // be sent to it.
                if (!prompt.isVisible())
                    break;
                edit->setText(t);
                QTest::keyClick(edit, Qt::Key_Return);
            }
            // Without this, a case that leaves the prompt open would never return from `DoModal`.
            if (prompt.isVisible())
                QTest::keyClick(&prompt, Qt::Key_Escape);
        });
        const int resultado = prompt.DoModal();
        EXPECT_EQ(resultado, c.resultado == -1 ? fw::IDCANCEL : c.resultado);
        EXPECT_EQ(int(boxes.calls().size()), c.mensagens);
        // The prompt writes "Inválida" with a capital, unlike the page's "Senha inválida !", so
        // the two texts are not interchangeable.
        for (const auto& call : boxes.calls())
            EXPECT_EQ(call.text, QStringLiteral("Senha Inválida !"));
    }
}
