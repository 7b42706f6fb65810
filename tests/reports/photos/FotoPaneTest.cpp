// The photo pane, the preview, the photo commands of the document and the two effect dialogs,
// on generated photos in a temporary photo folder.

#include "reports/photos/DialogosEfeito.h"
#include "reports/photos/EfeitosFoto.h"
#include "reports/photos/FotosDoc.h"
#include "reports/photos/ImageToolView.h"
#include "reports/photos/PreviewDlg.h"
#include "reports/photos/RegistrarFotos.h"

#include "ShellWindows.h"

#include "db/TextHelpers.h"
#include "framework/Document.h"
#include "framework/Ids.h"
#include "framework/Launcher.h"
#include "framework/MessageBox.h"
#include "framework/Profile.h"
#include "framework/ProgramFolder.h"
#include "support/RefusedProcesses.h"
#include "support/Screenshot.h"
#include "support/Prazo.h"
#include "support/Tarefas.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

namespace {

bool branco(QRgb p)
{
    return qRed(p) > 250 && qGreen(p) > 250 && qBlue(p) > 250;
}

// A red photo of the size with a green mark at its top left.
QImage gerar(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(qRgb(200, 30, 30));
    QPainter p(&img);
    p.fillRect(0, 0, w / 4, h / 4, qRgb(30, 160, 30));
    return img;
}

struct FotoPane : testing::Test {
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        pasta = dir.path() + u'/';
        ASSERT_TRUE(gerar(640, 480).save(pasta + QStringLiteral("Paisagem.PNG")));
        ASSERT_TRUE(gerar(480, 640).save(pasta + QStringLiteral("retrato.jpg")));
        QFile ruim(pasta + QStringLiteral("ruim.jpg"));
        ASSERT_TRUE(ruim.open(QIODevice::WriteOnly));
        ruim.write("not a photo");
        ruim.close();
        doc = new fw::Document;
        doc->m_bAutoDelete = false;
        fotos = new CFotosDoc(doc);
        view = new CImageToolView(doc);
        view->resize(640, 200);
        view->OnInitialUpdate();
    }
    void TearDown() override
    {
        delete view;
        delete doc;
    }
    void carregar(const QStringList& nomes)
    {
        fotos->CarregarFotos(nomes, pasta, QString());
        ASSERT_TRUE(QTest::qWaitFor([this] { return !view->Carregando(); }, quoraltest::limiteMs(5000)));
        QCoreApplication::processEvents();
    }
    fw::CmdUI atualizar(int id)
    {
        fw::CmdUI ui(id);
        doc->UpdateCommand(ui);
        return ui;
    }
    void selecionar(int row)
    {
        view->lista()->setCurrentIndex(view->modelo()->index(row, 0));
    }
    QImage icone(int row)
    {
        return view->modelo()->item(row)->icon().pixmap(QSize(100, 90)).toImage();
    }

    QTemporaryDir dir;
    QString pasta;
    fw::Document* doc = nullptr;
    CFotosDoc* fotos = nullptr;
    CImageToolView* view = nullptr;
};

} // namespace

