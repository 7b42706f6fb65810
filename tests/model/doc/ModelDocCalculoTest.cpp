// The calculation commands through the document: the regression search with the real
// libcorvalt.so loaded by path on a worker thread, the DEA with the real Fronteq, the search's
// progress reporting, and the reconsideration of the sample.
#include "ModelDocFixture.h"

#include "model/doc/ModelDocStrings.h"
#include "model/doc/RelatorioRL.h"

#include "Fronteq.h"
#include "framework/ProgressDialog.h"
#include "framework/StringTable.h"
#include "model/fit/DurbinWatson.h"
#include "support/Prazo.h"
#include "support/Screenshot.h"
#include "widgets/ReportControl.h"
#include "widgets/ReportRecord.h"

#include <QApplication>
#include <QFile>
#include <QDeadlineTimer>
#include <QFormLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <algorithm>

using namespace modeltest;

namespace {

class ModelDocCalculo : public ModelDocTest {
protected:
    void SetUp() override
    {
        ModelDocTest::SetUp();
        registrar(modeldoc::FitRLDlg, [this](CModelo&, CDadosModelo&) {
            ++opcoes;
            return fw::IDOK;
        });
        registrar(modeldoc::Resultados, [this](CVantroDoc* d, int selecao) {
            // The choice of the model is asked after the main window's notice.
            notices.push_back(34216);
            selecoes.push_back(selecao);
            escolhidos.push_back(d);
            return fw::IDCANCEL;
        });
        registrar(modeldoc::CalcularDEA, [](CVantroDoc*) { return fw::IDOK; });
    }

    CModelo lerArquivo(const QString& path)
    {
        CModelo m;
        CDadosModelo d(g_pXlsEngine.get());
        d.Modelo = &m;
        EXPECT_TRUE(d.LerModelo(path.toStdString()));
        return m;
    }

    // Runs `f` on the interface thread, from a job's thread (waiting for it) or from that thread
    // itself (work that runs there).
    static void naInterface(const std::function<void()>& f)
    {
        if (QThread::currentThread() == qApp->thread())
            f();
        else
            QMetaObject::invokeMethod(qApp, f, Qt::BlockingQueuedConnection);
    }

    // Handles events until `pronto`, or until the bound of a hang has passed.
    static bool esperar(const std::function<bool()>& pronto)
    {
        const QDeadlineTimer prazo(quoraltest::limiteMs(15000));
        while (!pronto() && !prazo.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return pronto();
    }

    // The job window that shows now, of the given kind.
    template <class Janela>
    static Janela* janela()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* j = qobject_cast<Janela*>(w); j && j->isVisible())
                return j;
        return nullptr;
    }

    int opcoes = 0;
    std::vector<int> selecoes;
    std::vector<CVantroDoc*> escolhidos;
};

}  // namespace

