// A folded group's popup is gone before the command of anything chosen in it runs, whichever way it
// was chosen: a drop-down's entry, a gallery in a drop-down stacked on the popup, a combo's list,
// a check box by keyboard. A dialog the command opens must not stand under a popup.

#include "RibbonFixture.h"

#include "widgets/CommandBarButton.h"
#include "widgets/CommandBarControls.h"
#include "widgets/ControlCombo.h"
#include "widgets/GalleryControl.h"
#include "widgets/PopupMenu.h"
#include "widgets/RibbonGroup.h"
#include "widgets/RibbonTab.h"

#include <QAction>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace ribbontest;

namespace {

// Clicks the centre of a rectangle of a widget as a user does: press, release.
void clickAt(QWidget* w, const QPoint& at)
{
    QTest::mouseMove(w, at);
    QTest::mouseClick(w, Qt::LeftButton, {}, at);
}

// The menu that the next popup call opens, acted on once it is up.
void onNextMenu(std::function<void(QMenu*)> act)
{
    QTimer::singleShot(0, [act] { act(qobject_cast<QMenu*>(QApplication::activePopupWidget())); });
}

QAction* entryOf(QMenu* menu, int id)
{
    for (QAction* a : menu->actions())
        if (a->data().toInt() == id || a->objectName() == QString::number(id))
            return a;
    return nullptr;
}

} // namespace

