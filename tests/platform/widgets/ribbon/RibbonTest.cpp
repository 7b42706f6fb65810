// The ribbon: tabs of groups built from rows, bound to the commands' actions, folded when
// narrow, the quick-access bar and its settings, key tips and keyboard use.

#include "RibbonFixture.h"

#include "support/Screenshot.h"

#include "widgets/CommandBarButton.h"
#include "widgets/CommandBars.h"
#include "widgets/CommandBarControls.h"
#include "widgets/KeyTip.h"
#include "widgets/PopupMenu.h"
#include "widgets/RibbonGroup.h"
#include "widgets/RibbonTab.h"

#include "framework/Ids.h"
#include "support/Prazo.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QLineEdit>
#include <QMenu>
#include <QStyle>
#include <QTabBar>
#include <QTest>
#include <QTimer>

using namespace ribbontest;

namespace {

// Gives the first control of a command that is a CommandBarButton, in the order controls() lists
// them. A command shown in several groups therefore yields one of its buttons, and a command with
// no such button yields null, so tests assert the result before relying on it.
kit::CommandBarButton* buttonOf(kit::RibbonBar* ribbon, int id)
{
    for (QWidget* w : ribbon->controls(id))
        if (auto* b = qobject_cast<kit::CommandBarButton*>(w))
            return b;
    return nullptr;
}

} // namespace

