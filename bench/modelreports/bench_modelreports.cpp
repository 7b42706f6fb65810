// The model reports and exchange against raw work on the same data, measured once in one run:
//   1. the report workbook of a calculated 5 000-row, 40-variable model
//      vs  the engine writing the same data and residual cells raw;
//   2. the Melkon export at its limits (64 000 rows, 40 variables, 100 models)
//      vs  writing the same bytes raw;
//   3. converting that Melkon file back into a model (reading, filling, saving the .vtq)
//      vs  reading the same bytes raw.
//
//   QT_QPA_PLATFORM=offscreen bench_modelreports [report rows=5000] [export rows=64000]
#include "model/reports/ConversaoModelo.h"
#include "model/reports/ExportarIrmaos.h"

#include "framework/FileDialog.h"
#include "framework/Ids.h"
#include "framework/Launcher.h"
#include "framework/MessageBox.h"
#include "framework/ProgramFolder.h"
#include "model/DadosModelo.h"
#include "model/Estatistica.h"
#include "model/Modelo.h"
#include "platform/spreadsheet/SpreadsheetLoader.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <Eigen/Dense>

#include <cstdio>
#include <random>
#include <string>

namespace {

// Times three jobs of the reports module, each followed by bare file or cell work on comparable
// data, and prints both times with their ratio. A synthetic model comes first: random rows, one
// least-squares solve, and its coefficients copied into as many model slots as asked. The workbook
// part builds its own model. The export part builds a larger one, and the file it writes is then
// both the payload of the raw write and the input of the conversion, so those steps must keep
// their order. The spreadsheet engine and the dialog responders are set up once and serve all
// parts.
double ms(const QElapsedTimer& t)
{
    return t.nsecsElapsed() / 1e6;
}

// nv numeric variables (the last the dependent), nd rows, ne models sharing one least-squares fit.
void montar(CModelo& m, CDadosModelo& d, int nv, int nd, int ne)
{
    m.Inicializar(nv, nv, nd, 1, ne);
    for (int j = 0; j < nv; ++j) {
        m.Variaveis.Nome[size_t(j)] = L"V" + std::to_wstring(j + 1);
        m.Variaveis.Tipo[j] = 1;
        m.Variaveis.Classificacao[j] = j + 1 == nv ? 7 : 1;
    }
    m.Resultados.VarDep = nv - 1;
    d.Modelo = &m;
    d.Inicializar(&m, true, true);
    // A fixed seed, so repeated runs of the same build work on the same rows.
    std::mt19937 gen(7);
    std::uniform_real_distribution<double> u(1.0, 100.0);
    for (const auto& l : d.Linhas) {
        double y = 50;
        for (int j = 0; j + 1 < nv; ++j) {
            l->Valores[j] = u(gen);
            // With 40 variables y is 50 plus half the sum of 39 regressors, and the last column
            // then adds noise between 1 and 100, so the solve below has a real linear relation to
            // find.
            y += 0.5 * l->Valores[j];
        }
        l->Valores[nv - 1] = y + u(gen);
    }
    CModeloResultados& r = m.Resultados;
    r.Calculado = 1;
    r.grau.setOnes();
    r.Transformacoes.setOnes();
    // The solve below reads XTransf and YTransf, so this call has to come first, with grau and
    // Transformacoes already set to one.
    d.MontarMatrizModelo(0);
    Eigen::MatrixXd Z(d.XTransf.rows(), nv);
    Z.leftCols(nv - 1) = d.XTransf;
    // The ones go in the last column, which makes the constant the last entry of b: for nv = 40,
    // b(39).
    Z.col(nv - 1).setOnes();
    const Eigen::VectorXd b = Z.colPivHouseholderQr().solve(d.YTransf.col(0));
    // Each slot gets the same coefficients and fixed statistics (99, 1 and 0.999) that are not
    // computed from the data, so 100 models cost one solve.
    for (int k = 0; k < ne; ++k) {
        r.b.col(k) = b;
        r.stdt.col(k).setConstant(99.0);
        r.DesvioPadraoReg(k, 0) = 1.0;
        r.SignificanciaModelo(k, 0) = 0.999;
    }
    d.MontarMatrizModelo(-1);
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int linhasRelatorio = argc > 1 ? std::atoi(argv[1]) : 5000;
    const int linhasExportacao = argc > 2 ? std::atoi(argv[2]) : 64000;
    SpreadsheetLibrary lib;
    if (!lib.Load(std::string(QUORAL_BIN_DIR) + "/" + kSpreadsheetLibraryName)) {
        std::fprintf(stderr, "no engine: %s\n", lib.Error().c_str());
        return 1;
    }
    SpreadsheetEnginePtr engine = lib.CreateEngine();
    fw::setProgramFolder(QStringLiteral(QUORAL_BIN_DIR));
    DefinirPastaPrograma(QUORAL_BIN_DIR);
    QTemporaryDir dir;
    fw::LaunchResponder launches;
    fw::MessageBoxResponder boxes;
    fw::FileDialogResponder files;

    // 1. The report workbook.
    {
        CModelo m;
        CDadosModelo d(engine.get());
        montar(m, d, 40, linhasRelatorio, 1);
        QElapsedTimer t;
        t.start();
        const bool ok = d.ExportarExcel(dir.filePath(QStringLiteral("r.xlsx")).toStdString()) == 1;
        const double relatorio = ms(t);
        // The raw side is timed from Create to Close, so the cost of finishing the file is counted
        // too.
        t.restart();
        auto wb = engine->Create(dir.filePath(QStringLiteral("raw.xlsx")).toStdString());
        auto dados = wb->AddWorksheet("Dados");
        auto res = wb->AddWorksheet("Residuos");
        // Data row i goes to sheet row i + 5, and variable j to column j + 2: the first value
        // lands in row 5, column 2, the fortieth in column 41. The formulas are the same text on
        // each row, since only the cost of writing them matters here.
        for (int i = 0; i < linhasRelatorio; ++i) {
            const CLinhaDados* l = d.Linhas[size_t(i)].get();
            for (int j = 0; j < 40; ++j)
                dados->PutReal(i + 5, j + 2, l->Valores[j]);
            res->PutInteger(i + 4, 2, i + 1);
            res->PutReal(i + 4, 3, 1.0);
            res->PutReal(i + 4, 4, 1.0);
            res->PutFormula(i + 4, 5, "=R4C3 - R4C4");
            res->PutFormula(i + 4, 6, "=(R4C3 - R4C4)/R4C3");
            res->PutFormula(i + 4, 7, "=(R4C3 - R4C4)/(1,0)");
        }
        wb->Close();
        const double cru = ms(t);
        std::printf("report workbook %d x 40: %.0f ms (%s)  raw cells: %.0f ms  ratio %.2f\n", linhasRelatorio,
                    relatorio, ok ? "ok" : "FAILED", cru, relatorio / cru);
    }

    // 2. The Melkon export at the format's limits, and 3. its conversion back.
    {
        const QString mlk = dir.filePath(QStringLiteral("limite.mlk"));
        // Declared outside the block so the time outlives the exported model, which is destroyed
        // before the raw write and the conversion are timed.
        double exportacao = 0;
        {
            CModelo m;
            CDadosModelo d(engine.get());
            montar(m, d, 40, linhasExportacao, 100);
            QElapsedTimer t;
            t.start();
            const bool ok = ExportarModeloMelkon(m, d, mlk, std::vector<int>(6, -1));
            exportacao = ms(t);
            if (!ok)
                std::printf("Melkon export FAILED\n");
        }
        QFile in(mlk);
        in.open(QIODevice::ReadOnly);
        // The bytes are in memory before the clock starts, so the raw figure holds writing alone.
        const QByteArray bytes = in.readAll();
        in.close();
        QElapsedTimer t;
        t.start();
        {
            // The inner scope destroys the QFile, which flushes and closes it before the time is
            // read.
            QFile out(dir.filePath(QStringLiteral("raw.mlk")));
            out.open(QIODevice::WriteOnly);
            out.write(bytes);
        }
        const double cru = ms(t);
        std::printf("Melkon export %d rows x 40 x 100 models (%lld bytes): %.0f ms  raw write: %.0f ms  ratio %.1f\n",
                    linhasExportacao, static_cast<long long>(bytes.size()), exportacao, cru, exportacao / cru);

        CModelo m;
        CDadosModelo d(engine.get());
        // The answers are queued before the conversion starts, so it can run unattended.
        boxes.answer(fw::IDYES);
        files.answer(dir.filePath(QStringLiteral("volta.vtq")));
        QString saida;
        t.restart();
        const bool ok = ConverterModeloExterno(&m, &d, mlk, &saida);
        const double conversao = ms(t);
        t.restart();
        // The file was already read in full above, so neither the conversion nor this read is the
        // first to touch it.
        QFile raw(mlk);
        raw.open(QIODevice::ReadOnly);
        const qint64 lidos = raw.readAll().size();
        const double leitura = ms(t);
        std::printf("conversion back to a model (%s, %lld bytes): %.0f ms  raw read: %.0f ms  ratio %.1f\n",
                    ok ? "ok" : "FAILED", static_cast<long long>(lidos), conversao, leitura, conversao / leitura);
    }
    return 0;
}
