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

#include <cerrno>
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

[[noreturn]] void runProgram(const char* path, char* const argv[], const char* dir, int report)
{
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    struct sigaction dfl{};
    dfl.sa_handler = SIG_DFL;
    sigaction(SIGPIPE, &dfl, nullptr);
    // A program that outlives us keeps none of our standard channels: a pipe the reader of our
    // output closes would end it (SIGPIPE) half-way through a document, and it would keep that
    // reader waiting for our end.
    if (const int null = ::open("/dev/null", O_RDWR); null >= 0) {
        for (int fd = 0; fd <= 2; ++fd)
            ::dup2(null, fd);
        if (null > 2)
            ::close(null);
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
        struct sigaction ignore{};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGPIPE, &ignore, nullptr);
        const pid_t child = ::fork();
        if (child == 0)
            runProgram(path.c_str(), argv.data(), dir, report[1]);
        if (child < 0)
            sendError(report[1], errno);
        ::close(report[1]);
        int status = 0;
        if (child > 0)
            while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
            }
        if (child > 0)
            sendError(end[1], status);
        ::_exit(0);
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
