#pragma once
// The application object: document templates, the main frame, command actions and their
// idle update pass, the recent-file list and the busy state of long work.

#include "CommandTarget.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QPrinter;
class QMenu;
class QTimer;

namespace fw {

class DocTemplate;
class Document;
class MainFrame;
class RecentFileList;

class Application : public QObject, public CommandTarget {
    Q_OBJECT
public:
    // A QApplication must exist; one Application at a time.
    explicit Application(const QString& appName = QStringLiteral("Quoral"), QObject* parent = nullptr);
    ~Application() override;

    static Application* instance();

    // Start and end of the program; Run calls InitInstance, the event loop and ExitInstance.
    virtual bool InitInstance() { return true; }
    virtual int ExitInstance();
    int Run();

    const QString& appName() const { return m_strAppName; }

    // Templates, in registration order; the application owns them.
    DocTemplate* AddDocTemplate(std::unique_ptr<DocTemplate> tmpl);
    const std::vector<std::unique_ptr<DocTemplate>>& templates() const { return m_templates; }
    // An open path activates its document; otherwise the template whose extension matches
    // opens it, else the first template. The recent-file commands open through here, so a
    // program that routes paths its own way overrides it.
    virtual Document* OpenDocumentFile(const QString& path, bool addToRecent = true);
    // A new document of the first template.
    Document* OnFileNew();
    std::vector<Document*> documents() const;
    bool SaveAllModified();
    void CloseAllDocuments();

    MainFrame* mainFrame() const { return m_mainFrameGuard ? m_mainFrame : nullptr; }
    void setMainFrame(MainFrame* frame);

    // Recent files: created and read by LoadStdProfileSettings; commands ID_FILE_MRU_FILE1...
    void LoadStdProfileSettings(int maxRecent = 4);
    RecentFileList* recentFiles() const { return m_recent.get(); }
    void AddToRecentFileList(const QString& path);

    // The one action of a command for menus, ribbon and accelerators; triggering it routes the
    // command from the main frame (or the application when there is none).
    QAction* action(CommandId id);
    // An action whose command goes to the given target (a frame's own toolbar, say).
    void bindAction(QAction* action, CommandId id, CommandTarget* owner);
    // The action whose command runs now (a handler may read the value of the control that
    // fired it through it); null outside a triggered command.
    QAction* triggeringAction() const { return m_triggering; }
    // Sets the enabled, checked and text state of every action now.
    void updateCommandUI();
    // Schedules the update pass for the moment the event queue is empty.
    void requestIdleUpdate();
    // Runs the update pass before the menu opens.
    void watchMenu(QMenu* menu);

    // Long work in progress: actions are disabled, user commands ignored, posted commands wait.
    bool isBusy() const { return m_busy > 0; }
    void beginBusy();
    void endBusy();
    // A posted call as it comes off the queue: runs now, unless long work runs or calls
    // deferred by earlier work still wait; then it waits behind them, so posts keep their order.
    void runPosted(std::function<void()> fn);

    // The session has asked the program to end (SIGTERM) and the end is on its way: a question
    // asked meanwhile offers no "Cancelar", which could not keep the program.
    bool isEnding() const { return m_ending; }
    void setEnding(bool ending) { m_ending = ending; }

    // The program's printer, shared by every print run, and its page set-up dialog.
    QPrinter* printer();
    void OnFilePrintSetup();

    // Where commands from the user interface start.
    CommandTarget* commandRoot();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct BoundAction {
        QPointer<QAction> action;
        CommandId id;
        std::weak_ptr<CommandTarget*> owner; // empty: the main route
        bool hasOwner;
    };
    void onActionTriggered(QAction* action, CommandId id, const std::weak_ptr<CommandTarget*>& owner, bool hasOwner);
    void onFocusChanged(QWidget* old, QWidget* now);
    void activateViewOf(QObject* object);
    void runDeferred();

    QString m_strAppName;
    // Qt's pool took at least one thread at start-up (see reserveQtPoolThreads).
    bool m_poolHasThread = true;
    std::vector<std::unique_ptr<DocTemplate>> m_templates;
    MainFrame* m_mainFrame = nullptr;
    QPointer<QObject> m_mainFrameGuard;
    std::unique_ptr<RecentFileList> m_recent;
    std::unique_ptr<QPrinter> m_printer;
    std::vector<BoundAction> m_actions;
    QTimer* m_idleTimer;
    QPointer<QAction> m_triggering;
    int m_busy = 0;
    bool m_ending = false;
    std::vector<std::function<void()>> m_afterBusy;
};

// Shortcut for Application::instance()->requestIdleUpdate(); does nothing without one.
void requestIdleUpdate();

// Queues a call on the event loop; as it comes off the queue it goes through runPosted, so
// while long work runs it waits for that work to end, in the order posted.
void postCall(std::function<void()> fn);

} // namespace fw
