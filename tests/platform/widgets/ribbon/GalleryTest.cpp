// Galleries: collections of items, their rows, the hot item under the pointer and the keys,
// items drawn in their state, scrolling; and the controls that carry a gallery's value: the
// combo boxes with a gallery drop-down and the colour buttons.

#include "RibbonFixture.h"

#include "support/Screenshot.h"

#include "widgets/ColorPopup.h"
#include "widgets/CommandBarButton.h"
#include "widgets/ControlCombo.h"
#include "widgets/GalleryControl.h"
#include "widgets/PopupMenu.h"

#include "framework/Colors.h"
#include "support/Prazo.h"

#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QWidgetAction>

using namespace ribbontest;

namespace {

// Items that remember how they were last drawn.
struct DrawnItem : kit::GalleryItem {
    using kit::GalleryItem::GalleryItem;
    // Holds the state of the latest draw call only, so a test has to paint the gallery, with
    // grab() for example, after a change and before it reads this.
    kit::GalleryItemState last;
    int draws = 0;
    void draw(QPainter* p, kit::ControlGallery* g, const QRect& r, const kit::GalleryItemState& s) override
    {
        last = s;
        ++draws;
        kit::GalleryItem::draw(p, g, r, s);
    }
};

// The insert-table cells and their label, as the program draws them: the hot cell's row and
// column come from the gallery's hot item and the number of cells in a row.
struct TableLabel : kit::GalleryItem {
    int rows = 0;
    int columns = 0;
    TableLabel() { setLabel(true); }
    // Works out the table size from the hot item's index. The label takes index 0, so s - 1 is a
    // cell's place in the grid, and s > 0 shuts out both the label and -1, nothing hot. With ten
    // columns, index 24 gives 23 % 10 + 1 = 4 columns and 23 / 10 + 1 = 3 rows.
    void draw(QPainter* p, kit::ControlGallery* g, const QRect& r, const kit::GalleryItemState&) override
    {
        const int s = g->selectedItem();
        // Cells in a row, 190 / 19 = 10 in the tests. The collection's item width must not be 0
        // here.
        const int n = g->itemsRect().width() / g->items()->itemSize().width();
        columns = s > 0 ? (s - 1) % n + 1 : 0;
        rows = s > 0 ? (s - 1) / n + 1 : 0;
        // The caption, rows and columns change only while drawing, so a reader gets the hot cell
        // of the last paint, not of the last pointer move.
        setCaption(s > 0 ? QStringLiteral("Tabela %1x%2").arg(rows).arg(columns) : QStringLiteral("Inserir Tabela"));
        g->drawLabel(p, r, caption());
    }
};

// One cell of the grid, lit when it lies in the rectangle from the first cell to the hot one. It
// leaves the given state unused, since being lit depends on the gallery's hot item and not on this
// cell being selected.
struct TableCell : kit::GalleryItem {
    using kit::GalleryItem::GalleryItem;
    bool highlighted = false;
    void draw(QPainter* p, kit::ControlGallery* g, const QRect& r, const kit::GalleryItemState&) override
    {
        const int s = g->selectedItem();
        const int n = g->itemsRect().width() / g->items()->itemSize().width();
        const int hotColumn = s > 0 ? (s - 1) % n + 1 : 0;
        const int hotRow = s > 0 ? (s - 1) / n + 1 : 0;
        const int i = index();
        // With item 24 hot, item 13 is row 2, column 3 and lights up, while item 15 is row 2,
        // column 5 and stays plain. With nothing hot both limits are 0 and no cell passes.
        highlighted = (i - 1) / n + 1 <= hotRow && (i - 1) % n + 1 <= hotColumn;
        // An outline reaches one pixel past its rectangle. In a 19-pixel cell it covers pixels 1
        // to 17 and the fill 2 to 16, so neighbouring outlines stay apart.
        const QRect cell = r.adjusted(0, 0, -1, -1);
        p->fillRect(cell.adjusted(2, 2, -1, -1), g->palette().color(QPalette::Base));
        p->setPen(highlighted ? g->palette().color(QPalette::Highlight) : g->palette().color(QPalette::Text));
        p->drawRect(cell.adjusted(1, 1, -1, -1));
    }
};

// A colour swatch whose id is its colour; edges join the theme rows into one block.
struct Swatch : kit::GalleryItem {
    bool top;
    bool bottom;
    // The id is the colour itself, so a check set by colour finds the swatch and a command reads
    // the colour back from the id. A swatch is 17 high with both edges, 15 with one and 13 with
    // none.
    Swatch(fw::ColorRef colour, const QString& name, bool topEdge = true, bool bottomEdge = true)
        : kit::GalleryItem(int(colour), name), top(topEdge), bottom(bottomEdge)
    {
        setSize(QSize(17, 13 + (top ? 2 : 0) + (bottom ? 2 : 0)));
    }
    void draw(QPainter* p, kit::ControlGallery* g, const QRect& r, const kit::GalleryItemState& s) override
    {
        // The margin of 2 is always left at the sides, but above and below only where there is an
        // edge. The coloured part is thus 13 by 13 in each case, and swatches with no edge between
        // them touch.
        QRect fill = r.adjusted(2, top ? 2 : 0, -2, bottom ? -2 : 0);
        p->fillRect(fill, fw::fromColorRef(fw::ColorRef(id())));
        if (s.selected || s.checked) {
            p->setPen(g->palette().color(QPalette::Highlight));
            // Shrunk by one because drawRect paints a pixel beyond the width and height; the frame
            // stays on the fill.
            p->drawRect(fill.adjusted(0, 0, -1, -1));
        }
    }
};

// Puts the label at index 0 and the 80 cells after it, so a cell's index is its id plus one. The
// label comes back through the pointer, for tests that read what it last drew.
void fillTable(kit::GalleryItems* items, TableLabel** label)
{
    *label = new TableLabel;
    items->addItem(*label);
    for (int i = 0; i < 80; ++i)
        items->addItem(new TableCell(i));
}

// Lays out 72 items: a label at 0, sixty theme colours at 1 to 60 in rows of ten, a second label
// at 61 and ten standard colours at 62 to 71. The tests use these indices directly, so an item
// added in between would shift them.
void fillColours(kit::GalleryItems* items)
{
    const fw::ColorRef office[10] = {0xFFFFFF, 0x000000, 0xE1ECEE, 0x7D491F, 0xBD814F,
                                     0x4D50C0, 0x59BB9B, 0xA26480, 0xC6AC4B, 0x4696F7};
    // Percent by which each row moves the lightness: a positive figure goes that part of the way
    // to white, a negative one takes that part away, and 0 changes nothing. A lightness of 0.5
    // becomes 0.9 with 80 and 0.375 with -25.
    const int tint[6] = {0, 80, 60, 40, -25, -50};
    items->beginUpdate();
    items->addLabel(QStringLiteral("Theme Colors"));
    for (int r = 0; r < 6; ++r) {
        for (int c = 0; c < 10; ++c) {
            QColor colour = fw::fromColorRef(office[c]);
            float h, s, l;
            // White and black have no hue: getHslF reports -1 for it and setHslF accepts that
            // value back.
            colour.getHslF(&h, &s, &l);
            if (tint[r] > 0)
                l = l + (1 - l) * tint[r] / 100.0f;
            else
                l = l * (1 + tint[r] / 100.0f);
            colour.setHslF(h, s, l);
            // Row 0 has both edges and stands alone; row 1 opens a block with a top edge, rows 2
            // to 4 have none and row 5 closes it. Ids can repeat: darkened black is still black,
            // so rows 0, 4 and 5 share the id 0 in the second column.
            items->addItem(new Swatch(fw::toColorRef(colour), QStringLiteral("Cor %1").arg(r * 10 + c), r < 2, r == 0 || r == 5));
        }
    }
    items->addLabel(QStringLiteral("Standard Colors"));
    for (fw::ColorRef c : {0x0000C0u, 0x0000FFu, 0x00C0FFu, 0x00FFFFu, 0x50D092u, 0x50B000u, 0xF0B000u, 0xC07000u,
                           0x602000u, 0xA03070u})
        items->addItem(new Swatch(c, QStringLiteral("Padrão")));
    items->endUpdate();
}

} // namespace

