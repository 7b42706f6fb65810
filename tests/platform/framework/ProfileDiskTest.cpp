// The settings file on the disk as it is: a change that cannot be written is told to the user,
// naming the file and why, once until a change goes through again; the file keeps what it held.
#include "support/DiskFaults.h"

#include "framework/MessageBox.h"
#include "framework/Profile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

namespace {

class ProfileDisk : public ::testing::Test {
protected:
    void SetUp() override
    {
        file = dir.filePath(QStringLiteral("Quoral.conf"));
        fw::Profile::setFileName(file);
    }
    void TearDown() override { fw::Profile::setFileName(QString()); }
    void fresh()
    {
        QFile::remove(file);
        ASSERT_TRUE(fw::Profile::WriteString(QStringLiteral("Path"), QStringLiteral("BD"), QStringLiteral("/dados/QuoralBR.db")));
    }
    // The file as another start of the program reads it (a copy: this process keeps the changes
    // it could not write for its next write).
    void holdsTheFirstOrTheSecond(const QString& second) const
    {
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Quoral.conf")});
        QTemporaryDir other;
        const QString copy = other.filePath(QStringLiteral("copia.conf"));
        ASSERT_TRUE(QFile::copy(file, copy));
        QSettings s(copy, QSettings::IniFormat);
        EXPECT_EQ(s.status(), QSettings::NoError);
        EXPECT_EQ(s.value(QStringLiteral("Path/BD")).toString(), QStringLiteral("/dados/QuoralBR.db"));
        const QString fotos = s.value(QStringLiteral("Path/Fotos")).toString();
        EXPECT_TRUE(fotos.isEmpty() || fotos == second) << fotos.toStdString();
    }
    QTemporaryDir dir;
    QString file;
};

TEST_F(ProfileDisk, AFailedWriteIsToldNamingTheFileAndTheFileStaysWhole)
{
    fw::MessageBoxResponder boxes;
    bool written = false;
    forEachDiskFault(
        dir.path().toStdString(), [&] { fresh(); },
        [&](const DiskFaultRun&) {
            boxes.clear();
            written = fw::Profile::WriteString(QStringLiteral("Path"), QStringLiteral("Fotos"), QStringLiteral("/fotos/"));
        },
        [&](const DiskFaultRun& run) {
            SCOPED_TRACE(run.what);
            holdsTheFirstOrTheSecond(QStringLiteral("/fotos/"));
            if (written) {
                EXPECT_TRUE(boxes.calls().empty());
                return;
            }
            ASSERT_EQ(boxes.calls().size(), 1u);
            const QString text = boxes.calls()[0].text;
            EXPECT_TRUE(text.contains(QDir::toNativeSeparators(file))) << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("o disco está cheio")) ||
                        text.contains(QStringLiteral("erro de leitura ou gravação")))
                << text.toStdString();
            // A change that goes through again ends the failure.
            ASSERT_TRUE(fw::Profile::WriteInt(QStringLiteral("Settings"), QStringLiteral("Theme"), 2));
        });
}

TEST_F(ProfileDisk, AReadOnlyFolderIsToldOnceUntilAWriteGoesThrough)
{
    fresh();
    fw::MessageBoxResponder boxes;
    {
        ReadOnlyPath readOnly(dir.path().toStdString());
        ReadOnlyPath readOnlyFile(file.toStdString());
        EXPECT_FALSE(fw::Profile::WriteString(QStringLiteral("Path"), QStringLiteral("Fotos"), QStringLiteral("/fotos/")));
        EXPECT_FALSE(fw::Profile::WriteInt(QStringLiteral("Settings"), QStringLiteral("Theme"), 2));
        fw::Profile::RemoveSection(QStringLiteral("Path"));
    }
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_TRUE(boxes.calls()[0].text.contains(QStringLiteral("não há permissão para gravar"))) << boxes.calls()[0].text.toStdString();
    EXPECT_TRUE(boxes.calls()[0].text.contains(QDir::toNativeSeparators(file)));
    holdsTheFirstOrTheSecond(QString());

    ASSERT_TRUE(fw::Profile::WriteString(QStringLiteral("Path"), QStringLiteral("Fotos"), QStringLiteral("/fotos/")));
    {
        ReadOnlyPath readOnly(dir.path().toStdString());
        ReadOnlyPath readOnlyFile(file.toStdString());
        EXPECT_FALSE(fw::Profile::WriteInt(QStringLiteral("Settings"), QStringLiteral("Theme"), 3));
    }
    EXPECT_EQ(boxes.calls().size(), 2u);
}

// The temporary folder plays no part in writing the settings: one that cannot be used (a file
// stands where it should be) neither loses a change nor is told as a fault of the disk.
TEST_F(ProfileDisk, AnUnusableTemporaryFolderLosesNoSetting)
{
    fresh();
    const QString notAFolder = dir.filePath(QStringLiteral("../") + QFileInfo(dir.path()).fileName() + QStringLiteral("-tmp"));
    {
        QFile f(notAFolder);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QByteArray was = qgetenv("TMPDIR");
    const bool had = qEnvironmentVariableIsSet("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(notAFolder));
    fw::MessageBoxResponder boxes;
    const bool written = fw::Profile::WriteString(QStringLiteral("Path"), QStringLiteral("Fotos"), QStringLiteral("/fotos/"));
    if (had)
        qputenv("TMPDIR", was);
    else
        qunsetenv("TMPDIR");
    QFile::remove(notAFolder);
    EXPECT_TRUE(written);
    EXPECT_TRUE(boxes.calls().empty()) << boxes.calls()[0].text.toStdString();
    holdsTheFirstOrTheSecond(QStringLiteral("/fotos/"));
    QSettings s(file, QSettings::IniFormat);
    EXPECT_EQ(s.value(QStringLiteral("Path/Fotos")).toString(), QStringLiteral("/fotos/"));
}

} // namespace
