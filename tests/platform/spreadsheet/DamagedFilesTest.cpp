// Damaged and hostile workbooks, made at test time from the office suite's files: cut short at
// every record, their lengths zeroed or made huge, their offsets moved, counts of 2^31, elements
// nested and repeated by the thousand. Each is read in a process of its own that a watchdog ends
// after a few seconds; the reader must answer within that time and a bounded memory, and either
// refuse the file with its reason or read the very cells of the undamaged file.
#include "platform/spreadsheet/Biff.h"
#include "platform/spreadsheet/Notation.h"
#include "platform/spreadsheet/Package.h"
#include "platform/spreadsheet/WorkbookModel.h"
#include "support/Sanitizers.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <vector>

using namespace xls;

namespace {

using quoraltest::kSanitized;

// Far beyond what these small files need (milliseconds, a few megabytes), far below what the
// faults cost (minutes, gigabytes): loose enough for the sanitizers. The time is the reader's
// processor time, which other work on the machine does not stretch; a reader that waits on
// nothing at all is stopped by the clock on the wall, much later.
constexpr unsigned kSeconds = 10;
constexpr unsigned kHangSeconds = 120;
constexpr long kMoreMemoryKb = kSanitized ? 1024L * 1024 : 256L * 1024;

std::string officeFile(const std::string& name) {
    std::ifstream in(std::string(QUORAL_FIXTURES_DIR) + "/spreadsheet/office/" + name, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// What a reading shows: every sheet's name and every cell with its kind and value, one line each
// (a repeated block as one line), in order.
std::vector<std::string> shown(const Book& book) {
    std::vector<std::string> lines;
    auto cell = [&](std::string where, const Sheet& s, const Cell& c) {
        if (c.kind == Kind::Empty) return;
        char number[32];
        std::snprintf(number, sizeof number, "%.17g", c.number);
        where += " kind " + std::to_string(int(c.kind)) + " " + number;
        if (c.kind == Kind::Text || c.kind == Kind::Error || c.kind == Kind::Formula) where += " \"" + s.str(c.text) + "\"";
        if (c.kind == Kind::Formula) {
            where += " result " + std::to_string(int(c.result));
            if (c.result == Kind::Text || c.result == Kind::Error) where += " \"" + s.str(c.resultText) + "\"";
        }
        lines.push_back(std::move(where));
    };
    for (std::size_t i = 0; i < book.sheets.size(); ++i) {
        const Sheet& s = *book.sheets[i];
        const std::string sheet = "sheet " + std::to_string(i + 1);
        lines.push_back(sheet + " \"" + s.name + "\"");
        for (const auto& [r, row] : s.rows)
            for (const Cell& c : row) cell(sheet + " " + std::to_string(r) + "," + std::to_string(c.col), s, c);
        for (const Block& b : s.blocks)
            cell(sheet + " block " + std::to_string(b.r1) + "," + std::to_string(b.c1) + ":" + std::to_string(b.r2) + "," +
                     std::to_string(b.c2),
                 s, b.cell);
    }
    return lines;
}

struct Damage {
    std::string what;
    std::string bytes;
};

struct Reading {
    enum What { Refused, Same, Read, Different, OutOfMemory, Stopped } what = Stopped;
    std::string text;  // the reason of a refusal, the first difference, or how the reader stopped
    long peakKb = 0;   // the peak memory of the process that read it
};

long residentKb() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

volatile std::sig_atomic_t g_memoryRanOut = 0;

// In the reading process: its memory limited (without the sanitizers, whose shadow memory would
// count), and a record of running out of it.
void limitMemory() {
    if (!kSanitized) {
        rlimit as{};
        getrlimit(RLIMIT_AS, &as);
        long pages = 0;
        if (FILE* f = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
            std::fclose(f);
        }
        const rlim_t cap = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (rlim_t(1) << 30);
        if (pages && cap < as.rlim_max) {
            as.rlim_cur = cap;
            setrlimit(RLIMIT_AS, &as);
        }
    }
    std::set_new_handler([] {
        g_memoryRanOut = 1;
        std::set_new_handler(nullptr);
        throw std::bad_alloc();
    });
}

// One reading in the reading process: its kind (see Reading::What) and text.
std::string readOne(const std::string& bytes, const std::vector<std::string>& want) {
    std::string answer;
    g_memoryRanOut = 0;
    try {
        const std::unique_ptr<Book> book = parseWorkbook(bytes);
        const std::vector<std::string> got = want.empty() ? std::vector<std::string>{} : shown(*book);
        if (want.empty()) {
            answer = "R";
        } else if (got == want) {
            answer = "S";
        } else {
            std::size_t i = 0;
            while (i < got.size() && i < want.size() && got[i] == want[i]) ++i;
            answer = "D" + std::string(i < got.size() ? "read " + got[i] : "read nothing more") + "; the file holds " +
                     (i < want.size() ? want[i] : "nothing more");
        }
    } catch (const std::exception& e) {
        answer = "0" + std::string(e.what());
    }
    if (g_memoryRanOut) answer = "M" + answer;
    return answer;
}

bool writeAll(int fd, const std::string& s) {
    for (std::size_t at = 0; at < s.size();) {
        const ssize_t n = ::write(fd, s.data() + at, s.size() - at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        at += std::size_t(n);
    }
    return true;
}

// Reads damages[from, to) one after another in a child process, each under a watchdog; fills in
// the readings it answered, and gives the index of the one it stopped in (`to` when none).
std::size_t readInChild(const std::vector<Damage>& damages, std::size_t from, std::size_t to,
                        const std::vector<std::string>& want, std::vector<Reading>& out) {
    int fds[2];
    if (pipe(fds) != 0) return from;
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        ::close(fds[0]);
        limitMemory();
        for (std::size_t i = from; i < to; ++i) {
            const itimerval cpu = {{0, 0}, {kSeconds, 0}};
            setitimer(ITIMER_PROF, &cpu, nullptr);
            alarm(kHangSeconds);
            // Each answer: its index, the length of its text, its text.
            const std::string answer = readOne(damages[i].bytes, want);
            const std::uint64_t head[2] = {i, answer.size()};
            if (!writeAll(fds[1], std::string(reinterpret_cast<const char*>(head), sizeof head) + answer)) break;
        }
        _exit(0);
    }
    ::close(fds[1]);
    std::string answers;
    char buf[1 << 16];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        answers.append(buf, std::size_t(n));
    }
    ::close(fds[0]);
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {}
    std::size_t next = from;
    for (std::size_t at = 0; at + 16 <= answers.size();) {
        std::uint64_t head[2];
        std::memcpy(head, answers.data() + at, sizeof head);
        if (at + 16 + head[1] > answers.size() || head[0] != next) break;
        Reading& r = out[next++];
        const std::string answer = answers.substr(at + 16, head[1]);
        at += 16 + head[1];
        const char kind = answer.empty() ? '0' : answer[0];
        r.text = answer.substr(1);
        r.what = kind == 'M' ? Reading::OutOfMemory
                 : kind == 'S' ? Reading::Same
                 : kind == 'R' ? Reading::Read
                 : kind == 'D' ? Reading::Different
                               : Reading::Refused;
    }
    for (std::size_t i = from; i < next; ++i) out[i].peakKb = usage.ru_maxrss;
    if (next < to) {
        Reading& r = out[next];
        r.what = Reading::Stopped;
        r.peakKb = usage.ru_maxrss;
        r.text = WIFSIGNALED(status) && WTERMSIG(status) == SIGPROF ? "still reading after " + std::to_string(kSeconds) + " s of processor time"
                 : WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM ? "no answer after " + std::to_string(kHangSeconds) + " s"
                 : WIFSIGNALED(status) ? "the reader died of signal " + std::to_string(WTERMSIG(status))
                                       : "the reader stopped";
    }
    return next;
}

// Reads every damaged file; each must stay within the bounds and be refused with a reason in the
// user's language or read as `original` was (any reading at all when `hostile`). The files are read in few processes, one
// after another; those of a process that took too much memory are read again one a process, to
// tell which did.
void expectAnswered(const std::string& original, const std::vector<Damage>& damages, bool hostile) {
    std::vector<std::string> want;
    if (!hostile) want = shown(*parseWorkbook(original));
    const long limitKb = residentKb() + kMoreMemoryKb;
    std::vector<Reading> readings(damages.size());
    for (std::size_t from = 0; from < damages.size();) {
        const std::size_t stopped = readInChild(damages, from, damages.size(), want, readings);
        if (readings[from].peakKb > limitKb)
            for (std::size_t i = from; i < stopped; ++i) readInChild(damages, i, i + 1, want, readings);
        from = stopped == damages.size() ? stopped : stopped + 1;
    }
    int failures = 0;
    for (std::size_t i = 0; i < damages.size(); ++i) {
        const Reading& r = readings[i];
        std::string fault;
        if (r.what == Reading::Stopped) fault = r.text;
        else if (r.what == Reading::OutOfMemory) fault = "ran out of memory";
        else if (r.what == Reading::Different) fault = "a plausible but wrong workbook: " + r.text;
        else if (r.peakKb > limitKb) fault = "took " + std::to_string(r.peakKb / 1024) + " MB";
        else if (r.what == Reading::Refused && r.text.rfind("a pasta de trabalho ", 0) != 0 && r.text.rfind("o arquivo ", 0) != 0)
            fault = "refused without a reason of ours: " + r.text;
        if (fault.empty()) continue;
        if (++failures <= 25) ADD_FAILURE() << damages[i].what << ": " << fault;
    }
    EXPECT_EQ(failures, 0) << "of " << damages.size() << " damaged files";
}

void put16(std::string& b, std::size_t at, unsigned v) {
    b[at] = char(v & 0xFF);
    b[at + 1] = char((v >> 8) & 0xFF);
}
void put32(std::string& b, std::size_t at, std::uint32_t v) {
    put16(b, at, v & 0xFFFF);
    put16(b, at + 2, v >> 16);
}
unsigned get16(const std::string& b, std::size_t at) { return std::uint8_t(b[at]) | std::uint8_t(b[at + 1]) << 8; }
std::uint32_t get32(const std::string& b, std::size_t at) { return get16(b, at) | std::uint32_t(get16(b, at + 2)) << 16; }

// ---- .xls: the workbook stream of a compound file ----------------------------------------------

// The workbook stream of a compound file (512-byte sectors, as the office suite writes them).
std::string workbookStream(const std::string& file) {
    std::vector<std::uint32_t> fat;
    for (std::size_t i = 0; i < 109; ++i) {
        const std::uint32_t s = get32(file, 76 + 4 * i);
        if (s >= 0xFFFFFFFA) break;
        for (std::size_t k = 0; k < 128; ++k) fat.push_back(get32(file, (s + 1) * 512 + 4 * k));
    }
    auto chain = [&](std::uint32_t s) {
        std::string out;
        for (; s < fat.size(); s = fat[s]) out += file.substr((s + 1) * std::size_t(512), 512);
        return out;
    };
    const std::string dir = chain(get32(file, 48));
    for (std::size_t e = 0; e + 128 <= dir.size(); e += 128) {
        std::string name;
        for (std::size_t i = 0; i < 16; ++i) name += char(dir[e + 2 * i]);
        if (name.rfind("Workbook", 0) == 0) return chain(get32(dir, e + 116)).substr(0, get32(dir, e + 120));
    }
    ADD_FAILURE() << "no workbook stream";
    return {};
}

// A compound file holding `stream` as its workbook stream: the stream's sectors, one directory
// sector, then the allocation table. A stream shorter than the least size of a stream of its own
// is padded with zeros, as the office suites pad theirs.
std::string compoundFile(std::string stream) {
    if (stream.size() < 4096) stream.resize(4096, '\0');
    const std::size_t size = stream.size(), n = (size + 511) / 512;
    const std::size_t fatSectors = (n + 1 + 126) / 127;
    std::string file(512 * (1 + n + 1 + fatSectors), '\0');
    std::memcpy(file.data(), "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    put16(file, 24, 0x3E);
    put16(file, 26, 3);
    put16(file, 28, 0xFFFE);
    put16(file, 30, 9);
    put16(file, 32, 6);
    put32(file, 44, std::uint32_t(fatSectors));
    put32(file, 48, std::uint32_t(n));
    put32(file, 56, 4096);
    put32(file, 60, 0xFFFFFFFE);
    put32(file, 68, 0xFFFFFFFE);
    for (std::size_t i = 0; i < 109; ++i) put32(file, 76 + 4 * i, i < fatSectors ? std::uint32_t(n + 1 + i) : 0xFFFFFFFF);
    std::memcpy(file.data() + 512, stream.data(), size);
    const std::size_t dir = 512 * (1 + n);
    auto entry = [&](std::size_t at, const char* name, int type, std::uint32_t child, std::uint32_t start, std::uint32_t bytes) {
        std::size_t len = 0;
        for (; name[len]; ++len) put16(file, at + 2 * len, std::uint8_t(name[len]));
        put16(file, at + 64, unsigned(2 * len + 2));
        file[at + 66] = char(type);
        file[at + 67] = 1;  // black
        put32(file, at + 68, 0xFFFFFFFF);
        put32(file, at + 72, 0xFFFFFFFF);
        put32(file, at + 76, child);
        put32(file, at + 116, start);
        put32(file, at + 120, bytes);
    };
    entry(dir, "Root Entry", 5, 1, 0xFFFFFFFE, 0);
    entry(dir + 128, "Workbook", 2, 0xFFFFFFFF, 0, std::uint32_t(size));
    for (std::size_t e = 2; e < 4; ++e) {
        put32(file, dir + 128 * e + 68, 0xFFFFFFFF);
        put32(file, dir + 128 * e + 72, 0xFFFFFFFF);
        put32(file, dir + 128 * e + 76, 0xFFFFFFFF);
    }
    const std::size_t fat = 512 * (2 + n);
    for (std::size_t s = 0; s < 128 * fatSectors; ++s) {
        std::uint32_t v = 0xFFFFFFFF;
        if (s + 1 < n) v = std::uint32_t(s + 1);
        else if (s + 1 == n || s == n) v = 0xFFFFFFFE;
        else if (s <= n + fatSectors) v = 0xFFFFFFFD;
        put32(file, fat + 4 * s, v);
    }
    return file;
}

struct Record {
    std::size_t at;
    unsigned type, length;
};

std::vector<Record> records(const std::string& stream) {
    std::vector<Record> out;
    for (std::size_t at = 0; at + 4 <= stream.size();) {
        out.push_back({at, get16(stream, at), get16(stream, at + 2)});
        at += 4 + out.back().length;
    }
    return out;
}

std::vector<Damage> damagedXls(const std::string& stream) {
    std::vector<Damage> out;
    const std::vector<Record> recs = records(stream);
    std::vector<std::size_t> starts;  // of the parts: the workbook's, then each sheet's
    for (std::size_t i = 0, depth = 0; i < recs.size(); ++i) {
        if (recs[i].type == 0x0809 && depth++ == 0) starts.push_back(recs[i].at);
        if (recs[i].type == 0x000A) --depth;
    }
    auto record = [&](const Record& r) {
        char name[48];
        std::snprintf(name, sizeof name, "record 0x%04X at %zu", r.type, r.at);
        return std::string(name);
    };
    auto changed = [&](const std::string& what, const std::function<void(std::string&)>& change) {
        std::string s = stream;
        change(s);
        out.push_back({what, compoundFile(std::move(s))});
    };
    for (const Record& r : recs) {
        out.push_back({record(r) + ": the stream ends before it", compoundFile(stream.substr(0, r.at))});
        if (r.length > 1) out.push_back({record(r) + ": the stream ends inside it", compoundFile(stream.substr(0, r.at + 4 + r.length / 2))});
        if (r.length) changed(record(r) + ": length 0", [&](std::string& s) { put16(s, r.at + 2, 0); });
        changed(record(r) + ": length 65535", [&](std::string& s) { put16(s, r.at + 2, 0xFFFF); });
        if (r.length > 4) changed(record(r) + ": length + 4", [&](std::string& s) { put16(s, r.at + 2, r.length + 4); });
        if (r.type == 0x0085) {  // a sheet's entry: where the sheet lies, and its kind
            std::vector<std::uint32_t> offsets{0, 1, std::uint32_t(stream.size()), 0xFFFFFFFF};
            const std::uint32_t own = get32(stream, r.at + 4);
            offsets.push_back(own + 1);
            offsets.push_back(own - 4);
            for (std::size_t s : starts)
                if (s != own && s != 0) offsets.push_back(std::uint32_t(s));
            for (std::uint32_t o : offsets)
                changed(record(r) + ": sheet offset " + std::to_string(o), [&](std::string& s) { put32(s, r.at + 4, o); });
            for (int kind : {1, 2, 6, 9})
                changed(record(r) + ": sheet kind " + std::to_string(kind), [&](std::string& s) { s[r.at + 9] = char(kind); });
        }
        if (r.type == 0x0809)
            for (unsigned kind : {0x0005u, 0x0010u, 0x0020u, 0x0040u, 0x0100u})
                if (kind != get16(stream, r.at + 6))
                    changed(record(r) + ": part kind " + std::to_string(kind), [&](std::string& s) { put16(s, r.at + 6, kind); });
    }
    return out;
}

// The cells of the office suite's .xls files read as they were, or the file refused, whatever one
// record or offset of it says.
TEST(SpreadsheetDamagedFilesTest, XlsRecordsCutShortOrMisstatedAreRefused) {
    for (const char* name : {"celulas.xls", "grafico.xls", "relatorio.xls"}) {
        SCOPED_TRACE(name);
        const std::string file = officeFile(name);
        const std::string stream = workbookStream(file);
        ASSERT_FALSE(stream.empty());
        // The stream in a compound file of the test's own reads as the office suite's file does.
        ASSERT_EQ(shown(*parseWorkbook(compoundFile(stream))), shown(*parseWorkbook(file)));
        std::vector<Damage> damages = damagedXls(stream);
        for (std::size_t cut = 512; cut < file.size(); cut += 512) damages.push_back({"file cut at " + std::to_string(cut), file.substr(0, cut)});
        expectAnswered(file, damages, false);
    }
}

std::string repeated(const std::string& s, std::size_t n) {
    std::string out;
    out.reserve(s.size() * n);
    for (std::size_t i = 0; i < n; ++i) out += s;
    return out;
}

std::string le(unsigned v, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) out += char((v >> (8 * i)) & 0xFF);
    return out;
}

std::string biff(unsigned type, const std::string& data) { return le(type, 2) + le(unsigned(data.size()), 2) + data; }

std::string bof(unsigned kind) { return biff(0x0809, le(0x0600, 2) + le(kind, 2) + le(0x0DBB, 2) + le(0x07CC, 2) + std::string(8, '\0')); }

// A workbook stream of one sheet "A" whose records are `sheet`, with `texts` as its shared texts
// (one-byte characters, split over CONTINUE records where they do not fit).
std::string xlsStream(const std::vector<std::string>& texts, const std::string& sheet) {
    std::vector<std::string> table{le(unsigned(texts.size()), 4) + le(unsigned(texts.size()), 4)};
    for (const std::string& t : texts) {
        if (table.back().size() + 4 > 8224) table.emplace_back();  // a text's head and first character stay together
        table.back() += le(unsigned(t.size()), 2) + '\0';
        for (std::size_t at = 0;;) {
            const std::size_t take = std::min(8224 - table.back().size(), t.size() - at);
            table.back() += t.substr(at, take);
            if ((at += take) == t.size()) break;
            table.emplace_back(1, '\0');  // the characters go on behind an option byte
        }
    }
    std::string globals = bof(0x0005);
    for (std::size_t i = 0; i < table.size(); ++i) globals += biff(i ? 0x003C : 0x00FC, table[i]);
    const std::string entry = le(0, 1) + le(0, 1) + le(1, 1) + le(0, 1) + "A";  // visible worksheet "A"
    const std::size_t at = globals.size() + 4 + 4 + entry.size() + 4;
    globals += biff(0x0085, le(unsigned(at), 4) + entry) + biff(0x000A, "");
    return globals + bof(0x0010) + sheet + biff(0x000A, "");
}

TEST(SpreadsheetDamagedFilesTest, HostileXlsContentCostsWhatTheFileHolds) {
    std::string cells;
    for (unsigned i = 0; i < 100000; ++i) cells += biff(0x00FD, le(i / 100, 2) + le(i % 100, 2) + le(0, 2) + le(0, 4));
    const std::string original = compoundFile(xlsStream({"a"}, cells));
    const std::vector<Damage> damages{
        {"100 000 cells showing a text of 32 767 characters", compoundFile(xlsStream({std::string(32767, 'x')}, cells))},
        {"10 000 nested parts", compoundFile(xlsStream({"a"}, repeated(bof(0x0020), 10000) + repeated(biff(0x000A, ""), 10000)))},
    };
    expectAnswered(original, damages, true);
}

// The stream with `add` placed before the byte at `at`, the offsets of the sheets after it moved on.
std::string withRecords(const std::string& stream, std::size_t at, const std::string& add) {
    std::string s = stream.substr(0, at) + add + stream.substr(at);
    for (const Record& r : records(s))
        if (r.type == 0x0085 && get32(s, r.at + 4) >= at) put32(s, r.at + 4, get32(s, r.at + 4) + std::uint32_t(add.size()));
    return s;
}

// A workbook stream of Excel 5 and 95: sheet "Plan1" with 42 in A1 and an empty sheet "Plan2",
// each with the index of its rows when `indexed`: 12 bytes, then where each block of rows lies
// (none in an empty sheet).
std::string biff5Stream(bool indexed) {
    auto bof5 = [](unsigned kind) { return biff(0x0809, le(0x0500, 2) + le(kind, 2) + le(0x0DBB, 2) + le(0x07CC, 2)); };
    auto index = [&](unsigned rows, unsigned blocks) {
        return indexed ? biff(0x020B, le(0, 4) + le(0, 2) + le(rows, 2) + le(0, 4) + std::string(4 * blocks, '\0')) : std::string();
    };
    double v = 42;
    std::string number(sizeof v, '\0');
    std::memcpy(number.data(), &v, sizeof v);
    const std::string sheets[] = {
        bof5(0x0010) + index(1, 1) + biff(0x0203, le(0, 2) + le(0, 2) + le(0, 2) + number) + biff(0x000A, ""),
        bof5(0x0010) + index(0, 0) + biff(0x000A, ""),
    };
    const char* names[] = {"Plan1", "Plan2"};
    auto globals = [&](std::size_t first) {
        std::string g = bof5(0x0005) + biff(0x0042, le(1252, 2));
        for (std::size_t i = 0, at = first; i < 2; at += sheets[i++].size())
            g += biff(0x0085, le(unsigned(at), 4) + le(0, 1) + le(0, 1) + le(unsigned(std::strlen(names[i])), 1) + names[i]);
        return g + biff(0x000A, "");
    };
    return globals(globals(0).size()) + sheets[0] + sheets[1];
}

// A workbook whose structure the office suite protected without a password is saved encrypted
// with the password every program knows: it reads as the suite's own file does, and damaged it is
// refused or read whole. One whose verifier another password made is refused as protected.
TEST(SpreadsheetDamagedFilesTest, XlsEncryptedWithTheKnownPasswordReadsAsTheSuiteSavedIt) {
    std::ifstream in(std::string(QUORAL_FIXTURES_DIR) + "/spreadsheet/corpus/protecao.xls", std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    const std::string file = ss.str();
    const std::string stream = biffWorkbookStream(file);
    const std::vector<std::string> cells = shown(*parseWorkbook(file));
    ASSERT_EQ(cells.at(0), "sheet 1 \"Dados\"");
    EXPECT_EQ(shown(*parseWorkbook(compoundFile(stream))), cells);

    const std::vector<Record> recs = records(stream);
    ASSERT_EQ(recs.at(1).type, 0x002Fu);
    std::string other = stream;
    other[recs[1].at + 4 + 38] ^= 0x01;  // the hash of the verifier
    try {
        parseWorkbook(compoundFile(other));
        ADD_FAILURE() << "a workbook under a password of its own read";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "a pasta de trabalho (.xls) não pôde ser lida: ela está protegida por senha");
    }
    expectAnswered(compoundFile(stream), damagedXls(stream), false);
}

// An Excel 95 workbook saved under a password is told so, whatever its encrypted records look like:
// a run of blank cells whose encrypted bytes no longer say where it ends is no sign of damage.
TEST(SpreadsheetDamagedFilesTest, XlsOfExcel95UnderAPasswordIsToldAsProtected) {
    const std::string plain = biff5Stream(false);
    const std::vector<Record> recs = records(plain);
    std::size_t sheetBof = 0;
    for (std::size_t i = 1; i < recs.size(); ++i)
        if (recs[i].type == 0x0809) {
            sheetBof = recs[i].at + 4 + recs[i].length;
            break;
        }
    ASSERT_GT(sheetBof, 0u);
    // The sheet first, so that the workbook's places before it stay (the sheet list gives them).
    std::string s = withRecords(plain, sheetBof, biff(0x00BE, le(3, 2) + le(0x1234, 2) + le(0xABCD, 2) + le(0x7777, 2)));
    for (const bool modifyToo : {false, true}) {
        const std::string filePass = (modifyToo ? biff(0x0086, "") : std::string()) + biff(0x002F, le(0x5A5A, 2) + le(0xC3C3, 2));
        try {
            parseWorkbook(compoundFile(withRecords(s, recs[0].at + 4 + recs[0].length, filePass)));
            ADD_FAILURE() << "read";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("protegida por senha"), std::string::npos) << modifyToo << ": " << e.what();
        }
    }
}

// The RC4 encryption in its CryptoAPI form: under the password every program knows the workbook
// opens; under one of its own it is told as protected.
TEST(SpreadsheetDamagedFilesTest, XlsEncryptedByCryptoApiOpensUnderTheKnownPasswordOnly) {
    const auto bytes = [](const char* name) {
        std::ifstream in(std::string(QUORAL_FIXTURES_DIR) + "/spreadsheet/" + name, std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        return ss.str();
    };
    const std::string known = bytes("cryptoapi_senha_conhecida.xls");
    const std::vector<Record> recs = records(biffWorkbookStream(known));
    ASSERT_EQ(recs.at(1).type, 0x002Fu);
    ASSERT_GE(get16(biffWorkbookStream(known), recs[1].at + 6), 2u) << "not the CryptoAPI form";  // its major version
    try {
        const std::unique_ptr<Book> book = parseWorkbook(known);
        const Cell* a1 = book->sheets.at(0)->find(1, 1);
        ASSERT_NE(a1, nullptr);
        EXPECT_EQ(a1->number, 1.0);
    } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
    }
    try {
        parseWorkbook(bytes("cryptoapi_senha_propria.xls"));
        ADD_FAILURE() << "a workbook under a password of its own read";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("protegida por senha"), std::string::npos) << e.what();
    }
}

