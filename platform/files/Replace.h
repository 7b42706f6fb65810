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
//   const int fd = writing.createTemporary(tmp);  // ".<name>.quoral-XXXXXX-<owner>" beside the target
//   ... write, fsync, close ...
//   if (const int e = files::replaceKeepingOld(tmp, target, keep)) ...
//
// Private files. A writing's new file is named ".<name>.quoral-XXXXXX-<owner>", and the old file it
// replaces, while the step can still be taken back, that name with ".old"; <owner> says whose it is:
// the computer (its boot and the process-id space its copies count in), the process and when the
// process started. No other program gives such names. Those of a save that was killed are removed
// the next time the program writes that file: at once when their owner ran on this computer and is
// gone, and otherwise (a copy on another computer, whose life cannot be asked) only once the file
// has not changed for a week, longer than any save lasts. Names of older copies, without an owner
// (".<name>.quoral-XXXXXX" and ".old"), fall under the week too. Older copies take only names of
// that older form for theirs, so they never remove a file of this one; the names keep the form
// ".<name>.quoral-..." by which they are known as the program's private files.
//
// A save's turn at a file (SaveTurn) and what the turn and the leftover rule guarantee, by where the
// folder lives:
//
//   folder on            the turn (two saves of one file)              leftovers (private files) removed
//   local disk           never both between check and replace          a dead owner's of this computer at
//   NFS v3 (lockd), v4   the same, on every computer (server's lock)   once; any other only after a week
//   SMB, Linux >= 5.5    the same, on every computer (byte range)      without change; no lock of the
//   SMB, Linux < 5.5     the same: record locks reach the server       folder is used, on any of them
//
// The turn is a record lock (fcntl, open file description lock) of one byte far past the file's
// data, taken through a descriptor open for writing: clients send such locks to an NFS or SMB server
// (unlike flock, which SMB clients before Linux 5.5 keep on their computer and NFS turns into a
// record lock that needs a descriptor open for writing), a server with mandatory byte-range locks
// still lets every copy read the whole file, and closing another descriptor of the file in the
// process does not drop it. A lock refused for any other reason than another copy's hold (ENOLCK of
// an NFS v3 server without lockd, EBADF of a client that refuses it; a file this user may not
// write takes none) gives no turn: the save then rests on the check that the file is the one it
// checked, made again just before the replace (SaveTurn::allows), so two saves without the turn both
// go through only when both replace within the same instant (on NFS, within the seconds its client
// may keep a name's answer). An NFS share mounted with "nolock" (or "local_lock"), or an SMB one
// with "nobrl", keeps locks on each computer, and no program can tell. On a disk of this computer
// the turn also takes the flock that older copies took for theirs, so that a save waits for an
// older copy's too (an older copy does not wait for a newer one's record lock; the newer one's
// check just before the replace still finds an older copy's save made first).
#pragma once

#include "platform/files/Identity.h"
#include "platform/files/Links.h"
#include "platform/files/ReadOnly.h"
#include "platform/threads/Stop.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

namespace files {

// The start of the names of the private files beside the file named `fileName`.
inline std::string temporaryPrefix(const std::string& fileName)
{
    return "." + fileName + ".quoral-";
}

namespace detail {

// The first line of a small file of the system (/proc), read with plain calls; empty when unreadable.
inline std::string firstLine(const char* path)
{
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    char buffer[512];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer - 1)) < 0 && errno == EINTR) {
    }
    ::close(fd);
    if (n <= 0)
        return {};
    std::string line(buffer, std::size_t(n));
    return line.substr(0, line.find('\n'));
}

// When the process `pid` started, in clock ticks since the boot; 0 when that cannot be read.
inline unsigned long long processStart(long long pid)
{
    const std::string stat = firstLine(("/proc/" + std::to_string(pid) + "/stat").c_str());
    // The name in parentheses may hold anything; the fields after it are plain.
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos)
        return 0;
    std::size_t at = close + 1;
    // The start time is the 22nd field, the 20th after the name.
    for (int field = 3; field < 22; ++field) {
        at = stat.find(' ', at + 1);
        if (at == std::string::npos)
            return 0;
    }
    return std::strtoull(stat.c_str() + at + 1, nullptr, 10);
}

