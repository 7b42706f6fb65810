// Threads the system refuses to start. While a guard lives, the thread starts the process asks for
// fail as pthread_create fails when the process may have no more threads (EAGAIN), so std::thread
// throws std::system_error and QThread::start leaves its thread unstarted. Every start counts: the
// program's own, Qt's and the shared libraries'. The test executable that uses it compiles
// RefusedThreads.cpp, whose pthread_create stands before the system's (and before the sanitizers').
//
//   RefusedThreads refused(1);                               // one more thread starts, no other
//   RefusedThreads only(2, RefusedThreads::Kind::Only);      // the third start alone is refused
//
//   forEachRefusal([&](const std::string& what) {            // a command under every refusal
//       SCOPED_TRACE(what);
//       runTheCommand();
//       checkItsOutcome();
//   });
#pragma once

#include <functional>
#include <string>

class RefusedThreads {
public:
    enum class Kind {
        From, // the start after the first `allowed` and every later one
        Only, // the start after the first `allowed` alone
    };
    explicit RefusedThreads(int allowed, Kind kind = Kind::From);
    ~RefusedThreads();
    RefusedThreads(const RefusedThreads&) = delete;
    RefusedThreads& operator=(const RefusedThreads&) = delete;
    // How many starts were refused while this guard lived.
    int refused() const;
    // How many starts were asked for while this guard lived, the refused ones included.
    int asked() const;
};

// Runs `command` once with every start granted, counting its starts, then once more for each of
// them: with that start alone refused, and with it and every later start refused. `command` gets
// a description of the refusal for its messages and checks its own outcome. How many starts a run
// asks for may depend on how its threads meet (a pool that finds a thread free, or starts one
// more): each run counts its own, and a run that never asked for the start it was to refuse is run
// again, a few times, to meet it; it still checks its outcome each time, and no verdict rests on
// whether that start came. The starts are numbered up to the most that any run asked for. A command
// none of whose runs met a refusal fails the test: it tried no refused path. Returns the number of
// starts of the first run. `prepare`, when given, runs before each run with every
// start granted (a fresh document to run the command on, say).
int forEachRefusal(const std::function<void(const std::string& what)>& command);
int forEachRefusal(const std::function<void()>& prepare, const std::function<void(const std::string& what)>& command);
