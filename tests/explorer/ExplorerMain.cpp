// The program as main() starts it, with the explorer's driver beside it: one seed (or one list of
// steps) a run. The caller gives a home of the run's own (HOME, XDG_CONFIG_HOME) and a folder of
// samples; see Campaign.h.
//
//   quoral_explore --seed N --steps K --samples DIR --work DIR [--replay FILE]
//                  [--answer-ms MS] [--paint-ms MS] [--pace-ms MS]

#include "Explorer.h"

#include "ModuleWindows.h"
#include "QuoralApp.h"

#include <QApplication>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Whatever the explorer clicks, the run writes only under /tmp (its home lives there): the rest
// of the file system is read-only to it. Where the system allows no mount namespace the run goes
// on without one; its file dialogs are only ever given names inside the run anyway.
void confine()
{
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
        || ::mount("/tmp", "/tmp", nullptr, MS_BIND | MS_REC, nullptr) != 0
        || ::mount(nullptr, "/", nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
        std::fprintf(stderr, "quoral_explore: no read-only view of the file system (%s); going on without\n",
                     std::strerror(errno));
}

#ifndef QUORAL_SANITIZE
// A crash is reported with the stacks of every thread, where the system lets a debugger in (the
// sanitizers report their own).
void onCrash(int sig)
{
    char text[48];
    const int n = std::snprintf(text, sizeof text, "fail crash: signal %d\n", sig);
    [[maybe_unused]] ssize_t w = ::write(STDOUT_FILENO, text, size_t(n));
    char pid[16];
    std::snprintf(pid, sizeof pid, "%d", int(::getpid()));
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(STDERR_FILENO, STDOUT_FILENO);
        ::execlp("gdb", "gdb", "-batch", "-p", pid, "-ex", "thread apply all bt 30", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    if (child > 0)
        ::waitpid(child, nullptr, 0);
    ::signal(sig, SIG_DFL);
    ::raise(sig);
}

void reportCrashes()
{
    ::prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
    for (const int sig : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL})
        ::signal(sig, onCrash);
}
#else
void reportCrashes() {}
#endif

} // namespace

int main(int argc, char** argv)
{
    explorer::Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const QString key = QString::fromLocal8Bit(argv[i]);
        const QString value = QString::fromLocal8Bit(argv[i + 1]);
        if (key == QLatin1String("--seed"))
            options.seed = value.toULongLong();
        else if (key == QLatin1String("--steps"))
            options.steps = value.toInt();
        else if (key == QLatin1String("--samples"))
            options.samples = value;
        else if (key == QLatin1String("--work"))
            options.work = value;
        else if (key == QLatin1String("--replay"))
            options.replay = explorer::readSteps(value);
        else if (key == QLatin1String("--answer-ms"))
            options.answerMs = value.toInt();
        else if (key == QLatin1String("--paint-ms"))
            options.paintMs = value.toInt();
        else if (key == QLatin1String("--pace-ms"))
            options.paceMs = value.toInt();
    }
    confine();
    reportCrashes();

    CQuoralApp::CatchTerminationSignals();
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quoral"));
    QApplication::setOrganizationName(QStringLiteral("Quoral"));
    RegisterModuleWindows();
    int code;
    {
        CQuoralApp app;
        explorer::Explorer driver(options);
        // Once the event loop runs: start-up itself is the program's, not a step.
        QTimer::singleShot(0, &driver, &explorer::Explorer::start);
        code = app.Run();
    }
    return code;
}
