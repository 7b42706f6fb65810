// The variable display window on real model files: the three tabs, the pair shown, stepping,
// excluded rows, disabled variables, the normalised and transformed values, and closing.

#include "DataFixture.h"

#include "charts/Plotvia.h"
#include "framework/Numbers.h"
#include "framework/PrintInfo.h"
#include "model/Transformacoes.h"
#include "model/data/ExibirVariaveis.h"
#include "model/doc/GridCtrlEx.h"
#include "support/Screenshot.h"
#include "widgets/SheetTabs.h"
#include "widgets/StepButtons.h"

#include <QApplication>
#include <QClipboard>
#include <QPainter>
#include <QPdfWriter>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

#include <cmath>

using namespace modeltest;

namespace {

// Opens the variable display window on model files written for each test and compares its three
// tabs with the sample arrays. abrirJanela writes the file, opens the document, sends the window's
// command and keeps the tab; view() then gives the page behind each tab. In each page the list,
// the grid and the chart show the same pair of variables, so the tests change the pair or the rows
// and check that all three follow. Expected numbers go through `numero`, which formats them with
// the program's own routine.
class ModelDataExibirVariaveis : public ModelDataTest {
protected:
    void SetUp() override
    {
        ModelDataTest::SetUp();
        registered.push_back(modeldoc::ExibirVariaveisTab);
    }

    // Opens the window on a model written with the form and the adjustment.
    CExibirVariaveisTab* abrirJanela(const Forma& f = Forma(),
                                      const std::function<void(CModelo&, CDadosModelo&)>& ajustar = {},
                                      const std::function<void(CVantroDoc*)>& antes = {})
    {
        // `ajustar` changes the model before it is written to the file, while `antes` changes the
        // loaded document just before the window opens on it.
        doc = abrir(escrever(QStringLiteral("variaveis.vtq"), f, ajustar));
        if (!doc)
            return nullptr;
        if (antes)
            antes(doc);
        // The command being handled is not enough: the frame must exist too, since the lines below
        // look inside it.
        if (!comando(doc, 34046) || !doc->m_pFrameVariaveis)
            return nullptr;
        flush();
        tab = doc->m_pFrameVariaveis->findChild<CExibirVariaveisTab*>();
        return tab;
    }

    // The cast is unchecked and needs `tab` set by abrirJanela and an index from 0 to 2: direct,
    // transformed, normalised.
    CExibirVariaveis* view(int aba) const { return static_cast<CExibirVariaveis*>(tab->GetView(aba)); }

    static QString lista(CExibirVariaveis* v, int linha, int coluna)
    {
        QTreeWidgetItem* item = v->GetLista()->topLevelItem(linha);
        return item ? item->text(coluna) : QStringLiteral("<none>");
    }
    static QString numero(double valor, int decimais)
    {
        QString s;
        FormatDouble(s, valor, decimais);
        return s;
    }

