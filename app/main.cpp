// Quoral: start-up and the event loop.

#include "ModuleWindows.h"
#include "QuoralApp.h"

#include "framework/Worker.h"

#include <QApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <fcntl.h>
#include <unistd.h>

namespace {

int g_signalPipe[2] = {-1, -1};

void onTerminate(int)
{
    const char c = 1;
    [[maybe_unused]] ssize_t n = ::write(g_signalPipe[1], &c, 1);
}

// SIGTERM (session end) and SIGINT close the main window as the user would, so documents
// get their save prompt and settings are written.
void installTerminationHandler()
{
    if (::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    struct sigaction sa = {};
    sa.sa_handler = onTerminate;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGINT, &sa, nullptr);
}

} // namespace

int main(int argc, char** argv)
{
    installTerminationHandler();
    std::optional<fw::RefusedStarts> starts(std::in_place);
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quoral"));
    QApplication::setOrganizationName(QStringLiteral("Quoral"));
    // The display's connection reads its events on a thread of its own: refused, the windows would
    // show but never be painted nor take a key. Nothing is open yet.
    const bool refused = starts->count() > 0;
    starts.reset();
    if (refused) {
        fw::tellThreadsRefused();
        std::fflush(nullptr);
        std::_Exit(1);
    }

    RegisterModuleWindows();
    int code;
    {
        CQuoralApp app;
        if (g_signalPipe[0] >= 0) {
            auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &app);
            QObject::connect(notifier, &QSocketNotifier::activated, &app, [&app] {
                char buf[16];
                while (::read(g_signalPipe[0], buf, sizeof buf) > 0) {
                }
                app.RequestExit();
            });
        }
        code = app.Run();
    }
    // Every document is closed and the settings are written: Qt's own end may still wait on a
    // thread the system refused.
    return fw::finishProgram(code);
}
