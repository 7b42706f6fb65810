#include "TestDb.h"

#include "platform/database/Recordset.h"

#include <QDateTime>

#include <functional>
#include <limits>

using namespace sql;

namespace {

const char* kSchema =
    "CREATE TABLE TabAux_Municipios (Id INTEGER PRIMARY KEY AUTOINCREMENT, Municipio VARCHAR(60), Cod_UF INTEGER,"
    " Capital YESNO DEFAULT 0, Area DOUBLE, Fundacao DATETIME);"
    "INSERT INTO TabAux_Municipios (Municipio, Cod_UF, Capital, Area, Fundacao) VALUES"
    " ('São Paulo', 35, -1, 1521.1, '1554-01-25 00:00:00'),"
    " ('Campinas', 35, 0, 794.4, '1774-07-14 00:00:00'),"
    " ('Rio de Janeiro', 33, -1, 1200.3, '1565-03-01 00:00:00'),"
    " ('Niterói', 33, 0, NULL, NULL),"
    " ('D''Ávila', 29, 0, 10, NULL);"
    "CREATE TABLE TabAux_UF (Id INTEGER PRIMARY KEY, UF VARCHAR(2));"
    "INSERT INTO TabAux_UF VALUES (29, 'BA'), (33, 'RJ'), (35, 'SP');";

struct Rs : ::testing::Test {
    TestDb db{QString::fromUtf8(kSchema)};
    Connection conn = db.open();
    Recordset rs;
    void openMunicipios(int lock = adLockOptimistic)
    {
        rs.Open(QStringLiteral("Select * From [TabAux_Municipios]"), conn, adOpenKeyset, lock, adCmdText);
    }
    QStringList names()
    {
        QStringList out;
        if (rs.RecordCount() == 0)
            return out;
        rs.MoveFirst();
        while (!rs.EndOfFile()) {
            out << rs.value(QStringLiteral("Municipio")).toString();
            rs.MoveNext();
        }
        return out;
    }
};

} // namespace

TEST_F(Rs, FieldsHaveTheDeclaredTypes)
{
    openMunicipios();
    ASSERT_EQ(rs.fieldCount(), 6);
    EXPECT_EQ(rs.value(0).typeId(), QMetaType::Int);
    EXPECT_EQ(rs.value(QStringLiteral("municipio")).toString(), QStringLiteral("São Paulo"));
    EXPECT_EQ(rs.value(QStringLiteral("Capital")), QVariant(true));
    EXPECT_EQ(rs.value(QStringLiteral("Area")).typeId(), QMetaType::Double);
    EXPECT_EQ(rs.value(QStringLiteral("Fundacao")).toDateTime(), QDateTime(QDate(1554, 1, 25), QTime(0, 0)));
    rs.setAbsolutePosition(4);
    EXPECT_TRUE(rs.value(QStringLiteral("Area")).isNull());
    EXPECT_EQ(rs.value(QStringLiteral("Area")).typeId(), QMetaType::Double);
    try {
        rs.value(QStringLiteral("Nenhum"));
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.code(), ADO_E_ITEMNOTFOUND);
    }
    EXPECT_EQ(rs.baseTable(), QStringLiteral("TabAux_Municipios"));
}

TEST_F(Rs, NavigationPositionsAndBookmarks)
{
    openMunicipios();
    EXPECT_EQ(rs.RecordCount(), 5);
    EXPECT_FALSE(rs.BOF());
    EXPECT_EQ(rs.AbsolutePosition(), 1);
    rs.MovePrevious();
    EXPECT_TRUE(rs.BOF());
    EXPECT_EQ(rs.AbsolutePosition(), adPosBOF);
    EXPECT_THROW(rs.MovePrevious(), Error);
    EXPECT_THROW(rs.value(0), Error);
    rs.MoveLast();
    EXPECT_EQ(rs.AbsolutePosition(), 5);
    const Bookmark last = rs.bookmark();
    rs.MoveNext();
    EXPECT_TRUE(rs.EndOfFile());
    EXPECT_EQ(rs.AbsolutePosition(), adPosEOF);
    EXPECT_THROW(rs.MoveNext(), Error);
    rs.Move(-3);
    EXPECT_EQ(rs.AbsolutePosition(), 3);
    rs.Move(10);
    EXPECT_TRUE(rs.EndOfFile());
    rs.Move(1, adBookmarkFirst);
    EXPECT_EQ(rs.AbsolutePosition(), 2);
    rs.setBookmark(last);
    EXPECT_EQ(rs.value(QStringLiteral("Municipio")).toString(), QStringLiteral("D'Ávila"));
    // A bookmark survives a sort.
    rs.setSort(QStringLiteral("Municipio"));
    rs.setBookmark(last);
    EXPECT_EQ(rs.AbsolutePosition(), 2);

    Recordset empty;
    empty.Open(QStringLiteral("SELECT * FROM TabAux_UF WHERE Id < 0"), conn);
    EXPECT_TRUE(empty.BOF());
    EXPECT_TRUE(empty.EndOfFile());
    EXPECT_EQ(empty.RecordCount(), 0);
    EXPECT_EQ(empty.AbsolutePosition(), adPosUnknown);
}

