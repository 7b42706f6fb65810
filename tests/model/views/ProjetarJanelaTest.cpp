// The projection window on calculated models: its frame, grids and tool bar, the current item
// typed in the form, the items grid's limits and what a save stores, and the summary command.
#include "ProjecaoFixture.h"

#include "model/views/ProjecaoRL.h"
#include "model/views/ProjetarFrame.h"
#include "model/views/ProjetarGrafView.h"
#include "model/views/ProjetarViews.h"
#include "model/doc/MessageRecord.h"
#include "model/reports/RelatorioEstatistico.h"

#include "charts/Plotvia.h"
#include "framework/Numbers.h"
#include "widgets/ReportControl.h"
#include "widgets/ReportRecord.h"
#include "widgets/DockingPane.h"

#include <QLabel>
#include "widgets/PropertyGrid.h"
#include "widgets/PropertyGridItem.h"
#include "widgets/SheetTabs.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <QTest>
#include <QToolBar>

#include <cmath>
#include <vector>

using namespace viewstest;

namespace {

class ModelViewsProjecao : public ModelViewsTest {
protected:
    static QString numero(double v, int dec = 2)
    {
        QString s;
        FormatDouble(s, v, dec);
        return s;
    }
};

}  // namespace

TEST_F(ModelViewsProjecao, OpensMaximisedWithThreePanesAndTheToolBarAndValuesTheStoredItem)
{
    CVantroDoc* doc = calculado(1);
    ASSERT_TRUE(abrirProjecao(doc));
    EXPECT_TRUE(frame->alwaysMaximized());
    // A second request brings the same window to the top.
    ASSERT_TRUE(comando(doc, 34211));
    flush();
    EXPECT_EQ(doc->m_pFrameProjecao.data(), frame);

    std::vector<int> ids;
    for (QAction* a : frame->GetBarra()->actions())
        if (!a->isSeparator() && !a->objectName().isEmpty())
            ids.push_back(a->objectName().toInt());
    EXPECT_EQ(ids, (std::vector<int>{34024, 34021, 34026, 34115, 34022, 34027, 34025}));
    for (QAction* a : frame->GetBarra()->actions()) {
        if (!a->isSeparator() && !a->objectName().isEmpty()) {
            EXPECT_FALSE(a->icon().isNull()) << a->objectName().toStdString();
        }
    }
    std::vector<QString> titulos;
    for (kit::DockingPane* p : frame->GetPaneManager()->GetPaneList())
        titulos.push_back(p->GetTitle());
    EXPECT_EQ(titulos, (std::vector<QString>{QStringLiteral("Regressão Linear"),
                                             QStringLiteral("Redes Neurais Artificiais"),
                                             QStringLiteral("Envelopamento Dados")}));
    EXPECT_EQ(frame->GetEditItem()->text(), QStringLiteral("Estimativa: 1 de 1"));
    EXPECT_EQ(tab->GetTabs()->GetItemText(0), QStringLiteral("Estimativa"));

    // The stored item (1000 m², 3 rooms): the price is a total, so "Valor Total" holds the
    // estimate and its interval; without a linked area "Valor Unitário" stays empty.
    EXPECT_EQ(frame->m_pTotal[1]->GetValue(), numero(262.0536119121461));
    EXPECT_EQ(frame->m_pTotal[0]->GetValue(), numero(255.13746717594728));
    EXPECT_EQ(frame->m_pTotal[2]->GetValue(), numero(268.9697566483449));
    EXPECT_TRUE(frame->m_pTotal[0]->GetCaption().startsWith(QStringLiteral("Minimo (")));
    EXPECT_TRUE(frame->m_pTotal[0]->GetCaption().endsWith(QStringLiteral("%)")));
    EXPECT_TRUE(frame->m_pUnitario[1]->GetValue().isEmpty());
    EXPECT_EQ(frame->m_pPredicao[0]->GetValue(), numero(251.5984442158523));
    EXPECT_EQ(frame->m_pRLMinimo->GetValue(), numero(262.0536119121461 * 0.85));
    EXPECT_EQ(frame->m_pNivel->GetValue(), QStringLiteral("80%"));
    // Not in ln: the choice of the estimate is read-only.
    EXPECT_TRUE(frame->m_pEstimativa->GetReadOnly());
    EXPECT_EQ(frame->m_pCorrelacao->GetConstraintCount(), doc->m_Modelo.Resultados.Ne);
    EXPECT_TRUE(frame->m_pCorrelacao->GetValue().startsWith(QStringLiteral("1 - ")));
    // Both correlations in the display notation, seven decimals after a comma.
    {
        static const QRegularExpression forma(QStringLiteral("^1 - -?\\d,\\d{7} / -?\\d,\\d{7}$"));
        EXPECT_TRUE(forma.match(frame->m_pCorrelacao->GetValue()).hasMatch())
            << frame->m_pCorrelacao->GetValue().toStdString();
    }
    // The estimate is in the dependent's column of the items grid.
    EXPECT_NEAR(grade()->GetItemDouble(linha(0), 3), 262.0536119121461, 1e-6);

    // 95 % widens both intervals.
    frame->m_pNivel->SetCurrentIndex(2);
    ASSERT_TRUE(frame->SendCommand(34024));
    EXPECT_EQ(frame->m_pTotal[0]->GetValue(), numero(250.74118873597615));
    EXPECT_EQ(frame->m_pPredicao[1]->GetValue(), numero(279.15465387549017));
    EXPECT_TRUE(boxes.calls().empty());

    frame->resize(1366, 768);
    flush();
    quoraltest::screenshot(frame, QStringLiteral("projecao"));
}

