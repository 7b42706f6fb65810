// The program's end, as the session (SIGTERM) or the user (the main window's close) asks for it,
// through the real window while something waits: a dialog on a web request, a job under its
// progress window.

#include "ProgramFixture.h"

#include "DatabaseIds.h"
#include "exchange/DialogosWeb.h"
#include "framework/ChildFrame.h"
#include "framework/ProgressDialog.h"
#include "framework/StringTable.h"
#include "forms/RecordForm.h"
#include "grids/DataGridEmpProf_Dlg.h"
#include "grids/DialEditEmpresa.h"
#include "platform/database/Recordset.h"
#include "reports/form/FrmUP.h"
#include "widgets/PropertySheet.h"
#include "../../exchange/HttpServer.h"
#include "support/Prazo.h"

#include <QDeadlineTimer>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <csignal>

namespace {

class EndTest : public programtest::ProgramFixture {
protected:
    // SIGTERM reaches the application as it reaches the program.
    void beforeStart() override { CQuoralApp::CatchTerminationSignals(); }

    // Handles events until the main window has closed, or the bound of a hang has passed.
    void waitForTheEnd()
    {
        const QDeadlineTimer deadline(quoraltest::limiteMs(15000));
        while (frame() && frame()->isVisible() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        settle();
    }

    // The non-linear fit of the calculated model, its options accepted: a job that reports steps.
    void runTheFit()
    {
        onDialog = [](QDialog* d) { d->accept(); };
        click(34206);
    }
};

// The same, on a database with one house whose form the user can open.
class EndWithAHouseTest : public EndTest {
protected:
    void beforeStart() override
    {
        EndTest::beforeStart();
        addHouse(placeUserDatabase());
    }
};

} // namespace

// The session ends while the geocoding dialog waits on a request that never answers: the request
// is stopped, the dialog closes and the main window closes with every document, nobody clicking
// "Fechar".
TEST_F(EndTest, TheSessionsEndClosesADialogThatWaitsOnTheWeb)
{
    HttpServer server([](const QByteArray&) -> QByteArray { return "HANG"; });
    fw::Profile::WriteString(QStringLiteral("Web"), QStringLiteral("UrlGeocodificacao"), server.base());
    fw::Profile::WriteInt(QStringLiteral("Web"), QStringLiteral("TempoConexao"), 5);
    fw::Profile::WriteInt(QStringLiteral("Web"), QStringLiteral("TempoTotal"), 5);
    hook.reset();
    bool geocoding = false;
    bool leftStanding = false;
    fw::ModalDialogHook own([&](QDialog* d) {
        auto* geo = qobject_cast<CGeoCodificar*>(d);
        if (!geo) {
            d->reject();
            return;
        }
        geocoding = true;
        // Only so that a failing run ends: the program must close the dialog long before.
        QTimer::singleShot(quoraltest::limiteMs(15000), geo, [geo, &leftStanding] {
            leftStanding = true;
            geo->done(QDialog::Rejected);
        });
        geo->endereco()->setText(QStringLiteral("Rua A 1"));
        QTimer::singleShot(0, geo, [] { ::raise(SIGTERM); });
        QTest::mouseClick(geo->findChild<QPushButton*>(QStringLiteral("1")), Qt::LeftButton);
    });
    click(dbid::ID_GEOCODIFICAR);
    waitForTheEnd();
    EXPECT_TRUE(geocoding);
    EXPECT_FALSE(leftStanding);
    ASSERT_NE(frame(), nullptr);
    EXPECT_FALSE(frame()->isVisible());
    EXPECT_TRUE(app->documents().empty());
}

// The session ends in the middle of a job: the job is stopped and the program ends, without
// waiting for the job to end by itself.
TEST_F(EndTest, TheSessionsEndStopsAJob)
{
    ASSERT_NE(openCalculated(), nullptr);
    std::atomic<bool> asked{false};
    bool stopped = false;
    // The job is held at its first step until it is told to stop: it cannot end by itself.
    fw::ProgressHook held([&](int) {
        if (asked.exchange(true))
            return;
        ::raise(SIGTERM);
        const QDeadlineTimer deadline(quoraltest::limiteMs(15000));
        while (!stopped && !deadline.hasExpired()) {
            QThread::msleep(10);
            QMetaObject::invokeMethod(
                qApp,
                [&stopped] {
                    for (QWidget* w : QApplication::topLevelWidgets())
                        if (auto* p = qobject_cast<fw::ProgressDialog*>(w); p && p->isVisible())
                            stopped = stopped || p->stopRequested();
                },
                Qt::BlockingQueuedConnection);
        }
    });
    runTheFit();
    waitForTheEnd();
    EXPECT_TRUE(stopped);
    ASSERT_NE(frame(), nullptr);
    EXPECT_FALSE(frame()->isVisible());
    EXPECT_TRUE(app->documents().empty());
}

// The user closes the main window while a job runs: the window stays, as the job may be using
// any document, and a message says why and what to do.
TEST_F(EndTest, ClosingTheMainWindowDuringAJobIsAnswered)
{
    ASSERT_NE(openCalculated(), nullptr);
    std::atomic<bool> closed{false};
    CMainFrame* main = frame();
    fw::ProgressHook held([&](int) {
        if (!closed.exchange(true))
            QMetaObject::invokeMethod(main, [main] { main->close(); }, Qt::BlockingQueuedConnection);
    });
    boxes.clear();
    runTheFit();
    ASSERT_TRUE(closed.load());
    QStringList texts;
    for (const fw::MessageBoxCall& c : boxes.calls())
        texts << c.text;
    EXPECT_TRUE(texts.contains(QStringLiteral("Uma operação está em andamento. Aguarde o seu término ou clique em "
                                              "\"Cancelar\" na janela \"%1\" antes de fechar o programa.")
                                   .arg(fw::LoadString(34206).section(u'\n', 0, 0))))
        << texts.join(u'\n').toStdString();
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(app->documents().size(), 2u);
}

// The user closes the main window, then the model's own window by its ×, while the network
// trains: both stay, and each is answered by a message that names the button the training's
// window really has. "Finalizar" then stops the training.
TEST_F(EndTest, ClosingDuringTheTrainingNamesItsButton)
{
    CVantroDoc* doc = openCalculated();
    ASSERT_NE(doc, nullptr);
    ASSERT_FALSE(doc->frames().empty());
    CMainFrame* main = frame();
    QPointer<QMdiSubWindow> modelWindow = doc->frames().front()->subWindow();
    ASSERT_TRUE(modelWindow);
    std::atomic<int> steps{0};
    fw::ProgressHook held([&](int) {
        const int step = steps++;
        const auto onInterface = [](const std::function<void()>& fn) {
            QMetaObject::invokeMethod(qApp, fn, Qt::BlockingQueuedConnection);
        };
        if (step == 0)
            onInterface([main] { main->close(); });
        else if (step == 1)
            onInterface([modelWindow] { modelWindow->close(); });
        else if (step == 2)
            onInterface([] {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* p = qobject_cast<fw::ProgressDialog*>(w); p && p->isVisible())
                        p->stopButton()->click();
            });
    });
    boxes.clear();
    onDialog = [](QDialog* d) { d->accept(); };
    click(34200);
    ASSERT_GE(steps.load(), 3);
    QStringList texts;
    for (const fw::MessageBoxCall& c : boxes.calls())
        texts << c.text;
    const QString told = QStringLiteral("Uma operação está em andamento. Aguarde o seu término ou clique em \"Finalizar\" "
                                        "na janela \"Processo de Treinamento\" antes de fechar %1.");
    EXPECT_TRUE(texts.contains(told.arg(QStringLiteral("o programa")))) << texts.join(u'\n').toStdString();
    EXPECT_TRUE(texts.contains(told.arg(QStringLiteral("esta janela")))) << texts.join(u'\n').toStdString();
    EXPECT_TRUE(main->isVisible());
    EXPECT_TRUE(modelWindow);
    EXPECT_FALSE(doc->frames().empty());
}

