// Stored photo names resolve only inside the photo folder.
#include "db/TextHelpers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

void touch(const QString& path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
}

} // namespace

TEST(PhotoPathInFolder, NamesAndLinks)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString fotos = root.filePath(QStringLiteral("Fotos"));
    ASSERT_TRUE(QDir().mkpath(fotos));
    touch(QDir(fotos).filePath(QStringLiteral("12_Apto_F1.jpg")));
    touch(root.filePath(QStringLiteral("segredo.jpg")));
    ASSERT_TRUE(QFile::link(root.filePath(QStringLiteral("segredo.jpg")), QDir(fotos).filePath(QStringLiteral("fora.jpg"))));
    ASSERT_TRUE(QFile::link(QDir(fotos).filePath(QStringLiteral("12_Apto_F1.jpg")),
                            QDir(fotos).filePath(QStringLiteral("dentro.jpg"))));
    ASSERT_TRUE(QFile::link(root.filePath(QStringLiteral("nada.jpg")), QDir(fotos).filePath(QStringLiteral("solta.jpg"))));

    struct Case {
        const char* name;
        bool inside;
    } cases[] = {
        {"12_Apto_F1.jpg", true},
        {"ainda_nao_existe.jpg", true},   // a name the forms will write later
        {"nome com espaço..jpg", true},   // dots inside a name lead nowhere
        {"dentro.jpg", true},             // a link to a photo of the folder
        {"", false},
        {".", false},
        {"..", false},
        {"../segredo.jpg", false},
        {"..\\segredo.jpg", false},
        {"/etc/passwd", false},
        {"sub/foto.jpg", false},
        {"fora.jpg", false},              // a link that leaves the folder
        {"solta.jpg", false},             // a link to nothing
    };
    for (const Case& c : cases) {
        const QString path = PhotoPathInFolder(fotos + QStringLiteral("/"), QString::fromUtf8(c.name));
        if (c.inside)
            EXPECT_EQ(path, QDir(fotos).filePath(QString::fromUtf8(c.name))) << c.name;
        else
            EXPECT_TRUE(path.isEmpty()) << c.name << " gave " << path.toStdString();
    }
    EXPECT_TRUE(PhotoPathInFolder(QString(), QStringLiteral("12_Apto_F1.jpg")).isEmpty());
}
