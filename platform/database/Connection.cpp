#include "Connection.h"

#include "Database.h"
#include "SqlRewrite.h"
#include "Types.h"
#include "WriteRefusal.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <iterator>
#include <map>
#include <utility>
#include <mutex>

namespace sql {

namespace {

std::mutex g_registryMutex;
std::map<std::pair<QString, std::thread::id>, std::weak_ptr<Database>> g_registry;
// A moment: long enough for another user's save to end, short enough not to look hung.
std::atomic<int> g_busyTimeout{3000};

constexpr int kMaxCachedStatements = 256;

// ---- collation and SQL functions -------------------------------------------------------

int foldCollation(void*, int n1, const void* p1, int n2, const void* p2)
{
    const QStringView a(static_cast<const char16_t*>(p1), n1 / 2);
    const QStringView b(static_cast<const char16_t*>(p2), n2 / 2);
    return foldCompare(a, b);
}

int sortCollation(void*, int n1, const void* p1, int n2, const void* p2)
{
    return collateCompare(QStringView(static_cast<const char16_t*>(p1), n1 / 2),
                          QStringView(static_cast<const char16_t*>(p2), n2 / 2));
}

QString argText(sqlite3_value* v)
{
    const void* p = sqlite3_value_text16(v);
    const int n = sqlite3_value_bytes16(v);
    return p ? QString(reinterpret_cast<const QChar*>(p), n / 2) : QString();
}

void resultText(sqlite3_context* ctx, const QString& s)
{
    sqlite3_result_text16(ctx, s.utf16(), int(s.size() * 2), SQLITE_TRANSIENT);
}

void fnLike(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    // like(pattern, text)
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3_result_int(ctx, foldLike(argText(argv[1]), argText(argv[0])) ? 1 : 0);
}

void fnNz(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) != SQLITE_NULL)
        sqlite3_result_value(ctx, argv[0]);
    else if (argc > 1)
        sqlite3_result_value(ctx, argv[1]);
    else
        sqlite3_result_int(ctx, 0);
}

void fnUCase(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    resultText(ctx, argText(argv[0]).toUpper());
}

void fnLCase(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    resultText(ctx, argText(argv[0]).toLower());
}

void fnMid(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    const QString s = argText(argv[0]);
    const qsizetype start = std::max<qsizetype>(1, sqlite3_value_int64(argv[1]));
    const qsizetype len = argc > 2 ? std::max<qsizetype>(0, sqlite3_value_int64(argv[2])) : s.size();
    resultText(ctx, s.mid(start - 1, len));
}

void fnLen(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    sqlite3_result_int64(ctx, argText(argv[0]).size());
}

void fnLeft(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    resultText(ctx, argText(argv[0]).left(std::max<qint64>(0, sqlite3_value_int64(argv[1]))));
}

void fnRight(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    resultText(ctx, argText(argv[0]).right(std::max<qint64>(0, sqlite3_value_int64(argv[1]))));
}

void fnCStr(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_NULL: return sqlite3_result_null(ctx);
    case SQLITE_FLOAT: return resultText(ctx, QString::number(sqlite3_value_double(argv[0]), 'g', 15));
    default: return resultText(ctx, argText(argv[0]));
    }
}

// Val: the leading number of a text, 0 when there is none.
double valOf(sqlite3_value* v)
{
    if (sqlite3_value_type(v) == SQLITE_INTEGER || sqlite3_value_type(v) == SQLITE_FLOAT)
        return sqlite3_value_double(v);
    const QString s = argText(v).trimmed();
    qsizetype i = 0;
    if (i < s.size() && (s[i] == u'-' || s[i] == u'+'))
        ++i;
    while (i < s.size() && (s[i].isDigit() || s[i] == u'.'))
        ++i;
    return s.left(i).toDouble();
}

void fnVal(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    sqlite3_result_double(ctx, valOf(argv[0]));
}

void fnCDbl(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    sqlite3_result_double(ctx, valOf(argv[0]));
}

void fnCLng(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    // Access rounds half to even when converting to an integer.
    sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(std::nearbyint(valOf(argv[0]))));
}

void fnNow(sqlite3_context* ctx, int, sqlite3_value**)
{
    resultText(ctx, toDbDateTime(QDateTime::currentDateTime()));
}

void fnDatePart(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const int part = static_cast<int>(reinterpret_cast<intptr_t>(sqlite3_user_data(ctx)));
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    const QDateTime dt = fromDbDateTime(argText(argv[0]));
    if (!dt.isValid())
        return sqlite3_result_null(ctx);
    sqlite3_result_int(ctx, part == 0 ? dt.date().year() : part == 1 ? dt.date().month() : dt.date().day());
}

