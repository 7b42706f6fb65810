#include "Fixture.h"
#include "support/Espera.h"
#include "support/ProgressProperty.h"
#include "support/Screenshot.h"

#include "framework/Dialog.h"
#include "framework/FileDialog.h"
#include "framework/Help.h"
#include "framework/MessageBox.h"
#include "framework/ProgramFolder.h"
#include "framework/Launcher.h"
#include "framework/ProgressDialog.h"
#include "framework/StringTable.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QTreeView>
#include <QAbstractProxyModel>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QProgressBar>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QSettings>
#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QThread>
#include <QVBoxLayout>

#include <atomic>
#include <stdexcept>
#include <thread>

using namespace fwtest;
using ServicesTest = FrameworkTest;

// Values come back as written, accents included; absent or unreadable values give the
// default; the file is an INI file a person can read.
TEST_F(ServicesTest, ProfileRoundTrip)
{
    const QString path = QStringLiteral("/home/ana/Avaliações, 2024/Dados/QuoralBR.db");
    EXPECT_TRUE(fw::Profile::WriteString(QStringLiteral("Path"), QStringLiteral("BD"), path));
    EXPECT_TRUE(fw::Profile::WriteString(QStringLiteral("Path"), QStringLiteral("Fotos"), QStringLiteral("/tmp/Fotos Ação/")));
    EXPECT_TRUE(fw::Profile::WriteInt(QStringLiteral("Settings"), QStringLiteral("Theme"), 1));
    EXPECT_TRUE(fw::Profile::WriteString(QStringLiteral("Theme"), QStringLiteral("Style"), QStringLiteral("abc")));

    EXPECT_EQ(fw::Profile::GetString(QStringLiteral("Path"), QStringLiteral("BD")), path);
    EXPECT_EQ(fw::Profile::GetString(QStringLiteral("Path"), QStringLiteral("Fotos")), QStringLiteral("/tmp/Fotos Ação/"));
    EXPECT_EQ(fw::Profile::GetString(QStringLiteral("Path"), QStringLiteral("Modelos"), QStringLiteral("x")), QStringLiteral("x"));
    EXPECT_EQ(fw::Profile::GetInt(QStringLiteral("Settings"), QStringLiteral("Theme"), 5), 1);
    EXPECT_EQ(fw::Profile::GetInt(QStringLiteral("Settings"), QStringLiteral("TreeView"), 1), 1);
    EXPECT_EQ(fw::Profile::GetInt(QStringLiteral("Theme"), QStringLiteral("Style"), 6382), 6382);

    QSettings raw(fw::Profile::fileName(), QSettings::IniFormat);
    EXPECT_EQ(raw.value(QStringLiteral("Settings/Theme")).toString(), QStringLiteral("1"));
    EXPECT_EQ(fw::Profile::fileName(), dir.filePath(QStringLiteral("Quoral.conf")));

    // Hand-edited files: commas without quotes, and no value at all.
    {
        QFile f(fw::Profile::fileName());
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write("\n[Edited]\nModelos=/m/a, b\nVazio=\n");
    }
    EXPECT_EQ(fw::Profile::GetString(QStringLiteral("Edited"), QStringLiteral("Modelos")), QStringLiteral("/m/a, b"));
    EXPECT_EQ(fw::Profile::GetString(QStringLiteral("Edited"), QStringLiteral("Vazio"), QStringLiteral("x")), QString());

    fw::Profile::RemoveSection(QStringLiteral("Path"));
    EXPECT_FALSE(fw::Profile::Contains(QStringLiteral("Path"), QStringLiteral("BD")));
    EXPECT_TRUE(fw::Profile::Contains(QStringLiteral("Settings"), QStringLiteral("Theme")));

    // Without an override the file is the user's, under the maker's folder.
    fw::Profile::setFileName(QString());
    EXPECT_TRUE(fw::Profile::fileName().endsWith(QStringLiteral("/Quoral/Quoral.conf"))) << fw::Profile::fileName().toStdString();
    fw::Profile::setFileName(dir.filePath(QStringLiteral("Quoral.conf")));
}

TEST_F(ServicesTest, StringTableSubstitution)
{
    fw::AddStrings({{9001, "Não foi possível abrir %1: %2"}, {9002, "%1%%1 e %1"}});
    EXPECT_EQ(fw::LoadString(9001), QStringLiteral("Não foi possível abrir %1: %2"));
    EXPECT_TRUE(fw::LoadString(9999).isEmpty());
    // One pass: an argument's own placeholder is not replaced again.
    EXPECT_EQ(fw::FormatString(9001, {QStringLiteral("a%2.db"), QStringLiteral("negado")}),
              QStringLiteral("Não foi possível abrir a%2.db: negado"));
    EXPECT_EQ(fw::FormatString(9002, {QStringLiteral("x")}), QStringLiteral("x%x e x"));
    EXPECT_EQ(fw::FormatMessage(QStringLiteral("%1 de %2"), {QStringLiteral("3")}), QStringLiteral("3 de %2"));
}

