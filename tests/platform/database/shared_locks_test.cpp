// A database open in this process keeps SQLite's locks while the program lists the database's
// folder: every file dialog of the program and the kit's file list tell the types of the files
// they list by name. Reading one of them (the database, its -wal or -shm) would mean opening and
// closing a descriptor of it, which drops every lock the process holds on that file; another copy
// of the program would then take itself for the last user and fold away the WAL under this one.
#include "support/FileLists.h"
#include "support/OtherProgram.h"
#include "support/SharedDatabase.h"

#include "platform/database/Connection.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// The database, some of the files a user keeps beside it, and a folder.
void fillFolder(const QString& path)
{
    sql::createDatabaseFile(path);
    sql::Connection conn;
    conn.Open(path);
    conn.executeScript(QStringLiteral("CREATE TABLE T (Id INTEGER PRIMARY KEY, A TEXT, B TEXT);"
                                      "INSERT INTO T (Id) VALUES (1);"));
    const QDir dir = QFileInfo(path).absoluteDir();
    for (const char* name : {"modelo.vtq", "planilha.xlsx", "sem extensão"}) {
        QFile f(dir.filePath(QString::fromUtf8(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    ASSERT_TRUE(dir.mkdir(QStringLiteral("Fotos")));
}

// Two copies of the program on one database, as an office runs them: this process shows every
// file list of the program in the database's folder while a read holds the file's lock; the other
// copy must still see that lock, then saves a field and closes; this process then saves another
// field of the same row, which the other copy sees, and the file holds both. Once with the
// rollback journal, and once with a database an older copy keeps in WAL (where the other copy,
// closing last in its own eyes, would fold the WAL away under this one, whose saves nobody would
// see from then on).
TEST(SharedDatabase, TheProgramsFileListsKeepTheDatabasesLocks)
{
    for (const bool wal : {false, true}) {
        SCOPED_TRACE(wal ? "WAL kept by an older copy" : "rollback journal");
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("QuoralBR.db"));
        fillFolder(path);
        const std::string file = path.toStdString();
        ChildProcess other("outro_programa");
        sql::Connection conn;
        if (wal) {
            // The older copy opens it first and so keeps it in WAL for this one.
            ASSERT_EQ(other.ask("open\twal\t" + file), "wal");
            conn.Open(path);
            ASSERT_EQ(other.ask("close"), "ok");
        } else {
            conn.Open(path);
        }
        EXPECT_EQ(conn.scalar(QStringLiteral("PRAGMA journal_mode")).toString(), wal ? u"wal" : u"delete");
        {
            // A read in course holds the file's shared lock in either journal.
            sql::Statement reading = conn.prepare(QStringLiteral("SELECT A FROM T"));
            ASSERT_TRUE(reading.step());
            EXPECT_EQ(showEveryFileList(dir.path()), "");
            const std::string mine = std::to_string(::getpid());
            EXPECT_EQ(other.ask("locks\t" + file), "db=" + mine + (wal ? " shm=" + mine : std::string(" shm=0")));
        }
        EXPECT_EQ(other.ask("open\t\t" + file), wal ? "wal" : "delete");
        EXPECT_EQ(other.ask("exec\tUPDATE T SET B = 'c2' WHERE Id = 1"), "ok");
        EXPECT_EQ(other.ask("close"), "ok");
        {
            sql::Transaction tx(conn);
            conn.execute(QStringLiteral("UPDATE T SET A = 'p1' WHERE Id = 1"));
            tx.commit();
        }
        // The other copy sees this one's save at once, not only after this one closes.
        EXPECT_EQ(other.ask("open\t\t" + file), wal ? "wal" : "delete");
        EXPECT_EQ(other.ask("value\tSELECT A || ' / ' || B FROM T WHERE Id = 1"), "p1 / c2");
        EXPECT_EQ(other.ask("close"), "ok");
        conn.Close();
        OtherProgram after(path);
        EXPECT_EQ(after.value(QStringLiteral("PRAGMA integrity_check")).bytes, "ok");
        EXPECT_EQ(after.value(QStringLiteral("SELECT A || ' / ' || B FROM T WHERE Id = 1")).bytes, "p1 / c2");
    }
}

} // namespace
