// A model saved to a share that does not answer: "Salvar como" to a path on it, and "Salvar" of a
// model opened from a share that answered then and has stopped answering since, at the writing or
// before it. The window keeps answering: a writing that waits shows "Salvar modelo", and a look at
// the file that waits shows "Salvar"; their "Cancelar" ends the save, the old file as it was. The
// share is let go once the command has returned.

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
    // the window `janela` ("Salvar modelo") once it shows; `soltar` lets the share go once the
    // command has returned. The window answered while the share was silent, and the command ended
    // without it.
    void comandoComVigia(CVantroDoc* doc, int id, const std::function<void()>& soltar,
                         const QString& janela = QStringLiteral("Salvar modelo"))
    {
        quoraltest::Soltura solta(soltar);
        bool cancelado = false;
        QTimer relogio;
        relogio.setInterval(50);
        QObject::connect(&relogio, &QTimer::timeout, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (!cancelado && w->isVisible() && w->windowTitle() == janela)
                    if (QPushButton* b = quoraltest::progresso::botaoDaJanela(w, QStringLiteral("Cancelar"))) {
                        b->click();
                        cancelado = true;
                    }
        });
        relogio.start();
        comando(doc, id);
        relogio.stop();
        solta.agora();
        EXPECT_TRUE(cancelado) << "no \"" << janela.toStdString() << "\" window while the share was waited for";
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
    // The save looks at the name first, in "Salvar".
    comandoComVigia(doc, fw::ID_FILE_SAVE_AS, [&] { share.soltar(); }, QStringLiteral("Salvar"));
}

// The share stopped answering before the save: the look at the file waits for it in "Salvar", whose
// "Cancelar" gives the save up, saying that the folder did not answer; nothing is written and the
// edits stay. Before, the look gave up after a quarter of a second and the save was refused saying
// that another user was saving the file.
TEST_F(ShareSave, SalvarOfAModelWhoseShareStoppedAnsweringIsGivenUpSayingSo)
{
    ShareCalada share(dir.filePath(QStringLiteral("share")), dir.filePath(QStringLiteral("fundo")));
    if (!share.montado())
        GTEST_SKIP() << "no FUSE mount here";
    CVantroDoc* doc = modeloNoShare();
    ASSERT_NE(doc, nullptr);
    share.calarTudo();
    comandoComVigia(doc, fw::ID_FILE_SAVE, [&] { share.soltar(); }, QStringLiteral("Salvar"));
    EXPECT_TRUE(doc->IsModified());
    ASSERT_EQ(boxes.calls().size(), 1u);
    const QString path = dir.filePath(QStringLiteral("share/vendas.vtq"));
    EXPECT_EQ(boxes.calls()[0].text,
              QStringLiteral("Não foi possível salvar o arquivo \"%1\": a pasta \"%2\" não respondeu.\n\n"
                             "Nada foi gravado: verifique a conexão com a pasta e salve de novo.")
                  .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(dir.filePath(QStringLiteral("share")))));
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

// An export to a share that has stopped answering: the look at the target named waits in
// "Exportar modelo", whose "Cancelar" ends the command; nothing is exported and nothing is told.
TEST_F(ShareSave, AnExportsLookAtATargetOnASilentShareEndsAtCancelar)
{
    ShareCalada share(dir.filePath(QStringLiteral("share")), dir.filePath(QStringLiteral("fundo")));
    if (!share.montado())
        GTEST_SKIP() << "no FUSE mount here";
    int exportados = 0;
    registrar(modeldoc::ExportarExcel, [&exportados](CDadosModelo&, const QString&) {
        ++exportados;
        return true;
    });
    CVantroDoc* doc = abrirModelo();
    ASSERT_NE(doc, nullptr);
    files.answer(dir.filePath(QStringLiteral("share/relatorio.xlsx")));
    share.calarTudo();
    comandoComVigia(doc, 34113, [&] { share.soltar(); }, QStringLiteral("Exportar modelo"));
    EXPECT_EQ(exportados, 0);
    EXPECT_TRUE(boxes.calls().empty()) << boxes.calls().front().text.toStdString();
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
