// Writes 1 000 000 numeric cells and 100 000 text cells through the engine, reads them back, and
// compares the times with openpyxl doing the same in the same run.
#include "platform/spreadsheet/SpreadsheetLoader.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

static double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

int main() {
    const int rows = 10000, cols = 100, trows = 10000, tcols = 10;
    SpreadsheetLibrary library;
    if (!library.Load(std::string(QUORAL_BIN_DIR) + "/" + kSpreadsheetLibraryName)) {
        std::cerr << library.Error() << "\n";
        return 1;
    }
    SpreadsheetEnginePtr engine = library.CreateEngine();
    fs::path dir = fs::temp_directory_path() / ("quoral-spreadsheet-bench-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string ours = (dir / "engine.xlsx").string(), peer = (dir / "openpyxl.xlsx").string();

    auto t0 = Clock::now();
    {
        auto wb = engine->Create(ours);
        auto numbers = wb->AddWorksheet("Numeros");
        for (int r = 1; r <= rows; ++r)
            for (int c = 1; c <= cols; ++c) numbers->PutReal(r, c, r * 1.5 + c / 7.0);
        auto texts = wb->AddWorksheet("Textos");
        for (int r = 1; r <= trows; ++r)
            for (int c = 1; c <= tcols; ++c) texts->PutText(r, c, "texto " + std::to_string(r) + " " + std::to_string(c));
        wb->Close();
    }
    auto t1 = Clock::now();
    double total = 0;
    std::size_t length = 0;
    {
        auto wb = engine->Open(ours);
        auto numbers = wb->Worksheet(1);
        for (int r = 1; r <= rows; ++r)
            for (int c = 1; c <= cols; ++c) total += numbers->GetReal(r, c);
        auto texts = wb->Worksheet(2);
        for (int r = 1; r <= trows; ++r)
            for (int c = 1; c <= tcols; ++c) length += texts->GetText(r, c).size();
    }
    auto t2 = Clock::now();
    const double write = seconds(t0, t1), read = seconds(t1, t2);

    std::string cmd = "/usr/bin/python3 '" + std::string(QUORAL_BENCH_DIR) + "/bench_openpyxl.py' '" + peer + "' " +
                      std::to_string(rows) + " " + std::to_string(cols) + " " + std::to_string(trows) + " " +
                      std::to_string(tcols);
    FILE* p = popen(cmd.c_str(), "r");
    double pw = 0, pr = 0, ptotal = 0;
    std::size_t plength = 0;
    if (!p || std::fscanf(p, "write %lf read %lf sum %lf chars %zu", &pw, &pr, &ptotal, &plength) != 4) {
        std::cerr << "the openpyxl peer did not run\n";
        if (p) pclose(p);
        return 1;
    }
    pclose(p);

    std::printf("cells: %d numeric, %d text\n", rows * cols, trows * tcols);
    std::printf("engine : write %.3f s  read %.3f s  (file %.1f MB)\n", write, read, fs::file_size(ours) / 1e6);
    std::printf("openpyxl: write %.3f s  read %.3f s  (file %.1f MB; read-only mode)\n", pw, pr, fs::file_size(peer) / 1e6);
    std::printf("ratio openpyxl/engine: write %.2f  read %.2f  total %.2f\n", pw / write, pr / read, (pw + pr) / (write + read));
    std::printf("sums: %.17g %.17g  chars: %zu %zu\n", total, ptotal, length, plength);
    std::printf("same content: %s\n", (std::abs(total - ptotal) <= 1e-9 * std::abs(total) && length == plength) ? "yes" : "NO");
    fs::remove_all(dir);
    return 0;
}
