// The photo folder on a share that answered when the record's photo was saved and has stopped
// answering since: the record form's window keeps answering when it shows that record again (its
// photo's thumbnail), and when it saves a new photo "Salvar fotos" shows and its "Cancelar" ends
// the wait within a second. The share is let go 3 s after the command so that the test ends either
// way.
#include "FormsFixture.h"

#include "support/ProgressProperty.h"
#include "support/Screenshot.h"
#include "support/ShareCalada.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QImage>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <thread>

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
    // Runs `acao` on the interface thread with the share silent; lets the share go 3 s later.
    // Presses the "Cancelar" of a "Salvar fotos" window once it shows. Returns how long the
    // command took after that press (or in all, without a window); `silencio` is the longest time
    // the window gave no answer.
    qint64 comShareCalado(const std::function<void()>& acao, qint64* silencio = nullptr, bool* janela = nullptr)
    {
        share->calarTudo();
        std::atomic<bool> fim{false};
        std::thread vigia([&] {
            for (int i = 0; i < 60 && !fim; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            share->soltar();
        });
        QElapsedTimer t;
        qint64 cancelado = -1, ultimo = 0, maior = 0;
        QTimer relogio;
        relogio.setInterval(20);
        QObject::connect(&relogio, &QTimer::timeout, [&] {
            maior = std::max(maior, t.elapsed() - ultimo);
            ultimo = t.elapsed();
            for (QWidget* w : QApplication::topLevelWidgets())
                if (cancelado < 0 && w->isVisible() && w->windowTitle() == QStringLiteral("Salvar fotos"))
                    if (QPushButton* b = quoraltest::progresso::botaoDaJanela(w, QStringLiteral("Cancelar"))) {
                        quoraltest::screenshot(w, QStringLiteral("forms_salvar_fotos"));
                        b->click();
                        cancelado = t.elapsed();
                    }
        });
        relogio.start();
        t.start();
        acao();
        const qint64 ms = cancelado < 0 ? t.elapsed() : t.elapsed() - cancelado;
        if (silencio)
            *silencio = std::max(maior, t.elapsed() - ultimo);
        if (janela)
            *janela = cancelado >= 0;
        fim = true;
        vigia.join();
        return ms;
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
    const qint64 ms = comShareCalado([&] { form->OnPrimeiroRegistro(); });
    EXPECT_LT(ms, 1000) << "moving back to the record held the window " << ms
                        << " ms; the share was let go at 3000 ms";
}

TEST_F(FormsSharePhotos, SavingANewPhotoIntoTheSilentShare)
{
    choose(1, photo(QStringLiteral("fachada.png"), Qt::red));
    ASSERT_TRUE(form->OnSalvarRegistro());
    choose(2, photo(QStringLiteral("fundos.png"), Qt::blue));
    fw::MessageBoxResponder boxes;
    qint64 silencio = -1;
    bool janela = false;
    const qint64 ms = comShareCalado([&] { form->OnSalvarRegistro(); }, &silencio, &janela);
    EXPECT_TRUE(janela) << "no \"Salvar fotos\" window while the share was waited for";
    EXPECT_LT(ms, 1000) << "\"Salvar\" ended " << ms << " ms after Cancelar; the share was let go at 3000 ms";
    EXPECT_LT(silencio, 1000) << "the window gave no answer for " << silencio << " ms";
}

} // namespace
