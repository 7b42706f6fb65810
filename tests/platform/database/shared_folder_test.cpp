// One database in a folder that several users reach: the owner writes it, another user may only
// read it, and copies of an older version may still have it in WAL. Each user is a process of its
// own; the one who may only read runs under another user id ("nobody"), as on a shared folder.
#include "support/OtherProgram.h"
#include "support/SharedDatabase.h"

#include "platform/database/Connection.h"
#include "platform/database/WriteRefusal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kTable = QStringLiteral("CREATE TABLE T (Id INTEGER PRIMARY KEY, N TEXT); INSERT INTO T (N) VALUES ('a'), ('b');");
// A save that changes every row and adds as many.
const std::string kHalfSave = "UPDATE T SET N = hex(randomblob(3000)); INSERT INTO T (N) SELECT hex(randomblob(3000)) FROM T;";

// A folder with the owner's database in it, readable by everyone, the folder with the mode given.
struct SharedFolder {
    explicit SharedFolder(mode_t folderMode, bool wal = false)
    {
        path = dir.filePath(QStringLiteral("QuoralBR.db"));
        sql::createDatabaseFile(path);
        OtherProgram older(path);
        // An older version of the program left its databases in WAL.
        if (wal)
            older.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        older.exec(kTable);
        EXPECT_EQ(::chmod(QFile::encodeName(path).constData(), 0644), 0);
        EXPECT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), folderMode), 0);
    }
    std::string file() const { return path.toStdString(); }
    int count(sql::Connection& conn) const { return conn.scalar(QStringLiteral("SELECT count(*) FROM T")).toInt(); }
    static void save(sql::Connection& conn, const QString& sqlText)
    {
        sql::Transaction tx(conn);
        conn.execute(sqlText);
        tx.commit();
    }

    QTemporaryDir dir;
    QString path;
};

// The kinds of shared folder: everyone may make files in it (with the sticky bit, so that each
// removes only his own), or only the owner may.
constexpr struct {
    const char* what;
    mode_t mode;
} kFolders[] = {{"a folder everyone writes", 01777}, {"a folder only the owner writes", 0755}};

// The reader leaves no file beside the database, sees each commit of the owner at its next read
// (the owner's commits do not wait for it), and a write of his is refused as the file's; the
// owner goes on writing after him.
TEST(SharedFolder, AUserWhoMayOnlyReadLeavesNothingAndSeesEveryCommit)
{
    for (const auto& folder : kFolders) {
        SCOPED_TRACE(folder.what);
        SharedFolder shared(folder.mode);
        ChildProcess reader("programa", ChildProcess::kNobody);
        if (!reader.skipReason().empty())
            GTEST_SKIP() << reader.skipReason();
        ASSERT_EQ(reader.ask("open\t" + shared.file()), "ok");
        EXPECT_EQ(reader.ask("value\tSELECT count(*) FROM T"), "2");
        sql::Connection owner;
        owner.Open(shared.path);
        EXPECT_EQ(owner.scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("delete"));
        SharedFolder::save(owner, QStringLiteral("INSERT INTO T (N) VALUES ('c')"));
        EXPECT_EQ(reader.ask("value\tSELECT group_concat(N, '') FROM T"), "abc");
        SharedFolder::save(owner, QStringLiteral("UPDATE T SET N = 'B' WHERE Id = 2"));
        EXPECT_EQ(reader.ask("value\tSELECT group_concat(N, '') FROM T"), "aBc");
        const std::string refused = reader.ask("save\tINSERT INTO T (N) VALUES ('r')");
        EXPECT_EQ(refused,
                  "refused: o arquivo do banco de dados \"" + shared.file() + "\" só pode ser lido, não alterado");
        EXPECT_EQ(reader.ask("close"), "ok");
        EXPECT_EQ(reader.finish(), 0);
        EXPECT_EQ(filesBeside(shared.path), "");
        SharedFolder::save(owner, QStringLiteral("INSERT INTO T (N) VALUES ('d')"));
        EXPECT_EQ(shared.count(owner), 4);
        EXPECT_EQ(filesBeside(shared.path), "");
    }
}

