// Shared set-up of the exchange tests: the program's spreadsheet engine, a copy of the shipped
// database with a registered company and its professionals, and row inserts by column name.
#pragma once

#include "db/DbTestSupport.h"

#include "platform/database/Connection.h"
#include "platform/spreadsheet/SpreadsheetLoader.h"

#include <QVariantMap>

#include <gtest/gtest.h>

#include <string>

// Gives the exchange tests a spreadsheet engine and an open database that already holds one
// company and two professionals. The engine library is loaded once and kept for the whole run,
// while every call creates a new engine. The fixture fills its rows through the same insert helper
// the tests use, and keeps their ids so that later rows can refer to them.
inline SpreadsheetEnginePtr engine()
{
    static SpreadsheetLibrary lib;
    // The load runs on the first call only, but its result is checked on each call, so a failed
    // load is reported in every test that asks for an engine.
    static const bool ok = lib.Load(std::string(QUORAL_BIN_DIR) + "/" + kSpreadsheetLibraryName);
    EXPECT_TRUE(ok) << lib.Error();
    return lib.CreateEngine();
}

inline qint64 inserir(sql::Connection& conn, const QString& table, const QVariantMap& values)
{
    QStringList cols, marks;
    QVariantList params;
    // One pass fills the three lists, so the nth mark, column and value belong together; the map
    // yields its keys sorted, whatever order the caller wrote.
    for (auto it = values.begin(); it != values.end(); ++it) {
        cols << u'"' + it.key() + u'"';
        marks << QStringLiteral("?");
        params << it.value();
    }
    // SQL has no empty column list, so a row without values needs its own form.
    if (cols.isEmpty())
        conn.execute(QStringLiteral("INSERT INTO \"%1\" DEFAULT VALUES").arg(table));
    else
        conn.execute(QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)")
                         .arg(table, cols.join(u','), marks.join(u',')),
                     params);
    return conn.lastInsertId();
}

class ExchangeDb : public ShippedCopy {
protected:
    void SetUp() override
    {
        // The base set-up comes first: the connection below opens the database copy it prepares.
        ShippedCopy::SetUp();
        conn.Open(connectionString());
        empresa = inserir(conn, QStringLiteral("TabAux_Empresas"),
                          {{"CNPJ", "12345678000199"}, {"Nome_Fantasia", "Avalia"}, {"Razao_Social", "Avalia Ltda"},
                           {"CREA", "CREA-1"}});
        rt = inserir(conn, QStringLiteral("TabAux_Profissionais"),
                     {{"Id_CNPJ", empresa}, {"CPF", "11122233344"}, {"Nome", "Ana Técnica"}, {"CREA", "RT-9"},
                      {"Categoria", 2}});
        rl = inserir(conn, QStringLiteral("TabAux_Profissionais"),
                     {{"Id_CNPJ", empresa}, {"CPF", "55566677788"}, {"Nome", "Rui Legal"}, {"CREA", ""},
                      {"Categoria", 1}});
    }
    void TearDown() override { conn.Close(); }

    qint64 count(const QString& table) { return conn.scalar(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(table)).toLongLong(); }

    sql::Connection conn;
    qint64 empresa = 0, rt = 0, rl = 0;
};
