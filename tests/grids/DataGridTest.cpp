// The record grid over a query: its SQL text, sorting by a caption click, cells read without
// moving the recordset, a failed open, deleting, refreshing; and its find.
#include "GridsFixture.h"

#include "support/ModelTester.h"

#include "grids/DataGrid.h"
#include "grids/DataGridEmpProf_Dlg.h"
#include "grids/DataGrid_Dlg.h"
#include "grids/DialFind.h"
#include "platform/database/Types.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>

using Grid = ::CDataGrid;

namespace gridtest {

namespace {

// The defaults describe a plain, searchable text column. In the tests below format 1 centres a
// column, type 2 marks it as numeric, and find = false keeps it out of the find dialog's list.
CGridField column(const char* caption, const char* name, int width = 80, int format = 0, int type = 0, bool find = true)
{
    return CGridField{QString::fromUtf8(caption), QString::fromUtf8(name), width, format, type, find};
}

} // namespace

// This fixture hides the global class of the same name inside gridtest, which is why the tests
// name the grid class through the Grid alias declared outside the namespace.
class CDataGrid : public GridsTest {
protected:
    void SetUp() override
    {
        GridsTest::SetUp();
        grid = std::make_unique<Grid>();
        // The tester stays attached to the model for the whole test, so opens, sorts, deletes and
        // refreshes are also checked for consistent model signals.
        tester = quoraltest::attachModelTester(grid->model());
        grid->resize(500, 300);
    }
    void TearDown() override
    {
        // The order matters: the tester watches the grid's model and goes first, then the grid,
        // and the base fixture is torn down last.
        tester.reset();
        grid.reset();
        GridsTest::TearDown();
    }
    void openStreets(const QString& where = QString(), const QVariantList& params = {})
    {
        // Id is declared numeric and sorts the grid, and the five streets have Ids 1 to 5, so in
        // an unfiltered grid the row number equals the Id until a row is deleted.
        grid->m_arrFields = {column("Código", "Id", 80, 1, 2), column("Logradouro", "Logradouro", 240)};
        grid->OpenTable(conn, QStringLiteral("*"), QStringLiteral("TabAux_Logradouro"), where, 0, true, params);
    }
    QStringList column1() const
    {
        QStringList out;
        // Row 0 is the caption row, so records start at 1 and GetRowCount is one more than the
        // number of records.
        for (int r = 1; r < grid->GetRowCount(); ++r)
            out << cell(*grid, r, 1);
        return out;
    }
    std::unique_ptr<Grid> grid;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

TEST_F(CDataGrid, QueryTextAndSortMarkFollowTheOpenArguments)
{
    // A sortColumn of -1 means no ORDER BY at all; otherwise it is an index into m_arrFields. A
    // nullptr in first skips the cell check.
    const struct {
        const char* table;
        const char* where;
        QVariantList params;
        int sortColumn;
        bool ascending;
        const char* text;
        int records;
        const char* first; // column 1 of the first row
    } cases[] = {
        {"TabAux_Cota_Greide", "", {}, -1, true, "SELECT * FROM TabAux_Cota_Greide", 4, nullptr},
        {"TabAux_Cota_Greide", "", {}, 0, true, "SELECT * FROM TabAux_Cota_Greide ORDER BY \"Id\" COLLATE PTBR", 4, nullptr},
        {"TabAux_Cota_Greide", "", {}, 0, false, "SELECT * FROM TabAux_Cota_Greide ORDER BY \"Id\" COLLATE PTBR DESC", 4, nullptr},
        // A column name with a blank is quoted.
        {"TabAux_Cota_Greide", "", {}, 1, false, "SELECT * FROM TabAux_Cota_Greide ORDER BY \"Cota Greide\" COLLATE PTBR DESC", 4,
         nullptr},
        // A condition keeps its blanks; its value is bound.
        {"TabAux_Municipios", " COD_UF = ?", {26}, 1, true,
         "SELECT * FROM TabAux_Municipios WHERE  COD_UF = ? ORDER BY \"Municipio\" COLLATE PTBR", 10, "Campinas"},
    };
    for (const auto& c : cases) {
        const QString table = QString::fromLatin1(c.table);
        // Id has the default type 0 here and so gets the PTBR collation like a text. openStreets
        // declares it as type 2, and there the ORDER BY has no collation.
        grid->m_arrFields = table == QLatin1String("TabAux_Municipios")
            ? std::vector<CGridField>{column("Código", "Id"), column("Município", "Municipio")}
            : std::vector<CGridField>{column("Código", "Id"), column("Cota / Greide", "Cota Greide")};
        // One grid serves all the cases, so each open must also replace the query, sort mark and
        // selection left by the case before.
        grid->OpenTable(conn, QStringLiteral("*"), table, QString::fromLatin1(c.where), c.sortColumn, c.ascending, c.params);
        EXPECT_EQ(grid->QueryText(), QString::fromLatin1(c.text));
        EXPECT_EQ(grid->GetRowCount(), c.records + 1) << c.text;
        EXPECT_EQ(grid->GetSortColumn(), c.sortColumn) << c.text;
        // Without a sort column the direction has no meaning, so it is not compared.
        if (c.sortColumn >= 0) {
            EXPECT_EQ(grid->GetSortAscending(), c.ascending) << c.text;
        }
        if (c.first) {
            EXPECT_EQ(cell(*grid, 1, 1), QString::fromUtf8(c.first));
        }
        EXPECT_FALSE(grid->GetSelectedRange().isValid()) << "a new query selects no row";
    }
    EXPECT_TRUE(boxes->calls().empty());
    // Names in Portuguese order: "São …" before "Sorocaba".
    EXPECT_EQ(column1(), (QStringList{QStringLiteral("Campinas"), QStringLiteral("Guarulhos"), QStringLiteral("Osasco"),
                                      QStringLiteral("Ribeirão Preto"), QStringLiteral("Santo André"), QStringLiteral("Santos"),
                                      QStringLiteral("São Bernardo do Campo"), QStringLiteral("São José dos Campos"),
                                      QStringLiteral("São Paulo"), QStringLiteral("Sorocaba")}));
    // Descending by a name with a blank really orders the rows.
    grid->m_arrFields = {column("Código", "Id"), column("Cota / Greide", "Cota Greide")};
    // The query text alone would not prove this: a quoted name taken as a constant would run
    // without an error and leave the rows unsorted.
    grid->OpenTable(conn, QStringLiteral("*"), QStringLiteral("TabAux_Cota_Greide"), QString(), 1, false);
    EXPECT_EQ(column1(), (QStringList{QStringLiteral("No nível da rua"), QStringLiteral("Não informado"),
                                      QStringLiteral("Acima do nível da rua"), QStringLiteral("Abaixo do nível da rua")}));
}

TEST_F(CDataGrid, CaptionClicksCycleTheOrderOfANameWithABlank)
{
    grid->m_arrFields = {column("Cód. Id", "Id", 50), column("Pólo valorizante", "Nome do polo", 280)};
    // The last argument, the order, is empty, so the grid starts unsorted and the first click has
    // to create the order.
    grid->OpenQuery(conn, QStringLiteral("*"), QStringLiteral("TabAux_Polos_Valorizantes"), QString(), QString());
    grid->show();
    QHeaderView* header = grid->horizontalHeader();
    auto click = [&](int section) {
        // The press goes to the header's viewport, 10 pixels inside the section, away from the
        // edge where dragging would resize the column.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(section) + 10, 5));
    };
    QStringList ascending = column1();
    // The expected order comes from the same comparison that the PTBR collation stands for, so the
    // test does not depend on the stored names.
    std::sort(ascending.begin(), ascending.end(),
              [](const QString& a, const QString& b) { return sql::collateCompare(a, b) < 0; });
    QStringList descending = ascending;
    std::reverse(descending.begin(), descending.end());
    // A row is selected beforehand so that the first sort has a selection to drop.
    grid->SelectRow(2);

    // A second click on the same caption reverses the order and a third restores it. Another
    // caption starts ascending, and coming back to column 1 starts ascending again instead of
    // resuming its old direction.
    const struct {
        int section;
        bool ascending;
    } steps[] = {{1, true}, {1, false}, {1, true}, {0, true}, {1, true}};
    for (const auto& s : steps) {
        click(s.section);
        EXPECT_EQ(grid->GetSortColumn(), s.section);
        EXPECT_EQ(grid->GetSortAscending(), s.ascending);
        EXPECT_EQ(header->sortIndicatorSection(), s.section);
        EXPECT_FALSE(grid->GetSelectedRange().isValid()) << "a sort selects no row";
        // Names are compared only when column 1 is the sort column; under the order by Id their
        // sequence is not fixed here.
        if (s.section == 1) {
            EXPECT_EQ(column1(), s.ascending ? ascending : descending);
        }
    }
    EXPECT_EQ(grid->m_strOrderBy, QStringLiteral("\"Nome do polo\" COLLATE PTBR"));
    EXPECT_EQ(grid->GetRowCount(), 7);
    EXPECT_TRUE(boxes->calls().empty());
}

TEST_F(CDataGrid, NullAndUnknownFieldsShowEmptyWithoutABox)
{
    // The third column names a field the table does not have. It must show as an empty cell, like
    // a NULL, and not raise an error for each cell painted.
    grid->m_arrFields = {column("Código", "Id", 80, 1), column("UF", "UF", 60, 1), column("Nada", "Nenhum", 60, 2)};
    grid->OpenTable(conn, QStringLiteral("*"), QStringLiteral("TabAux_UF"), QString(), 0, true);
    ASSERT_EQ(grid->GetRowCount(), 30);
    EXPECT_EQ(captions(*grid), (QStringList{"Código", "UF", "Nada"}));
    // Ids start at 0 and row 0 is the caption, so grid row 27 is the 27th record, with Id 26.
    EXPECT_EQ(rowTexts(*grid, 27), (QStringList{"26", "SP", ""}));
    EXPECT_EQ(rowTexts(*grid, 29), (QStringList{"28", "", ""})) << "the state without a text";
    EXPECT_EQ(alignment(*grid, 1, 0), int(Qt::AlignHCenter));
    // The mask removes the vertical alignment bits, leaving the horizontal part that the caption
    // shares with its column.
    EXPECT_EQ(grid->model()->headerData(1, Qt::Horizontal, Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask,
              int(Qt::AlignHCenter));
    EXPECT_EQ(grid->model()->index(0, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(255, 255, 224));
    quoraltest::screenshot(grid.get(), QStringLiteral("grids_datagrid"));
    settle();
    // The boxes are counted after the screenshot and settle, so a message raised while painting
    // would be caught as well.
    EXPECT_TRUE(boxes->calls().empty());
}

TEST_F(CDataGrid, AFailedOpenLeavesTheCaptionRowAndOneMessage)
{
    grid->m_arrFields = {column("Código", "Id"), column("Nome", "Nome")};
    grid->OpenTable(conn, QStringLiteral("*"), QStringLiteral("TabAux_Inexistente"), QString(), 0, true);
    ASSERT_EQ(boxes->calls().size(), 1u);
    EXPECT_TRUE(boxes->calls()[0].text.contains(QStringLiteral("TabAux_Inexistente"))) << boxes->calls()[0].text.toStdString();
    EXPECT_EQ(grid->GetRowCount(), 1);
    EXPECT_EQ(captions(*grid), (QStringList{"Código", "Nome"}));
    // Showing, painting and selecting the last row of a grid without records must stay silent; of
    // these steps only the sort adds a box, because it repeats the failing query.
    grid->show();
    grid->grab();
    grid->SelectLastRow();
    grid->SortByColumn(1);
    EXPECT_EQ(boxes->calls().size(), 2u) << "the sort ran the query again";
    EXPECT_EQ(grid->GetRowCount(), 1);
    // With no row selected GetCurrentRow returns -1 and itself asks the user to select one, which
    // is the third box.
    EXPECT_EQ(grid->GetCurrentRow(), -1);
    EXPECT_EQ(lastBox().text, QStringLiteral("Por favor, selecione o registro"));
    EXPECT_EQ(lastBox().caption, QStringLiteral("O registro não foi selecinado"));
    settle();
    // Three boxes in total: the open, the sort and the request for a selection. Painting must not
    // add a fourth.
    EXPECT_EQ(boxes->calls().size(), 3u);
}

// Painting reads by position: the recordset stays where an editor put it, with its held change.
TEST_F(CDataGrid, PaintingNeitherMovesTheRecordsetNorStoresAnEdit)
{
    openStreets();
    grid->SelectRow(2);
    ASSERT_EQ(grid->GetCurrentRow(), 2);
    sql::Recordset& rs = *grid->m_pRecordset;
    // The value is set without an Update, so it is a pending change that any move of this
    // recordset could store or lose.
    rs.setValue(QStringLiteral("Logradouro"), QStringLiteral("Meio escrito"));
    grid->show();
    grid->Refresh();
    grid->grab();
    // This moves the grid's selection to another row, while the recordset has to stay on record 2.
    grid->SelectLastRow();
    grid->grab();
    EXPECT_EQ(rs.AbsolutePosition(), 2);
    EXPECT_EQ(rs.EditMode(), sql::adEditInProgress);
    EXPECT_EQ(cell(*grid, 2, 1), QStringLiteral("Avenida Paulista")) << "cells show what is stored";
    EXPECT_EQ(scalar(QStringLiteral("SELECT Logradouro FROM TabAux_Logradouro WHERE Id = 2")).toString(),
              QStringLiteral("Avenida Paulista"));
    // The pending change is dropped here so that it cannot reach the table when the grid is
    // closed.
    rs.CancelUpdate();
}

TEST_F(CDataGrid, DeletingSelectsTheRowThatTakesItsPlace)
{
    // The cases build on each other, as each deletes from the rows the last one left. Deleting row
    // 5 selects the new last row 4; deleting row 1 selects Id 2, which moves up; the third grid
    // shows Id 3 alone, so nothing remains to select.
    const struct {
        int row;          // grid row deleted
        const char* where; // condition of the query
        int selected;     // grid row selected after, -1 for none
        int left;         // records left in the grid
        const char* name; // what the selected row shows
    } cases[] = {
        {5, "", 4, 4, "Rua 25 de Março"},
        {1, "", 1, 3, "Avenida Paulista"},
        {1, "Id = 3", -1, 0, nullptr},
    };
    for (const auto& c : cases) {
        openStreets(QString::fromLatin1(c.where));
        grid->SelectRow(c.row);
        // The reply is queued before the call, since the confirmation box appears inside
        // DeleteCurrentRow.
        boxes->answer(fw::IDYES);
        EXPECT_TRUE(grid->DeleteCurrentRow());
        EXPECT_EQ(lastBox().text, QStringLiteral("Deseje realmente excluir?"));
        EXPECT_EQ(lastBox().caption, QStringLiteral("Excluir"));
        EXPECT_EQ(lastBox().buttons(), fw::MB_YESNO);
        EXPECT_EQ(grid->GetRowCount(), c.left + 1);
        EXPECT_EQ(grid->GetFocusCell().row, c.selected) << c.row;
        if (c.name) {
            EXPECT_EQ(cell(*grid, c.selected, 1), QString::fromUtf8(c.name));
        }
    }
    // Ids 5, 1 and 3 are gone, which leaves 2 and 4.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM TabAux_Logradouro")).toInt(), 2);

    // No keeps the row; no focused row asks for one.
    openStreets();
    grid->SelectRow(2);
    boxes->answer(fw::IDNO);
    EXPECT_FALSE(grid->DeleteCurrentRow());
    EXPECT_EQ(grid->GetRowCount(), 3);
    grid->SetFocusCell(-1, -1);
    EXPECT_FALSE(grid->DeleteCurrentRow());
    EXPECT_EQ(lastBox().text, QStringLiteral("Por favor, selecione o registro"));
    EXPECT_EQ(lastBox().icon(), fw::MB_ICONEXCLAMATION);
}

// Rows that other rows name are never deleted, and the user is told why.
TEST_F(CDataGrid, DeletesOfReferencedRowsAreRefused)
{
    // The order of the cases counts: state 5 is refused while later ones exist, and deleting state
    // 28 prepares the check after the loop.
    const struct {
        bool address; // the address editor's grid, else the companies editor's
        const char* table;
        int id;
        const char* why; // part of the message; nullptr: the delete goes ahead
    } cases[] = {
        {false, "TabAux_Empresas", 1, "profissionais vinculados"},
        {false, "TabAux_Empresas", 3, nullptr},
        {false, "TabAux_Profissionais", 1, "vistorias ou laudos"}, // inspector
        {false, "TabAux_Profissionais", 3, "vistorias ou laudos"}, // technical responsible of a report
        {false, "TabAux_Profissionais", 4, nullptr},
        {true, "TabAux_UF", 5, "última UF"},                       // a middle state
        {true, "TabAux_UF", 28, nullptr},                          // the last one, unused
        {true, "TabAux_Municipios", 1, "endereços"},
        {true, "TabAux_Municipios", 100, nullptr},
        {true, "TabAux_Bairros", 2, "endereços"},
        {true, "TabAux_Logradouro", 2, "endereços"},
        {true, "TabAux_Logradouro", 4, nullptr},
    };
    for (const auto& c : cases) {
        std::unique_ptr<Grid> g;
        if (c.address)
            g = std::make_unique<CDataGridEnd>();
        else
            g = std::make_unique<CDataGridEmpProf>();
        g->m_arrFields = {column("Id", "Id")};
        // The condition leaves a single record, so row 1 is the wanted Id. State 5 is the last row
        // of such a grid and still refused, so the rule has to look at the table and not at the
        // rows shown.
        g->OpenTable(conn, QStringLiteral("*"), QString::fromLatin1(c.table), QStringLiteral("Id = ?"), 0, true, {c.id});
        ASSERT_EQ(g->GetRowCount(), 2) << c.table << " " << c.id;
        g->SelectRow(1);
        boxes->clear();
        // A reply is queued only where the confirmation is expected; a refusal must come before
        // that question is asked.
        if (!c.why)
            boxes->answer(fw::IDYES);
        EXPECT_EQ(g->DeleteCurrentRow(), c.why == nullptr) << c.table << " " << c.id;
        // A table name cannot be bound as a parameter, so it is put into the text, while the Id is
        // bound.
        const QString left = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Id = ?").arg(QString::fromLatin1(c.table));
        EXPECT_EQ(scalar(left, {c.id}).toInt(), c.why ? 1 : 0) << c.table << " " << c.id;
        if (c.why) {
            ASSERT_EQ(boxes->calls().size(), 1u) << "refused before the confirmation";
            EXPECT_TRUE(lastBox().text.contains(QString::fromUtf8(c.why))) << lastBox().text.toStdString();
            EXPECT_EQ(lastBox().caption, QStringLiteral("Excluir"));
        }
    }
    // With the last state gone, the one before it is last, and its municipalities keep it.
    CDataGridEnd states;
    states.m_arrFields = {column("Id", "Id")};
    // State 27 now passes the rule about the last state, so the refusal can only come from the
    // municipalities that use it.
    states.OpenTable(conn, QStringLiteral("*"), QStringLiteral("TabAux_UF"), QStringLiteral("Id = ?"), 0, true, {27});
    states.SelectRow(1);
    EXPECT_FALSE(states.DeleteCurrentRow());
    EXPECT_TRUE(lastBox().text.contains(QStringLiteral("municípios"))) << lastBox().text.toStdString();
}

TEST_F(CDataGrid, RefreshQueryKeepsLayoutAndSelectionAndSeesNewRows)
{
    openStreets();
    // 300 differs from the 240 given at opening, so a refresh that rebuilt the columns from
    // m_arrFields would be noticed.
    grid->SetColumnWidth(1, 300);
    grid->SelectRow(3);
    // The row is inserted through the connection, behind the back of the grid's recordset, so only
    // running the query again can show it.
    conn.execute(QStringLiteral("INSERT INTO TabAux_Logradouro (Id, Logradouro) VALUES (6, 'Alameda Santos')"));
    grid->RefreshQuery();
    EXPECT_EQ(grid->GetRowCount(), 7);
    EXPECT_EQ(grid->GetColumnWidth(1), 300);
    EXPECT_EQ(grid->GetFocusCell().row, 3);
    EXPECT_EQ(cell(*grid, 6, 1), QStringLiteral("Alameda Santos"));
    EXPECT_EQ(grid->GetSortColumn(), 0);
}

TEST_F(CDataGrid, RecountAndSelectLastShowsTheRowAddedThroughTheRecordset)
{
    openStreets();
    sql::Recordset& rs = *grid->m_pRecordset;
    // No Id is set, so the database assigns it; the new row is expected to read "6" after the
    // existing five.
    rs.AddNew();
    rs.setValue(QStringLiteral("Logradouro"), QStringLiteral("Rua Nova"));
    rs.Update();
    grid->RecountAndSelectLast();
    EXPECT_EQ(grid->GetRowCount(), 7);
    EXPECT_EQ(grid->GetFocusCell().row, 6);
    EXPECT_EQ(rowTexts(*grid, 6), (QStringList{"6", "Rua Nova"}));
    // Id is numeric in openStreets, so the ORDER BY carries no collation.
    EXPECT_EQ(grid->QueryText(), QStringLiteral("SELECT * FROM TabAux_Logradouro ORDER BY \"Id\"")) << "not run again";
}

TEST_F(CDataGrid, NavigationCommandsMoveTheSelectedRow)
{
    openStreets();
    grid->SelectNextRow();
    EXPECT_EQ(grid->GetFocusCell().row, 1) << "with no row, the first";
    grid->SelectLastRow();
    EXPECT_EQ(grid->GetFocusCell().row, 5);
    // The next row after the last is the last one itself: the command stops there and does not
    // wrap.
    grid->SelectNextRow();
    EXPECT_EQ(grid->GetFocusCell().row, 5);
    grid->SelectPreviousRow();
    EXPECT_EQ(grid->GetFocusCell().row, 4);
    grid->SelectFirstRow();
    EXPECT_EQ(grid->GetFocusCell().row, 1);
    EXPECT_EQ(grid->GetSelectedRange(), kit::CellRange(1, 0, 1, 1)) << "the whole row";
    grid->SelectRow(-1);
    // Five streets make 1 to 5 the valid rows, so 6 is just past the end and -1 just as invalid.
    grid->SelectRow(6);
    EXPECT_EQ(grid->GetFocusCell().row, 1) << "rows outside the grid change nothing";
}

// The find dialog filled by a test, as the user would.
class CDialFind : public CDataGrid {
protected:
    // Runs the grid's find with the text typed and the entry chosen (-1 leaves the dialog's choice).
    int find(const QString& text, int entry = -1, QStringList* listed = nullptr, int* preselected = nullptr)
    {
        // The hook has to exist before Find is called, because Find does not return until its
        // modal dialog is closed; the lambda plays the user meanwhile.
        fw::ModalDialogHook hook([&](QDialog* d) {
            auto* edit = d->findChild<QLineEdit*>(QStringLiteral("1012"));
            auto* combo = d->findChild<QComboBox*>(QStringLiteral("1014"));
            // ASSERT_TRUE returns from a void function, so it can be used in this lambda but not
            // directly in find, which returns an int.
            ASSERT_TRUE(edit && combo);
            EXPECT_EQ(d->windowTitle(), QStringLiteral("Localizar"));
            if (listed) {
                listed->clear();
                for (int i = 0; i < combo->count(); ++i)
                    *listed << combo->itemText(i);
            }
            // The dialog's own choice is read before the test changes it.
            if (preselected)
                *preselected = combo->currentIndex();
            typeText(edit, text);
            if (entry >= 0)
                combo->setCurrentIndex(entry);
            QTest::keyClick(edit, Qt::Key_Return);
        });
        boxes->clear();
        grid->Find();
        // The focused row is returned even when nothing was found, in which case it is the old
        // one. Callers tell the two apart by the message box.
        return grid->GetFocusCell().row;
    }
};

TEST_F(CDialFind, FindsInCodeFromTheFocusedRowAndWrapsOnce)
{
    openStreets();
    // The search starts at the focused row itself and wraps. "rua" is in rows 3 and 4, so focus 4
    // stays at 4; "paulista" from row 4 passes 5 and 1 before it matches row 2.
    const struct {
        const char* text;
        int entry;  // 0 Código (numeric), 1 Logradouro
        int focus;  // -1 none
        int found;  // -1 not found
        int after;  // focused row after the find
    } cases[] = {
        {"sao joao", 1, -1, 5, 5},     // accents and case folded
        {"  d'ávila ", 1, -1, 3, 3},   // an apostrophe is plain text; blanks around are dropped
        {"rua", 1, -1, 3, 3},          // no focus: from the top
        {"rua", 1, 3, 3, 3},           // the focused row itself matches: no advance
        {"rua", 1, 4, 4, 4},
        {"paulista", 1, 4, 2, 2},      // only above the focus
        {"4", 0, -1, 4, 4},            // a number compares by value
        {"abc", 0, 2, -1, 2},          // a non-number finds nothing
        {"Inexistente", 1, 5, -1, 5},
    };
    for (const auto& c : cases) {
        // The focus is set anew for each case, since the find before it has moved it.
        if (c.focus > 0)
            grid->SelectRow(c.focus);
        else
            grid->SetFocusCell(-1, -1);
        const int row = find(QString::fromUtf8(c.text), c.entry);
        EXPECT_EQ(row, c.after) << c.text;
        if (c.found < 0) {
            ASSERT_EQ(boxes->calls().size(), 1u) << c.text;
            EXPECT_EQ(lastBox().text, QStringLiteral("O registro não foi encontrado"));
            EXPECT_EQ(lastBox().caption, QStringLiteral("O registro não foi encontrado"));
        } else {
            EXPECT_TRUE(boxes->calls().empty()) << c.text;
        }
    }
}

TEST_F(CDialFind, ListsTheSearchableColumnsWithTheSecondChosen)
{
    // Two columns show the same field, but the middle one is not searchable. Entry 1 of the dialog
    // is therefore grid column 2, and an entry index must not be used as a column index.
    grid->m_arrFields = {column("Código", "Id", 80, 1, 2, true), column("Oculta", "Logradouro", 80, 0, 0, false),
                         column("Logradouro", "Logradouro", 240)};
    grid->OpenTable(conn, QStringLiteral("*"), QStringLiteral("TabAux_Logradouro"), QString(), 0, true);
    QStringList listed;
    // A combo's current index is never below -1, so -2 would reveal that the hook did not run.
    int preselected = -2;
    EXPECT_EQ(find(QStringLiteral("março"), -1, &listed, &preselected), 4) << "the second entry finds in its own column";
    EXPECT_EQ(listed, (QStringList{"Código", "Logradouro"}));
    EXPECT_EQ(preselected, 1);

    // With one searchable column nothing is chosen, and the find takes that column.
    grid->m_arrFields = {column("Código", "Id", 80, 1, 2, false), column("Logradouro", "Logradouro", 240)};
    grid->OpenTable(conn, QStringLiteral("*"), QStringLiteral("TabAux_Logradouro"), QString(), 0, true);
    grid->SetFocusCell(-1, -1);
    EXPECT_EQ(find(QStringLiteral("travessa"), -1, &listed, &preselected), 5);
    EXPECT_EQ(listed, QStringList{"Logradouro"});
    // The preselection is the second entry, which a list of one does not have; the find must then
    // fall back to the single column instead of failing.
    EXPECT_EQ(preselected, -1);
}

TEST_F(CDialFind, CtrlFOpensTheFindAndFDoesNot)
{
    openStreets();
    grid->show();
    grid->setFocus();
    int opened = 0;
    fw::ModalDialogHook hook([&](QDialog* d) {
        ++opened;
        // Ending with IDCANCEL closes the dialog without a search, so the key event can return to
        // the test.
        static_cast<fw::Dialog*>(d)->EndDialog(fw::IDCANCEL);
    });
    QTest::keyClick(grid.get(), Qt::Key_F);
    // The same key is sent without Ctrl first, so a shortcut that ignored the modifier would
    // already have raised the counter.
    EXPECT_EQ(opened, 0);
    QTest::keyClick(grid.get(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(boxes->calls().empty()) << "Fechar changes nothing";
}

} // namespace gridtest