// A list reads any visible row by its position while the owner's cursor and held change stay.
TEST_F(Rs, ValueAtReadsWithoutMovingOrStoring)
{
    openMunicipios();
    rs.setSort(QStringLiteral("Municipio DESC"));
    rs.setAbsolutePosition(2);
    rs.setValue(QStringLiteral("Municipio"), QStringLiteral("Sampa"));
    EXPECT_EQ(rs.valueAt(1, 1).toString(), QStringLiteral("São Paulo"));
    EXPECT_EQ(rs.valueAt(2, 1).toString(), QStringLiteral("Rio de Janeiro")); // stored, not the held change
    EXPECT_TRUE(rs.valueAt(3, 4).isNull()); // Niterói has no area
    EXPECT_EQ(rs.AbsolutePosition(), 2);
    EXPECT_EQ(rs.EditMode(), adEditInProgress);
    EXPECT_EQ(rs.value(QStringLiteral("Municipio")).toString(), QStringLiteral("Sampa"));
    for (long bad : {0L, 6L})
        EXPECT_THROW(rs.valueAt(bad, 1), Error) << bad;
    EXPECT_THROW(rs.valueAt(1, 9), Error);
}

// A view of the rows keeps the visible rows as they were when it was taken (the sort and filter
// of the time, stored values only), whatever the recordset does next; the recordset sees its own
// changes, and a second view sees them too.
TEST_F(Rs, RowsViewKeepsWhatItSaw)
{
    openMunicipios();
    rs.setFilter(QStringLiteral("Cod_UF = 35 OR Cod_UF = 33"));
    rs.setSort(QStringLiteral("Municipio"));
    rs.setAbsolutePosition(3); // Rio de Janeiro
    rs.setValue(QStringLiteral("Area"), 1.5);
    const RecordsetRows before = rs.rows();
    const auto column = [](const RecordsetRows& rows, int field) {
        QStringList out;
        for (int r = 0; r < rows.rowCount(); ++r)
            out << rows.value(r, field).toString();
        return out;
    };
    const QStringList towns{"Campinas", "Niterói", "Rio de Janeiro", "São Paulo"};
    ASSERT_EQ(before.fieldCount(), 6);
    EXPECT_EQ(column(before, 1), towns);
    EXPECT_EQ(before.value(2, 4).toDouble(), 1200.3);
    EXPECT_TRUE(before.value(1, 4).isNull());
    EXPECT_EQ(before.value(0, 3), QVariant(false));
    EXPECT_EQ(before.value(0, 5).toDateTime(), QDateTime(QDate(1774, 7, 14), QTime(0, 0)));

    rs.Update();
    rs.setAbsolutePosition(1);
    rs.setValue(QStringLiteral("Municipio"), QStringLiteral("Campinas do Sul"));
    rs.Update();
    rs.AddNew();
    rs.setValue(QStringLiteral("Municipio"), QStringLiteral("Santos"));
    rs.setValue(QStringLiteral("Cod_UF"), 35);
    rs.Update();
    rs.setAbsolutePosition(2);
    rs.Delete();
    EXPECT_EQ(column(before, 1), towns);
    EXPECT_EQ(before.value(2, 4).toDouble(), 1200.3);

    const RecordsetRows after = rs.rows();
    EXPECT_EQ(column(after, 1), QStringList({"Campinas do Sul", "Rio de Janeiro", "São Paulo", "Santos"}));
    EXPECT_EQ(after.value(1, 4).toDouble(), 1.5);
    EXPECT_EQ(rs.valueAt(1, 1).toString(), QStringLiteral("Campinas do Sul"));

    rs.Requery();
    rs.Close();
    EXPECT_EQ(column(before, 1), towns);
    EXPECT_EQ(column(after, 1).last(), QStringLiteral("Santos"));
    EXPECT_THROW(rs.rows(), Error);
}

// A result long enough for its columns to take large blocks reads back whole, and again after
// its blocks were let go and taken by the next read; a change to one stored row while a view
// holds the rows copies its column whole.
TEST(RecordsetLong, LongResultsReadBackWholeEachTime)
{
    const int n = 150000;
    TestDb db(QStringLiteral("CREATE TABLE T (Id INTEGER PRIMARY KEY, Nome VARCHAR(20), Valor DOUBLE, Quando DATETIME);"
                             "WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < %1) "
                             "INSERT INTO T SELECT i, 'n' || (i % 70000), i / 4.0, "
                             "CASE WHEN i % 3 = 0 THEN NULL ELSE '2020-01-02 03:04:05' END FROM k;")
                  .arg(n));
    Connection conn = db.open();
    for (int pass = 0; pass < 3; ++pass) {
        Recordset rs;
        rs.Open(QStringLiteral("SELECT * FROM T ORDER BY Id"), conn, adOpenKeyset, adLockOptimistic, adCmdText);
        ASSERT_EQ(rs.RecordCount(), n);
        const RecordsetRows rows = rs.rows();
        for (int r = 0; r < n; r += 997) {
            const int i = r + 1;
            ASSERT_EQ(rows.value(r, 0).toInt(), i) << pass;
            ASSERT_EQ(rows.value(r, 1).toString(), QStringLiteral("n%1").arg(i % 70000)) << pass;
            ASSERT_EQ(rows.value(r, 2).toDouble(), i / 4.0) << pass;
            ASSERT_EQ(rows.value(r, 3).isNull(), i % 3 == 0) << pass;
        }
        rs.setAbsolutePosition(n);
        rs.setValue(1, QStringLiteral("último"));
        rs.Update();
        EXPECT_EQ(rows.value(n - 1, 1).toString(), QStringLiteral("n%1").arg(n % 70000));
        EXPECT_EQ(rs.valueAt(n, 1).toString(), QStringLiteral("último"));
        EXPECT_EQ(rs.valueAt(n - 1, 1).toString(), QStringLiteral("n%1").arg((n - 1) % 70000));
        conn.execute(QStringLiteral("UPDATE T SET Nome = 'n' || (Id % 70000) WHERE Id = ?"), {n});
    }
}

