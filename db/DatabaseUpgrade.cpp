/*
 * Brings a property database up to the current schema and reopens the program's connection to it.
 * AtualizarBancoDados reads the stored version again after each step, and that version alone picks
 * the next one, so the steps never call each other. A step changes tables, rows or views and then
 * writes its version, all ahead of one commit. Exceptions travel up to AtualizarBancoDados or
 * ConectarBancoDados, which turn them into Portuguese text for the reporter and a failure result.
 */
#include "db/DatabaseUpgrade.h"

#include "db/SchemaVersion.h"
#include "platform/database/Catalog.h"
#include "platform/database/Connection.h"
#include "platform/database/Recordset.h"
#include "platform/database/WriteRefusal.h"

#include <exception>

namespace db {

namespace {

const QString kCannotConnect = QStringLiteral("Não foi possível conectar ao Banco de Dados!");
const QString kCannotAccess = QStringLiteral("Não foi possível acessar o Banco de Dados!");

// Lookup tables that schema 4.2 brought, as the current schema declares them.
const char* const kTables42[] = {
    R"(CREATE TABLE IF NOT EXISTS "TabAux_Topografia" (
  "TpImovel" INTEGER NOT NULL DEFAULT 0,
  "Id" INTEGER,
  "Topografia" VARCHAR(50),
  PRIMARY KEY ("TpImovel", "Id")
))",
    R"(CREATE TRIGGER IF NOT EXISTS "TabAux_Topografia_NewId" AFTER INSERT ON "TabAux_Topografia" WHEN NEW."Id" IS NULL BEGIN
  UPDATE "TabAux_Topografia" SET "Id" = (SELECT COALESCE(MAX("Id"), -1) + 1 FROM "TabAux_Topografia" WHERE "TpImovel" = NEW."TpImovel")
   WHERE rowid = NEW.rowid;
END)",
    R"(CREATE TABLE IF NOT EXISTS "TabAux_Interesse_Historico" (
  "Id" INTEGER PRIMARY KEY,
  "Interesse Historico" VARCHAR(50)
))",
    R"(CREATE TABLE IF NOT EXISTS "TabAux_Tipo_Pavimento" (
  "Id" INTEGER PRIMARY KEY,
  "Pavimento" VARCHAR(50)
))",
};

// A seed row of a list whose Ids restart for each property type, so the key is the pair. The types
// match PropertyTableName: 6 is TAB_Glebas and 9 is TAB_Armazens.
struct TypedRow {
    int tpImovel;
    int id;
    const char* text;
};

const TypedRow kTopografia[] = {{6, 0, "Não informado"}, {6, 1, "Alto"}, {6, 2, "Elevado"}, {6, 3, "Acidentado"},
                                {6, 4, "Declive > 10%"}, {6, 5, "Aclive > 10%"}, {6, 6, "Plano"}};
// The position in the array becomes the Id, here and in kTipoPavimento: "Brita" stands at index 2
// and gets Id 2. Rows already stored are kept, so reordering would make one Id mean different
// texts in different databases.
const char* const kInteresseHistorico[] = {"Não informado", "Séc.XVI ou anterior", "Séc. XVII", "Séc. XVIII",
                                           "Séc. XIV", "Séc. XX"};
const char* const kTipoPavimento[] = {"Não informado", "Terra", "Brita", "Asfalto", "Concreto"};
const TypedRow kInsercao[] = {{6, 0, "Não informado"}, {6, 1, "Zona Urbana"}, {6, 2, "Área de expansão urbana"},
                              {6, 3, "Zona rural"}};
const char* const kPadraoSitios[] = {"Não informado", "Mínimo", "Baixo", "Normal / Baixo",
                                     "Normal", "Normal / Alto", "Alto", "Luxo"};
const TypedRow kTipoUnidade[] = {{9, 0, "Não informado"}, {9, 1, "Armazén/Galpão"}};

