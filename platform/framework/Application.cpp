#include "Application.h"

#include "ChildFrame.h"
#include "Dialog.h"
#include "DocTemplate.h"
#include "Document.h"
#include "MainFrame.h"
#include "RecentFileList.h"
#include "StringTable.h"
#include "View.h"
#include "Worker.h"

#include "platform/threads/Stop.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPageSetupDialog>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QLibraryInfo>
#include <QTextEdit>
#include <QTimer>
#include <QTranslator>

#include <algorithm>
#include <cstdio>

namespace fw {

namespace {
Application* g_app = nullptr;

// Whether the event pastes into a rich or plain text editor from a clipboard that holds nothing at
// all (nothing copied in the session yet, or the program that copied has ended). Qt's text editors
// read the first of its formats without asking whether there is one, and the program crashed.
bool pastesNothing(QObject* watched, QEvent* event)
{
    QClipboard::Mode mode = QClipboard::Clipboard;
    QObject* editor = watched;
    if (event->type() == QEvent::KeyPress) {
        if (!static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste))
            return false;
    } else if (event->type() == QEvent::MouseButtonRelease) {
        // The middle button pastes the selection where the system keeps one; the editor's
        // viewport takes the click.
        if (static_cast<QMouseEvent*>(event)->button() != Qt::MiddleButton || !QGuiApplication::clipboard()->supportsSelection())
            return false;
        mode = QClipboard::Selection;
        editor = watched->parent();
    } else {
        return false;
    }
    const auto* text = qobject_cast<QTextEdit*>(editor);
    const auto* plain = qobject_cast<QPlainTextEdit*>(editor);
    if ((!text || text->isReadOnly()) && (!plain || plain->isReadOnly()))
        return false;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(mode);
    return !data || data->formats().isEmpty();
}

} // namespace

Application::Application(const QString& appName, QObject* parent)
    : QObject(parent), m_strAppName(appName), m_idleTimer(new QTimer(this))
{
    Q_ASSERT_X(!g_app, "fw::Application", "one application object at a time");
    g_app = this;
    registerFrameworkStrings();
    m_poolHasThread = reserveQtPoolThreads();
    // A few threads kept for the file-system calls that a stop must be able to give up (a share that
    // stops answering) when the system later refuses new ones.
    thr::reserveAsideThreads(4);
    // Qt's own dialogs and views (print, page set-up, file lists) speak Portuguese like the rest.
    auto* translator = new QTranslator(this);
    if (translator->load(QLocale(QLocale::Portuguese, QLocale::Brazil), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);

    // A zero timer fires once the event queue is empty: the idle moment of the update pass.
    m_idleTimer->setSingleShot(true);
    m_idleTimer->setInterval(0);
    connect(m_idleTimer, &QTimer::timeout, this, &Application::updateCommandUI);
    qApp->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, &Application::onFocusChanged);

    onCommandRange(ID_FILE_MRU_FILE1, ID_FILE_MRU_LAST, [this](CommandId id) {
        if (!m_recent)
            return;
        const int index = id - ID_FILE_MRU_FILE1;
        const QString path = m_recent->at(index);
        if (path.isEmpty())
            return;
        if (!OpenDocumentFile(path) && m_recent) {
            // A file that is gone leaves the list. One that did not open this time stays: a damaged
            // file, an opening cancelled, a share that does not answer (looked up for a quarter of
            // a second at most).
            if (askFileSystem([path] { return !QFileInfo::exists(path); }).value_or(false)) {
                m_recent->Remove(m_recent->items().indexOf(path));
                m_recent->WriteList();
            }
        }
    });
    // Entries of the recent list show as "&1 path"; ids beyond the list are disabled.
    onUpdateRange(ID_FILE_MRU_FILE1, ID_FILE_MRU_LAST, [this](CmdUI& ui) {
        const int index = ui.id() - ID_FILE_MRU_FILE1;
        const bool present = m_recent && index < m_recent->size();
        ui.Enable(present);
        if (present)
            ui.SetText(QStringLiteral("&%1 %2").arg(index + 1).arg(QDir::toNativeSeparators(m_recent->at(index))));
    });
    onCommand(ID_APP_EXIT, [this] {
        if (MainFrame* f = mainFrame())
            f->close();
        else
            QCoreApplication::quit();
    });
}

Application::~Application()
{
    qApp->removeEventFilter(this);
    // Documents still open go before their templates.
    for (Document* d : documents()) {
        d->m_bAutoDelete = false;
        delete d;
    }
    m_templates.clear();
    if (g_app == this)
        g_app = nullptr;
}

