// The database window on the disk as it is: the deletion of records meets a full or failing disk
// at each of its writes, and a database the user may only read opens, lists and refuses writes.
#include "DatabaseFixture.h"

#include "DatabaseIds.h"

#include "framework/FileDialog.h"

#include "support/DiskFaults.h"
#include "support/ReadOnlyFolder.h"

#include <optional>

using namespace dbtest;

namespace {

class ShellDisk : public DatabaseTest {
protected:
    QString integridade() { return conn.scalar(QStringLiteral("PRAGMA integrity_check")).toString(); }
    // Deletes the record from the list as the user does, answering "Sim".
    void excluir(CQuoralDoc* doc, const Ids& ids)
    {
        selecionarRegistros(doc, {ids.id});
        boxes.answer(fw::IDYES);
        main->SendCommand(dbid::ID_EXCLUIR_DADOS);
        settle();
    }
};

// A deletion meeting the disk at any of its writes deletes the record with its linked rows and
// photo, or nothing, and says which in one message naming the database file.
TEST_F(ShellDisk, ADeletionMeetingTheDiskDeletesAllOrNothingAndSaysSo)
{
    const QString fotos = dir.filePath(QStringLiteral("Fotos")) + u'/';
    CQuoralDoc* doc = abrir();
    ASSERT_NE(doc, nullptr);
    Ids ids;
    QString foto; // a name of each run's own: a record an earlier run kept still names its photo
    int n = 0;
    forEachDiskFault(
        dir.filePath(QStringLiteral("Dados")).toStdString(),
        [&] {
            Imovel m;
            foto = QStringLiteral("foto%1.jpg").arg(++n);
            m.fotos = {foto};
            QFile arquivo(fotos + foto);
            ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
            arquivo.write("foto");
            ids = inserir(2, m);
            selecionar(doc, 2);
            boxes.clear();
        },
        [&](const DiskFaultRun&) { excluir(doc, ids); },
        [&](const DiskFaultRun& run) {
            SCOPED_TRACE(run.what);
            EXPECT_EQ(integridade(), QStringLiteral("ok"));
            const bool foi = apagado(ids, QStringLiteral("TAB_Casas"));
            EXPECT_TRUE(foi || existe(ids, QStringLiteral("TAB_Casas"))) << "half of the record deleted";
            EXPECT_EQ(QFile::exists(fotos + foto), !foi);
            if (run.at == 0) {
                EXPECT_TRUE(foi);
            }
            const QStringList t = textos();
            ASSERT_EQ(t.size(), 2) << t.join(u'\n');
            if (foi) {
                EXPECT_EQ(t[1], QStringLiteral("Registro(s) excluído(s) com sucesso!"));
            } else {
                EXPECT_TRUE(t[1].startsWith(QStringLiteral("Não foi possível excluir os registros: "))) << t[1];
                EXPECT_TRUE(t[1].contains(dbPath)) << t[1];
            }
        });
}

// A database the user may only read (the file, or the folder it lies in) opens without a word,
// lists its records, and a deletion says once that the file can only be read, deleting nothing.
TEST_F(ShellDisk, AReadOnlyDatabaseListsItsRecordsAndRefusesADeletionOnce)
{
    const Ids casa = inserir(2);
    conn.Close();
    for (const bool pasta : {false, true}) {
        SCOPED_TRACE(pasta ? "read-only folder" : "read-only file");
        boxes.clear();
        CQuoralDoc* doc = nullptr;
        {
            ReadOnlyPath ro((pasta ? dir.filePath(QStringLiteral("Dados")) : dbPath).toStdString());
            doc = abrir();
            ASSERT_NE(doc, nullptr);
            EXPECT_EQ(textos(), QStringList{}) << "the opening said something";
            selecionar(doc, 2);
            ASSERT_EQ(lista(doc).GetRows()->GetCount(), 1);
            EXPECT_EQ(texto(doc, 0, QStringLiteral("Id")), QString::number(casa.id));
            excluir(doc, casa);
            // A folder that may not be written keeps the journal out, whatever the file allows: it is named.
            const QString motivo =
                pasta ? pastaSemGravacao(dbPath)
                      : QStringLiteral("o arquivo do banco de dados \"%1\" só pode ser lido, não alterado").arg(dbPath);
            EXPECT_EQ(textos(), (QStringList{QStringLiteral("Deseja excluir os dados selecionados?"),
                                             QStringLiteral("Não foi possível excluir os registros: %1. Nenhum registro "
                                                            "foi excluído.")
                                                 .arg(motivo)}));
            doc->OnCloseDocument();
            settle();
        }
        conn.Open(connectionString());
        EXPECT_TRUE(existe(casa, QStringLiteral("TAB_Casas")));
        conn.Close();
    }
}

// A model imported onto a full or failing disk, or into a folder the user may only read, leaves
// no part of it there and says why, naming the file; one the disk took is whole.
TEST_F(ShellDisk, AnImportedModelTheDiskRefusesLeavesNoPartOfItAndSaysWhy)
{
    CQuoralDoc* doc = abrir();
    ASSERT_NE(doc, nullptr);
    const QString origem = dir.filePath(QStringLiteral("Avaliacao.vtq"));
    const QByteArray bytes(70000, 'm');
    {
        QFile f(origem);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
    }
    const QString modelos = dir.filePath(QStringLiteral("Modelos"));
    const QString destino = QDir(modelos).filePath(QStringLiteral("Avaliacao.vtq"));
    const QString recusa = QStringLiteral("Não foi possível importar o modelo para \"%1\": ").arg(destino);
    fw::FileDialogResponder files;
    const auto importar = [&] {
        files.answer(origem);
        doc->GetChildFrame()->OnImportarModelo();
    };
    const auto conteudo = [&] {
        QFile f(destino);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
    };
    forEachDiskFault(
        modelos.toStdString(),
        [&] {
            QFile::remove(destino);
            boxes.clear();
        },
        [&](const DiskFaultRun&) { importar(); },
        [&](const DiskFaultRun& run) {
            SCOPED_TRACE(run.what);
            const QStringList t = textos();
            if (QFile::exists(destino)) {
                EXPECT_EQ(conteudo(), bytes);
                EXPECT_FALSE(t.join(u'\n').contains(recusa)) << t.join(u'\n');
            } else {
                EXPECT_NE(run.at, 0);
                ASSERT_EQ(t.size(), 1) << t.join(u'\n');
                EXPECT_TRUE(t[0].startsWith(recusa + QStringLiteral("o disco está cheio")) ||
                            t[0].startsWith(recusa + QStringLiteral("houve um erro de leitura ou gravação")))
                    << t[0];
            }
            EXPECT_EQ(QDir(modelos).entryList(QDir::Files | QDir::Hidden),
                      QFile::exists(destino) ? QStringList{QStringLiteral("Avaliacao.vtq")} : QStringList{});
        });

    QFile::remove(destino);
    boxes.clear();
    {
        ReadOnlyPath somenteLeitura(modelos.toStdString());
        importar();
    }
    EXPECT_EQ(textos(), QStringList{recusa + QStringLiteral("não há permissão para gravar na pasta ou no arquivo.")});
    EXPECT_EQ(QDir(modelos).entryList(QDir::Files | QDir::Hidden), QStringList{});
}

} // namespace
