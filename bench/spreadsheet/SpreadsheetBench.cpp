// Writes 1 000 000 numeric cells and 100 000 text cells through the engine, reads them back, and
// compares the times with openpyxl doing the same in the same run. Then times the refusal of two
// packages the reader must not unpack: a 6 KB workbook whose sheet declares 1 GB (one flipped byte)
// and a 1 MB workbook whose sheet unpacks to 1 GB; and the reading of a .ods of a kilobyte whose
// repeat counts fill whole sheets, which costs what the file holds, not what it spans (the tests
// check its values and memory; its time is here). With "--tall", times instead the reading of one
// column of 1 048 576 numbers as .ods against the same numbers as .xlsx.
//
// Wall times depend on what else the machine runs; processor times (this process and the reader
// processes it waits for, against the peer's own) much less so, and both are printed.
#include "platform/spreadsheet/SpreadsheetLoader.h"

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

extern char** environ;

static double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// Processor time of this process and of the children it has waited for.
static double cpuSeconds() {
    double total = 0;
    for (int who : {RUSAGE_SELF, RUSAGE_CHILDREN}) {
        rusage u{};
        getrusage(who, &u);
        total += u.ru_utime.tv_sec + u.ru_utime.tv_usec / 1e6 + u.ru_stime.tv_sec + u.ru_stime.tv_usec / 1e6;
    }
    return total;
}

static SpreadsheetEnginePtr loadEngine(SpreadsheetLibrary& library, const std::string& folder = QUORAL_BIN_DIR) {
    if (!library.Load(folder + "/" + kSpreadsheetLibraryName)) {
        std::cerr << library.Error() << "\n";
        return {};
    }
    return library.CreateEngine();
}

// "--open <file>": opens one workbook and prints the engine's answer (run as a child of its own,
// so that its peak memory, the reader's included, is its own); with "--open-sum", also the sum of
// the first sheet's column A, to tell that two files read alike.
static int openOne(const char* file, bool sum) {
    SpreadsheetLibrary library;
    SpreadsheetEnginePtr engine = loadEngine(library);
    if (!engine) return 1;
    try {
        auto wb = engine->Open(file);
        std::printf("opened, %d sheets", wb->WorksheetCount());
        if (sum) {
            auto sheet = wb->Worksheet(1);
            const int last = sheet->Dimensions()->LastRow();
            double total = 0;
            for (int r = 1; r <= last; ++r) total += sheet->GetReal(r, 1);
            std::printf(", %d rows, column A sums %.17g", last, total);
        }
        std::printf("\n");
    } catch (const SpreadsheetError& e) {
        std::printf("refused (status %d): %s\n", int(e.status()), e.what());
    }
    return 0;
}

// Opens `file` in a child; prints its wall time, processor time and peak memory.
static void timeOpening(const char* self, const fs::path& file, bool sum = false) {
    int fds[2];
    if (pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    const std::string path = file.string();
    char* argv[] = {const_cast<char*>(self), const_cast<char*>(sum ? "--open-sum" : "--open"),
                    const_cast<char*>(path.c_str()), nullptr};
    pid_t pid = -1;
    auto t0 = Clock::now();
    const int rc = posix_spawn(&pid, self, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        return;
    }
    std::string answer;
    char buf[512];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) answer.append(buf, std::size_t(n));
    close(fds[0]);
    int status = 0;
    rusage u{};
    wait4(pid, &status, 0, &u);
    const double wall = seconds(t0, Clock::now());
    const double cpu = u.ru_utime.tv_sec + u.ru_utime.tv_usec / 1e6 + u.ru_stime.tv_sec + u.ru_stime.tv_usec / 1e6;
    while (!answer.empty() && answer.back() == '\n') answer.pop_back();
    std::printf("%-19s %8.1f KB: %.3f s wall, %.3f s processor, peak %.1f MB\n    %s\n", file.filename().c_str(),
                fs::file_size(file) / 1e3, wall, cpu, u.ru_maxrss / 1024.0, answer.c_str());
}

struct EngineRun {
    double write = 0, read = 0, cpuWrite = 0, cpuRead = 0;
    double total = 0;        // sum of the numbers read
    std::size_t length = 0;  // characters of the texts read
};

