/*
 * Runs db::AtualizarBancoDados and db::ConectarBancoDados on a copy of the shipped database and
 * checks the result code, the messages reported and the schema version left in the file. The
 * fixture's own connection first ages or damages the copy, and later reads back what happened; the
 * code under test works through a second connection. Messages pile up in one list across calls, so
 * a test that expects a message and then calls again has to clear the list in between. Where the
 * file itself is copied, replaced or made read-only, the fixture's connection is closed first and
 * reopened for the checks.
 */
#include "DbTestSupport.h"

#include "db/DatabaseUpgrade.h"
#include "db/SchemaVersion.h"
#include "platform/database/Catalog.h"
#include "platform/database/Connection.h"
#include "platform/database/Recordset.h"
#include "support/DiskFaults.h"

#include <QStringList>

#include <string>

namespace {

// Counts that tell whether the 4.2 rows are there, and not twice.
const char* const kCounts[] = {
    "SELECT COUNT(*) FROM TabAux_Topografia",
    "SELECT COUNT(*) FROM TabAux_Interesse_Historico",
    "SELECT COUNT(*) FROM TabAux_Tipo_Pavimento",
    "SELECT COUNT(*) FROM TabAux_Insercao_Unidade WHERE TpImovel = 6",
    "SELECT COUNT(*) FROM TabAux_Tipo_Unidade WHERE TpImovel = 9",
    "SELECT COUNT(*) FROM TabAux_Padrao_Acabamentos WHERE TpImovel = 10 AND [Padrão Acabamentos] = 'Normal / Alto' AND Id = 5",
    "SELECT COUNT(*) FROM TabAux_Tipo_Unidade",
    "SELECT COUNT(*) FROM TabAux_Insercao_Unidade",
};
// Matched to kCounts by position: the first query must give 7, the last 49. The two unfiltered
// totals, 44 and 49, also catch rows lost or added under other TpImovel values.
const int kExpected[] = {7, 6, 5, 4, 2, 1, 44, 49}; // as in the shipped database

} // namespace

// conn is the test's own access to the copy, apart from the connection that upgrades it; messages
// gathers what the reporting callback receives, in order.
class Upgrade : public ShippedCopy {
protected:
    void SetUp() override
    {
        // The base prepares the copy, so it has to run before conn opens it.
        ShippedCopy::SetUp();
        conn.Open(connectionString());
    }
    // Turns the copy into a database of schema 4.1: without what 4.2 and 4.3 added.
    void makeVersion41()
    {
        // The text 'antigo' makes the 'Normal / Alto' count 0 until the upgrade rewrites that row.
        // The added row with Id 8 is one the upgrade does not know and has to keep. The version is
        // lowered last, once the contents fit it.
        conn.executeScript(QStringLiteral(
            "DROP VIEW \"TAB_Apartamentos Consulta Dados\";"
            "DROP TABLE TabAux_Topografia; DROP TABLE TabAux_Interesse_Historico; DROP TABLE TabAux_Tipo_Pavimento;"
            "DELETE FROM TabAux_Insercao_Unidade WHERE TpImovel = 6;"
            "DELETE FROM TabAux_Tipo_Unidade WHERE TpImovel = 9;"
            "UPDATE TabAux_Padrao_Acabamentos SET [Padrão Acabamentos] = 'antigo' WHERE TpImovel = 10;"
            "INSERT INTO TabAux_Padrao_Acabamentos (Id, [Padrão Acabamentos], TpImovel) VALUES (8, 'Extra', 10);"
            "UPDATE TabAux_Versao SET Version = 4, Subversion = 1;"));
    }
    std::vector<int> counts()
    {
        // Same order as kCounts, so the result compares directly with kExpected.
        std::vector<int> out;
        for (const char* q : kCounts)
            out.push_back(conn.scalar(QString::fromUtf8(q)).toInt());
        return out;
    }
    // With no stored version this gives a default SchemaVersion.
    sql::SchemaVersion version() { return sql::Catalog(conn).storedVersion().value_or(sql::SchemaVersion{}); }
    int run()
    {
        // A fresh connection for each call, gone on return, while conn may stay open on the same
        // file. Nothing is cleared here: a second failing run adds to the messages of the first.
        sql::Connection doc;
        return db::AtualizarBancoDados(doc, connectionString(), [this](const QString& m) { messages << m; });
    }
    sql::Connection conn;
    QStringList messages;
};

