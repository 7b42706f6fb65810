// A database file this user may only read, in a folder the user may write, whose last rows are
// still in the -wal file of another program: one still running, or one killed before it could fold
// them into the file. While the other program runs, the rows are read through its -wal and -shm,
// and a write is refused as the file's. After it was killed, reading would make a -shm that stays
// behind, this user's: the open is refused with what to do, and makes nothing.
#include "TestDb.h"

#include "../../support/DiskFaults.h"

#include "platform/database/WriteRefusal.h"

#include <QFile>

#include <sqlite3.h>

namespace {

// Another program's connection that writes `rows` rows in WAL mode and leaves them in the -wal.
sqlite3* otherProgramWrites(const QString& path, int rows)
{
    sqlite3* other = nullptr;
    EXPECT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &other), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(other,
                           "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0; CREATE TABLE T (Id INTEGER PRIMARY KEY, N TEXT);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    for (int i = 0; i < rows; ++i)
        EXPECT_EQ(sqlite3_exec(other, "INSERT INTO T (N) VALUES ('casa')", nullptr, nullptr, nullptr), SQLITE_OK);
    return other;
}

TEST(DatabaseWalLeft, AReadOnlyFileIsReadThroughALiveWalAndNeverMakesOne)
{
    for (const bool killed : {false, true}) {
        SCOPED_TRACE(killed ? "the other program was killed" : "the other program still runs");
        TestDb db;
        sqlite3* other = otherProgramWrites(db.path, 3);
        QString path = db.path;
        if (killed) {
            // The files as a killed program leaves them: the database and its -wal, no -shm.
            path = db.dir.filePath(QStringLiteral("Cópia da base.db"));
            ASSERT_TRUE(QFile::copy(db.path, path));
            ASSERT_TRUE(QFile::copy(db.path + QStringLiteral("-wal"), path + QStringLiteral("-wal")));
            sqlite3_close(other);
            other = nullptr;
        }
        ASSERT_GT(QFileInfo(path + QStringLiteral("-wal")).size(), 0);
        {
            const ReadOnlyPath readOnly(QFile::encodeName(path).toStdString());
            sql::Connection conn;
            if (killed) {
                try {
                    conn.Open(path);
                    ADD_FAILURE() << "opened a WAL database without its -shm for reading";
                } catch (const sql::Error& e) {
                    EXPECT_TRUE(e.message().contains(QStringLiteral("Peça a quem pode alterá-lo que o abra uma vez no "
                                                                    "Quoral")))
                        << e.message().toStdString();
                }
                EXPECT_FALSE(QFile::exists(path + QStringLiteral("-shm")));
                continue;
            }
            try {
                conn.Open(QStringLiteral("Driver={Microsoft Access Driver (*.mdb)};Dbq=") + path + QStringLiteral(";Uid=;Pwd=;"));
                EXPECT_EQ(conn.scalar(QStringLiteral("SELECT COUNT(*) FROM T")).toInt(), 3);
            } catch (const sql::Error& e) {
                ADD_FAILURE() << e.what() << " / " << sql::failureReason(e).toStdString();
                continue;
            }
            try {
                sql::Transaction tx(conn);
                conn.execute(QStringLiteral("INSERT INTO T (N) VALUES ('apto')"));
                tx.commit();
                ADD_FAILURE() << "a file the user may only read took a row";
            } catch (const sql::Error& e) {
                EXPECT_TRUE(sql::failureReason(e).contains(QStringLiteral("só pode ser lido"))) << sql::failureReason(e).toStdString();
            }
        }
        if (other)
            sqlite3_close(other);
    }
}

} // namespace