// Editors check a value against its column before they hold anything.
TEST_F(Rs, CheckValueRefusesWhatTheColumnCannotTake)
{
    openMunicipios();
    const struct {
        const char* field;
        QVariant value;
        bool refused;
    } cases[] = {
        {"Municipio", QStringLiteral("São Paulo"), false},
        {"Municipio", QString(61, u'x'), true},          // VARCHAR(60)
        {"Municipio", QVariant(), false},                 // NULL fits any column
        {"Cod_UF", QStringLiteral(" 35 "), false},
        {"Cod_UF", QStringLiteral("SP"), true},
        {"Cod_UF", QStringLiteral("3.5"), true},
        {"Cod_UF", 35, false},
        {"Area", QStringLiteral("12.5"), false},
        {"Area", QStringLiteral("doze"), true},
        {"Fundacao", QStringLiteral("1554-01-25"), false},
        {"Fundacao", QStringLiteral("ontem"), true},
    };
    rs.setAbsolutePosition(1);
    for (const auto& c : cases) {
        const QString field = QString::fromLatin1(c.field);
        if (c.refused) {
            try {
                rs.checkValue(field, c.value);
                ADD_FAILURE() << c.field << " took " << c.value.toString().toStdString();
            } catch (const Error& e) {
                EXPECT_EQ(e.code(), DB_E_CANTCONVERTVALUE);
            }
        } else {
            EXPECT_NO_THROW(rs.checkValue(field, c.value)) << c.field;
        }
    }
    EXPECT_EQ(rs.EditMode(), adEditNone);
    EXPECT_THROW(rs.checkValue(QStringLiteral("Nenhum"), 1), Error);
}

TEST_F(Rs, FilterGrammar)
{
    openMunicipios();
    const struct {
        const char* filter;
        int count;
    } cases[] = {
        {"Cod_UF = 35", 2},
        {"[Cod_UF] = 33 AND Capital = True", 1},
        {"Cod_UF=35 OR Cod_UF = 29", 3},
        {"(Cod_UF = 35 OR Cod_UF = 29) AND NOT Capital = True", 2},
        {"Municipio = 'SAO PAULO'", 1},
        {"Municipio = 'd''avila'", 1},
        {"Municipio like '%RIO%'", 1},
        {"Municipio LIKE 'n*'", 1},
        {"Municipio NOT LIKE '%a%'", 1},
        {"Area >= 794.4", 3},
        {"Area <> 10", 3},
        {"Area IS NULL", 1},
        {"Fundacao < #1/1/1600#", 2},
        {"Id = 3", 1},
        {"TabAux_Municipios.Cod_UF = 33", 2},
        {"Capital = False", 3},
    };
    for (const auto& c : cases) {
        rs.setFilter(QString::fromUtf8(c.filter));
        EXPECT_EQ(rs.RecordCount(), c.count) << c.filter;
        if (c.count > 0) {
            EXPECT_EQ(rs.AbsolutePosition(), 1) << c.filter;
        }
    }
    rs.setFilter(QString());
    EXPECT_EQ(rs.RecordCount(), 5);
    for (const char* bad : {"Nenhum = 1", "Cod_UF = ", "Municipio = 'aberto", "Cod_UF 35", "(Cod_UF = 1"}) {
        try {
            rs.setFilter(QString::fromUtf8(bad));
            ADD_FAILURE() << bad;
        } catch (const Error& e) {
            EXPECT_EQ(e.code(), ADO_E_ARGUMENT) << bad;
        }
    }
    EXPECT_EQ(rs.RecordCount(), 5); // a bad filter leaves the old one
}

TEST_F(Rs, FindSortAndFailedFind)
{
    openMunicipios();
    rs.Find(QStringLiteral("Cod_UF = 33"));
    EXPECT_EQ(rs.AbsolutePosition(), 3);
    rs.Find(QStringLiteral("Cod_UF = 33")); // the current row counts
    EXPECT_EQ(rs.AbsolutePosition(), 3);
    rs.Find(QStringLiteral("Cod_UF = 33"), 1);
    EXPECT_EQ(rs.AbsolutePosition(), 4);
    rs.Find(QStringLiteral("Cod_UF = 35"), 0, adSearchBackward);
    EXPECT_EQ(rs.AbsolutePosition(), 2);
    rs.Find(QStringLiteral("Cod_UF = 99"));
    EXPECT_TRUE(rs.EndOfFile());
    rs.MoveFirst();
    rs.Find(QStringLiteral("Municipio like '%NITEROI%'"));
    EXPECT_EQ(rs.value(QStringLiteral("Id")).toInt(), 4);

    rs.setSort(QStringLiteral("[Cod_UF] DESC, Municipio ASC"));
    EXPECT_EQ(names(), (QStringList{QStringLiteral("Campinas"), QStringLiteral("São Paulo"), QStringLiteral("Niterói"),
                                    QStringLiteral("Rio de Janeiro"), QStringLiteral("D'Ávila")}));
    rs.setSort(QStringLiteral("Area"));
    rs.MoveFirst();
    EXPECT_TRUE(rs.value(QStringLiteral("Area")).isNull()); // nulls first
    rs.setSort(QString());
    EXPECT_EQ(names().first(), QStringLiteral("São Paulo"));
    EXPECT_THROW(rs.setSort(QStringLiteral("Nenhum")), Error);
}

