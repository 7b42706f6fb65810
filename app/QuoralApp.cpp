#include "QuoralApp.h"

#include "DatabaseWait.h"

#include "AboutDlg.h"
#include "ChildFrame.h"
#include "DuplicatasView.h"
#include "MainFrame.h"
#include "QuoralDoc.h"
#include "ReportView.h"
#include "RibbonLayout.h"
#include "ShellStrings.h"
#include "ShellWindows.h"
#include "SplashWnd.h"

#include "framework/ChildFrame.h"
#include "framework/SessionEnd.h"
#include "framework/DocTemplate.h"
#include "framework/ProgressDialog.h"
#include "framework/Document.h"
#include "framework/FileDialog.h"
#include "framework/Locale.h"
#include "framework/MessageBox.h"
#include "framework/ProgramFolder.h"
#include "framework/Profile.h"
#include "framework/StringTable.h"
#include "model/DadosModelo.h"
#include "model/Modelo.h"
#include "model/MotorPlanilha.h"
#include "platform/files/Replace.h"
#include "platform/spreadsheet/SpreadsheetLoader.h"
#include "platform/threads/Threads.h"
#include "widgets/TipOfTheDay.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <pthread.h>
#include <semaphore.h>
#include <thread>
#include <unistd.h>

QString g_szProgramFolder;
QString g_szProgramFolder2;
fw::DocTemplate* g_pTerDocTemplate = nullptr;
fw::DocTemplate* g_pVantroDocTemplate = nullptr;
fw::DocTemplate* g_pXLSDocTemplate = nullptr;

