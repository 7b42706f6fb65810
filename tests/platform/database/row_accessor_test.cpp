#include "TestDb.h"

#include "platform/database/RowAccessor.h"

#include <QDateTime>

using namespace sql;

namespace {

const char* kSchema =
    "CREATE TABLE Amostra (Id INTEGER PRIMARY KEY AUTOINCREMENT, Curto SMALLINT, Longo INTEGER, Valor DOUBLE,"
    " Preco CURRENCY, Ativo YESNO, Nome VARCHAR(10), Data DATETIME);";

// Columns bound out of ordinal order, as a column map may do.
class CAmostraAccessor : public RowAccessor {
public:
    CAmostraAccessor() : RowAccessor(QStringLiteral("Amostra"))
    {
        addAccessor(0, true);
        bindColumn(0, 1, DBTYPE_I4, &m_Id, &m_len[0], &m_status[0]);
        addAccessor(1, true);
        bindText(1, 7, m_Nome, &m_len[6], &m_status[6]);
        bindColumn(1, 2, DBTYPE_I2, &m_Curto, &m_len[1], &m_status[1]);
        bindColumn(1, 3, DBTYPE_I4, &m_Longo, &m_len[2], &m_status[2]);
        bindColumn(1, 4, DBTYPE_R8, &m_Valor, &m_len[3], &m_status[3]);
        bindColumn(1, 5, DBTYPE_R8, &m_Preco, &m_len[4], &m_status[4], 8, 19, 4);
        bindColumn(1, 6, DBTYPE_BOOL, &m_Ativo, &m_len[5], &m_status[5]);
        bindColumn(1, 8, DBTYPE_DBTIMESTAMP, &m_Data, &m_len[7], &m_status[7]);
        addAccessor(2, false); // a part of the columns, read only on request
        bindColumn(2, 3, DBTYPE_I4, &m_Longo, &m_len[2], &m_status[2]);
    }
    void setNome(const QString& s) { m_len[6] = toWStr(s, m_Nome, 6); }
    QString nome() const { return fromWStr(m_Nome, 6); }

    std::int32_t m_Id = 0;
    std::int16_t m_Curto = 0;
    std::int32_t m_Longo = 0;
    double m_Valor = 0;
    double m_Preco = 0;
    std::int16_t m_Ativo = 0;
    char16_t m_Nome[6] = {}; // 5 characters and the terminator
    DBTIMESTAMP m_Data;
    DBSTATUS m_status[8] = {};
    DBLENGTH m_len[8] = {};
};

struct Fixture : ::testing::Test {
    TestDb db{QString::fromUtf8(kSchema)};
    Connection conn = db.open();
    void addRows(int n)
    {
        for (int i = 1; i <= n; ++i)
            conn.execute(QStringLiteral("INSERT INTO Amostra (Longo, Nome) VALUES (?, ?)"), {i * 10, QStringLiteral("r%1").arg(i)});
    }
};

} // namespace

TEST_F(Fixture, EmptyTableAndMissingFile)
{
    CAmostraAccessor acc;
    ASSERT_EQ(acc.OpenAll(db.connectionString()), S_OK);
    DBCOUNTITEM rows = 99;
    EXPECT_EQ(acc.GetApproximatePosition(nullptr, nullptr, &rows), S_OK);
    EXPECT_EQ(rows, 0u);
    acc.m_Longo = 5;
    EXPECT_EQ(acc.MoveFirst(), DB_S_ENDOFROWSET);
    EXPECT_EQ(acc.m_Longo, 0);
    EXPECT_EQ(acc.MoveLast(), DB_S_ENDOFROWSET);

    CAmostraAccessor missing;
    EXPECT_TRUE(FAILED(missing.OpenAll(db.dir.filePath(QStringLiteral("nada.db")))));
    EXPECT_FALSE(missing.IsOpen());
    EXPECT_TRUE(FAILED(missing.MoveFirst()));
    std::vector<DBCOLUMNINFO> info;
    EXPECT_EQ(missing.GetColumnInfo(info), E_FAIL);

    // A table that is not there.
    class Nowhere : public RowAccessor {
    public:
        Nowhere() : RowAccessor(QStringLiteral("Nenhuma")) {}
    } nowhere;
    EXPECT_EQ(nowhere.OpenAll(db.connectionString()), DB_E_NOTABLE);
}

