// Loaded with LD_PRELOAD into one process a test starts (see ShareFaults.h): the files whose paths
// hold one of the fragments of QUORAL_SHARE_FILES (":" between them) behave as on a network share,
// as the variables below say. Every other file, and every process without the variables, goes on
// untouched.
//   QUORAL_SHARE_DELAY_MS       each look (the stat family), opening, flush (fsync) and lock call
//                               on them waits this long before it is made
//   QUORAL_SHARE_LOCK_ERROR     each record lock (fcntl) and flock on them fails with this errno
//                               ("EBADF", "ENOLCK", "EINVAL" or a number), as some shares' clients
//                               refuse them
//   QUORAL_SHARE_STOP_AT_FSYNC  the first flush of one of them stops the process (SIGSTOP) first, so
//                               that the test can kill it in the middle of its save, or let it go on
//   QUORAL_SHARE_STOP_AT        "<call>:<n>": the n-th call of that kind on them stops the process
//                               (SIGSTOP) before it is made: "fsync" (fsync, fdatasync), "rename"
//                               (rename, renameat, renameat2), "link" (link, linkat) or "unlink"
//                               (unlink, unlinkat); a renaming or link counts when either name is on it
//   QUORAL_SHARE_BOOT_ID        the computer's boot id reads as this: the process counts as a copy
//                               on another computer
#undef _FORTIFY_SOURCE

#include "DescriptorPath.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct Config {
    char files[4096] = {};
    int delayMs = 0;
    int lockError = 0;
    bool stopAtFsync = false;
    char stopCall[16] = {};
    int stopAt = 0;
    char bootId[64] = {};
};

int errnoNamed(const char* name)
{
    if (!name || !*name)
        return 0;
    if (std::strcmp(name, "EBADF") == 0)
        return EBADF;
    if (std::strcmp(name, "ENOLCK") == 0)
        return ENOLCK;
    if (std::strcmp(name, "EINVAL") == 0)
        return EINVAL;
    if (std::strcmp(name, "EOPNOTSUPP") == 0)
        return EOPNOTSUPP;
    return std::atoi(name);
}

const Config& config()
{
    static const Config c = [] {
        Config k;
        if (const char* f = std::getenv("QUORAL_SHARE_FILES"))
            std::snprintf(k.files, sizeof k.files, "%s", f);
        if (const char* d = std::getenv("QUORAL_SHARE_DELAY_MS"))
            k.delayMs = std::atoi(d);
        k.lockError = errnoNamed(std::getenv("QUORAL_SHARE_LOCK_ERROR"));
        k.stopAtFsync = std::getenv("QUORAL_SHARE_STOP_AT_FSYNC") != nullptr;
        if (const char* at = std::getenv("QUORAL_SHARE_STOP_AT")) {
            const char* colon = std::strchr(at, ':');
            std::snprintf(k.stopCall, sizeof k.stopCall, "%.*s", int(colon ? colon - at : int(std::strlen(at))), at);
            k.stopAt = colon ? std::atoi(colon + 1) : 1;
        }
        if (const char* b = std::getenv("QUORAL_SHARE_BOOT_ID"))
            std::snprintf(k.bootId, sizeof k.bootId, "%s", b);
        return k;
    }();
    return c;
}