// A workbook saved with a password to modify only opens without one: its WRITEPROT stands between
// the workbook's beginning and the encryption under the password every program knows.
TEST(SpreadsheetDamagedFilesTest, XlsWithAPasswordToModifyOnlyOpens) {
    std::ifstream in(std::string(QUORAL_FIXTURES_DIR) + "/spreadsheet/senha_para_alterar.xls", std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    const std::vector<Record> recs = records(biffWorkbookStream(ss.str()));
    ASSERT_GE(recs.size(), 3u);
    ASSERT_EQ(recs.at(1).type, 0x0086u);  // WRITEPROT
    ASSERT_EQ(recs.at(2).type, 0x002Fu);  // FILEPASS
    try {
        const std::unique_ptr<Book> book = parseWorkbook(ss.str());
        const Cell* a1 = book->sheets.at(0)->find(1, 1);
        ASSERT_NE(a1, nullptr);
        EXPECT_EQ(a1->number, 1.0);
    } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
    }
}

// Valid workbooks with records the reader passes over: read with the cells they hold, however
// short those records are (the index of an empty sheet of Excel 5 and 95, the mode of an active
// filter, which holds nothing, the empty records of type 0 and 0xFFFF that some writers leave).
TEST(SpreadsheetDamagedFilesTest, XlsRecordsPassedOverAreReadWhateverTheirSize) {
    auto read = [](const std::string& what, const std::string& file) {
        try {
            return shown(*parseWorkbook(file));
        } catch (const std::exception& e) {
            ADD_FAILURE() << what << ": " << e.what();
            return std::vector<std::string>{};
        }
    };
    const std::vector<std::string> plain = read("Excel 5 without indexes", compoundFile(biff5Stream(false)));
    ASSERT_EQ(plain, (std::vector<std::string>{"sheet 1 \"Plan1\"", "sheet 1 1,1 kind 1 42", "sheet 2 \"Plan2\""}));
    EXPECT_EQ(read("Excel 5 with indexes", compoundFile(biff5Stream(true))), plain);

    const std::pair<const char*, std::string> added[] = {
        {"a filter's mode", biff(0x009B, "")},
        {"an empty record of type 0", biff(0x0000, "")},
        {"an empty record of type 0xFFFF", biff(0xFFFF, "")},
    };
    for (const char* name : {"celulas.xls", "grafico.xls", "relatorio.xls"}) {
        const std::string stream = workbookStream(officeFile(name));
        const std::vector<std::string> want = read(name, compoundFile(stream));
        for (const auto& [what, record] : added) {
            // In every worksheet, after its beginning.
            std::string s = stream;
            const std::vector<Record> recs = records(stream);
            for (std::size_t i = recs.size(); i-- > 0;)  // from the last, so the places before stay
                if (recs[i].type == 0x0809 && get16(stream, recs[i].at + 6) == 0x0010)
                    s = withRecords(s, recs[i].at + 4 + recs[i].length, record);
            EXPECT_EQ(read(std::string(name) + " with " + what, compoundFile(s)), want) << name << " with " << what;
        }
    }
}

