// Whether the user made a file read-only. Header only, for the same reason as Replace.h.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace files {

// What a write answers, in place of an errno, when the file it would replace is marked read-only:
// no failure of the system is ever taken for it.
inline constexpr int kReadOnlyFile = 0x10000;

// Whether the file `path` names, as `st` describes it, is marked read-only for this user. A folder
// that lets files be renamed into it would let the file be replaced, and the superuser may write
// any file, so the mode decides: the owner reads the owner's write bit, the superuser any write bit,
// and anyone else asks the system, which knows the file's access lists too.
inline bool markedReadOnly(const std::string& path, const struct stat& st)
{
    if (!S_ISREG(st.st_mode))
        return false;
    const uid_t me = ::geteuid();
    if (me == st.st_uid)
        return (st.st_mode & S_IWUSR) == 0;
    if (me == 0)
        return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
    return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0 && errno == EACCES;
}

// The same for the file a path names (its links followed); false when there is none.
inline bool markedReadOnly(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && markedReadOnly(path, st);
}

} // namespace files
