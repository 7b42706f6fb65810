#include "MainFrame.h"
#include "QuoralApp.h"

#include "framework/ChildFrame.h"
#include "framework/Dialog.h"
#include "framework/Document.h"
#include "framework/MessageBox.h"
#include "framework/Profile.h"
#include "support/Prazo.h"
#include "widgets/RibbonBar.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <string>

#include <sys/syscall.h>

// Start-up builds the maximised main window with its ribbon and MDI area and opens the property
// database as the first document; the new-window command adds one; closing the main window
// ends the event loop with every document destroyed.
TEST(App, RunShowsMainFrameAndFirstDocumentAndEndsCleanly)
{
    QTemporaryDir dir;
    const QByteArray home = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(dir.path()));
    fw::Profile::setFileName(dir.filePath(QStringLiteral("Quoral.conf")));
    {
        CQuoralApp app;
        std::vector<QPointer<fw::Document>> docs;
        bool checked = false;
        // Start-up may run events of its own (a box of the database window, the splash): the
        // checks wait until it has shown the main window and opened the database.
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* main = qobject_cast<CMainFrame*>(app.mainFrame());
            if (!main || !main->isVisible() || app.documents().empty() || !app.m_pDocTemplate)
                return;
            poll.stop();
            EXPECT_TRUE(main->isVisible());
            EXPECT_TRUE(main->windowState() & Qt::WindowMaximized);
            EXPECT_EQ(main->menuWidget(), main->GetRibbonBar());
            EXPECT_EQ(main->centralWidget(), main->mdiArea());
            EXPECT_EQ(main->windowTitle().left(38), QStringLiteral("Quoral v4 - Banco de Dados Imobiliário"));

            ASSERT_EQ(app.documents().size(), 1u);
            fw::ChildFrame* frame = main->MDIGetActive();
            ASSERT_NE(frame, nullptr);
            EXPECT_TRUE(frame->subWindow()->isMaximized());
            EXPECT_EQ(frame->GetActiveDocument(), app.documents().front());
            EXPECT_EQ(frame->GetActiveDocument()->GetDocTemplate(), app.m_pDocTemplate);

            app.action(fw::ID_FILE_NEW)->trigger();
            EXPECT_EQ(main->mdiArea()->subWindowList().size(), 2);
            for (fw::Document* d : app.documents())
                docs.emplace_back(d);
            checked = true;
            main->close();
        });
        poll.start();
        fw::MessageBoxResponder boxes;
        fw::ModalDialogHook dialogs([](QDialog* d) { d->reject(); });
        EXPECT_EQ(app.Run(), 0);
        EXPECT_TRUE(checked);
        ASSERT_EQ(docs.size(), 2u);
        EXPECT_FALSE(docs[0]);
        EXPECT_FALSE(docs[1]);
    }
    fw::Profile::setFileName(QString());
    qputenv("HOME", home);
}

// The real program comes up on the offscreen platform and ends with exit code 0 when the
// session asks it to (SIGTERM closes the main window like the user would).
TEST(App, ProgramStartsAndStopsUnderOffscreenPlatform)
{
    QTemporaryDir home;
    QProcess proc;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
    proc.setProcessEnvironment(env);
    proc.setProcessChannelMode(QProcess::MergedChannels);
    proc.start(QStringLiteral(QUORAL_BIN_DIR "/quoral"), {});
    ASSERT_TRUE(proc.waitForStarted(quoraltest::limiteMs(2500))) << proc.errorString().toStdString();
    // The program is up once it has copied the database: by then it takes SIGTERM as the session's
    // end (a loaded machine or a sanitizer build can take seconds to get there).
    const QString database = home.filePath(QStringLiteral("Documents/Quoral/Dados/QuoralBR.db"));
    QDeadlineTimer deadline(quoraltest::limiteMs(30000));
    while (!QFile::exists(database) && !deadline.hasExpired() && !proc.waitForFinished(50)) {
    }
    ASSERT_EQ(proc.state(), QProcess::Running) << "ended by itself: " << proc.readAll().toStdString();
    ASSERT_TRUE(QFile::exists(database));
    // Up, it waits for the user: its main thread sleeps in its event loop, and it still runs.
    const auto waitsInItsLoop = [pid = proc.processId()] {
        std::ifstream f("/proc/" + std::to_string(pid) + "/syscall");
        long call = -1;
        if (!(f >> call))
            return false;
#ifdef SYS_poll
        if (call == SYS_poll)
            return true;
#endif
        return call == SYS_ppoll;
    };
    for (QDeadlineTimer idle(quoraltest::limiteMs(30000)); !waitsInItsLoop() && !idle.hasExpired()
                                                           && !proc.waitForFinished(20);) {
    }
    EXPECT_TRUE(waitsInItsLoop()) << "never waited for the user";
    ASSERT_EQ(proc.state(), QProcess::Running) << "ended by itself: " << proc.readAll().toStdString();
    ASSERT_EQ(::kill(static_cast<pid_t>(proc.processId()), SIGTERM), 0);
    ASSERT_TRUE(proc.waitForFinished(quoraltest::limiteMs(5000)));
    const std::string output = proc.readAll().toStdString();
    EXPECT_EQ(proc.exitStatus(), QProcess::NormalExit) << output;
    EXPECT_EQ(proc.exitCode(), 0) << output;
}
