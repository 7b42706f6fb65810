// The settings of a user who never ran the program: the folder that keeps the settings file does not
// exist yet, and the first change makes it, as any program's first start does.
#include "framework/MessageBox.h"
#include "framework/Profile.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct SettingsIn {
    explicit SettingsIn(const QString& file) { fw::Profile::setFileName(file); }
    ~SettingsIn() { fw::Profile::setFileName(QString()); }
};

TEST(ProfileFolder, FirstChangeMakesTheMissingFolders)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    fw::MessageBoxResponder boxes;
    for (const QString& rel : {QStringLiteral("Quoral/Quoral.conf"), QStringLiteral("a b/Configuração/.Quoral.conf")}) {
        SCOPED_TRACE(rel.toStdString());
        const QString file = home.filePath(rel);
        const SettingsIn settings(file);
        EXPECT_TRUE(fw::Profile::WriteString(QStringLiteral("Settings"), QStringLiteral("Pasta"), QStringLiteral("/dados")));
        EXPECT_TRUE(fw::Profile::WriteInt(QStringLiteral("Settings"), QStringLiteral("Linhas"), 7));
        EXPECT_TRUE(QFile::exists(file));
        EXPECT_EQ(fw::Profile::GetString(QStringLiteral("Settings"), QStringLiteral("Pasta")), QStringLiteral("/dados"));
        EXPECT_EQ(fw::Profile::GetInt(QStringLiteral("Settings"), QStringLiteral("Linhas"), 0), 7);
        for (const auto& call : boxes.calls())
            ADD_FAILURE() << call.text.toStdString();
        boxes.clear();
    }
}

} // namespace
