// A network share as one copy of the program meets it, made for one process a test starts (the
// environment of an OtherCopy): calls that are slow to answer, locks refused as some shares'
// clients refuse them, a stop in the middle of a save, a copy on another computer. A library
// preloaded into that process makes it so (ShareFaultsPreload.cpp, where each variable is
// described); the test process is untouched.
//
//   ShareFaults slow;
//   slow.files = {"vendas.vtq"};            // the model and its private files
//   slow.delayMs = 400;
//   OtherCopy other({"model", path, "nova"}, slow.environment());
//
// A test program that uses it calls quoral_other_copy(target) (tests/support/OtherCopy.cmake).
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

struct ShareFaults {
    std::vector<std::string> files; // fragments of the paths of the files on the share
    int delayMs = 0;                // each look, opening, flush and lock call waits this long
    std::string lockError;          // "EBADF", "ENOLCK": every lock call fails so
    bool stopAtFsync = false;       // the first flush stops the process (SIGSTOP)
    std::string stopAt;             // "<call>:<n>": the n-th call of that kind stops the process
                                    // ("fsync", "rename", "link", "unlink"; ShareFaultsPreload.cpp)
    bool anotherComputer = false;   // the process counts as a copy on another computer

    std::vector<std::string> environment() const
    {
        std::string joined;
        for (const std::string& f : files)
            joined += (joined.empty() ? "" : ":") + f;
        std::vector<std::string> env{"LD_PRELOAD=" QUORAL_SHARE_FAULTS_PRELOAD, "QUORAL_SHARE_FILES=" + joined};
        // A process built with the sanitizers takes a library loaded before their runtime.
        const char* asan = std::getenv("ASAN_OPTIONS");
        env.push_back(std::string("ASAN_OPTIONS=") + (asan && *asan ? std::string(asan) + ":" : std::string())
                      + "verify_asan_link_order=0");
        if (delayMs > 0)
            env.push_back("QUORAL_SHARE_DELAY_MS=" + std::to_string(delayMs));
        if (!lockError.empty())
            env.push_back("QUORAL_SHARE_LOCK_ERROR=" + lockError);
        if (stopAtFsync)
            env.push_back("QUORAL_SHARE_STOP_AT_FSYNC=1");
        if (!stopAt.empty())
            env.push_back("QUORAL_SHARE_STOP_AT=" + stopAt);
        if (anotherComputer)
            env.push_back("QUORAL_SHARE_BOOT_ID=0a0b0c0d-0000-4000-8000-00000000beef");
        return env;
    }
};