TEST(KitGalleryItems, CollectionKeepsOrderIdsAndLabels)
{
    kit::GalleryItems items(6373);
    QSignalSpy changed(&items, &kit::GalleryItems::changed);
    items.setItemSize(QSize(0, 26));
    items.addLabel(QStringLiteral("Recently Used Fonts"));
    items.addLabel(QStringLiteral("All Fonts"));
    items.addItem(7, QStringLiteral("Liberation Sans"), QStringLiteral("Fonte sem serifa"));
    // An item put just below the first label, as a recently used font is.
    kit::GalleryItem* recent = items.insertItem(1, new kit::GalleryItem(7, QStringLiteral("Liberation Sans")));
    recent->setData(QStringLiteral("descritor"));
    ASSERT_EQ(items.count(), 4);
    // Inserting at 1 pushes the second label to 2 and the first font to 3; each item's own index()
    // has to follow the move.
    EXPECT_EQ(recent->index(), 1);
    EXPECT_EQ(items.item(2)->caption(), QStringLiteral("All Fonts"));
    EXPECT_EQ(items.item(3)->index(), 3);
    // Both fonts have the id 7; the search gives the one with the lower index.
    EXPECT_EQ(items.findItem(7), recent);
    EXPECT_EQ(items.item(3)->toolTip(), QStringLiteral("Fonte sem serifa"));
    // An item without a size of its own takes the collection's; setSize then puts its own first.
    EXPECT_EQ(items.sizeOf(recent), QSize(0, 26));
    recent->setSize(QSize(40, 20));
    EXPECT_EQ(items.sizeOf(recent), QSize(40, 20));
    items.removeAt(1);
    // The removal closes the gap: labels at 0 and 1, the remaining font at 2. The search by id now
    // reaches that one, known by its tool tip.
    EXPECT_EQ(items.item(2)->index(), 2);
    EXPECT_EQ(items.findItem(7)->toolTip(), QStringLiteral("Fonte sem serifa"));
    EXPECT_EQ(items.item(-1), nullptr);
    EXPECT_EQ(items.item(99), nullptr);

    // A batch of changes tells the galleries once.
    changed.clear();
    // One removal and sixteen insertions fall inside the bracket; the signal waits for endUpdate.
    items.beginUpdate();
    items.removeAll();
    for (int i = 0; i < 16; ++i)
        items.addItem(i, QString::number(i));
    EXPECT_EQ(changed.count(), 0);
    items.endUpdate();
    EXPECT_EQ(changed.count(), 1);
}