Application* Application::instance()
{
    return g_app;
}

int Application::ExitInstance()
{
    if (m_recent)
        m_recent->WriteList();
    return 0;
}

int Application::Run()
{
    if (!m_poolHasThread) {
        // Not one window could be painted: said where the session keeps what programs write, and
        // the program ends before it opens anything.
        tellThreadsRefused();
        return 1;
    }
    if (!InitInstance()) {
        ExitInstance();
        return 1;
    }
    QApplication::exec();
    // Windows and documents closed at the end were only scheduled for deletion: their
    // destructors (which close files and connections) run before the program ends.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return ExitInstance();
}

DocTemplate* Application::AddDocTemplate(std::unique_ptr<DocTemplate> tmpl)
{
    m_templates.push_back(std::move(tmpl));
    return m_templates.back().get();
}

Document* Application::OpenDocumentFile(const QString& path, bool addToRecent)
{
    if (m_templates.empty())
        return nullptr;
    DocTemplate* best = nullptr;
    DocTemplate::Confidence bestMatch = DocTemplate::noAttempt;
    for (const auto& t : m_templates) {
        Document* open = nullptr;
        DocTemplate::Confidence c = t->MatchDocType(path, open);
        if (c == DocTemplate::yesAlreadyOpen) {
            // Activate the document's first frame instead of opening it again.
            auto frames = open->frames();
            if (!frames.empty())
                frames.front()->ActivateFrame();
            return open;
        }
        if (c > bestMatch) {
            bestMatch = c;
            best = t.get();
        }
    }
    if (bestMatch < DocTemplate::yesAttemptNative)
        best = m_templates.front().get();
    return best->OpenDocumentFile(path, addToRecent, true);
}

Document* Application::OnFileNew()
{
    if (m_templates.empty())
        return nullptr;
    return m_templates.front()->OpenDocumentFile(QString(), true, true);
}

std::vector<Document*> Application::documents() const
{
    std::vector<Document*> result;
    for (const auto& t : m_templates)
        result.insert(result.end(), t->documents().begin(), t->documents().end());
    return result;
}

bool Application::SaveAllModified()
{
    for (Document* d : documents())
        if (!d->SaveModified())
            return false;
    return true;
}

void Application::CloseAllDocuments()
{
    for (Document* d : documents())
        d->OnCloseDocument();
}

void Application::setMainFrame(MainFrame* frame)
{
    m_mainFrame = frame;
    m_mainFrameGuard = frame;
}

void Application::LoadStdProfileSettings(int maxRecent)
{
    m_recent = std::make_unique<RecentFileList>(maxRecent);
    m_recent->ReadList();
}

void Application::AddToRecentFileList(const QString& path)
{
    if (!m_recent)
        return;
    m_recent->Add(path);
    m_recent->WriteList();
}

QPrinter* Application::printer()
{
    if (!m_printer) {
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        // The painter's origin is the paper's corner, so the page layout's paint rectangle (the
        // printable area, measured from the paper) is where views draw.
        m_printer->setFullPage(true);
    }
    return m_printer.get();
}

void Application::OnFilePrintSetup()
{
    QPageSetupDialog dialog(printer(), mainFrame());
    execModal(&dialog);
}

CommandTarget* Application::commandRoot()
{
    if (MainFrame* f = mainFrame())
        return f;
    return this;
}

QAction* Application::action(CommandId id)
{
    for (const BoundAction& b : m_actions)
        if (b.id == id && !b.hasOwner && b.action)
            return b.action;
    auto* a = new QAction(this);
    a->setData(id);
    a->setObjectName(QString::number(id));
    bindAction(a, id, nullptr);
    return a;
}

void Application::bindAction(QAction* action, CommandId id, CommandTarget* owner)
{
    std::erase_if(m_actions, [](const BoundAction& b) { return !b.action; });
    std::weak_ptr<CommandTarget*> token = owner ? owner->lifeToken() : std::weak_ptr<CommandTarget*>();
    m_actions.push_back({action, id, token, owner != nullptr});
    const bool hasOwner = owner != nullptr;
    connect(action, &QAction::triggered, this,
            [this, action, id, token, hasOwner] { onActionTriggered(action, id, token, hasOwner); });
    requestIdleUpdate();
}

