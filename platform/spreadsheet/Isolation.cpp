// Parsing of outside workbooks in a reader program of its own. The reading libraries can crash on
// damaged files (a failed assertion, a double free); the reader turns that into an error for the
// caller instead of ending the program with its unsaved work.
#include "Isolation.h"

#include "Notation.h"

#include "platform/threads/Processes.h"
#include "platform/threads/Stop.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <mutex>
#include <string_view>
#include <vector>
#include <utility>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <type_traits>

namespace xls {

namespace {

// How the reader ends when it failed on its own (the codes of the system's conventions for a
// missing input and a failed output), told apart from one stopped by a damaged file: a sanitizer's
// report ends it with 1, a library with whatever code it chooses.
constexpr int kReaderNoInput = 66, kReaderNoAnswer = 74;
// The reader's answer starts with its kind: the workbook read, a reason it could not be read, or
// the workbook saved under a password.
constexpr char kAnswerRead = '1', kAnswerFailed = '0', kAnswerPassword = 'P', kAnswerNoFile = 'F';

// The result goes out as it is made, a slice at a time, so the reader never holds it whole.
class Writer {
public:
    explicit Writer(int fd) : m_fd(fd) { m_buf.reserve(kSlice); }
    template <class T>
    void pod(const T& v) {
        static_assert(std::is_trivially_copyable_v<T>);
        raw(&v, sizeof v);
    }
    void str(const std::string& s) {
        pod(std::uint64_t(s.size()));
        raw(s.data(), s.size());
    }
    void raw(const void* data, std::size_t n) {
        if (m_buf.size() + n > kSlice) flush();
        if (n >= kSlice) send(static_cast<const char*>(data), n);
        else m_buf.append(static_cast<const char*>(data), n);
    }
    // False when the result could not be written.
    bool flush() {
        send(m_buf.data(), m_buf.size());
        m_buf.clear();
        return m_ok;
    }

private:
    static constexpr std::size_t kSlice = 1 << 20;
    int m_fd;
    std::string m_buf;
    bool m_ok = true;
    void send(const char* data, std::size_t n);
};

class Reader {
public:
    explicit Reader(std::string_view b) : m_b(b) {}
    template <class T>
    T pod() {
        static_assert(std::is_trivially_copyable_v<T>);
        need(sizeof(T));
        T v;
        std::memcpy(&v, m_b.data() + m_pos, sizeof v);
        m_pos += sizeof v;
        return v;
    }
    std::string str() {
        auto n = pod<std::uint64_t>();
        need(n);
        std::string s(m_b.substr(m_pos, n));
        m_pos += n;
        return s;
    }
    void raw(void* dst, std::size_t n) {
        need(n);
        if (n) std::memcpy(dst, m_b.data() + m_pos, n);
        m_pos += n;
    }

private:
    std::string_view m_b;
    std::size_t m_pos = 0;
    void need(std::uint64_t n) {
        if (n > m_b.size() - m_pos) throw std::runtime_error("o leitor de pastas de trabalho enviou um resultado incompleto");
    }
};

void putStyle(Writer& w, const StyleFormat& f) {
    w.str(f.fontName);
    w.pod(f.fontSize);
    w.pod(f.bold);
    w.pod(f.italic);
    w.pod(f.underline);
    w.pod(f.hasColor);
    w.pod(f.color);
    w.pod(f.family);
    w.str(f.numberFormat);
    w.pod(f.hAlign);
    w.pod(f.vAlign);
    w.pod(f.wrap);
    w.pod(f.border);
    w.pod(f.hasBorderColor);
    w.pod(f.borderColor);
    w.pod(f.pattern);
    w.pod(f.fillColor);
}

StyleFormat getStyle(Reader& r) {
    StyleFormat f;
    f.fontName = r.str();
    f.fontSize = r.pod<double>();
    f.bold = r.pod<bool>();
    f.italic = r.pod<bool>();
    f.underline = r.pod<int>();
    f.hasColor = r.pod<bool>();
    f.color = r.pod<std::uint32_t>();
    f.family = r.pod<int>();
    f.numberFormat = r.str();
    f.hAlign = r.pod<int>();
    f.vAlign = r.pod<int>();
    f.wrap = r.pod<bool>();
    f.border = r.pod<std::array<int, 4>>();
    f.hasBorderColor = r.pod<std::array<bool, 4>>();
    f.borderColor = r.pod<std::array<std::uint32_t, 4>>();
    f.pattern = r.pod<int>();
    f.fillColor = r.pod<std::uint32_t>();
    return f;
}

// Charts are never read from files, so they are not carried.
void serialize(const Book& book, Writer& w) {
    w.pod(std::uint64_t(book.styles.size()));
    for (const StyleFormat& f : book.styles) putStyle(w, f);
    w.pod(std::uint64_t(book.sheets.size()));
    for (const auto& s : book.sheets) {
        w.str(s->name);
        w.pod(s->hidden);
        w.pod(std::uint64_t(s->rows.size()));
        for (const auto& [r, row] : s->rows) {
            w.pod(r);
            w.pod(std::uint64_t(row.size()));
            if (!row.empty()) w.raw(row.data(), row.size() * sizeof(Cell));
        }
        w.pod(std::uint64_t(s->strings.size()));
        for (const std::string& t : s->strings) w.str(t);
        w.pod(std::uint64_t(s->columns.size()));
        for (const auto& [c, info] : s->columns) {
            w.pod(c);
            w.pod(info);
        }
        w.pod(std::uint64_t(s->rowHeights.size()));
        for (const auto& [r, h] : s->rowHeights) {
            w.pod(r);
            w.pod(h);
        }
        w.pod(std::uint64_t(s->merges.size()));
        for (const Merge& m : s->merges) w.pod(m);
        w.pod(std::uint64_t(s->blocks.size()));
        for (const Block& b : s->blocks) w.pod(b);
        w.pod(s->defaultRowHeight);
        w.pod(s->gridlines);
    }
    w.pod(book.cutTextCount);
    w.pod(std::uint64_t(book.cutTexts.size()));
    for (const CutText& t : book.cutTexts) w.pod(t);
}

// The reading given up because the job it was for was stopped.
constexpr const char kInterrompida[] = "a leitura da pasta de trabalho foi cancelada";

// Taking a large result in takes a while too: a stopped job gives it up every so many items.
void stopIfAsked(std::uint64_t item) {
    if ((item & 0xFFF) == 0 && thr::stopRequested()) throw ReaderError(kInterrompida);
}

std::unique_ptr<Book> deserialize(std::string_view bytes) {
    Reader r(bytes);
    auto book = std::make_unique<Book>();
    book->styles.clear();
    auto nStyles = r.pod<std::uint64_t>();
    for (std::uint64_t i = 0; i < nStyles; ++i) {
        StyleFormat f = getStyle(r);
        if (i == 0) book->styles.push_back(f);
        else if (book->intern(f) != i) throw std::runtime_error("o leitor de pastas de trabalho enviou estilos repetidos");
    }
    if (book->styles.empty()) book->styles.emplace_back();
    auto nSheets = r.pod<std::uint64_t>();
    for (std::uint64_t i = 0; i < nSheets; ++i) {
        auto s = std::make_unique<Sheet>();
        s->name = r.str();
        s->hidden = r.pod<bool>();
        auto nRows = r.pod<std::uint64_t>();
        if (nRows > std::uint64_t(kMaxRows)) throw std::runtime_error("o leitor de pastas de trabalho enviou linhas demais");
        for (std::uint64_t k = 0; k < nRows; ++k) {
            stopIfAsked(k);
            const int number = r.pod<int>();
            if (number < 1 || number > kMaxRows || (!s->rows.empty() && number <= s->rows.rbegin()->first))
                throw std::runtime_error("o leitor de pastas de trabalho enviou uma linha danificada");
            auto n = r.pod<std::uint64_t>();
            if (n > std::uint64_t(kMaxCols)) throw std::runtime_error("o leitor de pastas de trabalho enviou células demais");
            auto& row = s->newRow(s->rows.end(), number, n)->second;
            row.resize(n);
            r.raw(row.data(), n * sizeof(Cell));
        }
        auto nStrings = r.pod<std::uint64_t>();
        s->strings.reserve(std::min<std::uint64_t>(nStrings, bytes.size() / 8));
        for (std::uint64_t k = 0; k < nStrings; ++k) {
            stopIfAsked(k);
            s->strings.push_back(r.str());
        }
        auto nCols = r.pod<std::uint64_t>();
        for (std::uint64_t k = 0; k < nCols; ++k) {
            int c = r.pod<int>();
            s->columns[c] = r.pod<ColumnInfo>();
        }
        auto nHeights = r.pod<std::uint64_t>();
        for (std::uint64_t k = 0; k < nHeights; ++k) {
            int row = r.pod<int>();
            s->rowHeights[row] = r.pod<double>();
        }
        auto nMerges = r.pod<std::uint64_t>();
        for (std::uint64_t k = 0; k < nMerges; ++k) s->merges.push_back(r.pod<Merge>());
        auto nBlocks = r.pod<std::uint64_t>();
        for (std::uint64_t k = 0; k < nBlocks; ++k) {
            const Block b = r.pod<Block>();
            const bool ordered = s->blocks.empty() || s->blocks.back().r1 < b.r1 ||
                                 (s->blocks.back().r1 == b.r1 && s->blocks.back().r2 == b.r2);
            if (b.r1 < 1 || b.c1 < 1 || b.r1 > b.r2 || b.c1 > b.c2 || b.r2 > kMaxRows || b.c2 > kMaxCols || !ordered)
                throw std::runtime_error("o leitor de pastas de trabalho enviou um bloco danificado");
            s->blocks.push_back(b);
        }
        const std::size_t strings = std::max<std::size_t>(s->strings.size(), 1);
        stopIfAsked(0);
        s->forEachCell([&](const Cell& c) {
            if (c.style >= book->styles.size() || c.text >= strings || c.resultText >= strings)
                throw std::runtime_error("o leitor de pastas de trabalho enviou uma célula danificada");
        });
        s->defaultRowHeight = r.pod<double>();
        s->gridlines = r.pod<bool>();
        book->sheets.push_back(std::move(s));
    }
    book->cutTextCount = r.pod<std::uint64_t>();
    const auto nCut = r.pod<std::uint64_t>();
    if (nCut > Book::kMaxCutTexts || nCut > book->cutTextCount)
        throw std::runtime_error("o leitor de pastas de trabalho enviou textos cortados demais");
    for (std::uint64_t k = 0; k < nCut; ++k) {
        const CutText t = r.pod<CutText>();
        if (t.sheet < 1 || std::size_t(t.sheet) > book->sheets.size() || t.row < 1 || t.row > kMaxRows || t.col < 1 ||
            t.col > kMaxCols)
            throw std::runtime_error("o leitor de pastas de trabalho enviou um texto cortado danificado");
        book->cutTexts.push_back(t);
    }
    return book;
}

bool writeAll(int fd, const char* data, std::size_t n) {
    while (n) {
        ssize_t k = ::write(fd, data, n);
        if (k < 0 && errno == EINTR) continue;
        if (k <= 0) return false;
        data += k;
        n -= std::size_t(k);
    }
    return true;
}

void Writer::send(const char* data, std::size_t n) {
    if (m_ok && n) m_ok = writeAll(m_fd, data, n);
}

// Reads to the end; false on a read error, with what came before it in `out`.
bool readAll(int fd, std::string& out) {
    char buf[1 << 16];
    for (;;) {
        ssize_t k = ::read(fd, buf, sizeof buf);
        if (k < 0 && errno == EINTR) continue;
        if (k < 0) return false;
        if (k == 0) return true;
        out.append(buf, std::size_t(k));
    }
}

// The processor time a reader may take, in seconds. Past it the system ends the reader with
// SIGXCPU, and with SIGKILL a second later when it is still running.
constexpr rlim_t kReaderSeconds = 300;

// Limits of the reader: a damaged package can declare parts of many gigabytes or send a parser into
// a loop; the reader then fails on its own instead of taking the machine's memory or hanging the
// program. Address-space limits do not work with the address sanitizer's shadow memory.
void limitReader(std::size_t inputSize) {
    rlimit cpu{kReaderSeconds, kReaderSeconds + 1};
    setrlimit(RLIMIT_CPU, &cpu);
#if !defined(__SANITIZE_ADDRESS__)
    unsigned long pages = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%lu", &pages) != 1) pages = 0;
        std::fclose(f);
    }
    if (pages) {
        const rlim_t used = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE));
        const rlim_t allowance = (rlim_t(2) << 30) + rlim_t(inputSize) * 64;
        rlimit as{used + allowance, used + allowance};
        setrlimit(RLIMIT_AS, &as);
    }
