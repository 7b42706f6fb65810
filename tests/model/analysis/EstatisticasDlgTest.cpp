// The Durbin-Watson ordering and the analysis-of-variance table.
#include "AnalysisFixture.h"

#include "model/analysis/AnaliseVarianciaDlg.h"
#include "model/analysis/DurbinWatsonDlg.h"

#include "support/PaintedCaptions.h"
#include "widgets/Look.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QListWidget>
#include <QTreeWidget>

#include <algorithm>

namespace {

using namespace modeltest;

class ModelFitEstatisticas : public ::testing::Test {
protected:
    void SetUp() override
    {
        montarModelo(m, d);
        for (int v : {0, 1, 3})
            m.Variaveis.Habilitada[v] = 1;
        m.Resultados.NvConsid = 3;
        m.Resultados.NdConsid = 20;
        m.Resultados.NeSelec = 0;
        m.Resultados.SQTotal.setConstant(1, 1, 250.25);
        m.Resultados.SQResiduos.setConstant(1, 1, 50.5);
        m.Resultados.FCalculado.setConstant(1, 1, 33.6188);
    }
    static QStringList linha(QTreeWidget* l, int i)
    {
        QStringList r;
        for (int c = 0; c < 5; ++c)
            r << l->topLevelItem(i)->text(c);
        return r;
    }

    CModelo m;
    CDadosModelo d;
    fw::MessageBoxResponder caixas;
};

TEST_F(ModelFitEstatisticas, DurbinWatsonNeedsAVariable)
{
    CDurbinWatsonDlg dlg(m);
    dlg.Create();
    quoraltest::screenshot(&dlg, QStringLiteral("DurbinWatsonDlg"));
    // The enabled numeric variables only: the text variable is no position.
    ASSERT_EQ(dlg.Lista()->count(), 3);
    EXPECT_EQ(dlg.Lista()->item(2)->text(), QStringLiteral("Preço"));
    dlg.OnOK();
    ASSERT_EQ(caixas.calls().size(), 1u);
    EXPECT_EQ(caixas.calls()[0].text, QStringLiteral("Selecione a variável para o cálculo!"));
    EXPECT_TRUE(dlg.isVisible());
    dlg.Lista()->setCurrentRow(1);
    dlg.OnOK();
    EXPECT_EQ(dlg.result(), fw::IDOK);
    EXPECT_EQ(dlg.m_nVariavel, 1);
}

TEST_F(ModelFitEstatisticas, AnovaTableTextsAndSorting)
{
    CAnaliseVarianciaDlg dlg(m);
    dlg.Create();
    analysistest::flush();
    quoraltest::screenshot(&dlg, QStringLiteral("AnaliseVarianciaDlg"));
    QTreeWidget* l = dlg.Lista();
    ASSERT_EQ(l->topLevelItemCount(), 3);
    EXPECT_EQ(linha(l, 0), (QStringList{"Explicada", "200", "2", "99,8750", "33,62"}));
    EXPECT_EQ(linha(l, 1), (QStringList{"Não Explicada", "50,500000", "17", "2,9706", ""}));
    EXPECT_EQ(linha(l, 2), (QStringList{"Total", "250", "19", "", ""}));
    EXPECT_TRUE(l->header()->font().bold());

    // Sum of squares: the same column twice sorts ascending then descending; another ascending.
    dlg.OrdenarPor(1);
    EXPECT_EQ(l->topLevelItem(0)->text(0), QStringLiteral("Não Explicada"));
    dlg.OrdenarPor(1);
    EXPECT_EQ(l->topLevelItem(0)->text(0), QStringLiteral("Total"));
    EXPECT_FALSE(dlg.m_bAscendente);
    dlg.OrdenarPor(2);
    EXPECT_TRUE(dlg.m_bAscendente);
    EXPECT_EQ(l->topLevelItem(0)->text(0), QStringLiteral("Explicada"));
}

// In the program's look the table shows its five columns with their whole captions and every
// button its whole text; the colour buttons speak Portuguese.
TEST_F(ModelFitEstatisticas, AnovaShowsEveryColumnAndButtonWhole)
{
    ASSERT_TRUE(kit::applyLook(6384));
    CAnaliseVarianciaDlg dlg(m);
    dlg.Create();
    analysistest::flush();
    quoraltest::screenshot(&dlg, QStringLiteral("AnaliseVarianciaDlg_aparencia"));
    QTreeWidget* l = dlg.Lista();
    EXPECT_LE(l->header()->length(), l->viewport()->width());
    // Whole, and bold as "Texto em negrito" asks.
    for (const quoraltest::PaintedCaption& c : quoraltest::paintedCaptions(l->header())) {
        EXPECT_EQ(c.painted, c.caption);
        EXPECT_TRUE(c.font.bold()) << c.caption.toStdString();
    }
    EXPECT_EQ(static_cast<QPushButton*>(dlg.GetDlgItem(6198))->text(), QStringLiteral("Cor da Fonte"));
    EXPECT_EQ(static_cast<QPushButton*>(dlg.GetDlgItem(6197))->text(), QStringLiteral("Cor de Fundo"));
    for (QPushButton* b : dlg.findChildren<QPushButton*>())
        EXPECT_GE(b->width(), b->sizeHint().width()) << b->text().toStdString();
    kit::applyLook(kit::ID_LOOK_SYSTEM);
}

// No degrees of freedom left: "Erro" where a figure divides by them, and F blank with the reason,
// as it is over an exact fit (no residual sum of squares).
TEST_F(ModelFitEstatisticas, AnovaWithoutDegreesOfFreedomShowsErroAndFItsReason)
{
    const struct {
        int nd;
        double sqResid;
        const char* motivo;
    } casos[] = {{3, 50.5, "Dados insuficientes: o número de dados deve ser maior que o de variáveis."},
                 {20, 0.0, "Ajuste exato: a variância residual é nula."}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.motivo);
        m.Resultados.NdConsid = caso.nd;
        m.Resultados.SQResiduos(0, 0) = caso.sqResid;
        CAnaliseVarianciaDlg dlg(m);
        dlg.Create();
        if (caso.nd == 3) {
            EXPECT_EQ(dlg.Lista()->topLevelItem(1)->text(2), QStringLiteral("Erro"));
            EXPECT_EQ(dlg.Lista()->topLevelItem(1)->text(3), QStringLiteral("Erro"));
        }
        EXPECT_TRUE(dlg.Lista()->topLevelItem(0)->text(4).isEmpty());
        EXPECT_EQ(dlg.Lista()->topLevelItem(0)->toolTip(4), QString::fromUtf8(caso.motivo));
        const QList<QLabel*> notas = dlg.findChildren<QLabel*>();
        EXPECT_TRUE(std::any_of(notas.begin(), notas.end(), [&](QLabel* l) {
            return !l->isHidden() && l->text() == QStringLiteral("Em branco: ") + QString::fromUtf8(caso.motivo);
        }));
    }
}

}  // namespace
