// Record grid benchmark on a copy of the shipped database with 100 000 streets and 5 570 more
// municipalities. Each operation of the grid is timed beside its raw counterpart run in the same
// process on the same file through the sqlite3 C API, and the ratio printed:
//   (1) opening the street grid and showing its first 40 rows / the same SELECT stepped;
//   (2) two caption-click sorts (ascending, descending) / the same two SELECTs stepped;
//   (3) a find whose only match is the last row / a LIKE query;
//   (4) scrolling all municipalities page by page, painted / the same grid without its state
//       column.
// Each figure is the best of several runs, which the load of a shared machine disturbs least.
//
//   bench_grids [streets=100000] [municipalities=5570] [runs=5]
#include "grids/DataGrid.h"
#include "grids/DataGrid_Dlg.h"

#include "platform/database/Connection.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>
#include <random>

namespace {

const QString kLast = QStringLiteral("Travessa Última Encontrada");

double best(int runs, const std::function<void()>& work)
{
    double t = std::numeric_limits<double>::max();
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        t = std::min(t, double(timer.nsecsElapsed()) / 1e6);
    }
    return t;
}

void generate(sql::Connection& conn, int streets, int municipalities)
{
    static const char* const kinds[] = {"Rua", "Avenida", "Travessa", "Alameda", "Praça", "Estrada"};
    static const char* const words[] = {"das Flores", "São João", "Brasil", "da Paz", "Marechal Deodoro",
                                        "Tiradentes", "Sete de Setembro", "XV de Novembro", "Dom Pedro II",
                                        "Getúlio Vargas", "Santos Dumont", "Castro Alves"};
    std::mt19937 rng(12345);
    sql::Transaction tx(conn);
    sql::Statement street = conn.prepare(QStringLiteral("INSERT INTO TabAux_Logradouro (Id, Logradouro) VALUES (?, ?)"));
    for (int i = 0; i < streets; ++i) {
        const QString name = i == streets - 1
            ? kLast
            : QStringLiteral("%1 %2 %3").arg(QString::fromUtf8(kinds[rng() % 6]), QString::fromUtf8(words[rng() % 12]))
                  .arg(i);
        street.bindInt(1, 1000 + i);
        street.bindText(2, name);
        street.execute();
        street.reset();
    }
    sql::Statement town = conn.prepare(
        QStringLiteral("INSERT INTO TabAux_Municipios (Id, Municipio, Cod_UF) VALUES (?, ?, ?)"));
    for (int i = 0; i < municipalities; ++i) {
        town.bindInt(1, 10000 + i);
        town.bindText(2, QStringLiteral("Município %1 de %2").arg(i).arg(QString::fromUtf8(words[rng() % 12])));
        town.bindInt(3, 1 + rng() % 27);
        town.execute();
        town.reset();
    }
    tx.commit();
}

// The raw side: a query stepped to its end, every column read; the first `keep` rows made into
// texts as a list shows them.
long stepAll(sqlite3* db, const char* sqlText, const QByteArray& bound = QByteArray(), int keep = 0)
{
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sqlText, -1, &st, nullptr);
    if (!bound.isNull())
        sqlite3_bind_text(st, 1, bound.constData(), int(bound.size()), SQLITE_TRANSIENT);
    long rows = 0;
    QStringList shown;
    const int columns = sqlite3_column_count(st);
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int c = 0; c < columns; ++c) {
            if (sqlite3_column_type(st, c) == SQLITE_INTEGER) {
                const qint64 v = sqlite3_column_int64(st, c);
                if (rows < keep)
                    shown << QString::number(v);
            } else {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
                if (rows < keep)
                    shown << QString::fromUtf8(text, sqlite3_column_bytes(st, c));
            }
        }
        ++rows;
    }
    sqlite3_finalize(st);
    return rows;
}

// What the grid shows of its first rows.
int showRows(const CDataGrid& grid, int rows)
{
    int cells = 0;
    for (int r = 0; r < rows && r < grid.model()->rowCount(); ++r)
        for (int c = 0; c < grid.model()->columnCount(); ++c)
            cells += grid.model()->index(r, c).data().toString().isEmpty() ? 0 : 1;
    return cells;
}

