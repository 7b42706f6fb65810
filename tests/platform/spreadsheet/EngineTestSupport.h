// What the tests of the engine through its public interface share: the engine loaded from the
// program folder as the program loads it, a folder of its own for each test, and the fixture
// scripts that write workbooks at test time.
#pragma once

#include "platform/spreadsheet/SpreadsheetLoader.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace enginetest {

inline std::string engineLibraryPath() { return std::string(QUORAL_BIN_DIR) + "/" + kSpreadsheetLibraryName; }

inline SpreadsheetEnginePtr engine() {
    static SpreadsheetLibrary library;
    static bool loaded = library.Load(engineLibraryPath());
    if (!loaded) ADD_FAILURE() << library.Error();
    return library.CreateEngine();
}

inline std::string readBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline void writeBytes(const fs::path& p, std::string_view bytes) {
    std::ofstream out(p, std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

// Runs a Python script with /usr/bin/python3; returns its exit status and output.
inline int runScript(const fs::path& script, const std::vector<std::string>& args, std::string& output) {
    std::string cmd = "/usr/bin/python3 '" + script.string() + "'";
    for (const std::string& a : args) cmd += " '" + a + "'";
    cmd += " 2>&1";
    output.clear();
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return -1;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) output += buf;
    return pclose(p);
}

// Runs a Python helper of this folder on one or two files.
inline int runPython(const std::string& script, const fs::path& arg, std::string& output, const fs::path& arg2 = {}) {
    std::vector<std::string> args{arg.string()};
    if (!arg2.empty()) args.push_back(arg2.string());
    return runScript(fs::path(QUORAL_SOURCE_DIR) / "tests/platform/spreadsheet" / script, args, output);
}

class SpreadsheetEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() / ("quoral-spreadsheet-" + std::to_string(getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        m_engine = engine();
        ASSERT_TRUE(m_engine);
    }
    void TearDown() override {
        std::error_code ec;
        fs::permissions(m_dir, fs::perms::owner_all, ec);
        fs::remove_all(m_dir, ec);
    }
    fs::path path(const std::string& name) const { return m_dir / name; }
    // Has the fixture script of a format (tests/fixtures/spreadsheet/write_<format>.py) write its
    // workbook `mode` into the test's folder under `name`.
    std::string written(const std::string& format, const std::string& mode, const std::string& name) {
        std::string out;
        const fs::path script = fs::path(QUORAL_FIXTURES_DIR) / "spreadsheet" / ("write_" + format + ".py");
        EXPECT_EQ(runScript(script, {mode, path(name).string()}, out), 0) << out;
        return path(name).string();
    }

    fs::path m_dir;
    SpreadsheetEnginePtr m_engine;
};

inline std::string fixture(const std::string& name) { return std::string(QUORAL_FIXTURES_DIR) + "/spreadsheet/" + name; }

}  // namespace enginetest