TEST_F(ModelViewsProjecao, ShowsTheSmallerBoundAsMinimumUnderADecreasingCode)
{
    CVantroDoc* doc = calculado(2);
    ASSERT_TRUE(abrirProjecao(doc));
    const double lo = fw::parseNumber(frame->m_pTotal[0]->GetValue()).value_or(0);
    const double e = fw::parseNumber(frame->m_pTotal[1]->GetValue()).value_or(0);
    const double hi = fw::parseNumber(frame->m_pTotal[2]->GetValue()).value_or(0);
    EXPECT_LT(lo, e);
    EXPECT_LT(e, hi);
    EXPECT_LT(fw::parseNumber(frame->m_pPredicao[0]->GetValue()).value_or(0),
              fw::parseNumber(frame->m_pPredicao[1]->GetValue()).value_or(0));
}

// The model report workbook's "Estimativas" sheet values every item as the projection window
// shows it with its first settings (80 %, "Moda"), smaller bound under "Vr. Mínimo", over models
// whose search was held to several transformation sets: 1/x² and ln y among them, and decreasing
// codes of the dependent.
TEST_F(ModelViewsProjecao, TheReportWorkbookValuesEveryItemAsTheWindowShowsIt)
{
    registrar(modeldoc::ExportarExcel,
              [](CDadosModelo& d, const QString& path) { return d.ExportarExcel(path.toStdString()) == 1; });
    const struct {
        const char* nome;
        int area, quartos, preco;
        double escala;  // of the areas: tracts of tens of thousands of m² make 1/x² tiny
    } casos[] = {
        {"x, x, y", 1, 1, 1, 1},
        {"1/x², x, ln y", 6, 1, 3, 1},
        {"1/x² of large tracts, x, ln y", 6, 1, 3, 40},
        {"ln x, 1/x, 1/y²", 3, 2, 6, 1},
        {"x, x, 1/y²: the third item's interval open above", 1, 1, 6, 1},
        {"√x, x², 1/√y", 5, 4, 7, 1},
    };
    // Inside the sample, near its top, and beyond its area range.
    const double itens[3][2] = {{1000, 3}, {2100, 4}, {3000, 2}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        CVantroDoc* doc = calculado(c.preco, Forma(), [&](CModelo& m, CDadosModelo& d) {
            m.Variaveis.TransformacaoRL[0] = c.area;
            m.Variaveis.TransformacaoRL[1] = c.quartos;
            for (const auto& l : d.Linhas)
                l->Valores[0] *= c.escala;
        });
        ASSERT_TRUE(abrirProjecao(doc));
        dados()->AdicionarItem();
        dados()->AdicionarItem();
        for (int i = 0; i < 3; ++i) {
            grade()->SetItemDouble(linha(i), 0, itens[i][0] * c.escala);
            grade()->SetItemDouble(linha(i), 1, itens[i][1]);
        }
        dados()->ProjetarDaGrade();
        // The window's minimum, estimate and maximum of each item.
        std::vector<QStringList> janela;
        ASSERT_TRUE(frame->SendCommand(34027));
        for (int i = 0; i < 3; ++i) {
            ASSERT_EQ(form()->m_nItem, i);
            janela.push_back({frame->m_pTotal[0]->GetValue(), frame->m_pTotal[1]->GetValue(),
                              frame->m_pTotal[2]->GetValue()});
            ASSERT_FALSE(janela.back().contains(QString()));
            frame->SendCommand(34025);
        }
        ASSERT_TRUE(doc->SalvarDocumento());

        const QString path = dir.filePath(QStringLiteral("relatorio%1.xlsx").arg(m_nModelos));
        files.answer(path);
        boxes.clear();
        ASSERT_TRUE(comando(doc, 34113));
        flush();
        EXPECT_TRUE(boxes.calls().empty());
        auto ws = g_pXlsEngine->Open(path.toStdString())->WorksheetByName("Estimativas");
        // Área, Quartos, Endereço, Preço, then "Vr. Médio", "Vr. Mínimo", "Vr. Máximo".
        EXPECT_EQ(ws->GetText(2, 6), "Vr. Médio");
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(ws->GetReal(5 + i, 2), itens[i][0] * c.escala);
            // A bound's cell holds its number, or the words of the side it leaves open.
            const auto celula = [&](int coluna) {
                const double v = ws->GetReal(5 + i, coluna, std::nan(""));
                return std::isnan(v) ? QString::fromStdString(ws->GetText(5 + i, coluna)) : numero(v);
            };
            const QStringList planilha{celula(7), celula(6), celula(8)};
            // Never a negative price: a bound past the inverse's domain is the side left open.
            EXPECT_FALSE(planilha.join(QStringLiteral(" | ")).contains(u'-')) << planilha.join(QStringLiteral(" | ")).toStdString();
            EXPECT_EQ(planilha.join(QStringLiteral(" | ")).toStdString(),
                      janela[size_t(i)].join(QStringLiteral(" | ")).toStdString());
        }
        doc->OnCloseDocument();
        flush();
    }
}

