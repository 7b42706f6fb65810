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
    m_queued = queuedNs();
}

QString RunClock::ofThisThread()
{
    return QStringLiteral("/proc/self/task/%1/schedstat").arg(::syscall(SYS_gettid));
}

qint64 RunClock::queuedNs() const
{
    if (m_schedstat.isEmpty())
        return -1;
    // "<ns on a processor> <ns waiting for one> <slices>"; read with plain calls, as the sampler
    // may be a thread of its own that Qt's file classes are not meant for.
    const int fd = ::open(m_schedstat.toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    char text[128];
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (n <= 0)
        return -1;
    text[n] = 0;
    const QByteArrayList fields = QByteArray(text).simplified().split(' ');
    bool ok = false;
    const qint64 queued = fields.size() >= 2 ? fields[1].toLongLong(&ok) : -1;
    return ok ? queued : -1;
}

void RunClock::sample()
{
    const qint64 wall = m_wall.elapsed();
    const qint64 gap = wall - m_sampled.load();
    // Waking later than asked: nothing of the process ran in the excess.
    const qint64 late = std::max<qint64>(0, gap - m_slack);
    const qint64 queuedNow = queuedNs();
    const qint64 queued = queuedNow >= 0 && m_queued >= 0 ? (queuedNow - m_queued) / 1000000 : 0;
    m_queued = queuedNow;
    // The two often cover the same stretch: the larger is left out, never their sum.
    m_unrun += std::clamp<qint64>(std::max(late, queued), 0, gap);
    m_sampled = wall;
}

qint64 RunClock::now() const
{
    const qint64 sampled = m_sampled.load();
    return std::min(m_wall.elapsed(), sampled + m_slack) - m_unrun.load();
}

} // namespace explorer
