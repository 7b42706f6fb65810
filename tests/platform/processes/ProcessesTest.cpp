// Programs the system refuses to start: the detached start of outside programs and the workbook
// reader, each told why in Portuguese, under simulated refusals and under a real process limit.

#include "platform/spreadsheet/Isolation.h"
#include "platform/spreadsheet/WorkbookModel.h"
#include "platform/threads/Processes.h"
#include "platform/threads/Stop.h"
#include "support/Prazo.h"
#include "support/RefusedProcesses.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <grp.h>
#include <spawn.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The reader program is the one built beside the program.
const bool kReaderFolderSet = (xls::setReaderProgramFolder(QUORAL_BIN_DIR), true);

// A folder of the test's own, removed at its end.
struct Folder {
    fs::path path = fs::temp_directory_path() / ("quoral-processes-" + std::to_string(getpid()));
    Folder() { fs::create_directories(path); }
    ~Folder() { fs::remove_all(path); }
};

// Waits (up to the bound of a hang) for a file a started program makes.
bool appears(const fs::path& file)
{
    const auto until = std::chrono::steady_clock::now() + quoraltest::limite(std::chrono::seconds(15));
    while (!fs::exists(file) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return fs::exists(file);
}

std::string smallWorkbook(const fs::path& folder)
{
    xls::Book book;
    book.sheets.push_back(std::make_unique<xls::Sheet>());
    book.sheets[0]->name = "Plan1";
    const fs::path file = folder / "book.xlsx";
    xls::writeXlsx(book, file.string());
    return xls::readFileBytes(file.string());
}

// The reader's message for the workbook, or "" when it was read.
std::string readerFailure(const std::string& bytes)
{
    try {
        xls::readIsolated(bytes);
        return {};
    } catch (const std::exception& e) {
        return e.what();
    }
}

} // namespace

