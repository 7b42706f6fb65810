// Gives a file a group other than the one it was made with, as a shared folder's group gives its
// files: one of the user's own groups, or any group for the superuser. False when the user has no
// other group (the test then has nothing to check).
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <string>

inline bool giveAnotherGroup(const std::string& path, gid_t& group)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return false;
    group = st.st_gid;
    gid_t groups[64];
    const int n = ::getgroups(64, groups);
    for (int i = 0; i < n; ++i)
        if (groups[i] != st.st_gid)
            group = groups[i];
    if (group == st.st_gid && ::geteuid() == 0)
        group = st.st_gid + 4242;
    return group != st.st_gid && ::chown(path.c_str(), uid_t(-1), group) == 0;
}
