/*
 * Runs the database layer against real SQLite files and checks what callers rely on: opening,
 * handle sharing, transactions, errors, text ordering, stored values, the catalog and the reading
 * of texts. Most tests declare a TestDb first, which creates a file in its own temporary folder
 * and runs the schema script, and then work through db.open(). Since the folder goes when the
 * TestDb is destroyed, it has to outlive the connections, which the declaration order ensures. SQL
 * goes through execute and scalar, or through prepare and step where the order of rows is what
 * counts. The Types tests need no file and call the conversion functions directly.
 */
#include "TestDb.h"

#include "platform/database/Catalog.h"
#include "platform/database/Recordset.h"
#include "platform/database/Types.h"

#include <QDateTime>
#include <QFileInfo>

#include <thread>

using namespace sql;

// The key matches in either case and spaces around the path are dropped, while the space inside
// "Quoral BR.db" stays. A string with other keys but no Dbq gives an empty path. Text with no keys
// at all is taken as the path itself, a form that the next test uses when it passes a bare path to
// Open.
TEST(Connection, ReadsOnlyDbqFromTheConnectionString)
{
    const struct {
        const char* text;
        const char* path;
    } cases[] = {
        {"Driver={Microsoft Access Driver (*.mdb)};Dbq=/home/u/Quoral BR.db;Uid=Admin;Pwd=;", "/home/u/Quoral BR.db"},
        {"DBQ= /tmp/a.db ;Uid=;Pwd=;", "/tmp/a.db"},
        {"Driver={x};Uid=;Pwd=;", ""},
        {"/plain/path.db", "/plain/path.db"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(databasePathFromConnectionString(QString::fromUtf8(c.text)), QString::fromUtf8(c.path)) << c.text;
}

TEST(Connection, MissingFileFailsAndIsNeverCreated)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("nada.db"));
    Connection c;
    try {
        // SQLite's default open mode creates a file that does not exist, so Open has to prevent
        // that; a mistyped path would otherwise become a new, empty database.
        c.Open(QStringLiteral("Driver={x};Dbq=") + path + QStringLiteral(";Uid=;Pwd=;"));
        // FAIL records the failure and returns from the test body, so the catch below cannot take
        // it for the expected error.
        FAIL() << "opened a missing file";
    } catch (const Error& e) {
        EXPECT_TRUE(FAILED(e.code()));
        // The description has to name the path, so that a user can tell which file was not found.
        EXPECT_TRUE(e.description().contains(path));
    }
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(c.State(), adStateClosed);

    // A file that is no database fails too.
    QFile junk(path);
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // These bytes lack the SQLite header. The file is closed before the next Open so that the
    // buffered bytes are really on disk. SQLite reads the header lazily, on first access and not
    // when opening, so Open has to touch the contents itself for the throw below to happen there.
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    EXPECT_THROW(c.Open(path), Error);
    // A failed Open must leave the object closed, not holding a half-opened handle.
    EXPECT_FALSE(c.isOpen());
}

TEST(Connection, OneConnectionPerFileAndThread)
{
    TestDb db(QStringLiteral("CREATE TABLE T (Id INTEGER PRIMARY KEY, N INTEGER);"));
    Connection a = db.open();
    Connection b;
    // The user differs from the one in a's string, yet the handle is the same: sharing goes by
    // file and thread, not by the whole connection string.
    b.Open(db.connectionString(QStringLiteral("Admin")));
    EXPECT_EQ(a.handle(), b.handle());
    // In delete mode SQLite keeps a rollback journal that is removed at commit, so there are no
    // lasting WAL side files next to the database.
    EXPECT_EQ(a.scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("delete"));

    // Another thread gets its own connection to the same file and sees committed rows.
    a.execute(QStringLiteral("INSERT INTO T (N) VALUES (7)"));
    // Kept for its address only; the connection that supplied it is local to the thread, so the
    // pointer must not be used after the join. The handle of a stays open meanwhile, so the two
    // addresses cannot coincide through reuse.
    sqlite3* other = nullptr;
    QVariant seen;
    std::thread t([&] {
        Connection c = db.open();
        other = c.handle();
        seen = c.scalar(QStringLiteral("SELECT N FROM T"));
    });
    // The join must come before the checks: it is what makes the thread's writes to other and seen
    // visible here without a lock.
    t.join();
    EXPECT_NE(other, a.handle());
    EXPECT_EQ(seen.toInt(), 7);

    // Closing one handle leaves the other working.
    a.Close();
    // The handle is shared, so closing a must not close the SQLite connection under b. Yet a
    // itself has to refuse work from then on, even though that connection is still alive.
    EXPECT_EQ(b.scalar(QStringLiteral("SELECT count(*) FROM T")).toInt(), 1);
    EXPECT_THROW(a.execute(QStringLiteral("SELECT 1")), Error);
}

