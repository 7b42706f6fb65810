// Loaded with LD_PRELOAD into the programs a test starts: the workbook reader stops itself
// (SIGSTOP) before it reads anything, as a workbook too large to finish would hold it, until the
// program that started it ends it. Any other program runs on untouched.

#include <csignal>
#include <cstring>

#include <unistd.h>

namespace {

__attribute__((constructor)) void holdTheReader()
{
    char exe[4096] = {};
    if (::readlink("/proc/self/exe", exe, sizeof exe - 1) <= 0)
        return;
    const char* name = std::strrchr(exe, '/');
    if (name && std::strcmp(name + 1, "xlsread") == 0)
        std::raise(SIGSTOP);
}

} // namespace
