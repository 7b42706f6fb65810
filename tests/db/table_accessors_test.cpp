/*
 * Exercises the record accessors and the numbered lookup accessor against a writable copy of the
 * shipped database. The QUORAL_COLUMNS_ maps drive the macros: one expansion fills the members,
 * another compares them after reading back and a third collects the flags that are true, so a
 * column added to a map is covered without new code. Accessors work in steps: OpenAll, then a
 * move, a find or filled members, then Insert, SetData or Delete, and finally UpdateAll or Update,
 * which makes the change reach the table. A separate sql::Connection to the same file shows what
 * is really stored. The defaults test opens no database, because it looks at members in memory
 * only.
 */
#include "DbTestSupport.h"

#include "db/TabAuxAccessor.h"
#include "db/TableAccessors.h"
#include "platform/database/Connection.h"

#include <QDateTime>

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

// A distinct value per column, from its ordinal, so that a column written into the wrong place
// reads back wrong.
sql::DBTIMESTAMP stamp(int ord)
{
    // The modulos keep the parts within the calendar, and a day of at most 28 exists in every
    // month. Ordinal 13 gives year 2013, month 13 % 12 + 1 = 2, day 14, 13:13 and second 91 % 60 =
    // 31.
    sql::DBTIMESTAMP ts;
    ts.year = std::int16_t(2000 + ord);
    ts.month = std::uint16_t(ord % 12 + 1);
    ts.day = std::uint16_t(ord % 28 + 1);
    ts.hour = std::uint16_t(ord % 24);
    ts.minute = std::uint16_t(ord % 60);
    ts.second = std::uint16_t((ord * 7) % 60);
    return ts;
}

// The cap counts the terminating zero, so a buffer of 50 takes 49 characters. Ordinal 13 starts as
// "Ção13-", six characters, and is then filled up with letters.
QString textFor(int ord, int cap)
{
    // Accented and as long as the buffer holds.
    QString t = QStringLiteral("Ção%1-").arg(ord);
    // The letter depends on its position, beginning with 'g' at index 6, so a shifted or lost
    // character changes the text.
    while (t.size() < cap - 1)
        t += QChar(char16_t(u'a' + t.size() % 26));
    // Matters for small caps, where the starting text is already too long: with cap 5 and ordinal
    // 13 it leaves "Ção1".
    return t.left(cap - 1);
}

// The FILL_ macros share one parameter list so that FILL_COLUMN can call whichever one the kind
// selects. They write to a variable named a, which ROUND_TRIP declares. The largest ordinal, 101,
// gives 303 here, well within 16 bits.
#define FILL_I2(m, ord, cap) a.m = std::int16_t(ord * 3);
// The values lie above the 16-bit range, so a column cut to 16 bits reads back wrong. Ordinal 2
// gives 200006 and ordinal 101 gives 10100303, which still fits in 32 bits.
#define FILL_I4(m, ord, cap) a.m = ord * 100003;
// 0.125 is a power of two, so the sum is exact in binary and the round trip has no rounding to
// hide behind.
#define FILL_R8(m, ord, cap) a.m = ord + 0.125;
// Uses the four decimals a currency column keeps; a fifth would be rounded away, as
// DeferredWritesAndPartAccessors shows with 350000.12345.
#define FILL_CUR(m, ord, cap) a.m = ord * 1000 + 0.1234;
// Odd ordinals are true and even ones false, so two flags with neighbouring ordinals that get
// swapped are noticed.
#define FILL_BOOL(m, ord, cap) a.m = ord % 2 ? sql::VARIANT_TRUE : sql::VARIANT_FALSE;
#define FILL_TS(m, ord, cap) a.m = stamp(ord);
#define FILL_WSTR(m, ord, cap) a.m_length[ord] = sql::toWStr(textFor(ord, cap), a.m, cap);
// Ordinal 1 is Id, which is skipped because the database gives the key. The FILL_ macros end in
// their own semicolon, so none follows the call. The status is set with the value, since a column
// carries both.
#define FILL_COLUMN(ord, name, kind, cap)                                                            \
    if (ord > 1) {                                                                                   \
        FILL_##kind(m_##name, ord, cap) a.m_status[ord] = sql::DBSTATUS_S_OK;                        \
    }