TEST_F(ModelDocCalculo, RegressionRunsTheSearchSavesAndAsksForTheModel)
{
    // The dependent first: the search needs it last, and the command moves it there.
    Forma f;
    f.dependente = 0;
    CVantroDoc* doc = abrirModelo(QStringLiteral("vendas.vtq"), f);
    ASSERT_NE(doc, nullptr);
    // Another model is the active one when the search ends.
    CVantroDoc* outro = abrirModelo(QStringLiteral("outro.vtq"));
    ASSERT_NE(outro, nullptr);
    ASSERT_EQ(g_pActiveModelDoc, outro);
    notices.clear();
    ASSERT_TRUE(comando(doc, 34209));
    EXPECT_EQ(opcoes, 1);
    const CModelo& m = doc->m_Modelo;
    EXPECT_EQ(m.Resultados.Calculado, 1);
    EXPECT_EQ(m.Resultados.NeSelec, 0);
    EXPECT_GT(m.Resultados.Ne, 1);
    EXPECT_EQ(m.Resultados.VarDep, 3);
    EXPECT_EQ(m.Variaveis.Nome.back(), L"Área");
    EXPECT_EQ(m.Variaveis.Nome[0], L"Quartos");
    // Every row's values followed their variable.
    EXPECT_DOUBLE_EQ(doc->m_Dados.Linhas[0]->Valores[2], kArea[0]);
    EXPECT_DOUBLE_EQ(doc->m_Dados.Linhas[0]->Valores[0], kQuartos[0]);
    // Saved with the choice of the model, once its window has shown: modified until then.
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(lerArquivo(doc->GetPathName()).Resultados.Calculado, 0);

    // 34102, then the choice of the model, posted in this order; the save follows the choice.
    flush();
    EXPECT_FALSE(doc->IsModified());
    const CModelo salvo = lerArquivo(doc->GetPathName());
    EXPECT_EQ(salvo.Resultados.Calculado, 1);
    EXPECT_EQ(salvo.Resultados.Ne, m.Resultados.Ne);
    const auto it216 = std::find(notices.begin(), notices.end(), 34216);
    ASSERT_NE(it216, notices.end());
    EXPECT_NE(std::find(notices.begin(), it216, 34102), it216);
    EXPECT_EQ(selecoes, std::vector<int>{0});
    EXPECT_EQ(escolhidos, std::vector<CVantroDoc*>{doc});
    EXPECT_TRUE(boxes.calls().empty());

    // The list shows the selected model's figures.
    CVantroView* view = lista(doc);
    ASSERT_NE(view, nullptr);
    const kit::ReportRecord* r = view->GetReportCtrl().GetRecords()->GetAt(0);
    ASSERT_NE(r, nullptr);
    EXPECT_FALSE(r->GetItem(CVantroView::ColT)->GetCaption().isEmpty());
    EXPECT_FALSE(r->GetItem(CVantroView::ColMedia)->GetCaption().isEmpty());
}

TEST_F(ModelDocCalculo, RegressionWithoutTheLibraryLeavesTheModelUntouched)
{
    Forma f;
    f.dependente = 0;
    CVantroDoc* doc = abrirModelo(QStringLiteral("vendas.vtq"), f);
    ASSERT_NE(doc, nullptr);
    QTemporaryDir vazia;
    fw::setProgramFolder(vazia.path());
    const int metodo = doc->m_Modelo.Resultados.Metodo;
    comando(doc, 34209);
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, QStringLiteral("Não foi possível carregar a biblioteca libcorvalt.so!"));
    const CModelo& m = doc->m_Modelo;
    EXPECT_EQ(m.Resultados.Metodo, metodo);
    EXPECT_EQ(m.Resultados.VarDep, 0);
    EXPECT_EQ(m.Variaveis.Nome[0], L"Área");
    EXPECT_EQ(m.Resultados.Calculado, 0);
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(ModelDocCalculo, RegressionRefusedShowsTheLibrarysReason)
{
    // Options the search cannot run with (the options dialog stands aside here).
    const QString path = escrever(QStringLiteral("sem_x.vtq"), Forma(), [](CModelo& m, CDadosModelo&) {
        m.OpcoesRL.Transformacoes[1] = false;
    });
    CVantroDoc* doc = abrir(path);
    ASSERT_NE(doc, nullptr);
    comando(doc, 34209);
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, QStringLiteral("A transformação x deve estar habilitada."));
    EXPECT_EQ(doc->m_Modelo.Resultados.Calculado, 0);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_TRUE(selecoes.empty());
}

