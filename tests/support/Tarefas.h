// The threads of this process, seen from /proc, for tests that wait for what other threads do,
// never for a time:
//   - until work that other threads were doing has ended: a thread's last acts (the results it
//     posted) come before its end, so once it is gone they are all in the interface thread's queue;
//   - until a thread sleeps in a wait of its own code (a mutex, a condition variable), where work
//     that must wait for another's stops: what it must not do before then it has not done.
//
//   const quoraltest::Tarefas antes;                     // the threads now
//   loader.load(...);                                    // starts workers
//   ...
//   ASSERT_TRUE(antes.novasTerminaram());                // every thread started since has ended
//   QCoreApplication::sendPostedEvents();                // and what they posted is handled
//
//   std::atomic<pid_t> id{0};
//   std::thread later([&] { id = quoraltest::Tarefas::esta(); save(); });
//   ASSERT_TRUE(quoraltest::Tarefas::esperaEmFutex(id)); // the save waits
#pragma once

#include "Prazo.h"

#include <dirent.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <thread>

namespace quoraltest {

class Tarefas {
public:
    Tarefas() : m_antes(agora()) {}

    // The threads of this process now, by their kernel ids.
    static std::set<pid_t> agora()
    {
        std::set<pid_t> ids;
        if (DIR* d = ::opendir("/proc/self/task")) {
            while (const dirent* e = ::readdir(d))
                if (e->d_name[0] >= '1' && e->d_name[0] <= '9')
                    ids.insert(pid_t(std::strtol(e->d_name, nullptr, 10)));
            ::closedir(d);
        }
        return ids;
    }

    // The threads started since this object was made that still run.
    std::set<pid_t> novas() const
    {
        std::set<pid_t> ids;
        for (const pid_t id : agora())
            if (!m_antes.count(id))
                ids.insert(id);
        return ids;
    }

    // Waits until every thread started since this object was made has ended; false when one still
    // runs at the bound of a hang.
    bool novasTerminaram(std::chrono::milliseconds nominal = std::chrono::seconds(5)) const
    {
        const auto fim = std::chrono::steady_clock::now() + limite(nominal);
        while (!novas().empty()) {
            if (std::chrono::steady_clock::now() > fim)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    // The kernel id of the calling thread.
    static pid_t esta() { return pid_t(::syscall(SYS_gettid)); }

    // Waits until thread `id` of this process (0: not yet known) sleeps in a futex; false at the
    // bound of a hang.
    static bool esperaEmFutex(const std::atomic<pid_t>& id, std::chrono::milliseconds nominal = std::chrono::seconds(5))
    {
        const auto fim = std::chrono::steady_clock::now() + limite(nominal);
        for (;;) {
            if (const pid_t t = id.load()) {
                std::ifstream f("/proc/self/task/" + std::to_string(t) + "/syscall");
                long numero = -1;
                if (f >> numero && numero == SYS_futex)
                    return true;
            }
            if (std::chrono::steady_clock::now() > fim)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

private:
    std::set<pid_t> m_antes;
};

} // namespace quoraltest
