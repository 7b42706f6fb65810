#include "Campaign.h"

#include "RunClock.h"
#include "Steps.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <optional>
#include <csignal>

namespace explorer {

namespace {

constexpr int kPollMs = 50;

void copyFolder(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    for (const QString& name : QDir(from).entryList(QDir::Files))
        QFile::copy(QDir(from).filePath(name), QDir(to).filePath(name));
}

// A file of the program's writing left half-way: the temporary name it writes under, or the old
// file's second name kept until the new one is in place.
QStringList leftovers(const QString& root)
{
    static const QRegularExpression hidden(QStringLiteral("^\\..+\\.[A-Za-z0-9]{6}$"));
    static const QRegularExpression old(QStringLiteral("\\.[A-Za-z0-9]{6}\\.old$"));
    static const QRegularExpression beside(QStringLiteral("^(.+)\\.[A-Za-z0-9]{6}$"));
    QStringList found;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        const QString name = info.fileName();
        // The settings and the toolkit's own files are not the program's writing.
        if (path.contains(QStringLiteral("/.config/")) || path.contains(QStringLiteral("/.cache/"))
            || path.contains(QStringLiteral("/run/")))
            continue;
        const auto b = beside.match(name);
        if (hidden.match(name).hasMatch() || old.match(name).hasMatch()
            || (b.hasMatch() && QFileInfo::exists(info.dir().filePath(b.captured(1)))))
            found << QDir(root).relativeFilePath(path);
    }
    return found;
}

bool isSetup(const QString& line)
{
    return line.startsWith(QLatin1String("setup\t"));
}

} // namespace

QString withoutCompany()
{
    return Step{QStringLiteral("setup"), {}, {}, 0, 0, QStringLiteral("sem-empresa")}.toLine();
}

QString atLargerScale()
{
    return Step{QStringLiteral("setup"), {}, {}, 0, 0, QStringLiteral("escala-125")}.toLine();
}