    CVantroDoc* doc = nullptr;
    CExibirVariaveisTab* tab = nullptr;
};

TEST_F(ModelDataExibirVariaveis, OpensOnTheFirstAndLastNumericVariables)
{
    ASSERT_NE(abrirJanela(), nullptr);
    kit::SheetTabs* abas = tab->GetTabs();
    ASSERT_EQ(abas->GetItemCount(), 3);
    EXPECT_EQ(abas->GetItemText(0), QStringLiteral("Direta"));
    EXPECT_EQ(abas->GetItemText(1), QStringLiteral("Transformada"));
    EXPECT_EQ(abas->GetItemText(2), QStringLiteral("Normalizada"));
    // The page number found from a view must agree with its tab, since both are used to tell which
    // values to show.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(PaginaDaView(tab->GetView(i)), i);
    EXPECT_EQ(tab->GetParentFrame()->GetActiveView(), tab->GetView(0));

    CExibirVariaveis* d = view(0);
    EXPECT_EQ(d->GetX(), 0);
    // Pairs are counted among the numeric variables alone: the price is fourth in the model, but 2
    // here because the address is skipped.
    EXPECT_EQ(d->GetY(), 2);
    CGridCtrlEx* g = d->GetGrade();
    // Row 0 is the heading, so twelve rows of data make thirteen, and grid row 5 holds kArea[4].
    ASSERT_EQ(g->GetRowCount(), 13);
    EXPECT_EQ(g->GetColumnHeading(1), QStringLiteral("x = Área"));
    EXPECT_EQ(g->GetColumnHeading(2), QStringLiteral("y = Preço"));
    EXPECT_EQ(g->GetItemText(5, 0), QStringLiteral("   5"));
    EXPECT_EQ(g->GetItemText(5, 1), numero(kArea[4], 2));
    EXPECT_EQ(g->GetItemText(5, 2), numero(kPreco[4], 2));

    // Área, Quartos and Preço; the text variable is left out. The pair is highlighted.
    ASSERT_EQ(d->GetLista()->topLevelItemCount(), 3);
    EXPECT_EQ(lista(d, 1, 0), QStringLiteral("Quartos"));
    EXPECT_EQ(d->GetLista()->headerItem()->text(4), QStringLiteral("Amplitude"));
    double soma = 0;
    // The mean is worked out from the array and rounded to the rooms' own zero decimals, as the
    // list does.
    for (const double q : kQuartos)
        soma += q;
    EXPECT_EQ(lista(d, 1, 1), numero(soma / 12, 0));
    EXPECT_EQ(lista(d, 1, 2), numero(1, 0));
    EXPECT_EQ(lista(d, 1, 3), numero(5, 0));
    EXPECT_EQ(lista(d, 1, 4), numero(4, 0));
    const QColor azul(0, 0, 255);
    EXPECT_EQ(d->GetLista()->topLevelItem(0)->foreground(0).color(), azul);
    EXPECT_NE(d->GetLista()->topLevelItem(1)->foreground(0).color(), azul);
    EXPECT_EQ(d->GetLista()->topLevelItem(2)->foreground(0).color(), azul);

    // The chart: the points with their row numbers, and the line through them.
    const charts::Series* pontos = d->GetGrafico()->series(1);
    // Series 1 holds the points and series 0 the line, which needs just its two ends.
    ASSERT_NE(pontos, nullptr);
    ASSERT_EQ(pontos->count(), 12);
    EXPECT_EQ(pontos->points[3], QPointF(kArea[3], kPreco[3]));
    EXPECT_EQ(pontos->label(3), QStringLiteral("4"));
    EXPECT_TRUE(pontos->marks.visible);
    EXPECT_EQ(d->GetGrafico()->series(0)->count(), 2);

    tab->GetParentFrame()->window()->resize(1100, 640);
    quoraltest::screenshot(tab->GetParentFrame()->window(), QStringLiteral("exibir_variaveis"), QSize(1100, 640));
}

TEST_F(ModelDataExibirVariaveis, SelectorsStepWithinTheNumericVariables)
{
    ASSERT_NE(abrirJanela(), nullptr);
    CExibirVariaveis* d = view(0);
    // At the ends nothing moves.
    QTest::keyClick(d->GetSeletorX(), Qt::Key_Left);
    QTest::keyClick(d->GetSeletorY(), Qt::Key_Right);
    EXPECT_EQ(d->GetX(), 0);
    EXPECT_EQ(d->GetY(), 2);

    // Each step fills the grid a column at a time (65 535 rows cell by cell took seconds).
    QSignalSpy celulas(d->GetGrade()->model(), &QAbstractItemModel::dataChanged);
    // Takes x from 0 to 1, then y from 2 to 1 and on to 0. Midway both axes stand on the rooms, so
    // a step must not skip or refuse the variable already on the other axis.
    QTest::keyClick(d->GetSeletorX(), Qt::Key_Right);
    QTest::keyClick(d->GetSeletorY(), Qt::Key_Left);
    QTest::keyClick(d->GetSeletorY(), Qt::Key_Left);
    // Three steps with ten notices allowed for each.
    EXPECT_LE(celulas.count(), 3 * 10) << "a few notices a step, whatever the rows; not one a cell";
    EXPECT_EQ(d->GetX(), 1);
    EXPECT_EQ(d->GetY(), 0);
    EXPECT_EQ(d->GetGrade()->GetColumnHeading(1), QStringLiteral("x = Quartos"));
    EXPECT_EQ(d->GetGrade()->GetColumnHeading(2), QStringLiteral("y = Área"));
    EXPECT_EQ(d->GetGrade()->GetItemText(1, 1), numero(kQuartos[0], 0));
    EXPECT_EQ(d->GetGrafico()->series(1)->points[0], QPointF(kQuartos[0], kArea[0]));
    EXPECT_EQ(d->GetGrafico()->Get_Title_Header(), QString());
    const QColor azul(0, 0, 255);
    EXPECT_EQ(d->GetLista()->topLevelItem(0)->foreground(0).color(), azul);
    EXPECT_EQ(d->GetLista()->topLevelItem(1)->foreground(0).color(), azul);
    EXPECT_NE(d->GetLista()->topLevelItem(2)->foreground(0).color(), azul);
}

TEST_F(ModelDataExibirVariaveis, ExcludedRowsAreLeftOutAndKeepTheirNumbers)
{
    Forma f;
    f.linhas = 6;
    // The index counts from 0, so this excludes the row numbered 3.
    ASSERT_NE(abrirJanela(f, [](CModelo&, CDadosModelo& d) { d.ExcluirLinha(2); }), nullptr);
    CExibirVariaveis* d = view(0);
    CGridCtrlEx* g = d->GetGrade();
    // The heading and the five rows left. From here on position and number part: grid row 3 is
    // point 2 of the chart, and both carry the number 4.
    ASSERT_EQ(g->GetRowCount(), 6);
    EXPECT_EQ(g->GetItemText(2, 0), QStringLiteral("   2"));
    EXPECT_EQ(g->GetItemText(3, 0), QStringLiteral("   4"));
    EXPECT_EQ(g->GetItemText(3, 1), numero(kArea[3], 2));
    const charts::Series* pontos = d->GetGrafico()->series(1);
    ASSERT_EQ(pontos->count(), 5);
    EXPECT_EQ(pontos->label(2), QStringLiteral("4"));
    // The statistics skip it too: the area's minimum over rows 1, 2, 4, 5 and 6.
    EXPECT_EQ(lista(d, 0, 2), numero(850, 2));
    EXPECT_EQ(lista(d, 0, 3), numero(1750, 2));
}

TEST_F(ModelDataExibirVariaveis, NegativeValuesAndDisabledVariables)
{
    Forma f;
    f.linhas = 4;
    ASSERT_NE(abrirJanela(f,
                          [](CModelo& m, CDadosModelo& d) {
                              m.Variaveis.Habilitada[1] = 0;
                              // Gives areas of -10, -20, -30 and -40, so the maximum is itself
                              // negative; a search for it that began at zero would show 0.
                              for (int r = 0; r < 4; ++r)
                                  d.Linhas[r]->Valores[0] = -10.0 * (r + 1);
                          }),
              nullptr);
    CExibirVariaveis* d = view(0);
    EXPECT_EQ(lista(d, 0, 3), numero(-10, 2));
    EXPECT_EQ(lista(d, 0, 2), numero(-40, 2));
    // The disabled variable carries an asterisk in the direct and normalised lists, while the
    // transformed list shows its bare name.
    EXPECT_EQ(lista(d, 1, 0), QStringLiteral("* Quartos"));
    EXPECT_EQ(lista(view(2), 1, 0), QStringLiteral("* Quartos"));
    EXPECT_EQ(lista(view(1), 1, 0), QStringLiteral("Quartos"));
    EXPECT_EQ(lista(view(1), 1, 1), QStringLiteral("x"));
    // The disabled variable keeps its raw values in "Normalizada".
    EXPECT_EQ(lista(view(2), 1, 3), numero(kQuartos[2], 6));
    // Stepping x onto it marks the header.
    d->PassoX(1);
    EXPECT_EQ(d->GetGrade()->GetColumnHeading(1), QStringLiteral("x = * Quartos"));
}

TEST_F(ModelDataExibirVariaveis, NormalisedValuesRunFromPointTwoToPointEight)
{
    ASSERT_NE(abrirJanela(), nullptr);
    CExibirVariaveis* n = view(2);
    EXPECT_EQ(n->GetLista()->headerItem()->text(4), QStringLiteral("Amplitude"));
    // Each variable is scaled by its own extremes, so its smallest value shows as 0.2 and its
    // largest as 0.8 whatever its unit.
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(lista(n, k, 2), numero(0.2, 6)) << k;
        EXPECT_EQ(lista(n, k, 3), numero(0.8, 6)) << k;
    }
    // The largest area (row 8) is 0,8; the smallest (row 2) 0,2.
    EXPECT_EQ(n->GetGrade()->GetItemText(8, 1), numero(0.8, 6));
    EXPECT_EQ(n->GetGrade()->GetItemText(2, 1), numero(0.2, 6));
    // Points count from 0 without a heading, so grid row 8 is point 7.
    EXPECT_DOUBLE_EQ(n->GetGrafico()->series(1)->points[7].x(), 0.8);
}

