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
#pragma once

#include "framework/ProgressDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>

namespace quoraltest {

struct Cancelamento {
    bool pintada = false;   // the window was painted while the work ran
    bool andou = false;     // the work reported a step other than its first
    bool cancelada = false; // its stop button was pressed while the work ran
    bool esgotado = false;  // a wait ran out: the work or its window hung
    int passos = 0;         // steps reported
    int depois = 0;         // steps reported after the stop button
    int primeiro = -1;      // the first step reported
    int ultimo = -1;        // the largest step reported
    QString janela;         // the progress window's title

    bool ok() const { return pintada && andou && cancelada && !esgotado; }
    std::string porque() const
    {
        return "janela \"" + janela.toStdString() + "\": pintada " + std::to_string(pintada) + ", andou " +
               std::to_string(andou) + ", cancelada " + std::to_string(cancelada) + ", esgotado " +
               std::to_string(esgotado) + ", passos " + std::to_string(passos);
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

// Paint events of progress windows, on the interface thread: which ones were painted.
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
        if (e->type() == QEvent::Paint)
            if (auto* w = qobject_cast<QWidget*>(o); w && botaoDaJanela(w->window(), m_texto)) {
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

} // namespace progresso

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

    fw::ProgressHook gancho([&](int passo) {
        std::unique_lock<std::mutex> lock(mutex);
        ++c.passos;
        c.ultimo = std::max(c.ultimo, passo);
        if (cancelada.load()) {
            ++c.depois;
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
    });
    progresso::Pintura pintura(botao, pintada);
    bool pintadaAntes = false;
    QTimer vigia;
    vigia.setInterval(5);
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
        cancelada = true;
        mudou.notify_all();
    });
    vigia.start();
    comando();
    vigia.stop();
    c.pintada = pintadaAntes;
    c.andou = andou.load();
    c.cancelada = cancelada.load();
    c.esgotado = esgotado.load();
    return c;
}

} // namespace quoraltest