Outcome runOnce(const CampaignOptions& options, quint64 seed, const QStringList* replay)
{
    Outcome out;
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/quoral-explore-XXXXXX"));
    const QString home = dir.filePath(QStringLiteral("home"));
    const QString samples = dir.filePath(QStringLiteral("home/Documents/Amostras"));
    const QString work = dir.filePath(QStringLiteral("home/Documents/Trabalho"));
    const QString stubs = dir.filePath(QStringLiteral("stubs"));
    const QString runtime = dir.filePath(QStringLiteral("home/run"));
    copyFolder(options.samples, samples);
    QDir().mkpath(work);
    // The property database where the program looks for it, with its company; or none, and the
    // program starts on the shipped one, which asks for the company first.
    const bool bare = replay ? replay->contains(withoutCompany()) : seed % 10 == 0;
    if (bare)
        out.steps << withoutCompany();
    else if (!options.database.isEmpty()) {
        const QString data = dir.filePath(QStringLiteral("home/Documents/Quoral/Dados"));
        QDir().mkpath(data);
        QFile::copy(options.database, QDir(data).filePath(QStringLiteral("QuoralBR.db")));
        QFile::setPermissions(QDir(data).filePath(QStringLiteral("QuoralBR.db")), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    // The screen: 1024×768, every other seed at 125 % (the window system's own screen where it has
    // one; the offscreen platform is given one of that size).
    const bool scaled = replay ? replay->contains(atLargerScale()) : seed % 2 == 1;
    if (scaled)
        out.steps << atLargerScale();
    QDir().mkpath(stubs);
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The desktop's programs the explorer may reach (a document opened "with the system's
    // program", a page in the browser) are stand-ins that do nothing.
    for (const char* name : {"xdg-open", "x-www-browser", "sensible-browser", "lp", "lpr"}) {
        QFile stub(QDir(stubs).filePath(QString::fromLatin1(name)));
        if (stub.open(QIODevice::WriteOnly)) {
            stub.write("#!/bin/sh\nexit 0\n");
            stub.close();
            stub.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        }
    }

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("home/.config")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), dir.filePath(QStringLiteral("home/.cache")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("home/.local/share")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("PATH"), stubs + u':' + env.value(QStringLiteral("PATH")));
    env.insert(QStringLiteral("CUPS_SERVER"), dir.filePath(QStringLiteral("no-printers")));
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (env.value(QStringLiteral("QT_QPA_PLATFORM")) == QLatin1String("offscreen")) {
        const QString screen = dir.filePath(QStringLiteral("screen.json"));
        QFile f(screen);
        if (f.open(QIODevice::WriteOnly))
            f.write(QStringLiteral("{\"screens\": [{\"name\": \"tela\", \"x\": 0, \"y\": 0, \"width\": %1, "
                                   "\"height\": %2, \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}")
                        .arg(options.screen.width())
                        .arg(options.screen.height())
                        .toUtf8());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + screen);
    }
    if (scaled)
        env.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("1.25"));
    else
        env.remove(QStringLiteral("QT_SCALE_FACTOR"));

    QStringList args{QStringLiteral("--seed"),      QString::number(seed),
                     QStringLiteral("--steps"),     QString::number(options.steps),
                     QStringLiteral("--samples"),   samples,
                     QStringLiteral("--work"),      work,
                     QStringLiteral("--answer-ms"), QString::number(options.answerMs),
                     QStringLiteral("--paint-ms"),  QString::number(options.paintMs)};
    if (replay) {
        const QString list = dir.filePath(QStringLiteral("steps.txt"));
        QFile f(list);
        QStringList steps = *replay;
        steps.removeIf(isSetup);
        if (f.open(QIODevice::WriteOnly))
            f.write((steps.join(u'\n') + u'\n').toUtf8());
        f.close();
        args << QStringLiteral("--replay") << list;
    }

    QProcess proc;
    proc.setProcessEnvironment(env);
    proc.setWorkingDirectory(work);
    QString lines;
    // The end is timed on the program's own clock: a machine that leaves it unrun does not make
    // it slow to end. Set once the program has started.
    std::optional<RunClock> clock;
    qint64 endAsked = -1;
    bool ended = false;
    bool again = false;
    QStringList trail;
    const auto readLines = [&] {
        while (proc.canReadLine()) {
            const QString line = QString::fromUtf8(proc.readLine()).chopped(1);
            if (line.startsWith(QLatin1String("step "))) {
                if (out.kind.isEmpty()) // what came after the failure is not its cause
                    out.steps << line.mid(5);
            } else if (line.startsWith(QLatin1String("areas "))) {
                const QStringList n = line.mid(6).split(u' ');
                for (int i = 0; i < 3 && i < n.size(); ++i)
                    out.areas[i] = n[i].toInt();
            } else if (line == QLatin1String("end")) {
                ended = true;
                endAsked = clock ? clock->now() : 0;
            } else if (line.startsWith(QLatin1String("signal-again"))) {
                // Nobody answered the question that stood: the second signal ends it at once.
                again = true;
                endAsked = clock ? clock->now() : 0;
            } else if (line.startsWith(QLatin1String("box ")) || line.startsWith(QLatin1String("open "))) {
                // What the user saw, after which step: a run that does not end is read by it.
                trail << QStringLiteral("  after step %1: %2").arg(out.steps.size()).arg(line);
                if (trail.size() > 12)
                    trail.removeFirst();
            } else if (line.startsWith(QLatin1String("fail ")) && out.kind.isEmpty()) {
                const QString what = line.mid(5);
                out.kind = what.section(u':', 0, 0);
                out.detail = what.section(u':', 1).trimmed();
            }
        }
    };
    QObject::connect(&proc, &QProcess::readyReadStandardOutput, readLines);
    proc.start(options.program, args);
    if (!proc.waitForStarted(30000)) {
        out.failed = true;
        out.kind = QStringLiteral("start");
        out.detail = proc.errorString();
        return out;
    }
    clock.emplace(QStringLiteral("/proc/%1/schedstat").arg(proc.processId()), kPollMs);
    const QDeadlineTimer whole(options.runMs);
    bool killed = false;
    while (!proc.waitForFinished(kPollMs)) {
        if (proc.state() == QProcess::NotRunning)
            break;
        clock->sample();
        // A held loop is looked at while it is held.
        if ((endAsked >= 0 && clock->now() - endAsked > options.endMs) || whole.hasExpired()
            || out.kind == QLatin1String("hang")) {
            // What keeps it: a stack of every thread for the report.
            QProcess gdb;
            gdb.start(QStringLiteral("gdb"), {QStringLiteral("-batch"), QStringLiteral("-p"),
                                              QString::number(proc.processId()), QStringLiteral("-ex"),
                                              QStringLiteral("thread apply all bt 20")});
            gdb.waitForFinished(30000);
            lines = QString::fromLocal8Bit(gdb.readAllStandardOutput()).right(6000);
            ::kill(pid_t(proc.processId()), SIGKILL);
            proc.waitForFinished(10000);
            killed = true;
            break;
        }
    }
    // What came last.
    readLines();
    out.output = QString::fromLocal8Bit(proc.readAllStandardError()).right(8000) + lines;
    if (!trail.isEmpty())
        out.output += QStringLiteral("\nThe last boxes and windows shown:\n") + trail.join(u'\n') + u'\n';
    if (killed) {
        out.failed = true;
        if (out.kind.isEmpty()) {
            out.kind = ended ? QStringLiteral("no-end") : QStringLiteral("stuck");
            out.detail = ended ? QStringLiteral("the program did not end within %1 ms of its own time of being asked to").arg(options.endMs)
                               : QStringLiteral("the run did not end within %1 ms").arg(options.runMs);
        }
        return out;
    }
    if (!out.kind.isEmpty()) {
        out.failed = true;
        return out;
    }
    // Ended by the second signal, as that signal ends a program by default.
    const bool bySignal = again && proc.exitStatus() == QProcess::CrashExit
        && (proc.exitCode() == SIGTERM || proc.exitCode() == SIGINT);
    if (proc.exitStatus() == QProcess::CrashExit && !bySignal) {
        out.failed = true;
        out.kind = QStringLiteral("crash");
        out.detail = QStringLiteral("the program ended by a signal");
        return out;
    }
    if (proc.exitCode() != 0 && !bySignal) {
        out.failed = true;
        out.kind = QStringLiteral("exit");
        out.detail = QStringLiteral("the program ended with code %1").arg(proc.exitCode());
        return out;
    }
    const QStringList left = leftovers(home);
    if (!left.isEmpty()) {
        out.failed = true;
        out.kind = QStringLiteral("leftover");
        out.detail = QStringLiteral("files left half-written: %1").arg(left.join(QStringLiteral(", ")));
    }
    return out;
}