TEST_F(Rs, AddNewUpdateAndDeleteWriteThroughById)
{
    openMunicipios();
    rs.setFilter(QStringLiteral("Cod_UF = 35"));
    rs.AddNew();
    rs.setValue(QStringLiteral("Municipio"), QStringLiteral("Santos"));
    rs.setValue(QStringLiteral("Cod_UF"), 35);
    rs.setValue(QStringLiteral("Fundacao"), QDateTime(QDate(1546, 1, 26), QTime(0, 0)));
    EXPECT_EQ(rs.EditMode(), adEditAdd);
    rs.Update();
    EXPECT_EQ(rs.EditMode(), adEditNone);
    EXPECT_EQ(rs.value(QStringLiteral("Id")).toInt(), 6);
    EXPECT_EQ(rs.value(QStringLiteral("Capital")), QVariant(false)); // the column default, read back
    EXPECT_EQ(rs.AbsolutePosition(), rs.RecordCount()); // the new row is the last one
    EXPECT_EQ(conn.scalar(QStringLiteral("SELECT Fundacao FROM TabAux_Municipios WHERE Id = 6")).toString(),
              QStringLiteral("1546-01-26 00:00:00"));

    rs.MoveFirst();
    rs.setValue(QStringLiteral("Capital"), 0);
    rs.setValue(QStringLiteral("Area"), 1521.5);
    rs.CancelUpdate();
    EXPECT_EQ(rs.value(QStringLiteral("Area")).toDouble(), 1521.1);
    rs.setValue(QStringLiteral("Capital"), 2); // any non-zero is true
    rs.Update();
    rs.setValue(QStringLiteral("Area"), 1521.5);
    rs.MoveNext(); // a move sends the held change
    EXPECT_EQ(conn.scalar(QStringLiteral("SELECT Area FROM TabAux_Municipios WHERE Id = 1")).toDouble(), 1521.5);
    EXPECT_EQ(conn.scalar(QStringLiteral("SELECT Capital FROM TabAux_Municipios WHERE Id = 1")).toInt(), -1);

    // Rows whose Id is given, as lookup seeds are written.
    rs.AddNew();
    rs.setValue(QStringLiteral("Id"), 40);
    rs.setValue(QStringLiteral("Municipio"), QStringLiteral("Guarujá"));
    rs.setValue(QStringLiteral("Cod_UF"), 35);
    rs.Update();
    EXPECT_EQ(rs.value(QStringLiteral("Municipio")).toString(), QStringLiteral("Guarujá"));
    EXPECT_EQ(rs.value(QStringLiteral("Id")).toInt(), 40);
    rs.AddNew();
    rs.setValue(QStringLiteral("Id"), 40);
    EXPECT_THROW(rs.Update(), Error); // the key is unique
    rs.CancelUpdate();
    conn.execute(QStringLiteral("DELETE FROM TabAux_Municipios WHERE Id = 40"));
    rs.Requery();

    // Delete: the row leaves the table at once; MoveNext goes to the row after it.
    rs.MoveFirst();
    rs.Delete();
    EXPECT_EQ(conn.scalar(QStringLiteral("SELECT count(*) FROM TabAux_Municipios WHERE Id = 1")).toInt(), 0);
    EXPECT_THROW(rs.value(0), Error);
    rs.MoveNext();
    EXPECT_EQ(rs.value(QStringLiteral("Municipio")).toString(), QStringLiteral("Campinas"));
    EXPECT_EQ(rs.RecordCount(), 2);

    // Requery sees rows written elsewhere and keeps the filter.
    conn.execute(QStringLiteral("INSERT INTO TabAux_Municipios (Municipio, Cod_UF) VALUES ('Sorocaba', 35)"));
    rs.Requery();
    EXPECT_EQ(rs.RecordCount(), 3);
    EXPECT_EQ(rs.AbsolutePosition(), 1);
}

