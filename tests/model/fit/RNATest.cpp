// The model's side of the network library: the record and architecture it builds, training,
// evaluation, projection and bagging through the real libvtqRNA.so of the program folder.
#include "model/CopiaModelo.h"
#include "model/DadosModelo.h"
#include "model/Estatistica.h"
#include "model/Modelo.h"
#include "model/fit/RNA.h"

#include "ModeloRede.h"
#include "support/RefusedThreads.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace {


class ModelFitRNA : public ::testing::Test
{
protected:
    void SetUp() override { DefinirPastaPrograma(QUORAL_BIN_DIR); }
    void TearDown() override { DefinirPastaPrograma(QUORAL_BIN_DIR); }
};

template <class T>
T Ler(const ParametrosTreino& p, std::size_t offset)
{
    T v;
    std::memcpy(&v, reinterpret_cast<const char*>(&p) + offset, sizeof v);
    return v;
}

TEST_F(ModelFitRNA, RecordAndArchitecture)
{
    ModeloRede mr;
    CModeloRNA& rna = mr.m.RNA;
    rna.k = 77;
    rna.toler = 0.002;
    rna.FatorConv = 0.3;
    rna.Momentum_RNA = 1.0;
    ParametrosTreino p = MontarParametrosTreino(rna);
    EXPECT_EQ(Ler<std::int32_t>(p, 4), 77);
    EXPECT_EQ(Ler<double>(p, 8), 0.002);
    EXPECT_EQ(Ler<double>(p, 16), 1e-7);
    EXPECT_EQ(Ler<double>(p, 56), 0.3);   // learning rate
    EXPECT_EQ(Ler<double>(p, 64), 0.0);   // alph
    EXPECT_EQ(Ler<double>(p, 120), 1.0);  // momentum
    EXPECT_STREQ(reinterpret_cast<const char*>(&p) + 72, "ff");
    EXPECT_EQ(Ler<std::int32_t>(p, 148), 5);
    rna.toler = 0;
    p = MontarParametrosTreino(rna);
    EXPECT_EQ(Ler<double>(p, 8), 0.0);
    EXPECT_EQ(Ler<double>(p, 16), 0.0);
    // The pruning command's record.
    p = MontarParametrosPoda(rna);
    EXPECT_EQ(Ler<double>(p, 8), 0.01);
    EXPECT_EQ(Ler<double>(p, 56), 1e-4);
    EXPECT_EQ(Ler<double>(p, 120), 1.0);

    struct Caso
    {
        int funcao, linear;
        double oculta, saida;
    };
    // 'L' for linear hidden units only; "Sigmoide" trains as 'H' like 3.
    for (const Caso& c : {Caso{1, 0, 'L', 'H'}, Caso{2, 1, 'H', 'L'}, Caso{3, 0, 'H', 'H'}}) {
        rna.funcao = c.funcao;
        rna.m_bRNA_linear_S = c.linear;
        const NEWMAT::Matrix a = MontarArquiteturaRNA(rna);
        ASSERT_EQ(a.Nrows(), 2);
        ASSERT_EQ(a.Ncols(), 3);
        EXPECT_EQ(a.element(0, 2), c.oculta) << c.funcao;
        EXPECT_EQ(a.element(1, 0), c.saida) << c.funcao;
        EXPECT_EQ(a.element(1, 1), 0.0);
    }
}

