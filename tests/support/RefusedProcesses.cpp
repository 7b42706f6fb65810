/*
 * Stands in for the calls that start a process: each asks refusal() first and goes on to the
 * system's own function when that gives 0. The guard's constructor and destructor steer them
 * through process-wide atomics, which a call on another thread reads without a lock. That state is
 * one for the whole process, so two guards must not overlap.
 */
#include "RefusedProcesses.h"

#include <atomic>

#include <dlfcn.h>
#include <spawn.h>
#include <sys/types.h>
#include <unistd.h>

namespace {
std::atomic<bool> g_armed{false};
std::atomic<int> g_error{EAGAIN};
std::atomic<bool> g_exec{false};
std::atomic<int> g_refused{0};

template <class F>
F next(const char* name)
{
    // RTLD_NEXT looks past the definition here to the next one in load order; a plain call by name
    // would come back here.
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

// The error a start of this step gets, 0 when it goes ahead.
int refusal(bool exec)
{
    // A call of the other step passes uncounted, so posix_spawn can ask about both steps and be
    // refused, and counted, once at most.
    if (!g_armed.load() || g_exec.load() != exec)
        return 0;
    g_refused.fetch_add(1);
    return g_error.load();
}

} // namespace

#define QUORAL_EXPORT extern "C" __attribute__((visibility("default")))

QUORAL_EXPORT pid_t fork()
{
    static const auto real = next<pid_t (*)()>("fork");
    if (const int e = refusal(false)) {
        errno = e;
        return -1;
    }
    return real();
}

QUORAL_EXPORT pid_t vfork()
{
    // vfork's child shares this frame; a plain fork stands in for it.
    static const auto real = next<pid_t (*)()>("fork");
    if (const int e = refusal(false)) {
        errno = e;
        return -1;
    }
    return real();
}

QUORAL_EXPORT int execve(const char* path, char* const argv[], char* const envp[])
{
    static const auto real = next<int (*)(const char*, char* const*, char* const*)>("execve");
    if (const int e = refusal(true)) {
        errno = e;
        return -1;
    }
    return real(path, argv, envp);
}

using Spawn = int (*)(pid_t*, const char*, const posix_spawn_file_actions_t*, const posix_spawnattr_t*,
                      char* const*, char* const*);

QUORAL_EXPORT int posix_spawn(pid_t* pid, const char* path, const posix_spawn_file_actions_t* actions,
                              const posix_spawnattr_t* attr, char* const argv[], char* const envp[])
{
    static const auto real = next<Spawn>("posix_spawn");
    // The error is the return value here, where fork and execve return -1 and set errno.
    if (const int e = refusal(false))
        return e;
    if (const int e = refusal(true))
        return e;
    return real(pid, path, actions, attr, argv, envp);
}

QUORAL_EXPORT int posix_spawnp(pid_t* pid, const char* file, const posix_spawn_file_actions_t* actions,
                               const posix_spawnattr_t* attr, char* const argv[], char* const envp[])
{
    static const auto real = next<Spawn>("posix_spawnp");
    if (const int e = refusal(false))
        return e;
    if (const int e = refusal(true))
        return e;
    return real(pid, file, actions, attr, argv, envp);
}

RefusedProcesses::RefusedProcesses(int error, Step step)
{
    g_error = error;
    g_exec = step == Step::Exec;
    g_refused = 0;
    // Armed last: a start on another thread that sees the guard armed finds its error, step and
    // zeroed count in place.
    g_armed = true;
}

RefusedProcesses::~RefusedProcesses()
{
    g_armed = false;
}

int RefusedProcesses::refused() const
{
    return g_refused.load();
}