// This computer, as the processes of its copies count it: its boot and its process-id space (a
// container is a computer of its own), 16 hexadecimal digits. Where that cannot be read, a mark of
// this process alone, which no other process takes for its own computer's.
inline const std::string& thisComputer()
{
    static const std::string mark = [] {
        const std::string boot = firstLine("/proc/sys/kernel/random/boot_id");
        char space[128] = {};
        const ssize_t n = ::readlink("/proc/self/ns/pid", space, sizeof space - 1);
        std::uint64_t h = 1469598103934665603ULL;
        std::string seen = boot + "/" + (n > 0 ? std::string(space, std::size_t(n)) : std::string());
        if (boot.empty() || n <= 0)
            seen += "/" + std::to_string(std::random_device{}()) + std::to_string(std::random_device{}());
        for (const unsigned char c : seen)
            h = (h ^ c) * 1099511628211ULL;
        char hex[17];
        std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
        return std::string(hex);
    }();
    return mark;
}

// The owner part of this process's private names: "<computer>-<pid>-<start>".
inline const std::string& ownerMark()
{
    static const std::string mark =
        thisComputer() + "-" + std::to_string(::getpid()) + "-" + std::to_string(processStart(::getpid()));
    return mark;
}

// Whether the process `pid` of this computer, started at `start`, still runs (a process that took
// its id since is another). A process of another user counts; one whose start cannot be read too.
inline bool processAlive(long long pid, unsigned long long start)
{
    if (pid <= 0 || pid > 0x7fffffff)
        return false;
    if (::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
        return false;
    const unsigned long long now = processStart(pid);
    return now == 0 || now == start;
}

inline bool allDigits(std::string_view s, bool hex)
{
    return !s.empty() && std::all_of(s.begin(), s.end(), [hex](char c) {
        return (c >= '0' && c <= '9') || (hex && c >= 'a' && c <= 'f');
    });
}

} // namespace detail

// A private file's name as read: whose it is, when it says so.
struct PrivateName {
    bool owned = false; // false: a name of an older copy, which says no owner
    std::string computer;
    long long pid = 0;
    unsigned long long start = 0;
};

// The private file `name` of the file whose prefix is `prefix`, read; nothing for any other name.
// Six letters or digits, as mkstemp makes them, the owner's part, and ".old" for the kept file.
inline std::optional<PrivateName> privateName(std::string_view name, std::string_view prefix)
{
    if (name.substr(0, prefix.size()) != prefix)
        return std::nullopt;
    std::string_view rest = name.substr(prefix.size());
    if (rest.size() > 4 && rest.substr(rest.size() - 4) == ".old")
        rest.remove_suffix(4);
    if (rest.size() < 6 || !std::all_of(rest.begin(), rest.begin() + 6, [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        }))
        return std::nullopt;
    PrivateName read;
    if (rest.size() == 6)
        return read;
    // "-<computer>-<pid>-<start>"
    std::string_view owner = rest.substr(6);
    if (owner.size() < 2 || owner[0] != '-')
        return std::nullopt;
    owner.remove_prefix(1);
    const std::size_t a = owner.find('-');
    const std::size_t b = a == std::string_view::npos ? a : owner.find('-', a + 1);
    if (b == std::string_view::npos)
        return std::nullopt;
    const std::string_view computer = owner.substr(0, a), pid = owner.substr(a + 1, b - a - 1),
                           start = owner.substr(b + 1);
    if (computer.size() != 16 || !detail::allDigits(computer, true) || pid.size() > 10 || !detail::allDigits(pid, false)
        || start.size() > 20 || !detail::allDigits(start, false))
        return std::nullopt;
    read.owned = true;
    read.computer = std::string(computer);
    read.pid = std::stoll(std::string(pid));
    read.start = std::stoull(std::string(start));
    return read;
}