TEST_F(Fixture, MovesAtBothEnds)
{
    addRows(3);
    CAmostraAccessor acc;
    ASSERT_EQ(acc.OpenAll(db.connectionString()), S_OK);
    EXPECT_EQ(acc.MoveNext(), S_OK); // from the start: the first row
    EXPECT_EQ(acc.m_Longo, 10);
    EXPECT_EQ(acc.MovePrev(), DB_E_BADSTARTPOSITION);
    EXPECT_EQ(acc.MoveFirst(), S_OK);
    EXPECT_EQ(acc.MoveNext(), S_OK);
    EXPECT_EQ(acc.m_Longo, 20);
    EXPECT_EQ(acc.MoveNext(), S_OK);
    EXPECT_EQ(acc.m_Longo, 30);
    EXPECT_EQ(acc.MoveNext(), DB_S_ENDOFROWSET);
    EXPECT_EQ(acc.m_Longo, 0); // cleared before the fetch
    EXPECT_FALSE(acc.HasCurrentRow());
    EXPECT_EQ(acc.MoveLast(), S_OK);
    EXPECT_EQ(acc.m_Longo, 30);
    EXPECT_EQ(acc.MovePrev(), S_OK);
    EXPECT_EQ(acc.m_Longo, 20);
    EXPECT_EQ(acc.MoveNext(1, true), DB_S_ENDOFROWSET); // skipping past the last row
    EXPECT_EQ(acc.MoveFirst(), S_OK);
    EXPECT_EQ(acc.MoveNext(1, true), S_OK);
    EXPECT_EQ(acc.m_Longo, 30);
}

TEST_F(Fixture, FindByIdThroughTheKey)
{
    addRows(5);
    CAmostraAccessor acc;
    ASSERT_EQ(acc.OpenAll(db.connectionString()), S_OK);
    EXPECT_EQ(acc.FindById(1), S_OK); // the first row
    EXPECT_EQ(acc.m_Longo, 10);
    EXPECT_EQ(acc.FindById(4), S_OK);
    EXPECT_EQ(acc.m_Id, 4);
    EXPECT_EQ(acc.m_Longo, 40);
    EXPECT_EQ(acc.MoveNext(), S_OK); // the cursor continues after the found row
    EXPECT_EQ(acc.m_Id, 5);
    EXPECT_EQ(acc.FindById(77), DB_S_ENDOFROWSET);
    EXPECT_FALSE(acc.HasCurrentRow());

    // The framework's own search: column info, MoveFirst, FindNextRow from the next position.
    std::vector<DBCOLUMNINFO> info;
    ASSERT_EQ(acc.GetColumnInfo(info), S_OK);
    ASSERT_EQ(info.size(), 9u);
    EXPECT_EQ(info[1].name, QStringLiteral("Id"));
    EXPECT_EQ(info[1].type, DBTYPE_I4);
    EXPECT_EQ(info[5].precision, 19);
    EXPECT_EQ(info[5].scale, 4);
    EXPECT_EQ(info[7].type, DBTYPE_WSTR);
    EXPECT_EQ(info[7].columnSize, 10u);
    std::int32_t wanted = 3;
    ASSERT_EQ(acc.MoveFirst(), S_OK);
    EXPECT_EQ(acc.FindNextRow(DBCOMPAREOPS_EQ, &wanted, info[1].type, info[1].columnSize, info[1].precision,
                              info[1].scale),
              S_OK);
    EXPECT_EQ(acc.m_Longo, 30);
    wanted = 1; // behind the next fetch position
    EXPECT_EQ(acc.FindNextRow(DBCOMPAREOPS_EQ, &wanted, DBTYPE_I4), DB_S_ENDOFROWSET);

    // Text search on another column, case and accents folded.
    conn.execute(QStringLiteral("UPDATE Amostra SET Nome = 'Sé' WHERE Id = 5"));
    ASSERT_EQ(acc.MoveFirst(), S_OK);
    EXPECT_EQ(acc.FindNextRow(7, DBCOMPAREOPS_EQ | DBCOMPAREOPS_CASEINSENSITIVE, QStringLiteral("SE")), S_OK);
    EXPECT_EQ(acc.m_Id, 5);
    ASSERT_EQ(acc.MoveFirst(), S_OK);
    EXPECT_EQ(acc.FindNextRow(7, DBCOMPAREOPS_EQ, QStringLiteral("SE")), DB_S_ENDOFROWSET);
}

