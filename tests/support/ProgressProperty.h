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
// "Cancelar" it runs free and must end by itself.
//
// Both promises are told by the order of events, never by the machine's clock, which a busy
// machine stretches at will:
//   - the window is painted before the work passes its first step, and a window that waits before
//     it shows (for work that is usually short) waits no longer than the promise on its job's own
//     clock: the delay that each job's start tells (fw::ProgressHook);
//   - "Cancelar" is honoured at the next step, and is judged by what the work still does after it:
//     its steps and its units of work (a fit, a row: thr::unitStarts), silent or not. A thread held
//     at a step when the button was pressed has the stop to see as it goes on: it reports no further
//     step and starts no further unit. A thread that was inside its work may report the one step it
//     was in and start the one unit whose check of the stop came first. A thread that starts after
//     the press does neither. A worker that reports no step learns of the stop from the thread that
//     does, so it may go on until the work begins to keep what it found (thr::Unit::Keep, the figures
//     of the models a stopped search keeps, counted apart for the command's test to bound); a unit
//     after that is not its own. The steps reported once that keeping has begun are its progress.
// Only a hang runs out a bound (Prazo.h).
#pragma once

#include "Prazo.h"

#include "framework/ProgressDialog.h"
#include "platform/threads/Stop.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QThread>
#include <QTimer>