// How long a private file whose owner cannot be asked stays untouched (its time of change, as the
// file system keeps it, against that of a file made now beside it).
inline constexpr std::chrono::hours kUnaskedOwnerKeeps{24 * 7};

// Whether the private file `name` is a leftover of a save that will never end, so that it may be
// removed: its owner ran on this computer and is gone, or, for any other (a copy on another
// computer, an older copy), the file has not changed for kUnaskedOwnerKeeps. `changedNs` is the
// file's time of change and `nowNs` that of a file made now in the same folder.
inline bool abandoned(const PrivateName& name, long long changedNs, long long nowNs)
{
    if (name.owned && name.computer == detail::thisComputer())
        return !detail::processAlive(name.pid, name.start);
    return nowNs - changedNs >= std::chrono::duration_cast<std::chrono::nanoseconds>(kUnaskedOwnerKeeps).count();
}

// A save's turn at a file that other copies of the program, on this computer or on others, may
// save too (see the table at the top): held from the save's check that no one changed the file
// since it was read to the moment its new file has taken the name, so that two copies never both
// pass the check and the later one writes over the other's save unseen. A copy that waited for
// the turn takes it at the file that then has the name, so it finds the other's save. The turn
// is never held while the user is asked something.
class SaveTurn {
public:
    // What the look at the file waits for, for whoever shows the wait.
    enum Waiting : int {
        FileSystem = 0, // a call the file system has not answered yet
        OtherCopy = 1,  // the turn, which another copy holds
        ThisCopy = 2,   // the turn, which an earlier save of this copy holds (one given up, still waiting)
    };

    // Takes the turn at the file `target` names (links followed) and looks at the file through
    // it. While another copy holds the turn it waits, until `givenUp` answers true (abandoned()).
    // `waiting`, when given, is kept told what the wait is for.
    explicit SaveTurn(const std::string& target, const std::function<bool()>& givenUp = {},
                      std::atomic<int>* waiting = nullptr)
    {
        const auto given = [&] { return givenUp && givenUp(); };
        const auto tell = [&](Waiting w) {
            if (waiting)
                waiting->store(w);
        };
        for (;;) {
            tell(FileSystem);
            int notWritable = 0;
            const int fd = open(target, given, notWritable);
            if (fd < 0) {
                if (errno == ENOENT)
                    return; // no file: nothing to hold, nothing found
                if (errno == ECANCELED)
                    m_abandoned = true;
                else
                    m_lookError = errno;
                return;
            }
            // A turn this process holds already at the file is an earlier save's of this copy.
            const auto tellHolder = [&](Waiting w) {
                struct stat held;
                tell(w == OtherCopy && ::fstat(fd, &held) == 0 && heldHere(held) ? ThisCopy : w);
            };
            m_lockError = notWritable ? notWritable : lock(fd, given, tellHolder);
            if (m_lockError == 0)
                m_lockError = olderCopiesTurn(fd, given, tellHolder);
            if (m_lockError == ECANCELED) {
                ::close(fd);
                m_lockError = 0;
                m_abandoned = true;
                return;
            }
            tell(FileSystem);
            struct stat st;
            if (::fstat(fd, &st) != 0) {
                m_lookError = errno;
                ::close(fd);
                return;
            }
            if (m_lockError == 0) {
                // A copy that held the turn before may have put its file under the name meanwhile:
                // the turn is taken again at that file. The name is looked up anew (a share's
                // client checks an opening with the server).
                const int named = names(target, st);
                if (named != 0) {
                    ::close(fd);
                    if (named != ESTALE) {
                        m_lookError = named;
                        return;
                    }
                    if (given()) {
                        m_abandoned = true;
                        return;
                    }
                    continue;
                }
            }
            m_fd = fd;
            m_found = identityOf(st);
            if (m_lockError == 0)
                hold(st, +1);
            return;
        }
    }
    ~SaveTurn()
    {
        if (m_fd >= 0) {
            if (m_lockError == 0)
                hold(m_heldAt, -1);
            ::close(m_fd);
        }
    }
    SaveTurn(const SaveTurn&) = delete;
    SaveTurn& operator=(const SaveTurn&) = delete;