TEST_F(Fixture, StatusNullLengthAndOverflowRules)
{
    conn.execute(QStringLiteral("INSERT INTO Amostra (Curto, Longo, Valor, Preco, Ativo, Nome, Data) VALUES "
                                "(70000, NULL, 1.5, 2.25, 5, 'abcdefghij', 'not a date')"));
    CAmostraAccessor acc;
    ASSERT_EQ(acc.OpenAll(db.connectionString()), S_OK);
    ASSERT_EQ(acc.MoveFirst(), S_OK);
    EXPECT_EQ(acc.m_status[1], DBSTATUS_E_DATAOVERFLOW); // 70000 in a 16-bit member
    EXPECT_EQ(acc.m_Curto, 0);
    EXPECT_EQ(acc.m_status[2], DBSTATUS_S_ISNULL);
    EXPECT_EQ(acc.m_len[2], 0u);
    EXPECT_EQ(acc.m_Longo, 0);
    EXPECT_EQ(acc.m_status[3], DBSTATUS_S_OK);
    EXPECT_EQ(acc.m_len[3], 8u);
    EXPECT_EQ(acc.m_Ativo, VARIANT_TRUE); // any non-zero reads as true
    EXPECT_EQ(acc.m_status[6], DBSTATUS_S_TRUNCATED);
    EXPECT_EQ(acc.nome(), QStringLiteral("abcde"));
    EXPECT_EQ(acc.m_len[6], 20u); // the full length in bytes
    EXPECT_EQ(acc.m_status[7], DBSTATUS_E_CANTCONVERTVALUE);

    // Writing back a row read with a truncated text or an overflow keeps what is stored.
    acc.m_Valor = 2.5;
    ASSERT_EQ(acc.SetData(1), S_OK);
    ASSERT_EQ(acc.Update(), S_OK);
    EXPECT_EQ(conn.scalar(QStringLiteral("SELECT Nome || '/' || Curto || '/' || Valor FROM Amostra")).toString(),
              QStringLiteral("abcdefghij/70000/2.5"));

    // Writing: NULL status, rounding of currency, -1 for true, no date as NULL.
    acc.m_status[2] = DBSTATUS_S_ISNULL;
    acc.m_Longo = 123;
    acc.m_status[1] = DBSTATUS_S_OK;
    acc.m_Curto = -3;
    acc.m_Preco = 1.234567;
    acc.m_Ativo = 0;
    acc.setNome(QStringLiteral("xy"));
    acc.m_status[6] = DBSTATUS_S_OK;
    acc.m_Data = DBTIMESTAMP{};
    acc.m_status[7] = DBSTATUS_S_OK;
    ASSERT_EQ(acc.SetData(1), S_OK);
    ASSERT_EQ(acc.Update(), S_OK);
    Statement st = conn.prepare(QStringLiteral("SELECT Curto, Longo, Preco, Ativo, Nome, Data FROM Amostra"));
    ASSERT_TRUE(st.step());
    EXPECT_EQ(st.columnInt(0), -3);
    EXPECT_TRUE(st.isNull(1));
    EXPECT_DOUBLE_EQ(st.columnDouble(2), 1.2346);
    EXPECT_EQ(st.columnInt(3), 0);
    EXPECT_EQ(st.columnText(4), QStringLiteral("xy"));
    EXPECT_TRUE(st.isNull(5));
    st.reset();
    acc.m_Ativo = 1; // true is written as -1
    ASSERT_EQ(acc.SetData(1), S_OK);
    ASSERT_EQ(acc.Update(), S_OK);
    EXPECT_EQ(conn.scalar(QStringLiteral("SELECT Ativo FROM Amostra")).toInt(), -1);
}

