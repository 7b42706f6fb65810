#include "widgets/FieldNote.h"
#include "widgets/Look.h"
#include "GridTestSupport.h"

#include "support/ModelTester.h"
#include "support/Screenshot.h"

#include "widgets/CellGrid.h"
#include "widgets/CellGridModel.h"
#include "widgets/GridFilter.h"
#include "widgets/GridStorage.h"

#include "framework/MessageBox.h"
#include "framework/Numbers.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QScrollBar>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionViewItem>

#include <gtest/gtest.h>

#include <cmath>

using namespace gridtest;
using kit::CellGrid;
using kit::CellId;
using kit::CellRange;
using kit::GridCellKind;
using kit::GridColumn;

namespace {

// A sample as the data window shows it: the row number, two ticks, then the variables.
struct Sample {
    static void build(CellGrid& grid, int rows)
    {
        grid.InsertColumn(-1, QStringLiteral("Dado"), 40, GridCellKind::Integer);
        grid.InsertColumn(-1, QString(), 25, GridCellKind::Check);
        grid.InsertColumn(-1, QString(), 25, GridCellKind::Check);
        grid.InsertColumn(-1, QStringLiteral("Bairro"), 120, GridCellKind::Text);
        grid.InsertColumn(-1, QStringLiteral("Área"), 80, GridCellKind::Real);
        grid.InsertColumn(-1, QStringLiteral("Valor"), 100, GridCellKind::Real);
        grid.SetColumnReadOnly(0, true);
        grid.SetColumnDecimals(5, 2);
        grid.SetRowCount(rows);
        static const QStringList bairros{QStringLiteral("Centro"), QStringLiteral("Jardim América"),
                                         QStringLiteral("Vila Nova"), QStringLiteral("Água Verde")};
        for (int r = 0; r < rows; ++r) {
            grid.SetItemInt(r, 0, r + 1);
            grid.SetItemCheck(r, 1, true);
            grid.SetItemText(r, 3, bairros[r % bairros.size()]);
            grid.SetItemDouble(r, 4, 100.0 + 10 * r);
            grid.SetItemDouble(r, 5, 1000.0 * (r + 1) + 0.5);
            grid.SetRowData(r, r + 1);
        }
        grid.SetFirstDataColumn(3);
    }
};

class KitGridCells : public ::testing::Test {
protected:
    void SetUp() override
    {
        grid.resize(520, 320);
        Sample::build(grid, 6);
    }
    QModelIndex at(int row, int column) const { return grid.model()->index(row - grid.GetFixedRowCount(), column); }

    CellGrid grid;
};

TEST_F(KitGridCells, ModelKeepsItsInvariantsThroughEveryChange)
{
    CellGrid fresh;
    auto tester = quoraltest::attachModelTester(fresh.model());
    Sample::build(fresh, 30);
    fresh.AppendRows(5);
    fresh.InsertRowAt(2);
    fresh.RemoveRows({0, 3, 4, 9, 20, 21, 22});
    std::vector<int> scattered;
    for (int r = 0; r < 30; r += 2)
        scattered.push_back(r);
    fresh.RemoveRows(scattered); // many runs: one pass
    fresh.SortItems(4, false);
    fresh.SetFilterText(3, QStringLiteral("centro"));
    fresh.AppendRow();
    fresh.ClearFilter();
    fresh.SetColumnKind(4, GridCellKind::Text);
    fresh.DeleteColumn(2);
    fresh.SetFixedRowCount(1);
    fresh.SetVirtualMode(100, [](int row, int column) { return QVariant(row * 10 + column); });
    fresh.ClearVirtualMode();
    fresh.DeleteAllItems();
    EXPECT_EQ(fresh.GetRowCount(), 1); // the caption row stays
    EXPECT_EQ(fresh.GetColumnCount(), 0);
}

TEST_F(KitGridCells, CellsAreStoredByKindAndShownInTheDisplayNotation)
{
    EXPECT_EQ(grid.GetItemText(2, 5), QStringLiteral("3.000,50"));
    EXPECT_EQ(grid.GetItemText(2, 0), QStringLiteral("3"));
    EXPECT_EQ(grid.GetItemText(0, 1), QStringLiteral("1"));
    EXPECT_EQ(grid.GetItemValue(2, 5).typeId(), QMetaType::Double);
    EXPECT_DOUBLE_EQ(grid.GetItemDouble(2, 5), 3000.5);
    // A tick shows as a box, not as a text.
    EXPECT_FALSE(at(0, 1).data(Qt::DisplayRole).isValid());
    EXPECT_EQ(at(0, 1).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(at(0, 5).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));

    // Whole columns in one pass, as a sample of 65 535 rows is filled.
    CellGrid big;
    big.InsertColumn(-1, QStringLiteral("X"), 80, GridCellKind::Real);
    big.SetRowCount(65535);
    std::vector<double> values(65535);
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = double(i) / 4;
    big.SetColumnReals(0, values);
    EXPECT_EQ(big.GetColumnReals(0), values);
    EXPECT_EQ(big.GetItemText(65534, 0), QStringLiteral("16.383,50"));
    // A column of another kind refuses the wrong array.
    big.SetColumnTexts(0, {QStringLiteral("a")});
    EXPECT_TRUE(big.GetColumnTexts(0).empty());
}

// What each kind makes of a text written to it (by the owner, the user or a paste).
struct TextCase {
    GridCellKind kind;
    const char* input;
    const char* shown; // nullptr: the cell keeps what it had
};

TEST_F(KitGridCells, TextWrittenToACellIsReadAsItsKindReadsTyping)
{
    const TextCase cases[] = {
        {GridCellKind::Real, "1.234,5", "1.234,50"},
        {GridCellKind::Real, "1234,5", "1.234,50"},
        {GridCellKind::Real, "12.5", "12,50"},   // the C notation
        {GridCellKind::Real, " -0,25 ", "-0,25"},
        {GridCellKind::Real, "abc", nullptr},   // no number: the cell keeps its value
        {GridCellKind::Real, "", nullptr},
        {GridCellKind::Integer, "1.500", "1.500"},
        {GridCellKind::Integer, "2,5", nullptr}, // a fraction has no place in a whole number
        {GridCellKind::Check, "não", "0"},
        {GridCellKind::Check, "1", "1"},
        {GridCellKind::Check, "talvez", nullptr},
        {GridCellKind::Combo, "( - )", "( - )"},
        {GridCellKind::Combo, "outro", nullptr},
        {GridCellKind::Text, "  Água Verde ", "  Água Verde "},
    };
    for (const TextCase& c : cases) {
        CellGrid g;
        GridColumn column;
        column.kind = c.kind;
        column.options = {QStringLiteral("( + )"), QStringLiteral("( - )")};
        g.InsertColumn(-1, column);
        g.SetRowCount(1);
        g.SetItemValue(0, 0, c.kind == GridCellKind::Text ? QVariant(QStringLiteral("antes"))
                                                          : QVariant(qint64(1)));
        const QString before = g.GetItemText(0, 0);
        g.SetItemText(0, 0, QString::fromUtf8(c.input));
        const QString expected = c.shown ? QString::fromUtf8(c.shown) : before;
        EXPECT_EQ(g.GetItemText(0, 0), expected) << "kind " << int(c.kind) << " input '" << c.input << "'";
    }
}

TEST_F(KitGridCells, CaptionRowAndFixedColumnsFollowTheFixedCounts)
{
    CellGrid g;
    auto tester = quoraltest::attachModelTester(g.model());
    g.SetColumnCount(4);
    g.SetRowCount(4);
    g.SetFixedRowCount(1);
    g.SetFixedColumnCount(1);
    g.SetFixedCellsBold(true);
    EXPECT_EQ(g.GetRowCount(), 4);
    g.SetItemText(0, 1, QStringLiteral("Variável"));
    g.SetItemText(1, 0, QStringLiteral("1"));
    g.SetItemText(1, 1, QStringLiteral("Área"));
    EXPECT_EQ(g.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Variável"));
    EXPECT_EQ(g.GetItemText(0, 1), QStringLiteral("Variável"));
    // Grid row 1 is the first data row.
    EXPECT_EQ(g.model()->index(0, 1).data().toString(), QStringLiteral("Área"));
    const QModelIndex fixed = g.model()->index(0, 0);
    EXPECT_FALSE(fixed.flags() & Qt::ItemIsEditable);
    EXPECT_FALSE(fixed.flags() & Qt::ItemIsSelectable);
    EXPECT_TRUE(fixed.data(Qt::FontRole).value<QFont>().bold());

    // The keyboard stays on the cells beside the fixed column.
    g.show();
    g.setFocus();
    g.SetCurSel(1, 1);
    key(&g, Qt::Key_Left);
    EXPECT_EQ(g.GetCurSel(), CellId(1, 1));
    key(&g, Qt::Key_Home);
    EXPECT_EQ(g.GetCurSel(), CellId(1, 1));
    EXPECT_FALSE(g.IsValid(4, 0));
}

TEST_F(KitGridCells, RowHeadingsNumberTheShownRowsAndHeadingColumnsFollowTheLook)
{
    grid.EnableLineNumbers(true);
    grid.show();
    settle();
    EXPECT_TRUE(grid.verticalHeader()->isVisible());
    EXPECT_EQ(grid.model()->headerData(0, Qt::Vertical).toString(), QStringLiteral("1"));
    grid.SetFilterText(3, QStringLiteral("centro"));
    EXPECT_EQ(grid.model()->rowCount(), 2);
    EXPECT_EQ(grid.model()->headerData(1, Qt::Vertical).toString(), QStringLiteral("2"));

    // A row-number column drawn in the headings' colours still takes the current cell.
    grid.SetColumnHeadingLook(0, true);
    EXPECT_TRUE(at(1, 0).data(kit::CellGridModel::HeadingLookRole).toBool());
    EXPECT_TRUE(at(1, 0).flags() & Qt::ItemIsSelectable);
    EXPECT_FALSE(at(1, 0).data(Qt::BackgroundRole).isValid()); // the palette's, at paint time
}

TEST_F(KitGridCells, TicksTellTheOwnerAfterTheyChangeAndOwnersWritesStayQuiet)
{
    grid.show();
    grid.setFocus();
    settle();
    QSignalSpy changed(&grid, &CellGrid::itemChanged);
    std::vector<bool> seen;
    QObject::connect(&grid, &CellGrid::itemChanged, &grid, [&](int row, int column) { seen.push_back(grid.GetItemCheck(row, column)); });

    // A click on the box toggles it; the owner reads the new state when told.
    const QRect box = grid.visualRect(at(2, 1));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, box.center());
    settle();
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toInt(), 2);
    EXPECT_EQ(changed.at(0).at(1).toInt(), 1);
    EXPECT_FALSE(grid.GetItemCheck(2, 1));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FALSE(seen[0]);