    // Whether this save holds the turn.
    bool held() const { return m_fd >= 0 && m_lockError == 0; }
    // The wait for the turn was given up (`givenUp`): nothing was looked at, nothing is held.
    bool abandoned() const { return m_abandoned; }
    // The errno of a look at the file that failed (other than for no file); 0 otherwise.
    int lookError() const { return m_lookError; }
    // The errno of the lock the file system did not give; 0 when it gave it (or there is no file).
    int lockError() const { return m_lockError; }
    // The file under the name, as the turn found it through its descriptor: none when no file has
    // the name (or the look failed).
    const std::optional<Identity>& found() const { return m_found; }

    // The file the save checked and means to replace (none: no file), required of the name at the
    // moment the new file takes it (allows).
    void accept(const std::optional<Identity>& file)
    {
        const std::lock_guard lock(m_m);
        m_accepted = file;
        m_checked = true;
    }
    // For putInPlace: 0 when the file `st` describes (null: none) is the one accepted, or nothing
    // was accepted; kChangedSinceCheck otherwise.
    int allows(const struct stat* st) const
    {
        const std::lock_guard lock(m_m);
        if (!m_checked)
            return 0;
        if (!st)
            return m_accepted ? kChangedSinceCheck : 0;
        return m_accepted && *m_accepted == identityOf(*st) ? 0 : kChangedSinceCheck;
    }
    // The file the save put in place under the name, once it did.
    void placed(const Identity& file)
    {
        const std::lock_guard lock(m_m);
        m_written = file;
    }
    std::optional<Identity> written() const
    {
        const std::lock_guard lock(m_m);
        return m_written;
    }

private:
    // The byte the turn locks: far past the data of any file the program saves, so that a server
    // whose byte-range locks are mandatory (SMB on Windows) still lets every copy read every byte.
    static constexpr off_t kTurnByte = off_t(1) << 30;

    // Opens the file to take its turn: for writing, which a lock for writing needs (or, where
    // this user may not write it, to read, the reason in `notWritable`). An opening that a lease
    // holds (a share's client still writing it) is tried again. -1 with errno (ECANCELED when
    // given up).
    static int open(const std::string& target, const std::function<bool()>& given, int& notWritable)
    {
        for (;;) {
            const int flags = (notWritable ? O_RDONLY : O_RDWR) | O_NONBLOCK | O_CLOEXEC;
            const int fd = ::open(target.c_str(), flags);
            if (fd >= 0)
                return fd;
            if (!notWritable && (errno == EACCES || errno == EPERM || errno == EROFS || errno == ETXTBSY || errno == EISDIR)) {
                notWritable = errno;
                continue;
            }
            if (errno != EWOULDBLOCK && errno != EINTR)
                return -1;
            if (given()) {
                errno = ECANCELED;
                return -1;
            }
            ::usleep(10000);
        }
    }

    // Locks the turn's byte of `fd`, waiting while another copy holds it: 0, ECANCELED when given
    // up, or the errno of a refusal for any other reason.
    template <class Tell>
    static int lock(int fd, const std::function<bool()>& given, const Tell& tell)
    {
        for (;;) {
            struct flock turn = {};
            turn.l_type = F_WRLCK;
            turn.l_whence = SEEK_SET;
            turn.l_start = kTurnByte;
            turn.l_len = 1;
            if (::fcntl(fd, F_OFD_SETLK, &turn) == 0)
                return 0;
            if (errno == EINTR)
                continue;
            if (errno != EAGAIN && errno != EACCES)
                return errno;
            tell(OtherCopy);
            if (given())
                return ECANCELED;
            ::usleep(10000);
        }
    }