template <class F>
F next(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

bool onShare(const char* path)
{
    const Config& c = config();
    if (!path || !c.files[0])
        return false;
    for (const char* f = c.files; *f;) {
        const char* end = std::strchr(f, ':');
        const std::size_t n = end ? std::size_t(end - f) : std::strlen(f);
        if (n > 0) {
            char fragment[PATH_MAX];
            std::snprintf(fragment, sizeof fragment, "%.*s", int(n), f);
            if (std::strstr(path, fragment))
                return true;
        }
        if (!end)
            break;
        f = end + 1;
    }
    return false;
}

bool fdOnShare(int fd)
{
    char path[PATH_MAX];
    return config().files[0] && descriptorPath(fd, path) && onShare(path);
}

// A name relative to a folder's descriptor (none, or an empty name: the descriptor itself).
bool atOnShare(int dirfd, const char* name)
{
    if (!name || !name[0])
        return fdOnShare(dirfd);
    if (name[0] == '/' || dirfd == AT_FDCWD || onShare(name))
        return onShare(name);
    char path[PATH_MAX];
    if (!descriptorPath(dirfd, path))
        return false;
    char full[PATH_MAX * 2];
    std::snprintf(full, sizeof full, "%s/%s", path, name);
    return onShare(full);
}

// The share's slowness, before a call on one of its files.
void slow()
{
    const Config& c = config();
    if (c.delayMs > 0)
        ::usleep(useconds_t(c.delayMs) * 1000);
}

// The computer's boot id as another computer's, when asked.
int bootId(const char* path)
{
    const Config& c = config();
    if (!c.bootId[0] || !path || std::strcmp(path, "/proc/sys/kernel/random/boot_id") != 0)
        return -1;
    const int fd = ::memfd_create("boot_id", MFD_CLOEXEC);
    if (fd < 0)
        return -1;
    char text[80];
    const int n = std::snprintf(text, sizeof text, "%s\n", c.bootId);
    if (::write(fd, text, std::size_t(n)) != n || ::lseek(fd, 0, SEEK_SET) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool lockCommand(int cmd)
{
    return cmd == F_SETLK || cmd == F_SETLKW || cmd == F_GETLK || cmd == F_OFD_SETLK || cmd == F_OFD_SETLKW
        || cmd == F_OFD_GETLK;
}

bool setsLock(int cmd)
{
    return cmd == F_SETLK || cmd == F_SETLKW || cmd == F_OFD_SETLK || cmd == F_OFD_SETLKW;
}

std::atomic<bool> g_stopped{false};
std::atomic<int> g_stopCalls{0};

// A call of the kind QUORAL_SHARE_STOP_AT names, on the share: the n-th stops the process.
void stopAt(const char* call)
{
    const Config& c = config();
    if (c.stopAt > 0 && std::strcmp(c.stopCall, call) == 0 && ++g_stopCalls == c.stopAt)
        std::raise(SIGSTOP);
}

} // namespace

extern "C" {

// A stand-in that makes the share slow for its file before the C library's call. The stat family
// is declared not to throw, as the C library declares it.
#define QUORAL_SLOWED(name, type, params, args, onTheShare, ...)                                                \
    __attribute__((visibility("default"))) int name params __VA_ARGS__                                          \
    {                                                                                                           \
        using F = int(*) type;                                                                                  \
        static const F real = next<F>(#name);                                                                   \
        if (onTheShare)                                                                                         \
            slow();                                                                                             \
        return real ? real args : (errno = ENOSYS, -1);                                                         \
    }

QUORAL_SLOWED(stat, (const char*, struct stat*), (const char* p, struct stat* s), (p, s), onShare(p), noexcept)
QUORAL_SLOWED(lstat, (const char*, struct stat*), (const char* p, struct stat* s), (p, s), onShare(p), noexcept)
QUORAL_SLOWED(stat64, (const char*, struct stat64*), (const char* p, struct stat64* s), (p, s), onShare(p), noexcept)
QUORAL_SLOWED(lstat64, (const char*, struct stat64*), (const char* p, struct stat64* s), (p, s), onShare(p), noexcept)
QUORAL_SLOWED(fstatat, (int, const char*, struct stat*, int), (int d, const char* p, struct stat* s, int f),
              (d, p, s, f), atOnShare(d, p), noexcept)
QUORAL_SLOWED(fstatat64, (int, const char*, struct stat64*, int), (int d, const char* p, struct stat64* s, int f),
              (d, p, s, f), atOnShare(d, p), noexcept)
QUORAL_SLOWED(statx, (int, const char*, int, unsigned, struct statx*),
              (int d, const char* p, int f, unsigned m, struct statx* s), (d, p, f, m, s), atOnShare(d, p), noexcept)
QUORAL_SLOWED(fstat, (int, struct stat*), (int fd, struct stat* s), (fd, s), fdOnShare(fd), noexcept)
QUORAL_SLOWED(fstat64, (int, struct stat64*), (int fd, struct stat64* s), (fd, s), fdOnShare(fd), noexcept)
__attribute__((visibility("default"))) int fdatasync(int fd)
{
    using F = int (*)(int);
    static const F real = next<F>("fdatasync");
    if (fdOnShare(fd)) {
        stopAt("fsync");
        slow();
    }
    return real ? real(fd) : (errno = ENOSYS, -1);
}

__attribute__((visibility("default"))) int fsync(int fd)
{
    using F = int (*)(int);
    static const F real = next<F>("fsync");
    if (fdOnShare(fd)) {
        if (config().stopAtFsync && !g_stopped.exchange(true))
            std::raise(SIGSTOP);
        stopAt("fsync");
        slow();
    }
    return real ? real(fd) : (errno = ENOSYS, -1);
}

// The namings: a stop before the call, as QUORAL_SHARE_STOP_AT asks.
__attribute__((visibility("default"))) int rename(const char* a, const char* b) noexcept
{
    using F = int (*)(const char*, const char*);
    static const F real = next<F>("rename");
    if (onShare(a) || onShare(b))
        stopAt("rename");
    return real ? real(a, b) : (errno = ENOSYS, -1);
}
__attribute__((visibility("default"))) int renameat(int da, const char* a, int db, const char* b) noexcept
{
    using F = int (*)(int, const char*, int, const char*);
    static const F real = next<F>("renameat");
    if (atOnShare(da, a) || atOnShare(db, b))
        stopAt("rename");
    return real ? real(da, a, db, b) : (errno = ENOSYS, -1);
}
__attribute__((visibility("default"))) int renameat2(int da, const char* a, int db, const char* b, unsigned flags) noexcept
{
    using F = int (*)(int, const char*, int, const char*, unsigned);
    static const F real = next<F>("renameat2");
    if (atOnShare(da, a) || atOnShare(db, b))
        stopAt("rename");
    return real ? real(da, a, db, b, flags) : (errno = ENOSYS, -1);
}
__attribute__((visibility("default"))) int link(const char* a, const char* b) noexcept
{
    using F = int (*)(const char*, const char*);
    static const F real = next<F>("link");
    if (onShare(a) || onShare(b))
        stopAt("link");
    return real ? real(a, b) : (errno = ENOSYS, -1);
}
__attribute__((visibility("default"))) int linkat(int da, const char* a, int db, const char* b, int flags) noexcept
{
    using F = int (*)(int, const char*, int, const char*, int);
    static const F real = next<F>("linkat");
    if (atOnShare(da, a) || atOnShare(db, b))
        stopAt("link");
    return real ? real(da, a, db, b, flags) : (errno = ENOSYS, -1);
}
__attribute__((visibility("default"))) int unlink(const char* p) noexcept
{
    using F = int (*)(const char*);
    static const F real = next<F>("unlink");
    if (onShare(p))
        stopAt("unlink");
    return real ? real(p) : (errno = ENOSYS, -1);
}
__attribute__((visibility("default"))) int unlinkat(int d, const char* p, int flags) noexcept
{
    using F = int (*)(int, const char*, int);
    static const F real = next<F>("unlinkat");
    if (atOnShare(d, p))
        stopAt("unlink");
    return real ? real(d, p, flags) : (errno = ENOSYS, -1);
}

// The mode an opening that may make the file is given.
#define QUORAL_MODE(flags, mode)                                                                                \
    mode_t mode = 0;                                                                                            \
    if ((flags) & (O_CREAT | O_TMPFILE)) {                                                                      \
        va_list ap;                                                                                             \
        va_start(ap, flags);                                                                                    \
        mode = mode_t(va_arg(ap, int));                                                                         \
        va_end(ap);                                                                                             \
    }

#define QUORAL_OPENAT(name)                                                                                     \
    __attribute__((visibility("default"))) int name(int d, const char* p, int flags, ...)                       \
    {                                                                                                           \
        QUORAL_MODE(flags, mode)                                                                                \
        using F = int (*)(int, const char*, int, ...);                                                          \
        static const F real = next<F>(#name);                                                                   \
        if (const int fd = bootId(p); fd >= 0)                                                                  \
            return fd;                                                                                          \
        if (atOnShare(d, p))                                                                                    \
            slow();                                                                                             \
        return real ? real(d, p, flags, mode) : (errno = ENOSYS, -1);                                           \
    }

QUORAL_OPENAT(openat)
QUORAL_OPENAT(openat64)

// An opening of a path is one at the current folder.
__attribute__((visibility("default"))) int open(const char* p, int flags, ...)
{
    QUORAL_MODE(flags, mode)
    return openat(AT_FDCWD, p, flags, mode);
}
__attribute__((visibility("default"))) int open64(const char* p, int flags, ...)
{
    QUORAL_MODE(flags, mode)
    return openat64(AT_FDCWD, p, flags, mode);
}

// The forms a fortified build calls.
__attribute__((visibility("default"))) int __open_2(const char* p, int flags)
{
    return open(p, flags);
}
__attribute__((visibility("default"))) int __open64_2(const char* p, int flags)
{
    return open64(p, flags);
}
__attribute__((visibility("default"))) int __openat_2(int d, const char* p, int flags)
{
    return openat(d, p, flags);
}
__attribute__((visibility("default"))) int __openat64_2(int d, const char* p, int flags)
{
    return openat64(d, p, flags);
}

#define QUORAL_FCNTL(name)                                                                                      \
    __attribute__((visibility("default"))) int name(int fd, int cmd, ...)                                       \
    {                                                                                                           \
        va_list ap;                                                                                             \
        va_start(ap, cmd);                                                                                      \
        void* arg = va_arg(ap, void*);                                                                          \
        va_end(ap);                                                                                             \
        using F = int (*)(int, int, ...);                                                                       \
        static const F real = next<F>(#name);                                                                   \
        if (lockCommand(cmd) && fdOnShare(fd)) {                                                                \
            slow();                                                                                             \
            if (setsLock(cmd) && config().lockError) {                                                          \
                errno = config().lockError;                                                                     \
                return -1;                                                                                      \
            }                                                                                                   \
        }                                                                                                       \
        return real ? real(fd, cmd, arg) : (errno = ENOSYS, -1);                                                \
    }

QUORAL_FCNTL(fcntl)
QUORAL_FCNTL(fcntl64)

__attribute__((visibility("default"))) int flock(int fd, int operation) noexcept
{
    using F = int (*)(int, int);
    static const F real = next<F>("flock");
    if (fdOnShare(fd)) {
        slow();
        if (config().lockError && !(operation & LOCK_UN)) {
            errno = config().lockError;
            return -1;
        }
    }
    return real ? real(fd, operation) : (errno = ENOSYS, -1);
}

} // extern "C"
