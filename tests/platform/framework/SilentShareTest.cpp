// A document saved to a share that stops answering: the look that chooses the save's route and the
// writing itself wait aside, the window answering. The writing's "Cancelar" ends the save with the
// edits kept and, once the share answers again and the writing given up has ended, the old file
// whole. A look that waits is never cut short: a read-only file on a slow share is offered
// "Salvar como" once the share answers.
#include "Fixture.h"

#include "support/CancelarJanela.h"
#include "support/ShareCalada.h"

#include "framework/Archive.h"
#include "framework/FileDialog.h"
#include "framework/MessageBox.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <cstdio>

using namespace fwtest;

namespace {

class TextDoc : public fw::Document {
public:
    QByteArray text;
    void Serialize(fw::Archive& ar) override
    {
        if (ar.IsStoring())
            ar.Write(text);
    }
};

class SilentShare : public FrameworkTest {
protected:
    void SetUp() override
    {
        FrameworkTest::SetUp();
        app->AddDocTemplate(std::make_unique<fw::DocTemplate>(
            100, QStringLiteral("\nTexto\nTexto\n\n\n"), [] { return new TextDoc; }, [] { return new TestFrame; },
            [](fw::Document* d) { return new TestView(d); }));
        doc = static_cast<TextDoc*>(app->OnFileNew());
        ASSERT_NE(doc, nullptr);
        fundo = dir.filePath(QStringLiteral("fundo"));
        share = std::make_unique<ShareCalada>(dir.filePath(QStringLiteral("share")), fundo);
        if (!share->montado())
            GTEST_SKIP() << "no FUSE mount here";
        path = dir.filePath(QStringLiteral("share/laudo.rtf"));
        QFile f(QDir(fundo).filePath(QStringLiteral("laudo.rtf")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write("antigo") == 6);
        f.close();
        // Opened from the share while it answered, and edited.
        doc->SetPathName(path, false);
        doc->RememberFile(path);
        doc->text = "novo";
        doc->SetModifiedFlag(true);
    }
    void TearDown() override
    {
        if (doc)
            doc->SetModifiedFlag(false);
        share.reset();
        FrameworkTest::TearDown();
    }
    QByteArray antigo()
    {
        QFile f(QDir(fundo).filePath(QStringLiteral("laudo.rtf")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
    }
    // Once the writing given up has ended: nothing of it is left beside the file.
    bool soOArquivo()
    {
        return QTest::qWaitFor(
            [&] { return QDir(fundo).entryList(QDir::Files | QDir::Hidden) == QStringList{QStringLiteral("laudo.rtf")}; },
            quoraltest::limiteMs(5000));
    }

    QPointer<TextDoc> doc;
    QString fundo;
    QString path;
    std::unique_ptr<ShareCalada> share;
};

// The share stops at a step of the writing: the save's window shows, its "Cancelar" ends the save
// while the share is still silent, and the old file is whole once the share answers again.
TEST_F(SilentShare, CancelarOfAWritingTheShareHoldsKeepsTheOldFile)
{
    struct Case {
        const char* step;
        uint32_t opcode;
        const char* fim; // the end of the path the held request names
    };
    const Case cases[] = {
        {"the new file's making", FUSE_CREATE, ""},
        {"its flush", FUSE_FSYNC, ""},
        {"its renaming over the old file", FUSE_RENAME, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        fw::MessageBoxResponder boxes;
        const uint32_t opcode = c.opcode;
        share->calar([opcode](const ShareCalada::Pedido& p) {
            return p.opcode == opcode || (opcode == FUSE_RENAME && p.opcode == FUSE_RENAME2);
        });
        const quoraltest::Cancelado r =
            quoraltest::cancelarJanela(QStringLiteral("Salvar"), [&] { doc->SendCommand(fw::ID_FILE_SAVE); },
                                       [&] { share->voltar(); });
        EXPECT_TRUE(r.cancelado) << "no \"Salvar\" window answered while the share held the writing";
        EXPECT_FALSE(r.peloPrazo) << "the save waited for the share after Cancelar";
        EXPECT_GT(share->retidos(), 0);
        EXPECT_TRUE(doc->IsModified());
        EXPECT_TRUE(boxes.calls().empty()) << boxes.calls().front().text.toStdString();
        EXPECT_TRUE(soOArquivo()) << QDir(fundo).entryList(QDir::Files | QDir::Hidden).join(u' ').toStdString();
        EXPECT_EQ(antigo(), "antigo");
    }
    // The share answering, the save goes through.
    EXPECT_TRUE(doc->DoFileSave());
    EXPECT_EQ(antigo(), "novo");
}

// "Cancelar" while the share holds the flush of the new file: once the share answers, the writing
// given up ends without putting its file under the name even for a moment (no renaming reaches the
// share), and nothing of it is left.
TEST_F(SilentShare, AWritingGivenUpBeforeItsRenamingNeverShowsUnderTheName)
{
    fw::MessageBoxResponder boxes;
    share->calar([](const ShareCalada::Pedido& p) { return p.opcode == FUSE_FSYNC; });
    std::atomic<int> renamings{0};
    const quoraltest::Cancelado r = quoraltest::cancelarJanela(
        QStringLiteral("Salvar"), [&] { doc->SendCommand(fw::ID_FILE_SAVE); },
        [&] {
            share->voltar([&renamings](const ShareCalada::Pedido& p) {
                if (p.opcode == FUSE_RENAME || p.opcode == FUSE_RENAME2)
                    ++renamings;
                return false;
            });
        });
    EXPECT_TRUE(r.cancelado);
    EXPECT_FALSE(r.peloPrazo);
    EXPECT_TRUE(soOArquivo()) << QDir(fundo).entryList(QDir::Files | QDir::Hidden).join(u' ').toStdString();
    EXPECT_EQ(renamings, 0);
    EXPECT_EQ(antigo(), "antigo");
    EXPECT_TRUE(doc->IsModified());
}

// "Cancelar" while the share holds the renaming of the new file over the old one; another program
// saves the file meanwhile. Once the share answers, the writing given up ends without touching that
// program's file: it neither stays under this save's file nor gives way to the old one put back.
TEST_F(SilentShare, AWritingGivenUpLeavesTheFileAnotherProgramSavedMeanwhile)
{
    fw::MessageBoxResponder boxes;
    share->calar([](const ShareCalada::Pedido& p) { return p.opcode == FUSE_RENAME || p.opcode == FUSE_RENAME2; });
    const quoraltest::Cancelado r = quoraltest::cancelarJanela(
        QStringLiteral("Salvar"), [&] { doc->SendCommand(fw::ID_FILE_SAVE); },
        [&] {
            // The other program's save, as it puts its file in place.
            const QString novo = QDir(fundo).filePath(QStringLiteral(".outra"));
            QFile f(novo);
            if (f.open(QIODevice::WriteOnly))
                f.write("da outra copia");
            f.close();
            std::rename(QFile::encodeName(novo).constData(),
                        QFile::encodeName(QDir(fundo).filePath(QStringLiteral("laudo.rtf"))).constData());
            share->voltar();
        });
    EXPECT_TRUE(r.cancelado) << "no \"Salvar\" window answered while the share held the renaming";
    EXPECT_GT(share->retidos(), 0);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_TRUE(boxes.calls().empty()) << boxes.calls().front().text.toStdString();
    EXPECT_TRUE(soOArquivo()) << QDir(fundo).entryList(QDir::Files | QDir::Hidden).join(u' ').toStdString();
    EXPECT_EQ(antigo(), "da outra copia");
}

// A second save while this copy's first, given up, still waits for the share: its window and the
// message after its "Cancelar" say that this copy's earlier save waits, not another user.
TEST_F(SilentShare, ASecondSaveWhileTheFirstGivenUpStillWaitsSaysWhatItWaitsFor)
{
    fw::MessageBoxResponder boxes;
    share->calar([](const ShareCalada::Pedido& p) { return p.opcode == FUSE_RENAME || p.opcode == FUSE_RENAME2; });
    quoraltest::Soltura solta([&] { share->voltar(); });
    const quoraltest::Cancelado primeira =
        quoraltest::cancelarJanela(QStringLiteral("Salvar"), [&] { doc->SendCommand(fw::ID_FILE_SAVE); }, [] {});
    ASSERT_TRUE(primeira.cancelado);
    ASSERT_TRUE(boxes.calls().empty());
    // The second save's window is let go once it tells what it waits for.
    QString dito;
    QTimer relogio;
    relogio.setInterval(50);
    QObject::connect(&relogio, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (dito.isEmpty() && w->isVisible() && w->windowTitle() == QStringLiteral("Salvar"))
                for (QLabel* l : w->findChildren<QLabel*>())
                    if (l->text().contains(QStringLiteral("gravação"))) {
                        dito = l->text();
                        if (QPushButton* b = quoraltest::progresso::botaoDaJanela(w, QStringLiteral("Cancelar")))
                            b->click();
                    }
    });
    relogio.start();
    const bool salvo = doc->DoFileSave();
    relogio.stop();
    solta.agora();
    EXPECT_FALSE(solta.peloPrazo());
    EXPECT_FALSE(salvo);
    EXPECT_TRUE(dito.contains(QStringLiteral("A gravação anterior do arquivo \"laudo.rtf\", cancelada aqui"))) << dito.toStdString();
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_TRUE(boxes.calls()[0].text.contains(QStringLiteral("A gravação anterior do arquivo")))
        << boxes.calls()[0].text.toStdString();
    EXPECT_TRUE(soOArquivo()) << QDir(fundo).entryList(QDir::Files | QDir::Hidden).join(u' ').toStdString();
    EXPECT_EQ(antigo(), "antigo");
}

// The folder seen through two lock domains (one share that two computers lock apart): another copy
// saves the file while this save keeps the old file under a second name, the step the share is
// slow to answer. This save does not put its file over that one: the user hears that the file was
// changed during the save, the edits stay to be saved, and the other copy's file stays.
TEST_F(SilentShare, AnotherCopysSaveMadeWhileTheOldFileIsKeptStays)
{
    fw::MessageBoxResponder boxes;
    share->calar([](const ShareCalada::Pedido& p) { return p.opcode == FUSE_LINK; });
    bool outra = false;
    QTimer relogio;
    relogio.setInterval(50);
    QObject::connect(&relogio, &QTimer::timeout, [&] {
        if (outra || share->retidos() == 0)
            return;
        outra = true;
        // The other copy's save, as it puts its file in place through its own lock domain.
        const QString novo = QDir(fundo).filePath(QStringLiteral(".outra"));
        QFile f(novo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write("da outra copia") == 14);
        f.close();
        ASSERT_EQ(std::rename(QFile::encodeName(novo).constData(),
                              QFile::encodeName(QDir(fundo).filePath(QStringLiteral("laudo.rtf"))).constData()),
                  0);
        share->voltar();
    });
    relogio.start();
    quoraltest::Soltura solta([&] { share->voltar(); });
    const bool salvo = doc->DoFileSave();
    relogio.stop();
    solta.agora();
    ASSERT_TRUE(outra) << "the save kept no second name of the old file";
    EXPECT_FALSE(salvo);
    EXPECT_EQ(antigo(), "da outra copia");
    EXPECT_TRUE(doc->IsModified());
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_TRUE(boxes.calls()[0].text.contains(QStringLiteral("outro usuário ou programa alterou o arquivo durante esta gravação")))
        << boxes.calls()[0].text.toStdString();
    EXPECT_TRUE(soOArquivo()) << QDir(fundo).entryList(QDir::Files | QDir::Hidden).join(u' ').toStdString();
}

// A read-only file on a share slow to answer: the look that chooses the route waits for the share,
// the window answering, and the user is offered "Salvar como"; nothing is refused.
TEST_F(SilentShare, AReadOnlyFileOnASlowShareIsOfferedSalvarComo)
{
    ASSERT_TRUE(QFile::setPermissions(QDir(fundo).filePath(QStringLiteral("laudo.rtf")), QFile::ReadOwner | QFile::ReadGroup));
    fw::MessageBoxResponder boxes;
    fw::FileDialogResponder files;
    files.cancel();
    share->calarTudo();
    // The share answers once the save's window shows that it waits.
    bool respondeu = false;
    QTimer relogio;
    relogio.setInterval(50);
    QObject::connect(&relogio, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (!respondeu && w->isVisible() && w->windowTitle() == QStringLiteral("Salvar")) {
                respondeu = true;
                share->voltar();
            }
    });
    relogio.start();
    quoraltest::Soltura solta([&] { share->voltar(); });
    const bool salvo = doc->DoFileSave();
    relogio.stop();
    solta.agora();
    EXPECT_FALSE(salvo);
    EXPECT_TRUE(respondeu);
    EXPECT_EQ(files.calls().size(), 1u) << "\"Salvar como\" was not offered";
    for (const auto& call : boxes.calls())
        ADD_FAILURE() << call.text.toStdString();
    EXPECT_EQ(antigo(), "antigo");
}

} // namespace