// The program runs with its arguments as they are, detached: no child of ours is left to reap.
TEST(DetachedStart, RunsTheProgramAndLeavesNoChild)
{
    Folder dir;
    const fs::path odd = dir.path / "a b; touch pwned $(id) 'q'.txt";
    ASSERT_EQ(thr::startDetached("touch", {odd.string()}), 0);
    EXPECT_TRUE(appears(odd));
    EXPECT_FALSE(fs::exists(dir.path / "pwned"));
    // The working folder is the one asked for.
    ASSERT_EQ(thr::startDetached("/bin/sh", {"-c", "touch aqui"}, dir.path.string()), 0);
    EXPECT_TRUE(appears(dir.path / "aqui"));
    int status = 0;
    EXPECT_EQ(waitpid(-1, &status, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

// Each way a start fails is told by its own error, the one the program's message names.
TEST(DetachedStart, EachFailureKeepsItsCause)
{
    Folder dir;
    const fs::path plain = dir.path / "nao-executavel";
    std::ofstream(plain) << "#!/bin/sh\n";
    fs::permissions(plain, fs::perms::owner_read | fs::perms::owner_write);
    const fs::path script = dir.path / "marca";
    std::ofstream(script) << "#!/bin/sh\ntouch \"$1\"\n";
    fs::permissions(script, fs::perms::owner_all);
    const fs::path mark = dir.path / "rodou";

    EXPECT_EQ(thr::startDetached("programa-que-nao-existe-" + std::to_string(getpid()), {}), ENOENT);
    EXPECT_EQ(thr::startDetached((dir.path / "falta").string(), {}), ENOENT);
    // Root may run anything, but not a file without an execute bit.
    EXPECT_EQ(thr::startDetached(plain.string(), {}), EACCES);
    {
        RefusedProcesses limit;
        EXPECT_EQ(thr::startDetached(script.string(), {mark.string()}), EAGAIN);
        EXPECT_GE(limit.refused(), 1);
    }
    {
        // Refused after the fork, in the process that was to become the program.
        RefusedProcesses exec(EACCES, RefusedProcesses::Step::Exec);
        EXPECT_EQ(thr::startDetached(script.string(), {mark.string()}), EACCES);
    }
    {
        RefusedProcesses memory(ENOMEM);
        EXPECT_EQ(thr::startDetached(script.string(), {mark.string()}), ENOMEM);
    }
    EXPECT_FALSE(fs::exists(mark));
    ASSERT_EQ(thr::startDetached(script.string(), {mark.string()}), 0);
    EXPECT_TRUE(appears(mark));
}

TEST(DetachedStart, FailuresAreToldInPortugueseNamingTheProgram)
{
    struct Case {
        int error;
        const char* text;
    };
    const Case cases[] = {
        {EAGAIN, "o sistema não permitiu iniciar mais um processo (o limite de processos foi atingido)"},
        {ENOMEM, "falta memória para iniciar mais um processo"},
        {ENOENT, "o programa \"xdg-open\" não foi encontrado"},
        {EACCES, "não há permissão para executar o programa \"xdg-open\""},
        {ENOEXEC, "\"xdg-open\" não é um programa que o sistema saiba executar"},
        {EIO, "o sistema recusou iniciar o programa \"xdg-open\" (erro 5)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(thr::processStartFailure(c.error, "xdg-open"), c.text) << c.error;
    // A setting left empty.
    EXPECT_EQ(thr::processStartFailure(thr::startDetached("", {}), ""), "nenhum programa foi indicado");
}

// The workbook reader is a program of its own: a refused start says so, never that the workbook
// is at fault (the caller tells those apart by the kind of the error).
TEST(ReaderStart, ARefusedReaderSaysWhyAndBlamesNoWorkbook)
{
    Folder dir;
    const std::string bytes = smallWorkbook(dir.path);
    ASSERT_EQ(readerFailure(bytes), "");
    struct Case {
        int error;
        RefusedProcesses::Step step;
        std::string cause;
    };
    const Case cases[] = {
        {EAGAIN, RefusedProcesses::Step::Start, "o sistema não permitiu iniciar mais um processo"},
        {ENOMEM, RefusedProcesses::Step::Start, "falta memória para iniciar mais um processo"},
        {EACCES, RefusedProcesses::Step::Exec, "não há permissão para executar o programa \""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cause);
        RefusedProcesses refusal(c.error, c.step);
        try {
            xls::readIsolated(bytes);
            ADD_FAILURE() << "read with the reader refused";
        } catch (const xls::ReaderError& e) {
            const std::string what = e.what();
            EXPECT_EQ(what.rfind("o leitor de pastas de trabalho não pôde ser iniciado: " + c.cause, 0), 0u) << what;
            EXPECT_EQ(what.find(std::strerror(c.error)), std::string::npos) << what;
        }
        EXPECT_GE(refusal.refused(), 1);
    }
    EXPECT_EQ(readerFailure(bytes), "");
}

// Under a real limit of processes (an unprivileged user's, set in a child of the test) the
// system itself refuses the reader and the detached start; both say so. Root is exempt from the
// limit, so a child of root takes the identity of "nobody" first; where the limit still does not
// bind (no such identity to take), the test says so and is skipped.
TEST(RealProcessLimit, TheReaderAndOutsideProgramsSayTheLimitWasReached)
{
    if (std::getenv("QUORAL_LIMITE_FILHO")) {
        // The child: everything it reports goes to its standard output, then it ends at once.
        std::string bytes;
        {
            Folder dir;
            bytes = smallWorkbook(dir.path);
        }
        auto report = [](const std::string& line) {
            std::printf("%s\n", line.c_str());
            std::fflush(stdout);
        };
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) {
            report("SKIP no unprivileged identity to take");
            std::_Exit(0);
        }
        const rlimit one{1, 1};
        if (setrlimit(RLIMIT_NPROC, &one) != 0) {
            report("SKIP the limit cannot be set");
            std::_Exit(0);
        }
        const pid_t probe = fork();
        if (probe == 0)
            std::_Exit(0);
        if (probe > 0) {
            waitpid(probe, nullptr, 0);
            report("SKIP the limit does not bind here");
            std::_Exit(0);
        }
        report("READER " + readerFailure(bytes));
        report("START " + thr::processStartFailure(thr::startDetached("true", {}), "true"));
        // No exit handlers: they would start processes the limit refuses.
        std::_Exit(0);
    }
    const std::string out = (fs::temp_directory_path() / ("quoral-limit-" + std::to_string(getpid()))).string();
    const std::string filter = "--gtest_filter=RealProcessLimit.TheReaderAndOutsideProgramsSayTheLimitWasReached";
    std::string self = fs::read_symlink("/proc/self/exe").string();
    char* argv[] = {self.data(), const_cast<char*>(filter.c_str()), nullptr};
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        env.emplace_back(*e);
    env.emplace_back("QUORAL_LIMITE_FILHO=1");
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, envp.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    std::ifstream in(out);
    std::string reader, start, line;
    while (std::getline(in, line)) {
        if (line.rfind("SKIP ", 0) == 0) {
            fs::remove(out);
            GTEST_SKIP() << line.substr(5);
        }
        if (line.rfind("READER ", 0) == 0)
            reader = line.substr(7);
        if (line.rfind("START ", 0) == 0)
            start = line.substr(6);
    }
    fs::remove(out);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(reader.rfind("o leitor de pastas de trabalho não pôde ser iniciado: o sistema não permitiu iniciar mais um "
                           "processo (o limite de processos foi atingido)",
                           0),
              0u)
        << reader;
    EXPECT_EQ(start, "o sistema não permitiu iniciar mais um processo (o limite de processos foi atingido)");
}

namespace {

pid_t spawnChild(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    return posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0 ? pid : -1;
}

} // namespace

// A wait for a child outside any job is whole; in a job it checks the job's stop while the child
// runs, and a stop ends the child and reaps it. A scope belongs to its thread and ends with itself.
TEST(StopScope, AWaitInAJobEndsWithTheJobsStop)
{
    int status = -1;
    pid_t pid = spawnChild({"/bin/sh", "-c", "exit 3"});
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(thr::waitChild(pid, status, nullptr));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3);

    int checks = 0;
    {
        // A job that goes on sees its child end as it does.
        const thr::StopScope running([&] { return false; });
        EXPECT_EQ(thr::stopState(), thr::Running);
        pid = spawnChild({"/bin/sh", "-c", "exit 4"});
        ASSERT_GT(pid, 0);
        EXPECT_TRUE(thr::waitChild(pid, status, nullptr));
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 4);
        {
            // Stopped at its third look: the child that would sleep for ten minutes is ended.
            const thr::StopScope job([&] { return ++checks >= 3; });
            pid = spawnChild({"/bin/sleep", "600"});
            ASSERT_GT(pid, 0);
            rusage usage{};
            EXPECT_FALSE(thr::waitChild(pid, status, &usage));
            EXPECT_EQ(checks, 3) << "looked at while the child ran, until it was stopped";
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
            EXPECT_EQ(kill(pid, 0), -1) << "reaped, no zombie";
            EXPECT_EQ(errno, ESRCH);
            EXPECT_TRUE(thr::stopRequested());
            int other = -1;
            std::thread([&] { other = thr::stopState(); }).join();
            EXPECT_EQ(other, thr::NoJob) << "another thread works for no job";
        }
        EXPECT_EQ(thr::stopState(), thr::Running) << "the outer scope again";
    }
    EXPECT_EQ(thr::stopState(), thr::NoJob);
}

// A reading in a job that was stopped starts no reader and says why; in a job that goes on it reads
// as outside any.
TEST(StopScope, TheWorkbookReaderFollowsTheJob)
{
    Folder dir;
    const std::string bytes = smallWorkbook(dir.path);
    {
        const thr::StopScope job([] { return false; });
        EXPECT_EQ(readerFailure(bytes), "");
    }
    const thr::StopScope stopped([] { return true; });
    EXPECT_EQ(readerFailure(bytes), "a leitura da pasta de trabalho foi cancelada");
}

// A program started with a watcher of its end: neither it nor the watcher (which outlives us as
// long as the program runs) keeps our standard channels or a descriptor of ours, so a reader of
// our output is not kept waiting for the program's end. Its end is still reported.
TEST(DetachedStart, AWatchedProgramAndItsWatcherKeepNoneOfOurChannels)
{
    Folder dir;
    // A descriptor of ours without the close-on-exec mark, as our own output is.
    int ours[2];
    ASSERT_EQ(pipe(ours), 0);
    const auto target = [](const std::string& link) {
        std::error_code error;
        const fs::path p = fs::read_symlink(link, error);
        return error ? std::string() : p.string();
    };
    const std::string mine = target("/proc/self/fd/" + std::to_string(ours[1]));
    int ended = -1;
    ASSERT_EQ(thr::startDetached("/bin/sh", {"-c", "echo $$ > pid.tmp && mv pid.tmp pid && exec sleep 600"},
                                 dir.path.string(), &ended),
              0);
    ASSERT_GE(ended, 0);
    ASSERT_TRUE(appears(dir.path / "pid"));
    pid_t program = 0;
    std::ifstream(dir.path / "pid") >> program;
    ASSERT_GT(program, 0);
    std::ifstream stat("/proc/" + std::to_string(program) + "/stat");
    std::string skip;
    pid_t watcher = 0;
    stat >> skip >> skip >> skip >> watcher;
    ASSERT_GT(watcher, 1);
    for (const pid_t p : {watcher, program}) {
        SCOPED_TRACE(p == watcher ? "watcher" : "program");
        const std::string fds = "/proc/" + std::to_string(p) + "/fd/";
        for (int fd = 0; fd <= 2; ++fd)
            if (p == watcher || fd < 2) {
                EXPECT_EQ(target(fds + std::to_string(fd)), "/dev/null") << fd;
            }
        for (const auto& entry : fs::directory_iterator(fds))
            EXPECT_NE(target(entry.path().string()), mine) << entry.path();
    }
    // The program's errors go to the watcher, which reports the last of them.
    const std::string errors = target("/proc/" + std::to_string(program) + "/fd/2");
    EXPECT_EQ(errors.rfind("pipe:", 0), 0u) << errors;
    bool watcherReads = false;
    for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(watcher) + "/fd/"))
        watcherReads = watcherReads || target(entry.path().string()) == errors;
    EXPECT_TRUE(watcherReads);
    kill(program, SIGKILL);
    int status = 0;
    ASSERT_EQ(read(ended, &status, sizeof status), ssize_t(sizeof status));
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    close(ended);
    close(ours[0]);
    close(ours[1]);
}