TEST(Connection, TransactionsCommitRollBackAndNest)
{
    TestDb db(QStringLiteral("CREATE TABLE T (Id INTEGER PRIMARY KEY, N INTEGER);"));
    Connection c = db.open();
    // Counts on the same connection as the inserts, which would also see uncommitted rows. A count
    // of 0 after the first block therefore means that the row was undone, not merely hidden.
    auto count = [&] { return c.scalar(QStringLiteral("SELECT count(*) FROM T")).toInt(); };
    {
        // The destructor rolls back unless commit was called, so leaving the scope early, by
        // return or exception, undoes the work.
        Transaction tx(c);
        c.execute(QStringLiteral("INSERT INTO T (N) VALUES (1)"));
    } // not committed
    EXPECT_EQ(count(), 0);
    {
        Transaction outer(c);
        c.execute(QStringLiteral("INSERT INTO T (N) VALUES (1)"));
        {
            // SQLite has no nested BEGIN, so the inner level needs something like a savepoint. Its
            // rollback removes only the row with N = 2; the outer commit then keeps the row with N
            // = 1, giving a final count of 1.
            Transaction inner(c);
            c.execute(QStringLiteral("INSERT INTO T (N) VALUES (2)"));
        } // inner rolled back alone
        EXPECT_EQ(c.transactionDepth(), 1);
        outer.commit();
    }
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(c.transactionDepth(), 0);
    // With the depth back at 0 there is nothing to commit, and that is reported as an error
    // instead of being ignored.
    EXPECT_THROW(c.CommitTrans(), Error);
}

TEST(Connection, ErrorsCarryCodeMessageSourceAndDescription)
{
    TestDb db(QStringLiteral("CREATE TABLE T (Id INTEGER PRIMARY KEY, N INTEGER NOT NULL);"));
    Connection c = db.open();
    try {
        c.execute(QStringLiteral("SELECT * FROM Nenhuma"));
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.code(), E_FAIL);
        EXPECT_TRUE(e.message().contains(QStringLiteral("no such table")));
        EXPECT_FALSE(e.source().isEmpty());
        EXPECT_TRUE(e.description().contains(QStringLiteral("Nenhuma")));
        // E_FAIL is 0x80004005; the text prints the eight hex digits without the 0x prefix and
        // ends each line with a plain newline.
        EXPECT_TRUE(e.fourLineText().startsWith(QStringLiteral("Error:80004005.\nErrorMessage:")));
    }
    try {
        c.execute(QStringLiteral("INSERT INTO T (N) VALUES (NULL)"));
        FAIL();
    } catch (const Error& e) {
        // A broken constraint gets its own code instead of the general E_FAIL, so callers can tell
        // refused data from a faulty statement.
        EXPECT_EQ(e.code(), DB_E_INTEGRITYVIOLATION);
    }
    // A code without a known message falls back to its hex value, here with the 0x prefix.
    EXPECT_EQ(messageForCode(static_cast<HRESULT>(0x80041234u)), QStringLiteral("Unknown error 0x80041234"));
}

