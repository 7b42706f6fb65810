/*
 * Interposes getaddrinfo: a muted name sleeps on g_changed while g_armed is set, then fails with
 * EAI_AGAIN, and other calls go on to the real function. The guard's constructor and destructor
 * switch g_armed, and g_mutex covers the flag and both counters.
 */
#include "MuteLookup.h"

#include "support/Prazo.h"

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string_view>

#include <dlfcn.h>
#include <netdb.h>

namespace {

std::mutex g_mutex;
std::condition_variable g_changed;
bool g_armed = false;
int g_started = 0;
int g_waiting = 0;

bool mute(const char* node)
{
    if (!node)
        return false;
    const std::string_view n(node);
    // The leading dot keeps "xmudo.test" out while "a.mudo.test" matches.
    return n == "mudo.test" || n.ends_with(".mudo.test");
}

} // namespace

extern "C" __attribute__((visibility("default"))) int getaddrinfo(const char* node, const char* service,
                                                                    const addrinfo* hints, addrinfo** res)
{
    using Real = int (*)(const char*, const char*, const addrinfo*, addrinfo**);
    // RTLD_NEXT skips this definition; a plain lookup could find it again and recurse.
    static const auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "getaddrinfo"));
    if (mute(node)) {
        std::unique_lock lock(g_mutex);
        if (g_armed) {
            ++g_started;
            ++g_waiting;
            g_changed.notify_all();
            g_changed.wait_for(lock, quoraltest::limite(std::chrono::seconds(15)), [] { return !g_armed; });
            --g_waiting;
            // Wakes the destructor, which waits for g_waiting to reach zero.
            g_changed.notify_all();
            return EAI_AGAIN;
        }
    }
    return real(node, service, hints, res);
}

MuteLookup::MuteLookup()
{
    std::lock_guard lock(g_mutex);
    g_armed = true;
    // g_waiting needs no reset, since a destructor returns only once it is zero.
    g_started = 0;
}

MuteLookup::~MuteLookup()
{
    std::unique_lock lock(g_mutex);
    g_armed = false;
    g_changed.notify_all();
    // Waiting releases g_mutex, which sleeping look-ups must retake to leave.
    g_changed.wait(lock, [] { return g_waiting == 0; });
}

int MuteLookup::started() const
{
    std::lock_guard lock(g_mutex);
    return g_started;
}

int MuteLookup::waiting() const
{
    std::lock_guard lock(g_mutex);
    return g_waiting;
}

bool MuteLookup::waitStarted(int n) const
{
    std::unique_lock lock(g_mutex);
    // On timeout this returns the predicate's last result.
    return g_changed.wait_for(lock, quoraltest::limite(std::chrono::seconds(15)), [n] { return g_started >= n; });
}
