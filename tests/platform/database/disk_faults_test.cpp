// The fault layer of the tests answers what the disk answers, to the program's calls and to the
// libraries' alike, and only under its folder.
#include "support/DiskFaults.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace {

std::string s(const QString& path)
{
    return path.toStdString();
}

// Writes "abcdefgh" to a new file with write(2); the call's result and errno (-2 when the write
// went through and the close failed).
std::pair<ssize_t, int> writeEight(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    errno = 0;
    ssize_t n = ::write(fd, "abcdefgh", 8);
    int error = errno;
    if (::close(fd) != 0 && n == 8) {
        n = -2;
        error = errno;
    }
    return {n, error};
}

TEST(DiskFaults, AnswersTheChosenWriteUnderItsFolderOnly)
{
    QTemporaryDir dir, other;
    const QString file = dir.filePath("a"), outside = other.filePath("a");
    struct Case {
        DiskFaults::Fault fault;
        DiskFaults::Span span;
        ssize_t second, third; // what the 2nd and 3rd writes answer (-1: failed)
        int error;
    } cases[] = {
        {DiskFaults::Fault::NoSpace, DiskFaults::Span::From, -1, -1, ENOSPC},
        {DiskFaults::Fault::NoSpace, DiskFaults::Span::Only, -1, 8, ENOSPC},
        {DiskFaults::Fault::IoError, DiskFaults::Span::Only, -1, 8, EIO},
        {DiskFaults::Fault::ShortWrite, DiskFaults::Span::From, 4, -1, ENOSPC},
        {DiskFaults::Fault::ShortWrite, DiskFaults::Span::Only, 4, 8, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.fault) * 10 + int(c.span));
        DiskFaults faults(s(dir.path()), c.fault, 3, c.span); // open, write, close make 2 calls each
        EXPECT_EQ(writeEight(file).first, 8);
        EXPECT_EQ(writeEight(outside).first, 8) << "a file outside the folder";
        const auto second = writeEight(file);
        EXPECT_EQ(second.first, c.second);
        if (c.second < 0) {
            EXPECT_EQ(second.second, c.error);
        }
        EXPECT_EQ(writeEight(file).first, c.third);
        EXPECT_EQ(faults.calls(), 6);
        EXPECT_EQ(faults.hit(), true);
    }
    DiskFaults counting(s(dir.path()));
    EXPECT_EQ(writeEight(file).first, 8);
    EXPECT_EQ(counting.calls(), 2);
    EXPECT_FALSE(counting.hit());
}

TEST(DiskFaults, StreamsAndRenamesFailAsTheDiskAnswers)
{
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath("b"));
    {
        // The data sits in the stream's buffer until fclose, which is where a full disk says so.
        DiskFaults faults(s(dir.path()), DiskFaults::Fault::NoSpace, 2);
        FILE* f = std::fopen(path.constData(), "w");
        ASSERT_NE(f, nullptr);
        EXPECT_GE(std::fputs("hello", f), 0) << "write 1";
        EXPECT_EQ(std::fclose(f), EOF) << "write 2";
        EXPECT_EQ(errno, ENOSPC);
    }
    EXPECT_EQ(QFile(dir.filePath("b")).size(), 0) << "what the stream held did not reach the disk";
    {
        DiskFaults faults(s(dir.path()), DiskFaults::Fault::IoError, 1);
        FILE* f = std::fopen(path.constData(), "w");
        EXPECT_EQ(std::fwrite("abc", 1, 3, f), 0u);
        EXPECT_TRUE(std::ferror(f));
        std::fclose(f);
    }
    {
        // Qt's safe save meets each fault at its write, sync, link, close or rename: it says it
        // failed and the old file stays, or it says it saved and the new one is there. (Opened
        // unbuffered: Qt 6.4 reports a buffered write that fails at commit as saved.)
        const QString c = dir.filePath("c");
        auto put = [&](const QByteArray& data) {
            QSaveFile save(c);
            EXPECT_TRUE(save.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
            return save.write(data) == data.size() && save.commit();
        };
        auto holds = [&] {
            QFile f(c);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(none)");
        };
        ASSERT_TRUE(put("old"));
        int calls = 0;
        {
            DiskFaults counting(s(dir.path()));
            ASSERT_TRUE(put("new"));
            calls = counting.calls();
        }
        ASSERT_GE(calls, 3);
        int refused = 0;
        for (int at = 1; at <= calls; ++at) {
            SCOPED_TRACE(at);
            ASSERT_TRUE(put("old"));
            DiskFaults faults(s(dir.path()), DiskFaults::Fault::NoSpace, at, DiskFaults::Span::Only);
            const bool saved = put("new");
            EXPECT_TRUE(faults.hit());
            EXPECT_EQ(holds(), saved ? "new" : "old");
            refused += saved ? 0 : 1;
        }
        EXPECT_GT(refused, 0);
    }
}

// SQLite (a shared library) meets the faults: SQLITE_FULL for a full disk and for a short write,
// SQLITE_IOERR for an I/O error.
TEST(DiskFaults, SqliteAnswersFullAndIoError)
{
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath("t.db"));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA journal_mode=WAL; CREATE TABLE t(x)", nullptr, nullptr, nullptr), SQLITE_OK);
    struct Case {
        DiskFaults::Fault fault;
        int code;
    } cases[] = {{DiskFaults::Fault::NoSpace, SQLITE_FULL},
                 {DiskFaults::Fault::ShortWrite, SQLITE_FULL},
                 {DiskFaults::Fault::IoError, SQLITE_IOERR}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.fault));
        DiskFaults faults(s(dir.path()), c.fault, 1);
        const int rc = sqlite3_exec(db, "INSERT INTO t VALUES (randomblob(5000))", nullptr, nullptr, nullptr);
        EXPECT_EQ(rc & 0xff, c.code) << sqlite3_errmsg(db);
        EXPECT_TRUE(faults.hit());
    }
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT count(*) FROM t", -1, &st, nullptr);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(st, 0), 0);
    sqlite3_finalize(st);
    sqlite3_close(db);
}

TEST(DiskFaults, EveryWriteOfARouteGetsItsFault)
{
    QTemporaryDir dir;
    // A route of three writes that reports each failure: each kind hits writes 1, 2 and 3.
    int failures = 0;
    const int runs = forEachDiskFault(
        s(dir.path()), {},
        [&](const DiskFaultRun&) {
            for (const char* name : {"x", "y", "z"})
                if (writeEight(dir.filePath(name)).first != 8)
                    ++failures;
        },
        [&](const DiskFaultRun& run) {
            if (run.at > 0) {
                EXPECT_GT(failures, 0) << run.what;
            }
            failures = 0;
        });
    EXPECT_EQ(runs, 3 * 6); // open/write/close... each file's write and close
}

TEST(DiskFaults, PermissionsBindTheSuperuserToo)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("r");
    ASSERT_EQ(writeEight(file).first, 8);
    {
        ReadOnlyPath ro(s(file));
        EXPECT_LT(::open(QFile::encodeName(file).constData(), O_WRONLY), 0);
        EXPECT_EQ(errno, EACCES);
    }
    {
        ReadOnlyPath ro(s(dir.path()));
        EXPECT_LT(::open(QFile::encodeName(dir.filePath("new")).constData(), O_WRONLY | O_CREAT, 0644), 0);
        EXPECT_EQ(errno, EACCES);
        EXPECT_EQ(writeEight(file).first, 8) << "a file in a read-only folder can still be written";
    }
    EXPECT_EQ(writeEight(dir.filePath("new")).first, 8) << "the permissions came back";
}

} // namespace
