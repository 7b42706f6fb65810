#include "ChildProcess.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The program's libraries and data files are found beside the built program.
    if (qEnvironmentVariableIsEmpty("QUORAL_BIN_DIR"))
        qputenv("QUORAL_BIN_DIR", QUORAL_TEST_BIN_DIR);
    // Settings go to a folder of this process's own, never to the user's: tests run side by side
    // in separate processes and must not read each other's settings. A child of a test shares its
    // parent's (see ChildProcess.h).
    std::optional<QTemporaryDir> config;
    if (!startedAsChild()) {
        config.emplace();
        if (config->isValid())
            qputenv("XDG_CONFIG_HOME", QFile::encodeName(config->path()));
    }
    QApplication app(argc, argv);
    // Started as a child of a test: runs its role instead of the tests.
    if (const std::optional<int> status = runChildRoleIfAsked())
        return *status;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
