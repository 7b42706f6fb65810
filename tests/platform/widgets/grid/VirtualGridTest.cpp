/*
 * Tests a grid that stores no cell contents and asks its owner for them through a handler each
 * time it needs one. The fixture's Records plays the owner: it makes up each answer from the row
 * and column, and logs what was asked, so the tests can tell how much the grid reads when it
 * paints or prints. Owner and grid number rows with the caption as row 0, while the model leaves
 * the caption row out, so with one fixed row a model row is the grid row less one. Tests that
 * count requests clear the log just before the step they measure.
 */
#include "GridTestSupport.h"

#include "support/ModelTester.h"
#include "support/Screenshot.h"

#include "widgets/VirtualGrid.h"

#include "framework/MessageBox.h"
#include "framework/PrintInfo.h"

#include <QClipboard>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <set>

using namespace gridtest;
using kit::CellId;
using kit::CellRange;
using kit::GridDispInfo;
using kit::VirtualGrid;

namespace {

// Rows that live outside the grid, as a query's records do; the grid asks for each cell.
struct Records {
    QStringList captions{QStringLiteral("Código"), QStringLiteral("Município"), QStringLiteral("UF")};
    int rows = 0;
    int calls = 0;
    // Data rows only: answer returns before the insert for row 0, so caption requests count in
    // calls but not here.
    std::set<int> rowsAsked;

    void answer(GridDispInfo& info)
    {
        ++calls;
        if (info.row == 0) {
            info.format = kit::GridAlignCenter;
            // value gives an empty string for a column beyond the list, where indexing would be
            // out of bounds.
            info.text = captions.value(info.column);
            return;
        }
        rowsAsked.insert(info.row);
        info.format = info.column == 0 ? kit::GridAlignRight : kit::GridAlignLeft;
        if (info.column == 0)
            info.text = QString::number(info.row);
        else
            info.text = info.column == 1 ? QStringLiteral("Cidade %1").arg(info.row) : QStringLiteral("SP");
    }
};

class KitGridVirtual : public ::testing::Test {
protected:
    void SetUp() override
    {
        grid.resize(420, 300);
        // The handler reaches records through this, which is why records is declared before grid:
        // members are destroyed in reverse order, so the grid goes first.
        grid.SetDispInfoHandler([this](GridDispInfo& info) { records.answer(info); });
        grid.SetFixedRowCount(1);
        grid.SetColumnCount(3);
        records.rows = 50;
        // One more than the records, for the caption: 50 records make 51 grid rows, numbered 0 to
        // 50.
        grid.SetRowCount(records.rows + 1);
    }
    // Holds while there is exactly one fixed row. A test that sets the fixed count to 0 has to
    // index the model directly.
    QModelIndex cell(int gridRow, int column) const { return grid.model()->index(gridRow - 1, column); }