TEST_F(ServicesTest, FileDialogsGoThroughTheResponder)
{
    EXPECT_EQ(fw::qtFilter(QStringLiteral("Modelos do Vantro (*.vtq) |*.vtq||")), QStringLiteral("Modelos do Vantro (*.vtq)"));
    EXPECT_EQ(fw::qtFilter(QStringLiteral("Planilhas|*.xls;*.xlsx|Todos (*.*)|*.*||")),
              QStringLiteral("Planilhas (*.xls *.xlsx);;Todos (*.*)"));

    fw::FileDialogResponder files;
    files.answer(QStringLiteral("/dados/a.vtq")).cancel().answer(QStringList{QStringLiteral("/x/1.jpg"), QStringLiteral("/x/2.jpg")});
    EXPECT_EQ(fw::GetOpenFileName(QStringLiteral("Abrir"), QStringLiteral("/dados"), QStringLiteral("Modelos (*.vtq)")),
              QStringLiteral("/dados/a.vtq"));
    EXPECT_TRUE(fw::GetExistingDirectory(QStringLiteral("Pasta"), QString()).isEmpty());
    EXPECT_EQ(fw::GetOpenFileNames(QString(), QString(), QString()).size(), 2);
    EXPECT_TRUE(fw::GetSaveFileName(QString(), QString(), QString(), QStringLiteral("vtq")).isEmpty()); // nothing queued
    ASSERT_EQ(files.calls().size(), 4u);
    EXPECT_EQ(files.calls()[0].filter, QStringLiteral("Modelos (*.vtq)"));
    EXPECT_EQ(files.calls()[1].kind, fw::FileDialogCall::Folder);
    EXPECT_EQ(files.calls()[3].defaultSuffix, QStringLiteral("vtq"));
}

