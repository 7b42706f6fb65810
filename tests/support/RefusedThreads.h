// Threads the system refuses to start. While a guard lives, every thread the process asks for
// beyond the first `allowed` fails to start as pthread_create fails when the process may have no
// more threads (EAGAIN), so std::thread throws std::system_error. The test executable that uses
// it compiles RefusedThreads.cpp, whose pthread_create stands before the system's.
//
//   RefusedThreads refused(1);   // one more thread starts, the next ones do not
#pragma once

class RefusedThreads {
public:
    explicit RefusedThreads(int allowed);
    ~RefusedThreads();
    RefusedThreads(const RefusedThreads&) = delete;
    RefusedThreads& operator=(const RefusedThreads&) = delete;
    // How many starts were refused while this guard lived.
    int refused() const;
};
