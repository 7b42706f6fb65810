// The filter window: the numeric filter, the commands on visible selected rows, and the
// write-back in the grid's order.

#include "DataFixture.h"

#include "support/Screenshot.h"
#include "widgets/GridFilter.h"

#include <QLineEdit>

using namespace modeltest;
using modeldata::FiltroNumerico;
using modeldata::LerFiltroNumerico;

namespace {

// LerFiltroNumerico gives two separate answers: a filter or none, and whether the text is valid.
// An empty text or a lone operator such as "<" is valid without a filter, as while typing; "abc"
// is invalid and gives no filter either. A bare "100" compares for equality, and "1.234,5" is read
// as 1234.5.
TEST(ModelDataFiltro, ReadsComparisonsInTheDisplayNotation)
{
    struct Caso {
        const char* texto;
        bool filtra;
        bool valido;
        double x;       // a value tried
        bool aceita;
    };
    const Caso casos[] = {
        {"> 100", true, true, 100, false},   {"> 100", true, true, 100.5, true},
        {"=100", true, true, 100, true},     {"100", true, true, 99, false},
        {" = 100", true, true, 100, true},   {"<=100", true, true, 100, true},
        {"<=100", true, true, 101, false},   {">=100", true, true, 100, true},
        {"<>100", true, true, 100, false},   {"<>100", true, true, 3, true},
        {"<2,5", true, true, 2.4, true},     {"<2,5", true, true, 2.6, false},
        {"1.234,5", true, true, 1234.5, true}, {"< -3", true, true, -4, true},
        {"", false, true, 0, true},          {"<", false, true, 0, true},
        {">", false, true, 0, true},         {"abc", false, false, 0, true},
        {"< dez", false, false, 0, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        bool valido = false;
        const auto f = LerFiltroNumerico(QString::fromUtf8(c.texto), &valido);
        EXPECT_EQ(f.has_value(), c.filtra);
        EXPECT_EQ(valido, c.valido);
        // Rows with filtra false have no filter to try, so their x and aceita are not used.
        if (f) {
            EXPECT_EQ(f->Aceita(c.x), c.aceita);
        }
    }
}

// Opens a model and its filter window for each test. The rows come from the fixture's twelve
// sales, so tests can name rows by index.
class FiltroJanelaTest : public ModelDataTest {
protected:
    void SetUp() override
    {
        ModelDataTest::SetUp();
        doc = abrirModelo();
        // A failed ASSERT here makes gtest skip the test's body, which is why the tests use doc,
        // view and grade without checking them.
        ASSERT_NE(doc, nullptr);
        view = abrirFiltro(doc);
        ASSERT_NE(view, nullptr);
        grade = view->GetGrid();
    }
    int visiveis() const
    {
        int n = 0;
        // GetRowCount includes the rows a filter hides, so visibility is asked row by row.
        for (int r = 0; r < grade->GetRowCount(); ++r)
            n += grade->IsRowVisible(r) ? 1 : 0;
        return n;
    }
    CVantroDoc* doc = nullptr;
    CFilterBarGridView* view = nullptr;
    CFilterBarGridCtrl* grade = nullptr;
};

TEST_F(FiltroJanelaTest, FiltersNumbersAndTexts)
{
    ASSERT_EQ(grade->GetColumnCount(), 6);
    EXPECT_TRUE(grade->IsReadOnly());
    EXPECT_TRUE(grade->IsFilterBarEnabled());
    // Prices: 310 205 545 390 240 470 330 640 260 425 195 515.
    struct Caso {
        int coluna;
        const char* filtro;
        int visiveis;
    };
    // "> 400" keeps 545, 470, 640, 425 and 515. "palavra" is no number, so the price column stays
    // unfiltered with 12 rows. "rua 1" ignores case and matches inside the text: Rua 1, 10, 11 and
    // 12.
    const Caso casos[] = {{5, "> 400", 5}, {5, "<=330", 6}, {5, "<> 640", 11}, {5, "=310", 1},
                          {5, "palavra", 12}, {4, "rua 1", 4}, {0, "1", 12}, {1, "1", 0}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.filtro);
        // Drops the previous case's filter, so that the count belongs to this case alone.
        grade->ClearFilter();
        grade->SetFilterText(c.coluna, QString::fromUtf8(c.filtro));
        grade->ApplyFilter();
        EXPECT_EQ(visiveis(), c.visiveis);
    }
    // A comparison without a number is marked in its box.
    grade->ClearFilter();
    QLineEdit* box = grade->filterHeader()->filterEdit(5);
    ASSERT_NE(box, nullptr);
    // The mark follows the text as it changes; no ApplyFilter is needed before it is read.
    box->setText(QStringLiteral("< muito"));
    EXPECT_TRUE(box->property("invalido").toBool());
    box->setText(QStringLiteral("< 300"));
    EXPECT_FALSE(box->property("invalido").toBool());
    grade->ApplyFilter();
    quoraltest::screenshot(doc->m_pFrameOperarDados->window(), QStringLiteral("janela_filtro"), QSize(1000, 520));
}

TEST_F(FiltroJanelaTest, CommandsReachOnlyVisibleSelectedRows)
{
    // Set so that the check after saving can show the commands reset it.
    doc->m_Modelo.Resultados.Calculado = 1;
    grade->SetFilterText(5, QStringLiteral("> 400"));  // rows 2, 5, 7, 9, 11
    grade->ApplyFilter();
    // Two ranges over the same rows, across hidden ones.
    grade->SetSelectedRange(kit::CellRange(0, 2, 11, 2));
    // The true adds this range to the first instead of replacing it. Rows 2, 5, 7, 9 and 11 are
    // now selected twice, and the hidden ones between them lie inside both ranges.
    grade->SetSelectedRange(kit::CellRange(0, 3, 11, 3), true);
    // One answer for each of the two commands, used in order.
    boxes.answers({fw::IDYES, fw::IDYES});
    view->DesabilitarDados();
    EXPECT_FALSE(grade->GetItemCheck(2, 0));
    EXPECT_TRUE(grade->GetItemCheck(3, 0));
    // Row 6 (330) is hidden inside this range, so two rows go, 5 and 7, and 10 of 12 remain.
    grade->SetSelectedRange(kit::CellRange(5, 2, 7, 2));
    view->ExcluirDados();
    EXPECT_EQ(boxes.calls()[1].text, QStringLiteral("Deseja excluir os dados selecionados?"));
    EXPECT_EQ(grade->GetRowCount(), 10);
    const auto r = salvarERelir(doc);
    EXPECT_EQ(r->m.Resultados.Nd, 10);
    // Five of twelve sales were disabled, leaving 7 considered. The two deleted were among the
    // disabled, so the number stays 7.
    EXPECT_EQ(r->m.Resultados.NdConsid, 7);
    EXPECT_EQ(r->m.Resultados.Calculado, 0);
    EXPECT_FALSE(view->m_bDadosAlterados);
}

TEST_F(FiltroJanelaTest, WritesBackInTheGridsOrder)
{
    grade->SortItems(5, true);  // by price
    grade->SetCurSel(0, 2);
    // With no selection left the command works on the current row, set just before; after sorting,
    // row 0 is the cheapest sale.
    grade->clearSelection();
    boxes.answer(fw::IDYES);
    view->ExcluirDados();       // the 195 sale
    // The question names the sale by its own number, 11, not by its place in the sorted grid.
    EXPECT_EQ(boxes.calls()[0].text, QStringLiteral("Deseja excluir o dado 11 ?"));
    const auto r = salvarERelir(doc);
    ASSERT_EQ(r->m.Resultados.Nd, 11);
    for (int i = 1; i < 11; ++i)
        EXPECT_LT(r->d->Linhas[size_t(i - 1)]->Valores[2], r->d->Linhas[size_t(i)]->Valores[2]);
    // Once 195 is gone the lowest price is 205, the second sale of the model, so the file's first
    // row is now Rua 2.
    EXPECT_EQ(r->d->Linhas[0]->Textos[0], L"Rua 2");
}

TEST_F(FiltroJanelaTest, SortingAloneChangesNothingAndClosesWithoutAQuestion)
{
    grade->SortItems(5, false);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_TRUE(doc->m_pFrameOperarDados->Close());
    EXPECT_TRUE(boxes.calls().empty());
}

TEST_F(FiltroJanelaTest, AnEmptiedSampleOpensWithOneEmptyRow)
{
    // No filter is set, so the range takes in all twelve rows.
    grade->SetSelectedRange(kit::CellRange(0, 2, 11, 5));
    boxes.answer(fw::IDYES);
    view->ExcluirDados();
    EXPECT_EQ(grade->GetRowCount(), 0);
    ASSERT_TRUE(doc->SalvarDocumento());
    EXPECT_EQ(doc->m_Modelo.Resultados.Nd, 0);
    EXPECT_TRUE(doc->m_Dados.Linhas.empty());
    ASSERT_TRUE(doc->m_pFrameOperarDados->Close());
    // Lets the closed window finish its pending work before another view of the same document is
    // opened.
    flush();
    CDadosViewTab* tab = abrirDados(doc);
    ASSERT_NE(tab, nullptr);
    // The model has no rows, but the data window puts in an empty one to type into, and that alone
    // marks the document as modified.
    EXPECT_EQ(tab->GetAmostra()->GetGrid()->GetRowCount(), 1);
    EXPECT_TRUE(doc->IsModified());
}

}  // namespace
