// Whether another connection changed a row since it was read is decided on the stored value
// (storage class and bytes), by one rule for the row accessor and the recordset: what a user
// cannot see is no change, a real change is refused with its fields named, and a busy file or a
// row no longer there is told as such, with a retry that can go through.
#include "TestDb.h"

#include "../../support/OtherProgram.h"

#include "platform/database/Recordset.h"
#include "platform/database/RowAccessor.h"
#include "platform/database/WriteRefusal.h"

#include <QFileInfo>
#include <QDateTime>

#include <sqlite3.h>

#include <functional>
#include <limits>

using namespace sql;

namespace {

const char* kSchema = "CREATE TABLE Ficha (Id INTEGER PRIMARY KEY AUTOINCREMENT, Nome VARCHAR(20), Obs VARCHAR(20),"
                      " Valor DOUBLE, Ativo YESNO, Data DATETIME);";

class CFichaAccessor : public RowAccessor {
public:
    CFichaAccessor() : RowAccessor(QStringLiteral("Ficha"))
    {
        addAccessor(0, true);
        bindColumn(0, 1, DBTYPE_I4, &m_Id, &m_len[0], &m_status[0]);
        addAccessor(1, true);
        bindText(1, 2, m_Nome, &m_len[1], &m_status[1]);
        bindText(1, 3, m_Obs, &m_len[2], &m_status[2]);
        bindColumn(1, 4, DBTYPE_R8, &m_Valor, &m_len[3], &m_status[3]);
        bindColumn(1, 5, DBTYPE_BOOL, &m_Ativo, &m_len[4], &m_status[4]);
        bindColumn(1, 6, DBTYPE_DBTIMESTAMP, &m_Data, &m_len[5], &m_status[5]);
    }
    std::int32_t m_Id = 0;
    char16_t m_Nome[21] = {};
    char16_t m_Obs[21] = {};
    double m_Valor = 0;
    std::int16_t m_Ativo = 0;
    DBTIMESTAMP m_Data;
    DBSTATUS m_status[6] = {};
    DBLENGTH m_len[6] = {};
};

const QStringList kColumns = {QStringLiteral("Id"), QStringLiteral("Nome"), QStringLiteral("Obs"), QStringLiteral("Valor"),
                              QStringLiteral("Ativo"), QStringLiteral("Data")};

enum class Path { Accessor, Recordset };

const char* nameOf(Path p)
{
    return p == Path::Accessor ? "row accessor" : "recordset";
}

// What a save through one path came to.
struct Outcome {
    HRESULT code = S_OK;
    QStringList columns; // named by a refusal
    QVariant sameDataKey;
};

struct WriteCheck : ::testing::Test {
    TestDb db{QString::fromUtf8(kSchema)};
    Connection conn = db.open();
    OtherProgram other{db.path};

    void SetUp() override { setBusyTimeout(20); }
    void TearDown() override { setBusyTimeout(3000); }

    bool holds(const QString& condition)
    {
        return other.value(QStringLiteral("SELECT count(*) FROM Ficha WHERE Id = 1 AND (%1)").arg(condition)).integer == 1;
    }

    // One user of the program: reads row 1, the other program acts (`between`), then the user
    // saves `values` as an editor does, every other field given back as it was shown.
    struct User {
        Path path;
        WriteCheck& t;
        CFichaAccessor acc;
        Recordset rs;

        User(Path p, WriteCheck& test) : path(p), t(test) {}

        void read(int id = 1)
        {
            if (path == Path::Accessor) {
                if (!acc.IsOpen()) {
                    ASSERT_EQ(acc.OpenAll(t.db.connectionString()), S_OK);
                }
                ASSERT_EQ(acc.FindById(id), S_OK);
            } else {
                if (rs.State() == adStateOpen)
                    rs.Close();
                rs.Open(QStringLiteral("SELECT * FROM Ficha"), t.conn, adOpenKeyset, adLockOptimistic);
                rs.Find(QStringLiteral("Id = %1").arg(id));
                ASSERT_FALSE(rs.EndOfFile());
            }
        }

