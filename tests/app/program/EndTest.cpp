// The program's end, as the session (SIGTERM) or the user (the main window's close) asks for it,
// through the real window while something waits: a dialog on a web request, a job under its
// progress window.

#include "ProgramFixture.h"

#include "DatabaseIds.h"
#include "exchange/DialogosWeb.h"
#include "framework/ProgressDialog.h"
#include "../../exchange/HttpServer.h"
#include "support/Prazo.h"

#include <QDeadlineTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>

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
                                              "\"Cancelar\" na janela de progresso antes de fechar o programa.")))
        << texts.join(u'\n').toStdString();
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(app->documents().size(), 2u);
}