// The session ends while a model holds unsaved changes: the save question asks only "Sim" or
// "Não" (a "Cancelar" could not keep a program the session is ending) and, answered, the program
// ends.
TEST_F(EndTest, TheSessionsSaveQuestionOffersNoCancel)
{
    CVantroDoc* doc = openCalculated();
    ASSERT_NE(doc, nullptr);
    doc->SetModifiedFlag(true);
    boxes.clear();
    boxes.answer(fw::IDNO);
    ::raise(SIGTERM);
    waitForTheEnd();
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, QStringLiteral("Salvar alterações em vendas.vtq?"));
    EXPECT_EQ(boxes.calls()[0].buttons(), unsigned(fw::MB_YESNO));
    ASSERT_NE(frame(), nullptr);
    EXPECT_FALSE(frame()->isVisible());
    EXPECT_TRUE(app->documents().empty());
}

// The session ends while a house's form holds an edit: the form, cancelled on the way, asks once
// about its record, with "Sim" and "Não" only, and the program ends once it is answered. (Its
// "Cancelar" kept the form, which the end then cancelled again: the same question, over and
// over.)
TEST_F(EndWithAHouseTest, AFormsQuestionOnTheSessionsEndIsAskedOnce)
{
    bool edited = false;
    onDialog = [&](QDialog* dialog) {
        auto* form = qobject_cast<forms::CRecordForm*>(dialog);
        if (!form)
            return;
        form->sheet()->SetActivePage(1);
        auto* informante = qobject_cast<QLineEdit*>(form->paginaEvento().control(4535));
        ASSERT_NE(informante, nullptr);
        informante->setFocus();
        informante->selectAll();
        QTest::keyClicks(informante, QStringLiteral("Outro"));
        edited = true;
        boxes.clear();
        boxes.answer(fw::IDNO);
        // The session's end, in the form's own loop, which goes on until the form has gone.
        QPointer<QDialog> alive(form);
        ::raise(SIGTERM);
        EXPECT_TRUE(QTest::qWaitFor([&alive] { return !alive || !alive->isVisible(); }, quoraltest::limiteMs(15000)));
    };
    editFirstHouse();
    waitForTheEnd();
    ASSERT_TRUE(edited);
    int asked = 0;
    for (const fw::MessageBoxCall& c : boxes.calls())
        if (c.text == QStringLiteral("Deseja salvar as alterações do registro atual?")) {
            ++asked;
            EXPECT_EQ(c.buttons(), unsigned(fw::MB_YESNO));
        }
    EXPECT_EQ(asked, 1);
    ASSERT_NE(frame(), nullptr);
    EXPECT_FALSE(frame()->isVisible());
}