TEST_F(ModelViewsProjecao, ATypedValueIsCheckedBeforeItReachesTheItemsGrid)
{
    CVantroDoc* doc = calculado(1);
    ASSERT_TRUE(abrirProjecao(doc));
    // Not a number: refused, the grid keeps its value.
    digitar(QStringLiteral("Área"), QStringLiteral("mil"));
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, QStringLiteral("Este não é um número válido!"));
    EXPECT_EQ(grade()->GetItemDouble(linha(0), 0), 1000.0);
    EXPECT_EQ(form()->GetGrid()->FindItem(QStringLiteral("Área"))->GetValue(), numero(1000));

    // Beyond the sample's range: asked first; No keeps the old value.
    boxes.clear();
    boxes.answer(fw::IDNO);
    digitar(QStringLiteral("Área"), QStringLiteral("3000"));
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, QStringLiteral("Deseja extrapolar ?"));
    EXPECT_EQ(grade()->GetItemDouble(linha(0), 0), 1000.0);
    // Yes writes it and empties the results until the next projection.
    boxes.answer(fw::IDYES);
    digitar(QStringLiteral("Área"), QStringLiteral("3000"));
    EXPECT_EQ(grade()->GetItemDouble(linha(0), 0), 3000.0);
    EXPECT_TRUE(frame->m_pTotal[1]->GetValue().isEmpty());
    EXPECT_TRUE(dados()->m_bItensAlterados);
    // Inside the range: no question.
    boxes.clear();
    digitar(QStringLiteral("Quartos"), QStringLiteral("2"));
    EXPECT_TRUE(boxes.calls().empty());
    ASSERT_TRUE(frame->SendCommand(34024));
    EXPECT_EQ(frame->m_pTotal[1]->GetValue(), numero(722.8756098445691));
}

TEST_F(ModelViewsProjecao, ItemsAreLimitedToAThousandAndNeverFewerThanOne)
{
    CVantroDoc* doc = calculado(1);
    ASSERT_TRUE(abrirProjecao(doc));
    ASSERT_TRUE(frame->SendCommand(34026));
    flush();
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, QStringLiteral("O Modelo necessita de pelo menos um dado !"));
    EXPECT_EQ(dados()->Itens(), 1);

    grade()->SetRowCount(grade()->GetFixedRowCount() + 999);
    boxes.clear();
    dados()->AdicionarItem();
    EXPECT_EQ(dados()->Itens(), 1000);
    EXPECT_TRUE(boxes.calls().empty());
    EXPECT_TRUE(doc->IsModified());
    dados()->AdicionarItem();
    EXPECT_EQ(dados()->Itens(), 1000);
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, QStringLiteral("Número máximo de dados = 1000 !"));
}

TEST_F(ModelViewsProjecao, SavedItemsKeepTheirValuesAndTheDependentZero)
{
    CVantroDoc* doc = calculado(1);
    ASSERT_TRUE(abrirProjecao(doc));
    ASSERT_TRUE(frame->SendCommand(34021));
    flush();
    ASSERT_EQ(dados()->Itens(), 2);
    grade()->SetItemDouble(linha(1), 0, 2100);
    grade()->SetItemDouble(linha(1), 1, 4);
    grade()->SetItemText(linha(1), 2, QStringLiteral("Rua Nova"));
    dados()->ProjetarDaGrade();
    EXPECT_NEAR(grade()->GetItemDouble(linha(1), 3), 548.0214284418811, 1e-6);
    tab->GetTabs()->SetCurSel(2);
    frame->resize(1366, 768);
    flush();
    quoraltest::screenshot(frame, QStringLiteral("projecao_itens"));
    ASSERT_TRUE(doc->SalvarDocumento());

    CModelo m;
    CDadosModelo d(g_pXlsEngine.get());
    d.Modelo = &m;
    ASSERT_TRUE(d.LerModelo(doc->GetPathName().toStdString()));
    ASSERT_EQ(m.Resultados.NdProj, 2);
    ASSERT_EQ(d.LinhasProjecao.size(), 2u);
    EXPECT_EQ(d.LinhasProjecao[1]->Valores[0], 2100.0);
    EXPECT_EQ(d.LinhasProjecao[1]->Valores[1], 4.0);
    EXPECT_EQ(d.LinhasProjecao[1]->Textos[0], L"Rua Nova");
    EXPECT_EQ(d.LinhasProjecao[0]->Valores[2], 0.0);
    EXPECT_EQ(d.LinhasProjecao[1]->Valores[2], 0.0);
}

