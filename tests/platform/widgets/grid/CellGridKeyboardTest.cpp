#include "GridTestSupport.h"

#include "framework/MessageBox.h"

#include "widgets/CellGrid.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace gridtest;
using kit::CellGrid;
using kit::CellId;
using kit::GridCellKind;

namespace {

// A window with the grid between two buttons, so focus can leave it both ways.
class KitGridKeyboard : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto* layout = new QVBoxLayout(&window);
        before = new QPushButton(QStringLiteral("Antes"), &window);
        grid = new CellGrid(&window);
        after = new QPushButton(QStringLiteral("Depois"), &window);
        layout->addWidget(before);
        layout->addWidget(grid);
        layout->addWidget(after);
        grid->InsertColumn(-1, QStringLiteral("Dado"), 40, GridCellKind::Integer);
        grid->InsertColumn(-1, QStringLiteral("Nome"), 100, GridCellKind::Text);
        grid->InsertColumn(-1, QStringLiteral("Área"), 80, GridCellKind::Real);
        grid->InsertColumn(-1, QStringLiteral("Valor"), 80, GridCellKind::Real);
        grid->SetColumnReadOnly(0, true);
        grid->SetRowCount(4);
        for (int r = 0; r < 4; ++r) {
            grid->SetItemInt(r, 0, r + 1);
            grid->SetItemText(r, 1, QStringLiteral("abc"));
            grid->SetItemDouble(r, 2, 10 * (r + 1));
            grid->SetItemDouble(r, 3, 100 * (r + 1));
        }
        grid->SetFirstDataColumn(1);
        // The owner of a sample grid appends a row when asked.
        QObject::connect(grid, &CellGrid::appendRowRequested, grid, [this] { grid->AppendRow(); });
        window.resize(480, 300);
        window.show();
        grid->setFocus();
        settle();
    }
    // Begins editing the cell with F2 and returns the editor.
    QLineEdit* editAt(int row, int column)
    {
        grid->SetCurSel(row, column);
        key(grid, Qt::Key_F2);
        return qobject_cast<QLineEdit*>(QApplication::focusWidget());
    }

    QWidget window;
    QPushButton* before = nullptr;
    QPushButton* after = nullptr;
    CellGrid* grid = nullptr;
};

TEST_F(KitGridKeyboard, EnterOnTheLastCellAsksForARowAndGoesToItsFirstDataCell)
{
    QSignalSpy asked(grid, &CellGrid::appendRowRequested);
    grid->SetCurSel(3, 3);
    key(grid, Qt::Key_Return);
    EXPECT_EQ(asked.count(), 1);
    EXPECT_EQ(grid->GetRowCount(), 5);
    EXPECT_EQ(grid->GetCurSel(), CellId(4, 1));
    EXPECT_FALSE(grid->IsEditing());

    // Enter anywhere else begins editing, unless the owner turned that off.
    grid->SetCurSel(1, 2);
    key(grid, Qt::Key_Return);
    EXPECT_EQ(asked.count(), 1);
    EXPECT_TRUE(grid->IsEditing());
    key(QApplication::focusWidget(), Qt::Key_Escape);
    grid->SetOption(CellGrid::EnterBeginsEdit, 0);
    key(grid, Qt::Key_Return);
    EXPECT_FALSE(grid->IsEditing());
    EXPECT_EQ(grid->GetCurSel(), CellId(1, 2));
}

struct EnterCase {
    int movesDown;
    int keepLast;
    CellId start;
    CellId expected;
};

TEST_F(KitGridKeyboard, EnterEndsAnEditAndMovesAsTheOptionsSay)
{
    const EnterCase cases[] = {
        {1, 1, {1, 2}, {2, 2}}, // down
        {1, 1, {3, 2}, {3, 2}}, // down from the last row: stays
        {0, 1, {1, 2}, {1, 3}}, // right
        {0, 1, {1, 3}, {1, 3}}, // right from the last column of another row: stays
        {0, 1, {3, 3}, {3, 3}}, // the very last cell is selected again
        {0, 0, {3, 3}, {3, 3}},
    };
    QSignalSpy ended(grid, &CellGrid::endInplaceEdit);
    for (const EnterCase& c : cases) {
        grid->SetOption(CellGrid::EnterMovesDown, c.movesDown);
        grid->SetOption(CellGrid::KeepLastCell, c.keepLast);
        QLineEdit* editor = editAt(c.start.row, c.start.column);
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        type(editor, QStringLiteral("7,5"));
        key(editor, Qt::Key_Return);
        EXPECT_DOUBLE_EQ(grid->GetItemDouble(c.start.row, c.start.column), 7.5);
        EXPECT_EQ(grid->GetCurSel(), c.expected) << "from " << c.start.row << "," << c.start.column;
        EXPECT_FALSE(grid->IsEditing());
        ASSERT_FALSE(ended.isEmpty());
        EXPECT_EQ(ended.last().at(2).toInt(), int(CellGrid::EndEditEnter));
        EXPECT_EQ(ended.last().at(0).toInt(), c.start.row);
    }
    // After the move editing may go on in the new cell.
    grid->SetOption(CellGrid::EnterMovesDown, 1);
    grid->SetOption(CellGrid::EditAfterEnter, 1);
    QLineEdit* editor = editAt(0, 2);
    key(editor, Qt::Key_Return);
    EXPECT_EQ(grid->GetCurSel(), CellId(1, 2));
    EXPECT_TRUE(grid->IsEditing());
}