// The CHECK_ macros repeat the formulas of the FILL_ macros on b, the accessor that reads the row
// back. A change to one set has to be made in the other.
#define CHECK_I2(m, ord, cap) EXPECT_EQ(b.m, std::int16_t(ord * 3)) << #m;
#define CHECK_I4(m, ord, cap) EXPECT_EQ(b.m, ord * 100003) << #m;
#define CHECK_R8(m, ord, cap) EXPECT_DOUBLE_EQ(b.m, ord + 0.125) << #m;
#define CHECK_CUR(m, ord, cap) EXPECT_DOUBLE_EQ(b.m, ord * 1000 + 0.1234) << #m;
#define CHECK_BOOL(m, ord, cap) EXPECT_EQ(b.m, ord % 2 ? sql::VARIANT_TRUE : sql::VARIANT_FALSE) << #m;
// Needs a variable expectedTs in the scope where it expands. ROUND_TRIP declares it and casts it
// to void, because tables without a timestamp column would otherwise leave it unused.
#define CHECK_TS(m, ord, cap)                                                                        \
    expectedTs = stamp(ord);                                                                         \
    EXPECT_EQ(std::memcmp(&b.m, &expectedTs, sizeof(sql::DBTIMESTAMP)), 0) << #m;
// Lengths are in bytes without the terminator, two for each UTF-16 unit: a full buffer of 50 holds
// 49 characters and reports 98.
#define CHECK_WSTR(m, ord, cap)                                                                      \
    EXPECT_EQ(sql::fromWStr(b.m, cap), textFor(ord, cap)) << #m;                                     \
    EXPECT_EQ(b.m_length[ord], sql::DBLENGTH(textFor(ord, cap).size() * 2)) << #m;
#define CHECK_COLUMN(ord, name, kind, cap)                                                           \
    if (ord > 1) {                                                                                   \
        CHECK_##kind(m_##name, ord, cap) EXPECT_EQ(b.m_status[ord], sql::DBSTATUS_S_OK) << #name;   \
    }