TEST_F(ModelFitRNA, TrainingStoresTheNetworkAndAFailureKeepsTheOldOne)
{
    ModeloRede mr;
    CModeloRNA& rna = mr.m.RNA;
    NEWMAT::Matrix W1, W2;
    NEWMAT::ColumnVector crit;
    // One report per epoch; the calls within a long epoch, as many as the machine's speed makes,
    // carry nothing to count.
    int chamadas = 0;
    auto cb = [](void* c, int mostrar, int, double, double, double, int*) {
        if (mostrar)
            ++*static_cast<int*>(c);
        return 1;
    };
    ASSERT_EQ(TreinarRNA(&chamadas, cb, mr.m, mr.d, W1, W2, crit), EResultadoRNA::Ok);
    EXPECT_EQ(rna.W1.rows(), 3);
    EXPECT_EQ(rna.W1.cols(), 3);
    EXPECT_EQ(rna.W2.cols(), 4);
    EXPECT_EQ(W1.element(2, 1), rna.W1(2, 1));
    EXPECT_EQ(rna.RNACalculada, 2);
    EXPECT_EQ(rna.k, crit.Nrows());
    EXPECT_EQ(chamadas, crit.Nrows());
    EXPECT_EQ(rna.ep, crit.element(crit.Nrows() - 1));
    // Scaling limits: the sample's minimum maps to 0.2 and its maximum to 0.8.
    EXPECT_NEAR((195 - rna.lInf[2]) / (rna.lSup[2] - rna.lInf[2]), 0.2, 1e-12);
    EXPECT_NEAR((640 - rna.lInf[2]) / (rna.lSup[2] - rna.lInf[2]), 0.8, 1e-12);

    // The network as trained predicts the sample well.
    const Eigen::MatrixXd itens = mr.d.XEscalado;
    Eigen::VectorXd est;
    ASSERT_EQ(ProjetarRNA(mr.m, itens, est), EResultadoRNA::Ok);
    ASSERT_EQ(est.size(), 12);
    EXPECT_NEAR(est[7], 640, 40);
    // The same estimates from the rows' own values, scaled with the stored limits.
    Eigen::MatrixXd valores(12, 3);
    for (int r = 0; r < 12; ++r)
        valores.row(r) = mr.d.Linhas[r]->Valores.transpose();
    Eigen::VectorXd est2;
    ASSERT_EQ(AvaliarRNAValores(mr.m, valores, est2), EResultadoRNA::Ok);
    ASSERT_EQ(est2.size(), 12);
    EXPECT_NEAR(est2[7], est[7], 1e-9);
    EXPECT_NEAR(est2[0], est[0], 1e-9);

    // Failures keep the network, its state, the epochs and the criterion.
    const CModeloRNA antes = rna;
    rna.bagging = 1;
    const auto vazio = std::filesystem::temp_directory_path() / "quoral_rna_sem_biblioteca";
    std::filesystem::create_directories(vazio);
    DefinirPastaPrograma(vazio);
    EXPECT_EQ(TreinarRNA(nullptr, nullptr, mr.m, mr.d, W1, W2, crit), EResultadoRNA::SemBiblioteca);
    DefinirPastaPrograma(QUORAL_BIN_DIR);
    rna.k = 0;  // the library refuses: no epochs
    EXPECT_EQ(TreinarRNA(nullptr, nullptr, mr.m, mr.d, W1, W2, crit), EResultadoRNA::Falhou);
    rna.k = antes.k;
    rna.m_bRNA_DEA = 1;
    EXPECT_EQ(TreinarRNA(nullptr, nullptr, mr.m, mr.d, W1, W2, crit), EResultadoRNA::Envoltoria);
    rna.m_bRNA_DEA = 0;
    EXPECT_EQ(rna.W1, antes.W1);
    EXPECT_EQ(rna.RNACalculada, 2);
    EXPECT_EQ(rna.bagging, 1);
    EXPECT_EQ(rna.ep, antes.ep);

    // Retraining from the stored weights hands them to the library in place.
    rna.Aleatoria = 0;
    rna.k = 1;
    rna.metodo = 2;
    rna.FatorConv = 0;
    ASSERT_EQ(TreinarRNA(nullptr, nullptr, mr.m, mr.d, W1, W2, crit), EResultadoRNA::Ok);
    EXPECT_EQ(rna.W1, antes.W1);
    EXPECT_EQ(rna.bagging, 0);
}

// A network whose output is its output bias (every output weight 0, linear output).
void RedeConstante(CModeloRNA& rna, double vies)
{
    rna.W1 = Eigen::MatrixXd::Constant(3, 3, 0.4);
    rna.W2 = Eigen::MatrixXd::Zero(1, 4);
    rna.W2(0, 3) = vies;
}

TEST_F(ModelFitRNA, EvaluationScalesBackAndBaggingAverages)
{
    ModeloRede mr;
    ASSERT_TRUE(mr.d.PrepararDadosRNA());
    CModeloRNA& rna = mr.m.RNA;
    Eigen::MatrixXd itens = Eigen::MatrixXd::Constant(1, 2, 0.5);
    Eigen::VectorXd est;
    RedeConstante(rna, 0.2);
    ASSERT_EQ(ProjetarRNA(mr.m, itens, est), EResultadoRNA::Ok);
    ASSERT_EQ(est.size(), 1);
    EXPECT_NEAR(est[0], 195, 1e-9);  // the sample minimum
    RedeConstante(rna, 0.8);
    itens = Eigen::MatrixXd::Constant(4, 2, 0.3);
    ASSERT_EQ(ProjetarRNA(mr.m, itens, est), EResultadoRNA::Ok);
    ASSERT_EQ(est.size(), 4);
    EXPECT_NEAR(est[3], 640, 1e-9);

    // Three bagging networks of biases 0.2, 0.5, 0.8: column layout W2 then W1 row by row.
    NEWMAT::Matrix pesos(4 + 9, 3);
    pesos = 0.4;
    for (int h = 0; h < 3; ++h) {
        for (int c = 0; c < 3; ++c)
            pesos.element(c, h) = 0.0;
        pesos.element(3, h) = 0.2 + 0.3 * h;
    }
    NEWMAT::Matrix x(2, 4), saida;
    x = 0.5;
    EXPECT_EQ(AvaliarRNABagging(mr.m, pesos, x, saida), EResultadoRNA::SemBagging);
    rna.bagging = 1;
    rna.nRNAS = 3;
    ASSERT_EQ(AvaliarRNABagging(mr.m, pesos, x, saida), EResultadoRNA::Ok);
    ASSERT_EQ(saida.Nrows(), 3);
    ASSERT_EQ(saida.Ncols(), 4);
    EXPECT_NEAR(saida.element(0, 1), 195, 1e-9);
    EXPECT_NEAR(saida.element(2, 3), 640, 1e-9);
    ASSERT_EQ(ProjetarRNABagging(mr.m, pesos, itens, est), EResultadoRNA::Ok);
    ASSERT_EQ(est.size(), 4);
    EXPECT_NEAR(est[2], (195 + 640) / 2.0, 1e-9);
}

