// Bagging and pruning of a document's trained network with the real network library on a worker:
// what each run keeps, what "Fechar" or "Aplicar" stores and what a failure leaves.
#include "AnalysisFixture.h"

#include "model/Estatistica.h"
#include "model/Estimativa.h"
#include "model/analysis/AnalysisEntries.h"
#include "model/analysis/BagginDlg.h"
#include "model/analysis/PruneDlg.h"
#include "model/analysis/TreinamentoRNADlg.h"
#include "model/fit/RNA.h"
#include "platform/charts/Plotvia.h"
#include "support/ProgressProperty.h"

#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest/QTest>

#include <algorithm>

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
        EXPECT_TRUE(analysistest::treinarRede(doc));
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
    const CModeloRNA antes = rna;

    CBagginDlg dlg;
    dlg.m_pDoc = doc;
    dlg.Create();
    EXPECT_EQ(dlg.Redes()->value(), 50);
    EXPECT_EQ(dlg.Redes()->minimum(), 1);
    EXPECT_EQ(dlg.Redes()->maximum(), 100);
    // The activation the network was trained with, shown as the training dialog shows it: no
    // "Sigmoide".
    dlg.show();
    QStringList funcoes;
    for (const QRadioButton* r : dlg.findChildren<QRadioButton*>())
        if (r->isVisible())
            funcoes << r->text();
    EXPECT_EQ(funcoes, (QStringList{QStringLiteral("Linear"), QStringLiteral("Tangente Hiperbólico")}));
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
    EXPECT_EQ(rna.bagging, 0);
    EXPECT_EQ(dlg.Grafico()->SeriesCount(), 4);
    // One point per epoch run (the library may stop before the sixth).
    EXPECT_GE(dlg.Grafico()->series(0)->points.size(), 1);
    EXPECT_LE(dlg.Grafico()->series(0)->points.size(), 6);
    EXPECT_TRUE(dlg.Pesos()->toPlainText().contains(QStringLiteral("W2 - rede 4")));
    // The networks differ: each starts from the seed of its index.
    EXPECT_NE(dlg.m_PesosBagging(1, 1), dlg.m_PesosBagging(1, 2));
    quoraltest::screenshot(&dlg, QStringLiteral("BagginDlg"));

    // Closing by the close box keeps nothing of the run: neither the set nor its settings, and
    // the model has nothing new for its next save.
    dlg.OnCancel();
    EXPECT_EQ(rna.bagging, 0);
    EXPECT_EQ(rna.bag_k, antes.bag_k);
    EXPECT_EQ(rna.k, antes.k);
    EXPECT_DOUBLE_EQ(rna.bag_toler, antes.bag_toler);
    EXPECT_DOUBLE_EQ(rna.toler, antes.toler);
    EXPECT_DOUBLE_EQ(rna.bag_FatorConv, antes.bag_FatorConv);
    EXPECT_DOUBLE_EQ(rna.FatorConv, antes.FatorConv);
    EXPECT_FALSE(doc->IsModified());
    ASSERT_TRUE(doc->SalvarDocumento());
    {
        CModelo lido;
        CDadosModelo dados(g_pXlsEngine.get());
        dados.Modelo = &lido;
        ASSERT_TRUE(dados.LerModelo(doc->GetPathName().toStdString()));
        EXPECT_EQ(lido.RNA.k, antes.k);
        EXPECT_DOUBLE_EQ(lido.RNA.toler, antes.toler);
        EXPECT_EQ(lido.RNA.bag_k, antes.bag_k);
    }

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

