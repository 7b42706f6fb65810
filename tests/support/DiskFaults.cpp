// Stand-ins for the system's write-like calls (see DiskFaults.h). Each forwards to the next
// definition (the sanitizers' or the C library's) unless a guard lives and the call's file is
// under its folder and the call is the one to fault.
#undef _FORTIFY_SOURCE

#include "DescriptorPath.h"
#include "DiskFaults.h"
#include "Prazo.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>
#include <cerrno>
#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <dlfcn.h>
#include <fcntl.h>
#include <linux/capability.h>
#include <stdio_ext.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {

// Set while no guard lives and read after `armed` is seen set.
char g_folder[PATH_MAX];
// Length of the canonical folder path without its terminator, kept so that each path check
// compares a prefix without measuring it again.
std::size_t g_folderSize = 0;
DiskFaults::Fault g_fault = DiskFaults::Fault::NoSpace;
DiskFaults::Span g_span = DiskFaults::Span::From;
// Number of the call to fault, counted from 1; 0 means count only.
int g_at = 0;

// Set last when a guard starts, so a thread that loads true also sees the folder, fault, span and
// number written before it. Its initial value needs no code to run, so calls made while the
// process starts up already read false and go straight through.
std::atomic<bool> g_armed{false};
// Atomic because write-like calls may come from several threads at once while a guard lives.
std::atomic<int> g_calls{0};
std::atomic<int> g_faults{0};