TEST(FotoMiniatura, WhiteBandsAroundTheFittedPhoto)
{
    QTemporaryDir dir;
    struct {
        QSize foto;
        QRect posicao;
    } casos[] = {
        {{640, 480}, {0, 7, 100, 75}},  // bands of 7 and 8 above and below
        {{480, 640}, {16, 0, 67, 90}},  // bands of 16 and 17 left and right
        {{1000, 900}, {0, 0, 100, 90}}, // fills the cell
        {{50, 45}, {0, 0, 100, 90}},    // a small photo grows to the cell
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(testing::Message() << c.foto.width() << "x" << c.foto.height());
        EXPECT_EQ(CImageToolView::Posicao(c.foto), c.posicao);
        const QString path = dir.filePath(QStringLiteral("f%1.png").arg(c.foto.width()));
        ASSERT_TRUE(gerar(c.foto.width(), c.foto.height()).save(path));
        const QImage m = CImageToolView::Miniatura(path);
        ASSERT_EQ(m.size(), QSize(100, 90));
        const QRect r = c.posicao;
        if (r.top() > 0) {
            EXPECT_TRUE(branco(m.pixel(50, r.top() - 1)));
            EXPECT_FALSE(branco(m.pixel(50, r.top())));
            EXPECT_FALSE(branco(m.pixel(50, r.bottom())));
            EXPECT_TRUE(branco(m.pixel(50, r.bottom() + 1)));
        }
        if (r.left() > 0) {
            EXPECT_TRUE(branco(m.pixel(r.left() - 1, 45)));
            EXPECT_FALSE(branco(m.pixel(r.left(), 45)));
            EXPECT_FALSE(branco(m.pixel(r.right(), 45)));
            EXPECT_TRUE(branco(m.pixel(r.right() + 1, 45)));
        }
    }
    // A file that cannot be read (gone since it was listed, or no picture) leaves its cell white.
    QFile texto(dir.filePath(QStringLiteral("texto.png")));
    ASSERT_TRUE(texto.open(QIODevice::WriteOnly));
    texto.write("não é foto");
    texto.close();
    for (const char* nome : {"nada.png", "texto.png"}) {
        const QImage m = CImageToolView::Miniatura(dir.filePath(QString::fromUtf8(nome)));
        ASSERT_EQ(m.size(), QSize(CImageToolView::kLargura, CImageToolView::kAltura)) << nome;
        for (int y = 0; y < m.height(); ++y)
            for (int x = 0; x < m.width(); ++x)
                ASSERT_TRUE(branco(m.pixel(x, y))) << nome << " " << x << "," << y;
    }
}

// The record's photos are listed by their names as stored; a name whose file is gone or is no
// picture is left out, and so is a name leading out of the folder.
TEST_F(FotoPane, FotoCargaListsThePhotosThereAsStored)
{
    carregar({QStringLiteral("Paisagem.PNG"), QStringLiteral("ruim.jpg"), QStringLiteral("sumiu.jpg"),
              QStringLiteral("../fora.png"), QStringLiteral("retrato.jpg")});
    const QStringList listadas = {QStringLiteral("Paisagem.PNG"), QStringLiteral("retrato.jpg")};
    ASSERT_EQ(fotos->estado().m_Fotos, listadas);
    ASSERT_EQ(view->modelo()->rowCount(), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(view->modelo()->item(i)->text(), listadas[i]);
    // The thumbnails arrived: red in the middle, white bands where the photo does not reach.
    EXPECT_FALSE(branco(icone(0).pixel(50, 45)));
    EXPECT_TRUE(branco(icone(0).pixel(50, 3)));
    EXPECT_TRUE(branco(icone(1).pixel(5, 45)));

    // After the list changes no photo is current; a click makes one current, opened as stored.
    EXPECT_FALSE(fotos->estado().TemImagem());
    selecionar(0);
    ASSERT_TRUE(fotos->estado().TemImagem());
    EXPECT_EQ(fotos->estado().m_strImagemAtual, pasta + QStringLiteral("Paisagem.PNG"));
    EXPECT_EQ(fotos->estado().m_pImagemAtual.size(), QSize(640, 480));
    EXPECT_FALSE(view->PreviewVisivel()) << "a click leaves the preview hidden";

    quoraltest::screenshot(view, QStringLiteral("foto_pane"), QSize(640, 200));
    // Enter shows the preview, as a double-click does.
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view, quoraltest::limiteMs(5000)));
    view->activateWindow();
    view->lista()->setFocus();
    QTest::keyClick(view->lista(), Qt::Key_Return);
    EXPECT_TRUE(view->PreviewVisivel());

    // A record without photos empties the list.
    carregar({});
    EXPECT_EQ(view->modelo()->rowCount(), 0);
    EXPECT_FALSE(fotos->estado().TemImagem());
    EXPECT_EQ(fotos->estado().m_nFotoSelecionada, -1);
}