namespace {

const QString kPathSection = QStringLiteral("Path");
const QString kDatabaseName = QStringLiteral("QuoralBR.db");
constexpr int ID_TIP_OF_THE_DAY = 287;

// The open dialog's file types: string id, offered for opening, for saving, hidden.
struct FileTypeInfo {
    int stringId;
    bool open;
    bool save;
    bool hidden;
};
constexpr FileTypeInfo kFileTypes[] = {
    {327, true, false, false}, // .vtq
    {324, true, false, false}, // .mlk
    {332, true, false, false}, // .bvr
    {336, true, false, false}, // .xls
    {338, true, false, false}, // .xlsx
    {339, true, false, false}, // .ods, which the spreadsheet engine reads as well
};

QString appTitle()
{
    RegisterShellStrings();
    return fw::LoadString(IDS_APP_TITLE);
}

QString withSeparator(const QString& folder)
{
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

// A default folder under the user's documents, created.
QString documentsFolder(const QString& name)
{
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty())
        documents = QDir::homePath();
    const QString folder = QDir(documents).filePath(QStringLiteral("Quoral/") + name) + u'/';
    QDir().mkpath(folder);
    return folder;
}

bool sameFile(const QString& a, const QString& b)
{
    return !a.isEmpty() && !b.isEmpty() && fw::normalizedPath(a) == fw::normalizedPath(b);
}

// SIGTERM and SIGINT write a byte here; the application object reads it in its event loop.
int g_signalPipe[2] = {-1, -1};
// Set by the first signal, cleared when the end it asked for is given up (a save the user
// cancelled): a signal that comes while that end is on its way ends the program at once, as
// the signal does by default. The user may be away from a question that stands.
volatile sig_atomic_t g_endAsked = 0;
// The signal that asked, and whether the interface thread has taken the request up: it went on to
// the close, no job holding it (a job is asked to stop first, and one that does not stop holds the
// end as long work on that thread would).
volatile sig_atomic_t g_endSignal = 0;
std::atomic<bool> g_endTaken{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

// The first signal wakes the watchdog thread. A request the interface thread has not taken up
// within this much of the program's own time (long work holds that thread) ends the program as a
// second signal does.
constexpr std::chrono::milliseconds kAnswerWithin{2000};
sem_t g_watch;
bool g_watching = false;

// Ends the program as the signal does by default.
void endBySignal(int sig)
{
    struct sigaction dfl = {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    ::sigaction(sig, &dfl, nullptr);
    // Delivered as the handler returns, or at once on the watchdog's thread.
    ::raise(sig);
}

void onTerminationSignal(int sig)
{
    if (g_endAsked) {
        endBySignal(sig);
        return;
    }
    g_endAsked = 1;
    g_endSignal = sig;
    g_endTaken = false;
    const char c = 1;
    [[maybe_unused]] ssize_t n = ::write(g_signalPipe[1], &c, 1);
    if (g_watching)
        ::sem_post(&g_watch);
}

// The interface thread, as the watchdog sees it: its processor clock and its state.
clockid_t g_interfaceClock{};
bool g_interfaceClockKnown = false;
char g_interfaceStat[64] = {};

std::chrono::nanoseconds interfaceProcessorTime()
{
    timespec t{};
    if (!g_interfaceClockKnown || ::clock_gettime(g_interfaceClock, &t) != 0)
        return std::chrono::nanoseconds(-1);
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

// 'S' or 'D' while the thread waits on its own account (a lock, a disk, another thread), 'R' while
// it runs or is ready to, 'T' stopped; 0 when it cannot be read.
char interfaceState()
{
    if (!g_interfaceStat[0])
        return 0;
    const int fd = ::open(g_interfaceStat, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    char text[512];
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (n <= 0)
        return 0;
    text[n] = 0;
    // "tid (name) S ...": the name may hold spaces and parentheses, the state follows the last ')'.
    const char* close = std::strrchr(text, ')');
    return close && close[1] == ' ' ? close[2] : 0;
}

// The watchdog. Only the interface thread's own time counts: the processor time it got, and the
// stretches it waited on its own account. A stretch in which it was ready to run and the machine
// ran other work (a loaded machine), or in which the process was stopped, is no fault of its own.
// What the user has not saved is then lost, and every file stays whole: saves write a file of
// their own and put it in place, and the database holds all or none of each transaction.
void watchTheEnd()
{
    using Clock = std::chrono::steady_clock;
    constexpr auto step = std::chrono::milliseconds(50);
    constexpr auto late = std::chrono::milliseconds(75);
    for (;;) {
        while (::sem_wait(&g_watch) != 0) {
        }
        Clock::duration own{};
        Clock::time_point last = Clock::now();
        std::chrono::nanoseconds ran = interfaceProcessorTime();
        while (g_endAsked && !g_endTaken.load() && own < kAnswerWithin) {
            std::this_thread::sleep_for(step);
            const Clock::time_point now = Clock::now();
            // The watchdog itself waking late: the process was not run in the excess.
            const Clock::duration stretch = std::min<Clock::duration>(now - last, step + late);
            last = now;
            const std::chrono::nanoseconds ranNow = interfaceProcessorTime();
            const char state = interfaceState();
            if (state == 'S' || state == 'D' || state == 0 || ran.count() < 0 || ranNow.count() < 0)
                own += stretch;
            else
                own += std::clamp<Clock::duration>(ranNow - ran, Clock::duration::zero(), stretch);
            ran = ranNow;
        }
        if (g_endAsked && !g_endTaken.load()) {
            static const char text[] = "Quoral: o pedido de encerramento não foi atendido em 2 segundos (uma operação "
                                       "longa não parou); o programa termina sem salvar o que não foi salvo.\n";
            [[maybe_unused]] ssize_t n = ::write(STDERR_FILENO, text, sizeof text - 1);
            endBySignal(int(g_endSignal));
        }
    }
}

void cannotOpen(const QString& path)
{
    fw::AfxMessageBox(QStringLiteral("Este arquivo não pode ser aberto: esta instalação do Quoral não abre "
                                     "arquivos deste tipo.\n\n%1")
                          .arg(QDir::toNativeSeparators(path)),
                      fw::MB_ICONEXCLAMATION);
}

} // namespace

// --- Command line ---------------------------------------------------------------------------

void CQuoralApp::CommandLineInfo::ParseCommandLine(const QStringList& arguments)
{
    m_bShowSplash = !arguments.mid(1).contains(QStringLiteral("--no-splash"));
}

// --- Construction ---------------------------------------------------------------------------

CQuoralApp::CQuoralApp() : fw::Application(appTitle()), m_esperaBanco(std::make_unique<DatabaseWait>())
{
    onCommand(fw::ID_FILE_NEW, [this] { OnFileNew(); });
    onCommand(fw::ID_FILE_OPEN, [this] { OnFileOpen(); });
    onCommand(ribbon::ID_NOVO_MODELO, [this] { OnNovoModelo(); });
    onUpdate(ribbon::ID_NOVO_MODELO, [](fw::CmdUI& ui) { ui.Enable(g_pVantroDocTemplate != nullptr); });
    onCommand(fw::ID_APP_ABOUT, [this] { OnAppAbout(); });
    onCommand(ID_TIP_OF_THE_DAY, [this] { OnTipOfTheDay(); });
    onCommand(fw::ID_FILE_PRINT_SETUP, [this] { OnFilePrintSetup(); });
    if (g_signalPipe[0] >= 0) {
        // An application object starts with no end asked (a test may run several in turn).
        g_endAsked = 0;
        auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, this);
        connect(notifier, &QSocketNotifier::activated, this, [this] {
            char buf[16];
            while (::read(g_signalPipe[0], buf, sizeof buf) > 0) {
            }
            RequestExit();
        });
    }
}

void CQuoralApp::CatchTerminationSignals()
{
    if (g_signalPipe[0] >= 0 || ::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    // Refused its thread, the program has no watchdog: the request waits for the interface
    // thread, and a second signal still ends the program at once.
    // Called from the interface thread.
    g_interfaceClockKnown = ::pthread_getcpuclockid(::pthread_self(), &g_interfaceClock) == 0;
    std::snprintf(g_interfaceStat, sizeof g_interfaceStat, "/proc/self/task/%ld/stat", long(::gettid()));
    if (::sem_init(&g_watch, 0, 0) == 0) {
        std::thread watchdog;
        if (thr::tryStart(watchdog, watchTheEnd)) {
            g_watching = true;
            watchdog.detach();
        }
    }
    struct sigaction sa = {};
    sa.sa_handler = onTerminationSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGINT, &sa, nullptr);
}

CQuoralApp::~CQuoralApp()
{
    delete m_pMainFrame;
}

CQuoralApp* CQuoralApp::instance()
{
    return qobject_cast<CQuoralApp*>(fw::Application::instance());
}

// --- Start and end --------------------------------------------------------------------------

bool CQuoralApp::InitInstance()
{
    g_szProgramFolder = QDir::cleanPath(fw::ProgramFolder());
    g_szProgramFolder2 = g_szProgramFolder;

    m_cmdInfo.ParseCommandLine(QCoreApplication::arguments());
    CSplashWnd::EnableSplashScreen(m_cmdInfo.m_bShowSplash);

    if (!LoadSpreadsheetEngine())
        return false;

    LerCaminhos();

    // Separators for the texts users type; the process locale itself is never changed.
    const QLocale locale = fw::displayLocale();
    m_strThousandSep = locale.groupSeparator().trimmed();
    if (m_strThousandSep.isEmpty())
        m_strThousandSep = QStringLiteral(".");
    m_strDecimalSep = locale.decimalPoint().trimmed();
    if (m_strDecimalSep.isEmpty())
        m_strDecimalSep = QStringLiteral(",");

    LoadStdProfileSettings(4);
    RegisterTemplates();

    m_pMainFrame = new CMainFrame;
    setMainFrame(m_pMainFrame);
    if (m_pMainFrame->OnCreate() != 0)
        return false;
    m_pMainFrame->showMaximized();

    // The property database is the first document, whatever the command line named.
    if (!m_pDocTemplate->OpenDocumentFile(m_strDBPath, true, true))
        return false;

    m_bStarted = true;
    if (m_bExitRequested) {
        QTimer::singleShot(0, this, &CQuoralApp::ExitWhenFree);
        return true;
    }
    ExibirDicaInicial();
    return true;
}

void CQuoralApp::RequestExit()
{
    setEnding(true);
    if (!m_bStarted) {
        // The boxes start-up shows now and until it ends are cancelled, so that it can end.
        m_bExitRequested = true;
        g_endTaken = true;
        if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            QMetaObject::invokeMethod(box, &QDialog::reject, Qt::QueuedConnection);
        return;
    }
    if (m_bExitRequested)
        return; // on its way
    m_bExitRequested = true;
    // What stands now is cancelled on the way; a question that comes up later is the user's.
    m_standing.clear();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            m_standing << w;
    // From the event loop, which start-up has not entered yet when it asked.
    QTimer::singleShot(0, this, &CQuoralApp::ExitWhenFree);
}

void CQuoralApp::ExitWhenFree()
{
    if (!m_bExitRequested || m_bExiting)
        return;
    // The close must not come from inside what waits (a dialog's loop, a transfer, a job): the
    // windows and documents it ends are still in use there. So work is stopped, and what the user
    // left open is cancelled, topmost first, until nothing is left.
    bool waits = isBusy();
    if (waits) {
        for (QWidget* w : QApplication::allWidgets())
            if (auto* progress = qobject_cast<fw::ProgressDialog*>(w))
                progress->requestStop();
    } else {
        g_endTaken = true;
    }
    if (QWidget* popup = QApplication::activePopupWidget()) {
        popup->close();
        waits = true;
    } else if (QWidget* modal = QApplication::activeModalWidget()) {
        // A question asked since the request (a form closing asks about its unsaved record)
        // waits for the user's answer: cancelled, it would only be asked again. A window holding
        // the user's typing keeps it in its own way (fw::SessionEnd).
        auto* box = qobject_cast<QMessageBox*>(modal);
        const bool question = box && box->buttons().size() > 1 && !m_standing.contains(modal);
        if (auto* own = dynamic_cast<fw::SessionEnd*>(modal))
            own->OnSessionEnd();
        else if (auto* dialog = qobject_cast<QDialog*>(modal); dialog && !question)
            dialog->reject();
        else if (!question)
            modal->close();
        waits = true;
    }
    // A loop whose dialog has just closed has not returned yet: the answer it carries (the
    // user's to a question standing when the end was asked) is taken first.
    if (!waits && fw::modalLoopsRunning() > 0)
        waits = true;
    if (waits) {
        QTimer::singleShot(50, this, &CQuoralApp::ExitWhenFree);
        return;
    }
    m_bExiting = true;
    SendCommand(fw::ID_APP_EXIT);
    m_bExiting = false;
    // Still here: a save the user cancelled (its file dialog) keeps the program running, as when
    // the user closes it; a later signal asks anew.
    m_bExitRequested = false;
    m_standing.clear();
    setEnding(false);
    g_endAsked = 0;
}

int CQuoralApp::ExitInstance()
{
    m_bStarted = false;
    // Every document is closed by now; nothing uses the engine any more.
    g_pXlsEngine = SpreadsheetEnginePtr();
    GravarCaminhos();
    return fw::Application::ExitInstance();
}

bool CQuoralApp::LoadSpreadsheetEngine()
{
    const QString path = QDir(g_szProgramFolder).filePath(QString::fromLatin1(kSpreadsheetLibraryName));
    QString reason;
    if (!QFileInfo(path).isFile()) {
        reason = QStringLiteral("A biblioteca do motor de planilhas não foi encontrada.");
    } else {
        m_xlsgen = std::make_unique<SpreadsheetLibrary>();
        if (m_xlsgen->Load(QFile::encodeName(path).toStdString())) {
            // An engine library whose Start gives no engine leaves the pointer empty; the
            // workbook commands report that themselves.
            g_pXlsEngine = m_xlsgen->CreateEngine();
            return true;
        }
        const QString error = QString::fromStdString(m_xlsgen->Error());
        if (error == QLatin1String("the engine library has no export Start"))
            reason = QStringLiteral("A biblioteca do motor de planilhas não tem a função de entrada \"Start\".");
        else
            reason = QStringLiteral("A biblioteca do motor de planilhas não pôde ser carregada (%1).").arg(error);
    }
    fw::MessageBox(QStringLiteral("O Quoral não pode iniciar. %1\n\n%2").arg(reason, QDir::toNativeSeparators(path)),
                   QString(), fw::MB_ICONSTOP);
    return false;
}

void CQuoralApp::RegisterTemplates()
{
    const QString docString = fw::LoadString(IDR_MAINFRAME);
    m_pDocTemplate = AddDocTemplate(std::make_unique<fw::DocTemplate>(
        IDR_MAINFRAME, docString, [] { return new CQuoralDoc; }, [] { return new CChildFrame; },
        [](fw::Document* doc) -> fw::View* { return new CReportView(doc); }));

    // Templates 2 to 4 come from the rich-text, model and worksheet modules, in this order; one
    // not registered leaves its global null.
    const struct {
        const shell::Key<std::unique_ptr<fw::DocTemplate>()>& entry;
        fw::DocTemplate** global;
    } provided[] = {
        {shell::TemplateTexto, &g_pTerDocTemplate},
        {shell::TemplateModelo, &g_pVantroDocTemplate},
        {shell::TemplatePlanilha, &g_pXLSDocTemplate},
    };
    for (const auto& t : provided) {
        *t.global = nullptr;
        if (auto make = shell::windows().Find(t.entry))
            if (std::unique_ptr<fw::DocTemplate> tmpl = make())
                *t.global = AddDocTemplate(std::move(tmpl));
    }

    m_pDuplicatasTemplate = AddDocTemplate(std::make_unique<fw::DocTemplate>(
        IDR_MAINFRAME, docString, [] { return new CQuoralDoc; }, [] { return new fw::ChildFrame; },
        [](fw::Document* doc) -> fw::View* { return new CDuplicatasView(doc); }));
}

bool CQuoralApp::eventFilter(QObject* watched, QEvent* event)
{
    if (m_bExitRequested && !m_bStarted && event->type() == QEvent::Show) {
        if (auto* box = qobject_cast<QDialog*>(watched); box && box->isModal())
            QMetaObject::invokeMethod(box, &QDialog::reject, Qt::QueuedConnection);
    }
    return fw::Application::eventFilter(watched, event);
}

// --- Folders --------------------------------------------------------------------------------

void CQuoralApp::LerCaminhos()
{
    m_strDBPath = fw::Profile::GetString(kPathSection, QStringLiteral("BD"));
    if (m_strDBPath.isEmpty())
        m_strDBPath = documentsFolder(QStringLiteral("Dados")) + kDatabaseName;
    m_strFotosPath = fw::Profile::GetString(kPathSection, QStringLiteral("Fotos"));
    m_strFotosPath = m_strFotosPath.isEmpty() ? documentsFolder(QStringLiteral("Fotos")) : withSeparator(m_strFotosPath);
    m_strModelosPath = fw::Profile::GetString(kPathSection, QStringLiteral("Modelos"));
    m_strModelosPath =
        m_strModelosPath.isEmpty() ? documentsFolder(QStringLiteral("Modelos")) : withSeparator(m_strModelosPath);

    // A missing database gets the shipped one; a failed copy shows when the document connects.
    if (!QFileInfo::exists(m_strDBPath))
        CopyShippedDatabase(m_strDBPath);
}

void CQuoralApp::GravarCaminhos()
{
    if (!m_strDBPath.isEmpty())
        fw::Profile::WriteString(kPathSection, QStringLiteral("BD"), m_strDBPath);
    if (!m_strFotosPath.isEmpty())
        fw::Profile::WriteString(kPathSection, QStringLiteral("Fotos"), m_strFotosPath);
    if (!m_strModelosPath.isEmpty())
        fw::Profile::WriteString(kPathSection, QStringLiteral("Modelos"), m_strModelosPath);
}

QString CQuoralApp::ShippedDatabasePath()
{
    return QDir::cleanPath(QDir(fw::ProgramFolder()).filePath(QStringLiteral("../Dados/") + kDatabaseName));
}

bool CQuoralApp::CopyShippedDatabase(const QString& target)
{
    const QString source = ShippedDatabasePath();
    const QFileInfo to(target);
    if (!QFileInfo(source).isFile() || to.exists() || to.isSymLink())
        return false;
    if (!QFile::copy(source, target))
        return false;
    // An installed copy may be read-only; the user's database must not be.
    QFile copy(target);
    return copy.setPermissions(copy.permissions() | QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                               QFileDevice::ReadUser | QFileDevice::WriteUser);
}

// --- Commands -------------------------------------------------------------------------------

fw::Document* CQuoralApp::OnFileNew()
{
    return m_pDocTemplate ? m_pDocTemplate->OpenDocumentFile(QString(), true, true) : nullptr;
}

fw::Document* CQuoralApp::OnNovoModelo()
{
    // The model document's new-document step runs the wizard; a cancelled wizard leaves none.
    return g_pVantroDocTemplate ? g_pVantroDocTemplate->OpenDocumentFile(QString(), true, true) : nullptr;
}

void CQuoralApp::OnFileOpen()
{
    const QString path =
        fw::GetOpenFileName(fw::LoadString(fw::AFX_IDS_OPENFILE), m_strModelosPath, BuildFileTypeFilter(true));
    if (path.isEmpty())
        return;
    OpenDocumentFile(path);
}

fw::Document* CQuoralApp::OpenDocumentFile(const QString& path, bool addToRecent)
{
    if (path.isEmpty())
        return nullptr;
    for (const auto& t : templates()) {
        fw::Document* open = nullptr;
        if (t->MatchDocType(path, open) == fw::DocTemplate::yesAlreadyOpen) {
            const auto frames = open->frames();
            if (!frames.empty())
                frames.front()->ActivateFrame();
            return open;
        }
    }
    return OpenByType(path, addToRecent);
}

fw::Document* CQuoralApp::OpenByType(const QString& path, bool addToRecent)
{
    // The database window opens only on the configured database.
    if (sameFile(path, m_strDBPath))
        return m_pDocTemplate ? m_pDocTemplate->OpenDocumentFile(m_strDBPath, addToRecent, true) : nullptr;

    QString target = path;
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix != QLatin1String("vtq") && suffix != QLatin1String("xls") && suffix != QLatin1String("xlsx")
        && suffix != QLatin1String("ods")) {
        // A sibling product's model file becomes a model of this program first.
        const auto convert = shell::windows().Find(shell::ConverterModeloExterno);
        if (!convert) {
            cannotOpen(path);
            return nullptr;
        }
        bool converted;
        {
            CModelo model;
            CDadosModelo data(g_pXlsEngine.get());
            converted = convert(&model, &data, path, &target);
        }
        if (!converted)
            return nullptr; // the conversion has shown its own message
    }
    if (QFileInfo(target).suffix().compare(QLatin1String("vtq"), Qt::CaseInsensitive) == 0) {
        if (!g_pVantroDocTemplate) {
            cannotOpen(target);
            return nullptr;
        }
        return g_pVantroDocTemplate->OpenDocumentFile(target, addToRecent, true);
    }
    if (!g_pXLSDocTemplate) {
        cannotOpen(target);
        return nullptr;
    }
    return g_pXLSDocTemplate->OpenDocumentFile(target, false, true);
}

void CQuoralApp::OnAppAbout()
{
    CAboutDlg dlg(mainFrame());
    dlg.DoModal();
}

namespace {

// A missing tips file is written again with the lines that say so; a folder that cannot be
// written keeps it missing, and the dialog then says the same from memory.
void CriarArquivoDicas(const QString& path)
{
    const QByteArray text = QStringLiteral("O arquivo de dica está faltando!\n"
                                           "Reinstale o Quoral para corrigir este problema.\n"
                                           "\n"
                                           "<TextBlock>You can use <Bold>Markup</Bold> feature in <Run "
                                           "Foreground='Red'>TipOfTheDay</Run> dialog</TextBlock>\n")
                                .toUtf8();
    files::writeBytes(QFile::encodeName(path).toStdString(), text.constData(), std::size_t(text.size()));
}

} // namespace

void CQuoralApp::OnTipOfTheDay()
{
    kit::TipOfTheDay tip(mainFrame());
    tip.EnableMarkup(true);
    if (!QFileInfo(kit::TipOfTheDay::TipsFilePath()).isFile())
        CriarArquivoDicas(kit::TipOfTheDay::TipsFilePath());
    if (!QFileInfo(kit::TipOfTheDay::TipsFilePath()).isFile() || !tip.LoadTips())
        tip.SetTips({QStringLiteral("O arquivo de dica está faltando!"),
                     QStringLiteral("Reinstale o Quoral para corrigir este problema."),
                     QStringLiteral("<TextBlock>You can use <Bold>Markup</Bold> feature in <Run Foreground='Red'>"
                                    "TipOfTheDay</Run> dialog</TextBlock>")});
    tip.DoModal();
}

void CQuoralApp::ExibirDicaInicial()
{
    if (!m_cmdInfo.m_bShowSplash || !kit::TipOfTheDay::ShowAtStartup())
        return;
    // Once the main window is up and the event loop runs.
    QPointer<CQuoralApp> self(this);
    fw::postCall([self] {
        if (self)
            self->OnTipOfTheDay();
    });
}

// --- The open dialog's file types -----------------------------------------------------------

int CQuoralApp::FileTypeCount()
{
    return int(std::size(kFileTypes));
}

QString CQuoralApp::GetFileTypeString(int row, int part)
{
    if (row < 0 || row >= FileTypeCount())
        return QString();
    RegisterShellStrings();
    return fw::LoadString(kFileTypes[row].stringId).split(u'\n').value(part);
}

QString CQuoralApp::GetFileTypeExt(int row)
{
    const QString pattern = GetFileTypeString(row, 2);
    return pattern.isEmpty() ? pattern : pattern.mid(1);
}

int CQuoralApp::FindFileType(int n, bool forOpening)
{
    int seen = 0;
    for (int row = 0; row < FileTypeCount(); ++row) {
        const FileTypeInfo& t = kFileTypes[row];
        if (t.hidden || !(forOpening ? t.open : t.save))
            continue;
        if (seen++ == n)
            return row;
    }
    return -1;
}

QString CQuoralApp::BuildFileTypeFilter(bool forOpening)
{
    QStringList filters;
    for (int n = 0, row; (row = FindFileType(n, forOpening)) >= 0; ++n) {
        // Qt's form: the caption names its pattern already ("Vantro Windows (*.vtq)").
        const QString caption = GetFileTypeString(row, forOpening ? 1 : 0);
        const QString pattern = GetFileTypeString(row, 2);
        filters << (caption.contains(pattern) ? caption : QStringLiteral("%1 (%2)").arg(caption, pattern));
    }
    return filters.join(QStringLiteral(";;"));
}
