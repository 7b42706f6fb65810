// The worksheet window against the reader's own work on the same workbook, measured in one run,
// for every shape of sheet:
//   tall     100 000 rows by 10 columns, and 1 048 576 rows (the row limit) by 1 column;
//   wide     64 rows by 16 384 columns (the column limit), and 10 rows by 16 384 columns;
//   square   1 000 rows by 1 000 columns;
//   sparse   two cells, A1 and XFD2 (16 384 columns at once), and A1 and XFD1048576 (the whole
//            sheet spanned by two cells);
//   many     workbooks of 400 sheets of 100 rows by 10 columns and of 1 000 sheets of 10 by 5.
// For each: the engine opening the workbook (the reader program and the hand-over of its result),
// and the window opening it, from the command to the end of its first painting (the readings of
// the workbook and of the catalogue of standard variables, the frame, the tabs and the grids, and
// the update that first paints them), as the user waits for it. The window's own work is that time
// less the workbook's reading, timed in the same opening: the catalogue's reading counts as the
// window's, save what of it runs alongside the workbook's. The ratio is that against the reader's
// time, run by run.
// The tall, the first wide and the square sheets hold about a million numbers each, so that they
// differ by their shape alone.
// Goal: for every shape the window adds at most 20 % to the reading. Under 0.1 s of reading (the
// sparse sheets, 10 x 16 384) a ratio measures the window's fixed cost rather than the reading:
// there the window may add the 0.02 s that 20 % of a reading of 0.1 s gives, so that the goal
// goes on without a step from the longer readings to the shorter. The ratio is printed all the
// same.
//
//   QT_QPA_PLATFORM=offscreen worksheet_window_bench [runs=5] [part of a shape's name]
//
// Medians of the runs are printed. Before the first shape a small workbook is opened and kept open,
// maximized, as the program's first window is: every workbook opens maximized over it, as in the
// program, in a main window of 1366 x 768, in the look the program starts with. Under valgrind,
// `--toggle-collect='*abrirJanela*'` counts the measured openings of the window alone.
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
#include "model/MotorPlanilha.h"
#include "model/data/DataIds.h"
#include "platform/spreadsheet/SpreadsheetLoader.h"
#include "widgets/Look.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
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

// The engine as the program uses it, timing every opening of a workbook: the window's own work is
// its time less the readings it waits on, both taken in the same opening.
class EngineCronometrado final : public ISpreadsheetEngine {
public:
    explicit EngineCronometrado(SpreadsheetEnginePtr motor) : m_motor(std::move(motor)) {}
    std::atomic<double> segundos{0};  // spent in openings of workbook files since last cleared

    void AddRef() noexcept override { ++m_refs; }
    void Release() noexcept override
    {
        if (--m_refs == 0)
            delete this;
    }
    const char* LastError() const noexcept override { return m_motor->LastError(); }
    SpreadsheetStatus TryOpen(const char* readPath, const char* writePath, ISpreadsheetWorkbook** wb) noexcept override
    {
        QElapsedTimer t;
        t.start();
        const SpreadsheetStatus s = m_motor->TryOpen(readPath, writePath, wb);
        segundos.fetch_add(t.nsecsElapsed() / 1e9);
        return s;
    }
    SpreadsheetStatus TryCreate(const char* path, ISpreadsheetWorkbook** wb) noexcept override
    {
        return m_motor->TryCreate(path, wb);
    }
    SpreadsheetStatus TryCreateInMemory(ISpreadsheetWorkbook** wb) noexcept override
    {
        return m_motor->TryCreateInMemory(wb);
    }
    SpreadsheetStatus TryOpenFromBytes(const void* data, std::size_t size, ISpreadsheetWorkbook** wb) noexcept override
    {
        return m_motor->TryOpenFromBytes(data, size, wb);
    }

private:
    ~EngineCronometrado() override = default;
    SpreadsheetEnginePtr m_motor;
    int m_refs = 1;
};

// A workbook written by the engine: one sheet, or `folhas` sheets filled alike.
std::string escrever(const QTemporaryDir& dir, const char* nome, const std::function<void(ISpreadsheetWorksheet&)>& encher,
                     int folhas = 1)
{
    const std::string path = dir.filePath(QString::fromUtf8(nome)).toStdString();
    auto wb = g_pXlsEngine->Create(path);
    for (int f = 1; f <= folhas; ++f) {
        auto folha = wb->AddWorksheet(folhas == 1 ? std::string("Dados").c_str() : ("Folha" + std::to_string(f)).c_str());
        encher(*folha);
    }
    wb->Close();
    return path;
}

