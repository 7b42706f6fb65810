/*
 * Checks how a kit::SplitterWnd shares its length among its panes through resizing, hiding,
 * dragging and nesting. The first two tests build their splitter with make(), which turns an
 * IdealCase into a single row or column of labels, then show it and let pending events run before
 * reading the sizes. The drag test is one sequence on a single splitter, so each step starts from
 * the width the step before it left.
 */
#include "widgets/Splitter.h"

#include <QApplication>
#include <QLabel>
#include <QSplitterHandle>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

struct IdealCase {
    const char* name;
    int rows, cols;
    QList<int> ideals; // 0: none
    int extent;        // window width or height
    int grownExtent;
    // Pane sizes along the split; with the bars between them they add up to extent, and
    // expectedGrown to grownExtent.
    QList<int> expected;
    QList<int> expectedGrown;
};

std::unique_ptr<kit::SplitterWnd> make(const IdealCase& c)
{
    auto s = std::make_unique<kit::SplitterWnd>(c.rows, c.cols);
    // The expected sizes count on this width: 1000 - 175 - 4 = 821, and with two bars 800 - 100 -
    // 200 - 8 = 492.
    s->setHandleWidth(4);
    const bool wide = c.cols > 1;
    for (int i = 0; i < int(c.ideals.size()); ++i) {
        auto* label = new QLabel(QStringLiteral("pane %1").arg(i));
        // Keeps the label's text from setting a larger minimum for its pane.
        label->setMinimumSize(1, 1);
        // The 10 only fills the direction that is not split; an ideal of 0 passes an invalid
        // QSize.
        const QSize ideal = c.ideals[i] > 0 ? (wide ? QSize(c.ideals[i], 10) : QSize(10, c.ideals[i])) : QSize();
        s->SetPane(wide ? 0 : i, wide ? i : 0, label, ideal);
    }
    return s;
}

} // namespace

// Every pane but the last gets its ideal size; the last takes the rest, also when the window
// grows.
TEST(KitSplitter, IdealSizesAndTheLastPaneTakesTheRest)
{
    // The third case shrinks the window: 500 - 400 - 4 leaves 96 for the last pane.
    const IdealCase cases[] = {
        {"tree column", 1, 2, {175, 0}, 1000, 1300, {175, 821}, {175, 1121}},
        {"caption row", 2, 1, {22, 0}, 600, 700, {22, 574}, {22, 674}},
        {"list over photos", 2, 1, {400, 0}, 700, 500, {400, 296}, {400, 96}},
        {"three columns", 1, 3, {100, 200, 0}, 800, 900, {100, 200, 492}, {100, 200, 592}},
    };
    for (const IdealCase& c : cases) {
        auto s = make(c);
        const bool wide = c.cols > 1;
        s->resize(wide ? QSize(c.extent, 300) : QSize(300, c.extent));
        s->show();
        QCoreApplication::processEvents();
        EXPECT_EQ(s->sizes(), c.expected) << c.name;
        s->resize(wide ? QSize(c.grownExtent, 300) : QSize(300, c.grownExtent));
        QCoreApplication::processEvents();
        EXPECT_EQ(s->sizes(), c.expectedGrown) << c.name;
    }
}

// Hiding a column gives its room to the others; showing it brings it back at its ideal width,
// which a drag of the bar has changed; a splitter without sizing does not move.
TEST(KitSplitter, HideShowDragAndFixedBars)
{
    // make() reads only the counts and the ideals, so the other fields stay empty.
    auto s = make({"", 1, 2, {175, 0}, 0, 0, {}, {}});
    s->resize(1000, 400);
    s->show();
    QCoreApplication::processEvents();

    s->HideColumn(0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(s->isPaneHidden(0, 0));
    // The full 1000, not 996: the bar goes away with the column.
    EXPECT_EQ(s->GetPane(0, 1)->width(), 1000);
    s->ShowColumn(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(s->sizes(), (QList<int>{175, 821}));

    QSplitterHandle* bar = s->handle(1);
    const QPoint grab = bar->rect().center();
    QTest::mousePress(bar, Qt::LeftButton, {}, grab);
    QTest::mouseMove(bar, grab + QPoint(50, 0));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, grab + QPoint(50, 0));
    // 175 + 50 from the drag.
    EXPECT_EQ(s->sizes().value(0), 225);
    int ideal = 0, min = 0;
    s->GetColumnInfo(0, ideal, min);
    EXPECT_EQ(ideal, 225);
    s->HideColumn(0);
    s->ShowColumn(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(s->sizes().value(0), 225);

    s->SetSplitterStyle(kit::SplitterNoFullDrag | kit::SplitterNoBorder | kit::SplitterNoSize);
    EXPECT_FALSE(s->opaqueResize());
    // If this drag still moved the bar, the column would reach 305.
    QTest::mousePress(bar, Qt::LeftButton, {}, grab);
    QTest::mouseMove(bar, grab + QPoint(80, 0));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, grab + QPoint(80, 0));
    EXPECT_EQ(s->sizes().value(0), 225);
}

// Nested splitters: each pane is found by (row, column), also through the widgets inside it.
TEST(KitSplitter, NestedPanesAreAddressedByRowAndColumn)
{
    kit::SplitterWnd outer(1, 2);
    auto* data = new kit::SplitterWnd(2, 1);
    auto* caption = new QLabel(QStringLiteral("Banco de dados"));
    auto* list = new QLabel(QStringLiteral("lista"));
    outer.SetPane(0, 1, data);
    data->SetPane(0, 0, caption, QSize(0, 22));
    data->SetPane(1, 0, list);
    EXPECT_EQ(outer.GetPane(0, 1), data);
    EXPECT_EQ(data->GetPane(1, 0), list);
    EXPECT_EQ(outer.GetPane(1, 0), nullptr);
    EXPECT_EQ(outer.GetPane(0, 5), nullptr);
    int row = -1, col = -1;
    // The answer depends on the splitter asked: outer gives the cell holding the whole inner
    // splitter, data the list's own cell.
    ASSERT_TRUE(outer.paneOf(list, &row, &col));
    EXPECT_EQ(row, 0);
    EXPECT_EQ(col, 1);
    ASSERT_TRUE(data->paneOf(list, &row, &col));
    EXPECT_EQ(row, 1);
    EXPECT_EQ(col, 0);
    EXPECT_EQ(outer.GetRowCount(), 1);
    EXPECT_EQ(data->GetRowCount(), 2);
}