    // Space on the current tick toggles it too.
    grid.SetCurSel(3, 2);
    key(&grid, Qt::Key_Space);
    EXPECT_TRUE(grid.GetItemCheck(3, 2));
    EXPECT_EQ(changed.count(), 2);

    // The owner's own writes are not reported (it makes the two ticks exclude each other so).
    grid.SetItemCheck(3, 1, false);
    grid.SetItemDouble(3, 4, 7);
    EXPECT_EQ(changed.count(), 2);

    // A read-only column or grid does not toggle.
    grid.SetColumnReadOnly(2, true);
    grid.SetCurSel(3, 2);
    key(&grid, Qt::Key_Space);
    EXPECT_TRUE(grid.GetItemCheck(3, 2));
    EXPECT_EQ(changed.count(), 2);
}

TEST_F(KitGridCells, ChoicesAndTextLimitsApplyToWhatTheUserTypes)
{
    GridColumn restriction;
    restriction.heading = QStringLiteral("Restrição");
    restriction.kind = GridCellKind::Combo;
    restriction.options = {QStringLiteral("( + )"), QStringLiteral("( - )")};
    const int combo = grid.InsertColumn(-1, restriction);
    grid.SetItemCombo(0, combo, 0);
    grid.SetColumnTextLimit(3, 5);
    grid.show();
    grid.setFocus();
    settle();
    QSignalSpy changed(&grid, &CellGrid::itemChanged);

    grid.SetCurSel(0, combo);
    key(&grid, Qt::Key_F2);
    auto* box = qobject_cast<QComboBox*>(QApplication::focusWidget());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->count(), 2);
    EXPECT_EQ(box->currentIndex(), 0);
    key(box, Qt::Key_Down);
    key(box, Qt::Key_Return);
    EXPECT_EQ(grid.GetItemCombo(0, combo), 1);
    EXPECT_EQ(grid.GetItemText(0, combo), QStringLiteral("( - )"));
    EXPECT_EQ(changed.count(), 1);

    grid.SetCurSel(1, 3);
    key(&grid, Qt::Key_F2);
    auto* line = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->maxLength(), 5);
    line->selectAll();
    // The user is told under the cell that the text reached what the column holds, with no box
    // to take the keys typed next.
    fw::MessageBoxResponder boxes;
    type(line, QStringLiteral("Boqueirão"));
    EXPECT_TRUE(kit::FieldNoteText(line).contains(QStringLiteral("guarda no máximo 5 caracteres")))
        << kit::FieldNoteText(line).toStdString();
    key(line, Qt::Key_Return);
    EXPECT_EQ(grid.GetItemText(1, 3), QStringLiteral("Boque"));
    EXPECT_TRUE(boxes.calls().empty());
}

