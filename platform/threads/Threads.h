#pragma once
// Threads the system may refuse. A process or a machine at its thread limit (EAGAIN), or short of
// memory for a new stack, refuses a new thread; every place that starts one has a way on: the work
// runs on the calling thread, or it ends with a message. Nothing waits for a thread that never
// started. Qt's thread pools and QtConcurrent cannot tell a refused start (the task stays with a
// thread that never runs and the pool waits for it for ever), so the program starts its threads
// here, or through QThread where a start is checked (fw::runOnWorker).
//
//   std::thread t;
//   if (!thr::tryStart(t, work)) work();        // refused: the work runs here
//   ...
//   if (t.joinable()) t.join();
//
//   std::vector<std::thread> pool;
//   thr::startWorkers(pool, n - 1, work);        // as many as the system gives, work(i) on each
//   work(n - 1);                                 // this thread works too
//   for (std::thread& t : pool) t.join();
//
//   thr::runDetached([big]() mutable { big.reset(); });   // freed aside, or here
//
// Plain C++, so that the shared libraries and the model's numeric core can use it.

#include <functional>
#include <new>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace thr {

// Starts fn(args...) on a new thread held by `out` (a std::thread or std::jthread that holds none),
// its arguments copied as the thread's constructor copies them. False when the system refuses the
// thread: `out` stays empty and nothing has run; an `fn` passed as an lvalue is still there to run.
template <class Thread, class F, class... Args>
bool tryStart(Thread& out, F&& fn, Args&&... args)
{
    try {
        out = Thread(std::forward<F>(fn), std::forward<Args>(args)...);
        return true;
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) {
    }
    return false;
}

// Starts up to `count` threads into `pool`, the i-th running fn(i) for i = 0, 1, …; stops at the
// first refusal. Returns how many started: the work they would have done is the caller's.
template <class F>
int startWorkers(std::vector<std::thread>& pool, int count, const F& fn)
{
    if (count <= 0)
        return 0;
    pool.reserve(pool.size() + static_cast<std::size_t>(count));
    int started = 0;
    for (std::thread t; started < count && tryStart(t, fn, started); ++started)
        pool.push_back(std::move(t));
    return started;
}

// Runs `work` on up to `extra` new threads and on this one, and returns once all have ended. While
// this thread waits for the others it calls `pulse` (may be empty) about every 25 ms, so that their
// progress still reaches whoever watches this thread. A thread the system refuses leaves its share
// to the others: `work` takes its pieces from a queue it shares. What `work` throws on this thread
// is thrown again once the others have ended; on another thread it must not throw.
void workTogether(int extra, const std::function<void()>& work, const std::function<void()>& pulse);

// Runs `work` on a thread of its own that nobody waits for (freeing a large object away from the
// interface thread), or here and now when the system refuses the thread. The work must not throw.
// The process waits for such work before it ends.
void runDetached(std::function<void()> work);

// Waits until the detached work started so far has ended.
void waitDetached();

} // namespace thr
