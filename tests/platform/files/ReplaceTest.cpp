// The private files a save leaves beside a file when it is killed mid-way: only the program's own,
// of that file, go the next time the program writes it; another program's files stay. A save given
// up while it waited still ends, and takes its step back, before a later save of the file begins.
#include "platform/files/Replace.h"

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
    std::atomic<bool> ended{false};
    std::thread later([&] {
        save("modelo.vtq", "confirmada");
        ended = true;
    });
    // The later save has every chance to go through now, as it would if it did not wait.
    for (int i = 0; i < 20 && !ended; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(read("modelo.vtq"), "original");
    saveWithin(*first, "modelo.vtq", "desistida", false);
    EXPECT_EQ(read("modelo.vtq"), "original");
    first.reset();
    later.join();
    EXPECT_EQ(read("modelo.vtq"), "confirmada");
}

} // namespace