template <class F>
F next(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

// The last file found under the folder on this thread, for the log of calls.
thread_local char t_file[PATH_MAX];

// The character after the prefix must end the path or start a new component: with the folder
// /tmp/a, both /tmp/a and /tmp/a/f match, but /tmp/ab does not. A match also leaves the path in
// t_file, which verdict() prints on the same thread.
bool under(const char* path)
{
    const bool is = std::strncmp(path, g_folder, g_folderSize) == 0
                    && (path[g_folderSize] == '/' || path[g_folderSize] == '\0');
    if (is)
        std::snprintf(t_file, sizeof t_file, "%s", path);
    return is;
}

// Needs a descriptor that is still open, so a caller that closes it must ask first.
bool fdUnder(int fd)
{
    char path[PATH_MAX];
    return descriptorPath(fd, path) && under(path);
}

// A null stream, as in fflush(nullptr), is not under the folder: that call goes ahead uncounted.
bool streamUnder(FILE* stream)
{
    return stream && fdUnder(::fileno(stream));
}

// Whether a name (relative to dirfd) is under the folder: its parent folder made canonical, the
// name itself may not exist yet.
bool nameUnder(int dirfd, const char* name)
{
    // The one-name calls leave the second name null, and it ends here as not under the folder.
    if (!name || !*name)
        return false;
    std::string full;
    if (name[0] == '/') {
        full = name;
    } else {
        char base[PATH_MAX];
        // A relative name starts at the working directory for AT_FDCWD, and otherwise at the
        // directory the descriptor is open on, which /proc gives as a link.
        if (dirfd == AT_FDCWD) {
            if (!::getcwd(base, sizeof base))
                return false;
        } else {
            char link[64];
            std::snprintf(link, sizeof link, "/proc/self/fd/%d", dirfd);
            // One byte is held back because readlink writes no terminator; it is added below.
            const ssize_t n = ::readlink(link, base, sizeof base - 1);
            if (n <= 0)
                return false;
            base[n] = '\0';
        }
        full = std::string(base) + '/' + name;
    }
    // Without this, "/tmp/x/d/" would split into the parent "/tmp/x/d" and an empty last name. The
    // root keeps its single slash.
    while (full.size() > 1 && full.back() == '/')
        full.pop_back();
    const std::size_t slash = full.rfind('/');
    // The path is absolute by now, so a slash is always found. At position 0 the parent would come
    // out empty, and the root is put in its place.
    const std::string parent = slash == 0 ? std::string("/") : full.substr(0, slash);
    char real[PATH_MAX];
    if (!::realpath(parent.c_str(), real))
        return false;
    // Only the parent is resolved, so with /tmp/x as working directory "a/../b.txt" becomes
    // /tmp/x/b.txt when the folder a exists. A symbolic link as the last name is judged by where
    // it stands, not by where it points.
    return under((std::string(real) + full.substr(slash)).c_str());
}

// Go forwards the call, Fail answers an error without doing the work, and Short does half of it
// where the call can be halved. Calls that cannot be halved treat Short as Fail.
enum class Answer { Go, Fail, Short };

struct Verdict {
    // The defaults make an empty Verdict mean "forward untouched", which is what an unarmed or
    // unrelated call gets.
    Answer answer = Answer::Go;
    int error = 0;
};

// Counts a write-like call on a file under the folder and says how to answer it. With
// QUORAL_DISK_FAULTS_LOG set, each counted call is written to the standard error: its number,
// the call and the file, to find which write of a route a fault hit.
Verdict verdict(bool isUnder, const char* call)
{
    if (!isUnder)
        return {};
    // The number is taken in one atomic step, so two threads never share one and exactly one call
    // can be the chosen one.
    const int n = g_calls.fetch_add(1) + 1;
    static const bool logged = std::getenv("QUORAL_DISK_FAULTS_LOG") != nullptr;
    if (logged) {
        char line[PATH_MAX + 64];
        const int size = std::snprintf(line, sizeof line, "disk call %d: %s %s\n", n, call, t_file);
        static const auto realWrite = next<ssize_t (*)(int, const void*, size_t)>("write");
        // snprintf returns the length the whole line would have had, so it is capped at what the
        // buffer really holds.
        [[maybe_unused]] const ssize_t done = realWrite(2, line, size_t(std::min<int>(size, sizeof line - 1)));
    }
    // With the number 3, calls 1 and 2 go ahead; call 4 goes ahead too for Span::Only, but is
    // faulted for Span::From.
    if (g_at <= 0 || n < g_at || (n > g_at && g_span == DiskFaults::Span::Only))
        return {};
    g_faults.fetch_add(1);
    if (g_fault == DiskFaults::Fault::IoError)
        return {Answer::Fail, EIO};
    // Only the chosen call is cut short. With Span::From and the number 3, call 3 writes half and
    // calls 4, 5 and on fail with ENOSPC below, as on a disk that has just filled up.
    if (g_fault == DiskFaults::Fault::ShortWrite && n == g_at)
        return {Answer::Short, ENOSPC};
    return {Answer::Fail, ENOSPC};
}

// The armed check comes first, so that without a guard no path is looked up and the guard's plain
// globals are not read.
Verdict fdVerdict(int fd, const char* call)
{
    return g_armed.load() ? verdict(fdUnder(fd), call) : Verdict{};
}

Verdict streamVerdict(FILE* stream, const char* call)
{
    return g_armed.load() ? verdict(streamUnder(stream), call) : Verdict{};
}

// One call counts once even when both of its names are under the folder. The second name is looked
// at only if the first is not under it, so the log shows the first that matched.
Verdict nameVerdict(const char* call, int dirfd, const char* name, int dirfd2 = AT_FDCWD, const char* name2 = nullptr)
{
    return g_armed.load() ? verdict(nameUnder(dirfd, name) || nameUnder(dirfd2, name2), call) : Verdict{};
}

// A call other than a data write cannot be cut short: it fails.
int failed(const Verdict& v)
{
    errno = v.error;
    return -1;
}

// Sets glibc's own error flag in the stream, so that a later ferror() reports the failure as it
// would after a real one.
void streamFailed(FILE* stream, const Verdict& v)
{
    stream->_flags |= _IO_ERR_SEEN;
    errno = v.error;
}

// Permissions bind this process as they bind a user: without these capabilities the superuser
// meets the permission bits like everyone else. Dropped before any other thread starts, so every
// thread of the process goes without them.
__attribute__((constructor)) void bindPermissions()
{
    // Version 3 of the interface passes 64 capability bits as two 32-bit halves, hence the array
    // of two. Process id 0 means the calling thread.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    if (::syscall(SYS_capget, &header, data) != 0)
        return;
    // A capability's number picks the half and the bit in it: CAP_DAC_OVERRIDE is 1, so bit 1 of
    // data[0] is cleared. Only the effective set changes; the rest is written back as it was read.
    for (const int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH})
        data[cap / 32].effective &= ~(1u << (cap % 32));
    ::syscall(SYS_capset, &header, data);
}

} // namespace