TEST_F(Fixture, InsertReadsTheNewIdBackAndRoundTripsEveryType)
{
    addRows(2);
    conn.execute(QStringLiteral("DELETE FROM Amostra WHERE Id = 2")); // keys are never reused
    CAmostraAccessor acc;
    ASSERT_EQ(acc.OpenAll(db.connectionString()), S_OK);
    acc.ResetRecord();
    acc.m_Curto = -12;
    acc.m_Longo = 1234567;
    acc.m_Valor = 3.5;
    acc.m_Preco = 99.125;
    acc.m_Ativo = VARIANT_TRUE;
    acc.setNome(QStringLiteral("Ação"));
    acc.m_Data = toTimestamp(QDateTime(QDate(2020, 2, 1), QTime(13, 14, 15)));
    ASSERT_EQ(acc.Insert(1, true), S_OK);
    EXPECT_EQ(conn.scalar(QStringLiteral("SELECT count(*) FROM Amostra")).toInt(), 1); // still pending
    ASSERT_EQ(acc.UpdateAll(), S_OK);
    ASSERT_EQ(acc.GetData(0), S_OK);
    EXPECT_EQ(acc.m_Id, 3);
    EXPECT_EQ(acc.CurrentRowId(), 3);

    CAmostraAccessor back;
    ASSERT_EQ(back.OpenAll(db.connectionString()), S_OK);
    ASSERT_EQ(back.FindById(acc.m_Id), S_OK);
    EXPECT_EQ(back.m_Curto, -12);
    EXPECT_EQ(back.m_Longo, 1234567);
    EXPECT_EQ(back.m_Valor, 3.5);
    EXPECT_EQ(back.m_Preco, 99.125);
    EXPECT_EQ(back.m_Ativo, VARIANT_TRUE);
    EXPECT_EQ(back.nome(), QStringLiteral("Ação"));
    EXPECT_EQ(back.m_len[6], 8u);
    EXPECT_EQ(fromTimestamp(back.m_Data), QDateTime(QDate(2020, 2, 1), QTime(13, 14, 15)));
    for (DBSTATUS s : back.m_status)
        EXPECT_EQ(s, DBSTATUS_S_OK);
    // A non-auto accessor is read only when asked.
    back.m_Longo = 0;
    ASSERT_EQ(back.GetData(2), S_OK);
    EXPECT_EQ(back.m_Longo, 1234567);
}