    // Older copies of the program take their turn with flock: on a disk of this computer, where
    // that lock means one thing to every copy, a save waits for an older copy's turn too. On NFS
    // older copies get none, and on SMB, whose newer clients lock the whole file on the server for
    // it, a flock would keep every other computer from reading the file. 0, or ECANCELED when
    // given up; a flock refused for another reason is no one's turn.
    template <class Tell>
    static int olderCopiesTurn(int fd, const std::function<bool()>& given, const Tell& tell)
    {
        struct statfs fs;
        if (::fstatfs(fd, &fs) != 0)
            return 0;
        switch (static_cast<unsigned long>(fs.f_type)) {
        case 0x6969UL:     // NFS
        case 0x517BUL:     // SMB
        case 0xFF534D42UL: // CIFS
        case 0xFE534D42UL: // SMB2
            return 0;
        }
        while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno == EINTR)
                continue;
            if (errno != EWOULDBLOCK)
                return 0;
            tell(OtherCopy);
            if (given())
                return ECANCELED;
            ::usleep(10000);
        }
        return 0;
    }

    // 0 when the name `target` still leads to the file `held` describes; ESTALE when it leads to
    // another file or none, or the errno of a look that failed.
    static int names(const std::string& target, const struct stat& held)
    {
        if (held.st_nlink == 0)
            return ESTALE;
        const int fd = ::open(target.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return errno == ENOENT || errno == EWOULDBLOCK ? ESTALE : errno;
        struct stat now;
        const int e = ::fstat(fd, &now) == 0 ? 0 : errno;
        ::close(fd);
        if (e != 0)
            return e;
        return now.st_dev == held.st_dev && now.st_ino == held.st_ino ? 0 : ESTALE;
    }

    // The files whose turn this process holds, by device and inode.
    struct Held {
        std::mutex m;
        std::map<std::pair<dev_t, ino_t>, int> files;
    };
    static Held& heldTurns()
    {
        // Never destroyed: a save given up may end after the program's statics went.
        static Held* held = new Held;
        return *held;
    }
    void hold(const struct stat& st, int change)
    {
        m_heldAt = st;
        Held& h = heldTurns();
        const std::lock_guard lock(h.m);
        if ((h.files[{st.st_dev, st.st_ino}] += change) <= 0)
            h.files.erase({st.st_dev, st.st_ino});
    }
    static bool heldHere(const struct stat& st)
    {
        Held& h = heldTurns();
        const std::lock_guard lock(h.m);
        return h.files.count({st.st_dev, st.st_ino}) > 0;
    }

    int m_fd = -1;
    struct stat m_heldAt = {};
    bool m_abandoned = false;
    int m_lookError = 0;
    int m_lockError = 0;
    std::optional<Identity> m_found;
    mutable std::mutex m_m;
    bool m_checked = false;
    std::optional<Identity> m_accepted;
    std::optional<Identity> m_written;
};

