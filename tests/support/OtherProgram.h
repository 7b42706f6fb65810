// Another program on the same database file: a connection of its own, outside the layer, for
// what the program itself never does (texts whose bytes are not UTF-8, a date in another text
// form, a NULL turned into '') and for holding the file's write lock as another user's long save
// does.
//
//   OtherProgram other(path);
//   other.exec("UPDATE TabAux_Profissionais SET Nome = CAST(X'4AE9' AS TEXT) WHERE Id = 1");
//   other.lock();          // a write transaction left open: every other writer waits
//   ...                    // a save now meets a busy database
//   other.unlock();
#pragma once

#include "platform/database/StoredValue.h"

#include <QFile>
#include <QString>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <vector>

class OtherProgram {
public:
    explicit OtherProgram(const QString& path)
    {
        EXPECT_EQ(sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        // Its own writes wait for the program's, however long a loaded machine makes them.
        sqlite3_busy_timeout(m_db, 600000);
        exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    }
    ~OtherProgram()
    {
        if (m_locked)
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close_v2(m_db);
    }
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;

    // Runs statements; a failure fails the test with SQLite's own text.
    void exec(const QString& sqlText)
    {
        char* err = nullptr;
        if (sqlite3_exec(m_db, sqlText.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
            ADD_FAILURE() << sqlText.toStdString() << ": " << (err ? err : "?");
            sqlite3_free(err);
        }
    }
    // Holds the file's write lock (an open write transaction) until unlock.
    void lock()
    {
        exec(QStringLiteral("BEGIN IMMEDIATE"));
        m_locked = true;
    }
    void unlock()
    {
        exec(QStringLiteral("COMMIT"));
        m_locked = false;
    }
    bool locked() const { return m_locked; }

    // The first column of each row of a query, as stored.
    std::vector<sql::StoredValue> column(const QString& sqlText)
    {
        std::vector<sql::StoredValue> out;
        sqlite3_stmt* st = nullptr;
        const QByteArray text = sqlText.toUtf8();
        if (sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &st, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << sqlText.toStdString() << ": " << sqlite3_errmsg(m_db);
            return out;
        }
        while (sqlite3_step(st) == SQLITE_ROW)
            out.push_back(storedAt(st, 0));
        sqlite3_finalize(st);
        return out;
    }
    // The first value of a query, as stored (NULL when it has no row).
    sql::StoredValue value(const QString& sqlText)
    {
        const std::vector<sql::StoredValue> all = column(sqlText);
        return all.empty() ? sql::StoredValue() : all.front();
    }
    // Every row of a query, every column as stored.
    std::vector<std::vector<sql::StoredValue>> rows(const QString& sqlText)
    {
        std::vector<std::vector<sql::StoredValue>> out;
        sqlite3_stmt* st = nullptr;
        const QByteArray text = sqlText.toUtf8();
        if (sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &st, nullptr) != SQLITE_OK) {
            ADD_FAILURE() << sqlText.toStdString() << ": " << sqlite3_errmsg(m_db);
            return out;
        }
        while (sqlite3_step(st) == SQLITE_ROW) {
            std::vector<sql::StoredValue> row;
            for (int c = 0; c < sqlite3_column_count(st); ++c)
                row.push_back(storedAt(st, c));
            out.push_back(std::move(row));
        }
        sqlite3_finalize(st);
        return out;
    }
    sqlite3* handle() const { return m_db; }

    static sql::StoredValue storedAt(sqlite3_stmt* st, int c)
    {
        sql::StoredValue v;
        switch (sqlite3_column_type(st, c)) {
        case SQLITE_INTEGER:
            v.cls = sql::StoredValue::Integer;
            v.integer = sqlite3_column_int64(st, c);
            break;
        case SQLITE_FLOAT:
            v.cls = sql::StoredValue::Real;
            v.real = sqlite3_column_double(st, c);
            break;
        case SQLITE_TEXT:
            v.cls = sql::StoredValue::Text;
            v.bytes = QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, c)), sqlite3_column_bytes(st, c));
            break;
        case SQLITE_BLOB:
            v.cls = sql::StoredValue::Blob;
            v.bytes = QByteArray(static_cast<const char*>(sqlite3_column_blob(st, c)), sqlite3_column_bytes(st, c));
            break;
        default: break;
        }
        return v;
    }

private:
    sqlite3* m_db = nullptr;
    bool m_locked = false;
};
