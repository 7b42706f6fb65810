// The worksheet window against the reader's own work on the same workbook, measured in one run:
//   1. a sheet of two cells, A1 and XFD2: the window must show its 16 384 columns at once;
//   2. a sheet of 1 000 000 numbers, 100 000 rows by 10 columns;
//   3. a sheet of 1 000 000 numbers, 1 000 rows by 1 000 columns.
// For each: the engine opening the workbook (the reader program and the hand-over of its result);
// the catalogue of standard variables, a workbook of its own that every opening reads through the
// engine too; and the window opening it (both readings, the frame, the tabs, the grids and the
// first painting). The window's own share is what remains of its time beyond the two readings.
// Goals: the two-cell sheet shown well under a second; for a million cells the window adds at most
// 20 % to the reading.
//
//   QT_QPA_PLATFORM=offscreen worksheet_window_bench [runs=3]
#include "model/reports/RegisterModelReports.h"
#include "model/reports/XLSDoc.h"
#include "model/reports/XLSFrame.h"

#include "ShellWindows.h"
#include "framework/Application.h"
#include "framework/ChildFrame.h"
#include "framework/DocTemplate.h"
#include "framework/MainFrame.h"
#include "framework/MessageBox.h"
#include "framework/Profile.h"
#include "framework/ProgramFolder.h"
#include "model/ListaVariaveis.h"
#include "model/MotorPlanilha.h"
#include "model/data/DataIds.h"
#include "platform/spreadsheet/SpreadsheetLoader.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void flush()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A workbook of one sheet written by the engine.
std::string escrever(const QTemporaryDir& dir, const char* nome, const std::function<void(ISpreadsheetWorksheet&)>& encher)
{
    const std::string path = dir.filePath(QString::fromUtf8(nome)).toStdString();
    auto wb = g_pXlsEngine->Create(path);
    auto folha = wb->AddWorksheet("Dados");
    encher(*folha);
    wb->Close();
    return path;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication qapp(argc, argv);
    const int runs = std::max(1, argc > 1 ? std::atoi(argv[1]) : 3);
    SpreadsheetLibrary lib;
    if (!lib.Load(std::string(QUORAL_BIN_DIR) + "/" + kSpreadsheetLibraryName)) {
        std::fprintf(stderr, "no engine: %s\n", lib.Error().c_str());
        return 1;
    }
    QTemporaryDir dir;
    fw::Profile::setFileName(dir.filePath(QStringLiteral("Quoral.conf")));
    fw::setProgramFolder(QStringLiteral(QUORAL_BIN_DIR));
    g_pXlsEngine = lib.CreateEngine();
    fw::MessageBoxResponder boxes;
    auto app = std::make_unique<fw::Application>(QStringLiteral("Quoral"));
    auto* main = new fw::MainFrame;
    main->resize(1366, 768);
    main->show();
    app->setMainFrame(main);
    RegisterModelReports();
    modeldata::RegistrarTextosDados();
    fw::DocTemplate* planilhas = app->AddDocTemplate(shell::windows().Find(shell::TemplatePlanilha)());

    struct Caso {
        const char* nome;
        std::string path;
        double goal;  // seconds for the window alone (0: none), else the share of the reading
    };
    std::vector<Caso> casos = {
        {"two cells, A1 and XFD2", escrever(dir, "larga.xlsx", [](ISpreadsheetWorksheet& s) {
             s.PutText(1, 1, "início");
             s.PutReal(2, 16384, 7.5);
         }), 1.0},
        {"1 000 000 numbers, 100 000 x 10", escrever(dir, "alta.xlsx", [](ISpreadsheetWorksheet& s) {
             for (int r = 1; r <= 100000; ++r)
                 for (int c = 1; c <= 10; ++c)
                     s.PutReal(r, c, r * 0.5 + c);
         }), 0.2},
        {"1 000 000 numbers, 1 000 x 1 000", escrever(dir, "quadrada.xlsx", [](ISpreadsheetWorksheet& s) {
             for (int r = 1; r <= 1000; ++r)
                 for (int c = 1; c <= 1000; ++c)
                     s.PutReal(r, c, r * 0.5 + c);
         }), 0.2},
    };

    const std::string catalogo = QDir(fw::ProgramFolder()).filePath(QStringLiteral("ListaVar.dat")).toStdString();
    std::printf("%-34s %10s %11s %10s %12s %10s\n", "sheet", "reader s", "catalogue s", "window s", "window adds",
                "goal");
    bool met = true;
    for (const Caso& c : casos) {
        std::vector<double> leituras, catalogos, janelas;
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer t;
            t.start();
            auto wb = g_pXlsEngine->Open(c.path);
            leituras.push_back(t.nsecsElapsed() / 1e9);
            wb.reset();
            t.restart();
            { const CListaVariaveis lista(catalogo, g_pXlsEngine.get()); }
            catalogos.push_back(t.nsecsElapsed() / 1e9);

            t.restart();
            auto* doc = qobject_cast<CXLSDoc*>(planilhas->OpenDocumentFile(QString::fromStdString(c.path), false, true));
            if (!doc) {
                std::fprintf(stderr, "%s: the window did not open\n", c.nome);
                return 1;
            }
            // Shown as the user sees it: the frame painted once.
            if (CXLSFrame* frame = doc->m_pFrame)
                frame->grab();
            flush();
            janelas.push_back(t.nsecsElapsed() / 1e9);
            doc->OnCloseDocument();
            flush();
        }
        const double leitura = median(leituras), lista = median(catalogos), janela = median(janelas);
        const double propria = janela - leitura - lista;
        const bool ok = c.goal >= 1.0 ? janela < c.goal : propria <= c.goal * leitura;
        met = met && ok;
        char goal[32];
        if (c.goal >= 1.0)
            std::snprintf(goal, sizeof goal, "< %.0f s", c.goal);
        else
            std::snprintf(goal, sizeof goal, "<= %.0f %%", c.goal * 100);
        std::printf("%-34s %10.3f %11.3f %10.3f %11.1f%% %10s %s\n", c.nome, leitura, lista, janela,
                    100.0 * propria / leitura, goal, ok ? "met" : "MISSED");
    }
    delete main;
    app.reset();
    g_pXlsEngine.reset();
    return met ? 0 : 2;
}
