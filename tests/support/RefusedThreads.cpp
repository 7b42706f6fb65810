#include "RefusedThreads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <algorithm>
#include <climits>
#include <cstdio>

#include <dlfcn.h>
#include <pthread.h>

namespace {
std::atomic<bool> g_armed{false};
std::atomic<bool> g_only{false};
std::atomic<int> g_allowed{0};
std::atomic<int> g_asked{0};
std::atomic<int> g_refused{0};
} // namespace

extern "C" __attribute__((visibility("default"))) int pthread_create(pthread_t* thread, const pthread_attr_t* attr,
                                                                     void* (*start)(void*), void* arg)
{
    using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static const Create next = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
    if (g_armed.load()) {
        const int n = g_asked.fetch_add(1);
        const int allowed = g_allowed.load();
        if (g_only.load() ? n == allowed : n >= allowed) {
            g_refused.fetch_add(1);
            return EAGAIN;
        }
    }
    return next(thread, attr, start, arg);
}

RefusedThreads::RefusedThreads(int allowed, Kind kind)
{
    g_allowed = allowed;
    g_only = kind == Kind::Only;
    g_asked = 0;
    g_refused = 0;
    g_armed = true;
}

RefusedThreads::~RefusedThreads()
{
    g_armed = false;
}

int RefusedThreads::refused() const
{
    return g_refused.load();
}

int RefusedThreads::asked() const
{
    return g_asked.load();
}

int forEachRefusal(const std::function<void()>& prepare, const std::function<void(const std::string& what)>& command)
{
    // Runs that did not reach the start they were to refuse, before one that did is given up.
    constexpr int kTries = 3;
    int starts = 0;
    if (prepare)
        prepare();
    {
        RefusedThreads counting(INT_MAX);
        command("no start refused");
        starts = counting.asked();
    }
    ::testing::Test::RecordProperty("thread_starts", starts);
    int most = starts;
    int unmet = 0;
    int refused = 0;
    for (int n = 0; n < most; ++n)
        for (const RefusedThreads::Kind kind : {RefusedThreads::Kind::Only, RefusedThreads::Kind::From}) {
            for (int attempt = 1; attempt <= kTries; ++attempt) {
                const std::string what = (kind == RefusedThreads::Kind::Only ? "start " : "every start from ")
                                         + std::to_string(n + 1) + " refused"
                                         + (attempt > 1 ? " (run " + std::to_string(attempt) + ")" : "");
                if (prepare)
                    prepare();
                RefusedThreads refusal(n, kind);
                command(what);
                // A start after a refused one is numbered for the next runs when the system would
                // have been asked for it anyway: after one refused alone, but not after the refusal
                // of every later start, which a command may meet by asking again.
                most = std::max(most, kind == RefusedThreads::Kind::Only ? refusal.asked() : std::min(refusal.asked(), n + 1));
                refused += refusal.refused();
                if (refusal.asked() > n)
                    break;
                if (attempt == kTries)
                    ++unmet;
            }
        }
    if (unmet > 0)
        std::printf("forEachRefusal: %d refusals never met: their runs asked for fewer starts\n", unmet);
    // A command that never met a refusal tested none.
    if (refused == 0)
        ADD_FAILURE() << "forEachRefusal: no thread start was refused in any run (the first asked for " << starts
                      << "): the command's refused path was never tried";
    return starts;
}

int forEachRefusal(const std::function<void(const std::string& what)>& command)
{
    return forEachRefusal(std::function<void()>(), command);
}