// C linkage keeps the plain symbol names that callers bind to, and default visibility lets shared
// libraries find these definitions as well as the executable.
#define QUORAL_EXPORT extern "C" __attribute__((visibility("default")))

// ---- data ----------------------------------------------------------------------------------

QUORAL_EXPORT ssize_t write(int fd, const void* buf, size_t count)
{
    // Looked up on the first call and kept; C++ makes this initialization safe when several
    // threads arrive together.
    static const auto real = next<ssize_t (*)(int, const void*, size_t)>("write");
    const Verdict v = fdVerdict(fd, __func__);
    // The half is really written and its true count returned: 5 bytes give 2. A single byte halves
    // to 0, and since a write that returns 0 could keep a retrying caller looping, it fails with
    // ENOSPC instead.
    if (v.answer == Answer::Short && count / 2 > 0)
        return real(fd, buf, count / 2);
    return v.answer == Answer::Go ? real(fd, buf, count) : failed(v);
}

QUORAL_EXPORT ssize_t pwrite(int fd, const void* buf, size_t count, off_t offset)
{
    static const auto real = next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
    const Verdict v = fdVerdict(fd, __func__);
    if (v.answer == Answer::Short && count / 2 > 0)
        return real(fd, buf, count / 2, offset);
    return v.answer == Answer::Go ? real(fd, buf, count, offset) : failed(v);
}

QUORAL_EXPORT ssize_t pwrite64(int fd, const void* buf, size_t count, off64_t offset)
{
    static const auto real = next<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
    const Verdict v = fdVerdict(fd, __func__);
    if (v.answer == Answer::Short && count / 2 > 0)
        return real(fd, buf, count / 2, offset);
    return v.answer == Answer::Go ? real(fd, buf, count, offset) : failed(v);
}

QUORAL_EXPORT ssize_t writev(int fd, const struct iovec* iov, int iovcnt)
{
    static const auto real = next<ssize_t (*)(int, const struct iovec*, int)>("writev");
    const Verdict v = fdVerdict(fd, __func__);
    if (v.answer == Answer::Short) {
        size_t total = 0;
        for (int i = 0; i < iovcnt; ++i)
            total += iov[i].iov_len;
        // The first half of the bytes, in the pieces that hold them.
        std::vector<struct iovec> half;
        // Whole pieces are taken until the half is used up, and the last one is trimmed. Pieces of
        // 4, 10 and 6 bytes make 20, so the half is 10: all 4 of the first and 6 of the second.
        // The caller's own array is left unchanged.
        for (int i = 0, left = int(total / 2); i < iovcnt && left > 0; ++i) {
            const size_t take = std::min<size_t>(iov[i].iov_len, size_t(left));
            half.push_back({iov[i].iov_base, take});
            left -= int(take);
        }
        // Empty when there is at most one byte in all; the call then fails like any other.
        if (!half.empty())
            return real(fd, half.data(), int(half.size()));
    }
    return v.answer == Answer::Go ? real(fd, iov, iovcnt) : failed(v);
}

QUORAL_EXPORT ssize_t sendfile(int outFd, int inFd, off_t* offset, size_t count) noexcept
{
    static const auto real = next<ssize_t (*)(int, int, off_t*, size_t)>("sendfile");
    // Only the output side is judged: reading a file under the folder to send it elsewhere is not
    // a write there.
    const Verdict v = fdVerdict(outFd, __func__);
    if (v.answer == Answer::Short && count / 2 > 0)
        return real(outFd, inFd, offset, count / 2);
    return v.answer == Answer::Go ? real(outFd, inFd, offset, count) : failed(v);
}

