#pragma once
// Long work off the interface thread, with a way on when the system refuses the thread.
//
//   if (!fw::runOnWorker(work))   // returns when the work has ended; its exception comes back here
//       work();                   // no thread: here, calling fw::keepInterfaceAlive() between steps

#include <functional>

namespace fw {

// Runs `work` on a worker thread while this thread keeps handling its events in a local loop, and
// returns true once the work has ended; what it threw is thrown again here. Returns false at once,
// the work not run, when the system refuses the thread: the caller runs it itself or tells the user.
bool runOnWorker(const std::function<void()>& work);

// Qt paints large areas and converts and scales large images in pieces on its global thread pool,
// and waits for every piece. A pool thread that the system refuses leaves its piece undone for
// ever (the pool keeps it for a thread that never runs), and the window that paints hangs. So the
// pool takes its threads once, at start-up, and keeps them: later work reuses them and starts no
// thread. A start refused even then stays counted as a busy thread of the pool, which works on with
// the threads it took. When every start is refused, it tries again a few times over half a second.
// Returns whether the pool holds a thread: without one, no window can be painted. Once a process
// (later calls return the first answer); the application object calls it.
bool reserveQtPoolThreads();

// Counts, while it lives, the thread starts that Qt reports the system refused (Qt warns of each
// and goes on as if the thread ran). One at a time.
class RefusedStarts {
public:
    RefusedStarts();
    ~RefusedStarts();
    RefusedStarts(const RefusedStarts&) = delete;
    RefusedStarts& operator=(const RefusedStarts&) = delete;
    int count() const;
};

// Writes on the standard error, in Portuguese, that the program cannot run because the system
// refused the threads it needs to paint its windows and take the user's input.
void tellThreadsRefused();

// The program's last step, once every window and document has gone: returns `code` for main to
// return. Qt's application object waits for its pool as it ends, and a pool that holds a refused
// start would keep the process waiting for ever: then the process ends here, with `code`.
int finishProgram(int code);

// For work that runs on the interface thread because no worker could start: handles the events
// waiting (at most every 50 ms), so the windows repaint and a stop button still answers between the
// work's steps. Does nothing on any other thread.
void keepInterfaceAlive();

} // namespace fw
