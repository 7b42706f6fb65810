#include "Threads.h"

#include <condition_variable>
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

void waitDetached()
{
    detached().wait();
}

} // namespace thr