// Plain TEST without the fixture: both functions work on strings alone and need neither an
// application nor a ribbon.
TEST(KitRibbonCommandText, SplitsPromptAndCaption)
{
    struct Case {
        const char* entry;
        const char* caption;
        const char* prompt;
    };
    // The part before the first line break is the prompt and the part after it the caption; a
    // third part is dropped. Without a line break the whole entry serves as both. An entry that
    // starts with a line break keeps an empty prompt: the caption does not fill in for it.
    const Case cases[] = {
        {"Cria um novo banco de dados\nNovo", "Novo", "Cria um novo banco de dados"},
        {"Concectar a Banco de Dados do Quoral ...", "Concectar a Banco de Dados do Quoral ...",
         "Concectar a Banco de Dados do Quoral ..."},
        {"\n&Ir para", "&Ir para", ""},
        {"Primeira\nSegunda\nTerceira", "Segunda", "Primeira"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        const kit::CommandText text = kit::splitCommandString(QString::fromUtf8(c.entry));
        EXPECT_EQ(text.caption, QString::fromUtf8(c.caption)) << c.entry;
        EXPECT_EQ(text.prompt, QString::fromUtf8(c.prompt)) << c.entry;
    }

    // One variable serves both calls on purpose. It holds x after the first, so the null check
    // after the second proves that stripMnemonic clears it when the text has no mnemonic. A
    // doubled ampersand is a literal one and marks no key.
    QChar key;
    EXPECT_EQ(kit::stripMnemonic(QStringLiteral("E&xibir"), &key), QStringLiteral("Exibir"));
    EXPECT_EQ(key, QChar(u'x'));
    EXPECT_EQ(kit::stripMnemonic(QStringLiteral("Tabelas && Dados"), &key), QStringLiteral("Tabelas & Dados"));
    EXPECT_TRUE(key.isNull());
}

TEST_F(KitRibbon, LayoutBuildsTabsFromRows)
{
    kit::RibbonBar* ribbon = buildRibbon();
    // Asserted rather than expected, as the lines below index into the tabs.
    ASSERT_EQ(ribbon->tabCount(), 4);
    EXPECT_EQ(ribbon->tabBar()->tabText(0), QStringLiteral("&Banco de dados"));
    kit::RibbonTab* database = ribbon->tab(3511);
    ASSERT_TRUE(database);
    // The tab bar keeps the ampersand that marks the mnemonic, while caption() returns the text
    // without it.
    EXPECT_EQ(database->caption(), QStringLiteral("Banco de dados"));
    ASSERT_EQ(database->groups().size(), 2u);
    EXPECT_EQ(database->groups()[0]->caption(), QStringLiteral("Banco de Dados"));
    // A group's entry with a line break gives its caption after it.
    EXPECT_EQ(database->groups()[1]->caption(), QStringLiteral("Imprimir"));
    // The order counts as well as the set: the ids follow the groups from left to right and the
    // rows within each group.
    EXPECT_EQ(database->commandIds(), ids({57600, 32641, 32642, 32547, 57606, 57607, 57609, 32643}));

    // Each button shows the application's one action of its command, the caption after the
    // line break and the prompt before it.
    for (int id : database->commandIds()) {
        kit::CommandBarButton* b = buttonOf(ribbon, id);
        ASSERT_TRUE(b) << id;
        EXPECT_EQ(b->defaultAction(), app->action(id)) << id;
        EXPECT_EQ(b->commandAction(), app->action(id)) << id;
    }
    kit::CommandBarButton* print = buttonOf(ribbon, 57607);
    EXPECT_EQ(print->caption(), QStringLiteral("Imprimir"));
    EXPECT_EQ(print->prompt(), QStringLiteral("Imprime a tabela selecinada"));
    EXPECT_EQ(app->action(57607)->statusTip(), QStringLiteral("Imprime a tabela selecinada"));
    EXPECT_EQ(buttonOf(ribbon, 32641)->caption(), QStringLiteral("Concectar a Banco de Dados do Quoral ..."));

    // Large when the command has a 32-pixel icon, small otherwise; icons only in grouped groups.
    struct Look {
        int id;
        kit::CommandBarButton::Look look;
    };
    // Each row pins one command to the look its icon and group give it. The first button found
    // stands for the command, so for one that sits in several groups only that button is checked.
    for (const Look& l : {Look{57600, kit::CommandBarButton::Look::Large}, Look{34209, kit::CommandBarButton::Look::Large},
                          Look{34216, kit::CommandBarButton::Look::Small}, Look{34207, kit::CommandBarButton::Look::Small},
                          Look{57635, kit::CommandBarButton::Look::Small}, Look{57637, kit::CommandBarButton::Look::Large},
                          Look{34000, kit::CommandBarButton::Look::IconOnly}}) {
        ASSERT_TRUE(buttonOf(ribbon, l.id)) << l.id;
        EXPECT_EQ(buttonOf(ribbon, l.id)->look(), l.look) << l.id;
    }
    // A large caption of several words breaks into two lines.
    EXPECT_EQ(buttonOf(ribbon, 57609)->captionLines(), QStringList({QStringLiteral("Visualizar"), QStringLiteral("ficha dados")}));
    // The same command in several groups shows in each, all on one action.
    EXPECT_EQ(ribbon->controls(34216).size(), 3);

    showAt(1366, 300);
    // Every tab is made current in turn and pending events are processed before the picture, so
    // that the new tab has been laid out and painted.
    for (int id : {3511, 407, 3522, 408}) {
        ribbon->setCurrentTab(id);
        QApplication::processEvents();
        quoraltest::screenshot(main, QStringLiteral("ribbon-tab-%1").arg(id));
    }
}

// Checks that the state of the controls comes from the update pass: handlers are registered first,
// then updateCommandUI() carries what they say to the buttons and check boxes.
TEST_F(KitRibbon, UpdatePassDrivesTheControls)
{
    kit::RibbonBar* ribbon = buildRibbon();
    int created = 0;
    bool imageShown = true;
    main->onCommand(57600, [&] { ++created; });
    main->onCommand(32605, [&] { imageShown = !imageShown; });
    // The check state is read from imageShown at each pass, so the command handler above changes
    // the variable alone and never touches the control.
    main->onUpdate(32605, [&](fw::CmdUI& ui) { ui.SetCheck(imageShown ? 1 : 0); });
    showAt(1366);
    app->updateCommandUI();

    // Handled commands enable; one nothing handles stays on its tab, disabled.
    kit::CommandBarButton* novo = buttonOf(ribbon, 57600);
    EXPECT_TRUE(novo->isEnabled());
    ASSERT_TRUE(buttonOf(ribbon, 32642));
    EXPECT_FALSE(buttonOf(ribbon, 32642)->isEnabled());
    novo->click();
    EXPECT_EQ(created, 1);
    // A click on a disabled button does nothing, so the count stays at the 1 left by the click on
    // the enabled one.
    buttonOf(ribbon, 32642)->click();
    EXPECT_EQ(created, 1);

    // A check box shows the update handler's state and runs the command when clicked; only the
    // update pass changes what it shows.
    auto* box = qobject_cast<kit::ControlCheckBox*>(ribbon->controls(32605).value(0));
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->isEnabled());
    EXPECT_TRUE(box->isChecked());
    // The click runs the command at once and turns imageShown to false, but the box is compared
    // again only after the next pass has asked the update handler.
    box->click();
    EXPECT_FALSE(imageShown);
    app->updateCommandUI();
    EXPECT_FALSE(box->isChecked());
    EXPECT_FALSE(qobject_cast<kit::ControlCheckBox*>(ribbon->controls(59393).value(0))->isEnabled());

    // A popup control without a command of its own stays usable: the window list.
    EXPECT_TRUE(buttonOf(ribbon, 392)->isEnabled());
}