TEST(Connection, FoldingCollationAndLikeIgnoreCaseAndAccents)
{
    TestDb db(QStringLiteral("CREATE TABLE M (Id INTEGER PRIMARY KEY, Nome VARCHAR(50));"
                             "INSERT INTO M (Nome) VALUES ('São Paulo'), ('SAO PAULO'), ('Sorocaba'), ('sé'), ('Santos');"));
    Connection c = db.open();
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT count(*) FROM M WHERE Nome = 'sao paulo' COLLATE PTFOLD")).toInt(), 2);
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT count(*) FROM M WHERE Nome LIKE '%SÃO%'")).toInt(), 2);
    // The underscore stands for exactly one character. Only 'sé' fits, so é has to count as one
    // character although it takes two bytes in UTF-8.
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT count(*) FROM M WHERE Nome LIKE 'S_'")).toInt(), 1);
    // PTFOLD treats 'São Paulo' and 'SAO PAULO' as equal, so Id is needed as a second key; without
    // it their order would be undefined.
    Statement st = c.prepare(QStringLiteral("SELECT Nome FROM M ORDER BY Nome COLLATE PTFOLD, Id"));
    QStringList order;
    while (st.step())
        order << st.columnText(0);
    EXPECT_EQ(order, (QStringList{QStringLiteral("Santos"), QStringLiteral("São Paulo"), QStringLiteral("SAO PAULO"),
                                  QStringLiteral("sé"), QStringLiteral("Sorocaba")}));
    EXPECT_EQ(foldKey(QStringLiteral("Ação ÇÉÜ")), QStringLiteral("acao ceu"));
    EXPECT_EQ(foldCompare(QStringLiteral("José"), QStringLiteral("JOSE")), 0);
    // A text that is a prefix of another sorts first, even when case and accents differ in the
    // rest.
    EXPECT_LT(foldCompare(QStringLiteral("Jos"), QStringLiteral("josé")), 0);
}

// Lists of names sort the Portuguese way: case and accents folded first, then the plain letter
// before its accented forms.
TEST(Connection, PortugueseOrderPutsAccentsAfterTheirBaseLetter)
{
    const QStringList expected = {QStringLiteral("Águas de Lindóia"), QStringLiteral("Atibaia"), QStringLiteral("Ébano"),
                                  QStringLiteral("Santos"),          QStringLiteral("sao bento"), QStringLiteral("Sao Paulo"),
                                  QStringLiteral("São Paulo"),       QStringLiteral("Sorocaba"), QStringLiteral("Zé Doca")};
    TestDb db(QStringLiteral("CREATE TABLE M (Id INTEGER PRIMARY KEY, Nome VARCHAR(50));"
                             "INSERT INTO M (Nome) VALUES ('Sorocaba'), ('Zé Doca'), ('São Paulo'), ('Atibaia'), "
                             "('Sao Paulo'), ('Ébano'), ('sao bento'), ('Santos'), ('Águas de Lindóia');"));
    Connection c = db.open();
    // No second key is needed here: where the folded texts tie, PTBR itself decides. 'São Paulo'
    // is inserted before 'Sao Paulo' but must come out after it, while 'sao bento' precedes both
    // because b comes before p, whatever the case.
    Statement st = c.prepare(QStringLiteral("SELECT Nome FROM M ORDER BY Nome COLLATE PTBR"));
    QStringList order;
    while (st.step())
        order << st.columnText(0);
    EXPECT_EQ(order, expected);
    // A recordset sorted in memory keeps the same order.
    Recordset rs;
    // The query has no ORDER BY, so the order checked below can come only from setSort.
    rs.Open(QStringLiteral("SELECT Nome FROM M"), c, adOpenStatic, adLockReadOnly);
    rs.setSort(QStringLiteral("Nome ASC"));
    QStringList sorted;
    for (rs.MoveFirst(); !rs.EndOfFile(); rs.MoveNext())
        sorted << rs.value(QStringLiteral("Nome")).toString();
    EXPECT_EQ(sorted, expected);
}