TEST_F(Upgrade, From41ToCurrentInOneOpeningAndAgainWithoutDuplicates)
{
    // The upgrade declares the 4.2 tables itself: they must come out as the shipped schema has them.
    auto shapes = [this] {
        QStringList out;
        // One line for each table, listing name, type, not-null flag, default and key position of
        // its columns. A column without default has a NULL there, and NULL joined by || makes the
        // whole text NULL, which group_concat skips; the '-' keeps such a column in the list.
        for (const char* table : {"TabAux_Topografia", "TabAux_Interesse_Historico", "TabAux_Tipo_Pavimento"})
            out << conn.scalar(QStringLiteral("SELECT group_concat(name || ' ' || type || ' ' || \"notnull\" || ' ' || "
                                              "ifnull(dflt_value, '-') || ' ' || pk, '; ') FROM pragma_table_info(?)"),
                               {QString::fromLatin1(table)})
                       .toString();
        // SQLite drops a table's triggers along with the table, so their names belong to the
        // comparison too.
        out << conn.scalar(QStringLiteral("SELECT group_concat(name) FROM sqlite_schema WHERE type = 'trigger' "
                                          "AND tbl_name IN ('TabAux_Topografia', 'TabAux_Interesse_Historico', "
                                          "'TabAux_Tipo_Pavimento')"))
                   .toString();
        return out.join(u'\n').toStdString();
    };
    const std::string shipped = shapes();
    // Without its first table the text would begin with an empty line. Checking this now keeps the
    // later comparison from passing on two empty descriptions.
    ASSERT_FALSE(shipped.starts_with('\n'));
    makeVersion41();
    EXPECT_EQ(version(), (sql::SchemaVersion{4, 1}));
    EXPECT_EQ(run(), db::UpgradeDone);
    EXPECT_TRUE(messages.isEmpty());
    // One run crosses both steps, 4.1 to 4.2 and 4.2 to 4.3.
    EXPECT_EQ(version(), (sql::SchemaVersion{4, 3}));
    EXPECT_EQ(counts(), std::vector<int>(std::begin(kExpected), std::end(kExpected)));
    // The row unknown to the upgrade survived the rewriting of its neighbours.
    EXPECT_EQ(conn.scalar(QStringLiteral("SELECT [Padrão Acabamentos] FROM TabAux_Padrao_Acabamentos WHERE TpImovel = 10 AND Id = 8")).toString(),
              QStringLiteral("Extra"));
    EXPECT_EQ(conn.scalar(QStringLiteral("SELECT Tipologia FROM TabAux_Tipo_Unidade WHERE TpImovel = 9 AND Id = 1")).toString(),
              QStringLiteral("Armazén/Galpão"));
    EXPECT_EQ(conn.scalar(QStringLiteral("SELECT [Interesse Historico] FROM TabAux_Interesse_Historico WHERE Id = 4")).toString(),
              QStringLiteral("Séc. XIV"));
    sql::Catalog cat(conn);
    ASSERT_TRUE(cat.hasView(QString::fromLatin1(db::kConsultaDadosName)));
    EXPECT_EQ(cat.columns(QString::fromLatin1(db::kConsultaDadosName)).front().name, QStringLiteral("Id"));
    // makeVersion41 dropped the view, so this text can only come from the upgrade.
    EXPECT_EQ(cat.viewText(QString::fromLatin1(db::kConsultaDadosName)).toStdString(), std::string(db::kConsultaDadosSql));
    EXPECT_EQ(int(cat.columns(QStringLiteral("TabAux_Topografia")).size()), 3);
    EXPECT_EQ(shapes(), shipped);

    // The same upgrade again, from 4.1 with every row already there, adds nothing.
    conn.execute(QStringLiteral("UPDATE TabAux_Versao SET Subversion = 1"));
    // The tables and the view exist this time as well, so each step has to cope with finding its
    // own work done.
    EXPECT_EQ(run(), db::UpgradeDone);
    EXPECT_EQ(version(), (sql::SchemaVersion{4, 3}));
    EXPECT_EQ(counts(), std::vector<int>(std::begin(kExpected), std::end(kExpected)));

    // Current: nothing to do.
    EXPECT_EQ(run(), db::UpgradeDone);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(Upgrade, FromA42DatabaseWhoseQueryExistsAlready)
{
    // Only the number goes back; the view stays, and the step to 4.3 meets one that is already
    // there.
    conn.execute(QStringLiteral("UPDATE TabAux_Versao SET Subversion = 2"));
    EXPECT_EQ(run(), db::UpgradeDone);
    EXPECT_EQ(version(), (sql::SchemaVersion{4, 3}));
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(Upgrade, AFailedStepLeavesTheDatabaseAsItWas)
{
    makeVersion41();
    // The step to 4.2 adds rows to this table, so without it the step cannot complete.
    conn.execute(QStringLiteral("DROP TABLE TabAux_Tipo_Unidade"));
    EXPECT_EQ(run(), db::UpgradeFailed);
    // An assertion that stops the test, since front() on an empty list is undefined.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_FALSE(messages.front().isEmpty());
    EXPECT_EQ(version(), (sql::SchemaVersion{4, 1}));
    // Nothing of the step stayed: no new table, no new rows.
    sql::Catalog cat(conn);
    EXPECT_FALSE(cat.hasTable(QStringLiteral("TabAux_Topografia")));
    EXPECT_EQ(conn.scalar(QStringLiteral("SELECT COUNT(*) FROM TabAux_Insercao_Unidade WHERE TpImovel = 6")).toInt(), 0);
}

TEST_F(Upgrade, OtherVersionsAndMissingFiles)
{
    // A version newer than the upgrade knows counts as done and keeps its number.
    conn.execute(QStringLiteral("UPDATE TabAux_Versao SET Version = 5, Subversion = 0"));
    EXPECT_EQ(run(), db::UpgradeDone);
    EXPECT_EQ(version(), (sql::SchemaVersion{5, 0}));

    // A version table without a row is a failure, unlike a newer version. The single message
    // counted below also shows that the 5.0 run reported nothing.
    conn.execute(QStringLiteral("DELETE FROM TabAux_Versao"));
    EXPECT_EQ(run(), db::UpgradeFailed);
    EXPECT_EQ(messages.size(), 1);

    messages.clear();
    sql::Connection doc;
    const QString missing = QStringLiteral("Driver={x};Dbq=") + m_dir.filePath(QStringLiteral("none.db")) + QStringLiteral(";Uid=Admin;Pwd=;");
    EXPECT_EQ(db::AtualizarBancoDados(doc, missing, [this](const QString& m) { messages << m; }), db::UpgradeFailed);
    EXPECT_EQ(messages.size(), 1);
    // SQLite can create a missing file when it opens one; a mistyped path must not leave an empty
    // database behind.
    EXPECT_FALSE(QFile::exists(m_dir.filePath(QStringLiteral("none.db"))));
}

TEST_F(Upgrade, ConnectClosesTheListsAndReopens)
{
    sql::Connection doc;
    // The list passed below mixes an open recordset, one never opened and a null pointer; all
    // three have to be accepted.
    sql::Recordset uf, never;
    uf.Open(QStringLiteral("Select * From [TabAux_UF]"), conn, sql::adOpenKeyset, sql::adLockOptimistic, sql::adCmdText);
    doc.Open(connectionString());
    auto report = [this](const QString& m) { messages << m; };
    EXPECT_TRUE(db::ConectarBancoDados(doc, connectionString(), {&uf, &never, nullptr}, report));
    // uf was opened through conn, not doc, and is closed all the same.
    EXPECT_EQ(uf.State(), sql::adStateClosed);
    EXPECT_EQ(doc.State(), sql::adStateOpen);
    EXPECT_TRUE(messages.isEmpty());

    const QString missing = QStringLiteral("Dbq=") + m_dir.filePath(QStringLiteral("none.db"));
    EXPECT_FALSE(db::ConectarBancoDados(doc, missing, {}, report));
    // doc was open before this call; a failed reconnection leaves it closed instead of on the old
    // file.
    EXPECT_EQ(doc.State(), sql::adStateClosed);
    EXPECT_EQ(messages.size(), 1);
}

// A connection that fails says so in the program's words, then why in Portuguese, naming the
// file; never the database library's English text alone.
TEST_F(Upgrade, AFailedConnectionSaysWhyInPortuguese)
{
    const QString none = m_dir.filePath(QStringLiteral("none.db"));
    const QString text = m_dir.filePath(QStringLiteral("notes.db"));
    QFile notes(text);
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    // Long enough to hold a database header but without SQLite's signature, so the file exists and
    // still cannot be read as a database.
    notes.write(QByteArray(4096, 'x'));
    notes.close();
    const struct {
        QString file;
        QString why;
    } cases[] = {
        {none, QStringLiteral("O arquivo do banco de dados \"%1\" não foi encontrado.").arg(none)},
        {text, QStringLiteral("O arquivo do banco de dados \"%1\" está danificado.").arg(text)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        messages.clear();
        sql::Connection doc;
        EXPECT_FALSE(db::ConectarBancoDados(doc, QStringLiteral("Dbq=") + c.file, {},
                                            [this](const QString& m) { messages << m; }));
        // Comparing the whole list demands exactly one message with exactly this text, leaving no
        // room for the library's own wording.
        EXPECT_EQ(messages, QStringList{QStringLiteral("Não foi possível conectar ao Banco de Dados!\n\n") + c.why});
    }
}

// An opening and upgrade meeting a full or failing disk at any of its writes: each step is whole
// or absent, the failure is told once naming the file, and the next opening finishes the upgrade.
TEST_F(Upgrade, AStepMeetingTheDiskIsWholeOrAbsentAndToldOnce)
{
    makeVersion41();
    // Closed before copying, because only the main file is copied and changes still held in a -wal
    // file would be missed.
    conn.Close();
    const QString v41 = m_dir.filePath(QStringLiteral("v41.db"));
    ASSERT_TRUE(QFile::copy(m_path, v41));
    int result = 0;
    // The first callback restores the 4.1 file, the second upgrades it and keeps the code in
    // result, the third judges what is on disk.
    forEachDiskFault(
        m_dir.path().toStdString(),
        [&] {
            // The checks of the previous round left conn open on this file.
            conn.Close();
            // QFile::copy does not overwrite, so the old file has to go first. A leftover -wal or
            // -shm belongs to the previous database and must not be paired with the fresh copy.
            for (const char* suffix : {"", "-wal", "-shm"})
                QFile::remove(m_path + QLatin1String(suffix));
            ASSERT_TRUE(QFile::copy(v41, m_path));
            messages.clear();
        },
        [&](const DiskFaultRun&) { result = run(); },
        [&](const DiskFaultRun& run) {
            // The parameter run hides the fixture's method of that name, hence this->run() further
            // down.
            SCOPED_TRACE(run.what);
            conn.Open(connectionString());
            EXPECT_EQ(conn.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
            const sql::SchemaVersion v = version();
            if (result == db::UpgradeDone) {
                EXPECT_TRUE(messages.isEmpty());
                EXPECT_EQ(v, (sql::SchemaVersion{4, 3}));
            } else {
                ASSERT_EQ(messages.size(), 1);
                EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Não foi possível abrir o banco de dados: "))
                            || messages[0].startsWith(QStringLiteral("Não foi possível atualizar o banco de dados para "
                                                                     "a versão 4.3: ")))
                    << messages[0].toStdString();
                EXPECT_TRUE(messages[0].contains(m_path)) << messages[0].toStdString();
                // The 4.2 rows come with the 4.2 version, or neither does.
                EXPECT_EQ(conn.scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_schema WHERE name = "
                                                     "'TabAux_Topografia'"))
                              .toInt(),
                          v == (sql::SchemaVersion{4, 1}) ? 0 : 1);
                // A failed run may stop at 4.1 or at 4.2. If the disk fails during the second
                // step, for example, the version is 4.2 and TabAux_Topografia is there.
                EXPECT_NE(v, (sql::SchemaVersion{4, 3}));
                messages.clear();
                EXPECT_EQ(this->run(), db::UpgradeDone);
                EXPECT_TRUE(messages.isEmpty());
            }
            // Read anew, since v holds the version from before the second run.
            EXPECT_EQ(version(), (sql::SchemaVersion{4, 3}));
            EXPECT_EQ(counts(), std::vector<int>(std::begin(kExpected), std::end(kExpected)));
        });
}

// A 4.1 database the user may only read: the upgrade says once that the file can only be read,
// and the file stays as it was, to be read.
TEST_F(Upgrade, AReadOnlyOlderDatabaseIsToldOnceAndLeftAsItWas)
{
    makeVersion41();
    conn.Close();
    {
        // Lives only for this block, so the restriction ends before conn reopens the file.
        ReadOnlyPath ro(m_path.toStdString());
        EXPECT_EQ(run(), db::UpgradeFailed);
    }
    EXPECT_EQ(messages, QStringList{QStringLiteral("Não foi possível atualizar o banco de dados para a versão 4.3: o "
                                                   "arquivo do banco de dados \"%1\" só pode ser lido, não alterado.")
                                        .arg(m_path)});
    conn.Open(connectionString());
    EXPECT_EQ(version(), (sql::SchemaVersion{4, 1}));
}
