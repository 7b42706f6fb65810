// Opening a workbook in the worksheet window, as the user meets it at its edges: a path whose
// opening waits (a pipe, a share that does not answer), a large file that is no workbook, a
// workbook of many sheets, every thread start refused in turn, the reader's own start refused,
// and the keyboard on the progress window. Each case says what the user must see: a window that
// answers, a "Cancelar" that ends the wait, a message in Portuguese. What the opening must not
// wait for (a pipe's other end, a lease's end, a share's answer) is held back until it has
// returned; only an opening that waits for it regardless gets it, at the bound of a hang.

#include "../analysis/AnalysisFixture.h"

#include "model/Estatistica.h"
#include "model/data/DataIds.h"
#include "model/reports/RegisterModelReports.h"
#include "model/data/XLSGridCtrl.h"
#include "model/reports/XLSDoc.h"
#include "model/reports/XLSFrame.h"
#include "widgets/SheetTabs.h"
#include "support/Prazo.h"
#include "support/ProgressProperty.h"
#include "support/RefusedProcesses.h"
#include "support/RefusedThreads.h"
#include "support/Sanitizers.h"
#include "support/Screenshot.h"
#include "support/ShareCalada.h"
#include "support/ShareSemResposta.h"

#include "ShellWindows.h"
#include "framework/DocTemplate.h"
#include "framework/MainFrame.h"
#include "framework/ProgramFolder.h"
#include "framework/ProgressDialog.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <dirent.h>
#include <fcntl.h>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <thread>
#include <vector>

namespace {

using namespace modeltest;

class WorksheetOpening : public ModelDocTest {
protected:
    void SetUp() override
    {
        ModelDocTest::SetUp();
        DefinirPastaPrograma(QUORAL_BIN_DIR);
        RegisterModelReports();
        modeldata::RegistrarTextosDados();
        planilhas = app->AddDocTemplate(shell::windows().Find(shell::TemplatePlanilha)());
    }
    void TearDown() override
    {
        ModelDocTest::TearDown();
        DefinirPastaPrograma({});
    }

    QString livroPequeno() { return modeltest::livroPequeno(dir.filePath(QStringLiteral("pequeno.xlsx"))); }

    qsizetype janelas() const { return main->findChildren<QMdiSubWindow*>().size(); }

    // Opens `livro` in the worksheet window, with every thread start refused when `semThreads`.
    fw::Document* abrir(const QString& livro, bool semThreads)
    {
        std::unique_ptr<RefusedThreads> recusa;
        if (semThreads)
            recusa = std::make_unique<RefusedThreads>(0);
        return planilhas->OpenDocumentFile(livro, false, true);
    }

    fw::DocTemplate* planilhas = nullptr;
};

// Children of this process that ended and were never reaped.
int zumbis()
{
    int n = 0;
    DIR* proc = ::opendir("/proc");
    while (dirent* e = proc ? ::readdir(proc) : nullptr) {
        std::ifstream f(std::string("/proc/") + e->d_name + "/stat");
        std::string stat;
        std::getline(f, stat);
        const auto close = stat.rfind(')');
        if (close == std::string::npos || close + 4 >= stat.size())
            continue;
        if (stat[close + 2] == 'Z' && std::strtol(stat.c_str() + close + 4, nullptr, 10) == ::getpid())
            ++n;
    }
    if (proc)
        ::closedir(proc);
    return n;
}

// The threads of this process.
int threads()
{
    std::ifstream f("/proc/self/status");
    for (std::string linha; std::getline(f, linha);)
        if (linha.rfind("Threads:", 0) == 0)
            return std::atoi(linha.c_str() + 8);
    return -1;
}

// Watches the interface thread while a command runs: whether the opening's progress window showed
// (the interface answered meanwhile), and, when asked to, presses its "Cancelar" once it shows.
struct Vigia {
    bool janelaVista = false;
    bool cancelado = false; // "Cancelar" was pressed
    QTimer timer;
    std::function<bool()> cancelarAgora = [] { return true; };