// A save dialog keeps an extension its filter offers and adds its own to any other, whether the
// name comes from the program's dialog, typed by the user, or from a desktop's dialog; a file the
// added extension names is asked about before it is replaced.
TEST_F(ServicesTest, SaveDialogsAddTheirExtensionToAnyOther)
{
    const QString rtf = QStringLiteral("Formato Rich Texto (*.rtf)");
    const QString excel = QStringLiteral("Planilhas (*.xls *.xlsx)");
    const QString todos = QStringLiteral("Modelos (*.vtq);;Todos (*.*)");
    struct Caso {
        const char* nome;
        QString filtro;
        const char* sufixo;
        const char* esperado;
    } casos[] = {
        {"/t/laudo", rtf, "rtf", "/t/laudo.rtf"},
        {"/t/laudo.xlsx", rtf, "rtf", "/t/laudo.xlsx.rtf"},
        {"/t/laudo.RTF", rtf, "rtf", "/t/laudo.RTF"},
        {"/t/laudo.", rtf, "rtf", "/t/laudo.rtf"},
        {"/t/Avalia Eng. Ltda", rtf, "rtf", "/t/Avalia Eng. Ltda.rtf"},
        {"/t/pasta.rtf/laudo", rtf, ".rtf", "/t/pasta.rtf/laudo.rtf"},
        {"/t/vendas.xls", excel, "xlsx", "/t/vendas.xls"},
        {"/t/vendas.ods", excel, "xlsx", "/t/vendas.ods.xlsx"},
        {"/t/vendas.abc", todos, "vtq", "/t/vendas.abc"},
        {"/t/vendas", todos, "vtq", "/t/vendas.vtq"},
        {"/t/vendas.abc", QString(), "vtq", "/t/vendas.abc.vtq"},
        {"/t/vendas.abc", rtf, "", "/t/vendas.abc"},
        {"", rtf, "rtf", ""},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(fw::withDefaultSuffix(QString::fromUtf8(c.nome), c.filtro, QString::fromUtf8(c.sufixo)),
                  QString::fromUtf8(c.esperado))
            << c.nome << " " << c.filtro.toStdString();

    // Answers as a desktop's dialog gives them: the name as typed.
    const QString melkon = QStringLiteral("Melkon Windows (*.mlk)");
    const QString existente = dir.filePath(QStringLiteral("existe.xlsx.mlk"));
    {
        QFile f(existente);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    fw::FileDialogResponder files;
    fw::MessageBoxResponder boxes;
    files.answer(dir.filePath(QStringLiteral("modelo.xlsx")))
        .answer(dir.filePath(QStringLiteral("existe.xlsx")))
        .answer(dir.filePath(QStringLiteral("outro")))
        .answer(dir.filePath(QStringLiteral("existe.xlsx")));
    boxes.answer(fw::IDNO).answer(fw::IDYES);
    EXPECT_EQ(fw::GetSaveFileName(QString(), QString(), melkon, QStringLiteral("mlk")),
              dir.filePath(QStringLiteral("modelo.xlsx.mlk")));
    EXPECT_TRUE(boxes.calls().empty());
    // No: the dialog again, on the name the extension made.
    EXPECT_EQ(fw::GetSaveFileName(QString(), QString(), melkon, QStringLiteral("mlk")),
              dir.filePath(QStringLiteral("outro.mlk")));
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, QStringLiteral("O arquivo \"%1\" já existe.\nDeseja substituí-lo?").arg(existente));
    EXPECT_EQ(files.calls()[2].path, existente);
    EXPECT_EQ(fw::GetSaveFileName(QString(), QString(), melkon, QStringLiteral("mlk")), existente);
    EXPECT_EQ(boxes.calls().size(), 2u);
    EXPECT_EQ(files.pending(), 0u);
}

// While the session ends, a question about the user's work asks only "Sim" or "Não", and
// neither Escape nor the title bar's close answers it for the user: only its buttons do.
TEST_F(ServicesTest, WhileTheSessionEndsAQuestionIsAnsweredOnlyByItsButtons)
{
    app->setEnding(true);
    for (const unsigned tipo : {fw::MB_YESNOCANCEL, fw::MB_YESNO}) {
        SCOPED_TRACE(tipo);
        fw::ModalDialogHook hook([](QDialog* d) {
            auto* box = qobject_cast<QMessageBox*>(d);
            ASSERT_NE(box, nullptr);
            QStringList textos;
            for (QAbstractButton* b : box->buttons())
                textos << b->text().remove(u'&');
            textos.sort();
            EXPECT_EQ(textos, (QStringList{QStringLiteral("Não"), QStringLiteral("Sim")}));
            QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Escape);
            EXPECT_TRUE(box->isVisible()) << "Escape answered";
            box->close();
            EXPECT_TRUE(box->isVisible()) << "the title bar answered";
            for (QAbstractButton* b : box->buttons())
                if (b->text().remove(u'&') == QStringLiteral("Sim"))
                    b->click();
        });
        EXPECT_EQ(fw::MessageBox(QStringLiteral("Salvar as alterações?"), QString(), tipo | fw::MB_ICONQUESTION), fw::IDYES);
        EXPECT_EQ(hook.count(), 1);
    }
    app->setEnding(false);
    // Otherwise Escape answers as it always has.
    fw::ModalDialogHook hook([](QDialog* d) { QTest::keyClick(d, Qt::Key_Escape); });
    EXPECT_EQ(fw::MessageBox(QStringLiteral("Salvar?"), QString(), fw::MB_YESNO), fw::IDNO);
}

// The program's own dialog, typed into as a user does: the extension is settled before the
// dialog closes.
TEST_F(ServicesTest, SaveDialogTypedIntoGivesTheNameWithItsExtension)
{
    fw::ModalDialogHook hook([](QDialog* d) {
        auto* nome = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(nome, nullptr);
        nome->setFocus();
        nome->selectAll();
        QTest::keyClicks(nome, QStringLiteral("modelo.xlsx"));
        QTest::keyClick(nome, Qt::Key_Return);
    });
    EXPECT_EQ(fw::GetSaveFileName(QString(), dir.path(), QStringLiteral("Melkon Windows (*.mlk)"), QStringLiteral("mlk")),
              dir.filePath(QStringLiteral("modelo.xlsx.mlk")));
    EXPECT_EQ(hook.count(), 1);
}