// Inserts one row with every column set, reads it back through a fresh accessor and compares
// every member; also reads each column by name through SQL to catch an ordinal bound to the
// wrong column.
#define ROUND_TRIP(Table)                                                                            \
    [&](const QString& cs) {                                                                         \
        SCOPED_TRACE(#Table);                                                                        \
        C##Table##Accessor a;                                                                        \
        ASSERT_EQ(a.OpenAll(cs), sql::S_OK);                                                         \
        QUORAL_COLUMNS_##Table(FILL_COLUMN)                                                          \
        ASSERT_EQ(a.Insert(1, true), sql::S_OK);                                                     \
        ASSERT_EQ(a.UpdateAll(), sql::S_OK);                                                         \
        ASSERT_EQ(a.GetData(0), sql::S_OK);                                                          \
        const std::int32_t id = a.m_Id;                                                              \
        ASSERT_GT(id, 0);                                                                            \
        C##Table##Accessor b;                                                                        \
        ASSERT_EQ(b.OpenAll(cs), sql::S_OK);                                                         \
        ASSERT_EQ(b.FindById(id), sql::S_OK);                                                       \
        ASSERT_EQ(b.GetData(1), sql::S_OK);                                                          \
        EXPECT_EQ(b.m_Id, id);                                                                       \
        sql::DBTIMESTAMP expectedTs;                                                                 \
        (void)expectedTs;                                                                            \
        QUORAL_COLUMNS_##Table(CHECK_COLUMN)                                                         \
        sql::Connection conn;                                                                        \
        conn.Open(cs);                                                                               \
        EXPECT_EQ(conn.scalar(QStringLiteral("SELECT \"%1\" FROM " #Table " WHERE Id = ?").arg(lastName), {id})   \
                      .toInt(),                                                                      \
                  lastValue);                                                                        \
    }

} // namespace

// Adds nothing to ShippedCopy, which supplies connectionString() and m_dir, but gives these tests
// a suite name of their own.
class TableAccessors : public ShippedCopy {};

// ROUND_TRIP(Table) expands to a lambda that is called on the spot with cs. A failed ASSERT inside
// it leaves just that lambda, so the remaining tables are still checked.
TEST_F(TableAccessors, EveryColumnOfEveryTableRoundTrips)
{
    const QString cs = connectionString();
    // The last column of each table, read by its name, must hold what its ordinal was given.
    QString lastName;
    int lastValue = 0;
    // Sets what the SQL query at the end of ROUND_TRIP must find. The lambda reads lastName and
    // lastValue by reference, so this call has to come before the round trip it belongs to. The
    // product is the one FILL_I4 writes, so the named column must be an I4 column: ordinal 50
    // expects 5000150.
    auto lastIs = [&](const char* name, int ord) {
        lastName = QString::fromLatin1(name);
        lastValue = ord * 100003;
    };
    lastIs("Reservado_Final", 50); ROUND_TRIP(TAB_Apartamentos)(cs);
    lastIs("Reservado_Final", 46); ROUND_TRIP(TAB_Casas)(cs);
    lastIs("Reservado_Final", 27); ROUND_TRIP(TAB_Terrenos)(cs);
    lastIs("Reservado_Final", 43); ROUND_TRIP(TAB_Lojas)(cs);
    lastIs("Reservado_Final", 39); ROUND_TRIP(TAB_Escritorios)(cs);
    lastIs("Reservado_Final", 35); ROUND_TRIP(TAB_Glebas)(cs);
    lastIs("Reservado_Final", 43); ROUND_TRIP(TAB_Imoveis_Rurais)(cs);
    lastIs("Reservado_Final", 23); ROUND_TRIP(TAB_Garagens)(cs);
    lastIs("Reservado_Final", 36); ROUND_TRIP(TAB_Armazens)(cs);
    lastIs("Reservado_Final", 62); ROUND_TRIP(TAB_Sitios_Historicos)(cs);
    // For the linked tables the probe is a numeric column that toInt can read, wherever it stands:
    // Categoria_Unidade is number 28 of 29.
    lastIs("Categoria_Unidade", 28); ROUND_TRIP(TabAux_Endereco)(cs);
    // Prazo_Contrato is a 16-bit column filled by FILL_I2, so the value set by lastIs is replaced
    // by 12 * 3 = 36.
    lastIs("Prazo_Contrato", 12); lastValue = 36; ROUND_TRIP(TabAux_Evento)(cs);
    lastIs("Insercao_Cond", 13); ROUND_TRIP(TabAux_Condominio)(cs);
    lastIs("Responsavel_Vistoria", 7); ROUND_TRIP(TabAux_Vistoria)(cs);
    lastIs("Nome_RL", 101); ROUND_TRIP(TabAux_Laudo_Avaliacao)(cs);
}

TEST_F(TableAccessors, NullsLengthsAndTruncation)
{
    sql::Connection conn;
    conn.Open(connectionString());
    conn.execute(QStringLiteral("INSERT INTO TabAux_Endereco (Id, UF, CEP) VALUES (7, 3, '70040010')"));
    // SQLite does not enforce declared text lengths, so both texts are stored whole. On reading,
    // 60 characters exceed the 49 that fit in the Oficio buffer, while 59 exactly fill the
    // Local_Avaliacao buffer of 60.
    conn.execute(QStringLiteral("INSERT INTO TabAux_Laudo_Avaliacao (Id, Oficio, Local_Avaliacao) VALUES (8, ?, ?)"),
                 {QString(60, u'x'), QString(59, u'é')});

    CTabAux_EnderecoAccessor e;
    ASSERT_EQ(e.OpenAll(connectionString()), sql::S_OK);
    // Unlike FindById further down, this move fills the data members too: the checks that follow
    // need no GetData.
    ASSERT_EQ(e.MoveFirst(), sql::S_OK);
    EXPECT_EQ(e.m_Id, 7);
    EXPECT_EQ(e.m_UF, 3);
    EXPECT_EQ(e.m_status[e.col_UF], sql::DBSTATUS_S_OK);
    EXPECT_EQ(sql::fromWStr(e.m_CEP, 50), QStringLiteral("70040010"));
    // Eight characters of two bytes each, without the terminator.
    EXPECT_EQ(e.m_length[e.col_CEP], 16u);
    // Null columns read as zero or empty with the null status.
    EXPECT_EQ(e.m_Municipio, 0);
    EXPECT_EQ(e.m_status[e.col_Municipio], sql::DBSTATUS_S_ISNULL);
    EXPECT_EQ(e.m_Distrito[0], u'\0');
    EXPECT_EQ(e.m_status[e.col_Distrito], sql::DBSTATUS_S_ISNULL);

    CTabAux_Laudo_AvaliacaoAccessor l;
    ASSERT_EQ(l.OpenAll(connectionString()), sql::S_OK);
    ASSERT_EQ(l.FindById(8), sql::S_OK);
    // Only the key comes with the find.
    EXPECT_EQ(l.m_Id, 8);
    EXPECT_EQ(l.m_Oficio[0], u'\0');
    // Fetches the columns of the found row. It returns S_OK although Oficio was cut, so a
    // truncation can be seen only in the status of that column.
    ASSERT_EQ(l.GetData(1), sql::S_OK);
    EXPECT_EQ(sql::fromWStr(l.m_Oficio, 50), QString(49, u'x'));
    EXPECT_EQ(l.m_status[l.col_Oficio], sql::DBSTATUS_S_TRUNCATED);
    EXPECT_EQ(sql::fromWStr(l.m_Local_Avaliacao, 60), QString(59, u'é'));
    EXPECT_EQ(l.m_status[l.col_Local_Avaliacao], sql::DBSTATUS_S_OK);
    EXPECT_EQ(l.m_status[l.col_Data_Avaliacao], sql::DBSTATUS_S_ISNULL);
    EXPECT_EQ(l.m_Data_Avaliacao.year, 0);
}

TEST_F(TableAccessors, MovesAndFindsAtBothEnds)
{
    CTAB_GaragensAccessor g;
    ASSERT_EQ(g.OpenAll(connectionString()), sql::S_OK);
    // Starts at 99 so that the 0 expected below must have been written by the call.
    sql::DBCOUNTITEM rows = 99;
    ASSERT_EQ(g.GetApproximatePosition(nullptr, nullptr, &rows), sql::S_OK);
    EXPECT_EQ(rows, 0u);
    EXPECT_EQ(g.MoveFirst(), sql::DB_S_ENDOFROWSET);
    EXPECT_EQ(g.m_Id, 0);

    sql::Connection conn;
    conn.Open(connectionString());
    for (int id : {3, 5, 9})
        conn.execute(QStringLiteral("INSERT INTO TAB_Garagens (Id, Area_Privativa_Garagem) VALUES (?, ?)"), {id, id * 1.5});
    // The rows were inserted through another connection after g was opened, so the count must come
    // from the table as it is now and not from the time of OpenAll.
    ASSERT_EQ(g.GetApproximatePosition(nullptr, nullptr, &rows), sql::S_OK);
    EXPECT_EQ(rows, 3u);

    ASSERT_EQ(g.MoveFirst(), sql::S_OK);
    EXPECT_EQ(g.m_Id, 3);
    // Moving back from the first row is an error code, whereas running off the end or finding
    // nothing gives DB_S_ENDOFROWSET. That code belongs to the success range, so a caller has to
    // compare with S_OK; testing with FAILED would miss it.
    EXPECT_EQ(g.MovePrev(), sql::DB_E_BADSTARTPOSITION);
    ASSERT_EQ(g.MoveLast(), sql::S_OK);
    EXPECT_EQ(g.m_Id, 9);
    EXPECT_DOUBLE_EQ(g.m_Area_Privativa_Garagem, 13.5);
    EXPECT_EQ(g.MoveNext(), sql::DB_S_ENDOFROWSET);
    EXPECT_EQ(g.m_Id, 0); // a move that finds no row leaves zeros

    // A find works even after the position has run off the end, and later moves start from the row
    // found: the one before 5 is 3.
    ASSERT_EQ(g.FindById(5), sql::S_OK);
    EXPECT_EQ(g.m_Id, 5);
    ASSERT_EQ(g.MovePrev(), sql::S_OK);
    EXPECT_EQ(g.m_Id, 3);
    // Id 4 lies between the stored 3 and 5. The find wants an exact match, does not settle on a
    // neighbour and leaves no current row.
    EXPECT_EQ(g.FindById(4), sql::DB_S_ENDOFROWSET);
    EXPECT_FALSE(g.HasCurrentRow());

    CTAB_GaragensAccessor missing;
    // A path with no file behind it must fail to open. The accessor then stays closed, and a move
    // on it returns an error code.
    EXPECT_TRUE(sql::FAILED(missing.OpenAll(QStringLiteral("Driver={x};Dbq=") + m_dir.filePath(QStringLiteral("none.db")) + QStringLiteral(";"))));
    EXPECT_FALSE(missing.IsOpen());
    EXPECT_TRUE(sql::FAILED(missing.MoveFirst()));
}

TEST_F(TableAccessors, DeferredWritesAndPartAccessors)
{
    sql::Connection conn;
    conn.Open(connectionString());
    // Counts through the separate connection, so it sees what has reached the table and not what
    // an accessor still holds back.
    auto count = [&](const char* table) { return conn.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromLatin1(table)).toInt(); };

    // Insertion waits for UpdateAll; the new Id is the key the database gave.
    CTAB_ApartamentosAccessor a;
    ASSERT_EQ(a.OpenAll(connectionString()), sql::S_OK);
    a.ResetRecord();
    a.m_Area_Privativa_Coberta_Un = 80.5;
    a.m_Id_Vistoria = 0;
    ASSERT_EQ(a.Insert(1, true), sql::S_OK);
    EXPECT_EQ(count("TAB_Apartamentos"), 0);
    ASSERT_EQ(a.UpdateAll(), sql::S_OK);
    // Brings the new key into m_Id once UpdateAll has written the row. MAX(Id) is the right value
    // to compare with because the table was empty before.
    ASSERT_EQ(a.GetData(0), sql::S_OK);
    EXPECT_EQ(a.m_Id, conn.scalar(QStringLiteral("SELECT MAX(Id) FROM TAB_Apartamentos")).toInt());
    EXPECT_EQ(count("TAB_Apartamentos"), 1);

    // Accessor 2 writes Id_Vistoria and nothing else.
    const std::int32_t id = a.m_Id;
    a.m_Id_Vistoria = 44;
    // Changed on purpose and never meant to be stored: if accessor 2 wrote more than its one
    // column, the area would become 1.0 instead of staying 80.5.
    a.m_Area_Privativa_Coberta_Un = 1.0;
    // SetData alone leaves the table untouched, which the next query shows by still reading 0. The
    // 44 arrives with Update.
    ASSERT_EQ(a.SetData(2), sql::S_OK);
    EXPECT_EQ(conn.scalar(QStringLiteral("SELECT Id_Vistoria FROM TAB_Apartamentos WHERE Id = ?"), {id}).toInt(), 0);
    ASSERT_EQ(a.Update(), sql::S_OK);
    EXPECT_EQ(conn.scalar(QStringLiteral("SELECT Id_Vistoria FROM TAB_Apartamentos WHERE Id = ?"), {id}).toInt(), 44);
    EXPECT_DOUBLE_EQ(conn.scalar(QStringLiteral("SELECT Area_Privativa_Coberta_Un FROM TAB_Apartamentos WHERE Id = ?"), {id}).toDouble(), 80.5);

    // The valuation-report row is written in three parts, each leaving the others as stored.
    CTabAux_Laudo_AvaliacaoAccessor l;
    ASSERT_EQ(l.OpenAll(connectionString()), sql::S_OK);
    l.ResetRecord();
    sql::toWStr(QStringLiteral("Banco"), l.m_Solicitante, 255);
    // Has one decimal more than a currency column keeps, so 350000.12345 is stored as 350000.1235.
    l.m_Valor_Avaliacao = 350000.12345;
    sql::toWStr(QStringLiteral("Recife"), l.m_Local_Avaliacao, 60);
    ASSERT_EQ(l.Insert(1, true), sql::S_OK);
    ASSERT_EQ(l.UpdateAll(), sql::S_OK);
    ASSERT_EQ(l.GetData(0), sql::S_OK);
    const std::int32_t lid = l.m_Id;
    EXPECT_DOUBLE_EQ(conn.scalar(QStringLiteral("SELECT Valor_Avaliacao FROM TabAux_Laudo_Avaliacao WHERE Id = ?"), {lid}).toDouble(), 350000.1235);

    // Changes one member of each part together, then writes the parts one at a time. After
    // SetData(2) the row has "Outro" with the old value and "Recife", after SetData(3) the value
    // is 1.0, and only SetData(4) brings "Olinda".
    sql::toWStr(QStringLiteral("Outro"), l.m_Solicitante, 255);
    l.m_Valor_Avaliacao = 1.0;
    sql::toWStr(QStringLiteral("Olinda"), l.m_Local_Avaliacao, 60);
    ASSERT_EQ(l.SetData(2), sql::S_OK);
    ASSERT_EQ(l.Update(), sql::S_OK);
    // The column name is put into the SQL text because a name cannot be a bound parameter; the Id
    // is bound.
    auto row = [&](const char* column) {
        return conn.scalar(QStringLiteral("SELECT %1 FROM TabAux_Laudo_Avaliacao WHERE Id = ?").arg(QString::fromLatin1(column)), {lid});
    };
    EXPECT_EQ(row("Solicitante").toString(), QStringLiteral("Outro"));
    EXPECT_DOUBLE_EQ(row("Valor_Avaliacao").toDouble(), 350000.1235);
    EXPECT_EQ(row("Local_Avaliacao").toString(), QStringLiteral("Recife"));
    ASSERT_EQ(l.SetData(3), sql::S_OK);
    ASSERT_EQ(l.Update(), sql::S_OK);
    EXPECT_DOUBLE_EQ(row("Valor_Avaliacao").toDouble(), 1.0);
    EXPECT_EQ(row("Local_Avaliacao").toString(), QStringLiteral("Recife"));
    ASSERT_EQ(l.SetData(4), sql::S_OK);
    ASSERT_EQ(l.Update(), sql::S_OK);
    EXPECT_EQ(row("Local_Avaliacao").toString(), QStringLiteral("Olinda"));

    // Deleting waits for UpdateAll too.
    CTAB_ApartamentosAccessor d;
    ASSERT_EQ(d.OpenAll(connectionString()), sql::S_OK);
    ASSERT_EQ(d.FindById(id), sql::S_OK);
    ASSERT_EQ(d.Delete(), sql::S_OK);
    EXPECT_EQ(count("TAB_Apartamentos"), 1);
    ASSERT_EQ(d.UpdateAll(), sql::S_OK);
    EXPECT_EQ(count("TAB_Apartamentos"), 0);
}

// The kinds other than BOOL expand to nothing, so walking a column map with COLLECT_TRUE leaves
// code for the flags alone. A new kind in the maps needs a line here as well.
#define COLLECT_I2(ord, name)
#define COLLECT_I4(ord, name)
#define COLLECT_R8(ord, name)
#define COLLECT_CUR(ord, name)
#define COLLECT_TS(ord, name)
#define COLLECT_WSTR(ord, name)
// Relies on the names acc and out, which TRUE_FLAGS supplies as its parameter and its result.
#define COLLECT_BOOL(ord, name) if (acc.m_##name == sql::VARIANT_TRUE) out.push_back(ord);
#define COLLECT_TRUE(ord, name, kind, cap) COLLECT_##kind(ord, name)
// Gives a lambda that returns the ordinals of the true flags in the order of the map. Comparing
// the complete list catches a flag that wrongly starts true as well as one that is missing.
#define TRUE_FLAGS(Table)                                                                              \
    [](const C##Table##Accessor& acc) {                                                              \
        std::vector<int> out;                                                                         \
        QUORAL_COLUMNS_##Table(COLLECT_TRUE)                                                          \
        return out;                                                                                   \
    }
#define ALL_STATUSES_OK(acc) (std::all_of(std::begin(acc.m_status), std::end(acc.m_status), [](auto v) { return v == sql::DBSTATUS_S_OK; }))

TEST(RecordDefaults, NewRowsOfEveryTable)
{
    // Property rows: the flags that start true and the last column given by the caller.
    {
        // The members are given leftovers first, so the checks show that ClearRecord overwrites an
        // earlier record and does not lean on fresh members.
        CTAB_CasasAccessor c;
        c.m_Area_Total_Un = 12;
        c.m_Eq_Sauna_Un = sql::VARIANT_TRUE;
        c.m_status[5] = sql::DBSTATUS_S_ISNULL;
        c.m_length[5] = 9;
        c.ClearRecord(0);
        EXPECT_EQ(TRUE_FLAGS(TAB_Casas)(c), (std::vector<int>{11, 38}));
        EXPECT_EQ(c.m_Area_Total_Un, 0.0);
        EXPECT_TRUE(ALL_STATUSES_OK(c));
        EXPECT_EQ(c.m_length[5], 0u);
        EXPECT_EQ(c.m_Reservado_Final, 0);
    }
// Op is a parameter because the tables differ in the method they are tested with. The 77 is an
// arbitrary number that must turn up in m_Reservado_Final, and the remaining arguments are the
// ordinals of the flags expected to be true.
#define CHECK_PROPERTY(Table, Op, ...)                                                                 \
    {                                                                                                 \
        C##Table##Accessor acc;                                                                       \
        acc.Op(77);                                                                                   \
        EXPECT_EQ(TRUE_FLAGS(Table)(acc), (std::vector<int>{__VA_ARGS__})) << #Table;                  \
        EXPECT_EQ(acc.m_Reservado_Final, 77) << #Table;                                               \
        EXPECT_EQ(acc.m_Id_Vistoria, 0) << #Table;                                                    \
        EXPECT_TRUE(ALL_STATUSES_OK(acc)) << #Table;                                                  \
    }
    CHECK_PROPERTY(TAB_Apartamentos, SetNewRecordDefaults, 7, 37)
    CHECK_PROPERTY(TAB_Terrenos, ClearRecord, 16)
    CHECK_PROPERTY(TAB_Lojas, ClearRecord, 23, 28)
    CHECK_PROPERTY(TAB_Escritorios, SetNewRecordDefaults, 25, 30)
    CHECK_PROPERTY(TAB_Glebas, ClearRecord, 7, 25, 27, 28, 29, 30, 31, 32)
    CHECK_PROPERTY(TAB_Imoveis_Rurais, ClearRecord, 34, 36, 37)
    CHECK_PROPERTY(TAB_Garagens, SetNewRecordDefaults, 9, 10, 20)
    CHECK_PROPERTY(TAB_Armazens, SetNewRecordDefaults)
    CHECK_PROPERTY(TAB_Sitios_Historicos, ClearRecord, 17, 35, 52)

    // Linked rows.
    CTabAux_EnderecoAccessor e;
    e.SetNewRecordDefaults();
    EXPECT_EQ(TRUE_FLAGS(TabAux_Endereco)(e), (std::vector<int>{8}));
    EXPECT_EQ(e.m_Datum, 1);
    EXPECT_EQ(e.m_UF, 0);
    // This Id, like the others around it, refers to a lookup row; the shipped database test checks
    // that those rows exist.
    EXPECT_EQ(e.m_Municipio, 5639);
    EXPECT_EQ(e.m_Bairro, 1);
    EXPECT_EQ(e.m_Logradouro_Nome, 1);
    EXPECT_TRUE(ALL_STATUSES_OK(e));

    // One second is taken off because the stored time has no fraction. A record made at
    // 10:00:05.700 is stored as 10:00:05, which would otherwise lie before a start taken at
    // 10:00:05.600.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    CTabAux_EventoAccessor ev;
    ev.SetNewRecordDefaults();
    const QDateTime when = sql::fromTimestamp(ev.m_Data_Evento);
    EXPECT_GE(when, before);
    EXPECT_LE(when, QDateTime::currentDateTime());
    EXPECT_EQ(ev.m_Data_Evento.fraction, 0u);
    // The dates must agree byte for byte, so separate clock readings that straddle a second would
    // fail here.
    EXPECT_EQ(std::memcmp(&ev.m_Data_Coleta, &ev.m_Data_Evento, sizeof(sql::DBTIMESTAMP)), 0);
    EXPECT_EQ(std::memcmp(&ev.m_Data_Contrato, &ev.m_Data_Evento, sizeof(sql::DBTIMESTAMP)), 0);

    CTabAux_CondominioAccessor c;
    c.SetNewRecordDefaults();
    EXPECT_EQ(TRUE_FLAGS(TabAux_Condominio)(c), (std::vector<int>{9, 10, 11, 14, 16}));

    CTabAux_VistoriaAccessor v;
    v.SetNewRecordDefaults();
    EXPECT_EQ(TRUE_FLAGS(TabAux_Vistoria)(v), (std::vector<int>{6}));
    EXPECT_EQ(v.m_Responsavel_Vistoria, 1);
    EXPECT_GE(sql::fromTimestamp(v.m_Data_Inclusao), before);

    CTabAux_Laudo_AvaliacaoAccessor l;
    l.SetNewRecordDefaults();
    EXPECT_EQ(TRUE_FLAGS(TabAux_Laudo_Avaliacao)(l),
              (std::vector<int>{13, 17, 18, 19, 20, 21, 22, 24, 25, 26, 30, 31, 32, 91, 96}));
    // Id 1 in each of the three lists, so 1 + 1 + 1.
    EXPECT_EQ(l.m_Produto + l.m_Fonte + l.m_Linha, 3);
    EXPECT_GE(sql::fromTimestamp(l.m_Data_Avaliacao), before);
}

TEST_F(TableAccessors, NewRecordStoresEmptyTextsNotNulls)
{
    CTabAux_EnderecoAccessor e;
    ASSERT_EQ(e.OpenAll(connectionString()), sql::S_OK);
    e.SetNewRecordDefaults();
    ASSERT_EQ(e.Insert(1, true), sql::S_OK);
    ASSERT_EQ(e.UpdateAll(), sql::S_OK);
    ASSERT_EQ(e.GetData(0), sql::S_OK);
    sql::Connection conn;
    conn.Open(connectionString());
    // A null is never equal to '' in SQL, so a text stored as null would make the count 0. The
    // flag is compared with -1, the number in which VARIANT_TRUE is stored.
    EXPECT_EQ(conn.scalar(QStringLiteral("SELECT COUNT(*) FROM TabAux_Endereco WHERE Id = ? AND CEP = '' AND Reservado_1 = '' "
                                         "AND Hemisferio_Sul = -1 AND Municipio = 5639"),
                          {e.m_Id})
                  .toInt(),
              1);
}

class NumberedLookups : public ShippedCopy {};

TEST_F(NumberedLookups, EveryNumberOpensItsTableOrNone)
{
    // Runs one number past each end of the range 1 to 62, in which 11 and 13 are unused, so 60
    // numbers must open. OpenAll and TextCap have to agree on which they are, and InsertText
    // returns 0 where there is no table.
    for (int n = 0; n <= 63; ++n) {
        CTabAuxAccessor aux;
        const sql::HRESULT hr = aux.OpenAll(connectionString(), n);
        const bool hasTable = n >= 1 && n <= 62 && n != 11 && n != 13;
        EXPECT_EQ(hr == sql::S_OK, hasTable) << n;
        EXPECT_EQ(CTabAuxAccessor::TextCap(n) > 0, hasTable) << n;
        if (!hasTable) {
            EXPECT_EQ(aux.InsertText(QStringLiteral("x"), n), 0) << n;
        }
    }
}

TEST_F(NumberedLookups, FindAndInsertWithTheCaps)
{
    const QString cs = connectionString();
    sql::Connection conn;
    conn.Open(cs);

    CTabAuxAccessor uf;
    ASSERT_EQ(uf.OpenAll(cs, 58), sql::S_OK);
    ASSERT_EQ(uf.MoveFirst(), sql::S_OK);
    // First row, and any other row, found ignoring case.
    ASSERT_EQ(uf.FindText(QStringLiteral("--")), sql::S_OK);
    EXPECT_EQ(uf.m_Id, 0);
    ASSERT_EQ(uf.FindText(QStringLiteral("ac")), sql::S_OK);
    EXPECT_EQ(uf.m_Id, 1);
    // m_Text receives the spelling stored in the table, "SP", and not the one that was searched
    // for.
    ASSERT_EQ(uf.FindText(QStringLiteral("sP")), sql::S_OK);
    EXPECT_EQ(sql::fromWStr(uf.m_Text, 256), QStringLiteral("SP"));
    EXPECT_NE(uf.FindText(QStringLiteral("XX")), sql::S_OK);
    // A nine-letter state keeps two letters.
    const std::int32_t id = uf.InsertText(QStringLiteral("Guanabara"), 58);
    // The states occupy the 27 Ids above 0, so the added row must get a higher one. The text is
    // cut to the cap without an error and its case is kept.
    EXPECT_GT(id, 27);
    EXPECT_EQ(conn.scalar(QStringLiteral("SELECT UF FROM TabAux_UF WHERE Id = ?"), {id}).toString(), QStringLiteral("Gu"));

    CTabAuxAccessor origem;
    ASSERT_EQ(origem.OpenAll(cs, 31), sql::S_OK);
    const QString nineteen(19, u'n');
    // Tests both sides of the limit: 19 characters are stored whole, and with 20 the final z is
    // dropped, so both rows hold the same text.
    const std::int32_t a = origem.InsertText(nineteen, 31);
    const std::int32_t b = origem.InsertText(nineteen + u'z', 31);
    EXPECT_EQ(conn.scalar(QStringLiteral("SELECT [Origem Informação] FROM TabAux_Origem_Informacao WHERE Id = ?"), {a}).toString(), nineteen);
    EXPECT_EQ(conn.scalar(QStringLiteral("SELECT [Origem Informação] FROM TabAux_Origem_Informacao WHERE Id = ?"), {b}).toString(), nineteen);

    // A list numbered per property type: the new row takes the next Id of its type.
    CTabAuxAccessor neg;
    ASSERT_EQ(neg.OpenAll(cs, 50), sql::S_OK);
    // Without a type set by the caller the row goes to TpImovel 0. Numbering there starts at 0, as
    // in the lists of the other types, so the second insertion gets 1.
    const std::int32_t t = neg.InsertText(QStringLiteral("Permuta"), 50);
    EXPECT_EQ(t, 0); // no row of type 0 yet
    EXPECT_EQ(neg.InsertText(QStringLiteral("Leilão"), 50), 1);
    EXPECT_EQ(conn.scalar(QStringLiteral("SELECT [Tipo Negócio] FROM TabAux_Tipo_Negocio WHERE TpImovel = 0 AND Id = 1")).toString(),
              QStringLiteral("Leilão"));

    // An empty table finds nothing.
    conn.execute(QStringLiteral("DELETE FROM TabAux_Manobras"));
    CTabAuxAccessor empty;
    // Opening a table without rows still succeeds; the lack of rows is reported by the find.
    ASSERT_EQ(empty.OpenAll(cs, 25), sql::S_OK);
    EXPECT_EQ(empty.FindText(QStringLiteral("Fácil")), sql::DB_S_ENDOFROWSET);
}
