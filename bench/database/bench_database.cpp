// Property-database benchmark: builds a database of 100 000 apartments with their linked rows,
// then measures (1) opening a recordset over the apartment list query and (2) 10 000 accessor
// finds by Id, each against the sqlite3 command running the same SQL in the same run. The list
// query is also run by the sqlite3 command with its RIGHT JOINs as written, which SQLite plans as
// a scan of each lookup table against the whole join: it is stopped after a time limit.
//
//   bench_database [rows=100000] [work folder=temporary] [limit of the as-written run, s=60]
#include "db/TableAccessors.h"
#include "platform/database/Connection.h"
#include "platform/database/Recordset.h"
#include "platform/database/SqlRewrite.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>

#include <chrono>
#include <cstdio>
#include <random>

namespace {

using Clock = std::chrono::steady_clock;

// The steady clock does not jump when the system time is adjusted, so a span cannot come out
// negative.
double secondsSince(Clock::time_point t0)
{
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// The apartment list query as the document builds it (all records, newest first).
const char* const kListQuery =
    "SELECT TAB_Apartamentos.Id, "
    "[TabAux_Endereco]![LatitudeG]+[TabAux_Endereco]![LatitudeM]/60+[TabAux_Endereco]![LatitudeS]/3600 AS y, "
    "[TabAux_Endereco]![LongitudeG]+[TabAux_Endereco]![LongitudeM]/60+[TabAux_Endereco]![LongitudeS]/3600 AS x, "
    "TabAux_UF.UF, TabAux_Municipios.Municipio, TabAux_Bairros.Bairro, TabAux_Tipo_Logradouro.[Tipo de Logradouro], "
    "TabAux_Tratamento_Logradouro.Tratamento, TabAux_Logradouro.Logradouro, TabAux_Endereco.Numero, "
    "TabAux_Evento.Data_Evento, TabAux_Vistoria.Data_Inclusao, TabAux_Origem_Informacao.[Origem Informação], "
    "TabAux_Evento.Preco_total, TAB_Apartamentos.Area_Privativa_Coberta_Un, TAB_Apartamentos.Area_Privativa_Descoberta_Un, "
    "TAB_Apartamentos.Cobertura_Un, TAB_Apartamentos.Qtd_Quartos_Un, TabAux_Condominio.Localizacao_Cond, "
    "Tab_Apartamentos.Id_Endereco, Tab_Apartamentos.Id_Evento, Tab_Apartamentos.Id_Condominio, "
    "Tab_Apartamentos.Id_Vistoria, Tab_Apartamentos.Id_Laudo "
    "FROM TabAux_Origem_Informacao RIGHT JOIN (TabAux_Condominio INNER JOIN (TabAux_Logradouro RIGHT JOIN "
    "(TabAux_Tratamento_Logradouro RIGHT JOIN (TabAux_Tipo_Logradouro RIGHT JOIN (TabAux_Municipios RIGHT JOIN "
    "(TabAux_UF RIGHT JOIN (TabAux_Bairros RIGHT JOIN (TabAux_Evento INNER JOIN (TabAux_Vistoria INNER JOIN "
    "(TabAux_Endereco INNER JOIN TAB_Apartamentos ON TabAux_Endereco.Id = TAB_Apartamentos.Id_Endereco) "
    "ON TabAux_Vistoria.Id = TAB_Apartamentos.Id_Vistoria) ON TabAux_Evento.Id = TAB_Apartamentos.Id_Evento) "
    "ON TabAux_Bairros.Id = TabAux_Endereco.Bairro) ON TabAux_UF.Id = TabAux_Endereco.UF) "
    "ON TabAux_Municipios.Id = TabAux_Endereco.Municipio) ON TabAux_Tipo_Logradouro.Id = TabAux_Endereco.Logradouro_Tipo) "
    "ON TabAux_Tratamento_Logradouro.Id = TabAux_Endereco.Logradouro_Tratamento) "
    "ON TabAux_Logradouro.Id = TabAux_Endereco.Logradouro_Nome) ON TabAux_Condominio.Id = TAB_Apartamentos.Id_Condominio) "
    "ON TabAux_Origem_Informacao.Id = TabAux_Evento.Origem_Informacao "
    "WHERE True ORDER BY TAB_Apartamentos.Id DESC";

// Fills the copy of the shipped database with `rows` apartments and their five linked rows.
void generate(sql::Connection& conn, int rows)
{
    // A fixed seed gives the same data for the same row count and standard library, which keeps
    // runs comparable. Adding, removing or moving a draw changes every value drawn after it.
    std::mt19937 rng(20240611);
    // Both ends are included: pick(1, 27) can return 27. The real-valued helper below leaves out
    // its upper end.
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto real = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    // Six inserts per apartment make 600000 statements at the default size; without one
    // transaction around them each would be committed separately.
    sql::Transaction tx(conn);
    // The database assigns the Ids. Addresses draw a Bairro from 1 to 2001, and the list query's
    // RIGHT JOIN keeps an apartment even where a lookup row is absent.
    for (int i = 0; i < 2000; ++i)
        conn.execute(QStringLiteral("INSERT INTO TabAux_Bairros (Bairro) VALUES (?)"), {QStringLiteral("BAIRRO %1").arg(i)});
    for (int i = 0; i < 5000; ++i)
        conn.execute(QStringLiteral("INSERT INTO TabAux_Logradouro (Logradouro) VALUES (?)"), {QStringLiteral("LOGRADOURO %1").arg(i)});
    // Upper limit for the municipality drawn for each address, read from the database so that it
    // follows the table's contents.
    const int municipios = conn.scalar(QStringLiteral("SELECT MAX(Id) FROM TabAux_Municipios WHERE Id < 5000")).toInt();
    // Each statement is prepared once and bound again for every row, which saves parsing it again.
    // The order of the question marks must match the order of the values given to bindAll.
    sql::Statement end = conn.prepare(QStringLiteral(
        "INSERT INTO TabAux_Endereco (LatitudeG, LatitudeM, LatitudeS, LongitudeG, LongitudeM, LongitudeS, Hemisferio_Sul, "
        "Datum, UF, Municipio, Bairro, CEP, Logradouro_Tipo, Logradouro_Tratamento, Logradouro_Nome, Numero) "
        "VALUES (?, ?, ?, ?, ?, ?, -1, 1, ?, ?, ?, ?, ?, ?, ?, ?)"), false);
    sql::Statement evt = conn.prepare(QStringLiteral(
        "INSERT INTO TabAux_Evento (Nome_Informante, Tipo_Negocio, Origem_Informacao, Preco_total, Data_Evento, Data_Coleta) "
        "VALUES (?, ?, ?, ?, ?, ?)"), false);
    sql::Statement cond = conn.prepare(QStringLiteral(
        "INSERT INTO TabAux_Condominio (Nome_Condominio, Localizacao_Cond, Valor_Condominio, Eq_Piscina_Cond) VALUES (?, ?, ?, ?)"), false);
    sql::Statement vis = conn.prepare(QStringLiteral(
        "INSERT INTO TabAux_Vistoria (Foto1_Loc, Imovel_Vistoriado, Responsavel_Vistoria, Data_Inclusao) VALUES (?, -1, 1, ?)"), false);
    sql::Statement lau = conn.prepare(QStringLiteral(
        "INSERT INTO TabAux_Laudo_Avaliacao (Solicitante, Produto, Fonte, Linha, Valor_Avaliacao, Data_Avaliacao) VALUES (?, 1, 1, 1, ?, ?)"), false);
    sql::Statement apt = conn.prepare(QStringLiteral(
        "INSERT INTO TAB_Apartamentos (Id_Endereco, Id_Evento, Id_Condominio, Num_Pavimentos_Prd, Padrao_Acabamento_Prd, "
        "Idade_Estimada_Prd, Area_Privativa_Coberta_Un, Area_Privativa_Descoberta_Un, Cobertura_Un, Qtd_Quartos_Un, "
        "Id_Vistoria, Id_Laudo, Reservado_Final) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)"), false);
    // The five linked rows go in first and the apartment last, because it needs their Ids.
    for (int i = 0; i < rows; ++i) {
        // Month and day are padded to two digits: draws of 14, 3 and 7 give 2014-03-07 00:00:00.
        // Days stop at 28 so that every month is valid. The same date serves the event, the
        // inspection and the appraisal.
        const QString date = QStringLiteral("20%1-%2-%3 00:00:00")
                                 .arg(pick(10, 24)).arg(pick(1, 12), 2, 10, QLatin1Char('0')).arg(pick(1, 28), 2, 10, QLatin1Char('0'));
        end.bindAll({pick(1, 30), pick(0, 59), real(0, 60), pick(34, 60), pick(0, 59), real(0, 60), pick(1, 27),
                     pick(1, municipios), pick(1, 2001), QStringLiteral("%1").arg(pick(10000000, 99999999)), pick(0, 12),
                     pick(0, 16), pick(1, 5001), QString::number(pick(1, 3000))});
        end.execute();
        // Must be read right after its own insert: the next insert on this connection replaces the
        // value.
        const qint64 idEnd = conn.lastInsertId();
        evt.bindAll({QStringLiteral("Informante %1").arg(i), pick(0, 4), pick(0, 4), real(1e5, 3e6), date, date});
        evt.execute();
        const qint64 idEvt = conn.lastInsertId();
        // The name repeats every 7000 rows, but each apartment gets its own row. Yes/no columns
        // store -1 for yes, as Access does.
        cond.bindAll({QStringLiteral("Condomínio %1").arg(i % 7000), real(1, 10), real(200, 3000), pick(0, 1) ? -1 : 0});
        cond.execute();
        const qint64 idCond = conn.lastInsertId();
        vis.bindAll({QStringLiteral("%1_Apto_F1.jpg").arg(i + 1), date});
        vis.execute();
        const qint64 idVis = conn.lastInsertId();
        lau.bindAll({QStringLiteral("Banco"), real(1e5, 3e6), date});
        lau.execute();
        const qint64 idLau = conn.lastInsertId();
        // The first three and last two values are the Ids collected above, in the order of the
        // statement's columns. About one apartment in ten gets -1 in Cobertura_Un.
        apt.bindAll({idEnd, idEvt, idCond, pick(2, 30), pick(0, 7), real(0, 60), real(30, 400), real(0, 80),
                     pick(0, 9) == 0 ? -1 : 0, pick(1, 5), idVis, idLau});
        apt.execute();
    }
    tx.commit();
}

// Runs the sqlite3 command on a script and returns the sum of its ".timer" real times; -1 when
// it is still running after `timeoutSeconds` (it is then stopped).
double sqliteCli(const QString& dbPath, const QString& script, bool* ok, int timeoutSeconds = 600)
{
    QProcess p;
    p.setProgram(QStringLiteral("sqlite3"));
    p.setArguments({QStringLiteral("-batch"), dbPath});
    p.start();
    // Sent ahead of the script: the rows are thrown away, so passing them through the pipe costs
    // nothing, and the timer reports each statement that follows.
    p.write(".output /dev/null\n.timer on\n");
    p.write(script.toUtf8());
    // The end of its input is what makes sqlite3 leave; with the channel open it would wait for
    // more and run into the time limit.
    p.closeWriteChannel();
    if (!p.waitForFinished(timeoutSeconds * 1000)) {
        p.kill();
        // Waits for the killed process to end, so that the QProcess is not destroyed while its
        // child is still running.
        p.waitForFinished();
        *ok = false;
        return -1;
    }
    *ok = p.exitCode() == 0;
    // One timer line comes per statement, so lines of 0.002 and 0.003 add up to 0.005 s. Starting
    // the process and reading the database's name are not in the sum.
    double total = 0;
    static const QRegularExpression re(QStringLiteral("Run Time: real ([0-9.]+)"));
    // Both output streams are searched, so the result does not depend on which one carries the
    // timer lines.
    for (auto it = re.globalMatch(QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError())); it.hasNext();)
        total += it.next().captured(1).toDouble();
    return total;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
    QTemporaryDir tmp;
    // An empty second argument selects the temporary folder, which allows the third to be given
    // alone. A database made in a named folder stays there after the run.
    const QString folder = argc > 2 && argv[2][0] ? QString::fromLocal8Bit(argv[2]) : tmp.path();
    const int nativeCap = argc > 3 ? std::atoi(argv[3]) : 60;
    const QString path = QDir(folder).filePath(QStringLiteral("bench.db"));
    // QFile::copy refuses to overwrite, so a database left by an earlier run in the same folder
    // has to go first.
    QFile::remove(path);
    if (!QFile::copy(QStringLiteral(QUORAL_DATA_DIR "/QuoralBR.db"), path)) {
        std::fprintf(stderr, "cannot copy the shipped database\n");
        return 1;
    }
    // The copy inherits the permissions of its source and may be read-only; the inserts need to
    // write to it.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    const QString cs = QStringLiteral("Driver={Microsoft Access Driver (*.mdb)};Dbq=") + path + QStringLiteral(";Uid=;Pwd=;");

    sql::Connection conn;
    conn.Open(cs);
    auto t0 = Clock::now();
    generate(conn, rows);
    std::printf("generated %d apartments with linked rows in %.2f s\n", rows, secondsSince(t0));
    // Empties the write-ahead log into the database file, so that this process and sqlite3 both
    // read the rows from the file itself and not through a long log.
    conn.execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));

    // 1. The list query exactly as the document writes it, opened through the layer (which turns
    // its RIGHT JOINs around), against the sqlite3 command running the same rewritten text; and
    // the sqlite3 command on the RIGHT JOINs as written, stopped after `nativeCap` seconds.
    const QString listSql = QString::fromUtf8(kListQuery);
    // Rewritten once outside the timing for sqlite3, while the recordset receives the original
    // text and does its own rewriting inside the timed span.
    const QString rewritten = sql::rewriteAccessSql(listSql);
    // Larger than any real run, so the first pass replaces it; the best of three reduces the
    // effect of a cold cache.
    double ours = 1e9;
    long count = 0;
    for (int rep = 0; rep < 3; ++rep) {
        t0 = Clock::now();
        sql::Recordset rs;
        rs.Open(listSql, conn, sql::adOpenKeyset, sql::adLockOptimistic, sql::adCmdText);
        // Asked for before the clock is read, so whatever counting costs belongs to the time of
        // the open.
        count = rs.RecordCount();
        ours = std::min(ours, secondsSince(t0));
    }
    bool ok = false;
    // Also the best of three, each run in a new sqlite3 process, so that neither side gains from
    // extra attempts.
    double cli = 1e9;
    for (int rep = 0; rep < 3; ++rep)
        cli = std::min(cli, sqliteCli(path, rewritten + QStringLiteral(";\n"), &ok));
    // Below 1 the recordset is faster: 0.30 s against 0.40 s prints 0.75. A sum of zero prints
    // 0.00 instead of dividing by it.
    std::printf("list query as written: %ld rows; recordset open %.3f s, sqlite3 (same rewritten text) %.3f s, "
                "ratio %.2f%s\n",
                count, ours, cli, cli > 0 ? ours / cli : 0.0, ok ? "" : " (sqlite3 failed)");
    // Converts only the Access spellings and leaves the joins in place, so sqlite3 plans them as
    // written. This runs once, since it may use up the whole limit.
    const double native = sqliteCli(path, sql::rewriteAccessForms(listSql) + QStringLiteral(";\n"), &ok, nativeCap);
    // A stopped run has no time of its own, so the limit stands in and the factor is a lower
    // bound: 60 s against 0.3 s gives over 200 times.
    if (native < 0)
        std::printf("list query, RIGHT JOINs as written, sqlite3: stopped after %d s; recordset open is over %.0f times "
                    "faster\n",
                    nativeCap, nativeCap / ours);
    else
        std::printf("list query, RIGHT JOINs as written, sqlite3: %.3f s; recordset open ratio %.4f%s\n", native,
                    ours / native, ok ? "" : " (sqlite3 failed)");

    // 2. Finds by Id.
    std::mt19937 rng(7);
    // Ids are drawn from 1 to rows and may repeat. The list is made before any timing and used for
    // both sides, so they look up the same records in the same order.
    std::vector<int> ids(10000);
    for (int& id : ids)
        id = std::uniform_int_distribution<int>(1, rows)(rng);
    CTAB_ApartamentosAccessor acc;
    // Opened before the clock starts, so the figure covers the finds alone.
    if (acc.OpenAll(cs) != sql::S_OK) {
        std::fprintf(stderr, "cannot open the accessor\n");
        return 1;
    }
    double sum = 0;
    t0 = Clock::now();
    int found = 0;
    for (int id : ids) {
        // The comparison counts as 1 for a hit and 0 otherwise, so found shows how many of the
        // 10000 Ids exist.
        found += acc.FindById(id) == sql::S_OK;
        // Uses a field the find has filled; the sum is printed as a checksum, which should agree
        // between runs on the same data.
        sum += acc.m_Area_Privativa_Coberta_Un;
    }
    const double finds = secondsSince(t0);
    QString script;
    QTextStream s(&script);
    // One statement per Id, so sqlite3 parses and times each find separately and sqliteCli adds up
    // the 10000 times.
    for (int id : ids)
        s << "SELECT * FROM TAB_Apartamentos WHERE Id = " << id << ";\n";
    const double cliFinds = sqliteCli(path, script, &ok);
    // The count and the checksum are printed beside the times so that a fast result from finds
    // that returned nothing would show.
    std::printf("10000 finds by Id: %d found; accessor %.3f s, sqlite3 %.3f s, ratio %.2f%s (checksum %.1f)\n", found,
                finds, cliFinds, cliFinds > 0 ? finds / cliFinds : 0.0, ok ? "" : " (sqlite3 failed)", sum);
    return 0;
}