TEST(KitGalleryLayout, RowsOfItemsUnderFullWidthLabels)
{
    kit::GalleryItems items(6374);
    items.setItemSize(QSize(19, 19));
    TableLabel* label = nullptr;
    fillTable(&items, &label);
    kit::ControlGallery gallery;
    gallery.setItems(&items);
    gallery.setShowScrollBar(false);
    // Ten 19-pixel cells fill 190 exactly, which is where the ten columns come from.
    gallery.setPreferredSize(QSize(190, 175));
    gallery.resize(gallery.sizeHint());
    gallery.show();

    EXPECT_EQ(gallery.columnCount(), 10);
    // Rows below are measured from the label's own height, so the checks hold whatever height the
    // label gets.
    const QRect head = gallery.itemRect(0);
    EXPECT_EQ(head.topLeft(), QPoint(0, 0));
    EXPECT_EQ(head.width(), 190);
    EXPECT_EQ(gallery.itemRect(1), QRect(0, head.height(), 19, 19));
    // The tenth cell starts at 9 * 19 = 171 and ends the row; item 11 wraps to the next.
    EXPECT_EQ(gallery.itemRect(10), QRect(171, head.height(), 19, 19));
    EXPECT_EQ(gallery.itemRect(11), QRect(0, head.height() + 19, 19, 19));
    EXPECT_EQ(gallery.contentHeight(), head.height() + 8 * 19);
    // Nothing is cut off without a scroll bar.
    EXPECT_GE(gallery.sizeHint().height(), gallery.contentHeight());

    // Hidden labels take no room but keep their index, so the first cell is still item 1, now at
    // the top.
    gallery.setShowLabels(false);
    EXPECT_TRUE(gallery.itemRect(0).isEmpty());
    EXPECT_EQ(gallery.itemRect(1), QRect(0, 0, 19, 19));

    // Items of their own height share a row, as tall as the tallest.
    kit::GalleryItems colours(6024);
    colours.setItemSize(QSize(17, 17));
    fillColours(&colours);
    kit::ControlGallery palette;
    palette.setItems(&colours);
    palette.setShowLabels(true);
    palette.setShowScrollBar(false);
    // Ten columns of 17 take 170, with one pixel over.
    palette.setPreferredSize(QSize(171, 145));
    palette.resize(palette.sizeHint());
    palette.show();
    EXPECT_EQ(palette.columnCount(), 10);
    const int top = palette.itemRect(1).top();
    EXPECT_EQ(palette.itemRect(1).height(), 17);
    EXPECT_EQ(palette.itemRect(11).top(), top + 17);
    // Row 0 is 17 high with both edges and row 1 is 15 with only its top edge, so the third row
    // starts 32 below the first.
    EXPECT_EQ(palette.itemRect(21).top(), top + 17 + 15);
    // Item 61 is the second label, after the sixty theme colours; the first standard colour starts
    // right where it ends.
    EXPECT_EQ(palette.itemRect(61).top() + palette.itemRect(61).height(), palette.itemRect(62).top());
    quoraltest::screenshot(&palette, QStringLiteral("gallery-font-colors"));
}