// A caller judges the name as the user typed it, before the extension is added and before any
// question about replacing it: a refused name leaves the dialog open, and only the name written
// is asked about. Answered from a queue, a refused name asks again.
TEST_F(ServicesTest, SaveDialogLetsItsCallerRefuseTheNameAsTyped)
{
    const QString proprio = dir.filePath(QStringLiteral("modelo.vtq"));
    {
        QFile f(proprio);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QStringList julgados;
    const auto aceita = [&](const QString& nome) {
        julgados << nome;
        return nome != proprio;
    };
    const QString melkon = QStringLiteral("Melkon Windows (*.mlk)");
    fw::ModalDialogHook hook([](QDialog* d) {
        auto* nome = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(nome, nullptr);
        for (const char* digitado : {"modelo.vtq", "outro.xlsx"}) {
            EXPECT_TRUE(d->isVisible()) << digitado;
            nome->setFocus();
            qobject_cast<QFileDialog*>(d)->selectFile(QString::fromUtf8(digitado));
            QTest::keyClick(nome, Qt::Key_Return);
        }
        if (d->isVisible())
            d->reject();
    });
    EXPECT_EQ(fw::GetSaveFileName(QString(), dir.path(), melkon, QStringLiteral("mlk"), aceita),
              dir.filePath(QStringLiteral("outro.xlsx.mlk")));
    EXPECT_EQ(hook.count(), 1);
    EXPECT_EQ(julgados, (QStringList{proprio, dir.filePath(QStringLiteral("outro.xlsx")),
                                     dir.filePath(QStringLiteral("outro.xlsx.mlk"))}));

    julgados.clear();
    fw::FileDialogResponder files;
    files.answer(proprio).answer(dir.filePath(QStringLiteral("outro")));
    EXPECT_EQ(fw::GetSaveFileName(QString(), dir.path(), melkon, QStringLiteral("mlk"), aceita),
              dir.filePath(QStringLiteral("outro.mlk")));
    EXPECT_EQ(files.calls().size(), 2u);
    EXPECT_EQ(julgados.front(), proprio);
}

// Qt's own file dialog writes its list as the program does: the titles, a folder's type "Pasta",
// a file's type, size and date in pt_BR, whatever the system's language; its labels and buttons
// in Portuguese. Sorting by date still follows the date, not its text.
TEST_F(ServicesTest, TheFileDialogListsItsFilesInPortuguese)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("laudos")));
    const QString antigo = dir.filePath(QStringLiteral("antigo.xlsx")), novo = dir.filePath(QStringLiteral("novo.rtf"));
    for (const QString& path : {antigo, novo}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(2048, 'x'));
    }
    {
        QFile f(antigo);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime(QDate(2025, 12, 3), QTime(9, 5)), QFileDevice::FileModificationTime));
        QFile g(novo);
        ASSERT_TRUE(g.open(QIODevice::ReadWrite));
        ASSERT_TRUE(g.setFileTime(QDateTime(QDate(2026, 1, 14), QTime(17, 30)), QFileDevice::FileModificationTime));
    }
    fw::ModalDialogHook hook([&](QDialog* d) {
        auto* dialogo = qobject_cast<QFileDialog*>(d);
        ASSERT_NE(dialogo, nullptr);
        auto* lista = d->findChild<QTreeView*>(QStringLiteral("treeView"));
        ASSERT_NE(lista, nullptr);
        QAbstractItemModel* modelo = lista->model();
        auto* fs = qobject_cast<QFileSystemModel*>(dialogo->proxyModel() ? dialogo->proxyModel()->sourceModel() : nullptr);
        ASSERT_NE(fs, nullptr);
        auto celula = [&](const QString& path, int coluna) {
            return dialogo->proxyModel()->mapFromSource(fs->index(path, coluna)).data().toString();
        };
        quoraltest::ateQue([&] { return celula(antigo, 3) == QStringLiteral("03/12/2025 09:05"); });
        ASSERT_EQ(celula(antigo, 3), QStringLiteral("03/12/2025 09:05"));
        EXPECT_EQ(celula(novo, 3), QStringLiteral("14/01/2026 17:30"));
        quoraltest::ateQue([&] { return celula(dir.filePath(QStringLiteral("laudos")), 2) == QStringLiteral("Pasta"); });
        ASSERT_EQ(celula(dir.filePath(QStringLiteral("laudos")), 2), QStringLiteral("Pasta"));
        EXPECT_EQ(celula(antigo, 2), QStringLiteral("Arquivo XLSX"));
        EXPECT_EQ(celula(antigo, 1), QStringLiteral("2,00 KiB"));
        QStringList titulos;
        for (int c = 0; c < 4; ++c)
            titulos << modelo->headerData(c, Qt::Horizontal).toString();
        EXPECT_EQ(titulos, (QStringList{"Nome", "Tamanho", "Tipo", "Modificado em"}));
        EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("lookInLabel"))->text(), QStringLiteral("Procurar em:"));
        QStringList botoes;
        for (QAbstractButton* b : d->findChild<QDialogButtonBox*>()->buttons())
            botoes << b->text();
        EXPECT_TRUE(botoes.contains(QStringLiteral("Cancelar"))) << botoes.join(u'|').toStdString();
        // Newest first by date, whatever the texts would say.
        lista->sortByColumn(3, Qt::DescendingOrder);
        QStringList nomes;
        const QModelIndex raiz = lista->rootIndex();
        ASSERT_TRUE(quoraltest::ateQue([&] { return modelo->rowCount(raiz) >= 3; }));
        for (int r = 0; r < modelo->rowCount(raiz); ++r)
            if (!fs->isDir(dialogo->proxyModel()->mapToSource(modelo->index(r, 0, raiz))))
                nomes << modelo->index(r, 0, raiz).data().toString();
        EXPECT_EQ(nomes, (QStringList{"novo.rtf", "antigo.xlsx"}));
        quoraltest::screenshot(d, QStringLiteral("dialogo_salvar_como"), QSize(900, 500));
        d->reject();
    });
    EXPECT_TRUE(fw::GetSaveFileName(QStringLiteral("Salvar como"), dir.filePath(QStringLiteral("laudo")),
                                    QStringLiteral("Todos os arquivos (*)"), QStringLiteral("rtf"))
                    .isEmpty());
    EXPECT_EQ(hook.count(), 1);
}

