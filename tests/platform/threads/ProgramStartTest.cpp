// The real program, started and ended as the session does (SIGTERM), while the system refuses its
// thread starts: each start alone, every start from each one on, and all the starts with which Qt's
// pool takes its threads at start-up. Whatever was refused, the program comes up, ends by itself
// with code 0 and leaves its database closed; when the pool can never get a thread, the program
// says why and ends at once.

#include "support/Prazo.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

struct Refusal {
    long first = -1; // none
    long count = -1; // every start from `first` on
    std::string what;
};

// One run of the program under a refusal, in a home folder of its own (settings, documents and the
// copy of the shipped database that the program makes there).
struct ProgramRun {
    explicit ProgramRun(Refusal r) : refusal(std::move(r)) {}

    void start()
    {
        ASSERT_TRUE(home.isValid());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(QUORAL_REFUSED_THREADS_PRELOAD));
        env.insert(QStringLiteral("QUORAL_START_LOG"), log());
        if (refusal.first >= 0)
            env.insert(QStringLiteral("QUORAL_REFUSE_FIRST"), QString::number(refusal.first));
        if (refusal.count >= 0)
            env.insert(QStringLiteral("QUORAL_REFUSE_COUNT"), QString::number(refusal.count));
        // The preloaded library comes before the sanitizers' runtime, which then works on.
        const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                   (asan.isEmpty() ? QString() : asan + u':') + QStringLiteral("verify_asan_link_order=0"));
        proc.setProcessEnvironment(env);
        proc.setStandardOutputFile(home.filePath(QStringLiteral("saida.txt")));
        proc.setStandardErrorFile(home.filePath(QStringLiteral("saida.txt")), QIODevice::Append);
        proc.start(QStringLiteral(QUORAL_BIN_DIR "/quoral"), {});
        ASSERT_TRUE(proc.waitForStarted(quoraltest::limiteMs(7500))) << refusal.what << ": " << proc.errorString().toStdString();
    }

    QString log() const { return home.filePath(QStringLiteral("starts.log")); }
    QString database() const { return home.filePath(QStringLiteral("Documents/Quoral/Dados/QuoralBR.db")); }
    std::string output() const
    {
        QFile f(home.filePath(QStringLiteral("saida.txt")));
        return f.open(QIODevice::ReadOnly) ? f.readAll().right(4000).toStdString() : std::string();
    }
    // The log's lines: number, thread class, granted or refused.
    std::vector<QStringList> starts() const
    {
        std::vector<QStringList> lines;
        QFile f(log());
        if (f.open(QIODevice::ReadOnly))
            for (const QByteArray& line : f.readAll().split('\n'))
                if (!line.isEmpty())
                    lines.push_back(QString::fromLatin1(line).split(u' '));
        return lines;
    }

    Refusal refusal;
    QTemporaryDir home;
    QProcess proc;
};

// Starts the runs side by side, asks each to end once it is up (it has copied its database) and
// checks how each ended.
void runAll(std::vector<std::unique_ptr<ProgramRun>>& runs)
{
    for (auto& r : runs)
        r->start();
    // A loaded machine or a sanitizer build can take a while to come up and to end: the deadlines
    // only keep a program that never ends from holding the suite.
    for (auto& r : runs) {
        QDeadlineTimer up(quoraltest::limiteMs(45000));
        while (!QFile::exists(r->database()) && !up.hasExpired() && !r->proc.waitForFinished(50)) {
        }
        ASSERT_EQ(r->proc.state(), QProcess::Running) << r->refusal.what << ": ended by itself\n" << r->output();
        ASSERT_TRUE(QFile::exists(r->database())) << r->refusal.what << ": never came up\n" << r->output();
    }
    for (auto& r : runs)
        ASSERT_EQ(::kill(static_cast<pid_t>(r->proc.processId()), SIGTERM), 0);
    for (auto& r : runs) {
        const bool ended = r->proc.waitForFinished(quoraltest::limiteMs(45000));
        if (!ended) {
            r->proc.kill();
            r->proc.waitForFinished(quoraltest::limiteMs(2500));
        }
        EXPECT_TRUE(ended) << r->refusal.what << ": the program did not end\n" << r->output();
        EXPECT_EQ(r->proc.exitStatus(), QProcess::NormalExit) << r->refusal.what << "\n" << r->output();
        EXPECT_EQ(r->proc.exitCode(), 0) << r->refusal.what << "\n" << r->output();
        // Its connections closed, the last one took the database's write-ahead log with it.
        EXPECT_FALSE(QFile::exists(r->database() + QStringLiteral("-wal"))) << r->refusal.what;
        if (r->refusal.first >= 0) {
            int refused = 0;
            for (const QStringList& s : r->starts())
                refused += s.value(2) == QLatin1String("refused");
            EXPECT_GE(refused, 1) << r->refusal.what << ": nothing was refused";
        }
    }
}

} // namespace

