// Long runs on a worker while the interface thread keeps rebuilding the document's data the way a
// view's spin does: each run works on its own copy, so its result is the one of a quiet run and
// the document's data object is written by nobody but the interface thread until the run ends.
#include "AnalysisFixture.h"

#include "model/analysis/BagginDlg.h"
#include "model/Estatistica.h"
#include "model/analysis/DistFrequencia.h"
#include "model/fit/RNA.h"

#include "framework/ProgressDialog.h"

#include <QLineEdit>
#include <QSpinBox>
#include <QThread>
#include <QTimer>

#include <condition_variable>
#include <functional>
#include <mutex>

namespace {

using namespace modeltest;

class ModelFitConcorrencia : public ModelDocTest {
protected:
    void SetUp() override
    {
        ModelDocTest::SetUp();
        DefinirPastaPrograma(QUORAL_BIN_DIR);
        RegisterAnalysis();
        Forma f;
        f.texto = false;
        f.linhas = 24;
        doc = abrir(escrever(QStringLiteral("rede.vtq"), f));
        ASSERT_NE(doc, nullptr);
        ASSERT_TRUE(analysistest::treinarRede(doc));
        // From here on training goes on from the stored weights: a run repeats exactly.
        doc->m_Modelo.RNA.Aleatoria = 0;
        ASSERT_TRUE(comando(doc, 34090));
        analysistest::flush();
        ASSERT_TRUE(doc->m_pFrameDistribuicao);
        vista = doc->m_pFrameDistribuicao->findChild<CDistFrequencia*>();
        ASSERT_NE(vista, nullptr);
    }

    // Runs `execucao` while a timer on the interface thread steps the view's spins, which rebuild
    // the document's data each time. Before the run the data object's scaled inputs, which only a
    // network run builds, are marked; each step checks that the mark is still there: nothing but
    // the interface thread wrote the document's data meanwhile. The run is held at the first step
    // it reports until the view has been stepped three times, so that the steps fall inside the
    // run however fast it is. Returns the steps taken.
    int sobInterferencia(const std::function<void()>& execucao)
    {
        CDadosModelo& dados = doc->m_Dados;
        dados.XEscalado.setConstant(1, 1, -7.0);
        int marcasPerdidas = 0;
        std::mutex mutex;
        std::condition_variable andou;
        int passos = 0;
        const fw::ProgressHook gancho([&](int) {
            if (QThread::currentThread() == qApp->thread())
                return;  // a step on this thread would wait for the timer it holds up
            std::unique_lock<std::mutex> lock(mutex);
            andou.wait(lock, [&] { return passos >= 3; });
        });
        QTimer passo;
        passo.setInterval(0);
        QObject::connect(&passo, &QTimer::timeout, [&] {
            if (dados.XEscalado.size() != 1 || dados.XEscalado(0, 0) != -7.0)
                ++marcasPerdidas;
            std::lock_guard<std::mutex> lock(mutex);
            vista->MoverVariavel(passos % 3 == 2 ? -1 : 1);
            vista->MoverClasses(passos % 2);
            ++passos;
            andou.notify_all();
        });
        passo.start();
        execucao();
        passo.stop();
        EXPECT_EQ(marcasPerdidas, 0);
        return passos;
    }

    CVantroDoc* doc = nullptr;
    CDistFrequencia* vista = nullptr;
    fw::MessageBoxResponder caixas;
};

TEST_F(ModelFitConcorrencia, BaggingWhileTheViewRebuildsTheDataGivesTheQuietRunsNetworks)
{
    auto bagging = [&](NEWMAT::Matrix& pesos) {
        CBagginDlg dlg;
        dlg.m_pDoc = doc;
        dlg.Create();
        dlg.Redes()->setValue(6);
        static_cast<QLineEdit*>(dlg.GetDlgItem(6372))->setText(QStringLiteral("8"));
        ASSERT_TRUE(dlg.OnIniciar());
        pesos = dlg.m_PesosBagging;
    };
    NEWMAT::Matrix quieta, perturbada;
    bagging(quieta);
    const CModeloRNA antes = doc->m_Modelo.RNA;
    EXPECT_GE(sobInterferencia([&] { bagging(perturbada); }), 3);
    ASSERT_EQ(perturbada.Nrows(), quieta.Nrows());
    ASSERT_EQ(perturbada.Ncols(), quieta.Ncols());
    for (int r = 1; r <= quieta.Nrows(); ++r)
        for (int c = 1; c <= quieta.Ncols(); ++c)
            ASSERT_EQ(perturbada(r, c), quieta(r, c)) << r << "/" << c;
    // The model's own network and scaling limits are left alone.
    EXPECT_EQ(doc->m_Modelo.RNA.W1, antes.W1);
    EXPECT_EQ(doc->m_Modelo.RNA.lInf, antes.lInf);
    EXPECT_TRUE(caixas.calls().empty());
}

TEST_F(ModelFitConcorrencia, TrainingWhileTheViewRebuildsTheDataGivesTheQuietRunsWeights)
{
    CModeloRNA& rna = doc->m_Modelo.RNA;
    const CModeloRNA inicio = rna;
    ASSERT_TRUE(analysis::TreinarRNAModelo(doc));
    const CModeloRNA quieta = rna;
    rna = inicio;
    EXPECT_GE(sobInterferencia([&] { ASSERT_TRUE(analysis::TreinarRNAModelo(doc)); }), 3);
    EXPECT_EQ(rna.W1, quieta.W1);
    EXPECT_EQ(rna.W2, quieta.W2);
    EXPECT_EQ(rna.lInf, quieta.lInf);
    EXPECT_EQ(rna.lSup, quieta.lSup);
    EXPECT_EQ(rna.k, quieta.k);
    EXPECT_EQ(rna.ep, quieta.ep);
    // What the training built comes back to the document's data once it has ended.
    EXPECT_EQ(doc->m_Dados.XEscalado.cols(), doc->m_Modelo.Resultados.NvConsid - 1);
}

}  // namespace