QUORAL_EXPORT ssize_t copy_file_range(int inFd, off64_t* inOffset, int outFd, off64_t* outOffset, size_t length,
                                      unsigned int flags)
{
    static const auto real = next<ssize_t (*)(int, off64_t*, int, off64_t*, size_t, unsigned)>("copy_file_range");
    // As with sendfile, the file being written decides. The real call moves the offsets only by
    // what it copied, so a caller can go on from the half.
    const Verdict v = fdVerdict(outFd, __func__);
    if (v.answer == Answer::Short && length / 2 > 0)
        return real(inFd, inOffset, outFd, outOffset, length / 2, flags);
    return v.answer == Answer::Go ? real(inFd, inOffset, outFd, outOffset, length, flags) : failed(v);
}

// ---- streams -------------------------------------------------------------------------------

QUORAL_EXPORT size_t fwrite(const void* ptr, size_t size, size_t n, FILE* stream)
{
    static const auto real = next<size_t (*)(const void*, size_t, size_t, FILE*)>("fwrite");
    const Verdict v = streamVerdict(stream, __func__);
    if (v.answer == Answer::Go)
        return real(ptr, size, n, stream);
    size_t written = 0;
    // The half is counted in items, not bytes: 100 items of 1 byte write 50, while one item of 100
    // bytes writes none. The error flag is set either way, as a short count from fwrite means an
    // error.
    if (v.answer == Answer::Short && n / 2 > 0)
        written = real(ptr, size, n / 2, stream);
    streamFailed(stream, v);
    return written;
}

QUORAL_EXPORT int fputc(int c, FILE* stream)
{
    static const auto real = next<int (*)(int, FILE*)>("fputc");
    const Verdict v = streamVerdict(stream, __func__);
    // A single character has no half, so a short write is a plain failure here, with ENOSPC as its
    // error.
    if (v.answer == Answer::Go)
        return real(c, stream);
    streamFailed(stream, v);
    return EOF;
}

QUORAL_EXPORT int putc(int c, FILE* stream)
{
    static const auto real = next<int (*)(int, FILE*)>("putc");
    const Verdict v = streamVerdict(stream, __func__);
    if (v.answer == Answer::Go)
        return real(c, stream);
    streamFailed(stream, v);
    return EOF;
}

QUORAL_EXPORT int fputs(const char* s, FILE* stream)
{
    static const auto real = next<int (*)(const char*, FILE*)>("fputs");
    const Verdict v = streamVerdict(stream, __func__);
    if (v.answer == Answer::Go)
        return real(s, stream);
    // Nothing of the string reaches the stream, whichever fault was chosen.
    streamFailed(stream, v);
    return EOF;
}

QUORAL_EXPORT int vfprintf(FILE* stream, const char* format, va_list args)
{
    static const auto real = next<int (*)(FILE*, const char*, va_list)>("vfprintf");
    const Verdict v = streamVerdict(stream, __func__);
    if (v.answer == Answer::Go)
        return real(stream, format, args);
    streamFailed(stream, v);
    return -1;
}

QUORAL_EXPORT int fprintf(FILE* stream, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // Goes through the vfprintf above, which does the counting, so one fprintf is one call and the
    // log names it vfprintf.
    const int n = vfprintf(stream, format, args);
    va_end(args);
    return n;
}

QUORAL_EXPORT int __vfprintf_chk(FILE* stream, int flag, const char* format, va_list args)
{
    static const auto real = next<int (*)(FILE*, int, const char*, va_list)>("__vfprintf_chk");
    const Verdict v = streamVerdict(stream, __func__);
    if (v.answer == Answer::Go)
        return real(stream, flag, format, args);
    streamFailed(stream, v);
    return -1;
}

QUORAL_EXPORT int __fprintf_chk(FILE* stream, int flag, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // Counted once, in __vfprintf_chk, for the same reason as fprintf.
    const int n = __vfprintf_chk(stream, flag, format, args);
    va_end(args);
    return n;
}

QUORAL_EXPORT int fflush(FILE* stream)
{
    static const auto real = next<int (*)(FILE*)>("fflush");
    const Verdict v = streamVerdict(stream, __func__);
    if (v.answer == Answer::Go)
        return real(stream);
    // What the stream held is lost, as a write that failed loses it.
    __fpurge(stream);
    streamFailed(stream, v);
    return EOF;
}