#else
    (void)inputSize;
#endif
}

}  // namespace

namespace {

// Function-local, so that a setting made during another unit's static initialisation holds.
std::string& folderSetting(std::unique_lock<std::mutex>& lock) {
    static std::mutex m;
    static std::string folder;
    lock = std::unique_lock<std::mutex>(m);
    return folder;
}

std::string readerProgramPath() {
    {
        std::unique_lock<std::mutex> lock;
        const std::string& folder = folderSetting(lock);
        if (!folder.empty()) return folder + "/" + kReaderProgramName;
    }
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&readerProgramPath), &info) == 0 || !info.dli_fname)
        throw ReaderError("o programa leitor de pastas de trabalho não foi encontrado");
    std::string self = info.dli_fname;
    auto slash = self.rfind('/');
    if (slash == std::string::npos) throw ReaderError("o programa leitor de pastas de trabalho não foi encontrado");
    return self.substr(0, slash) + "/" + kReaderProgramName;
}

// The program's environment for the reader, with its memory taken in large pages: it builds a
// whole workbook at once, and a page fault per 4 KB costs more than the reading itself.
std::vector<std::string> readerEnvironment() {
    std::vector<std::string> env;
    std::string tunables = "GLIBC_TUNABLES=glibc.malloc.hugetlb=1";
    for (char** e = environ; e && *e; ++e) {
        const std::string_view v(*e);
        if (v.rfind("GLIBC_TUNABLES=", 0) == 0) tunables = std::string(v) + ":glibc.malloc.hugetlb=1";
        else env.emplace_back(v);
    }
    env.push_back(tunables);
    return env;
}