TEST_F(ModelViewsProjecao, TheSummaryNeedsItsEntry)
{
    CVantroDoc* doc = calculado(1);
    ASSERT_TRUE(abrirProjecao(doc));
    auto habilitado = [this] {
        fw::CmdUI ui(34022);
        frame->UpdateCommand(ui);
        return ui.enabled();
    };
    EXPECT_FALSE(habilitado());

    modeldoc::CResumoProjecao recebido;
    int chamadas = 0;
    registrar(modeldoc::ResumoProjecao, [&](CVantroDoc*, const modeldoc::CResumoProjecao& r) -> fw::Document* {
        recebido = r;
        ++chamadas;
        return nullptr;
    });
    EXPECT_TRUE(habilitado());
    ASSERT_TRUE(frame->SendCommand(34022));
    EXPECT_EQ(chamadas, 1);
    ASSERT_EQ(recebido.Regressao.size(), 19u);
    EXPECT_EQ(recebido.Regressao[0].first, QStringLiteral("Valor Unitário"));
    EXPECT_EQ(recebido.Regressao[6].second, numero(262.0536119121461));
    EXPECT_EQ(recebido.Regressao[17].first, QStringLiteral("Nível de Confiança"));
    EXPECT_EQ(recebido.Numericos.size(), 2u);
    EXPECT_EQ(recebido.Textos.size(), 1u);
    // No document made: the user is told.
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, QStringLiteral("Não foi possível criar o relatório !"));
}

TEST_F(ModelViewsProjecao, ChartsTheCurveAlongTheLinkedAreaInBothKinds)
{
    // The price is the total of the area: unit values are derived by dividing by it.
    CVantroDoc* doc = calculado(1, Forma(), [](CModelo& m, CDadosModelo&) { m.Variaveis.VarVinculada[3] = 0; });
    ASSERT_TRUE(abrirProjecao(doc));
    EXPECT_EQ(frame->m_pUnitario[1]->GetValue(), numero(262.0536119121461 / 1000));
    EXPECT_EQ(frame->m_pPredicao[2]->GetCaption(), QStringLiteral("Mínimo (IP)"));
    EXPECT_EQ(tab->GetTabs()->GetItemText(1), QStringLiteral("Pontos Máx/Mín - RL"));

    CProjetarGrafView* graf = tab->GetGraf();
    ASSERT_NE(graf, nullptr);
    kit::ReportRecords* linhas = graf->GetReportCtrl().GetRecords();
    ASSERT_EQ(linhas->GetCount(), 21);
    EXPECT_EQ(linhas->GetAt(0)->GetItem(1)->GetCaption(), numero(850));
    EXPECT_EQ(linhas->GetAt(20)->GetItem(1)->GetCaption(), numero(2400));
    const Eigen::MatrixXd& c = form()->m_curva;
    EXPECT_EQ(linhas->GetAt(10)->GetItem(2)->GetCaption(), numero(c(10, 0)));

    // The right chart holds the totals, the left one the unit values; both axes reach 0.
    CPlotvia* dir = graf->GetChartDir();
    CPlotvia* esq = graf->GetChartEsq();
    EXPECT_EQ(dir->Get_Title_Header(), QStringLiteral("Total"));
    EXPECT_EQ(esq->Get_Title_Header(), QStringLiteral("Unitário"));
    ASSERT_EQ(dir->SeriesCount(), 5);
    ASSERT_EQ(dir->series(0)->points.size(), 21);
    EXPECT_DOUBLE_EQ(dir->series(0)->points[20].y(), c(20, 0));
    EXPECT_DOUBLE_EQ(esq->series(4)->points[0].y(), c(0, 4) / c(0, 5));
    EXPECT_EQ(dir->leftRange().min, 0.0);
    EXPECT_NEAR(dir->leftRange().max, c.col(4).maxCoeff() * 1.1, 1e-9);

    // The printed pages are titled after their chart.
    CPlotvia* chart = nullptr;
    QString titulo, sub;
    graf->GetChartPage(1, chart, titulo, sub);
    EXPECT_EQ(chart, esq);
    EXPECT_EQ(titulo, QStringLiteral("Projeção para Unitário"));

    // Projecting on the chart's tab redraws the last curve only.
    tab->GetTabs()->SetCurSel(1);
    frame->resize(1366, 768);
    flush();
    quoraltest::screenshot(frame, QStringLiteral("projecao_grafico"));
    form()->m_curva(0, 0) = 1.0;
    ASSERT_TRUE(frame->SendCommand(34024));
    EXPECT_EQ(dir->series(0)->points[0].y(), 1.0);
}