TEST_F(Fixture, DeferredUpdateWaitsForUpdateAndFailsAsAWhole)
{
    addRows(3);
    CAmostraAccessor acc;
    ASSERT_EQ(acc.OpenAll(db.connectionString()), S_OK);
    ASSERT_EQ(acc.FindById(2), S_OK);
    acc.m_Longo = 222;
    ASSERT_EQ(acc.SetData(1), S_OK);
    EXPECT_EQ(conn.scalar(QStringLiteral("SELECT Longo FROM Amostra WHERE Id = 2")).toInt(), 20);
    ASSERT_EQ(acc.Update(), S_OK);
    EXPECT_EQ(conn.scalar(QStringLiteral("SELECT Longo FROM Amostra WHERE Id = 2")).toInt(), 222);

    // A batch with one bad change writes nothing and keeps the changes pending.
    conn.execute(QStringLiteral("CREATE TRIGGER NoNegative BEFORE UPDATE ON Amostra WHEN NEW.Longo < 0 "
                                "BEGIN SELECT RAISE(ABORT, 'negative'); END"));
    ASSERT_EQ(acc.FindById(1), S_OK);
    acc.m_Longo = 111;
    ASSERT_EQ(acc.SetData(1), S_OK);
    ASSERT_EQ(acc.FindById(3), S_OK);
    acc.m_Longo = -1;
    ASSERT_EQ(acc.SetData(1), S_OK);
    EXPECT_TRUE(FAILED(acc.UpdateAll()));
    EXPECT_EQ(conn.scalar(QStringLiteral("SELECT Longo FROM Amostra WHERE Id = 1")).toInt(), 10);
    acc.m_Longo = 333;
    ASSERT_EQ(acc.SetData(1), S_OK);
    EXPECT_EQ(acc.UpdateAll(), S_OK);
    EXPECT_EQ(conn.scalar(QStringLiteral("SELECT group_concat(Longo) FROM Amostra")).toString(),
              QStringLiteral("111,222,333"));
}

TEST_F(Fixture, DeleteThenMoveOnToTheNeighbours)
{
    addRows(4);
    CAmostraAccessor acc;
    ASSERT_EQ(acc.OpenAll(db.connectionString()), S_OK);
    ASSERT_EQ(acc.FindById(3), S_OK);
    ASSERT_EQ(acc.Delete(), S_OK);
    EXPECT_EQ(conn.scalar(QStringLiteral("SELECT count(*) FROM Amostra")).toInt(), 4);
    ASSERT_EQ(acc.UpdateAll(), S_OK);
    EXPECT_EQ(conn.scalar(QStringLiteral("SELECT count(*) FROM Amostra")).toInt(), 3);
    EXPECT_EQ(acc.MoveNext(0, true), S_OK); // the row after the deleted one
    EXPECT_EQ(acc.m_Id, 4);

    ASSERT_EQ(acc.FindById(4), S_OK);
    ASSERT_EQ(acc.Delete(), S_OK);
    ASSERT_EQ(acc.UpdateAll(), S_OK);
    EXPECT_EQ(acc.MoveNext(0, true), DB_S_ENDOFROWSET);
    ASSERT_EQ(acc.FindById(2), S_OK);
    ASSERT_EQ(acc.Delete(), S_OK);
    ASSERT_EQ(acc.UpdateAll(), S_OK);
    EXPECT_EQ(acc.MoveNext(-2, true), S_OK); // the row before the deleted one
    EXPECT_EQ(acc.m_Id, 1);
    DBCOUNTITEM rows = 0;
    ASSERT_EQ(acc.GetApproximatePosition(nullptr, nullptr, &rows), S_OK);
    EXPECT_EQ(rows, 1u);

    // A new row deleted before it was sent never reaches the table.
    ASSERT_EQ(acc.Insert(1, true), S_OK);
    ASSERT_EQ(acc.Delete(), S_OK);
    ASSERT_EQ(acc.UpdateAll(), S_OK);
    EXPECT_EQ(conn.scalar(QStringLiteral("SELECT count(*) FROM Amostra")).toInt(), 1);
}

