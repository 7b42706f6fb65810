// The status bar's CAP and NUM panes on an X display follow the locks the X server keeps, as on a
// virtual or remote display where no keyboard light is a device of this computer. Run in a child
// process on a display server of its own, so that no user's display has its locks changed.

#include "support/Prazo.h"

#include "widgets/StatusBar.h"

#include "framework/Ids.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

// After Qt's headers: X11's macros would clash with Qt's names.
#include <X11/XKBlib.h>
#include <X11/keysym.h>

namespace {

constexpr const char* kChild = "QUORAL_LOCK_LIGHTS_CHILD";

void checkOnThisDisplay()
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    Display* display = x11 ? x11->display() : nullptr;
    ASSERT_NE(display, nullptr);
    kit::StatusBar status;
    ASSERT_TRUE(status.SetIndicators({fw::ID_SEPARATOR, fw::ID_INDICATOR_CAPS, fw::ID_INDICATOR_NUM, fw::ID_INDICATOR_SCRL}));
    const unsigned num = XkbKeysymToModifiers(display, XK_Num_Lock);
    ASSERT_NE(num, 0u);
    const struct {
        unsigned locked;
        const char* caps;
        const char* num;
    } cases[] = {{0, "", ""}, {LockMask, "CAP", ""}, {num, "", "NUM"}, {LockMask | num, "CAP", "NUM"}, {0, "", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locked);
        // Requests of one connection are served in order: the lights below are read after this.
        XkbLockModifiers(display, XkbUseCoreKbd, LockMask | num, c.locked);
        XSync(display, False);
        status.updateIndicators();
        EXPECT_EQ(status.GetPaneText(1), QString::fromLatin1(c.caps));
        EXPECT_EQ(status.GetPaneText(2), QString::fromLatin1(c.num));
        EXPECT_EQ(status.GetPaneText(3), QString());
    }
}

} // namespace

TEST(KitLockLights, TheXServersLocksShowInThePanes)
{
    if (qEnvironmentVariableIsSet(kChild)) {
        checkOnThisDisplay();
        return;
    }
    const QString xvfbRun = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    if (xvfbRun.isEmpty())
        GTEST_SKIP() << "no xvfb-run here";
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(xvfbRun, {QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 640x480x24"),
                          QStringLiteral("env"), QStringLiteral("QT_QPA_PLATFORM=xcb"), QString(QString::fromLatin1(kChild) + QStringLiteral("=1")),
                          QCoreApplication::applicationFilePath(),
                          QStringLiteral("--gtest_filter=KitLockLights.TheXServersLocksShowInThePanes")});
    ASSERT_TRUE(child.waitForStarted(quoraltest::limiteMs(7500))) << child.errorString().toStdString();
    const bool ended = child.waitForFinished(quoraltest::limiteMs(60000));
    if (!ended) {
        child.kill();
        child.waitForFinished(quoraltest::limiteMs(2500));
    }
    const std::string said = child.readAll().right(4000).toStdString();
    ASSERT_TRUE(ended) << said;
    if (said.find("[ RUN      ]") == std::string::npos)
        GTEST_SKIP() << "no display server here\n" << said;
    EXPECT_EQ(child.exitCode(), 0) << said;
    EXPECT_NE(said.find("[  PASSED  ] 1 test"), std::string::npos) << said;
}