TEST(Connection, YesNoAndDatesAreStoredInOneForm)
{
    TestDb db(QStringLiteral("CREATE TABLE T (Id INTEGER PRIMARY KEY, F YESNO, D DATETIME);"));
    Connection c = db.open();
    // Id is left out, so SQLite numbers the rows 1 and 2, which the queries below rely on.
    c.execute(QStringLiteral("INSERT INTO T (F, D) VALUES (?, ?)"), {true, QDateTime(QDate(2021, 4, 3), QTime(9, 5))});
    c.execute(QStringLiteral("INSERT INTO T (F, D) VALUES (?, ?)"), {false, QVariant()});
    // True is stored as -1, as Access does, so SQL that compares a yes/no column with 1 would miss
    // it.
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT F FROM T WHERE Id = 1")).toInt(), -1);
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT F FROM T WHERE Id = 2")).toInt(), 0);
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT D FROM T WHERE Id = 1")).toString(), QStringLiteral("2021-04-03 09:05:00"));
    // Any non-zero number written to a yes/no column means true.
    EXPECT_EQ(toStorage(5, ColumnKind::Bool).toInt(), -1);
    EXPECT_EQ(toStorage(QStringLiteral("False"), ColumnKind::Bool).toInt(), 0);
    // The way back: toKind turns the stored -1 into a real bool for callers.
    EXPECT_EQ(toKind(-1, ColumnKind::Bool), QVariant(true));
    // Currency keeps four decimals, rounded and not cut: 12.345678 becomes 12.3457.
    EXPECT_EQ(toStorage(12.345678, ColumnKind::Currency).toDouble(), 12.3457);
}

TEST(Connection, AccessFunctionsRun)
{
    TestDb db;
    Connection c = db.open();
    // Several rows fix Access behaviour that plain SQLite lacks. A date between # signs is month
    // first, so #4/3/2021# is 3 April; & joins texts, where SQLite would do a bitwise and. CLng
    // rounds a half to the even neighbour, so 2.5 gives 2, and Len counts characters, so 'ação' is
    // 4 and not its 6 UTF-8 bytes.
    const struct {
        const char* expr;
        QVariant expected;
    } cases[] = {
        {"IIf(1 > 0, 'a', 'b')", QStringLiteral("a")},
        {"Nz(NULL, 3)", 3},
        {"UCase('ação')", QStringLiteral("AÇÃO")},
        {"LCase('ABC')", QStringLiteral("abc")},
        {"Mid('Quoral', 2, 3)", QStringLiteral("uor")},
        {"Len('ação')", 4},
        {"Left('Quoral', 2)", QStringLiteral("Qu")},
        {"Right('Quoral', 3)", QStringLiteral("ral")},
        {"CLng(2.5)", 2},
        {"Val('12.5abc')", 12.5},
        {"Year(#4/3/2021#)", 2021},
        {"Month(#4/3/2021#)", 4},
        {"Day(#4/3/2021#)", 3},
        {"'a' & 'b'", QStringLiteral("ab")},
    };
    for (const auto& cs : cases) {
        const QVariant v = c.scalar(QStringLiteral("SELECT ") + QString::fromUtf8(cs.expr));
        // Both sides are compared as text, so the test does not depend on whether a function
        // returns an integer or a real.
        EXPECT_EQ(v.toString(), cs.expected.toString()) << cs.expr;
    }
}