// Without a base variable of the dependent the points cannot be drawn: the tab says so and
// where the base variable is chosen, instead of staying empty; with one it shows the points.
TEST_F(ModelViewsProjecao, PointsTabSaysThatTheyNeedABaseVariable)
{
    for (const int base : {-1, 0}) {
        CVantroDoc* doc = calculado(1, Forma(), [base](CModelo& m, CDadosModelo&) { m.Variaveis.VarVinculada[3] = base; });
        ASSERT_TRUE(abrirProjecao(doc));
        tab->GetTabs()->SetCurSel(1);
        frame->resize(1000, 600);
        flush();
        CProjetarGrafView* graf = tab->GetGraf();
        ASSERT_NE(graf, nullptr);
        ASSERT_NE(graf->GetAviso(), nullptr);
        EXPECT_EQ(graf->GetAviso()->isVisible(), base < 0) << base;
        EXPECT_EQ(graf->GetReportCtrl().GetRecords()->GetCount(), base < 0 ? 0 : 21) << base;
        if (base < 0) {
            EXPECT_TRUE(graf->GetAviso()->text().contains(QStringLiteral("\"Variável base\""))) << graf->GetAviso()->text().toStdString();
            quoraltest::screenshot(frame, QStringLiteral("projecao_grafico_sem_base"));
        }
        doc->OnCloseDocument();
        flush();
    }
}

TEST_F(ModelViewsProjecao, ALogDependentOffersTheChoiceOfTheEstimate)
{
    CVantroDoc* doc = calculado(3);
    ASSERT_TRUE(abrirProjecao(doc));
    EXPECT_FALSE(frame->m_pEstimativa->GetReadOnly());
    // statsmodels' ln-scale prediction of the stored item and s (see the valuation tests).
    const double pred = 5.609300067645228, s = 0.0712737208088961;
    EXPECT_EQ(frame->m_pTotal[1]->GetValue(), numero(std::exp(pred - s * s)));
    frame->m_pEstimativa->SetCurrentIndex(2);
    ASSERT_TRUE(frame->SendCommand(34024));
    EXPECT_EQ(frame->m_pTotal[1]->GetValue(), numero(std::exp(pred + s * s / 2)));
}

// Enter ends an edit whether the value changed or not: the next numeric item is selected and the
// next key typed starts its edit; on the last one the selection stays. Keys go to the focused
// widget, as the platform sends them.
TEST_F(ModelViewsProjecao, EnterOnAnUnchangedValueMovesOnLikeATypedOne)
{
    CVantroDoc* doc = calculado(1);
    ASSERT_TRUE(abrirProjecao(doc));
    QApplication::setActiveWindow(main);
    kit::PropertyGrid* g = form()->GetGrid();
    const std::vector<kit::PropertyGridItem*> numericos = form()->m_itensNumericos;
    ASSERT_GE(numericos.size(), 2u);
    const auto tecla = [&](Qt::Key k) {
        QTest::keyClick(QApplication::focusWidget(), k);
        flush();
    };
    const auto editando = [] { return qobject_cast<QLineEdit*>(QApplication::focusWidget()) != nullptr; };
    numericos.front()->Select();
    g->setFocus(Qt::OtherFocusReason);
    const double antes = grade()->GetItemDouble(linha(0), int(numericos[0]->GetItemData()));
    tecla(Qt::Key_Return);
    ASSERT_TRUE(editando());
    tecla(Qt::Key_Return);
    EXPECT_FALSE(editando());
    EXPECT_EQ(g->GetSelectedItem(), numericos[1]);
    EXPECT_EQ(grade()->GetItemDouble(linha(0), int(numericos[0]->GetItemData())), antes);
    EXPECT_FALSE(dados()->m_bItensAlterados);
    // The next key reaches the next item.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("2"));
    ASSERT_TRUE(editando());
    tecla(Qt::Key_Enter);
    EXPECT_EQ(grade()->GetItemDouble(linha(0), int(numericos[1]->GetItemData())), 2.0);
    EXPECT_TRUE(boxes.calls().empty());
    // The last numeric item keeps the selection; Esc ends an edit where it is.
    numericos.back()->Select();
    tecla(Qt::Key_Return);
    tecla(Qt::Key_Return);
    EXPECT_FALSE(editando());
    EXPECT_EQ(g->GetSelectedItem(), numericos.back());
    numericos.front()->Select();
    tecla(Qt::Key_Return);
    tecla(Qt::Key_Escape);
    EXPECT_FALSE(editando());
    EXPECT_EQ(g->GetSelectedItem(), numericos.front());
}

