// A real SQLite file in a temporary folder, built from a schema script.
#pragma once

#include "platform/database/Connection.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

class TestDb {
public:
    explicit TestDb(const QString& script = QString())
    {
        path = dir.filePath(QStringLiteral("QuoralBR.db"));
        sql::createDatabaseFile(path);
        if (!script.isEmpty()) {
            sql::Connection c;
            c.Open(connectionString());
            c.executeScript(script);
        }
    }
    QString connectionString(const QString& user = QString()) const
    {
        return QStringLiteral("Driver={Microsoft Access Driver (*.mdb)};Dbq=") + path + QStringLiteral(";Uid=") + user
            + QStringLiteral(";Pwd=;");
    }
    sql::Connection open() const
    {
        sql::Connection c;
        c.Open(connectionString());
        return c;
    }
    // Runs a statement as another program would: on a connection of its own to the file (the
    // layer shares one SQLite connection per file and thread, so it runs on a thread of its own).
    void executeElsewhere(const QString& sqlText) const
    {
        const QString cs = connectionString();
        std::thread other([cs, sqlText] {
            sql::Connection c;
            c.Open(cs);
            c.execute(sqlText);
        });
        other.join();
    }
    static QString fixture(const QString& name)
    {
        QFile f(QStringLiteral(QUORAL_FIXTURES_DIR "/database/") + name);
        if (!f.open(QIODevice::ReadOnly))
            ADD_FAILURE() << "missing fixture " << name.toStdString();
        return QString::fromUtf8(f.readAll());
    }

    QTemporaryDir dir;
    QString path;
};
