// The model's long commands when the system refuses thread starts (a machine at its thread limit):
// each start of a command refused in turn, alone and with every later one, gives the result of the
// run where every start was granted, and leaves no window waiting.

#include "../analysis/AnalysisFixture.h"

#include "model/Estatistica.h"
#include "model/analysis/BagginDlg.h"
#include "model/analysis/PruneDlg.h"
#include "model/data/DataIds.h"
#include "model/reports/RegisterModelReports.h"
#include "model/reports/XLSDoc.h"
#include "support/ProgressProperty.h"
#include "support/RefusedThreads.h"
#include "support/Screenshot.h"

#include "ShellWindows.h"
#include "framework/DocTemplate.h"
#include "framework/MainFrame.h"
#include "framework/ProgressDialog.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>

#include <cmath>

namespace {

using namespace modeltest;

constexpr int kLinhas = 200;

// A sale's price from its area, rooms, parking spaces and age, with a little noise so that no
// model fits exactly.
double preco(int i, double area, double quartos, double vagas, double idade)
{
    return 2000.0 * area * (1.0 + 0.1 * quartos + 0.05 * vagas) * (1.0 - 0.005 * idade)
           * (1.0 + 0.05 * std::sin(i * 1.7));
}

// Four regressors over enough sales that the search and the DEA share their work among threads.
void montarAmplo(CModelo& m, CDadosModelo& d)
{
    m.Inicializar(5, 5, kLinhas, 1, 50);
    CModeloVariaveis& v = m.Variaveis;
    v.Nome = {L"Área", L"Quartos", L"Vagas", L"Idade", L"Preço"};
    v.Tipo << 1, 1, 1, 1, 1;
    v.Classificacao << 1, 2, 3, 4, 7;
    v.Decimais << 2, 0, 0, 0, 2;
    m.Resultados.VarDep = 4;
    m.Identificacao.Nome = L"Amplo";
    m.OpcoesRL.Metodo = 1;
    m.OpcoesRL.SeleMod = true;
    for (bool& t : m.OpcoesRL.Transformacoes)
        t = true;
    d.Modelo = &m;
    d.Inicializar(&m, true, true);
    for (int r = 0; r < kLinhas; ++r) {
        const double area = 50.0 + (r * 37) % 200, quartos = 1 + r % 5, vagas = 1 + (r * 7) % 3,
                     idade = 1 + (r * 13) % 40;
        d.Linhas[r]->Valores << area, quartos, vagas, idade, preco(r, area, quartos, vagas, idade);
    }
    d.LinhasProjecao[0]->Valores.head(5) << 120, 3, 1, 10, 0;
}

// Eight regressors, every transformation: a search of billions of combinations, which only its
// "Cancelar" ends.
void montarGrande(CModelo& m, CDadosModelo& d)
{
    constexpr int nv = 9;
    m.Inicializar(nv, nv, kLinhas, 1, 50);
    CModeloVariaveis& v = m.Variaveis;
    v.Nome = {L"Área", L"Quartos", L"Vagas", L"Idade", L"Andar", L"Suítes", L"Frente", L"Fundo", L"Preço"};
    v.Tipo.setConstant(1);
    for (int i = 0; i < nv; ++i)
        v.Classificacao[i] = i + 1 < nv ? 1 : 7;
    v.Decimais.setConstant(2);
    m.Resultados.VarDep = nv - 1;
    m.Identificacao.Nome = L"Grande";
    m.OpcoesRL.Metodo = 1;
    m.OpcoesRL.SeleMod = true;
    for (bool& t : m.OpcoesRL.Transformacoes)
        t = true;
    d.Modelo = &m;
    d.Inicializar(&m, true, true);
    for (int r = 0; r < kLinhas; ++r) {
        Eigen::VectorXd x(nv);
        for (int i = 0; i + 1 < nv; ++i)
            x[i] = 1.0 + (r * (7 + 2 * i)) % (11 + 3 * i);
        x[nv - 1] = preco(r, 50.0 + x[0] * 10, x[1], x[2], x[3]) * (1.0 + 0.01 * x[4]);
        d.Linhas[r]->Valores = x;
    }
}

bool iguais(const NEWMAT::Matrix& a, const NEWMAT::Matrix& b)
{
    if (a.Nrows() != b.Nrows() || a.Ncols() != b.Ncols())
        return false;
    for (int r = 0; r < a.Nrows(); ++r)
        for (int c = 0; c < a.Ncols(); ++c)
            if (a.element(r, c) != b.element(r, c))
                return false;
    return true;
}

class ModelThreads : public ModelDocTest {
protected:
    void SetUp() override
    {
        ModelDocTest::SetUp();
        DefinirPastaPrograma(QUORAL_BIN_DIR);
        RegisterAnalysis();
        // The options dialogs, which start no thread, stand aside: the model's options as they are.
        registrar(modeldoc::FitRLDlg, [](CModelo&, CDadosModelo&) { return int(fw::IDOK); });
        registrar(modeldoc::Resultados, [](CVantroDoc*, int) { return int(fw::IDCANCEL); });
        registrar(modeldoc::CalcularDEA, [](CVantroDoc*) { return int(fw::IDOK); });
        registrar(modeldoc::FitRNLDlg, [](CModelo&) { return int(fw::IDOK); });
        // The network's options as the first training left them (analysistest::treinarRede).
        registrar(modeldoc::TreinamentoRNADlg, [](CVantroDoc*) { return int(fw::IDOK); });
    }
    void TearDown() override
    {
        ModelDocTest::TearDown();
        DefinirPastaPrograma({});
    }