void registerFunctions(sqlite3* db)
{
    sqlite3_create_collation_v2(db, kFoldCollation, SQLITE_UTF16, nullptr, foldCollation, nullptr);
    sqlite3_create_collation_v2(db, kSortCollation, SQLITE_UTF16, nullptr, sortCollation, nullptr);
    const int det = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_function_v2(db, "like", 2, det, nullptr, fnLike, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "nz", 1, det, nullptr, fnNz, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "nz", 2, det, nullptr, fnNz, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "ucase", 1, det, nullptr, fnUCase, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "lcase", 1, det, nullptr, fnLCase, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "mid", 2, det, nullptr, fnMid, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "mid", 3, det, nullptr, fnMid, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "len", 1, det, nullptr, fnLen, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "acc_left", 2, det, nullptr, fnLeft, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "acc_right", 2, det, nullptr, fnRight, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "cstr", 1, det, nullptr, fnCStr, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "val", 1, det, nullptr, fnVal, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "cdbl", 1, det, nullptr, fnCDbl, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "clng", 1, det, nullptr, fnCLng, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "cint", 1, det, nullptr, fnCLng, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "now", 0, SQLITE_UTF8, nullptr, fnNow, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "year", 1, det, reinterpret_cast<void*>(intptr_t(0)), fnDatePart, nullptr,
                               nullptr, nullptr);
    sqlite3_create_function_v2(db, "month", 1, det, reinterpret_cast<void*>(intptr_t(1)), fnDatePart, nullptr,
                               nullptr, nullptr);
    sqlite3_create_function_v2(db, "day", 1, det, reinterpret_cast<void*>(intptr_t(2)), fnDatePart, nullptr,
                               nullptr, nullptr);
}

// ---- waiting for another connection's lock -------------------------------------------------

// A moment of a wait on a thread with a waiter: too short for its windows to seem to stand still.
constexpr int kWaitMoment = 50;

thread_local LockWaiter t_waiter;
// A call that can be made again runs now on a thread with a waiter: SQLite waits a moment only.
thread_local bool t_momentWaits = false;

// SQLite's wait for a lock, as its own busy time-out waits: for the busy time-out, or for a moment
// where the layer waits between the calls (withWaits).
int waitForLock(void*, int count)
{
    static constexpr int delays[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
    static constexpr int totals[] = {0, 1, 3, 8, 18, 33, 53, 78, 103, 128, 178, 228};
    constexpr int n = int(std::size(delays));
    const int limit = t_momentWaits ? std::min(kWaitMoment, g_busyTimeout.load()) : g_busyTimeout.load();
    int delay = count < n ? delays[count] : delays[n - 1];
    const int prior = count < n ? totals[count] : totals[n - 1] + delays[n - 1] * (count - (n - 1));
    if (prior + delay > limit) {
        delay = limit - prior;
        if (delay <= 0)
            return 0;
    }
    sqlite3_sleep(delay);
    return 1;
}

// Makes a SQLite call that may find the file locked. On a thread with a waiter, where the call may
// be made again (`again`), SQLite waits a moment at a time and the waiter runs between the moments,
// outside SQLite, until the busy time-out has passed. Returns the last call's result.
template <class Call>
int withWaits(bool again, Call call)
{
    if (!again || !t_waiter.between)
        return call();
    struct Moments {
        bool previous = std::exchange(t_momentWaits, true);
        ~Moments() { t_momentWaits = previous; }
    };
    int rc;
    {
        const Moments moments;
        rc = call();
    }
    if ((rc & 0xff) != SQLITE_BUSY)
        return rc;
    // Its own copy: what runs between the moments may give the thread another waiter.
    const LockWaiter waiter = t_waiter;
    if (waiter.begin)
        waiter.begin();
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(g_busyTimeout.load());
    while ((rc & 0xff) == SQLITE_BUSY && std::chrono::steady_clock::now() < until && waiter.between()) {
        const Moments moments;
        rc = call();
    }
    if (waiter.end)
        waiter.end();
    return rc;
}

void useOwnWait(sqlite3* handle)
{
    sqlite3_busy_handler(handle, waitForLock, nullptr);
}

} // namespace

// ---- Database ---------------------------------------------------------------------------

void setBusyTimeout(int milliseconds)
{
    // Every connection's wait reads it at each lock it waits for.
    g_busyTimeout = std::max(0, milliseconds);
}

void setLockWaiter(LockWaiter waiter)
{
    t_waiter = std::move(waiter);
}

int busyTimeout()
{
    return g_busyTimeout.load();
}

Database::Database(QString path, sqlite3* db) : m_path(std::move(path)), m_db(db) {}

Database::~Database()
{
    for (auto it = m_free.begin(); it != m_free.end(); ++it)
        for (sqlite3_stmt* s : it.value())
            sqlite3_finalize(s);
    if (m_depth > 0)
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close_v2(m_db);
    std::lock_guard lock(g_registryMutex);
    auto it = g_registry.find({m_path, std::this_thread::get_id()});
    if (it != g_registry.end() && it->second.expired())
        g_registry.erase(it);
}

