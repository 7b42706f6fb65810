// Putting a new file in place of an old one so that the step can be taken back. Header only: the
// engine library and the model core both use it, and neither may depend on the other.
//
//   const int e = files::writeFile(target, [&](int fd, const std::string&) {
//       return files::writeAll(fd, bytes.data(), bytes.size());
//   });                                           // 0, or the errno of the step that failed
//
// or, step by step:
//   files::Writing writing(target);               // waits for this program's other writes of it
//   std::string tmp;
//   const int fd = writing.createTemporary(tmp);  // ".<name>.quoral-XXXXXX" beside the target
//   ... write, fsync, close ...
//   if (const int e = files::replaceKeepingOld(tmp, target, keep)) ...
//
// The private files of a writing are named ".<name>.quoral-XXXXXX" (the new file) and that name with
// ".old" (the file it replaces, while the step can still be taken back); no other program gives such
// names, so those left by a save that was killed are removed the next time the program writes that
// file, once no copy of the program holds the folder (FolderHold).
#pragma once

#include "platform/files/Identity.h"
#include "platform/files/Links.h"
#include "platform/files/ReadOnly.h"
#include "platform/threads/Stop.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace files {

// The start of the names of the private files beside the file named `fileName`.
inline std::string temporaryPrefix(const std::string& fileName)
{
    return "." + fileName + ".quoral-";
}

// Whether `name` is one of the private files that `prefix` starts: six letters or digits, as
// mkstemp makes them, and ".old" for the kept file.
inline bool isTemporaryName(std::string_view name, std::string_view prefix)
{
    if (name.substr(0, prefix.size()) != prefix)
        return false;
    std::string_view rest = name.substr(prefix.size());
    if (rest.size() == 10 && rest.substr(6) == ".old")
        rest = rest.substr(0, 6);
    return rest.size() == 6 && std::all_of(rest.begin(), rest.end(), [](char c) {
               return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
           });
}

// A hold on a folder while private files of this process in it are in use: the new file of a
// writing under way, a photo waiting for its rows, an old file kept to be put back. Every copy of
// the program holds the folder (a shared lock of it) while it has such files there, and takes a
// private file for the leftover of a killed save only while no copy holds the folder (the
// exclusive lock, see whileNoneHolds): so no copy removes a file that another still uses. Where
// the folder cannot be opened or locked (a share without locks) nothing is taken for a leftover.
class FolderHold {
public:
    explicit FolderHold(const std::string& folder) : m_fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        if (m_fd >= 0)
            while (::flock(m_fd, LOCK_SH) != 0 && errno == EINTR) {
            }
    }
    ~FolderHold()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FolderHold(const FolderHold&) = delete;
    FolderHold& operator=(const FolderHold&) = delete;

private:
    int m_fd;
};

// A save's turn at a file another copy of the program may save too: held from the save's check that
// no one changed the file since it was read to the end of its writing, so that two copies never
// both pass the check and the later one writes over the other's save unseen. The lock is the old
// file's own (flock, which no other code of the process takes or drops): a copy that waited for it
// checks once the other's new file took the name, and so finds it changed. No file yet, or a file
// system without such locks: no turn. A turn still held at the end of the wait is told by busy().
class SaveTurn {
public:
    explicit SaveTurn(const std::string& target, std::chrono::milliseconds wait = std::chrono::seconds(30))
        : m_fd(::open(target.c_str(), O_RDONLY | O_CLOEXEC))
    {
        if (m_fd < 0)
            return;
        const auto until = std::chrono::steady_clock::now() + wait;
        while (::flock(m_fd, LOCK_EX | LOCK_NB) != 0) {
            const bool held = errno == EWOULDBLOCK || errno == EINTR;
            if (!held || std::chrono::steady_clock::now() >= until) {
                m_busy = held;
                ::close(m_fd);
                m_fd = -1;
                return;
            }
            ::usleep(10000);
        }
    }
    // The wait ended with another copy still holding the turn: it is saving the file now.
    bool busy() const { return m_busy; }
    ~SaveTurn()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    SaveTurn(const SaveTurn&) = delete;
    SaveTurn& operator=(const SaveTurn&) = delete;

private:
    int m_fd;
    bool m_busy = false;
};

