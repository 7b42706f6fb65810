#pragma once
// The explorer's driver inside the running program: from a seed (or a list of steps to replay)
// it acts on the windows as a user would, through the window system's own input path, and after
// every step checks what must always hold. It reports on its standard output, a line at a time:
// "step <line>" before each step, "areas <model> <database> <other>" (the steps it chose in each)
// "box <text>" as a message box shows, "open <windows>" as what stands changes while the program
// is left to end by itself, and "end" when it has asked the program to end, "signal-again ..." when, nobody answering the
// question that stood after that request, it sends the session's signal a second time (which
// ends the program by that signal), and "fail <kind>: <what>" when a check fails, after which
// the process ends with code kFailed.

#include "RunClock.h"
#include "Steps.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVector>

#include <atomic>
#include <random>
#include <thread>
#include <sys/types.h>

class CVantroDoc;
class QAbstractItemView;
class QFileDialog;
class QTableView;
class QWidget;

namespace explorer {

constexpr int kFailed = 70;

struct Options {
    quint64 seed = 1;
    int steps = 100;
    QStringList replay;    // steps to replay instead of choosing them
    QString samples;       // the files a file dialog may be given
    QString work;          // where new files go
    int answerMs = 1000;   // the event loop answers within this
    int paintMs = 1000;    // a progress window is painted within this of its showing
    int paceMs = 30;       // between two steps
};

class Explorer : public QObject {
    Q_OBJECT
public:
    explicit Explorer(Options options);
    ~Explorer() override;

    // Begins once the event loop runs.
    void start();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct PasteCheck {
        QPointer<QTableView> grid;
        QVector<QStringList> before;
        int row = 0;
        int column = 0;
        QString text;
        int boxesBefore = 0;
        int ticks = 0;
        bool typed = false;
        bool armed = false; // the cell is picked: the before is taken and the keys are sent
    };

    struct SavedFile {
        QString path;
        QDateTime modified;
        qint64 size = -1;
    };

    void tick();
    void beat();
    [[noreturn]] void fail(const QString& kind, const QString& what);
    void checkInvariants();
    void armPaste();
    void checkPaste();
    void checkSaves();
    void checkSaved(CVantroDoc* doc);
    void checkPages(const QList<QWidget*>& windows);
    void checkLabels(const QList<QWidget*>& windows);
    void checkFitted(QWidget* top);
    void checkWizardStep();
    void checkScreen(const QList<QWidget*>& windows);
    void armDate();
    void checkDate();
    void checkStacking();
    // After the session asked the program to end with a question standing: nobody answers.
    void waitUnanswered();
    void plan();
    bool choose(Step& step);
    bool chooseEnding(Step& step);
    void perform(const Step& step);
    void say(const QString& line);

    std::mt19937_64 m_rng;
    int pick(int n);
    bool chance(double p);
    QString someText();
    QString someBlock(int rowsHint);
    QString someCount();
    QString someDate();
    QString fileName(QFileDialog* files);
    // The run's samples and what it writes, as a step names them ("$AMOSTRAS/vendas.vtq"), and
    // the path a step's name stands for in this run.
    static QString sample(const QString& name);
    static QString written(const QString& name);
    QString expand(QString text) const;

    Options m_options;
    int m_done = 0;
    // 0 running, 1 ending by close, 2 ending by SIGTERM, 3 by SIGTERM with a question standing
    // that nobody answers
    int m_ended = 0;
    // Ticks a question has stood since then; whether the second signal was sent.
    int m_unanswered = 0;
    bool m_signalledAgain = false;
    // Checks in a row that found no control leading to some page of a control of pages.
    QHash<const QObject*, int> m_hiddenPages;
    // The cell of each labelled grid that is checked next.
    QHash<const QObject*, int> m_labelCell;
    // A double click on a wizard's button: the wizard and its step before it.
    struct WizardStep {
        QPointer<QWidget> wizard;
        int from = -1;
        QString button;
    };
    WizardStep m_wizardStep;
    int m_closeTries = 0;
    // Checks in a row that found a window past the screen's edge, or a control cut off.
    QHash<const QObject*, int> m_offScreen;
    // A whole date typed into a date box from one of its parts: the click on the part is
    // delivered first (the typing goes only to the box that took it), then the keys and Tab.
    // The date is typed there, typed after Ctrl+A, or pasted with Ctrl+V.
    struct DateCheck {
        QPointer<QWidget> edit;
        QString text;
        int part = 0;
        int how = 0;
        QDateTime held;
        int boxesBefore = 0;
        int ticks = 0;
        bool armed = false;
    };
    DateCheck m_date;
    // A click on the window that owns a job's progress window: the job window stays above it.
    struct StackingCheck {
        QPointer<QWidget> job;
        QPointer<QWidget> owner;
        int below = 0;
    };
    StackingCheck m_stacking;
    // The windows shown while the program was left to end by itself, as last reported.
    QString m_stillOpen;
    PasteCheck m_paste;
    bool m_pastePending = false;
    // "Editar" was given: a record form has been asked for in this run.
    bool m_recordFormAsked = false;
    int m_boxesShown = 0;
    QStringList m_boxTexts;
    struct Progress {
        qint64 shown = 0; // on m_clock
        bool painted = false;
    };
    QHash<QObject*, Progress> m_progress;
    // The event loop's own time, which the watchdog samples: a stall the machine imposed (the
    // process left unrun) is not the program's.
    RunClock m_clock;
    // The children that stopped and continued the process ("pause"), until they are reaped.
    QList<pid_t> m_pauseChildren;
    QElapsedTimer m_wall;
    std::atomic<qint64> m_lastBeat{0};
    std::atomic<qint64> m_lastBeatWall{0};
    std::atomic<bool> m_watching{false};
    std::thread m_watchdog;
    QString m_lastStep;
    // Steps decided ahead (the samples opened at the start), taken before any other.
    QStringList m_planned;
    // Ticks a replayed step has waited for its widget (a file dialog, a window) to show.
    int m_waited = 0;
    // A "wait" step: the user waits for the job in progress.
    bool m_waitingForJob = false;
    QElapsedTimer m_waitingSince;
    // What each model document's file was when last judged.
    QHash<const QObject*, SavedFile> m_files;
    // Steps taken in each area: the model's windows and commands, the database's, the rest.
    int m_areaSteps[3] = {0, 0, 0};
};

} // namespace explorer