namespace {

sqlite3* openHandle(const QByteArray& name, int flags, const QString& path)
{
    sqlite3* handle = nullptr;
    const int rc = sqlite3_open_v2(name.constData(), &handle, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString msg = handle ? QString::fromUtf8(sqlite3_errmsg(handle)) : QStringLiteral("cannot open");
        sqlite3_close_v2(handle);
        throw Error::fromSqlite(rc, msg, path, path);
    }
    sqlite3_extended_result_codes(handle, 1);
    useOwnWait(handle);
    return handle;
}

// Runs the first statements on a new handle: SQLite's code, 0 when they ran.
int firstStatements(sqlite3* handle, const char* sqlText, QString& message)
{
    char* err = nullptr;
    const int rc = withWaits(true, [&] {
        sqlite3_free(std::exchange(err, nullptr));
        return sqlite3_exec(handle, sqlText, nullptr, nullptr, &err);
    });
    if (rc != SQLITE_OK)
        message = err ? QString::fromUtf8(err) : QString::fromUtf8(sqlite3_errmsg(handle));
    sqlite3_free(err);
    return rc == SQLITE_OK ? 0 : sqlite3_extended_errcode(handle);
}

// Whether this process, with its effective ids, may write the file or make files in the folder.
bool mayWrite(const QString& path)
{
    return ::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), W_OK, AT_EACCESS) == 0;
}

// Whether this user may remove the file from its folder: a folder with the sticky bit (a folder
// everyone writes) lets only the file's owner, the folder's owner and root remove it.
bool mayRemove(const QString& path)
{
    const QByteArray file = QFile::encodeName(path);
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    if (::faccessat(AT_FDCWD, folder.constData(), W_OK | X_OK, AT_EACCESS) != 0)
        return false;
    struct stat f, d;
    if (::lstat(file.constData(), &f) != 0 || ::stat(folder.constData(), &d) != 0 || !(d.st_mode & S_ISVTX))
        return true;
    const uid_t me = ::geteuid();
    return me == 0 || f.st_uid == me || d.st_uid == me;
}

// Names, in `e`, another user's file beside the database that kept SQLite from its work: one this
// user may not change or remove (a save of his stopped half-way leaves its journal; a user who read
// a WAL database leaves its -wal and -shm). SQLite then tells a read-only file, a journal it cannot
// open, or a journal it cannot remove once its save is undone, not the file's real cause.
void nameBlockingCompanion(Error& e, int rc, const QString& path)
{
    if ((rc & 0xff) != SQLITE_READONLY && (rc & 0xff) != SQLITE_CANTOPEN && rc != SQLITE_IOERR_DELETE)
        return;
    for (const char* suffix : {"-shm", "-wal", "-journal"}) {
        const QFileInfo companion(path + QLatin1String(suffix));
        if (!companion.exists())
            continue;
        const bool writable = mayWrite(companion.filePath());
        if (!writable || !mayRemove(companion.filePath())) {
            const QString owner = companion.owner();
            e.setBlockingFile(companion.filePath(), owner.isEmpty() ? QString::number(companion.ownerId()) : owner,
                              writable);
            return;
        }
    }
}

// Words, in Portuguese, an error whose cause lies with another user: his file beside the database,
// his save stopped half-way that this user may not undo, or his lock the wait did not outlast.
// SQLite's own text there ("disk I/O error", "database is locked") names none; every reader shows
// message().
void wordOthersCause(Error& e, bool reading)
{
    if (e.sqliteCode() != SQLITE_READONLY_ROLLBACK && e.blockingFile().isEmpty() && !e.isBusy())
        return;
    const Error cause = e;
    e = Error::worded(cause.sqliteCode(),
                      (reading ? QStringLiteral("Não foi possível ler o banco de dados: %1.")
                               : QStringLiteral("Não foi possível gravar no banco de dados: %1."))
                          .arg(failureReason(cause)),
                      cause.file());
    e.setBlockingFile(cause.blockingFile(), cause.blockingFileOwner(), cause.blockingFileWritable());
    e.setLockHolder(cause.lockHolder());
}

// The file's first bytes, read through SQLite's own descriptor of it: closing a descriptor of our
// own would drop every lock SQLite holds on the file in this process.
bool readHeader(sqlite3* handle, unsigned char* header, int size)
{
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(handle, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file
        || !file->pMethods)
        return false;
    return file->pMethods->xRead(file, header, size, 0) == SQLITE_OK;
}