// A database an older version left in WAL goes to the rollback journal at the first open that has
// it alone. Opened while an older copy has it (in the middle of a write, even), the open neither
// fails nor waits on it: the database stays in WAL for this run, and the next open changes it.
TEST(SharedFolder, AnOlderWalDatabaseTakesTheRollbackJournalOnceItIsAlone)
{
    SharedFolder shared(0700, true);
    ChildProcess older("outro_programa");
    ASSERT_EQ(older.ask("open\t\t" + shared.file()), "wal");
    ASSERT_EQ(older.ask("exec\tBEGIN IMMEDIATE; INSERT INTO T (N) VALUES ('c')"), "ok");
    {
        sql::Connection conn;
        ASSERT_NO_THROW(conn.Open(shared.path));
        EXPECT_EQ(conn.scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
        EXPECT_EQ(shared.count(conn), 2);
        EXPECT_EQ(older.ask("exec\tCOMMIT"), "ok");
        SharedFolder::save(conn, QStringLiteral("INSERT INTO T (N) VALUES ('d')"));
        EXPECT_EQ(older.ask("close"), "ok");
    }
    sql::Connection conn;
    conn.Open(shared.path);
    EXPECT_EQ(conn.scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("delete"));
    EXPECT_EQ(conn.scalar(QStringLiteral("SELECT group_concat(N, '') FROM T")).toString(), QStringLiteral("abcd"));
    EXPECT_EQ(filesBeside(shared.path), "");
    conn.Close();
    // The file itself says so: any program now opens it with the rollback journal.
    OtherProgram other(shared.path);
    EXPECT_EQ(other.value(QStringLiteral("PRAGMA journal_mode")).bytes, "delete");
}

// A user who may only read meets a database still in WAL: reading it would make its -wal and -shm
// and leave them, his, beside it. He is told why he cannot open it and what to do, and leaves
// nothing; once the owner has opened it, he reads it.
TEST(SharedFolder, AUserWhoMayOnlyReadIsToldToLetTheOwnerOpenAWalDatabaseFirst)
{
    for (const auto& folder : kFolders) {
        SCOPED_TRACE(folder.what);
        SharedFolder shared(folder.mode, true);
        ChildProcess reader("programa", ChildProcess::kNobody);
        if (!reader.skipReason().empty())
            GTEST_SKIP() << reader.skipReason();
        EXPECT_EQ(reader.ask("open\t" + shared.file()),
                  "refused: O banco de dados \"" + shared.file()
                      + "\" ainda está no formato das versões anteriores do Quoral, que este usuário, que só pode "
                        "lê-lo, não consegue abrir sem deixar arquivos na pasta. Peça a quem pode alterá-lo que o "
                        "abra uma vez no Quoral; depois disso ele poderá ser lido daqui.");
        EXPECT_EQ(filesBeside(shared.path), "");
        {
            sql::Connection owner;
            owner.Open(shared.path);
        }
        ASSERT_EQ(reader.ask("open\t" + shared.file()), "ok");
        EXPECT_EQ(reader.ask("value\tSELECT count(*) FROM T"), "2");
        EXPECT_EQ(reader.ask("close"), "ok");
        EXPECT_EQ(reader.finish(), 0);
        EXPECT_EQ(filesBeside(shared.path), "");
    }
}

// The -wal and -shm that an older copy of a user who may only read left beside a WAL database keep
// the owner from writing it (SQLite can then only read it), in a shared folder whose sticky bit
// keeps him from removing them. The refusal names those files and their owner, not the database
// file, which the owner may write.
TEST(SharedFolder, TheOwnerKeptFromWritingByAnotherUsersFilesIsToldWhichFiles)
{
    SharedFolder shared(01777, true);
    ASSERT_EQ(::chown(QFile::encodeName(shared.path).constData(), ChildProcess::kAnotherUser,
                      ChildProcess::kAnotherUser),
              0);
    {
        ChildProcess older("outro_programa", ChildProcess::kNobody);
        if (!older.skipReason().empty())
            GTEST_SKIP() << older.skipReason();
        ASSERT_EQ(older.ask("open\t\t" + shared.file()), "wal");
        EXPECT_EQ(older.ask("value\tSELECT count(*) FROM T"), "2");
        EXPECT_EQ(older.ask("close"), "ok");
    }
    const QString shm = shared.path + QStringLiteral("-shm");
    ASSERT_EQ(filesBeside(shared.path), "QuoralBR.db-shm QuoralBR.db-wal");
    ChildProcess owner("programa", ChildProcess::kAnotherUser);
    ASSERT_EQ(owner.ask("open\t" + shared.file()), "ok");
    EXPECT_EQ(owner.ask("value\tSELECT count(*) FROM T"), "2");
    EXPECT_EQ(owner.ask("save\tINSERT INTO T (N) VALUES ('c')"),
              "refused: "
                  + QStringLiteral("o arquivo \"%1\", deixado ao lado do banco de dados pelo usuário \"%2\", não pode "
                                   "ser alterado por este usuário; com o Quoral fechado em todos os computadores, quem "
                                   "tem direito a isso pode apagá-lo")
                        .arg(shm, QFileInfo(shm).owner())
                        .toStdString());
}

// A save that another copy left half-way (killed while it wrote) leaves its journal; a user who
// may only read cannot undo it, and is told so instead of reading half a save.
TEST(SharedFolder, AUserWhoMayOnlyReadIsToldOfASaveLeftHalfWay)
{
    SharedFolder shared(01777);
    ASSERT_EQ(saveKilledHalfWay(shared.path, kHalfSave), "");
    ChildProcess reader("programa", ChildProcess::kNobody);
    if (!reader.skipReason().empty())
        GTEST_SKIP() << reader.skipReason();
    EXPECT_EQ(reader.ask("open\t" + shared.file()),
              "refused: Não foi possível ler o banco de dados: uma gravação de outro usuário ou programa no banco de "
              "dados \"" + shared.file() + "\" foi interrompida no meio, e só quem pode alterar o arquivo pode "
              "desfazê-la, abrindo-o no Quoral.");
    EXPECT_EQ(reader.ask("close"), "ok");
    reader.finish();
    // The owner's open undoes it: the rows are those of before the save.
    sql::Connection owner;
    owner.Open(shared.path);
    EXPECT_EQ(owner.scalar(QStringLiteral("SELECT group_concat(N, '') FROM T")).toString(), QStringLiteral("ab"));
    EXPECT_EQ(owner.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
}

// In a folder everyone writes (sticky), another user's save killed half-way leaves its journal,
// owned by him. The owner of the database may not remove it: made with the database's mode, he may
// write it (he undoes that save, and the removal alone is refused), or, made stricter, not even
// that. His reads, his save and his next open are refused naming that file, its owner and what he
// may not do to it, not as a fault of the disk. Once the journal's owner has opened the database
// (undoing the save and removing the journal), the owner writes again.
TEST(SharedFolder, TheOwnerKeptOutByAnotherUsersJournalIsToldWhichFile)
{
    constexpr struct {
        mode_t journal;
        const char* refused;
    } kJournals[] = {{0666, "apagado"}, {0644, "alterado"}};
    for (const auto& kind : kJournals) {
        SCOPED_TRACE(kind.refused);
        SharedFolder shared(01777);
        const QByteArray file = QFile::encodeName(shared.path);
        ASSERT_EQ(::chown(file.constData(), ChildProcess::kAnotherUser, ChildProcess::kAnotherUser), 0);
        ASSERT_EQ(::chmod(file.constData(), 0666), 0);
        ChildProcess owner("programa", ChildProcess::kAnotherUser);
        if (!owner.skipReason().empty())
            GTEST_SKIP() << owner.skipReason();
        ASSERT_EQ(owner.ask("open\t" + shared.file()), "ok");
        EXPECT_EQ(owner.ask("value\tSELECT count(*) FROM T"), "2");
        ASSERT_EQ(saveKilledHalfWay(shared.path, kHalfSave, ChildProcess::kNobody), "");
        const QString journal = shared.path + QStringLiteral("-journal");
        ASSERT_EQ(QFileInfo(journal).ownerId(), ChildProcess::kNobody);
        ASSERT_EQ(::chmod(QFile::encodeName(journal).constData(), kind.journal), 0);
        const std::string why = QStringLiteral("o arquivo \"%1\", deixado ao lado do banco de dados pelo usuário \"%2\" "
                                               "numa gravação interrompida, não pode ser %3 por este usuário; o usuário "
                                               "\"%2\" pode desfazer essa gravação abrindo o banco de dados no Quoral (o "
                                               "arquivo não deve ser apagado à mão)")
                                    .arg(journal, QFileInfo(journal).owner(), QString::fromLatin1(kind.refused))
                                    .toStdString();
        EXPECT_EQ(owner.ask("value\tSELECT count(*) FROM T"), "error: Não foi possível ler o banco de dados: " + why + ".");
        EXPECT_EQ(owner.ask("save\tINSERT INTO T (N) VALUES ('c')"), "refused: " + why);
        EXPECT_EQ(owner.ask("close"), "ok");
        EXPECT_EQ(owner.ask("open\t" + shared.file()), "refused: Não foi possível ler o banco de dados: " + why + ".");
        {
            ChildProcess journalsOwner("programa", ChildProcess::kNobody);
            ASSERT_EQ(journalsOwner.ask("open\t" + shared.file()), "ok");
            EXPECT_EQ(journalsOwner.ask("value\tSELECT group_concat(N, '') FROM T"), "ab");
        }
        EXPECT_EQ(filesBeside(shared.path), "");
        ASSERT_EQ(owner.ask("open\t" + shared.file()), "ok");
        EXPECT_EQ(owner.ask("save\tINSERT INTO T (N) VALUES ('c')"), "ok");
        EXPECT_EQ(owner.ask("value\tPRAGMA integrity_check"), "ok");
    }
}

} // namespace