// ---- .xlsx and .ods: zip packages ---------------------------------------------------------------

struct Entry {
    std::size_t central, local;  // where its directory entry and its own header lie
    std::string name;
};

// The directory of a zip package (without a comment after it).
std::vector<Entry> entries(const std::string& zip, std::size_t& directory) {
    const std::size_t end = zip.size() - 22;
    directory = get32(zip, end + 16);
    std::vector<Entry> out;
    for (std::size_t at = directory, k = 0; k < get16(zip, end + 10); ++k) {
        const unsigned nameLen = get16(zip, at + 28);
        out.push_back({at, get32(zip, at + 42), zip.substr(at + 46, nameLen)});
        at += 46 + nameLen + get16(zip, at + 30) + get16(zip, at + 32);
    }
    return out;
}

std::vector<Damage> damagedZip(const std::string& zip) {
    std::vector<Damage> out;
    std::size_t directory = 0;
    const std::vector<Entry> list = entries(zip, directory);
    const std::size_t end = zip.size() - 22;
    auto changed = [&](const std::string& what, const std::function<void(std::string&)>& change) {
        std::string z = zip;
        change(z);
        out.push_back({what, std::move(z)});
    };
    auto cut = [&](const std::string& what, std::size_t at) { out.push_back({"cut " + what, zip.substr(0, at)}); };
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Entry& e = list[i];
        const std::string part = e.name + " ";
        const std::size_t data = e.local + 30 + get16(zip, e.local + 26) + get16(zip, e.local + 28);
        const std::uint32_t packed = get32(zip, e.central + 20);
        cut("at " + part + "header", e.local);
        cut("inside " + part + "data", data + packed / 2);
        cut("at " + part + "directory entry", e.central);
        for (auto [field, name] : {std::pair{std::size_t(18), "packed size"}, {22, "size"}}) {
            for (std::uint32_t v : {0u, 0xFFFFFFFFu}) {
                changed(part + "header " + name + " " + std::to_string(v), [&](std::string& z) { put32(z, e.local + field, v); });
                changed(part + "directory " + name + " " + std::to_string(v), [&](std::string& z) { put32(z, e.central + field + 2, v); });
            }
        }
        for (unsigned v : {0u, 0xFFFFu}) {
            changed(part + "header name length " + std::to_string(v), [&](std::string& z) { put16(z, e.local + 26, v); });
            changed(part + "header extra length " + std::to_string(v), [&](std::string& z) { put16(z, e.local + 28, v); });
            changed(part + "directory name length " + std::to_string(v), [&](std::string& z) { put16(z, e.central + 28, v); });
        }
        changed(part + "packing method 99", [&](std::string& z) { put16(z, e.central + 10, 99); });
        changed(part + "checksum", [&](std::string& z) { put32(z, e.central + 16, get32(z, e.central + 16) ^ 1); });
        if (packed) changed(part + "a byte of its data", [&](std::string& z) { z[data + packed / 2] ^= 0x20; });
        // Aimed inside its header, at the next part's header, beyond the file.
        std::vector<std::uint32_t> offsets{std::uint32_t(e.local + 1), std::uint32_t(list[(i + 1) % list.size()].local),
                                           std::uint32_t(zip.size()), 0xFFFFFFFF};
        for (std::uint32_t o : offsets)
            changed(part + "header offset " + std::to_string(o), [&](std::string& z) { put32(z, e.central + 42, o); });
    }
    cut("at the end record", end);
    cut("inside the end record", end + 11);
    for (auto [field, name] : {std::pair{std::size_t(10), "entries"}, {12, "directory size"}, {16, "directory offset"}})
        for (std::uint32_t v : {0u, 0xFFFFu, 0xFFFFFFFFu, std::uint32_t(get32(zip, end + field) + 1)})
            changed(std::string("end record ") + name + " " + std::to_string(v), [&](std::string& z) {
                if (field == 10) put16(z, end + 8, v & 0xFFFF), put16(z, end + 10, v & 0xFFFF);
                else put32(z, end + field, v);
            });
    return out;
}

