#pragma once
// A whole start-up of the program in a temporary home: the settings file, the user's documents
// folder and (when a test asks) a program folder of its own. Message boxes and modal dialogs are
// answered by the framework's responders, so nothing waits on a window.

#include "MainFrame.h"
#include "QuoralApp.h"

#include "framework/Application.h"
#include "framework/Dialog.h"
#include "framework/MessageBox.h"
#include "framework/ProgramFolder.h"
#include "framework/Profile.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace shelltest {

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        m_home = qgetenv("HOME");
        m_config = qgetenv("XDG_CONFIG_HOME");
        QDir().mkpath(path(QStringLiteral("home")));
        qputenv("HOME", QFile::encodeName(path(QStringLiteral("home"))));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(path(QStringLiteral("home/.config"))));
        fw::Profile::setFileName(path(QStringLiteral("Quoral.conf")));
        hook = std::make_unique<fw::ModalDialogHook>([this](QDialog* dialog) {
            dialogs << dialog->windowTitle();
            if (onDialog)
                onDialog(dialog);
            if (dialog->isVisible())
                dialog->reject();
        });
    }

    void TearDown() override
    {
        stop();
        hook.reset();
        fw::setProgramFolder(QString());
        fw::Profile::setFileName(QString());
        qputenv("HOME", m_home);
        qputenv("XDG_CONFIG_HOME", m_config);
    }

    QString path(const QString& relative) const { return dir.filePath(relative); }
    QString documents(const QString& relative) const { return path(QStringLiteral("home/Documents/") + relative); }

    // A program folder of the test's own ("bin", with "Dados" beside it), holding the engine
    // library when asked; the shipped database is copied beside it when asked.
    QString makeProgramFolder(bool engine, bool shippedDatabase)
    {
        const QString bin = path(QStringLiteral("install/bin"));
        QDir().mkpath(bin);
        if (engine) {
            // The engine and the program it reads workbooks in, side by side as installed.
            QFile::copy(QStringLiteral(QUORAL_BIN_DIR "/libxlsgen.so"), bin + QStringLiteral("/libxlsgen.so"));
            QFile::copy(QStringLiteral(QUORAL_BIN_DIR "/xlsread"), bin + QStringLiteral("/xlsread"));
        }
        if (shippedDatabase) {
            QDir().mkpath(path(QStringLiteral("install/Dados")));
            QFile::copy(QStringLiteral(QUORAL_DATA_DIR "/QuoralBR.db"), path(QStringLiteral("install/Dados/QuoralBR.db")));
        }
        fw::setProgramFolder(bin);
        return bin;
    }

    // Builds the application and runs its start-up, then lets the calls it posted run.
    bool start()
    {
        app = std::make_unique<CQuoralApp>();
        const bool ok = app->InitInstance();
        settle();
        return ok;
    }

    void settle()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    // Closes the main window as the user would and ends the application.
    void stop()
    {
        if (!app)
            return;
        if (fw::MainFrame* frame = app->mainFrame())
            frame->close();
        settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        app->ExitInstance();
        app.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    CMainFrame* frame() const { return app ? qobject_cast<CMainFrame*>(app->mainFrame()) : nullptr; }

    QTemporaryDir dir;
    fw::MessageBoxResponder boxes;
    std::unique_ptr<fw::ModalDialogHook> hook;
    std::function<void(QDialog*)> onDialog;
    QStringList dialogs;
    std::unique_ptr<CQuoralApp> app;

private:
    QByteArray m_home;
    QByteArray m_config;
};

} // namespace shelltest
