// House form benchmark on copies of the shipped database with 10 000 and 100 000 houses, each with
// its five linked rows; CFrmMoradias offscreen with every tab built. Prints, per command:
//   (1) "next record" and "new record" on 100 000 rows / on 10 000 rows;
//   (2) each against raw sqlite3 statements in one transaction: six UPDATEs and six SELECTs by
//       Id for "next", six INSERTs for "new".
// Each figure is the best of several runs, which the load of a shared machine disturbs least.
//
//   bench_forms_houses [moves=1000] [news=200] [runs=3]
#include "forms/FrmMoradias.h"

#include "framework/MessageBox.h"
#include "platform/database/Connection.h"
#include "widgets/PropertySheet.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>

namespace {

// The order matters: the five linked tables come first and TAB_Casas last, at index 5. The first
// loop of generate stops before index 5, and measure picks a different UPDATE there.
const char* const kTables[6] = {"TabAux_Endereco", "TabAux_Evento",          "TabAux_Condominio",
                                "TabAux_Vistoria", "TabAux_Laudo_Avaliacao", "TAB_Casas"};

// The setup runs before the timer starts, so its cost stays out of the figure. The result is the
// shortest run in milliseconds (nanoseconds / 1e6), not yet divided by the number of operations in
// work.
double best(int runs, const std::function<void()>& setup, const std::function<void()>& work)
{
    double t = std::numeric_limits<double>::max();
    for (int i = 0; i < runs; ++i) {
        setup();
        QElapsedTimer timer;
        timer.start();
        work();
        t = std::min(t, double(timer.nsecsElapsed()) / 1e6);
    }
    return t;
}

QString connectionOf(const QString& path)
{
    return QStringLiteral("Driver={Microsoft Access Driver (*.mdb)};Dbq=") + path + QStringLiteral(";Uid=;Pwd=;");
}

// Fills the five linked tables and then the houses with the same Ids, 1 to records, inside one
// transaction, so the bulk load pays for a single commit. The connection is local and is gone
// before measure opens its own.
void generate(const QString& path, int records)
{
    sql::Connection conn;
    conn.Open(connectionOf(path));
    sql::Transaction tx(conn);
    for (int t = 0; t < 5; ++t) {
        sql::Statement st = conn.prepare(QStringLiteral("INSERT INTO %1 (Id) VALUES (?)").arg(QLatin1String(kTables[t])));
        for (int i = 1; i <= records; ++i) {
            st.bindInt(1, i);
            st.execute();
            st.reset();
        }
    }
    conn.execute(QStringLiteral("UPDATE TabAux_Endereco SET UF = 3, Municipio = 3, Numero = '12'"));
    // The repeated ?1 lets one bound number fill the house's Id and its five links: house 7 points
    // to row 7 of each linked table.
    sql::Statement casa = conn.prepare(QStringLiteral(
        "INSERT INTO TAB_Casas (Id, Id_Endereco, Id_Evento, Id_Condominio, Id_Vistoria, Id_Laudo, Qtd_Quartos_Un) "
        "VALUES (?1, ?1, ?1, ?1, ?1, ?1, 3)"));
    for (int i = 1; i <= records; ++i) {
        casa.bindInt(1, i);
        casa.execute();
        casa.reset();
    }
    tx.commit();
}

struct Result {
    double next = 0, novo = 0, rawNext = 0, rawNovo = 0;
};

void exec(sqlite3* db, const char* sqlText)
{
    sqlite3_exec(db, sqlText, nullptr, nullptr, nullptr);
}

// Times the form first, in its own scope, so that it is destroyed before the raw sqlite3 side
// opens the same file. The fields of the result are milliseconds per single operation.
Result measure(const QString& path, int moves, int news, int runs)
{
    Result r;
    fw::MessageBoxResponder boxes;
    {
        // Both globals are set before the form is constructed. The second holds the Id of the
        // current record and is read again below to see how far the form got.
        g_TipoImovelAtual = 2;
        g_IdRegistroAtual = 1;
        CFrmMoradias form;
        form.m_strConnection = connectionOf(path);
        form.OnInitDialog();
        form.show();
        // Going from the last page down to 0 shows each page once before any timing and leaves the
        // first page active.
        for (int i = form.sheet()->GetPageCount() - 1; i >= 0; --i)
            form.sheet()->SetActivePage(i);
        QCoreApplication::processEvents();
        // Returning to the first record is the untimed setup, so each run walks the same stretch
        // of records.
        r.next = best(
                     runs, [&] { form.OnPrimeiroRegistro(); },
                     [&] {
                         for (int i = 0; i < moves; ++i)
                             form.OnProximoRegistro();
                     }) /
                 moves;
        // A complete run starts at record 1 and ends at moves + 1, so 1000 moves must leave the
        // form on record 1001. Any other position, or any message box, means the timing did not
        // cover the intended work.
        if (g_IdRegistroAtual != moves + 1 || !boxes.calls().empty())
            std::printf("form stopped at record %d with %d messages\n", g_IdRegistroAtual, int(boxes.calls().size()));
        // There is no setup to undo a run, so the records add up: 3 runs of 200 make 600 calls on
        // the same database.
        r.novo = best(
                     runs, [] {},
                     [&] {
                         for (int i = 0; i < news; ++i)
                             form.OnCriarNovoRegistro();
                     }) /
                 news;
    }
    {
        sqlite3* db = nullptr;
        // Without SQLITE_OPEN_CREATE, a wrong path gives an error instead of a new empty database.
        sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        // The program's connection settings, so both sides pay the same for a commit.
        exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;");
        sqlite3_stmt* upd[6];
        sqlite3_stmt* sel[6];
        sqlite3_stmt* ins[6];
        for (int t = 0; t < 6; ++t) {
            const QByteArray tab = kTables[t];
            // Setting a column to itself leaves the data as it was, while SQLite still finds and
            // writes the row, so the runs can be repeated.
            const QByteArray u = t == 5 ? "UPDATE TAB_Casas SET Qtd_Quartos_Un = Qtd_Quartos_Un WHERE Id = ?"
                                        : "UPDATE " + tab + " SET Id = Id WHERE Id = ?";
            sqlite3_prepare_v2(db, u.constData(), -1, &upd[t], nullptr);
            sqlite3_prepare_v2(db, ("SELECT * FROM " + tab + " WHERE Id = ?").constData(), -1, &sel[t], nullptr);
            sqlite3_prepare_v2(db, ("INSERT INTO " + tab + " (Id) VALUES (NULL)").constData(), -1, &ins[t], nullptr);
        }
        // Id 0 stands for a statement without a parameter, as the INSERTs are. An UPDATE or INSERT
        // returns no row and leaves the loop after one step; a SELECT has each column fetched. The
        // reset makes the statement ready for its next use.
        auto run = [](sqlite3_stmt* st, int id) {
            if (id)
                sqlite3_bind_int(st, 1, id);
            while (sqlite3_step(st) == SQLITE_ROW)
                for (int c = 0; c < sqlite3_column_count(st); ++c)
                    sqlite3_column_value(st, c);
            sqlite3_reset(st);
        };
        r.rawNext = best(
                        runs, [] {},
                        [&] {
                            // Mirrors one move of the form: row i is saved, then row i + 1 is
                            // loaded, under a single commit. With 1000 moves the last SELECTs ask
                            // for Id 1001, the record where the form stops too.
                            for (int i = 1; i <= moves; ++i) {
                                exec(db, "BEGIN");
                                for (int t = 0; t < 6; ++t)
                                    run(upd[t], i);
                                for (int t = 0; t < 6; ++t)
                                    run(sel[t], i + 1);
                                exec(db, "COMMIT");
                            }
                        }) /
                    moves;
        r.rawNovo = best(
                        runs, [] {},
                        [&] {
                            // The six INSERTs share one commit, so the cost of a commit is counted
                            // once per new record.
                            for (int i = 0; i < news; ++i) {
                                exec(db, "BEGIN");
                                for (int t = 0; t < 6; ++t)
                                    run(ins[t], 0);
                                exec(db, "COMMIT");
                            }
                        }) /
                    news;
        // Statements must be finalized before sqlite3_close, which otherwise refuses with
        // SQLITE_BUSY and leaves the connection open.
        for (int t = 0; t < 6; ++t) {
            sqlite3_finalize(upd[t]);
            sqlite3_finalize(sel[t]);
            sqlite3_finalize(ins[t]);
        }
        sqlite3_close(db);
    }
    return r;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The moves must stay below 10000, the smaller house count, because the walk ends on record
    // moves + 1. All three numbers must be above zero, since the figures are divided by the first
    // two and the third sets how often they are taken.
    const int moves = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int news = argc > 2 ? std::atoi(argv[2]) : 200;
    const int runs = argc > 3 ? std::atoi(argv[3]) : 3;
    QTemporaryDir dir;
    Result small, large;
    for (int size : {10000, 100000}) {
        const QString path = dir.filePath(QStringLiteral("q%1.db").arg(size));
        // Each size gets its own file name, as QFile::copy does not overwrite an existing file.
        QFile::copy(QStringLiteral(QUORAL_DATA_DIR "/QuoralBR.db"), path);
        // The copy takes over the permissions of its source, which may be read-only, and the
        // benchmark has to write to it.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        generate(path, size);
        const Result r = measure(path, moves, news, runs);
        std::printf("%6d houses: next record %.3f ms (form) / %.3f ms (sqlite3) = %.1f; new record %.3f ms / %.3f ms = %.1f\n",
                    size, r.next, r.rawNext, r.next / r.rawNext, r.novo, r.rawNovo, r.novo / r.rawNovo);
        (size == 10000 ? small : large) = r;
    }
    // A ratio near 1 means the time does not depend on the table size, while one near 10 means it
    // grows in step with it. For example, 0.60 ms against 0.50 ms prints 1.20.
    std::printf("100 000 / 10 000 houses: next record %.2f, new record %.2f\n", large.next / small.next, large.novo / small.novo);
    return 0;
}