// Adds a row of a per-type list unless its (TpImovel, Id) is there already.
void addTypedRow(sql::Connection& conn, const QString& table, const QString& textColumn, const TypedRow& row)
{
    // The first three bound values follow the column list (Id, TpImovel, text), the last two the
    // key test (TpImovel, Id). A row whose key exists keeps its own text, even if it differs from
    // the seed.
    const QString t = sql::quoteIdentifier(table);
    conn.execute(QStringLiteral("INSERT INTO %1 (\"Id\", \"TpImovel\", %2) SELECT ?, ?, ? WHERE NOT EXISTS "
                                "(SELECT 1 FROM %1 WHERE \"TpImovel\" = ? AND \"Id\" = ?)")
                     .arg(t, sql::quoteIdentifier(textColumn)),
                 {row.id, row.tpImovel, QString::fromUtf8(row.text), row.tpImovel, row.id});
}

void addRow(sql::Connection& conn, const QString& table, const QString& textColumn, int id, const char* text)
{
    // OR IGNORE relies on "Id" being the primary key, as it is in both tables filled this way. On
    // a table without a unique Id, a repeated run would add duplicates.
    conn.execute(QStringLiteral("INSERT OR IGNORE INTO %1 (\"Id\", %2) VALUES (?, ?)")
                     .arg(sql::quoteIdentifier(table), sql::quoteIdentifier(textColumn)),
                 {id, QString::fromUtf8(text)});
}

QString messageOf(const std::exception& e)
{
    if (const auto* err = dynamic_cast<const sql::Error*>(&e))
        return err->message().isEmpty() ? err->description() : err->message();
    return kCannotAccess;
}

// Why the database could not be opened or a step written, in Portuguese, naming the file when
// the disk or the file refused it.
QString failure(const QString& what, const std::exception& e)
{
    const auto* err = dynamic_cast<const sql::Error*>(&e);
    // Code 0 means SQLite gave no reason to translate, so the error's own text is all there is. A
    // worded error is already a full sentence and goes out without the prefix.
    if (!err || err->sqliteCode() == 0)
        return messageOf(e);
    if (err->isWorded())
        return err->message();
    return QStringLiteral("%1: %2.").arg(what, sql::failureReason(*err));
}

// A failed connection: the fixed first line, then why, in Portuguese, when the layer knows it.
QString cannotConnect(const sql::Error& e)
{
    QString why;
    if (e.isWorded())
        why = e.message();
    else if (e.sqliteCode() != 0) {
        // The reason is written to follow a colon, as in failure(). Here it stands as its own
        // sentence, so "abc" becomes "Abc."
        why = sql::failureReason(e);
        why = why.left(1).toUpper() + why.mid(1) + QLatin1Char('.');
    }
    return why.isEmpty() ? kCannotConnect : kCannotConnect + QStringLiteral("\n\n") + why;
}

} // namespace

void UpgradeStep41(sql::Connection& conn)
{
    sql::Transaction tx(conn);
    // The order in kTables42 matters: the trigger needs its table. The seeds carry their Ids and
    // do not fire it; a later insert with a null Id gets the highest Id of its type plus one, so 7
    // after the seeded 0 to 6, or 0 for a type with no rows.
    for (const char* ddl : kTables42)
        conn.execute(QString::fromUtf8(ddl));
    for (const TypedRow& row : kTopografia)
        addTypedRow(conn, QStringLiteral("TabAux_Topografia"), QStringLiteral("Topografia"), row);
    for (int i = 0; i < int(std::size(kInteresseHistorico)); ++i)
        addRow(conn, QStringLiteral("TabAux_Interesse_Historico"), QStringLiteral("Interesse Historico"), i,
               kInteresseHistorico[i]);
    for (int i = 0; i < int(std::size(kTipoPavimento)); ++i)
        addRow(conn, QStringLiteral("TabAux_Tipo_Pavimento"), QStringLiteral("Pavimento"), i, kTipoPavimento[i]);
    for (const TypedRow& row : kInsercao)
        addTypedRow(conn, QStringLiteral("TabAux_Insercao_Unidade"), QStringLiteral("Inserção"), row);
    // These rows are rewritten, not added: type 10 gets its own wording for Ids 0 to 7, replacing
    // whatever text was there. An Id that has no row stays absent.
    for (int i = 0; i < int(std::size(kPadraoSitios)); ++i)
        conn.execute(QStringLiteral("UPDATE \"TabAux_Padrao_Acabamentos\" SET \"Padrão Acabamentos\" = ? "
                                    "WHERE \"TpImovel\" = 10 AND \"Id\" = ?"),
                     {QString::fromUtf8(kPadraoSitios[i]), i});
    for (const TypedRow& row : kTipoUnidade)
        addTypedRow(conn, QStringLiteral("TabAux_Tipo_Unidade"), QStringLiteral("Tipologia"), row);
    // Written inside the transaction, so 4.2 is never recorded without its tables and rows.
    // AtualizarBancoDados depends on this value to choose the next step.
    sql::Catalog(conn).setStoredVersion({4, 2});
    tx.commit();
}