        Outcome save(const std::vector<std::pair<QString, QVariant>>& values)
        {
            Outcome o;
            if (path == Path::Accessor) {
                for (const auto& [name, v] : values)
                    acc.SetColumnValue(std::size_t(kColumns.indexOf(name) + 1), v);
                o.code = acc.SetData(1);
                if (o.code == S_OK)
                    o.code = acc.Update();
                for (DBORDINAL ord : acc.ConflictingColumns())
                    o.columns << kColumns[int(ord) - 1];
                o.sameDataKey = acc.LastError().sameDataKey();
                if (o.code != S_OK)
                    acc.Undo();
                return o;
            }
            try {
                for (int f = 1; f < rs.fieldCount(); ++f)
                    rs.setValue(f, rs.value(f));
                for (const auto& [name, v] : values)
                    rs.setValue(name, v);
                rs.Update();
            } catch (const Error& e) {
                o.code = e.code();
                o.columns = e.columns();
                o.sameDataKey = e.sameDataKey();
                rs.CancelUpdate();
            }
            return o;
        }

        Outcome remove()
        {
            Outcome o;
            if (path == Path::Accessor) {
                o.code = acc.Delete();
                if (o.code == S_OK)
                    o.code = acc.UpdateAll();
                for (DBORDINAL ord : acc.ConflictingColumns())
                    o.columns << kColumns[int(ord) - 1];
                if (o.code != S_OK)
                    acc.Undo();
                return o;
            }
            try {
                rs.Delete();
            } catch (const Error& e) {
                o.code = e.code();
                o.columns = e.columns();
            }
            return o;
        }

        // After a refusal the user keeps what they typed: the fields named are taken as read.
        void keep(const QStringList& columns)
        {
            if (path == Path::Accessor) {
                std::vector<DBORDINAL> ords;
                for (const QString& c : columns)
                    ords.push_back(DBORDINAL(kColumns.indexOf(c) + 1));
                ASSERT_EQ(acc.ResyncColumns(ords), S_OK);
            } else {
                rs.Resync(columns);
            }
        }
    };
};

} // namespace

