// What every long command owes its user, checked as the user meets it: the progress window is
// painted while the work runs, the work reports steps that move, and its "Cancelar" stops it.
//
//   const quoraltest::Cancelamento c = quoraltest::cancelarNoMeio([&] { doc->SendCommand(34205); });
//   EXPECT_TRUE(c.ok()) << c.porque();
//   // ... and the command's own checks: nothing stored, the file as it was.
//
// The work is held, whatever the machine's speed: at its first step until its window has been
// painted, and from its first step that moved on (every thread of it, at its next step) until
// "Cancelar" has been pressed. On a worker it waits there; on the interface thread (no thread
// could start) the events are handled there, as the window would handle them between steps. After
// "Cancelar" it runs free and must end by itself, within a step of each of its threads.
//
// Both promises are timed: from the job's start to its window's first paint, and from "Cancelar"
// to the command's return, each within a second. A busy machine stretches any wait, so the times
// are the program's own: what the clock gives less the time its threads stood ready for a processor
// that the machine gave to others (the run-queue waits of /proc's schedstat): the interface
// thread's for the paint; for the stop, the interface thread's and the largest of another thread's
// (the worker's that ends last). What remains of the load (shared caches, a shared disk) is the
// second of margin beyond the promise. The sanitizers' slower code is not timed.
#pragma once

#include "Sanitizers.h"

#include "framework/ProgressDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QHash>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QThread>
#include <QTimer>

#include <dirent.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quoraltest {

// The promise for each of the two times, and what a busy machine may add beyond it.
inline constexpr double kPromessaSegundos = 1.0;
inline constexpr double kMargemSegundos = 1.0;

// Whether a time (seconds, negative when not measured) keeps the promise with its margin. The
// sanitizers' code is slower than the promise is made for: there only the measure is required.
inline bool noPrazo(double segundos)
{
    return segundos >= 0 && (kSanitized || segundos <= kPromessaSegundos + kMargemSegundos);
}

inline std::string segundos(double s)
{
    return s < 0 ? std::string("não medido") : std::to_string(s) + " s";
}

struct Cancelamento {
    bool pintada = false;   // the window was painted while the work ran
    bool andou = false;     // the work reported a step other than its first
    bool cancelada = false; // its stop button was pressed while the work ran
    bool esgotado = false;  // a wait ran out: the work or its window hung
    int passos = 0;         // steps reported
    int depois = 0;         // steps reported after the stop button
    int primeiro = -1;      // the first step reported
    int ultimo = -1;        // the largest step reported
    double ateAPintura = -1; // seconds from the job's start to its window's first paint
    double ateOFim = -1;     // seconds from "Cancelar" to the command's return
    QString janela;         // the progress window's title

    bool ok() const { return pintada && andou && cancelada && !esgotado && noPrazo(ateAPintura) && noPrazo(ateOFim); }
    std::string porque() const
    {
        return "janela \"" + janela.toStdString() + "\": pintada " + std::to_string(pintada) + ", andou " +
               std::to_string(andou) + ", cancelada " + std::to_string(cancelada) + ", esgotado " +
               std::to_string(esgotado) + ", passos " + std::to_string(passos) + ", até a pintura " +
               segundos(ateAPintura) + ", do \"Cancelar\" ao fim " + segundos(ateOFim);
    }
};

namespace progresso {

// The shown window whose push button reads `texto` (its mnemonic aside): the job's progress window.
inline QPushButton* botaoDaJanela(QWidget* janela, const QString& texto)
{
    if (!janela || !janela->isVisible() || !qobject_cast<QDialog*>(janela))
        return nullptr;
    for (QPushButton* b : janela->findChildren<QPushButton*>())
        if (b->isVisible() && b->isEnabled() && QString(b->text()).remove(u'&') == texto)
            return b;
    return nullptr;
}

inline QPushButton* botaoDeParar(const QString& texto, QWidget** janela = nullptr)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (QPushButton* b = botaoDaJanela(w, texto)) {
            if (janela)
                *janela = w;
            return b;
        }
    return nullptr;
}