// What every refused start of the reader says first; the cause follows.
constexpr const char kNaoIniciado[] = "o leitor de pastas de trabalho não pôde ser iniciado: ";

// A descriptor of ours above the standard ones, so that the spawn's dup2 always makes a new one.
int highFd(int fd) {
    if (fd < 0) return fd;
    int h = fcntl(fd, F_DUPFD_CLOEXEC, 10);
    ::close(fd);
    return h;
}

struct Fd {
    int fd = -1;
    ~Fd() { if (fd >= 0) ::close(fd); }
};

// Only a reader that ended well has answered, whatever it wrote before it stopped. What ended it
// says whose the failure is: a reader that crashed or ran out of time was stopped by the workbook;
// one ended by the system from outside (SIGKILL, as the kernel does when memory runs out), or by an
// error of its own, tells nothing about the workbook.
void checkReaderEnd(int status, const rusage& usage) {
    if (WIFSIGNALED(status)) {
        const int sig = WTERMSIG(status);
        const rlim_t seconds = rlim_t(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec);
        if (sig == SIGXCPU || (sig == SIGKILL && seconds >= kReaderSeconds))
            throw std::runtime_error("a pasta de trabalho está danificada: sua leitura passou do tempo-limite");
        if (sig == SIGKILL)
            throw ReaderError("a leitura da pasta de trabalho foi interrompida: o sistema encerrou o leitor de pastas de "
                              "trabalho (sinal 9), como faz quando falta memória");
        throw std::runtime_error("a pasta de trabalho está danificada: seu leitor parou (sinal " + std::to_string(sig) + ")");
    }
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (code == kReaderNoInput)
        throw ReaderError("o leitor de pastas de trabalho falhou: não conseguiu examinar o arquivo que recebeu");
    if (code == kReaderNoAnswer)
        throw ReaderError("o leitor de pastas de trabalho falhou: não conseguiu entregar o resultado da leitura");
    if (code != 0) throw ReaderError("o leitor de pastas de trabalho falhou: terminou com o código " + std::to_string(code));
}

}  // namespace

