// The network training options: what a model opens with, the field checks and what "Iniciar"
// writes.
#include "AnalysisFixture.h"

#include "model/analysis/TreinamentoRNADlg.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>

namespace {

using namespace modeltest;

// Each test gets its own model, seeded partly with values no ordinary choice would leave (no
// neurons, an activation code without a button), so what the dialog puts in their place can be
// told apart from what it merely copies.
class ModelFitTreinamento : public ::testing::Test {
protected:
    void SetUp() override
    {
        montarModelo(m, d);
        m.RNA.NEUROh = 0;
        m.RNA.FatorConv = 0.01;
        m.RNA.toler = 1e-4;
        m.RNA.k = 15;
        m.RNA.Momentum_RNA = 0.5;
        // Method codes count from 1 while the radio buttons are indexed from 0: 3 here must check
        // m_radioMetodo[2], and choosing m_radioMetodo[5] must store 6.
        m.RNA.metodo = 3;
        m.RNA.funcao = 7;
    }
    CModelo m;
    CDadosModelo d;
    // Records the message boxes raised during a test; the calls pile up until clear().
    fw::MessageBoxResponder caixas;
};

TEST_F(ModelFitTreinamento, OpensFromTheModelAndCancelChangesNothing)
{
    // Taken before any dialog exists, because the dialog works on m itself and no earlier state
    // could be read back afterwards.
    const CModeloRNA antes = m.RNA;
    {
        CTreinamentoRNADlg dlg(m);
        dlg.Create();
        quoraltest::screenshot(&dlg, QStringLiteral("TreinamentoRNADlg"));
        // The model holds 0, so the 5 is the dialog's own starting figure.
        EXPECT_EQ(dlg.m_spinNeuronios->value(), 5);
        EXPECT_EQ(dlg.m_editTaxa->text(), QStringLiteral("0,010000000"));
        EXPECT_TRUE(dlg.m_radioMetodo[2]->isChecked());
        EXPECT_TRUE(dlg.m_radioFuncao[0]->isChecked());  // an unknown activation shows "Linear"
        // Without a trained network the start is random and the architecture is free.
        EXPECT_TRUE(dlg.m_checkAleatoria->isChecked());
        EXPECT_FALSE(dlg.m_checkAleatoria->isEnabled());
        EXPECT_TRUE(dlg.m_spinNeuronios->isEnabled());
        EXPECT_FALSE(dlg.m_radioEnvoltoria->isEnabled());
        dlg.reject();
    }
    EXPECT_EQ(m.RNA.NEUROh, antes.NEUROh);
    EXPECT_EQ(m.RNA.Aleatoria, antes.Aleatoria);

    // The same model now counts as trained, which reverses the opening state: the random start is
    // unchecked and the neuron count is locked until that box is ticked.
    m.RNA.RNACalculada = 2;
    m.RNA.NEUROh = 7;
    CTreinamentoRNADlg dlg(m);
    dlg.Create();
    EXPECT_FALSE(dlg.m_checkAleatoria->isChecked());
    EXPECT_FALSE(dlg.m_spinNeuronios->isEnabled());
    dlg.m_checkAleatoria->setChecked(true);
    EXPECT_TRUE(dlg.m_spinNeuronios->isEnabled());
}

// "Envoltória dos dados" only with the model's DEA scores; it starts unchecked, and "Iniciar"
// writes the source chosen.
TEST_F(ModelFitTreinamento, TheEnvelopeSourceNeedsTheDeaScores)
{
    for (const bool dea : {false, true}) {
        SCOPED_TRACE(dea ? "with DEA" : "without DEA");
        m.DEA.DEACalculado = dea ? 1 : 0;
        // Both flags are set again on each pass since m outlives the dialog; starting from 1 makes
        // whichever one the opening clears visible.
        m.RNA.m_bRNA_DEA = 1;
        m.RNA.m_bCalculadoDEA = 1;
        CTreinamentoRNADlg dlg(m);
        dlg.Create();
        EXPECT_EQ(dlg.m_radioEnvoltoria->isEnabled(), dea);
        EXPECT_TRUE(dlg.m_radioAmostra->isChecked());
        // Read before OnOK, so these are changes made by opening alone: without scores m_bRNA_DEA
        // drops to 0, with them m_bCalculadoDEA does.
        EXPECT_EQ(m.RNA.m_bRNA_DEA, dea ? 1 : 0);
        EXPECT_EQ(m.RNA.m_bCalculadoDEA, dea ? 0 : 1);
        if (dea)
            dlg.m_radioEnvoltoria->click();
        dlg.OnOK();
        EXPECT_EQ(dlg.result(), fw::IDOK);
        EXPECT_EQ(m.RNA.m_bRNA_DEA, dea ? 1 : 0);
    }
}

TEST_F(ModelFitTreinamento, FieldChecksMatchTheirMessages)
{
    // The bounds are the training's: a rate from 1e-8 to 100, a momentum up to 10 (below zero
    // too), whatever the messages say.
    struct Caso {
        const char* taxa;
        const char* toler;
        const char* epocas;
        const char* momentum;
        QString mensagem;  // empty: accepted
        // Read only for accepted rows, so refused ones leave them out.
        double taxaGravada = 0, momentumGravado = 0;
    } casos[] = {
        {"0,000000005", "0,001", "1", "1", QStringLiteral("O valor deve estar compreendido entre 0.0000001 e 100!")},
        {"101", "0,001", "1", "1", QStringLiteral("O valor deve estar compreendido entre 0.0000001 e 100!")},
        {"abc", "0,001", "1", "1", QStringLiteral("O valor deve estar compreendido entre 0.0000001 e 100!")},
        {"0,1", "1", "1", "1", QStringLiteral("O valor deve ser inferior a 1!")},
        {"0,1", "0,001", "0", "1", QStringLiteral("O número de épocas deve ser superior a 1!")},
        {"0,1", "0,001", "5", "11", QStringLiteral("O valor deve estar compreendido entre 0 e 1! ")},
        {"0,00000005", "0,001", "1", "0,9", QString(), 5e-8, 0.9},
        {"0,0000001", "0,001", "1", "5", QString(), 1e-7, 5.0},
        {"100", "0,001", "1", "-0,1", QString(), 100.0, -0.1},
    };
    for (const Caso& c : casos) {
        // Copied per row because accepted rows change m for those that follow.
        const CModeloRNA antes = m.RNA;
        CTreinamentoRNADlg dlg(m);
        dlg.Create();
        dlg.m_editTaxa->setText(QString::fromUtf8(c.taxa));
        dlg.m_editToler->setText(QString::fromUtf8(c.toler));
        dlg.m_editEpocas->setText(QString::fromUtf8(c.epocas));
        dlg.m_editMomentum->setText(QString::fromUtf8(c.momentum));
        // Differs from the stored method, so a write made before the checks finish would show in a
        // refused row.
        dlg.m_radioMetodo[5]->setChecked(true);
        // Drops the boxes of earlier rows, so the count below belongs to this OnOK.
        caixas.clear();
        dlg.OnOK();
        if (c.mensagem.isEmpty()) {
            EXPECT_TRUE(caixas.calls().empty()) << c.taxa << " " << c.momentum;
            EXPECT_EQ(dlg.result(), fw::IDOK);
            EXPECT_DOUBLE_EQ(m.RNA.FatorConv, c.taxaGravada);
            EXPECT_EQ(m.RNA.k, 1);
            EXPECT_DOUBLE_EQ(m.RNA.Momentum_RNA, c.momentumGravado);
            EXPECT_EQ(m.RNA.metodo, 6);
            EXPECT_EQ(m.RNA.NEUROh, 5);
            // The unknown code 7 opened on the first button, and accepting stores that button's
            // code.
            EXPECT_EQ(m.RNA.funcao, 1);
            EXPECT_EQ(m.RNA.Aleatoria, 1);
        } else {
            // Exactly one box per refused row; the assertion also guards the indexing that
            // follows.
            ASSERT_EQ(caixas.calls().size(), 1u) << c.taxa << " " << c.epocas << " " << c.momentum;
            EXPECT_EQ(caixas.calls()[0].text, c.mensagem);
            EXPECT_EQ(caixas.calls()[0].icon(), unsigned(fw::MB_ICONEXCLAMATION));
            // Nothing is written before every field passes.
            EXPECT_DOUBLE_EQ(m.RNA.FatorConv, antes.FatorConv);
            EXPECT_EQ(m.RNA.metodo, antes.metodo);
            EXPECT_EQ(m.RNA.NEUROh, antes.NEUROh);
        }
    }
}

}  // namespace