// The cases a user cannot see are no conflict and leave what the other program wrote where the
// user wrote nothing; real changes are refused with the field named, and kept, the user's value
// then goes in. Every case runs through both paths alike.
TEST_F(WriteCheck, OnlyARealChangeByAnotherIsAConflictOnBothPaths)
{
    const QDateTime maio(QDate(2024, 5, 2), QTime(10, 0));
    const struct {
        const char* what;
        const char* initial; // the row's Nome, Obs, Valor, Ativo, Data
        const char* outside; // the other program's SET clause, or none
        std::vector<std::pair<QString, QVariant>> typed;
        QStringList conflicts;
        const char* after; // holds once saved (kept and saved again after a conflict)
        const char* refused; // holds after the refusal
    } cases[] = {
        {"a NULL text the other made ''", "NULL, 'x', 1, 0, NULL", "Nome = ''", {{"Nome", "Ana"}}, {}, "Nome = 'Ana'", ""},
        {"the very value this user writes", "'Bia', 'x', 1, 0, NULL", "Nome = 'Ana'", {{"Nome", "Ana"}}, {}, "Nome = 'Ana'", ""},
        {"the same instant in another form", "'Bia', 'x', 1, 0, '2024-03-01 00:00:00'", "Data = '2024-03-01T00:00'",
         {{"Data", maio}}, {}, "Data = '2024-05-02 10:00:00'", ""},
        {"true written as 1", "'Bia', 'x', 1, -1, NULL", "Ativo = 1", {{"Ativo", false}}, {}, "Ativo = 0", ""},
        {"a text that is not UTF-8, written over", "CAST(X'4AE9' AS TEXT), 'x', 1, 0, NULL", nullptr,
         {{"Nome", QStringLiteral("José")}}, {}, "Nome = 'José'", ""},
        {"a text that is not UTF-8, left alone", "'Bia', CAST(X'4AE9' AS TEXT), 1, 0, NULL", nullptr, {{"Nome", "Ana"}},
         {}, "Nome = 'Ana' AND Obs = CAST(X'4AE9' AS TEXT)", ""},
        {"a text behind a byte-order mark, written over", "CAST(X'EFBBBF4A6F73C3A9' AS TEXT), 'x', 1, 0, NULL", nullptr,
         {{"Nome", "Maria"}}, {}, "Nome = 'Maria'", ""},
        {"a text behind a byte-order mark, left alone", "'Bia', CAST(X'EFBBBF4A6F73C3A9' AS TEXT), 1, 0, NULL", nullptr,
         {{"Nome", "Ana"}}, {}, "Nome = 'Ana' AND Obs = CAST(X'EFBBBF4A6F73C3A9' AS TEXT)", ""},
        {"'' given back for a NULL text", "'Bia', NULL, 1, 0, NULL", nullptr, {{"Nome", "Ana"}, {"Obs", ""}}, {},
         "Nome = 'Ana' AND Obs IS NULL", ""},
        {"another field changed by the other", "'Bia', 'x', 1, 0, NULL", "Obs = 'y', Valor = 2.5", {{"Nome", "Ana"}}, {},
         "Nome = 'Ana' AND Obs = 'y' AND Valor = 2.5", ""},
        {"a real change", "'Bia', 'x', 1, 0, NULL", "Nome = 'Cris'", {{"Nome", "Ana"}, {"Obs", "z"}}, {"Nome"},
         "Nome = 'Ana' AND Obs = 'z'", "Nome = 'Cris' AND Obs = 'x'"},
        {"bytes that show alike but differ", "CAST(X'4AE9' AS TEXT), 'x', 1, 0, NULL", "Nome = CAST(X'4AE8' AS TEXT)",
         {{"Nome", QStringLiteral("José")}}, {"Nome"}, "Nome = 'José'", "Nome = CAST(X'4AE8' AS TEXT)"},
        {"a date really changed", "'Bia', 'x', 1, 0, '2024-03-01 00:00:00'", "Data = '2024-03-02'", {{"Data", maio}},
         {"Data"}, "Data = '2024-05-02 10:00:00'", "Data = '2024-03-02'"},
        {"a NULL the other filled", "'Bia', NULL, 1, 0, NULL", "Obs = 'dele'", {{"Obs", "meu"}}, {"Obs"},
         "Obs = 'meu'", "Obs = 'dele'"},
        {"a real rewritten through its text form", "'Bia', 'x', 0.1 + 0.2, 0, NULL",
         "Valor = CAST(CAST(Valor AS TEXT) AS REAL)", {{"Valor", 4.5}}, {}, "Valor = 4.5", ""},
        {"a real really changed", "'Bia', 'x', 0.3, 0, NULL", "Valor = 0.31", {{"Valor", 4.5}}, {"Valor"},
         "Valor = 4.5", "Valor = 0.31"},
        {"a real changed past the digits a form shows", "'Bia', 'x', 0.3, 0, NULL", "Valor = 0.3001", {{"Valor", 4.5}},
         {"Valor"}, "Valor = 4.5", "Valor = 0.3001"},
        {"a real the other wrote as a text that reads as it", "'Bia', 'x', 0.3, 0, NULL", "Valor = '0,3'",
         {{"Valor", 4.5}}, {}, "Valor = 4.5", ""},
        {"a real the other wrote as another number's text", "'Bia', 'x', 0.3, 0, NULL", "Valor = '0,31'",
         {{"Valor", 4.5}}, {"Valor"}, "Valor = 4.5", "Valor = '0,31'"},
    };
    for (const Path path : {Path::Accessor, Path::Recordset}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(nameOf(path)) + ": " + c.what);
            other.exec(QStringLiteral("DELETE FROM Ficha; INSERT INTO Ficha (Id, Nome, Obs, Valor, Ativo, Data) VALUES (1, %1)")
                           .arg(QLatin1String(c.initial)));
            User user(path, *this);
            user.read();
            if (c.outside)
                other.exec(QStringLiteral("UPDATE Ficha SET %1").arg(QLatin1String(c.outside)));
            const Outcome first = user.save(c.typed);
            if (c.conflicts.isEmpty()) {
                EXPECT_EQ(first.code, S_OK);
            } else {
                EXPECT_EQ(first.code, DB_E_CONCURRENCYVIOLATION);
                EXPECT_EQ(first.columns, c.conflicts);
                EXPECT_TRUE(holds(QString::fromUtf8(c.refused)));
                user.keep(first.columns);
                EXPECT_EQ(user.save(c.typed).code, S_OK);
            }
            EXPECT_TRUE(holds(QString::fromUtf8(c.after)));
        }
    }
}