TEST_F(ModelDocCalculo, RegressionProgressCountsModelsKeepsTheMaximumAndReadsTheStop)
{
    g_dCorrelacaoMaxima = 0.0;
    CRelatorioRL dialogo;
    int cancelar = -1;
    EXPECT_EQ(CalculaProgress(&dialogo, 343, 500, 0.9, 0.95, &cancelar), 1);
    EXPECT_EQ(cancelar, 0);
    EXPECT_EQ(dialogo.reporter().stopFlag().load(), false);
    EXPECT_DOUBLE_EQ(g_dCorrelacaoMaxima.load(), 0.95);
    // A later, weaker search keeps the maximum of the first.
    CalculaProgress(&dialogo, 10, 1000, 0.5, 0.4, &cancelar);
    EXPECT_DOUBLE_EQ(g_dCorrelacaoMaxima.load(), 0.95);
    dialogo.requestStop();
    CalculaProgress(&dialogo, 10, 1000, 0.5, 0.4, &cancelar);
    EXPECT_EQ(cancelar, 1);

    // The text shown for the first call: "171 de 343 modelos".
    CRelatorioRL outro;
    g_dCorrelacaoMaxima = 0.0;
    outro.AtualizarProgresso(343, 500, 0.25, 0.125, nullptr);
    outro.run([](fw::ProgressReporter&) {});
    EXPECT_EQ(outro.Campo(6405)->text(), QStringLiteral("171 de 343 modelos"));
    EXPECT_EQ(outro.Campo(6409)->text(), QStringLiteral("0,250000000"));
    EXPECT_EQ(outro.bar()->value(), 500);
    // Each figure under its own label.
    const std::pair<int, const char*> rotulos[] = {{6405, "Modelos pesquisados"},
                                                   {6408, "Coeficiente de correlação máximo"},
                                                   {6409, "Coeficiente de correlação regressão"},
                                                   {6410, "Coeficiente de correlação estimativa"}};
    auto* campos = outro.findChild<QFormLayout*>();
    ASSERT_NE(campos, nullptr);
    for (const auto& [id, texto] : rotulos) {
        auto* rotulo = qobject_cast<QLabel*>(campos->labelForField(outro.Campo(id)));
        ASSERT_NE(rotulo, nullptr) << id;
        EXPECT_EQ(rotulo->text(), QString::fromUtf8(texto));
    }
}

TEST_F(ModelDocCalculo, DeaStoresTheScoresOfADirectFronteqCall)
{
    CVantroDoc* doc = abrirModelo();
    ASSERT_NE(doc, nullptr);
    comando(doc, 34205);
    EXPECT_EQ(doc->m_Modelo.DEA.DEACalculado, 1);
    EXPECT_FALSE(doc->IsModified());
    // A DEA whose scores are all proven ends without a word.
    EXPECT_TRUE(boxes.calls().empty());

    // The same sample straight into the library: the outputs are the prices, the inputs area
    // and rooms, over the twelve rows.
    NEWMAT::ColumnVector y(12);
    NEWMAT::Matrix X(12, 2);
    for (int i = 0; i < 12; ++i) {
        y(i + 1) = kPreco[i];
        X(i + 1, 1) = kArea[i];
        X(i + 1, 2) = kQuartos[i];
    }
    NEWMAT::Matrix r1, r2;
    param p;
    ASSERT_TRUE(fnFronteq(y, X, r1, r2, p));
    const NEWMAT::Matrix& dea1 = doc->m_Dados.DEA1;
    const NEWMAT::Matrix& dea2 = doc->m_Dados.DEA2;
    ASSERT_EQ(dea1.Nrows(), 1);
    ASSERT_EQ(dea1.Ncols(), 12);
    ASSERT_EQ(dea2.Ncols(), 12);
    for (int j = 1; j <= 12; ++j) {
        EXPECT_DOUBLE_EQ(dea1(1, j), r1(2, j)) << j;
        EXPECT_DOUBLE_EQ(dea2(1, j), r2(2, j)) << j;
    }
    CModelo m;
    CDadosModelo d(g_pXlsEngine.get());
    d.Modelo = &m;
    ASSERT_TRUE(d.LerModelo(doc->GetPathName().toStdString()));
    EXPECT_EQ(m.DEA.DEACalculado, 1);
    ASSERT_EQ(d.DEA1.Ncols(), 12);
    EXPECT_NEAR(d.DEA1(1, 3), r1(2, 3), 1e-12);
}

