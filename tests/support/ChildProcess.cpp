/*
 * Starts a second copy of the running test program and exchanges single lines with it over two
 * pipes. The constructor puts the role and user in the copy's environment, and runChildRoleIfAsked
 * in that copy reads them, changes user if told to, and answers READY before the role runs. From
 * then on both sides share readLine and writeLine, and the child's input closing is what tells a
 * role to stop. finish closes that input, collects the exit status, and also serves kill and the
 * destructor.
 */
#include "ChildProcess.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <vector>

extern char** environ;

namespace {

// The child's ends of the two pipes, at fixed numbers.
constexpr int kChildIn = 3;
constexpr int kChildOut = 4;
constexpr const char* kRoleVariable = "QUORAL_CHILD_ROLE";
constexpr const char* kUserVariable = "QUORAL_CHILD_USER";

std::map<std::string, ChildRole>& roles()
{
    // Built on first use, because registrations run during static initialization, before a
    // namespace-scope map in this file is sure to exist.
    static std::map<std::string, ChildRole> all;
    return all;
}

// Reads up to the next newline; nothing at the end of the input.
std::optional<std::string> readLine(int fd, std::string& buffer)
{
    for (;;) {
        // One read may bring several lines: after "a\nb", the call returns "a" and "b" stays in
        // the buffer for the next call. Text without a final newline is dropped at the end of the
        // input.
        const auto end = buffer.find('\n');
        if (end != std::string::npos) {
            std::string line = buffer.substr(0, end);
            buffer.erase(0, end + 1);
            return line;
        }
        char chunk[512];
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return std::nullopt;
        buffer.append(chunk, std::size_t(n));
    }
}

void writeLine(int fd, const std::string& text)
{
    const std::string line = text + '\n';
    std::size_t done = 0;
    while (done < line.size()) {
        const ssize_t n = ::write(fd, line.data() + done, line.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += std::size_t(n);
    }
}

// A descriptor moved above the fixed numbers, so that placing it there never finds it there.
int above(int fd)
{
    // The close-on-exec flag keeps these copies out of the child; only the dup2 copies at 3 and 4
    // survive the exec. Otherwise the child would hold the write end of its own input and never
    // see it close.
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 10);
    ::close(fd);
    return moved;
}

} // namespace

std::optional<std::string> ChildChannel::next()
{
    return readLine(m_in, m_buffer);
}

void ChildChannel::answer(const std::string& text)
{
    writeLine(m_out, text);
}

ChildRoleRegistration::ChildRoleRegistration(const char* name, ChildRole role)
{
    roles()[name] = std::move(role);
}

bool startedAsChild()
{
    return std::getenv(kRoleVariable) != nullptr;
}

std::optional<int> runChildRoleIfAsked()
{
    const char* name = std::getenv(kRoleVariable);
    if (!name)
        return std::nullopt;
    ChildChannel channel(kChildIn, kChildOut);
    if (const char* user = std::getenv(kUserVariable)) {
        const uid_t id = uid_t(std::strtoul(user, nullptr, 10));
        if (::geteuid() != 0) {
            channel.answer("SKIP the tests run as a user who may not take another user's id");
            return 0;
        }
        // setuid comes last, since giving up root first would make the other two calls fail.
        if (::setgroups(0, nullptr) != 0 || ::setgid(id) != 0 || ::setuid(id) != 0) {
            channel.answer(std::string("SKIP the user id ") + std::to_string(id) + " cannot be taken: " + std::strerror(errno));
            return 0;
        }
    }
    const auto role = roles().find(name);
    if (role == roles().end()) {
        channel.answer(std::string("NO ROLE ") + name);
        return 1;
    }
    channel.answer("READY");
    role->second(channel);
    return 0;
}

ChildProcess::ChildProcess(const std::string& role, std::optional<uid_t> user)
{
    // A child that ended early must fail the test, not end it with SIGPIPE.
    ::signal(SIGPIPE, SIG_IGN);
    int toChild[2], fromChild[2];
    if (::pipe(toChild) != 0 || ::pipe(fromChild) != 0) {
        ADD_FAILURE() << "no pipe for the child: " << std::strerror(errno);
        return;
    }
    for (int* fd : {&toChild[0], &toChild[1], &fromChild[0], &fromChild[1]})
        *fd = above(*fd);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], kChildIn);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], kChildOut);
    std::vector<std::string> env;
    // Inherited values are dropped, so a child started without a user never picks up one from its
    // parent's environment.
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, kRoleVariable, std::strlen(kRoleVariable)) != 0
            && std::strncmp(*e, kUserVariable, std::strlen(kUserVariable)) != 0)
            env.emplace_back(*e);
    env.push_back(std::string(kRoleVariable) + '=' + role);
    if (user)
        env.push_back(std::string(kUserVariable) + '=' + std::to_string(*user));
    // Taken only once env is complete, as a later push_back could move the strings and leave these
    // pointers dangling.
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    char* argv[] = {self.data(), nullptr};
    const int rc = ::posix_spawn(&m_pid, self.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(toChild[0]);
    ::close(fromChild[1]);
    m_toChild = toChild[1];
    m_fromChild = fromChild[0];
    if (rc != 0) {
        // finish and kill act only on a positive pid; kill with -1 would signal every process this
        // user may signal.
        m_pid = -1;
        ADD_FAILURE() << "the child did not start: " << std::strerror(rc);
        return;
    }
    // Blocks until the child reports, so identity and role are settled before the test sends
    // anything.
    const std::string first = answer();
    if (first.rfind("SKIP ", 0) == 0)
        m_skip = first.substr(5);
    else if (first != "READY")
        ADD_FAILURE() << "the child of role " << role << " answered \"" << first << "\" on starting";
}

ChildProcess::~ChildProcess()
{
    finish();
}

void ChildProcess::tell(const std::string& line)
{
    writeLine(m_toChild, line);
}

std::string ChildProcess::ask(const std::string& line)
{
    tell(line);
    return answer();
}

std::string ChildProcess::answer()
{
    return readLine(m_fromChild, m_buffer).value_or(std::string());
}

void ChildProcess::kill()
{
    if (m_pid > 0)
        ::kill(m_pid, SIGKILL);
    finish();
}

int ChildProcess::finish()
{
    // Closed before waiting, because a role blocked in next() ends only when its input does.
    // Repeated calls are harmless and return -1.
    if (m_toChild >= 0) {
        ::close(m_toChild);
        m_toChild = -1;
    }
    int status = -1;
    if (m_pid > 0) {
        while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
        }
        m_pid = -1;
        // An exit with 1 gives 1; a child ended by SIGKILL gives -1.
        status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    if (m_fromChild >= 0) {
        ::close(m_fromChild);
        m_fromChild = -1;
    }
    return status;
}