// Whether reading the file through this read-only handle would make files beside it: SQLite reads
// a WAL database (or a leftover -wal with rows) through a -wal and a -shm, and makes whichever is
// missing; they would stay behind, owned by this user, and keep the file's owner from writing.
bool readingMakesFiles(sqlite3* handle, const QString& path)
{
    unsigned char header[20] = {};
    const bool walFormat = readHeader(handle, header, sizeof header) && (header[18] == 2 || header[19] == 2);
    const QFileInfo wal(path + QStringLiteral("-wal")), shm(path + QStringLiteral("-shm"));
    if (!walFormat && !(wal.exists() && wal.size() > 0))
        return false;
    return !wal.exists() || !shm.exists();
}

// Turns a database that an older version left in WAL back to the rollback journal. That needs the
// file to itself: while another copy has it open the change fails at once (no wait) and the
// database stays in WAL, on one computer, until a later open.
void leaveWal(sqlite3* handle)
{
    sqlite3_busy_handler(handle, nullptr, nullptr);
    sqlite3_exec(handle, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
    useOwnWait(handle);
}

// Opens the database file for writing, or for reading when this user may only read it.
//
// The journal: offices keep the database in a folder that several users reach, often from several
// computers over a network file system. WAL needs memory shared by every process on one computer
// (the -shm file) and does not work over a network, and a user who may only read a WAL database
// still makes its -wal and -shm and leaves them behind, owned by him, locking the owner out. So
// the database keeps SQLite's rollback journal (DELETE): a writer makes "-journal" for the length
// of its transaction and removes it; a reader makes nothing and sees every commit at its next
// read. In exchange a commit waits for readers to finish their statements: no statement or read
// transaction stays open between a user's actions, and the busy time-out covers the wait.
sqlite3* openFile(const QString& path)
{
    // A journal cannot be made in a folder this user may not write: the file can only be read.
    const int flags = mayWrite(QFileInfo(path).absolutePath()) ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY;
    sqlite3* handle = openHandle(QFile::encodeName(path), flags, path);
    // SQLite opens a file this user may not write for reading.
    const bool readOnly = sqlite3_db_readonly(handle, "main") == 1;
    if (readOnly && readingMakesFiles(handle, path)) {
        sqlite3_close_v2(handle);
        throw Error::worded(
            SQLITE_CANTOPEN,
            QStringLiteral("O banco de dados \"%1\" ainda está no formato das versões anteriores do Quoral, que este "
                           "usuário, que só pode lê-lo, não consegue abrir sem deixar arquivos na pasta. Peça a quem "
                           "pode alterá-lo que o abra uma vez no Quoral; depois disso ele poderá ser lido daqui.")
                .arg(path),
            path);
    }
    if (!readOnly)
        leaveWal(handle);
    // The first read proves that the file is a database.
    QString message;
    const int rc = firstStatements(handle, "SELECT count(*) FROM sqlite_master", message);
    if (rc == 0)
        return handle;
    sqlite3_close_v2(handle);
    Error e = Error::fromSqlite(rc, message, path, path);
    if (!readOnly)
        nameBlockingCompanion(e, rc, path);
    wordOthersCause(e, true);
    throw e;
}

} // namespace

std::shared_ptr<Database> Database::open(const QString& rawPath)
{
    const QFileInfo info(rawPath);
    if (rawPath.trimmed().isEmpty() || !info.isFile())
        throw Error::fromSqlite(SQLITE_CANTOPEN, QStringLiteral("Could not find file '%1'.").arg(rawPath), QString(),
                                rawPath);
    const QString path = info.canonicalFilePath();
    const auto key = std::make_pair(path, std::this_thread::get_id());
    {
        std::lock_guard lock(g_registryMutex);
        auto it = g_registry.find(key);
        if (it != g_registry.end())
            if (auto db = it->second.lock())
                return db;
    }
    sqlite3* handle = openFile(path);
    registerFunctions(handle);
    std::shared_ptr<Database> db(new Database(path, handle));
    std::lock_guard lock(g_registryMutex);
    g_registry[key] = db;
    return db;
}

int Database::readOnlyCause(int rc) const
{
    // A file this user may write, opened to be read because its folder may not be written: no
    // journal can be made beside it, and the folder, not the file, keeps the write out.
    if (rc != SQLITE_READONLY || sqlite3_db_readonly(m_db, "main") != 1)
        return rc;
    return mayWrite(m_path) && !mayWrite(QFileInfo(m_path).absolutePath()) ? SQLITE_READONLY_DIRECTORY : rc;
}