// The end's report carries the last of what the program wrote to its standard error, read while
// it ran so that a program that writes much never waits on a full pipe; a program that leaves
// something running with that channel still has its end reported when it ends, and what it left
// is not cut off from its channel.
TEST(DetachedStart, TheEndsReportCarriesTheLastErrorsWritten)
{
    Folder dir;
    // The report: status and text, once the pipe closes (or at the bound of a hang).
    const auto reportOf = [](int fd) {
        std::string bytes;
        const auto until = std::chrono::steady_clock::now() + quoraltest::limite(std::chrono::seconds(15));
        for (;;) {
            char buf[4096];
            const ssize_t n = read(fd, buf, sizeof buf);
            if (n > 0) {
                bytes.append(buf, std::size_t(n));
                continue;
            }
            if (n == 0 || std::chrono::steady_clock::now() > until)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        close(fd);
        int status = -1;
        if (bytes.size() >= sizeof status)
            std::memcpy(&status, bytes.data(), sizeof status);
        return std::make_pair(status, bytes.size() >= sizeof status ? bytes.substr(sizeof status) : std::string());
    };
    struct Case {
        const char* name;
        std::string script;
        int code;
        std::string ends; // how the text ends
        std::size_t size; // 0: any
    };
    const Case cases[] = {
        {"two lines", "echo primeira >&2; echo última >&2; exit 3", 3, "primeira\núltima\n", 0},
        {"much more than a pipe holds", "head -c 300000 /dev/zero | tr '\\0' x >&2; exit 4", 4, "xxxx", 2048},
        {"a program left running", "sleep 600 >&2 & echo $! > filho; echo fim >&2; exit 5", 5, "fim\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int ended = -1;
        ASSERT_EQ(thr::startDetached("/bin/sh", {"-c", c.script}, dir.path.string(), &ended), 0);
        fcntl(ended, F_SETFL, O_NONBLOCK);
        const auto [status, text] = reportOf(ended);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == c.code) << status;
        EXPECT_TRUE(text.size() >= c.ends.size() && text.compare(text.size() - c.ends.size(), c.ends.size(), c.ends) == 0)
            << text.substr(0, 200);
        if (c.size) {
            EXPECT_EQ(text.size(), c.size);
        }
    }
    // What the program left still runs: its channel did not close under it.
    pid_t left = 0;
    std::ifstream(dir.path / "filho") >> left;
    ASSERT_GT(left, 0);
    EXPECT_EQ(kill(left, 0), 0);
    kill(left, SIGKILL);
}