// Nanoseconds that the thread of /proc's `tarefa` folder has stood ready to run while the machine
// gave its processors to others (the second figure of its schedstat); -1 when not known.
inline long long esperaNaFila(const std::string& tarefa)
{
    std::ifstream f(tarefa + "/schedstat");
    long long naCpu = 0, espera = -1;
    f >> naCpu >> espera;
    return f ? espera : -1;
}

inline long long nanossegundos(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(d).count();
}

// An interval of the program's own time, from its construction to fim(): the clock's time less the
// run-queue waits of the interface thread (the thread that makes it) and of the other thread that
// waited most. The other threads are read at every amostrar(), from any thread (no thread of its
// own: a test may refuse every start), so that one that ends within the interval counts up to its
// last reading.
class TempoProprio {
public:
    TempoProprio() : m_inicio(std::chrono::steady_clock::now()), m_interface(esperaNaFila("/proc/thread-self"))
    {
        amostrar();
    }

    void amostrar()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_fim)
            return;
        DIR* tarefas = ::opendir("/proc/self/task");
        if (!tarefas)
            return;
        while (dirent* e = ::readdir(tarefas)) {
            const long tid = std::strtol(e->d_name, nullptr, 10);
            if (tid <= 0 || tid == m_tidInterface)
                continue;
            const long long espera = esperaNaFila(std::string("/proc/self/task/") + e->d_name);
            if (espera < 0)
                continue;
            auto [it, novo] = m_esperas.try_emplace(tid, espera, espera);
            if (!novo)
                it->second.second = espera;
        }
        ::closedir(tarefas);
    }

    // Ends the interval, on the thread that began it; its seconds, never below zero.
    double fim()
    {
        const long long relogio = nanossegundos(std::chrono::steady_clock::now() - m_inicio);
        const long long interface = esperaNaFila("/proc/thread-self");
        amostrar();
        std::lock_guard<std::mutex> lock(m_mutex);
        m_fim = true;
        long long outra = 0;
        for (const auto& [tid, espera] : m_esperas)
            outra = std::max(outra, espera.second - espera.first);
        const long long fila = (m_interface < 0 || interface < 0 ? 0 : interface - m_interface) + outra;
        return double(std::max(0LL, relogio - fila)) / 1e9;
    }

private:
    const std::chrono::steady_clock::time_point m_inicio;
    const long long m_interface;
    const long m_tidInterface = ::syscall(SYS_gettid);
    std::mutex m_mutex;
    bool m_fim = false;
    std::map<long, std::pair<long long, long long>> m_esperas; // first and last wait read
};

// Paint events of progress windows, on the interface thread: which ones were painted, and how long
// after the latest job started (or, with no job told, after the window first showed) each was first
// painted, in the program's own time: the clock less the interface thread's run-queue waits. The
// window of a job may be one that showed before it (a dialog that runs its work in itself).
class Pintura : public QObject {
public:
    Pintura(const QString& texto, std::atomic<bool>& alguma) : m_texto(texto), m_alguma(alguma)
    {
        qApp->installEventFilter(this);
    }
    ~Pintura() override { qApp->removeEventFilter(this); }
    bool pintada(QWidget* janela) const { return m_pintadas.contains(janela); }
    // Seconds from the start of the window's job to its first paint; -1 when not painted.
    double ateAPintura(QWidget* janela) const { return m_tempos.value(janela, -1.0); }
    // A job starts (on the interface thread): every window's next paint is timed from now.
    void comecou()
    {
        m_job = agora();
        m_tempos.clear();
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w)
            return false;
        if (e->type() == QEvent::Show && w->isWindow() && !m_mostradas.contains(w))
            m_mostradas[w] = agora();
        if (e->type() == QEvent::Hide && w->isWindow())
            m_mostradas.remove(w);
        if (e->type() == QEvent::Paint && botaoDaJanela(w->window(), m_texto)) {
            QWidget* janela = w->window();
            m_pintadas.insert(janela);
            m_alguma = true;
            const std::optional<Instante> inicio = m_job ? m_job : std::optional<Instante>(m_mostradas.value(janela));
            if (!m_tempos.contains(janela) && inicio && inicio->espera >= -1) {
                const Instante fim = agora();
                const long long fila = inicio->espera < 0 || fim.espera < 0 ? 0 : fim.espera - inicio->espera;
                m_tempos[janela] = double(std::max(0LL, nanossegundos(fim.quando - inicio->quando) - fila)) / 1e9;
            }
        }
        return false;
    }

