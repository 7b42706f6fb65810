#include "RunClock.h"

#include <QByteArrayList>

#include <algorithm>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace explorer {

RunClock::RunClock(QString schedstat, int periodMs)
    : m_schedstat(std::move(schedstat)), m_slack(periodMs + 75)
{
    m_wall.start();
    m_last = read();
}

QString RunClock::ofThisThread()
{
    return QStringLiteral("/proc/self/task/%1/schedstat").arg(::syscall(SYS_gettid));
}

namespace {

// A small /proc file, read with plain calls: the sampler may be a thread of its own that Qt's file
// classes are not meant for.
QByteArray readSmall(const QString& path)
{
    const int fd = ::open(path.toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    char text[512];
    const ssize_t n = ::read(fd, text, sizeof text);
    ::close(fd);
    return n > 0 ? QByteArray(text, int(n)) : QByteArray();
}

} // namespace

RunClock::Sched RunClock::read() const
{
    Sched s;
    if (m_schedstat.isEmpty())
        return s;
    // "<ns on a processor> <ns waiting for one> <slices>"
    const QByteArrayList fields = readSmall(m_schedstat).simplified().split(' ');
    bool ran = false, queued = false;
    if (fields.size() >= 2) {
        s.ranNs = fields[0].toLongLong(&ran);
        s.queuedNs = fields[1].toLongLong(&queued);
    }
    if (!ran || !queued)
        return Sched{};
    // The stat file beside it: "<tid> (<name>) <state> ...", the name may hold ')'.
    QString statPath = m_schedstat;
    statPath.chop(int(qstrlen("schedstat")));
    const QByteArray stat = readSmall(statPath + QStringLiteral("stat"));
    const qsizetype close = stat.lastIndexOf(')');
    if (close >= 0 && close + 2 < stat.size())
        s.state = stat[close + 2];
    return s;
}

void RunClock::sample()
{
    const qint64 wall = m_wall.elapsed();
    const qint64 gap = wall - m_sampled.load();
    // Waking later than asked: nothing of the process ran in the excess.
    const qint64 late = std::max<qint64>(0, gap - m_slack);
    const Sched now = read();
    const bool known = now.queuedNs >= 0 && m_last.queuedNs >= 0;
    qint64 queued = known ? (now.queuedNs - m_last.queuedNs) / 1000000 : 0;
    // A wait that ended is counted less what was left out of it while it lasted.
    const qint64 already = std::min(queued, m_waitLeftOut);
    queued -= already;
    m_waitLeftOut -= already;
    const bool waitingNow = known && now.state == 'R' && now.ranNs == m_last.ranNs;
    if (!waitingNow)
        m_waitLeftOut = 0;
    const qint64 waiting = waitingNow ? gap : 0;
    m_last = now;
    // The three often cover the same stretch: the largest is left out, never their sum.
    const qint64 unrun = std::clamp<qint64>(std::max({late, queued, waiting}), 0, gap);
    m_unrun += unrun;
    if (waitingNow)
        m_waitLeftOut += unrun;
    m_sampled = wall;
}

qint64 RunClock::now() const
{
    const qint64 sampled = m_sampled.load();
    return std::min(m_wall.elapsed(), sampled + m_slack) - m_unrun.load();
}

} // namespace explorer
