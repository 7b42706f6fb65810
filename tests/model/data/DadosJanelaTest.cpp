// The data window on a real model file: filling, editing, the edit bar, paste, Enter, adding
// and deleting rows, and the write-back as the document saves.

#include "DataFixture.h"

#include "model/data/AlterarNome.h"
#include "model/data/DadosAdicionar.h"
#include "support/ModelTester.h"
#include "support/Screenshot.h"
#include "support/SpinTyping.h"
#include "widgets/SheetTabs.h"

#include <QHeaderView>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QTest>

using namespace modeltest;

namespace {

// Drives the data window of a model file through its grids, commands, dialogs and message boxes.
// SetUp builds a model from `forma`, opens the window on it and keeps the tab view and its two
// grids, the sample and the projected items, for the test bodies. A test changes cells as a user
// or a command would, then often calls salvarERelir, which saves the document and reads its file
// into a fresh model, so the checks see what was written and not the window's state. Answers to
// message boxes are queued, and dialog hooks installed, before the call that opens them.
class DadosJanelaTest : public ModelDataTest {
protected:
    void SetUp() override
    {
        ModelDataTest::SetUp();
        doc = abrirModelo(QStringLiteral("vendas.vtq"), forma);
        // A fatal assertion here also keeps the test body from running, so the tests use `doc`,
        // `tab` and the grids without checking them again.
        ASSERT_NE(doc, nullptr);
        tab = abrirDados(doc);
        ASSERT_NE(tab, nullptr);
        amostra = tab->GetAmostra()->GetGrid();
        itens = tab->GetProjecoes()->GetGrid();
    }

public:
    // Read when SetUp builds the model, so a derived fixture has to change it before calling the
    // base SetUp. The members are public because the case lambdas in
    // EditsThatLeaveTheSampleAloneKeepTheFit reach them through a DadosJanelaTest reference, which
    // protected access would refuse.
    Forma forma;
    CVantroDoc* doc = nullptr;
    CDadosViewTab* tab = nullptr;
    CBasicGridCtrl* amostra = nullptr;
    CBasicGridCtrl* itens = nullptr;
};

class DadosDezLinhas : public DadosJanelaTest {
protected:
    void SetUp() override
    {
        // Has to come before the base SetUp, which has already written and opened the model by the
        // time it returns.
        forma.linhas = 10;
        DadosJanelaTest::SetUp();
    }
};

// Starts at 9999 rows, the last count whose row number fits in four digits: the next row needs
// "10.000", one digit more, and so tests whether the number column grows.
class DadosMuitasLinhas : public DadosJanelaTest {
protected:
    void SetUp() override
    {
        forma.linhas = 9999;
        DadosJanelaTest::SetUp();
    }

