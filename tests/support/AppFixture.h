#pragma once
// A test with the framework's application object and its settings in a temporary folder: what
// every window test of the kit and the program needs for command routing and stored settings.

#include "framework/Application.h"
#include "framework/Profile.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace quoraltest {

class AppTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        fw::Profile::setFileName(dir.filePath(QStringLiteral("Quoral.conf")));
        app = std::make_unique<fw::Application>(QStringLiteral("Quoral"));
    }
    void TearDown() override
    {
        app.reset();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        fw::Profile::setFileName(QString());
    }

    QTemporaryDir dir;
    std::unique_ptr<fw::Application> app;
};

} // namespace quoraltest
