// "Salvar" of a model on the disk as it is: with a full or failing disk at each of the save's
// writes in turn, and in a folder the user may only read. After each the program goes on, the user
// is told in Portuguese, the model's earlier file is whole, and nothing private stays beside it.
#include "ModelDocFixture.h"

#include "framework/Ids.h"
#include "support/DiskFaults.h"

#include <QFile>

using namespace modeltest;

namespace {

class ModelDisk : public ModelDocTest {
protected:
    QByteArray bytes(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QStringList folder(const QString& path) { return QDir(path).entryList(QDir::Files | QDir::Hidden); }
};

TEST_F(ModelDisk, ASaveTheDiskRefusesLeavesTheModelsFileWhole)
{
    QDir(dir.path()).mkdir(QStringLiteral("modelos"));
    const QString pasta = dir.filePath(QStringLiteral("modelos"));
    const QString path = escrever(QStringLiteral("modelos/vendas.vtq"));
    const QByteArray antes = bytes(path);
    CVantroDoc* doc = abrir(path);
    ASSERT_NE(doc, nullptr);
    bool salvo = false;
    const int runs = forEachDiskFault(
        pasta.toStdString(),
        [&] {
            QFile::remove(path);
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(antes);
            f.close();
            // The model's file as the program last wrote it.
            doc->RememberFile(path);
            doc->SetModifiedFlag(true);
            boxes.clear();
        },
        [&](const DiskFaultRun&) { salvo = comando(doc, fw::ID_FILE_SAVE) && !doc->IsModified(); },
        [&](const DiskFaultRun& run) {
            SCOPED_TRACE(run.what);
            EXPECT_EQ(folder(pasta), QStringList{QStringLiteral("vendas.vtq")});
            if (salvo) {
                EXPECT_TRUE(boxes.calls().empty());
                EXPECT_FALSE(bytes(path).isEmpty());
                return;
            }
            EXPECT_TRUE(doc->IsModified());
            EXPECT_EQ(bytes(path), antes);
            ASSERT_EQ(boxes.calls().size(), 1u);
            const QString text = boxes.calls()[0].text;
            EXPECT_TRUE(text.contains(path)) << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("o disco está cheio")) ||
                        text.contains(QStringLiteral("erro de leitura ou gravação")))
                << text.toStdString();
        });
    EXPECT_GT(runs, 0);

    // A folder the user may only read: the file may be written, not replaced.
    doc->SetModifiedFlag(true);
    boxes.clear();
    const QByteArray ultimo = bytes(path);
    {
        ReadOnlyPath somenteLeitura(pasta.toStdString());
        EXPECT_FALSE(comando(doc, fw::ID_FILE_SAVE) && !doc->IsModified());
    }
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_TRUE(boxes.calls()[0].text.startsWith(QStringLiteral("Acesso ao arquivo negado!"))) << boxes.calls()[0].text.toStdString();
    EXPECT_EQ(bytes(path), ultimo);
    EXPECT_EQ(folder(pasta), QStringList{QStringLiteral("vendas.vtq")});
}

} // namespace