TEST_F(ModelViewsProjecao, MovesBetweenItemsAndShowsWhereItIs)
{
    CVantroDoc* doc = calculado(1);
    ASSERT_TRUE(abrirProjecao(doc));
    dados()->AdicionarItem();
    grade()->SetItemDouble(linha(1), 0, 2100);
    grade()->SetItemDouble(linha(1), 1, 4);
    EXPECT_EQ(frame->GetEditItem()->text(), QStringLiteral("Estimativa: 1 de 2"));
    // Each move leaves the first numeric item selected in the focused grid, ready for typing.
    kit::PropertyGrid* g = form()->GetGrid();
    auto prontoNoPrimeiro = [&] {
        ASSERT_NE(g->GetSelectedItem(), nullptr);
        EXPECT_EQ(g->GetSelectedItem()->GetCaption(), QStringLiteral("Área"));
        EXPECT_TRUE(g->hasFocus() || g->isAncestorOf(QApplication::focusWidget()));
    };
    QApplication::setActiveWindow(main);
    g->FindItem(QStringLiteral("Quartos"))->Select();
    ASSERT_TRUE(frame->SendCommand(34025));
    EXPECT_EQ(form()->m_nItem, 1);
    prontoNoPrimeiro();
    EXPECT_EQ(frame->GetEditItem()->text(), QStringLiteral("Estimativa: 2 de 2"));
    EXPECT_EQ(form()->GetGrid()->FindItem(QStringLiteral("Área"))->GetValue(), numero(2100));
    EXPECT_EQ(frame->m_pTotal[1]->GetValue(), numero(548.0214284418811));
    // Past the last item nothing moves.
    ASSERT_TRUE(frame->SendCommand(34025));
    EXPECT_EQ(form()->m_nItem, 1);
    ASSERT_TRUE(frame->SendCommand(34027));
    EXPECT_EQ(form()->m_nItem, 0);
    EXPECT_EQ(frame->m_pTotal[1]->GetValue(), numero(262.0536119121461));
    prontoNoPrimeiro();
    g->FindItem(QStringLiteral("Quartos"))->Select();
    ASSERT_TRUE(frame->SendCommand(34021));
    flush();
    EXPECT_EQ(dados()->Itens(), 3);
    prontoNoPrimeiro();
}

TEST_F(ModelViewsProjecao, ATrainedNetworkValuesTheItemBesideTheRegression)
{
    CVantroDoc* doc = calculado(1);
    ASSERT_NE(doc, nullptr);
    // A network of three hidden units whose output is its bias: 0.8 is the sample's largest
    // price once scaled back.
    CModeloRNA& rna = doc->m_Modelo.RNA;
    rna.RNACalculada = 2;
    rna.NEUROh = 3;
    rna.funcao = 3;
    rna.m_bRNA_linear_S = 1;
    rna.W1 = Eigen::MatrixXd::Constant(3, 3, 0.4);
    rna.W2 = Eigen::MatrixXd::Zero(1, 4);
    rna.W2(0, 3) = 0.8;
    ASSERT_TRUE(doc->m_Dados.PrepararDadosRNA());
    ASSERT_TRUE(abrirProjecao(doc));
    EXPECT_EQ(frame->m_pRNATotal->GetValue(), numero(640));
    EXPECT_TRUE(frame->m_pRNAUnitario->GetValue().isEmpty());
    EXPECT_EQ(frame->m_pRNAMinimo->GetValue(), numero(640 * 0.85));
    EXPECT_EQ(frame->m_pRNAMaximo->GetValue(), numero(640 * 1.15));
    EXPECT_TRUE(frame->m_pCatRNA->IsExpanded());
    EXPECT_FALSE(frame->m_pCatBagging->IsExpanded());
    EXPECT_EQ(frame->m_pTotal[1]->GetValue(), numero(262.0536119121461));
}

TEST_F(ModelViewsProjecao, ChoosingAnotherModelSavesItAndProjectsWithIt)
{
    // The price's transformation is searched: several models are found.
    CVantroDoc* doc = calculado(0);
    ASSERT_TRUE(abrirProjecao(doc));
    ASSERT_GT(doc->m_Modelo.Resultados.Ne, 1);
    kit::PropertyGrid* g = frame->GetGridRL();
    // The model already selected: nothing happens.
    emit g->valueChanged(frame->m_pCorrelacao);
    flush();
    EXPECT_EQ(doc->m_Modelo.Resultados.NeSelec, 0);

    frame->m_pCorrelacao->SetCurrentIndex(1);
    emit g->valueChanged(frame->m_pCorrelacao);
    flush();
    EXPECT_EQ(doc->m_Modelo.Resultados.NeSelec, 1);
    EXPECT_FALSE(doc->IsModified());
    CModelo salvo;
    CDadosModelo d(g_pXlsEngine.get());
    d.Modelo = &salvo;
    ASSERT_TRUE(d.LerModelo(doc->GetPathName().toStdString()));
    EXPECT_EQ(salvo.Resultados.NeSelec, 1);
    // The item is valued with the new model.
    CProjecaoRL p;
    ASSERT_TRUE(p.Preparar(doc->m_Modelo, doc->m_Dados));
    Eigen::MatrixXd item(1, 2);
    item << 1000, 3;
    const double e = p.Projetar(item, 4, 0).yHat[0];
    EXPECT_EQ(frame->m_pTotal[1]->GetValue(), numero(e));
    EXPECT_TRUE(frame->m_pCorrelacao->GetValue().startsWith(QStringLiteral("2 - ")));
}

