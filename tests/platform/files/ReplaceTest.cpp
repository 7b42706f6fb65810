// The private files a save leaves beside a file when it is killed mid-way: only the program's own,
// of that file, whose owner is gone, go the next time the program writes it; another program's
// files stay, and so do the files of a copy still at work, on this computer or on another. A save
// given up while it waited still ends, and takes its step back, before a later save of the file
// begins. A save's turn at a file, and the check that replaces only the file it checked. A file the
// user marked read-only is never replaced; a replaced file keeps its group and mode.
#include "platform/files/Reason.h"
#include "platform/files/Replace.h"

#include "support/AnotherGroup.h"
#include "support/OtherCopy.h"
#include "support/ShareFaults.h"
#include "support/Tarefas.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <atomic>
#include <chrono>
#include <thread>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

class FilesLeftovers : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string tmpl = (fs::temp_directory_path() / "quoral-files-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
    }
    void TearDown() override { fs::remove_all(dir); }
    void put(const std::string& name, const std::string& bytes) const { std::ofstream(dir / name, std::ios::binary) << bytes; }
    std::string read(const std::string& name) const
    {
        std::ifstream in(dir / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::set<std::string> names() const
    {
        std::set<std::string> out;
        for (const auto& e : fs::directory_iterator(dir))
            out.insert(e.path().filename().string());
        return out;
    }
    // Writes the file as every route of the program does.
    void save(const std::string& name, const std::string& bytes, bool keep = true) const
    {
        const std::string target = (dir / name).string();
        const files::Writing writing(target);
        saveWithin(writing, name, bytes, keep);
    }
    void saveWithin(const files::Writing& writing, const std::string& name, const std::string& bytes, bool keep) const
    {
        std::string tmp;
        const int fd = writing.createTemporary(tmp);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
        ::close(fd);
        const quoraltest::Tarefas antes;
        ASSERT_EQ(files::replaceKeepingOld(tmp, (dir / name).string(), [keep] { return keep; }), keep ? 0 : ECANCELED);
        // The old file's second name goes on a thread of its own: the save is over once it has.
        ASSERT_TRUE(antes.novasTerminaram());
    }
    fs::path dir;
};

// A private name of this computer's process `pid`, started at `start`.
std::string ownedBy(const std::string& computer, long long pid, unsigned long long start)
{
    return "-" + computer + "-" + std::to_string(pid) + "-" + std::to_string(start);
}

TEST_F(FilesLeftovers, OnlyTheProgramsOwnFilesOfThatFileWhoseOwnerIsGoneGo)
{
    put("modelo.vtq", "antigo");
    const std::string here = files::detail::thisComputer();
    const long long me = ::getpid();
    const unsigned long long started = files::detail::processStart(me);
    ASSERT_NE(started, 0u);
    // What a save killed between its steps leaves: the new file half written, the old one's second
    // name; its owner's id since taken by another process (this one).
    const std::string gone = ownedBy(here, me, started + 1);
    const std::set<std::string> own = {".modelo.vtq.quoral-Ab12Cd" + gone, ".modelo.vtq.quoral-Xy34Zw" + gone + ".old"};
    // A copy at work on this computer (this process), a copy on another computer, an older copy's
    // names, another program's names and the program's files of another file.
    const std::set<std::string> others = {".modelo.vtq.quoral-Ab12Cd" + ownedBy(here, me, started),
                                          ".modelo.vtq.quoral-Ab12Cd" + ownedBy("0123456789abcdef", 7, 9),
                                          ".modelo.vtq.quoral-Ab12Cd",
                                          ".modelo.vtq.quoral-Xy34Zw.old",
                                          ".modelo.vtq.Ab12Cd" + gone,
                                          ".modelo.vtq.quoral-Ab12C" + gone,
                                          ".modelo.vtq.quoral-Ab12Cd" + gone + ".bak",
                                          ".modelo.vtq.quoral-Ab12Cd-" + here + "-1",
                                          "modelo.vtq.quoral-Ab12Cd" + gone,
                                          ".modelo.vtq.quoral-Ab_2Cd" + gone,
                                          ".outro.vtq.quoral-Ab12Cd" + gone};
    for (const auto& n : own)
        put(n, "meio");
    for (const auto& n : others)
        put(n, "alheio");

    save("modelo.vtq", "novo");
    EXPECT_EQ(read("modelo.vtq"), "novo");
    std::set<std::string> expected = others;
    expected.insert("modelo.vtq");
    EXPECT_EQ(names(), expected);
    for (const auto& n : others)
        EXPECT_EQ(read(n), "alheio") << n;

    // The other file's leftover goes when that file is written.
    save("outro.vtq", "seu");
    expected.erase(".outro.vtq.quoral-Ab12Cd" + gone);
    expected.insert("outro.vtq");
    EXPECT_EQ(names(), expected);
}

// Whose a private file is, and when one whose owner cannot be asked may go: a copy on another
// computer, or an older copy whose names say no owner, has its files kept for a week after their
// last change, longer than any save lasts.
TEST(FilesPrivateNames, AFileWhoseOwnerCannotBeAskedGoesOnlyAfterAWeek)
{
    const std::string here = files::detail::thisComputer();
    const long long me = ::getpid();
    const unsigned long long started = files::detail::processStart(me);
    const long long now = 1'000'000LL * 1'000'000'000LL;
    const long long day = 24LL * 3600 * 1'000'000'000LL;
    struct Case {
        std::string name;
        long long age;
        bool abandoned;
    };
    const std::string prefix = ".modelo.vtq.quoral-";
    const Case cases[] = {
        {prefix + "Ab12Cd" + ownedBy(here, me, started), 30 * day, false},          // at work here
        {prefix + "Ab12Cd" + ownedBy(here, me, started + 1) + ".old", 0, true},     // gone from here
        {prefix + "Ab12Cd" + ownedBy("0123456789abcdef", me, started), 6 * day, false}, // elsewhere
        {prefix + "Ab12Cd" + ownedBy("0123456789abcdef", me, started), 7 * day, true},
        {prefix + "Ab12Cd", 6 * day, false}, // an older copy's
        {prefix + "Ab12Cd.old", 8 * day, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<files::PrivateName> name = files::privateName(c.name, prefix);
        ASSERT_TRUE(name.has_value());
        EXPECT_EQ(files::abandoned(*name, now - c.age, now), c.abandoned);
    }
    EXPECT_FALSE(files::privateName(prefix + "Ab12Cd-" + here + "-12", prefix).has_value());
    EXPECT_FALSE(files::privateName(prefix + "Ab12Cd-0123456789ABCDEF-1-2", prefix).has_value());
}

// The user gave the first save up ("Cancelar") while a share kept it waiting between its steps, and
// saved again: the later save waits for the first to take its step back, and its file stays.
TEST_F(FilesLeftovers, AGivenUpSaveEndsBeforeALaterSaveOfTheFileBegins)
{
    put("modelo.vtq", "original");
    auto first = std::make_unique<files::Writing>((dir / "modelo.vtq").string());
    std::atomic<pid_t> id{0};
    std::atomic<bool> ended{false};
    std::thread later([&] {
        id = quoraltest::Tarefas::esta();
        save("modelo.vtq", "confirmada");
        ended = true;
    });
    // The later save goes as far as it goes before it waits for the first, or to its end if it
    // did not wait.
    EXPECT_TRUE(quoraltest::Tarefas::esperaEmFutex(id) || ended) << "the later save never waited";
    EXPECT_FALSE(ended);
    EXPECT_EQ(read("modelo.vtq"), "original");
    saveWithin(*first, "modelo.vtq", "desistida", false);
    EXPECT_EQ(read("modelo.vtq"), "original");
    first.reset();
    later.join();
    EXPECT_EQ(read("modelo.vtq"), "confirmada");
}

// Two copies write one file, each for the first time in its run: the second copy's private file,
// half written while the first one saves, is no leftover of the first, whether the second copy runs
// on this computer or on another (where no lock of the folder reaches); once a copy of this
// computer is killed in the middle of its save, its private file is one, and a killed copy's of
// another computer is kept.
TEST_F(FilesLeftovers, AnotherCopysFileInUseStaysAndAKilledCopysGoes)
{
    const std::string target = (dir / "modelo.vtq").string();
    for (const bool elsewhere : {false, true}) {
        SCOPED_TRACE(elsewhere ? "the other copy on another computer" : "the other copy on this computer");
        fs::remove_all(dir);
        fs::create_directory(dir);
        put("modelo.vtq", "antigo");
        ShareFaults share;
        share.anotherComputer = elsewhere;
        {
            OtherCopy second({"write", target, "segunda", "hold"}, share.environment());
            ASSERT_EQ(second.readLine(), "holding");
            const std::set<std::string> during = names();
            ASSERT_EQ(during.size(), 2u);
            const OtherCopy::Result first = OtherCopy::run({"write", target, "primeira"});
            EXPECT_EQ(first.output, "ok\n");
            EXPECT_EQ(read("modelo.vtq"), "primeira");
            EXPECT_EQ(names(), during);
            second.send("go");
            EXPECT_EQ(second.rest(), "ok\n");
            EXPECT_EQ(second.wait(), 0);
            EXPECT_EQ(read("modelo.vtq"), "segunda");
            EXPECT_EQ(names(), std::set<std::string>{"modelo.vtq"});
        }
        OtherCopy killed({"write", target, "morta", "hold"}, share.environment());
        ASSERT_EQ(killed.readLine(), "holding");
        killed.kill();
        killed.wait();
        const std::set<std::string> left = names();
        EXPECT_EQ(left.size(), 2u);
        EXPECT_EQ(OtherCopy::run({"write", target, "depois"}).output, "ok\n");
        EXPECT_EQ(read("modelo.vtq"), "depois");
        EXPECT_EQ(names(), elsewhere ? left : std::set<std::string>{"modelo.vtq"});
    }
}

// A copy killed after this copy's first write into the folder: its leftover goes at this copy's
// next write of the file, whether the first write was one alone or one of a job of many writes.
TEST_F(FilesLeftovers, AKilledCopysLeftoverGoesAtARunningCopysNextWrite)
{
    const std::string target = (dir / "modelo.vtq").string();
    for (const bool job : {false, true}) {
        SCOPED_TRACE(job ? "first write in a job" : "first write alone");
        {
            std::optional<files::WritingBatch> batch;
            if (job)
                batch.emplace();
            save("modelo.vtq", "primeira");
            save("outro.vtq", "outra");
        }
        OtherCopy killed({"write", target, "morta", "hold"});
        ASSERT_EQ(killed.readLine(), "holding");
        killed.kill();
        killed.wait();
        ASSERT_EQ(names().size(), 3u);
        save("modelo.vtq", "depois");
        EXPECT_EQ(read("modelo.vtq"), "depois");
        EXPECT_EQ(names(), (std::set<std::string>{"modelo.vtq", "outro.vtq"}));
    }
}

// A save's turn at a file: while one save holds it, another waits (here it gives the wait up at
// once), also after other code of the process opened and closed the file, and knows the turn is held
// by this copy's own earlier save, not another user's; a save that waited
// takes the turn at the file that has the name once the first is done, and a save replaces only
// the file it checked.
TEST_F(FilesLeftovers, ASavesTurnAndItsCheckHoldUntilTheFileIsReplaced)
{
    put("modelo.vtq", "antigo");
    const std::string target = (dir / "modelo.vtq").string();
    auto first = std::make_unique<files::SaveTurn>(target);
    ASSERT_TRUE(first->held());
    ASSERT_TRUE(first->found().has_value());
    // A reading of the file elsewhere in the process.
    EXPECT_EQ(read("modelo.vtq"), "antigo");
    {
        std::atomic<int> waiting{files::SaveTurn::FileSystem};
        const files::SaveTurn other(target, [&] { return waiting != files::SaveTurn::FileSystem; }, &waiting);
        EXPECT_EQ(waiting, files::SaveTurn::ThisCopy);
        EXPECT_TRUE(other.abandoned());
        EXPECT_FALSE(other.held());
    }

    std::atomic<int> waiting{files::SaveTurn::FileSystem};
    std::unique_ptr<files::SaveTurn> second;
    std::thread later([&] { second = std::make_unique<files::SaveTurn>(target, [] { return false; }, &waiting); });
    while (waiting == files::SaveTurn::FileSystem)
        std::this_thread::yield();
    EXPECT_EQ(waiting, files::SaveTurn::ThisCopy);
    first->accept(first->found());
    ASSERT_EQ(files::writeBytes(target, "primeira", 8, first.get()), 0);
    const std::optional<files::Identity> written = first->written();
    ASSERT_TRUE(written.has_value());
    first.reset();
    later.join();
    ASSERT_TRUE(second->held());
    EXPECT_EQ(second->found(), written);

    // The second save checked the first's file; a third file takes the name before it replaces it.
    second->accept(second->found());
    put("intrusa", "terceira");
    ASSERT_EQ(::rename((dir / "intrusa").c_str(), target.c_str()), 0);
    EXPECT_EQ(files::writeBytes(target, "segunda", 7, second.get()), files::kChangedSinceCheck);
    EXPECT_EQ(read("modelo.vtq"), "terceira");
    EXPECT_FALSE(second->written().has_value());
    // The refused save's new file is gone (the first save's old one goes on a thread aside).
    for (const std::string& n : names())
        EXPECT_TRUE(n == "modelo.vtq" || n.substr(n.size() - 4) == ".old") << n;
    EXPECT_EQ(files::reasonOf(files::kChangedSinceCheck),
              "outro usuário ou programa alterou o arquivo durante esta gravação");
}

// A file marked read-only stays as it is, although its folder (or the superuser's rights) would let
// it be replaced: its owner's mark, or no one's right to write it.
TEST_F(FilesLeftovers, AFileMarkedReadOnlyIsNeverReplaced)
{
    const std::string target = (dir / "modelo.vtq").string();
    for (const mode_t mode : {0444, 0466, 0400}) {
        SCOPED_TRACE(mode);
        put("modelo.vtq", "antigo");
        ASSERT_EQ(::chmod(target.c_str(), mode), 0);
        EXPECT_EQ(files::writeBytes(target, "novo", 4), files::kReadOnlyFile);
        EXPECT_EQ(files::reasonOf(files::kReadOnlyFile), "o arquivo só pode ser lido, não alterado");
        EXPECT_EQ(read("modelo.vtq"), "antigo");
        EXPECT_EQ(names(), std::set<std::string>{"modelo.vtq"});
        ::chmod(target.c_str(), 0644);
    }
    // The same through a link to it; the owner's own right to write is what counts for the owner.
    const std::string link = (dir / "atalho.vtq").string();
    ASSERT_EQ(::symlink("modelo.vtq", link.c_str()), 0);
    ASSERT_EQ(::chmod(target.c_str(), 0444), 0);
    EXPECT_EQ(files::writeBytes(link, "novo", 4), files::kReadOnlyFile);
    ASSERT_EQ(::chmod(target.c_str(), 0200), 0);
    EXPECT_EQ(files::writeBytes(link, "novo", 4), 0);
    EXPECT_EQ(read("modelo.vtq"), "novo");
    EXPECT_TRUE(fs::is_symlink(link));
}

// A replaced file keeps its group, so that the other members of a shared folder's group keep their
// right to write it, and its mode.
TEST_F(FilesLeftovers, AReplacedFileKeepsItsGroupAndMode)
{
    const std::string target = (dir / "modelo.vtq").string();
    put("modelo.vtq", "antigo");
    struct stat before;
    ASSERT_EQ(::stat(target.c_str(), &before), 0);
    gid_t group = 0;
    if (!giveAnotherGroup(target, group))
        GTEST_SKIP() << "no second group to give the file";
    ASSERT_EQ(::chmod(target.c_str(), 02664), 0);
    EXPECT_EQ(files::writeBytes(target, "novo", 4), 0);
    struct stat after;
    ASSERT_EQ(::stat(target.c_str(), &after), 0);
    EXPECT_EQ(read("modelo.vtq"), "novo");
    EXPECT_NE(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_gid, group);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_mode & 07777, 02664u);
}

} // namespace