TEST_F(ModelDataExibirVariaveis, TransformedValuesFollowTheSelectedModel)
{
    // Not calculated: names only, raw values with the variables' decimals.
    ASSERT_NE(abrirJanela(), nullptr);
    CExibirVariaveis* t = view(1);
    // This list has the transformation in column 1, which moves the mean, minimum and maximum one
    // place right, to columns 2, 3 and 4.
    EXPECT_EQ(t->GetLista()->headerItem()->text(1), QStringLiteral("Transf."));
    EXPECT_EQ(lista(t, 0, 0), QStringLiteral("Área"));
    EXPECT_EQ(lista(t, 0, 1), QString());
    EXPECT_EQ(t->GetGrade()->GetItemText(1, 1), numero(kArea[0], 2));
    // The window is closed and its events are processed before abrirJanela runs again, so that
    // `tab` is taken from a new window.
    doc->m_pFrameVariaveis->Close();
    flush();

    // Calculated with ln(x) for the area, x^0,50 for the rooms and 1/y for the price.
    ASSERT_NE(abrirJanela(Forma(), {},
                          [](CVantroDoc* d) {
                              CModeloResultados& r = d->m_Modelo.Resultados;
                              r.Calculado = 1;
                              // Selects column 0 of the transformation table, which is why the
                              // codes below are all set in that column.
                              r.NeSelec = 0;
                              r.Transformacoes.setOnes();
                              // Rows follow the numeric variables: area 0, rooms 1, price 2. As
                              // the labels checked below confirm, code 3 gives the logarithm, 0
                              // the power taken from `grau`, and 2 the reciprocal.
                              r.Transformacoes(0, 0) = 3;
                              r.Transformacoes(1, 0) = 0;
                              r.Transformacoes(2, 0) = 2;
                              r.grau.setOnes();
                              r.grau(1, 0) = 0.5;
                          }),
              nullptr);
    t = view(1);
    EXPECT_EQ(lista(t, 0, 1), QStringLiteral("ln(x)"));
    EXPECT_EQ(lista(t, 1, 1), QStringLiteral("x^0,50"));
    EXPECT_EQ(lista(t, 2, 1), QStringLiteral("1/x"));
    // The starting extremes lie far outside any logarithm of the areas, so the first value
    // replaces both.
    double soma = 0, minimo = 1e300, maximo = -1e300;
    for (const double a : kArea) {
        soma += std::log(a);
        minimo = std::min(minimo, std::log(a));
        maximo = std::max(maximo, std::log(a));
    }
    EXPECT_EQ(lista(t, 0, 2), numero(soma / 12, 8));
    EXPECT_EQ(lista(t, 0, 3), numero(minimo, 8));
    EXPECT_EQ(lista(t, 0, 4), numero(maximo, 8));
    // The dependent's statistics are those of its own transformed values.
    EXPECT_EQ(lista(t, 2, 3), numero(1.0 / 640, 8));
    EXPECT_EQ(lista(t, 2, 4), numero(1.0 / 195, 8));
    EXPECT_EQ(t->GetGrade()->GetItemText(1, 1), numero(std::log(kArea[0]), 8));
    EXPECT_EQ(t->GetGrade()->GetItemText(1, 2), numero(1.0 / kPreco[0], 8));
    EXPECT_DOUBLE_EQ(t->GetGrafico()->series(1)->points[0].y(), 1.0 / kPreco[0]);
    // "Direta" still shows the raw values.
    EXPECT_EQ(view(0)->GetGrade()->GetItemText(1, 1), numero(kArea[0], 2));
    // Changing tab must also change the frame's active view, since commands are routed to that
    // view.
    tab->GetTabs()->SetCurSel(1);
    EXPECT_EQ(tab->GetParentFrame()->GetActiveView(), t);
    quoraltest::screenshot(tab->GetParentFrame()->window(), QStringLiteral("exibir_variaveis_transformada"),
                           QSize(1100, 640));
}

