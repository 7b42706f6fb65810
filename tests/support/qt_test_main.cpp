#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The program's libraries and data files are found beside the built program, and the
    // settings go to the build tree, never to the user's own.
    if (qEnvironmentVariableIsEmpty("QUORAL_BIN_DIR"))
        qputenv("QUORAL_BIN_DIR", QUORAL_TEST_BIN_DIR);
    if (qEnvironmentVariableIsEmpty("XDG_CONFIG_HOME"))
        qputenv("XDG_CONFIG_HOME", QUORAL_TEST_CONFIG_DIR);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