// The parts of a zip package, unpacked.
std::vector<ZipEntry> unpacked(const std::string& zip) {
    ZipPackage package(zip);
    std::vector<ZipEntry> parts;
    for (const ZipPackage::Part& p : package.parts()) parts.push_back({p.name, package.unpack(p), std::nullopt});
    return parts;
}

// The package again with some parts' texts changed.
std::string withParts(const std::string& zip, const std::vector<std::pair<std::string, std::function<void(std::string&)>>>& changes) {
    std::vector<ZipEntry> parts = unpacked(zip);
    for (const auto& [name, change] : changes) {
        bool found = false;
        for (ZipEntry& p : parts)
            if (p.name == name) {
                change(p.data);
                found = true;
            }
        EXPECT_TRUE(found) << name;
    }
    return storePackage(parts).bytes;
}

// `what` inserted after the first occurrence of `after` (or in place of it when `replace`).
void insertAfter(std::string& x, const std::string& after, const std::string& what, bool replace = false) {
    const std::size_t at = x.find(after);
    ASSERT_NE(at, std::string::npos) << after;
    if (replace) x.replace(at, after.size(), what);
    else x.insert(at + after.size(), what);
}

TEST(SpreadsheetDamagedFilesTest, PackagesCutShortOrMisstatedAreRefused) {
    for (const char* name : {"celulas.ods", "celulas.xlsx", "grafico.xlsx"}) {
        SCOPED_TRACE(name);
        const std::string file = officeFile(name);
        expectAnswered(file, damagedZip(file), false);
    }
}