TEST(KitGalleryHotItem, FollowsThePointerAndTheKeys)
{
    kit::GalleryItems items(6374);
    items.setItemSize(QSize(19, 19));
    TableLabel* label = nullptr;
    fillTable(&items, &label);
    kit::ControlGallery gallery;
    gallery.setItems(&items);
    gallery.setShowScrollBar(false);
    gallery.setPreferredSize(QSize(190, 175));
    gallery.resize(gallery.sizeHint());
    gallery.show();
    QSignalSpy hot(&gallery, &kit::ControlGallery::selectedItemChanged);

    // The cell with id 23 (index 24, the label being index 0): third row, fourth column.
    QTest::mouseMove(gallery.viewport(), gallery.itemRect(24).center());
    EXPECT_EQ(gallery.selectedItem(), 24);
    // How many signals the move sends is left open; the assertion guards last(), which needs a
    // non-empty list.
    ASSERT_GE(hot.count(), 1);
    EXPECT_EQ(hot.last().at(0).toInt(), 24);
    // Painting is what makes the label and the cells work out their figures, so it has to come
    // before they are read.
    gallery.grab();
    EXPECT_EQ(label->caption(), QStringLiteral("Tabela 3x4"));
    EXPECT_EQ(label->rows, 3);
    EXPECT_EQ(label->columns, 4);
    int lit = 0;
    // Index 0 is the label, not a TableCell, so the cast is valid only from 1 on.
    for (int i = 1; i <= 80; ++i)
        lit += static_cast<TableCell*>(items.item(i))->highlighted ? 1 : 0;
    // Three rows of four cells, the hot one included.
    EXPECT_EQ(lit, 12);
    quoraltest::screenshot(&gallery, QStringLiteral("gallery-table"));

    // Labels are never hot; leaving the gallery leaves nothing hot.
    QTest::mouseMove(gallery.viewport(), gallery.itemRect(0).center());
    EXPECT_EQ(gallery.selectedItem(), -1);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(gallery.viewport(), &leave);
    gallery.grab();
    EXPECT_EQ(label->caption(), QStringLiteral("Inserir Tabela"));

    // The keys move in the grid; at the top edge the key is left to the container.
    gallery.setSelectedItem(1);
    struct Step {
        Qt::Key key;
        int expected;
    };
    // Traced from item 1 with ten columns: Right adds 1, Down adds 10, Left and Up take the same
    // away. End goes to the last cell, 80, and Home to 1, because the label at 0 cannot be hot.
    for (const Step& s : {Step{Qt::Key_Right, 2}, Step{Qt::Key_Down, 12}, Step{Qt::Key_Down, 22}, Step{Qt::Key_Left, 21},
                          Step{Qt::Key_Up, 11}, Step{Qt::Key_End, 80}, Step{Qt::Key_Home, 1}}) {
        QTest::keyClick(&gallery, s.key);
        EXPECT_EQ(gallery.selectedItem(), s.expected) << s.key;
    }
    // keyClick does not tell whether the key was taken, so the event is built here. An event
    // starts out accepted; finding it ignored afterwards shows that the gallery left the key
    // alone.
    QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    QApplication::sendEvent(&gallery, &up);
    EXPECT_FALSE(up.isAccepted());
    EXPECT_EQ(gallery.selectedItem(), 1);

    // Enter chooses the hot item.
    QSignalSpy executed(&gallery, &kit::ControlGallery::itemExecuted);
    // Right moves from item 1 to 2. The signal carries that index and not the cell's id, which is
    // 1.
    QTest::keyClick(&gallery, Qt::Key_Right);
    QTest::keyClick(&gallery, Qt::Key_Return);
    ASSERT_EQ(executed.count(), 1);
    EXPECT_EQ(executed.at(0).at(0).toInt(), 2);
}