// A command that sits in several groups learns which group's button gave it (the residuals of
// the regression or of the DEA); from the button's keyboard use too, and from no group when the
// command comes from elsewhere.
TEST_F(KitRibbon, ACommandKnowsTheGroupWhoseButtonGaveIt)
{
    kit::RibbonBar* ribbon = buildRibbon();
    std::vector<int> grupos;
    // The group is read inside the handler because it is known only while the command runs; the
    // last line of the test finds it back at 0.
    main->onCommand(57600, [&] { grupos.push_back(kit::firingRibbonGroup()); });
    showAt(1366);
    app->updateCommandUI();
    kit::CommandBarButton* novo = buttonOf(ribbon, 57600);
    ASSERT_NE(novo, nullptr);
    kit::RibbonGroup* grupo = nullptr;
    // Climbs from the button through its parents and stops at the first RibbonGroup, which is the
    // group the button sits in.
    for (QWidget* w = novo; w && !grupo; w = w->parentWidget())
        grupo = qobject_cast<kit::RibbonGroup*>(w);
    ASSERT_NE(grupo, nullptr);
    // 0 is the answer for no group, so a group with that id could not be told apart from a command
    // given elsewhere.
    ASSERT_NE(grupo->id(), 0);
    novo->click();
    novo->animateClick();
    // The animated click ends on a timer: waited for, however busy the machine is.
    ASSERT_TRUE(QTest::qWaitFor([&] { return grupos.size() == 2; }, quoraltest::limiteMs(7500)));
    // Triggering the action directly passes by every button, hence the 0 at the end of the
    // expected list. The earlier wait makes sure the animated click has been recorded first, which
    // fixes the order.
    app->action(57600)->trigger();
    EXPECT_EQ(grupos, (std::vector<int>{grupo->id(), grupo->id(), 0}));
    EXPECT_EQ(kit::firingRibbonGroup(), 0);
}

// Folding as a table: the width the tab gets, and the commands left visible on it.
TEST_F(KitRibbon, FoldingFollowsTheWidth)
{
    kit::RibbonBar* ribbon = buildRibbon();
    // The tab under test must be the current one and shown, as visibility of its controls is part
    // of what is checked.
    ribbon->setCurrentTab(408);
    showAt(1366);
    kit::RibbonTab* tools = ribbon->tab(408);
    const auto& groups = tools->groups();
    ASSERT_EQ(groups.size(), 4u);
    // The tab's preferred width is the narrowest at which all groups stay open: the table expects
    // no folding at this width and one folded group a pixel below it.
    const int full = tools->sizeHint().width();
    // The width at which exactly the last k groups are folded.
    auto foldedWidth = [&](int k) {
        int width = full;
        for (int i = 0; i < k; ++i) {
            // Counts from the right, since groups fold from the last to the first: with four
            // groups, i = 0 is index 3 and i = 1 is index 2.
            const kit::RibbonGroup* g = groups[groups.size() - 1 - size_t(i)];
            width -= g->expandedWidth() - g->collapsedWidth();
        }
        return width;
    };
    // The commands of the four groups, left to right. A folded group drops its whole list from
    // visibleCommandIds(), so the expected result is always the lists of the groups still open,
    // joined in order.
    const std::vector<int> linear = {34209, 34216, 34213, 34210, 34204, 34211, 34214};
    const std::vector<int> nonLinear = {34206, 34216, 34213, 34210, 34204, 34211};
    const std::vector<int> neural = {34200, 34207, 34208, 34213, 34210, 34204, 34211};
    const std::vector<int> dea = {34205, 34216, 34211, 34210};
    auto concat = [](std::initializer_list<std::vector<int>> parts) {
        std::vector<int> all;
        for (const auto& p : parts)
            all.insert(all.end(), p.begin(), p.end());
        return all;
    };
    struct Case {
        const char* name;
        int width;
        std::vector<bool> folded;
        std::vector<int> visible;
    };
    // The rows run in order on the same tab, so each starts from the folding the previous one
    // left. They test both sides of a limit: foldedWidth(2) still holds two open groups, and one
    // pixel less folds a third. The last row widens the tab after all groups were folded, which
    // proves that they open again.
    const Case cases[] = {
        {"everything fits", full, {false, false, false, false}, concat({linear, nonLinear, neural, dea})},
        {"one pixel short", full - 1, {false, false, false, true}, concat({linear, nonLinear, neural})},
        {"the last folded fits", foldedWidth(1), {false, false, false, true}, concat({linear, nonLinear, neural})},
        {"two folded", foldedWidth(2), {false, false, true, true}, concat({linear, nonLinear})},
        {"short of two folded", foldedWidth(2) - 1, {false, true, true, true}, linear},
        {"only the first open", foldedWidth(3), {false, true, true, true}, linear},
        {"all folded", foldedWidth(4) - 1, {true, true, true, true}, {}},
        {"wide again", full + 200, {false, false, false, false}, concat({linear, nonLinear, neural, dea})},
    };
    for (const Case& c : cases) {
        // Resizes the tab itself rather than the window, so the width is exact to the pixel and
        // does not depend on frames or margins around it.
        tools->resize(c.width, tools->height());
        std::vector<bool> folded;
        for (kit::RibbonGroup* g : groups)
            folded.push_back(g->isCollapsed());
        EXPECT_EQ(folded, c.folded) << c.name;
        EXPECT_EQ(tools->visibleCommandIds(), c.visible) << c.name;
        // The button that stands for a folded group shows exactly when the group is folded.
        // isVisibleTo(g) asks about the button relative to its group, whatever the state of the
        // windows above.
        for (kit::RibbonGroup* g : groups)
            EXPECT_EQ(g->collapsedButton()->isVisibleTo(g), g->isCollapsed()) << c.name;
    }

    // A folded group's button opens its controls in a popup.
    tools->resize(foldedWidth(1), tools->height());
    kit::RibbonGroup* deaGroup = tools->group(438);
    ASSERT_TRUE(deaGroup->isCollapsed());
    deaGroup->collapsedButton()->activate();
    ASSERT_TRUE(deaGroup->popup());
    EXPECT_TRUE(deaGroup->popup()->isVisible());
    // The controls are moved, not copied: while the popup is open the same widget that sits in the
    // group has the popup as its ancestor.
    EXPECT_TRUE(deaGroup->popup()->isAncestorOf(deaGroup->control(34205)));
    EXPECT_TRUE(deaGroup->control(34205)->isVisible());
    quoraltest::screenshot(deaGroup->popup(), QStringLiteral("ribbon-folded-popup"));
    // The popup is closed before the tab is widened, so the check that follows sees the controls
    // return to a group that is open again.
    deaGroup->popup()->close();
    // Unfolded again, the controls are back in the group.
    tools->resize(full, tools->height());
    EXPECT_TRUE(deaGroup->isAncestorOf(deaGroup->control(34205)));
    EXPECT_TRUE(deaGroup->control(34205)->isVisible());
}