namespace detail {

// This process's writings under way, by target, and the private files found in each folder when
// a writing last listed it.
struct Writings {
    struct Listing {
        bool listing = false;   // a writing is listing the folder now
        bool listed = false;    // listed, within batch `batch`
        std::uint64_t batch = 0;
    };
    std::mutex m;
    std::condition_variable cv;
    std::set<std::string> busy;
    std::map<std::string, Listing> folders;
    std::map<std::string, std::vector<std::string>> leftovers; // by target
    int batches = 0;         // WritingBatch scopes open
    std::uint64_t batch = 0; // the number of the batch open now (a new one when the first opens)
};

inline Writings& writings()
{
    // Never destroyed: a writing given up may still end after the program's statics went.
    static Writings* w = new Writings;
    return *w;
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

// A job that writes many files (an import's photos, a record's photos): while one lives, each
// folder is listed for leftovers once, by the job's first writing there, not by each writing.
// Outside any, every writing lists its folder.
class WritingBatch {
public:
    WritingBatch()
    {
        detail::Writings& w = detail::writings();
        const std::lock_guard lock(w.m);
        if (w.batches++ == 0)
            ++w.batch;
    }
    ~WritingBatch()
    {
        detail::Writings& w = detail::writings();
        const std::lock_guard lock(w.m);
        --w.batches;
    }
    WritingBatch(const WritingBatch&) = delete;
    WritingBatch& operator=(const WritingBatch&) = delete;
};

// One writing of a file by this program. While it lives, another writing of the same file in this
// process waits: a save given up while a share kept it waiting still ends (and takes its step back)
// before a later save of that file begins, so it never touches what the later one wrote. A writing
// lists the private files of its folder (once per WritingBatch), so that a copy that died at any
// time leaves nothing past the next writing of its file; each writing removes those of its own file
// that are leftovers (abandoned), and keeps the others for a later writing.
class Writing {
public:
    explicit Writing(const std::string& target)
    {
        std::error_code ec;
        const std::filesystem::path absolute = std::filesystem::absolute(target, ec);
        m_target = (ec ? std::filesystem::path(target) : absolute).lexically_normal();
        m_key = m_target.string();
        detail::Writings& w = detail::writings();
        const std::string dir = folder().string();
        bool list = false;
        {
            std::unique_lock lock(w.m);
            w.cv.wait(lock, [&] { return !w.busy.count(m_key); });
            w.busy.insert(m_key);
            w.cv.wait(lock, [&] { return !w.folders[dir].listing; });
            detail::Writings::Listing& f = w.folders[dir];
            list = !f.listed || w.batches == 0 || f.batch != w.batch;
            if (list)
                f = {true, false, w.batch};
        }
        if (list) {
            listLeftovers();
            {
                const std::lock_guard lock(w.m);
                detail::Writings::Listing& f = w.folders[dir];
                f.listing = false;
                f.listed = true;
            }
            w.cv.notify_all();
        }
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
    // (or a new file's); its descriptor, or -1 with errno. The leftovers of the target's earlier
    // writings go first, judged against the time the new file was made.
    int createTemporary(std::string& path) const
    {
        const std::string owner = "-" + detail::ownerMark();
        path = (folder() / (temporaryPrefix(m_target.filename().string()) + "XXXXXX" + owner)).string();
        const int fd = ::mkostemps(path.data(), int(owner.size()), O_CLOEXEC);
        if (fd < 0) {
            const int e = errno;
            path.clear();
            errno = e;
            return -1;
        }
        if (struct stat made; ::fstat(fd, &made) == 0)
            removeLeftovers(made);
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

private:
    std::filesystem::path folder() const
    {
        return m_target.has_parent_path() ? m_target.parent_path() : std::filesystem::path(".");
    }

    static long long changedNs(const struct stat& st)
    {
        return static_cast<long long>(st.st_ctim.tv_sec) * 1'000'000'000LL + st.st_ctim.tv_nsec;
    }

    // Removes the target's private files listed so far that are leftovers (`made`: a file just made
    // beside them); the others wait for a later writing.
    void removeLeftovers(const struct stat& made) const
    {
        detail::Writings& w = detail::writings();
        std::vector<std::string> listed;
        {
            const std::lock_guard lock(w.m);
            if (auto it = w.leftovers.find(m_key); it != w.leftovers.end()) {
                listed = std::move(it->second);
                w.leftovers.erase(it);
            }
        }
        std::vector<std::string> kept;
        const std::string prefix = temporaryPrefix(m_target.filename().string());
        for (const std::string& path : listed) {
            struct stat st;
            if (::lstat(path.c_str(), &st) != 0)
                continue;
            const std::optional<PrivateName> name =
                privateName(std::filesystem::path(path).filename().string(), prefix);
            if (name && abandoned(*name, changedNs(st), changedNs(made)))
                ::unlink(path.c_str());
            else
                kept.push_back(path);
        }
        if (kept.empty())
            return;
        const std::lock_guard lock(w.m);
        auto& list = w.leftovers[m_key];
        list.insert(list.end(), kept.begin(), kept.end());
    }

    // Every private file of the folder, filed under the file it was for. This process's own files
    // found there (of its other writings under way, or kept to take a step back) name a live owner
    // and are never taken for leftovers.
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
            if (privateName(name, temporaryPrefix(fileName)))
                found[(dir / fileName).lexically_normal().string()].push_back((dir / name).string());
        }
        ::closedir(d);
        if (found.empty())
            return;
        detail::Writings& w = detail::writings();
        const std::lock_guard lock(w.m);
        for (auto& [target, paths] : found) {
            // A file kept from an earlier listing is found again: it stays listed once.
            auto& list = w.leftovers[target];
            list.insert(list.end(), paths.begin(), paths.end());
            std::sort(list.begin(), list.end());
            list.erase(std::unique(list.begin(), list.end()), list.end());
        }
    }

    std::filesystem::path m_target;
    std::string m_key;
};

// A file put in place of a target, as putInPlace leaves it: what it was, and the old file's
// second name (empty when there was none). For a file taken out of its name (moveAside), nothing
// was put in its place (`removed`) and `kept` is its second name.
struct Placed {
    Identity identity;
    std::string kept;
    bool removed = false;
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

// Puts `from` (a file beside `to`) under the name `to` in place of the file there, only while that
// file is `expected`: 0 once done, the file that had the name then left with its other names only;
// kChangedSinceCheck, with both names as they were, when another file had the name by then (another
// copy's save, put there while this step waited for a slow share); or the errno of the step. Where
// the file system swaps two names in one step, the swap itself shows which file had the name at that
// moment, and another's gets it back; elsewhere the name is looked at just before the renaming.
inline int replaceIfStill(const std::string& from, const std::string& to, const Identity& expected)
{
    Identity mine;
    if (!identityOf(from, mine))
        return errno;
    // A folder under the name is never swapped away: a file's renaming over it fails.
    if (struct stat there; ::lstat(to.c_str(), &there) == 0 && S_ISDIR(there.st_mode))
        return EISDIR;
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE) == 0) {
        struct stat displaced;
        const bool seen = ::lstat(from.c_str(), &displaced) == 0;
        if (seen && S_ISDIR(displaced.st_mode)) {
            // A folder took the name meanwhile: it gets it back.
            (void)::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE);
            return EISDIR;
        }
        if (seen && identityOf(displaced) == expected) {
            ::unlink(from.c_str());
            return 0;
        }
        // Another file had the name: it takes it back, unless yet another file took it meanwhile.
        if (Identity now; identityOf(to, now) && now == mine)
            (void)::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE);
        return kChangedSinceCheck;
    }
    if (errno == ENOENT)
        return kChangedSinceCheck; // the file judged lost its name
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP && errno != EOPNOTSUPP)
        return errno;
    if (Identity now; !identityOf(to, now) || !(now == expected))
        return kChangedSinceCheck;
    return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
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
    if (placed.kept.empty()) {
        Identity now;
        return identityOf(target, now) && now == placed.identity && ::unlink(target.c_str()) == 0;
    }
    // The old file comes back only over the file put there, never over one another copy put there
    // since (a writing given up, whose step ends late).
    const int e = detail::replaceIfStill(placed.kept, target, placed.identity);
    if (e != 0)
        ::unlink(placed.kept.c_str());
    return e == 0;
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
            if (thr::asideCallGivenUp())
                return ECANCELED;
            const int e = detail::placeNew(written, target);
            if (e == EEXIST)
                continue;
            if (e != 0)
                return e;
        } else {
            std::string old = written + ".old";
            std::error_code copyError;
            int keptError = 0;
            bool linked = true;
            if (::link(target.c_str(), old.c_str()) != 0) {
                keptError = errno;
                linked = false;
                if (!std::filesystem::copy_file(target, old, std::filesystem::copy_options::overwrite_existing, copyError)) {
                    ::unlink(old.c_str());
                    old.clear();
                    if (mustKeepOld)
                        return keptError;
                }
            }
            // Another copy may have put its file under the name since it was judged (on a share
            // that two computers lock apart no turn keeps it out, and a slow step leaves it time):
            // the file kept is then that one, and it is judged again.
            struct stat now;
            if (linked ? ::lstat(old.c_str(), &now) != 0 : ::lstat(target.c_str(), &now) != 0)
                now = {};
            if (!(identityOf(now) == identityOf(st))) {
                if (!old.empty())
                    ::unlink(old.c_str());
                continue;
            }
            if (old.empty() && !keep())
                return ECANCELED;
            // A writing given up while an earlier step waited (a flush on a slow share) is not put
            // in place only to be taken back: the name would show it meanwhile.
            if (thr::asideCallGivenUp()) {
                if (!old.empty())
                    ::unlink(old.c_str());
                return ECANCELED;
            }
            // The renaming may itself wait long on a slow share: it replaces only the file judged.
            if (const int e = detail::replaceIfStill(written, target, identityOf(st)); e != 0) {
                if (!old.empty())
                    ::unlink(old.c_str());
                return e;
            }
            placed.kept = old;
            if (old.empty())
                return 0; // `keep` was asked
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
            return 0;
        }
        // Not the file judged: it goes back unless yet another took the name.
        if (detail::placeNew(kept, target) != 0)
            return EEXIST;
    }
    return EEXIST;
}

