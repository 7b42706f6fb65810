// A long run's own copy of the model and its sample, built with ThreadSanitizer: a bagging run
// works on its copy on worker threads while this thread rebuilds the document's data object the
// way the views do; any memory the two share unguarded fails the test.
#include "model/CopiaModelo.h"
#include "model/DadosModelo.h"
#include "model/Estatistica.h"
#include "model/Modelo.h"
#include "model/fit/RNA.h"

#include "fit/ModeloRede.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace {

TEST(ModelCopia, OwnsItsRowsAndGivesBackTheMatricesAndResultsOfARun)
{
    ModeloRede doc;
    doc.m.Resultados.NdProj = 2;
    doc.d.Inicializar(&doc.m, false, true);
    doc.d.CalcularEstatisticasVariaveis();
    doc.d.DEA1.ReSize(1, 12);
    doc.d.DEA1 = 0.5;
    for (const auto& l : doc.d.Linhas)
        l->ValoresPorModelo.setConstant(2, 1.5);
    auto copia = std::make_unique<CCopiaModelo>(doc.m, doc.d);
    CDadosModelo& c = copia->Dados;
    EXPECT_EQ(c.Modelo, &copia->Modelo);
    EXPECT_EQ(c.Engine, nullptr);
    ASSERT_EQ(c.Linhas.size(), 12u);
    ASSERT_EQ(c.LinhasProjecao.size(), 2u);
    for (size_t i = 0; i < 12; ++i) {
        EXPECT_NE(c.Linhas[i], doc.d.Linhas[i]);
        EXPECT_EQ(c.Linhas[i]->Valores, doc.d.Linhas[i]->Valores);
        EXPECT_EQ(c.Linhas[i]->Excluida, doc.d.Linhas[i]->Excluida);
        // No run reads the values per model: the copy goes without them.
        EXPECT_EQ(c.Linhas[i]->ValoresPorModelo.size(), 0);
    }
    EXPECT_NE(c.LinhasProjecao[0], doc.d.LinhasProjecao[0]);
    EXPECT_EQ(c.Dados, doc.d.Dados);
    EXPECT_EQ(c.Maximo, doc.d.Maximo);
    EXPECT_EQ(c.DEA1(1, 12), 0.5);

    // What a run writes: results per row and model, working matrices. A changed sample value
    // is no result: the document's rows keep theirs.
    c.Linhas[3]->ValoresPorModelo.setConstant(1, 9.0);
    c.Linhas[3]->Valores[0] = -1.0;
    c.DEA1 = 0.25;
    copia->Modelo.RNA.NEUROh = 2;
    ASSERT_TRUE(c.PrepararDadosRNA());
    EXPECT_EQ(doc.d.XEscalado.size(), 0);
    const Eigen::MatrixXd escalado = c.XEscalado;
    ASSERT_GT(escalado.size(), 0);
    const double* valores = c.Linhas[3]->ValoresPorModelo.data();
    const double* matriz = c.XEscalado.data();
    copia->DevolverDados(doc.d);
    EXPECT_EQ(doc.d.Linhas[3]->ValoresPorModelo, Eigen::VectorXd::Constant(1, 9.0));
    // A row the run gave none keeps its own.
    EXPECT_EQ(doc.d.Linhas[4]->ValoresPorModelo, Eigen::VectorXd::Constant(2, 1.5));
    EXPECT_EQ(doc.d.Linhas[3]->Valores[0], 1500.0);
    EXPECT_EQ(doc.d.DEA1(1, 7), 0.25);
    EXPECT_EQ(doc.d.XEscalado, escalado);
    // Handed over, not copied (a search leaves 9 999 values in each row): the document holds the
    // very storage the run filled.
    EXPECT_EQ(doc.d.Linhas[3]->ValoresPorModelo.data(), valores);
    EXPECT_EQ(doc.d.XEscalado.data(), matriz);
    EXPECT_EQ(doc.d.Modelo, &doc.m);
    EXPECT_EQ(doc.m.RNA.NEUROh, 3);  // the model's blocks go back at the caller

    // Rows the document no longer has are skipped; the copy frees only its own rows.
    doc.d.LimparLinhas(true, false);
    copia->DevolverDados(doc.d);
    copia.reset();
    EXPECT_EQ(doc.d.LinhasProjecao.size(), 2u);
    EXPECT_EQ(doc.d.LinhasProjecao[1]->Valores.size(), 5);
}

TEST(ModelCopia, BaggingOnACopyWhileTheDocumentsDataIsRebuiltGivesTheQuietRunsNetworks)
{
    DefinirPastaPrograma(QUORAL_BIN_DIR);
    ModeloRede doc;
    CParametrosBagging p;
    p.redes = 6;
    p.epocas = 12;
    p.threads = 2;
    CResultadoBagging quieta, perturbada;
    {
        CCopiaModelo copia(doc.m, doc.d);
        ASSERT_EQ(TreinarBagging(copia, p, nullptr, {}, quieta), EResultadoRNA::Ok);
    }

    CCopiaModelo copia(doc.m, doc.d);
    std::atomic<bool> fim{false};
    std::atomic<int> reconstrucoes{0};
    // The rebuilds run through the whole run, whatever the threads' pace: every epoch of every
    // network waits for one more.
    p.pulso = [&] {
        const int antes = reconstrucoes.load();
        while (reconstrucoes.load() == antes)
            std::this_thread::yield();
    };
    EResultadoRNA r = EResultadoRNA::Falhou;
    std::thread worker([&] {
        r = TreinarBagging(copia, p, nullptr, {}, perturbada);
        fim = true;
    });
    // The views' rebuild: point the data at the model and build its working matrices again.
    while (!fim.load()) {
        doc.d.Modelo = &doc.m;
        doc.d.CalcularEstatisticasVariaveis();
        doc.d.MontarMatrizModelo(-1);
        doc.m.ClassesFrequencia.setConstant(doc.m.Resultados.NvConsid, 5 + reconstrucoes.load() % 3);
        ++reconstrucoes;
    }
    worker.join();
    copia.DevolverDados(doc.d);
    EXPECT_GT(reconstrucoes.load(), 0);
    ASSERT_EQ(r, EResultadoRNA::Ok);
    ASSERT_EQ(perturbada.Pesos.Nrows(), quieta.Pesos.Nrows());
    ASSERT_EQ(perturbada.Pesos.Ncols(), 6);
    for (int i = 0; i < quieta.Pesos.Nrows(); ++i)
        for (int j = 0; j < 6; ++j)
            ASSERT_EQ(perturbada.Pesos.element(i, j), quieta.Pesos.element(i, j)) << i << "/" << j;
    EXPECT_EQ(doc.d.XEscalado, copia.Dados.XEscalado);
}

}  // namespace