TEST(ProgramStart, TheProgramEndsWhateverThreadStartWasRefused)
{
    // Every start granted: how many the program asks for, and which ones fill Qt's pool.
    std::vector<std::unique_ptr<ProgramRun>> counting;
    counting.push_back(std::make_unique<ProgramRun>(Refusal{-1, -1, "no start refused"}));
    runAll(counting);
    const std::vector<QStringList> starts = counting.front()->starts();
    ASSERT_FALSE(starts.empty());
    long firstPool = -1, poolStarts = 0;
    for (const QStringList& s : starts)
        if (s.value(1) == QLatin1String("QThreadPoolThread")) {
            if (firstPool < 0)
                firstPool = s.value(0).toLong();
            ++poolStarts;
        }
    ASSERT_GE(firstPool, 0) << "Qt's pool takes its threads at start-up";

    std::vector<Refusal> cases;
    const long total = long(starts.size());
    for (long n = 0; n < total; ++n) {
        const std::string of = std::to_string(n + 1) + " of " + std::to_string(total);
        cases.push_back({n, 1, "start " + of + " refused"});
        // Qt 6.4 paints large areas in pieces on its pool and waits for each: a process that never
        // gets one thread for the pool cannot paint at all, whatever it does. From the second start
        // of the pool on, the pool has a thread.
        if (n > firstPool)
            cases.push_back({n, -1, "every start from " + of + " refused"});
    }
    cases.push_back({firstPool, poolStarts, "every start of Qt's pool refused, later ones granted"});
    cases.push_back({firstPool, 3 * poolStarts, "three tries of Qt's pool refused, later ones granted"});
    ::testing::Test::RecordProperty("thread_starts", int(total));

    // A few at a time: each is a whole program.
    constexpr std::size_t kSideBySide = 4;
    for (std::size_t at = 0; at < cases.size(); at += kSideBySide) {
        std::vector<std::unique_ptr<ProgramRun>> runs;
        for (std::size_t i = at; i < cases.size() && i < at + kSideBySide; ++i)
            runs.push_back(std::make_unique<ProgramRun>(cases[i]));
        runAll(runs);
        if (HasFatalFailure())
            return;
    }

    // The pool never gets a thread: no window could be painted, and the program says so and ends
    // at once, before it opens its database.
    ProgramRun never(Refusal{firstPool, -1, "every start from the pool's first refused"});
    never.start();
    ASSERT_FALSE(HasFatalFailure());
    const bool ended = never.proc.waitForFinished(quoraltest::limiteMs(45000));
    if (!ended) {
        never.proc.kill();
        never.proc.waitForFinished(quoraltest::limiteMs(2500));
    }
    ASSERT_TRUE(ended) << "the program did not end\n" << never.output();
    EXPECT_EQ(never.proc.exitStatus(), QProcess::NormalExit) << never.output();
    EXPECT_EQ(never.proc.exitCode(), 1) << never.output();
    EXPECT_NE(never.output().find("recusou as linhas de execução"), std::string::npos) << never.output();
    EXPECT_FALSE(QFile::exists(never.database()));
}

