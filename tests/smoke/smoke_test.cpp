#include <QApplication>
#include <gtest/gtest.h>

// The test harness itself: a QApplication exists and runs on the offscreen platform.
TEST(Harness, RunsOnOffscreenPlatform)
{
    ASSERT_NE(qApp, nullptr);
    EXPECT_EQ(QGuiApplication::platformName(), QStringLiteral("offscreen"));
}
