// exchange_bench [count]: exports `count` apartments (20 000 by default) with their five linked
// rows to the own-layout workbook and imports that workbook again, each against a baseline:
// the engine writing the same cells from memory, and the same rows inserted with prepared
// statements in one transaction.
#include "exchange/ExportarExcel.h"
#include "exchange/ImportadorPlanilhas.h"
#include "exchange/Tabelas.h"

#include "Semeadura.h"

#include "framework/ProgramFolder.h"
#include "platform/database/Connection.h"
#include "platform/spreadsheet/SpreadsheetLoader.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>

using Clock = std::chrono::steady_clock;

namespace {

// Measured on the steady clock, so a change of the system time during a run cannot distort a
// figure.
double since(Clock::time_point t)
{
    return std::chrono::duration<double>(Clock::now() - t).count();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int n = argc > 1 ? std::atoi(argv[1]) : 20000;
    // lib is declared before engine and so is destroyed after it; keep this order, since the
    // engine comes from the library that lib loaded.
    SpreadsheetLibrary lib;
    SpreadsheetEnginePtr engine = motorDePlanilhas(lib);
    if (!engine)
        return 1;
    QTemporaryDir dir;
    const QString origem = copiaDoBanco(dir, "origem.db");
    const std::vector<int> ids = semearApartamentos(origem, n);
    const QString saida = dir.filePath("export.xlsx");

    // Export.
    auto t = Clock::now();
    // Constructing the exporter falls inside the timed span. The baseline opens Template(true),
    // the same flag as here, so keep the two equal.
    CExportarExcel exp(engine, {"Avalia Ltda", "Avalia", "CREA", 3, 2026}, true);
    if (!exp.Exportar(saida, 1, ids, origem)) {
        std::fprintf(stderr, "export failed: %s\n", exp.Erro().toUtf8().constData());
        return 1;
    }
    const double exportSeconds = since(t);

    // Baseline: the same cells, held in memory, written into the same template.
    struct CellValue {
        // After collection kind is CellInteger, CellReal or CellText and nothing else, which lets
        // the write loop treat its last branch as text. Integers travel in number too: a double
        // holds every 32-bit integer exactly, so the cast back loses nothing.
        int r, c, kind;
        double number;
        std::string text;
    };
    std::vector<CellValue> cells;
    {
        // The cells are read back from the finished export, with data rows starting at row 6: for
        // 20 000 apartments that is rows 6 to 20005 of 211 columns, or 4 220 000 cells looked at.
        // Cells of other kinds are left out, so the printed cell count can be lower.
        auto sheet = engine->Open(saida.toStdString())->Worksheet(4);
        for (int r = 6; r < n + 6; ++r)
            for (int c = 1; c <= 211; ++c) {
                const int k = sheet->GetCellKind(r, c);
                if (k == CellInteger)
                    cells.push_back({r, c, k, double(sheet->GetInteger(r, c)), {}});
                else if (k == CellReal || k == CellDate)
                    cells.push_back({r, c, CellReal, sheet->GetReal(r, c), {}});
                else if (k == CellText)
                    cells.push_back({r, c, k, 0.0, sheet->GetText(r, c)});
            }
    }
    // Restarted after the cells are in memory, so reading them back does not count against the
    // engine.
    t = Clock::now();
    {
        auto wb = engine->Open(CExportarExcel::Template(true).toStdString(), dir.filePath("base.xlsx").toStdString());
        auto sheet = wb->Worksheet(4);
        for (const CellValue& cv : cells) {
            if (cv.kind == CellInteger)
                sheet->PutInteger(cv.r, cv.c, std::int32_t(cv.number));
            else if (cv.kind == CellReal)
                sheet->PutReal(cv.r, cv.c, cv.number);
            else
                sheet->PutText(cv.r, cv.c, cv.text);
        }
        // Close stays inside the timed block because the export's time also covers finishing its
        // workbook.
        wb->Close();
    }
    const double writeSeconds = since(t);

    // Import into a fresh copy.
    const QString destino = copiaDoBanco(dir, "destino.db");
    // Done before the clock restarts: the import figure covers the importer's construction and
    // Importar, not this check.
    const auto planilhas = VerificarPlanilhas(*engine, {saida});
    t = Clock::now();
    CImportadorPlanilhas imp(engine, destino, dir.filePath("fotos/"));
    const ResultadoImportacao r = imp.Importar(planilhas);
    const double importSeconds = since(t);

    // Baseline: the same six rows per record with prepared inserts in one transaction.
    const QString base = copiaDoBanco(dir, "base.db");
    t = Clock::now();
    {
        sql::Connection c;
        c.Open(base);
        sql::Transaction tx(c);
        // Prepares one insert per table and returns it with its number of parameters. The first
        // column gets no placeholder: a table of 4 columns gets three marks and a count of 3.
        // ColumnList must yield as many names as there are marks, or the statement is not valid
        // SQL.
        auto prepared = [&c](const QString& table) {
            const auto& cols = exchange::Columns(table);
            QStringList marks;
            for (std::size_t i = 1; i < cols.size(); ++i)
                marks << QStringLiteral("?");
            return std::make_pair(c.prepare(QStringLiteral("INSERT INTO \"%1\" (%2) VALUES (%3)")
                                                .arg(table, exchange::ColumnList(table, 2), marks.join(u','))),
                                  int(cols.size()) - 1);
        };
        const QStringList tables = {"TabAux_Endereco", "TabAux_Evento", "TabAux_Condominio", "TabAux_Laudo_Avaliacao",
                                    "TabAux_Vistoria", "TAB_Apartamentos"};
        // Declared after c and tx, so the statements are destroyed before the transaction and the
        // connection they were prepared on.
        std::vector<std::pair<sql::Statement, int>> st;
        for (const QString& tb : tables)
            st.push_back(prepared(tb));
        for (int i = 0; i < n; ++i)
            for (auto& [s, count] : st) {
                // The statement ran in the previous round, so it is reset before new values are
                // bound.
                s.reset();
                // The values are fillers, 1, 2, 0, 1 and so on; only the number of rows and
                // columns follows the real tables.
                for (int k = 1; k <= count; ++k)
                    s.bindInt(k, k % 3);
                s.execute();
            }
        tx.commit();
    }
    const double insertSeconds = since(t);

    // Check the counts before the ratios: the import compares like with like only when the
    // imported count equals n.
    std::printf("apartments: %d (imported %d, skipped %d)\n", n, r.linhasImportadas, r.linhasIgnoradas);
    std::printf("export:  %.2f s; engine writing the same %zu cells from memory: %.2f s; ratio %.2f\n", exportSeconds,
                cells.size(), writeSeconds, exportSeconds / writeSeconds);
    std::printf("import:  %.2f s; prepared inserts of the same rows in one transaction: %.2f s; ratio %.2f\n",
                importSeconds, insertSeconds, importSeconds / insertSeconds);
    return 0;
}