TEST(Catalog, TablesColumnsIndexesViewsAndVersion)
{
    TestDb db;
    Connection c = db.open();
    Catalog cat(c);
    cat.createTable(QStringLiteral("TabAux_Versao"),
                    {{QStringLiteral("Version"), QStringLiteral("SMALLINT")}, {QStringLiteral("Subversion"), QStringLiteral("INTEGER")}});
    // A version table without rows is a normal state and gives no value, not an error or version
    // 0.
    EXPECT_EQ(cat.storedVersion(), std::nullopt);
    // The second row shows that setStoredVersion changes just the row that storedVersion reads:
    // after the update to 4.3, the row with version 9 must still be there.
    c.execute(QStringLiteral("INSERT INTO TabAux_Versao VALUES (4, 1), (9, 9)"));
    EXPECT_EQ(cat.storedVersion(), (SchemaVersion{4, 1}));
    cat.setStoredVersion({4, 3});
    EXPECT_EQ(cat.storedVersion(), (SchemaVersion{4, 3}));
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT count(*) FROM TabAux_Versao WHERE Version = 9")).toInt(), 1);

    cat.createTable(QStringLiteral("TabAux_Topografia"),
                    {{QStringLiteral("Id"), QStringLiteral("INTEGER"), ColumnDef::AutoKey},
                     {QStringLiteral("Topografia"), QStringLiteral("VARCHAR(50)")},
                     {QStringLiteral("TpImovel"), QStringLiteral("SMALLINT"), ColumnDef::NotNull, 1}});
    // Table names are matched without regard to case, and an existing table is never replaced.
    EXPECT_THROW(cat.createTable(QStringLiteral("tabaux_topografia"), {{QStringLiteral("X"), QStringLiteral("INTEGER")}}),
                 Error);
    // The name contains spaces, so it works only if the catalog quotes identifiers in the SQL it
    // builds.
    cat.createIndex(QStringLiteral("IX Topo TpImovel"), QStringLiteral("TabAux_Topografia"), {QStringLiteral("TpImovel")});
    EXPECT_TRUE(cat.hasIndex(QStringLiteral("IX Topo TpImovel")));
    const auto cols = cat.columns(QStringLiteral("TabAux_Topografia"));
    ASSERT_EQ(cols.size(), 3u);
    EXPECT_TRUE(cols[0].primaryKey);
    EXPECT_EQ(cols[1].kind, ColumnKind::Text);
    // Ordinals start at 1 while the vector starts at 0, so the element at index 2 has ordinal 3.
    EXPECT_EQ(cols[2].ordinal, 3);
    EXPECT_TRUE(cols[2].notNull);
    EXPECT_EQ(cols[2].defaultValue.toString(), QStringLiteral("1"));
    EXPECT_THROW(cat.columns(QStringLiteral("Nenhuma")), Error);

    // The tabs and repeated spaces are deliberate: viewText must give back the text character for
    // character, not a tidied form.
    const QString text = QStringLiteral("SELECT Id,\t\t\t   Topografia FROM TabAux_Topografia");
    cat.createView(QStringLiteral("Topo Consulta"), text);
    EXPECT_TRUE(cat.hasView(QStringLiteral("topo consulta")));
    EXPECT_EQ(cat.viewText(QStringLiteral("Topo Consulta")), text);
    EXPECT_THROW(cat.createView(QStringLiteral("Topo Consulta"), text), Error);
    // Column names given with the view; the text still comes back as given.
    const QString joined = QStringLiteral("SELECT a.Id, b.Id FROM TabAux_Topografia AS a INNER JOIN (TabAux_Topografia "
                                          "AS b INNER JOIN TabAux_Versao ON 1) ON a.Id = b.Id");
    // The quotes in the name have to be doubled when it is used as an SQL identifier. Both
    // selected columns are called Id, so the given names are what tells them apart; viewText must
    // leave that column list out.
    cat.createView(QStringLiteral("Topo \"Pares\""), joined, {QStringLiteral("Id"), QStringLiteral("Par (Id)")});
    EXPECT_EQ(cat.viewText(QStringLiteral("Topo \"Pares\"")), joined);
    const auto viewCols = cat.columns(QStringLiteral("Topo \"Pares\""));
    ASSERT_EQ(viewCols.size(), 2u);
    EXPECT_EQ(viewCols[1].name, QStringLiteral("Par (Id)"));
    // Both lists are sorted by name, not by creation: 'Topo Consulta' was created first but comes
    // second, because a quote sorts before C. Views and tables do not appear in each other's list.
    EXPECT_EQ(cat.views(), (QStringList{QStringLiteral("Topo \"Pares\""), QStringLiteral("Topo Consulta")}));
    EXPECT_EQ(cat.tables(), (QStringList{QStringLiteral("TabAux_Topografia"), QStringLiteral("TabAux_Versao")}));
}

