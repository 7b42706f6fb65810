#pragma once
// Programs the system may refuse to start. A user at the process limit (EAGAIN from fork or
// posix_spawn), a machine short of memory, a program that is missing or not executable: each
// start reports which, and the caller tells the user in Portuguese instead of failing in silence
// or blaming the file it was working on.
//
//   const int err = thr::startDetached("xdg-open", {path});
//   if (err) show("Não foi possível abrir ...: " + thr::processStartFailure(err, "xdg-open"));
//
// Plain C++, so that the workbook engine's library can use it.

#include <string>
#include <vector>

#include <sys/types.h>

struct rusage;

namespace thr {

// Why a program could not be started, from the error of the start (fork, posix_spawn or execve),
// in Portuguese and naming the program: "o programa \"x\" não foi encontrado".
std::string processStartFailure(int error, const std::string& program);

// The program's full path: `program` itself when it holds a "/", else the first executable of that
// name in the folders of PATH; empty when there is none.
std::string findProgram(const std::string& program);

// Starts `program` (a path, or a name looked for in PATH) with `arguments`, detached from this
// process (a session of its own, never waited for: nothing is left to reap). Returns 0 once the
// program runs, or the error of the step that failed: a start the system refused, a program missing
// (ENOENT) or not executable. Never a shell: the arguments reach the program as they are.
// With `endReport`, a program that runs leaves there the read end of a pipe (close-on-exec, the
// caller closes it) on which a watcher writes, at once when the program ends, the program's wait
// status (an int, as waitpid gives it) followed by the last bytes (2 KB at most) the program and
// what it ran wrote to their standard error; the pipe then closes.
int startDetached(const std::string& program, const std::vector<std::string>& arguments,
                  const std::string& workingDir = std::string(), int* endReport = nullptr);

// Waits for the child `pid` of this process to end and reaps it, its status and use of the machine in
// `status` and `usage` (may be null); true then. On a thread that works for a job that the user can
// stop (thr::StopScope) the wait goes in slices of 50 ms that check the job's stop: a stop ends the
// child (SIGKILL), reaps it and returns false. Outside a job the wait is whole.
bool waitChild(pid_t pid, int& status, struct rusage* usage);

} // namespace thr