TEST_F(ModelDocCalculo, DeaRefusedSampleStoresNothingAndFlaggedUnitsAreTold)
{
    const QString recusada = escrever(QStringLiteral("negativo.vtq"), Forma(), [](CModelo&, CDadosModelo& d) {
        d.Linhas[4]->Valores[2] = -10.0;
    });
    CVantroDoc* doc = abrir(recusada);
    ASSERT_NE(doc, nullptr);
    comando(doc, 34205);
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_TRUE(boxes.calls()[0].text.startsWith(
        QStringLiteral("A envoltória de dados não pode ser calculada para esta amostra:\n")));
    EXPECT_GT(boxes.calls()[0].text.size(), 70);
    EXPECT_EQ(doc->m_Modelo.DEA.DEACalculado, 0);
    EXPECT_EQ(doc->m_Dados.DEA1.Ncols(), 0);
    EXPECT_FALSE(doc->IsModified());

    // A unit that sells for nothing has no proven score: stored, saved and told.
    boxes.clear();
    const QString zero = escrever(QStringLiteral("zero.vtq"), Forma(), [](CModelo&, CDadosModelo& d) {
        d.Linhas[5]->Valores[2] = 0.0;
    });
    CVantroDoc* outro = abrir(zero);
    ASSERT_NE(outro, nullptr);
    comando(outro, 34205);
    EXPECT_EQ(outro->m_Modelo.DEA.DEACalculado, 1);
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, fw::FormatString(modeldoc::IDS_DEA_SINALIZADAS, {QStringLiteral("1")}));
}

TEST_F(ModelDocCalculo, DeaAndBaggingNeedAnEnabledDependent)
{
    registrar(modeldoc::BagginDlg, [](CVantroDoc*) { return fw::IDOK; });
    CVantroDoc* doc = abrirModelo();
    ASSERT_NE(doc, nullptr);
    doc->m_Modelo.RNA.RNACalculada = 1;
    doc->m_Modelo.Variaveis.Habilitada[3] = 0;
    for (const int id : {34205, 34208}) {
        boxes.clear();
        comando(doc, id);
        ASSERT_EQ(boxes.calls().size(), 1u);
        EXPECT_EQ(boxes.calls()[0].text, QStringLiteral("A variável dependente não está habilitada !"));
        EXPECT_EQ(boxes.calls()[0].icon(), 0u);
    }
}

TEST_F(ModelDocCalculo, ReconsiderTakesBackSampleRowsOnly)
{
    Forma f;
    f.excluidas = 2;
    f.validacao = 3;
    CVantroDoc* doc = abrirModelo(QStringLiteral("vendas.vtq"), f);
    ASSERT_NE(doc, nullptr);
    doc->m_Modelo.Resultados.Calculado = 1;
    ASSERT_EQ(doc->m_Modelo.Resultados.NdConsid, 7);

    // No: nothing changes.
    boxes.answer(fw::IDNO);
    comando(doc, 34095);
    EXPECT_EQ(doc->m_Modelo.Resultados.NdConsid, 7);
    EXPECT_EQ(doc->m_Modelo.Resultados.Calculado, 1);

    notices.clear();
    boxes.answer(fw::IDYES);
    comando(doc, 34095);
    EXPECT_EQ(boxes.calls().back().text, QStringLiteral("Deseja reconsiderar todos os dados?"));
    EXPECT_EQ(doc->m_Modelo.Resultados.NdConsid, 9);
    for (int r = 9; r < 12; ++r)
        EXPECT_FALSE(doc->m_Dados.IsRowConsidered(r)) << r;
    EXPECT_EQ(doc->m_Modelo.Resultados.Calculado, 0);
    EXPECT_FALSE(doc->IsModified());
    // The save's notices, then the command's own.
    EXPECT_EQ(notices, (std::vector<int>{34100, 34101, 34102, 34100, 34101, 34102}));
    EXPECT_FALSE(habilitado(doc, 34095));
}