// Numbers, yes/no and dates another program stored as texts read on both paths as the list shows
// them ("12,5" is 12.5, never 12; "Sim" is a yes; "01/03/2024" is that day), and a save that does
// not touch them leaves them as stored.
TEST_F(WriteCheck, TextsAnotherProgramStoredReadAsTheListShowsThem)
{
    const struct {
        const char* values; // Valor, Ativo, Data as the other program wrote them
        double valor;
        bool ativo;
        QDateTime data;
    } cases[] = {
        {"'12,5', 'Sim', '01/03/2024'", 12.5, true, QDateTime(QDate(2024, 3, 1), QTime(0, 0))},
        {"'1.234,56', ' não ', '15/12/2023 14:30'", 1234.56, false, QDateTime(QDate(2023, 12, 15), QTime(14, 30))},
        {"'0,5', 'S', '2024-03-01'", 0.5, true, QDateTime(QDate(2024, 3, 1), QTime(0, 0))},
    };
    for (const Path path : {Path::Accessor, Path::Recordset}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(nameOf(path)) + ": " + c.values);
            other.exec(QStringLiteral("DELETE FROM Ficha; INSERT INTO Ficha (Id, Nome, Valor, Ativo, Data) VALUES (1, 'Bia', %1)")
                           .arg(QString::fromUtf8(c.values)));
            User user(path, *this);
            user.read();
            if (path == Path::Accessor) {
                EXPECT_EQ(user.acc.m_Valor, c.valor);
                EXPECT_EQ(user.acc.m_Ativo != 0, c.ativo);
                EXPECT_EQ(user.acc.m_status[5], DBSTATUS_S_OK);
                EXPECT_EQ(fromTimestamp(user.acc.m_Data), c.data);
            } else {
                EXPECT_EQ(user.rs.value(QStringLiteral("Valor")).toDouble(), c.valor);
                EXPECT_EQ(user.rs.value(QStringLiteral("Ativo")).toBool(), c.ativo);
                EXPECT_EQ(user.rs.value(QStringLiteral("Data")).toDateTime(), c.data);
            }
            EXPECT_EQ(user.save({{"Nome", "Ana"}}).code, S_OK);
            EXPECT_TRUE(holds(QStringLiteral("Nome = 'Ana' AND (Valor, Ativo, Data) = (%1)").arg(QString::fromUtf8(c.values))));
        }
    }
}

