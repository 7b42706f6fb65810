// The Durbin-Watson ordering and the analysis-of-variance table.
#include "AnalysisFixture.h"

#include "model/analysis/AnaliseVarianciaDlg.h"
#include "model/analysis/DurbinWatsonDlg.h"

#include "framework/StringTable.h"
#include "support/PaintedCaptions.h"
#include "widgets/Look.h"

#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>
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

    // A right click on a header sorts that column at once, in the direction the header shows.
    dlg.show();
    analysistest::flush();
    QHeaderView* h = l->header();
    const auto direito = [&](int coluna) {
        const QPoint p(h->sectionViewportPosition(coluna) + h->sectionSize(coluna) / 2, h->height() / 2);
        QContextMenuEvent menu(QContextMenuEvent::Mouse, p, h->viewport()->mapToGlobal(p));
        QCoreApplication::sendEvent(h->viewport(), &menu);
        analysistest::flush();
    };
    direito(1);
    EXPECT_EQ(dlg.m_nColunaOrdenada, 1);
    EXPECT_TRUE(dlg.m_bAscendente);
    EXPECT_EQ(l->topLevelItem(0)->text(0), QStringLiteral("Não Explicada"));
    dlg.OrdenarPor(1);
    EXPECT_FALSE(dlg.m_bAscendente);
    direito(3);
    EXPECT_EQ(dlg.m_nColunaOrdenada, 3);
    EXPECT_FALSE(dlg.m_bAscendente);
    EXPECT_EQ(h->sortIndicatorSection(), 3);
    EXPECT_EQ(h->sortIndicatorOrder(), Qt::DescendingOrder);
    EXPECT_TRUE(QApplication::activePopupWidget() == nullptr); // no menu
}

// In the program's look the table shows its five columns with their whole captions and every
// button its whole text.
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
    EXPECT_EQ(static_cast<QPushButton*>(dlg.GetDlgItem(6198))->text(), QStringLiteral("Text"));
    EXPECT_EQ(static_cast<QPushButton*>(dlg.GetDlgItem(6197))->text(), QStringLiteral("Back"));
    for (QPushButton* b : dlg.findChildren<QPushButton*>())
        EXPECT_GE(b->width(), b->sizeHint().width()) << b->text().toStdString();
    kit::applyLook(kit::ID_LOOK_SYSTEM);
}

// "Largura mínima da coluna" takes 0 to 100 as the user types them; a width outside is refused
// with the framework's message and not applied (the one before stays), and the box gives the
// typing back to the edit.
TEST_F(ModelFitEstatisticas, AnovaMinimumWidthOutsideItsRangeIsRefusedWithAMessage)
{
    fw::registerFrameworkStrings();  // the program's application object does this at start
    CAnaliseVarianciaDlg dlg(m);
    dlg.Create();
    dlg.show();
    analysistest::flush();
    auto* caixa = static_cast<QCheckBox*>(dlg.GetDlgItem(6195));
    auto* edit = static_cast<QLineEdit*>(dlg.GetDlgItem(6216));
    QHeaderView* h = dlg.Lista()->header();
    QTest::mouseClick(caixa, Qt::LeftButton);
    ASSERT_TRUE(edit->isEnabled());
    const auto digitar = [&](const char* texto) {
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, QString::fromLatin1(texto));
        analysistest::flush();
    };
    digitar("50");
    EXPECT_EQ(h->minimumSectionSize(), 50);
    EXPECT_TRUE(caixas.calls().empty());
    digitar("150");
    ASSERT_EQ(caixas.calls().size(), 1u);
    EXPECT_EQ(caixas.calls()[0].text, QStringLiteral("Digite um número inteiro entre 0 e 100."));
    EXPECT_EQ(h->minimumSectionSize(), 15);  // "15" was the last width it took
    EXPECT_EQ(edit->selectedText(), QStringLiteral("150"));
    // Typed over the refused width, a sound one applies.
    QTest::keyClicks(edit, QStringLiteral("80"));
    analysistest::flush();
    EXPECT_EQ(h->minimumSectionSize(), 80);
    EXPECT_EQ(caixas.calls().size(), 1u);
    // Untied from its box, the width counts no more, and nothing is checked.
    QTest::mouseClick(caixa, Qt::LeftButton);
    EXPECT_EQ(h->minimumSectionSize(), 10);
    EXPECT_FALSE(edit->isEnabled());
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
