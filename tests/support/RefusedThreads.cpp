#include "RefusedThreads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <climits>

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
    int starts = 0;
    if (prepare)
        prepare();
    {
        RefusedThreads counting(INT_MAX);
        command("no start refused");
        starts = counting.asked();
    }
    ::testing::Test::RecordProperty("thread_starts", starts);
    for (int n = 0; n < starts; ++n)
        for (const RefusedThreads::Kind kind : {RefusedThreads::Kind::Only, RefusedThreads::Kind::From}) {
            const std::string what = (kind == RefusedThreads::Kind::Only ? "start " : "every start from ")
                                     + std::to_string(n + 1) + " of " + std::to_string(starts) + " refused";
            if (prepare)
                prepare();
            RefusedThreads refusal(n, kind);
            command(what);
            EXPECT_GE(refusal.refused(), 1) << what;
        }
    return starts;
}

int forEachRefusal(const std::function<void(const std::string& what)>& command)
{
    return forEachRefusal(std::function<void()>(), command);
}
