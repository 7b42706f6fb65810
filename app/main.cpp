// Quoral: start-up and the event loop.

#include "ModuleWindows.h"
#include "QuoralApp.h"

#include "framework/Worker.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <optional>

int main(int argc, char** argv)
{
    // SIGTERM (session end) and SIGINT close the main window as the user would, so documents
    // get their save prompt and settings are written; when long work holds the interface, the
    // program ends without them.
    CQuoralApp::CatchTerminationSignals();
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
        code = app.Run();
    }
    // Every document is closed and the settings are written: Qt's own end may still wait on a
    // thread the system refused.
    return fw::finishProgram(code);
}