// Counts of 2^31 and texts of spaces: the sheet takes what it can hold, never what the counts ask.
TEST(SpreadsheetDamagedFilesTest, HostileOdsContentCostsWhatTheFileHolds) {
    const std::string file = officeFile("celulas.ods");
    const std::string cell = "<table:table-cell ", big = "2147483648";
    auto content = [&](const std::function<void(std::string&)>& change) { return withParts(file, {{"content.xml", change}}); };
    // A row of its own after the first one.
    auto row = [&](const std::string& attributes, const std::string& cells) {
        return content([&](std::string& x) { insertAfter(x, "</table:table-row>", "<table:table-row" + attributes + ">" + cells + "</table:table-row>"); });
    };
    const std::string seven = "office:value-type=\"float\" office:value=\"7\"><text:p>7</text:p></table:table-cell>";
    const std::vector<Damage> damages{
        {"a cell repeated 2^31 columns", row("", "<table:table-cell table:number-columns-repeated=\"" + big + "\" " + seven)},
        {"a cell repeated 10^9 columns", row("", "<table:table-cell table:number-columns-repeated=\"1000000000\" " + seven)},
        {"a row repeated 2^31 times", row(" table:number-rows-repeated=\"" + big + "\"", "<table:table-cell " + seven)},
        {"a cell spanning 2^31 columns and rows",
         row("", "<table:table-cell table:number-columns-spanned=\"" + big + "\" table:number-rows-spanned=\"" + big + "\" " + seven)},
        {"a column repeated 2^31 times",
         content([&](std::string& x) { insertAfter(x, "<table:table-column ", "<table:table-column table:number-columns-repeated=\"" + big + "\"/><table:table-column ", true); })},
        {"2^31 spaces", content([&](std::string& x) { insertAfter(x, "<text:p>", "<text:s text:c=\"" + big + "\"/>"); })},
        {"20 000 runs of 32 767 spaces in a cell",
         content([&](std::string& x) { insertAfter(x, "<text:p>", repeated("<text:s text:c=\"32767\"/>", 20000)); })},
        {"20 000 cells of 32 767 spaces",
         content([&](std::string& x) {
             insertAfter(x, "</table:table-row>",
                         "<table:table-row>" +
                             repeated("<table:table-cell office:value-type=\"string\"><text:p><text:s text:c=\"32767\"/></text:p>"
                                      "</table:table-cell>",
                                      20000) +
                             "</table:table-row>");
         })},
        {"100 000 nested spans in a cell",
         content([&](std::string& x) {
             insertAfter(x, "<text:p>", repeated("<text:span>", 100000) + "x" + repeated("</text:span>", 100000));
         })},
        {"100 000 nested elements in a table",
         content([&](std::string& x) {
             insertAfter(x, "</table:table-row>", repeated("<table:table-row-group>", 100000) + repeated("</table:table-row-group>", 100000));
         })},
        {"100 000 rows",
         content([&](std::string& x) {
             insertAfter(x, "</table:table-row>",
                         repeated("<table:table-row><table:table-cell office:value-type=\"float\" office:value=\"1\"/></table:table-row>", 100000));
         })},
        {"20 000 columns of 16 384",
         content([&](std::string& x) { insertAfter(x, "<table:table-column ", repeated("<table:table-column table:number-columns-repeated=\"16384\"/>", 20000) + "<table:table-column ", true); })},
        {"10 000 sheets",
         content([&](std::string& x) {
             std::string sheets;
             for (int i = 0; i < 10000; ++i) sheets += "<table:table table:name=\"s" + std::to_string(i) + "\"/>";
             insertAfter(x, "</table:table>", sheets);
         })},
    };
    expectAnswered(file, damages, true);
}