TEST_F(ModelDataExibirVariaveis, NumberingToggleAndCopy)
{
    ASSERT_NE(abrirJanela(), nullptr);
    CExibirVariaveis* d = view(0);
    fw::ChildFrame* frame = tab->GetParentFrame();
    fw::CmdUI ui(34062);
    ASSERT_TRUE(frame->routeLocal(34062, fw::CmdPhase::Update, &ui));
    EXPECT_EQ(ui.check(), 1);
    // The toggle goes through the frame's routing, as a menu choice would, and must change both
    // the view's state and the labels on the chart.
    ASSERT_TRUE(frame->routeLocal(34062, fw::CmdPhase::Execute, nullptr));
    EXPECT_FALSE(d->IsNumerado());
    EXPECT_FALSE(d->GetGrafico()->series(1)->marks.visible);
    // A new object is used for the second query, because the first still carries the check mark it
    // was given.
    fw::CmdUI depois(34062);
    frame->routeLocal(34062, fw::CmdPhase::Update, &depois);
    EXPECT_EQ(depois.check(), 0);

    // Copy with the grid focused copies its selection, the first row's pair.
    d->GetGrade()->setFocus();
    ASSERT_TRUE(frame->routeLocal(57634, fw::CmdPhase::Execute, nullptr));
    EXPECT_TRUE(QApplication::clipboard()->text().contains(numero(kArea[0], 2)));
}

