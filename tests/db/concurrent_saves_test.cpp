// Two copies of the program and another program on one database file, over every table a user
// edits: the fifteen record tables through their row accessors (the record forms, the report
// form, deletion) and the lookup tables the editors write through recordsets. Random
// interleavings of reads, saves, deletions, the other program's writes (texts that are not UTF-8,
// NULL made '', the very value written again, a date in another form, a changed Id, rows deleted
// and added) and its write lock. After every step the file holds exactly what the model says:
// nothing either side saved is lost unless its user chose so, and every refusal is the one the
// model expects (no false refusal, the fields named exactly, a busy file told as busy and the same
// save then going through).
#include "DbTestSupport.h"

#include "../support/OtherProgram.h"

#include "db/TableAccessors.h"
#include "platform/database/Connection.h"
#include "platform/database/Recordset.h"

#include <QDateTime>
#include <QSet>

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <thread>

namespace {

using sql::StoredValue;
using Row = std::vector<StoredValue>; // by ordinal - 1; [0] is the Id

// One copy of the program: a thread of its own, so its connection to the file is its own.
class Copy {
public:
    Copy() : m_thread([this] { loop(); }) {}
    // Sets the flag under the mutex so that the loop cannot test its condition, miss the change
    // and then sleep through the notification. The join must come before the mutex and the
    // condition variable are destroyed, since the thread still uses both.
    ~Copy()
    {
        {
            std::lock_guard lock(m_mutex);
            m_quit = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    // Runs the work on the copy's thread and waits for it.
    void run(const std::function<void()>& work)
    {
        // Because the caller stays blocked until the job is done, the work may capture locals by
        // reference and fill them in. The work must not let an exception out, since loop() has no
        // handler and the process would end, and must not call run() on the same copy, which would
        // wait for itself.
        std::unique_lock lock(m_mutex);
        m_job = work;
        m_done = false;
        m_wake.notify_all();
        // Caller and worker wait on the same condition variable with different predicates, which
        // is why the notifications wake both sides and the result is told by m_done, not by the
        // wake-up itself.
        m_wake.wait(lock, [this] { return m_done; });
    }

private:
    void loop()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_quit || m_job; });
            // An empty job here means the wake-up came from m_quit. A job still queued is run
            // first.
            if (!m_job)
                return;
            const std::function<void()> job = std::move(m_job);
            // A moved-from std::function is left in an unspecified state, so it is emptied
            // explicitly; otherwise the wait above could find a job again and run it twice.
            m_job = nullptr;
            // The mutex is released while the job runs and taken again before m_done changes, so
            // the caller in run() sees the flag together with whatever the job wrote.
            lock.unlock();
            job();
            lock.lock();
            m_done = true;
            m_wake.notify_all();
        }
    }
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::function<void()> m_job;
    bool m_done = true;
    bool m_quit = false;
    // Declared last because members are initialised in declaration order: the thread enters loop()
    // at once and needs the mutex, the condition variable and the flags already built.
    std::thread m_thread;
};

enum class Kind { Int, Small, Real, Currency, Bool, Date, Text };

// Position matters more than name: the index of a Column in m_columns is also the index of its
// value in a Row, and the accessor's ordinal less one. The field kind chooses which values are
// generated, while dbKind is what the comparisons with sql::sameForUser use.
struct Column {
    QString name;
    Kind kind;
    sql::ColumnKind dbKind;
    int chars = 0; // a text's capacity in characters
};

struct Table {
    QString name;
    std::function<std::unique_ptr<sql::RowAccessor>()> make; // none: written through recordsets
    bool onDemand = false; // the accessor reads its columns only when asked (the valuation report)
};

// The table's name comes from the accessor class itself, so the row accessor and the SQL built for
// the other program cannot end up on different tables.
template <class A>
Table accessorTable(bool onDemand = false)
{
    return {QString::fromLatin1(A::kTableName), [] { return std::unique_ptr<sql::RowAccessor>(new A); }, onDemand};
}

// The list is static because Interleaving keeps a reference to its element. Its order matters to
// reproduction too: the position of a table goes into the seed, so inserting an entry in the
// middle changes the random runs of those after it.
const std::vector<Table>& tables()
{
    static const std::vector<Table> list = {
        accessorTable<CTabAux_EnderecoAccessor>(),      accessorTable<CTabAux_EventoAccessor>(),
        accessorTable<CTabAux_CondominioAccessor>(),    accessorTable<CTabAux_VistoriaAccessor>(),
        accessorTable<CTabAux_Laudo_AvaliacaoAccessor>(true), accessorTable<CTAB_ApartamentosAccessor>(),
        accessorTable<CTAB_CasasAccessor>(),            accessorTable<CTAB_TerrenosAccessor>(),
        accessorTable<CTAB_LojasAccessor>(),            accessorTable<CTAB_EscritoriosAccessor>(),
        accessorTable<CTAB_GlebasAccessor>(),           accessorTable<CTAB_Imoveis_RuraisAccessor>(),
        accessorTable<CTAB_GaragensAccessor>(),         accessorTable<CTAB_ArmazensAccessor>(),
        accessorTable<CTAB_Sitios_HistoricosAccessor>(),
        {QStringLiteral("TabAux_UF"), nullptr},         {QStringLiteral("TabAux_Municipios"), nullptr},
        {QStringLiteral("TabAux_Bairros"), nullptr},    {QStringLiteral("TabAux_Logradouro"), nullptr},
        {QStringLiteral("TabAux_Empresas"), nullptr},   {QStringLiteral("TabAux_Profissionais"), nullptr},
    };
    return list;
}