TEST_F(KitRibbon, AChoiceInAFoldedGroupsPopupRunsWithNoPopupStanding)
{
    kit::RibbonBar* ribbon = buildRibbon();
    kit::GalleryItems* colours = bars->galleryItems(6024);
    for (int i = 0; i < 4; ++i)
        colours->addItem(100 + i, QString::number(i));

    struct Case {
        const char* what;
        int tab;
        int group;
        int command;                           // whose run is watched
        std::function<void(QWidget* popup)> choose; // chooses it in the open popup
        int item = -2; // the gallery item the command reads as chosen (-2: no gallery fires it)
    };
    auto controlIn = [](QWidget* popup, int id) -> QWidget* { return popup->findChild<QWidget*>(QString::number(id)); };
    const std::vector<Case> cases = {
        {"split button's drop-down entry", 407, 3554, 57639,
         [&](QWidget* popup) {
             auto* split = qobject_cast<kit::CommandBarButton*>(controlIn(popup, 57637));
             ASSERT_TRUE(split);
             onNextMenu([](QMenu* menu) {
                 ASSERT_TRUE(menu);
                 QAction* entry = entryOf(menu, 57639);
                 ASSERT_TRUE(entry);
                 clickAt(menu, menu->actionGeometry(entry).center());
             });
             split->openPopup();
         }},
        {"colour button's drop-down entry", 407, 3555, 500,
         [&](QWidget* popup) {
             auto* colour = qobject_cast<kit::CommandBarButton*>(controlIn(popup, 6381));
             ASSERT_TRUE(colour);
             onNextMenu([](QMenu* menu) {
                 ASSERT_TRUE(menu);
                 QAction* entry = entryOf(menu, 500);
                 ASSERT_TRUE(entry);
                 menu->setActiveAction(entry);
                 QTest::keyClick(menu, Qt::Key_Return);
             });
             colour->openPopup();
         }},
        {"gallery in a drop-down over the popup", 407, 3555, 6024,
         [&](QWidget* popup) {
             auto* colour = qobject_cast<kit::CommandBarButton*>(controlIn(popup, 6370));
             ASSERT_TRUE(colour);
             onNextMenu([](QMenu* menu) {
                 auto* pm = qobject_cast<kit::PopupMenu*>(menu);
                 ASSERT_TRUE(pm);
                 ASSERT_FALSE(pm->galleries().isEmpty());
                 kit::ControlGallery* g = pm->galleries().first();
                 clickAt(g->viewport(), g->itemRect(1).center());
             });
             colour->openPopup();
         },
         1},
        {"combo's drop-down gallery", 407, 3555, 6369,
         [&](QWidget* popup) {
             auto* combo = qobject_cast<kit::ControlComboBox*>(controlIn(popup, 6369));
             ASSERT_TRUE(combo);
             combo->showPopup();
             kit::ControlGallery* g = combo->dropDownGallery();
             ASSERT_TRUE(g && g->isVisible());
             clickAt(g->viewport(), g->itemRect(3).center());
         }},
        {"combo's typed value by Enter", 407, 3555, 6369,
         [&](QWidget* popup) {
             auto* combo = qobject_cast<kit::ControlComboBox*>(controlIn(popup, 6369));
             ASSERT_TRUE(combo);
             combo->setFocus(Qt::MouseFocusReason);
             combo->lineEdit()->setText(QStringLiteral("13"));
             QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
         }},
        {"check box by Space, the popup opened by keyboard", 3522, 3552, 32605,
         [&](QWidget* popup) {
             // The popup gives the focus to its first control; Space uses it.
             QWidget* at = popup->focusWidget();
             ASSERT_TRUE(at);
             EXPECT_EQ(at->objectName(), QStringLiteral("32605"));
             QTest::keyClick(at, Qt::Key_Space);
         }},
        {"first button by Return, the popup opened by keyboard", 3511, 439, 57600,
         [&](QWidget* popup) {
             QWidget* at = popup->focusWidget();
             ASSERT_TRUE(at);
             EXPECT_EQ(at->objectName(), QStringLiteral("57600"));
             QTest::keyClick(at, Qt::Key_Return);
         }},
        {"button by mouse", 407, 3554, 57635,
         [&](QWidget* popup) {
             auto* button = controlIn(popup, 57635);
             ASSERT_TRUE(button);
             clickAt(button, button->rect().center());
         }},
    };

    // The controls that open the drop-downs, enabled by commands of their own.
    for (int id : {57637, 6381, 6370, 6372})
        main->onCommand(id, [] {});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ribbon->setCurrentTab(c.tab);
        showAt(180);
        kit::RibbonGroup* group = ribbon->tab(c.tab)->group(c.group);
        ASSERT_TRUE(group);
        ASSERT_TRUE(group->isCollapsed());
        bool ran = false;
        QWidget* standing = nullptr;
        int item = -2;
        main->onCommand(c.command, [&] {
            ran = true;
            standing = QApplication::activePopupWidget();
            if (auto* g = kit::firingControl<kit::ControlGallery>())
                item = g->selectedItem();
        });
        app->updateCommandUI();
        group->showPopup();
        ASSERT_TRUE(group->popup() && group->popup()->isVisible());
        c.choose(group->popup());
        QApplication::processEvents();
        main->removeCommand(c.command);
        EXPECT_TRUE(ran);
        EXPECT_EQ(standing, nullptr) << (standing ? standing->metaObject()->className() : "");
        EXPECT_FALSE(group->popup()->isVisible());
        EXPECT_EQ(item, c.item);
        while (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    }
}

// Esc in a drop-down of the popup goes back to the popup, as in any menu: only a choice closes both.
TEST_F(KitRibbon, EscInADropDownOfAFoldedGroupLeavesItsPopup)
{
    kit::RibbonBar* ribbon = buildRibbon();
    bool ran = false;
    main->onCommand(57637, [] {});
    main->onCommand(57639, [&] { ran = true; });
    ribbon->setCurrentTab(407);
    showAt(180);
    kit::RibbonGroup* group = ribbon->tab(407)->group(3554);
    ASSERT_TRUE(group && group->isCollapsed());
    app->updateCommandUI();
    group->showPopup();
    auto* split = group->popup()->findChild<kit::CommandBarButton*>(QStringLiteral("57637"));
    ASSERT_TRUE(split);
    onNextMenu([](QMenu* menu) {
        ASSERT_TRUE(menu);
        menu->setActiveAction(entryOf(menu, 57639));
        QTest::keyClick(menu, Qt::Key_Escape);
    });
    split->openPopup();
    QApplication::processEvents();
    EXPECT_FALSE(ran);
    EXPECT_TRUE(group->popup()->isVisible());
    EXPECT_EQ(QApplication::activePopupWidget(), group->popup());
}