    CVantroDoc* abrirAmplo()
    {
        const QString path = dir.filePath(QStringLiteral("amplo%1.vtq").arg(++m_nAbertos));
        CModelo m;
        CDadosModelo d(g_pXlsEngine.get());
        montarAmplo(m, d);
        EXPECT_TRUE(d.SalvarModelo(path.toStdString(), true));
        return abrir(path);
    }

    CVantroDoc* abrirGrande()
    {
        const QString path = dir.filePath(QStringLiteral("grande%1.vtq").arg(++m_nAbertos));
        CModelo m;
        CDadosModelo d(g_pXlsEngine.get());
        montarGrande(m, d);
        EXPECT_TRUE(d.SalvarModelo(path.toStdString(), true));
        return abrir(path);
    }

    // A document whose network has been trained, as the bagging and pruning tests have it.
    CVantroDoc* abrirTreinado()
    {
        Forma f;
        f.texto = false;
        f.linhas = 24;
        CVantroDoc* doc = abrir(escrever(QStringLiteral("rede.vtq"), f));
        if (!doc)
            return nullptr;
        EXPECT_TRUE(analysistest::treinarRede(doc));
        doc->SetModifiedFlag(false);
        return doc;
    }

    void fechar(CVantroDoc* doc)
    {
        doc->SetModifiedFlag(false);
        doc->OnCloseDocument();
        flush();
    }

    // No window is left waiting for the work, and the program takes commands again.
    void nadaEspera(const std::string& what)
    {
        flush();
        EXPECT_FALSE(app->isBusy()) << what;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* p = qobject_cast<fw::ProgressDialog*>(w)) {
                EXPECT_FALSE(p->isVisible()) << what << ": " << p->windowTitle().toStdString();
            }
        }
    }

    int m_nAbertos = 0;
};

// The two ways long work runs: on a worker, and on the interface thread when no thread starts.
struct Modo {
    bool recusar;
    const char* nome;
};
constexpr Modo kModos[] = {{false, "on a worker"}, {true, "every start refused"}};

QByteArray bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs the command as the user does and presses "Cancelar" half-way, with every start refused
// or not.
quoraltest::Cancelamento cancelar(const Modo& modo, const std::function<void()>& comando,
                                  const QString& botao = QStringLiteral("Cancelar"),
                                  const std::function<void()>& enquanto = {})
{
    std::unique_ptr<RefusedThreads> recusa;
    if (modo.recusar)
        recusa = std::make_unique<RefusedThreads>(0);
    return quoraltest::cancelarNoMeio(comando, botao, enquanto);
}

} // namespace