TEST_F(ModelViewsProjecao, AnItemCellThatIsNoNumberStopsTheProjectionWithItsPlace)
{
    CVantroDoc* doc = calculado(1);
    ASSERT_TRUE(abrirProjecao(doc));
    // The estimates tab is the frame's active view, so the tool bar reaches it.
    tab->GetTabs()->SetCurSel(2);
    flush();
    EXPECT_EQ(frame->GetActiveView(), dados());
    grade()->SetItemDouble(linha(0), 1, std::nan(""));
    ASSERT_TRUE(frame->SendCommand(34024));
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, QStringLiteral("O item 1 não tem um número válido na variável \"Quartos\" !"));
}

// An item added and left untouched is not valued: its estimate stays blank in the items grid and
// in the frame, and nothing is asked. A value outside the model's transformation shows "Erro".
TEST_F(ModelViewsProjecao, AnItemThatCannotBeValuedShowsNoEstimate)
{
    CVantroDoc* doc = calculado(1, Forma(), [](CModelo& m, CDadosModelo&) { m.Variaveis.TransformacaoRL[0] = 3; });
    ASSERT_TRUE(abrirProjecao(doc));
    ASSERT_TRUE(frame->SendCommand(34021));
    flush();
    ASSERT_EQ(dados()->Itens(), 2);
    ASSERT_TRUE(frame->SendCommand(34025));
    ASSERT_EQ(form()->m_nItem, 1);
    EXPECT_TRUE(boxes.calls().empty()) << boxes.calls()[0].text.toStdString();
    EXPECT_TRUE(std::isnan(grade()->GetItemDouble(linha(1), 3)));
    EXPECT_TRUE(std::isfinite(grade()->GetItemDouble(linha(0), 3)));
    auto vazios = [this] {
        for (kit::PropertyGridItem* i : {frame->m_pTotal[0], frame->m_pTotal[1], frame->m_pTotal[2], frame->m_pPredicao[0],
                                         frame->m_pPredicao[1], frame->m_pRLMinimo, frame->m_pRLMaximo})
            EXPECT_TRUE(i->GetValue().isEmpty()) << i->GetCaption().toStdString() << ": " << i->GetValue().toStdString();
    };
    vazios();
    frame->resize(1366, 768);
    tab->GetTabs()->SetCurSel(2);
    flush();
    quoraltest::screenshot(frame, QStringLiteral("projecao_item_nao_preenchido"));
    tab->GetTabs()->SetCurSel(0);
    flush();

    digitar(QStringLiteral("Quartos"), QStringLiteral("3"));
    boxes.answer(fw::IDYES);
    digitar(QStringLiteral("Área"), QStringLiteral("0"));
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, QStringLiteral("Deseja extrapolar ?"));
    boxes.clear();
    for (int vez = 0; vez < 2; ++vez)
        ASSERT_TRUE(frame->SendCommand(34024));
    EXPECT_TRUE(boxes.calls().empty());
    for (kit::PropertyGridItem* i : {frame->m_pTotal[0], frame->m_pTotal[1], frame->m_pTotal[2], frame->m_pPredicao[0],
                                     frame->m_pPredicao[1], frame->m_pRLMinimo, frame->m_pRLMaximo})
        EXPECT_EQ(i->GetValue(), QStringLiteral("Erro")) << i->GetCaption().toStdString();
    EXPECT_TRUE(form()->Resultado().Erro(1));
    EXPECT_TRUE(std::isnan(grade()->GetItemDouble(linha(1), 3)));
    tab->GetTabs()->SetCurSel(2);
    flush();
    quoraltest::screenshot(frame, QStringLiteral("projecao_item_erro"));
    tab->GetTabs()->SetCurSel(0);
    flush();
    // The first item is valued as ever.
    ASSERT_TRUE(frame->SendCommand(34027));
    EXPECT_FALSE(frame->m_pTotal[1]->GetValue().isEmpty());
}

