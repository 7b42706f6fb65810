// Every chart window of the model at 100 000 rows, each measured once: the time the window takes
// to open (its lists and charts filled and the window shown), the time one paint of its chart
// takes and one paint of the list beside it, and two ratios: the time from the command to the
// chart painted against the time to the list painted (the goal: within 1.5 times), and the
// paints alone.
//
//   QT_QPA_PLATFORM=offscreen chart_windows_bench [rows=100000]
#include "model/analysis/GraficoVariaveis.h"
#include "model/analysis/PCAView.h"
#include "model/analysis/RegisterAnalysis.h"
#include "model/data/ExibirVariaveis.h"
#include "model/doc/GridCtrlEx.h"
#include "model/views/AderenciaView.h"
#include "model/views/DCookView.h"
#include "model/views/ResiduosView.h"

#include "ModeloGrande.h"

#include "charts/Plotvia.h"
#include "framework/Application.h"
#include "framework/MessageBox.h"
#include "framework/Profile.h"
#include "model/Estatistica.h"
#include "model/doc/VantroDoc.h"
#include "widgets/ReportControl.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <cmath>
#include <cstdio>
#include <functional>

namespace {

double ms(const QElapsedTimer& t) { return t.nsecsElapsed() / 1e6; }

// One paint of a widget (a scroll area's viewport), as the shown window paints it.
double pintura(QWidget* w)
{
    auto* area = qobject_cast<QAbstractScrollArea*>(w);
    QWidget* alvo = area ? area->viewport() : w;
    QElapsedTimer t;
    t.start();
    alvo->repaint();
    return ms(t);
}

struct Janela {
    const char* nome;
    std::function<QWidget*(CVantroDoc&)> abrir;
    std::function<QWidget*(QWidget*)> grafico;
    std::function<QWidget*(QWidget*)> lista;
};

template <class V>
std::function<QWidget*(CVantroDoc&)> vista()
{
    return [](CVantroDoc& doc) -> QWidget* {
        auto* v = new V(&doc);
        v->resize(1366, 768);
        v->OnInitialUpdate();
        return v;
    };
}

} // namespace

int main(int argc, char** argv)
{
    const int linhas = argc > 1 ? std::atoi(argv[1]) : 100000;
    QApplication qapp(argc, argv);
    QTemporaryDir dir;
    fw::Profile::setFileName(dir.filePath(QStringLiteral("Quoral.conf")));
    fw::Application app(QStringLiteral("Quoral"));
    fw::MessageBoxResponder caixas; // a window that would speak answers at once
    DefinirPastaPrograma(QUORAL_BIN_DIR);
    RegisterAnalysis();
    CVantroDoc doc;
    // The windows open one after another: the document stays when the last one closes.
    doc.m_bAutoDelete = false;
    montarModeloGrande(doc, linhas);

    const auto residuos = [](QWidget* w) -> QWidget* { return &static_cast<CResiduosView*>(w)->GetChart(); };
    const auto relatorio = [](QWidget* w) -> QWidget* { return &static_cast<CXTPReportViewChart*>(w)->GetReportCtrl(); };
    const Janela janelas[] = {
        {"Resíduos Regressão", vista<CResiduosView>(), residuos, relatorio},
        {"Distância de Cook", vista<CDCookView>(), residuos, relatorio},
        {"Resíduos RNA", vista<CResiduosViewRNA>(), residuos, relatorio},
        {"Resíduos DEA", vista<CResiduosViewDEA>(), residuos, relatorio},
        {"Observado x Estimado", vista<CAderenciaView>(),
         [](QWidget* w) -> QWidget* { return &static_cast<CAderenciaView*>(w)->GetChart(); }, relatorio},
        {"Gráfico de variáveis", vista<CGraficoVariaveis>(),
         [](QWidget* w) -> QWidget* { return static_cast<CGraficoVariaveis*>(w)->GetGrafico(); },
         [](QWidget* w) -> QWidget* { return &static_cast<CGraficoVariaveis*>(w)->GetReportCtrl(); }},
        {"PCA - dispersão", vista<CPCAView>(),
         [](QWidget* w) -> QWidget* { return static_cast<CPCAView*>(w)->GetGraficoDispersao(); },
         [](QWidget* w) -> QWidget* {
             // The grid of the tab shown above the charts.
             for (CGridCtrlEx* g : w->findChildren<CGridCtrlEx*>())
                 if (g->isVisible())
                     return g;
             return nullptr;
         }},
        {"Exibir variáveis", vista<CExibirVariaveis>(),
         [](QWidget* w) -> QWidget* { return static_cast<CExibirVariaveis*>(w)->GetGrafico(); },
         [](QWidget* w) -> QWidget* { return static_cast<CExibirVariaveis*>(w)->GetLista(); }},
    };

    std::printf("Chart windows of a %d-row model, 1366 x 768\n", linhas);
    std::printf("  %9s %9s %9s %14s %12s  %s\n", "open ms", "chart ms", "list ms", "to first paint", "paint only",
                "window");
    for (const Janela& j : janelas) {
        QElapsedTimer t;
        t.start();
        QWidget* w = j.abrir(doc);
        w->show();
        if (!QTest::qWaitForWindowExposed(w)) {
            std::printf("  (not shown)  %s\n", j.nome);
            delete w;
            continue;
        }
        const double aberta = ms(t);
        QWidget* grafico = j.grafico(w);
        QWidget* lista = j.lista(w);
        if (!grafico || !lista) {
            std::printf("  (no chart or list)  %s\n", j.nome);
            delete w;
            continue;
        }
        const double pGrafico = pintura(grafico);
        const double pLista = pintura(lista);
        std::printf("  %9.1f %9.1f %9.1f %13.2fx %11.2fx  %s\n", aberta, pGrafico, pLista,
                    (aberta + pGrafico) / (aberta + pLista), pGrafico / pLista, j.nome);
        std::fflush(stdout);
        delete w;
        QCoreApplication::processEvents();
    }
    return 0;
}
