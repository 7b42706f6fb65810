#include "Processes.h"

#include "Stop.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string_view>
#include <utility>

#if __has_include(<linux/close_range.h>)
#include <linux/close_range.h>
#endif

namespace thr {

std::string processStartFailure(int error, const std::string& program)
{
    // A setting left empty names no program to look for.
    if (program.empty() && error == ENOENT)
        return "nenhum programa foi indicado";
    const std::string nome = "\"" + program + "\"";
    switch (error) {
    case EAGAIN:
        return "o sistema não permitiu iniciar mais um processo (o limite de processos foi atingido)";
    case ENOMEM:
        return "falta memória para iniciar mais um processo";
    case ENOENT:
        return "o programa " + nome + " não foi encontrado";
    case EACCES:
    case EPERM:
        return "não há permissão para executar o programa " + nome;
    case ENOEXEC:
    case ELIBBAD:
        return nome + " não é um programa que o sistema saiba executar";
    case ETXTBSY:
        return "o programa " + nome + " está sendo gravado e não pode ser executado agora";
    case E2BIG:
        return "os argumentos passados ao programa " + nome + " são longos demais";
    case EMFILE:
    case ENFILE:
        return "o limite de arquivos abertos foi atingido";
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG:
        return "o caminho do programa " + nome + " não é válido";
    default:
        return "o sistema recusou iniciar o programa " + nome + " (erro " + std::to_string(error) + ")";
    }
}

std::string findProgram(const std::string& program)
{
    if (program.empty())
        return {};
    if (program.find('/') != std::string::npos)
        return program;
    const char* env = std::getenv("PATH");
    const std::string_view path = env && *env ? env : "/usr/local/bin:/usr/bin:/bin";
    for (std::size_t start = 0; start <= path.size();) {
        std::size_t end = path.find(':', start);
        if (end == std::string_view::npos)
            end = path.size();
        // An empty entry is the current folder.
        const std::string folder = end > start ? std::string(path.substr(start, end - start)) : std::string(".");
        const std::string candidate = folder + "/" + program;
        struct stat st{};
        if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return {};
}

namespace {

// Only calls that are safe in the child of a threaded process run after the fork.
void sendError(int fd, int error)
{
    const char* p = reinterpret_cast<const char*>(&error);
    std::size_t left = sizeof error;
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        p += n;
        left -= std::size_t(n);
    }
}

// A process that outlives us keeps none of our standard channels: a pipe the reader of our
// output closes would end it (SIGPIPE) half-way through a document, and it would keep that
// reader waiting for its end.
void nullStandardChannels()
{
    if (const int null = ::open("/dev/null", O_RDWR); null >= 0) {
        for (int fd = 0; fd <= 2; ++fd)
            ::dup2(null, fd);
        if (null > 2)
            ::close(null);
    }
}

// Closes every descriptor above the standard channels but `keep` and `keepToo`.
void closeAllBut(int keep, int keepToo)
{
    const int low = std::min(keep, keepToo);
    const int high = std::max(keep, keepToo);
    const auto closeFrom = [](int first, int last) {
        if (first > last)
            return;
#ifdef CLOSE_RANGE_CLOEXEC
        close_range(unsigned(first), unsigned(last), 0);
#else
        struct rlimit limit{};
        const int end = ::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < 65536 ? int(limit.rlim_cur) : 65536;
        for (int fd = first; fd <= std::min(last, end); ++fd)
            ::close(fd);
#endif
    };
    closeFrom(3, low - 1);
    closeFrom(low + 1, high - 1);
    closeFrom(high + 1, INT_MAX);
}

// `errors`, when not -1, becomes the program's standard error.
[[noreturn]] void runProgram(const char* path, char* const argv[], const char* dir, int report, int errors = -1)
{
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    struct sigaction dfl{};
    dfl.sa_handler = SIG_DFL;
    sigaction(SIGPIPE, &dfl, nullptr);
    nullStandardChannels();
    if (errors >= 0) {
        ::dup2(errors, 2);
        if (errors > 2)
            ::close(errors);
    }
#ifdef CLOSE_RANGE_CLOEXEC
    // Descriptors of the program that lack the close-on-exec mark stay out of the child.
    close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
#endif
    if (dir && ::chdir(dir) != 0) {
        sendError(report, errno);
        ::_exit(127);
    }
    ::execve(path, argv, environ);
    sendError(report, errno);
    ::_exit(127);
}

// The last bytes a program wrote to its standard error (what a report holds of it).
constexpr std::size_t kErrorTail = 2048;

struct ErrorTail {
    char bytes[2 * kErrorTail];
    std::size_t size = 0;
    void keep(const char* p, std::size_t n)
    {
        if (n >= kErrorTail) {
            p += n - kErrorTail;
            n = kErrorTail;
        }
        if (size + n > sizeof bytes) {
            const std::size_t drop = size + n - kErrorTail;
            std::memmove(bytes, bytes + drop, size - drop);
            size -= drop;
        }
        std::memcpy(bytes + size, p, n);
        size += n;
    }
    // Reads what `fd` holds; false at its end (every writer gone).
    bool take(int fd)
    {
        char buf[512];
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0)
            keep(buf, std::size_t(n));
        return n > 0 || (n < 0 && (errno == EINTR || errno == EAGAIN));
    }
};

// The watcher: waits for the program (reading its standard error meanwhile, so that it never
// blocks on a full pipe), then writes its wait status and the last of what it wrote on `end`.
// It stays until every writer of that channel is gone (a program the opener left running),
// reading and dropping, so that none of them is ended by a pipe without a reader.
[[noreturn]] void watch(pid_t child, int errors, int end)
{
    ErrorTail tail;
    int status = 0;
    bool open = errors >= 0;
    for (;;) {
        if (!open) {
            while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
            }
            break;
        }
        struct pollfd p{errors, POLLIN, 0};
        if (::poll(&p, 1, 1000) > 0)
            open = tail.take(errors);
        if (::waitpid(child, &status, WNOHANG) == child)
            break;
    }
    // What it wrote just before its end.
    for (struct pollfd p{errors, POLLIN, 0}; open && ::poll(&p, 1, 0) > 0;)
        open = tail.take(errors);
    char report[sizeof status + 2 * kErrorTail];
    std::memcpy(report, &status, sizeof status);
    const std::size_t from = tail.size > kErrorTail ? tail.size - kErrorTail : 0;
    std::memcpy(report + sizeof status, tail.bytes + from, tail.size - from);
    // One write, below the size the system writes whole: the reader gets it at once.
    [[maybe_unused]] ssize_t w = ::write(end, report, sizeof status + tail.size - from);
    ::close(end);
    while (open) {
        char drop[512];
        const ssize_t n = ::read(errors, drop, sizeof drop);
        open = n > 0 || (n < 0 && errno == EINTR);
    }
    ::_exit(0);
}

} // namespace