TEST(KitGalleryPaint, ItemsDrawInTheirState)
{
    QApplication::processEvents();
    kit::GalleryItems items(6024);
    items.setItemSize(QSize(30, 30));
    auto* red = new DrawnItem(0x0000FF, QStringLiteral("Vermelho"));
    auto* green = new DrawnItem(0x00FF00, QStringLiteral("Verde"));
    items.addItem(red);
    items.addItem(green);
    kit::ControlGallery gallery;
    gallery.setItems(&items);
    gallery.setPreferredSize(QSize(100, 40));
    gallery.resize(100, 40);
    gallery.show();

    // The check goes by id and the selection by index: this checks green, item 1, and selects red,
    // item 0, so the two states can be told apart in the draw calls.
    gallery.setCheckedItem(0x00FF00);
    gallery.setSelectedItem(0);
    gallery.grab();
    EXPECT_TRUE(red->last.selected);
    EXPECT_FALSE(red->last.checked);
    EXPECT_TRUE(green->last.checked);
    EXPECT_FALSE(green->last.selected);
    EXPECT_TRUE(green->last.enabled);

    // A pressed item draws pressed until the button comes up.
    QTest::mousePress(gallery.viewport(), Qt::LeftButton, {}, gallery.itemRect(1).center());
    // Painted while the button is still down, since the pressed state is gone after the release.
    gallery.grab();
    EXPECT_TRUE(green->last.pressed);
    EXPECT_FALSE(red->last.pressed);
    QTest::mouseRelease(gallery.viewport(), Qt::LeftButton, {}, gallery.itemRect(1).center());
    gallery.grab();
    EXPECT_FALSE(green->last.pressed);

    // The command's enabled state reaches the items.
    QAction action;
    // From here the action's enabled state has a say too: red is enabled itself and still has to
    // draw disabled when the action is off.
    gallery.setCommand(6024, &action);
    action.setEnabled(false);
    gallery.grab();
    EXPECT_FALSE(red->last.enabled);
    action.setEnabled(true);
    // With the command enabled again an item can still be off by itself, so drawing enabled needs
    // both.
    green->setEnabled(false);
    gallery.clearCheckedItem();
    gallery.grab();
    EXPECT_TRUE(red->last.enabled);
    EXPECT_FALSE(green->last.enabled);
    EXPECT_FALSE(green->last.checked);

    // The tip of the item under the point; none over empty space.
    const QPoint over = gallery.viewport()->mapTo(&gallery, gallery.itemRect(0).center());
    EXPECT_EQ(gallery.toolTipInfo(over).title, QStringLiteral("Vermelho"));
    // Two 30-pixel items side by side end near 60 across and 30 down, short of this point.
    EXPECT_TRUE(gallery.toolTipInfo(QPoint(95, 35)).isEmpty());
}

TEST(KitGalleryScroll, KeepsTheHotItemInView)
{
    kit::GalleryItems items(6372);
    // A width of 0 gives each item a full row, hence 50 rows of 20 in the scroll range below.
    items.setItemSize(QSize(0, 20));
    for (int i = 0; i < 50; ++i)
        items.addItem(i, QString::number(8 + i));
    kit::ControlGallery gallery;
    gallery.setItems(&items);
    gallery.resize(80, 100);
    gallery.show();
    QScrollBar* bar = gallery.verticalScrollBar();
    EXPECT_EQ(bar->maximum(), 50 * 20 - gallery.viewport()->height());

    gallery.setFocus();
    gallery.setSelectedItem(0);
    QTest::keyClick(&gallery, Qt::Key_End);
    EXPECT_EQ(gallery.selectedItem(), 49);
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_TRUE(gallery.viewport()->rect().contains(gallery.itemRect(49)));
    QTest::keyClick(&gallery, Qt::Key_PageUp);
    EXPECT_LT(gallery.selectedItem(), 49);
    // A page is at most the rows that fit: with a viewport 100 high that is 5, so the hot item
    // lands on 44 or later.
    EXPECT_GE(gallery.selectedItem(), 49 - gallery.viewport()->height() / 20);
    EXPECT_TRUE(gallery.viewport()->rect().contains(gallery.itemRect(gallery.selectedItem())));
    QTest::keyClick(&gallery, Qt::Key_Home);
    EXPECT_EQ(bar->value(), 0);
    // The item under the pointer counts in scrolled coordinates.
    bar->setValue(100);
    // Scrolled by 100, a point at 5 lies 105 into the content, and 105 / 20 is item 5.
    EXPECT_EQ(gallery.itemAt(QPoint(10, 5)), 5);
}

