#pragma once
// A modeless progress dialog with a stop flag. Long work runs on a worker thread; the
// interface stays live, user commands are ignored and posted commands wait until it ends.
// When the system refuses the thread the work runs on the interface thread instead, and the
// reporter's calls let the windows live between its steps.

#include <QDialog>
#include <QMutex>
#include <QString>

#include "threads/Stop.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>

namespace files {
class SaveTurn;
}

class QLabel;
class QProgressBar;
class QPushButton;
class QSpacerItem;
class QTimer;

namespace fw {

// What the worker sees: it reports progress and polls the stop flag. Thread-safe.
class ProgressReporter {
public:
    void setRange(int minimum, int maximum);
    void setValue(int value);
    void setText(const QString& text);
    bool stopRequested() const;
    const std::atomic<bool>& stopFlag() const { return m_stop; }
    // The work goes on to a stage that its window's button stops in its turn (what a stopped
    // search still does to keep what it found): the stop asked for before is taken back, the bar
    // starts again from its minimum and the button answers again.
    void beginStage();

private:
    friend class ProgressDialog;
    // Between the steps of work that runs on the interface thread: the events waiting.
    void keepAlive() const;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_workHere{false};
    std::atomic<int> m_min{0};
    std::atomic<int> m_max{100};
    std::atomic<int> m_value{0};
    mutable QMutex m_textMutex;
    QString m_text;
    std::atomic<bool> m_textChanged{false};
    std::atomic<bool> m_newStage{false};
};

// For tests: while one lives, every step that long work reports (ProgressReporter::setValue, the
// import's window) calls it on the reporting thread once the step is stored, so that a test can
// look at the window at that step and hold the work there until it has acted. `started`, when
// given, is told on the interface thread of each job as it starts, with how long its window waits
// before it shows: the job's own clock, which a test reads instead of the machine's.
class ProgressHook {
public:
    using Handler = std::function<void(int step)>;
    using StartHandler = std::function<void(int showDelayMs)>;
    explicit ProgressHook(Handler handler, StartHandler started = {});
    ~ProgressHook();
    ProgressHook(const ProgressHook&) = delete;
    ProgressHook& operator=(const ProgressHook&) = delete;
    // Called by every reporter of a step.
    static void report(int step);
    // Called by every job's window as its job starts, before anything of it shows.
    static void started(int showDelayMs);

private:
    Handler m_handler;
    StartHandler m_started;
    ProgressHook* m_previous;
};

class ProgressDialog : public QDialog {
    Q_OBJECT
public:
    explicit ProgressDialog(const QString& title, QWidget* parent = nullptr);
    ~ProgressDialog() override;

    // Runs the work on a worker thread and returns when it ends; an exception it throws is
    // thrown again here. The dialog shows meanwhile and hides afterwards. When the system
    // refuses the thread, the work runs here. The work's thread runs in a stop scope
    // (thr::StopScope) of this dialog: a wait deep in it (a workbook's reader) ends at "Cancelar".
    void run(const std::function<void(ProgressReporter&)>& work);
    // The same for work that must stay on this thread (it uses what belongs to it, a form's
    // database rows): its waits (thr::StopScope) keep the window alive and end at "Cancelar".
    void runHere(const std::function<void(ProgressReporter&)>& work);

    // The window shows only once the work has run this long (0, the default: at once), so that
    // work that is usually short does not flash a window.
    void setShowDelay(int milliseconds) { m_showDelay = milliseconds; }

    bool stopRequested() const { return m_reporter.stopRequested(); }
    bool isRunning() const { return m_running; }
    void requestStop();
    ProgressReporter& reporter() { return m_reporter; }

    QLabel* label() const { return m_label; }
    QProgressBar* bar() const { return m_bar; }
    QPushButton* stopButton() const { return m_stopButton; }

signals:
    void stopRequestedSignal();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    // On the interface thread, whenever the window takes the reporter's state (every 50 ms while
    // the work runs, and once as it ends): a window with fields of its own fills them here.
    virtual void showProgress() {}

private:
    void refresh();
    void runJob(const std::function<void(ProgressReporter&)>& work, bool here);
    // A line wider than the screen allows (a long file name) is shortened in its middle, so
    // that the window and its "Cancelar" stay on the screen.
    void fitText();
    // The window is as wide as its title needs.
    void fitTitle();
    ProgressReporter m_reporter;
    QLabel* m_label;
    QProgressBar* m_bar;
    QPushButton* m_stopButton;
    QTimer* m_refreshTimer;
    QTimer* m_showTimer;
    QSpacerItem* m_titleRoom = nullptr;
    int m_showDelay = 0;
    bool m_running = false;
};

// Runs `call` on a thread of its own (thr::waitAside), without a time limit, under a job window
// titled `title` that shows `text` once the call has taken long enough to be seen: a share slow to
// answer is waited for with the window answering, and "Cancelar" gives the wait up, the call left to
// end alone (once it asked keep() and was told true, it is waited for to its end). `watch`, when
// given, is called at each slice of the wait, on this thread. False when the wait was given up.
bool waitAsideShown(const QString& title, const QString& text, thr::AsideCall call,
                    const std::function<void(ProgressReporter&)>& watch = {});

// Writes the file `path` (files::writeFileAside: a new file put in place of the old one only whole,
// `write` owning what it uses, `turn` held to the end) under a job window titled `title`, as
// waitAsideShown waits. 0, ECANCELED when "Cancelar" gave it up (the old file then stays, or is put
// back once the writing ends), or the errno of the step that failed.
int writeFileShown(const QString& title, const QString& path, std::function<int(int fd, const std::string& tmp)> write,
                   std::shared_ptr<files::SaveTurn> turn = {});
// The same for whole bytes.
int writeBytesShown(const QString& title, const QString& path, const QByteArray& bytes,
                    std::shared_ptr<files::SaveTurn> turn = {});

// What a user who closes a window while a job runs is told: to wait for the job, or to stop it
// with the button its window really has ("Cancelar", the training's "Finalizar"). `closing` ends
// the sentence: "o programa", "esta janela".
QString jobRunningMessage(const QString& closing);

} // namespace fw