// A row whose Id another program changed is not said to be deleted: the row that now holds the
// same data is named. A row really gone names none, even when a copy of it holds the same data.
TEST_F(WriteCheck, ARowWhoseIdChangedIsToldApartFromARowDeleted)
{
    for (const Path path : {Path::Accessor, Path::Recordset}) {
        SCOPED_TRACE(nameOf(path));
        other.exec(QStringLiteral("DELETE FROM Ficha; INSERT INTO Ficha (Id, Nome, Obs) VALUES (1, 'Bia', 'x'), (2, 'Cris', 'y')"));
        User user(path, *this);
        user.read();
        // Its code changed, then another row added: still it.
        other.exec(QStringLiteral("UPDATE Ficha SET Id = 40 WHERE Id = 1; INSERT INTO Ficha (Nome) VALUES ('Duda')"));
        Outcome o = user.save({{"Nome", "Ana"}});
        EXPECT_EQ(o.code, DB_E_DELETEDROW);
        EXPECT_EQ(o.sameDataKey.toInt(), 40);
        Error e(DB_E_DELETEDROW, QString());
        e.setRowKeys(1, o.sameDataKey);
        const QString text = refusalText(e);
        EXPECT_TRUE(text.contains(QStringLiteral("código 1: outro usuário ou programa o excluiu ou mudou o seu código")))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Um registro com os mesmos dados está agora com o código 40")));

        user.read(2);
        other.exec(QStringLiteral("DELETE FROM Ficha WHERE Id = 2"));
        o = user.save({{"Nome", "Ana"}});
        EXPECT_EQ(o.code, DB_E_DELETEDROW);
        EXPECT_FALSE(o.sameDataKey.isValid());
        EXPECT_EQ(user.remove().code, DB_E_DELETEDROW);
        EXPECT_EQ(other.value(QStringLiteral("SELECT Nome FROM Ficha WHERE Id = 40")), StoredValue::text(QStringLiteral("Bia")));

        // A row deleted while a copy made before holds the same data: the copy is no row it became.
        other.exec(QStringLiteral("INSERT INTO Ficha (Nome, Obs) VALUES ('Duda', 'z'), ('Duda', 'z')"));
        const int copia = int(other.value(QStringLiteral("SELECT MAX(Id) FROM Ficha")).integer);
        user.read(copia - 1);
        other.exec(QStringLiteral("DELETE FROM Ficha WHERE Id = %1").arg(copia - 1));
        o = user.save({{"Nome", "Ana"}});
        EXPECT_EQ(o.code, DB_E_DELETEDROW);
        EXPECT_FALSE(o.sameDataKey.isValid()) << o.sameDataKey.toInt();
        EXPECT_EQ(user.remove().code, DB_E_DELETEDROW);
        EXPECT_TRUE(other.value(QStringLiteral("SELECT Nome FROM Ficha WHERE Id = %1").arg(copia)) ==
                    StoredValue::text(QStringLiteral("Duda")));
    }
}

// Another connection holding the file's write lock: the save waits a moment, then is refused as
// busy with nothing written; once the other write ends, the same save goes through. A deletion
// alike. A save that changes nothing does not wait at all.
TEST_F(WriteCheck, ABusyFileRefusesForNowAndTheSameSaveThenGoesThrough)
{
    for (const Path path : {Path::Accessor, Path::Recordset}) {
        SCOPED_TRACE(nameOf(path));
        other.exec(QStringLiteral("DELETE FROM Ficha; INSERT INTO Ficha (Id, Nome) VALUES (1, 'Bia')"));
        User user(path, *this);
        user.read();
        other.lock();
        EXPECT_EQ(user.save({{"Nome", "Bia"}}).code, S_OK); // nothing to write
        EXPECT_EQ(user.save({{"Nome", "Ana"}}).code, DB_E_RESOURCELOCKED);
        EXPECT_EQ(user.remove().code, DB_E_RESOURCELOCKED);
        other.unlock();
        EXPECT_TRUE(holds(QStringLiteral("Nome = 'Bia'")));
        EXPECT_EQ(user.save({{"Nome", "Ana"}}).code, S_OK);
        EXPECT_TRUE(holds(QStringLiteral("Nome = 'Ana'")));
        EXPECT_EQ(user.remove().code, S_OK);
        EXPECT_EQ(other.value(QStringLiteral("SELECT count(*) FROM Ficha")).integer, 0);
    }
}