QString describeRow(const Row& r)
{
    QStringList parts;
    for (const StoredValue& v : r)
        parts << sql::describe(v);
    return parts.join(u',');
}

// SQLite's "IS" between a value read and a stored one: numbers by value, anything else exactly.
bool sameIs(const StoredValue& a, const StoredValue& b)
{
    const bool na = a.cls == StoredValue::Integer || a.cls == StoredValue::Real;
    const bool nb = b.cls == StoredValue::Integer || b.cls == StoredValue::Real;
    if (na && nb)
        return sql::sameForUser(a, b, sql::ColumnKind::Real);
    return a == b;
}

// What a user's save or deletion must come to.
struct Expected {
    enum Kind { Ok, Changed, Gone, Busy } kind = Ok;
    // Filled for Changed alone: the names of the columns in conflict. In the same way sameDataKey
    // is filled for Gone alone, and stays invalid when no single row qualifies.
    QStringList columns;
    QVariant sameDataKey;
};

const char* nameOf(Expected::Kind k)
{
    switch (k) {
    case Expected::Ok: return "gravado";
    case Expected::Changed: return "recusado: alterado por outro";
    case Expected::Gone: return "recusado: registro não encontrado";
    case Expected::Busy: return "recusado: banco ocupado";
    }
    return "?";
}

Expected::Kind kindOf(sql::HRESULT code)
{
    switch (code) {
    case sql::S_OK: return Expected::Ok;
    case sql::DB_E_CONCURRENCYVIOLATION: return Expected::Changed;
    case sql::DB_E_DELETEDROW: return Expected::Gone;
    case sql::DB_E_RESOURCELOCKED: return Expected::Busy;
    default: return Expected::Kind(-1);
    }
}

// What came of a user's save or deletion.
struct Result {
    sql::HRESULT code = sql::S_OK;
    QStringList columns;
    QVariant sameDataKey;
};

// A user of one copy: an accessor (one row at a time) or a recordset over the whole table, and
// the rows as this user last read them.
struct User {
    const char* name;
    Copy copy;
    std::unique_ptr<sql::RowAccessor> acc;
    std::unique_ptr<sql::Recordset> rs;
    // With an accessor this holds at most one row, the current one; with a recordset it holds the
    // table as last read. It is deliberately allowed to fall behind the model, since the
    // difference between the two is what the expected refusals are computed from.
    std::map<qint64, Row> view;
    qint64 newest = 0; // the table's largest Id when this user last read

    explicit User(const char* n) : name(n) {}
    // The accessor and the recordset are released on the copy's thread, the one that opened them.
    // Left to the destructor, they would be destroyed on the thread that destroys the User.
    void close()
    {
        copy.run([this] {
            acc.reset();
            rs.reset();
        });
        view.clear();
    }
};

class Interleaving {
public:
    // Reads the columns from the file itself, in table order, so that index 0 is the Id and the
    // rest line up with SELECT *. The probe accessor is never opened; it serves to ask how large
    // its bound text buffers are.
    Interleaving(const QString& connection, const QString& path, const Table& table, unsigned seed)
        : m_connection(connection), m_table(table), m_seed(seed), m_other(path), m_random(seed)
    {
        const auto info = m_other.rows(QStringLiteral("SELECT name, type FROM pragma_table_info('%1')").arg(table.name));
        std::unique_ptr<sql::RowAccessor> probe = table.make ? table.make() : nullptr;
        for (std::size_t i = 0; i < info.size(); ++i) {
            Column c;
            c.name = QString::fromUtf8(info[i][0].bytes);
            const QString declared = QString::fromUtf8(info[i][1].bytes);
            c.dbKind = sql::kindOfDeclaredType(declared);
            switch (c.dbKind) {
            case sql::ColumnKind::SmallInt: c.kind = Kind::Small; break;
            case sql::ColumnKind::Real: c.kind = Kind::Real; break;
            case sql::ColumnKind::Currency: c.kind = Kind::Currency; break;
            case sql::ColumnKind::Bool: c.kind = Kind::Bool; break;
            case sql::ColumnKind::DateTime: c.kind = Kind::Date; break;
            case sql::ColumnKind::Text:
                c.kind = Kind::Text;
                c.chars = sql::declaredTextSize(declared);
                // The buffer is counted in bytes, two for each UTF-16 unit, with one unit kept for
                // the terminator: 102 bytes give 102 / 2 - 1 = 50 characters. A declared size of
                // 60 is then cut to 50, and a column with no declared size starts from 255 before
                // the same cut.
                if (probe && probe->BoundType(i + 1) == sql::DBTYPE_WSTR)
                    c.chars = std::min(c.chars > 0 ? c.chars : 255, int(probe->BoundCapacity(i + 1) / 2) - 1);
                break;
            default: c.kind = Kind::Int; break;
            }
            m_columns.push_back(c);
        }
    }