TEST_F(ModelThreads, SearchFindsTheSameModelsWhateverStartIsRefused)
{
    CVantroDoc* doc = nullptr;
    bool referencia = true;
    Eigen::MatrixXd b;
    Eigen::MatrixXi transformacoes;
    int modelos = 0;
    const int starts = forEachRefusal([&] { doc = abrirAmplo(); }, [&](const std::string& what) {
        ASSERT_NE(doc, nullptr);
        boxes.clear();
        comando(doc, 34209);
        nadaEspera(what);
        const CModeloResultados& r = doc->m_Modelo.Resultados;
        EXPECT_EQ(r.Calculado, 1) << what;
        EXPECT_TRUE(boxes.calls().empty()) << what << ": " << boxes.calls()[0].text.toStdString();
        if (referencia) {
            referencia = false;
            b = r.b;
            transformacoes = r.Transformacoes;
            modelos = r.Ne;
            EXPECT_GT(modelos, 1);
        } else {
            EXPECT_EQ(r.Ne, modelos) << what;
            EXPECT_EQ(r.b, b) << what;
            EXPECT_EQ(r.Transformacoes, transformacoes) << what;
        }
        fechar(doc);
    });
    EXPECT_GE(starts, 3) << "the progress window's worker and at least two of the search's";
}

TEST_F(ModelThreads, DeaAndTheNonLinearFitGiveTheSameResultsWhateverStartIsRefused)
{
    CVantroDoc* doc = abrirAmplo();
    ASSERT_NE(doc, nullptr);
    comando(doc, 34209);
    ASSERT_EQ(doc->m_Modelo.Resultados.Calculado, 1);
    flush();

    NEWMAT::Matrix dea1, dea2;
    bool referencia = true;
    const int startsDea = forEachRefusal(
        [&] {
            doc->m_Modelo.DEA.DEACalculado = 0;
            doc->m_Dados.DEA1.CleanUp();
            doc->m_Dados.DEA2.CleanUp();
            boxes.clear();
        },
        [&](const std::string& what) {
            comando(doc, 34205);
            nadaEspera(what);
            // Ended without a word, whichever thread ran it.
            EXPECT_TRUE(boxes.calls().empty()) << what;
            EXPECT_EQ(doc->m_Modelo.DEA.DEACalculado, 1) << what;
            if (referencia) {
                referencia = false;
                dea1 = doc->m_Dados.DEA1;
                dea2 = doc->m_Dados.DEA2;
                EXPECT_EQ(dea1.Ncols(), kLinhas);
            } else {
                EXPECT_TRUE(iguais(doc->m_Dados.DEA1, dea1)) << what;
                EXPECT_TRUE(iguais(doc->m_Dados.DEA2, dea2)) << what;
            }
        });
    EXPECT_GE(startsDea, 3) << "the progress window's worker and at least two of the DEA's";

    // The fit shows what it found in a message: the same text whichever thread ran it.
    QString mostrado;
    forEachRefusal([&] { boxes.clear(); },
                   [&](const std::string& what) {
                       comando(doc, 34206);
                       nadaEspera(what);
                       ASSERT_EQ(boxes.calls().size(), 1u) << what;
                       if (mostrado.isEmpty()) {
                           mostrado = boxes.calls()[0].text;
                       } else {
                           EXPECT_EQ(boxes.calls()[0].text, mostrado) << what;
                       }
                   });
    EXPECT_FALSE(mostrado.isEmpty());
}

