// The session's end (SIGTERM) reaching a program whose interface thread long work holds: the
// program runs in a process of its own, started as main() starts it, so that its end is its own.

#include "ProgramFixture.h"

#include "framework/ProgressDialog.h"
#include "support/ChildProcess.h"
#include "support/Prazo.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/wait.h>

#include <csignal>
#include <cstdlib>
#include <functional>

namespace {

QByteArray bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// The program in the home the parent names, up with a model whose change is not saved: it says
// "pronto", and then long work holds it (a wait for the parent's next line, which comes only when
// a program that did not end has to be let go): on its interface thread ("interface"), or as a job
// under its window that does not stop when asked ("tarefa").
QUORAL_CHILD_ROLE(programa_ocupado, canal)
{
    const QString casa = QString::fromStdString(canal.line());
    const bool tarefa = canal.line() == "tarefa";
    qputenv("HOME", QFile::encodeName(casa));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(casa + QStringLiteral("/.config")));
    fw::Profile::setFileName(casa + QStringLiteral("/Quoral.conf"));
    fw::MessageBoxResponder caixas;
    fw::ModalDialogHook dialogos([](QDialog* d) { d->reject(); });
    RegisterModuleWindows();
    CQuoralApp::CatchTerminationSignals();
    CQuoralApp app;
    // Once start-up is over: a request during start-up waits for it on its own terms.
    std::function<void()> ocupar = [&] {
        if (!app.IsStarted()) {
            QTimer::singleShot(0, &app, ocupar);
            return;
        }
        const QString arquivo = casa + QStringLiteral("/vendas.vtq");
        CModelo m;
        CDadosModelo d(g_pXlsEngine.get());
        modeltest::montarModelo(m, d);
        auto* doc = d.SalvarModelo(arquivo.toStdString(), true)
                        ? qobject_cast<CVantroDoc*>(app.OpenDocumentFile(arquivo))
                        : nullptr;
        if (!doc) {
            canal.answer("sem modelo");
            std::_Exit(2);
        }
        doc->m_Dados.Linhas[0]->Valores[0] += 1.0;
        doc->SetModifiedFlag(true);
        auto esperarSoltura = [&] {
            canal.answer("pronto");
            canal.line();
            canal.answer("solto");
            std::_Exit(3);
        };
        if (tarefa) {
            fw::ProgressDialog janela(QStringLiteral("Tarefa"));
            janela.run([&](fw::ProgressReporter&) { esperarSoltura(); });
        }
        esperarSoltura();
    };
    QTimer::singleShot(0, &app, ocupar);
    app.Run();
    canal.answer("fim");
}

// Nothing can take the session's request up while the interface thread is held, or while a job
// goes on after it was asked to stop: the program ends by the signal, as a second one would end
// it, without waiting for that work. What was not saved is lost and the model's file stays as it
// was saved, with nothing of a save beside it.
class HeldEnd : public testing::TestWithParam<const char*>
{
};

INSTANTIATE_TEST_SUITE_P(Work, HeldEnd, testing::Values("interface", "tarefa"));

TEST_P(HeldEnd, TheSessionsSignalEndsAProgramHeldByLongWork)
{
    QTemporaryDir casa;
    ASSERT_TRUE(casa.isValid());
    ChildProcess programa("programa_ocupado");
    programa.tell(casa.path().toStdString());
    programa.tell(GetParam());
    ASSERT_EQ(programa.answer(), "pronto");
    const QString arquivo = casa.filePath(QStringLiteral("vendas.vtq"));
    const QByteArray salvo = bytes(arquivo);
    ASSERT_FALSE(salvo.isEmpty());
    // Only so that a program that does not end lets the test end: its interface is let go then.
    quoraltest::Soltura soltar([&] { programa.tell("soltar"); });
    ASSERT_EQ(::kill(programa.pid(), SIGTERM), 0);
    // Its output closes as it ends.
    const std::string depois = programa.answer();
    soltar.agora();
    int status = 0;
    ASSERT_EQ(::waitpid(programa.pid(), &status, 0), programa.pid());
    EXPECT_EQ(depois, "") << "the program lived on until its interface was let go";
    EXPECT_FALSE(soltar.peloPrazo());
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "status " << status;
    EXPECT_EQ(bytes(arquivo), salvo);
    EXPECT_EQ(QDir(casa.path()).entryList({QStringLiteral(".vendas.vtq*")}, QDir::Files | QDir::Hidden), QStringList());
}