void Database::raise(int rc, const QString& context, bool reading)
{
    rc = readOnlyCause(rc);
    Error e = Error::fromSqlite(rc, QString::fromUtf8(sqlite3_errmsg(m_db)), context, m_path);
    // Inside a transaction this connection holds the write lock: only readers keep it waiting (a
    // commit waits for them); outside one, a writer keeps a read or the begin of a write out.
    if (e.isBusy() && !sqlite3_get_autocommit(m_db))
        e.setLockHolder(Error::LockHolder::Readers);
    // A file this user may write, refused: another user's file beside it may be the cause.
    if (sqlite3_db_readonly(m_db, "main") == 0)
        nameBlockingCompanion(e, rc, m_path);
    wordOthersCause(e, reading);
    // After some errors SQLite rolls the whole transaction back by itself.
    if (m_depth > 0 && !m_endedBy && sqlite3_get_autocommit(m_db))
        m_endedBy = e;
    throw e;
}

bool Database::ended()
{
    if (m_depth == 0)
        return false;
    if (!m_endedBy && sqlite3_get_autocommit(m_db))
        m_endedBy = Error::fromSqlite(SQLITE_ABORT_ROLLBACK, QStringLiteral("the transaction was rolled back"),
                                      QString(), m_path);
    return m_endedBy.has_value();
}

void Database::requireLiveTransaction(sqlite3_stmt* stmt)
{
    // A write there would be written at once, outside the transaction that was meant to hold it.
    if (ended() && !sqlite3_stmt_readonly(stmt))
        throw *m_endedBy;
}

void Database::exec(const char* sqlText)
{
    // A transaction's begin and commit may be made again after a lock kept them out.
    const bool again = sqlite3_get_autocommit(m_db) || qstrcmp(sqlText, "COMMIT") == 0;
    const int rc = withWaits(again, [&] { return sqlite3_exec(m_db, sqlText, nullptr, nullptr, nullptr); });
    if (rc != SQLITE_OK)
        raise(rc, QString::fromUtf8(sqlText));
}

Statement Database::prepare(const QString& sqlText, bool rewrite)
{
    const QString key = (rewrite ? QLatin1Char('r') : QLatin1Char('x')) + sqlText;
    auto it = m_free.find(key);
    if (it != m_free.end() && !it.value().empty()) {
        sqlite3_stmt* s = it.value().back();
        it.value().pop_back();
        --m_cachedCount;
        return Statement(shared_from_this(), s, true);
    }
    const QString text = rewrite ? rewriteAccessSql(sqlText) : sqlText;
    sqlite3_stmt* stmt = nullptr;
    const QByteArray utf8 = text.toUtf8();
    const char* tail = nullptr;
    const int rc = withWaits(sqlite3_get_autocommit(m_db), [&] {
        sqlite3_finalize(std::exchange(stmt, nullptr));
        return sqlite3_prepare_v3(m_db, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT, &stmt, &tail);
    });
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        // Preparing reads the schema.
        raise(rc, text, true);
    }
    if (!stmt) // empty text
        throw Error(E_INVALIDARG, QStringLiteral("Empty SQL text."));
    m_keys.insert(stmt, key);
    return Statement(shared_from_this(), stmt, true);
}

void Database::release(sqlite3_stmt* stmt, bool cached)
{
    if (!cached || m_cachedCount >= kMaxCachedStatements) {
        m_keys.remove(stmt);
        sqlite3_finalize(stmt);
        return;
    }
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    auto k = m_keys.constFind(stmt);
    if (k == m_keys.constEnd()) {
        sqlite3_finalize(stmt);
        return;
    }
    m_free[k.value()].push_back(stmt);
    ++m_cachedCount;
}

void Database::begin()
{
    if (ended())
        throw *m_endedBy;
    // A transaction is there to write: a file this user may only read refuses it at once, before
    // the work inside it begins.
    if (m_depth == 0)
        requireWritable();
    if (m_depth == 0)
        exec("BEGIN IMMEDIATE");
    else
        exec(QStringLiteral("SAVEPOINT sp%1").arg(m_depth).toUtf8().constData());
    ++m_depth;
    m_undo.resize(std::size_t(m_depth));
}

void Database::requireWritable()
{
    if (sqlite3_db_readonly(m_db, "main") == 1)
        throw Error::fromSqlite(readOnlyCause(SQLITE_READONLY), QStringLiteral("attempt to write a readonly database"),
                                QStringLiteral("BEGIN IMMEDIATE"), m_path);
}

void Database::commit()
{
    if (m_depth == 0)
        throw Error(E_UNEXPECTED, QStringLiteral("No transaction is active."));
    // Nothing of it is left to commit: the level stays open for its rollback.
    if (ended())
        throw *m_endedBy;
    if (m_depth == 1)
        exec("COMMIT");
    else
        exec(QStringLiteral("RELEASE sp%1").arg(m_depth - 1).toUtf8().constData());
    --m_depth;
    // A released level's writes now roll back with the level around it.
    std::vector<std::function<void()>> done = std::move(m_undo.back());
    m_undo.pop_back();
    if (m_depth > 0)
        for (auto& undo : done)
            m_undo.back().push_back(std::move(undo));
}