// A recordset opened with optimistic locking writes only the fields whose value changed, and only
// while the row still holds what was read there; another connection's change is never undone.
TEST_F(Rs, AnUpdateWritesWhatChangedAndRefusesWhatAnotherConnectionChangedSince)
{
    openMunicipios();
    auto first = [this] {
        return conn.scalar(QStringLiteral("SELECT Municipio || '/' || Cod_UF || '/' || Area FROM TabAux_Municipios WHERE Id = 1"))
            .toString();
    };
    db.executeElsewhere(QStringLiteral("UPDATE TabAux_Municipios SET Cod_UF = 99, Area = 1.5 WHERE Id = 1"));
    // An editor that sets every field: those it did not change are not written.
    rs.setValue(QStringLiteral("Municipio"), QStringLiteral("São Paulo (SP)"));
    rs.setValue(QStringLiteral("Cod_UF"), 35);
    rs.setValue(QStringLiteral("Area"), 1521.1);
    rs.Update();
    EXPECT_EQ(first(), QStringLiteral("São Paulo (SP)/99/1.5"));
    // A field changed here that the other side changed since: refused, nothing written.
    rs.setValue(QStringLiteral("Municipio"), QStringLiteral("SP"));
    rs.setValue(QStringLiteral("Area"), 2.0);
    try {
        rs.Update();
        ADD_FAILURE() << "no refusal";
    } catch (const Error& e) {
        EXPECT_EQ(e.code(), DB_E_CONCURRENCYVIOLATION);
        EXPECT_FALSE(e.message().isEmpty());
    }
    EXPECT_EQ(first(), QStringLiteral("São Paulo (SP)/99/1.5"));
    // Read again, the same change goes in.
    rs.CancelUpdate();
    rs.Requery();
    rs.setValue(QStringLiteral("Area"), 2.0);
    rs.Update();
    EXPECT_EQ(first(), QStringLiteral("São Paulo (SP)/99/2.0"));
}

// A value another program wrote as text reads as its writer meant it; when a program later stores
// the same value in its own form ("12,5" as 12.5, "Sim" as -1, a real through SQLite's text form),
// the user sees nothing change, so a write or a deletion of the row is no conflict.
TEST(RecordsetTexts, AValueRewrittenInAnotherFormIsNoChange)
{
    struct Case {
        const char* column;
        const char* before;
        const char* after;
    };
    const Case cases[] = {
        {"Area", "'12,5'", "12.5"},
        {"Area", "12.5", "'12,5'"},
        {"Area", "'1.234,5'", "1234.5"},
        {"Cod_UF", "' 35 '", "35"},
        {"Capital", "'Sim'", "-1"},
        {"Capital", "-1", "'SIM'"},
        {"Capital", "'S'", "'Verdadeiro'"},
        {"Fundacao", "'01/03/2024'", "'2024-03-01 00:00:00'"},
        {"Fundacao", "'2024-03-01'", "'1.3.2024'"},
        // Reals rewritten through SQLite's text form, which rounds some to 15 digits otherwise than
        // a correctly rounded conversion does (the last one is exactly halfway).
        {"Area", "-82227.89813682565", "CAST(CAST(Area AS TEXT) AS REAL)"},
        {"Area", "0.8450518012457785", "CAST(CAST(Area AS TEXT) AS REAL)"},
        {"Area", "566896957.9296875", "CAST(CAST(Area AS TEXT) AS REAL)"},
    };
    for (const Case& c : cases) {
        for (const bool remove : {false, true}) {
            SCOPED_TRACE(std::string(c.column) + ": " + c.before + " then " + c.after + (remove ? ", deleted" : ", edited"));
            TestDb db{QString::fromUtf8(kSchema)};
            Connection conn = db.open();
            db.executeElsewhere(QStringLiteral("UPDATE TabAux_Municipios SET %1 = %2 WHERE Id = 1").arg(c.column, c.before));
            Recordset rs;
            rs.Open(QStringLiteral("Select * From [TabAux_Municipios] Where Id = 1"), conn, adOpenKeyset, adLockOptimistic,
                    adCmdText);
            const QVariant shown = rs.value(QString::fromLatin1(c.column));
            db.executeElsewhere(QStringLiteral("UPDATE TabAux_Municipios SET %1 = %2 WHERE Id = 1").arg(c.column, c.after));
            try {
                if (remove) {
                    rs.Delete();
                } else {
                    // The user's own edit of the same field, to a value that differs from both.
                    rs.setValue(QString::fromLatin1(c.column), shown.typeId() == QMetaType::Bool ? QVariant(false)
                                                                : shown.typeId() == QMetaType::QDateTime
                                                                    ? QVariant(QDateTime(QDate(2025, 5, 6), QTime(0, 0)))
                                                                    : QVariant(77));
                    rs.Update();
                }
            } catch (const Error& e) {
                ADD_FAILURE() << "refused: " << e.message().toStdString() << " (read as "
                              << shown.toString().toStdString() << ")";
            }
            EXPECT_EQ(conn.scalar(QStringLiteral("SELECT count(*) FROM TabAux_Municipios WHERE Id = 1")).toInt(), remove ? 0 : 1);
        }
    }
}