#include <dirent.h>
#include <signal.h>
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
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace quoraltest {

// The promise: a window that waits before it shows waits no longer than this on its job's clock.
inline constexpr int kPromessaMs = 1000;

// Whether the jobs' windows kept the promise: `atraso` is the longest delay a job's start told
// (0 when none was told: a window shown with its work).
inline bool mostraNoPrazo(int atraso)
{
    return atraso <= kPromessaMs;
}

struct Cancelamento {
    bool pintada = false;   // the window was painted while the work ran
    bool andou = false;     // the work reported a step other than its first
    bool cancelada = false; // its stop button was pressed while the work ran
    bool esgotado = false;  // a wait ran out: the work or its window hung
    int passos = 0;         // steps reported
    int depois = 0;         // steps reported after the stop button
    int unidadesDepois = 0; // units of work started after the stop button
    int indevidos = 0;      // of those steps and units, the ones the work owed the stop (class comment)
    int guardados = 0;      // units after the stop that keep what the work found
    int primeiro = -1;      // the first step reported
    int ultimo = -1;        // the largest step reported
    int atraso = 0;         // ms the window waited before it showed, on its job's clock
    QString janela;         // the progress window's title

    bool ok() const
    {
        return pintada && andou && cancelada && !esgotado && indevidos == 0 && mostraNoPrazo(atraso);
    }
    std::string porque() const
    {
        return "janela \"" + janela.toStdString() + "\": pintada " + std::to_string(pintada) + ", andou " +
               std::to_string(andou) + ", cancelada " + std::to_string(cancelada) + ", esgotado " +
               std::to_string(esgotado) + ", passos " + std::to_string(passos) + ", depois do \"Cancelar\" " +
               std::to_string(depois) + " passos e " + std::to_string(unidadesDepois) + " unidades (" +
               std::to_string(indevidos) + " indevidos, " + std::to_string(guardados) +
               " para guardar o achado), mostrada após " + std::to_string(atraso) + " ms";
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

// Paint events of progress windows, on the interface thread: which ones were painted. The window
// of a job may be one that showed before it (a dialog that runs its work in itself).
class Pintura : public QObject {
public:
    Pintura(const QString& texto, std::atomic<bool>& alguma) : m_texto(texto), m_alguma(alguma)
    {
        qApp->installEventFilter(this);
    }
    ~Pintura() override { qApp->removeEventFilter(this); }
    bool pintada(QWidget* janela) const { return m_pintadas.contains(janela); }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        auto* w = qobject_cast<QWidget*>(o);
        if (w && e->type() == QEvent::Paint && botaoDaJanela(w->window(), m_texto)) {
            m_pintadas.insert(w->window());
            m_alguma = true;
        }
        return false;
    }

private:
    QString m_texto;
    std::atomic<bool>& m_alguma;
    QSet<QWidget*> m_pintadas;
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
// answers if the wait handles the events). Readers of other windows are let go. The reader never
// reads: a wait that ignored "Cancelar" would end only when the bound of a hang kills it.
struct LeituraCancelada {
    bool leitor = false;    // a reader ran under the window
    bool pintada = false;   // the window was painted before its button was pressed
    bool cancelada = false; // its button was pressed while the reader ran
    bool encerrado = false; // that reader is gone after the command: ended and reaped
    bool esgotado = false;  // the command did not end: its readers were killed to let it
    int sobras = 0;         // files of readings left open by the command
    int atraso = 0;         // ms the window waited before it showed, on its job's clock

    bool ok() const
    {
        return leitor && pintada && cancelada && encerrado && !esgotado && sobras == 0 && mostraNoPrazo(atraso);
    }
    std::string porque() const
    {
        return "leitor " + std::to_string(leitor) + ", pintada " + std::to_string(pintada) + ", cancelada " +
               std::to_string(cancelada) + ", encerrado " + std::to_string(encerrado) + ", esgotado " +
               std::to_string(esgotado) + ", sobras " + std::to_string(sobras) + ", mostrada após " +
               std::to_string(atraso) + " ms";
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
    std::atomic<int> atraso{0};
    const fw::ProgressHook inicios({}, [&](int ms) { atraso = std::max(atraso.load(), ms); });
    std::atomic<bool> esgotado{false};

    // Only a command that never ends runs this out: then its readers are ended, so that the test
    // ends and fails instead of hanging. Started before the command refuses any thread.
    std::mutex mutex;
    std::condition_variable fim;
    bool acabou = false;
    std::thread vigia([&] {
        std::unique_lock<std::mutex> lock(mutex);
        if (!fim.wait_for(lock, limite(std::chrono::seconds(45)), [&] { return acabou; })) {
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
        b->click();
        c.cancelada = true;
    });
    olho.start();
    comando();
    olho.stop();
    c.atraso = atraso;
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
    std::atomic<int> atraso{0};
    bool primeiroVisto = false;
    // What each thread of the work did, by what the class comment allows it after the press.
    struct Thread {
        bool conhecida = false; // it reported a step or started a unit before the press
        bool relata = false;    // it reported a step before the press
        bool retida = false;    // it was held at a step when the button was pressed
        int passos = 0, unidades = 0; // after the press
    };
    std::map<std::thread::id, Thread> threads;
    std::set<std::thread::id> retidas; // held at a step now
    bool guardando = false;            // the work began to keep what it found
    // Only a hang runs it out.
    const QDeadlineTimer prazo(limite(std::chrono::seconds(45)));
    QThread* interface = qApp->thread();

    // Waits (or, on the interface thread, handles events) until `pronto`.
    auto aguardar = [&](std::unique_lock<std::mutex>& lock, const std::function<bool()>& pronto) {
        const std::thread::id eu = std::this_thread::get_id();
        retidas.insert(eu);
        if (QThread::currentThread() == interface) {
            lock.unlock();
            while (!pronto() && !prazo.hasExpired())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            lock.lock();
        } else {
            while (!pronto() && !prazo.hasExpired())
                mudou.wait_for(lock, std::chrono::milliseconds(10));
        }
        retidas.erase(eu);
        if (!pronto())
            esgotado = true;
    };

    progresso::Pintura pintura(botao, pintada);
    fw::ProgressHook gancho([&](int passo) {
        // Before or after the press is told as the step comes: the press may hold the lock
        // meanwhile, and a step that waited for it came before.
        const bool depoisDoBotao = cancelada.load();
        std::unique_lock<std::mutex> lock(mutex);
        ++c.passos;
        c.ultimo = std::max(c.ultimo, passo);
        Thread& t = threads[std::this_thread::get_id()];
        if (depoisDoBotao) {
            ++c.depois;
            // Once the work keeps what it found, the steps it reports are that stage's own.
            if (guardando)
                return;
            // The one step a thread was in, not one past a stop it was held to see.
            if (t.retida || !t.conhecida || ++t.passos > 1)
                ++c.indevidos;
            return;
        }
        t.conhecida = t.relata = true;
        // A step that waited for the press to let go of the lock was held at it as the button
        // was pressed.
        if (cancelada.load())
            t.retida = true;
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
    }, [&](int ms) { atraso = std::max(atraso.load(), ms); });

    // Units of work: before the press only who works is noted, once a thread, so that a walk of
    // millions of fits pays no lock for each.
    static std::atomic<std::function<void(int)>*> ouvinte{nullptr};
    static std::atomic<unsigned> medidas{0};
    static thread_local unsigned vista = 0;
    const unsigned medida = ++medidas;
    std::function<void(int)> unidade = [&](int tipo) {
        // As for steps: told as the unit starts, not once the lock is had.
        const bool depoisDoBotao = cancelada.load();
        if (!depoisDoBotao && vista == medida)
            return;
        std::lock_guard<std::mutex> lock(mutex);
        Thread& t = threads[std::this_thread::get_id()];
        if (!depoisDoBotao) {
            t.conhecida = true;
            vista = medida;
            return;
        }
        if (tipo == int(thr::Unit::Keep)) {
            ++c.guardados;
            guardando = true;
            return;
        }
        ++c.unidadesDepois;
        ++t.unidades;
        const bool devida = t.retida || !t.conhecida || (t.relata ? t.unidades > 1 : guardando);
        if (devida)
            ++c.indevidos;
    };
    ouvinte = &unidade;
    thr::listenToUnits([](int tipo) {
        if (std::function<void(int)>* f = ouvinte.load())
            (*f)(tipo);
    });

    bool pintadaAntes = false;
    QTimer vigia;
    vigia.setInterval(20);
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        if (cancelada.load() || !andou.load())
            return;
        QWidget* janela = nullptr;
        QPushButton* b = progresso::botaoDeParar(botao, &janela);
        // The window whose button is pressed was painted while the work ran.
        if (!b || !pintura.pintada(janela))
            return;
        pintadaAntes = true;
        c.janela = janela->windowTitle();
        if (enquanto)
            enquanto();
        b->click();
        std::lock_guard<std::mutex> lock(mutex);
        for (const std::thread::id& t : retidas)
            threads[t].retida = true;
        cancelada = true;
        mudou.notify_all();
    });
    vigia.start();
    comando();
    vigia.stop();
    thr::listenToUnits(nullptr);
    ouvinte = nullptr;
    c.pintada = pintadaAntes;
    c.andou = andou.load();
    c.cancelada = cancelada.load();
    c.esgotado = esgotado.load();
    c.atraso = atraso;
    return c;
}

} // namespace quoraltest
