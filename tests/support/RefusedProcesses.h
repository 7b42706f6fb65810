// Programs the system refuses to start. While a guard lives, the starts the process asks for fail
// as they fail at a process limit (fork, vfork and posix_spawn with EAGAIN), or as they fail when
// the program cannot be run (execve and posix_spawn with the error given: ENOENT, EACCES, ...).
// Every start counts: the program's own, Qt's and the shared libraries'. The test executable that
// uses it compiles RefusedProcesses.cpp, whose functions stand before the system's, and exports
// them (quoral_refused_processes in RefusedProcesses.cmake) so that a library loaded later, the
// workbook engine, calls them too.
//
//   RefusedProcesses limit;                                        // fork and spawn: EAGAIN
//   RefusedProcesses exec(EACCES, RefusedProcesses::Step::Exec);   // the program cannot run
#pragma once

#include <cerrno>

class RefusedProcesses {
public:
    enum class Step {
        Start, // the new process itself (fork, vfork, posix_spawn)
        Exec,  // running the program in it (execve, posix_spawn)
    };
    explicit RefusedProcesses(int error = EAGAIN, Step step = Step::Start);
    ~RefusedProcesses();
    RefusedProcesses(const RefusedProcesses&) = delete;
    RefusedProcesses& operator=(const RefusedProcesses&) = delete;
    // How many starts this process was refused while the guard lived (a refusal in a child of
    // it, an exec after a fork, is counted there).
    int refused() const;
};
