// What tells one file from another that took its name. Header only, for the same reason as
// Replace.h.
#pragma once

#include <sys/stat.h>

#include <string>

namespace files {

// A file put in place under a name is another inode; its size and time of change tell it apart
// also where an inode number comes back.
struct Identity {
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    long long mtimeNs = 0;
    bool operator==(const Identity&) const = default;
};

// What a write answers, in place of an errno, when the file it would replace is no longer the one
// its save checked (SaveTurn::accept): another user or program put a file under the name since.
inline constexpr int kChangedSinceCheck = 0x10001;

inline Identity identityOf(const struct stat& st)
{
    return {st.st_dev, st.st_ino, st.st_size, static_cast<long long>(st.st_mtim.tv_sec) * 1'000'000'000LL + st.st_mtim.tv_nsec};
}

// The identity of the file `path` names: the link itself, or with `followLinks` the file it leads
// to; false when there is none.
inline bool identityOf(const std::string& path, Identity& id, bool followLinks = false)
{
    struct stat st;
    if ((followLinks ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st)) != 0)
        return false;
    id = identityOf(st);
    return true;
}

} // namespace files