// The refit of the models a search keeps is a stage of its own in the search's window: its own
// line says what it does and how far it is, and "Cancelar" answers again, also after it stopped
// the walk. Stopped at the refit's report of k models, the model keeps those k, each the model of
// the same codes that the whole refit gives, to the bit; the file is saved with them, every row
// holds a value per model and a message says how many were dropped. Each case holds the job at the
// step it reported until the window has been looked at and its button pressed.
TEST_F(ModelDocCalculo, TheRefitOfTheKeptModelsSaysWhatItDoesAndStops)
{
    CVantroDoc* doc = abrirModelo();
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(comando(doc, 34209));
    flush();
    const CModeloResultados inteira = doc->m_Modelo.Resultados;
    ASSERT_EQ(inteira.Ne, 50) << "a full list, refitted on one thread";
    auto coluna = [&](const CModeloResultados& r, int i) {
        for (int j = 0; j < inteira.Ne; ++j)
            if (inteira.Transformacoes.col(j).head(3) == r.Transformacoes.col(i).head(3))
                return j;
        return -1;
    };

    const struct Caso {
        const char* nome;
        bool pararBusca;  // "Cancelar" at the walk's first report (one model found by then)
        int pararEm;      // the refit's report at which its "Cancelar" is pressed
        int guardados;
    } casos[] = {{"refit stopped after a whole walk", false, 5, 5}, {"refit stopped after Cancelar", true, 1, 1}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        boxes.clear();
        bool buscaParada = false, visto = false, ativo = false;
        QString linha;
        fw::ProgressHook gancho([&](int passo) {
            naInterface([&] {
                auto* relatorio = janela<CRelatorioRL>();
                if (!relatorio || visto)
                    return;
                if (!relatorio->Recalculando()) {
                    if (c.pararBusca && !buscaParada) {
                        QTest::mouseClick(relatorio->stopButton(), Qt::LeftButton);
                        buscaParada = true;
                    }
                    return;
                }
                if (passo != c.pararEm)
                    return;
                // The window takes the stage's state at its next refresh.
                const QString esperada = QStringLiteral("Recalculando os modelos guardados …\n%1 de %2 modelos recalculados")
                                             .arg(c.pararEm)
                                             .arg(c.pararBusca ? 1 : 50);
                esperar([&] { return relatorio->label()->isVisible() && relatorio->label()->text() == esperada; });
                linha = relatorio->label()->isVisible() ? relatorio->label()->text() : QString();
                ativo = relatorio->stopButton()->isEnabled();
                quoraltest::screenshot(relatorio, QStringLiteral("recalculo-modelos-guardados-%1").arg(c.pararBusca));
                QTest::mouseClick(relatorio->stopButton(), Qt::LeftButton);
                visto = true;
            });
        });
        ASSERT_TRUE(comando(doc, 34209));
        ASSERT_TRUE(visto);
        EXPECT_EQ(buscaParada, c.pararBusca);
        EXPECT_TRUE(ativo) << "the refit's \"Cancelar\" answers";
        const int total = c.pararBusca ? 1 : 50;
        EXPECT_EQ(linha, QStringLiteral("Recalculando os modelos guardados …\n%1 de %2 modelos recalculados").arg(c.pararEm).arg(total));

        const CModeloResultados& r = doc->m_Modelo.Resultados;
        EXPECT_EQ(r.Calculado, 1);
        ASSERT_EQ(r.Ne, c.guardados);
        EXPECT_EQ(r.NeSelec, 0);
        for (const auto& l : doc->m_Dados.Linhas)
            EXPECT_EQ(l->ValoresPorModelo.size(), 0);
        for (int i = 0; i < r.Ne; ++i) {
            const int j = coluna(r, i);
            ASSERT_GE(j, 0) << i;
            EXPECT_EQ(r.b.col(i), inteira.b.col(j)) << i;
            EXPECT_EQ(r.stdt.col(i), inteira.stdt.col(j)) << i;
            EXPECT_EQ(r.CorrelacaoEst(i, 0), inteira.CorrelacaoEst(j, 0)) << i;
            EXPECT_EQ(r.FCalculado(i, 0), inteira.FCalculado(j, 0)) << i;
        }
        // Saved once the choice of the model has shown.
        flush();
        EXPECT_FALSE(doc->IsModified());
        EXPECT_EQ(lerArquivo(doc->GetPathName()).Resultados.Ne, c.guardados);
        const int descartados = total - c.guardados;
        if (descartados > 0) {
            ASSERT_EQ(boxes.calls().size(), 1u);
            EXPECT_EQ(boxes.calls()[0].text,
                      QStringLiteral("O recálculo dos modelos guardados foi interrompido: %1 modelo(s) ainda não "
                                     "recalculado(s) foram descartados. A lista mantém os %2 modelo(s) já recalculados.")
                          .arg(descartados)
                          .arg(c.guardados));
        } else {
            EXPECT_TRUE(boxes.calls().empty());
        }
    }
}