// Arguments reach the program as they are: no shell sees them.
TEST_F(ServicesTest, OutsideProgramsGetAnArgumentList)
{
    const QString odd = dir.filePath(QStringLiteral("a b; touch pwned $(id) 'q'.txt"));
    ASSERT_TRUE(fw::StartDetached(QStringLiteral("touch"), {odd}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(odd); }, quoraltest::limiteMs(5000)));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("pwned"))));
    EXPECT_FALSE(fw::StartDetached(dir.filePath(QStringLiteral("no-such-program")), {}));

    fw::LaunchResponder launches;
    EXPECT_TRUE(fw::StartDetached(QStringLiteral("xdg-open"), {QStringLiteral("/f/foto 1.jpg")}));
    EXPECT_TRUE(fw::OpenUrl(QUrl(QStringLiteral("https://maps.example/maps/place/Rua%20A"))));
    ASSERT_EQ(launches.calls().size(), 2u);
    EXPECT_EQ(launches.calls()[0].arguments, QStringList{QStringLiteral("/f/foto 1.jpg")});
    EXPECT_EQ(launches.calls()[1].url.path(), QStringLiteral("/maps/place/Rua A"));
}

// Help pages open from the help folder next to the program; a missing page is reported and
// a name cannot reach outside the folder.
TEST_F(ServicesTest, HelpOpensPagesInsideItsFolder)
{
    fw::setProgramFolder(dir.path());
    QDir(dir.path()).mkpath(QStringLiteral("help"));
    file(QStringLiteral("help/index.html"));
    file(QStringLiteral("segredo.html"));

    fw::LaunchResponder launches;
    fw::MessageBoxResponder boxes;
    EXPECT_TRUE(fw::ShowHelp());
    EXPECT_FALSE(fw::ShowHelp(QStringLiteral("filtro.html")));
    EXPECT_FALSE(fw::ShowHelp(QStringLiteral("../segredo.html")));
    fw::setProgramFolder(QString());

    ASSERT_EQ(launches.calls().size(), 1u);
    EXPECT_EQ(launches.calls()[0].url, QUrl::fromLocalFile(dir.filePath(QStringLiteral("help/index.html"))));
    ASSERT_EQ(boxes.calls().size(), 2u);
    EXPECT_TRUE(boxes.calls()[0].text.startsWith(QStringLiteral("A ajuda do programa não foi encontrada:\n")));
    EXPECT_TRUE(boxes.calls()[0].text.endsWith(QStringLiteral("filtro.html")));
    EXPECT_FALSE(boxes.calls()[1].text.contains(QStringLiteral("segredo")));
}

