// Connection to a property database file, prepared statements and transactions.
//
// A connection string of the form "Driver={...};Dbq=<path>;Uid=...;Pwd=;" names the file; only
// Dbq is read. Opening never creates a file: a missing file fails with sql::Error.
// All Connection objects that open one file on one thread share one SQLite connection (rollback
// journal, busy timeout, the PTFOLD collation and the Access functions registered), so the many
// ADO connections and OLE DB sessions of the program cost one real connection. A user who may
// only read the file (or its folder) gets a connection that reads, makes no file beside the
// database, and sees every commit of the others.
//
//   sql::Connection conn;
//   conn.Open("Driver={Microsoft Access Driver (*.mdb)};Dbq=" + path + ";Uid=;Pwd=;");
//   sql::Transaction tx(conn);               // rolls back unless committed
//   conn.execute("UPDATE TabAux_UF SET UF = ? WHERE Id = ?", {text, id});
//   tx.commit();
//
// SQL texts pass through rewriteAccessSql (see SqlRewrite.h) before they are prepared, so the
// Access texts of the program run as written. User text is bound as a parameter, never glued in.
#pragma once

#include "Error.h"
#include "StoredValue.h"

#include <QByteArrayView>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_mutex;

namespace sql {

class Database; // the shared SQLite connection of one file on one thread

enum ObjectStateEnum { adStateClosed = 0, adStateOpen = 1 };

// The file path named by a connection string (the value of Dbq, trimmed); the whole string
// when it has no "=" at all, so a plain path works too.
QString databasePathFromConnectionString(const QString& connectionString);

// Creates an empty database file (the only way the layer makes one: Open never does). Throws
// sql::Error when the file exists already or cannot be written.
void createDatabaseFile(const QString& path);

// A prepared statement taken from the connection's cache; it goes back to the cache (reset,
// bindings cleared) when this object is destroyed. Move-only.
class Statement {
public:
    Statement() = default;
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    bool isValid() const { return m_stmt != nullptr; }

    // 1-based parameter index. bool binds -1/0, QDateTime binds the stored text form.
    Statement& bind(int index, const QVariant& value);
    Statement& bindAll(const QVariantList& values);
    void bindInt(int index, qint64 value);
    void bindDouble(int index, double value);
    void bindText(int index, const QString& value);
    void bindNull(int index);
    // Binds exactly the class and bytes of a stored value (a text's bytes as they are, UTF-8 or not).
    void bind(int index, const StoredValue& value);

    // Steps once; true when a row is available. Throws sql::Error on failure.
    bool step();
    // Steps to the end and returns the number of rows changed.
    int execute();
    void reset();

    int columnCount() const;
    QString columnName(int column) const;
    QString columnDeclaredType(int column) const;
    // Table and column that a result column comes from (empty for expressions).
    QString columnTable(int column) const;
    QString columnOrigin(int column) const;
    bool isNull(int column) const;
    qint64 columnInt(int column) const;
    double columnDouble(int column) const;
    QString columnText(int column) const;
    // The cell's text as SQLite holds it (UTF-8), valid until the next step or read of the same
    // cell in another form; a null view for a null cell.
    QByteArrayView columnUtf8(int column) const;
    QByteArray columnBlob(int column) const;
    // The value in its storage class (int/qint64, double, QString, QByteArray, null).
    QVariant value(int column) const;
    // The cell as stored: its storage class and its bytes. Read a cell's class (and its stored
    // form) before any conversion of it: SQLite's class of a converted cell is undefined.
    StoredValue stored(int column) const;
    StoredValue::Class columnClass(int column) const;

    sqlite3_stmt* handle() const { return m_stmt; }

private:
    friend class Database;
    Statement(std::shared_ptr<Database> db, sqlite3_stmt* stmt, bool cached);
    std::shared_ptr<Database> m_db;
    sqlite3_stmt* m_stmt = nullptr;
    bool m_cached = false;
};

// Holds the database's lock while a statement's row is stepped to and read. SQLite takes the
// same lock in each call; held around a whole row, every column read finds it taken by its own
// thread instead of locking anew. Other threads using the connection wait at most one row.
class RowLock {
public:
    explicit RowLock(const Statement& st);
    ~RowLock();
    RowLock(const RowLock&) = delete;
    RowLock& operator=(const RowLock&) = delete;

private:
    sqlite3_mutex* m_mutex;
};

class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = default; // handles share the open database
    Connection& operator=(const Connection&) = default;
    Connection(Connection&&) noexcept = default;
    Connection& operator=(Connection&&) noexcept = default;