// Pages from the top to the bottom, painting each page.
int scrollEndToEnd(CDataGrid& grid)
{
    QScrollBar* bar = grid.verticalScrollBar();
    int pages = 0;
    for (int value = 0;; value += bar->pageStep()) {
        bar->setValue(value);
        grid.viewport()->repaint();
        ++pages;
        if (value >= bar->maximum())
            break;
    }
    return pages;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int streets = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int municipalities = argc > 2 ? std::atoi(argv[2]) : 5570;
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("QuoralBR.db"));
    if (!QFile::copy(QStringLiteral(QUORAL_DATA_DIR "/QuoralBR.db"), path)) {
        std::fprintf(stderr, "no shipped database in %s\n", QUORAL_DATA_DIR);
        return 1;
    }
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    sql::Connection conn;
    conn.Open(QStringLiteral("Driver={Microsoft Access Driver (*.mdb)};Dbq=") + path + QStringLiteral(";Uid=;Pwd=;"));
    generate(conn, streets, municipalities);
    sqlite3* raw = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr);

    const std::vector<CGridField> streetColumns = {{QStringLiteral("Código"), QStringLiteral("Id"), 100, 1, 0, true},
                                                   {QStringLiteral("Logradouro"), QStringLiteral("Logradouro"), 240, 0, 0, true}};
    CDataGrid grid;
    grid.m_arrFields = streetColumns;
    grid.resize(800, 600);
    grid.show();
    QApplication::processEvents();

    // (1) Open and show the first 40 rows.
    int cells = 0;
    const double openGrid = best(runs, [&] {
        grid.OpenTable(conn, QStringLiteral("*"), QStringLiteral("TabAux_Logradouro"), QString(), 0, true);
        cells = showRows(grid, 40);
    });
    long rows = 0;
    const double openRaw = best(runs, [&] { rows = stepAll(raw, "SELECT * FROM TabAux_Logradouro ORDER BY \"Id\"", {}, 40); });

    // (2) Two caption-click sorts on the street name, each showing its first 40 rows.
    const double sortGrid = best(runs, [&] {
        grid.SortByColumn(1);
        showRows(grid, 40);
        grid.SortByColumn(1);
        showRows(grid, 40);
    });
    const double sortRaw = best(runs, [&] {
        stepAll(raw, "SELECT * FROM TabAux_Logradouro ORDER BY \"Logradouro\"", {}, 40);
        stepAll(raw, "SELECT * FROM TabAux_Logradouro ORDER BY \"Logradouro\" DESC", {}, 40);
    });

    // (3) A find whose only match is the last row (the grid back in Id order).
    grid.OpenTable(conn, QStringLiteral("*"), QStringLiteral("TabAux_Logradouro"), QString(), 0, true);
    int found = -1;
    const double findGrid = best(runs, [&] { found = grid.FindRow(1, QStringLiteral("ultima encontrada"), 1); });
    long matches = 0;
    const double findRaw = best(runs, [&] {
        matches = stepAll(raw, "SELECT Id FROM TabAux_Logradouro WHERE Logradouro LIKE ?",
                          QStringLiteral("%Última Encontrada%").toUtf8());
    });

    // (4) Every municipality scrolled into view, with and without the state column.
    CDataGridEnd towns;
    towns.resize(800, 600);
    for (int id = 0; id <= 27; ++id)
        towns.m_mapUF.insert(QString::number(id), QStringLiteral("U%1").arg(id));
    towns.show();
    QApplication::processEvents();
    auto scroll = [&](bool withState) {
        towns.m_arrFields = {{QStringLiteral("Código"), QStringLiteral("Id"), 80, 1, 0, true},
                             {QStringLiteral("Município"), QStringLiteral("Municipio"), 240, 0, 0, true}};
        if (withState)
            towns.m_arrFields.push_back({QStringLiteral("UF"), QStringLiteral("COD_UF"), 100, 1, 0, true});
        towns.OpenTable(conn, QStringLiteral("*"), QStringLiteral("TabAux_Municipios"), QString(), 0, true);
        QApplication::processEvents();
        int pages = 0;
        const double t = best(runs, [&] { pages = scrollEndToEnd(towns); });
        return std::pair{t, pages};
    };
    const auto [scrollState, pages] = scroll(true);
    const auto [scrollPlain, pagesPlain] = scroll(false);

    std::printf("record grid: %d streets, %d municipalities added to the shipped database; best of %d runs\n",
                streets, municipalities, runs);
    std::printf("  (1) open street grid, 40 rows shown:   grid %8.2f ms   raw SELECT %8.2f ms   ratio %.2f  (aim 3)  [%ld rows, %d cells]\n",
                openGrid, openRaw, openGrid / openRaw, rows, cells);
    std::printf("  (2) two caption-click sorts:           grid %8.2f ms   raw SELECT %8.2f ms   ratio %.2f  (aim 3)\n",
                sortGrid, sortRaw, sortGrid / sortRaw);
    std::printf("  (3) find matching the last row:        grid %8.2f ms   raw LIKE   %8.2f ms   ratio %.2f  (aim 3)  [row %d of %d, %ld match]\n",
                findGrid, findRaw, findGrid / findRaw, found, grid.GetRowCount() - 1, matches);
    std::printf("  (4) scroll all municipalities:         with UF %8.2f ms   without %8.2f ms   ratio %.2f  (aim 1.5)  [%d pages]\n",
                scrollState, scrollPlain, scrollState / scrollPlain, pages);
    if (pages != pagesPlain)
        std::printf("      (pages differ: %d and %d)\n", pages, pagesPlain);
    sqlite3_close(raw);
    return 0;
}