void Database::rollback()
{
    if (m_depth == 0)
        throw Error(E_UNEXPECTED, QStringLiteral("No transaction is active."));
    --m_depth;
    std::vector<std::function<void()>> undos = std::move(m_undo.back());
    m_undo.pop_back();
    // What the writes of this level changed in memory goes back, newest first, also when the
    // database refuses the rollback (it then rolls back by itself).
    struct RunUndos {
        std::vector<std::function<void()>>& list;
        ~RunUndos()
        {
            for (auto it = list.rbegin(); it != list.rend(); ++it)
                (*it)();
        }
    } run{undos};
    if (m_endedBy || sqlite3_get_autocommit(m_db)) {
        // SQLite rolled it all back already.
        if (m_depth == 0)
            m_endedBy.reset();
    } else if (m_depth == 0) {
        exec("ROLLBACK");
    } else {
        const QString sp = QStringLiteral("sp%1").arg(m_depth);
        exec(QStringLiteral("ROLLBACK TO %1; RELEASE %1").arg(sp).toUtf8().constData());
    }
}

void Database::onRollback(std::function<void()> undo)
{
    if (m_depth > 0 && undo)
        m_undo.back().push_back(std::move(undo));
}

// ---- Statement ----------------------------------------------------------------------------

Statement::Statement(std::shared_ptr<Database> db, sqlite3_stmt* stmt, bool cached)
    : m_db(std::move(db)), m_stmt(stmt), m_cached(cached)
{
}

Statement::Statement(Statement&& other) noexcept
    : m_db(std::move(other.m_db)), m_stmt(std::exchange(other.m_stmt, nullptr)), m_cached(other.m_cached)
{
}

Statement& Statement::operator=(Statement&& other) noexcept
{
    if (this != &other) {
        if (m_stmt)
            m_db->release(m_stmt, m_cached);
        m_db = std::move(other.m_db);
        m_stmt = std::exchange(other.m_stmt, nullptr);
        m_cached = other.m_cached;
    }
    return *this;
}

Statement::~Statement()
{
    if (m_stmt)
        m_db->release(m_stmt, m_cached);
}

Statement& Statement::bind(int index, const QVariant& value)
{
    // What a value is stored as is decided in one place, the same for the checks of writes.
    bind(index, StoredValue::of(value));
    return *this;
}

Statement& Statement::bindAll(const QVariantList& values)
{
    for (int i = 0; i < values.size(); ++i)
        bind(i + 1, values[i]);
    return *this;
}

void Statement::bindInt(int index, qint64 value)
{
    sqlite3_bind_int64(m_stmt, index, value);
}

void Statement::bindDouble(int index, double value)
{
    sqlite3_bind_double(m_stmt, index, value);
}

void Statement::bindText(int index, const QString& value)
{
    sqlite3_bind_text16(m_stmt, index, value.utf16(), int(value.size() * 2), SQLITE_TRANSIENT);
}

void Statement::bindNull(int index)
{
    sqlite3_bind_null(m_stmt, index);
}

void Statement::bind(int index, const StoredValue& value)
{
    switch (value.cls) {
    case StoredValue::Null: sqlite3_bind_null(m_stmt, index); break;
    case StoredValue::Integer: sqlite3_bind_int64(m_stmt, index, value.integer); break;
    case StoredValue::Real: sqlite3_bind_double(m_stmt, index, value.real); break;
    case StoredValue::Text:
        sqlite3_bind_text(m_stmt, index, value.bytes.constData(), int(value.bytes.size()), SQLITE_TRANSIENT);
        break;
    case StoredValue::Blob:
        sqlite3_bind_blob(m_stmt, index, value.bytes.constData(), int(value.bytes.size()), SQLITE_TRANSIENT);
        break;
    }
}

bool Statement::step()
{
    m_db->requireLiveTransaction(m_stmt);
    // Outside a transaction a statement kept out by a lock may be stepped again.
    const int rc = withWaits(sqlite3_get_autocommit(m_db->handle()), [this] { return sqlite3_step(m_stmt); });
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    const QString text = QString::fromUtf8(sqlite3_sql(m_stmt));
    const bool reading = sqlite3_stmt_readonly(m_stmt) != 0;
    sqlite3_reset(m_stmt);
    m_db->raise(rc, text, reading);
}

int Statement::execute()
{
    while (step()) {
    }
    return sqlite3_changes(m_db->handle());
}

void Statement::reset()
{
    sqlite3_reset(m_stmt);
}

int Statement::columnCount() const
{
    return sqlite3_column_count(m_stmt);
}

QString Statement::columnName(int column) const
{
    return QString::fromUtf8(sqlite3_column_name(m_stmt, column));
}

