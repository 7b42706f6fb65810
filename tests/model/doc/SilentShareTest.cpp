// A model saved to a share that does not answer: "Salvar como" to a path on it, and "Salvar" of a
// model opened from a share that answered then and has stopped answering since, at the writing or
// before it. The window keeps answering: a writing that waits shows "Salvar modelo", whose
// "Cancelar" ends the save, the old file as it was; a save whose look at the file gets no answer
// is refused. The share is let go once the command has returned.

#include "ModelDocFixture.h"

#include "framework/Ids.h"
#include "support/Prazo.h"
#include "support/ProgressProperty.h"
#include "support/ShareCalada.h"
#include "support/ShareSemResposta.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTest>
#include <QTimer>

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
    // Runs the command on the interface thread, as the ribbon does, and presses the "Cancelar" of
    // "Salvar modelo" once it shows; `soltar` lets the share go once the command has returned.
    // The window answered while the share was silent, and the command ended without it.
    void comandoComVigia(CVantroDoc* doc, int id, const std::function<void()>& soltar)
    {
        quoraltest::Soltura solta(soltar);
        bool cancelado = false;
        QTimer relogio;
        relogio.setInterval(50);
        QObject::connect(&relogio, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (!cancelado && w->isVisible() && w->windowTitle() == QStringLiteral("Salvar modelo"))
                    if (QPushButton* b = quoraltest::progresso::botaoDaJanela(w, QStringLiteral("Cancelar"))) {
                        b->click();
                        cancelado = true;
                    }
        });
        relogio.start();
        comando(doc, id);
        relogio.stop();
        solta.agora();
        EXPECT_TRUE(cancelado) << "no \"Salvar modelo\" window while the share was waited for";
        EXPECT_FALSE(solta.peloPrazo()) << "the command waited for the share after Cancelar";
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
    comandoComVigia(doc, fw::ID_FILE_SAVE_AS, [&] { share.soltar(); });
}

// The share stopped answering before the save: the look at the file gets no answer, so the save
// cannot tell whether another copy is saving it or changed it, and is refused at once as when
// another copy is saving it; nothing is written and the edits stay.
TEST_F(ShareSave, SalvarOfAModelWhoseShareStoppedAnsweringIsRefused)
{
    ShareCalada share(dir.filePath(QStringLiteral("share")), dir.filePath(QStringLiteral("fundo")));
    if (!share.montado())
        GTEST_SKIP() << "no FUSE mount here";
    CVantroDoc* doc = modeloNoShare();
    ASSERT_NE(doc, nullptr);
    share.calarTudo();
    quoraltest::Soltura solta([&] { share.soltar(); });
    comando(doc, fw::ID_FILE_SAVE);
    solta.agora();
    EXPECT_FALSE(solta.peloPrazo()) << "the command waited for the share";
    EXPECT_TRUE(doc->IsModified());
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_TRUE(boxes.calls()[0].text.startsWith(QStringLiteral("Outro usuário ou programa está salvando o arquivo")))
        << boxes.calls()[0].text.toStdString();
}

// The share answers the look at the file and stops at the writing: "Salvar modelo" shows, and its
// "Cancelar" ends the save.
TEST_F(ShareSave, SalvarOfAModelWhoseShareStopsAnsweringTheWriting)
{
    ShareCalada share(dir.filePath(QStringLiteral("share")), dir.filePath(QStringLiteral("fundo")));
    if (!share.montado())
        GTEST_SKIP() << "no FUSE mount here";
    CVantroDoc* doc = modeloNoShare();
    ASSERT_NE(doc, nullptr);
    share.calar([](const ShareCalada::Pedido& p) { return p.opcode == FUSE_CREATE || p.opcode == FUSE_MKNOD; });
    comandoComVigia(doc, fw::ID_FILE_SAVE, [&] { share.soltar(); });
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
    // The share answers again once the save has returned.
    quoraltest::Soltura volta([&] { share.voltar(); });
    comando(doc, fw::ID_FILE_SAVE);
    volta.agora();
    EXPECT_TRUE(share.visto(FUSE_UNLINK, ".old")) << "the old file was not kept under a second name";
    EXPECT_FALSE(volta.peloPrazo()) << "the save waited for the old file's second name to go";
    EXPECT_FALSE(doc->IsModified());
    const QDir fundo(dir.filePath(QStringLiteral("fundo")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return fundo.entryList(QDir::Files | QDir::Hidden).size() <= 1; },
                                quoraltest::limiteMs(3000)));
    EXPECT_EQ(fundo.entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("vendas.vtq")});
}

} // namespace