    explicit Vigia(bool cancelar)
    {
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [this, cancelar] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() && (w->windowTitle() == QStringLiteral("Abrir planilha") ||
                                       w->windowTitle() == QStringLiteral("Abrir modelo"))) {
                    janelaVista = true;
                    if (cancelar && !cancelado && cancelarAgora())
                        if (QPushButton* b = quoraltest::progresso::botaoDaJanela(w, QStringLiteral("Cancelar"))) {
                            b->click();
                            cancelado = true;
                        }
                }
        });
        timer.start();
    }
};

// A path whose opening would wait for its other end, as a named pipe does: the window never waits
// for it. The pipe is no workbook file and is told so at once; its other end comes only once the
// opening has returned.
TEST_F(WorksheetOpening, APathWhoseOpeningWouldWaitIsToldAtOnce)
{
    const QString tubo = dir.filePath(QStringLiteral("tubo.xlsx"));
    ASSERT_EQ(::mkfifo(tubo.toLocal8Bit().constData(), 0600), 0);
    std::atomic<bool> fim{false};
    // Every reader that waits at the pipe then gets it, empty.
    quoraltest::Soltura outraPonta([&] {
        while (!fim) {
            const int fd = ::open(tubo.toLocal8Bit().constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0)
                ::close(fd);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    fw::Document* doc = planilhas->OpenDocumentFile(tubo, false, true);
    fim = true;
    outraPonta.agora();
    EXPECT_EQ(doc, nullptr);
    EXPECT_FALSE(outraPonta.peloPrazo()) << "the opening waited for the pipe's other end";
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_TRUE(boxes.calls().front().text.contains(QStringLiteral("não é um arquivo comum")))
        << boxes.calls().front().text.toStdString();
}

// A workbook another program holds a lease on (a share's client still writing it): its opening
// waits, up to the system's 45 s, for the lease to be let go. The wait is the reader's, never the
// interface thread's, even with no thread to be had: the window shows while the lease is held, and
// its "Cancelar" ends the wait and opens nothing, the lease still held; a lease let go once the
// window has shown lets the workbook open.
TEST_F(WorksheetOpening, AWorkbookUnderALeaseIsWaitedForWithTheWindowAnswering)
{
    const QString pequeno = livroPequeno();
    int caso = 0;
    // The lease's holder is told of each opening by a signal, which must not end the test.
    struct sigaction ignorar{}, antes{};
    ignorar.sa_handler = SIG_IGN;
    ASSERT_EQ(::sigaction(SIGIO, &ignorar, &antes), 0);
    for (const bool semThreads : {false, true})
        for (const bool cancelar : {true, false}) {
            SCOPED_TRACE(std::string(semThreads ? "every thread refused, " : "on threads, ") +
                         (cancelar ? "Cancelar" : "lease let go"));
            boxes.clear();
            // A file of its own for each case: a reading left behind by the last could hold its file.
            const QString livro = dir.filePath(QStringLiteral("arrendado%1.xlsx").arg(++caso));
            ASSERT_TRUE(QFile::copy(pequeno, livro));
            const int fd = ::open(livro.toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            if (::fcntl(fd, F_SETLEASE, F_WRLCK) != 0) {
                ::close(fd);
                GTEST_SKIP() << "this file system gives no leases: " << std::strerror(errno);
            }
            // Let go once the opening has returned; an opening that waits for the lease's end
            // gets it at the bound, before the system's own 45 s.
            std::atomic<bool> soltoPelaJanela{false};
            quoraltest::Soltura lease([&] {
                if (!soltoPelaJanela)
                    ::fcntl(fd, F_SETLEASE, F_UNLCK);
            }, quoraltest::antesDaQuebraDoLease());
            Vigia vigia(cancelar);
            // Without Cancelar the lease is let go once the progress window has shown.
            QTimer soltar;
            QObject::connect(&soltar, &QTimer::timeout, [&] {
                if (!cancelar && vigia.janelaVista && !soltoPelaJanela) {
                    ::fcntl(fd, F_SETLEASE, F_UNLCK);
                    soltoPelaJanela = true;
                }
            });
            soltar.start(20);
            fw::Document* doc = abrir(livro, semThreads);
            soltar.stop();
            lease.agora();
            ::close(fd);
            EXPECT_TRUE(vigia.janelaVista) << "no progress window while the lease was held";
            EXPECT_FALSE(lease.peloPrazo()) << "the opening waited for the lease to end";
            if (cancelar) {
                EXPECT_EQ(doc, nullptr);
                EXPECT_TRUE(vigia.cancelado);
                EXPECT_TRUE(boxes.calls().empty()) << boxes.calls().front().text.toStdString();
            } else {
                ASSERT_NE(doc, nullptr);
                EXPECT_TRUE(boxes.calls().empty()) << boxes.calls().front().text.toStdString();
                doc->OnCloseDocument();
            }
            flush();
            EXPECT_TRUE(quoraltest::progresso::leitores().empty());
        }
    ::sigaction(SIGIO, &antes, nullptr);
}

// A large file that is no workbook (a text export named .xlsx) is told at once, without being
// read: only its first bytes say what it is. It lies on a share that holds back every reading past
// its first mebibyte until the opening has returned.
TEST_F(WorksheetOpening, ALargeFileThatIsNoWorkbookIsToldAtOnce)
{
    ShareCalada share(dir.filePath(QStringLiteral("share")), dir.filePath(QStringLiteral("fundo")));
    if (!share.montado())
        GTEST_SKIP() << "no FUSE mount here";
    const QString grande = dir.filePath(QStringLiteral("fundo/exportacao.xlsx"));
    {
        std::ofstream f(grande.toStdString(), std::ios::binary);
        f << "Area;Preco\n";
        for (int i = 0; i < 2000; ++i)
            f << i << ";" << i * 1000 << "\n";
    }
    // 2 GB in all, the rest a hole of the file system.
    ASSERT_EQ(::truncate(grande.toLocal8Bit().constData(), off_t(2) << 30), 0);
    share.calar([](const ShareCalada::Pedido& p) { return p.opcode == FUSE_READ && p.onde >= (1u << 20); });
    quoraltest::Soltura resto([&] { share.voltar(); });
    fw::Document* doc = planilhas->OpenDocumentFile(dir.filePath(QStringLiteral("share/exportacao.xlsx")), false, true);
    resto.agora();
    EXPECT_EQ(doc, nullptr);
    EXPECT_EQ(share.retidos(), 0) << "the file was read to say it is no workbook";
    EXPECT_FALSE(resto.peloPrazo()) << "the opening waited for the file's rest";
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_TRUE(boxes.calls().front().text.contains(QStringLiteral("não é uma pasta de trabalho")))
        << boxes.calls().front().text.toStdString();
}

// The counts of tabs on the bars of the sheet windows, as each turn of the interface's event loop
// finds them: a bar whose tabs go on in parts between turns shows each part.
struct PartesNaBarra {
    std::map<const kit::SheetTabs*, std::vector<int>> contagens;
    QTimer timer;
    explicit PartesNaBarra(QWidget* principal)
    {
        timer.setInterval(0);
        QObject::connect(&timer, &QTimer::timeout, [this, principal] {
            for (const kit::SheetTabs* abas : principal->findChildren<kit::SheetTabs*>()) {
                std::vector<int>& vistas = contagens[abas];
                const int n = abas->tabBar()->count();
                if (vistas.empty() || vistas.back() != n)
                    vistas.push_back(n);
            }
        });
        timer.start();
    }
};

// Workbooks whose reading is short but whose window has much to make: the window opens with its
// first tabs, and the others go on its bar in parts while the interface answers between them; the
// last sheet, never shown before, shows its own cells once its tab is chosen.
TEST_F(WorksheetOpening, AWorkbookOfManySheetsPutsItsTabsOnInPartsWithTheInterfaceAnswering)
{
    struct Caso {
        const char* nome;
        int planilhas;
        int ultimaColuna;
        int linhas = 1;
    } casos[] = {
        {"2 000 sheets of one cell", 2000, 1},
        {"200 sheets of A1 and XFD1", 200, 16384},
        {"300 sheets of 30 rows by 10 columns", 300, 10, 30},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const QString livro = dir.filePath(QStringLiteral("muitas%1_%2.xlsx").arg(c.planilhas).arg(c.linhas));
        {
            SpreadsheetWorkbookPtr wb = g_pXlsEngine->Create(livro.toStdString());
            for (int i = 1; i <= c.planilhas; ++i) {
                SpreadsheetWorksheetPtr ws = wb->AddWorksheet("P" + std::to_string(i));
                for (int r = 1; r <= c.linhas; ++r) {
                    ws->PutReal(r, 1, i + r);
                    // A sheet of one row holds its first and last cells; a longer one, every cell.
                    for (int k = c.linhas > 1 ? 2 : c.ultimaColuna; k > 1 && k <= c.ultimaColuna; ++k)
                        ws->PutReal(r, k, r + k);
                }
            }
            wb->Close();
        }
        PartesNaBarra partes(main);
        auto* doc = qobject_cast<CXLSDoc*>(planilhas->OpenDocumentFile(livro, false, true));
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(doc->m_nPlanilhas, c.planilhas);
        CXLSTabView* abas = doc->GetTabView();
        ASSERT_NE(abas, nullptr);
        kit::SheetTabs* barra = abas->GetTabCtrl();
        QTest::qWaitFor([&] { return barra->tabBar()->count() == c.planilhas; }, quoraltest::limiteMs(10000));
        ASSERT_EQ(barra->tabBar()->count(), c.planilhas);
        // The first part, at least one between, and the whole bar, each seen at a turn of the loop.
        EXPECT_GE(partes.contagens[barra].size(), 3u);
        partes.timer.stop();
        // The last sheet, never shown before, shows its own cells once its tab is chosen.
        barra->SetCurSel(c.planilhas - 1);
        CXLSGridView* ultima = abas->GetCurrentGridView();
        ASSERT_NE(ultima, nullptr);
        EXPECT_EQ(ultima->GetGridCtrl()->m_selecao.nPlanilhaSelecionada, c.planilhas);
        EXPECT_EQ(ultima->GetGridCtrl()->GetColumnCount(), c.ultimaColuna);
        EXPECT_EQ(barra->GetItemText(c.planilhas - 1), QStringLiteral("Plan%1").arg(c.planilhas));
        EXPECT_TRUE(boxes.calls().empty());
        doc->OnCloseDocument();
        flush();
    }
}

// Every thread start of the opening refused in turn, alone and with the later ones: the workbook
// opens with the catalogue's areas, with no message and no window left waiting.
TEST_F(WorksheetOpening, EveryRefusedThreadStartStillOpensTheWorkbook)
{
    const QString livro = livroPequeno();
    // The catalogue's file is read once, at the first opening: every opening counted starts as many.
    if (auto* doc = planilhas->OpenDocumentFile(livro, false, true)) {
        doc->OnCloseDocument();
        flush();
    }
    const int starts = forEachRefusal([&](const std::string& what) {
        boxes.clear();
        auto* doc = qobject_cast<CXLSDoc*>(planilhas->OpenDocumentFile(livro, false, true));
        ASSERT_NE(doc, nullptr) << what;
        EXPECT_TRUE(doc->m_pWorkbook) << what;
        EXPECT_FALSE(doc->m_areas.empty()) << what;
        EXPECT_TRUE(boxes.calls().empty()) << what << ": " << boxes.calls()[0].text.toStdString();
        doc->OnCloseDocument();
        flush();
        EXPECT_FALSE(app->isBusy()) << what;
        EXPECT_TRUE(quoraltest::progresso::leitores().empty()) << what;
    });
    std::printf("thread starts of one opening: %d\n", starts);
}

// The catalogue is read once for many openings, but never served once its file changed: emptied,
// the windows open without areas; put back, with them again.
TEST_F(WorksheetOpening, TheCatalogueIsReadAgainOnceItsFileChanged)
{
    const QString livro = livroPequeno();
    const QString pasta = dir.filePath(QStringLiteral("programa"));
    ASSERT_TRUE(QDir().mkpath(pasta));
    const QString catalogo = pasta + QStringLiteral("/ListaVar.dat");
    const QString original = QDir(fw::ProgramFolder()).filePath(QStringLiteral("ListaVar.dat"));
    ASSERT_TRUE(QFile::copy(original, catalogo));
    fw::setProgramFolder(pasta);
    const auto areas = [&] {
        auto* doc = qobject_cast<CXLSDoc*>(planilhas->OpenDocumentFile(livro, false, true));
        if (!doc)
            return qsizetype(-1);
        const auto n = qsizetype(doc->m_areas.size());
        doc->OnCloseDocument();
        flush();
        return n;
    };
    const qsizetype cheio = areas();
    ASSERT_GT(cheio, 0);
    EXPECT_EQ(areas(), cheio);
    // Emptied in place: the same file, another size and time.
    { QFile f(catalogo); ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)); }
    EXPECT_EQ(areas(), 0);
    // Put back, a new file in its place.
    ASSERT_TRUE(QFile::remove(catalogo));
    ASSERT_TRUE(QFile::copy(original, catalogo));
    EXPECT_EQ(areas(), cheio);
    EXPECT_TRUE(boxes.calls().empty()) << boxes.calls().front().text.toStdString();
}

// The reader program refused (a process limit, a program that cannot run): the user is told in
// Portuguese why the workbook was not read, once, and no window opens.
TEST_F(WorksheetOpening, AReaderThatCannotStartIsToldOnceInPortuguese)
{
    const QString livro = livroPequeno();
    for (const auto& [erro, passo, nome] :
         {std::tuple{EAGAIN, RefusedProcesses::Step::Start, "process limit"},
          std::tuple{EACCES, RefusedProcesses::Step::Exec, "no permission to run"},
          std::tuple{ENOMEM, RefusedProcesses::Step::Start, "no memory"}}) {
        for (const bool semThreads : {false, true}) {
            SCOPED_TRACE(std::string(nome) + (semThreads ? ", every thread refused" : ""));
            boxes.clear();
            const qsizetype antes = janelas();
            fw::Document* doc;
            {
                RefusedProcesses recusa(erro, passo);
                std::unique_ptr<RefusedThreads> semThread;
                if (semThreads)
                    semThread = std::make_unique<RefusedThreads>(0);
                doc = planilhas->OpenDocumentFile(livro, false, true);
            }
            flush();
            EXPECT_EQ(doc, nullptr);
            EXPECT_EQ(janelas(), antes);
            ASSERT_EQ(boxes.calls().size(), 1u);
            const QString texto = boxes.calls()[0].text;
            std::printf("message: %s\n", texto.toStdString().c_str());
            EXPECT_TRUE(texto.contains(QStringLiteral("leitor de pastas de trabalho não pôde ser iniciado")))
                << texto.toStdString();
            EXPECT_FALSE(app->isBusy());
        }
    }
}

#ifdef QUORAL_HELD_READER_PRELOAD
// The keyboard alone: once the progress window shows, Esc where the focus is ends the reading.
TEST_F(WorksheetOpening, EscOnTheProgressWindowEndsTheReading)
{
    const QString livro = livroPequeno();
    std::optional<quoraltest::LeitoresRetidos> retidos(std::in_place);
    // Readers still held once the opening has returned are none; held at the bound, they are ended.
    quoraltest::Soltura matar([] {
        for (const pid_t p : quoraltest::progresso::leitores())
            ::kill(p, SIGKILL);
    });
    QString ativa, foco;
    bool enviado = false;
    int vezes = 0; // the window's ticks seen shown: the user reads it a moment before pressing Esc
    QTimer olho;
    olho.setInterval(20);
    QObject::connect(&olho, &QTimer::timeout, [&] {
        if (enviado)
            return;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowTitle() == QStringLiteral("Abrir planilha") && ++vezes > 25) {
                QWidget* a = QApplication::activeWindow();
                QWidget* f = QApplication::focusWidget();
                ativa = a ? a->windowTitle() + " (" + a->metaObject()->className() + ")" : QStringLiteral("none");
                foco = f ? QString(f->metaObject()->className()) + " in " + f->window()->windowTitle()
                         : QStringLiteral("none");
                QTest::keyClick(f ? f : (a ? a : w), Qt::Key_Escape);
                enviado = true;
            }
    });
    olho.start();
    fw::Document* doc = planilhas->OpenDocumentFile(livro, false, true);
    olho.stop();
    matar.agora();
    retidos.reset();
    std::printf("active window at the progress window: %s; focus: %s\n", ativa.toStdString().c_str(),
                foco.toStdString().c_str());
    EXPECT_TRUE(enviado);
    EXPECT_EQ(doc, nullptr) << "Esc did not stop the reading";
    EXPECT_FALSE(matar.peloPrazo()) << "the reading ended only when its reader was killed from outside";
    if (doc)
        doc->OnCloseDocument();
    flush();
}
#endif

// Files that are no readable workbook, on a worker and with every start refused: one message,
// no window, no reader left and the program free again.
TEST_F(WorksheetOpening, AnUnreadableFileIsToldOnceAndLeavesNothingBehind)
{
    const QString corpus = QStringLiteral(QUORAL_FIXTURES_DIR "/spreadsheet/");
    const QString vazio = dir.filePath(QStringLiteral("vazio.xlsx"));
    { std::ofstream(vazio.toStdString()); }
    const QString pasta = dir.filePath(QStringLiteral("pasta.xlsx"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("pasta.xlsx")));
    const QString cortado = dir.filePath(QStringLiteral("cortado.xlsx"));
    {
        QFile a(livroPequeno()), b(cortado);
        ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::WriteOnly));
        b.write(a.readAll().left(300));
    }
    for (const QString& arquivo :
         {corpus + "damaged.xlsx", corpus + "damaged.xls", corpus + "corpus/senha.xlsx", corpus + "corpus/senha.xls",
          corpus + "corpus/senha.ods", vazio, pasta, cortado, dir.filePath(QStringLiteral("nao_existe.xlsx"))}) {
        for (const bool semThreads : {false, true}) {
            SCOPED_TRACE(arquivo.toStdString() + (semThreads ? ", every thread refused" : ""));
            boxes.clear();
            const qsizetype antes = janelas();
            fw::Document* doc = abrir(arquivo, semThreads);
            flush();
            EXPECT_EQ(doc, nullptr);
            EXPECT_EQ(janelas(), antes);
            EXPECT_EQ(boxes.calls().size(), 1u);
            for (const auto& b : boxes.calls())
                std::printf("%s: %s\n", QFileInfo(arquivo).fileName().toStdString().c_str(),
                            b.text.toStdString().c_str());
            EXPECT_FALSE(app->isBusy());
            EXPECT_TRUE(quoraltest::progresso::leitores().empty());
            EXPECT_EQ(quoraltest::progresso::leiturasAbertas(), 0);
            EXPECT_EQ(zumbis(), 0);
        }
    }
}