    Records records;
    VirtualGrid grid;
};

TEST_F(KitGridVirtual, ModelKeepsItsInvariantsThroughResizesAndRefreshes)
{
    VirtualGrid fresh;
    // Attached while the model is still empty, so it watches each change of size that follows.
    auto tester = quoraltest::attachModelTester(fresh.model());
    Records source;
    fresh.SetDispInfoHandler([&source](GridDispInfo& info) { source.answer(info); });
    fresh.SetColumnCount(3);
    fresh.SetRowCount(10);
    fresh.SetFixedRowCount(1);
    EXPECT_EQ(fresh.GetRowCount(), 10);
    // The row count includes the caption row: 10 grid rows with 1 fixed leave 9 in the model.
    EXPECT_EQ(fresh.model()->rowCount(), 9);
    fresh.SetRowCount(4);
    fresh.SetRowCount(30);
    fresh.Refresh();
    fresh.SetColumnCount(2);
    // Dropping the caption row moves it into the model; the grid's total stays at 30.
    fresh.SetFixedRowCount(0);
    EXPECT_EQ(fresh.GetRowCount(), 30);
    fresh.DeleteAllItems();
    EXPECT_EQ(fresh.GetRowCount(), 0);
    EXPECT_EQ(fresh.GetColumnCount(), 0);
}

TEST_F(KitGridVirtual, CaptionRowAndCellsComeFromTheOwnerByGridRow)
{
    EXPECT_EQ(grid.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Município"));
    EXPECT_EQ(grid.model()->headerData(1, Qt::Horizontal, Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    // Grid row 1 is the first record: the owner is asked with the grid's numbering.
    EXPECT_EQ(cell(1, 1).data().toString(), QStringLiteral("Cidade 1"));
    // The owner gave just a horizontal alignment; the vertical centring is added by the grid.
    EXPECT_EQ(cell(1, 0).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
    EXPECT_TRUE(grid.horizontalHeader()->isVisible() || !grid.isVisible());

    // The several roles of one painted cell cost one request.
    records.calls = 0;
    // The requests made above for headings and cells were counted too, hence the reset. Three
    // roles are then read from one index, and the first answer has to serve the other two.
    const QModelIndex index = cell(7, 2);
    index.data(Qt::DisplayRole);
    index.data(Qt::TextAlignmentRole);
    index.data(Qt::BackgroundRole);
    EXPECT_EQ(records.calls, 1);

    // Without a caption row model row 0 is grid row 0 and no heading is asked for.
    grid.SetFixedRowCount(0);
    EXPECT_EQ(grid.GetRowCount(), 51);
    EXPECT_EQ(grid.model()->index(1, 1).data().toString(), QStringLiteral("Cidade 1"));
    EXPECT_FALSE(grid.model()->headerData(1, Qt::Horizontal).isValid());
}

TEST_F(KitGridVirtual, PaintingAHugeGridAsksOnlyForTheRowsOnScreen)
{
    records.rows = 100000;
    grid.SetRowCount(records.rows + 1);
    grid.show();
    settle();
    // Showing the grid has already asked for rows, so the log is emptied to measure one repaint.
    // repaint paints before it returns, so the log is complete on the next line.
    records.rowsAsked.clear();
    grid.viewport()->repaint();
    EXPECT_FALSE(records.rowsAsked.empty());
    EXPECT_LT(records.rowsAsked.size(), 40u);
    grid.EnsureVisible(100000, 0);
    records.rowsAsked.clear();
    grid.viewport()->repaint();
    EXPECT_LT(records.rowsAsked.size(), 40u);
    // The highest row asked for is the last record, which shows that the view really scrolled to
    // the end and did not merely ask for few rows.
    EXPECT_EQ(*records.rowsAsked.rbegin(), 100000);
}

TEST_F(KitGridVirtual, CaptionClickIsReportedAndOnlyTheOwnerMovesTheMark)
{
    grid.show();
    settle();
    QSignalSpy clicked(&grid, &VirtualGrid::captionClicked);
    // Focus and selection are set first so that the later checks can see SetSortColumn clear them.
    grid.SetFocusCell(5, 1);
    grid.SetSelectedRange(5, 0, 5, 2);

    clickHeader(grid.horizontalHeader(), 1);
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked.at(0).at(0).toInt(), 1);
    // The grid neither sorted nor marked anything by itself.
    EXPECT_EQ(grid.GetSortColumn(), -1);
    EXPECT_FALSE(grid.horizontalHeader()->isSortIndicatorShown());
    EXPECT_EQ(cell(1, 1).data().toString(), QStringLiteral("Cidade 1"));

    // The owner re-queried and sets the mark: focus and selection go, since the rows changed.
    grid.SetSortColumn(1, false);
    EXPECT_EQ(grid.GetSortColumn(), 1);
    EXPECT_FALSE(grid.GetSortAscending());
    EXPECT_TRUE(grid.horizontalHeader()->isSortIndicatorShown());
    EXPECT_EQ(grid.horizontalHeader()->sortIndicatorSection(), 1);
    EXPECT_EQ(grid.horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    EXPECT_FALSE(grid.GetFocusCell().isValid());
    EXPECT_FALSE(grid.GetSelectedRange().isValid());

    // A second click leaves the owner's mark as it was until the owner changes it.
    clickHeader(grid.horizontalHeader(), 1);
    EXPECT_EQ(clicked.count(), 2);
    EXPECT_EQ(grid.horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);

    // With header sorting off a caption click is no longer reported, so the count stays at 2.
    grid.SetHeaderSort(false);
    clickHeader(grid.horizontalHeader(), 2);
    EXPECT_EQ(clicked.count(), 2);
    // Nor does a caption click select the column, with single cells selected either.
    grid.SetListMode(false);
    clickHeader(grid.horizontalHeader(), 2);
    EXPECT_FALSE(grid.GetSelectedRange().isValid());
}

TEST_F(KitGridVirtual, WholeRowsAreSelectedAndTheKeyboardMovesTheFocusRow)
{
    grid.show();
    grid.setFocus();
    settle();
    EXPECT_FALSE(grid.GetFocusCell().isValid());
    // What an owner does to select and show one row.
    grid.SetFocusCell(3, 1);
    grid.SetSelectedRange(3, 0, 3, 2);
    grid.EnsureVisible(3, 1);
    EXPECT_EQ(grid.GetFocusCell(), CellId(3, 1));
    EXPECT_EQ(grid.GetSelectedRange(), CellRange(3, 0, 3, 2));

    // The selection follows the focus as a whole row: from (3, 1) the focus goes to (4, 1),
    // keeping its column, and columns 0 to 2 of row 4 are selected.
    key(&grid, Qt::Key_Down);
    EXPECT_EQ(grid.GetFocusCell(), CellId(4, 1));
    EXPECT_EQ(grid.GetSelectedRange(), CellRange(4, 0, 4, 2));
    key(&grid, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(grid.GetFocusCell().row, 50);
    key(&grid, Qt::Key_Home, Qt::ControlModifier);
    // Ctrl+Home stops at row 1, since row 0 is the caption and takes no focus.
    EXPECT_EQ(grid.GetFocusCell().row, 1);

    EXPECT_FALSE(grid.IsValid(51, 0));
    EXPECT_TRUE(grid.IsValid(50, 2));
    // Row and column -1 clear the focus.
    grid.SetFocusCell(-1, -1);
    EXPECT_FALSE(grid.GetFocusCell().isValid());
}

TEST_F(KitGridVirtual, CtrlFAsksTheOwnerToFindAndCtrlCCopiesTheSelectedRows)
{
    grid.show();
    grid.setFocus();
    settle();
    QSignalSpy find(&grid, &VirtualGrid::findRequested);
    grid.SetFocusCell(2, 0);
    grid.SetSelectedRange(2, 0, 3, 2);
    key(&grid, Qt::Key_F);
    EXPECT_EQ(find.count(), 0);
    key(&grid, Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(find.count(), 1);

    // The clipboard is emptied so that old text cannot pass the check, and the selection is set
    // again so that the copy does not depend on what the F keys did to it.
    QApplication::clipboard()->clear();
    grid.SetSelectedRange(2, 0, 3, 2);
    key(&grid, Qt::Key_C, Qt::ControlModifier);
    // Tabs part the cells and each row ends in a newline, the last one included; the caption row
    // is not copied.
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("2\tCidade 2\tSP\n3\tCidade 3\tSP\n"));
}

TEST_F(KitGridVirtual, AReadErrorIsShownOnceAfterPaintingNotWhilePainting)
{
    fw::MessageBoxResponder boxes;
    grid.show();
    settle();
    size_t boxesBefore = 0;
    bool painting = false;
    int boxesWhilePainting = 0;
    grid.SetDispInfoHandler([&](GridDispInfo& info) {
        // A box opened during the paint would raise the count above the one taken before it, and
        // the next cell request would notice.
        if (painting && boxes.calls().size() != boxesBefore)
            ++boxesWhilePainting;
        // Column 2 fails in each data row, so one paint meets many errors and still has to end in
        // a single box.
        if (info.row > 0 && info.column == 2) {
            info.errorText = QStringLiteral("Erro: 80004005.\nDado: %1").arg(info.row);
            info.errorCaption = QStringLiteral("Lendo dados...");
            return;
        }
        records.answer(info);
    });
    // The order matters: the flag drops before settle runs the queued work, so a box opened there
    // counts as shown after painting.
    const auto paint = [&] {
        boxesBefore = boxes.calls().size();
        painting = true;
        grid.viewport()->repaint();
        painting = false;
        settle();
    };
    paint();
    EXPECT_EQ(boxesWhilePainting, 0);
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].caption, QStringLiteral("Lendo dados..."));
    EXPECT_EQ(boxes.calls()[0].icon(), fw::MB_ICONERROR);
    // Every repaint meets the same error; it is not shown again until the rows are set anew.
    paint();
    EXPECT_EQ(boxes.calls().size(), 1u);
    // The same count again changes no size, but it sets the rows anew and lets the error be shown
    // once more.
    grid.SetRowCount(grid.GetRowCount());
    paint();
    EXPECT_EQ(boxes.calls().size(), 2u);
    EXPECT_EQ(boxesWhilePainting, 0);
}

TEST_F(KitGridVirtual, DataCellsTakeTheOwnersBackgroundWithReadableText)
{
    const QColor yellow(255, 255, 224);
    grid.SetDefaultCellBackColor(yellow);
    EXPECT_EQ(cell(1, 1).data(Qt::BackgroundRole).value<QColor>(), yellow);
    // A dark look keeps dark text on the light cells.
    QPalette dark;
    dark.setColor(QPalette::Base, QColor(30, 30, 30));
    dark.setColor(QPalette::Text, QColor(230, 230, 230));
    // The palette's light text would be lost on yellow, so its dark Base colour is used as the
    // text colour. With a light palette, below, the Text colour is kept.
    EXPECT_EQ(kit::gridTextColor(dark, yellow), QColor(30, 30, 30));
    EXPECT_EQ(kit::gridTextColor(QPalette(Qt::white), yellow), QPalette(Qt::white).color(QPalette::Text));
    grid.setPalette(dark);
    // Sorting comes before focus and selection because SetSortColumn clears both, and the
    // screenshot would then lack them.
    grid.SetSortColumn(0, true);
    grid.SetFocusCell(2, 0);
    grid.SetSelectedRange(2, 0, 2, 2);
    grid.AutoSize();
    quoraltest::screenshot(&grid, QStringLiteral("virtual-grid-dark"), QSize(420, 260));
}

TEST_F(KitGridVirtual, PrintsPagesWithTheCaptionRowReadingOnlyEachPagesRows)
{
    records.rows = 400;
    grid.SetRowCount(records.rows + 1);
    grid.AutoSize();
    QImage page(QSize(794, 1123), QImage::Format_RGB32); // A4 at 96 dpi
    page.setDotsPerMeterX(3780);
    page.setDotsPerMeterY(3780);
    page.fill(Qt::white);
    QPainter painter(&page);
    fw::PrintInfo info;
    grid.OnBeginPrinting(painter, info);
    EXPECT_GT(info.GetMaxPage(), 5);
    EXPECT_LT(info.GetMaxPage(), 20);
    // Cleared after AutoSize and OnBeginPrinting, so that the log holds just what printing page 2
    // reads.
    records.rowsAsked.clear();
    info.m_nCurPage = 2;
    grid.OnPrint(painter, info);
    EXPECT_FALSE(records.rowsAsked.empty());
    EXPECT_LT(records.rowsAsked.size(), 60u);
    // Record 1 belongs to page 1, so a lowest row above 1 shows that page 2 did not read from the
    // start. The caption row does not disturb this, as row 0 is not logged.
    EXPECT_GT(*records.rowsAsked.begin(), 1);
    grid.OnEndPrinting(painter, info);
    painter.end();
    if (!qEnvironmentVariableIsEmpty("QUORAL_SCREENSHOTS"))
        page.save(QDir(qEnvironmentVariable("QUORAL_SCREENSHOTS")).filePath(QStringLiteral("virtual-grid-page2.png")));
}

} // namespace