    // Opens the file that the connection string names; user, password and options are accepted
    // as callers pass them and ignored. Throws sql::Error when the file is missing or is no
    // database; the connection then stays closed. Opening an open connection closes it first.
    void Open(const QString& connectionString, const QString& user = {}, const QString& password = {},
              int options = 0);
    // Closes this handle; the file stays open while other handles or recordsets use it.
    void Close();
    int State() const { return m_db ? adStateOpen : adStateClosed; }
    bool isOpen() const { return m_db != nullptr; }
    const QString& ConnectionString() const { return m_connectionString; }
    QString path() const;

    // Runs one statement (rewritten, prepared through the cache) and returns the rows changed.
    int execute(const QString& sqlText, const QVariantList& params = {});
    // Runs several statements separated by ";" (schema scripts); no parameters, no rewrite.
    void executeScript(const QString& sqlText);
    // First column of the first row, null when there is no row.
    QVariant scalar(const QString& sqlText, const QVariantList& params = {});
    // A cached prepared statement; rewrite=false prepares the text exactly as given.
    Statement prepare(const QString& sqlText, bool rewrite = true) const;
    qint64 lastInsertId() const;
    int changes() const;

    // Transactions nest: the outer level is BEGIN IMMEDIATE/COMMIT, inner levels savepoints.
    void BeginTrans();
    void CommitTrans();
    void RollbackTrans();
    int transactionDepth() const;
    // Whether SQLite ended the open transaction by itself after an error (a full disk, an I/O
    // error, no memory): every level of it can only roll back, and writing, committing or opening
    // a level in it fails with that error.
    bool transactionEnded() const;
    // Runs undo if the transaction open now rolls back, so that what a caller remembers of a
    // write it made inside it goes back with the write; nothing outside a transaction.
    void onRollback(std::function<void()> undo) const;

    // Throws, as a transaction's begin would, when this user may only read the file (or its folder):
    // for a write that does slow work before its transaction begins.
    void requireWritable() const;

    // Lets each transaction of the connection keep up to `mebibytes` of pages in memory until its
    // commit (SQLite's page cache). A transaction whose changes outgrow the cache writes pages into
    // the file before it commits, and to do so takes the file's exclusive lock early: from then on
    // no other connection may read until it ends. For a large write (an import).
    void keepChangesInMemory(int mebibytes);

    std::shared_ptr<Database> database() const { return m_db; }
    sqlite3* handle() const;

private:
    void requireOpen() const;
    std::shared_ptr<Database> m_db;
    QString m_connectionString;
};

// How long a call waits for another connection's lock before it gives up with DB_E_RESOURCELOCKED
// (SQLite's busy timeout): a read or a write waits for another write to end, and a commit for the
// readers of the moment to finish their statements. For every connection of the process, open or not.
void setBusyTimeout(int milliseconds);
int busyTimeout();

// How the calling thread waits for a lock another connection holds. Without a waiter SQLite waits
// inside the call, the whole busy time-out, and the thread does nothing else meanwhile. A thread
// that must keep answering (the interface thread) gives one: SQLite then waits a moment at a time,
// and between the moments the layer calls `between`, which lets the thread's windows live, until the
// lock is had, busyTimeout() has passed or `between` answers false (the wait is given up). `begin`
// and `end` frame each such wait. A call is waited for so only where it can be made again: outside
// a transaction, and the begin and the commit of one; inside a transaction SQLite waits as without
// a waiter. `between` runs outside every SQLite call: it may use the database.
struct LockWaiter {
    std::function<void()> begin;
    std::function<bool()> between;
    std::function<void()> end;
};
// The calling thread's waiter; an empty one gives the waits back to SQLite.
void setLockWaiter(LockWaiter waiter);

// Rolls the transaction back unless commit() was called; commit() throws on failure, and the
// end of an uncommitted one never throws (the rollback of a transaction the database already
// ended is a quiet step).
class Transaction {
public:
    explicit Transaction(const Connection& conn);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();
    void rollback();

private:
    Connection m_conn;
    bool m_done = false;
};

// Quotes a name for SQL text: "name" with inner quotes doubled.
QString quoteIdentifier(QStringView name);
// Quotes a text for a recordset criterion: 'text' with every apostrophe doubled.
QString quoteText(QStringView text);

} // namespace sql