// The session ends while the valuation report form holds a typed text: the form keeps it as its
// "Fechar" does, and the house's form asks, with "Sim" and "Não", whether to save the record;
// "Sim" stores the text. (Closed as by Esc, the text was dropped without a word.)
TEST_F(EndWithAHouseTest, TheSessionsEndKeepsWhatTheReportFormHolds)
{
    bool typed = false;
    onDialog = [&](QDialog* dialog) {
        QPointer<QDialog> alive(dialog);
        if (auto* laudo = qobject_cast<CFrmUP*>(dialog)) {
            auto* solicitante = qobject_cast<QLineEdit*>(laudo->page(0)->control(4557));
            ASSERT_NE(solicitante, nullptr);
            solicitante->setFocus();
            solicitante->selectAll();
            QTest::keyClicks(solicitante, QStringLiteral("Banco Novo"));
            typed = true;
            boxes.clear();
            boxes.answer(fw::IDYES);
            ::raise(SIGTERM);
        } else if (auto* form = qobject_cast<forms::CRecordForm*>(dialog)) {
            form->sheet()->SetActivePage(1);
            auto* editar = form->findChild<QPushButton*>(QStringLiteral("3204"));
            ASSERT_NE(editar, nullptr);
            QTest::mouseClick(editar, Qt::LeftButton);
        }
        EXPECT_TRUE(QTest::qWaitFor([&alive] { return !alive || !alive->isVisible(); }, quoraltest::limiteMs(15000)));
    };
    editFirstHouse();
    waitForTheEnd();
    ASSERT_TRUE(typed);
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, QStringLiteral("Deseja salvar as alterações do registro atual?"));
    EXPECT_EQ(boxes.calls()[0].buttons(), unsigned(fw::MB_YESNO));
    sql::Connection conn;
    conn.Open(QStringLiteral("Dbq=") + documents(QStringLiteral("Quoral/Dados/QuoralBR.db")));
    sql::Recordset rs;
    rs.Open(QStringLiteral("SELECT Solicitante FROM TabAux_Laudo_Avaliacao WHERE Id = (SELECT Id_Laudo FROM TAB_Casas)"),
            conn);
    ASSERT_FALSE(rs.EndOfFile());
    EXPECT_EQ(rs.value(QStringLiteral("Solicitante")).toString(), QStringLiteral("Banco Novo"));
}

