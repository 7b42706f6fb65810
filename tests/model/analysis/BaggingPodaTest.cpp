// Bagging and pruning of a document's trained network with the real network library on a worker:
// what each run keeps, what "Fechar" or "Aplicar" stores and what a failure leaves.
#include "AnalysisFixture.h"

#include "model/Estatistica.h"
#include "model/analysis/AnalysisEntries.h"
#include "model/analysis/BagginDlg.h"
#include "model/analysis/PruneDlg.h"
#include "model/fit/RNA.h"
#include "platform/charts/Plotvia.h"

#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>

#include "framework/ProgressDialog.h"

namespace {

using namespace modeltest;

class ModelFitRedes : public ModelDocTest {
protected:
    void SetUp() override
    {
        ModelDocTest::SetUp();
        DefinirPastaPrograma(QUORAL_BIN_DIR);
        RegisterAnalysis();
    }
    // A document whose network (3 hidden tanh units, linear output) has been trained.
    CVantroDoc* treinado()
    {
        Forma f;
        f.texto = false;
        f.linhas = 24;
        const QString path = escrever(QStringLiteral("rede.vtq"), f);
        auto* doc = abrir(path);
        if (!doc)
            return nullptr;
        doc->m_Dados.Modelo = &doc->m_Modelo;
        CModeloRNA& rna = doc->m_Modelo.RNA;
        rna.NEUROh = 3;
        rna.funcao = 3;
        rna.metodo = 1;
        rna.k = 10;
        rna.toler = 0;
        rna.FatorConv = 0.01;
        rna.m_bRNA_linear_S = 1;
        rna.Aleatoria = 1;
        EXPECT_TRUE(analysis::TreinarRNAModelo(doc));
        doc->SetModifiedFlag(false);
        return doc;
    }
    fw::MessageBoxResponder caixas;
};

TEST_F(ModelFitRedes, BaggingKeepsTheModelsNetworkAndStoresTheSetOnFechar)
{
    CVantroDoc* doc = treinado();
    ASSERT_NE(doc, nullptr);
    CModeloRNA& rna = doc->m_Modelo.RNA;
    const Eigen::MatrixXd W1 = rna.W1, W2 = rna.W2;
    const int h = rna.NEUROh, nvc = doc->m_Modelo.Resultados.NvConsid;

    CBagginDlg dlg;
    dlg.m_pDoc = doc;
    dlg.Create();
    EXPECT_EQ(dlg.Redes()->value(), 50);
    EXPECT_EQ(dlg.Redes()->minimum(), 1);
    EXPECT_EQ(dlg.Redes()->maximum(), 100);
    dlg.Redes()->setValue(4);
    static_cast<QLineEdit*>(dlg.GetDlgItem(6372))->setText(QStringLiteral("6"));
    ASSERT_TRUE(dlg.OnIniciar());
    EXPECT_TRUE(caixas.calls().empty());

    // One column per network, the output weights first; the model's own network untouched.
    ASSERT_EQ(dlg.m_PesosBagging.Ncols(), 4);
    ASSERT_EQ(dlg.m_PesosBagging.Nrows(), h + 1 + h * nvc);
    EXPECT_EQ(rna.W1, W1);
    EXPECT_EQ(rna.W2, W2);
    EXPECT_EQ(rna.RNACalculada, 2);
    EXPECT_EQ(rna.bag_k, 6);
    EXPECT_EQ(rna.bagging, 0);
    EXPECT_EQ(dlg.Grafico()->SeriesCount(), 4);
    // One point per epoch run (the library may stop before the sixth).
    EXPECT_GE(dlg.Grafico()->series(0)->points.size(), 1);
    EXPECT_LE(dlg.Grafico()->series(0)->points.size(), 6);
    EXPECT_TRUE(dlg.Pesos()->toPlainText().contains(QStringLiteral("W2 - rede 4")));
    // The networks differ: each starts from the seed of its index.
    EXPECT_NE(dlg.m_PesosBagging(1, 1), dlg.m_PesosBagging(1, 2));
    quoraltest::screenshot(&dlg, QStringLiteral("BagginDlg"));

    // Closing by the close box keeps nothing of the set.
    dlg.OnCancel();
    EXPECT_EQ(rna.bagging, 0);

    CBagginDlg outro;
    outro.m_pDoc = doc;
    outro.Create();
    EXPECT_EQ(outro.Redes()->value(), 50);
    outro.Redes()->setValue(3);
    ASSERT_TRUE(outro.OnIniciar());
    outro.OnOK();
    EXPECT_EQ(rna.bagging, 1);
    EXPECT_EQ(rna.nRNAS, 3);
    EXPECT_EQ(doc->m_Dados.PesosBagging.Ncols(), 3);
    EXPECT_EQ(doc->m_Dados.PesosBagging(2, 3), outro.m_PesosBagging(2, 3));
    EXPECT_FALSE(doc->IsModified());  // saved to its file
}

TEST_F(ModelFitRedes, BaggingFailureOrFecharWithoutARunStoresNothing)
{
    CVantroDoc* doc = treinado();
    ASSERT_NE(doc, nullptr);
    CModeloRNA& rna = doc->m_Modelo.RNA;
    const Eigen::MatrixXd W1 = rna.W1;

    QTemporaryDir vazia;
    DefinirPastaPrograma(vazia.path().toStdString());
    CBagginDlg dlg;
    dlg.m_pDoc = doc;
    dlg.Create();
    dlg.Redes()->setValue(2);
    EXPECT_FALSE(dlg.OnIniciar());
    DefinirPastaPrograma(QUORAL_BIN_DIR);
    ASSERT_EQ(caixas.calls().size(), 1u);
    EXPECT_TRUE(caixas.calls()[0].text.contains(QStringLiteral("libvtqRNA.so")));
    EXPECT_TRUE(dlg.Iniciar()->isEnabled());
    dlg.OnOK();
    EXPECT_EQ(rna.bagging, 0);
    EXPECT_EQ(rna.W1, W1);
    EXPECT_EQ(doc->m_Dados.PesosBagging.Ncols(), 0);
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(ModelFitRedes, BaggingStoppedFromItsProgressKeepsNothing)
{
    CVantroDoc* doc = treinado();
    ASSERT_NE(doc, nullptr);
    CBagginDlg dlg;
    dlg.m_pDoc = doc;
    dlg.Create();
    dlg.Redes()->setValue(100);
    static_cast<QLineEdit*>(dlg.GetDlgItem(6372))->setText(QStringLiteral("5000"));
    // The stop button of the run's progress window, pressed as soon as it shows.
    QTimer vigia;
    vigia.setInterval(1);
    QObject::connect(&vigia, &QTimer::timeout, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<fw::ProgressDialog*>(w); p && p->isVisible() && p->stopButton()->isEnabled())
                p->stopButton()->click();
    });
    vigia.start();
    EXPECT_FALSE(dlg.OnIniciar());
    vigia.stop();
    ASSERT_EQ(caixas.calls().size(), 1u);
    EXPECT_TRUE(caixas.calls()[0].text.contains(QStringLiteral("interrompido")));
    EXPECT_FALSE(dlg.m_bExecutado);
    dlg.OnOK();
    EXPECT_EQ(doc->m_Modelo.RNA.bagging, 0);
    EXPECT_EQ(doc->m_Dados.PesosBagging.Ncols(), 0);
}