// Cell texts as stored: plain and accented, empty apart from null, numbers and blobs as texts.
TEST(Connection, ColumnTextKeepsEveryKindOfCell)
{
    // V is declared without a type, so SQLite converts nothing on insert and each cell keeps its
    // own kind.
    TestDb db(QStringLiteral("CREATE TABLE T (Id INTEGER PRIMARY KEY, V);"
                             "INSERT INTO T (V) VALUES ('Rua'), ('Niterói – 日本'), (''), (NULL), (12), (1.5),"
                             " (x'41420043'), ('tab\there');"));
    Connection c = db.open();
    Statement st = c.prepare(QStringLiteral("SELECT V FROM T ORDER BY Id"));
    // The blob holds A, B, a zero byte and C. The explicit length of 4 keeps the zero inside the
    // expected text, where a plain literal would end at it.
    const QString expected[] = {QStringLiteral("Rua"), QString::fromUtf8("Niterói – 日本"), QStringLiteral(""), QString(),
                                QStringLiteral("12"), QStringLiteral("1.5"), QStringView(u"AB\0C", 4).toString(),
                                QStringLiteral("tab\there")};
    for (const QString& e : expected) {
        ASSERT_TRUE(st.step());
        const QString got = st.columnText(0);
        EXPECT_EQ(got, e);
        // QString treats null and empty as equal, so the comparison above cannot tell the NULL
        // cell from the '' cell; this check does.
        EXPECT_EQ(got.isNull(), e.isNull()) << e.toStdString();
    }
    EXPECT_FALSE(st.step());
}

// Dates as stored and as other programs wrote them; each text read twice, the second time from
// what the first reading kept.
TEST(Types, DatesReadFromTheirStoredTexts)
{
    const QDate maio(2021, 5, 4);
    // A zone offset is applied to give UTC: 23:30 at -03:00 becomes 02:30 on the next day.
    // Fractions are cut to milliseconds, so .9996 gives 999 and never carries into the next
    // second. Impossible dates, hour 24 and an offset with a one-digit hour give an invalid value
    // instead of a nearby one. The slashed form is refused here, while dateFromText in the last
    // test accepts it.
    const struct {
        const char* text;
        QDateTime expected;
    } cases[] = {
        {"2021-05-04 00:00:00", QDateTime(maio, QTime(0, 0))},
        {"2021-05-04", QDateTime(maio, QTime(0, 0))},
        {" 1998-12-31 23:59:58 ", QDateTime(QDate(1998, 12, 31), QTime(23, 59, 58))},
        {"2021-05-04 07:30", QDateTime(maio, QTime(7, 30))},
        {"2021-05-04T07:30:15", QDateTime(maio, QTime(7, 30, 15))},
        {"2021-05-04 07:30:15.25", QDateTime(maio, QTime(7, 30, 15, 250))},
        {"2021-05-04 07:30:15.9996", QDateTime(maio, QTime(7, 30, 15, 999))},
        {"2021-05-04T07:30:15Z", QDateTime(maio, QTime(7, 30, 15))},
        {"2021-05-04T07:30:15.500Z", QDateTime(maio, QTime(7, 30, 15, 500))},
        {"2021-05-04 07:30-03:00", QDateTime(maio, QTime(10, 30))},
        {"2021-05-04T23:30:00-03:00", QDateTime(QDate(2021, 5, 5), QTime(2, 30))},
        {"2021-05-04 07:30:15+00:00", QDateTime(maio, QTime(7, 30, 15))},
        {"2021-05-04 07:30:15+3:00", QDateTime()},
        {"2024-02-29 12:00:00", QDateTime(QDate(2024, 2, 29), QTime(12, 0))},
        {"2021-02-29 12:00:00", QDateTime()},
        {"2021-13-01 00:00:00", QDateTime()},
        {"2021-05-04 24:00:00", QDateTime()},
        {"2021-05-04 07:60", QDateTime()},
        {"0000-01-01", QDateTime()},
        {"04/05/2021", QDateTime()},
        {"2021-05-0x", QDateTime()},
        {"", QDateTime()},
    };
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto& c : cases) {
            const QDateTime got = fromDbDateTime(QString::fromLatin1(c.text));
            EXPECT_EQ(got.isValid(), c.expected.isValid()) << c.text;
            if (c.expected.isValid()) {
                EXPECT_EQ(got, c.expected) << c.text;
                // Checked apart because QDateTime equality compares moments, not time specs. Even
                // texts with Z or an offset come back labelled as local time, so that stored dates
                // compare alike.
                EXPECT_EQ(got.timeSpec(), Qt::LocalTime) << c.text;
            }
        }
    }
}