void setReaderProgramFolder(const std::string& folder) {
    std::unique_lock<std::mutex> lock;
    folderSetting(lock) = folder;
}

std::unique_ptr<Book> readIsolated(const std::string& bytes) {
    // The workbook goes to the reader as a file in memory on its standard input.
    Fd input{highFd(memfd_create("workbook", MFD_CLOEXEC))};
    if (input.fd < 0 || !writeAll(input.fd, bytes.data(), bytes.size()) || lseek(input.fd, 0, SEEK_SET) != 0)
        throw ReaderError("não foi possível passar a pasta de trabalho ao seu leitor");
    return readIsolatedFile(input.fd);
}

namespace {

std::unique_ptr<Book> runReader(int fd, const std::string* path) {
    // A job stopped already starts no reader.
    if (thr::stopRequested()) throw ReaderError(kInterrompida);
    const std::string program = readerProgramPath();
    // The reader takes the file on its standard input, from its start, or opens the one named.
    Fd input;
    if (!path) {
        input.fd = highFd(fcntl(fd, F_DUPFD_CLOEXEC, 10));
        if (input.fd < 0) throw ReaderError("não foi possível passar a pasta de trabalho ao seu leitor");
        // Another descriptor of the same open file: its position is the caller's too.
        if (lseek(input.fd, 0, SEEK_SET) != 0)
            throw ReaderError("não foi possível passar a pasta de trabalho ao seu leitor");
    }
    // The result comes back the same way: the reader writes it into a file in memory that is then
    // mapped here, with no pipe to pass it through and no copy to gather it in.
    Fd result{highFd(memfd_create("workbook-result", MFD_CLOEXEC))};
    if (result.fd < 0) throw ReaderError(kNaoIniciado + thr::processStartFailure(errno, program));

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (path)
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    else
        posix_spawn_file_actions_adddup2(&actions, input.fd, 0);
    // The libraries print remarks on the standard output; what goes to the standard error (the
    // reports of a failed check, of the sanitizers) joins the program's own.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, result.fd, 3);
    char* argv[] = {const_cast<char*>(program.c_str()), path ? const_cast<char*>(path->c_str()) : nullptr, nullptr};
    std::vector<std::string> env = readerEnvironment();
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) throw ReaderError(kNaoIniciado + thr::processStartFailure(rc, program));
    if (input.fd >= 0)
        ::close(std::exchange(input.fd, -1));