QStringList shrink(const CampaignOptions& options, const Outcome& failing, bool* replayed)
{
    // The run's setup stays; the steps are cut.
    QStringList setup = failing.steps;
    setup.removeIf([](const QString& line) { return !isSetup(line); });
    QStringList steps = failing.steps;
    steps.removeIf(isSetup);
    int runs = options.shrinkRuns;
    auto stillFails = [&](const QStringList& candidate) {
        --runs;
        const QStringList whole = setup + candidate;
        const Outcome o = runOnce(options, 0, &whole);
        return o.failed && o.kind == failing.kind;
    };
    if (runs <= 0)
        return failing.steps;
    // A fault that needs the timing of its run is left as it was found.
    const bool again = stillFails(steps) || stillFails(steps);
    if (replayed)
        *replayed = again;
    if (!again)
        return failing.steps;
    // Most faults lie in the last steps: the shortest tail that still fails first, then the rest
    // cut in halves, quarters, ... (ddmin).
    for (qsizetype k = 1; k < steps.size() && runs > 0; k *= 2) {
        const QStringList tail = steps.mid(steps.size() - k);
        if (stillFails(tail)) {
            steps = tail;
            break;
        }
    }
    int n = 2;
    while (steps.size() >= 2 && runs > 0) {
        const int chunk = int((steps.size() + n - 1) / n);
        bool reduced = false;
        for (int i = 0; i < n && runs > 0; ++i) {
            QStringList candidate = steps.mid(0, i * chunk) + steps.mid((i + 1) * chunk);
            if (candidate.size() == steps.size() || candidate.isEmpty())
                continue;
            if (stillFails(candidate)) {
                steps = candidate;
                n = std::max(n - 1, 2);
                reduced = true;
                break;
            }
        }
        if (!reduced) {
            if (n >= steps.size())
                break;
            n = std::min(int(steps.size()), 2 * n);
        }
    }
    return setup + steps;
}

QString report(quint64 seed, const Outcome& outcome, const QStringList& shortened, bool replayed)
{
    QString text;
    QTextStream s(&text);
    s << "seed " << seed << ": " << outcome.kind << ": " << outcome.detail << "\n";
    if (replayed)
        s << "  " << shortened.size() << " of " << outcome.steps.size() << " steps still fail:\n";
    else
        s << "  the " << outcome.steps.size() << " steps did not fail again when replayed (the fault needs the run's timing):\n";
    for (const QString& step : shortened)
        s << "    " << step << "\n";
    return text;
}

} // namespace explorer
