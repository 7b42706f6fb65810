// The photo folder on a share that answered when the record's photo was saved and has stopped
// answering since: the record form's window keeps answering when it shows that record again (its
// photo's thumbnail), and when it saves a new photo "Salvar fotos" shows and its "Cancelar" ends
// the wait. The share is let go once the command has returned: the command must not need it.
#include "FormsFixture.h"

#include "support/Prazo.h"
#include "support/ProgressProperty.h"
#include "support/Screenshot.h"
#include "support/ShareCalada.h"

#include <QApplication>
#include <QPushButton>
#include <QImage>
#include <QTimer>

using namespace formstest;

namespace {

class FormsSharePhotos : public FormsTest {
protected:
    void SetUp() override
    {
        FormsTest::SetUp();
        addThree();
        share = std::make_unique<ShareCalada>(dir.filePath(QStringLiteral("share")), dir.filePath(QStringLiteral("fundo")));
        if (!share->montado())
            GTEST_SKIP() << "no FUSE mount here";
        m_fotos = dir.filePath(QStringLiteral("share")) + QStringLiteral("/");
        open(m_ids[0]);
        tab(5);
        hook = std::make_unique<fw::ModalDialogHook>([](QDialog* d) { d->done(fw::IDOK); }); // the photo view
    }
    void TearDown() override
    {
        hook.reset();
        if (share)
            share->soltar();
        FormsTest::TearDown();
        share.reset();
    }
    // Runs `acao` on the interface thread with the share silent, and presses the "Cancelar" of a
    // "Salvar fotos" window once it shows (`janela`: it showed). The share is let go once the
    // command has returned; whether the command waited for it regardless.
    bool esperouPeloShare(const std::function<void()>& acao, bool* janela = nullptr)
    {
        share->calarTudo();
        quoraltest::Soltura solta([&] { share->soltar(); });
        bool cancelado = false;
        QTimer relogio;
        relogio.setInterval(20);
        QObject::connect(&relogio, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (!cancelado && w->isVisible() && w->windowTitle() == QStringLiteral("Salvar fotos"))
                    if (QPushButton* b = quoraltest::progresso::botaoDaJanela(w, QStringLiteral("Cancelar"))) {
                        quoraltest::screenshot(w, QStringLiteral("forms_salvar_fotos"));
                        b->click();
                        cancelado = true;
                    }
        });
        relogio.start();
        acao();
        relogio.stop();
        solta.agora();
        if (janela)
            *janela = cancelado;
        return solta.peloPrazo();
    }
    std::unique_ptr<ShareCalada> share;
    std::unique_ptr<fw::ModalDialogHook> hook;
};

TEST_F(FormsSharePhotos, ShowingARecordWhosePhotoIsOnTheSilentShare)
{
    choose(1, photo(QStringLiteral("fachada.png"), Qt::red));
    ASSERT_TRUE(form->OnSalvarRegistro());
    ASSERT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("fundo/%1_Apto_F1.png").arg(m_ids[0]))));
    form->OnUltimoRegistro();
    EXPECT_FALSE(esperouPeloShare([&] { form->OnPrimeiroRegistro(); }))
        << "moving back to the record held the window until the share was let go";
}

// The window answered while the share was silent: its "Cancelar" was pressed then, and ended the
// save.
TEST_F(FormsSharePhotos, SavingANewPhotoIntoTheSilentShare)
{
    choose(1, photo(QStringLiteral("fachada.png"), Qt::red));
    ASSERT_TRUE(form->OnSalvarRegistro());
    choose(2, photo(QStringLiteral("fundos.png"), Qt::blue));
    fw::MessageBoxResponder boxes;
    bool janela = false;
    EXPECT_FALSE(esperouPeloShare([&] { form->OnSalvarRegistro(); }, &janela))
        << "\"Salvar\" waited for the share after Cancelar";
    EXPECT_TRUE(janela) << "no \"Salvar fotos\" window while the share was waited for";
}

} // namespace