    int status = 0;
    rusage usage{};
    // In a job that can be stopped the wait is cut short by its stop: the reader is ended and
    // reaped, and its result goes with the file in memory.
    if (!thr::waitChild(pid, status, &usage)) throw ReaderError(kInterrompida);
    checkReaderEnd(status, usage);
    struct stat st{};
    if (fstat(result.fd, &st) != 0 || st.st_size <= 0)
        throw ReaderError("o leitor de pastas de trabalho falhou: não deu resposta");
    const std::size_t size = std::size_t(st.st_size);
    void* map = mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, result.fd, 0);
    if (map == MAP_FAILED) throw ReaderError("não foi possível receber o resultado do leitor de pastas de trabalho");
    struct Unmap {
        void* p;
        std::size_t n;
        ~Unmap() { munmap(p, n); }
    } unmap{map, size};
    const std::string_view in(static_cast<const char*>(map), size);
    if (in[0] == kAnswerFailed) throw std::runtime_error(std::string(in.substr(1)));
    if (in[0] == kAnswerPassword) throw PasswordError(std::string(in.substr(1)));
    if (in[0] == kAnswerNoFile) throw FileError(std::string(in.substr(1)));
    auto book = deserialize(in.substr(1));
    if (thr::stopRequested()) throw ReaderError(kInterrompida);
    return book;
}

}  // namespace