#ifdef QUORAL_HELD_READER_PRELOAD
// The workbook read, the catalogue still held: the user tries to close the main window and the
// frame, then presses "Cancelar". Nothing opens, the main window stays and only says why, no
// reader is left.
TEST_F(WorksheetOpening, CancelarDuringTheCatalogueOnlyAfterTryingToClose)
{
    const QString livro = livroPequeno();
    const QString catalogo = QDir(fw::ProgramFolder()).filePath(QStringLiteral("ListaVar.dat"));
    for (const bool semThreads : {false, true}) {
        SCOPED_TRACE(semThreads ? "every thread refused" : "on threads");
        // A catalogue never read before, so that its reading is under way at Cancelar.
        const QString pasta = dir.filePath(semThreads ? QStringLiteral("programa2") : QStringLiteral("programa1"));
        ASSERT_TRUE(QDir().mkpath(pasta));
        ASSERT_TRUE(QFile::copy(catalogo, pasta + QStringLiteral("/ListaVar.dat")));
        fw::setProgramFolder(pasta);
        boxes.clear();
        const qsizetype antes = janelas();
        const int threadsAntes = threads();
        std::optional<quoraltest::LeitoresRetidos> retidos(std::in_place);
        quoraltest::Soltura matar([] {
            for (const pid_t p : quoraltest::progresso::leitores())
                ::kill(p, SIGKILL);
        });
        bool soltou = false, cancelou = false, fechou = false;
        int vezes = 0;
        QTimer olho;
        olho.setInterval(20);
        QObject::connect(&olho, &QTimer::timeout, [&] {
            for (const pid_t p : quoraltest::progresso::leitores()) {
                // The workbook's reader is given the file's name; the catalogue's, a file in memory.
                std::ifstream linha("/proc/" + std::to_string(p) + "/cmdline");
                const std::string comando((std::istreambuf_iterator<char>(linha)), std::istreambuf_iterator<char>());
                if (comando.find("pequeno.xlsx") != std::string::npos) {
                    ::kill(p, SIGCONT);
                    soltou = true;
                }
            }
            if (cancelou)
                return;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() && w->windowTitle() == QStringLiteral("Abrir planilha") && soltou && ++vezes > 15) {
                    if (!fechou) {
                        main->close();
                        for (QMdiSubWindow* s : main->findChildren<QMdiSubWindow*>())
                            s->close();
                        fechou = true;
                        return;
                    }
                    if (QPushButton* b = quoraltest::progresso::botaoDaJanela(w, QStringLiteral("Cancelar"))) {
                        b->click();
                        cancelou = true;
                    }
                }
        });
        olho.start();
        fw::Document* doc = abrir(livro, semThreads);
        olho.stop();
        matar.agora();
        retidos.reset();
        flush();
        std::printf("released the workbook's reader %d, tried to close %d, cancelled %d\n", soltou, fechou, cancelou);
        EXPECT_TRUE(cancelou);
        EXPECT_EQ(doc, nullptr);
        EXPECT_FALSE(matar.peloPrazo()) << "the reading ended only when its reader was killed from outside";
        EXPECT_TRUE(main->isVisible());
        EXPECT_EQ(janelas(), antes);
        // The close of the main window is told once, naming the job's window and its button; a
        // document window closed meanwhile is told the same for itself.
        const QString emAndamento = QStringLiteral("Uma operação está em andamento. Aguarde o seu término ou clique em "
                                                   "\"Cancelar\" na janela \"Abrir planilha\" antes de fechar %1.");
        int avisos = 0;
        for (const auto& b : boxes.calls()) {
            if (b.text == emAndamento.arg(QStringLiteral("o programa")))
                ++avisos;
            else if (b.text != emAndamento.arg(QStringLiteral("esta janela")))
                ADD_FAILURE() << "message: " << b.text.toStdString();
        }
        EXPECT_EQ(avisos, 1) << "the main window's close during the work is told once";
        EXPECT_FALSE(app->isBusy());
        EXPECT_TRUE(quoraltest::progresso::leitores().empty());
        EXPECT_EQ(zumbis(), 0);
        EXPECT_LE(threads(), threadsAntes) << "threads left running";
        if (doc)
            doc->OnCloseDocument();
        flush();
    }
}
#endif