TEST_F(Rs, ReadOnlyJoinsAndClosedRecordsetsRefuseWrites)
{
    openMunicipios(adLockReadOnly);
    EXPECT_THROW(rs.AddNew(), Error);
    rs.Close();
    EXPECT_THROW(rs.RecordCount(), Error);
    EXPECT_EQ(rs.State(), adStateClosed);

    // A join writes only the columns of the table its Id comes from.
    rs.Open(QStringLiteral("SELECT TabAux_Municipios.Id, Municipio, TabAux_UF.UF FROM TabAux_Municipios "
                           "INNER JOIN TabAux_UF ON TabAux_UF.Id = TabAux_Municipios.Cod_UF WHERE TabAux_Municipios.Id = ?"),
            conn, adOpenKeyset, adLockOptimistic, adCmdText, {2});
    ASSERT_EQ(rs.RecordCount(), 1);
    EXPECT_EQ(rs.value(QStringLiteral("UF")).toString(), QStringLiteral("SP"));
    try {
        rs.setValue(QStringLiteral("UF"), QStringLiteral("XX"));
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.code(), ADO_E_NOTUPDATABLE);
    }
    rs.setValue(QStringLiteral("Municipio"), QStringLiteral("Campinas (SP)"));
    rs.Update();
    EXPECT_EQ(conn.scalar(QStringLiteral("SELECT Municipio FROM TabAux_Municipios WHERE Id = 2")).toString(),
              QStringLiteral("Campinas (SP)"));
    rs.Close();

    // A table opened by name, and a query without Id, which is not updatable.
    rs.Open(QStringLiteral("TabAux_UF"), conn, adOpenKeyset, adLockOptimistic, adCmdTable);
    EXPECT_EQ(rs.RecordCount(), 3);
    rs.Close();
    rs.Open(QStringLiteral("SELECT count(*) AS N FROM TabAux_UF"), conn);
    EXPECT_EQ(rs.value(QStringLiteral("N")).toInt(), 3);
    EXPECT_THROW(rs.AddNew(), Error);
    EXPECT_THROW(rs.Open(QStringLiteral("TabAux_UF"), conn), Error); // already open
}

TEST(RecordsetLists, ListsNumberedPerTypeAreWrittenThroughTheirWholeKey)
{
    TestDb db(TestDb::fixture(QStringLiteral("per_type_list.sql")));
    Connection conn = db.open();
    Recordset rs;
    rs.Open(QStringLiteral("SELECT * FROM TabAux_Padrao WHERE [TpImovel] = 2 ORDER BY Id"), conn, adOpenKeyset,
            adLockOptimistic, adCmdText);
    rs.AddNew();
    rs.setValue(QStringLiteral("Padrao"), QStringLiteral("Luxo"));
    rs.setValue(QStringLiteral("TpImovel"), 2);
    rs.Update();
    EXPECT_EQ(rs.value(QStringLiteral("Id")).toInt(), 2); // numbered by the database within type 2
    rs.MoveFirst();
    rs.setValue(QStringLiteral("Padrao"), QStringLiteral("Rústica"));
    rs.Update();
    rs.Close();
    auto all = [&] { return conn.scalar(QStringLiteral("SELECT group_concat(Padrao, ',') FROM TabAux_Padrao")).toString(); };
    EXPECT_EQ(all(), QStringLiteral("Baixo,Normal,Rústica,Alto,Luxo"));

    // Without the type in the result, Id names two rows: the write is refused and undone.
    rs.Open(QStringLiteral("SELECT Id, Padrao FROM TabAux_Padrao"), conn);
    rs.setValue(QStringLiteral("Padrao"), QStringLiteral("X"));
    EXPECT_THROW(rs.Update(), Error);
    rs.CancelUpdate();
    EXPECT_THROW(rs.Delete(), Error);
    EXPECT_EQ(all(), QStringLiteral("Baixo,Normal,Rústica,Alto,Luxo"));
}

// Texts that repeat down a column (more of them than are kept at once, accented ones, empty ones
// apart from nulls) and texts that never repeat read back as stored, and a change to one cell
// leaves the other cells of the same text as they were.
TEST(RecordsetTexts, RepeatedAndUniqueTextsReadAsStored)
{
    TestDb db(QStringLiteral(
        "CREATE TABLE T (Id INTEGER PRIMARY KEY, Repete VARCHAR(20), Unico VARCHAR(20));"
        "WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < 6000) "
        "INSERT INTO T SELECT i, CASE i % 9 WHEN 0 THEN NULL WHEN 1 THEN '' WHEN 2 THEN 'Niterói' WHEN 3 THEN 'Niteroi' "
        "ELSE 'Rua ' || (i % 400) END, 'u' || i FROM k;"));
    const auto repete = [](int i) {
        switch (i % 9) {
        case 0: return QString();
        case 1: return QStringLiteral("");
        case 2: return QStringLiteral("Niterói");
        case 3: return QStringLiteral("Niteroi");
        default: return QStringLiteral("Rua %1").arg(i % 400);
        }
    };
    Connection conn = db.open();
    Recordset rs;
    rs.Open(QStringLiteral("SELECT * FROM T ORDER BY Id"), conn, adOpenKeyset, adLockOptimistic, adCmdText);
    ASSERT_EQ(rs.RecordCount(), 6000);
    for (int i = 1; i <= 6000; ++i) {
        const QString got = rs.valueAt(i, 1).toString();
        ASSERT_EQ(got, repete(i)) << i;
        ASSERT_EQ(rs.valueAt(i, 1).isNull(), repete(i).isNull()) << i;
        ASSERT_EQ(rs.valueAt(i, 2).toString(), QStringLiteral("u%1").arg(i)) << i;
    }
    rs.setAbsolutePosition(5); // "Rua 5", as rows 14, 23 ... 1205 are
    rs.setValue(1, QStringLiteral("Rua Nova"));
    rs.Update();
    EXPECT_EQ(rs.valueAt(5, 1).toString(), QStringLiteral("Rua Nova"));
    EXPECT_EQ(rs.valueAt(1205, 1).toString(), QStringLiteral("Rua 5"));
}

