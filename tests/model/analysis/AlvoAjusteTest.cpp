// The target of every fit: each fitting command refuses, before any window opens or anything runs,
// a model without its dependent, with its dependent left out, or whose dependent is zero on every
// considered row; and a network whose stored momentum the options accept trains again.
#include "AnalysisFixture.h"

#include "model/Estatistica.h"
#include "model/analysis/TreinamentoRNADlg.h"
#include "model/fit/RNA.h"

#include <QCryptographicHash>
#include <QFile>
#include <QLineEdit>

namespace {

using namespace modeltest;

QByteArray hashDe(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

class ModelFitAlvo : public ModelDocTest {
protected:
    void SetUp() override
    {
        ModelDocTest::SetUp();
        DefinirPastaPrograma(QUORAL_BIN_DIR);
        RegisterAnalysis();
    }
};

TEST_F(ModelFitAlvo, EveryFitRefusesATargetItWouldNotMean)
{
    // The regression's options accept as they are: the command itself must refuse.
    int opcoesRL = 0;
    registrar(modeldoc::FitRLDlg, [&](CModelo&, CDadosModelo&) {
        ++opcoesRL;
        return fw::IDOK;
    });
    const QString naoHabilitada = QStringLiteral("A variável dependente não está habilitada !");
    struct Estado {
        const char* nome;
        std::function<void(CModelo&, CDadosModelo&)> ajustar;
        QString mensagem;
    };
    // Area, rooms, price (the dependent, variable 2).
    const Estado estados[] = {
        {"sem dependente", [](CModelo& m, CDadosModelo&) { m.Resultados.VarDep = -1; }, naoHabilitada},
        {"dependente fora",
         [](CModelo& m, CDadosModelo&) {
             m.Variaveis.Habilitada[2] = 0;
             m.Resultados.NvConsid = 2;
         },
         naoHabilitada},
        {"alvo zero",
         [](CModelo&, CDadosModelo& d) {
             for (const auto& l : d.Linhas)
                 l->Valores[2] = 0.0;
         },
         QStringLiteral("A variável Preço é constante!")},
    };
    const int comandos[] = {34209, 34205, 34206, 34200, 34208, 34207};
    int n = 0;
    for (const int id : comandos) {
        for (const Estado& e : estados) {
            SCOPED_TRACE(testing::Message() << id << " " << e.nome);
            Forma f;
            f.texto = false;
            const QString path = escrever(QStringLiteral("alvo%1.vtq").arg(++n), f, e.ajustar);
            const QByteArray antes = hashDe(path);
            CVantroDoc* doc = abrir(path);
            ASSERT_NE(doc, nullptr);
            // Calculated, with a trained network: every command is offered.
            CModelo& m = doc->m_Modelo;
            m.Resultados.Calculado = 1;
            m.RNA.RNACalculada = 2;
            EXPECT_TRUE(habilitado(doc, id));
            const TextList nomes = m.Variaveis.Nome;

            int janelas = 0;
            fw::ModalDialogHook gancho([&](QDialog* d) {
                ++janelas;
                d->reject();
            });
            boxes.clear();
            opcoesRL = 0;
            comando(doc, id);
            EXPECT_EQ(janelas, 0);
            ASSERT_EQ(boxes.calls().size(), 1u);
            EXPECT_EQ(boxes.calls()[0].text, e.mensagem);
            EXPECT_EQ(opcoesRL, id == 34209 ? 1 : 0);
            // Nothing ran: the variables where they were, no result, the file as it was.
            EXPECT_EQ(m.Variaveis.Nome, nomes);
            EXPECT_EQ(m.DEA.DEACalculado, 0);
            EXPECT_EQ(m.RNA.bagging, 0);
            EXPECT_EQ(m.Resultados.Metodo, -1);
            EXPECT_FALSE(doc->IsModified());
            EXPECT_EQ(hashDe(path), antes);
            doc->OnCloseDocument();
            flush();
        }
    }
}

TEST_F(ModelFitAlvo, ANetworkWithAStoredMomentumAboveOneTrainsAgain)
{
    Forma f;
    f.texto = false;
    f.linhas = 24;
    const QString path = escrever(QStringLiteral("momento.vtq"), f, [](CModelo& m, CDadosModelo&) {
        CModeloRNA& rna = m.RNA;
        rna.RNACalculada = 2;
        rna.NEUROh = 3;
        rna.funcao = 3;
        rna.metodo = 1;
        rna.k = 10;
        rna.toler = 0;
        rna.m_bRNA_linear_S = 1;
        rna.Momentum_RNA = 5.0;
        rna.W1 = Eigen::MatrixXd::Constant(3, 3, 0.1);
        rna.W1(1, 1) = -0.2;
        rna.W1(2, 0) = 0.3;
        rna.W2 = Eigen::MatrixXd::Constant(1, 4, 0.2);
        rna.lInf = Eigen::VectorXd::Zero(3);
        rna.lSup = Eigen::VectorXd::Ones(3);
    });
    CVantroDoc* doc = abrir(path);
    ASSERT_NE(doc, nullptr);
    ASSERT_DOUBLE_EQ(doc->m_Modelo.RNA.Momentum_RNA, 5.0);
    const Eigen::MatrixXd W1 = doc->m_Modelo.RNA.W1;

    fw::ModalDialogHook gancho([](QDialog* d) {
        auto* dlg = qobject_cast<CTreinamentoRNADlg*>(d);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->m_editMomentum->text(), QStringLiteral("5,000000000"));
        dlg->OnOK();  // "Iniciar" with what the model holds
    });
    comando(doc, 34200);
    ASSERT_EQ(gancho.count(), 1);
    EXPECT_TRUE(boxes.calls().empty());
    const CModeloRNA& rna = doc->m_Modelo.RNA;
    EXPECT_EQ(rna.RNACalculada, 2);
    EXPECT_NE(rna.W1, W1);
    EXPECT_FALSE(doc->IsModified());
    CModelo lido;
    CDadosModelo dados(g_pXlsEngine.get());
    dados.Modelo = &lido;
    ASSERT_TRUE(dados.LerModelo(path.toStdString()));
    EXPECT_DOUBLE_EQ(lido.RNA.Momentum_RNA, 5.0);
    // The price is the network's target: its scaling limits are the price's.
    const double minimo = *std::min_element(std::begin(kPreco), std::end(kPreco));
    const double maximo = *std::max_element(std::begin(kPreco), std::end(kPreco)) * 1.001;
    EXPECT_NEAR(lido.RNA.lInf[2], (4 * minimo - maximo) / 3, 1e-9);
}

}  // namespace