QString Statement::columnDeclaredType(int column) const
{
    return QString::fromUtf8(sqlite3_column_decltype(m_stmt, column));
}

QString Statement::columnTable(int column) const
{
    return QString::fromUtf8(sqlite3_column_table_name(m_stmt, column));
}

QString Statement::columnOrigin(int column) const
{
    return QString::fromUtf8(sqlite3_column_origin_name(m_stmt, column));
}

bool Statement::isNull(int column) const
{
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

qint64 Statement::columnInt(int column) const
{
    return sqlite3_column_int64(m_stmt, column);
}

double Statement::columnDouble(int column) const
{
    return sqlite3_column_double(m_stmt, column);
}

QByteArrayView Statement::columnUtf8(int column) const
{
    const unsigned char* u = sqlite3_column_text(m_stmt, column);
    return u ? QByteArrayView(reinterpret_cast<const char*>(u), sqlite3_column_bytes(m_stmt, column)) : QByteArrayView();
}

QString Statement::columnText(int column) const
{
    // Decoded here from the bytes as stored, never converted inside SQLite: a conversion there
    // replaces the cell's own bytes, and a text that is not UTF-8 could no longer be read as
    // stored (stored()) by whoever decides whether it changed.
    const QByteArrayView u = columnUtf8(column);
    if (!u.data())
        return QString();
    unsigned char high = 0;
    for (const char c : u)
        high |= static_cast<unsigned char>(c);
    if (high < 0x80)
        return QString::fromLatin1(u);
    return QString::fromUtf8(u);
}

StoredValue::Class Statement::columnClass(int column) const
{
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_INTEGER: return StoredValue::Integer;
    case SQLITE_FLOAT: return StoredValue::Real;
    case SQLITE_TEXT: return StoredValue::Text;
    case SQLITE_BLOB: return StoredValue::Blob;
    default: return StoredValue::Null;
    }
}

QByteArray Statement::columnBlob(int column) const
{
    const void* p = sqlite3_column_blob(m_stmt, column);
    const int n = sqlite3_column_bytes(m_stmt, column);
    return QByteArray(static_cast<const char*>(p), n);
}

QVariant Statement::value(int column) const
{
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_INTEGER: {
        const qint64 v = sqlite3_column_int64(m_stmt, column);
        if (v >= INT32_MIN && v <= INT32_MAX)
            return QVariant(static_cast<int>(v));
        return QVariant(v);
    }
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(m_stmt, column));
    case SQLITE_TEXT: return QVariant(columnText(column));
    case SQLITE_BLOB: return QVariant(columnBlob(column));
    default: return QVariant();
    }
}

StoredValue Statement::stored(int column) const
{
    StoredValue v;
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_INTEGER:
        v.cls = StoredValue::Integer;
        v.integer = sqlite3_column_int64(m_stmt, column);
        break;
    case SQLITE_FLOAT:
        v.cls = StoredValue::Real;
        v.real = sqlite3_column_double(m_stmt, column);
        break;
    case SQLITE_TEXT: {
        v.cls = StoredValue::Text;
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
        v.bytes = QByteArray(p ? p : "", sqlite3_column_bytes(m_stmt, column));
        break;
    }
    case SQLITE_BLOB:
        v.cls = StoredValue::Blob;
        v.bytes = columnBlob(column);
        break;
    default: break;
    }
    return v;
}

RowLock::RowLock(const Statement& st) : m_mutex(st.handle() ? sqlite3_db_mutex(sqlite3_db_handle(st.handle())) : nullptr)
{
    sqlite3_mutex_enter(m_mutex);
}

RowLock::~RowLock()
{
    sqlite3_mutex_leave(m_mutex);
}

QStringList resultColumnNames(const Statement& st)
{
    const int n = st.columnCount();
    QStringList names;
    names.reserve(n);
    for (int c = 0; c < n; ++c) {
        QString name = st.columnName(c);
        const QString origin = st.columnOrigin(c);
        const qsizetype colon = name.lastIndexOf(u':');
        if (colon > 0 && !origin.isEmpty() && QStringView(name).left(colon).compare(origin, Qt::CaseInsensitive) == 0)
            name = origin;
        names << name;
    }
    const QStringList plain = names;
    for (int c = 0; c < n; ++c) {
        bool shared = false;
        for (int k = 0; k < n && !shared; ++k)
            shared = k != c && plain[k].compare(plain[c], Qt::CaseInsensitive) == 0;
        const QString table = st.columnTable(c);
        if (shared && !table.isEmpty() && !st.columnOrigin(c).isEmpty())
            names[c] = table + u'.' + st.columnOrigin(c);
    }
    return names;
}

// ---- Connection ---------------------------------------------------------------------------