// A command from a folded group's popup runs once the popup is closed, as a menu entry's does:
// the dialog it opens does not stand under a popup that still takes the mouse.
TEST_F(KitRibbon, AFoldedGroupsCommandRunsWithItsPopupClosed)
{
    kit::RibbonBar* ribbon = buildRibbon();
    ribbon->setCurrentTab(408);
    showAt(1366);
    kit::RibbonTab* tools = ribbon->tab(408);
    kit::RibbonGroup* deaGroup = tools->group(438);
    // One pixel less than the tab wants folds the last group, which is the DEA group with id 438.
    tools->resize(tools->sizeHint().width() - 1, tools->height());
    ASSERT_TRUE(deaGroup->isCollapsed());
    int runs = 0;
    // What the handler sees is stored and checked after the click. The flag starts as true, so it
    // can become false only if the handler ran and found the popup hidden.
    QPointer<QWidget> popupWhileRunning;
    bool popupShownWhileRunning = true;
    main->onCommand(34205, [&] {
        ++runs;
        popupWhileRunning = QApplication::activePopupWidget();
        popupShownWhileRunning = deaGroup->popup()->isVisible();
    });
    app->updateCommandUI();
    // Mouse and Return are separate ways into the command, and both must close the popup first.
    // The popup is opened afresh in each round, because running the command has closed it.
    for (const bool keyboard : {false, true}) {
        runs = 0;
        deaGroup->collapsedButton()->activate();
        ASSERT_TRUE(deaGroup->popup() && deaGroup->popup()->isVisible());
        QWidget* button = deaGroup->control(34205);
        if (keyboard) {
            button->setFocus();
            QTest::keyClick(button, Qt::Key_Return);
        } else {
            QTest::mouseClick(button, Qt::LeftButton);
        }
        // Exactly one run: closing the popup must neither lose the command nor give it twice.
        EXPECT_EQ(runs, 1) << keyboard;
        EXPECT_EQ(popupWhileRunning, nullptr) << keyboard;
        EXPECT_FALSE(popupShownWhileRunning) << keyboard;
        EXPECT_FALSE(deaGroup->popup()->isVisible()) << keyboard;
    }
}

