// The regression search's progress: the maximum kept across searches and a Cancel that reaches the real
// search library on its worker.
#include "AnalysisFixture.h"

#include "model/doc/ModelDocStrings.h"
#include "model/doc/RelatorioRL.h"
#include "support/Screenshot.h"
#include "support/TextFit.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <dlfcn.h>

#include <optional>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using namespace modeltest;

TEST(ModelFitProgresso, MaximumCarriesOverToTheNextSearchAndKeepsTheLargestAcrossThreads)
{
    modeldoc::RegistrarTextosModelo();
    g_dCorrelacaoMaxima = 0.0;  // as the program starts
    {
        CRelatorioRL primeira;
        primeira.AtualizarProgresso(343, 500, 0.9, 0.95, nullptr);
        EXPECT_DOUBLE_EQ(g_dCorrelacaoMaxima.load(), 0.95);
    }
    // A second, weaker search shows the first one's maximum.
    CRelatorioRL segunda;
    EXPECT_DOUBLE_EQ(g_dCorrelacaoMaxima.load(), 0.95);
    segunda.AtualizarProgresso(10, 1000, 0.5, 0.4, nullptr);
    segunda.run([](fw::ProgressReporter&) {});
    EXPECT_DOUBLE_EQ(g_dCorrelacaoMaxima.load(), 0.95);
    EXPECT_EQ(segunda.Campo(6408)->text(), QStringLiteral("0,950000000"));
    EXPECT_EQ(segunda.Campo(6409)->text(), QStringLiteral("0,500000000"));

    // The search calls back from several threads at once: no value is lost.
    CRelatorioRL terceira;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&terceira, t] {
            for (int i = 0; i < 2000; ++i)
                terceira.AtualizarProgresso(8000, 1, (t * 2000 + i) / 8000.0, 0.0, nullptr);
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_DOUBLE_EQ(g_dCorrelacaoMaxima.load(), 7999 / 8000.0);
}

// Every field shows its whole text, whatever the count (a search of 7^10 or 8^20 combinations),
// at the window's first size and at the narrowest the user can make it; the counter keeps its room
// as the count grows, so the window does not widen step by step.
TEST(ModelFitProgresso, TheWindowShowsItsWholeTextsForAnyCount)
{
    modeldoc::RegistrarTextosModelo();
    struct Caso {
        double total, milesimos;
        const char* contador;
    };
    for (const Caso& c : {Caso{343, 500, "171 de 343 modelos"}, Caso{282475249, 114, "32202178 de 282475249 modelos"},
                          Caso{1152921504606846976.0, 999, "1151768583102240128 de 1152921504606846976 modelos"}}) {
        SCOPED_TRACE(c.contador);
        CRelatorioRL dialogo;
        dialogo.AtualizarProgresso(c.total, c.milesimos, -0.987654321, 0.5, nullptr);
        dialogo.run([](fw::ProgressReporter&) {});
        dialogo.show();
        EXPECT_EQ(dialogo.Campo(6405)->text(), QString::fromLatin1(c.contador));
        EXPECT_EQ(dialogo.Campo(6409)->text(), QStringLiteral("-0,987654321"));
        EXPECT_EQ(quoraltest::cutTexts(&dialogo), QStringList());
        const int largura = dialogo.width();
        dialogo.AtualizarProgresso(c.total, 1000, 0.1, 0.2, nullptr);
        dialogo.run([](fw::ProgressReporter&) {});
        EXPECT_EQ(quoraltest::cutTexts(&dialogo), QStringList());
        EXPECT_EQ(dialogo.width(), largura) << "the counter had its room from the start";
        dialogo.resize(dialogo.minimumSize());
        EXPECT_EQ(quoraltest::cutTexts(&dialogo), QStringList()) << "at its narrowest";
        quoraltest::screenshot(&dialogo, QStringLiteral("calculando_regressao_%1").arg(qint64(c.milesimos)));
    }
}

// The worker waits at its first report until the interface thread has pressed "Cancelar", so
// the stop reaches the search after one model, whatever the machine's speed.
struct Encontro {
    CRelatorioRL* dialogo = nullptr;
    std::atomic<int> chamadas{0};
    std::atomic<bool> noPrimeiro{false};
    std::atomic<bool> cancelado{false};
    std::atomic<int> ultimoCancelar{-1};
};

int ProgressoComEncontro(void* u, double total, double mil, double rReg, double rEst, int* cancelar)
{
    auto* e = static_cast<Encontro*>(u);
    if (e->chamadas++ == 0) {
        e->noPrimeiro = true;
        while (!e->cancelado)
            std::this_thread::yield();
    }
    const int r = CalculaProgress(e->dialogo, total, mil, rReg, rEst, cancelar);
    e->ultimoCancelar = *cancelar;
    return r;
}

TEST(ModelFitProgresso, CancelStopsTheRealSearchOnItsWorkerAndKeepsTheModelsFound)
{
    std::optional<analysistest::BibliotecaBusca> busca(std::in_place);
    const analysistest::CalculaFn calcula = busca->calcula;
    ASSERT_NE(calcula, nullptr) << dlerror();

    CModelo m;
    CDadosModelo d;
    montarModelo(m, d);
    ASSERT_EQ(m.Resultados.Ne, 50);

    bool resultado = false;
    Encontro e;
    {
        CRelatorioRL progresso;
        e.dialogo = &progresso;
        QTimer vigia;
        vigia.setInterval(1);
        QObject::connect(&vigia, &QTimer::timeout, [&] {
            if (e.noPrimeiro && !e.cancelado && progresso.isVisible()) {
                progresso.stopButton()->click();
                e.cancelado = true;
            }
        });
        vigia.start();
        progresso.run([&](fw::ProgressReporter&) { resultado = calcula(&m, &d, &e, &ProgressoComEncontro); });
        EXPECT_LT(progresso.bar()->value(), 1000);
    }
    busca.reset();

    EXPECT_TRUE(e.cancelado);
    EXPECT_EQ(e.ultimoCancelar.load(), 1);
    // The search stopped early: far fewer reports than its 343 combinations.
    EXPECT_LT(e.chamadas.load(), 343);
    ASSERT_TRUE(resultado);
    const CModeloResultados& r = m.Resultados;
    EXPECT_EQ(r.Calculado, 1);
    EXPECT_EQ(r.NeSelec, 0);
    ASSERT_GE(r.Ne, 1);
    EXPECT_LT(r.Ne, 50);
    EXPECT_GT(r.CorrelacaoReg(0, 0), 0.9);
}

}  // namespace

