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

// Opens `path` as open(2) does (O_CLOEXEC added). The opening of a file that another program holds
// a lease on (a share's client still writing it) waits until the lease is let go, up to the
// system's lease-break time: on a thread that works for a job that can be stopped that wait goes in
// slices that check the stop, and a stop gives it up (-1, errno ECANCELED). `stopped`, when given,
// is asked too. Outside a job, and without `stopped`, the wait is whole. For plain files: a pipe
// would open without waiting for its other end.
int openFile(const char* path, int flags, const std::function<bool()>& stopped = {});

// For a library with a copy of this code of its own: its threads see the scopes that `probe` (the
// program's stopState) sees. Null stops following.
void followStops(int (*probe)());

} // namespace thr
