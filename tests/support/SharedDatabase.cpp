/*
 * Runs the child side of tests that share one database, and drives that child from the test side
 * for an interrupted save. Each role loops over request lines, splits them at tabs, picks a branch
 * by the first field and sends back its result as text. The connection is declared outside the
 * loop, so a transaction or lock left by one request still stands at the next, and "open" has to
 * come before the requests that use SQL. saveKilledHalfWay relies on this: its transaction is
 * still open when the child is killed.
 */
#include "SharedDatabase.h"

#include "platform/database/Connection.h"
#include "platform/database/WriteRefusal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

// Keeps empty fields, so "open\t\t/a.db" gives "open", "" and "/a.db", and the size checks in the
// roles can count on position. Even an empty line gives one field, which makes f[0] valid for any
// request.
std::vector<std::string> fieldsOf(const std::string& line)
{
    std::vector<std::string> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos)
            return fields;
        start = tab + 1;
    }
}

// The process holding a lock on a byte range of the file that conflicts with a write lock; 0 for
// none or no file. The descriptor is this child's own: it holds no lock of its own to lose.
long lockHolder(const std::string& path, off_t start, off_t length)
{
    // Read access is enough, as F_GETLK only asks about a lock and takes none.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = start;
    probe.l_len = length;
    const bool asked = ::fcntl(fd, F_GETLK, &probe) == 0;
    ::close(fd);
    // fcntl overwrites the probe: l_type becomes F_UNLCK when nothing conflicts, otherwise it
    // describes one conflicting lock and its process. Probing for a write lock makes readers'
    // shared locks count too.
    return asked && probe.l_type != F_UNLCK ? long(probe.l_pid) : 0;
}

// No row and a NULL value both give an empty text. Only the first statement of the text is
// compiled and only its first row read.
std::string firstValue(sqlite3* db, const std::string& sqlText)
{
    sqlite3_stmt* st = nullptr;
    std::string out;
    if (sqlite3_prepare_v2(db, sqlText.c_str(), -1, &st, nullptr) != SQLITE_OK)
        return std::string("error: ") + sqlite3_errmsg(db);
    if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_text(st, 0))
        out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    // The column's text belongs to the statement, so it is copied into `out` before this.
    sqlite3_finalize(st);
    return out;
}

} // namespace

std::string filesBeside(const QString& databasePath)
{
    const QFileInfo db(databasePath);
    QStringList names = db.absoluteDir().entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    names.removeAll(db.fileName());
    return names.join(u' ').toStdString();
}

std::string saveKilledHalfWay(const QString& databasePath, const std::string& statements, std::optional<uid_t> user)
{
    ChildProcess writer("outro_programa", user);
    if (!writer.skipReason().empty())
        return writer.skipReason();
    // The empty middle field leaves the journal mode as the file has it. It must be "delete",
    // since the check at the end looks for a rollback journal.
    const std::string opened = writer.ask("open\t\t" + databasePath.toStdString());
    if (opened != "delete")
        return "open: " + opened;
    // No COMMIT is sent, and the "ok" shows that the statements have run before the kill.
    const std::string saved = writer.ask("exec\tPRAGMA cache_size = 1; BEGIN; " + statements);
    if (saved != "ok")
        return "exec: " + saved;
    writer.kill();
    return QFileInfo::exists(databasePath + QStringLiteral("-journal")) ? std::string() : "no journal";
}

QUORAL_CHILD_ROLE(outro_programa, channel)
{
    sqlite3* db = nullptr;
    while (const auto line = channel.next()) {
        const std::vector<std::string> f = fieldsOf(*line);
        const std::string& what = f[0];
        if (what == "locks" && f.size() == 2) {
            // SQLite's locks on the database file lie from its pending byte on; on the -shm,
            // from the WAL's read and write locks to the byte every open connection holds.
            const long onFile = lockHolder(f[1], 0x40000000, 512 + 2);
            // Nine bytes from 120 reach up to and including 128. A missing -shm gives 0.
            const long onShm = lockHolder(f[1] + "-shm", 120, 9);
            channel.answer("db=" + std::to_string(onFile) + " shm=" + std::to_string(onShm));
        } else if (what == "open" && f.size() == 3) {
            // Without the create flag, a missing file is an error instead of a new, empty
            // database.
            if (sqlite3_open_v2(f[2].c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
                channel.answer(std::string("error: ") + sqlite3_errmsg(db));
                continue;
            }
            // Ten minutes in milliseconds: a statement that meets another's lock waits instead of
            // failing at once as busy.
            sqlite3_busy_timeout(db, 600000);
            if (!f[1].empty())
                firstValue(db, "PRAGMA journal_mode=" + f[1]);
            // A program reads at once what it opened, and so holds the file as a reader does.
            firstValue(db, "SELECT count(*) FROM sqlite_master");
            // Asks for the mode again, so the answer is the one in force, not the one requested.
            channel.answer(firstValue(db, "PRAGMA journal_mode"));
        } else if (what == "exec" && f.size() == 2) {
            char* err = nullptr;
            const int rc = sqlite3_exec(db, f[1].c_str(), nullptr, nullptr, &err);
            channel.answer(rc == SQLITE_OK ? std::string("ok") : std::string(err ? err : "error"));
            sqlite3_free(err);
        } else if (what == "value" && f.size() == 2) {
            channel.answer(firstValue(db, f[1]));
        } else if (what == "close") {
            sqlite3_close(db);
            // A null handle makes the close after the loop do nothing.
            db = nullptr;
            channel.answer("ok");
        } else {
            channel.answer("unknown: " + *line);
        }
    }
    sqlite3_close(db);
}

QUORAL_CHILD_ROLE(programa, channel)
{
    sql::Connection conn;
    while (const auto line = channel.next()) {
        const std::vector<std::string> f = fieldsOf(*line);
        const std::string& what = f[0];
        const QString argument = f.size() > 1 ? QString::fromStdString(f[1]) : QString();
        try {
            if (what == "open") {
                conn.Open(QStringLiteral("Driver={Microsoft Access Driver (*.mdb)};Dbq=") + argument
                          + QStringLiteral(";Uid=Admin;Pwd=;"));
                channel.answer("ok");
            } else if (what == "value") {
                channel.answer(conn.scalar(argument).toString().toStdString());
            } else if (what == "save") {
                // A failed save is answered here with its reason, apart from the outer handler's
                // message. "ok" is sent only once commit has returned.
                try {
                    sql::Transaction tx(conn);
                    conn.execute(argument);
                    tx.commit();
                    channel.answer("ok");
                } catch (const sql::Error& e) {
                    channel.answer("refused: " + sql::failureReason(e).toStdString());
                }
            } else if (what == "close") {
                conn.Close();
                channel.answer("ok");
            } else {
                channel.answer("unknown: " + *line);
            }
        } catch (const sql::Error& e) {
            channel.answer((what == "open" ? "refused: " : "error: ") + e.message().toStdString());
        }
    }
}