TEST_F(ModelThreads, TrainingBaggingAndPruningGiveTheSameNetworksWhateverStartIsRefused)
{
    CVantroDoc* doc = abrirTreinado();
    ASSERT_NE(doc, nullptr);
    CModeloRNA& rna = doc->m_Modelo.RNA;

    // The training from a random start: the same start, so the same network, on any thread.
    Eigen::MatrixXd W1, W2;
    forEachRefusal([&] { rna.RNACalculada = 0; rna.W1.resize(0, 0); boxes.clear(); },
                   [&](const std::string& what) {
                       comando(doc, 34200);
                       nadaEspera(what);
                       EXPECT_TRUE(boxes.calls().empty()) << what << ": " << boxes.calls()[0].text.toStdString();
                       ASSERT_EQ(rna.RNACalculada, 2) << what;
                       if (W1.size() == 0) {
                           W1 = rna.W1;
                           W2 = rna.W2;
                       } else {
                           EXPECT_EQ(rna.W1, W1) << what;
                           EXPECT_EQ(rna.W2, W2) << what;
                       }
                   });

    // Bagging's networks, each from the seed of its index, on the dialog's worker and its own.
    NEWMAT::Matrix conjunto;
    const int startsBagging = forEachRefusal([&](const std::string& what) {
        boxes.clear();
        fw::ModalDialogHook gancho([&](QDialog* d) {
            auto* dlg = qobject_cast<CBagginDlg*>(d);
            ASSERT_NE(dlg, nullptr) << what;
            dlg->Redes()->setValue(4);
            static_cast<QLineEdit*>(dlg->GetDlgItem(6372))->setText(QStringLiteral("6"));
            EXPECT_TRUE(dlg->OnIniciar()) << what;
            nadaEspera(what);
            if (conjunto.Ncols() == 0) {
                conjunto = dlg->m_PesosBagging;
            } else {
                EXPECT_TRUE(iguais(dlg->m_PesosBagging, conjunto)) << what;
            }
            dlg->OnCancel();
        });
        comando(doc, 34208);
        EXPECT_EQ(gancho.count(), 1) << what;
        EXPECT_TRUE(boxes.calls().empty()) << what << ": " << boxes.calls()[0].text.toStdString();
    });
    EXPECT_EQ(conjunto.Ncols(), 4);
    EXPECT_GE(startsBagging, 2) << "the progress window's worker and at least one of the bagging's";

    // Pruning's steps, closed without applying one.
    std::vector<std::vector<double>> passos;
    forEachRefusal([&](const std::string& what) {
        boxes.clear();
        fw::ModalDialogHook gancho([&](QDialog* d) {
            auto* dlg = qobject_cast<CPruneDlg*>(d);
            ASSERT_NE(dlg, nullptr) << what;
            static_cast<QSpinBox*>(dlg->GetDlgItem(6380))->setValue(3);
            EXPECT_TRUE(dlg->OnIniciar()) << what;
            nadaEspera(what);
            if (passos.empty()) {
                passos = dlg->m_Pesos;
            } else {
                EXPECT_EQ(dlg->m_Pesos, passos) << what;
            }
            dlg->reject();
        });
        comando(doc, 34207);
        EXPECT_EQ(gancho.count(), 1) << what;
    });
    EXPECT_GE(passos.size(), 3u);
}

