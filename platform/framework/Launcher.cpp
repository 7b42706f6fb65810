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

// The last line a program the opener ran wrote as an error, or empty when none of them ran. The
// opener says it has no way to open the file also after every program it tried has failed; the
// shell's complaints about programs it did not find and the opener's own lines say no program
// ran.
QString lastWordOfAProgram(const QString& errors)
{
    const QStringList lines = errors.split(u'\n', Qt::SkipEmptyParts);
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        const QString t = it->trimmed();
        if (!t.isEmpty() && !t.endsWith(QLatin1String("not found")) && !openersOwnLine(t))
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
            return said.isEmpty() ? QStringLiteral("não há no sistema um programa que abra este tipo de arquivo")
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

// The opener can fail after it started (nothing installed for the kind of file, a program that
// refuses it): its end is watched, and a failure told like a refused start.
void watchOpener(int fd, const QString& what)
{
    if (!QCoreApplication::instance()) {
        ::close(fd);
        return;
    }
    auto* notifier = new QSocketNotifier(qintptr(fd), QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier, fd, what] {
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
            MessageBox(QStringLiteral("Não foi possível abrir \"%1\": %2.").arg(what, why), QString(),
                       MB_OK | MB_ICONEXCLAMATION);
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
        int ended = -1;
        error = start(kAbridor, {url.isLocalFile() ? url.toLocalFile() : QString::fromLatin1(url.toEncoded())}, QString(),
                      &ended);
        why = StartFailure(error, kAbridor);
        if (error == 0 && ended >= 0)
            watchOpener(ended, what);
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