std::unique_ptr<Book> readIsolatedFile(int fd) {
    return runReader(fd, nullptr);
}

std::unique_ptr<Book> readIsolatedPath(const std::string& path) {
    return runReader(-1, &path);
}

// The engine library keeps a copy of the stop scopes of its own: the program that loads it passes
// its own, so that a reading in a job of the program ends with the job's stop.
extern "C" __attribute__((visibility("default"))) void FollowStops(int (*probe)()) {
    thr::followStops(probe);
}

int readerProgramMain(const char* path) {
    if (path) {
        std::string error;
        try {
            const int fd = openWorkbookFile(path);
            if (dup2(fd, 0) != 0) return kReaderNoInput;
            ::close(fd);
        } catch (const FileError& e) {
            error = kAnswerNoFile + std::string(e.what());
        } catch (const std::exception& e) {
            error = kAnswerFailed + std::string(e.what());
        }
        if (!error.empty()) return writeAll(3, error.data(), error.size()) ? 0 : kReaderNoAnswer;
    }
    struct stat st{};
    if (fstat(0, &st) != 0) return kReaderNoInput;
    limitReader(std::size_t(st.st_size));
    std::string error;
    try {
        // A file is read where it lies, in the pages the system holds of it already.
        std::string bytes;
        std::string_view input;
        void* map = S_ISREG(st.st_mode) && st.st_size > 0
                        ? mmap(nullptr, std::size_t(st.st_size), PROT_READ, MAP_PRIVATE | MAP_POPULATE, 0, 0)
                        : MAP_FAILED;
        if (map != MAP_FAILED) {
            input = std::string_view(static_cast<const char*>(map), std::size_t(st.st_size));
        } else {
            if (st.st_size > 0) bytes.reserve(std::size_t(st.st_size));
            if (!readAll(0, bytes)) throw std::runtime_error("o leitor não conseguiu ler a pasta de trabalho");
            input = bytes;
        }
        auto book = parseWorkbook(input);
        if (map != MAP_FAILED) munmap(map, std::size_t(st.st_size));
        std::string().swap(bytes);
        Writer w(3);
        w.raw(&kAnswerRead, 1);
        serialize(*book, w);
        return w.flush() ? 0 : kReaderNoAnswer;
    } catch (const std::bad_alloc&) {
        error = kAnswerFailed + std::string("a pasta de trabalho está danificada ou é grande demais para a memória");
    } catch (const PasswordError& e) {
        error = kAnswerPassword + std::string(e.what());
    } catch (const std::exception& e) {
        error = kAnswerFailed + std::string(e.what());
    } catch (...) {
        error = kAnswerFailed + std::string("a pasta de trabalho não pôde ser lida");
    }
    // Nothing of a result is written before the workbook is read whole.
    return writeAll(3, error.data(), error.size()) ? 0 : kReaderNoAnswer;
}

}  // namespace xls