TEST_F(KitGridKeyboard, ArrowsLeaveTheEditOnlyFromTheTextsEdges)
{
    // Right leaves from the last character on; elsewhere it moves the caret.
    QLineEdit* editor = editAt(1, 1);
    ASSERT_NE(editor, nullptr);
    editor->setCursorPosition(1);
    key(editor, Qt::Key_Right);
    EXPECT_EQ(grid->GetCurSel(), CellId(1, 1));
    EXPECT_EQ(editor->cursorPosition(), 2);
    key(editor, Qt::Key_Right);
    // The edit went on in the next cell.
    EXPECT_EQ(grid->GetCurSel(), CellId(1, 2));
    EXPECT_TRUE(grid->IsEditing());
    key(QApplication::focusWidget(), Qt::Key_Escape);

    // With the text selected the first press only drops the selection.
    editor = editAt(2, 1);
    editor->selectAll();
    key(editor, Qt::Key_Left);
    EXPECT_EQ(grid->GetCurSel(), CellId(2, 1));
    EXPECT_EQ(editor->cursorPosition(), 0);
    EXPECT_FALSE(editor->hasSelectedText());
    // From the start Left leaves; the read-only cell it reaches takes the current cell but no edit.
    key(editor, Qt::Key_Left);
    EXPECT_EQ(grid->GetCurSel(), CellId(2, 0));
    EXPECT_FALSE(grid->IsEditing());

    // Shift extends the edit's selection and never leaves.
    editor = editAt(2, 1);
    editor->setCursorPosition(2);
    key(editor, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(grid->GetCurSel(), CellId(2, 1));
    EXPECT_EQ(editor->selectedText(), QStringLiteral("c"));
    key(editor, Qt::Key_Escape);

    // Up and Down always leave; with the option off they stay in the edit.
    editor = editAt(2, 2);
    key(editor, Qt::Key_Down);
    EXPECT_EQ(grid->GetCurSel(), CellId(3, 2));
    key(QApplication::focusWidget(), Qt::Key_Escape);
    grid->SetOption(CellGrid::UpDownEndEdit, 0);
    editor = editAt(2, 2);
    key(editor, Qt::Key_Up);
    EXPECT_EQ(grid->GetCurSel(), CellId(2, 2));
    EXPECT_TRUE(grid->IsEditing());
}

TEST_F(KitGridKeyboard, TabMovesOnEditingAndEscapeDropsTheEdit)
{
    QLineEdit* editor = editAt(0, 2);
    editor->selectAll();
    type(editor, QStringLiteral("12"));
    key(editor, Qt::Key_Tab);
    EXPECT_DOUBLE_EQ(grid->GetItemDouble(0, 2), 12);
    EXPECT_EQ(grid->GetCurSel(), CellId(0, 3));
    ASSERT_TRUE(grid->IsEditing());
    editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    editor->selectAll();
    type(editor, QStringLiteral("999"));
    key(editor, Qt::Key_Escape);
    EXPECT_DOUBLE_EQ(grid->GetItemDouble(0, 3), 100);
    EXPECT_EQ(grid->GetCurSel(), CellId(0, 3));
    EXPECT_EQ(QApplication::focusWidget(), grid);

    // Typing begins an edit that replaces the cell; a text that is no number changes nothing,
    // and the user is told.
    fw::MessageBoxResponder boxes;
    grid->SetCurSel(1, 3);
    type(grid, QStringLiteral("5"));
    ASSERT_TRUE(grid->IsEditing());
    key(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_DOUBLE_EQ(grid->GetItemDouble(1, 3), 5);
    grid->SetCurSel(1, 3);
    type(grid, QStringLiteral("x"));
    key(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(grid->GetItemDouble(1, 3), 5);
    EXPECT_EQ(boxes.calls().size(), 1u);
}

TEST_F(KitGridKeyboard, TabFromTheLastCellAndCtrlTabLeaveTheGrid)
{
    grid->SetCurSel(2, 3);
    key(grid, Qt::Key_Tab);
    EXPECT_EQ(grid->GetCurSel(), CellId(3, 0)); // on to the next row
    EXPECT_TRUE(grid->hasFocus());
    grid->SetCurSel(3, 3);
    key(grid, Qt::Key_Tab);
    EXPECT_TRUE(after->hasFocus());

    grid->setFocus();
    grid->SetCurSel(1, 2);
    key(grid, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_TRUE(after->hasFocus());
    grid->setFocus();
    grid->SetCurSel(0, 0);
    key(grid, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(before->hasFocus());
}

} // namespace