void Application::onActionTriggered(QAction* action, CommandId id, const std::weak_ptr<CommandTarget*>& owner,
                                     bool hasOwner)
{
    // Commands of the user wait for nothing: while long work runs they are ignored.
    if (isBusy())
        return;
    CommandTarget* target = commandRoot();
    if (hasOwner) {
        auto alive = owner.lock();
        if (!alive || !*alive)
            return;
        target = *alive;
    }
    QPointer<QAction> outer = m_triggering;
    m_triggering = action;
    target->SendCommand(id);
    m_triggering = outer;
}

void Application::updateCommandUI()
{
    m_idleTimer->stop();
    std::erase_if(m_actions, [](const BoundAction& b) { return !b.action; });
    const auto actions = m_actions; // handlers may add actions
    for (const BoundAction& b : actions) {
        if (!b.action)
            continue;
        CommandTarget* target = commandRoot();
        if (b.hasOwner) {
            auto alive = b.owner.lock();
            target = alive ? *alive : nullptr;
        }
        CmdUI ui(b.id, b.action);
        if (target && !isBusy())
            target->UpdateCommand(ui);
        else
            ui.Enable(false);
        b.action->setEnabled(ui.enabled());
        if (ui.check() >= 0) {
            b.action->setCheckable(true);
            b.action->setChecked(ui.check() != 0);
        }
        if (ui.textSet())
            b.action->setText(ui.text());
    }
}

void Application::requestIdleUpdate()
{
    if (!m_idleTimer->isActive())
        m_idleTimer->start();
}

void Application::watchMenu(QMenu* menu)
{
    connect(menu, &QMenu::aboutToShow, this, &Application::updateCommandUI);
}

void Application::beginBusy()
{
    if (m_busy++ == 0)
        updateCommandUI();
}

void Application::endBusy()
{
    if (m_busy == 0 || --m_busy > 0)
        return;
    if (!m_afterBusy.empty())
        QMetaObject::invokeMethod(this, &Application::runDeferred, Qt::QueuedConnection);
    requestIdleUpdate();
}

void Application::runDeferred()
{
    // One call per event, oldest first; each runs after the handler before it has returned.
    // When a call starts long work again, the rest waits for that work to end.
    if (isBusy() || m_afterBusy.empty())
        return;
    std::function<void()> fn = std::move(m_afterBusy.front());
    m_afterBusy.erase(m_afterBusy.begin());
    if (!m_afterBusy.empty())
        QMetaObject::invokeMethod(this, &Application::runDeferred, Qt::QueuedConnection);
    fn();
}

void Application::runPosted(std::function<void()> fn)
{
    if (isBusy() || !m_afterBusy.empty())
        m_afterBusy.push_back(std::move(fn));
    else
        fn();
}

bool Application::eventFilter(QObject* watched, QEvent* event)
{
    // Nothing to paste: the editor is spared the paste.
    if (pastesNothing(watched, event))
        return true;
    // What the user does may change what the commands can do.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        activateViewOf(watched);
        break;
    case QEvent::FocusIn:
        // The user moving into a view makes it active; a window's activation handing the
        // focus on does not, so a frame of panes keeps taking commands until then.
        switch (static_cast<QFocusEvent*>(event)->reason()) {
        case Qt::MouseFocusReason:
        case Qt::TabFocusReason:
        case Qt::BacktabFocusReason:
        case Qt::ShortcutFocusReason:
            activateViewOf(watched);
            break;
        default:
            break;
        }
        break;
    case QEvent::Show:
        if (auto* dialog = qobject_cast<QDialog*>(watched); dialog && dialog->isWindow())
            keepOthersDialogOnScreen(dialog);
        requestIdleUpdate();
        break;
    case QEvent::MouseButtonRelease:
    case QEvent::KeyRelease:
    case QEvent::WindowActivate:
    case QEvent::Close:
        requestIdleUpdate();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void Application::onFocusChanged(QWidget*, QWidget*)
{
    requestIdleUpdate();
}

void Application::activateViewOf(QObject* object)
{
    // The view the user works in becomes its frame's active view.
    auto* w = qobject_cast<QWidget*>(object);
    for (; w; w = w->parentWidget()) {
        if (auto* v = qobject_cast<View*>(w)) {
            if (ChildFrame* f = v->GetParentFrame())
                f->SetActiveView(v);
            return;
        }
    }
}

void requestIdleUpdate()
{
    if (Application* app = Application::instance())
        app->requestIdleUpdate();
}

void postCall(std::function<void()> fn)
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [fn = std::move(fn)] {
            if (Application* app = Application::instance())
                app->runPosted(fn);
            else
                fn();
        },
        Qt::QueuedConnection);
}

} // namespace fw