// Runs `clean` while no copy of the program (this one included) holds `folder`; false, without
// running it, when one does or the folder cannot be locked.
inline bool whileNoneHolds(const std::string& folder, const std::function<void()>& clean)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool alone = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (alone)
        clean();
    ::close(fd);
    return alone;
}

namespace detail {

// This process's writings under way, by target, and the private files left in each folder when
// the program came to it first in this run.
struct Writings {
    std::mutex m;
    std::condition_variable cv;
    std::set<std::string> busy;
    std::map<std::string, bool> folders; // listed (true) or being listed
    std::map<std::string, std::vector<std::string>> leftovers; // by target
    // The folders this process holds, by path: one lock each, however many files hold it. The
    // kernel looks through a file's locks at each lock taken or dropped, so an import's thousands
    // of photos, each with a lock of its own, would make every step slower than the one before.
    std::map<std::string, std::weak_ptr<const FolderHold>> holds;
};

inline Writings& writings()
{
    // Never destroyed: a writing given up may still end after the program's statics went.
    static Writings* w = new Writings;
    return *w;
}

// A hold of `folder` for one more file there: the process's hold of it when it has one.
inline std::shared_ptr<const FolderHold> holdFolder(const std::string& folder)
{
    Writings& w = writings();
    {
        const std::lock_guard lock(w.m);
        if (auto held = w.holds[folder].lock())
            return held;
    }
    // Taken outside the mutex: the lock may wait for another copy's cleaning of the folder.
    auto hold = std::make_shared<const FolderHold>(folder);
    const std::lock_guard lock(w.m);
    if (auto held = w.holds[folder].lock())
        return held;
    w.holds[folder] = hold;
    return hold;
}

inline mode_t currentUmask()
{
    // umask() cannot be read without being set, which would race with other threads' files.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Umask:", 0) == 0)
            return mode_t(std::strtol(line.c_str() + 6, nullptr, 8));
    return 022;
}

} // namespace detail

// One writing of a file by this program. While it lives, another writing of the same file in this
// process waits: a save given up while a share kept it waiting still ends (and takes its step back)
// before a later save of that file begins, so it never touches what the later one wrote. The first
// writing into a folder in a run lists the private files found there; each writing removes those
// of its own file while no copy of the program holds the folder (until then they may be another
// copy's files in use), and holds the folder itself while it lives.
class Writing {
public:
    explicit Writing(const std::string& target)
    {
        std::error_code ec;
        const std::filesystem::path absolute = std::filesystem::absolute(target, ec);
        m_target = (ec ? std::filesystem::path(target) : absolute).lexically_normal();
        m_key = m_target.string();
        detail::Writings& w = detail::writings();
        std::vector<std::string> leftovers;
        bool list = false;
        {
            std::unique_lock lock(w.m);
            w.cv.wait(lock, [&] { return !w.busy.count(m_key); });
            w.busy.insert(m_key);
            // A file this process makes in the folder comes after the listing, never in it.
            list = w.folders.try_emplace(folder().string(), false).second;
            if (!list)
                w.cv.wait(lock, [&] { return w.folders[folder().string()]; });
        }
        if (list) {
            listLeftovers();
            {
                const std::lock_guard lock(w.m);
                w.folders[folder().string()] = true;
            }
            w.cv.notify_all();
        }
        {
            const std::lock_guard lock(w.m);
            if (auto it = w.leftovers.find(m_key); it != w.leftovers.end()) {
                leftovers = std::move(it->second);
                w.leftovers.erase(it);
            }
        }
        if (!leftovers.empty() && !whileNoneHolds(folder().string(), [&] {
                for (const std::string& path : leftovers)
                    ::unlink(path.c_str());
            })) {
            // Tried again at the next writing of the file.
            const std::lock_guard lock(w.m);
            auto& list = w.leftovers[m_key];
            list.insert(list.end(), leftovers.begin(), leftovers.end());
        }
        m_hold = detail::holdFolder(folder().string());
    }
    ~Writing()
    {
        detail::Writings& w = detail::writings();
        {
            const std::lock_guard lock(w.m);
            w.busy.erase(m_key);
        }
        w.cv.notify_all();
    }
    Writing(const Writing&) = delete;
    Writing& operator=(const Writing&) = delete;