QString databasePathFromConnectionString(const QString& connectionString)
{
    if (!connectionString.contains(QLatin1Char('=')))
        return connectionString.trimmed();
    const QStringList parts = connectionString.split(QLatin1Char(';'));
    for (const QString& part : parts) {
        const int eq = part.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        const QString name = part.left(eq).trimmed();
        if (name.compare(QLatin1String("Dbq"), Qt::CaseInsensitive) == 0
            || name.compare(QLatin1String("Data Source"), Qt::CaseInsensitive) == 0)
            return part.mid(eq + 1).trimmed();
    }
    return QString();
}

void createDatabaseFile(const QString& path)
{
    if (QFileInfo::exists(path))
        throw Error(E_FAIL, QStringLiteral("The file '%1' exists already.").arg(path), QStringLiteral("Quoral.Database"));
    sqlite3* handle = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &handle,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(handle, "PRAGMA user_version=0;", nullptr, nullptr, nullptr);
    const QString msg = handle ? QString::fromUtf8(sqlite3_errmsg(handle)) : QStringLiteral("cannot create");
    sqlite3_close_v2(handle);
    if (rc != SQLITE_OK)
        throw Error::fromSqlite(rc, msg, path, path);
}

Connection::Connection() = default;
Connection::~Connection() = default;

void Connection::Open(const QString& connectionString, const QString&, const QString&, int)
{
    m_db.reset();
    m_connectionString = connectionString;
    m_db = Database::open(databasePathFromConnectionString(connectionString));
}

void Connection::Close()
{
    m_db.reset();
}

QString Connection::path() const
{
    return m_db ? m_db->path() : databasePathFromConnectionString(m_connectionString);
}

void Connection::requireOpen() const
{
    if (!m_db)
        throw Error(ADO_E_CLOSED, QStringLiteral("The connection is closed."), QStringLiteral("Quoral.Connection"));
}

int Connection::execute(const QString& sqlText, const QVariantList& params)
{
    Statement st = prepare(sqlText);
    st.bindAll(params);
    return st.execute();
}

void Connection::executeScript(const QString& sqlText)
{
    requireOpen();
    char* err = nullptr;
    const int rc = sqlite3_exec(m_db->handle(), sqlText.toUtf8().constData(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        // Raised by the database, as every statement is: the error names its file, and a
        // transaction SQLite rolled back by itself is known to be over.
        sqlite3_free(err);
        m_db->raise(rc, QString());
    }
}

QVariant Connection::scalar(const QString& sqlText, const QVariantList& params)
{
    Statement st = prepare(sqlText);
    st.bindAll(params);
    return st.step() ? st.value(0) : QVariant();
}

Statement Connection::prepare(const QString& sqlText, bool rewrite) const
{
    requireOpen();
    return m_db->prepare(sqlText, rewrite);
}

qint64 Connection::lastInsertId() const
{
    requireOpen();
    return sqlite3_last_insert_rowid(m_db->handle());
}

int Connection::changes() const
{
    requireOpen();
    return sqlite3_changes(m_db->handle());
}

void Connection::requireWritable() const
{
    requireOpen();
    m_db->requireWritable();
}

void Connection::keepChangesInMemory(int mebibytes)
{
    requireOpen();
    // A negative size is in KiB.
    m_db->exec(QStringLiteral("PRAGMA cache_size = -%1").arg(qint64(mebibytes) * 1024).toUtf8().constData());
}

void Connection::BeginTrans()
{
    requireOpen();
    m_db->begin();
}

void Connection::CommitTrans()
{
    requireOpen();
    m_db->commit();
}

void Connection::RollbackTrans()
{
    requireOpen();
    m_db->rollback();
}

void Connection::onRollback(std::function<void()> undo) const
{
    if (m_db)
        m_db->onRollback(std::move(undo));
}

int Connection::transactionDepth() const
{
    return m_db ? m_db->depth() : 0;
}

bool Connection::transactionEnded() const
{
    return m_db && m_db->ended();
}

sqlite3* Connection::handle() const
{
    return m_db ? m_db->handle() : nullptr;
}

// ---- Transaction --------------------------------------------------------------------------

Transaction::Transaction(const Connection& conn) : m_conn(conn)
{
    m_conn.BeginTrans();
}

Transaction::~Transaction()
{
    if (!m_done) {
        try {
            m_conn.RollbackTrans();
        } catch (...) {
        }
    }
}

void Transaction::commit()
{
    if (m_done)
        return;
    m_conn.CommitTrans();
    m_done = true;
}

void Transaction::rollback()
{
    if (m_done)
        return;
    m_done = true;
    m_conn.RollbackTrans();
}

QString quoteIdentifier(QStringView name)
{
    QString s = name.toString();
    s.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

QString quoteText(QStringView text)
{
    QString s = text.toString();
    s.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

} // namespace sql