TEST_F(KitRibbon, FontHeightMeasuresAgain)
{
    kit::RibbonBar* ribbon = buildRibbon();
    showAt(1366);
    // Width and height are noted at the normal font so that the return to it can be compared with
    // exact values, not merely with smaller ones.
    kit::RibbonGroup* group = ribbon->tab(3511)->group(439);
    const int normal = group->expandedWidth();
    const int height = ribbon->sizeHint().height();
    ribbon->SetFontHeight(16);
    EXPECT_EQ(ribbon->GetFontHeight(), 16);
    EXPECT_EQ(buttonOf(ribbon, 57600)->font().pixelSize(), 16);
    EXPECT_GT(group->expandedWidth(), normal);
    EXPECT_GT(ribbon->sizeHint().height(), height);
    // A height of 0 means no height of its own: the ribbon goes back to the normal font and must
    // measure its groups again, reaching the same sizes as before.
    ribbon->SetFontHeight(0);
    EXPECT_EQ(ribbon->GetFontHeight(), 0);
    EXPECT_EQ(group->expandedWidth(), normal);
    EXPECT_EQ(ribbon->sizeHint().height(), height);
}

TEST_F(KitRibbon, PopupsHoldTheirEntries)
{
    kit::RibbonBar* ribbon = buildRibbon();
    kit::CommandBarButton* paste = buttonOf(ribbon, 57637);
    ASSERT_TRUE(paste);
    EXPECT_EQ(paste->kind(), kit::ControlType::SplitButton);
    auto* popup = qobject_cast<kit::PopupMenu*>(paste->menu());
    ASSERT_TRUE(popup);
    // The split button's own command comes first in its popup, followed by the further one, so the
    // default is reachable from the list too.
    EXPECT_EQ(popup->commandIds(), ids({57637, 57639}));
    EXPECT_EQ(paste->keyTip(), QStringLiteral("V"));
    EXPECT_EQ(buttonOf(ribbon, 57635)->keyTip(), QStringLiteral("X"));

    // The system menu: own texts, 32-pixel icons, the recent files only when there are some.
    auto* system = qobject_cast<kit::PopupMenu*>(ribbon->systemButton()->menu());
    ASSERT_TRUE(system);
    EXPECT_TRUE(system->hasLargeIcons());
    // QMenu takes the size of its icons from this metric, so the popup's style has to answer 32
    // for the large icons to be drawn at full size.
    EXPECT_EQ(system->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, system), 32);
    QAction* novo = nullptr;
    // The menu's entries are actions of its own that carry the command id in data(), so the entry
    // is found by that id and not by comparing it with app->action(57600).
    for (QAction* a : system->actions())
        if (a->data().toInt() == 57600)
            novo = a;
    ASSERT_TRUE(novo);
    // The part after the tab character is what a QMenu shows in its shortcut column.
    EXPECT_EQ(novo->text(), QStringLiteral("&Novo...\tCtrl+N"));
    // Its own action runs the same command.
    int created = 0;
    main->onCommand(57600, [&] { ++created; });
    novo->trigger();
    EXPECT_EQ(created, 1);

    // Hidden entries remain in actions(), so they have to be filtered out to get what the user
    // would see.
    auto visibleTexts = [](QMenu* menu) {
        QStringList texts;
        for (QAction* a : menu->actions())
            if (a->isVisible() && !a->isSeparator())
                texts << a->text();
        return texts;
    };
    // The menu brings its recent files up to date on aboutToShow. Emitting the signal by hand does
    // this without opening a popup, and it must be repeated after the list changes.
    emit system->aboutToShow();
    EXPECT_TRUE(visibleTexts(system).contains(QStringLiteral("Arquivos recentes")));
    app->LoadStdProfileSettings(4);
    // The first recent file replaces the placeholder entry. Its text is searched for the file
    // name, as the entry may hold more than the name; one match means it is listed once.
    app->AddToRecentFileList(dir.filePath(QStringLiteral("avaliacao.vtq")));
    emit system->aboutToShow();
    const QStringList texts = visibleTexts(system);
    EXPECT_FALSE(texts.contains(QStringLiteral("Arquivos recentes"))) << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts.filter(QStringLiteral("avaliacao.vtq")).size() == 1) << texts.join(u'|').toStdString();
}

