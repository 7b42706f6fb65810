#include "RefusedThreads.h"

#include <atomic>
#include <cerrno>

#include <dlfcn.h>
#include <pthread.h>

namespace {
std::atomic<bool> g_armed{false};
std::atomic<int> g_allowed{0};
std::atomic<int> g_refused{0};
} // namespace

extern "C" __attribute__((visibility("default"))) int pthread_create(pthread_t* thread, const pthread_attr_t* attr,
                                                                     void* (*start)(void*), void* arg)
{
    using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static const Create next = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
    if (g_armed.load() && g_allowed.fetch_sub(1) <= 0) {
        g_refused.fetch_add(1);
        return EAGAIN;
    }
    return next(thread, attr, start, arg);
}

RefusedThreads::RefusedThreads(int allowed)
{
    g_allowed = allowed;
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