TEST_F(FotoPane, FotoCargaReselectionWhileLoadingKeepsOnlyTheNewRecord)
{
    // Large photos so the first loader is still at work when the record changes.
    QStringList velhas;
    for (int i = 0; i < 6; ++i) {
        const QString nome = QStringLiteral("velha%1.png").arg(i);
        ASSERT_TRUE(gerar(3000, 2000).save(pasta + nome));
        velhas << nome;
    }
    const quoraltest::Tarefas antes;
    fotos->CarregarFotos(velhas, pasta, QString());
    EXPECT_TRUE(view->Carregando());
    carregar({QStringLiteral("retrato.jpg")});
    // Whatever the old loader had queued or under way is dropped: once every thread started for the
    // two lists has ended, all they posted is handled here.
    ASSERT_TRUE(antes.novasTerminaram());
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(view->modelo()->rowCount(), 1);
    EXPECT_EQ(view->modelo()->item(0)->text(), QStringLiteral("retrato.jpg"));
    EXPECT_TRUE(branco(icone(0).pixel(5, 45)));
    EXPECT_FALSE(branco(icone(0).pixel(50, 45)));
}

TEST(FotoPreview, CanvasFitsThePhoto)
{
    struct {
        QSize cliente;
        QRect canvas;
    } casos[] = {
        {{500, 300}, {50, 0, 400, 300}},
        {{300, 400}, {0, 87, 300, 225}},
        {{400, 300}, {0, 0, 400, 300}},
        {{0, 300}, {}},
    };
    for (const auto& c : casos)
        EXPECT_EQ(CPreviewDlg::AjustarCanvas(c.cliente, QSize(640, 480)), c.canvas);
}

TEST_F(FotoPane, FotoPreviewFollowsTheCurrentPhoto)
{
    carregar({QStringLiteral("Paisagem.PNG"), QStringLiteral("retrato.jpg")});
    CPreviewDlg* preview = view->preview();
    EXPECT_TRUE(preview->windowFlags().testFlag(Qt::Tool));
    EXPECT_TRUE(preview->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // The title bar spaces the caption itself: no leading blank.
    EXPECT_EQ(preview->windowTitle(), QStringLiteral("Visualizar Imagem"));
    EXPECT_TRUE(preview->canvas().isEmpty()) << "no current photo: white only";

    // Made current while hidden: the fit runs when it shows.
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view, quoraltest::limiteMs(5000)));
    selecionar(0);
    preview->resize(500, 300);
    // A double-click shows it, 32605 hides it and clears the check.
    const QPoint centro = view->lista()->visualRect(view->modelo()->index(0, 0)).center();
    QTest::mouseClick(view->lista()->viewport(), Qt::LeftButton, {}, centro);
    EXPECT_FALSE(view->PreviewVisivel());
    QTest::mouseDClick(view->lista()->viewport(), Qt::LeftButton, {}, centro);
    ASSERT_TRUE(view->PreviewVisivel());
    EXPECT_TRUE(preview->isVisible());
    EXPECT_EQ(atualizar(32605).check(), 1);
    EXPECT_EQ(preview->canvas(), QRect(50, 0, 400, 300));
    // Enter on the list does not hide it again.
    QTest::keyClick(view->lista(), Qt::Key_Return);
    EXPECT_TRUE(view->PreviewVisivel());
    quoraltest::screenshot(preview, QStringLiteral("foto_preview"), QSize(500, 430));

    // A quarter turn re-fits it.
    preview->resize(400, 300);
    doc->SendCommand(fotos::ID_GIRAR_DIREITA);
    fotos->AguardarEfeito();
    EXPECT_EQ(preview->canvas(), QRect(87, 0, 225, 300));
    doc->SendCommand(57643);
    EXPECT_EQ(preview->canvas(), QRect(0, 0, 400, 300));

    doc->SendCommand(32605);
    EXPECT_FALSE(view->PreviewVisivel());
    EXPECT_FALSE(preview->isVisible());
    EXPECT_EQ(atualizar(32605).check(), 0);
}