QUORAL_EXPORT int fclose(FILE* stream)
{
    static const auto real = next<int (*)(FILE*)>("fclose");
    // Judged before the stream is closed, since its descriptor is needed to find the file.
    const Verdict v = streamVerdict(stream, __func__);
    if (v.answer == Answer::Go)
        return real(stream);
    // Emptying the buffer first keeps the real fclose from writing out data that the caller is
    // told was lost. The real call must still run to free the stream and its descriptor.
    __fpurge(stream);
    real(stream);
    // Set after the real fclose, which may change errno itself.
    errno = v.error;
    return EOF;
}

// ---- syncing and closing -------------------------------------------------------------------

QUORAL_EXPORT int fsync(int fd)
{
    static const auto real = next<int (*)(int)>("fsync");
    const Verdict v = fdVerdict(fd, __func__);
    // A faulted sync does not reach the system; what was written before it stays in the file.
    return v.answer == Answer::Go ? real(fd) : failed(v);
}

QUORAL_EXPORT int fdatasync(int fd)
{
    static const auto real = next<int (*)(int)>("fdatasync");
    const Verdict v = fdVerdict(fd, __func__);
    return v.answer == Answer::Go ? real(fd) : failed(v);
}

QUORAL_EXPORT int close(int fd)
{
    static const auto real = next<int (*)(int)>("close");
    // Stays at "go ahead" when no guard lives, the descriptor is not valid or it was opened for
    // reading only.
    Verdict v;
    if (g_armed.load()) {
        const int flags = ::fcntl(fd, F_GETFL);
        // Closing a file that was only read cannot lose data, so it takes no number and the count
        // follows the writes alone.
        if (flags >= 0 && (flags & O_ACCMODE) != O_RDONLY)
            v = verdict(fdUnder(fd), __func__);
    }
    // The verdict is already taken, as the path cannot be found once the descriptor is gone. The
    // real close runs even under a fault, so a faulted run leaks no descriptor.
    const int rc = real(fd);
    // Linux frees the descriptor also when close reports an error.
    return v.answer == Answer::Go ? rc : failed(v);
}

// ---- sizing --------------------------------------------------------------------------------

QUORAL_EXPORT int ftruncate(int fd, off_t length) noexcept
{
    static const auto real = next<int (*)(int, off_t)>("ftruncate");
    const Verdict v = fdVerdict(fd, __func__);
    // The file keeps its old size under a fault.
    return v.answer == Answer::Go ? real(fd, length) : failed(v);
}

QUORAL_EXPORT int ftruncate64(int fd, off64_t length) noexcept
{
    static const auto real = next<int (*)(int, off64_t)>("ftruncate64");
    const Verdict v = fdVerdict(fd, __func__);
    return v.answer == Answer::Go ? real(fd, length) : failed(v);
}

QUORAL_EXPORT int truncate(const char* path, off_t length) noexcept
{
    static const auto real = next<int (*)(const char*, off_t)>("truncate");
    // Takes a path and no descriptor, so the file is placed by its name.
    const Verdict v = nameVerdict(__func__, AT_FDCWD, path);
    return v.answer == Answer::Go ? real(path, length) : failed(v);
}

QUORAL_EXPORT int fallocate(int fd, int mode, off_t offset, off_t length)
{
    static const auto real = next<int (*)(int, int, off_t, off_t)>("fallocate");
    const Verdict v = fdVerdict(fd, __func__);
    return v.answer == Answer::Go ? real(fd, mode, offset, length) : failed(v);
}

QUORAL_EXPORT int posix_fallocate(int fd, off_t offset, off_t length)
{
    static const auto real = next<int (*)(int, off_t, off_t)>("posix_fallocate");
    const Verdict v = fdVerdict(fd, __func__);
    // It answers its error instead of setting errno.
    return v.answer == Answer::Go ? real(fd, offset, length) : v.error;
}

// ---- naming --------------------------------------------------------------------------------

QUORAL_EXPORT int rename(const char* from, const char* to) noexcept
{
    static const auto real = next<int (*)(const char*, const char*)>("rename");
    // Either name is enough: moving a file into the folder, out of it or within it changes the
    // folder. Under a fault neither name changes.
    const Verdict v = nameVerdict(__func__, AT_FDCWD, from, AT_FDCWD, to);
    return v.answer == Answer::Go ? real(from, to) : failed(v);
}