TEST(RowAccessorLists, ListsNumberedPerTypeKeepRowsThatShareAnId)
{
    TestDb db(TestDb::fixture(QStringLiteral("per_type_list.sql")));
    class CPadrao : public RowAccessor {
    public:
        CPadrao() : RowAccessor(QStringLiteral("TabAux_Padrao"))
        {
            addAccessor(0, true);
            bindColumn(0, 1, DBTYPE_I4, &m_Id, &m_len[0], &m_status[0]);
            addAccessor(1, true);
            bindText(1, 2, m_Text, &m_len[1], &m_status[1]);
        }
        std::int32_t m_Id = 0;
        char16_t m_Text[31] = {};
        DBSTATUS m_status[2] = {};
        DBLENGTH m_len[2] = {};
    } acc;
    ASSERT_EQ(acc.OpenAll(db.connectionString()), S_OK);
    QStringList seen;
    for (HRESULT hr = acc.MoveFirst(); hr == S_OK; hr = acc.MoveNext())
        seen << QStringLiteral("%1:%2").arg(acc.m_Id).arg(fromWStr(acc.m_Text, 31));
    EXPECT_EQ(seen.join(u' '), QStringLiteral("0:Baixo 1:Normal 0:Rústico 1:Alto"));
    ASSERT_EQ(acc.MoveFirst(), S_OK);
    EXPECT_EQ(acc.FindNextRow(2, DBCOMPAREOPS_EQ | DBCOMPAREOPS_CASEINSENSITIVE, QStringLiteral("RUSTICO")), S_OK);
    EXPECT_EQ(acc.m_Id, 0);

    // A change reaches only its own row, and a new row's Id comes from the database.
    acc.m_len[1] = toWStr(QStringLiteral("Rústica"), acc.m_Text, 31);
    ASSERT_EQ(acc.SetData(1), S_OK);
    ASSERT_EQ(acc.UpdateAll(), S_OK);
    Connection c = db.open();
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT group_concat(Padrao, ',') FROM TabAux_Padrao")).toString(),
              QStringLiteral("Baixo,Normal,Rústica,Alto"));
    acc.m_len[1] = toWStr(QStringLiteral("Luxo"), acc.m_Text, 31);
    ASSERT_EQ(acc.Insert(1, true), S_OK);
    ASSERT_EQ(acc.UpdateAll(), S_OK);
    ASSERT_EQ(acc.GetData(0), S_OK);
    EXPECT_EQ(acc.m_Id, 0); // the first of type 0's list, numbered by the trigger
    EXPECT_EQ(acc.CurrentRowId(), 0);
    EXPECT_EQ(acc.MoveNext(), DB_S_ENDOFROWSET); // the cursor stands on the new, last row
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT count(*) FROM TabAux_Padrao WHERE Id = 0")).toInt(), 3);
}

// A bound column by ordinal: what tables of ordinals (the record forms' pages) read and write.
TEST_F(Fixture, BoundColumnByOrdinal)
{
    CAmostraAccessor a;
    EXPECT_EQ(a.BoundType(2), DBTYPE_I2);
    EXPECT_EQ(a.BoundType(3), DBTYPE_I4); // accessor 1's binding, not accessor 2's
    EXPECT_EQ(a.BoundCapacity(7), 12u);
    EXPECT_EQ(a.BoundScale(5), 4);
    EXPECT_FALSE(a.IsBound(9));
    EXPECT_FALSE(a.GetColumnValue(9).isValid());

    EXPECT_TRUE(a.SetColumnValue(2, 32767));
    EXPECT_FALSE(a.SetColumnValue(2, 32768)); // never stored wrapped
    EXPECT_EQ(a.m_Curto, 32767);
    EXPECT_TRUE(a.SetColumnValue(6, 1));
    EXPECT_EQ(a.m_Ativo, VARIANT_TRUE);
    EXPECT_TRUE(a.SetColumnValue(7, QStringLiteral("abcdefgh"))); // cut to the buffer
    EXPECT_EQ(a.GetColumnValue(7).toString(), QStringLiteral("abcde"));
    EXPECT_EQ(a.GetColumnLength(7), 10u);
    EXPECT_EQ(a.GetColumnStatus(7), DBSTATUS_S_OK);
    const QDateTime when(QDate(2020, 5, 6), QTime(13, 45, 10));
    EXPECT_TRUE(a.SetColumnValue(8, when));
    EXPECT_EQ(a.GetColumnValue(8).toDateTime(), when);
    EXPECT_TRUE(a.SetColumnValue(4, QVariant()));
    EXPECT_EQ(a.GetColumnStatus(4), DBSTATUS_S_ISNULL);

    // Status ignore leaves the stored value alone on the next write.
    addRows(1);
    conn.execute(QStringLiteral("UPDATE Amostra SET Curto = 2.5"));
    ASSERT_EQ(a.OpenAll(conn.ConnectionString()), S_OK);
    ASSERT_EQ(a.MoveFirst(), S_OK);
    a.SetColumnStatus(2, DBSTATUS_S_IGNORE);
    a.SetColumnValue(3, 99);
    ASSERT_EQ(a.SetData(1), S_OK);
    ASSERT_EQ(a.Update(), S_OK);
    EXPECT_DOUBLE_EQ(conn.scalar(QStringLiteral("SELECT Curto FROM Amostra")).toDouble(), 2.5);
    EXPECT_EQ(conn.scalar(QStringLiteral("SELECT Longo FROM Amostra")).toInt(), 99);
}