    // A new empty file beside the target, for this writing alone, with the target's permissions
    // (or a new file's); its descriptor, or -1 with errno.
    int createTemporary(std::string& path) const
    {
        path = (folder() / (temporaryPrefix(m_target.filename().string()) + "XXXXXX")).string();
        const int fd = ::mkostemp(path.data(), O_CLOEXEC);
        if (fd < 0) {
            const int e = errno;
            path.clear();
            errno = e;
            return -1;
        }
        // Best kept: a file system without permissions or owners refuses the change and the data
        // is sound. The group first (and, for the superuser, the owner), so that the other members
        // of a shared folder's group keep their rights; a change of owner clears set-id bits, which
        // the mode then puts back.
        struct stat st;
        if (::stat(m_target.c_str(), &st) == 0) {
            (void)::fchown(fd, ::geteuid() == 0 ? st.st_uid : uid_t(-1), st.st_gid);
            (void)::fchmod(fd, st.st_mode & 07777);
        } else {
            (void)::fchmod(fd, 0666 & ~detail::currentUmask());
        }
        return fd;
    }

    // The hold on the folder this writing keeps: whoever keeps a private file of it past the
    // writing keeps the hold too.
    const std::shared_ptr<const FolderHold>& hold() const { return m_hold; }

private:
    std::filesystem::path folder() const
    {
        return m_target.has_parent_path() ? m_target.parent_path() : std::filesystem::path(".");
    }

    // Every private file of the folder, filed under the file it was for.
    void listLeftovers() const
    {
        const std::filesystem::path dir = folder();
        DIR* d = ::opendir(dir.c_str());
        if (!d)
            return;
        std::map<std::string, std::vector<std::string>> found;
        while (const dirent* e = ::readdir(d)) {
            const std::string_view name(e->d_name);
            const std::size_t mark = name.rfind(".quoral-");
            if (name.size() < 2 || name[0] != '.' || mark == std::string_view::npos || mark < 2)
                continue;
            const std::string fileName(name.substr(1, mark - 1));
            if (isTemporaryName(name, temporaryPrefix(fileName)))
                found[(dir / fileName).lexically_normal().string()].push_back((dir / name).string());
        }
        ::closedir(d);
        if (found.empty())
            return;
        detail::Writings& w = detail::writings();
        const std::lock_guard lock(w.m);
        for (auto& [target, paths] : found) {
            auto& list = w.leftovers[target];
            list.insert(list.end(), paths.begin(), paths.end());
        }
    }

    std::filesystem::path m_target;
    std::string m_key;
    std::shared_ptr<const FolderHold> m_hold;
};

// A file put in place of a target, as putInPlace leaves it: what it was, and the old file's
// second name (empty when there was none). For a file taken out of its name (moveAside), nothing
// was put in its place (`removed`) and `kept` is its second name.
struct Placed {
    Identity identity;
    std::string kept;
    bool removed = false;
    std::shared_ptr<const FolderHold> hold; // while the old file is kept
};

