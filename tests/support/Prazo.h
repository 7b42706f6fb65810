// Real time in the tests, one rule for all of it.
//
// A test asserts on the order of events, never on the clock: what the program must not need (a
// share's answer, a lease's end, a pipe's other end) is held back until the command under test has
// returned, a promise to the user is checked at a step of the work (see ProgressProperty.h), and
// what other threads of the process do is waited for by what they are doing (Tarefas.h). The clock
// is left one use: a bound that only ends a wait for what never comes (a hang), so that a faulty
// program fails instead of hanging the suite. It is written as what a quiet machine gives at most,
// and passes through limite(): the same margin for a machine loaded by the suite at full
// parallelism beside other work, and more for the sanitizers' slower code.
// QUORAL_TEST_TIME_FACTOR sets the factor on a machine slower still. A promise that only the clock
// could tell is measured in bench/, never here: a margin wide enough for a loaded machine is wider
// than the fault it would catch.
#pragma once

#include "Sanitizers.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include <sys/prctl.h>
#include <unistd.h>

namespace quoraltest {

// How many times what a quiet machine gives a test may take.
inline int fatorDeTempo()
{
    static const int fator = [] {
        if (const char* s = std::getenv("QUORAL_TEST_TIME_FACTOR"); s && std::atoi(s) > 0)
            return std::atoi(s);
        return kSanitized ? 12 : 4;
    }();
    return fator;
}

// The bound of a hang for what a quiet machine does within `nominal`.
inline std::chrono::milliseconds limite(std::chrono::milliseconds nominal)
{
    return nominal * fatorDeTempo();
}

inline int limiteMs(int nominalMs)
{
    return int(limite(std::chrono::milliseconds(nominalMs)).count());
}

// The nominal bound of a Soltura that lets go of a lease: the system breaks a lease by itself
// after fs.lease-break-time (45 s), and an opening freed by that would look like one that never
// waited, so the lease is let go at 40 s whatever the factor.
inline std::chrono::milliseconds antesDaQuebraDoLease()
{
    return std::chrono::milliseconds(40000) / fatorDeTempo();
}

// Where every thread of this process stands, written to the test's output: a bound that ran out
// tells what the command waited on. Needs gdb and the right to attach; writes nothing without.
inline void pilhasNaSaida()
{
    ::prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
    const std::string gdb = "command -v gdb >/dev/null 2>&1 && timeout 60 gdb -p " + std::to_string(::getpid()) +
                            " -batch -nx -ex 'set pagination off' -ex 'thread apply all bt 40' 1>&2 2>/dev/null";
    (void)!std::system(gdb.c_str());
}

// What a test holds back from the command under test: `soltar` runs once the command has returned
// (agora(), or the destructor), or, for a command that waits for it, once the bound for `nominal`
// has passed, so that the test ends. peloPrazo() then tells that the command needed it. Started
// before the command, since the command may refuse every thread start.
class Soltura {
public:
    explicit Soltura(std::function<void()> soltar, std::chrono::milliseconds nominal = std::chrono::seconds(10))
        : m_soltar(std::move(soltar)), m_thread([this, prazo = limite(nominal)] {
              std::unique_lock<std::mutex> lock(m_mutex);
              if (!m_pronto.wait_for(lock, prazo, [this] { return m_agora; }))
                  m_peloPrazo = true;
              lock.unlock();
              if (m_peloPrazo)
                  pilhasNaSaida();
              m_soltar();
          })
    {
    }
    ~Soltura() { agora(); }
    Soltura(const Soltura&) = delete;
    Soltura& operator=(const Soltura&) = delete;

    // The command returned: let go now, and wait until it is.
    void agora()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_agora = true;
        }
        m_pronto.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

    // Whether it was let go by the bound, the command still waiting for it. Read after agora().
    bool peloPrazo() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_peloPrazo;
    }

private:
    std::function<void()> m_soltar;
    mutable std::mutex m_mutex;
    std::condition_variable m_pronto;
    bool m_agora = false;
    bool m_peloPrazo = false;
    std::thread m_thread;
};

} // namespace quoraltest