int startDetached(const std::string& program, const std::vector<std::string>& arguments, const std::string& workingDir,
                  int* endReport)
{
    const std::string path = findProgram(program);
    if (path.empty())
        return ENOENT;
    // Everything the child needs is made before the fork.
    std::vector<std::string> args;
    args.reserve(arguments.size() + 1);
    args.push_back(path);
    args.insert(args.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const char* dir = workingDir.empty() ? nullptr : workingDir.c_str();

    // The child tells through this pipe why it could not go on; an exec that worked closes it
    // without a word.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        return errno;
    // Where a watcher tells how the program ended, when the caller asks.
    int end[2] = {-1, -1};
    if (endReport && ::pipe2(end, O_CLOEXEC) != 0) {
        const int err = errno;
        ::close(report[0]);
        ::close(report[1]);
        return err;
    }
    const auto closeEnd = [&end] {
        for (int& fd : end)
            if (fd >= 0)
                ::close(std::exchange(fd, -1));
    };
    const pid_t middle = ::fork();
    if (middle < 0) {
        const int err = errno;
        ::close(report[0]);
        ::close(report[1]);
        closeEnd();
        return err;
    }
    if (middle == 0) {
        // A middle process that ends at once: the program becomes no child of ours.
        ::close(report[0]);
        ::setsid();
        if (end[1] < 0) {
            const pid_t child = ::fork();
            if (child == 0)
                runProgram(path.c_str(), argv.data(), dir, report[1]);
            if (child < 0)
                sendError(report[1], errno);
            ::_exit(0);
        }
        // A watcher, no child of ours either, waits for the program and writes its wait status.
        ::close(end[0]);
        const pid_t watcher = ::fork();
        if (watcher < 0)
            sendError(report[1], errno);
        if (watcher != 0)
            ::_exit(0);
        // It lasts as long as the program: it holds nothing of ours but its two pipes.
        nullStandardChannels();
        closeAllBut(report[1], end[1]);
        struct sigaction ignore{};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGPIPE, &ignore, nullptr);
        // The program's standard error comes to the watcher (without it, the end is still told).
        int errors[2] = {-1, -1};
        if (::pipe2(errors, O_CLOEXEC) != 0)
            errors[0] = errors[1] = -1;
        const pid_t child = ::fork();
        if (child == 0)
            runProgram(path.c_str(), argv.data(), dir, report[1], errors[1]);
        if (child < 0)
            sendError(report[1], errno);
        ::close(report[1]);
        if (errors[1] >= 0)
            ::close(errors[1]);
        if (child < 0)
            ::_exit(0);
        watch(child, errors[0], end[1]);
    }
    ::close(report[1]);
    if (end[1] >= 0)
        ::close(std::exchange(end[1], -1));
    int status = 0;
    while (::waitpid(middle, &status, 0) < 0 && errno == EINTR) {
    }
    int error = 0;
    std::size_t got = 0;
    char* p = reinterpret_cast<char*>(&error);
    while (got < sizeof error) {
        const ssize_t n = ::read(report[0], p + got, sizeof error - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += std::size_t(n);
    }
    ::close(report[0]);
    if (got == 0) {
        if (endReport)
            *endReport = std::exchange(end[0], -1);
        return 0;
    }
    closeEnd();
    return got == sizeof error && error ? error : ECHILD;
}

namespace {

// How long a wait for a child goes before it looks at the job's stop again.
constexpr int kSliceMs = 50;

void reap(pid_t pid, int& status, struct rusage* usage)
{
    while (::wait4(pid, &status, 0, usage) < 0 && errno == EINTR) {
    }
}

// A descriptor that becomes readable when the child ends (no signal involved), or -1 where the
// system has none to give.
int childEndFd(pid_t pid)
{
#ifdef SYS_pidfd_open
    const long fd = ::syscall(SYS_pidfd_open, pid, 0);
    return fd >= 0 ? int(fd) : -1;
#else
    (void)pid;
    return -1;
#endif
}

} // namespace

bool waitChild(pid_t pid, int& status, struct rusage* usage)
{
    if (stopState() == NoJob) {
        reap(pid, status, usage);
        return true;
    }
    int endFd = childEndFd(pid);
    for (;;) {
        if (endFd >= 0) {
            pollfd p{endFd, POLLIN, 0};
            const int r = ::poll(&p, 1, kSliceMs);
            if (r > 0)
                break;
            if (r < 0 && errno != EINTR) {
                ::close(endFd);
                endFd = -1;
            }
        } else {
            // Without a descriptor to wait on: asked again every few milliseconds.
            const pid_t r = ::wait4(pid, &status, WNOHANG, usage);
            if (r == pid || (r < 0 && errno != EINTR))
                return true;
            const timespec pause{0, 10 * 1000 * 1000};
            ::nanosleep(&pause, nullptr);
        }
        if (stopState() == Stopped) {
            ::kill(pid, SIGKILL);
            if (endFd >= 0)
                ::close(endFd);
            reap(pid, status, usage);
            return false;
        }
    }
    ::close(endFd);
    reap(pid, status, usage);
    return true;
}

} // namespace thr
