// The database layer on the disk as it is: a full or failing disk at any write of a transaction,
// and a file or folder this user may only read.
#include "support/DiskFaults.h"
#include "support/ReadOnlyFolder.h"

#include "platform/database/Connection.h"
#include "platform/database/WriteRefusal.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <optional>

namespace {

QString connectionString(const QString& path)
{
    return QStringLiteral("Driver={Microsoft Access Driver (*.mdb)};Dbq=") + path + QStringLiteral(";Uid=;Pwd=;");
}

QString integrity(sql::Connection& conn)
{
    return conn.scalar(QStringLiteral("PRAGMA integrity_check")).toString();
}

// Rows written in one transaction, each under a savepoint of its own, as the import writes a
// workbook: a row that fails alone is left out and the next one goes on, unless the database
// ended the whole transaction. The page cache is small, so rows reach the disk before the commit.
TEST(DatabaseDisk, ATransactionMeetingTheDiskHoldsWhatItSaysAndEndsQuietly)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("QuoralBR.db"));
    constexpr int kRows = 6;
    int written = 0;
    bool committed = false;
    int ended = 0; // runs where the database ended the transaction by itself
    std::optional<sql::Error> failure;
    sql::Connection conn;
    const int runs = forEachDiskFault(
        dir.path().toStdString(),
        [&] {
            conn.Close();
            for (const char* suffix : {"", "-wal", "-shm"})
                QFile::remove(path + QLatin1String(suffix));
            sql::createDatabaseFile(path);
            conn.Open(connectionString(path));
            conn.execute(QStringLiteral("CREATE TABLE t (Id INTEGER PRIMARY KEY, Data BLOB)"));
            conn.execute(QStringLiteral("PRAGMA cache_size = 2"));
            written = 0;
            committed = false;
            failure.reset();
        },
        [&](const DiskFaultRun&) {
            try {
                sql::Transaction all(conn);
                for (int r = 0; r < kRows; ++r) {
                    try {
                        sql::Transaction row(conn);
                        conn.execute(QStringLiteral("INSERT INTO t (Data) VALUES (randomblob(3000))"));
                        row.commit();
                        ++written;
                    } catch (const sql::Error&) {
                        if (conn.transactionEnded()) {
                            ++ended;
                            // Nothing more can be written in it: a write now would stand alone.
                            EXPECT_THROW(conn.execute(QStringLiteral("INSERT INTO t (Data) VALUES (1)")), sql::Error);
                            throw;
                        }
                    }
                }
                all.commit();
                committed = true;
            } catch (const sql::Error& e) {
                failure = e;
            }
        },
        [&](const DiskFaultRun& run) {
            SCOPED_TRACE(run.what);
            EXPECT_EQ(conn.transactionDepth(), 0);
            sql::Connection other;
            other.Open(connectionString(path));
            EXPECT_EQ(integrity(other), QStringLiteral("ok"));
            EXPECT_EQ(other.scalar(QStringLiteral("SELECT COUNT(*) FROM t")).toInt(), committed ? written : 0);
            if (run.at == 0) {
                EXPECT_TRUE(committed && written == kRows);
            }
            if (!committed) {
                ASSERT_TRUE(failure);
                const QString reason = sql::failureReason(*failure);
                EXPECT_TRUE(reason.contains(path)) << reason.toStdString();
            }
            // The connection writes again once the disk answers.
            sql::Transaction again(conn);
            conn.execute(QStringLiteral("INSERT INTO t (Data) VALUES (1)"));
            again.commit();
        });
    EXPECT_GT(runs, 3);
    EXPECT_GT(ended, 0) << "no fault made the database end the transaction";
}

// A database file this user may only read opens for reading: a read-only file in a folder it may
// write, and any file in a folder it may not (where no journal can be made for a write). Every
// write is refused as the file can only be read, naming it, and nothing is made in the folder.
TEST(DatabaseDisk, AReadOnlyFileOrFolderOpensForReading)
{
    struct Case {
        const char* what;
        bool file, folder;
    } cases[] = {{"read-only file", true, false}, {"read-only folder", false, true}, {"both", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("QuoralBR.db"));
        sql::createDatabaseFile(path);
        {
            sql::Connection conn;
            conn.Open(connectionString(path));
            conn.executeScript(QStringLiteral("CREATE TABLE t (Id INTEGER PRIMARY KEY, Nome TEXT);"
                                              "INSERT INTO t (Nome) VALUES ('Ana'), ('Bia');"));
        }
        ASSERT_FALSE(QFile::exists(path + QStringLiteral("-wal")));
        std::optional<ReadOnlyPath> file, folder;
        if (c.file)
            file.emplace(path.toStdString());
        if (c.folder)
            folder.emplace(dir.path().toStdString());
        const QStringList before = QDir(dir.path()).entryList(QDir::Files);
        sql::Connection conn;
        ASSERT_NO_THROW(conn.Open(connectionString(path)));
        EXPECT_EQ(conn.scalar(QStringLiteral("SELECT Nome FROM t WHERE Id = 2")).toString(), QStringLiteral("Bia"));
        for (const char* write : {"INSERT INTO t (Nome) VALUES ('Caio')", "UPDATE t SET Nome = 'x'"}) {
            try {
                sql::Transaction tx(conn);
                conn.execute(QString::fromLatin1(write));
                tx.commit();
                ADD_FAILURE() << "written: " << write;
            } catch (const sql::Error& e) {
                EXPECT_EQ(e.sqliteCode() & 0xff, SQLITE_READONLY) << e.what();
                // A file that may be written in a folder that may not: the folder is the cause.
                EXPECT_EQ(sql::refusalText(e),
                          c.file ? QStringLiteral("Não foi possível gravar o registro: o arquivo do banco de dados "
                                                  "\"%1\" só pode ser lido, não alterado. Nada foi gravado.")
                                       .arg(path)
                                 : QStringLiteral("Não foi possível gravar o registro: %1. Nada foi gravado.")
                                       .arg(pastaSemGravacao(path)));
            }
        }
        EXPECT_EQ(conn.scalar(QStringLiteral("SELECT COUNT(*) FROM t")).toInt(), 2);
        conn.Close();
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), before);
    }
}

} // namespace