TEST_F(ModelFitRedes, PruningThroughTheCommandAppliesTheChosenStep)
{
    CVantroDoc* doc = treinado();
    ASSERT_NE(doc, nullptr);
    CModeloRNA& rna = doc->m_Modelo.RNA;
    const Eigen::MatrixXd W1 = rna.W1, W2 = rna.W2;

    std::vector<double> escolhida;
    bool validacaoLivre = true;
    int maximo = 0;
    fw::ModalDialogHook gancho([&](QDialog* d) {
        auto* dlg = qobject_cast<CPruneDlg*>(d);
        ASSERT_NE(dlg, nullptr);
        for (int i = 0; i < 4; ++i)
            EXPECT_FALSE(dlg->Escolha(i)->isEnabled());
        // Out of range: the range message, and nothing runs.
        static_cast<QSpinBox*>(dlg->GetDlgItem(6380))->setValue(0);
        EXPECT_FALSE(dlg->OnIniciar());
        EXPECT_EQ(caixas.calls().size(), 1u);
        EXPECT_TRUE(dlg->m_Pesos.empty());
        static_cast<QSpinBox*>(dlg->GetDlgItem(6380))->setValue(3);
        ASSERT_TRUE(dlg->OnIniciar());
        maximo = dlg->Progresso()->maximum();
        validacaoLivre = dlg->Escolha(3)->isEnabled();
        EXPECT_EQ(dlg->Fechar()->text(), QStringLiteral("&Aplicar"));
        EXPECT_FALSE(dlg->Iniciar()->isEnabled());
        // Column 0 is the network as given: W2's weights, then W1's by rows.
        ASSERT_GE(dlg->m_Pesos.size(), 3u);
        EXPECT_DOUBLE_EQ(dlg->m_Pesos[0][0], W2(0, 0));
        EXPECT_DOUBLE_EQ(dlg->m_Pesos[0][4], W1(0, 0));
        EXPECT_DOUBLE_EQ(dlg->m_Pesos[0][5], W1(0, 1));
        EXPECT_EQ(size_t(dlg->Grafico()->series(0)->points.size()), dlg->m_Treino.size());
        quoraltest::screenshot(dlg, QStringLiteral("PruneDlg"));
        // "FPE": the step of the smallest nonzero FPE.
        size_t menor = 0;
        for (size_t i = 0; i < dlg->m_FPE.size(); ++i)
            if (dlg->m_FPE[i] != 0 && (dlg->m_FPE[menor] == 0 || dlg->m_FPE[i] < dlg->m_FPE[menor]))
                menor = i;
        dlg->Escolha(2)->click();
        escolhida = dlg->m_Pesos[menor];
        dlg->accept();
    });
    caixas.clear();
    doc->SendCommand(34207);
    ASSERT_EQ(gancho.count(), 1);
    EXPECT_EQ(maximo, 3 * 3 + 4);  // W1 3 x 3, W2 4
    EXPECT_FALSE(validacaoLivre);
    ASSERT_EQ(escolhida.size(), 13u);
    EXPECT_EQ(rna.W2(0, 3), escolhida[3]);
    EXPECT_EQ(rna.W1(2, 2), escolhida[4 + 8]);
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(ModelFitRedes, PruningClosedBeforeARunGivesTheNetworkBack)
{
    CVantroDoc* doc = treinado();
    ASSERT_NE(doc, nullptr);
    const Eigen::MatrixXd W1 = doc->m_Modelo.RNA.W1;
    fw::ModalDialogHook gancho([&](QDialog* d) {
        auto* dlg = qobject_cast<CPruneDlg*>(d);
        ASSERT_NE(dlg, nullptr);
        dlg->Escolha(0)->click();  // disabled before a run
        dlg->accept();
    });
    doc->SendCommand(34207);
    EXPECT_EQ(gancho.count(), 1);
    EXPECT_EQ(doc->m_Modelo.RNA.W1, W1);
}

}  // namespace