void UpgradeStep42(sql::Connection& conn)
{
    sql::Transaction tx(conn);
    sql::Catalog cat(conn);
    // A view left by an earlier run counts as done instead of blocking every later opening.
    if (!cat.hasView(QString::fromLatin1(kConsultaDadosName)))
        createConsultaDadosView(cat);
    // The target is the current-version constants, not a fixed pair as in UpgradeStep41. Raising
    // them for a further step would make this one mark a 4.2 database as current and skip that
    // step.
    cat.setStoredVersion({kCurrentVersion, kCurrentSubversion});
    tx.commit();
}

int AtualizarBancoDados(sql::Connection& conn, const QString& connectionString, const Reporter& report)
{
    // The reporter may be empty, and calling an empty std::function throws, hence the test.
    auto fail = [&](const QString& message) {
        if (report)
            report(message);
        return int(UpgradeFailed);
    };
    // Opening has its own try block so that its message speaks of opening the file, not of
    // upgrading it.
    try {
        conn.Open(connectionString);
    } catch (const std::exception& e) {
        return fail(failure(QStringLiteral("Não foi possível abrir o banco de dados"), e));
    }
    try {
        sql::Catalog cat(conn);
        for (;;) {
            const auto version = cat.storedVersion();
            if (!version)
                return fail(kCannotAccess);
            // A 4.1 database takes three passes: the first stores 4.2, the second stores the
            // current version, and the third matches no step and returns. Each step must store a
            // version other than the one that selected it, or the loop would not end.
            if (version->major == 4 && version->minor == 1)
                UpgradeStep41(conn);
            else if (version->major == 4 && version->minor == 2)
                UpgradeStep42(conn);
            else
                return UpgradeDone; // current, or a version this program does not upgrade
        }
    } catch (const std::exception& e) {
        // The message names the final version whichever step failed. A step committed earlier
        // stays, so if the second one fails the database remains at 4.2 and the next run resumes
        // there.
        return fail(failure(QStringLiteral("Não foi possível atualizar o banco de dados para a versão %1.%2")
                                .arg(kCurrentVersion)
                                .arg(kCurrentSubversion),
                            e));
    }
}

bool ConectarBancoDados(sql::Connection& conn, const QString& connectionString,
                        const std::vector<sql::Recordset*>& lookupLists, const Reporter& report)
{
    try {
        // The lists are closed before their connection, and null entries are skipped. They stay
        // closed on success and on failure alike, so the caller has to load them again.
        for (sql::Recordset* rs : lookupLists)
            if (rs && rs->State() == sql::adStateOpen)
                rs->Close();
        // AtualizarBancoDados leaves its connection open, so the same object can arrive here open
        // and is closed before the new Open.
        if (conn.State() == sql::adStateOpen)
            conn.Close();
        conn.Open(connectionString);
        return true;
    } catch (const sql::Error& e) {
        if (report)
            report(cannotConnect(e));
    } catch (const std::exception&) {
        if (report)
            report(kCannotConnect);
    }
    return false;
}

} // namespace db