// The session ends while a company is half typed in its dialog (a database with its company and
// professionals registered): asked with "Sim" and "Não", "Sim" stores it and "Não" drops it; a
// dialog left untouched closes without a question.
TEST_F(EndWithAHouseTest, TheSessionsEndAsksAboutAHalfTypedCompany)
{
    const struct {
        int answer; // 0: nothing typed
        int stored; // rows of the company in the database afterwards
    } cases[] = {{fw::IDYES, 1}, {fw::IDNO, 1}, {0, 1}}; // the rows stored so far
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        if (!frame() || !frame()->isVisible()) {
            stop();
            ASSERT_TRUE(start());
        }
        bool shown = false;
        onDialog = [&](QDialog* dialog) {
            QPointer<QDialog> alive(dialog);
            if (auto* editor = qobject_cast<CDataGridEmpProf_Dlg*>(dialog)) {
                editor->toolBarAction(32616)->trigger();
            } else if (auto* empresa = qobject_cast<CDialEditEmpresa*>(dialog)) {
                shown = true;
                if (c.answer) {
                    auto* razao = empresa->findChild<QLineEdit*>(QStringLiteral("1040"));
                    ASSERT_NE(razao, nullptr);
                    razao->setFocus();
                    QTest::keyClicks(razao, QStringLiteral("Meia Digitada Ltda"));
                    boxes.answer(c.answer);
                }
                boxes.clear();
                ::raise(SIGTERM);
            } else {
                return;
            }
            EXPECT_TRUE(QTest::qWaitFor([&alive] { return !alive || !alive->isVisible(); }, quoraltest::limiteMs(15000)));
        };
        boxes.clear();
        click(dbid::ID_EMPRESAS);
        waitForTheEnd();
        ASSERT_TRUE(shown);
        const auto asked = std::count_if(boxes.calls().begin(), boxes.calls().end(), [](const fw::MessageBoxCall& b) {
            return b.text == QStringLiteral("Deseja salvar as alterações do registro atual?") && b.buttons() == unsigned(fw::MB_YESNO);
        });
        EXPECT_EQ(asked, c.answer ? 1 : 0);
        ASSERT_NE(frame(), nullptr);
        EXPECT_FALSE(frame()->isVisible());
        sql::Connection conn;
        conn.Open(QStringLiteral("Dbq=") + documents(QStringLiteral("Quoral/Dados/QuoralBR.db")));
        sql::Recordset rs;
        rs.Open(QStringLiteral("SELECT COUNT(*) AS n FROM TabAux_Empresas WHERE Razao_Social = 'Meia Digitada Ltda'"), conn);
        EXPECT_EQ(rs.value(QStringLiteral("n")).toInt(), c.stored);
        conn.Close();
    }
}