TEST(SpreadsheetDamagedFilesTest, HostileXlsxContentCostsWhatTheFileHolds) {
    const std::string file = officeFile("celulas.xlsx");
    const std::string sheet = "xl/worksheets/sheet1.xml", big = "2147483648";
    auto part = [&](const std::string& name, const std::function<void(std::string&)>& change) {
        return withParts(file, {{name, change}});
    };
    // Right after the first tag that begins with `tag`.
    auto afterTag = [](std::string& x, const std::string& tag, const std::string& what) {
        const std::size_t at = x.find(tag);
        ASSERT_NE(at, std::string::npos) << tag;
        x.insert(x.find('>', at) + 1, what);
    };
    const std::vector<Damage> damages{
        {"a column format over 2^31 columns",
         part(sheet, [&](std::string& x) { insertAfter(x, "<sheetData>", "<cols><col min=\"1\" max=\"" + big + "\" width=\"20\" customWidth=\"1\"/></cols><sheetData>", true); })},
        {"20 000 column formats over every column",
         part(sheet, [&](std::string& x) {
             insertAfter(x, "<sheetData>", "<cols>" + repeated("<col min=\"1\" max=\"16384\" width=\"20\" customWidth=\"1\"/>", 20000) + "</cols><sheetData>", true);
         })},
        {"row 2^31", part(sheet, [&](std::string& x) { insertAfter(x, "</row>", "<row r=\"" + big + "\"><c r=\"A" + big + "\"><v>1</v></c></row>"); })},
        {"shared string 2^31",
         part(sheet, [&](std::string& x) { insertAfter(x, "</row>", "<row r=\"999\"><c r=\"A999\" t=\"s\"><v>" + big + "</v></c></row>"); })},
        {"100 000 cells showing a text of 32 767 characters",
         withParts(file, {{"xl/sharedStrings.xml", [&](std::string& x) { insertAfter(x, "<si>", "<t>" + std::string(32767, 'x') + "</t></si><si>"); }},
                          {sheet, [&](std::string& x) {
                               std::string rows;
                               for (int r = 1000; r < 2000; ++r) {
                                   rows += "<row r=\"" + std::to_string(r) + "\">";
                                   for (int c = 1; c <= 100; ++c) rows += "<c t=\"s\"><v>0</v></c>";
                                   rows += "</row>";
                               }
                               insertAfter(x, "</sheetData>", rows + "</sheetData>", true);
                           }}})},
        {"100 000 nested elements in a cell",
         part(sheet, [&](std::string& x) { afterTag(x, "<c ", repeated("<x>", 100000) + repeated("</x>", 100000)); })},
        {"10 000 merges of the whole sheet",
         part(sheet, [&](std::string& x) { insertAfter(x, "</sheetData>", "<mergeCells>" + repeated("<mergeCell ref=\"A1:XFD1048576\"/>", 10000) + "</mergeCells>"); })},
        {"1 000 sheets of one part",
         part("xl/workbook.xml", [&](std::string& x) {
             const std::size_t at = x.find("<sheet ");
             const std::size_t end = x.find("/>", at);
             std::string entry = x.substr(at, end + 2 - at), more;
             for (int i = 0; i < 1000; ++i) {
                 std::string e = entry;
                 e.replace(e.find("name=\"") + 6, 0, "n" + std::to_string(i));
                 more += e;
             }
             x.insert(end + 2, more);
         })},
    };
    expectAnswered(file, damages, true);
}

// The longest text a cell holds, with a line break in every hundred characters, which an .xlsx
// file holds as an escape of seven: read whole as a shared text, one of runs, a cell's own and a
// formula's result.
TEST(SpreadsheetDamagedFilesTest, XlsxTextsOfEscapesAreReadWhole) {
    std::string text, escaped;
    for (int i = 0; i < 327; ++i) text += std::string(99, 'a') + '\r';
    text += std::string(64, 'b') + "fim";
    for (char c : text) escaped += c == '\r' ? std::string("_x000D_") : std::string(1, c);
    const std::size_t half = escaped.find('_', escaped.size() / 2);  // the runs split between escapes
    const std::string file = withParts(officeFile("celulas.xlsx"), {
        {"xl/sharedStrings.xml", [&](std::string& x) {
             insertAfter(x, "<si>", "<t>" + escaped + "</t></si><si><r><t>" + escaped.substr(0, half) + "</t></r><r><t>" +
                                        escaped.substr(half) + "</t></r></si><si>");
         }},
        {"xl/worksheets/sheet1.xml", [&](std::string& x) {
             insertAfter(x, "</sheetData>",
                         "<row r=\"999\"><c r=\"A999\" t=\"s\"><v>0</v></c><c r=\"B999\" t=\"s\"><v>1</v></c>"
                         "<c r=\"C999\" t=\"inlineStr\"><is><t>" + escaped + "</t></is></c>"
                         "<c r=\"D999\" t=\"str\"><f>C999</f><v>" + escaped + "</v></c></row></sheetData>", true);
         }},
    });
    const std::unique_ptr<Book> book = parseWorkbook(file);
    const Sheet& sheet = *book->sheets.at(0);
    for (auto [col, what] : {std::pair{1, "a shared text"}, {2, "a shared text of two runs"}, {3, "a text of the cell's own"}}) {
        const Cell* c = sheet.find(999, col);
        ASSERT_TRUE(c && c->kind == Kind::Text) << what;
        const std::string& back = sheet.str(c->text);
        EXPECT_TRUE(back == text) << what << " came back with " << back.size() << " characters, "
                                  << std::count(back.begin(), back.end(), '\r') << " of them breaks";
    }
    // A formula's text result is kept with the same escapes.
    const Cell* f = sheet.find(999, 4);
    ASSERT_TRUE(f && f->kind == Kind::Formula && f->result == Kind::Text);
    const std::string& result = sheet.str(f->resultText);
    EXPECT_TRUE(result == text) << "a formula's result came back with " << result.size() << " characters";
}