private:
    struct Instante {
        std::chrono::steady_clock::time_point quando;
        long long espera = -2; // -2: no instant
    };
    static Instante agora() { return {std::chrono::steady_clock::now(), esperaNaFila("/proc/thread-self")}; }
    QString m_texto;
    std::atomic<bool>& m_alguma;
    QSet<QWidget*> m_pintadas;
    std::optional<Instante> m_job;
    QHash<QWidget*, Instante> m_mostradas;
    QHash<QWidget*, double> m_tempos;
};

// The readers of workbooks that this process started and that still run.
inline std::vector<pid_t> leitores()
{
    std::vector<pid_t> found;
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return found;
    while (dirent* e = ::readdir(proc)) {
        if (e->d_name[0] < '1' || e->d_name[0] > '9')
            continue;
        std::ifstream f(std::string("/proc/") + e->d_name + "/stat");
        std::string stat;
        std::getline(f, stat);
        // "pid (name) state ppid ..."
        const auto open = stat.find('('), close = stat.rfind(')');
        if (open == std::string::npos || close == std::string::npos || close + 4 >= stat.size())
            continue;
        const char state = stat[close + 2];
        const long ppid = std::strtol(stat.c_str() + close + 4, nullptr, 10);
        if (ppid == ::getpid() && state != 'Z' && stat.compare(open + 1, close - open - 1, "xlsread") == 0)
            found.push_back(pid_t(std::strtol(e->d_name, nullptr, 10)));
    }
    ::closedir(proc);
    return found;
}

// The files in memory of workbook readings that this process holds open.
inline int leiturasAbertas()
{
    int n = 0;
    DIR* fds = ::opendir("/proc/self/fd");
    if (!fds)
        return -1;
    while (dirent* e = ::readdir(fds)) {
        char target[256] = {};
        const std::string link = std::string("/proc/self/fd/") + e->d_name;
        if (::readlink(link.c_str(), target, sizeof target - 1) > 0 && std::string(target).rfind("/memfd:workbook", 0) == 0)
            ++n;
    }
    ::closedir(fds);
    return n;
}

} // namespace progresso

#ifdef QUORAL_HELD_READER_PRELOAD
// While it lives, the workbook readers this process starts hold still before they read
// (tests/support/HeldReaderPreload.cpp); the sanitizers' runtime, which then does not come first
// in them, works on.
class LeitoresRetidos {
public:
    LeitoresRetidos() : m_preload(qgetenv("LD_PRELOAD")), m_asan(qgetenv("ASAN_OPTIONS"))
    {
        qputenv("LD_PRELOAD", QUORAL_HELD_READER_PRELOAD);
        qputenv("ASAN_OPTIONS", (m_asan.isEmpty() ? QByteArray() : m_asan + ':') + "verify_asan_link_order=0");
    }
    ~LeitoresRetidos()
    {
        devolver("LD_PRELOAD", m_preload);
        devolver("ASAN_OPTIONS", m_asan);
    }
    LeitoresRetidos(const LeitoresRetidos&) = delete;
    LeitoresRetidos& operator=(const LeitoresRetidos&) = delete;

private:
    static void devolver(const char* nome, const QByteArray& antes)
    {
        if (antes.isNull())
            qunsetenv(nome);
        else
            qputenv(nome, antes);
    }
    const QByteArray m_preload, m_asan;
};

