// Other processes of this test program, each running one role: a function the test file registers
// under a name. The parent and the child take turns by lines (the parent asks, the child answers),
// so what each does happens at fixed points, never by timing. A child may run as another user (an
// unprivileged user id, its group id the same number), taken with setgroups, setgid and setuid
// before the role starts; where this process may not change its ids, the child says so and the
// test is skipped (see skipReason).
//
// Roles run in test programs built on the Qt test main (quoral_add_test ... QT), whose main starts
// the role instead of the tests when the program was started as a child.
//
//   QUORAL_CHILD_ROLE(leitor, child) {                 // in the test file, at namespace scope
//       sql::Connection conn;
//       conn.Open(QString::fromStdString(child.line()));
//       while (auto asked = child.next())
//           child.answer(conn.scalar(QString::fromStdString(*asked)).toString().toStdString());
//   }
//
//   ChildProcess leitor("leitor", ChildProcess::kNobody);
//   if (!leitor.skipReason().empty()) GTEST_SKIP() << leitor.skipReason();
//   leitor.tell(path);
//   EXPECT_EQ(leitor.ask("SELECT count(*) FROM T"), "3");
#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>

// The child's side: the lines its parent sends and its answers.
class ChildChannel {
public:
    ChildChannel(int in, int out) : m_in(in), m_out(out) {}
    // The next line from the parent; nothing once the parent has closed its side.
    std::optional<std::string> next();
    // The next line, or an empty one once the parent has closed its side.
    std::string line() { return next().value_or(std::string()); }
    void answer(const std::string& text);

private:
    int m_in, m_out;
    std::string m_buffer;
};

using ChildRole = std::function<void(ChildChannel&)>;

// Registers a role under its name (QUORAL_CHILD_ROLE does it for a function).
struct ChildRoleRegistration {
    ChildRoleRegistration(const char* name, ChildRole role);
};

#define QUORAL_CHILD_ROLE(name, channel)                                                                           \
    static void quoralChildRole_##name(ChildChannel& channel);                                                     \
    static const ChildRoleRegistration quoralChildRoleRegistration_##name(#name, quoralChildRole_##name);         \
    static void quoralChildRole_##name(ChildChannel& channel)

// Whether this process was started as a child of a test.
bool startedAsChild();
// The main of a test program calls this first: when the program was started as a child, it runs
// the role and returns the process's exit status; otherwise it returns nothing.
std::optional<int> runChildRoleIfAsked();

// The parent's side: starts the child and talks to it. Destroying it closes the child's input and
// waits for it to end.
class ChildProcess {
public:
    // Users without privileges: "nobody", and a user id of no one in particular.
    static constexpr uid_t kNobody = 65534;
    static constexpr uid_t kAnotherUser = 65533;

    // The child runs as this process's user, or as the user given.
    explicit ChildProcess(const std::string& role, std::optional<uid_t> user = std::nullopt);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Why the child could not take the identity asked for; empty when it runs as asked.
    const std::string& skipReason() const { return m_skip; }
    pid_t pid() const { return m_pid; }

    void tell(const std::string& line);
    // Sends a line and waits for the answer; empty when the child ended without one.
    std::string ask(const std::string& line);
    // The child's next answer (one it gives without being asked).
    std::string answer();
    // Closes the child's input and waits for it; its exit status (-1 when it did not exit).
    int finish();
    // Ends the child at once (SIGKILL), as a user's copy is killed in the middle of its work.
    void kill();

private:
    pid_t m_pid = -1;
    int m_toChild = -1;
    int m_fromChild = -1;
    std::string m_buffer;
    std::string m_skip;
};