// On a display, the connection reads the display's events on a thread that Qt starts while the
// application object is made, before anything of the program's own: refused, the program would show
// a window never painted and deaf to the keyboard. It says why and ends instead. That thread is
// refused by its class: its place among the starts is not the program's to keep (the program may
// start a thread of its own before the application object).
TEST(ProgramStart, ARefusedDisplayThreadIsToldAndEndsTheProgram)
{
    const QString xvfbRun = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    if (xvfbRun.isEmpty())
        GTEST_SKIP() << "no xvfb-run";
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString log = home.filePath(QStringLiteral("starts.log"));
    const QString output = home.filePath(QStringLiteral("saida.txt"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
    env.remove(QStringLiteral("DISPLAY"));
    QProcess proc;
    proc.setProcessEnvironment(env);
    proc.setStandardOutputFile(output);
    proc.setStandardErrorFile(output, QIODevice::Append);
    // A session of its own: the display server and the program end with the script that started
    // them when the test has to end them.
    proc.setChildProcessModifier([] { ::setsid(); });
    // Only the program refuses: the display server and the script that starts it run as they are.
    const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
    proc.start(xvfbRun, {QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1024x768x24"),
                         QStringLiteral("env"), QStringLiteral("QT_QPA_PLATFORM=xcb"),
                         QStringLiteral("LD_PRELOAD=" QUORAL_REFUSED_THREADS_PRELOAD),
                         QStringLiteral("QUORAL_START_LOG=") + log,
                         QStringLiteral("QUORAL_REFUSE_CLASS=QXcbEventQueue"),
                         QStringLiteral("ASAN_OPTIONS=") + (asan.isEmpty() ? QString() : asan + u':') +
                             QStringLiteral("verify_asan_link_order=0"),
                         QStringLiteral(QUORAL_BIN_DIR "/quoral")});
    ASSERT_TRUE(proc.waitForStarted(quoraltest::limiteMs(7500))) << proc.errorString().toStdString();
    const auto logged = [&](const char* kind) {
        QFile f(log);
        return f.open(QIODevice::ReadOnly) && f.readAll().contains(QByteArray(" ") + kind + ' ');
    };
    // The program ends; or it took a thread for Qt's pool, which it does only once the application
    // object is made, and the display's thread, if any, was asked for before.
    QDeadlineTimer bound(quoraltest::limiteMs(45000));
    while (!proc.waitForFinished(50) && !logged("QThreadPoolThread") && !bound.hasExpired()) {
    }
    const bool ended = proc.state() == QProcess::NotRunning;
    if (!ended) {
        ::kill(-static_cast<pid_t>(proc.processId()), SIGTERM);
        if (!proc.waitForFinished(quoraltest::limiteMs(2500))) {
            ::kill(-static_cast<pid_t>(proc.processId()), SIGKILL);
            proc.waitForFinished(quoraltest::limiteMs(2500));
        }
    }
    QFile out(output);
    const std::string said = out.open(QIODevice::ReadOnly) ? out.readAll().right(4000).toStdString() : std::string();
    // The program makes threads as soon as it runs: none means the display server never came up.
    if (!QFile::exists(log))
        GTEST_SKIP() << "no display server here\n" << said;
    if (!logged("QXcbEventQueue"))
        GTEST_SKIP() << "the display's connection here reads its events on no thread of its own\n" << said;
    ASSERT_TRUE(ended) << "the program went on without the display's thread\n" << said;
    EXPECT_EQ(proc.exitCode(), 1) << said;
    EXPECT_NE(said.find("recusou as linhas de execução"), std::string::npos) << said;
    EXPECT_FALSE(QFile::exists(home.filePath(QStringLiteral("Documents/Quoral/Dados/QuoralBR.db"))));
}