TEST_F(FotoPane, FotoComandosFollowTheUpdateRules)
{
    carregar({QStringLiteral("Paisagem.PNG"), QStringLiteral("retrato.jpg")});
    // No current photo: effects, undo and redo are disabled; undo counts 0.
    EXPECT_FALSE(atualizar(fotos::ID_NEGATIVO).enabled());
    fw::CmdUI undo = atualizar(57643);
    EXPECT_FALSE(undo.enabled());
    EXPECT_EQ(undo.text(), QStringLiteral("Undo (0)"));

    selecionar(0);
    EXPECT_TRUE(atualizar(fotos::ID_NEGATIVO).enabled());
    const QRgb antes = fotos->estado().m_pImagemAtual.pixel(320, 240);
    for (int i = 0; i < 3; ++i) {
        doc->SendCommand(fotos::ID_NEGATIVO);
        // While the worker runs: effects, undo, redo and exit are off.
        EXPECT_FALSE(atualizar(fotos::ID_CONTRASTE).enabled());
        EXPECT_FALSE(atualizar(57643).enabled());
        EXPECT_FALSE(atualizar(fw::ID_APP_EXIT).enabled());
        EXPECT_TRUE(atualizar(fw::ID_APP_EXIT).enableChanged());
        fotos->AguardarEfeito();
    }
    EXPECT_EQ(atualizar(57643).text(), QStringLiteral("Undo (3)"));
    EXPECT_NE(fotos->estado().m_pImagemAtual.pixel(320, 240), antes);
    doc->SendCommand(57643);
    EXPECT_TRUE(atualizar(57644).enabled());
    doc->SendCommand(57644);
    EXPECT_FALSE(atualizar(57644).enabled());

    // The context menu offers the preview, the editor, the twelve effects, undo and redo.
    std::unique_ptr<QMenu> menu(view->criarMenuContexto(nullptr));
    QStringList textos;
    for (QAction* a : menu->actions())
        if (!a->isSeparator())
            textos << a->text();
    EXPECT_EQ(textos.size(), 16);
    EXPECT_TRUE(textos.contains(QStringLiteral("Visualizar Imagem")));
    EXPECT_TRUE(textos.contains(QStringLiteral("Pseudo Segmentação")));
    EXPECT_TRUE(textos.contains(QStringLiteral("Undo (3)")));

    // A new photo clears the history: undo goes back to 0.
    selecionar(1);
    EXPECT_EQ(atualizar(57643).text(), QStringLiteral("Undo (0)"));
}

TEST_F(FotoPane, FotoDialogosGammaEThreshold)
{
    carregar({QStringLiteral("Paisagem.PNG")});
    selecionar(0);
    const QImage original = fotos->estado().m_pImagemAtual;

    // Gamma opens with 0.5; Cancel changes nothing.
    QString inicial;
    {
        fw::ModalDialogHook hook([&](QDialog* d) {
            inicial = d->findChild<QLineEdit*>(QStringLiteral("1001"))->text();
            quoraltest::screenshot(d, QStringLiteral("foto_gamma"));
            static_cast<fw::Dialog*>(d)->EndDialog(fw::IDCANCEL);
        });
        doc->SendCommand(fotos::ID_GAMMA);
    }
    EXPECT_EQ(inicial.toStdString().substr(0, 1), "0");
    EXPECT_TRUE(inicial.endsWith(u'5'));
    EXPECT_EQ(fotos->estado().m_nHistorico, 0);
    EXPECT_FALSE(fotos->estado().Ocupado());

    // Gamma 2 is stored in thousandths; gamma 0 leaves the image as it is but is a step of the
    // history all the same.
    QImage depois;
    for (const char* valor : {"2", "0"}) {
        fw::ModalDialogHook hook([&](QDialog* d) {
            EXPECT_EQ(d->findChild<QPushButton*>(QString::number(fw::IDCANCEL))->text(), QStringLiteral("Cancel"));
            d->findChild<QLineEdit*>(QStringLiteral("1001"))->setText(QString::fromLatin1(valor));
            static_cast<fw::Dialog*>(d)->OnOK();
        });
        doc->SendCommand(fotos::ID_GAMMA);
        fotos->AguardarEfeito();
        if (depois.isNull())
            depois = fotos->estado().m_pImagemAtual;
    }
    EXPECT_EQ(fotos->estado().m_nParametroEfeito, 0);
    EXPECT_EQ(fotos->estado().m_nHistorico, 2);
    EXPECT_EQ(fotos->estado().m_pImagemAtual.convertToFormat(depois.format()), depois);

    // The threshold refuses 300 with the framework's message and keeps the dialog open.
    bool aberto = false;
    {
        fw::MessageBoxResponder boxes;
        fw::ModalDialogHook hook([&](QDialog* d) {
            auto* dlg = static_cast<fw::Dialog*>(d);
            auto* edit = d->findChild<QLineEdit*>(QStringLiteral("6358"));
            quoraltest::screenshot(d, QStringLiteral("foto_threshold"));
            edit->setText(QStringLiteral("300"));
            dlg->OnOK();
            aberto = d->isVisible() || !d->result();
            EXPECT_EQ(boxes.calls().size(), 1u);
            edit->setText(QStringLiteral("128"));
            dlg->OnOK();
        });
        doc->SendCommand(fotos::ID_PSEUDO_SEGMENTACAO);
        fotos->AguardarEfeito();
    }
    EXPECT_TRUE(aberto);
    EXPECT_EQ(fotos->estado().m_nEfeito, fotos::ID_PSEUDO_SEGMENTACAO);
    EXPECT_EQ(fotos->estado().m_nParametroEfeito, 128);
    EXPECT_EQ(fotos->estado().m_nHistorico, 3);
    EXPECT_NE(fotos->estado().m_pImagemAtual, original);
}