TEST_F(KitRibbon, WindowListShowsTheFrames)
{
    kit::RibbonBar* ribbon = buildRibbon();
    QMdiArea* area = main->mdiArea();
    QMdiSubWindow* first = area->addSubWindow(new QWidget);
    first->setWindowTitle(QStringLiteral("Apartamentos"));
    QMdiSubWindow* second = area->addSubWindow(new QWidget);
    second->setWindowTitle(QStringLiteral("Modelo & Amostra"));
    showAt(1366);
    first->show();
    second->show();
    // Made active after both are shown, because showing a window can itself change which one is
    // active. The check mark is expected on this one.
    area->setActiveSubWindow(second);

    QMenu* menu = buttonOf(ribbon, 392)->menu();
    ASSERT_TRUE(menu);
    emit menu->aboutToShow();
    QList<QAction*> entries;
    for (QAction* a : menu->actions())
        if (a->isVisible() && !a->isSeparator())
            entries << a;
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0]->text(), QStringLiteral("&1 Apartamentos"));
    // The ampersand of the title is doubled in the entry, so that it is displayed as a character
    // and does not become a second mnemonic beside the one on the number.
    EXPECT_EQ(entries[1]->text(), QStringLiteral("&2 Modelo && Amostra"));
    EXPECT_FALSE(entries[0]->isChecked());
    EXPECT_TRUE(entries[1]->isChecked());
    // Triggering an entry activates its frame, which moves the focus from the second window back
    // to the first.
    entries[0]->trigger();
    EXPECT_EQ(area->activeSubWindow(), first);
}

TEST_F(KitRibbon, QuickAccessDefaultsResetAndSettings)
{
    kit::RibbonBar* ribbon = buildRibbon();
    kit::QuickAccessBar* bar = ribbon->quickAccess();
    EXPECT_EQ(bar->commands(), ids({57603, 57643, 57607}));
    ASSERT_EQ(bar->buttons().size(), 3);
    EXPECT_EQ(bar->buttons()[0]->defaultAction(), app->action(57603));

    // Nothing is read until asked; then the section keeps what the user changes.
    fw::Profile::WriteString(QStringLiteral("CommandBars"), QStringLiteral("QuickAccess"), QStringLiteral("57600, x,57603,57600"));
    bars->LoadCommandBars(QStringLiteral("CommandBars"));
    EXPECT_EQ(bar->commands(), ids({57600, 57603}));
    // Adding appends at the end and writes the section at once; the stored text is now the tidy
    // list, without the x and the repeated id.
    bar->addCommand(57609);
    EXPECT_EQ(fw::Profile::GetString(QStringLiteral("CommandBars"), QStringLiteral("QuickAccess")),
              QStringLiteral("57600,57603,57609"));
    bar->removeCommand(57600);
    EXPECT_EQ(bar->commands(), ids({57603, 57609}));
    // Reset restores the default set and stores it as well, so the next load does not bring the
    // user's earlier choice back.
    bar->reset();
    EXPECT_EQ(bar->commands(), ids({57603, 57643, 57607}));
    EXPECT_EQ(fw::Profile::GetString(QStringLiteral("CommandBars"), QStringLiteral("QuickAccess")),
              QStringLiteral("57603,57643,57607"));
    EXPECT_EQ(bar->buttons().size(), 3);

    // The drop-down lists the default set with check marks and toggles a command.
    QMenu* menu = bar->customizeButton()->menu();
    // The entries are refreshed on aboutToShow, so it is emitted before the check marks are read.
    emit menu->aboutToShow();
    QAction* undo = nullptr;
    for (QAction* a : menu->actions())
        if (a->data().toInt() == 57643)
            undo = a;
    ASSERT_TRUE(undo);
    EXPECT_TRUE(undo->isChecked());
    // The entry is checked, so triggering it takes the command off the bar: 57643 goes and the
    // other two keep their order.
    undo->trigger();
    EXPECT_EQ(bar->commands(), ids({57603, 57607}));
}

TEST_F(KitRibbon, ControlMenuAddsToQuickAccess)
{
    kit::RibbonBar* ribbon = buildRibbon();
    showAt(1366);
    kit::CommandBarButton* novo = buttonOf(ribbon, 57600);
    // Set up before the event is sent, because a menu may run its own event loop and hold
    // sendEvent() until it closes. The timer fires inside that loop, or in processEvents() below
    // if there is none, and uses the first entry, which adds the command to the bar.
    QTimer::singleShot(0, [] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_TRUE(menu);
        menu->actions().first()->trigger();
        menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, novo->rect().center(), novo->mapToGlobal(novo->rect().center()));
    QApplication::sendEvent(novo, &event);
    QApplication::processEvents();
    EXPECT_TRUE(ribbon->quickAccess()->contains(57600));
}

