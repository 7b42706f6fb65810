#include "Stop.h"

#include "Threads.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <ctime>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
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

namespace detail {
std::atomic<UnitListener> g_unitListener{nullptr};
}

void listenToUnits(UnitListener listener)
{
    detail::g_unitListener.store(listener, std::memory_order_release);
}

} // namespace thr

namespace thr {

namespace {

// Threads kept for the calls made aside once the system refuses new ones (a process at its limit):
// each waits for a call, and is back once that call has ended.
struct Reserve {
    std::mutex m;
    std::condition_variable cv;
    std::deque<std::function<void()>> calls;
    int idle = 0, threads = 0;
};

Reserve& reserve()
{
    static Reserve* const r = new Reserve; // its threads outlive every destructor
    return *r;
}

void serve()
{
    Reserve& r = reserve();
    std::unique_lock lock(r.m);
    for (;;) {
        r.cv.wait(lock, [&] { return !r.calls.empty(); });
        std::function<void()> call = std::move(r.calls.front());
        r.calls.pop_front();
        lock.unlock();
        call();
        call = nullptr;
        lock.lock();
        ++r.idle;
    }
}

bool runOnReserve(std::function<void()> call)
{
    Reserve& r = reserve();
    const std::lock_guard lock(r.m);
    if (r.idle == 0)
        return false;
    --r.idle;
    r.calls.push_back(std::move(call));
    r.cv.notify_one();
    return true;
}

} // namespace

int reserveAsideThreads(int count)
{
    Reserve& r = reserve();
    for (;;) {
        {
            const std::lock_guard lock(r.m);
            if (r.threads >= count)
                return r.threads;
        }
        std::thread t;
        if (!tryStart(t, serve))
            break;
        t.detach();
        const std::lock_guard lock(r.m);
        ++r.threads;
        ++r.idle;
    }
    const std::lock_guard lock(r.m);
    return r.threads;
}

namespace {
// The given-up state of the aside call the thread runs.
thread_local const std::function<bool()>* t_givenUp = nullptr;
} // namespace

bool asideCallGivenUp()
{
    return t_givenUp && (*t_givenUp)();
}

bool waitAside(AsideCall call, std::chrono::milliseconds limit, const std::function<bool()>& stopped,
               bool hereWhenRefused, std::chrono::milliseconds grace)
{
    struct State {
        std::mutex m;
        std::condition_variable cv;
        bool kept = false, ended = false, givenUp = false;
    };
    const auto state = std::make_shared<State>();
    auto run = [state, call = std::move(call)] {
        const std::function<bool()> keep = [&state] {
            const std::lock_guard lock(state->m);
            if (state->givenUp)
                return false;
            state->kept = true;
            return true;
        };
        const std::function<bool()> givenUp = [&state] {
            const std::lock_guard lock(state->m);
            return state->givenUp;
        };
        const std::function<bool()>* outer = std::exchange(t_givenUp, &givenUp);
        try {
            call(keep);
        } catch (...) {
        }
        t_givenUp = outer;
        const std::lock_guard lock(state->m);
        state->ended = true;
        state->cv.notify_all();
    };
    std::thread t;
    if (!tryStart(t, run) && !runOnReserve(run)) {
        if (!hereWhenRefused)
            return false;
        run();
        return true;
    }
    const auto start = std::chrono::steady_clock::now();
    std::unique_lock lock(state->m);
    while (!state->cv.wait_for(lock, std::chrono::milliseconds(25), [&] { return state->ended; })) {
        if (state->kept)
            continue;
        const auto waited =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        bool giveUp = waited >= limit;
        if (!giveUp && waited >= grace) {
            // The checks may handle the interface's events: not under the lock.
            lock.unlock();
            giveUp = stopState() == Stopped || (stopped && stopped());
            lock.lock();
        }
        if (giveUp && !state->kept && !state->ended) {
            state->givenUp = true;
            lock.unlock();
            if (t.joinable())
                t.detach();
            return false;
        }
    }
    lock.unlock();
    if (t.joinable())
        t.join();
    return true;
}

int openFile(const char* path, int flags, const std::function<bool()>& stopped)
{
    flags |= O_CLOEXEC;
    if (!stopped && stopState() == NoJob)
        return ::open(path, flags);
    // Made aside: on a share that does not answer the opening itself waits, and a stop gives it
    // up. Without waiting, an opening that a lease holds fails at once (and the lease's holder is
    // told to let it go); it is tried again until it opens or is given up.
    struct Opening {
        std::atomic<bool> givenUp{false};
        int fd = -1;
        int error = 0;
    };
    const auto opening = std::make_shared<Opening>();
    const std::thread::id here = std::this_thread::get_id();
    const bool ended = waitAside(
        [opening, file = std::string(path), flags, here, &stopped](const std::function<bool()>& keep) {
            for (;;) {
                const int fd = ::open(file.c_str(), flags | O_NONBLOCK);
                if (fd >= 0) {
                    if (!(flags & O_NONBLOCK))
                        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
                    if (keep())
                        opening->fd = fd;
                    else
                        ::close(fd);
                    return;
                }
                opening->error = errno;
                if (errno != EWOULDBLOCK && errno != EINTR)
                    return;
                // Run here (the system refused the thread), the job's stop is this thread's to ask.
                if (opening->givenUp ||
                    (std::this_thread::get_id() == here && (stopState() == Stopped || (stopped && stopped())))) {
                    opening->error = ECANCELED;
                    return;
                }
                const timespec pause{0, 25 * 1000 * 1000};
                ::nanosleep(&pause, nullptr);
            }
        },
        std::chrono::milliseconds::max(), stopped);
    if (!ended) {
        opening->givenUp = true;
        errno = ECANCELED;
        return -1;
    }
    if (opening->fd < 0)
        errno = opening->error;
    return opening->fd;
}

} // namespace thr