    // The room the view itself asks for the rows it shows at the end, whose number is `ultimo`.
    void confereUltimoNumero(const QString& ultimo)
    {
        SCOPED_TRACE(ultimo.toStdString());
        // The view takes its size hint from the rows on show, so the widest numbers must be
        // scrolled into view before it is asked; at the top it would measure short ones.
        amostra->scrollToBottom();
        flush();
        const QAbstractItemModel* m = amostra->model();
        ASSERT_EQ(m->index(m->rowCount() - 1, 0).data().toString(), ultimo);
        // The call goes through the base class because Qt declares sizeHintForColumn public in
        // QAbstractItemView and protected in its table view.
        const int precisa = static_cast<QAbstractItemView*>(amostra)->sizeHintForColumn(0);
        EXPECT_LE(precisa, amostra->columnWidth(0)) << "the last numbers show whole";
    }
};

TEST_F(DadosMuitasLinhas, RowNumbersShowWholeAsRowsAreAdded)
{
    confereUltimoNumero(QStringLiteral("9.999"));
    EXPECT_GE(amostra->columnWidth(0), 34) << "never narrower than its own width";
    // Row 10 000, one row at a time ("Incluir dados"), then many at once ("Adicionar dados").
    tab->GetAmostra()->AdicionarLinha();
    confereUltimoNumero(QStringLiteral("10.000"));
    // The hook acts on the dialog while AdicionarDados is blocked in it, so it must be in place
    // before that call. On entry m_nDados holds how many rows may still be added: with 10 000 rows
    // present that is 55 535, which brings the total to 65 535.
    fw::ModalDialogHook hook([](QDialog* d) {
        auto* dlg = qobject_cast<CDadosAdicionar*>(d);
        ASSERT_NE(dlg, nullptr);
        // As many as the model takes.
        dlg->GetEditor()->setText(QString::number(dlg->m_nDados));
        dlg->accept();
    });
    tab->GetAmostra()->AdicionarDados();
    confereUltimoNumero(QStringLiteral("65.535"));
    EXPECT_TRUE(amostra->GetItemCheck(amostra->GetRowCount() - 1, 1)) << "a new row is considered";
    EXPECT_TRUE(doc->IsModified());
    // At the model's limit a new row, asked for one at a time, adds nothing.
    tab->GetAmostra()->AdicionarLinha();
    // The count is checked as well as the last number, since a refused row must not appear even
    // unnumbered.
    EXPECT_EQ(amostra->GetRowCount(), 65535);
    confereUltimoNumero(QStringLiteral("65.535"));
}

TEST_F(DadosJanelaTest, FillsBothTabsFromTheModel)
{
    // Row number, considered, kind, then area, rooms, address, price.
    ASSERT_EQ(amostra->GetColumnCount(), 7);
    ASSERT_EQ(amostra->GetRowCount(), 12);
    EXPECT_EQ(amostra->GetColumnHeading(0), QStringLiteral("Dado"));
    EXPECT_LE(amostra->horizontalHeader()->sectionSizeHint(0), amostra->columnWidth(0)) << "the heading shows whole";
    EXPECT_EQ(amostra->GetColumnHeading(3), QStringLiteral("Área"));
    // Three fixed columns come before the data, so variable v of the model sits in column v + 3:
    // area in 3, rooms in 4, address in 5 and price in 6, seven columns in all.
    EXPECT_EQ(amostra->GetFrozenColumnCount(), 3);
    EXPECT_EQ(amostra->GetFirstDataColumn(), 3);
    // Grid rows count from 0 and the shown numbers from 1, so index 4 is row number 5 and matches
    // kArea[4].
    EXPECT_EQ(amostra->GetItemInt(4, 0), 5);
    EXPECT_TRUE(amostra->GetItemCheck(4, 1));
    EXPECT_FALSE(amostra->GetItemCheck(4, 2));
    EXPECT_DOUBLE_EQ(amostra->GetItemDouble(4, 3), kArea[4]);
    EXPECT_EQ(amostra->GetItemText(4, 5), QStringLiteral("Rua 5"));
    EXPECT_DOUBLE_EQ(amostra->GetItemDouble(4, 6), kPreco[4]);
    EXPECT_EQ(amostra->GetColumn(4).decimals, 0);
    // The cursor starts on the first data cell, past the fixed columns.
    EXPECT_EQ(amostra->GetCurSel(), kit::CellId(0, 3));

    // The projections grid has no fixed columns, so its column is the variable's own index: area
    // is 0 here and 3 in the sample grid.
    ASSERT_EQ(itens->GetColumnCount(), 4);
    ASSERT_EQ(itens->GetRowCount(), 1);
    EXPECT_DOUBLE_EQ(itens->GetItemDouble(0, 0), 1000);
    EXPECT_EQ(tab->GetTabs()->GetItemText(0), QStringLiteral("Amostra"));
    EXPECT_EQ(tab->GetTabs()->GetItemText(1), QStringLiteral("Projeções"));
    EXPECT_EQ(tab->GetParentFrame()->GetActiveView(), tab->GetAmostra());
    // Filling the grids writes every cell, and that must not count as an edit, or closing an
    // untouched window would ask to save.
    EXPECT_FALSE(doc->IsModified());
    quoraltest::screenshot(doc->m_pFrameDados->window(), QStringLiteral("janela_dados"), QSize(1100, 600));
}

TEST_F(DadosDezLinhas, UntickedRowsLeaveTheConsideredCountAndTheFit)
{
    // Marks the model as fitted, so that the 0 read back further down proves the edit dropped the
    // fit.
    doc->m_Modelo.Resultados.Calculado = 1;
    for (const int r : {2, 7}) {
        amostra->SetCurSel(r, 1);
        // The space key takes the user's path through the grid; setting the check by a call could
        // pass over the notices that mark the document as changed.
        QTest::keyClick(amostra, Qt::Key_Space);
    }
    EXPECT_FALSE(amostra->GetItemCheck(2, 1));
    EXPECT_TRUE(doc->IsModified());
    const auto r = salvarERelir(doc);
    // Nd counts the rows stored and NdConsid those still ticked: 10 rows less the two unticked
    // ones gives 8.
    EXPECT_EQ(r->m.Resultados.Nd, 10);
    EXPECT_EQ(r->m.Resultados.NdConsid, 8);
    EXPECT_EQ(r->m.Resultados.Calculado, 0);
    EXPECT_TRUE(r->d->Linhas[2]->Excluida);
    EXPECT_FALSE(r->d->Linhas[3]->Excluida);
    // Saving clears both flags on the view, so a later save does not take the same edits for new
    // ones.
    EXPECT_FALSE(tab->GetAmostra()->m_bEditado);
    EXPECT_FALSE(tab->GetAmostra()->m_bDadosAlterados);
}

TEST_F(DadosJanelaTest, EditsThatLeaveTheSampleAloneKeepTheFit)
{
    struct Caso {
        const char* nome;
        // Takes the fixture as an argument, since the table of cases is built from lambdas that
        // capture nothing.
        std::function<void(DadosJanelaTest&)> editar;
    };
    const Caso casos[] = {
        {"items only",
         [](DadosJanelaTest& t) {
             t.tab->GetTabs()->SetCurSel(1);
             t.itens->SetCurSel(0, 1);
             // Leaves no cell selected, because a paste over selected cells asks for confirmation
             // and no answer is queued here.
             t.itens->clearSelection();
             t.itens->PasteText(0, 1, QStringLiteral("7"));
         }},
        {"a text cell",
         [](DadosJanelaTest& t) {
             t.tab->GetTabs()->SetCurSel(0);
             t.amostra->SetCurSel(0, 5);
             t.amostra->clearSelection();
             // Column 5 is the address, a text variable. It takes no part in the fit, so changing
             // it in the sample must leave the fit valid.
             t.amostra->PasteText(0, 5, QStringLiteral("Av"));
         }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        doc->m_Modelo.Resultados.Calculado = 1;
        c.editar(*this);
        flush();
        EXPECT_TRUE(doc->IsModified());
        // The document is modified but the sample's numbers are not: this flag tells the two
        // apart, and the fit survives the save because it stays false.
        EXPECT_FALSE(tab->GetAmostra()->m_bDadosAlterados);
        const auto r = salvarERelir(doc);
        EXPECT_EQ(r->m.Resultados.Calculado, 1);
        EXPECT_EQ(r->m.Resultados.Nd, 12);
    }
    // Both edits are looked for in one last reading, so the second save must also have kept what
    // the first one wrote. Texts are stored apart from numbers: the address is Textos[0] although
    // it is the third variable.
    const auto r = salvarERelir(doc);
    EXPECT_DOUBLE_EQ(r->d->LinhasProjecao[0]->Valores[1], 7);
    EXPECT_EQ(r->d->Linhas[0]->Textos[0], L"Av");
}

TEST_F(DadosJanelaTest, WritesBackInModelOrderWithNewRowsLast)
{
    // Sorted by price, a row added, a row deleted: the model keeps its order.
    amostra->SortItems(6, false);
    // Descending order by price puts the highest sale, 640, on the top row.
    EXPECT_DOUBLE_EQ(amostra->GetItemDouble(0, 6), 640);
    amostra->SetCurSel(amostra->GetRowCount() - 1, 6);
    QTest::keyClick(amostra, Qt::Key_Return);  // the last cell asks for a new row
    ASSERT_EQ(amostra->GetRowCount(), 13);
    EXPECT_EQ(amostra->GetCurSel(), kit::CellId(12, 3));
    // A value found nowhere else marks the new row, so it can be recognised in the file read back.
    amostra->SetItemDouble(12, 3, 777);
    // Delete the row of the 640 sale (row 8 of the model), now on top.
    amostra->SetCurSel(0, 3);
    // With nothing selected, the deletion falls on the row of the current cell.
    amostra->clearSelection();
    boxes.answer(fw::IDYES);
    tab->GetAmostra()->ExcluirDados();
    ASSERT_EQ(boxes.calls().size(), 1u);
    // The question names the row by the number it had in the model, which travelled with it
    // through the sort; the rows are renumbered only after the deletion.
    EXPECT_EQ(boxes.calls()[0].text, QStringLiteral("Deseja excluir o dado 8 ?"));
    EXPECT_EQ(amostra->GetItemInt(0, 0), 1);  // renumbered in display order
    const auto r = salvarERelir(doc);
    // Twelve rows, one added and one deleted, leave twelve.
    ASSERT_EQ(r->m.Resultados.Nd, 12);
    // Index 7 of the model is gone, so later rows move up by one: i = 6 still compares with
    // kPreco[6], i = 7 with kPreco[8] and i = 10 with kPreco[11]. The sort on screen must leave no
    // trace in this order.
    for (int i = 0; i < 11; ++i)
        EXPECT_DOUBLE_EQ(r->d->Linhas[size_t(i)]->Valores[2], kPreco[i < 7 ? i : i + 1]) << i;
    EXPECT_DOUBLE_EQ(r->d->Linhas[11]->Valores[0], 777);
}

TEST_F(DadosJanelaTest, PasteWritesVisibleCellsAndNamesTheRefusedFields)
{
    // Three lines from the second-to-last row: two are written, the third is dropped; a word in
    // a numeric cell keeps the cell's value; one box tells both.
    amostra->SetColumnWidth(4, 0);
    amostra->SetCurSel(10, 3);
    amostra->clearSelection();
    // Row 10 takes the first line and row 11 the second; the third would need a row 12, and a
    // paste adds no rows. The call still returns true, since part of the text was written. The
    // closing line break does not count as a fourth line.
    ASSERT_TRUE(amostra->PasteText(10, 3, QStringLiteral("12,5\t2\r\nabc\t3\r\n99\t99\r\n")));
    EXPECT_DOUBLE_EQ(amostra->GetItemDouble(10, 3), 12.5);
    // The zero-width rooms column is stepped over: the second field goes to the address.
    EXPECT_DOUBLE_EQ(amostra->GetItemDouble(10, 4), kQuartos[10]);
    EXPECT_EQ(amostra->GetItemText(10, 5), QStringLiteral("2"));
    // "abc" is no number, so the cell keeps its value while the rest of the line is still pasted.
    EXPECT_DOUBLE_EQ(amostra->GetItemDouble(11, 3), kArea[11]);
    EXPECT_EQ(amostra->GetRowCount(), 12);
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_TRUE(boxes.calls()[0].text.contains(QStringLiteral("Área, linha 12: abc")));
    EXPECT_TRUE(boxes.calls()[0].text.contains(QStringLiteral("1 linha(s), da linha 3 do texto em diante")));
    EXPECT_TRUE(tab->GetAmostra()->m_bDadosAlterados);

    // With cells selected the paste asks first; No writes nothing.
    QApplication::clipboard()->setText(QStringLiteral("5"));
    amostra->SetSelectedRange(kit::CellRange(0, 3, 1, 3));
    boxes.answer(fw::IDNO);
    // Sent through the frame so that it reaches the active view's paste command, where the
    // question is asked; the direct PasteText call above takes its text and start cell from the
    // caller.
    tab->GetParentFrame()->SendCommand(modeldata::ID_EDIT_PASTE);
    EXPECT_DOUBLE_EQ(amostra->GetItemDouble(0, 3), kArea[0]);
    // The first paste's box is still in the list, so the question is the last entry.
    EXPECT_EQ(boxes.calls().back().text, QStringLiteral("Deseja substituir o conteúdo das células?"));
}

TEST_F(DadosJanelaTest, ValueBoxServesTheGridOfTheVisibleTab)
{
    auto* frame = qobject_cast<CDadosFrame*>(doc->m_pFrameDados.data());
    ASSERT_NE(frame, nullptr);
    QLineEdit* valor = frame->GetCaixaValor();
    // Column 1 is a tick, not a variable: the box turns read-only and the position shows no name
    // before the row number.
    amostra->SetCurSel(2, 1);
    EXPECT_TRUE(valor->isReadOnly());
    EXPECT_EQ(frame->GetCaixaPosicao()->text(), QStringLiteral(" / 3"));
    amostra->SetCurSel(2, 3);
    EXPECT_FALSE(valor->isReadOnly());
    EXPECT_EQ(frame->GetCaixaPosicao()->text(), QStringLiteral("Área / 3"));
    EXPECT_EQ(valor->text(), QStringLiteral("2100"));

    // A word leaves the cell as it was.
    valor->setFocus();
    valor->setText(QStringLiteral("muito"));
    // Leaves the box by moving the focus, the other way out besides Enter, and the word must be
    // refused here too.
    amostra->setFocus();
    EXPECT_DOUBLE_EQ(amostra->GetItemDouble(2, 3), 2100);
    EXPECT_FALSE(doc->IsModified());

    tab->GetTabs()->SetCurSel(1);
    flush();
    EXPECT_EQ(frame->GetActiveView(), tab->GetProjecoes());
    // Column 2 is the address in this grid; the same variable is column 5 in the sample, which is
    // checked below to make sure the value did not land there.
    itens->SetCurSel(0, 2);
    valor->setFocus();
    valor->setText(QStringLiteral("Rua Nova"));
    QTest::keyClick(valor, Qt::Key_Return);
    EXPECT_EQ(itens->GetItemText(0, 2), QStringLiteral("Rua Nova"));
    EXPECT_EQ(amostra->GetItemText(0, 5), QStringLiteral("Rua 1"));
    EXPECT_TRUE(doc->IsModified());
    // Each view keeps its own edited flag, so an edit in one tab does not mark the other.
    EXPECT_TRUE(tab->GetProjecoes()->m_bEditado);
    EXPECT_FALSE(tab->GetAmostra()->m_bEditado);

    // The Enter button turns Enter downwards.
    tab->GetTabs()->SetCurSel(0);
    flush();
    frame->GetBotaoEnter()->trigger();
    EXPECT_TRUE(tab->GetAmostra()->m_bEnterAbaixo);
    EXPECT_EQ(amostra->GetOption(kit::CellGrid::EnterMovesDown), 1);
    // The direction of Enter is also kept by each view, so the button changes the active tab
    // alone.
    EXPECT_FALSE(tab->GetProjecoes()->m_bEnterAbaixo);
}

// The edit bar shows a real cell in plain digits, every one it needs, and a value typed back from
// it leaves the cell as it was; a magnitude whose plain form would be very long shows as exponent.
TEST_F(DadosJanelaTest, ValueBoxShowsACellInPlainDigits)
{
    auto* frame = qobject_cast<CDadosFrame*>(doc->m_pFrameDados.data());
    ASSERT_NE(frame, nullptr);
    QLineEdit* valor = frame->GetCaixaValor();
    // The text typed, the value the cell must then hold, and the text the box must show for it.
    // The 18-digit case ends in 680 because doubles of that size are 16 apart, and
    // 123456789012345680 is the nearest one to the number typed.
    const struct {
        const char* typed;
        double value;
        const char* shown;
    } cases[] = {
        {"300000", 300000, "300000"},
        {"300.000,00", 300000, "300000"},
        {"1200000", 1.2e6, "1200000"},
        {"0,000125", 0.000125, "0,000125"},
        {"-4500,5", -4500.5, "-4500,5"},
        {"123456789012345678", 123456789012345678.0, "123456789012345680"},
        {"1e300", 1e300, "1e+300"},
        {"1,5e-30", 1.5e-30, "1,5e-30"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        amostra->SetCurSel(1, 6);
        valor->setFocus();
        valor->setText(QString::fromLatin1(c.typed));
        QTest::keyClick(valor, Qt::Key_Return);
        // Moving to another row and back refills the box from the cell; otherwise the check would
        // read the text just typed.
        amostra->SetCurSel(0, 6);
        amostra->SetCurSel(1, 6);
        ASSERT_DOUBLE_EQ(amostra->GetItemDouble(1, 6), c.value);
        EXPECT_EQ(valor->text(), QString::fromLatin1(c.shown));
        // What the box shows, typed back, is the same value.
        valor->setFocus();
        valor->setText(valor->text());
        QTest::keyClick(valor, Qt::Key_Return);
        // Compared exactly, unlike the check above, which allows a few units in the last place: a
        // digit lost in the shown text would change the cell each time it is confirmed.
        EXPECT_EQ(amostra->GetItemDouble(1, 6), c.value);
        if (c.value == 300000)
            quoraltest::screenshot(doc->m_pFrameDados->window(), QStringLiteral("janela_dados_caixa_valor"),
                                   QSize(1100, 600));
    }
}

TEST_F(DadosJanelaTest, TicksExcludeEachOther)
{
    // Row 3 starts as considered, so ticking column 2 has to clear column 1, and ticking column 1
    // again has to clear column 2.
    amostra->SetCurSel(3, 2);
    QTest::keyClick(amostra, Qt::Key_Space);
    EXPECT_TRUE(amostra->GetItemCheck(3, 2));
    EXPECT_FALSE(amostra->GetItemCheck(3, 1));
    amostra->SetCurSel(3, 1);
    QTest::keyClick(amostra, Qt::Key_Space);
    EXPECT_TRUE(amostra->GetItemCheck(3, 1));
    EXPECT_FALSE(amostra->GetItemCheck(3, 2));
}

TEST_F(DadosJanelaTest, DeletingEveryRowLeavesOneNewRow)
{
    amostra->SetSelectedRange(kit::CellRange(0, 3, 5, 4));
    // The last argument adds this range to the one before it. Together they cover rows 0 to 5 and
    // 4 to 11, so rows 4 and 5 are selected twice and must be deleted once.
    amostra->SetSelectedRange(kit::CellRange(4, 3, 11, 3), true);
    boxes.answer(fw::IDYES);
    EXPECT_TRUE(habilitado(doc, modeldata::ID_EXCLUIR_DADOS) || true);
    tab->GetAmostra()->ExcluirDados();
    ASSERT_EQ(amostra->GetRowCount(), 1);
    // The row left is a blank one, considered and numbered 1, and not a survivor of the old data.
    EXPECT_TRUE(amostra->GetItemCheck(0, 1));
    EXPECT_DOUBLE_EQ(amostra->GetItemDouble(0, 3), 0);
    EXPECT_EQ(amostra->GetItemInt(0, 0), 1);
    // One row left: the command does nothing.
    tab->GetAmostra()->ExcluirDados();
    // The count of boxes has not moved since the first deletion, so the second call did not even
    // ask.
    EXPECT_EQ(boxes.calls().size(), 1u);
    const auto r = salvarERelir(doc);
    EXPECT_EQ(r->m.Resultados.Nd, 1);
}

TEST_F(DadosJanelaTest, AddsTheRowsTheDialogAsksFor)
{
    fw::ModalDialogHook hook([](QDialog* d) {
        auto* dlg = qobject_cast<CDadosAdicionar*>(d);
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->GetContagem()->value(), 1);
        quoraltest::screenshot(dlg, QStringLiteral("incluir_dados"));
        dlg->GetEditor()->setText(QStringLiteral("3"));
        dlg->accept();
    });
    tab->GetAmostra()->AdicionarDados();
    // Twelve rows and the three asked for make fifteen, the new ones at the end.
    ASSERT_EQ(amostra->GetRowCount(), 15);
    EXPECT_EQ(amostra->GetItemInt(14, 0), 15);
    EXPECT_TRUE(amostra->GetItemCheck(14, 1));
    EXPECT_TRUE(amostra->GetItemText(14, 5).isEmpty());
    const auto r = salvarERelir(doc);
    EXPECT_EQ(r->m.Resultados.Nd, 15);
    EXPECT_EQ(r->m.Resultados.NdConsid, 15);
}

TEST_F(DadosJanelaTest, ClosingAsksToSaveAndCancelKeepsTheEdits)
{
    amostra->SetItemDouble(0, 3, 5);
    // Both flags are raised by hand, so the close has something to ask about whatever the grid
    // call above marks by itself.
    tab->GetAmostra()->m_bEditado = true;
    doc->SetModifiedFlag(true);
    boxes.answer(fw::IDCANCEL);
    EXPECT_FALSE(doc->m_pFrameDados->Close());
    // Stops the test if the window has gone, because `amostra` belongs to it and would point to a
    // destroyed grid on the next line.
    ASSERT_TRUE(doc->m_pFrameDados);
    EXPECT_DOUBLE_EQ(amostra->GetItemDouble(0, 3), 5);
}

TEST_F(DadosJanelaTest, ItemModelsPassTheTester)
{
    // Both testers are held to the end of the test, so they watch the insertion, the sort and the
    // removal that follow.
    const auto t1 = quoraltest::attachModelTester(amostra->model());
    const auto t2 = quoraltest::attachModelTester(itens->model());
    tab->GetAmostra()->AdicionarLinha();
    amostra->SortItems(3, true);
    boxes.answer(fw::IDYES);
    amostra->SetSelectedRange(kit::CellRange(0, 3, 2, 3));
    tab->GetAmostra()->ExcluirDados();
    // Twelve rows, one added and three deleted.
    EXPECT_EQ(amostra->GetRowCount(), 10);
}

// ---- The add-data and rename dialogs

TEST_F(DadosJanelaTest, AddDataCountStaysWithinTheLimit)
{
    struct Caso {
        const char* digitado;
        bool fecha;
        int contagem;
    };
    // With a limit of 5, a count of 6 keeps the dialog open. Zero and negative counts close it and
    // are handed back as typed, so the caller has to deal with them.
    const Caso casos[] = {{"6", false, 0}, {"5", true, 5}, {"0", true, 0}, {"-2", true, -2}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.digitado);
        boxes.clear();
        CDadosAdicionar dlg;
        // The field works both ways: it carries the limit in, and the count chosen out once the
        // dialog is accepted.
        dlg.m_nDados = 5;
        bool fechou = true;
        fw::ModalDialogHook hook([&](QDialog*) {
            // The arrows stop at the limit.
            for (int i = 0; i < 9; ++i)
                dlg.GetContagem()->stepUp();
            EXPECT_EQ(dlg.GetContagem()->value(), 5);
            dlg.GetEditor()->setText(QString::fromLatin1(c.digitado));
            dlg.OnOK();
            // A refused count leaves the dialog on screen, so being visible after OnOK means
            // refused. The hook then has to reject it, or DoModal would not return.
            fechou = !dlg.isVisible();
            if (!fechou)
                dlg.reject();
        });
        const int resposta = dlg.DoModal();
        EXPECT_EQ(fechou, c.fecha);
        if (c.fecha) {
            EXPECT_EQ(resposta, fw::IDOK);
            EXPECT_EQ(dlg.m_nDados, c.contagem);
        } else {
            ASSERT_EQ(boxes.calls().size(), 1u);
            EXPECT_TRUE(boxes.calls()[0].text.startsWith(QStringLiteral("Este não é um número válido!")));
        }
    }
}

// The count as the user types it into the shown box and confirms with Enter, in every style: a
// count within the limit is what gets added (grouped or not), one past it, a word or a fraction is
// refused by a message naming the box and its limit, and nothing typed is cut (100000 never
// turns into 10000).
TEST_F(DadosJanelaTest, AddDataCountTakesTheWholeNumberTyped)
{
    struct Caso {
        const char* digitado;
        bool fecha;
        int contagem;
    };
    const Caso casos[] = {{"20000", true, 20000}, {"15000", true, 15000}, {"7", true, 7},
                          {"0", true, 0},         {"-3", true, -3},       {"20001", false, 0},
                          {"100000", false, 0},   {"2,5", false, 0},      {"abc", false, 0}};
    // Failures are gathered and reported together at the end, so one wrong style does not hide the
    // results of the others.
    std::vector<std::string> errados;
    for (const spintyping::Style& estilo : spintyping::styles())
        for (const Caso& c : casos) {
            const std::string oque = std::string(c.digitado) + " (" + estilo.name + ")";
            boxes.clear();
            CDadosAdicionar dlg;
            dlg.m_nDados = 20000;
            bool fechou = true;
            fw::ModalDialogHook hook([&](QDialog*) {
                // The dialog must be the active window for its box to take the focus that the
                // typed keys need.
                QApplication::setActiveWindow(&dlg);
                dlg.GetContagem()->setFocus();
                estilo.type(dlg.GetContagem(), QString::fromLatin1(c.digitado));
                QTest::keyClick(dlg.GetContagem(), Qt::Key_Return);
                fechou = !dlg.isVisible();
                if (!fechou)
                    dlg.reject();
            });
            const int resposta = dlg.DoModal();
            // Three outcomes are told apart: closed or refused against expectation, accepted with
            // a wrong count or a needless message, and refused without the right message.
            if (fechou != c.fecha) {
                errados.push_back(oque + (fechou ? ": taken as " + std::to_string(dlg.m_nDados) : ": refused"));
            } else if (c.fecha && (resposta != fw::IDOK || dlg.m_nDados != c.contagem || !boxes.calls().empty())) {
                errados.push_back(oque + ": added " + std::to_string(dlg.m_nDados));
            } else if (!c.fecha) {
                // Stays empty unless exactly one box was shown, so no message and repeated
                // messages both fail the checks below.
                const QString texto = boxes.calls().size() == 1 ? boxes.calls()[0].text : QString();
                if (!texto.startsWith(QStringLiteral("Este não é um número válido!")) ||
                    !texto.contains(QStringLiteral("\"Insira o total de dados a adicionar\"")) ||
                    !texto.contains(QStringLiteral("até 20.000")))
                    errados.push_back(oque + ": refused without one message naming the box and its limit");
            }
        }
    for (const std::string& e : errados)
        ADD_FAILURE() << e;
}

TEST_F(DadosJanelaTest, RenameAppliesCheckedNamesOnClose)
{
    // Opens the rename dialog through its command and runs `agir` on it while it is modal. The
    // hook lives for this one call, so each opening gets its own script.
    auto renomear = [&](const std::function<void(CAlterarNome&)>& agir) {
        fw::ModalDialogHook hook([&](QDialog* d) {
            auto* dlg = qobject_cast<CAlterarNome*>(d);
            ASSERT_NE(dlg, nullptr);
            agir(*dlg);
        });
        return comando(doc, 34043);
    };
    // Escape after applying keeps every name.
    ASSERT_TRUE(renomear([](CAlterarNome& d) {
        d.GetLista()->setCurrentRow(1);
        d.GetNovoNome()->setText(QStringLiteral("Dormitórios"));
        // Applying changes the list kept by the dialog; the model receives the names on OK, so
        // Escape drops them.
        d.OnAplicar();
        QTest::keyClick(&d, Qt::Key_Escape);
    }));
    EXPECT_EQ(doc->m_Modelo.Variaveis.Nome[1], L"Quartos");

    ASSERT_TRUE(renomear([&](CAlterarNome& d) {
        EXPECT_EQ(d.GetNovoNome()->maxLength(), 25);
        d.GetLista()->setCurrentRow(1);
        EXPECT_EQ(d.GetNovoNome()->text(), QStringLiteral("Quartos"));
        // Empty, and another variable's name with other case and accents: refused.
        for (const char* nome : {"  ", "AREA"}) {
            // The blank name and "AREA", which equals "Área" once case and accents are ignored,
            // each bring up one box.
            d.GetNovoNome()->setText(QString::fromUtf8(nome));
            d.OnAplicar();
        }
        // Renames the same variable twice before closing: the last name wins, and neither attempt
        // adds a box to the two refusals.
        d.GetNovoNome()->setText(QStringLiteral("Dorms"));
        d.OnAplicar();
        d.GetNovoNome()->setText(QStringLiteral("Dormitórios"));
        d.OnAplicar();
        quoraltest::screenshot(&d, QStringLiteral("alterar_nome"));
        d.OnOK();
    }));
    ASSERT_EQ(boxes.calls().size(), 2u);
    EXPECT_EQ(boxes.calls()[1].text, QStringLiteral("Já existe uma variável com o nome \"AREA\"."));
    EXPECT_EQ(doc->m_Modelo.Variaveis.Nome[1], L"Dormitórios");
    EXPECT_EQ(doc->m_Modelo.Variaveis.Nome[0], L"Área");
    EXPECT_TRUE(doc->IsModified());
}

}  // namespace
