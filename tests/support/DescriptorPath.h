// The path an open descriptor names, for the stand-ins of system calls that tests put before the
// system's (DiskFaults.cpp, ShareFaultsPreload.cpp): plain calls only, no allocation.
#pragma once

#include <climits>
#include <cstdio>

#include <unistd.h>

// Writes the path of `fd` into `path` (PATH_MAX bytes); false when it has none.
inline bool descriptorPath(int fd, char (&path)[PATH_MAX])
{
    if (fd < 0)
        return false;
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = ::readlink(link, path, PATH_MAX - 1);
    if (n <= 0)
        return false;
    path[n] = '\0';
    return true;
}
