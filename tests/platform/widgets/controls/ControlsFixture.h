#pragma once
// A world for the controls' tests: settings in a temporary folder and an application object,
// so controls that bind commands or keep settings work as in the program.

#include "support/AppFixture.h"
#include "framework/Application.h"
#include "framework/Profile.h"
#include "support/Screenshot.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

// Readable texts in the failures of EXPECT_EQ.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace controlstest {

class ControlsTest : public quoraltest::AppTest {
protected:

    // Shows the widget as a window and gives it the keyboard.
    static void showAndFocus(QWidget* w)
    {
        w->show();
        w->activateWindow();
        w->setFocus();
        QCoreApplication::processEvents();
    }

};

} // namespace controlstest