// What another program or a workbook wrote as text in a column of numbers, yes/no or dates, read
// as the people who typed it read it.
TEST(Types, TextsOfOtherProgramsReadAsTheirWritersMeantThem)
{
    // With a comma present, points are thousands separators: 1.234,56 is 1234.56. Without one, the
    // point is the decimal sign, as in 12.5. Number and truth are read independently, so "Sim" has
    // no number but is true, while "12abc" has no number and is false. "inf" is refused although
    // common C parsers accept it.
    const struct {
        const char* text;
        std::optional<double> number;
        bool truth;
    } numbers[] = {
        {"12,5", 12.5, true},      {" 1.234,56 ", 1234.56, true}, {"12.5", 12.5, true}, {"-3", -3.0, true},
        {"1e3", 1000.0, true},     {"0", 0.0, false},             {"0,0", 0.0, false},  {"12abc", std::nullopt, false},
        {"", std::nullopt, false}, {"inf", std::nullopt, false},  {"Sim", std::nullopt, true},
        {" sim ", std::nullopt, true}, {"S", std::nullopt, true}, {"VERDADEIRO", std::nullopt, true},
        {"true", std::nullopt, true}, {"Não", std::nullopt, false}, {"false", std::nullopt, false},
    };
    for (const auto& c : numbers) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(numberFromText(QString::fromUtf8(c.text)), c.number);
        EXPECT_EQ(truthFromText(QString::fromUtf8(c.text)), c.truth);
    }
    // Day comes first with slashes or points, so 01/03/2024 is 1 March, the opposite of the #
    // literals in SQL. Year-first texts are accepted too, even with one-digit months. A bad time
    // spoils the whole value: 25:00 gives an invalid result, not the date alone.
    const struct {
        const char* text;
        QDateTime expected;
    } dates[] = {
        {"01/03/2024", QDateTime(QDate(2024, 3, 1), QTime(0, 0))},
        {"1/3/2024 14:30", QDateTime(QDate(2024, 3, 1), QTime(14, 30))},
        {"05.03.2014 10:30", QDateTime(QDate(2014, 3, 5), QTime(10, 30))},
        {"2014-03-05 10:30:15", QDateTime(QDate(2014, 3, 5), QTime(10, 30, 15))},
        {"2014-3-5", QDateTime(QDate(2014, 3, 5), QTime(0, 0))},
        {"2021-05-04T07:30:15Z", QDateTime(QDate(2021, 5, 4), QTime(7, 30, 15))},
        {"31/02/2014", QDateTime()},
        {"01/03/2024 25:00", QDateTime()},
        {"03/2024", QDateTime()},
        {"amanhã", QDateTime()},
    };
    for (const auto& c : dates)
        EXPECT_EQ(dateFromText(QString::fromUtf8(c.text)), c.expected) << c.text;
}

