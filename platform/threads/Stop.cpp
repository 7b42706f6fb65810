#include "Stop.h"

#include <atomic>
#include <utility>

namespace thr {

namespace {

thread_local StopScope* t_scope = nullptr;
std::atomic<int (*)()> g_probe{nullptr};

} // namespace

StopScope::StopScope(std::function<bool()> stopped) : m_stopped(std::move(stopped)), m_previous(t_scope)
{
    t_scope = this;
}

StopScope::~StopScope()
{
    t_scope = m_previous;
}

int stopState()
{
    if (StopScope* s = t_scope)
        return s->m_stopped && s->m_stopped() ? Stopped : Running;
    if (int (*probe)() = g_probe.load(std::memory_order_acquire))
        return probe();
    return NoJob;
}

void followStops(int (*probe)())
{
    // Following itself would never end.
    g_probe.store(probe == &stopState ? nullptr : probe, std::memory_order_release);
}

} // namespace thr