// Every cell of the block holds a number.
std::function<void(ISpreadsheetWorksheet&)> cheia(int linhas, int colunas)
{
    return [=](ISpreadsheetWorksheet& s) {
        for (int r = 1; r <= linhas; ++r)
            for (int c = 1; c <= colunas; ++c)
                s.PutReal(r, c, r * 0.5 + c);
    };
}

// A text at A1 and a number at the far corner.
std::function<void(ISpreadsheetWorksheet&)> duasCelulas(int linha, int coluna)
{
    return [=](ISpreadsheetWorksheet& s) {
        s.PutText(1, 1, "início");
        s.PutReal(linha, coluna, 7.5);
    };
}

// Sees the first painting of a window: the time the user waits for it ends when the update that
// painted it has been handled (the backing store flushed), not when later events (a layout
// settling, timers) have run too.
class Pintura : public QObject {
public:
    QPointer<QWidget> janela;
    bool pintada = false;     // a paint of the window or of a widget in it was seen
    qint64 fimNs = -1;        // when the update that painted it ended, on `relogio`
    const QElapsedTimer* relogio = nullptr;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Paint && janela && o->isWidgetType() &&
            (o == janela || janela->isAncestorOf(static_cast<QWidget*>(o))))
            pintada = true;
        return false;
    }
};

Pintura* g_pintura = nullptr;  // the opening being timed

// The application, which sees where the handling of an update ends.
class Aplicacao : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* o, QEvent* e) override
    {
        const bool atualizacao = e->type() == QEvent::UpdateRequest;
        const bool r = QApplication::notify(o, e);
        if (atualizacao && g_pintura && g_pintura->pintada && g_pintura->fimNs < 0 && g_pintura->relogio)
            g_pintura->fimNs = g_pintura->relogio->nsecsElapsed();
        return r;
    }
};

// The window opening the workbook and painted once, as the user first sees it; `fimNs` gets the
// moment, on `relogio`, at which that first painting ended.
[[gnu::always_inline]] inline CXLSDoc* abrir(fw::DocTemplate* planilhas, const std::string& path,
                                             const QElapsedTimer* relogio = nullptr, qint64* fimNs = nullptr)
{
    auto* doc = qobject_cast<CXLSDoc*>(planilhas->OpenDocumentFile(QString::fromStdString(path), false, true));
    if (!doc)
        return nullptr;
    Pintura pintura;
    pintura.janela = doc->m_pFrame.data();
    pintura.relogio = relogio;
    g_pintura = &pintura;
    qApp->installEventFilter(&pintura);
    while (pintura.janela && !pintura.pintada)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    qApp->removeEventFilter(&pintura);
    g_pintura = nullptr;
    if (fimNs)
        *fimNs = pintura.fimNs >= 0 ? pintura.fimNs : relogio ? relogio->nsecsElapsed() : 0;
    return doc;
}

// Measured openings; out of line, so that a profiler can count them alone.
[[gnu::noipa]] CXLSDoc* abrirJanela(fw::DocTemplate* planilhas, const std::string& path, const QElapsedTimer& relogio,
                                     qint64& fimNs)
{
    return abrir(planilhas, path, &relogio, &fimNs);
}

// The opening that warms the program up, not measured.
[[gnu::noipa]] CXLSDoc* aquecer(fw::DocTemplate* planilhas, const std::string& path)
{
    return abrir(planilhas, path);
}

}  // namespace

constexpr double kGoal = 0.2;
constexpr double kFloor = 0.02;  // seconds: 20 % of a reading of 0.1 s