// Renames `written` (a whole file, on disk, beside `target`, made through the caller's Writing of
// `target`) over `target`, as putInPlace does, and lets the old file go once `keep` answered. With
// `turn` (the save's, SaveTurn), the name is taken only while it holds the file the save checked
// (kChangedSinceCheck otherwise), and the turn learns what was put in place. Returns 0, ECANCELED
// when `keep` answered false (nothing changed, `written` removed), or the errno of the refusal or of
// the renaming (`written` removed).
inline int replaceKeepingOld(const std::string& written, const std::string& target, const std::function<bool()>& keep,
                             SaveTurn* turn = nullptr)
{
    Placed placed;
    std::function<int(const struct stat*)> allow;
    if (turn)
        allow = [turn](const struct stat* st) { return turn->allows(st); };
    if (const int e = putInPlace(written, target, keep, placed, allow); e != 0) {
        ::unlink(written.c_str());
        return e;
    }
    if (turn)
        turn->placed(placed.identity);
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
// flushed to the disk and put in place of the old one (replaceKeepingOld, with `keep` and `turn`).
// Returns 0, ECANCELED, or the errno of the step that failed, the old file then as it was.
inline int writeFile(const std::string& target, const std::function<int(int fd, const std::string& path)>& write,
                     const std::function<bool()>& keep = [] { return true; }, SaveTurn* turn = nullptr)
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
    return replaceKeepingOld(tmp, resolved.string(), keep, turn);
}

// Writes the file `target` names as writeFile does, on a thread of its own (thr::waitAside): a file
// on a share that stops answering holds that thread, and the job the caller works for (a progress
// window's "Cancelar"), stopped meanwhile, gives the wait up (ECANCELED); the writing then ends
// alone and leaves the old file as it was, or puts it back. `write` must own what it uses; `turn`
// is held until the writing has ended. Returns 0, ECANCELED, or the errno of the step that failed.
inline int writeFileAside(const std::string& target, std::function<int(int fd, const std::string& path)> write,
                          std::shared_ptr<SaveTurn> turn = {})
{
    const auto result = std::make_shared<std::atomic<int>>(0);
    if (!thr::waitAside([target, write = std::move(write), turn, result](const std::function<bool()>& keep) {
            *result = writeFile(target, write, keep, turn.get());
        }))
        return ECANCELED;
    return result->load();
}

// Writes `size` bytes as the file `target` names (see writeFile): 0 or the errno of what failed.
inline int writeBytes(const std::string& target, const void* data, std::size_t size, SaveTurn* turn = nullptr)
{
    return writeFile(
        target, [&](int fd, const std::string&) { return writeAll(fd, data, size); }, [] { return true; }, turn);
}

} // namespace files