// What "Fechar" stores is what the dialog last said: the networks of its last run with that run's
// settings, or, after a run that failed, the model's networks as they were, with theirs.
TEST_F(ModelFitRedes, BaggingStoresOnlyWhatItsLastRunSaysWithThatRunsSettings)
{
    CVantroDoc* doc = treinado();
    ASSERT_NE(doc, nullptr);
    CModeloRNA& rna = doc->m_Modelo.RNA;
    auto campo = [](CBagginDlg& dlg, int id, const QString& texto) {
        auto* e = static_cast<QLineEdit*>(dlg.GetDlgItem(id));
        e->setText(texto);
        emit e->editingFinished();
    };
    auto preparar = [&](CBagginDlg& dlg, int redes, const QString& epocas) {
        dlg.m_pDoc = doc;
        dlg.Create();
        dlg.Redes()->setValue(redes);
        campo(dlg, 6372, epocas);
    };
    // Two networks of four epochs stored earlier.
    {
        CBagginDlg dlg;
        preparar(dlg, 2, QStringLiteral("4"));
        ASSERT_TRUE(dlg.OnIniciar());
        dlg.OnOK();
    }
    ASSERT_EQ(rna.nRNAS, 2);
    ASSERT_EQ(rna.bag_k, 4);
    const NEWMAT::Matrix guardados = doc->m_Dados.PesosBagging;
    const CModeloRNA antes = rna;

    CBagginDlg dlg;
    preparar(dlg, 3, QStringLiteral("6"));
    ASSERT_TRUE(dlg.OnIniciar());
    // The second run fails (its library is missing): it says that nothing was stored.
    QTemporaryDir vazia;
    DefinirPastaPrograma(vazia.path().toStdString());
    campo(dlg, 6372, QStringLiteral("9"));
    campo(dlg, 6371, QStringLiteral("0,5"));
    EXPECT_FALSE(dlg.OnIniciar());
    DefinirPastaPrograma(QUORAL_BIN_DIR);
    ASSERT_EQ(caixas.calls().size(), 1u);
    EXPECT_EQ(dlg.Grafico()->SeriesCount(), 0);
    EXPECT_TRUE(dlg.Pesos()->toPlainText().isEmpty());
    quoraltest::screenshot(&dlg, QStringLiteral("BagginDlg_falha"));
    dlg.OnOK();
    // The model keeps its two networks and their settings, and its file is not written.
    EXPECT_EQ(rna.bagging, 1);
    EXPECT_EQ(rna.nRNAS, 2);
    ASSERT_EQ(doc->m_Dados.PesosBagging.Ncols(), 2);
    EXPECT_EQ(doc->m_Dados.PesosBagging(1, 2), guardados(1, 2));
    EXPECT_EQ(rna.bag_k, antes.bag_k);
    EXPECT_EQ(rna.k, antes.k);
    EXPECT_DOUBLE_EQ(rna.bag_toler, antes.bag_toler);
    EXPECT_DOUBLE_EQ(rna.toler, antes.toler);
    EXPECT_DOUBLE_EQ(rna.bag_FatorConv, antes.bag_FatorConv);
    EXPECT_FALSE(doc->IsModified());
    {
        CModelo lido;
        CDadosModelo dados(g_pXlsEngine.get());
        dados.Modelo = &lido;
        ASSERT_TRUE(dados.LerModelo(doc->GetPathName().toStdString()));
        EXPECT_EQ(lido.RNA.nRNAS, 2);
        EXPECT_EQ(lido.RNA.bag_k, 4);
    }

    // A run that succeeds is stored with its own settings, not with fields edited after it.
    CBagginDlg outro;
    preparar(outro, 3, QStringLiteral("5"));
    campo(outro, 6371, QStringLiteral("0,001"));
    ASSERT_TRUE(outro.OnIniciar());
    campo(outro, 6372, QStringLiteral("8"));
    campo(outro, 6371, QStringLiteral("0,2"));
    outro.OnOK();
    EXPECT_EQ(rna.nRNAS, 3);
    EXPECT_EQ(rna.bag_k, 5);
    EXPECT_DOUBLE_EQ(rna.bag_toler, 0.001);
}