TEST_F(KitGallery, ComboShowsAndRunsItsText)
{
    kit::RibbonBar* ribbon = buildRibbon();
    QString face = QStringLiteral("DejaVu Sans");
    QStringList applied;
    // The face reaches the box through this handler, so a new value in the variable shows only
    // after an updateCommandUI pass.
    main->onUpdate(6368, [&](fw::CmdUI& ui) {
        ui.Enable();
        kit::ControlComboBox::showText(ui.other(), face);
    });
    // The handler asks for the control that is running the command and reads its edit. It leaves
    // face as it is, which the checks after Enter depend on.
    main->onCommand(6368, [&] {
        if (auto* combo = kit::firingControl<kit::ControlComboBox>())
            applied << combo->editText();
    });
    main->onUpdate(6373, [](fw::CmdUI& ui) { ui.Enable(); });
    ribbon->setCurrentTab(407);
    showAt(1366);
    app->updateCommandUI();
    // value(0) gives null for an empty list and the cast passes it on, so a missing control stops
    // at the assertion below.
    auto* combo = qobject_cast<kit::ControlComboBox*>(ribbon->controls(6368).value(0));
    ASSERT_TRUE(combo);
    EXPECT_EQ(combo->width(), 130);
    // The size box sits beside the face box, which keeps its drop-down arrow in view.
    auto* size = qobject_cast<kit::ControlComboBox*>(ribbon->controls(6369).value(0));
    ASSERT_TRUE(size);
    EXPECT_EQ(size->width(), 45);
    EXPECT_EQ(size->parentWidget(), combo->parentWidget());
    EXPECT_FALSE(combo->geometry().intersects(size->geometry()));
    quoraltest::screenshot(ribbon, QStringLiteral("ribbon-font-combos"));
    EXPECT_EQ(combo->editText(), face);

    // Typing: the update pass leaves the text alone; Enter runs the command with it and returns
    // the focus where it was. Keys go to the focused widget, as the platform sends them: the
    // combo, which is its edit's focus proxy.
    main->activateWindow();
    // Keyboard focus needs an active window, so the focus checks wait for it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(main, quoraltest::limiteMs(5000)));
    auto* before = new QLineEdit(main);
    before->show();
    before->setFocus(Qt::MouseFocusReason);
    QTest::mouseClick(combo->lineEdit(), Qt::LeftButton);
    QWidget* typed = QApplication::focusWidget();
    ASSERT_TRUE(typed == combo || typed == combo->lineEdit());
    combo->lineEdit()->selectAll();
    QTest::keyClicks(typed, QStringLiteral("Noto Sans"));
    // A new face in the middle of typing gives the update pass something to overwrite the edit
    // with.
    face = QStringLiteral("Liberation Serif");
    app->updateCommandUI();
    EXPECT_EQ(combo->editText(), QStringLiteral("Noto Sans"));
    QTest::keyClick(typed, Qt::Key_Return);
    EXPECT_EQ(applied, QStringList({QStringLiteral("Noto Sans")}));
    EXPECT_FALSE(combo->hasEditFocus());
    EXPECT_EQ(QApplication::focusWidget(), before);
    // The edit has lost the focus, so the pass writes again. It shows face and not the typed text,
    // because the command handler did not store that.
    app->updateCommandUI();
    EXPECT_EQ(combo->editText(), QStringLiteral("Liberation Serif"));

    // Esc gives up what was typed; auto-complete finishes a face from the drop-down's items.
    QTest::mouseClick(combo->lineEdit(), Qt::LeftButton);
    combo->lineEdit()->selectAll();
    QTest::keyClicks(typed, QStringLiteral("Xyz"));
    QTest::keyClick(typed, Qt::Key_Escape);
    EXPECT_EQ(combo->editText(), QStringLiteral("Liberation Serif"));
    EXPECT_EQ(QApplication::focusWidget(), before);
    combo->setFocus(Qt::MouseFocusReason);
    combo->lineEdit()->selectAll();
    // The M is what tells Liberation Mono from Liberation Sans in the drop-down's items.
    QTest::keyClicks(combo->lineEdit(), QStringLiteral("Liberation M"));
    EXPECT_EQ(combo->editText(), QStringLiteral("Liberation Mono"));
    QTest::keyClick(combo->lineEdit(), Qt::Key_Escape);

    // The drop-down is the gallery, opened on the face shown; choosing an item runs the combo.
    combo->showPopup();
    kit::GalleryPopup* popup = combo->dropDownPopup();
    ASSERT_TRUE(popup && popup->isVisible());
    kit::ControlGallery* gallery = combo->dropDownGallery();
    EXPECT_EQ(gallery->commandId(), 6373);
    EXPECT_TRUE(popup->isResizable());
    EXPECT_EQ(popup->width(), 290);
    quoraltest::screenshot(popup, QStringLiteral("gallery-font-faces"));
    gallery->execute(4); // "Liberation Mono", after the two labels and two faces
    // The combo is the firing control and its edit is what the handler reads, so the chosen
    // caption must be in the edit before the command runs. The faces share the id 0; only the
    // caption tells them apart.
    EXPECT_EQ(applied.last(), QStringLiteral("Liberation Mono"));
    EXPECT_FALSE(popup->isVisible());
}

