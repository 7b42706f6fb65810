// Another copy of the program, as a real process of its own: the program's own classes, without a
// window, doing one thing a user of another copy does on the same files (see OtherCopyMain.cpp for
// what it can do). A test starts it, may talk to it line by line while it holds still, and waits
// for its end.
//
//   OtherCopy other({"write", path, "bytes", "hold"});
//   EXPECT_EQ(other.readLine(), "holding");   // it holds still inside its save
//   ...                                        // what this copy does meanwhile
//   other.send("go");
//   EXPECT_EQ(other.wait(), 0);
//
//   const OtherCopy::Result r = OtherCopy::run({"photo", db, folder, "1", "7", "1", source});
//
// `environment` adds variables to the copy's (NAME=value, each in place of the one it names): a
// share as the copy meets it (ShareFaults.h).
//
// Plain C++ (POSIX), for tests with or without Qt. A test executable that uses it calls
// quoral_other_copy(target) from tests/support/OtherCopy.cmake.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

class OtherCopy {
public:
    struct Result {
        int status = -1;       // its exit status; -1 when a signal ended it
        std::string output;    // all it wrote
    };

    explicit OtherCopy(const std::vector<std::string>& args, const std::vector<std::string>& environment = {})
    {
        // A line sent to a copy that ended fails; it does not end the test.
        ::signal(SIGPIPE, SIG_IGN);
        int in[2], out[2];
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        std::vector<std::string> all{QUORAL_OTHER_COPY};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& a : all)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        std::vector<std::string> env = environment;
        for (char** e = environ; *e; ++e) {
            const char* eq = std::strchr(*e, '=');
            const std::size_t n = eq ? std::size_t(eq - *e) + 1 : std::strlen(*e);
            bool replaced = false;
            for (const std::string& given : environment)
                replaced = replaced || given.compare(0, n, *e, n) == 0;
            if (!replaced)
                env.emplace_back(*e);
        }
        std::vector<char*> envp;
        for (std::string& e : env)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        if (posix_spawn(&m_pid, QUORAL_OTHER_COPY, &actions, nullptr, argv.data(), envp.data()) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        ::close(out[1]);
        m_in = in[1];
        m_out = out[0];
    }
    ~OtherCopy()
    {
        if (m_pid > 0 && !m_ended) {
            kill();
            wait();
        }
        if (m_in >= 0)
            ::close(m_in);
        if (m_out >= 0)
            ::close(m_out);
    }
    OtherCopy(const OtherCopy&) = delete;
    OtherCopy& operator=(const OtherCopy&) = delete;

    bool started() const { return m_pid > 0; }
    pid_t pid() const { return m_pid; }

    // The next line it wrote, without its end; empty once it wrote no more.
    std::string readLine()
    {
        for (;;) {
            if (const std::size_t end = m_buffer.find('\n'); end != std::string::npos) {
                std::string line = m_buffer.substr(0, end);
                m_buffer.erase(0, end + 1);
                return line;
            }
            if (!fill()) {
                std::string line;
                line.swap(m_buffer);
                return line;
            }
        }
    }
    // Writes a line to its input.
    void send(const std::string& line)
    {
        const std::string text = line + "\n";
        (void)!::write(m_in, text.data(), text.size());
    }
    void kill()
    {
        if (m_pid > 0 && !m_ended)
            ::kill(m_pid, SIGKILL);
    }
    // Waits until it stops itself (true: see ShareFaults::stopAtFsync) or ends (false; wait()
    // then tells how).
    bool waitStopped()
    {
        if (m_pid <= 0 || m_ended)
            return false;
        int status = 0;
        while (::waitpid(m_pid, &status, WUNTRACED) < 0 && errno == EINTR) {
        }
        if (WIFSTOPPED(status))
            return true;
        m_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        m_ended = true;
        return false;
    }
    // Lets a stopped copy go on.
    void resume()
    {
        if (m_pid > 0 && !m_ended)
            ::kill(m_pid, SIGCONT);
    }
    // Waits for its end: its exit status, -1 when a signal ended it.
    int wait()
    {
        if (m_pid <= 0)
            return -1;
        if (!m_ended) {
            int status = 0;
            while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
            }
            m_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            m_ended = true;
        }
        return m_status;
    }
    // What it wrote and no readLine took, up to its end.
    std::string rest()
    {
        while (fill()) {
        }
        std::string all;
        all.swap(m_buffer);
        return all;
    }

    // Runs it to its end.
    static Result run(const std::vector<std::string>& args, const std::vector<std::string>& environment = {})
    {
        OtherCopy copy(args, environment);
        ::close(copy.m_in);
        copy.m_in = -1;
        Result r;
        r.output = copy.rest();
        r.status = copy.wait();
        return r;
    }

private:
    bool fill()
    {
        char chunk[4096];
        for (;;) {
            const ssize_t n = ::read(m_out, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            m_buffer.append(chunk, std::size_t(n));
            return true;
        }
    }

    pid_t m_pid = -1;
    int m_in = -1;
    int m_out = -1;
    bool m_ended = false;
    int m_status = -1;
    std::string m_buffer;
};