TEST_F(FotoPane, FotoEditorStartsWithThePhotoPath)
{
    carregar({QStringLiteral("Paisagem.PNG")});
    selecionar(0);
    EXPECT_FALSE(atualizar(349).enabled()) << "preview hidden";
    doc->SendCommand(32605);
    ASSERT_TRUE(atualizar(349).enabled());
    {
        fw::LaunchResponder launches;
        doc->SendCommand(349);
        ASSERT_EQ(launches.calls().size(), 1u);
        EXPECT_EQ(launches.calls()[0].program, QStringLiteral("xdg-open"));
        EXPECT_EQ(launches.calls()[0].arguments, QStringList{pasta + QStringLiteral("Paisagem.PNG")});
    }
    // The editor that cannot be started: missing, or refused by the system; the box says which.
    const QString editor = pasta + QStringLiteral("editor");
    {
        QFile f(editor);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n");
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    struct Restore {
        ~Restore() { fw::Profile::RemoveEntry(QStringLiteral("Settings"), QStringLiteral("EditorFotos")); }
    } restore;
    struct Caso {
        QString programa;
        bool limite;
        QString motivo;
    };
    const Caso casos[] = {
        {pasta + QStringLiteral("falta"), false, QStringLiteral("o programa \"%1falta\" não foi encontrado").arg(pasta)},
        {editor, true, QStringLiteral("o sistema não permitiu iniciar mais um processo (o limite de processos foi atingido)")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.motivo.toStdString());
        fw::Profile::WriteString(QStringLiteral("Settings"), QStringLiteral("EditorFotos"), c.programa);
        fw::MessageBoxResponder boxes;
        {
            std::optional<RefusedProcesses> limite;
            if (c.limite)
                limite.emplace();
            doc->SendCommand(349);
        }
        ASSERT_EQ(boxes.calls().size(), 1u);
        EXPECT_EQ(boxes.calls()[0].text,
                  QStringLiteral("Não foi possível iniciar o editor de fotos \"%1\": %2.").arg(c.programa, c.motivo));
    }
}

TEST(FotoRegistro, HookWrapsTheEarlierOne)
{
    int anteriores = 0;
    shell::windows().Register(shell::DocumentHandlers, [&](fw::Document*) { ++anteriores; });
    RegistrarFotos();
    auto hook = shell::windows().Find(shell::DocumentHandlers);
    ASSERT_TRUE(hook);
    fw::Document doc;
    doc.m_bAutoDelete = false;
    hook(&doc);
    EXPECT_EQ(anteriores, 1);
    ASSERT_NE(CFotosDoc::de(&doc), nullptr);
    EXPECT_TRUE(shell::windows().Has(shell::PhotoView));
    EXPECT_TRUE(shell::windows().Has(shell::CarregarFotos));
    shell::windows().Unregister(shell::DocumentHandlers);
}