namespace detail {

// `written` takes the name `target`, which no file holds: EEXIST, with nothing changed, when one
// took it meanwhile.
inline int placeNew(const std::string& written, const std::string& target)
{
    if (::renameat2(AT_FDCWD, written.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return errno;
    // A file system without that kind of renaming: a second name is made only where there is none.
    if (::link(written.c_str(), target.c_str()) == 0) {
        ::unlink(written.c_str());
        return 0;
    }
    if (errno == EEXIST || (errno != EPERM && errno != EOPNOTSUPP))
        return errno;
    // Nor second names: as near as the file system allows.
    struct stat st;
    if (::lstat(target.c_str(), &st) == 0)
        return EEXIST;
    return std::rename(written.c_str(), target.c_str()) == 0 ? 0 : errno;
}

} // namespace detail

// Takes back what putInPlace did, unless the target is no longer the file it put there (a later
// writing replaced it): then that file stays and only the old file's second name goes. True when
// the target is as it was before.
inline bool takeBack(const std::string& target, const Placed& placed)
{
    if (placed.removed) {
        // The old file comes back unless another file took its name meanwhile.
        const int e = detail::placeNew(placed.kept, target);
        if (e == EEXIST)
            ::unlink(placed.kept.c_str());
        return e == 0;
    }
    Identity now;
    if (!identityOf(target, now) || !(now == placed.identity)) {
        if (!placed.kept.empty())
            ::unlink(placed.kept.c_str());
        return false;
    }
    if (placed.kept.empty())
        return ::unlink(target.c_str()) == 0;
    return std::rename(placed.kept.c_str(), target.c_str()) == 0;
}

// Puts `written` (a whole file, on disk, beside `target`, made through the caller's Writing of
// `target`) in place of `target`. `allow`, when given, is shown the target as it is at that moment
// (null when there is none) and answers 0 to go on or the errno to refuse with; a file the user
// marked read-only is refused after it (kReadOnlyFile). A new name is
// taken only where no file took it meanwhile. The old file keeps a second name (or, where the file
// system has none, a copy), `placed.kept`, for the caller to remove or put back (takeBack). `keep`
// answers whether the new file is still wanted: asked once it is in place (before, where the old
// one cannot be kept under a second name), and when it answers false the step is taken back.
// Returns 0, ECANCELED when `keep` answered false, or the errno of the refusal or of the failed
// step; on any error the target is as it was and `written` is still there. With `mustKeepOld` an
// old file that can be kept under no second name is not replaced (the errno of that step): the
// caller takes the step back later, when it no longer asks `keep`.
inline int putInPlace(const std::string& written, const std::string& target, const std::function<bool()>& keep,
                      Placed& placed, const std::function<int(const struct stat*)>& allow = {},
                      bool mustKeepOld = false)
{
    placed = {};
    if (!identityOf(written, placed.identity))
        return errno;
    // A file that takes the name meanwhile is judged again.
    for (int attempt = 0; attempt < 8; ++attempt) {
        struct stat st;
        const bool hadOld = ::lstat(target.c_str(), &st) == 0;
        if (!hadOld && errno != ENOENT)
            return errno;
        if (allow)
            if (const int refused = allow(hadOld ? &st : nullptr))
                return refused;
        if (hadOld && markedReadOnly(target, st))
            return kReadOnlyFile;
        if (!hadOld) {
            const int e = detail::placeNew(written, target);
            if (e == EEXIST)
                continue;
            if (e != 0)
                return e;
        } else {
            std::string old = written + ".old";
            std::error_code copyError;
            int keptError = 0;
            if (::link(target.c_str(), old.c_str()) != 0) {
                keptError = errno;
                if (!std::filesystem::copy_file(target, old, std::filesystem::copy_options::overwrite_existing, copyError)) {
                    ::unlink(old.c_str());
                    old.clear();
                    if (mustKeepOld)
                        return keptError;
                }
            }
            if (old.empty() && !keep())
                return ECANCELED;
            if (std::rename(written.c_str(), target.c_str()) != 0) {
                const int e = errno;
                if (!old.empty())
                    ::unlink(old.c_str());
                return e;
            }
            placed.kept = old;
            if (old.empty())
                return 0; // `keep` was asked
            const std::filesystem::path folder = std::filesystem::path(target).parent_path();
            placed.hold = detail::holdFolder(folder.empty() ? std::string(".") : folder.string());
        }
        if (!keep()) {
            takeBack(target, placed);
            placed = {};
            return ECANCELED;
        }
        return 0;
    }
    return EEXIST;
}

// Takes the file `target` names out of its name, through the caller's Writing of `target`: it is
// kept under a private name beside it, `placed.kept`, for the caller to remove once the step is sure
// or to put back (takeBack). `allow` is shown the file first, as putInPlace shows it. Returns 0
// (with `placed.kept` empty when no file had the name), or the errno of the refusal or of the
// failed step, the file then where it was.
inline int moveAside(const Writing& writing, const std::string& target, Placed& placed,
                     const std::function<int(const struct stat*)>& allow = {})
{
    placed = {};
    // A file that takes the name meanwhile is judged again.
    for (int attempt = 0; attempt < 8; ++attempt) {
        struct stat st;
        if (::lstat(target.c_str(), &st) != 0)
            return errno == ENOENT ? 0 : errno;
        if (allow)
            if (const int refused = allow(&st))
                return refused;
        std::string kept;
        const int fd = writing.createTemporary(kept);
        if (fd < 0)
            return errno;
        ::close(fd);
        if (std::rename(target.c_str(), kept.c_str()) != 0) {
            const int e = errno;
            ::unlink(kept.c_str());
            return e == ENOENT ? 0 : e;
        }
        Identity moved;
        if (identityOf(kept, moved) && moved == identityOf(st)) {
            placed.kept = kept;
            placed.removed = true;
            placed.hold = writing.hold();
            return 0;
        }
        // Not the file judged: it goes back unless yet another took the name.
        if (detail::placeNew(kept, target) != 0)
            return EEXIST;
    }
    return EEXIST;
}

// Renames `written` (a whole file, on disk, beside `target`, made through the caller's Writing of
// `target`) over `target`, as putInPlace does, and lets the old file go once `keep` answered.
// Returns 0, ECANCELED when `keep` answered false (nothing changed, `written` removed), or the
// renaming's errno (`written` removed).
inline int replaceKeepingOld(const std::string& written, const std::string& target, const std::function<bool()>& keep)
{
    Placed placed;
    if (const int e = putInPlace(written, target, keep, placed); e != 0) {
        ::unlink(written.c_str());
        return e;
    }
    // The second name goes on a thread of its own: the new file is in place, and whoever waits for
    // it does not wait for a share that stops answering now.
    if (!placed.kept.empty())
        thr::waitAside([old = placed.kept](const std::function<bool()>&) { ::unlink(old.c_str()); },
                       std::chrono::milliseconds(0));
    return 0;
}

// Writes all of `size` bytes to `fd`: 0, or the errno of the write that failed (EIO for one that
// wrote nothing).
inline int writeAll(int fd, const void* data, std::size_t size)
{
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n == 0 ? EIO : errno;
        p += n;
        size -= std::size_t(n);
    }
    return 0;
}

// Writes the file `target` names (its links followed, so that a link stays a link) as every route
// of the program does: `write` fills a new private file beside it, open as `fd` and named `path`
// (for a writer that opens it itself), and answers 0 or the errno of what failed; the file is then
// flushed to the disk and put in place of the old one (replaceKeepingOld, with `keep`). Returns 0,
// ECANCELED, or the errno of the step that failed, the old file then as it was.
inline int writeFile(const std::string& target, const std::function<int(int fd, const std::string& path)>& write,
                     const std::function<bool()>& keep = [] { return true; })
{
    std::filesystem::path resolved;
    std::error_code ec;
    if (!resolveLinks(target, resolved, ec))
        return ec.value();
    // Refused before anything is written; putInPlace decides it again as it puts the file in place.
    if (struct stat st; ::lstat(resolved.c_str(), &st) == 0 && markedReadOnly(resolved.string(), st))
        return kReadOnlyFile;
    const Writing writing(resolved.string());
    std::string tmp;
    const int fd = writing.createTemporary(tmp);
    if (fd < 0)
        return errno;
    int e = write(fd, tmp);
    if (::close(fd) != 0 && e == 0)
        e = errno;
    if (e == 0) {
        // Flushed as named now: a writer that opened it itself may have put another file there.
        const int named = ::open(tmp.c_str(), O_RDONLY | O_CLOEXEC);
        if (named < 0 || ::fsync(named) != 0)
            e = errno;
        if (named >= 0)
            ::close(named);
    }
    if (e != 0) {
        ::unlink(tmp.c_str());
        return e;
    }
    return replaceKeepingOld(tmp, resolved.string(), keep);
}

// Writes `size` bytes as the file `target` names (see writeFile): 0 or the errno of what failed.
inline int writeBytes(const std::string& target, const void* data, std::size_t size)
{
    return writeFile(target, [&](int fd, const std::string&) { return writeAll(fd, data, size); });
}

} // namespace files