TEST_F(ModelFitRedes, BaggingStoppedFromItsProgressKeepsNothing)
{
    CVantroDoc* doc = treinado();
    ASSERT_NE(doc, nullptr);
    CBagginDlg dlg;
    dlg.m_pDoc = doc;
    dlg.Create();
    dlg.Redes()->setValue(100);
    // "Cancelar" pressed on the shown progress window while the run is held at a step it
    // reported: the stop comes before its next step, and nothing can end the run first.
    bool iniciou = true;
    const quoraltest::Cancelamento c = quoraltest::cancelarNoMeio([&] { iniciou = dlg.OnIniciar(); });
    EXPECT_TRUE(c.ok()) << c.porque();
    EXPECT_FALSE(iniciou);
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
        EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Prune OBS - Redes Neurais Artificiais"));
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

// The Bagging and pruning windows, opened by their commands, lie whole on a small screen (the test
// platform's, 800×600, is smaller than 1024×768 at 125 %): the window within the screen's free
// area and each of its controls whole within the window.
TEST_F(ModelFitRedes, BaggingAndPruningWindowsLieWholeOnASmallScreen)
{
    CVantroDoc* doc = treinado();
    ASSERT_NE(doc, nullptr);
    for (const int comando : {34208, 34207}) {
        SCOPED_TRACE(comando);
        fw::ModalDialogHook gancho([&](QDialog* d) {
            const QRect tela = d->screen()->availableGeometry();
            EXPECT_TRUE(tela.contains(d->frameGeometry()))
                << d->windowTitle().toStdString() << ": " << d->width() << "x" << d->height() << " on "
                << tela.width() << "x" << tela.height();
            for (QWidget* w : d->findChildren<QWidget*>()) {
                if (w->isWindow() || !w->isVisibleTo(d))
                    continue;
                const QRect r(w->mapTo(d, QPoint(0, 0)), w->size());
                EXPECT_TRUE(d->rect().contains(r)) << w->metaObject()->className() << " "
                                                   << w->objectName().toStdString() << " past the window's edge";
            }
            quoraltest::screenshot(d, QStringLiteral("TelaPequena-%1").arg(comando));
            d->reject();
        });
        doc->SendCommand(comando);
        EXPECT_EQ(gancho.count(), 1);
    }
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

// "Envoltória dos dados" is offered once the model's DEA scores exist, also after the model is
// saved and opened again. Chosen, the network learns from the considered rows followed by as many
// envelope rows (each row's inputs with its DEA estimate as the target) with the sample's scaling
// limits; the sample's counts stay, the choice is saved, and pruning works on the same rows.
TEST_F(ModelFitRedes, TheDataEnvelopeIsOfferedOnceTheDeaExistsAndTrainsOnIt)
{
    Forma f;
    f.texto = false;
    f.linhas = 24;
    const QString path = escrever(QStringLiteral("envoltoria.vtq"), f, [](CModelo& m, CDadosModelo&) {
        m.RNA.k = 10;
        m.RNA.toler = 0;
        m.RNA.NEUROh = 3;
    });
    CVantroDoc* doc = abrir(path);
    ASSERT_NE(doc, nullptr);
    std::vector<bool> oferecida;
    bool escolher = false;
    fw::ModalDialogHook gancho([&](QDialog* d) {
        auto* dlg = qobject_cast<CTreinamentoRNADlg*>(d);
        ASSERT_NE(dlg, nullptr);
        oferecida.push_back(dlg->m_radioEnvoltoria->isEnabled());
        if (!escolher) {
            dlg->reject();
            return;
        }
        QTest::mouseClick(dlg->m_radioEnvoltoria, Qt::LeftButton);
        ASSERT_TRUE(dlg->m_radioEnvoltoria->isChecked());
        dlg->OnOK();
    });
    doc->SendCommand(34200);
    registrar(modeldoc::CalcularDEA, [](CVantroDoc*) { return fw::IDOK; });
    doc->SendCommand(34205);
    ASSERT_EQ(doc->m_Modelo.DEA.DEACalculado, 1);
    ASSERT_FALSE(doc->IsModified());
    doc->SendCommand(34200);
    doc->OnCloseDocument();
    flush();

    doc = abrir(path);
    ASSERT_NE(doc, nullptr);
    escolher = true;
    caixas.clear();
    doc->SendCommand(34200);
    EXPECT_EQ(oferecida, (std::vector<bool>{false, true, true}));
    // At most a word on why the epochs stopped; no refusal.
    for (const fw::MessageBoxCall& c : caixas.calls())
        EXPECT_EQ(c.icon(), unsigned(fw::MB_ICONINFORMATION)) << c.text.toStdString();
    const CModelo& m = doc->m_Modelo;
    EXPECT_EQ(m.RNA.RNACalculada, 2);
    EXPECT_EQ(m.RNA.m_bRNA_DEA, 1);
    EXPECT_EQ(m.Resultados.Nd, 24);
    EXPECT_EQ(m.Resultados.NdConsid, 24);
    EXPECT_FALSE(doc->IsModified());
    // The rows it learned from, and the scaling limits of the sample alone.
    CDadosModelo& d = doc->m_Dados;
    ASSERT_EQ(d.XEscalado.rows(), 48);
    ASSERT_EQ(d.YEscalado.rows(), 48);
    EXPECT_EQ(d.XEscalado.topRows(24), d.XEscalado.bottomRows(24));
    const Eigen::VectorXd lInf = m.RNA.lInf, lSup = m.RNA.lSup;
    ASSERT_TRUE(d.PrepararDadosRNA());
    EXPECT_EQ(m.RNA.lInf, lInf);
    EXPECT_EQ(m.RNA.lSup, lSup);
    ASSERT_TRUE(d.PrepararDadosTreinoRNA());
    for (int i = 0; i < 24; ++i) {
        const double estimada = EstimativaDEA(d.Y(i, 0), d.DEA1(1, i + 1), d.DEA2(1, i + 1));
        const double alvo = std::clamp(estimada, d.Minimo[2], d.Maximo[2]);
        EXPECT_NEAR(d.YEscalado(24 + i, 0), (alvo - lInf[2]) / (lSup[2] - lInf[2]), 1e-12) << i;
    }
    auto relido = std::make_unique<CDadosModelo>(g_pXlsEngine.get());
    CModelo salvo;
    relido->Modelo = &salvo;
    ASSERT_TRUE(relido->LerModelo(path.toStdString()));
    EXPECT_EQ(salvo.RNA.m_bRNA_DEA, 1);

    // Pruning takes the same rows.
    int colunas = 0;
    fw::ModalDialogHook poda([&](QDialog* dlg) {
        if (auto* p = qobject_cast<CPruneDlg*>(dlg))
            colunas = p->m_Entrada.Entradas.Ncols();
        dlg->reject();
    });
    caixas.clear();
    doc->SendCommand(34207);
    EXPECT_TRUE(caixas.calls().empty());
    EXPECT_EQ(colunas, 48);
}

}  // namespace