// A 1/y² model whose item's prediction interval reaches past the inverse's domain: the frame, its
// summary and the chart's list say that the price has no upper bound there (never a negative
// price, nor a maximum below the minimum); a figure left blank says why; the summary's heading
// names the median, the estimate of any transformation but ln, and no bullet stands empty.
TEST_F(ModelViewsProjecao, AnIntervalOpenAboveIsSaidInTheFrameTheSummaryAndTheChart)
{
    CVantroDoc* doc = calculado(6);
    ASSERT_TRUE(abrirProjecao(doc));
    grade()->SetItemDouble(linha(0), 0, 2100);
    grade()->SetItemDouble(linha(0), 1, 4);
    dados()->ProjetarDaGrade();
    // limites_statsmodels.py, code 6, item (2100, 4): estimate 551,44, confidence 409,85 to
    // 1.265,92, prediction from 333,30 with no upper bound (1/y² of the bound below 0).
    const QString aberto = QStringLiteral("sem limite superior nesta transformação");
    EXPECT_EQ(frame->m_pTotal[1]->GetValue(), numero(551.44116492922933));
    EXPECT_NEAR(fw::parseNumber(frame->m_pTotal[0]->GetValue()).value_or(0), 409.85484442931471, 2.0);
    EXPECT_NEAR(fw::parseNumber(frame->m_pTotal[2]->GetValue()).value_or(0), 1265.9212467525249, 7.0);
    EXPECT_NEAR(fw::parseNumber(frame->m_pPredicao[0]->GetValue()).value_or(0), 333.29781553443263, 1.7);
    EXPECT_EQ(frame->m_pPredicao[1]->GetValue(), aberto);
    EXPECT_EQ(frame->m_pPredicao[1]->GetCaption(), QStringLiteral("Máximo"));
    EXPECT_TRUE(frame->m_pPredicao[1]->GetDescription().startsWith(QStringLiteral("Sem limite superior nesta transformação:")));
    EXPECT_TRUE(frame->m_pPredicao[0]->GetCaption().startsWith(QStringLiteral("Minimo (")));
    // Without a base variable the unit values are blank, each with the reason.
    for (kit::PropertyGridItem* i : {frame->m_pUnitario[0], frame->m_pUnitario[1], frame->m_pPredicao[2],
                                     frame->m_pPredicao[3]}) {
        EXPECT_TRUE(i->GetValue().isEmpty());
        EXPECT_TRUE(i->GetTooltip().contains(QStringLiteral("não tem variável base"))) << i->GetTooltip().toStdString();
    }
    EXPECT_EQ(frame->m_pEstimativa->GetValue(), QStringLiteral("Mediana"));
    frame->m_pPredicao[1]->Select();
    frame->resize(1366, 768);
    flush();
    quoraltest::screenshot(frame, QStringLiteral("projecao_sem_limite"));

    // The summary the window writes, with the real composer.
    QTextDocument texto;
    registrar(modeldoc::ResumoProjecao, [&](CVantroDoc* d, const modeldoc::CResumoProjecao& r) -> fw::Document* {
        relatorio::ComporResumoProjecao(texto, d->m_Modelo, r.Numericos, r.Textos, r.Regressao);
        return d;
    });
    ASSERT_TRUE(frame->SendCommand(34022));
    QStringList linhas;
    for (QTextBlock b = texto.begin(); b.isValid(); b = b.next())
        linhas << (b.textList() ? QStringLiteral("• ") : QString()) + b.text();
    EXPECT_TRUE(linhas.contains(QStringLiteral("Valores da Mediana para Nível de Confiança de 80%"))) << linhas.join('\n').toStdString();
    EXPECT_TRUE(linhas.contains(QStringLiteral("• \tMáximo = ") + aberto)) << linhas.join('\n').toStdString();
    EXPECT_FALSE(linhas.contains(QStringLiteral("• "))) << linhas.join('\n').toStdString();
    EXPECT_FALSE(linhas.join('\n').contains(QStringLiteral("= -"))) << linhas.join('\n').toStdString();

    // The chart's list along the area: a bound past the domain is blank with the same words.
    doc->m_Modelo.Variaveis.VarVinculada[3] = 0;
    ASSERT_TRUE(frame->SendCommand(34024));
    kit::ReportRecords* pontos = tab->GetGraf()->GetReportCtrl().GetRecords();
    ASSERT_EQ(pontos->GetCount(), 21);
    int abertos = 0;
    for (int p = 0; p < 21; ++p)
        for (int c = 2; c <= 6; ++c) {
            auto* item = dynamic_cast<CXTPReportRecordItemDouble*>(pontos->GetAt(p)->GetItem(c));
            ASSERT_NE(item, nullptr);
            EXPECT_NE(item->GetCaption(), QStringLiteral("Erro")) << p << " " << c;
            if (std::isnan(item->GetDoubleValue())) {
                ++abertos;
                EXPECT_EQ(item->GetMotivo(), aberto) << p << " " << c;
                EXPECT_TRUE(item->GetCaption().isEmpty());
            } else {
                EXPECT_GT(item->GetDoubleValue(), 0.0) << p << " " << c;
            }
        }
    EXPECT_GT(abertos, 0);
}