// "Cancelar" of the search, the DEA and the non-linear fit, on a worker and on the interface
// thread: the window was painted and moved and the work stopped short. The search keeps the models
// it found so far, saved with the model (or, stopped before the first, keeps nothing and says
// why); the DEA and the fit leave the model, its file and its saved state as they were, without
// a message.
TEST_F(ModelThreads, CancelLeavesTheModelAndItsFileAsTheyWere)
{
    for (const Modo& modo : kModos) {
        SCOPED_TRACE(modo.nome);
        CVantroDoc* grande = abrirGrande();
        ASSERT_NE(grande, nullptr);
        const QByteArray antes = bytes(grande->GetPathName());
        const std::vector<std::wstring> nomes = grande->m_Modelo.Variaveis.Nome;
        boxes.clear();
        const quoraltest::Cancelamento busca = cancelar(modo, [&] { comando(grande, 34209); });
        EXPECT_TRUE(busca.ok()) << busca.porque();
        EXPECT_LT(busca.ultimo, 1000) << "the search stopped short";
        nadaEspera(modo.nome);
        EXPECT_FALSE(grande->IsModified());
        if (grande->m_Modelo.Resultados.Calculado != 0) {
            // The search's library keeps its units of work to itself: what its workers still fit after
            // the stop is bounded by the search's own tests, which link its code in.
            EXPECT_GT(grande->m_Modelo.Resultados.Ne, 0) << "the models found before the stop";
            EXPECT_NE(bytes(grande->GetPathName()), antes) << "saved with the model";
        } else {
            EXPECT_EQ(grande->m_Modelo.Variaveis.Nome, nomes);
            EXPECT_EQ(bytes(grande->GetPathName()), antes);
            ASSERT_EQ(boxes.calls().size(), 1u);
            EXPECT_EQ(boxes.calls()[0].text, QStringLiteral("Cálculo cancelado antes de encontrar um modelo."));
        }
        fechar(grande);

        // A calculated model for the DEA and the fit.
        CVantroDoc* doc = abrirAmplo();
        ASSERT_NE(doc, nullptr);
        const QString arquivo = doc->GetPathName();
        comando(doc, 34209);
        ASSERT_EQ(doc->m_Modelo.Resultados.Calculado, 1);
        flush();
        const QByteArray calculado = bytes(arquivo);
        ASSERT_FALSE(doc->IsModified());
        boxes.clear();
        const quoraltest::Cancelamento dea = cancelar(modo, [&] { comando(doc, 34205); });
        EXPECT_TRUE(dea.ok()) << dea.porque();
        EXPECT_LT(dea.ultimo, 2 * kLinhas) << "the DEA stopped short";
        nadaEspera(modo.nome);
        EXPECT_EQ(doc->m_Modelo.DEA.DEACalculado, 0);
        EXPECT_EQ(doc->m_Dados.DEA1.Ncols(), 0) << "no score stored";
        EXPECT_FALSE(doc->IsModified());
        EXPECT_EQ(bytes(arquivo), calculado) << "nothing saved";

        // A fit that would run its iterations to the end: no tolerance ends it early.
        registrar(modeldoc::FitRNLDlg, [](CModelo& m) {
            m.RNL.Iteracoes = 100000;
            m.RNL.Opcoes = Eigen::VectorXd::Constant(5, 1e-300);
            m.RNL.Opcoes[4] = 1e-7;
            return int(fw::IDOK);
        });
        const quoraltest::Cancelamento ajuste = cancelar(modo, [&] { comando(doc, 34206); });
        EXPECT_TRUE(ajuste.ok()) << ajuste.porque();
        nadaEspera(modo.nome);
        EXPECT_FALSE(doc->IsModified());
        EXPECT_EQ(bytes(arquivo), calculado);
        EXPECT_TRUE(boxes.calls().empty()) << boxes.calls()[0].text.toStdString();
        fechar(doc);
    }
}

