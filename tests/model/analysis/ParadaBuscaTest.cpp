// "Cancelar" of the regression search at the largest sample the program takes, through the search's
// window: the window says at once that the search is stopping, and the walk sees the stop within a
// bounded number of fits, however many fits a thousandth of the walk weighs (the stop comes to it
// only through a report), so that the refit of the models found follows at once. Judged by what the
// walk still fits after the press (its units of work, thr::unitStarts), never by the clock.
#include "../../libs/regression/AmostraVendas.h"

#include "libs/regression/PesquisaRL.h"
#include "model/doc/ModelDocStrings.h"
#include "model/doc/RelatorioRL.h"
#include "platform/threads/Stop.h"
#include "support/Screenshot.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>

namespace {

std::atomic<long long> g_ajustes{0};  // fits of the walk started so far

void Ouvir(int unidade)
{
    if (unidade == static_cast<int>(thr::Unit::Work))
        ++g_ajustes;
}

TEST(ParadaDaBusca, CancelarIsSeenWithinABoundedNumberOfFitsAtTheLargestSample)
{
    modeldoc::RegistrarTextosModelo();
    // 65 535 rows, 8 regressors and the dependent under every code: 7^9 combinations, a thousandth
    // of the walk 40 353 fits.
    constexpr int n = 65535, h = 9;
    const CDadosPesquisa d = DadosPesquisa(AmostraSintetica(n, h));
    for (const int threads : {0, 1}) {
        SCOPED_TRACE(threads == 0 ? "on every processor" : "on one thread");
        CConfigPesquisa cfg;
        cfg.modo = 1;
        for (bool& c : cfg.codigos)
            c = true;
        cfg.nModelos = 5;
        cfg.nThreads = threads;
        const long long porRelato = static_cast<long long>(cfg.linhasEntreRelatos / n);

        CRelatorioRL janela;
        std::atomic<bool> relatou{false};
        long long naParada = -1;  // fits started when "Cancelar" was pressed
        QString linha;            // the window's line right after the press
        g_ajustes = 0;
        thr::listenToUnits(&Ouvir);
        // Pressed once the window shows the walk's report, as the user presses it: between two
        // reports.
        QTimer olho;
        olho.setInterval(1);
        QObject::connect(&olho, &QTimer::timeout, [&] {
            if (naParada >= 0 || !relatou || !janela.isVisible() || janela.Campo(6405)->text().isEmpty())
                return;
            naParada = g_ajustes.load();
            QTest::mouseClick(janela.stopButton(), Qt::LeftButton);
            linha = janela.label()->isVisible() ? janela.label()->text() : QString();
            quoraltest::screenshot(&janela, QStringLiteral("calculando_regressao_interrompendo"));
        });
        olho.start();
        CResultadoPesquisa res;
        janela.run([&](fw::ProgressReporter&) {
            res = PesquisarModelos(
                d, cfg,
                [&](double total, double milesimos, double rReg, double rEst, int* cancelar) {
                    CalculaProgress(&janela, total, milesimos, rReg, rEst, cancelar);
                    relatou = true;
                },
                [&](std::size_t feitos, std::size_t total, int* parar) {
                    RecalculoProgress(&janela, static_cast<int>(feitos), static_cast<int>(total), parar);
                });
        });
        olho.stop();
        thr::listenToUnits(nullptr);

        ASSERT_GE(naParada, 0) << "\"Cancelar\" was pressed while the walk ran";
        EXPECT_EQ(linha, QStringLiteral("Interrompendo a pesquisa …"));
        EXPECT_EQ(res.status, StatusPesquisa::Cancelada);
        EXPECT_FALSE(res.lista.empty()) << "the models found before the stop are kept";
        // The next report after the press reads it: by then the walk has fitted at most one
        // report's share of rows, and the lots its workers had taken.
        const long long depois = g_ajustes.load() - naParada;
        EXPECT_LE(depois, 2 * porRelato) << "fits after the press; a report at least every " << porRelato;
        EXPECT_TRUE(janela.Recalculando());
        EXPECT_TRUE(janela.label()->text().startsWith(QStringLiteral("Recalculando os modelos guardados …")))
            << janela.label()->text().toStdString();
    }
}

} // namespace