// A cell's own text (an inline string) in every way the format allows it to be written, beside a
// shared text table that holds an empty item or whose tags carry a prefix: each cell shows its own
// text, never another's, and the workbook opens.
TEST(SpreadsheetDamagedFilesTest, XlsxInlineStringsOfEveryWritingShowTheirOwnTexts) {
    const std::string row =
        "<row r=\"999\"><c r=\"A999\" t=\"inlineStr\"/><c r=\"B999\" t=\"inlineStr\"><is/></c>"
        "<c r='C999' t='inlineStr'><is xml:space=\"preserve\"><t>aspas simples</t></is></c>"
        "<c r=\"D999\" t=\"inlineStr\"><is><x:t xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "prefixado</x:t></is></c>"
        "<c r=\"E999\" t=\"inlineStr\"><is><r><rPr><b/></rPr><t>Vila </t></r><r><t>Nova</t></r></is></c>"
        "<c r=\"F999\" t=\"inlineStr\"><is><t>depois</t></is></c></row></sheetData>";
    const auto sheet = [&](std::string& x) { insertAfter(x, "</sheetData>", row, true); };
    const std::string base = officeFile("celulas.xlsx");
    const std::vector<std::string> before = shown(*parseWorkbook(base));
    struct Case {
        const char* what;
        std::function<void(std::string&)> table;
    } cases[] = {
        {"a table as written", [](std::string&) {}},
        {"a table ending in empty items <si/> and <si />",
         [](std::string& x) { insertAfter(x, "</sst>", "<si/><si /></sst>", true); }},
        {"a table whose tags are prefixed", [](std::string& x) {
             std::string out;
             for (std::size_t i = 0; i < x.size(); ++i) {
                 out += x[i];
                 if (x[i] == '<' && i + 1 < x.size() && x[i + 1] != '?' && x[i + 1] != '!')
                     out += x[i + 1] == '/' ? (++i, std::string("/x:")) : std::string("x:");
             }
             x = out;
             insertAfter(x, "xmlns=", "xmlns:x=", true);
         }},
    };
    for (const Case& c : cases) {
        std::unique_ptr<Book> book;
        try {
            book = parseWorkbook(withParts(base, {{"xl/sharedStrings.xml", c.table}, {"xl/worksheets/sheet1.xml", sheet}}));
        } catch (const std::exception& e) {
            ADD_FAILURE() << c.what << ": refused: " << e.what();
            continue;
        }
        const Sheet& s = *book->sheets.at(0);
        for (auto [col, want] : {std::pair{1, ""}, {2, ""}, {3, "aspas simples"}, {4, "prefixado"}, {5, "Vila Nova"}, {6, "depois"}}) {
            const Cell* cell = s.find(999, col);
            const std::string got = cell && cell->kind == Kind::Text ? s.str(cell->text) : std::string();
            EXPECT_EQ(got, want) << c.what << ", column " << col;
        }
        // The shared texts the sheet had are as they were.
        std::vector<std::string> after = shown(*book);
        after.erase(std::remove_if(after.begin(), after.end(), [](const std::string& t) { return t.find(" 999,") != std::string::npos; }),
                    after.end());
        EXPECT_EQ(after, before) << c.what;
    }
}

// Sheets are known by name without regard to case: a workbook whose sheets are named alike is
// refused, never shown with one sheet's cells under the other's name.
TEST(SpreadsheetDamagedFilesTest, SheetsNamedAlikeAreRefused) {
    auto rename = [](std::string& x, const std::string& from, const std::string& to) { insertAfter(x, from, to, true); };
    std::string xls = workbookStream(officeFile("grafico.xls"));
    const std::size_t name = xls.find("Gr\xE1" "fico");
    ASSERT_NE(name, std::string::npos);
    xls.replace(name, 7, "AMOSTRA");
    const Damage files[] = {
        {"xlsx", withParts(officeFile("celulas.xlsx"), {{"xl/workbook.xml", [&](std::string& x) { rename(x, "name=\"P\xC3\xA1gina 2\"", "name=\"VALORES\""); }}})},
        {"ods", withParts(officeFile("celulas.ods"), {{"content.xml", [&](std::string& x) { rename(x, "table:name=\"P\xC3\xA1gina 2\"", "table:name=\"valores\""); }}})},
        {"xls", compoundFile(xls)},
    };
    for (const Damage& f : files) {
        try {
            parseWorkbook(f.bytes);
            ADD_FAILURE() << f.what << ": read";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("duas de suas planilhas se chamam"), std::string::npos) << f.what << ": " << e.what();
        }
    }
}

// Automatic styles the reading library cannot take (one that names no family, table properties in
// a style of another family), as a damaged document holds them: the sheet reads as without them.
TEST(SpreadsheetDamagedFilesTest, OdsStylesOfNoFamilyOrAnotherAreLeftOut) {
    const std::string file = officeFile("celulas.ods");
    const std::vector<std::string> want = shown(*parseWorkbook(file));
    const std::pair<const char*, std::string> styles[] = {
        {"a style of no family", "<style:style style:name=\"ro9\"><style:table-row-properties style:row-height=\"0.178in\"/></style:style>"},
        {"an empty style of no family", "<style:style style:name=\"ro8\"/>"},
        {"a cell style with a column's properties",
         "<style:style style:name=\"co9\" style:family=\"table-cell\"><style:table-column-properties style:column-width=\"1in\"/></style:style>"},
        {"a text style with a row's properties",
         "<style:style style:name=\"T9\" style:family=\"text\"><style:table-row-properties style:row-height=\"1in\"/></style:style>"},
    };
    for (const auto& [what, style] : styles) {
        const std::string damaged = withParts(file, {{"content.xml", [&](std::string& x) { insertAfter(x, "<office:automatic-styles>", style); }}});
        try {
            EXPECT_EQ(shown(*parseWorkbook(damaged)), want) << what;
        } catch (const std::exception& e) {
            ADD_FAILURE() << what << ": " << e.what();
        }
    }
}

// The media type of an OpenDocument package belongs first and uncompressed, but a package written
// by another program may have it elsewhere or not at all: it is still read as a spreadsheet.
TEST(SpreadsheetDamagedFilesTest, AnOdsPackageIsKnownWhereverItsMediaTypeStands) {
    const std::string file = officeFile("celulas.ods");
    const std::vector<std::string> want = shown(*parseWorkbook(file));
    std::vector<ZipEntry> parts = unpacked(file);
    ASSERT_EQ(parts.front().name, "mimetype");
    std::vector<ZipEntry> last(parts.begin() + 1, parts.end());
    last.push_back(parts.front());
    std::vector<ZipEntry> none(parts.begin() + 1, parts.end());
    const Damage files[] = {
        {"media type last", storePackage(last).bytes},
        {"no media type", storePackage(none).bytes},
    };
    for (const Damage& f : files) {
        SCOPED_TRACE(f.what);
        EXPECT_EQ(shown(*parseWorkbook(f.bytes)), want);
    }
}