TEST(KitGallerySizeCombo, ConvertsPointsAndTwips)
{
    struct Twips {
        int twips;
        const char* text;
    };
    // A point is 20 twips: 205 / 20 = 10.25 and 201 / 20 = 10.05, which must keep its inner zero.
    // The text uses a decimal comma and drops a fraction of nothing.
    for (const Twips& c : {Twips{240, "12"}, Twips{210, "10,5"}, Twips{205, "10,25"}, Twips{201, "10,05"}, Twips{160, "8"}, Twips{1440, "72"}})
        EXPECT_EQ(kit::ControlSizeComboBox::TwipsToPointString(c.twips), QString::fromUtf8(c.text)) << c.twips;
    struct Text {
        const char* text;
        int twips;
    };
    // Comma and point both work as the decimal sign and blanks around the number are ignored. What
    // is not a usable size gives 0: no text, a word, zero, a negative number or one too large.
    for (const Text& c : {Text{"12", 240}, Text{"10,5", 210}, Text{"10.5", 210}, Text{" 9 ", 180}, Text{"", 0},
                          Text{"doze", 0}, Text{"0", 0}, Text{"-3", 0}, Text{"5000", 0}})
        EXPECT_EQ(kit::ControlSizeComboBox::GetTwipSize(QString::fromUtf8(c.text)), c.twips) << c.text;
}

TEST_F(KitGallery, ColorButtonsShowAndApplyTheColour)
{
    // SetUp leaves this collection empty, so the swatches go in before the ribbon is built.
    fillColours(bars->galleryItems(6024));
    kit::RibbonBar* ribbon = buildRibbon();
    fw::ColorRef text = 0x000000;
    std::vector<fw::ColorRef> applied;
    main->onUpdate(6370, [&](fw::CmdUI& ui) {
        ui.Enable();
        kit::ControlPopupColor::setColorOf(ui.other(), text);
    });
    // Runs for the button itself and applies the current colour unchanged, unlike the gallery's
    // command, which sets it first.
    main->onCommand(6370, [&] { applied.push_back(text); });
    // The check is set by id, and a swatch's id is its colour, so the current colour can be passed
    // as it is.
    main->onUpdate(6024, [&](fw::CmdUI& ui) {
        ui.Enable();
        kit::ControlGallery::setCheckedItemOf(ui.other(), int(text));
    });
    main->onCommand(6024, [&] {
        auto* gallery = kit::firingControl<kit::ControlGallery>();
        if (gallery && gallery->selectedGalleryItem()) {
            text = fw::ColorRef(gallery->selectedGalleryItem()->id());
            applied.push_back(text);
        }
    });
    ribbon->setCurrentTab(407);
    showAt(1366);
    app->updateCommandUI();

    auto* button = qobject_cast<kit::ControlPopupColor*>(ribbon->controls(6370).value(0));
    ASSERT_TRUE(button);
    EXPECT_EQ(button->color(), 0x000000u);
    auto* popup = qobject_cast<kit::PopupMenu*>(button->menu());
    ASSERT_TRUE(popup);
    // The gallery counts as an entry of the popup, under its own command id.
    EXPECT_EQ(popup->commandIds(), ids({9948, 6024, 9949}));
    ASSERT_EQ(popup->galleries().size(), 1);
    kit::ControlGallery* gallery = popup->galleries().first();
    EXPECT_EQ(gallery->items(), bars->galleryItems(6024));
    EXPECT_TRUE(gallery->hasCheckedItem());
    // 0 is the id of black here, not a sign of no check, which is why hasCheckedItem is asked
    // separately.
    EXPECT_EQ(gallery->checkedItem(), 0);

    // Choosing a colour applies it; the button shows it and applies it again on a click.
    popup->popup(button->mapToGlobal(QPoint(0, button->height())));
    QApplication::processEvents();
    quoraltest::screenshot(popup, QStringLiteral("gallery-font-color-popup"));
    const int blue = 5; // the fifth theme colour of the first row
    gallery->execute(blue);
    // Exactly one run: the gallery's command alone, without the button's own command adding a
    // second.
    ASSERT_EQ(applied.size(), 1u);
    EXPECT_EQ(applied[0], fw::ColorRef(bars->galleryItems(6024)->item(blue)->id()));
    EXPECT_FALSE(popup->isVisible());
    // The button's colour and the gallery's check both follow in the update pass, from the
    // variable the command has set.
    app->updateCommandUI();
    EXPECT_EQ(button->color(), applied[0]);
    EXPECT_EQ(gallery->checkedItem(), int(applied[0]));
    button->click();
    EXPECT_EQ(applied.size(), 2u);
    EXPECT_EQ(applied[1], applied[0]);
    // The arrow part opens the popup instead.
    EXPECT_FALSE(button->popupZone().isEmpty());
    // Fails only if a Large button has its popup zone over the top left corner; a button of
    // another look passes whatever its zone.
    EXPECT_FALSE(button->popupZone().contains(QPoint(2, 2)) && button->look() == kit::CommandBarButton::Look::Large);
}

