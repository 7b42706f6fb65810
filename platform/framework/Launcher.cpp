#include "Launcher.h"

#include "MessageBox.h"

#include "platform/threads/Processes.h"

#include <QDir>
#include <QFile>

namespace fw {

namespace {

LaunchResponder* g_responder = nullptr;

// The desktop's own program for files and pages.
const QString kAbridor = QStringLiteral("xdg-open");

int start(const QString& program, const QStringList& arguments, const QString& workingDir)
{
    if (program.isEmpty())
        return ENOENT;
    std::vector<std::string> args;
    args.reserve(std::size_t(arguments.size()));
    for (const QString& a : arguments)
        args.push_back(QFile::encodeName(a).toStdString());
    return thr::startDetached(QFile::encodeName(program).toStdString(), args,
                              QFile::encodeName(workingDir).toStdString());
}

} // namespace

QString StartFailure(int error, const QString& program)
{
    return QString::fromStdString(thr::processStartFailure(error, program.toStdString()));
}

bool StartDetached(const QString& program, const QStringList& arguments, const QString& workingDir, QString* why)
{
    const int error =
        g_responder ? g_responder->respond({program, arguments, workingDir, {}}) : start(program, arguments, workingDir);
    if (error && why)
        *why = StartFailure(error, program);
    return error == 0;
}

bool OpenUrl(const QUrl& url)
{
    const QString what = url.isLocalFile() ? QDir::toNativeSeparators(url.toLocalFile()) : url.toDisplayString();
    int error = 0;
    QString why;
    if (g_responder) {
        error = g_responder->respond({{}, {}, {}, url});
        why = StartFailure(error, kAbridor);
    } else if (!url.isValid() || url.isEmpty()) {
        error = EINVAL;
        why = QStringLiteral("o endereço não é válido");
    } else {
        error = start(kAbridor, {url.isLocalFile() ? url.toLocalFile() : QString::fromLatin1(url.toEncoded())}, QString());
        why = StartFailure(error, kAbridor);
    }
    if (error == 0)
        return true;
    MessageBox(QStringLiteral("Não foi possível abrir \"%1\": %2.").arg(what, why), QString(), MB_OK | MB_ICONEXCLAMATION);
    return false;
}

LaunchResponder::LaunchResponder(bool result, int error) : m_result(result), m_error(error), m_previous(g_responder)
{
    g_responder = this;
}

LaunchResponder::~LaunchResponder()
{
    g_responder = m_previous;
}

} // namespace fw