QUORAL_EXPORT int renameat(int fromDir, const char* from, int toDir, const char* to) noexcept
{
    static const auto real = next<int (*)(int, const char*, int, const char*)>("renameat");
    const Verdict v = nameVerdict(__func__, fromDir, from, toDir, to);
    return v.answer == Answer::Go ? real(fromDir, from, toDir, to) : failed(v);
}

QUORAL_EXPORT int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned int flags) noexcept
{
    static const auto real = next<int (*)(int, const char*, int, const char*, unsigned)>("renameat2");
    const Verdict v = nameVerdict(__func__, fromDir, from, toDir, to);
    return v.answer == Answer::Go ? real(fromDir, from, toDir, to, flags) : failed(v);
}

QUORAL_EXPORT int link(const char* from, const char* to) noexcept
{
    static const auto real = next<int (*)(const char*, const char*)>("link");
    // Only the new name is judged, because that is where an entry is made; the existing one is
    // left as it is.
    const Verdict v = nameVerdict(__func__, AT_FDCWD, to);
    return v.answer == Answer::Go ? real(from, to) : failed(v);
}

QUORAL_EXPORT int linkat(int fromDir, const char* from, int toDir, const char* to, int flags) noexcept
{
    static const auto real = next<int (*)(int, const char*, int, const char*, int)>("linkat");
    const Verdict v = nameVerdict(__func__, toDir, to);
    return v.answer == Answer::Go ? real(fromDir, from, toDir, to, flags) : failed(v);
}

// ---- the guard -----------------------------------------------------------------------------

DiskFaults::DiskFaults(const std::string& folder) : DiskFaults(folder, Fault::NoSpace, 0) {}

DiskFaults::DiskFaults(const std::string& folder, Fault fault, int at, Span span)
{
    // All guards share the same globals, so a second one living at the same time would replace the
    // first one's folder, fault and counts.
    if (g_armed.load())
        ADD_FAILURE() << "DiskFaults: one guard at a time";
    // Made canonical because under() compares text: a folder given through a symbolic link or with
    // ".." in it would not match the resolved paths of the calls.
    if (!::realpath(folder.c_str(), g_folder))
        ADD_FAILURE() << "DiskFaults: no folder " << folder;
    g_folderSize = std::strlen(g_folder);
    g_fault = fault;
    g_span = span;
    g_at = at;
    // Each guard counts from zero, so a number found in one run names the same write in the next
    // run of a route that writes in the same order.
    g_calls = 0;
    g_faults = 0;
    // Must stay last: from here on any thread may read the fields above.
    g_armed = true;
}

DiskFaults::~DiskFaults()
{
    g_armed = false;
}

int DiskFaults::calls() const
{
    return g_calls.load();
}

int DiskFaults::faults() const
{
    return g_faults.load();
}

const std::vector<DiskFaultKind>& everyDiskFault()
{
    static const std::vector<DiskFaultKind> kinds = {
        {DiskFaults::Fault::NoSpace, DiskFaults::Span::From},
        {DiskFaults::Fault::IoError, DiskFaults::Span::Only},
        {DiskFaults::Fault::ShortWrite, DiskFaults::Span::From},
    };
    return kinds;
}

namespace {

std::string describe(const DiskFaultKind& kind, int at, int calls)
{
    std::string what;
    switch (kind.fault) {
    case DiskFaults::Fault::NoSpace: what = "disk full (ENOSPC)"; break;
    case DiskFaults::Fault::IoError: what = "I/O error (EIO)"; break;
    case DiskFaults::Fault::ShortWrite: what = "short write"; break;
    }
    // Gives "I/O error (EIO) at write 3 of 7" for a fault on one call, and "disk full (ENOSPC)
    // from write 3 of 7" for one that lasts. The total is that of the clean run, so the number can
    // be greater than it.
    what += kind.span == DiskFaults::Span::Only ? " at write " : " from write ";
    return what + std::to_string(at) + " of " + std::to_string(calls);
}

} // namespace