// Optimistic locking: a write takes only the columns the buffer changed since the row was read,
// and it is refused, with nothing written, where another connection changed one of them since.
TEST_F(Fixture, AWriteTakesOnlyWhatChangedAndNeverWhatAnotherConnectionChangedSince)
{
    addRows(1);
    CAmostraAccessor acc;
    ASSERT_EQ(acc.OpenAll(db.connectionString()), S_OK);
    ASSERT_EQ(acc.FindById(1), S_OK);
    db.executeElsewhere(QStringLiteral("UPDATE Amostra SET Nome = 'outro', Valor = 7 WHERE Id = 1"));
    auto row = [this] {
        return conn.scalar(QStringLiteral("SELECT Longo || '/' || Nome || '/' || ifnull(Valor, 'NULL') FROM Amostra")).toString();
    };

    // A column this side changed goes in; the other side's columns stay as it wrote them.
    acc.m_Longo = 11;
    ASSERT_EQ(acc.SetData(1), S_OK);
    ASSERT_EQ(acc.Update(), S_OK);
    EXPECT_EQ(row(), QStringLiteral("11/outro/7.0"));
    EXPECT_TRUE(acc.ConflictingColumns().empty());

    // A column the other side changed since it was read here: refused as a whole.
    acc.m_Longo = 12;
    acc.setNome(QStringLiteral("meu"));
    ASSERT_EQ(acc.SetData(1), S_OK);
    EXPECT_EQ(acc.Update(), DB_E_CONCURRENCYVIOLATION);
    EXPECT_EQ(acc.ConflictingColumns(), std::vector<DBORDINAL>{7});
    EXPECT_EQ(row(), QStringLiteral("11/outro/7.0"));
    EXPECT_EQ(acc.nome(), QStringLiteral("meu")); // the buffer keeps what this side typed
    EXPECT_EQ(acc.UpdateAll(), DB_E_CONCURRENCYVIOLATION); // still pending, still refused

    // Told, this side keeps its text: the next write puts it there, and only the columns it changed.
    acc.Undo();
    ASSERT_EQ(acc.ResyncColumns(acc.ConflictingColumns()), S_OK);
    ASSERT_EQ(acc.SetData(1), S_OK);
    ASSERT_EQ(acc.Update(), S_OK);
    EXPECT_EQ(row(), QStringLiteral("12/meu/7.0"));

    // What this side wrote itself is what its next write is checked against.
    acc.setNome(QStringLiteral("meu2"));
    ASSERT_EQ(acc.SetData(1), S_OK);
    ASSERT_EQ(acc.Update(), S_OK);
    EXPECT_EQ(row(), QStringLiteral("12/meu2/7.0"));

    // A value put back as it was read writes nothing, so it never clashes.
    db.executeElsewhere(QStringLiteral("UPDATE Amostra SET Longo = 50 WHERE Id = 1"));
    acc.m_Longo = 12;
    ASSERT_EQ(acc.SetData(1), S_OK);
    EXPECT_EQ(acc.Update(), S_OK);
    EXPECT_EQ(row(), QStringLiteral("50/meu2/7.0"));

    // A row deleted by the other side is not there to write.
    db.executeElsewhere(QStringLiteral("DELETE FROM Amostra"));
    acc.setNome(QStringLiteral("x"));
    ASSERT_EQ(acc.SetData(1), S_OK);
    EXPECT_EQ(acc.Update(), DB_E_DELETEDROW);
}

