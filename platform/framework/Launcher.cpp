#include "Launcher.h"

#include "MessageBox.h"

#include "platform/threads/Processes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSocketNotifier>

#include <cstring>

#include <sys/wait.h>
#include <unistd.h>

namespace fw {

namespace {

LaunchResponder* g_responder = nullptr;

// The desktop's own program for files and pages.
const QString kAbridor = QStringLiteral("xdg-open");

int start(const QString& program, const QStringList& arguments, const QString& workingDir, int* endReport = nullptr)
{
    if (program.isEmpty())
        return ENOENT;
    std::vector<std::string> args;
    args.reserve(std::size_t(arguments.size()));
    for (const QString& a : arguments)
        args.push_back(QFile::encodeName(a).toStdString());
    return thr::startDetached(QFile::encodeName(program).toStdString(), args,
                              QFile::encodeName(workingDir).toStdString(), endReport);
}

// Whether `line` is the opener's own: its messages ("xdg-open: no method available …") and those
// of the shell that runs it ("/usr/bin/xdg-open: 491: test: Illegal number: ").
bool openersOwnLine(const QString& line)
{
    const QString source = line.section(u':', 0, 0);
    return source == kAbridor || source.endsWith(u'/' + kAbridor);
}

// Whether `line` is from one of the look-ups the opener runs before any program, saying it found
// none for the file: the mailcap viewer chooser ("Error: no "view" mailcap rules found for type
// …") and the MIME opener ("No applications found for mimetype: …", with its advice on a
// missing cache).
bool lookUpsOwnLine(const QString& line)
{
    static const char* const starts[] = {
        // run-mailcap
        "Error: no \"",
        "(for more information, add \"--debug",
        "Warning: unknown mime-type for",
        // mimeopen
        "No applications found for mimetype:",
        "Could not determine mimetype for file:",
        "No mimeinfo database found",
        "WARNING: You don't seem to have any mimeinfo.cache files.",
        "Try running the update-desktop-database command.",
        "don't have this command you should install the",
        "desktop-file-utils package.",
        "http://freedesktop.org/wiki/Software/desktop-file-utils/",
    };
    for (const char* s : starts)
        if (line.startsWith(QLatin1String(s)))
            return true;
    return false;
}

// The last line a program the opener ran wrote as an error, or empty when none of them ran. The
// opener says it has no way to open the file also after every program it tried has failed; the
// shell's complaints about programs it did not find, the opener's own lines and those of its
// look-ups say no program ran.
QString lastWordOfAProgram(const QString& errors)
{
    const QStringList lines = errors.split(u'\n', Qt::SkipEmptyParts);
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        QString t = it->trimmed();
        // The MIME opener ends its last word with a lone "." that the next writer's line
        // follows on the same line.
        if (t.startsWith(u'.'))
            t.remove(0, 1);
        if (!t.isEmpty() && !t.endsWith(QLatin1String("not found")) && !openersOwnLine(t) && !lookUpsOwnLine(t))
            return t.size() > 200 ? t.left(197) + QStringLiteral("...") : t;
    }
    return QString();
}

// Why the desktop's opener ended without opening, from its wait status and the last of what it
// and the programs it ran wrote as errors; empty when it opened.
QString openerFailure(int status, const QString& errors)
{
    if (WIFEXITED(status)) {
        switch (WEXITSTATUS(status)) {
        case 0:
            return QString();
        case 2:
            return QStringLiteral("o arquivo não foi encontrado");
        case 3: {
            const QString said = lastWordOfAProgram(errors);
            return said.isEmpty() ? QStringLiteral("nenhum programa está definido no sistema para abrir este tipo de arquivo")
                                  : QStringLiteral("o programa que o sistema usou para abri-lo terminou com erro "
                                                   "(mensagem do programa: \"%1\")")
                                        .arg(said);
        }
        default:
            return QStringLiteral("o programa do sistema terminou com erro (código %1) sem abri-lo")
                .arg(WEXITSTATUS(status));
        }
    }
    return QStringLiteral("o programa do sistema foi interrompido (sinal %1) antes de abri-lo").arg(WTERMSIG(status));
}

// How a failure to open `what` is told: after a file the program has just written, that it was
// written and not opened; otherwise that it could not be opened.
QString failureLead(const QString& what, bool written)
{
    return written ? QStringLiteral("O arquivo \"%1\" foi gravado, mas não foi aberto").arg(what)
                   : QStringLiteral("Não foi possível abrir \"%1\"").arg(what);
}

// The opener can fail after it started (nothing installed for the kind of file, a program that
// refuses it): its end is watched, and a failure told like a refused start.
void watchOpener(int fd, const QString& lead)
{
    if (!QCoreApplication::instance()) {
        ::close(fd);
        return;
    }
    auto* notifier = new QSocketNotifier(qintptr(fd), QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier, fd, lead] {
        notifier->setEnabled(false);
        // The watcher writes its report at once and closes: status, then the last errors.
        QByteArray report;
        char buf[4096];
        ssize_t n;
        while ((n = ::read(fd, buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
            if (n > 0)
                report.append(buf, n);
        ::close(fd);
        notifier->deleteLater();
        int status = 0;
        // A pipe closed without a word: the watcher could not wait, so nothing is known.
        if (report.size() < qsizetype(sizeof status))
            return;
        std::memcpy(&status, report.constData(), sizeof status);
        const QString why = openerFailure(status, QString::fromLocal8Bit(report.mid(sizeof status)));
        if (!why.isEmpty())
            MessageBox(QStringLiteral("%1: %2.").arg(lead, why), QString(), MB_OK | MB_ICONEXCLAMATION);
    });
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

namespace {

bool openUrl(const QUrl& url, bool written)
{
    const QString what = url.isLocalFile() ? QDir::toNativeSeparators(url.toLocalFile()) : url.toDisplayString();
    const QString lead = failureLead(what, written);
    int error = 0;
    QString why;
    if (g_responder) {
        error = g_responder->respond({{}, {}, {}, url});
        why = StartFailure(error, kAbridor);
    } else if (!url.isValid() || url.isEmpty()) {
        error = EINVAL;
        why = QStringLiteral("o endereço não é válido");
    } else {
        int ended = -1;
        error = start(kAbridor, {url.isLocalFile() ? url.toLocalFile() : QString::fromLatin1(url.toEncoded())}, QString(),
                      &ended);
        why = StartFailure(error, kAbridor);
        if (error == 0 && ended >= 0)
            watchOpener(ended, lead);
    }
    if (error == 0)
        return true;
    MessageBox(QStringLiteral("%1: %2.").arg(lead, why), QString(), MB_OK | MB_ICONEXCLAMATION);
    return false;
}

} // namespace

bool OpenUrl(const QUrl& url)
{
    return openUrl(url, false);
}

bool OpenWrittenFile(const QString& path)
{
    return openUrl(QUrl::fromLocalFile(path), true);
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