// A deletion never throws away unseen what another changed since the row was read: refused with
// the fields named; read again, the row goes.
TEST_F(WriteCheck, ADeletionOfARowChangedSinceItWasReadIsRefused)
{
    for (const Path path : {Path::Accessor, Path::Recordset}) {
        SCOPED_TRACE(nameOf(path));
        other.exec(QStringLiteral("DELETE FROM Ficha; INSERT INTO Ficha (Id, Nome, Obs, Valor) VALUES (1, NULL, 'x', 0.1 + 0.2)"));
        User user(path, *this);
        user.read();
        // '' is no change, nor a real rewritten through its text form (0.30000000000000004 as 0.3); 'y' is.
        other.exec(QStringLiteral("UPDATE Ficha SET Nome = '', Obs = 'y', Valor = CAST(CAST(Valor AS TEXT) AS REAL)"));
        ASSERT_TRUE(holds(QStringLiteral("Valor = 0.3")));
        const Outcome o = user.remove();
        EXPECT_EQ(o.code, DB_E_CONCURRENCYVIOLATION);
        EXPECT_EQ(o.columns, QStringList{QStringLiteral("Obs")});
        EXPECT_TRUE(holds(QStringLiteral("Obs = 'y'")));
        user.read();
        EXPECT_EQ(user.remove().code, S_OK);
        EXPECT_EQ(other.value(QStringLiteral("SELECT count(*) FROM Ficha")).integer, 0);
    }
}

// What a refused write tells: Portuguese, the fields by their labels, never the table, a code or
// SQLite's English.
TEST_F(WriteCheck, RefusalsArePortugueseAndNameTheFields)
{
    other.exec(QStringLiteral("CREATE UNIQUE INDEX FichaNome ON Ficha (Nome); INSERT INTO Ficha (Nome) VALUES ('Bia')"));
    QString constraint;
    try {
        conn.execute(QStringLiteral("INSERT INTO Ficha (Nome) VALUES ('Bia')"));
    } catch (const Error& e) {
        constraint = refusalText(e);
    }
    other.lock();
    QString busy;
    try {
        conn.execute(QStringLiteral("UPDATE Ficha SET Nome = 'Ana'"));
    } catch (const Error& e) {
        EXPECT_TRUE(e.isBusy());
        busy = refusalText(e, WriteAction::Save);
    }
    other.unlock();
    Error changed(DB_E_CONCURRENCYVIOLATION, QString());
    changed.setColumns({QStringLiteral("Nome_Informante"), QStringLiteral("Preco_total")});
    const FieldLabel label = [](const QString& c) {
        return c == QLatin1String("Preco_total") ? QStringLiteral("Preço total") : QString();
    };
    const QString conflict = refusalText(changed, WriteAction::Save, label);
    EXPECT_EQ(conflict, QStringLiteral("Outro usuário ou programa alterou este registro depois que ele foi lido: "
                                       "\"Nome Informante\", \"Preço total\". Nada foi gravado."));
    EXPECT_EQ(busy, QStringLiteral("Outro usuário ou programa está gravando no banco de dados \"%1\" neste momento. "
                                   "Nada foi gravado. Tente de novo em alguns instantes.")
                        .arg(QFileInfo(db.path).canonicalFilePath()));
    EXPECT_EQ(refusalText(changed, WriteAction::Delete, label).left(60), conflict.left(60));
    EXPECT_EQ(constraint, QStringLiteral("Não foi possível gravar o registro: um valor não obedece às regras da tabela (um "
                                         "código repetido ou um campo obrigatório em branco). Nada foi gravado."));
    for (const QString& text : {constraint, busy, conflict})
        for (const char* word : {"Ficha", "SQLite", "database", "locked", "constraint", "0x", "8004", "Error"})
            EXPECT_FALSE(text.contains(QLatin1String(word), Qt::CaseInsensitive)) << text.toStdString();
}

// A read that failed is said to be a failed read, with the database's text where the layer has no
// reason of its own, and the layer's reason where it has one.
TEST_F(WriteCheck, AFailedReadGivesItsReason)
{
    QString missing;
    try {
        conn.execute(QStringLiteral("SELECT * FROM Perdida"));
    } catch (const Error& e) {
        missing = readFailureReason(e);
    }
    EXPECT_EQ(missing, QStringLiteral("o banco de dados não pôde ser lido (no such table: Perdida)"));
    const Error full = Error::fromSqlite(SQLITE_FULL, QStringLiteral("database or disk is full"), QString(),
                                         QStringLiteral("/dados/QuoralBR.db"));
    EXPECT_EQ(readFailureReason(full), failureReason(full));
    EXPECT_TRUE(failureReason(full).contains(QStringLiteral("está cheio"))) << failureReason(full).toStdString();
}