// Training stops on "Finalizar" within its epoch, keeping the epochs done; bagging
// and pruning stop on "Cancelar" keeping nothing, their dialogs closed to a second run and to
// closing while the first runs.
TEST_F(ModelThreads, TrainingBaggingAndPruningStopHalfWay)
{
    for (const Modo& modo : kModos) {
        SCOPED_TRACE(modo.nome);
        CVantroDoc* doc = abrirTreinado();
        ASSERT_NE(doc, nullptr);
        const QString arquivo = doc->GetPathName();
        CModeloRNA& rna = doc->m_Modelo.RNA;

        registrar(modeldoc::TreinamentoRNADlg, [](CVantroDoc* d) {
            d->m_Modelo.RNA.k = 1000000;
            d->m_Modelo.RNA.toler = 0;
            return int(fw::IDOK);
        });
        boxes.clear();
        const quoraltest::Cancelamento treino =
            cancelar(modo, [&] { comando(doc, 34200); }, QStringLiteral("Finalizar"));
        EXPECT_TRUE(treino.ok()) << treino.porque();
        nadaEspera(modo.nome);
        EXPECT_LT(rna.k, 1000000) << "stopped within the epochs asked";
        EXPECT_TRUE(boxes.calls().empty()) << boxes.calls()[0].text.toStdString();
        EXPECT_FALSE(doc->IsModified()) << "the network of the epochs done is saved";
        const QByteArray antes = bytes(arquivo);
        const Eigen::MatrixXd W1 = rna.W1, W2 = rna.W2;

        boxes.clear();
        fw::ModalDialogHook bagging([&](QDialog* d) {
            auto* dlg = qobject_cast<CBagginDlg*>(d);
            ASSERT_NE(dlg, nullptr);
            dlg->Redes()->setValue(100);
            static_cast<QLineEdit*>(dlg->GetDlgItem(6372))->setText(QStringLiteral("2000"));
            bool iniciou = true;
            const quoraltest::Cancelamento c = cancelar(modo, [&] { iniciou = dlg->OnIniciar(); }, QStringLiteral("Cancelar"), [&] {
                // A second run or the dialog's end cannot come while the first runs.
                EXPECT_FALSE(dlg->Iniciar()->isEnabled());
                EXPECT_FALSE(dlg->Redes()->isEnabled());
                dlg->reject();
                EXPECT_TRUE(dlg->isVisible());
            });
            EXPECT_TRUE(c.ok()) << c.porque();
            EXPECT_LT(c.ultimo, 100) << "stopped before the last network";
            EXPECT_FALSE(iniciou);
            EXPECT_FALSE(dlg->m_bExecutado);
            EXPECT_TRUE(dlg->Iniciar()->isEnabled()) << "a new run may start now";
            dlg->OnCancel();
        });
        comando(doc, 34208);
        EXPECT_EQ(bagging.count(), 1);
        nadaEspera(modo.nome);
        ASSERT_EQ(boxes.calls().size(), 1u);
        EXPECT_EQ(boxes.calls()[0].text, QStringLiteral("O bagging foi interrompido: nenhuma rede foi guardada."));
        EXPECT_EQ(rna.bagging, 0);

        fw::ModalDialogHook poda([&](QDialog* d) {
            auto* dlg = qobject_cast<CPruneDlg*>(d);
            ASSERT_NE(dlg, nullptr);
            static_cast<QSpinBox*>(dlg->GetDlgItem(6380))->setValue(10000);
            bool iniciou = true;
            const quoraltest::Cancelamento c = cancelar(modo, [&] { iniciou = dlg->OnIniciar(); }, QStringLiteral("Cancelar"), [&] {
                EXPECT_FALSE(dlg->Iniciar()->isEnabled());
                EXPECT_FALSE(dlg->Fechar()->isEnabled());
                EXPECT_FALSE(dlg->GetDlgItem(6380)->isEnabled());
                dlg->reject();
                dlg->accept();
                EXPECT_TRUE(dlg->isVisible());
            });
            EXPECT_TRUE(c.ok()) << c.porque();
            EXPECT_LT(c.ultimo, dlg->m_nPesosW1 + dlg->m_nPesosW2) << "stopped before the last step";
            EXPECT_FALSE(iniciou);
            // Nothing to choose after a stopped run: the network stays as it was.
            for (int i = 0; i < 4; ++i) {
                EXPECT_FALSE(dlg->Escolha(i)->isEnabled());
            }
            EXPECT_EQ(dlg->Fechar()->text(), QStringLiteral("&Fechar"));
            EXPECT_TRUE(dlg->Iniciar()->isEnabled());
            dlg->reject();
        });
        comando(doc, 34207);
        EXPECT_EQ(poda.count(), 1);
        nadaEspera(modo.nome);
        EXPECT_EQ(rna.W1, W1);
        EXPECT_EQ(rna.W2, W2);
        EXPECT_FALSE(doc->IsModified());
        EXPECT_EQ(bytes(arquivo), antes);
        fechar(doc);
    }
}

