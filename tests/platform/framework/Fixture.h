/*
 * Builds and takes down the surroundings a test needs around the framework's documents and
 * windows. A derived fixture calls SetUp first, then registers templates, whose factories supply
 * the document, frame and view when a document is opened through app. Test classes report their
 * steps with note, which reaches the running test's log through g_log. The settings file is named
 * before the application is made, and the main frame is deleted before the application.
 */
#pragma once
// A framework world for one test: settings in a temporary folder, an application object and
// an MDI main frame, with small document, view and frame kinds that record what happens.

#include "framework/Application.h"
#include "framework/ChildFrame.h"
#include "framework/DocTemplate.h"
#include "framework/Document.h"
#include "framework/MainFrame.h"
#include "framework/Profile.h"
#include "framework/View.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace fwtest {

// Null outside a test, when note drops its text.
inline std::vector<std::string>* g_log = nullptr;
inline void note(const std::string& s)
{
    if (g_log)
        g_log->push_back(s);
}

class TestDoc : public fw::Document {
public:
    std::vector<QString> saved;
    bool failSave = false;
    bool OnSaveDocument(const QString& path) override
    {
        // A refused save records no path and leaves the modified flag as it was.
        if (failSave)
            return false;
        saved.push_back(path);
        SetModifiedFlag(false);
        return true;
    }
};

class TestView : public fw::View {
public:
    explicit TestView(fw::Document* doc) : fw::View(doc) {}
    struct Update {
        fw::View* sender;
        qint64 hint;
        QObject* object;
    };
    std::vector<Update> updates;
    void OnUpdate(fw::View* sender, qint64 hint, QObject* object) override { updates.push_back({sender, hint, object}); }
};

class TestFrame : public fw::ChildFrame {
public:
    explicit TestFrame(bool maximized = false) { setAlwaysMaximized(maximized); }
};

class FrameworkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        fw::Profile::setFileName(dir.filePath(QStringLiteral("Quoral.conf")));
        g_log = &log;
        app = std::make_unique<fw::Application>(QStringLiteral("Quoral"));
        main = new fw::MainFrame;
        main->show();
    }
    void TearDown() override
    {
        delete main.data();
        app.reset();
        flush();
        fw::Profile::setFileName(QString());
        // Cleared after flush, so notes from objects deleted there still reach the log.
        g_log = nullptr;
    }

    static void flush()
    {
        QCoreApplication::processEvents();
        // processEvents alone can leave deleteLater objects waiting, so their deletion is sent
        // explicitly.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    fw::DocTemplate* addTemplate(const QString& docString, bool maximized = false)
    {
        // maximized is captured by value because the frame factory outlives this call.
        return app->AddDocTemplate(std::make_unique<fw::DocTemplate>(
            100, docString, [] { return new TestDoc; }, [maximized] { return new TestFrame(maximized); },
            [](fw::Document* d) { return new TestView(d); }));
    }

    // An existing file in the test folder.
    QString file(const QString& name)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        return path;
    }

    QTemporaryDir dir;
    std::vector<std::string> log;
    std::unique_ptr<fw::Application> app;
    // Becomes null if the frame is destroyed during a test, so the delete in TearDown then does
    // nothing.
    QPointer<fw::MainFrame> main;
};

} // namespace fwtest
