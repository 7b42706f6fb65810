// The commands of the result windows as the user gives them in the program: "Desabilitar dados"
// leaves out the selected rows after the save question and on every residual page that lists
// rows, Cook's distances sorted included; the DEA calculated on a model without a regression
// shows its results, and the commands that need the regression say so.

#include "ProgramFixture.h"

#include "framework/ChildFrame.h"
#include "model/doc/MessageRecord.h"
#include "model/doc/XTPPropertyGridNew.h"
#include "model/fit/ModeloLinear.h"
#include "model/views/DCookView.h"
#include "model/views/ResiduosView.h"
#include "support/Screenshot.h"
#include "widgets/PropertyGridItem.h"
#include "widgets/ReportColumn.h"
#include "widgets/ReportControl.h"
#include "widgets/ReportRecord.h"
#include "widgets/SheetTabs.h"

#include <QHeaderView>

namespace {

constexpr int ID_DESABILITAR_DADOS = 34099;

class ComandosResultados : public programtest::ProgramFixture {
protected:
    // The user clicks the row of the list at that position.
    void clickRow(kit::ReportControl& lista, int row)
    {
        const QRect r = lista.visualRect(lista.model()->index(row, 0));
        QTest::mouseClick(lista.viewport(), Qt::LeftButton, {}, r.center());
        settle();
    }

    // The data row number ("Dados") of the list's row at that position.
    static int dado(kit::ReportControl& lista, int row)
    {
        auto* item = dynamic_cast<kit::ReportRecordItemInt*>(lista.GetRows()->GetAt(row)->GetRecord()->GetItem(0));
        return item ? item->GetIntValue() : -1;
    }

    // The data row numbers the model file holds as left out.
    QList<int> excluidasNoArquivo(CVantroDoc* doc)
    {
        CModelo m;
        CDadosModelo d(g_pXlsEngine.get());
        d.Modelo = &m;
        QList<int> r;
        if (!d.LerModelo(doc->GetPathName().toStdString()))
            return {-1};
        for (size_t i = 0; i < d.Linhas.size(); ++i)
            if (d.Linhas[i]->Excluida)
                r << int(i) + 1;
        return r;
    }

    static QStringList abas(fw::ChildFrame* f)
    {
        QStringList t;
        auto* tabs = f ? f->findChild<kit::SheetTabs*>() : nullptr;
        for (int i = 0; tabs && i < tabs->GetItemCount(); ++i)
            t << tabs->GetItemText(i);
        return t;
    }
};

} // namespace

// The model changed and not saved, a row of "Resíduos Regressão" selected: "Desabilitar dados",
// "Sim" to the save question and to the exclusion; the file is saved with the row left out.
TEST_F(ComandosResultados, DisablingRowsAfterTheSaveQuestion)
{
    CVantroDoc* doc = openSearchable();
    ASSERT_NE(doc, nullptr);
    calculate();
    ASSERT_EQ(doc->m_Modelo.Resultados.Calculado, 1);
    auto* v = residualPage<CResiduosView>(doc, QStringLiteral("Resíduos Regressão"));
    ASSERT_NE(v, nullptr);
    clickRow(v->GetReportCtrl(), 3);
    const int linha = dado(v->GetReportCtrl(), 3);
    ASSERT_EQ(linha, 4);
    doc->ModeloAlterado();
    boxes.clear();
    boxes.answers({fw::IDYES, fw::IDYES});
    click(ID_DESABILITAR_DADOS);
    ASSERT_EQ(boxes.calls().size(), 2u);
    EXPECT_TRUE(boxes.calls()[0].text.startsWith(QStringLiteral("Salvar alterações"))) << boxes.calls()[0].text.toStdString();
    EXPECT_EQ(boxes.calls()[1].text, QStringLiteral("Deseja desabilitar os dados selecionados?"));
    EXPECT_FALSE(doc->m_Dados.IsRowConsidered(linha - 1));
    EXPECT_EQ(doc->m_Modelo.Resultados.NdConsid, 11);
    EXPECT_EQ(doc->m_Modelo.Resultados.Calculado, 0);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(excluidasNoArquivo(doc), QList<int>{linha});
    doc->OnCloseDocument();
    settle();
}

// "Distância de Cook" sorted by the distance, the largest first: its row selected, "Desabilitar
// dados" leaves that data row out.
TEST_F(ComandosResultados, DisablingTheRowOfTheLargestCooksDistance)
{
    CVantroDoc* doc = openSearchable();
    ASSERT_NE(doc, nullptr);
    calculate();
    ASSERT_EQ(doc->m_Modelo.Resultados.NdConsid, 12);
    auto* v = residualPage<CDCookView>(doc, QStringLiteral("Distância de Cook"));
    ASSERT_NE(v, nullptr);
    kit::ReportControl& lista = v->GetReportCtrl();
    QHeaderView* cabecalho = lista.header();
    const int coluna = 6;
    ASSERT_EQ(lista.GetColumns()->GetAt(coluna)->GetCaption(), QStringLiteral("Distância de Cook"));
    const QPoint legenda(cabecalho->sectionViewportPosition(coluna) + cabecalho->sectionSize(coluna) / 2,
                         cabecalho->height() / 2);
    const Eigen::VectorXd& cook = v->GetCook();
    Eigen::Index maior = 0;
    cook.maxCoeff(&maior);
    // The largest distance's row on top, by as many clicks on the caption as the order takes.
    for (int i = 0; i < 2 && dado(lista, 0) != int(maior) + 1; ++i) {
        QTest::mouseClick(cabecalho->viewport(), Qt::LeftButton, {}, legenda);
        settle();
    }
    // The model's rows are all considered: the position among them is the data row.
    ASSERT_EQ(dado(lista, 0), int(maior) + 1);
    clickRow(lista, 0);
    boxes.clear();
    boxes.answer(fw::IDYES);
    click(ID_DESABILITAR_DADOS);
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, QStringLiteral("Deseja desabilitar os dados selecionados?"));
    EXPECT_FALSE(doc->m_Dados.IsRowConsidered(int(maior)));
    EXPECT_EQ(doc->m_Modelo.Resultados.NdConsid, 11);
    EXPECT_EQ(excluidasNoArquivo(doc), QList<int>{int(maior) + 1});
    doc->OnCloseDocument();
    settle();
}