// "Cancelar" of the model's report workbook: the window was painted and moved, the report stopped
// before its last sheet, and the workbook of that name is the old one; the stop needs no word.
// The same when the report waits on the reading of a workbook.
TEST_F(ModelThreads, CancelledReportWorkbookKeepsTheOldFile)
{
    CVantroDoc* doc = abrirAmplo();
    ASSERT_NE(doc, nullptr);
    comando(doc, 34209);
    ASSERT_EQ(doc->m_Modelo.Resultados.Calculado, 1);
    flush();
    const QString path = dir.filePath(QStringLiteral("relatorio.xlsx"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("antigo");
    }
    for (const Modo& modo : kModos) {
        SCOPED_TRACE(modo.nome);
        int escrito = -1;
        doc->m_Dados.Erro = {};
        const quoraltest::Cancelamento c =
            cancelar(modo, [&] { escrito = doc->m_Dados.ExportarExcel(path.toStdString()); });
        EXPECT_TRUE(c.ok()) << c.porque();
        EXPECT_LT(c.ultimo, 9 + 3 * kLinhas) << "stopped before the last sheet";
        nadaEspera(modo.nome);
        EXPECT_EQ(escrito, 0);
        EXPECT_TRUE(doc->m_Dados.Erro.Cancelado);
        EXPECT_EQ(bytes(path), QByteArray("antigo"));
    }
    // The report reads the variable catalogue as it runs: a reading that does not end (its reader
    // held still) stops at "Cancelar" as the report does.
    for (const Modo& modo : kModos) {
        SCOPED_TRACE(std::string(modo.nome) + ", reading the catalogue");
        int escrito = -1;
        doc->m_Dados.Erro = {};
        const quoraltest::LeituraCancelada c = quoraltest::cancelarNaLeitura(QStringLiteral("Relatório do modelo"), [&] {
            std::unique_ptr<RefusedThreads> recusa;
            if (modo.recusar)
                recusa = std::make_unique<RefusedThreads>(0);
            escrito = doc->m_Dados.ExportarExcel(path.toStdString());
        });
        EXPECT_TRUE(c.ok()) << c.porque();
        nadaEspera(modo.nome);
        EXPECT_EQ(escrito, 0);
        EXPECT_TRUE(doc->m_Dados.Erro.Cancelado) << QString::fromStdWString(doc->m_Dados.Erro.Texto).toStdString();
        EXPECT_EQ(bytes(path), QByteArray("antigo"));
    }
}

// A workbook opened in the worksheet window is read while the window is made; a reading that takes
// long shows its progress window, whose "Cancelar" ends the reader and opens nothing, with no
// message. The same workbook then opens, on a worker and with every start refused.
TEST_F(ModelThreads, AWorkbookReadingForTheWorksheetWindowStopsAtCancelar)
{
    RegisterModelReports();
    modeldata::RegistrarTextosDados();
    fw::DocTemplate* planilhas = app->AddDocTemplate(shell::windows().Find(shell::TemplatePlanilha)());
    const QString livro = livroPequeno(dir.filePath(QStringLiteral("amostra.xlsx")));
    const auto janelas = [&] { return app->mainFrame()->findChildren<QMdiSubWindow*>().size(); };
    const qsizetype antes = janelas();
    // The progress window as the user sees it.
    QTimer retrato;
    retrato.setInterval(5);
    QObject::connect(&retrato, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowTitle() == QStringLiteral("Abrir planilha")) {
                quoraltest::screenshot(w, QStringLiteral("worksheet_reading_progress"));
                retrato.stop();
            }
    });
    retrato.start();
    for (const Modo& modo : kModos) {
        SCOPED_TRACE(modo.nome);
        boxes.clear();
        fw::Document* aberto = nullptr;
        const quoraltest::LeituraCancelada c = quoraltest::cancelarNaLeitura(
            QStringLiteral("Abrir planilha"),
            [&] {
                std::unique_ptr<RefusedThreads> recusa;
                if (modo.recusar)
                    recusa = std::make_unique<RefusedThreads>(0);
                aberto = planilhas->OpenDocumentFile(livro, false, true);
            },
            QStringLiteral("Cancelar"), true);
        EXPECT_TRUE(c.ok()) << c.porque();
        EXPECT_EQ(aberto, nullptr);
        nadaEspera(modo.nome);
        EXPECT_TRUE(boxes.calls().empty()) << boxes.calls()[0].text.toStdString();
        EXPECT_EQ(janelas(), antes);
        EXPECT_TRUE(quoraltest::progresso::leitores().empty());

        {
            std::unique_ptr<RefusedThreads> recusa;
            if (modo.recusar)
                recusa = std::make_unique<RefusedThreads>(0);
            auto* doc = qobject_cast<CXLSDoc*>(planilhas->OpenDocumentFile(livro, false, true));
            ASSERT_NE(doc, nullptr);
            ASSERT_TRUE(doc->m_pWorkbook);
            EXPECT_EQ(doc->m_nPlanilhas, 1);
            EXPECT_FALSE(doc->m_areas.empty()) << "the catalogue's areas reach the window";
            doc->OnCloseDocument();
        }
        nadaEspera(modo.nome);
        EXPECT_TRUE(boxes.calls().empty()) << boxes.calls()[0].text.toStdString();
    }
}