#ifdef QUORAL_HELD_READER_PRELOAD
// A workbook whose name is long (the system allows 255 bytes): the progress window still fits the
// screen, its text is read whole, and its "Cancelar" is on the screen where a mouse can reach it.
TEST_F(WorksheetOpening, TheProgressWindowOfALongNameFitsTheScreen)
{
    const QString nome = QStringLiteral("Avaliação de imóveis residenciais da região metropolitana ") +
                         QString(QStringLiteral("amostra de vendas ")).repeated(8) + QStringLiteral("final.xlsx");
    ASSERT_LE(nome.toUtf8().size(), 255);
    const QString livro = dir.filePath(nome);
    ASSERT_TRUE(QFile::copy(livroPequeno(), livro));
    std::optional<quoraltest::LeitoresRetidos> retidos(std::in_place);
    QRect janela, botao, tela;
    int vezes = 0;
    bool feito = false;
    QTimer olho;
    olho.setInterval(20);
    QObject::connect(&olho, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (!feito && w->isVisible() && w->windowTitle() == QStringLiteral("Abrir planilha") && ++vezes > 10) {
                QPushButton* b = quoraltest::progresso::botaoDaJanela(w, QStringLiteral("Cancelar"));
                janela = w->frameGeometry();
                tela = w->screen()->availableGeometry();
                if (b)
                    botao = QRect(b->mapToGlobal(QPoint(0, 0)), b->size());
                quoraltest::screenshot(w, QStringLiteral("worksheet_opening_long_name"));
                feito = true;
                if (b)
                    b->click();
                else
                    for (const pid_t p : quoraltest::progresso::leitores())
                        ::kill(p, SIGKILL);
            }
    });
    olho.start();
    fw::Document* doc = planilhas->OpenDocumentFile(livro, false, true);
    olho.stop();
    retidos.reset();
    std::printf("screen %dx%d+%d+%d, window %dx%d+%d+%d, button %dx%d+%d+%d\n", tela.width(), tela.height(), tela.x(),
                tela.y(), janela.width(), janela.height(), janela.x(), janela.y(), botao.width(), botao.height(),
                botao.x(), botao.y());
    EXPECT_TRUE(feito);
    EXPECT_EQ(doc, nullptr);
    // Where the system places the window is its own (it keeps it on the screen within its frame's
    // few pixels); its size and its button are the program's.
    EXPECT_LE(janela.width(), tela.width()) << "the progress window is wider than the screen";
    EXPECT_TRUE(tela.contains(botao)) << "\"Cancelar\" is off the screen";
    if (doc)
        doc->OnCloseDocument();
    flush();
}
#endif