// Names from outside data stay inside their folder, however they are written.
TEST(PathInFolder, KeepsNamesInsideTheirFolder)
{
    struct Case {
        const char* folder;
        const char* name;
        const char* expected;
    };
    const Case cases[] = {
        {"/d/Report", "logo.png", "/d/Report/logo.png"},
        {"/d/Report/", "img/./logo.png", "/d/Report/img/logo.png"},
        {"/d/Report", "img/../logo.png", "/d/Report/logo.png"},
        {"/d/Report", "/d/Report/logo.png", "/d/Report/logo.png"},
        {":/RG_REPORT", "logo.png", ":/RG_REPORT/logo.png"},
        {"/d/Report", "../segredo.png", ""},
        {"/d/Report", "/etc/passwd", ""},
        {"/d/Report", "/d/ReportX/logo.png", ""},
        {"/d/Report", ".", ""},
        {"/d/Report", "", ""},
        {"", "logo.png", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fw::PathInFolder(QString::fromUtf8(c.folder), QString::fromUtf8(c.name)), QString::fromUtf8(c.expected))
            << c.folder << " + " << c.name;
}

// The work runs off the interface thread, which stays live; the stop button sets the flag
// the work polls; progress reaches the dialog; user commands are ignored meanwhile.
TEST_F(ServicesTest, ProgressDialogRunsWorkOnAWorkerWithStop)
{
    app->onCommand(8001, [] { note("command"); });
    QAction* action = app->action(8001);
    flush();

    fw::ProgressDialog progress(QStringLiteral("Calculando"));
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        ++ticks;
        action->trigger();
        if (ticks == 5)
            progress.stopButton()->click();
    });
    ticker.start(10);

    Qt::HANDLE workerThread = nullptr;
    int steps = 0;
    progress.run([&](fw::ProgressReporter& r) {
        workerThread = QThread::currentThreadId();
        r.setRange(0, 1000);
        r.setText(QStringLiteral("Combinação"));
        while (!r.stopRequested() && steps < 100000) {
            r.setValue(++steps);
            QThread::msleep(2);
        }
    });
    ticker.stop();

    EXPECT_NE(workerThread, QThread::currentThreadId());
    EXPECT_GE(ticks, 5);
    EXPECT_TRUE(progress.stopRequested());
    EXPECT_LT(steps, 100000);
    EXPECT_EQ(progress.bar()->maximum(), 1000);
    EXPECT_EQ(progress.label()->text(), QStringLiteral("Combinação"));
    EXPECT_FALSE(progress.isVisible());
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(app->isBusy());
}