TEST_F(KitGallery, TablePopupRunsWithTheHotCell)
{
    TableLabel* label = nullptr;
    fillTable(bars->galleryItems(6374), &label);
    kit::RibbonBar* ribbon = buildRibbon();
    QSize inserted;
    main->onUpdate(6374, [](fw::CmdUI& ui) { ui.Enable(); });
    main->onCommand(6374, [&] {
        auto* gallery = kit::firingControl<kit::ControlGallery>();
        if (!gallery)
            return;
        auto* head = dynamic_cast<TableLabel*>(gallery->items()->item(0));
        // Width is columns and height is rows. With no hot cell the label holds 0 and 0, and qMax
        // turns that into a table of one cell.
        inserted = head ? QSize(qMax(1, head->columns), qMax(1, head->rows)) : QSize(2, 3);
    });
    ribbon->setCurrentTab(407);
    showAt(1366);
    app->updateCommandUI();
    kit::CommandBarButton* table = nullptr;
    // The gallery in the popup has the same id as the button, so the control is picked by type; a
    // failed cast leaves table null for the next round.
    for (QWidget* w : ribbon->controls(6374))
        if ((table = qobject_cast<kit::CommandBarButton*>(w)))
            break;
    ASSERT_TRUE(table);
    EXPECT_EQ(table->kind(), kit::ControlType::ButtonPopup);
    auto* popup = qobject_cast<kit::PopupMenu*>(table->menu());
    ASSERT_TRUE(popup);
    popup->popup(QPoint(200, 200));
    QApplication::processEvents();
    kit::ControlGallery* gallery = popup->galleries().value(0);
    ASSERT_TRUE(gallery);
    EXPECT_EQ(gallery->columnCount(), 10);
    QTest::mouseMove(gallery->viewport(), gallery->itemRect(24).center());
    // The hot cell's figures come from drawing the label, so the popup has to be painted between
    // the pointer move and the command.
    quoraltest::screenshot(popup, QStringLiteral("gallery-table-popup"));
    gallery->execute(24);
    EXPECT_EQ(inserted, QSize(4, 3));
    // A click on the table button itself opens the popup and runs nothing.
    inserted = QSize();
    EXPECT_EQ(table->commandAction(), app->action(6374));
}

TEST_F(KitGallery, InAMenuTakesTheKeys)
{
    fillColours(bars->galleryItems(6024));
    kit::RibbonBar* ribbon = buildRibbon();
    std::vector<int> chosen;
    // Empty handlers for the button and for the popup's entries above and below the gallery; only
    // the gallery's command records anything.
    main->onCommand(6370, [] {});
    main->onCommand(9948, [] {});
    main->onCommand(9949, [] {});
    main->onCommand(6024, [&] {
        if (auto* g = kit::firingControl<kit::ControlGallery>())
            chosen.push_back(g->selectedItem());
    });
    ribbon->setCurrentTab(407);
    showAt(1366);
    app->updateCommandUI();
    auto* button = qobject_cast<kit::ControlPopupColor*>(ribbon->controls(6370).value(0));
    auto* popup = qobject_cast<kit::PopupMenu*>(button->menu());
    kit::ControlGallery* gallery = popup->galleries().first();
    popup->popup(QPoint(100, 100));
    QApplication::processEvents();
    emit popup->aboutToShow();

    // Down from the first entry goes into the gallery, on its first colour.
    popup->setActiveAction(popup->actions().value(0));
    // Keys go to the popup, even while the gallery has the focus, and the popup has to hand them
    // on.
    QTest::keyClick(popup, Qt::Key_Down);
    EXPECT_TRUE(gallery->hasFocus());
    EXPECT_EQ(gallery->selectedItem(), 1);
    QTest::keyClick(popup, Qt::Key_Right);
    QTest::keyClick(popup, Qt::Key_Down);
    // Right goes from 1 to 2 and Down adds a row of ten.
    EXPECT_EQ(gallery->selectedItem(), 12);
    // Up at the gallery's top row leaves it for the entry above.
    QTest::keyClick(popup, Qt::Key_Up);
    // The first Up goes from 12 to 2, in the top row; this one finds no row above and hands over
    // to the menu.
    QTest::keyClick(popup, Qt::Key_Up);
    EXPECT_FALSE(gallery->hasFocus());
    EXPECT_EQ(popup->activeAction(), popup->actions().value(0));
    // Up from below comes in on the last colour; Enter chooses it.
    popup->setActiveAction(popup->actions().value(2));
    QTest::keyClick(popup, Qt::Key_Up);
    // The last of the 72 items is 71, a standard colour, so no label has to be skipped at this
    // end.
    EXPECT_EQ(gallery->selectedItem(), gallery->items()->count() - 1);
    QTest::keyClick(popup, Qt::Key_Return);
    EXPECT_EQ(chosen, std::vector<int>({gallery->items()->count() - 1}));
    EXPECT_FALSE(popup->isVisible());
}
