// The keys that reach a job's window as it appears: the key held down on the button that started
// the job repeats into it, and must not stop the job; a deliberate press does.

#include "framework/ProgressDialog.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

TEST(ProgressKeys, ARepeatOfTheKeyThatStartedTheJobNeverStopsIt)
{
    struct Case {
        Qt::Key key;
        const char* text;
        bool autoRepeat;
        bool stops;
    };
    const Case cases[] = {
        {Qt::Key_Return, "\r", true, false},
        {Qt::Key_Enter, "\r", true, false},
        {Qt::Key_Space, " ", true, false},
        {Qt::Key_Return, "\r", false, true},
        {Qt::Key_Space, " ", false, true},
        {Qt::Key_Escape, "\x1b", false, true},
    };
    for (const Case& c : cases) {
        fw::ProgressDialog dialog(QStringLiteral("Trabalho"));
        bool stopped = false;
        dialog.runHere([&](fw::ProgressReporter& reporter) {
            QWidget* target = QApplication::focusWidget();
            if (!target || target->window() != &dialog)
                target = dialog.findChild<QPushButton*>();
            QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier, QString::fromLatin1(c.text), c.autoRepeat);
            QKeyEvent release(QEvent::KeyRelease, c.key, Qt::NoModifier, QString::fromLatin1(c.text), c.autoRepeat);
            QApplication::sendEvent(target, &press);
            QApplication::sendEvent(target, &release);
            stopped = reporter.stopRequested();
        });
        EXPECT_EQ(stopped, c.stops) << "key " << c.key << (c.autoRepeat ? " repeated" : "");
    }
}

} // namespace