    // Runs the steps; false once a check failed (the rest would only repeat it).
    bool steps(int count)
    {
        // Starts from an empty table and lets outsideInsert() add three rows, so that the file and
        // the model grow together. The model itself is not cleared here, so steps() is meant to
        // run once for each Interleaving.
        m_other.exec(QStringLiteral("DELETE FROM \"%1\"").arg(m_table.name));
        for (int i = 0; i < 3; ++i)
            outsideInsert();
        for (m_step = 0; m_step < count && !::testing::Test::HasFailure(); ++m_step) {
            // The bands give 18% reads, 37% saves, 8% deletions, 30% writes by the other program
            // and 7% operations against its lock. A roll of 54 still saves, 55 deletes.
            const int dice = pick(100);
            User& user = pick(2) ? m_b : m_a;
            if (dice < 18)
                read(user);
            else if (dice < 55)
                save(user);
            else if (dice < 63)
                remove(user);
            else if (dice < 93)
                outsideWrite();
            else
                lockedSave(user);
            // Checked after each step and not at the end, so that a difference is reported next to
            // the step that caused it. The later code relies on this: a read may copy the model
            // into a user's view because the two agree when a step begins.
            verifyFile();
        }
        m_a.close();
        m_b.close();
        return !::testing::Test::HasFailure();
    }

private:
    // Returns 0 to n - 1, so n must be at least 1; callers make sure that the collection they
    // choose from is not empty. The choices share one generator, so a seed repeats its run with
    // the same build, and one added or removed call shifts the choices that follow.
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }

    void note(const QString& line) { m_trace << QStringLiteral("%1: %2").arg(m_step).arg(line); }
    std::string context() const
    {
        // Shows the last 14 notes of the trace. With 20 notes the list starts at index 6; with 5
        // the difference is -9 and the maximum with 0 keeps the whole list.
        return QStringLiteral("tabela %1, semente %2, passo %3; últimos passos:\n  %4")
            .arg(m_table.name)
            .arg(m_seed)
            .arg(m_step)
            .arg(m_trace.mid(std::max<qsizetype>(0, m_trace.size() - 14)).join(QStringLiteral("\n  ")))
            .toStdString();
    }

    QString quoted(const QString& name) const { return sql::quoteIdentifier(name); }

    // ---- the other program --------------------------------------------------------------

    Row storedRow(qint64 id)
    {
        // Read through the other program's connection, so that the model is fed by what is in the
        // file and not by what the accessor or the recordset under test believes. An empty Row
        // means that no such Id exists.
        const auto rows = m_other.rows(QStringLiteral("SELECT * FROM %1 WHERE Id = %2").arg(quoted(m_table.name)).arg(id));
        return rows.empty() ? Row() : rows.front();
    }

    // Gives SQL text, not a bound value. The variant changes the spelling of two kinds: an odd one
    // writes a Real without decimals and a date with a T, an even one writes the Real with two
    // decimals and the date with a space.
    QString literal(const Column& c, int variant)
    {
        switch (c.kind) {
        case Kind::Int: return QString::number(pick(5000));
        case Kind::Small: return QString::number(pick(600) - 300);
        case Kind::Real: return variant % 2 ? QString::number(pick(40)) : QString::number(pick(4000) / 4.0, 'f', 2);
        case Kind::Currency: return QString::number(pick(100000) / 100.0, 'f', 2);
        // Gives -1, 0 or 1. The user's side stores true as -1 in typed(), so a 1 can come only
        // from the other program.
        case Kind::Bool: return QString::number(pick(3) - 1);
        case Kind::Date: {
            const QDateTime dt = randomDate();
            return QStringLiteral("'%1'").arg(dt.toString(variant % 2 ? QStringLiteral("yyyy-MM-ddThh:mm:ss")
                                                                      : QStringLiteral("yyyy-MM-dd hh:mm:ss")));
        }
        // The text goes between quotes without escaping, which holds as long as the alphabet in
        // randomText() has no apostrophe.
        case Kind::Text: return QStringLiteral("'%1'").arg(randomText(c));
        }
        return QStringLiteral("NULL");
    }

    void outsideInsert()
    {
        QStringList names, values;
        // Starts at 1 to leave the Id to the database; the largest Id is then taken as that of the
        // new row.
        for (std::size_t i = 1; i < m_columns.size(); ++i) {
            names << quoted(m_columns[i].name);
            values << (pick(6) == 0 ? QStringLiteral("NULL") : literal(m_columns[i], pick(2)));
        }
        m_other.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                         .arg(quoted(m_table.name), names.join(u','), values.join(u',')));
        const qint64 id = m_other.value(QStringLiteral("SELECT max(Id) FROM %1").arg(quoted(m_table.name))).integer;
        // The model takes the row as read back, not the literals sent: SQLite may convert a value
        // to the column's affinity, and verifyFile() compares the stored form exactly.
        m_model[id] = storedRow(id);
        note(QStringLiteral("outro programa inclui %1").arg(id));
    }

    // A write of another program: often what a user cannot see, sometimes a real change.
    void outsideWrite()
    {
        if (m_model.empty()) {
            outsideInsert();
            return;
        }
        const qint64 id = anyModelRow();
        // Out of 20, one value deletes, one changes the Id, one inserts, and the other 17 write a
        // column. When a single row is left the deletion is not done and falls through to a column
        // write as well.
        const int what = pick(20);
        if (what == 0 && m_model.size() > 1) {
            m_other.exec(QStringLiteral("DELETE FROM %1 WHERE Id = %2").arg(quoted(m_table.name)).arg(id));
            m_model.erase(id);
            note(QStringLiteral("outro programa exclui %1").arg(id));
            return;
        }
        if (what == 1) {
            // The new Id lies above the largest in the model, so it is free and newer than what a
            // user has read. With Ids 1 to 3, row 2 becomes 103: a user who read it before finds 2
            // gone, and sameData() may point to 103.
            const qint64 to = m_model.rbegin()->first + 100;
            m_other.exec(QStringLiteral("UPDATE %1 SET Id = %2 WHERE Id = %3").arg(quoted(m_table.name)).arg(to).arg(id));
            m_model[to] = storedRow(to);
            m_model.erase(id);
            note(QStringLiteral("outro programa muda o código %1 para %2").arg(id).arg(to));
            return;
        }
        if (what == 2) {
            outsideInsert();
            return;
        }
        const std::size_t c = 1 + std::size_t(pick(int(m_columns.size()) - 1));
        const Column& col = m_columns[c];
        // A copy taken before the write, since the date branch below rewrites the old value in
        // another form.
        const StoredValue now = m_model[id][c];
        QString value;
        switch (pick(6)) {
        case 0: value = QStringLiteral("NULL"); break;
        // Without apostrophes the quoted name is an expression that reads the column, so the row
        // is written while its value stays the same. A save must not be refused for that.
        case 1: value = quoted(col.name); break; // the very value again
        default: value = literal(col, pick(2)); break;
        }
        // Half of the writes to a text column replace the value chosen above, one quarter with an
        // empty text and one quarter with raw bytes; the others keep it.
        if (col.kind == Kind::Text) {
            switch (pick(4)) {
            case 0: value = QStringLiteral("''"); break;
            case 1: {
                static const char* const bad[] = {"4AE9", "C328", "41FF42", "E282", "80"};
                // Casting a blob literal to TEXT stores its bytes unchanged as a text. A quoted
                // literal could not carry them, because the statement is built as a QString.
                value = QStringLiteral("CAST(X'%1' AS TEXT)").arg(QLatin1String(bad[pick(5)]));
                break;
            }
            default: break;
            }
        }
        // This replaces whatever was chosen above, even NULL. For example '2010-05-03 14:20:00'
        // may become '2010-05-03T14:20:00': the bytes differ, so the model must be refreshed, but
        // whether a user is refused depends on sql::sameForUser, not on the spelling.
        if (col.kind == Kind::Date && pick(2) == 0 && now.cls == StoredValue::Text) {
            // The same instant in another text form.
            const QDateTime dt = sql::fromDbDateTime(QString::fromUtf8(now.bytes));
            static const char* const forms[] = {"yyyy-MM-ddThh:mm:ss", "yyyy-MM-ddThh:mm:ss.zzz", "yyyy-MM-ddThh:mm:ss'Z'"};
            if (dt.isValid())
                value = QStringLiteral("'%1'").arg(dt.toString(QLatin1String(forms[pick(3)])));
        }
        m_other.exec(QStringLiteral("UPDATE %1 SET %2 = %3 WHERE Id = %4").arg(quoted(m_table.name), quoted(col.name), value).arg(id));
        m_model[id] = storedRow(id);
        note(QStringLiteral("outro programa grava %1.%2 = %3").arg(id).arg(col.name, sql::describe(m_model[id][c])));
    }

    // ---- values -------------------------------------------------------------------------

    QDateTime randomDate()
    {
        // The day stops at 28 so that the date is valid in whichever month is drawn; the years run
        // from 2000 to 2029.
        return QDateTime(QDate(2000 + pick(30), 1 + pick(12), 1 + pick(28)), QTime(pick(24), pick(60), pick(60)));
    }
    QString randomText(const Column& c)
    {
        static const QString letters = QStringLiteral("abcãçéíõúXYZ 09");
        // Keeps the length between 1 and 8 and within the column: a capacity of 2 gives one or two
        // characters, an unknown capacity of 0 counts as 8.
        const int max = std::max(1, std::min(c.chars > 0 ? c.chars : 8, 8));
        QString t;
        const int n = 1 + pick(max);
        for (int i = 0; i < n; ++i)
            t += letters[pick(int(letters.size()))];
        return t;
    }

    // A value a user types into a column, and what it is stored as.
    std::pair<QVariant, StoredValue> typed(const Column& c, const StoredValue& now)
    {
        // One time in eight the user clears the field: an invalid QVariant on the way in, a NULL
        // in the file.
        if (pick(8) == 0)
            return {QVariant(), StoredValue()};
        // Sometimes the user types what is already there, which must count as no edit or as no
        // conflict. Only dates and texts are handled here; the other kinds, an unreadable date and
        // a text too long for the column go on to a fresh value below.
        if (pick(6) == 0 && !now.isNull() && now.bytes.isValidUtf8()) {
            // The very value stored now, as typed.
            switch (c.kind) {
            case Kind::Date: {
                const QDateTime dt = sql::fromDbDateTime(QString::fromUtf8(now.bytes));
                // The value goes back in the form sql::toDbDateTime writes, which may be spelled
                // differently from the stored text it came from.
                if (dt.isValid())
                    return {dt, StoredValue::text(sql::toDbDateTime(dt))};
                break;
            }
            case Kind::Text:
                if (now.cls == StoredValue::Text && QString::fromUtf8(now.bytes).size() <= c.chars)
                    return {QString::fromUtf8(now.bytes), now};
                break;
            default: break;
            }
        }
        StoredValue s;
        switch (c.kind) {
        case Kind::Int:
        case Kind::Small: {
            const int v = c.kind == Kind::Int ? pick(5000) : pick(600) - 300;
            s.cls = StoredValue::Integer;
            s.integer = v;
            return {v, s};
        }
        case Kind::Real: {
            const double v = pick(4000) / 4.0;
            s.cls = StoredValue::Real;
            s.real = v;
            return {v, s};
        }
        case Kind::Currency: {
            const double v = pick(100000) / 100.0;
            s.cls = StoredValue::Real;
            // The expected value is rounded to four decimals, while the number typed goes to the
            // program as it is.
            s.real = std::round(v * 10000.0) / 10000.0;
            return {v, s};
        }
        case Kind::Bool: {
            const bool v = pick(2);
            s.cls = StoredValue::Integer;
            s.integer = v ? -1 : 0;
            return {v, s};
        }
        case Kind::Date: {
            const QDateTime dt = randomDate();
            return {dt, StoredValue::text(sql::toDbDateTime(dt))};
        }
        case Kind::Text: {
            const QString t = randomText(c);
            return {t, StoredValue::text(t)};
        }
        }
        return {QVariant(), StoredValue()};
    }

    // Whether a typed value is what the user was shown (the value read, a text as it shows).
    bool shownAsIs(const StoredValue& u, const StoredValue& read, const Column& c) const
    {
        if (sql::sameForUser(u, read, c.dbKind))
            return true;
        // A text with malformed bytes reaches the screen with replacement characters. If the user
        // leaves it so, the typed text differs from the bytes read but equals their decoded form,
        // and it must not count as an edit.
        return read.cls == StoredValue::Text && sql::sameForUser(u, StoredValue::text(QString::fromUtf8(read.bytes)), c.dbKind);
    }

    // ---- users --------------------------------------------------------------------------

    qint64 anyModelRow()
    {
        auto it = m_model.begin();
        std::advance(it, pick(int(m_model.size())));
        return it->first;
    }

    void read(User& user)
    {
        if (m_model.empty())
            return;
        if (m_table.make) {
            const qint64 id = anyModelRow();
            sql::HRESULT hr = sql::E_FAIL;
            user.copy.run([&] {
                // The accessor is built and opened at the first read, on the copy's thread, and
                // reused afterwards. If opening fails, hr keeps E_FAIL and the failure is reported
                // below.
                if (!user.acc) {
                    user.acc = m_table.make();
                    if (user.acc->OpenAll(m_connection) != sql::S_OK)
                        return;
                }
                hr = user.acc->FindById(id);
                if (hr == sql::S_OK && m_table.onDemand)
                    hr = user.acc->GetData(1);
            });
            if (hr != sql::S_OK) {
                ADD_FAILURE() << user.name << " não leu " << id << "; " << context();
                return;
            }
            // Replaces the view instead of adding to it, since the accessor moved to this row and
            // left the one before. The values come from the model, so any difference in what the
            // accessor really read shows later as a wrong refusal or a wrong write.
            user.view = {{id, m_model[id]}};
            user.newest = m_model.rbegin()->first;
            note(QStringLiteral("%1 lê %2").arg(QLatin1String(user.name)).arg(id));
            return;
        }
        bool ok = false;
        user.copy.run([&] {
            try {
                if (!user.rs) {
                    user.rs = std::make_unique<sql::Recordset>();
                    sql::Connection conn;
                    conn.Open(m_connection);
                    user.rs->Open(QStringLiteral("SELECT * FROM %1").arg(quoted(m_table.name)), conn, sql::adOpenKeyset,
                                  sql::adLockOptimistic);
                } else {
                    user.rs->Requery();
                }
                // Reached only if nothing was thrown. The error is swallowed inside the job
                // because it must not leave the copy's thread; the failure is reported from ok
                // once run() returns.
                ok = true;
            } catch (const sql::Error&) {
            }
        });
        if (!ok) {
            ADD_FAILURE() << user.name << " não leu a tabela; " << context();
            return;
        }
        user.view = m_model;
        user.newest = m_model.rbegin()->first;
        note(QStringLiteral("%1 lê a tabela").arg(QLatin1String(user.name)));
    }

    // The row a user works on: the accessor's current row, or a row of the recordset's snapshot.
    qint64 rowOf(User& user)
    {
        // A user with nothing read yet reads first; -1 is left for an empty table. The Id returned
        // may already be gone from the file, which is how the Gone refusals come about.
        if (user.view.empty())
            read(user);
        if (user.view.empty())
            return -1;
        if (m_table.make)
            return user.view.begin()->first;
        auto it = user.view.begin();
        std::advance(it, pick(int(user.view.size())));
        return it->first;
    }

    Expected expectSave(const User& user, qint64 id, const std::map<std::size_t, StoredValue>& typed, bool locked)
    {
        Expected e;
        const Row& read = user.view.at(id);
        std::vector<std::size_t> pending;
        // Only the columns whose typed value differs from what the user was shown are to be
        // written. The others can neither cause a conflict nor overwrite anybody's value.
        for (const auto& [c, u] : typed)
            if (!shownAsIs(u, read[c], m_columns[c]))
                pending.push_back(c);
        // Comes before the lock and before the search for the row: a save with nothing to write
        // succeeds even on a locked file or a deleted row.
        if (pending.empty())
            return e;
        if (locked) {
            e.kind = Expected::Busy;
            return e;
        }
        const auto now = m_model.find(id);
        if (now == m_model.end()) {
            e.kind = Expected::Gone;
            e.sameDataKey = sameData(read, user.newest);
            return e;
        }
        // A conflict needs both differences. With 10 read, 20 in the file and 30 typed, the column
        // is named; with 20 typed, both sides agree and the save goes through; with the file still
        // at 10, nobody else changed it. Changes to columns the user did not edit are not looked
        // at.
        for (std::size_t c : pending)
            if (!sql::sameForUser(read[c], now->second[c], m_columns[c].dbKind)
                && !sql::sameForUser(typed.at(c), now->second[c], m_columns[c].dbKind))
                e.columns << m_columns[c].name;
        if (!e.columns.isEmpty())
            e.kind = Expected::Changed;
        return e;
    }

    Expected expectDelete(const User& user, qint64 id, bool locked)
    {
        Expected e;
        // Unlike a save, a deletion has no case with nothing to write, so the lock is decided
        // first.
        if (locked) {
            e.kind = Expected::Busy;
            return e;
        }
        const Row& read = user.view.at(id);
        const auto now = m_model.find(id);
        if (now == m_model.end()) {
            e.kind = Expected::Gone;
            e.sameDataKey = sameData(read, user.newest);
            return e;
        }
        // A deletion discards the whole row, so a change in any column but the Id stops it, where
        // a save looks only at the columns it writes.
        for (std::size_t c = 1; c < m_columns.size(); ++c)
            if (!sql::sameForUser(read[c], now->second[c], m_columns[c].dbKind))
                e.columns << m_columns[c].name;
        if (!e.columns.isEmpty())
            e.kind = Expected::Changed;
        return e;
    }

    // The one row that holds every column but the Id as it was read, if exactly one does, under an
    // Id the table did not hold when the row was read (a copy made before is no other code of it).
    QVariant sameData(const Row& read, qint64 newest) const
    {
        QVariant found;
        int count = 0;
        for (const auto& [id, row] : m_model) {
            // With 3 as the largest Id at reading time, a twin under Id 2 is passed over and one
            // under 103 counts. Two twins above 3 give no key at all, since neither can be told to
            // be the moved row.
            if (id <= newest)
                continue;
            bool same = true;
            // Compares with sameIs() and not sql::sameForUser, so the same date spelled in another
            // text form does not make a twin.
            for (std::size_t c = 1; c < m_columns.size() && same; ++c)
                same = sameIs(read[c], row[c]);
            if (same) {
                found = QVariant(id);
                ++count;
            }
        }
        return count == 1 ? found : QVariant();
    }

    // Columns are compared as sets, so their order does not matter, and only for Changed; the key
    // only for Gone. Where no key is expected, one that is offered is a failure too.
    bool check(const User& user, const char* what, const Expected& e, const Result& r)
    {
        const bool kindOk = kindOf(r.code) == e.kind;
        const bool columnsOk = e.kind != Expected::Changed || QSet<QString>(r.columns.begin(), r.columns.end())
                                                                  == QSet<QString>(e.columns.begin(), e.columns.end());
        const bool keyOk = e.kind != Expected::Gone
            || (e.sameDataKey.isValid() ? r.sameDataKey.toLongLong() == e.sameDataKey.toLongLong() : !r.sameDataKey.isValid());
        if (kindOk && columnsOk && keyOk)
            return true;
        ADD_FAILURE() << user.name << " " << what << ": esperado " << nameOf(e.kind) << " ["
                      << e.columns.join(u',').toStdString() << "] " << e.sameDataKey.toString().toStdString()
                      << ", veio " << QString::number(quint32(r.code), 16).toStdString() << " ["
                      << r.columns.join(u',').toStdString() << "] " << r.sameDataKey.toString().toStdString() << "; "
                      << context();
        return false;
    }

    Result saveThrough(User& user, qint64 id, const std::map<std::size_t, QVariant>& values)
    {
        Result r;
        user.copy.run([&] {
            if (m_table.make) {
                sql::RowAccessor& acc = *user.acc;
                for (const auto& [c, v] : values)
                    acc.SetColumnValue(c + 1, v);
                // Update() runs only if SetData() succeeded, so the code returned is that of the
                // first call refused. The conflicting columns and the last error are collected
                // before Undo() has a chance to alter them.
                r.code = acc.SetData(1);
                if (r.code == sql::S_OK)
                    r.code = acc.Update();
                for (sql::DBORDINAL ord : acc.ConflictingColumns())
                    r.columns << m_columns[ord - 1].name;
                r.sameDataKey = r.code == sql::DB_E_DELETEDROW ? acc.LastError().sameDataKey() : QVariant();
                if (r.code != sql::S_OK)
                    acc.Undo(); // as the forms do: the edits stay on screen
                return;
            }
            sql::Recordset& rs = *user.rs;
            try {
                // Goes back to the first row so that the search for the Id does not depend on
                // where the previous operation left the cursor.
                rs.MoveFirst();
                rs.Find(QStringLiteral("Id = %1").arg(id));
                for (const auto& [c, v] : values)
                    rs.setValue(m_columns[c].name, v);
                rs.Update();
            } catch (const sql::Error& e) {
                r.code = e.code();
                r.columns = e.columns();
                r.sameDataKey = e.sameDataKey();
                rs.CancelUpdate(); // as the editors do: the edits stay in the dialog
            }
        });
        return r;
    }

    // The user's choice after a refusal of a change: keep what they typed (the fields named
    // taken as read), or read the row again.
    void answer(User& user, qint64 id, const QStringList& columns, bool keep)
    {
        // Brings the program's idea of the row as read up to date first; the view below then
        // follows by the same rule, so that the next expectation starts from the same base as the
        // next save.
        user.copy.run([&] {
            if (m_table.make) {
                std::vector<sql::DBORDINAL> ords;
                for (const QString& name : columns)
                    for (std::size_t c = 0; c < m_columns.size(); ++c)
                        if (m_columns[c].name == name)
                            ords.push_back(c + 1);
                if (keep)
                    user.acc->ResyncColumns(ords);
                else if (user.acc->FindById(id) == sql::S_OK && m_table.onDemand)
                    user.acc->GetData(1);
                return;
            }
            try {
                // An empty list asks for the whole row, matching the view below, which then takes
                // every column.
                user.rs->Resync(keep ? columns : QStringList());
            } catch (const sql::Error&) {
            }
        });
        Row& view = user.view[id];
        // When the user keeps the edits, only the columns named in the refusal are taken as read.
        // The others stay as first read, so a change in them can still be found later. Called
        // after a Changed refusal, so the model surely has the row; indexing a missing one would
        // create it.
        for (std::size_t c = 0; c < m_columns.size(); ++c)
            if (!keep || columns.contains(m_columns[c].name))
                view[c] = m_model[id][c];
        // FindById() read the row afresh, so rows added up to now no longer count as newer for
        // sameData(). For a recordset, Resync() leaves this mark where the last full read put it.
        if (m_table.make && !keep)
            user.newest = m_model.rbegin()->first; // the row read again
    }

    // Follows a Gone refusal. An empty accessor view makes rowOf() read another row next time. For
    // a recordset the row is erased before the new read, because read() returns without touching
    // the view when the model is empty.
    void forget(User& user, qint64 id)
    {
        if (m_table.make) {
            user.copy.run([&] { user.acc->ReleaseRows(); });
            user.view.clear();
        } else {
            // The editor closes and its grid reads the table again.
            user.view.erase(id);
            read(user);
        }
    }

    void save(User& user, bool locked = false)
    {
        const qint64 id = rowOf(user);
        if (id < 0)
            return;
        std::map<std::size_t, QVariant> values;
        std::map<std::size_t, StoredValue> stored;
        const int n = 1 + pick(3);
        const Row& read = user.view.at(id);
        // The same column may be drawn twice; the maps then keep the last value, so one to three
        // columns are edited. The Id is never among them.
        for (int k = 0; k < n; ++k) {
            const std::size_t c = 1 + std::size_t(pick(int(m_columns.size()) - 1));
            const auto now = m_model.find(id);
            // Half the time the typed value is based on what the file holds now instead of what
            // the user read, which brings up the case where both sides arrive at the same value.
            // If the row is gone, the value read is used.
            auto [v, s] = typed(m_columns[c], now != m_model.end() && pick(2) ? now->second[c] : read[c]);
            values[c] = v;
            stored[c] = s;
        }
        QStringList shown;
        for (const auto& [c, s] : stored)
            shown << m_columns[c].name + u'=' + sql::describe(s);
        // Three attempts cover the longest chain: busy, then refused for a change and kept, then
        // saved. The typed values stay the same throughout, and the expectation is worked out
        // again each time from the updated view.
        for (int attempt = 0; attempt < 3; ++attempt) {
            const Expected e = expectSave(user, id, stored, locked);
            note(QStringLiteral("%1 salva %2 (%3): %4").arg(QLatin1String(user.name)).arg(id).arg(shown.join(u' '), QLatin1String(nameOf(e.kind))));
            const Result r = saveThrough(user, id, values);
            if (!check(user, "ao salvar", e, r))
                return;
            switch (e.kind) {
            case Expected::Ok:
                takeSaved(user, id, stored);
                return;
            case Expected::Busy:
                // The other write ends; the same save again.
                m_other.unlock();
                locked = false;
                note(QStringLiteral("outro programa termina de gravar"));
                continue;
            case Expected::Changed: {
                const bool keep = pick(2);
                answer(user, id, e.columns, keep);
                note(QStringLiteral("%1 %2").arg(QLatin1String(user.name), keep ? QStringLiteral("mantém o que digitou")
                                                                                 : QStringLiteral("recarrega")));
                if (!keep)
                    return;
                continue;
            }
            case Expected::Gone: forget(user, id); return;
            }
        }
    }

    // A save that went through: what the model and the user's view hold now.
    void takeSaved(User& user, qint64 id, const std::map<std::size_t, StoredValue>& typed)
    {
        // An accepted save on a row missing from the model can only be one with nothing to write.
        const auto now = m_model.find(id);
        if (now == m_model.end())
            return; // nothing changed, nothing written
        const Row file = storedRow(id);
        Row& read = user.view[id];
        for (const auto& [c, u] : typed) {
            // Columns left as shown are not copied from the file. Should the program write one of
            // them anyway, the model keeps the old value and verifyFile() reports it.
            if (shownAsIs(u, read[c], m_columns[c]))
                continue;
            // The written value is compared as a user would see it, but the model then takes the
            // exact stored form from the file, which the later exact comparison needs. The view
            // takes it as well, so the user's next save starts from what was just saved.
            if (!sql::sameForUser(file[c], u, m_columns[c].dbKind)) {
                ADD_FAILURE() << user.name << " gravou " << m_columns[c].name.toStdString() << " = "
                              << sql::describe(u).toStdString() << " e o arquivo tem " << sql::describe(file[c]).toStdString()
                              << "; " << context();
                return;
            }
            now->second[c] = file[c];
            read[c] = file[c];
        }
    }

    void remove(User& user, bool locked = false)
    {
        // With fewer than two rows, half of the deletions are dropped, so that the table runs
        // empty less often.
        if (m_model.size() < 2 && pick(2))
            return;
        const qint64 id = rowOf(user);
        if (id < 0)
            return;
        // Two attempts are enough: only a busy file leads to a second one, since a change found
        // ends the step once the row is read again.
        for (int attempt = 0; attempt < 2; ++attempt) {
            const Expected e = expectDelete(user, id, locked);
            note(QStringLiteral("%1 exclui %2: %3").arg(QLatin1String(user.name)).arg(id).arg(QLatin1String(nameOf(e.kind))));
            Result r;
            user.copy.run([&] {
                if (m_table.make) {
                    r.code = user.acc->Delete();
                    if (r.code == sql::S_OK)
                        r.code = user.acc->UpdateAll();
                    for (sql::DBORDINAL ord : user.acc->ConflictingColumns())
                        r.columns << m_columns[ord - 1].name;
                    r.sameDataKey = r.code == sql::DB_E_DELETEDROW ? user.acc->LastError().sameDataKey() : QVariant();
                    // After a refusal the row must remain current, because the retry calls
                    // Delete() again without a new FindById(). After success the rows are
                    // released, matching the erased view.
                    if (r.code != sql::S_OK)
                        user.acc->Undo();
                    else
                        user.acc->ReleaseRows();
                    return;
                }
                try {
                    user.rs->MoveFirst();
                    user.rs->Find(QStringLiteral("Id = %1").arg(id));
                    // There is no Update() after it: the deletion itself must reach the file, and
                    // a refusal arrives as the exception below.
                    user.rs->Delete();
                } catch (const sql::Error& err) {
                    r.code = err.code();
                    r.columns = err.columns();
                    r.sameDataKey = err.sameDataKey();
                }
            });
            if (!check(user, "ao excluir", e, r))
                return;
            switch (e.kind) {
            case Expected::Ok:
                // The row leaves the model only once check() has accepted the result; verifyFile()
                // then confirms that it left the file too.
                m_model.erase(id);
                user.view.erase(id);
                return;
            case Expected::Busy:
                m_other.unlock();
                locked = false;
                note(QStringLiteral("outro programa termina de gravar"));
                continue;
            case Expected::Changed:
                // Told, the user sees the row as it is now and may delete it again.
                answer(user, id, e.columns, false);
                return;
            case Expected::Gone: forget(user, id); return;
            }
        }
    }

    // Another user's long write holds the file: a save or a deletion meets it.
    void lockedSave(User& user)
    {
        // The lock is taken before the user acts, so a user who has no row yet also reads under
        // it, and that read is expected to work.
        m_other.lock();
        note(QStringLiteral("outro programa começa a gravar"));
        if (pick(3) == 0)
            remove(user, true);
        else
            save(user, true);
        // The lock is still held if the operation never met it: a save with nothing to write, a
        // deletion skipped, or no row to work on. It is let go here so that it does not reach into
        // the next step.
        if (m_other.locked()) {
            m_other.unlock();
            note(QStringLiteral("outro programa termina de gravar"));
        }
    }

    // The file holds exactly the model.
    void verifyFile()
    {
        // After a failed step the model may no longer follow the file, and a second report would
        // only hide the first.
        if (::testing::Test::HasFailure())
            return;
        const auto rows = m_other.rows(QStringLiteral("SELECT * FROM %1 ORDER BY Id").arg(quoted(m_table.name)));
        std::map<qint64, Row> file;
        for (const Row& r : rows)
            file[r[0].integer] = r;
        // With equal counts, finding every row of the model in the file also proves that the file
        // has no others.
        if (file.size() != m_model.size()) {
            ADD_FAILURE() << "o arquivo tem " << file.size() << " linhas, o modelo " << m_model.size() << "; " << context();
            return;
        }
        for (const auto& [id, row] : m_model) {
            const auto it = file.find(id);
            if (it == file.end() || it->second != row) {
                ADD_FAILURE() << "linha " << id << ": arquivo "
                              << (it == file.end() ? std::string("(nenhuma)") : describeRow(it->second).toStdString())
                              << "\n  modelo " << describeRow(row).toStdString() << "; " << context();
                return;
            }
        }
    }

    QString m_connection;
    // A reference, so the table must outlive the run; tables() keeps its list for the whole
    // process.
    const Table& m_table;
    unsigned m_seed;
    OtherProgram m_other;
    std::mt19937 m_random;
    std::vector<Column> m_columns;
    // What the file must hold after each step, in the exact stored form. The other program's
    // writes enter as read back; a user's save or deletion enters only after its result was
    // accepted.
    std::map<qint64, Row> m_model;
    User m_a{"A"};
    User m_b{"B"};
    QStringList m_trace;
    int m_step = 0;
};

class ConcurrentSaves : public ShippedCopy {
protected:
    void SetUp() override
    {
        ShippedCopy::SetUp();
        // The other program's write lock is held until it lets go: a short wait says busy sooner.
        sql::setBusyTimeout(10);
    }
    // The wait is set outside the fixture object and would otherwise stay at 10 for tests run
    // later in the same process.
    void TearDown() override { sql::setBusyTimeout(3000); }
};

} // namespace

TEST_F(ConcurrentSaves, NothingSavedIsLostAndNoRefusalIsFalse)
{
    unsigned index = 0;
    for (const Table& table : tables()) {
        ++index;
        for (unsigned seed : {1u, 2u, 3u}) {
            // Keeps the seeds apart between tables: seed 2 on the third table gives 2003. The
            // number appears in the failure message, so one run can be repeated alone.
            Interleaving run(connectionString(), m_path, table, seed * 1000u + index);
            // The runs share one copy of the database, each emptying its own table first. A
            // failure stays set for the rest of the test, so later runs would stop before their
            // first step; leaving here saves that.
            if (!run.steps(60))
                return;
        }
    }
}
