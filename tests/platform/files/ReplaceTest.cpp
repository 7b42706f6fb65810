// The private files a save leaves beside a file when it is killed mid-way: only the program's own,
// of that file, go the next time the program writes it; another program's files stay, and so do
// another copy's files still in use. A save given up while it waited still ends, and takes its step
// back, before a later save of the file begins. A file the user marked read-only is never replaced;
// a replaced file keeps its group and mode.
#include "platform/files/Reason.h"
#include "platform/files/Replace.h"

#include "support/AnotherGroup.h"
#include "support/OtherCopy.h"
#include "support/Tarefas.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <atomic>
#include <chrono>
#include <thread>
#include <iterator>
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
        ASSERT_EQ(files::replaceKeepingOld(tmp, (dir / name).string(), [keep] { return keep; }), keep ? 0 : ECANCELED);
    }
    fs::path dir;
};

TEST_F(FilesLeftovers, OnlyTheProgramsOwnFilesOfThatFileGo)
{
    put("modelo.vtq", "antigo");
    // What a save killed between its steps leaves: the new file half written, the old one's second name.
    const std::set<std::string> own = {".modelo.vtq.quoral-Ab12Cd", ".modelo.vtq.quoral-Xy34Zw.old"};
    // Names another program (or the user) may use, and the program's files of another file.
    const std::set<std::string> others = {".modelo.vtq.Ab12Cd",           ".modelo.vtq.quoral-Ab12C",
                                          ".modelo.vtq.quoral-Ab12Cd.bak", "modelo.vtq.quoral-Ab12Cd",
                                          ".modelo.vtq.quoral-Ab_2Cd",     ".outro.vtq.quoral-Ab12Cd"};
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
    expected.erase(".outro.vtq.quoral-Ab12Cd");
    expected.insert("outro.vtq");
    EXPECT_EQ(names(), expected);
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
// half written while the first one saves, is no leftover of the first; once a copy is killed in
// the middle of its save, its private file is one.
TEST_F(FilesLeftovers, AnotherCopysFileInUseStaysAndAKilledCopysGoes)
{
    put("modelo.vtq", "antigo");
    const std::string target = (dir / "modelo.vtq").string();
    {
        OtherCopy second({"write", target, "segunda", "hold"});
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
    OtherCopy killed({"write", target, "morta", "hold"});
    ASSERT_EQ(killed.readLine(), "holding");
    killed.kill();
    killed.wait();
    EXPECT_EQ(names().size(), 2u);
    EXPECT_EQ(OtherCopy::run({"write", target, "depois"}).output, "ok\n");
    EXPECT_EQ(read("modelo.vtq"), "depois");
    EXPECT_EQ(names(), std::set<std::string>{"modelo.vtq"});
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