TEST_F(ModelFitRNA, BaggingIsTheSameOnOneThreadOrManyAndLeavesTheModel)
{
    ModeloRede mr;
    RedeConstante(mr.m.RNA, 0.5);
    mr.m.RNA.RNACalculada = 2;
    const CModeloRNA antes = mr.m.RNA;
    CParametrosBagging p;
    p.redes = 6;
    p.epocas = 5;
    p.threads = 1;
    CResultadoBagging um, varios;
    CCopiaModelo copia(mr.m, mr.d);
    ASSERT_EQ(TreinarBagging(copia, p, nullptr, {}, um), EResultadoRNA::Ok);
    p.threads = 4;
    std::atomic<int> feitas{0};
    ASSERT_EQ(TreinarBagging(copia, p, nullptr, [&](int) { ++feitas; }, varios), EResultadoRNA::Ok);
    EXPECT_EQ(feitas.load(), 6);
    ASSERT_EQ(um.Pesos.Nrows(), 4 + 9);
    ASSERT_EQ(um.Pesos.Ncols(), 6);
    ASSERT_EQ(varios.Pesos.Ncols(), 6);
    for (int r = 0; r < 13; ++r)
        for (int c = 0; c < 6; ++c)
            ASSERT_EQ(um.Pesos.element(r, c), varios.Pesos.element(r, c)) << r << "/" << c;
    EXPECT_NE(um.Pesos.element(5, 0), um.Pesos.element(5, 1));  // each network its own start
    // Threads the system refuses to start leave their networks to the others and to this thread.
    for (int iniciam : {0, 2}) {
        CResultadoBagging recusado;
        RefusedThreads recusa(iniciam);
        ASSERT_EQ(TreinarBagging(copia, p, nullptr, {}, recusado), EResultadoRNA::Ok) << iniciam;
        EXPECT_GT(recusa.refused(), 0);
        ASSERT_EQ(recusado.Pesos.Ncols(), 6);
        for (int r = 0; r < 13; ++r)
            for (int c = 0; c < 6; ++c)
                ASSERT_EQ(recusado.Pesos.element(r, c), um.Pesos.element(r, c)) << iniciam << ": " << r << "/" << c;
    }
    ASSERT_EQ(um.Criterios.size(), 6u);
    EXPECT_LE(um.Criterios[0].size(), 5u);
    EXPECT_EQ(mr.m.RNA.W2, antes.W2);
    EXPECT_EQ(mr.m.RNA.k, antes.k);
    EXPECT_EQ(mr.m.RNA.bagging, 0);

    // A refused network stops the run and reports which; a stop stores nothing.
    p.epocas = 0;
    CResultadoBagging falha;
    EXPECT_EQ(TreinarBagging(copia, p, nullptr, {}, falha), EResultadoRNA::Falhou);
    EXPECT_EQ(falha.Pesos.Ncols(), 0);
    EXPECT_GE(falha.Falha, 0);
    p.epocas = 5;
    std::atomic<bool> parar{true};
    CResultadoBagging parado;
    EXPECT_EQ(TreinarBagging(copia, p, &parar, {}, parado), EResultadoRNA::Interrompido);
    EXPECT_EQ(parado.Pesos.Ncols(), 0);
    EXPECT_EQ(mr.m.RNA.W2, antes.W2);

    // Stopped within the first network's epochs, on one thread or many: the network cut short is
    // not told as finished, nor is any other.
    for (int threads : {1, 4}) {
        p.threads = threads;
        parar = false;
        p.pulso = [&parar] { parar = true; };
        std::atomic<int> contadas{0};
        CResultadoBagging cortado;
        EXPECT_EQ(TreinarBagging(copia, p, &parar, [&](int) { ++contadas; }, cortado), EResultadoRNA::Interrompido)
            << threads;
        EXPECT_EQ(contadas.load(), 0) << threads;
    }
}

}  // namespace