// What a reading that is slow to end owes its user: the wait for a workbook's reader process goes
// in slices that answer "Cancelar". Every reader that `comando` starts holds still before it reads
// (tests/support/HeldReaderPreload.cpp), as a workbook too large to finish would hold it, but for
// ever. Once the window titled `titulo` has been painted and its reader runs, its button is
// pressed: the wait must give up, end the reader and reap it, and leave no file of the reading
// open, whether the work runs on a worker or on the interface thread (there the window only
// answers if the wait handles the events). Readers of other windows are let go.
struct LeituraCancelada {
    bool leitor = false;    // a reader ran under the window
    bool pintada = false;   // the window was painted before its button was pressed
    bool cancelada = false; // its button was pressed while the reader ran
    bool encerrado = false; // that reader is gone after the command: ended and reaped
    bool esgotado = false;  // the command did not end: its readers were killed to let it
    int sobras = 0;         // files of readings left open by the command
    double ateAPintura = -1; // seconds from the job's start to its window's first paint
    double ateOFim = -1;     // seconds from "Cancelar" to the command's return

    bool ok() const
    {
        return leitor && pintada && cancelada && encerrado && !esgotado && sobras == 0 && noPrazo(ateAPintura) &&
               noPrazo(ateOFim);
    }
    std::string porque() const
    {
        return "leitor " + std::to_string(leitor) + ", pintada " + std::to_string(pintada) + ", cancelada " +
               std::to_string(cancelada) + ", encerrado " + std::to_string(encerrado) + ", esgotado " +
               std::to_string(esgotado) + ", sobras " + std::to_string(sobras) + ", até a pintura " +
               segundos(ateAPintura) + ", do \"Cancelar\" ao fim " + segundos(ateOFim);
    }
};

// A window that shows only once its work has run a while (`tardia`) owns the readers that run
// before it shows: they are held until it does.
inline LeituraCancelada cancelarNaLeitura(const QString& titulo, const std::function<void()>& comando,
                                          const QString& botao = QStringLiteral("Cancelar"), bool tardia = false)
{
    LeituraCancelada c;
    const int abertasAntes = progresso::leiturasAbertas();
    std::atomic<bool> alguma{false};
    progresso::Pintura pintura(botao, alguma);
    const fw::ProgressHook inicios({}, [&] { pintura.comecou(); });
    std::optional<progresso::TempoProprio> parada;
    std::atomic<bool> esgotado{false};

    // Only a command that never ends runs this out: then its readers are ended, so that the test
    // ends and fails instead of hanging. Started before the command refuses any thread.
    std::mutex mutex;
    std::condition_variable fim;
    bool acabou = false;
    std::thread vigia([&] {
        std::unique_lock<std::mutex> lock(mutex);
        if (!fim.wait_for(lock, std::chrono::minutes(3), [&] { return acabou; })) {
            esgotado = true;
            for (const pid_t p : progresso::leitores())
                ::kill(p, SIGKILL);
        }
    });

    std::optional<LeitoresRetidos> retidos(std::in_place);
    pid_t retido = 0;
    QTimer olho;
    olho.setInterval(5);
    QObject::connect(&olho, &QTimer::timeout, [&] {
        if (parada)
            parada->amostrar();
        if (c.cancelada)
            return;
        QWidget* janela = nullptr;
        QPushButton* b = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->windowTitle() == titulo && (b = progresso::botaoDaJanela(w, botao))) {
                janela = w;
                break;
            }
        const std::vector<pid_t> lendo = progresso::leitores();
        if (lendo.empty())
            return;
        if (!janela) {
            if (tardia)
                return;
            // A reading of another window's work.
            for (const pid_t p : lendo)
                ::kill(p, SIGCONT);
            return;
        }
        if (!pintura.pintada(janela))
            return;
        retido = lendo.front();
        c.leitor = c.pintada = true;
        c.ateAPintura = pintura.ateAPintura(janela);
        parada.emplace();
        b->click();
        c.cancelada = true;
    });
    olho.start();
    comando();
    if (parada)
        c.ateOFim = parada->fim();
    olho.stop();
    retidos.reset();
    {
        std::lock_guard<std::mutex> lock(mutex);
        acabou = true;
        fim.notify_all();
    }
    vigia.join();
    c.esgotado = esgotado.load();
    if (retido)
        c.encerrado = ::kill(retido, 0) != 0 && errno == ESRCH;
    c.sobras = progresso::leiturasAbertas() - abertasAntes;
    return c;
}
#endif

