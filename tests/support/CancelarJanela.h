// A command that waits for a share which does not answer, run as the ribbon runs it: on the
// interface thread, with a watch that presses the "Cancelar" of the job window `janela` once it
// shows. `soltar` (the share answering again, or let go) runs once the command has returned, or,
// for a command that never returns without it, by the bound of a hang (Prazo.h).
//
//   const quoraltest::Cancelado c = quoraltest::cancelarJanela(QStringLiteral("Salvar"), [&] { save(); },
//                                                               [&] { share.voltar(); });
//   EXPECT_TRUE(c.cancelado);      // the window showed, and answered, while the share was silent
//   EXPECT_FALSE(c.peloPrazo);     // the command ended without the share
#pragma once

#include "Prazo.h"
#include "ProgressProperty.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include <functional>

namespace quoraltest {

struct Cancelado {
    bool cancelado = false;
    bool peloPrazo = false;
};

inline Cancelado cancelarJanela(const QString& janela, const std::function<void()>& comando,
                                const std::function<void()>& soltar)
{
    Cancelado c;
    Soltura solta(soltar);
    QTimer relogio;
    relogio.setInterval(50);
    QObject::connect(&relogio, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (!c.cancelado && w->isVisible() && w->windowTitle() == janela)
                if (QPushButton* b = progresso::botaoDaJanela(w, QStringLiteral("Cancelar"))) {
                    b->click();
                    c.cancelado = true;
                }
    });
    relogio.start();
    comando();
    relogio.stop();
    solta.agora();
    c.peloPrazo = solta.peloPrazo();
    return c;
}

} // namespace quoraltest