// The DEA of a model without a regression: the residual window opens on its page, which shows
// the scores and estimates and leaves blank, with the reason, what divides by the regression's
// deviation; "Resíduos" gives that page again, "Projetar" and "Modelos" say that they need the
// regression. A regression calculated later adds its pages before the DEA's.
TEST_F(ComandosResultados, DeaWithoutARegressionShowsItsResults)
{
    CVantroDoc* doc = openSearchable();
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->m_Modelo.Resultados.Calculado, 0);
    app->updateCommandUI();
    for (int id : {34210, 34211, 34216})
        EXPECT_FALSE(app->action(id)->isEnabled()) << id;
    calculateDea();
    ASSERT_EQ(doc->m_Modelo.DEA.DEACalculado, 1);
    ASSERT_NE(doc->m_pFrameResiduos, nullptr);
    EXPECT_EQ(abas(doc->m_pFrameResiduos), QStringList{QStringLiteral("Resíduos DEA")});
    auto* dea = qobject_cast<CResiduosViewDEA*>(doc->m_pFrameResiduos->GetActiveView());
    ASSERT_NE(dea, nullptr);
    quoraltest::screenshot(frame(), QStringLiteral("program_dea_sem_regressao"), QSize(1366, 768));
    const QString motivo = QString::fromUtf8(TextoIndefinicao(Indefinicao::SemRegressao));
    kit::ReportRecords* linhas = dea->GetReportCtrl().GetRecords();
    ASSERT_EQ(linhas->GetCount(), 12);
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        auto* estimado = dynamic_cast<CXTPReportRecordItemDouble*>(linhas->GetAt(i)->GetItem(4));
        auto* padronizado = dynamic_cast<CXTPReportRecordItemDouble*>(linhas->GetAt(i)->GetItem(7));
        ASSERT_TRUE(estimado && padronizado);
        EXPECT_FALSE(estimado->GetCaption().trimmed().isEmpty());
        EXPECT_EQ(padronizado->GetCaption().trimmed(), QString());
        EXPECT_EQ(padronizado->GetMotivo(), motivo);
    }
    kit::PropertyGridItem* dp = dea->GetGrid()->FindItem(QStringLiteral("DP Estimativa"));
    ASSERT_NE(dp, nullptr);
    EXPECT_EQ(dp->GetValue(), QString());
    EXPECT_TRUE(dea->GetChart().Get_Title_Header().contains(motivo)) << dea->GetChart().Get_Title_Header().toStdString();

    // "Resíduos" opens the window again.
    doc->m_pFrameResiduos->Close();
    settle();
    ASSERT_EQ(doc->m_pFrameResiduos, nullptr);
    click(34210);
    ASSERT_NE(doc->m_pFrameResiduos, nullptr);
    EXPECT_EQ(abas(doc->m_pFrameResiduos), QStringList{QStringLiteral("Resíduos DEA")});

    // "Projetar" and "Modelos" say what they need.
    for (const auto& [id, oQue] : {std::pair<int, const char*>{34211, "A projeção de valores"},
                                   std::pair<int, const char*>{34216, "A escolha do melhor modelo"}}) {
        SCOPED_TRACE(id);
        boxes.clear();
        click(id);
        ASSERT_EQ(boxes.calls().size(), 1u);
        EXPECT_TRUE(boxes.calls()[0].text.startsWith(QString::fromUtf8(oQue) +
                                                     QStringLiteral(" usa os resultados da regressão linear")))
            << boxes.calls()[0].text.toStdString();
    }
    EXPECT_EQ(doc->m_pFrameProjecao, nullptr);

    // The regression calculated: its pages come before the DEA's, whose blanks now have values.
    calculate();
    ASSERT_EQ(doc->m_Modelo.Resultados.Calculado, 1);
    ASSERT_NE(doc->m_pFrameResiduos, nullptr);
    EXPECT_EQ(abas(doc->m_pFrameResiduos), (QStringList{QStringLiteral("Resíduos Regressão"),
                                                        QStringLiteral("Distância de Cook"), QStringLiteral("Resíduos DEA")}));
    dea = doc->m_pFrameResiduos->findChild<CResiduosViewDEA*>();
    ASSERT_NE(dea, nullptr);
    auto* padronizado = dynamic_cast<CXTPReportRecordItemDouble*>(dea->GetReportCtrl().GetRecords()->GetAt(0)->GetItem(7));
    ASSERT_NE(padronizado, nullptr);
    EXPECT_FALSE(padronizado->GetCaption().trimmed().isEmpty());
    EXPECT_EQ(padronizado->GetMotivo(), QString());
    doc->OnCloseDocument();
    settle();
}