// An .ods is protected only when its sheets cannot be read without the password. A workbook whose
// macro library alone has one (the suite opens it without asking) reads whole; the same manifest
// naming the content or the styles as encrypted, or a package sealed whole, is refused as protected.
TEST(SpreadsheetDamagedFilesTest, AnOdsIsProtectedOnlyWhenItsSheetsAreEncrypted) {
    std::ifstream in(std::string(QUORAL_FIXTURES_DIR) + "/spreadsheet/macro_senha.ods", std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    const std::string file = ss.str();
    try {
        const std::vector<std::string> cells = shown(*parseWorkbook(file));
        const std::vector<std::string> want = {"sheet 1 \"Dados\"",
                                               "sheet 1 1,1 kind 3 0 \"Área\"",
                                               "sheet 1 1,2 kind 3 0 \"Preço\"",
                                               "sheet 1 2,1 kind 1 120.5",
                                               "sheet 1 2,2 kind 1 310000",
                                               "sheet 1 3,1 kind 1 85",
                                               "sheet 1 3,2 kind 1 205000",
                                               "sheet 1 4,1 kind 1 210.25",
                                               "sheet 1 4,2 kind 1 545000"};
        EXPECT_EQ(cells, want);
    } catch (const std::exception& e) {
        ADD_FAILURE() << "refused: " << e.what();
    }

    const std::string module = "manifest:full-path=\"Basic/Standard/Module1.xml\"";
    auto encrypting = [&](const std::string& part) {
        return withParts(file, {{"META-INF/manifest.xml", [&](std::string& x) {
                                     insertAfter(x, module, "manifest:full-path=\"" + part + "\"", true);
                                 }}});
    };
    std::vector<ZipEntry> sealed = {
        {"mimetype", "application/vnd.oasis.opendocument.spreadsheet", std::nullopt},
        {"META-INF/manifest.xml", "", std::nullopt},
        {"encrypted-package", std::string(512, '\x5a'), std::nullopt},
    };
    for (const ZipEntry& p : unpacked(file))
        if (p.name == "META-INF/manifest.xml") sealed[1].data = p.data;
    insertAfter(sealed[1].data, module, "manifest:full-path=\"encrypted-package\"", true);
    const Damage files[] = {
        {"content encrypted", encrypting("content.xml")},
        {"styles encrypted", encrypting("styles.xml")},
        {"sealed whole", storePackage(sealed).bytes},
    };
    for (const Damage& f : files) {
        SCOPED_TRACE(f.what);
        try {
            parseWorkbook(f.bytes);
            ADD_FAILURE() << "read";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("protegida por senha"), std::string::npos) << e.what();
        }
    }
}

// Rows that hold nothing but their style and cells with no look of their own are kept from the
// reading library: the sheet reads as it does when every row goes to the library (each row made
// to say one thing more, which changes nothing shown): the same values in the same cells, the same
// looks, the same row heights, a coloured cell after a run of plain ones in its own column.
TEST(SpreadsheetDamagedFilesTest, OdsRowsKeptFromTheLibraryReadAsTheLibraryReadsThem) {
    const std::string styles =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-styles "
        "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" office:version=\"1.3\"><office:styles>"
        "<style:style style:name=\"Default\" style:family=\"table-cell\"/></office:styles></office:document-styles>";
    auto content = [](const std::string& rowExtra) {
        auto row = [&](const std::string& attrs, const std::string& cells) {
            return "<table:table-row" + attrs + rowExtra + ">" + cells + "</table:table-row>";
        };
        const std::string number = "<table:table-cell office:value-type=\"float\" office:value=\"2.5\"><text:p>2,5</text:p></table:table-cell>";
        const std::string text = "<table:table-cell office:value-type=\"string\"><text:p>texto</text:p></table:table-cell>";
        const std::string yellow = "<table:table-cell table:style-name=\"ce1\" office:value-type=\"float\" office:value=\"7\"><text:p>7</text:p></table:table-cell>";
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content "
               "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
               "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
               "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
               "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
               "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" office:version=\"1.3\">"
               "<office:automatic-styles>"
               "<style:style style:name=\"ro1\" style:family=\"table-row\"><style:table-row-properties "
               "style:row-height=\"0.178in\" style:use-optimal-row-height=\"true\"/></style:style>"
               "<style:style style:name=\"ro2\" style:family=\"table-row\"><style:table-row-properties "
               "style:row-height=\"1.25cm\" style:use-optimal-row-height=\"false\"/></style:style>"
               "<style:style style:name=\"ro3\" style:family=\"table-row\"><style:table-row-properties/></style:style>"
               "<style:style style:name=\"ce1\" style:family=\"table-cell\" style:parent-style-name=\"Default\">"
               "<style:table-cell-properties fo:background-color=\"#ffff00\"/></style:style></office:automatic-styles><office:body><office:spreadsheet>"
               "<table:table table:name=\"Dados\"><table:table-column table:number-columns-repeated=\"6\"/>" +
               row(" table:style-name=\"ro2\"", number + text) +
               row(" table:style-name=\"ro2\" table:number-rows-repeated=\"3\"", "<table:table-cell/>" + number) +
               "\n  " + row(" table:style-name=\"ro1\"", number + "<table:table-cell table:number-columns-repeated=\"2\"/>" + text + yellow) +
               row(" table:style-name=\"ro3\"", text) + row("", "<table:covered-table-cell/>" + number) +
               row(" table:style-name=\"ro1\"", "<table:table-cell/><table:table-cell/>") +
               row(" table:style-name=\"ro2\" table:number-rows-repeated=\"1048567\"", "<table:table-cell/>") +
               row(" table:style-name=\"ro1\"", text) +
               "</table:table></office:spreadsheet></office:body></office:document-content>";
    };
    auto package = [&](const std::string& rowExtra) {
        std::vector<ZipEntry> parts = {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet", std::nullopt},
                                       {"content.xml", content(rowExtra), std::nullopt},
                                       {"styles.xml", styles, std::nullopt}};
        return storePackage(parts).bytes;
    };
    struct Read {
        std::vector<std::string> cells;
        std::map<int, double> heights;
    };
    auto read = [](const std::string& bytes) {
        Read r;
        const std::unique_ptr<Book> book = parseWorkbook(bytes);
        r.cells = shown(*book);
        const Sheet& sheet = *book->sheets.at(0);
        for (const auto& [row, cells] : sheet.rows)
            for (const Cell& c : cells)
                r.cells.push_back(std::to_string(row) + "," + std::to_string(c.col) + " fill " +
                                  std::to_string(book->styles.at(c.style).fillColor));
        r.heights.insert(sheet.rowHeights.begin(), sheet.rowHeights.end());
        return r;
    };
    try {
        const Read plain = read(package("")), whole = read(package(" table:visibility=\"visible\""));
        EXPECT_EQ(plain.cells, whole.cells);
        EXPECT_EQ(plain.heights, whole.heights);
        // The library's own reading, as the comparison stands on it: the yellow 7 in E5.
        EXPECT_NE(std::find(whole.cells.begin(), whole.cells.end(), "5,5 fill " + std::to_string(0xFFFF00)), whole.cells.end())
            << ::testing::PrintToString(whole.cells);
        EXPECT_NE(std::find(whole.cells.begin(), whole.cells.end(), "sheet 1 1048576,1 kind 3 0 \"texto\""), whole.cells.end());
        EXPECT_GE(whole.heights.size(), 4u);
    } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
    }
}

}  // namespace
