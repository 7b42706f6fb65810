#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The program's libraries and data files are found beside the built program.
    if (qEnvironmentVariableIsEmpty("QUORAL_BIN_DIR"))
        qputenv("QUORAL_BIN_DIR", QUORAL_TEST_BIN_DIR);
    // Settings go to a folder of this process's own, never to the user's: tests run side by side
    // in separate processes and must not read each other's settings.
    QTemporaryDir config;
    if (config.isValid())
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