// A write inside a transaction that rolls back leaves the accessor as it read the row: the same
// values written again go in, and are checked against what was read before.
TEST_F(Fixture, ARolledBackWriteIsForgottenWithTheTransaction)
{
    addRows(1);
    CAmostraAccessor acc;
    ASSERT_EQ(acc.OpenAll(db.connectionString()), S_OK);
    ASSERT_EQ(acc.FindById(1), S_OK);
    acc.m_Longo = 11;
    {
        Transaction tx(conn);
        Transaction inner(conn); // a level released into the outer one rolls back with it
        ASSERT_EQ(acc.SetData(1), S_OK);
        ASSERT_EQ(acc.Update(), S_OK);
        inner.commit();
    }
    EXPECT_EQ(conn.scalar(QStringLiteral("SELECT Longo FROM Amostra")).toInt(), 10);
    ASSERT_EQ(acc.SetData(1), S_OK);
    ASSERT_EQ(acc.Update(), S_OK);
    EXPECT_EQ(conn.scalar(QStringLiteral("SELECT Longo FROM Amostra")).toInt(), 11);

    // Committed, the write stays remembered: another connection's change of it clashes.
    db.executeElsewhere(QStringLiteral("UPDATE Amostra SET Longo = 70"));
    acc.m_Longo = 12;
    ASSERT_EQ(acc.SetData(1), S_OK);
    EXPECT_EQ(acc.Update(), DB_E_CONCURRENCYVIOLATION);
}

// A copy of a stored row takes every column as the database holds it, whatever its buffer could
// show: a text longer than its buffer, a number too large for its member, a date that is no date,
// NULLs, a column no accessor binds; and what the buffer changed since.
TEST_F(Fixture, ACopyHoldsEveryColumnAsStored)
{
    conn.execute(QStringLiteral("ALTER TABLE Amostra ADD COLUMN Extra TEXT"));
    conn.execute(QStringLiteral("INSERT INTO Amostra (Curto, Longo, Valor, Preco, Ativo, Nome, Data, Extra) VALUES "
                                "(70000, 5, NULL, 2.12345, 5, 'abcdefghij', 'not a date', 'fora do mapa')"));
    CAmostraAccessor acc;
    ASSERT_EQ(acc.OpenAll(db.connectionString()), S_OK);
    ASSERT_EQ(acc.FindById(1), S_OK);
    acc.m_Longo = 6;
    ASSERT_EQ(acc.InsertCopy(1), S_OK);
    ASSERT_EQ(acc.UpdateAll(), S_OK);
    const qint64 copy = acc.CurrentRowId();
    ASSERT_EQ(copy, 2);
    auto quoted = [this](qint64 id) {
        return conn
            .scalar(QStringLiteral("SELECT quote(Curto) || '|' || quote(Longo) || '|' || quote(Valor) || '|' || quote(Preco) "
                                   "|| '|' || quote(Ativo) || '|' || quote(Nome) || '|' || quote(Data) || '|' || "
                                   "quote(Extra) FROM Amostra WHERE Id = ?"),
                    {id})
            .toString();
    };
    EXPECT_EQ(quoted(copy), QStringLiteral("70000|6|NULL|2.12345|5|'abcdefghij'|'not a date'|'fora do mapa'"));
    EXPECT_EQ(quoted(1), QStringLiteral("70000|5|NULL|2.12345|5|'abcdefghij'|'not a date'|'fora do mapa'"));
    // No stored row to copy: refused.
    acc.ReleaseRows();
    EXPECT_EQ(acc.InsertCopy(1), DB_E_BADROWHANDLE);
}
