// Photo files staged with a database write: undone with it, kept with it, and never written over
// a name another row holds.
#include "db/PhotoStaging.h"
#include "db/TextHelpers.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

// A small picture of one colour, as the bytes of its file: photos told apart by their content.
QByteArray picture(QRgb colour)
{
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

TEST(PhotoStaging, UndoneWithTheWriteKeptWithItAndNeverOverAnotherRowsName)
{
    QTemporaryDir tmp;
    const QDir root(tmp.path());
    ASSERT_TRUE(root.mkpath(QStringLiteral("fotos")));
    const QString fotos = root.filePath(QStringLiteral("fotos"));
    const QByteArray A = picture(qRgb(255, 0, 0)), B = picture(qRgb(0, 0, 255));
    const QString a = write(root.filePath(QStringLiteral("a.jpg")), A);
    const QString b = write(root.filePath(QStringLiteral("b.jpg")), B);
    const QString stored = write(QDir(fotos).filePath(QStringLiteral("7_Apto_F1.jpg")), "old");
    auto files = [&] {
        QStringList names = QDir(fotos).entryList(QDir::Files | QDir::Hidden);
        names.sort();
        return names;
    };

    QStringList held = {QStringLiteral("7_Apto_F2.jpg"), QStringLiteral("7_Apto_F2_2.jpg")};
    {
        PhotoStaging staging([&](const QString& name) { return held.contains(name); });
        QString name;
        ASSERT_TRUE(ImportPhotoFile(a, 7, 1, 1, name, false, fotos, &staging)); // replaces its own file
        EXPECT_EQ(name, QStringLiteral("7_Apto_F1.jpg"));
        const int mark = staging.Mark();
        ASSERT_TRUE(ImportPhotoFile(b, 7, 2, 1, name, false, fotos, &staging)); // two names taken
        EXPECT_EQ(name, QStringLiteral("7_Apto_F2_3.jpg"));
        EXPECT_EQ(read(stored), A);
        staging.RollbackTo(mark); // the inner write only
        EXPECT_FALSE(QFile::exists(QDir(fotos).filePath(name)));
        EXPECT_EQ(read(stored), A);
    } // not committed: the replaced file is back
    EXPECT_EQ(read(stored), "old");
    EXPECT_EQ(files(), QStringList{QStringLiteral("7_Apto_F1.jpg")});

    PhotoStaging staging;
    QString name;
    ASSERT_TRUE(ImportPhotoFile(b, 7, 1, 1, name, false, fotos, &staging));
    ASSERT_TRUE(ImportPhotoFile(a, 7, 3, 1, name, false, fotos, &staging));
    staging.Commit();
    staging.Rollback(); // nothing left to undo
    EXPECT_EQ(read(stored), B);
    EXPECT_EQ(read(QDir(fotos).filePath(QStringLiteral("7_Apto_F3.jpg"))), A);
    EXPECT_EQ(files(), (QStringList{QStringLiteral("7_Apto_F1.jpg"), QStringLiteral("7_Apto_F3.jpg")}));
}

// A write that rolls back after a later save put its own photo under the same name (another user,
// or a save of this program given up while it waited) leaves that photo: only its own step goes.
TEST(PhotoStaging, TakingBackLeavesTheFileALaterSavePutUnderTheName)
{
    QTemporaryDir tmp;
    const QDir root(tmp.path());
    ASSERT_TRUE(root.mkpath(QStringLiteral("fotos")));
    const QString fotos = root.filePath(QStringLiteral("fotos"));
    const QByteArray A = picture(qRgb(255, 0, 0)), B = picture(qRgb(0, 0, 255));
    const QString a = write(root.filePath(QStringLiteral("a.png")), A);
    const QString b = write(root.filePath(QStringLiteral("b.png")), B);
    const QString stored = write(QDir(fotos).filePath(QStringLiteral("7_Apto_F1.png")), "old");

    PhotoStaging first;
    QString name;
    ASSERT_TRUE(ImportPhotoFile(a, 7, 1, 1, name, false, fotos, &first));
    {
        PhotoStaging later;
        ASSERT_TRUE(ImportPhotoFile(b, 7, 1, 1, name, false, fotos, &later));
        later.Commit();
    }
    first.Rollback();
    EXPECT_EQ(read(stored), B);
    EXPECT_EQ(QDir(fotos).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("7_Apto_F1.png")});
}