// What every long command's test checks tells both promises broken by the order of events: a window
// that waits longer than the promise before it shows, and work that goes on after "Cancelar", with
// steps or silently (units of work, thr::unitStarts). A worker that reports nothing may go on until
// the thread that reports has seen the stop and begins to keep what was found.
TEST_F(ServicesTest, TheProgressPropertyTellsALateWindowAndWorkAfterTheStop)
{
    enum Trabalhador { Nenhum, ParaQuandoAvisado, SegueEnquantoGuarda };
    struct Caso {
        const char* nome;
        int mostrarApos;    // ms of work before the window shows
        int passosDepois;   // steps each reporting thread reports after it sees the stop
        int threads;        // threads of the work that report steps
        int unidadesDepois; // units the reporting thread starts after it sees the stop, with no step
        int guardados;      // units that keep what was found, after the stop
        Trabalhador trabalhador; // a thread that only works, told of the stop by the one that reports
        bool ok;
    };
    const Caso casos[] = {
        {"prompt", 0, 0, 1, 0, 0, Nenhum, true},
        {"a worker told of the stop, then what was found kept", 0, 0, 1, 0, 5, ParaQuandoAvisado, true},
        {"window shown late", quoraltest::kPromessaMs + 500, 0, 1, 0, 0, Nenhum, false},
        {"stop ignored", 0, 50, 1, 0, 0, Nenhum, false},
        {"a step past the stop it was held to see, on each of two threads", 300, 1, 2, 0, 0, Nenhum, false},
        {"a silent tail: units after the stop, no step", 0, 0, 1, 3, 0, Nenhum, false},
        {"a worker that goes on while what was found is kept", 0, 0, 1, 0, 1, SegueEnquantoGuarda, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        fw::ProgressDialog progress(QStringLiteral("Calculando"));
        progress.setShowDelay(c.mostrarApos);
        const quoraltest::Cancelamento medida = quoraltest::cancelarNoMeio([&] {
            progress.run([&](fw::ProgressReporter& r) {
                std::atomic<bool> pare{false}, guardou{false};
                std::atomic<int> aposGuardar{0};
                std::thread trabalhador;
                if (c.trabalhador != Nenhum)
                    trabalhador = std::thread([&] {
                        while (!pare) {
                            thr::unitStarts();
                            if (guardou)
                                ++aposGuardar;
                        }
                    });
                const auto passos = [&](int base) {
                    int passo = base;
                    while (!r.stopRequested())
                        r.setValue(++passo);
                    for (int i = 0; i < c.passosDepois; ++i)
                        r.setValue(++passo);
                };
                std::thread outra;
                if (c.threads > 1)
                    outra = std::thread(passos, 1000000);
                passos(0);
                if (outra.joinable())
                    outra.join();
                for (int i = 0; i < c.unidadesDepois; ++i)
                    thr::unitStarts();
                if (c.trabalhador == ParaQuandoAvisado) {
                    pare = true;
                    trabalhador.join();
                }
                for (int i = 0; i < c.guardados; ++i)
                    thr::unitStarts(thr::Unit::Keep);
                if (c.trabalhador == SegueEnquantoGuarda) {
                    guardou = true;
                    while (aposGuardar.load() < 2)
                        std::this_thread::yield();
                    pare = true;
                    trabalhador.join();
                }
            });
        });
        EXPECT_TRUE(medida.pintada && medida.andou && medida.cancelada && !medida.esgotado) << medida.porque();
        EXPECT_EQ(medida.atraso, c.mostrarApos) << medida.porque();
        EXPECT_EQ(medida.guardados, c.guardados) << medida.porque();
        EXPECT_EQ(medida.ok(), c.ok) << medida.porque();
    }
}

// A job started from a modal dialog: its window is modal over that dialog, so that neither Qt nor a
// window manager puts the dialog (all of it off while the job runs) over the job and its
// "Cancelar"; over a window that is not modal it leaves the interface live. Either is as wide as
// its title needs.
TEST_F(ServicesTest, AJobsWindowIsModalOverTheModalDialogThatStartedIt)
{
    const QString titulo = QStringLiteral("Bagging - Redes Neurais Artificiais");
    for (const bool modal : {true, false}) {
        SCOPED_TRACE(modal ? "modal" : "modeless");
        fw::Dialog dono;
        dono.setWindowModality(modal ? Qt::ApplicationModal : Qt::NonModal);
        dono.resize(600, 400);
        dono.show();
        fw::ProgressDialog progress(titulo, &dono);
        std::atomic<bool> visto{false};
        Qt::WindowModality modalidade = Qt::NonModal;
        QWidget* modalAtivo = nullptr;
        int largura = 0;
        QTimer olho;
        QObject::connect(&olho, &QTimer::timeout, [&] {
            if (!progress.isVisible() || visto)
                return;
            modalidade = progress.windowModality();
            modalAtivo = QApplication::activeModalWidget();
            largura = progress.width();
            if (modal)
                quoraltest::screenshot(&progress, QStringLiteral("progresso_titulo"));
            visto = true;
        });
        olho.start(10);
        progress.run([&](fw::ProgressReporter&) {
            for (const QDeadlineTimer prazo(quoraltest::limite(std::chrono::seconds(10))); !visto && !prazo.hasExpired();)
                QThread::msleep(5);
        });
        olho.stop();
        ASSERT_TRUE(visto);
        EXPECT_EQ(modalidade, modal ? Qt::WindowModal : Qt::NonModal);
        EXPECT_EQ(modalAtivo, modal ? static_cast<QWidget*>(&progress) : nullptr);
        QFont negrito = progress.font();
        negrito.setBold(true);
        EXPECT_GT(largura, QFontMetrics(negrito).horizontalAdvance(titulo));
        // Once the job ends the dialog is the one the user works in again.
        EXPECT_EQ(QApplication::activeModalWidget(), modal ? static_cast<QWidget*>(&dono) : nullptr);
    }
}

TEST_F(ServicesTest, ProgressDialogPassesTheWorkersErrorOn)
{
    fw::ProgressDialog progress(QStringLiteral("Importando"));
    EXPECT_THROW(progress.run([](fw::ProgressReporter&) { throw std::runtime_error("arquivo danificado"); }),
                 std::runtime_error);
    EXPECT_FALSE(app->isBusy());
}

// Whatever the work writes, the window stays on the screen with its "Cancelar" reachable, and a
// shorter text gives back the height a longer one took.
TEST_F(ServicesTest, ProgressWindowFollowsItsTextWithinTheScreen)
{
    fw::ProgressDialog progress(QStringLiteral("Importando"));
    QRect tela;
    struct Visto {
        QString texto;
        QRect janela, botao;
    };
    std::vector<Visto> vistos;
    const QString muitas = QStringLiteral("Linha de aviso\n").repeated(400) + QStringLiteral("fim");
    const QString larga = QStringLiteral("C:/pasta muito longa/").repeated(60) + QStringLiteral("x.xlsx");
    // A file's name that looks like markup is shown as it is.
    const QString marcada = QStringLiteral("<h1>") + QStringLiteral("vendas <b>2024</b> ").repeated(12) +
                            QStringLiteral("pre\u00e7o &lt; 100.xlsx");
    const QStringList textos{QStringLiteral("Lendo"), muitas, QStringLiteral("Lendo de novo"), larga,
                             QStringLiteral("Fim"), marcada};
    std::atomic<int> pedido{0}, visto{-1};
    QTimer olho;
    QObject::connect(&olho, &QTimer::timeout, [&] {
        const int i = pedido;
        if (!progress.isVisible() || visto == i || !progress.label()->text().startsWith(textos[i].left(12)))
            return;
        flush();
        tela = progress.screen()->availableGeometry();
        vistos.push_back({progress.label()->text(), progress.frameGeometry(),
                          QRect(progress.stopButton()->mapToGlobal(QPoint(0, 0)), progress.stopButton()->size())});
        if (i == 1)
            quoraltest::screenshot(&progress, QStringLiteral("progresso_texto_alto"));
        visto = i;
    });
    olho.start(30);
    progress.run([&](fw::ProgressReporter& r) {
        for (int i = 0; i < textos.size(); ++i) {
            r.setText(textos[i]);
            pedido = i;
            for (const QDeadlineTimer prazo(quoraltest::limite(std::chrono::seconds(3))); visto != i && !prazo.hasExpired();)
                QThread::msleep(5);
        }
    });
    olho.stop();
    ASSERT_EQ(vistos.size(), std::size_t(textos.size()));
    for (const Visto& v : vistos) {
        EXPECT_TRUE(tela.contains(v.botao)) << v.texto.left(40).toStdString() << " " << qPrintable(QStringLiteral("%1,%2 %3x%4 in %5x%6").arg(v.botao.x()).arg(v.botao.y()).arg(v.botao.width()).arg(v.botao.height()).arg(tela.width()).arg(tela.height()));
        EXPECT_LE(v.janela.height(), tela.height()) << v.texto.left(40).toStdString();
        EXPECT_LE(v.janela.width(), tela.width()) << v.texto.left(40).toStdString();
    }
    EXPECT_TRUE(vistos[1].texto.startsWith(QStringLiteral("Linha de aviso\nLinha de aviso")));
    EXPECT_TRUE(vistos[1].texto.endsWith(QStringLiteral("...")));
    EXPECT_TRUE(vistos[3].texto.endsWith(QStringLiteral("x.xlsx")));
    // The short text after the tall one takes no more height than the first short text did.
    EXPECT_EQ(vistos[2].janela.height(), vistos[0].janela.height());
    EXPECT_EQ(vistos[4].janela.height(), vistos[0].janela.height());
    EXPECT_EQ(vistos[5].janela.height(), vistos[0].janela.height()) << "the name was drawn as a heading";
    EXPECT_TRUE(vistos[5].texto.endsWith(QStringLiteral("&lt; 100.xlsx")));
}

// Qt's own dialogs and views speak Portuguese, like the program.
TEST_F(ServicesTest, QtTextsArePortuguese)
{
    EXPECT_EQ(QCoreApplication::translate("QFileSystemModel", "Name"), QStringLiteral("Nome"));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancelar"));
}

// A dialog Qt opens by itself (the printer's properties, from the print dialog) larger than the
// screen is made to fit it as it shows: one without a layout as far as its least size allows,
// one whose page needs more than the screen (the properties' paper page at 125 %) by scrolling
// the page, its "OK" and "Cancelar" below it in view.
TEST_F(ServicesTest, ADialogQtOpensFitsTheScreen)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    for (bool laidOut : {false, true}) {
        SCOPED_TRACE(laidOut ? "a page taller than the screen" : "no layout");
        QDialog dlg;
        QDialogButtonBox* buttons = nullptr;
        if (laidOut) {
            auto* layout = new QVBoxLayout(&dlg);
            auto* page = new QWidget(&dlg);
            page->setMinimumSize(500, screen.height() + 40);
            layout->addWidget(page);
            buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
            layout->addWidget(buttons);
        } else {
            dlg.setMinimumSize(300, 200);
            dlg.resize(screen.size() + QSize(100, 60));
        }
        QRect shown, buttonsShown;
        QTimer::singleShot(0, &dlg, [&] {
            shown = dlg.geometry();
            if (buttons)
                buttonsShown = QRect(buttons->mapTo(&dlg, QPoint(0, 0)), buttons->size());
            dlg.done(0);
        });
        dlg.exec();
        EXPECT_LE(shown.width(), screen.width());
        EXPECT_LE(shown.height(), screen.height());
        if (buttons) {
            EXPECT_GE(shown.width(), 500);
            EXPECT_TRUE(QRect(QPoint(0, 0), shown.size()).contains(buttonsShown)) << "the buttons are out of view";
        } else {
            EXPECT_GE(shown.width(), 300);
        }
    }
}
