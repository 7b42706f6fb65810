#pragma once
// The stop of the job a thread works for, seen by code deep below it without a flag passed down
// every call. Whoever runs work that the user can stop (a progress window) opens a scope on the
// thread that does the work; a wait in one long call (a reader process, a transfer) checks it in
// short slices and gives up when the job is stopped. Outside any scope nothing changes: the wait
// is whole, as before.
//
//   thr::StopScope scope([&] { return reporter.stopRequested(); });   // on the work's thread
//   ...
//   while (!ready(50ms))                                              // deep down
//       if (thr::stopRequested()) { end what it waits for; throw ...; }
//
// The check runs on the waiting thread at every slice, so a check that also handles the
// interface's events (work on the interface thread) keeps the window alive while it waits.
// A scope belongs to its thread: threads the work starts see none.
//
// Plain C++, so that the workbook engine's library can use it; a library loaded at run time keeps
// its own copy of this code and follows the program's scopes once given followStops().

#include <atomic>
#include <chrono>
#include <functional>

namespace thr {

class StopScope {
public:
    // `stopped` answers whether the job was asked to stop; it is called on this thread only.
    explicit StopScope(std::function<bool()> stopped);
    ~StopScope();
    StopScope(const StopScope&) = delete;
    StopScope& operator=(const StopScope&) = delete;

private:
    friend int stopState();
    std::function<bool()> m_stopped;
    StopScope* m_previous;
};

// What a wait on this thread is to do, as an int so that it crosses a library's plain C call.
enum StopStateValue : int {
    NoJob = 0,   // no scope: wait whole
    Running = 1, // a job that goes on: wait in slices and check again
    Stopped = 2, // the job was asked to stop: give up the wait
};
int stopState();

// True when this thread works for a job that was asked to stop.
inline bool stopRequested()
{
    return stopState() == Stopped;
}

// Opens `path` as open(2) does (O_CLOEXEC added), to read. The opening of a file that another
// program holds a lease on (a share's client still writing it) waits until the lease is let go, up
// to the system's lease-break time, and one on a share that does not answer waits until the share
// is let go: on a thread that works for a job that can be stopped those waits go in slices that
// check the stop, and a stop gives them up (-1, errno ECANCELED). `stopped`, when given, is asked
// too. Outside a job, and without `stopped`, the wait is whole. For plain files: a pipe would open
// without waiting for its other end.
int openFile(const char* path, int flags, const std::function<bool()>& stopped = {});

// A call into the file system that may wait without end (a share whose server stopped answering)
// is made on a thread of its own, so that the thread that needs it can give it up. This thread
// waits for it in slices and gives up when its job is stopped (stopRequested(), or `stopped` when
// given) or once `limit` has passed; the call is then left to end alone. `call` owns all it uses
// and is given `keep`: keep() answers whether its work is still wanted, and once it has answered
// true the wait is no longer given up (a call that must not be half done, such as a file put in
// place of another, asks it just before that step and undoes what it did when it answers false).
// True when `call` ended within the wait. When the system refuses the thread, `call` runs on a
// thread of the reserve (reserveAsideThreads) that is free, or else here,
// waited for whole, or, with `hereWhenRefused` false, does not run at all (false). A stop gives
// the wait up only once `grace` has passed (work that puts back what a stopped job changed).
// `call` must not throw.
using AsideCall = std::function<void(const std::function<bool()>& keep)>;
bool waitAside(AsideCall call, std::chrono::milliseconds limit = std::chrono::milliseconds::max(),
               const std::function<bool()>& stopped = {}, bool hereWhenRefused = true,
               std::chrono::milliseconds grace = std::chrono::milliseconds(0));

// Whether the aside call this thread runs (waitAside) was given up: asked without binding the wait,
// as keep() does, by a step that is better not made at all once no one wants it (a file put in place
// that would only be taken back). False outside an aside call.
bool asideCallGivenUp();

// Starts threads (up to `count` in all) that take the calls made aside when the system refuses a
// new thread, so that a process at its thread limit can still give up a wait: the program does it
// at start-up, the workbook engine's library as it starts. Returns how many there are.
int reserveAsideThreads(int count);

// For a library with a copy of this code of its own: its threads see the scopes that `probe` (the
// program's stopState) sees. Null stops following.
void followStops(int (*probe)());

// The units of a job's work (a fit, a network), told as each starts, after the job's check of its
// stop, so that a test can tell what a job still does once it was stopped. Nobody listens in the
// program; a call then costs one load. `Keep` is the work that keeps what a stopped job found (the
// figures of the models a stopped search keeps), which the stop does not give up. A library with a
// copy of this code of its own tells its units to that copy alone: its tests link its code in.
enum class Unit : int { Work = 0, Keep = 1 };
using UnitListener = void (*)(int unit);
namespace detail {
extern std::atomic<UnitListener> g_unitListener;
}
inline void unitStarts(Unit unit = Unit::Work)
{
    if (UnitListener l = detail::g_unitListener.load(std::memory_order_relaxed))
        l(static_cast<int>(unit));
}
// One listener for this copy of the code (null: none).
void listenToUnits(UnitListener listener);

} // namespace thr
