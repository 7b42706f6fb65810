// Thread starts refused in a program the tests start, loaded into it with LD_PRELOAD: its
// pthread_create stands before the system's and fails as a process at its thread limit fails
// (EAGAIN) for the starts the environment names. Every start of the process counts, the program's,
// Qt's and the libraries' alike, numbered from 0 in the order asked.
//
//   QUORAL_REFUSE_FIRST=n    the first start refused (none when unset)
//   QUORAL_REFUSE_COUNT=c    how many starts from there are refused (every later one when unset)
//   QUORAL_REFUSE_CLASS=name every start of a Qt thread of that class is refused, whatever its
//                            number (a thread whose place among the starts differs between builds)
//   QUORAL_START_LOG=path    one line appended per start: "<number> <thread class> granted|refused",
//                            the class of a Qt thread ("QThreadPoolThread", ...), "-" for others

#include <QObject>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace {

long number(const char* name, long otherwise)
{
    const char* v = std::getenv(name);
    return v && *v ? std::strtol(v, nullptr, 10) : otherwise;
}

std::atomic<long> g_asked{0};

// Qt starts each of its threads with the QThread as the argument of a routine of its core library.
const char* threadClass(void* (*start)(void*), void* arg)
{
    Dl_info info{};
    if (!arg || !dladdr(reinterpret_cast<void*>(start), &info) || !info.dli_fname
        || !std::strstr(info.dli_fname, "libQt6Core"))
        return "-";
    return static_cast<QObject*>(arg)->metaObject()->className();
}

void log(long n, const char* kind, bool refused)
{
    const char* path = std::getenv("QUORAL_START_LOG");
    if (!path || !*path)
        return;
    char line[256];
    const int size = std::snprintf(line, sizeof line, "%ld %s %s\n", n, kind, refused ? "refused" : "granted");
    const int fd = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    [[maybe_unused]] const ssize_t written = ::write(fd, line, size_t(size));
    ::close(fd);
}

} // namespace

extern "C" __attribute__((visibility("default"))) int pthread_create(pthread_t* thread, const pthread_attr_t* attr,
                                                                     void* (*start)(void*), void* arg)
{
    using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static const Create next = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
    const long n = g_asked.fetch_add(1);
    const long first = number("QUORAL_REFUSE_FIRST", -1);
    const long count = number("QUORAL_REFUSE_COUNT", -1);
    const char* kind = threadClass(start, arg);
    const char* refusedClass = std::getenv("QUORAL_REFUSE_CLASS");
    const bool refused = (first >= 0 && n >= first && (count < 0 || n < first + count))
                         || (refusedClass && *refusedClass && std::strcmp(kind, refusedClass) == 0);
    log(n, kind, refused);
    return refused ? EAGAIN : next(thread, attr, start, arg);
}