// The engine writes the workbook at `file` and reads it back; the times of both.
static EngineRun engineRun(ISpreadsheetEngine& engine, const std::string& file, int rows, int cols, int trows,
                           int tcols) {
    EngineRun run;
    double c0 = cpuSeconds();
    auto t0 = Clock::now();
    {
        auto wb = engine.Create(file);
        auto numbers = wb->AddWorksheet("Numeros");
        for (int r = 1; r <= rows; ++r)
            for (int c = 1; c <= cols; ++c) numbers->PutReal(r, c, r * 1.5 + c / 7.0);
        auto texts = wb->AddWorksheet("Textos");
        for (int r = 1; r <= trows; ++r)
            for (int c = 1; c <= tcols; ++c) texts->PutText(r, c, "texto " + std::to_string(r) + " " + std::to_string(c));
        wb->Close();
    }
    auto t1 = Clock::now();
    double c1 = cpuSeconds();
    {
        auto wb = engine.Open(file);
        auto numbers = wb->Worksheet(1);
        for (int r = 1; r <= rows; ++r)
            for (int c = 1; c <= cols; ++c) run.total += numbers->GetReal(r, c);
        auto texts = wb->Worksheet(2);
        for (int r = 1; r <= trows; ++r)
            for (int c = 1; c <= tcols; ++c) run.length += texts->GetText(r, c).size();
    }
    auto t2 = Clock::now();
    double c2 = cpuSeconds();
    run.write = seconds(t0, t1);
    run.read = seconds(t1, t2);
    run.cpuWrite = c1 - c0;
    run.cpuRead = c2 - c1;
    return run;
}

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--open") == 0) return openOne(argv[2], false);
    if (argc == 3 && std::strcmp(argv[1], "--open-sum") == 0) return openOne(argv[2], true);

    const int rows = 10000, cols = 100, trows = 10000, tcols = 10;
    // "--engine n folder": the engine library (with its reader) from another folder, to compare builds.
    SpreadsheetLibrary library;
    SpreadsheetEnginePtr engine = argc >= 4 && std::strcmp(argv[1], "--engine") == 0 ? loadEngine(library, argv[3])
                                                                                   : loadEngine(library);
    if (!engine) return 1;
    fs::path dir = fs::temp_directory_path() / ("quoral-spreadsheet-bench-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string ours = (dir / "engine.xlsx").string(), peer = (dir / "openpyxl.xlsx").string();

    // "--write file folder": only the engine's file, written at `file` and kept (to compare builds).
    if (argc == 4 && std::strcmp(argv[1], "--write") == 0) {
        SpreadsheetLibrary other;
        SpreadsheetEnginePtr from = loadEngine(other, argv[3]);
        if (!from) return 1;
        const EngineRun run = engineRun(*from, argv[2], rows, cols, trows, tcols);
        std::printf("written: %.3f s\n", run.write);
        fs::remove_all(dir);
        return 0;
    }
    // "--engine [n [folder]]": the engine alone, n times, without the peer (for profiling).
    if (argc >= 2 && std::strcmp(argv[1], "--engine") == 0) {
        const int times = argc >= 3 ? std::max(1, std::atoi(argv[2])) : 1;
        for (int i = 0; i < times; ++i) {
            const EngineRun run = engineRun(*engine, ours, rows, cols, trows, tcols);
            std::printf("engine: write %.3f s  read %.3f s  (processor %.3f s + %.3f s)  sum %.17g  chars %zu\n",
                        run.write, run.read, run.cpuWrite, run.cpuRead, run.total, run.length);
        }
        fs::remove_all(dir);
        return 0;
    }

    // "--tall": a sheet whose column A holds a number in every row up to the last (1 048 576), as
    // .xlsx written by the engine and as .ods written as the office suite writes it; each opened
    // by a child of its own, so that the two readings' times and peak memory compare.
    if (argc == 2 && std::strcmp(argv[1], "--tall") == 0) {
        const int tall = 1048576;
        const fs::path xlsx = dir / "alto.xlsx", ods = dir / "alto.ods";
        {
            auto wb = engine->Create(xlsx.string());
            auto numbers = wb->AddWorksheet("Numeros");
            for (int r = 1; r <= tall; ++r) numbers->PutReal(r, 1, r * 1.5 + 1 / 7.0);
            wb->Close();
        }
        const std::string writer = std::string(QUORAL_BENCH_DIR) + "/write_tall_ods.py";
        if (std::system(("/usr/bin/python3 '" + writer + "' '" + ods.string() + "' " + std::to_string(tall)).c_str()) != 0) {
            std::cerr << "the .ods was not written\n";
            fs::remove_all(dir);
            return 1;
        }
        std::printf("one column of %d numbers (each opened by a child of its own):\n", tall);
        timeOpening(argv[0], xlsx, true);
        timeOpening(argv[0], ods, true);
        fs::remove_all(dir);
        return 0;
    }

    // First, while this process is small: a child started from it counts its size at the start.
    // The packages are written by the tests' fixture script.
    const std::string script = std::string(QUORAL_SOURCE_DIR) + "/tests/fixtures/spreadsheet/write_xlsx.py";
    if (std::system(("/usr/bin/python3 '" + script + "' packages '" + dir.string() + "'").c_str()) == 0) {
        std::printf("refused packages (each opened by a child of its own):\n");
        for (const char* name : {"declares-more.xlsx", "bomb.xlsx"}) timeOpening(argv[0], dir / name);
        std::printf("\n");
    } else {
        std::cerr << "the packages were not written\n";
    }
    const std::string odsScript = std::string(QUORAL_SOURCE_DIR) + "/tests/fixtures/spreadsheet/write_ods.py";
    if (std::system(("/usr/bin/python3 '" + odsScript + "' repeats '" + (dir / "repeats.ods").string() + "'").c_str()) == 0) {
        std::printf("repeat counts that fill whole sheets (opened by a child of its own):\n");
        timeOpening(argv[0], dir / "repeats.ods");
        std::printf("\n");
    } else {
        std::cerr << "the repeats file was not written\n";
    }
    const EngineRun run = engineRun(*engine, ours, rows, cols, trows, tcols);
    const double write = run.write, read = run.read, cpuWrite = run.cpuWrite, cpuRead = run.cpuRead;
    const double total = run.total;
    const std::size_t length = run.length;

    std::string cmd = "/usr/bin/python3 '" + std::string(QUORAL_BENCH_DIR) + "/bench_openpyxl.py' '" + peer + "' " +
                      std::to_string(rows) + " " + std::to_string(cols) + " " + std::to_string(trows) + " " +
                      std::to_string(tcols);
    FILE* p = popen(cmd.c_str(), "r");
    double pw = 0, pr = 0, pcw = 0, pcr = 0, ptotal = 0;
    std::size_t plength = 0;
    if (!p || std::fscanf(p, "write %lf read %lf cpu-write %lf cpu-read %lf sum %lf chars %zu", &pw, &pr, &pcw, &pcr,
                          &ptotal, &plength) != 6) {
        std::cerr << "the openpyxl peer did not run\n";
        if (p) pclose(p);
        return 1;
    }
    pclose(p);

    std::printf("cells: %d numeric, %d text\n", rows * cols, trows * tcols);
    std::printf("engine : write %.3f s  read %.3f s  (processor %.3f s + %.3f s; file %.1f MB)\n", write, read, cpuWrite,
                cpuRead, fs::file_size(ours) / 1e6);
    std::printf("openpyxl: write %.3f s  read %.3f s  (processor %.3f s + %.3f s; file %.1f MB; read-only mode)\n", pw,
                pr, pcw, pcr, fs::file_size(peer) / 1e6);
    std::printf("ratio openpyxl/engine, wall:      write %.2f  read %.2f  total %.2f\n", pw / write, pr / read,
                (pw + pr) / (write + read));
    std::printf("ratio openpyxl/engine, processor: write %.2f  read %.2f  total %.2f\n", pcw / cpuWrite, pcr / cpuRead,
                (pcw + pcr) / (cpuWrite + cpuRead));
    std::printf("sums: %.17g %.17g  chars: %zu %zu\n", total, ptotal, length, plength);
    const bool same = std::abs(total - ptotal) <= 1e-9 * std::abs(total) && length == plength;
    std::printf("same content: %s\n", same ? "yes" : "NO");
    // The goal: writing and reading together at least ten times as fast as the peer, in wall time.
    const double goal = 10.0, achieved = (pw + pr) / (write + read);
    std::printf("goal: write + read >= %.0fx openpyxl (wall): %s (%.2fx)\n", goal,
                achieved >= goal && same ? "met" : "NOT met", achieved);

    fs::remove_all(dir);
    return 0;
}