// A workbook chosen on a share that does not answer: the window answers and "Cancelar" ends the
// wait, whichever way the file is opened — by the worksheet window's template, or by the
// application as the recent-files list and "Abrir" do (here the model window's template takes it:
// its reading of the file is given up too). The share is let go once the opening has returned.
TEST_F(WorksheetOpening, AWorkbookOnAShareThatDoesNotAnswerCanBeCancelled)
{
    for (const bool pelaAplicacao : {false, true}) {
        SCOPED_TRACE(pelaAplicacao ? "opened by the application" : "opened by the worksheet template");
        boxes.clear();
        ShareSemResposta share(dir.filePath(QStringLiteral("share%1").arg(int(pelaAplicacao))));
        if (!share.montado())
            GTEST_SKIP() << "no FUSE mount here: " << std::strerror(errno);
        const QString livro = dir.filePath(QStringLiteral("share%1/pasta.xlsx").arg(int(pelaAplicacao)));
        quoraltest::Soltura solta([&] { share.soltar(); });
        Vigia vigia(true);
        fw::Document* doc = pelaAplicacao ? app->OpenDocumentFile(livro) : planilhas->OpenDocumentFile(livro, false, true);
        solta.agora();
        std::printf("%s: Cancelar %s, %zu message(s)%s%s\n", pelaAplicacao ? "application" : "template",
                    vigia.cancelado ? "pressed" : "not pressed", boxes.calls().size(), boxes.calls().empty() ? "" : ": ",
                    boxes.calls().empty() ? "" : boxes.calls().front().text.toStdString().c_str());
        EXPECT_EQ(doc, nullptr);
        EXPECT_TRUE(vigia.janelaVista) << "no progress window while the share was waited for";
        EXPECT_TRUE(vigia.cancelado) << "the window gave no answer while the share was waited for";
        EXPECT_FALSE(solta.peloPrazo()) << "the opening waited for the share";
        if (doc)
            doc->OnCloseDocument();
        flush();
        // A reader held in the share ends once the share is let go: given up, it is gone without
        // anyone waiting for it, but not at the very instant the share answers.
        EXPECT_TRUE(QTest::qWaitFor([] { return quoraltest::progresso::leitores().empty(); },
                                    quoraltest::limiteMs(5000)));
    }
}

} // namespace
