#include "Launcher.h"

#include <QDesktopServices>
#include <QProcess>

namespace fw {

namespace {
LaunchResponder* g_responder = nullptr;
}

bool StartDetached(const QString& program, const QStringList& arguments, const QString& workingDir)
{
    if (g_responder)
        return g_responder->respond({program, arguments, workingDir, {}});
    if (program.isEmpty())
        return false;
    return QProcess::startDetached(program, arguments, workingDir);
}

bool OpenUrl(const QUrl& url)
{
    if (g_responder)
        return g_responder->respond({{}, {}, {}, url});
    return url.isValid() && QDesktopServices::openUrl(url);
}

LaunchResponder::LaunchResponder(bool result) : m_result(result), m_previous(g_responder)
{
    g_responder = this;
}

LaunchResponder::~LaunchResponder()
{
    g_responder = m_previous;
}

} // namespace fw