int main(int argc, char** argv)
{
    Aplicacao qapp(argc, argv);
    const int runs = std::max(1, argc > 1 ? std::atoi(argv[1]) : 5);
    const char* filtro = argc > 2 ? argv[2] : "";
    SpreadsheetLibrary lib;
    if (!lib.Load(std::string(QUORAL_BIN_DIR) + "/" + kSpreadsheetLibraryName)) {
        std::fprintf(stderr, "no engine: %s\n", lib.Error().c_str());
        return 1;
    }
    QTemporaryDir dir;
    fw::Profile::setFileName(dir.filePath(QStringLiteral("Quoral.conf")));
    fw::setProgramFolder(QStringLiteral(QUORAL_BIN_DIR));
    auto* motor = new EngineCronometrado(lib.CreateEngine());
    g_pXlsEngine = SpreadsheetEnginePtr::adopt(motor);
    fw::MessageBoxResponder boxes;
    auto app = std::make_unique<fw::Application>(QStringLiteral("Quoral"));
    // The program's windows are painted in the look it starts with.
    kit::applyLook(kit::ID_LOOK_FIRST);
    auto* main = new fw::MainFrame;
    main->resize(1366, 768);
    main->show();
    app->setMainFrame(main);
    RegisterModelReports();
    modeldata::RegistrarTextosDados();
    fw::DocTemplate* planilhas = app->AddDocTemplate(shell::windows().Find(shell::TemplatePlanilha)());

    struct Caso {
        const char* nome;
        const char* arquivo;
        std::function<void(ISpreadsheetWorksheet&)> encher;
        int folhas = 1;
    };
    const std::vector<Caso> todos = {
        {"tall, 100 000 x 10", "alta.xlsx", cheia(100000, 10)},
        {"tall, 1 048 576 x 1", "limite.xlsx", cheia(1048576, 1)},
        {"wide, 64 x 16 384", "larga.xlsx", cheia(64, 16384)},
        {"wide, 10 x 16 384", "baixa.xlsx", cheia(10, 16384)},
        {"square, 1 000 x 1 000", "quadrada.xlsx", cheia(1000, 1000)},
        {"many, 400 sheets of 100 x 10", "muitas.xlsx", cheia(100, 10), 400},
        {"many, 1000 sheets of 10 x 5", "mil.xlsx", cheia(10, 5), 1000},
        {"sparse, A1 and XFD2", "esparsa.xlsx", duasCelulas(2, 16384)},
        {"sparse, A1 and XFD1048576", "canto.xlsx", duasCelulas(1048576, 16384)},
    };

    // The windows open as the program shows them: maximized, over its first window (the property
    // database), which always is. The small workbook of the warming up stays open in its place.
    CXLSDoc* primeira = nullptr;
    {
        const std::string pequena = escrever(dir, "pequena.xlsx", cheia(20, 5));
        primeira = aquecer(planilhas, pequena);
        if (!primeira || !primeira->m_pFrame || !primeira->m_pFrame->subWindow()) {
            std::fprintf(stderr, "the first window did not open\n");
            return 1;
        }
        primeira->m_pFrame->setAlwaysMaximized(true);
        primeira->m_pFrame->subWindow()->showMaximized();
        flush();
    }
    std::printf("%d runs, medians\n", runs);
    std::printf("%-28s %9s %9s %11s %9s %8s (goal: ratio <= %.0f %%, or own <= %.2f s)\n", "sheet", "reader s",
                "window s", "reading s", "own s", "ratio", 100 * kGoal, kFloor);
    bool met = true;
    for (const Caso& c : todos) {
        if (!std::strstr(c.nome, filtro))
            continue;
        const std::string path = escrever(dir, c.arquivo, c.encher, c.folhas);
        std::vector<double> leituras, janelas, esperas, proprias, razoes, totais;
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer t;
            t.start();
            auto wb = g_pXlsEngine->Open(path);
            const double leitura = t.nsecsElapsed() / 1e9;
            wb.reset();

            motor->segundos = 0;
            t.restart();
            qint64 fimNs = 0;
            CXLSDoc* doc = abrirJanela(planilhas, path, t, fimNs);
            if (!doc) {
                std::fprintf(stderr, "%s: the window did not open\n", c.nome);
                return 1;
            }
            const double janela = fimNs / 1e9;
            const double espera = motor->segundos;  // the workbook's reading
            doc->OnCloseDocument();
            flush();
            leituras.push_back(leitura);
            janelas.push_back(janela);
            esperas.push_back(espera);
            proprias.push_back(janela - espera);
            // Each run's own work against its own reading, so that a slow moment of a loaded
            // machine weighs on both sides of the ratio.
            razoes.push_back((janela - espera) / leitura);
            totais.push_back((janela - leitura) / leitura);
        }
        const double leitura = median(leituras), janela = median(janelas), razao = median(razoes);
        const double propria = median(proprias);
        const bool ok = razao <= kGoal || propria <= kFloor;
        met = met && ok;
        const char* como = !ok ? "MISSED" : razao <= kGoal ? "met" : "met (own within 0.02 s)";
        std::printf("%-28s %9.3f %9.3f %11.3f %9.3f %7.1f%% %s  (window against the bare reading: %+.1f%%)\n", c.nome,
                    leitura, janela, median(esperas), propria, 100.0 * razao, como, 100.0 * median(totais));
        std::fflush(stdout);
        QFile::remove(QString::fromStdString(path));
    }
    primeira->OnCloseDocument();
    flush();
    delete main;
    app.reset();
    g_pXlsEngine.reset();
    return met ? 0 : 2;
}