namespace {

// A read that fails part-way, at a row the test picks: SQLite stops the read with an error at the
// row whose abs() overflows. Nine rows of every kind of column (whole numbers, repeated texts and
// nulls, reals, dates); rows 10 to 14 are added by the Requery test.
const char* kFailingSchema =
    "CREATE TABLE T (Id INTEGER PRIMARY KEY, Nome VARCHAR(20), Area DOUBLE, Quando DATETIME, V INTEGER);";
const char* kFailingSql = "SELECT Id, Nome, Area, Quando, abs(V) AS Absoluto FROM T ORDER BY Id";

void fillRows(Connection& conn, int from, int to)
{
    conn.execute(QStringLiteral("WITH RECURSIVE k(i) AS (SELECT ? UNION ALL SELECT i + 1 FROM k WHERE i < ?) "
                                "INSERT INTO T SELECT i, CASE i % 3 WHEN 0 THEN NULL ELSE 'Rua ' || (i % 2) END, i * 1.5, "
                                "CASE WHEN i % 4 = 0 THEN NULL ELSE printf('2020-01-%02d 00:00:00', i) END, -i FROM k"),
                 {from, to});
}

void failAtRow(Connection& conn, int id)
{
    conn.execute(QStringLiteral("UPDATE T SET V = ? WHERE Id = ?"), {std::numeric_limits<qint64>::min(), id});
}

// Everything a caller can read of a recordset without moving it.
struct Seen {
    long count = 0;
    long position = 0;
    int editMode = 0;
    int fields = 0;
    QList<QVariantList> rows; // stored values of the visible rows, in order
    bool operator==(const Seen&) const = default;
};

Seen look(const Recordset& rs)
{
    Seen s;
    s.count = rs.RecordCount();
    s.position = rs.AbsolutePosition();
    s.editMode = rs.EditMode();
    s.fields = rs.fieldCount();
    const RecordsetRows view = rs.rows();
    EXPECT_EQ(view.rowCount(), s.count);
    for (long p = 1; p <= s.count; ++p) {
        QVariantList row;
        for (int f = 0; f < s.fields; ++f) {
            row << rs.valueAt(p, f);
            EXPECT_EQ(view.value(int(p - 1), f), row.last()) << p << ' ' << f;
        }
        s.rows << row;
    }
    return s;
}

} // namespace

// An Open whose read fails at any row leaves the recordset closed, with no fields, and every call
// then refuses as on a closed recordset; the same recordset opens once the data is mended.
TEST(RecordsetFailedRead, OpenFailingAtAnyRowLeavesItClosed)
{
    TestDb db(QString::fromLatin1(kFailingSchema));
    Connection conn = db.open();
    fillRows(conn, 1, 9);
    const std::vector<std::pair<const char*, std::function<void(Recordset&)>>> calls = {
        {"RecordCount", [](Recordset& r) { r.RecordCount(); }},
        {"BOF", [](Recordset& r) { r.BOF(); }},
        {"EndOfFile", [](Recordset& r) { r.EndOfFile(); }},
        {"AbsolutePosition", [](Recordset& r) { r.AbsolutePosition(); }},
        {"setAbsolutePosition", [](Recordset& r) { r.setAbsolutePosition(1); }},
        {"MoveFirst", [](Recordset& r) { r.MoveFirst(); }},
        {"MoveLast", [](Recordset& r) { r.MoveLast(); }},
        {"MoveNext", [](Recordset& r) { r.MoveNext(); }},
        {"MovePrevious", [](Recordset& r) { r.MovePrevious(); }},
        {"Move", [](Recordset& r) { r.Move(2, adBookmarkFirst); }},
        {"bookmark", [](Recordset& r) { r.bookmark(); }},
        {"value", [](Recordset& r) { r.value(0); }},
        {"valueAt", [](Recordset& r) { r.valueAt(1, 0); }},
        {"rows", [](Recordset& r) { r.rows(); }},
        {"setFilter", [](Recordset& r) { r.setFilter(QStringLiteral("Id = 1")); }},
        {"setSort", [](Recordset& r) { r.setSort(QStringLiteral("Nome")); }},
        {"Find", [](Recordset& r) { r.Find(QStringLiteral("Id = 1")); }},
        {"setValue", [](Recordset& r) { r.setValue(1, QStringLiteral("x")); }},
        {"checkValue", [](Recordset& r) { r.checkValue(1, QStringLiteral("x")); }},
        {"AddNew", [](Recordset& r) { r.AddNew(); }},
        {"Update", [](Recordset& r) { r.Update(); }},
        {"Delete", [](Recordset& r) { r.Delete(); }},
        {"Requery", [](Recordset& r) { r.Requery(); }},
        {"Close", [](Recordset& r) { r.Close(); }},
    };
    for (int n = 1; n <= 9; ++n) {
        SCOPED_TRACE(n);
        failAtRow(conn, n);
        Recordset rs;
        EXPECT_THROW(rs.Open(QString::fromLatin1(kFailingSql), conn, adOpenKeyset, adLockOptimistic, adCmdText), Error);
        EXPECT_EQ(rs.State(), adStateClosed);
        EXPECT_EQ(rs.fieldCount(), 0);
        for (const auto& [name, call] : calls) {
            try {
                call(rs);
                ADD_FAILURE() << name << " answered on a recordset whose read failed";
            } catch (const Error& e) {
                EXPECT_EQ(e.code(), ADO_E_CLOSED) << name;
            }
        }
        conn.execute(QStringLiteral("UPDATE T SET V = -Id"));
        rs.Open(QString::fromLatin1(kFailingSql), conn, adOpenKeyset, adLockOptimistic, adCmdText);
        ASSERT_EQ(rs.RecordCount(), 9);
        for (long p = 1; p <= 9; ++p)
            EXPECT_EQ(rs.valueAt(p, 4).toLongLong(), p);
    }
}

