// A model saved to a share that does not answer: "Salvar como" to a path on it, and "Salvar" of a
// model opened from a share that answered then and has stopped answering since. The window keeps
// answering, "Salvar modelo" shows, and its "Cancelar" ends the save within a second, the old file
// as it was; the share is let go 3 s after the command so that the test ends either way.

#include "ModelDocFixture.h"

#include "framework/Ids.h"
#include "support/ProgressProperty.h"
#include "support/ShareCalada.h"
#include "support/ShareSemResposta.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <thread>

using namespace modeltest;

namespace {

class ShareSave : public ModelDocTest {
protected:
    // A model written into the share's folder, opened from the share, with an edit to save.
    CVantroDoc* modeloNoShare()
    {
        const QString local = escrever(QStringLiteral("vendas.vtq"));
        if (!QFile::copy(local, dir.filePath(QStringLiteral("fundo/vendas.vtq"))))
            return nullptr;
        CVantroDoc* doc = abrir(dir.filePath(QStringLiteral("share/vendas.vtq")));
        if (doc)
            doc->SetModifiedFlag(true);
        return doc;
    }
    // Runs the command on the interface thread, as the ribbon does; `soltar` lets the share go
    // 3 s later from another thread. Returns how long the command held the window and how many
    // times a 50 ms timer of the window fired meanwhile.
    std::pair<qint64, int> comandoComVigia(CVantroDoc* doc, int id, const std::function<void()>& soltar)
    {
        std::atomic<bool> fim{false};
        std::thread vigia([&] {
            for (int i = 0; i < 60 && !fim; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            soltar();
        });
        int tiques = 0;
        QElapsedTimer t;
        qint64 cancelado = -1, ultimo = 0, silencio = 0;
        QTimer relogio;
        relogio.setInterval(50);
        QObject::connect(&relogio, &QTimer::timeout, [&] {
            ++tiques;
            silencio = std::max(silencio, t.elapsed() - ultimo);
            ultimo = t.elapsed();
            for (QWidget* w : QApplication::topLevelWidgets())
                if (cancelado < 0 && w->isVisible() && w->windowTitle() == QStringLiteral("Salvar modelo"))
                    if (QPushButton* b = quoraltest::progresso::botaoDaJanela(w, QStringLiteral("Cancelar"))) {
                        b->click();
                        cancelado = t.elapsed();
                    }
        });
        relogio.start();
        t.start();
        comando(doc, id);
        const qint64 ms = cancelado < 0 ? t.elapsed() : t.elapsed() - cancelado;
        fim = true;
        vigia.join();
        EXPECT_GE(cancelado, 0) << "no \"Salvar modelo\" window while the share was waited for";
        EXPECT_LT(std::max(silencio, t.elapsed() - ultimo), 1000) << "the window gave no answer for that long (ms)";
        return {ms, tiques};
    }
};

TEST_F(ShareSave, SalvarComoToASilentShare)
{
    CVantroDoc* doc = abrirModelo();
    ASSERT_NE(doc, nullptr);
    ShareSemResposta share(dir.filePath(QStringLiteral("share")));
    if (!share.montado())
        GTEST_SKIP() << "no FUSE mount here";
    files.answer(dir.filePath(QStringLiteral("share/copia.vtq")));
    const auto [ms, tiques] = comandoComVigia(doc, fw::ID_FILE_SAVE_AS, [&] { share.soltar(); });
    EXPECT_LT(ms, 1000) << "\"Salvar como\" ended " << ms << " ms after Cancelar (" << tiques
                        << " ticks of a 50 ms timer); the share was let go at 3000 ms";
}

TEST_F(ShareSave, SalvarOfAModelWhoseShareStoppedAnswering)
{
    ShareCalada share(dir.filePath(QStringLiteral("share")), dir.filePath(QStringLiteral("fundo")));
    if (!share.montado())
        GTEST_SKIP() << "no FUSE mount here";
    CVantroDoc* doc = modeloNoShare();
    ASSERT_NE(doc, nullptr);
    share.calarTudo();
    const auto [ms, tiques] = comandoComVigia(doc, fw::ID_FILE_SAVE, [&] { share.soltar(); });
    EXPECT_LT(ms, 1000) << "\"Salvar\" ended " << ms << " ms after Cancelar (" << tiques
                        << " ticks of a 50 ms timer); the share was let go at 3000 ms";
}

// The share answers everything but the removal of the old file's second name, the save's last step:
// the save does not wait for it (the new model is in place), and the second name goes once the
// share answers again.
TEST_F(ShareSave, TheOldFilesSecondNameIsNotWaitedFor)
{
    ShareCalada share(dir.filePath(QStringLiteral("share")), dir.filePath(QStringLiteral("fundo")));
    if (!share.montado())
        GTEST_SKIP() << "no FUSE mount here";
    CVantroDoc* doc = modeloNoShare();
    ASSERT_NE(doc, nullptr);
    share.calar([](const ShareCalada::Pedido& p) {
        return p.opcode == FUSE_UNLINK && p.caminho.size() > 4 && p.caminho.compare(p.caminho.size() - 4, 4, ".old") == 0;
    });
    // The share answers again 5 s after the command, so that a save that waited for it ends too.
    std::atomic<bool> fim{false};
    std::thread vigia([&] {
        for (int i = 0; i < 100 && !fim; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        share.voltar();
    });
    QElapsedTimer t;
    t.start();
    comando(doc, fw::ID_FILE_SAVE);
    const qint64 ms = t.elapsed();
    fim = true;
    vigia.join();
    EXPECT_TRUE(share.visto(FUSE_UNLINK, ".old")) << "the old file was not kept under a second name";
    EXPECT_LT(ms, 4000) << "the save waited " << ms << " ms for the old file's second name to go (the share came back at 5000 ms)";
    EXPECT_FALSE(doc->IsModified());
    const QDir fundo(dir.filePath(QStringLiteral("fundo")));
    QElapsedTimer espera;
    espera.start();
    while (espera.elapsed() < 3000 && fundo.entryList(QDir::Files | QDir::Hidden).size() > 1)
        QThread::msleep(50);
    EXPECT_EQ(fundo.entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("vendas.vtq")});
}

} // namespace