// What a number cell cannot take is refused with a word, and the cell keeps its value.
TEST_F(KitGridCells, LettersInANumberCellAreRefusedWithAMessage)
{
    const int quartos = grid.InsertColumn(-1, QStringLiteral("Quartos"), 40, GridCellKind::Integer);
    grid.SetItemInt(1, quartos, 3);
    grid.show();
    grid.setFocus();
    settle();
    fw::MessageBoxResponder boxes;
    QSignalSpy changed(&grid, &CellGrid::itemChanged);
    struct Case {
        int column;
        const char* typed;
        QString kept;      // the cell's text afterwards
        const char* said;  // the box, or nothing
    };
    const Case cases[] = {
        {4, "12a", QStringLiteral("110"), "\"12a\" não é um número. A célula da coluna \"Área\", linha 2, mantém o valor anterior."},
        {4, "abc", QStringLiteral("110"), "\"abc\" não é um número. A célula da coluna \"Área\", linha 2, mantém o valor anterior."},
        {quartos, "2,5", QStringLiteral("3"),
         "\"2,5\" não é um número inteiro. A célula da coluna \"Quartos\", linha 2, mantém o valor anterior."},
        {4, "125", QStringLiteral("125"), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        boxes.clear();
        changed.clear();
        const QString before = grid.GetItemText(1, c.column);
        grid.SetCurSel(1, c.column);
        key(&grid, Qt::Key_F2);
        auto* line = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(line, nullptr);
        line->selectAll();
        type(line, QString::fromUtf8(c.typed));
        key(line, Qt::Key_Return);
        settle();
        EXPECT_TRUE(grid.GetItemText(1, c.column).startsWith(c.kept)) << grid.GetItemText(1, c.column).toStdString();
        if (*c.said) {
            ASSERT_EQ(boxes.calls().size(), 1u);
            EXPECT_EQ(boxes.calls()[0].text, QString::fromUtf8(c.said));
            EXPECT_EQ(grid.GetItemText(1, c.column), before);
            EXPECT_EQ(changed.count(), 0);
        } else {
            EXPECT_TRUE(boxes.calls().empty());
            EXPECT_EQ(changed.count(), 1);
        }
    }
}

TEST_F(KitGridCells, RowsCarryTheirDataValueAndIdThroughInsertsRemovalsAndSorts)
{
    EXPECT_EQ(grid.GetRowId(4), 4);
    const int added = grid.AppendRow();
    EXPECT_EQ(added, 6);
    EXPECT_EQ(grid.GetRowId(6), 6);
    EXPECT_EQ(grid.GetRowData(6), 0);
    grid.RemoveRows({1, 3});
    EXPECT_EQ(grid.GetRowCount(), 5);
    EXPECT_EQ(grid.GetRowData(1), 3);
    EXPECT_EQ(grid.FindRowByData(5), 2);
    EXPECT_EQ(grid.FindRowByData(2), -1);
    // An appended row gets the row count as its id.
    EXPECT_EQ(grid.GetRowId(grid.AppendRow()), 5);
    grid.SortItems(5, false);
    EXPECT_EQ(grid.GetRowData(0), 6);
    EXPECT_DOUBLE_EQ(grid.GetItemDouble(0, 5), 6000.5);
}

TEST_F(KitGridCells, AHeadingClickSortsByTheColumnsValuesAndMarksIt)
{
    grid.SetHeaderSort(true);
    grid.SetItemDouble(0, 4, 9);
    grid.SetItemDouble(1, 4, 10);
    grid.SetItemDouble(2, 4, 100);
    grid.SetItemDouble(3, 4, std::nan(""));
    grid.show();
    settle();
    QSignalSpy sorted(&grid, &CellGrid::sorted);
    grid.SetCurSel(1, 4); // the row of 10
    clickHeader(grid.horizontalHeader(), 4);
    ASSERT_EQ(sorted.count(), 1);
    // By value, not by text ("10" before "9"); a value that is no number goes last.
    EXPECT_DOUBLE_EQ(grid.GetItemDouble(0, 4), 9);
    EXPECT_DOUBLE_EQ(grid.GetItemDouble(1, 4), 10);
    EXPECT_TRUE(std::isnan(grid.GetItemDouble(5, 4)));
    EXPECT_EQ(grid.horizontalHeader()->sortIndicatorSection(), 4);
    EXPECT_EQ(grid.horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);
    // The current cell went with its row.
    EXPECT_DOUBLE_EQ(grid.GetItemDouble(grid.GetCurSel().row, 4), 10);

    clickHeader(grid.horizontalHeader(), 4);
    EXPECT_FALSE(grid.GetSortAscending());
    EXPECT_EQ(grid.horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    EXPECT_TRUE(std::isnan(grid.GetItemDouble(0, 4)));

    // Texts in the Portuguese order, letter case and accents aside.
    clickHeader(grid.horizontalHeader(), 3);
    EXPECT_EQ(grid.GetItemText(0, 3), QStringLiteral("Água Verde"));
    EXPECT_EQ(grid.GetItemText(5, 3), QStringLiteral("Vila Nova"));

    // An owner's order: the cells' texts as whole numbers.
    grid.SetCompareFunction([&](int a, int b, int column) {
        return int(grid.GetItemText(a, column).size() - grid.GetItemText(b, column).size());
    });
    grid.SortItems(3, true);
    EXPECT_EQ(grid.GetItemText(0, 3), QStringLiteral("Centro"));
}

} // namespace

namespace {

class KitGridClipboard : public KitGridCells {
protected:
    void SetUp() override
    {
        KitGridCells::SetUp();
        grid.show();
        grid.setFocus();
        settle();
    }
};

TEST_F(KitGridClipboard, PasteWritesInsideTheGridOnlyAndReadsNumbersInEitherNotation)
{
    QSignalSpy changed(&grid, &CellGrid::itemChanged);
    QSignalSpy leftOut(&grid, &CellGrid::pasteRefused);
    // Three lines anchored on the second-to-last row: the third is dropped, no row is added; the
    // dropped line is counted for the owner to tell (a blank line after it is no loss).
    ASSERT_TRUE(grid.PasteText(4, 4, QStringLiteral("12,5\t1.234,5\r\n13.5\t-2\r\n99\t99\r\n\t \r\n")));
    EXPECT_EQ(grid.GetRowCount(), 6);
    EXPECT_EQ(leftOut.count(), 1);
    EXPECT_EQ(grid.LastPasteOutside().lines, 1);
    EXPECT_EQ(grid.LastPasteOutside().firstLine, 3);
    EXPECT_EQ(grid.LastPasteOutside().fields, 0);
    EXPECT_DOUBLE_EQ(grid.GetItemDouble(4, 4), 12.5);
    EXPECT_DOUBLE_EQ(grid.GetItemDouble(4, 5), 1234.5);
    EXPECT_DOUBLE_EQ(grid.GetItemDouble(5, 4), 13.5);
    EXPECT_DOUBLE_EQ(grid.GetItemDouble(5, 5), -2);
    EXPECT_EQ(changed.count(), 4);
    // What was written is selected.
    EXPECT_EQ(grid.GetSelectedRanges(), (std::vector<CellRange>{CellRange(4, 4, 5, 5)}));

    // A field that is no number leaves its cell; a text cell takes the field trimmed; the line
    // end after the last line blanks nothing below.
    changed.clear();
    EXPECT_TRUE(grid.LastPasteRefused().isEmpty());
    QSignalSpy refused(&grid, &CellGrid::pasteRefused);
    grid.PasteText(0, 3, QStringLiteral("  Batel \tvinte\n"));
    EXPECT_EQ(grid.GetItemText(0, 3), QStringLiteral("Batel"));
    EXPECT_DOUBLE_EQ(grid.GetItemDouble(0, 4), 100);
    // The refused field is named once, with its column and row.
    ASSERT_EQ(refused.count(), 1);
    EXPECT_EQ(grid.LastPasteRefused(), QStringList{QStringLiteral("%1, linha 1: vinte").arg(grid.GetColumnHeading(4))});
    EXPECT_EQ(grid.GetItemText(1, 3), QStringLiteral("Jardim América"));
    EXPECT_EQ(changed.count(), 1);

    // Hidden columns are stepped over; fields past the last column are counted, blank ones not;
    // read-only cells refuse the paste.
    grid.SetColumnVisible(4, false);
    grid.PasteText(2, 3, QStringLiteral("Rebouças\t77\t1\t2\nBatel\t78\t\t"));
    EXPECT_DOUBLE_EQ(grid.GetItemDouble(2, 5), 77);
    EXPECT_DOUBLE_EQ(grid.GetItemDouble(2, 4), 120);
    EXPECT_DOUBLE_EQ(grid.GetItemDouble(3, 5), 78);
    EXPECT_EQ(grid.LastPasteOutside().lines, 0);
    EXPECT_EQ(grid.LastPasteOutside().fields, 2);
    EXPECT_EQ(grid.LastPasteOutside().linesCut, 1);
    EXPECT_FALSE(grid.PasteText(2, 0, QStringLiteral("5")));
    grid.SetReadOnly(true);
    EXPECT_FALSE(grid.PasteText(2, 3, QStringLiteral("x")));
}

TEST_F(KitGridClipboard, CtrlVAsksBeforeReplacingTheSelectedCellsAndAnOpenEditTakesTheText)
{
    fw::MessageBoxResponder boxes;
    QApplication::clipboard()->setText(QStringLiteral("1\t2\n3\t4\n"));
    grid.SetSelectedRange(CellRange(2, 4, 3, 5));
    boxes.answer(fw::IDNO);
    key(&grid, Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, QStringLiteral("Deseja substituir o conteúdo das células?"));
    EXPECT_EQ(boxes.calls()[0].buttons(), fw::MB_YESNO);
    EXPECT_DOUBLE_EQ(grid.GetItemDouble(2, 4), 120);

    boxes.answer(fw::IDYES);
    // The block's top-left cell anchors the paste, wherever the current cell is.
    grid.SetFocusCell(0, 3);
    grid.SetSelectedRange(CellRange(2, 4, 3, 5));
    EXPECT_TRUE(grid.PasteFromClipboard());
    EXPECT_DOUBLE_EQ(grid.GetItemDouble(2, 4), 1);
    EXPECT_DOUBLE_EQ(grid.GetItemDouble(3, 5), 4);

    grid.SetCurSel(1, 3);
    key(&grid, Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    editor->setCursorPosition(0);
    QApplication::clipboard()->setText(QStringLiteral("Novo "));
    EXPECT_TRUE(grid.PasteFromClipboard());
    EXPECT_EQ(editor->text(), QStringLiteral("Novo Jardim América"));
    EXPECT_EQ(boxes.calls().size(), 2u);
}

TEST_F(KitGridClipboard, CopyGivesTheSelectedBlockAsTabSeparatedTextThatPastesBackTheSameValues)
{
    grid.SetItemDouble(1, 4, 1.0 / 3);
    grid.SetSelectedRange(CellRange(1, 3, 2, 5));
    grid.SetSelectedRange(CellRange(4, 1, 4, 1), true);
    key(&grid, Qt::Key_C, Qt::ControlModifier);
    const QString text = QApplication::clipboard()->text();
    // The block that bounds both selections; cells outside them stay empty; ticks are 1 or 0;
    // numbers carry every digit with the decimal comma.
    EXPECT_EQ(text, QStringLiteral("\t\tJardim América\t0,3333333333333333\t2000,5\n"
                                   "\t\tVila Nova\t120\t3000,5\n"
                                   "\t\t\t\t\n"
                                   "1\t\t\t\t\n"));
    grid.SetSelectedRange(CellRange(1, 4, 1, 4));
    grid.Copy();
    grid.PasteText(5, 4, QApplication::clipboard()->text());
    EXPECT_EQ(grid.GetItemDouble(5, 4), 1.0 / 3);
}

// A filter as the filter window's grid has: a comparison for numbers, the text filter else.
class NumberFilterGrid : public CellGrid {
public:
    bool IsItemFilteredByFilterBar(int row, int column, const QString& filter) const override
    {
        if (GetColumn(column).kind != GridCellKind::Real)
            return CellGrid::IsItemFilteredByFilterBar(row, column, filter);
        const QString number = filter.trimmed().remove(QRegularExpression(QStringLiteral("^[<>= ]+")));
        const double limit = number.toDouble();
        const double value = GetItemDouble(row, column);
        if (filter.contains(u'<'))
            return !(value < limit);
        if (filter.contains(u'>'))
            return !(value > limit);
        return value != limit;
    }
};

TEST(KitGridFilter, TheFilterBarHidesRowsThatFailTheTextsTyped)
{
    NumberFilterGrid grid;
    auto tester = quoraltest::attachModelTester(grid.model());
    Sample::build(grid, 8);
    grid.EnableFilterBar(true, QStringLiteral("<Exibir tudo>"));
    grid.resize(600, 300);
    grid.show();
    settle();
    QLineEdit* box = grid.filterHeader()->filterEdit(3);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->placeholderText(), QStringLiteral("<Exibir tudo>"));
    // A box narrower than the prompt keeps it, cut as the box shows it.
    const int largura = grid.filterHeader()->sectionSize(3);
    grid.filterHeader()->resizeSection(3, 30);
    settle();
    EXPECT_EQ(box->placeholderText(), QStringLiteral("<Exibir tudo>"));
    grid.filterHeader()->resizeSection(3, largura);
    settle();

    // Typed into the box: letter case and accents aside.
    box->setFocus();
    type(box, QStringLiteral("agua"));
    EXPECT_EQ(grid.model()->rowCount(), 2);
    EXPECT_TRUE(grid.IsRowVisible(3));
    EXPECT_FALSE(grid.IsRowVisible(0));
    key(box, Qt::Key_Down);
    EXPECT_TRUE(grid.hasFocus());

    // The owner's comparison for a number column, with the text filter still on.
    grid.SetFilterText(3, QString());
    grid.SetFilterText(4, QStringLiteral("> 130"));
    EXPECT_EQ(grid.model()->rowCount(), 4);
    EXPECT_FALSE(grid.IsRowVisible(3));
    EXPECT_TRUE(grid.IsRowVisible(4));

    // Commands work on the rows shown; paste steps over the hidden ones; every row is kept.
    grid.SetSelectedRange(CellRange(0, 3, 7, 3));
    EXPECT_EQ(grid.GetSelectedRows(), (std::vector<int>{4, 5, 6, 7}));
    grid.PasteText(4, 3, QStringLiteral("A\nB"));
    EXPECT_EQ(grid.GetItemText(5, 3), QStringLiteral("B"));
    EXPECT_EQ(grid.GetRowCount(), 8);
    EXPECT_EQ(grid.GetItemText(3, 3), QStringLiteral("Água Verde"));
    quoraltest::screenshot(&grid, QStringLiteral("cell-grid-filter"), QSize(600, 240));

    grid.ClearFilter();
    EXPECT_EQ(grid.model()->rowCount(), 8);
    EXPECT_TRUE(box->text().isEmpty());
}

TEST(KitGridFilter, ALargeSampleIsFilteredOnceTheUserPausesTyping)
{
    CellGrid grid;
    Sample::build(grid, 8000);
    grid.EnableFilterBar(true);
    grid.show();
    settle();
    QLineEdit* box = grid.filterHeader()->filterEdit(3);
    box->setFocus();
    QElapsedTimer typing;
    typing.start();
    type(box, QStringLiteral("ver"));
    EXPECT_EQ(grid.model()->rowCount(), 8000);
    EXPECT_TRUE(waitUntil([&] { return grid.model()->rowCount() == 2000; }));
    EXPECT_GE(typing.elapsed(), 250);
}

TEST(KitGridFrozen, LeadingColumnsStayInPlaceAndStillWork)
{
    CellGrid grid;
    Sample::build(grid, 40);
    for (int i = 0; i < 12; ++i)
        grid.InsertColumn(-1, QStringLiteral("X%1").arg(i + 1), 90, GridCellKind::Real);
    grid.FreezeColumns(3);
    grid.EnableFilterBar(true);
    // A width dragged in the frozen part is the column's width everywhere.
    grid.findChild<QTableView*>()->horizontalHeader()->resizeSection(0, 52);
    EXPECT_EQ(grid.GetColumnWidth(0), 52);
    EXPECT_EQ(grid.GetColumn(0).width, 52);
    grid.resize(520, 300);
    grid.show();
    grid.setFocus();
    settle();
    auto* frozen = grid.findChild<QTableView*>();
    ASSERT_NE(frozen, nullptr);
    EXPECT_TRUE(frozen->isVisible());
    EXPECT_EQ(frozen->width(), grid.GetColumnWidth(0) + grid.GetColumnWidth(1) + grid.GetColumnWidth(2));

    // Far to the right and back: a scrolling cell never hides under the frozen ones.
    grid.SetCurSel(20, grid.GetColumnCount() - 1);
    EXPECT_GT(grid.horizontalScrollBar()->value(), 0);
    for (int i = 0; i < grid.GetColumnCount() - 4; ++i)
        key(&grid, Qt::Key_Left);
    EXPECT_EQ(grid.GetCurSel(), CellId(20, 3));
    EXPECT_GE(grid.visualRect(grid.model()->index(20, 3)).left(), frozen->width());
    // The frozen part scrolls with the rows.
    EXPECT_EQ(frozen->verticalScrollBar()->value(), grid.verticalScrollBar()->value());

    // A tick under the frozen part toggles from the keyboard.
    QSignalSpy changed(&grid, &CellGrid::itemChanged);
    key(&grid, Qt::Key_Left);
    key(&grid, Qt::Key_Left);
    EXPECT_EQ(grid.GetCurSel(), CellId(20, 1));
    key(&grid, Qt::Key_Space);
    EXPECT_FALSE(grid.GetItemCheck(20, 1));
    EXPECT_EQ(changed.count(), 1);
    quoraltest::screenshot(&grid, QStringLiteral("cell-grid-frozen"));

    // A text under the frozen part is edited where it shows, and the grid keeps the keyboard.
    grid.FreezeColumns(4);
    grid.SetCurSel(20, 3);
    key(&grid, Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(frozen->isAncestorOf(editor));
    editor->selectAll();
    type(editor, QStringLiteral("Mercês"));
    key(editor, Qt::Key_Return);
    EXPECT_EQ(grid.GetItemText(20, 3), QStringLiteral("Mercês"));
    EXPECT_EQ(grid.GetCurSel(), CellId(21, 3));
    EXPECT_TRUE(grid.hasFocus());
}

// Rows appended while the grid does not paint, the view then taken to the last: the frozen part
// shows the same rows as the cells beside it, so a row number always names its row.
TEST(KitGridFrozen, TheFrozenPartFollowsRowsAddedWhileTheGridDoesNotPaint)
{
    CellGrid grid;
    Sample::build(grid, 1);
    grid.FreezeColumns(3);
    grid.resize(520, 300);
    grid.show();
    grid.setFocus();
    settle();
    auto* frozen = grid.findChild<QTableView*>();
    ASSERT_NE(frozen, nullptr);
    grid.setUpdatesEnabled(false);
    for (int i = 0; i < 504; ++i) {
        const int row = grid.AppendRow();
        grid.SetItemInt(row, 0, row + 1);
        grid.EnsureVisible(row, 3);
    }
    grid.setUpdatesEnabled(true);
    grid.EnsureVisible(grid.GetRowCount() - 1, 3);
    settle();
    ASSERT_GT(grid.verticalScrollBar()->value(), 0);
    const auto sameRows = [&] {
        return frozen->verticalScrollBar()->value() == grid.verticalScrollBar()->value() &&
               frozen->rowAt(0) == grid.rowAt(0) && frozen->rowAt(frozen->viewport()->height() - 1) ==
                                                        grid.rowAt(grid.viewport()->height() - 1);
    };
    EXPECT_TRUE(sameRows()) << frozen->rowAt(0) << " beside " << grid.rowAt(0);
    // Back up by the keyboard, and down by the wheel over the frozen part.
    grid.SetCurSel(grid.GetRowCount() - 1, 3);
    for (int i = 0; i < 3; ++i)
        key(&grid, Qt::Key_PageUp);
    EXPECT_TRUE(sameRows());
    QWheelEvent wheel(QPointF(10, 40), frozen->viewport()->mapToGlobal(QPointF(10, 40)), QPoint(), QPoint(0, -240),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(frozen->viewport(), &wheel);
    settle();
    EXPECT_TRUE(sameRows());
    // Rows taken away pull both parts up together.
    std::vector<int> rows;
    for (int row = 10; row < grid.GetRowCount(); ++row)
        rows.push_back(row);
    grid.RemoveRows(rows);
    settle();
    EXPECT_TRUE(sameRows());
    EXPECT_EQ(frozen->rowAt(0), 0);
}

// Whatever the headings' font and whatever the look (whose style sheet reaches the frozen part
// after the grid, and may give it a frame), the frozen rows start where the others do and
// scroll over the same height, so a row number stands beside its row.
TEST(KitGridFrozen, TheFrozenRowsStandLevelWithTheOthersUnderEveryLook)
{
    CellGrid grid;
    Sample::build(grid, 60);
    grid.FreezeColumns(2);
    grid.resize(520, 300);
    grid.show();
    settle();
    auto* frozen = grid.findChild<QTableView*>();
    ASSERT_NE(frozen, nullptr);
    QHeaderView* headings = grid.horizontalHeader();
    const auto rowsStart = [&](QTableView* v) { return v->viewport()->mapTo(&grid, QPoint(0, 0)).y(); };
    const auto same = [&] {
        EXPECT_EQ(frozen->horizontalHeader()->height(), headings->height());
        EXPECT_EQ(rowsStart(frozen), rowsStart(&grid));
        EXPECT_EQ(frozen->viewport()->height(), grid.viewport()->height());
    };
    for (int points : {18, 7}) {
        SCOPED_TRACE(points);
        QFont f = headings->font();
        f.setPointSize(points);
        headings->setFont(f);
        settle();
        same();
    }
    headings->setFont(QFont());
    for (const kit::LookInfo& look : kit::lookTable()) {
        SCOPED_TRACE(look.caption);
        ASSERT_TRUE(kit::applyLook(look.id));
        settle();
        same();
        if (look.id == kit::ID_LOOK_FIRST)
            quoraltest::screenshot(&grid, QStringLiteral("cell-grid-frozen-look"));
    }
    kit::applyLook(kit::ID_LOOK_SYSTEM);
}

TEST(KitGridMerge, AMergedBlockActsAsItsFirstCellAndMovesWithItsRows)
{
    CellGrid grid;
    Sample::build(grid, 6);
    grid.MergeRange(CellRange(1, 3, 2, 4));
    EXPECT_EQ(grid.GetMergedRange(2, 4), CellRange(1, 3, 2, 4));
    EXPECT_FALSE(grid.GetMergedRange(3, 4).isValid());
    EXPECT_EQ(grid.rowSpan(1, 3), 2);
    EXPECT_EQ(grid.columnSpan(1, 3), 2);
    grid.SetFocusCell(2, 4);
    EXPECT_EQ(grid.GetCurrentRow(), 1);

    grid.InsertRowAt(0);
    EXPECT_EQ(grid.GetMergedRange(3, 4), CellRange(2, 3, 3, 4));
    EXPECT_EQ(grid.rowSpan(2, 3), 2);
    grid.RemoveRow(0);
    EXPECT_EQ(grid.GetMergedRange(2, 4), CellRange(1, 3, 2, 4));
    // A row taken out of the block ends it; so does a sort.
    grid.RemoveRow(2);
    EXPECT_FALSE(grid.GetMergedRange(1, 3).isValid());
    grid.MergeRange(CellRange(0, 3, 0, 5));
    grid.SortItems(5, false);
    EXPECT_FALSE(grid.GetMergedRange(0, 3).isValid());
    EXPECT_EQ(grid.columnSpan(0, 3), 1);
}

TEST(KitGridVirtualMode, CellsComeFromTheCallbackAndAreOnlyRead)
{
    CellGrid grid;
    auto tester = quoraltest::attachModelTester(grid.model());
    for (int c = 1; c <= 3; ++c)
        grid.InsertColumn(-1, QStringLiteral("Col %1").arg(c), 80);
    grid.SetColumnDecimals(1, 6);
    int calls = 0;
    grid.SetVirtualMode(100000, [&calls](int row, int column) -> QVariant {
        ++calls;
        if (column == 0)
            return row + 1;
        if (column == 1)
            return 1234.5 + row;
        return QStringLiteral("Rua %1").arg(row);
    });
    EXPECT_EQ(grid.GetRowCount(), 100000);
    EXPECT_EQ(grid.GetItemText(0, 0), QStringLiteral("1"));
    EXPECT_EQ(grid.GetItemText(0, 1), QStringLiteral("1.234,500000"));
    EXPECT_EQ(grid.GetItemText(2, 2), QStringLiteral("Rua 2"));
    EXPECT_DOUBLE_EQ(grid.GetItemDouble(1, 1), 1235.5);
    EXPECT_FALSE(grid.model()->index(0, 2).flags() & Qt::ItemIsEditable);
    EXPECT_FALSE(grid.PasteText(0, 2, QStringLiteral("x")));
    grid.AppendRow();
    EXPECT_EQ(grid.GetRowCount(), 100000);

    grid.resize(400, 300);
    grid.show();
    settle();
    calls = 0;
    grid.viewport()->repaint();
    EXPECT_GT(calls, 0);
    EXPECT_LT(calls, 400);
    grid.SetSelectedRange(CellRange(5, 0, 6, 2));
    EXPECT_EQ(grid.SelectionText(), QStringLiteral("6\t1239,5\tRua 5\n7\t1240,5\tRua 6\n"));
}

// A grid that shows one source after another (the sheets of a workbook, the rows of a sample):
// each step's rows, headings, widths and cells are those of its source alone, on the screen and in
// the model, whichever way the rows come and go.
TEST(KitGridVirtualMode, EachSourceShownInTurnBringsItsOwnRowsColumnsAndCells)
{
    CellGrid grid;
    auto tester = quoraltest::attachModelTester(grid.model());
    grid.EnableLineNumbers(true);
    grid.resize(500, 300);
    grid.show();
    settle();
    const auto columns = [](std::vector<int> widths) {
        std::vector<GridColumn> out;
        for (size_t i = 0; i < widths.size(); ++i) {
            GridColumn c;
            c.heading = QStringLiteral("Col %1").arg(i + 1);
            c.width = widths[i];
            c.kind = GridCellKind::Real;
            out.push_back(c);
        }
        return out;
    };
    const auto value = [](int tag) {
        return [tag](int row, int column) -> QVariant { return tag * 1000 + row * 10 + column; };
    };
    struct Step {
        const char* what;
        std::vector<int> widths;
        int rows;       // virtual rows; -1: stored rows
        int storedRows; // with rows = -1
    };
    const std::vector<Step> steps = {
        {"first sheet", {80, 80, 130}, 50, 0},
        {"a sheet of one cell width apart", {80, 0, 80, 80, 45}, 7, 0},
        {"a sheet without rows", {80, 80}, 0, 0},
        {"a sheet after none", {80, 200}, 3, 0},
        {"stored rows", {80, 80, 80}, -1, 4},
        {"a sheet after stored rows", {80, 80}, 5, 0},
        {"a wide sheet", std::vector<int>(3000, 80), 2, 0},
    };
    for (size_t k = 0; k < steps.size(); ++k) {
        const Step& step = steps[k];
        SCOPED_TRACE(step.what);
        grid.ClearVirtualMode();
        grid.DeleteAllItems();
        grid.InsertColumns(-1, columns(step.widths));
        if (step.rows >= 0) {
            grid.SetVirtualMode(step.rows, value(int(k)));
        } else {
            grid.SetRowCount(step.storedRows);
            for (int r = 0; r < step.storedRows; ++r)
                grid.SetItemDouble(r, 1, 0.5 + r);
        }
        settle();
        const int rows = step.rows >= 0 ? step.rows : step.storedRows;
        const int count = int(step.widths.size());
        ASSERT_EQ(grid.GetRowCount(), rows);
        EXPECT_EQ(grid.verticalHeader()->count(), rows);
        ASSERT_EQ(grid.horizontalHeader()->count(), count);
        for (int c = 0; c < count; ++c)
            EXPECT_EQ(grid.columnWidth(c), step.widths[size_t(c)]) << "column " << c;
        EXPECT_EQ(grid.GetColumnHeading(count - 1), QStringLiteral("Col %1").arg(count));
        if (rows > 0) {
            const QString last = step.rows >= 0 ? fw::formatNumber(k * 1000 + (rows - 1) * 10 + 1, 0)
                                                : fw::formatNumber(rows - 0.5, 2);
            EXPECT_EQ(grid.GetItemText(rows - 1, 1), last);
            grid.SetCurSel(rows - 1, count - 1);
            EXPECT_EQ(grid.GetCurSel(), CellId(rows - 1, count - 1));
            grid.viewport()->repaint();
        }
    }
}

// A grid filled and given a far current cell before it shows (a window opening at a record) shows
// that cell, with its row numbers whole, when it shows.
TEST(KitGridVirtualMode, ACurrentCellSetBeforeTheGridShowsIsInSightWhenItShows)
{
    QWidget janela;
    janela.resize(500, 300);
    auto* grid = new CellGrid(&janela);
    grid->setGeometry(0, 0, 500, 300);
    grid->EnableLineNumbers(true);
    grid->InsertColumns(-1, std::vector<GridColumn>(40));
    grid->SetVirtualMode(5000, [](int row, int column) -> QVariant { return row * 100 + column; });
    grid->SetCurSel(4000, 30);
    janela.show();
    settle();
    const QRect far = grid->visualRect(grid->model()->index(4000, 30));
    EXPECT_TRUE(grid->viewport()->rect().contains(far)) << far.x() << "," << far.y();
    EXPECT_GE(grid->verticalHeader()->width(), grid->verticalHeader()->fontMetrics().horizontalAdvance("5000"));
}

TEST(KitGridChooser, TheUserShowsAndHidesColumnsInTheChooser)
{
    CellGrid grid;
    Sample::build(grid, 3);
    grid.SetFixedColumnCount(1);
    grid.show();
    QSignalSpy visible(&grid, &CellGrid::columnsChooserVisibleChanged);
    grid.ShowColumnsChooser(true);
    settle();
    EXPECT_TRUE(grid.IsColumnsChooserVisible());
    auto* list = grid.findChild<QListWidget*>();
    ASSERT_NE(list, nullptr);
    // The fixed column is no choice; a heading without text gets a name.
    ASSERT_EQ(list->count(), 5);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("Coluna 2"));
    EXPECT_EQ(list->item(3)->text(), QStringLiteral("Área"));
    list->item(3)->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(grid.IsColumnVisible(4));
    grid.ShowColumnsChooser(false);
    settle();
    EXPECT_FALSE(grid.IsColumnsChooserVisible());
    ASSERT_EQ(visible.count(), 2);
    EXPECT_FALSE(visible.last().at(0).toBool());
}

} // namespace

namespace {

// The colour in the middle of a cell's left margin, where no text is drawn.
QColor cellColour(CellGrid& grid, QAbstractItemView* view, int row, int column)
{
    const QRect rect = view->visualRect(grid.model()->index(row, column));
    const QImage image = view->viewport()->grab().toImage();
    return image.pixelColor(rect.left() + 2, rect.center().y());
}

TEST(KitGridLooks, FixedCellsFollowThePaletteAndOwnerColoursKeepTextReadable)
{
    CellGrid grid;
    grid.SetColumnCount(5);
    grid.SetRowCount(6);
    grid.SetFixedRowCount(1);
    grid.SetFixedColumnCount(3);
    grid.SetFixedCellsBold(true);
    grid.SetItemText(0, 1, QStringLiteral("Forma"));
    grid.SetItemText(0, 2, QStringLiteral("Variável"));
    grid.SetItemText(0, 3, QStringLiteral("Área"));
    grid.SetItemText(0, 4, QStringLiteral("Valor"));
    const QStringList names{QStringLiteral("Área"), QStringLiteral("Frente"), QStringLiteral("Idade"),
                            QStringLiteral("Valor"), QStringLiteral("Padrão")};
    for (int r = 1; r < 6; ++r) {
        grid.SetItemText(r, 0, QString::number(r));
        grid.SetItemText(r, 1, QStringLiteral("ln(x)"));
        grid.SetItemText(r, 2, names[r - 1]);
        grid.SetItemText(r, 3, QStringLiteral("%1").arg(1.0 / r, 0, 'f', 4));
        grid.SetItemText(r, 4, QStringLiteral("%1").arg(-0.5 + 0.25 * r, 0, 'f', 4));
    }
    const QColor bar(255, 128, 64);
    grid.SetItemBackColor(2, 0, bar);
    grid.resize(460, 200);
    grid.show();
    settle();
    auto* frozen = grid.findChild<QTableView*>();
    ASSERT_NE(frozen, nullptr);
    EXPECT_EQ(cellColour(grid, frozen, 0, 1), grid.palette().color(QPalette::Button));
    EXPECT_EQ(cellColour(grid, frozen, 1, 0), bar);

    QPalette dark = grid.palette();
    dark.setColor(QPalette::Button, QColor(60, 63, 65));
    dark.setColor(QPalette::ButtonText, QColor(220, 220, 220));
    dark.setColor(QPalette::Base, QColor(43, 43, 43));
    dark.setColor(QPalette::Text, QColor(220, 220, 220));
    dark.setColor(QPalette::Window, QColor(50, 50, 50));
    grid.setPalette(dark);
    settle();
    EXPECT_EQ(cellColour(grid, frozen, 0, 1), QColor(60, 63, 65));
    EXPECT_EQ(cellColour(grid, &grid, 3, 4), QColor(43, 43, 43));
    // On the owner's light colour the text stays dark under the dark look.
    const QRect orange = frozen->visualRect(grid.model()->index(1, 0));
    const QImage shown = frozen->viewport()->grab().toImage();
    int darkPixels = 0;
    for (int y = orange.top(); y <= orange.bottom(); ++y)
        for (int x = orange.left(); x <= orange.right(); ++x)
            darkPixels += shown.pixelColor(x, y).lightness() < 110;
    EXPECT_GT(darkPixels, 5);
    quoraltest::screenshot(&grid, QStringLiteral("cell-grid-fixed-dark"));
}

// The headings are sized as the toolkit sizes them, however few captions are measured: every
// kind of caption, the sort mark, a picture, hidden columns, another font; row numbers whole up
// to the last row of a sheet.
TEST(KitGridLooks, HeadingsTakeTheSizeTheToolkitMeasuresForTheirCaptions)
{
    struct Caso {
        const char* nome;
        QStringList captions;
        bool sort, icon, hideFirst, bigFont;
    };
    QStringList cols;
    for (int c = 1; c <= 16384; ++c)
        cols << QStringLiteral("Col %1").arg(c);
    const QStringList mixed{QStringLiteral("Área"), QStringLiteral("Valor unitário (R$/m²)"), QStringLiteral("日本語"),
                            QStringLiteral("duas\nlinhas"), QString(), QStringLiteral("10"), QStringLiteral("9")};
    const Caso casos[] = {
        {"a sheet's captions", cols, false, false, false, false},
        {"sorted, another font", cols, true, false, false, true},
        {"every kind of caption", mixed, false, false, false, false},
        {"a picture, first column hidden", mixed, true, true, true, false},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        CellGrid grid;
        if (caso.bigFont) {
            QFont big = grid.font();
            big.setPointSize(big.pointSize() + 7);
            grid.setFont(big);
        }
        std::vector<GridColumn> columns(size_t(caso.captions.size()));
        for (size_t i = 0; i < columns.size(); ++i)
            columns[i].heading = caso.captions[qsizetype(i)];
        grid.InsertColumns(-1, columns);
        grid.EnableLineNumbers(true);
        grid.SetVirtualMode(1048576, [](int, int) { return QVariant(); });
        if (caso.sort)
            grid.horizontalHeader()->setSortIndicatorShown(true); // as after a sort
        if (caso.icon)
            grid.SetColumnIcon(2, grid.style()->standardIcon(QStyle::SP_ArrowUp));
        if (caso.hideFirst)
            grid.SetColumnVisible(0, false);
        grid.resize(500, 300);
        grid.show();
        settle();
        QHeaderView* top = grid.horizontalHeader();
        QHeaderView* left = grid.verticalHeader();
        const QSize topOwn = top->QHeaderView::sizeHint();
        const QSize leftOwn = left->QHeaderView::sizeHint();
        EXPECT_EQ(top->sizeHint().height(), topOwn.height());
        EXPECT_EQ(left->sizeHint().height(), leftOwn.height());
        // Captions are measured with their digits at the widest: never narrower, and the same
        // where the font's digits are all as wide.
        QFont bold = left->font();
        bold.setBold(true);
        const QFontMetrics metrics(bold);
        bool sameDigits = true;
        for (char d = '1'; d <= '9'; ++d)
            sameDigits = sameDigits && metrics.horizontalAdvance(QChar(d)) == metrics.horizontalAdvance(QChar('0'));
        EXPECT_GE(top->sizeHint().width(), topOwn.width());
        EXPECT_GE(left->sizeHint().width(), leftOwn.width());
        if (sameDigits) {
            EXPECT_EQ(top->sizeHint().width(), topOwn.width());
            EXPECT_EQ(left->sizeHint().width(), leftOwn.width());
        }
        EXPECT_GE(left->width(), left->fontMetrics().horizontalAdvance(QStringLiteral("1048576")));
        EXPECT_EQ(top->height(), topOwn.height());
    }
}

// The headings' size is kept between changes of the grid's geometry: after any run of changes of
// what it is measured from, it is the size a grid built afresh in the same state gets, and never
// narrower than the toolkit's own measure.
TEST(KitGridLooks, HeadingsFollowEveryChangeOfTheirCaptions)
{
    const QString tall = QStringLiteral("duas\nlinhas");
    const auto made = [](CellGrid& g) {
        std::vector<GridColumn> columns(300);
        for (GridColumn& c : columns)
            c.heading = QStringLiteral("ab");
        g.InsertColumns(-1, columns);
        g.EnableLineNumbers(true);
        g.SetVirtualMode(9, [](int, int) { return QVariant(); });
        g.resize(500, 300);
    };
    const struct {
        const char* what;
        std::function<void(CellGrid&)> change;
    } changes[] = {
        {"a caption of two lines", [&](CellGrid& g) { g.SetColumnHeading(5, tall); }},
        {"the caption back to one line", [&](CellGrid& g) { g.SetColumnHeading(5, QStringLiteral("ab")); }},
        {"a caption among the last hundred", [&](CellGrid& g) { g.SetColumnHeading(299, tall); }},
        {"that column hidden", [&](CellGrid& g) { g.SetColumnVisible(299, false); }},
        {"one hidden for another", [&](CellGrid& g) {
             g.SetColumnVisible(299, true);
             g.SetColumnVisible(298, false);
         }},
        {"a column of two lines inserted", [&](CellGrid& g) {
             GridColumn c;
             c.heading = tall;
             g.InsertColumns(0, std::vector<GridColumn>{c});
         }},
        {"that column deleted", [&](CellGrid& g) { g.DeleteColumn(0); }},
        {"headings by a format",
         [&](CellGrid& g) { g.SetHeadingFormat([tall](int c) { return c == 7 ? tall : QStringLiteral("x"); }); }},
        {"rows up to a million", [&](CellGrid& g) { g.SetVirtualMode(1048576, [](int, int) { return QVariant(); }); }},
        {"rows back to nine", [&](CellGrid& g) { g.SetVirtualMode(9, [](int, int) { return QVariant(); }); }},
        {"row numbers hidden", [&](CellGrid& g) { g.EnableLineNumbers(false); }},
        {"row numbers shown", [&](CellGrid& g) { g.EnableLineNumbers(true); }},
        {"a picture", [&](CellGrid& g) { g.SetColumnIcon(3, g.style()->standardIcon(QStyle::SP_ArrowUp)); }},
        {"a larger font", [&](CellGrid& g) {
             QFont big = g.font();
             big.setPointSize(big.pointSize() + 9);
             g.setFont(big);
         }},
    };
    CellGrid grid;
    made(grid);
    grid.show();
    settle();
    const QSize first = grid.horizontalHeader()->sizeHint();
    for (size_t n = 0; n < std::size(changes); ++n) {
        SCOPED_TRACE(changes[n].what);
        changes[n].change(grid);
        settle();
        CellGrid fresh;
        made(fresh);
        for (size_t k = 0; k <= n; ++k)
            changes[k].change(fresh);
        fresh.show();
        settle();
        for (const auto& [kept, anew] : {std::pair{grid.horizontalHeader(), fresh.horizontalHeader()},
                                         std::pair{grid.verticalHeader(), fresh.verticalHeader()}}) {
            EXPECT_EQ(kept->sizeHint(), anew->sizeHint());
            EXPECT_EQ(kept->sizeHint().height(), kept->QHeaderView::sizeHint().height());
            EXPECT_GE(kept->sizeHint().width(), kept->QHeaderView::sizeHint().width());
        }
        EXPECT_EQ(grid.horizontalHeader()->height(), fresh.horizontalHeader()->height());
        EXPECT_EQ(grid.verticalHeader()->width(), fresh.verticalHeader()->width());
    }
    EXPECT_GT(grid.horizontalHeader()->sizeHint().height(), first.height()); // the changes did reach it

    // A new look (the program's style sheet) keeps the style object and changes its measures.
    const QString look = qApp->styleSheet();
    qApp->setStyleSheet(QStringLiteral("QHeaderView::section { padding: 1px; }"));
    CellGrid styled;
    made(styled);
    styled.show();
    settle();
    const QSize plain[] = {styled.horizontalHeader()->sizeHint(), styled.verticalHeader()->sizeHint()};
    qApp->setStyleSheet(QStringLiteral("QHeaderView::section { padding: 9px; }"));
    settle();
    EXPECT_GT(styled.horizontalHeader()->sizeHint().height(), plain[0].height());
    EXPECT_GT(styled.verticalHeader()->sizeHint().width(), plain[1].width());
    qApp->setStyleSheet(QStringLiteral("QHeaderView::section { padding: 1px; }"));
    settle();
    EXPECT_EQ(styled.horizontalHeader()->sizeHint(), plain[0]);
    EXPECT_EQ(styled.verticalHeader()->sizeHint(), plain[1]);
    qApp->setStyleSheet(look);
}

} // namespace

// A new font reaches every row of a sheet-sized grid at once: the rows take its height, the view
// its new length, and the frozen columns stay level with the rows.
TEST(KitGridLooks, ANewFontResizesAMillionRowsAtOnce)
{
    CellGrid grid;
    grid.InsertColumns(-1, std::vector<GridColumn>(3));
    grid.EnableLineNumbers(true);
    grid.SetVirtualMode(1048576, [](int r, int c) { return QVariant(r * 10 + c); });
    grid.FreezeColumns(1);
    grid.resize(500, 300);
    grid.show();
    settle();
    for (int step : {7, -3}) {
        QFont font = grid.font();
        font.setPointSize(font.pointSize() + step);
        grid.setFont(font);
        settle();
        const int height = QFontMetrics(font).height() + 9;
        SCOPED_TRACE(font.pointSize());
        EXPECT_EQ(grid.rowHeight(0), height);
        EXPECT_EQ(grid.rowHeight(1048575), height);
        EXPECT_EQ(grid.verticalHeader()->length(), 1048576 * height);
        grid.EnsureVisible(1048575, 2);
        settle();
        EXPECT_TRUE(grid.viewport()->rect().contains(grid.visualRect(grid.model()->index(1048575, 2)).center()));
    }
}

// A cell's long text is given to the style cut to what can show: drawn, it must look exactly as
// the whole text does, whatever the text's characters, alignment and the cell's size. Where lines
// past the cell's height are left out, the style places the last line's ellipsis by how much text
// follows (it moves between 100 and 300 lines of the same text): the lines above it must be the
// same.
TEST(KitGridLongTexts, ACutTextDrawsAsTheWholeText)
{
    const auto repeated = [](const QString& piece, int times) {
        QString s;
        for (int i = 0; i < times; ++i)
            s += piece;
        return s;
    };
    QString lines;
    for (int i = 0; i < 3000; ++i)
        lines += QStringLiteral("linha %1\n").arg(i);
    const QString nfd = QStringLiteral("São João ").normalized(QString::NormalizationForm_D);
    struct Case {
        const char* what;
        QString text;
        QSize room;
        Qt::Alignment align = Qt::AlignLeft;
        bool linesLeftOut = false;
    };
    const std::vector<Case> cases = {
        {"one long line", repeated(QStringLiteral("Rua das Flores 123, "), 1600), {80, 20}},
        {"right-aligned", repeated(QStringLiteral("Rua das Flores 123, "), 1600), {80, 20}, Qt::AlignRight},
        {"centred", repeated(QStringLiteral("abc "), 400), {70, 20}, Qt::AlignHCenter},
        {"combining accents", repeated(nfd, 3000), {120, 20}},
        {"many short lines, three seen", lines, {100, 60}},
        {"line separators", QString(lines).replace(u'\n', QChar::LineSeparator), {100, 40}, Qt::AlignLeft, true},
        {"line separators, right-aligned", QString(lines).replace(u'\n', QChar::LineSeparator), {100, 60}, Qt::AlignRight, true},
        {"a long first line, then others", repeated(QStringLiteral("x"), 5000) + QStringLiteral("\nfim\n") + lines, {200, 50}},
        {"surrogate pairs", repeated(QStringLiteral("\U0001F600a"), 5000), {90, 20}},
        {"narrow characters", repeated(QStringLiteral("il.,|"), 4000), {150, 20}},
        {"wide characters", repeated(QStringLiteral("WMW"), 4000), {150, 20}},
        {"just over the guess", repeated(QStringLiteral("m"), 60), {30, 20}},
        {"a wide room", repeated(QStringLiteral("Avenida Brasil, "), 2000), {900, 22}},
        {"a tall room", lines, {120, 400}},
        {"a tall room, line separators", QString(lines).replace(u'\n', QChar::LineSeparator), {120, 400}, Qt::AlignLeft, true},
        {"a sliver", repeated(QStringLiteral("abc"), 2000), {4, 20}},
        {"ends with a break", repeated(QStringLiteral("y"), 3000) + QStringLiteral("\n"), {60, 20}},
        {"zero-width spaces, then a word", repeated(QStringLiteral("\u200B"), 3000) + QStringLiteral("Rua"), {60, 20}},
    };
    QStyle* style = QApplication::style();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QStyleOptionViewItem opt;
        opt.rect = QRect(QPoint(0, 0), c.room);
        opt.font = QApplication::font();
        opt.fontMetrics = QFontMetrics(opt.font);
        opt.palette = QApplication::palette();
        opt.state = QStyle::State_Enabled;
        opt.features = QStyleOptionViewItem::HasDisplay;
        opt.displayAlignment = c.align | Qt::AlignVCenter;
        opt.textElideMode = Qt::ElideRight;
        const auto draw = [&](const QString& text) {
            QImage image(c.room, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            QPainter painter(&image);
            QStyleOptionViewItem o = opt;
            o.text = text;
            style->drawControl(QStyle::CE_ItemViewItem, &o, &painter, nullptr);
            return image;
        };
        const QString cut = kit::cellTextShown(c.text, opt.fontMetrics, c.room);
        if (c.text.size() > 1000 && !c.text.startsWith(QChar(0x200B))) {
            EXPECT_LT(cut.size(), c.text.size() / 4) << "the text was not cut";
        }
        const QImage shown = draw(cut), whole = draw(c.text);
        if (c.linesLeftOut) {
            const QRect above(0, 0, c.room.width(), c.room.height() / 2);
            EXPECT_TRUE(shown.copy(above) == whole.copy(above)) << "the first lines differ once cut";
            EXPECT_TRUE(cut.startsWith(c.text.left(16)));
            continue;
        }
        EXPECT_TRUE(shown == whole) << "drawn differently once cut, to " << cut.size() << " characters";
    }
    // A text that fits is given whole.
    const QString fits = QStringLiteral("Centro");
    EXPECT_EQ(kit::cellTextShown(fits, QFontMetrics(QApplication::font()), {80, 20}), fits);
}
