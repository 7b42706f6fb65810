/*
 * Runs work on threads that the system may refuse, either left to itself with a count of what
 * still runs, or shared with the caller until all of it has ended. Both ways keep their count
 * under a mutex and wake the waiting thread when a piece is done; after a refused start the
 * calling thread does the work.
 */
#include "Threads.h"

#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>

namespace thr {

namespace {

// The detached work still running. Its destruction at the end of the process waits for it, so
// that none of it runs on while the process takes its globals down.
struct Detached {
    std::mutex mutex;
    std::condition_variable done;
    int running = 0;

    void wait()
    {
        std::unique_lock<std::mutex> lock(mutex);
        done.wait(lock, [this] { return running == 0; });
    }
    ~Detached() { wait(); }
};

Detached& detached()
{
    static Detached d;
    return d;
}

} // namespace

void runDetached(std::function<void()> work)
{
    if (!work)
        return;
    Detached& d = detached();
    auto task = std::make_shared<std::function<void()>>(std::move(work));
    {
        std::lock_guard<std::mutex> lock(d.mutex);
        // Counted before the thread starts, so that a waitDetached() right after this call cannot
        // miss it; a refusal takes the count back below.
        ++d.running;
    }
    std::thread t;
    if (tryStart(t, [&d, task] {
            (*task)();
            *task = nullptr;
            std::lock_guard<std::mutex> lock(d.mutex);
            --d.running;
            d.done.notify_all();
        })) {
        t.detach();
        return;
    }
    {
        std::lock_guard<std::mutex> lock(d.mutex);
        --d.running;
    }
    (*task)();
}

void workTogether(int extra, const std::function<void()>& work, const std::function<void()>& pulse)
{
    std::mutex mutex;
    std::condition_variable ended;
    // May pass below zero, as a worker can end before `started` is added: with three started and
    // two already done it goes to -2, then to 1, and the loop below waits for the last.
    int running = 0;
    std::vector<std::thread> pool;
    const int started = startWorkers(pool, extra, [&](int) {
        work();
        std::lock_guard<std::mutex> lock(mutex);
        --running;
        ended.notify_all();
    });
    {
        std::lock_guard<std::mutex> lock(mutex);
        running += started;
    }
    std::exception_ptr error;
    try {
        work();
    } catch (...) {
        error = std::current_exception();
    }
    {
        std::unique_lock<std::mutex> lock(mutex);
        while (running > 0)
            if (!ended.wait_for(lock, std::chrono::milliseconds(25), [&] { return running == 0; }) && pulse) {
                lock.unlock();
                pulse();
                lock.lock();
            }
    }
    for (std::thread& t : pool)
        t.join();
    if (error)
        std::rethrow_exception(error);
}

void waitDetached()
{
    detached().wait();
}

} // namespace thr
