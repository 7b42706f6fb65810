#pragma once
// A clock of the time a thread had to answer: the wall clock less the stretches in which it could
// not run. Those are the time it waited for a processor (its run-queue wait, as the kernel counts
// it in the thread's schedstat) and the time its process was not run at all (a loaded or paused
// machine, a stopped process), seen as the sampling thread itself waking late. The kernel adds a
// wait for a processor to the thread's count only once the wait ends: a thread found ready with no
// processor time since the last sample is taken to wait now, and that stretch left out at once. A stall measured
// on it is the program's own: a thread that computes or waits (on a lock, a disk, another thread)
// goes on counting; one the machine left unrun does not.

#include <QElapsedTimer>
#include <QString>

#include <atomic>

namespace explorer {

class RunClock {
public:
    // `schedstat`: the watched thread's /proc schedstat file (empty or unreadable: only the
    // sampler's own late wakings are left out); sample() is called about every `periodMs`.
    RunClock(QString schedstat, int periodMs);

    // From one thread, about every period.
    void sample();
    // Milliseconds of the watched thread's time; any thread may read it. Time not yet sampled
    // counts up to one period and its margin, so a pause is never counted before it is seen.
    qint64 now() const;
    // Of the wall clock's milliseconds so far, those left out.
    qint64 unrun() const { return m_unrun.load(); }

    // The schedstat file of the calling thread.
    static QString ofThisThread();

private:
    struct Sched {
        qint64 ranNs = -1; // on a processor
        qint64 queuedNs = -1; // ready and waiting for one
        char state = 0; // 'R' ready or running, 'S' asleep, ...
    };
    Sched read() const;

    QString m_schedstat;
    qint64 m_slack;
    QElapsedTimer m_wall;
    Sched m_last;
    // Of the wait under way, what was left out before the kernel counted it.
    qint64 m_waitLeftOut = 0;
    std::atomic<qint64> m_unrun{0};
    std::atomic<qint64> m_sampled{0};
};

} // namespace explorer