TEST_F(KitRibbon, AcceleratorsSendTheirCommands)
{
    buildRibbon();
    // Two commands get two key sequences each. Sequences of the same command are gathered on its
    // one action, in the order of the table.
    bars->LoadAccelerators({{QKeySequence(Qt::CTRL | Qt::Key_X), 57635}, {QKeySequence(Qt::SHIFT | Qt::Key_Delete), 57635},
                            {QKeySequence(Qt::CTRL | Qt::Key_Z), 57643}, {QKeySequence(Qt::ALT | Qt::Key_Backspace), 57643}});
    EXPECT_EQ(app->action(57635)->shortcuts(),
              QList<QKeySequence>({QKeySequence(Qt::CTRL | Qt::Key_X), QKeySequence(Qt::SHIFT | Qt::Key_Delete)}));
    int cut = 0;
    bool canCut = true;
    main->onCommand(57635, [&] { ++cut; });
    main->onUpdate(57635, [&](fw::CmdUI& ui) { ui.Enable(canCut); });
    showAt(1366);
    main->activateWindow();
    // Qt matches a shortcut against the active window, so keys sent before the activation has
    // taken effect would be lost.
    ASSERT_TRUE(QTest::qWaitForWindowActive(main, quoraltest::limiteMs(5000)));
    app->updateCommandUI();
    // The button of 57635 is on a tab not shown: its keys work all the same.
    QTest::keyClick(main, Qt::Key_X, Qt::ControlModifier);
    QTest::keyClick(main, Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(cut, 2);
    // The variable alone changes nothing; the update pass that follows disables the action, and a
    // disabled action ignores its shortcuts. The count therefore stays at 2.
    canCut = false;
    app->updateCommandUI();
    QTest::keyClick(main, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(cut, 2);
}

TEST(KitRibbonKeyTips, AssignsUniqueTipsFromCaptions)
{
    struct Case {
        const char* name;
        std::vector<kit::KeyTipRequest> requests;
        std::vector<QString> tips;
    };
    // Given tips are kept and the others are taken from the caption. Calcular takes C, so
    // Correlações moves on to O, and Área gives A without its accent. Two captions of the single
    // letter A leave the second with nothing to use, and it gets Z1.
    const Case cases[] = {
        {"explicit and first letters",
         {{QStringLiteral("V"), QStringLiteral("Colar")}, {QStringLiteral("X"), QStringLiteral("Recortar")},
          {{}, QStringLiteral("Copiar")}, {{}, QStringLiteral("Pincel")}},
         {QStringLiteral("V"), QStringLiteral("X"), QStringLiteral("C"), QStringLiteral("P")}},
        {"taken letters move on",
         {{{}, QStringLiteral("Calcular")}, {{}, QStringLiteral("Correlações")}, {{}, QStringLiteral("Área")}},
         {QStringLiteral("C"), QStringLiteral("O"), QStringLiteral("A")}},
        {"no letter left gives two keys",
         {{{}, QStringLiteral("A")}, {{}, QStringLiteral("A")}},
         {QStringLiteral("A"), QStringLiteral("Z1")}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kit::assignKeyTips(c.requests), c.tips) << c.name;
}

TEST_F(KitRibbon, KeyTipsOpenTabsAndRunCommands)
{
    kit::RibbonBar* ribbon = buildRibbon();
    int cut = 0;
    main->onCommand(57635, [&] { ++cut; });
    showAt(1366);
    app->updateCommandUI();
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main, quoraltest::limiteMs(5000)));
    kit::KeyTipManager* tips = ribbon->keyTips();

    // Alt alone shows the tab row's tips.
    QTest::keyClick(main, Qt::Key_Alt);
    ASSERT_EQ(tips->level(), 1);
    // Maps each tip to its widget. Looking up a tip that is not shown gives null, so the
    // comparison fails with a message instead of crashing.
    std::map<QString, QWidget*> shown;
    for (const auto& s : tips->visibleTips())
        shown[s.keys] = s.widget;
    EXPECT_EQ(shown[QStringLiteral("I")], ribbon->systemButton());
    EXPECT_EQ(shown[QStringLiteral("1")], ribbon->quickAccess()->button(57603));
    // The four letters belong to tabs, which are no widgets of their own: each tip names the tab
    // bar as its widget.
    for (const char* key : {"B", "E", "X", "F"})
        EXPECT_EQ(shown[QString::fromLatin1(key)], ribbon->tabBar()) << key;
    quoraltest::screenshot(main, QStringLiteral("ribbon-keytips"));

    // A tab's letter opens it and shows its controls' tips; a control's letter runs it.
    QTest::keyClick(main, Qt::Key_E);
    EXPECT_EQ(ribbon->currentTab()->id(), 407);
    ASSERT_EQ(tips->level(), 2);
    // Cleared because letters return on the next level: X stood for a tab before and stands for
    // command 57635 now, and an old entry could hide a missing tip.
    shown.clear();
    for (const auto& s : tips->visibleTips())
        shown[s.keys] = s.widget;
    EXPECT_EQ(shown[QStringLiteral("V")], buttonOf(ribbon, 57637));
    EXPECT_EQ(shown[QStringLiteral("X")], buttonOf(ribbon, 57635));
    quoraltest::screenshot(main, QStringLiteral("ribbon-keytips-editing"));
    QTest::keyClick(main, Qt::Key_X);
    EXPECT_EQ(cut, 1);
    EXPECT_EQ(tips->level(), 0);

    // A tip of two keys (the clipboard group's option button) needs both.
    int clipboardDialog = 0;
    main->onCommand(6376, [&] { ++clipboardDialog; });
    // The handler for 6376 was added after the last pass, so another is needed before the option
    // button counts as handled.
    app->updateCommandUI();
    QTest::keyClick(main, Qt::Key_F10);
    QTest::keyClick(main, Qt::Key_E);
    // The tip is looked up by its widget, since its text is chosen by the assignment. If the
    // button has no tip the string stays empty and the size check stops the test.
    QString optionTip;
    for (const auto& s : tips->visibleTips())
        if (s.widget == ribbon->tab(407)->group(3554)->optionButton())
            optionTip = s.keys;
    ASSERT_EQ(optionTip.size(), 2);
    // The first key only narrows the choice: nothing runs and the level stays at 2 until the
    // second key completes the tip.
    QTest::keyClicks(main, optionTip.left(1));
    EXPECT_EQ(clipboardDialog, 0);
    EXPECT_EQ(tips->level(), 2);
    QTest::keyClicks(main, optionTip.mid(1));
    EXPECT_EQ(clipboardDialog, 1);
    EXPECT_EQ(tips->level(), 0);

    // Esc goes back a level, then out; F10 works as Alt.
    QTest::keyClick(main, Qt::Key_F10);
    QTest::keyClick(main, Qt::Key_B);
    EXPECT_EQ(ribbon->currentTab()->id(), 3511);
    EXPECT_EQ(tips->level(), 2);
    QTest::keyClick(main, Qt::Key_Escape);
    EXPECT_EQ(tips->level(), 1);
    QTest::keyClick(main, Qt::Key_Escape);
    EXPECT_EQ(tips->level(), 0);
}

TEST_F(KitRibbon, KeyboardMovesThroughATab)
{
    kit::RibbonBar* ribbon = buildRibbon();
    std::vector<int> ran;
    // The handlers record which command ran and also enable the four buttons, so that the arrow
    // keys have usable neighbours to move between.
    for (int id : {57600, 32641, 32642, 32547})
        main->onCommand(id, [&ran, id] { ran.push_back(id); });
    // A widget outside the ribbon that holds the focus beforehand, so the test can see the focus
    // come back to it.
    auto* view = new QLineEdit;
    main->mdiArea()->addSubWindow(view)->show();
    showAt(1366);
    app->updateCommandUI();
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main, quoraltest::limiteMs(5000)));
    view->setFocus();
    kit::KeyTipManager* tips = ribbon->keyTips();

    QTest::keyClick(main, Qt::Key_F10);
    QTest::keyClick(main, Qt::Key_Down);
    ASSERT_TRUE(tips->isNavigating());
    EXPECT_EQ(QApplication::focusWidget(), buttonOf(ribbon, 57600));
    // Keys are sent to whichever widget has the focus at that moment, so the target is asked for
    // again before each one. Two steps right lead from 57600 over 32641 to 32642; one step left
    // returns to 32641, which Return then runs.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    EXPECT_EQ(QApplication::focusWidget(), buttonOf(ribbon, 32642));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(ran, ids({32641}));
    // Using a control leaves the ribbon for where the user was.
    EXPECT_FALSE(tips->isNavigating());
    EXPECT_EQ(QApplication::focusWidget(), view);

    QTest::keyClick(main, Qt::Key_F10);
    // Tab enters the ribbon as Down does. Escape then leaves without running a command and still
    // gives the focus back to the view.
    QTest::keyClick(main, Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(tips->isNavigating());
    EXPECT_EQ(QApplication::focusWidget(), view);
    // The buttons take no focus from a click outside keyboard use.
    EXPECT_EQ(buttonOf(ribbon, 57600)->focusPolicy(), Qt::NoFocus);
}