void awaitOldCopiesGone(const std::string& folder)
{
    const auto anyLeft = [&] {
        std::error_code ec;
        // The error code form does not throw when an entry disappears during the walk; an error
        // ends the walk.
        for (std::filesystem::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            // A name such as ".a.xlsx.quoral-AbC123-7.old" matches. The length is tested first
            // because the subtraction in the suffix check would wrap around on a shorter name.
            if (name.size() > 4 && name[0] == '.' && name.find(".quoral-") != std::string::npos &&
                name.compare(name.size() - 4, 4, ".old") == 0)
                return true;
        }
        return false;
    };
    // Looks before it sleeps, so a settled folder costs one walk. Running out of time is not a
    // failure here.
    for (const auto until = std::chrono::steady_clock::now() + quoraltest::limite(std::chrono::seconds(15));
         anyLeft() && std::chrono::steady_clock::now() < until;)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

int forEachDiskFault(const std::string& folder, const std::function<void()>& prepare,
                     const std::function<void(const DiskFaultRun&)>& route,
                     const std::function<void(const DiskFaultRun&)>& check, const std::vector<DiskFaultKind>& kinds)
{
    int calls = 0;
    {
        const DiskFaultRun clean{{}, 0, "no fault"};
        if (prepare)
            prepare();
        {
            // The guard lives in its own block so that it is gone before the wait and the check,
            // whose own writes must not be counted.
            const DiskFaults counting(folder);
            route(clean);
            calls = counting.calls();
        }
        awaitOldCopiesGone(folder);
        if (check)
            check(clean);
    }
    // Does not stop the test by itself: with no writes, each kind below ends at its first run
    // unless a write shows up, and 0 is returned.
    EXPECT_GT(calls, 0) << "the route wrote nothing under " << folder;
    // A faulted run may write more than a clean one (a message, a retry); one that keeps writing
    // long past it never ends.
    const int limit = 4 * calls + 100;
    int runs = 0;
    // A route that always makes 7 writes is faulted at 1 to 7 for each kind, and its run at 8
    // meets no fault and ends that kind. With three kinds that returns 21.
    for (const DiskFaultKind& kind : kinds)
        for (int at = 1;; ++at) {
            // For a clean run of 7 writes the limit is 128, so a route that retries without end
            // stops the walk of this kind with a failure.
            if (at > limit) {
                ADD_FAILURE() << "the route still writes at write " << at << " under a fault (" << calls
                              << " without one)";
                break;
            }
            const DiskFaultRun run{kind, at, describe(kind, at, calls)};
            if (prepare)
                prepare();
            bool hit = false;
            {
                const DiskFaults faults(folder, kind.fault, at, kind.span);
                route(run);
                // Read while the guard still lives, as its result is needed after the block.
                hit = faults.hit();
            }
            if (!hit) {
                // The route ended before this write: every write has had its fault. That run wrote
                // its file whole, and the old copy it replaced goes on a thread aside: the property
                // leaves the folder settled, so that what the test does next (a folder made read-only)
                // does not keep that copy there.
                awaitOldCopiesGone(folder);
                break;
            }
            ++runs;
            awaitOldCopiesGone(folder);
            if (check)
                check(run);
            // A fatal assertion inside a callback returns only from that callback, so the walk is
            // stopped here and does not repeat the failure at every later write.
            if (::testing::Test::HasFatalFailure())
                return runs;
        }
    return runs;
}

// ---- read-only paths -----------------------------------------------------------------------

ReadOnlyPath::ReadOnlyPath(const std::string& path) : m_path(path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        ADD_FAILURE() << "ReadOnlyPath: no file " << path;
        return;
    }
    // Keeps the permission bits with the set-id and sticky bits, without the file type. Clearing
    // 0222 then turns 0644 into 0444 and 0755 into 0555.
    m_mode = st.st_mode & 07777;
    ::chmod(path.c_str(), m_mode & ~0222u);
}

ReadOnlyPath::~ReadOnlyPath()
{
    // A mode of 0 means there is nothing to put back: either the path was not found, or it had no
    // permissions to take away.
    if (m_mode)
        ::chmod(m_path.c_str(), m_mode);
}