// The rule itself: which stored values a user cannot tell apart.
TEST(SameForUser, Table)
{
    auto i = [](qint64 v) {
        StoredValue s;
        s.cls = StoredValue::Integer;
        s.integer = v;
        return s;
    };
    auto r = [](double v) {
        StoredValue s;
        s.cls = StoredValue::Real;
        s.real = v;
        return s;
    };
    auto t = [](const char* v) {
        StoredValue s;
        s.cls = StoredValue::Text;
        s.bytes = QByteArray(v);
        return s;
    };
    const StoredValue null;
    const struct {
        StoredValue a, b;
        ColumnKind kind;
        bool same;
    } cases[] = {
        {null, t(""), ColumnKind::Text, true},
        {null, t(""), ColumnKind::Integer, true},
        {null, i(0), ColumnKind::Integer, false},
        {null, i(0), ColumnKind::Bool, true},
        {i(-1), i(1), ColumnKind::Bool, true},
        {i(-1), i(0), ColumnKind::Bool, false},
        {i(5), r(5.0), ColumnKind::Real, true},
        {i(5), r(5.5), ColumnKind::Real, false},
        {i(9007199254740993), r(9007199254740992.0), ColumnKind::Real, false},
        {r(0.1 + 0.2), r(0.3), ColumnKind::Real, true},
        {r(1.0 / 3.0), r(0.333333333333333), ColumnKind::Real, true},
        {r(1234567.891234567), r(1234567.89123457), ColumnKind::Currency, true},
        {r(3.0000000000000004), i(3), ColumnKind::Real, true},
        {r(0.3), r(0.31), ColumnKind::Real, false},
        {r(0.3), r(0.30000000000001), ColumnKind::Real, false},
        {r(-0.0), r(0.0), ColumnKind::Real, true},
        {r(1e300), r(std::numeric_limits<double>::infinity()), ColumnKind::Real, false},
        {r(0.3), t("0.3"), ColumnKind::Real, true},
        {r(0.3), t("0,30"), ColumnKind::Currency, true},
        {r(0.3), t("0,31"), ColumnKind::Real, false},
        {r(0.3), t("0,3 m"), ColumnKind::Real, false},
        {t("Sim"), i(-1), ColumnKind::Bool, true},
        {t("Não"), i(-1), ColumnKind::Bool, false},
        {t("01/03/2024"), t("2024-03-01"), ColumnKind::DateTime, true},
        {t("01/03/2024"), t("03/01/2024"), ColumnKind::DateTime, false},
        {t("5"), i(5), ColumnKind::Text, false},
        {t("J\xE9"), t("J\xE9"), ColumnKind::Text, true},
        {t("J\xE9"), t("J\xE8"), ColumnKind::Text, false},
        {t("J\xE9"), t("J\xEF\xBF\xBD"), ColumnKind::Text, false},
        {t("abc"), t("ABC"), ColumnKind::Text, false},
        {t("2024-03-01"), t("2024-03-01 00:00:00"), ColumnKind::DateTime, true},
        {t("2024-03-01T10:30"), t("2024-03-01 10:30:00"), ColumnKind::DateTime, true},
        {t("2024-03-01T10:30:00.000Z"), t("2024-03-01 10:30:00"), ColumnKind::DateTime, true},
        {t("2024-03-01T07:30:00-03:00"), t("2024-03-01 10:30:00"), ColumnKind::DateTime, true},
        {t("2024-03-01"), t("2024-03-02"), ColumnKind::DateTime, false},
        {t("2024-03-01"), t("2024-03-01 00:00:00"), ColumnKind::Text, false},
        {t("não é data"), t("não é data"), ColumnKind::DateTime, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sameForUser(c.a, c.b, c.kind), c.same) << describe(c.a).toStdString() << " / " << describe(c.b).toStdString();
        EXPECT_EQ(sameForUser(c.b, c.a, c.kind), c.same) << "symmetric";
    }
}