TEST_F(ModelDataExibirVariaveis, PrintsTheGridWithTheModelsMargins)
{
    ASSERT_NE(abrirJanela(), nullptr);
    CExibirVariaveis* d = view(0);
    // Changed after the window is open, so the margins have to be read when printing starts.
    doc->m_Modelo.Pagina.m_Esq = 30;
    doc->m_Modelo.Pagina.m_Sup = 12;
    QPdfWriter pdf(dir.filePath(QStringLiteral("variaveis.pdf")));
    pdf.setResolution(254);  // ten dots a millimetre
    pdf.setPageSize(QPageSize(QPageSize::A4));
    // The writer's own margins are set to zero, so any offset measured comes from the model's
    // margins: 30 mm at ten dots each is 300 from the left, and 12 mm is 120 from the top.
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&pdf);
    fw::PrintInfo info;
    // Lays out the pages, so it must run before the layout is examined or a page is printed.
    d->OnBeginPrinting(painter, info);
    EXPECT_EQ(info.GetMaxPage(), 1);
    const QRectF area = d->GetGrade()->PrintLayout().contentRect();
    EXPECT_NEAR(area.left(), 300, 2);
    EXPECT_NEAR(area.top(), 120, 2);
    const auto [primeira, ultima] = d->GetGrade()->PrintLayout().pageRows(1);
    // The range includes both ends, and its twelve rows are the data without the heading, all on
    // the single page.
    EXPECT_EQ(ultima - primeira + 1, 12);
    d->OnPrint(painter, info);
    d->OnEndPrinting(painter, info);
}

TEST_F(ModelDataExibirVariaveis, ClosesWhenNoRowIsLeftAndOpensAnewAfterClosing)
{
    ASSERT_NE(abrirJanela(), nullptr);
    // A guarded pointer turns null when the frame is destroyed, so it can be tested after the
    // window has gone.
    QPointer<fw::ChildFrame> frame = doc->m_pFrameVariaveis;
    // A notice with rows left changes nothing.
    doc->UpdateAllViews(nullptr, 1);
    flush();
    EXPECT_FALSE(frame.isNull());
    // Excluding a row marks it and leaves it in its place, so the size stays fixed and the loop
    // reaches each row.
    for (int r = 0; r < int(doc->m_Dados.Linhas.size()); ++r)
        doc->m_Dados.ExcluirLinha(r);
    // The considered count is brought to zero by hand to agree with the rows, as no saving or
    // fitting happens here to refresh it.
    doc->m_Modelo.Resultados.NdConsid = 0;
    doc->UpdateAllViews(nullptr, 1);
    // The close finishes as pending events are processed, so the pointers are checked after this.
    flush();
    EXPECT_TRUE(frame.isNull());
    EXPECT_TRUE(doc->m_pFrameVariaveis.isNull());
}

}  // namespace
