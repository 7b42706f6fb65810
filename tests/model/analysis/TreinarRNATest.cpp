// Training the document's network on a worker with the real library: the progress window's
// figures, and a missing library leaving the model's network alone.
#include "AnalysisFixture.h"

#include "model/Estatistica.h"
#include "model/analysis/AnalysisEntries.h"
#include "model/analysis/RNAMsg.h"
#include "widgets/StripChart.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTemporaryDir>


namespace {

using namespace modeltest;

class ModelFitTreinarRNA : public ModelDocTest {
protected:
    CVantroDoc* abrirModelo()
    {
        Forma f;
        f.texto = false;
        const QString path = escrever(QStringLiteral("rede.vtq"), f, [](CModelo& m, CDadosModelo&) {
            for (int v : {0, 1, 2})
                m.Variaveis.Habilitada[v] = 1;
            m.Resultados.NvConsid = 3;
            m.RNA.NEUROh = 3;
            m.RNA.funcao = 3;
            m.RNA.metodo = 1;
            m.RNA.k = 8;
            m.RNA.toler = 0;
            m.RNA.Momentum_RNA = 0.5;
            m.RNA.m_bRNA_linear_S = 1;
            m.RNA.FatorConv = 0.01;
            m.RNA.Aleatoria = 1;
        });
        return dynamic_cast<CVantroDoc*>(g_pVantroDocTemplate->OpenDocumentFile(path));
    }
};

TEST_F(ModelFitTreinarRNA, TrainsOnAWorker)
{
    DefinirPastaPrograma(QUORAL_BIN_DIR);
    CVantroDoc* doc = abrirModelo();
    ASSERT_NE(doc, nullptr);
    doc->m_Dados.Modelo = &doc->m_Modelo;
    // The network's options as the training dialog leaves them.
    CModeloRNA& rna = doc->m_Modelo.RNA;
    rna.metodo = 1;
    rna.k = 8;
    rna.NEUROh = 3;
    rna.funcao = 3;
    rna.Aleatoria = 1;
    rna.toler = 0;  // no error limit: every epoch runs
    ASSERT_TRUE(analysis::TreinarRNAModelo(doc));
    EXPECT_EQ(rna.RNACalculada, 2);
    EXPECT_EQ(rna.W1.rows(), 3);
    EXPECT_GT(rna.ep, 0.0);
    // Every epoch asked for ran.
    EXPECT_EQ(rna.k, 8);
    EXPECT_TRUE(boxes.calls().empty()) << boxes.calls()[0].text.toStdString();

    // An error limit the first epoch reaches ends the run there, a trained network like any
    // other: nothing to tell.
    rna.toler = 1e6;
    rna.k = 8;
    ASSERT_TRUE(analysis::TreinarRNAModelo(doc));
    EXPECT_LT(rna.k, 8);
    EXPECT_EQ(rna.RNACalculada, 2);
    EXPECT_TRUE(boxes.calls().empty()) << boxes.calls()[0].text.toStdString();
}

// A training that fails leaves no trained network and no bagging networks, the old weights
// stored; one refused before it began leaves the network as it was.
TEST_F(ModelFitTreinarRNA, MissingLibraryLeavesNoTrainedNetworkAndSaysWhich)
{
    CVantroDoc* doc = abrirModelo();
    ASSERT_NE(doc, nullptr);
    doc->m_Dados.Modelo = &doc->m_Modelo;
    CModeloRNA& rna = doc->m_Modelo.RNA;
    rna.RNACalculada = 2;
    rna.bagging = 1;
    rna.W1 = Eigen::MatrixXd::Constant(3, 3, 0.25);
    const CModeloRNA antes = rna;
    fw::MessageBoxResponder caixas;
    QTemporaryDir vazia;
    DefinirPastaPrograma(vazia.path().toStdString());
    EXPECT_FALSE(analysis::TreinarRNAModelo(doc));
    DefinirPastaPrograma(QUORAL_BIN_DIR);
    EXPECT_EQ(rna.W1, antes.W1);
    EXPECT_EQ(rna.RNACalculada, 0);
    EXPECT_EQ(rna.bagging, 0);
    ASSERT_EQ(caixas.calls().size(), 1u);
    EXPECT_TRUE(caixas.calls()[0].text.contains(QStringLiteral("libvtqRNA.so")));

    // Training on the envelope without the DEA scores is refused before anything runs.
    caixas.clear();
    rna.RNACalculada = 2;
    rna.bagging = 1;
    rna.m_bRNA_DEA = 1;
    EXPECT_FALSE(analysis::TreinarRNAModelo(doc));
    EXPECT_EQ(caixas.calls().size(), 1u);
    EXPECT_EQ(rna.W1, antes.W1);
    EXPECT_EQ(rna.RNACalculada, 2);
    EXPECT_EQ(rna.bagging, 1);
}

TEST(ModelFitRNAMsg, CallbackStoresAndTheTimerShowsWithTheScaleRules)
{
    CRNAMsg msg;
    int parar = -1;
    TrainingProgress(&msg, 1, 1, 0.0, 5.0, 0.0, &parar);  // widens the scale to exactly 5
    TrainingProgress(&msg, 1, 2, 0.0, 0.3, 0.0, &parar);  // below a tenth: shrinks once
    EXPECT_EQ(parar, 0);
    EXPECT_TRUE(msg.Grafico()->Points().empty());  // nothing shown before the timer's tick
    msg.Atualizar();
    EXPECT_DOUBLE_EQ(msg.LimiteSuperior(), 0.5);
    EXPECT_EQ(msg.CampoEpoca()->text(), QStringLiteral("2"));
    EXPECT_EQ(msg.CampoCriterio()->text(), QStringLiteral("0,30000000000"));
    EXPECT_EQ(msg.Grafico()->Points().size(), 1u);  // from epoch 2 on
    msg.Congelar()->setChecked(true);
    TrainingProgress(&msg, 1, 3, 0.0, 0.2, 0.0, &parar);
    msg.Atualizar();
    EXPECT_EQ(msg.CampoEpoca()->text(), QStringLiteral("2"));
    for (int e = 4; e < 200; ++e)
        TrainingProgress(&msg, 1, e, 0.0, 0.2 + 0.1 * std::sin(e / 10.0), 0.0, &parar);
    msg.Congelar()->setChecked(false);
    msg.Atualizar();
    msg.requestStop();
    TrainingProgress(&msg, 1, 200, 0.0, 0.2, 0.0, &parar);
    EXPECT_EQ(parar, 1);  // "Finalizar" reaches the library at its next callback
    msg.show();
    quoraltest::screenshot(&msg, QStringLiteral("RNAMsg"));
}

}  // namespace
