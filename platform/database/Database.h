// Internal to the layer: the SQLite connection that all handles of one file on one thread share.
#pragma once

#include "Connection.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace sql {

// Names of a statement's result columns as Access gives them: "T.c" is named "c" (SQLite's
// "c:1" for a name that repeats inside a nested join becomes "c"), and a name that two result
// columns share becomes "Table.c" for each of them.
QStringList resultColumnNames(const Statement& st);

class Database : public std::enable_shared_from_this<Database> {
public:
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // The shared connection of this file on the calling thread, opened when needed.
    static std::shared_ptr<Database> open(const QString& path);

    sqlite3* handle() const { return m_db; }
    const QString& path() const { return m_path; }

    Statement prepare(const QString& sqlText, bool rewrite);
    void release(sqlite3_stmt* stmt, bool cached);
    // Throws SQLite's error `rc`; `reading` tells what the call was for, in the words of an
    // error whose cause lies with another user.
    [[noreturn]] void raise(int rc, const QString& context, bool reading = false);
    void exec(const char* sqlText);
    // SQLite's read-only result as its cause: a file this user may write whose folder he may not
    // (SQLITE_READONLY_DIRECTORY), or `rc` as it is.
    int readOnlyCause(int rc) const;
    // Throws, before a statement that writes runs, when SQLite has ended the open transaction.
    void requireLiveTransaction(sqlite3_stmt* stmt);

    // Throws the refusal a write meets when this user may only read the file.
    void requireWritable();
    void begin();
    void commit();
    void rollback();
    int depth() const { return m_depth; }
    // Whether SQLite ended the open transaction by itself after an error (a full disk, an I/O
    // error, no memory): its levels can only roll back, and nothing more is written in it.
    bool ended();
    // Runs undo when the transaction level open now rolls back (or an outer one does, after it
    // was released into it); forgets it once the outermost level commits. Outside a
    // transaction nothing is kept: the write is already durable.
    void onRollback(std::function<void()> undo);

private:
    Database(QString path, sqlite3* db);
    QString m_path;
    sqlite3* m_db = nullptr;
    int m_depth = 0;
    // The error after which SQLite ended the open transaction; every later write, level or
    // commit in it fails with it until its outermost level rolls back.
    std::optional<Error> m_endedBy;
    std::vector<std::vector<std::function<void()>>> m_undo; // one list per open level
    struct Cached {
        QString key;
        sqlite3_stmt* stmt;
    };
    QHash<QString, std::vector<sqlite3_stmt*>> m_free; // key: "r"/"x" + text
    QHash<sqlite3_stmt*, QString> m_keys;
    int m_cachedCount = 0;
};

} // namespace sql