// The session's end stops a search as its "Cancelar" would, at the walk or at the refit: what it
// found by then is no choice of the user's, and the model and its file stay as they were, without
// a message and without asking.
TEST_F(ModelDocCalculo, ASearchStoppedByTheProgramsEndChangesNothing)
{
    CVantroDoc* doc = abrirModelo();
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(comando(doc, 34209));
    flush();
    ASSERT_FALSE(doc->IsModified());
    const int modelos = doc->m_Modelo.Resultados.Ne;
    const Eigen::MatrixXd b = doc->m_Modelo.Resultados.b;
    const QByteArray antes = [&] {
        QFile f(doc->GetPathName());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    ASSERT_FALSE(antes.isEmpty());
    for (const bool naRecalculo : {false, true}) {
        SCOPED_TRACE(naRecalculo ? "at the refit" : "at the walk");
        boxes.clear();
        bool parado = false;
        fw::ProgressHook gancho([&](int) {
            naInterface([&] {
                auto* relatorio = janela<CRelatorioRL>();
                if (!relatorio || parado || relatorio->Recalculando() != naRecalculo)
                    return;
                app->setEnding(true);
                relatorio->requestStop();
                parado = true;
            });
        });
        comando(doc, 34209);
        flush();
        app->setEnding(false);
        EXPECT_TRUE(parado);
        EXPECT_FALSE(doc->IsModified());
        EXPECT_EQ(doc->m_Modelo.Resultados.Ne, modelos);
        EXPECT_EQ(doc->m_Modelo.Resultados.b, b);
        QFile f(doc->GetPathName());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_TRUE(f.readAll() == antes) << "the file was written";
        EXPECT_TRUE(boxes.calls().empty()) << boxes.calls()[0].text.toStdString();
    }
}

// The Durbin-Watson statistic of every kept model runs under its own window: "Cancelar" leaves
// the model, its file and its saved state as they were, without a message; run to its end it
// stores what the direct calculation gives and says so.
TEST_F(ModelDocCalculo, DurbinWatsonRunsUnderItsWindowAndCancelChangesNothing)
{
    registrar(modeldoc::DurbinWatsonDlg, [](CModelo&, int* variavel) {
        *variavel = 0;
        return fw::IDOK;
    });
    CVantroDoc* doc = abrirModelo();
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(comando(doc, 34209));
    flush();
    ASSERT_GT(doc->m_Modelo.Resultados.Ne, 2);
    const CModeloResultados antes = doc->m_Modelo.Resultados;
    boxes.clear();
    bool parado = false;
    QString titulo;
    {
        fw::ProgressHook gancho([&](int passo) {
            if (passo != 2 || parado)
                return;
            naInterface([&] {
                auto* janelaDW = janela<fw::ProgressDialog>();
                ASSERT_NE(janelaDW, nullptr);
                titulo = janelaDW->windowTitle();
                QTest::mouseClick(janelaDW->stopButton(), Qt::LeftButton);
                parado = true;
            });
        });
        ASSERT_TRUE(comando(doc, 34220));
    }
    EXPECT_TRUE(parado);
    EXPECT_EQ(titulo, QStringLiteral("Calculando a estatística de Durbin-Watson"));
    EXPECT_EQ(doc->m_Modelo.Resultados.DW, antes.DW);
    EXPECT_EQ(doc->m_Modelo.Resultados.Metodo, antes.Metodo);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_TRUE(boxes.calls().empty());

    ASSERT_TRUE(comando(doc, 34220));
    EXPECT_FALSE(doc->IsModified());
    // The saved model, its ordering computed again straight.
    CModelo direto;
    CDadosModelo dDireto(g_pXlsEngine.get());
    dDireto.Modelo = &direto;
    ASSERT_TRUE(dDireto.LerModelo(doc->GetPathName().toStdString()));
    EXPECT_EQ(direto.Resultados.Metodo, 0) << "saved";
    direto.Resultados.DW = antes.DW;
    ASSERT_TRUE(CalcularDurbinWatson(&direto, &dDireto, 0));
    EXPECT_EQ(doc->m_Modelo.Resultados.DW, direto.Resultados.DW);
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, QStringLiteral("Cálculos finalizados!"));
}
