// The DEA and non-linear options: what they show and the codes and options they write.
#include "AnalysisFixture.h"

#include "framework/Document.h"
#include "model/analysis/CalcularDEA.h"
#include "model/analysis/FitRNLDlg.h"
#include "model/doc/GridCtrlEx.h"
#include "model/doc/Property.h"
#include "widgets/PropertyGridItem.h"

namespace {

using namespace modeltest;

class ModelFitOpcoes : public ::testing::Test {
protected:
    void SetUp() override
    {
        montarModelo(m, d);  // area, rooms, a text variable, price
        for (int v : {0, 1, 3})
            m.Variaveis.Habilitada[v] = 1;
        for (int r = 0; r < 12; ++r)
            d.Linhas[size_t(r)]->Valores[0] = kArea[r] + ((r % 3) - 1) * 300.0;
        m.Resultados.NvConsid = 3;
    }
    template <class D>
    void abrir(D& dlg)
    {
        dlg.Create();
        analysistest::flush();
    }

    CModelo m;
    CDadosModelo d;
    fw::MessageBoxResponder caixas;
};

TEST_F(ModelFitOpcoes, DeaOpensWithXForEveryVariableAndWritesOnCalcularOnly)
{
    m.DEA.TransformacaoDEA = Eigen::Vector3i(0, 4, 1);
    {
        CCalcularDEA dlg(m, d);
        abrir(dlg);
        quoraltest::screenshot(&dlg, QStringLiteral("CalcularDEA"));
        // The text variable has neither an item nor a row.
        ASSERT_NE(dlg.Item(2), nullptr);
        EXPECT_EQ(dlg.Item(3), nullptr);
        // Its texts are the program's language.
        EXPECT_EQ(dlg.Item(0)->GetParentItem()->GetDescription(), QStringLiteral("Inputs (Variáveis de entrada)"));
        // Whatever codes the model holds, every opening shows "x".
        for (int g = 0; g < 3; ++g)
            EXPECT_EQ(dlg.Item(g)->GetValue(), QStringLiteral("x")) << g;
        EXPECT_EQ(dlg.Grade()->GetRowCount(), 4);
        EXPECT_EQ(dlg.Grade()->GetItemText(3, 1), QStringLiteral("Preço"));
        EXPECT_EQ(dlg.Grade()->GetItemText(2, 3), QStringLiteral("1,0000"));  // the diagonal
        dlg.Item(2)->SetCurrentIndex(2);
        dlg.reject();
    }
    EXPECT_EQ(m.DEA.TransformacaoDEA, Eigen::Vector3i(0, 4, 1));  // cancelled: nothing written
    CCalcularDEA dlg(m, d);
    abrir(dlg);
    dlg.Item(2)->SetCurrentIndex(2);  // ln(x) for the third variable
    dlg.OnOK();
    EXPECT_EQ(dlg.result(), fw::IDOK);
    EXPECT_EQ(m.DEA.TransformacaoDEA, Eigen::Vector3i(0, 0, 2));
    // Opened again after that: "x" again.
    CCalcularDEA outro(m, d);
    abrir(outro);
    EXPECT_EQ(outro.Item(2)->GetValue(), QStringLiteral("x"));
}

TEST_F(ModelFitOpcoes, NonLinearOptionsChecksAndReview)
{
    CModeloResultados& r = m.Resultados;
    r.NeSelec = 0;
    r.Transformacoes.setOnes(3, 1);
    r.Transformacoes(0, 0) = 0;
    r.grau.setConstant(3, 1, 0.25);
    r.b.setConstant(3, 1, 1.5);
    // A coefficient of a 1/y² model's size, and one of 0.
    r.b(1, 0) = 2.59e-8;
    r.b(2, 0) = 0.0;
    m.RNL.Iteracoes = 100;
    m.RNL.Opcoes = Eigen::VectorXd::Constant(5, 0.05);

    struct Caso {
        const char* iteracoes;
        const char* erro;
        QString mensagem;  // empty: accepted
    } casos[] = {
        {"0", "0,001", QStringLiteral("Número de iterações inadequado !")},
        {"500", "1,5", QStringLiteral("Valor para erro inadequado !")},
        {"500", "1", QString()},
    };
    for (const Caso& c : casos) {
        CFitRNLDlg dlg(m);
        abrir(dlg);
        EXPECT_DOUBLE_EQ(dlg.Erro()->GetDouble(), 0.001);  // every opening proposes 0.001
        dlg.Iteracoes()->SetValue(QString::fromUtf8(c.iteracoes));
        dlg.Erro()->SetValue(QString::fromUtf8(c.erro));
        caixas.clear();
        dlg.OnOK();
        if (c.mensagem.isEmpty()) {
            EXPECT_EQ(dlg.result(), fw::IDOK);
            EXPECT_TRUE(caixas.calls().empty());
            EXPECT_EQ(m.RNL.Iteracoes, 500);
            EXPECT_DOUBLE_EQ(m.RNL.Opcoes[0], 1.0);
        } else {
            ASSERT_EQ(caixas.calls().size(), 1u) << c.iteracoes << " " << c.erro;
            EXPECT_EQ(caixas.calls()[0].text, c.mensagem);
            // Refused: the model keeps its options.
            EXPECT_EQ(m.RNL.Iteracoes, 100);
            EXPECT_DOUBLE_EQ(m.RNL.Opcoes[0], 0.05);
        }
    }
    CFitRNLDlg dlg(m);
    abrir(dlg);
    quoraltest::screenshot(&dlg, QStringLiteral("FitRNLDlg"));
    EXPECT_EQ(dlg.Grade()->GetItemText(0, 1), QStringLiteral("x^0,25"));
    EXPECT_EQ(dlg.Grade()->GetItemText(1, 1), QStringLiteral("x"));
    // The start values keep their significant digits; a true zero shows 0.
    EXPECT_EQ(dlg.Grade()->GetItemText(0, 2), QStringLiteral("1,500000"));
    EXPECT_EQ(dlg.Grade()->GetItemText(1, 2), QStringLiteral("0,0000000259"));
    EXPECT_EQ(dlg.Grade()->GetItemText(2, 2), QStringLiteral("0,000000"));
    EXPECT_TRUE(dlg.Grade()->GetItemCheck(2, 5));
    EXPECT_FALSE(dlg.Grade()->GetItemCheck(2, 4));
    EXPECT_TRUE(dlg.Grade()->IsReadOnly());
    // Fechar leaves the options alone.
    dlg.reject();
    EXPECT_EQ(m.RNL.Iteracoes, 500);
    EXPECT_DOUBLE_EQ(m.RNL.Opcoes[0], 1.0);
}

}  // namespace
