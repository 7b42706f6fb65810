// Pasting into the model's sample through the real data window, as a user pastes a block copied
// from a spreadsheet: at the cell the user clicked, and saved exactly there.

#include "ProgramFixture.h"

#include "model/data/DadosEditView.h"
#include "model/data/DadosFrame.h"
#include "widgets/CellGrid.h"

#include <QApplication>
#include <QClipboard>
#include <QTableView>
#include <QTest>

namespace {

class SamplePasteTest : public programtest::ProgramFixture {
protected:
    // The data window of the twelve sales ("Área", "Quartos", "Endereço", "Preço"), opened as
    // the user opens it.
    kit::CellGrid* openSample()
    {
        doc = openSales();
        if (!doc)
            return nullptr;
        click(34092);
        auto* tab = frame()->findChild<CDadosViewTab*>();
        if (!tab)
            return nullptr;
        view = tab->GetAmostra();
        kit::CellGrid* g = view->GetGrid();
        g->setFocus();
        settle();
        return g;
    }

    // The cell of grid row `row` in column `column` clicked with the mouse where it is drawn:
    // the row number and the ticks on the frozen part over the grid.
    void clickCell(kit::CellGrid* g, int row, int column)
    {
        g->EnsureVisible(row, column);
        settle();
        QTableView* on = g;
        for (QTableView* frozen : g->findChildren<QTableView*>())
            if (frozen->isVisible() && !frozen->isColumnHidden(column))
                on = frozen;
        QTest::mouseClick(on->viewport(), Qt::LeftButton, {}, on->visualRect(on->model()->index(row, column)).center());
        settle();
    }

    void paste(kit::CellGrid* g, const QString& text)
    {
        boxes.clear();
        QApplication::clipboard()->setText(text);
        QTest::keyClick(g, Qt::Key_V, Qt::ControlModifier);
        settle();
    }

    CVantroDoc* doc = nullptr;
    CDadosEditView* view = nullptr;
};

// A model file read back as the program reads it.
struct Lido {
    CModelo m;
    CDadosModelo d{g_pXlsEngine.get()};
};

std::unique_ptr<Lido> ler(const QString& file)
{
    auto l = std::make_unique<Lido>();
    l->d.Modelo = &l->m;
    EXPECT_NE(l->d.LerModelo(file.toStdString()), 0) << QString::fromStdWString(l->d.Erro.Texto).toStdString();
    return l;
}

// A block copied from a spreadsheet whose address cells hold line breaks and quotes: the
// spreadsheet quotes such cells, and each stays one field of its own line.
TEST_F(SamplePasteTest, QuotedSpreadsheetCellsStayInTheirRows)
{
    kit::CellGrid* g = openSample();
    ASSERT_NE(g, nullptr);
    clickCell(g, 0, 5);
    paste(g, QStringLiteral("\"Rua A\r\nfundos\"\t100\r\n\"Rua \"\"B\"\"\tx\"\t200\r\nRua C\t300\r\n"));
    EXPECT_EQ(g->GetItemText(0, 5), QStringLiteral("Rua A\r\nfundos"));
    EXPECT_EQ(g->GetItemText(0, 6), QStringLiteral("100,00"));
    EXPECT_EQ(g->GetItemText(1, 5), QStringLiteral("Rua \"B\"\tx"));
    EXPECT_EQ(g->GetItemText(1, 6), QStringLiteral("200,00"));
    EXPECT_EQ(g->GetItemText(2, 5), QStringLiteral("Rua C"));
    EXPECT_EQ(g->GetItemText(2, 6), QStringLiteral("300,00"));
    EXPECT_EQ(g->GetItemText(3, 5), QStringLiteral("Rua 4")); // untouched

    // Saved, the file holds the pasted values at the rows the user saw.
    ASSERT_TRUE(doc->DoFileSave());
    settle();
    const auto l = ler(doc->GetPathName());
    ASSERT_GE(l->d.Linhas.size(), 4u);
    EXPECT_DOUBLE_EQ(l->d.Linhas[0]->Valores(2), 100.0);
    EXPECT_DOUBLE_EQ(l->d.Linhas[1]->Valores(2), 200.0);
    EXPECT_DOUBLE_EQ(l->d.Linhas[2]->Valores(2), 300.0);
    EXPECT_EQ(l->d.Linhas[2]->Textos[0], L"Rua C");
    EXPECT_EQ(l->d.Linhas[3]->Textos[0], L"Rua 4");
}

// The user clicks the row number they read and pastes: the values either land in that row or
// the user is told why nothing was pasted; never nothing without a word.
TEST_F(SamplePasteTest, APasteAtTheRowNumberIsNeverLostWithoutAWord)
{
    kit::CellGrid* g = openSample();
    ASSERT_NE(g, nullptr);
    clickCell(g, 7, 0);
    ASSERT_EQ(g->GetCurSel().row, 7);
    ASSERT_EQ(g->GetCurSel().column, 0);
    const QString area = g->GetItemText(7, 3);
    paste(g, QStringLiteral("9,5\t9\n"));
    const bool written = g->GetItemText(7, 3) != area;
    bool told = false;
    for (const auto& c : boxes.calls())
        told = told || c.text.contains(QStringLiteral("\"Dado\""));
    EXPECT_TRUE(written || told);
}

} // namespace