// Runs `comando`, which starts long work under a progress window, and plays the user as the class
// comment says. `enquanto` (may be empty) runs on the interface thread while the work is held
// after it moved, just before the button is pressed: the command's window can be looked at then.
inline Cancelamento cancelarNoMeio(const std::function<void()>& comando, const QString& botao = QStringLiteral("Cancelar"),
                                   const std::function<void()>& enquanto = {})
{
    Cancelamento c;
    std::mutex mutex;
    std::condition_variable mudou;
    std::atomic<bool> pintada{false}, andou{false}, cancelada{false}, esgotado{false};
    bool primeiroVisto = false;
    // Generous: a loaded machine or a sanitizer build is slow, and only a hang runs it out.
    const QDeadlineTimer prazo(std::chrono::minutes(3));
    QThread* interface = qApp->thread();

    // Waits (or, on the interface thread, handles events) until `pronto`.
    auto aguardar = [&](std::unique_lock<std::mutex>& lock, const std::function<bool()>& pronto) {
        if (QThread::currentThread() == interface) {
            lock.unlock();
            while (!pronto() && !prazo.hasExpired())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            lock.lock();
        } else {
            while (!pronto() && !prazo.hasExpired())
                mudou.wait_for(lock, std::chrono::milliseconds(10));
        }
        if (!pronto())
            esgotado = true;
    };

    progresso::Pintura pintura(botao, pintada);
    // Made as "Cancelar" is pressed, under the lock the reporting threads take.
    std::optional<progresso::TempoProprio> parada;
    fw::ProgressHook gancho([&](int passo) {
        std::unique_lock<std::mutex> lock(mutex);
        ++c.passos;
        c.ultimo = std::max(c.ultimo, passo);
        if (cancelada.load()) {
            ++c.depois;
            if (parada)
                parada->amostrar();
            return;
        }
        if (!primeiroVisto) {
            primeiroVisto = true;
            c.primeiro = passo;
            aguardar(lock, [&] { return pintada.load(); });
            return;
        }
        // From the first step that moved on, every thread that reports waits for the button.
        if (andou.load() || passo != c.primeiro) {
            andou = true;
            mudou.notify_all();
            aguardar(lock, [&] { return cancelada.load(); });
        }
    }, [&] { pintura.comecou(); });
    bool pintadaAntes = false;
    // Seldom enough that its own wake-ups add little to the interface thread's waits, which the
    // times leave out.
    QTimer vigia;
    vigia.setInterval(20);
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        if (parada)
            parada->amostrar();
        if (cancelada.load() || !andou.load())
            return;
        QWidget* janela = nullptr;
        QPushButton* b = progresso::botaoDeParar(botao, &janela);
        // The window whose button is pressed was painted while the work ran.
        if (!b || !pintura.pintada(janela))
            return;
        pintadaAntes = true;
        c.janela = janela->windowTitle();
        c.ateAPintura = pintura.ateAPintura(janela);
        if (enquanto)
            enquanto();
        {
            std::lock_guard<std::mutex> lock(mutex);
            parada.emplace();
        }
        b->click();
        std::lock_guard<std::mutex> lock(mutex);
        cancelada = true;
        mudou.notify_all();
    });
    vigia.start();
    comando();
    if (parada)
        c.ateOFim = parada->fim();
    vigia.stop();
    c.pintada = pintadaAntes;
    c.andou = andou.load();
    c.cancelada = cancelada.load();
    c.esgotado = esgotado.load();
    return c;
}

} // namespace quoraltest
