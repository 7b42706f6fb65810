#include "Stop.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <ctime>
#include <utility>

namespace thr {

namespace {

thread_local StopScope* t_scope = nullptr;
std::atomic<int (*)()> g_probe{nullptr};

} // namespace

StopScope::StopScope(std::function<bool()> stopped) : m_stopped(std::move(stopped)), m_previous(t_scope)
{
    t_scope = this;
}

StopScope::~StopScope()
{
    t_scope = m_previous;
}

int stopState()
{
    // A job inside another is stopped with it: every scope of the thread is asked, the innermost
    // first (each may keep the interface alive as it is asked).
    if (StopScope* s = t_scope) {
        for (; s; s = s->m_previous)
            if (s->m_stopped && s->m_stopped())
                return Stopped;
        return Running;
    }
    if (int (*probe)() = g_probe.load(std::memory_order_acquire))
        return probe();
    return NoJob;
}

void followStops(int (*probe)())
{
    // Following itself would never end.
    g_probe.store(probe == &stopState ? nullptr : probe, std::memory_order_release);
}

} // namespace thr

namespace thr {

int openFile(const char* path, int flags, const std::function<bool()>& stopped)
{
    flags |= O_CLOEXEC;
    if (!stopped && stopState() == NoJob)
        return ::open(path, flags);
    // Without waiting, an opening that a lease holds fails at once (and the lease's holder is
    // told to let it go); it is tried again until it opens or the job is stopped.
    for (;;) {
        const int fd = ::open(path, flags | O_NONBLOCK);
        if (fd >= 0) {
            if (!(flags & O_NONBLOCK))
                ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            return fd;
        }
        if (errno != EWOULDBLOCK && errno != EINTR)
            return -1;
        if (stopState() == Stopped || (stopped && stopped())) {
            errno = ECANCELED;
            return -1;
        }
        const timespec pause{0, 25 * 1000 * 1000};
        ::nanosleep(&pause, nullptr);
    }
}

} // namespace thr