// A Requery whose read fails at any row (rows were added meanwhile, so the new result is longer
// than the one shown) leaves the recordset as it was: its rows, filter, sort, position and held
// change. Every later call works on those rows, and a Requery after the data is mended reads the
// new result whole.
TEST(RecordsetFailedRead, RequeryFailingAtAnyRowLeavesItAsItWas)
{
    TestDb db(QString::fromLatin1(kFailingSchema));
    Connection conn = db.open();
    for (int n = 1; n <= 14; ++n) {
        SCOPED_TRACE(n);
        conn.execute(QStringLiteral("DELETE FROM T"));
        fillRows(conn, 1, 9);
        Recordset rs;
        rs.Open(QString::fromLatin1(kFailingSql), conn, adOpenKeyset, adLockOptimistic, adCmdText);
        rs.setFilter(QStringLiteral("Id <> 2"));
        rs.setSort(QStringLiteral("Nome DESC, Id"));
        rs.setAbsolutePosition(3);
        const Bookmark mark = rs.bookmark();
        const qint64 heldId = rs.value(0).toLongLong();
        rs.setValue(QStringLiteral("Nome"), QStringLiteral("Retida"));
        const Seen seen = look(rs);
        ASSERT_EQ(seen.count, 8);

        fillRows(conn, 10, 14);
        failAtRow(conn, n);
        EXPECT_THROW(rs.Requery(), Error);

        ASSERT_EQ(look(rs), seen);
        EXPECT_EQ(rs.Filter(), QStringLiteral("Id <> 2"));
        EXPECT_EQ(rs.Sort(), QStringLiteral("Nome DESC, Id"));
        EXPECT_EQ(rs.bookmark(), mark);
        EXPECT_EQ(rs.value(QStringLiteral("Nome")).toString(), QStringLiteral("Retida"));
        rs.Update(); // the held change is written through
        EXPECT_EQ(conn.scalar(QStringLiteral("SELECT Nome FROM T WHERE Id = ?"), {heldId}).toString(),
                  QStringLiteral("Retida"));
        // Every move reads the rows as they were.
        rs.MoveFirst();
        for (long p = 1; p <= seen.count; ++p) {
            ASSERT_EQ(rs.AbsolutePosition(), p);
            for (int f = 0; f < seen.fields; ++f) {
                if (!(p == 3 && f == 1)) { // the held change, written
                    EXPECT_EQ(rs.value(f), seen.rows[p - 1][f]) << p << ' ' << f;
                }
            }
            rs.MoveNext();
        }
        EXPECT_TRUE(rs.EndOfFile());
        rs.MoveLast();
        rs.MovePrevious();
        EXPECT_EQ(rs.value(0), seen.rows[seen.count - 2][0]);
        rs.Find(QStringLiteral("Nome = 'Retida'"), 0, adSearchForward, rs.bookmark());
        EXPECT_TRUE(rs.EndOfFile());
        rs.Find(QStringLiteral("Nome = 'Retida'"), 0, adSearchBackward);
        EXPECT_EQ(rs.AbsolutePosition(), 3);
        rs.setFilter(QString());
        rs.setSort(QString());
        EXPECT_EQ(rs.RecordCount(), 9);
        rs.AddNew();
        rs.setValue(QStringLiteral("Id"), 100);
        rs.setValue(QStringLiteral("Nome"), QStringLiteral("Nova"));
        rs.Update();
        EXPECT_EQ(rs.RecordCount(), 10);
        EXPECT_EQ(rs.rows().value(9, 1).toString(), QStringLiteral("Nova"));
        rs.Delete(); // the new row, still current
        EXPECT_EQ(rs.RecordCount(), 9);

        // A later Requery that fails once more changes nothing either; mended, it reads the rows.
        const Seen now = look(rs);
        EXPECT_THROW(rs.Requery(), Error);
        EXPECT_EQ(look(rs), now);
        conn.execute(QStringLiteral("UPDATE T SET V = -Id WHERE Id = ?"), {n});
        rs.Requery();
        ASSERT_EQ(rs.RecordCount(), 14);
        EXPECT_EQ(rs.AbsolutePosition(), 1);
        const Seen fresh = look(rs);
        for (long p = 1; p <= 14; ++p)
            EXPECT_EQ(fresh.rows[p - 1][4].toLongLong(), p);
        EXPECT_EQ(fresh.rows[heldId - 1][1].toString(), QStringLiteral("Retida"));
    }
}
