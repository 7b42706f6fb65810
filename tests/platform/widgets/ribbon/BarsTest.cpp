// The status bar with its prompts and key indicators; tool bars of frames and dialogs; tracked,
// context and mini-tool-bar menus; the customise dialog; tooltips; icon strips.

#include "RibbonFixture.h"

#include "support/Espera.h"
#include "support/Screenshot.h"

#include "widgets/CommandBarButton.h"
#include "widgets/CommandBarControls.h"
#include "widgets/CommandBarToolBar.h"
#include "widgets/ContextMenu.h"
#include "widgets/ControlCombo.h"
#include "widgets/Customize.h"
#include "widgets/ImageStrip.h"
#include "widgets/Look.h"
#include "widgets/MiniToolBar.h"
#include "widgets/PopupMenu.h"
#include "widgets/StatusBar.h"

#include "framework/Dialog.h"
#include "framework/Ids.h"
#include "framework/MessageBox.h"
#include "support/Prazo.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDialog>
#include <QHoverEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QStatusTipEvent>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <set>

using namespace ribbontest;

namespace {

// Drives the status bar, tool bars, menus, customise dialog, tooltips and image strips through the
// fixture's main window, its command bars and the application. Commands are enabled by registering
// handlers, and updateCommandUI carries that state to the controls before a test reads or clicks
// them. Tracked menus and modal dialogs block their caller, so what is to happen inside them is
// set up first, with onNextPopup, a hook or a zero timer, and reports back through captured
// locals. buttonOf takes the first control of an id that is a CommandBarButton and gives null when
// there is none.
kit::CommandBarButton* buttonOf(kit::RibbonBar* ribbon, int id)
{
    for (QWidget* w : ribbon->controls(id))
        if (auto* b = qobject_cast<kit::CommandBarButton*>(w))
            return b;
    return nullptr;
}

// Acts on the popup menu that opens next, once it is up.
void onNextPopup(std::function<void(QMenu*)> act)
{
    // The zero timer fires once an event loop runs, which is the popup's own loop, so this must be
    // called before the call that opens the menu. The action is copied into the lambda because the
    // timer outlives this function. It receives null when no menu is up.
    QTimer::singleShot(0, [act] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        act(menu);
        // The action may already have closed the menu with Return or Escape. If it is still up it
        // is closed here, as the call that opened it would otherwise go on waiting.
        if (menu && menu->isVisible())
            menu->close();
    });
}

} // namespace

TEST_F(KitStatusBar, IndicatorsFollowTheLocks)
{
    auto* status = new kit::StatusBar;
    main->setStatusBar(status);
    // The provider holds this set by reference, so assigning to it later changes what the bar
    // reads at its next update. The test thus does not depend on the real state of the keyboard.
    std::set<int> on = {fw::ID_INDICATOR_CAPS};
    status->setKeyStateProvider([&on](int id) { return on.count(id) != 0; });
    // A pane's index is its place in this list: the separator is pane 0 and carries the message,
    // CAPS is 1, NUM is 2 and SCRL is 3. An id that is not in the list gives -1.
    ASSERT_TRUE(status->SetIndicators({fw::ID_SEPARATOR, fw::ID_INDICATOR_CAPS, fw::ID_INDICATOR_NUM, fw::ID_INDICATOR_SCRL}));
    EXPECT_EQ(status->GetPaneCount(), 4);
    EXPECT_EQ(status->CommandToIndex(fw::ID_INDICATOR_NUM), 2);
    EXPECT_EQ(status->GetItemID(3), fw::ID_INDICATOR_SCRL);
    EXPECT_EQ(status->CommandToIndex(12345), -1);
    EXPECT_EQ(status->messageText(), QStringLiteral("Pronto"));
    EXPECT_EQ(status->GetPaneText(1), QStringLiteral("CAP"));
    EXPECT_EQ(status->GetPaneText(2), QString());
    on = {fw::ID_INDICATOR_NUM, fw::ID_INDICATOR_SCRL};
    // Changing the set tells the bar nothing; this call makes it ask the provider again. CAP goes
    // blank while NUM and SCRL get their text, and the panes themselves stay in place.
    status->updateIndicators();
    EXPECT_EQ(status->GetPaneText(1), QString());
    EXPECT_EQ(status->GetPaneText(2), QStringLiteral("NUM"));
    EXPECT_EQ(status->GetPaneText(3), QStringLiteral("SCRL"));
    // A pane keeps its width whether its key is on or off.
    EXPECT_GT(status->findChild<QWidget*>(QStringLiteral("pane59137"))->minimumWidth(), 0);

    // Text set on pane 0 is the same text that messageText returns. Setting an empty message does
    // not blank the pane but brings the idle text back.
    status->SetPaneText(0, QStringLiteral("Exportando..."));
    EXPECT_EQ(status->messageText(), QStringLiteral("Exportando..."));
    status->SetMessageText(QString());
    EXPECT_EQ(status->messageText(), QStringLiteral("Pronto"));
}

TEST_F(KitStatusBar, ShowsThePromptOfTheControlAtHand)
{
    kit::RibbonBar* ribbon = buildRibbon();
    auto* status = new kit::StatusBar;
    main->setStatusBar(status);
    status->setKeyStateProvider([](int) { return false; });
    status->SetIndicators({fw::ID_SEPARATOR, fw::ID_INDICATOR_CAPS, fw::ID_INDICATOR_NUM, fw::ID_INDICATOR_SCRL});
    // An empty handler is enough to enable a command. Without these two the paste button and the
    // entry in its popup would have nothing to handle them.
    main->onCommand(57637, [] {});
    main->onCommand(57639, [] {});
    showAt(1366);
    app->updateCommandUI();

    // The pointer over a button shows its prompt; leaving it shows the idle message.
    kit::CommandBarButton* print = buttonOf(ribbon, 57607);
    QTest::mouseMove(print, print->rect().center());
    EXPECT_EQ(status->messageText(), QStringLiteral("Imprime a tabela selecinada"));
    QTest::mouseMove(main->mdiArea(), main->mdiArea()->rect().center());
    EXPECT_EQ(status->messageText(), QStringLiteral("Pronto"));

    // A menu entry of a button's popup shows its prompt while it is the entry at hand.
    ribbon->setCurrentTab(407);
    kit::CommandBarButton* paste = buttonOf(ribbon, 57637);
    QString shown;
    onNextPopup([&](QMenu* menu) {
        // A failed ASSERT leaves only this lambda, not the test. The text then stays empty and the
        // comparison after openPopup fails as well.
        ASSERT_TRUE(menu);
        for (QAction* a : menu->actions())
            if (a->data().toInt() == 57639)
                menu->setActiveAction(a);
        // Read while the menu is still open, because the prompt belongs to the active entry and
        // the menu is closed as soon as this lambda returns.
        shown = status->messageText();
    });
    paste->openPopup();
    EXPECT_EQ(shown, QStringLiteral("Colar Especial"));
    quoraltest::screenshot(main, QStringLiteral("statusbar"), QSize(1000, 400));
}

TEST_F(KitStatusBar, ToggleCommandShowsAndHidesIt)
{
    kit::RibbonBar* ribbon = buildRibbon();
    auto* status = new kit::StatusBar;
    main->setStatusBar(status);
    status->SetIndicators({fw::ID_SEPARATOR});
    // Ties the view command to this bar through the main window's commands. That is why the check
    // box below is enabled and checked although the test registers no handler for it.
    status->bindToggleCommand(main);
    ribbon->setCurrentTab(3522);
    showAt(1366);
    app->updateCommandUI();
    // value(0) gives null for an empty list, so a missing check box stops the test at the ASSERT
    // instead of reading past the end.
    auto* check = qobject_cast<kit::ControlCheckBox*>(ribbon->controls(fw::ID_VIEW_STATUS_BAR).value(0));
    ASSERT_TRUE(check);
    EXPECT_TRUE(check->isEnabled());
    EXPECT_TRUE(check->isChecked());
    check->click();
    EXPECT_TRUE(status->isHidden());
    // The click hides the bar at once; the box is compared only after an update pass, which reads
    // the bar's new state back into it.
    app->updateCommandUI();
    EXPECT_FALSE(check->isChecked());
    check->click();
    EXPECT_FALSE(status->isHidden());
}

namespace {
// A bare command target that stands for a frame's own handlers, kept apart from those of the main
// window.
struct FrameOwner : fw::CommandTarget {};
} // namespace

// The edit bar of a frame: boxes and buttons whose commands go to the frame.
TEST_F(KitRibbon, ToolBarOfAFrameRoutesToItsOwner)
{
    fw::AddStrings({{6358, "Valor da célula\nValor"}, {6182, "Célula atual\nPosição"}, {34029, "Direção do Enter\nEnter"},
                    {32573, "Posiciona Primeiro Registro"}, {32572, "Posiciona Registro Anterior"},
                    {32616, "Incluir registros"}});
    QWidget frame;
    auto* layout = new QVBoxLayout(&frame);
    auto* grid = new QLineEdit;
    layout->addWidget(grid);
    FrameOwner owner;
    int valueCommands = 0;
    QString entered;
    owner.onCommand(6358, [&] {
        ++valueCommands;
        // firingControl names the control whose command is running, so it has to be asked inside
        // the handler. The cast to ControlEdit yields null if something else fired the command.
        if (auto* box = kit::firingControl<kit::ControlEdit>())
            entered = box->editText();
    });
    // The main frame handling the same id changes nothing for the frame's bar.
    main->onCommand(34029, [] {});
    // Declared after the frame and the owner, so it is destroyed before both of them, while the
    // objects its bars refer to still exist.
    kit::CommandBars frameBars(&frame);
    kit::ToolBar* bar = frameBars.Add(QStringLiteral("Barra de Edição"), &owner);
    // The bar takes the layout's menu bar place, above the contents, and is not an item among
    // them.
    EXPECT_EQ(layout->menuBar(), bar);
    auto* position = qobject_cast<kit::ControlEdit*>(bar->addControl(kit::edit(6182, 140, kit::SkipFocus)));
    bar->addControl(kit::button(34029));
    kit::ControlEdit* value = bar->addEdit(6358, 280);
    bar->addControl(kit::label(0, QStringLiteral("   ")));
    ASSERT_TRUE(position && value);
    EXPECT_EQ(position->width(), 140);
    // SkipFocus turns the box's policy into click focus: Tab passes over it, yet the user can
    // still click into it. The value box, added without the flag, accepts both.
    EXPECT_EQ(position->focusPolicy(), Qt::ClickFocus);
    EXPECT_EQ(value->focusPolicy(), Qt::StrongFocus);
    frame.resize(600, 200);
    frame.show();
    app->updateCommandUI();
    EXPECT_TRUE(value->isEnabled());
    // Only the main window handles 34029. The button stays disabled because this bar asks its
    // owner, which has no handler for it.
    EXPECT_FALSE(qobject_cast<kit::CommandBarButton*>(bar->control(34029))->isEnabled());
    // The label was added with id 0 and does not appear among the commands.
    EXPECT_EQ(bar->commandIds(), ids({6182, 34029, 6358}));

    // The frame follows the value box's focus; Enter runs its command with its text.
    QSignalSpy gained(value, &kit::ControlEdit::focusGained);
    QSignalSpy lost(value, &kit::ControlEdit::focusLost);
    frame.activateWindow();
    // Qt gives keyboard focus only within the active window, so the focus signals counted below
    // would not arrive without this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame, quoraltest::limiteMs(5000)));
    value->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(gained.count(), 1);
    QTest::keyClicks(value, QStringLiteral("1.234,5"));
    QTest::keyClick(value, Qt::Key_Return);
    EXPECT_EQ(valueCommands, 1);
    // The handler sees the text exactly as typed, with its point and comma, and Return runs the
    // command once.
    EXPECT_EQ(entered, QStringLiteral("1.234,5"));
    grid->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(lost.count(), 1);
    // Without a handler the position box shows disabled, as any command nothing handles.
    EXPECT_FALSE(position->isEnabled());

    // A bar loaded from a list of commands, 0 for a separator, with 20-pixel buttons.
    kit::ToolBar* records = frameBars.Add(QStringLiteral("Padrão"), &owner);
    // Four entries give three commands and one separator: the 0 is left out of commandIds but
    // shows up among the bar's actions.
    records->LoadToolBar({32573, 32572, 0, 32616});
    EXPECT_EQ(records->commandIds(), ids({32573, 32572, 32616}));
    int separators = 0;
    for (QAction* a : records->actions())
        separators += a->isSeparator() ? 1 : 0;
    EXPECT_EQ(separators, 1);
    EXPECT_EQ(records->iconSize(), QSize(20, 20));
    // A bar that may not be closed also hides its toggle action, so no menu offers to switch it
    // off.
    records->SetCloseable(false);
    EXPECT_FALSE(records->toggleViewAction()->isVisible());
    quoraltest::screenshot(&frame, QStringLiteral("toolbar-edit-bar"));
}

TEST_F(KitRibbon, MenusTrackedMenuReturnsTheChoice)
{
    fw::AddStrings({{2068, "Exibir como lista"}, {2069, "Mover para cima"}, {2071, "Excluir"}});
    FrameOwner frame;
    bool clipboardHasItem = false;
    frame.onCommand(57635, [] {});
    frame.onCommand(57634, [] {});
    frame.onCommand(57637, [] {});
    // Having a handler enables a command by default, but an update handler has the last word.
    // Paste is handled here and still shows disabled, since the captured flag is false.
    frame.onUpdate(57637, [&](fw::CmdUI& ui) { ui.Enable(clipboardHasItem); });
    frame.onCommand(2068, [] {});
    frame.onUpdate(2068, [](fw::CmdUI& ui) { ui.SetCheck(1); });
    frame.onCommand(2071, [] {});
    const std::vector<kit::MenuDef> item = {{57635, QStringLiteral("Cu&t")}, {57634, QStringLiteral("Cop&y")},
                                            {57637, QStringLiteral("&Paste")}, kit::menuSeparator(),
                                            {2071, QStringLiteral("&Delete")}, {2068, QStringLiteral("&List View")},
                                            {2069, QStringLiteral("Move &Up")}};
    std::map<int, std::pair<bool, bool>> states; // id -> enabled, checked
    // Runs inside TrackPopupMenu. The states are copied out now because the menu's actions can be
    // read only while the menu exists; the checks on them follow after it has returned.
    onNextPopup([&](QMenu* menu) {
        ASSERT_TRUE(menu);
        for (QAction* a : menu->actions())
            if (!a->isSeparator())
                states[a->data().toInt()] = {a->isEnabled(), a->isChecked()};
        for (QAction* a : menu->actions())
            if (a->data().toInt() == 57634)
                menu->setActiveAction(a);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    // The call blocks until the menu closes and returns the id of the chosen entry. Making Copy
    // active and pressing Return therefore gives 57634.
    EXPECT_EQ(kit::PopupMenu::TrackPopupMenu(item, QPoint(100, 100), &frame), 57634);
    EXPECT_EQ(states[57635], std::make_pair(true, false));
    EXPECT_EQ(states[57637], std::make_pair(false, false));
    EXPECT_EQ(states[2068], std::make_pair(true, true));
    // Nothing handles moving up here: disabled.
    EXPECT_EQ(states[2069], std::make_pair(false, false));

    onNextPopup([](QMenu* menu) {
        ASSERT_TRUE(menu);
        QTest::keyClick(menu, Qt::Key_Escape);
    });
    // Escape gives 0, the value for no choice, so 0 cannot serve as the id of a real entry.
    EXPECT_EQ(kit::PopupMenu::TrackPopupMenu(item, QPoint(100, 100), &frame), 0);
}

TEST_F(KitRibbon, MenusContextMenuWithTheMiniToolBar)
{
    fw::AddStrings({{32838, "Formata a fonte\n&Fonte..."}, {34034, "Formata o parágrafo\n&Parágrafo..."}});
    kit::ContextMenus* menus = bars->GetContextMenus();
    kit::MiniToolBarDef mini;
    // Mini bars and menus share one set of ids: ids() lists both, and createMenu takes this number
    // as its second argument to put the bar on top of the menu.
    mini.id = 450;
    mini.title = QStringLiteral("MiniBar");
    mini.width = 180;
    mini.controls = {kit::combo(6368, 64, faceGallery()).withFlags(kit::ComboAutoComplete), kit::combo(6369, 45, sizeGallery()),
                     kit::button(2042), kit::button(2044), kit::button(34000), kit::button(34001), kit::button(34015),
                     kit::button(34023), kit::button(34017), kit::button(34014), kit::button(6379), kit::button(6378),
                     kit::button(34006)};
    menus->AddMiniToolBar(mini);
    menus->Add(6093, QStringLiteral("Context Menu"),
               {{57635, QStringLiteral("&Recortar")}, {57634, QStringLiteral("&Copiar")}, {57637, QStringLiteral("C&olar")},
                kit::menuSeparator(), {32838, QStringLiteral("&Fonte...")}, {34034, QStringLiteral("&Parágrafo...")},
                kit::menuSeparator(),
                kit::submenu(QStringLiteral("Opções"), {kit::submenu(QStringLiteral("Fonte"), {{32900}, {32901}, {32902}, {32903}})})});
    EXPECT_EQ(menus->ids(), ids({450, 6093}));
    EXPECT_EQ(menus->title(450), QStringLiteral("MiniBar"));

    int bold = 0;
    main->onCommand(34000, [&] { ++bold; });
    main->onCommand(57634, [] {});
    // The caller owns the menu that createMenu returns, hence the unique_ptr.
    std::unique_ptr<kit::PopupMenu> menu(menus->createMenu(6093, 450));
    // The list is flat and in menu order. Separators and submenu titles add nothing, and the
    // entries two submenus deep, 32900 to 32903, follow the top-level ones. The mini bar's own
    // commands are not included.
    EXPECT_EQ(menu->commandIds(), ids({57635, 57634, 57637, 32838, 34034, 32900, 32901, 32902, 32903}));
    auto* holder = qobject_cast<QWidgetAction*>(menu->actions().value(0));
    ASSERT_TRUE(holder);
    auto* bar = qobject_cast<kit::MiniToolBar*>(holder->defaultWidget());
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->sizeHint().width(), 180);
    // Unlike TrackPopupMenu this returns at once. Events are processed so that the layout has run
    // before geometry is read, and the update pass enables the Bold button that is clicked further
    // down.
    menu->popup(QPoint(300, 300));
    QApplication::processEvents();
    app->updateCommandUI();
    // The bar wraps its controls into rows within its width.
    QWidget* face = bar->control(6368);
    QWidget* last = bar->control(34006);
    ASSERT_TRUE(face && last);
    // The two combos take 64 + 45 = 109 of the 180 pixels, which leaves 71 for eleven buttons. The
    // last one must therefore lie on a lower row than the first control.
    EXPECT_GT(last->geometry().top(), face->geometry().top());
    for (QWidget* w : bar->controls())
        EXPECT_LE(w->geometry().right(), bar->width()) << kit::controlCommandId(w);
    quoraltest::screenshot(menu.get(), QStringLiteral("context-menu-minibar"));
    qobject_cast<kit::CommandBarButton*>(bar->control(34000))->click();
    EXPECT_EQ(bold, 1);
    menu->close();

    // Alone, the mini bar is a popup of its own.
    std::unique_ptr<kit::MiniToolBar> alone(menus->createMiniToolBar(450));
    alone->popup(QPoint(400, 400));
    EXPECT_TRUE(alone->isVisible());
    EXPECT_EQ(alone->width(), 180);
    alone->close();
}

TEST_F(KitRibbon, CustomizeEditsTheQuickAccessBar)
{
    kit::RibbonBar* ribbon = buildRibbon();
    // The category's name loses its ampersand, and its entries are flattened: the separator goes
    // and 57609 comes up out of the nested submenu, which leaves four commands.
    bars->addCustomizeCategories({kit::submenu(QStringLiteral("&Modelo"), {{57600}, {57601}, kit::menuSeparator(), {57603},
                                                                           kit::submenu(QStringLiteral("Mais"), {{57609}})})});
    bars->addAllCommandsCategory(QStringLiteral("Todos os comandos"));
    ASSERT_EQ(bars->customizeCategories().size(), 2u);
    EXPECT_EQ(bars->customizeCategories()[0].name, QStringLiteral("Modelo"));
    EXPECT_EQ(bars->customizeCategories()[0].ids, ids({57600, 57601, 57603, 57609}));
    EXPECT_EQ(bars->customizeCategories()[1].ids.front(), 57600);
    bars->LoadCommandBars(QStringLiteral("CommandBars"));

    // Customize blocks while its dialog is up, so the hook has to exist beforehand; it is handed
    // the dialog and plays the user's part.
    fw::ModalDialogHook hook([&](QDialog* d) {
        auto* dialog = qobject_cast<kit::CustomizeDialog*>(d);
        ASSERT_TRUE(dialog);
        quoraltest::screenshot(dialog, QStringLiteral("customize"));
        auto* commands = dialog->findChild<QListWidget*>(QStringLiteral("commands"));
        auto* bar = dialog->findChild<QListWidget*>(QStringLiteral("quickAccess"));
        ASSERT_TRUE(commands && bar);
        EXPECT_EQ(commands->count(), 4);
        commands->setCurrentRow(1); // Abrir
        // The bar starts as 57603, 57643, 57607. Adding 57601 puts it last, moving it up sets it
        // before 57607, and removing row 1 takes out 57643, which leaves 57603, 57601, 57607.
        dialog->findChild<QPushButton*>(QStringLiteral("add"))->click();
        dialog->findChild<QPushButton*>(QStringLiteral("up"))->click();
        bar->setCurrentRow(1); // Desfazer
        dialog->findChild<QPushButton*>(QStringLiteral("remove"))->click();
        EXPECT_EQ(dialog->quickAccessCommands(), ids({57603, 57601, 57607}));
        dialog->findChild<QCheckBox*>(QStringLiteral("showShortcuts"))->setChecked(false);
        dialog->accept();
    });
    EXPECT_TRUE(bars->Customize());
    EXPECT_EQ(hook.count(), 1);
    EXPECT_EQ(ribbon->quickAccess()->commands(), ids({57603, 57601, 57607}));
    EXPECT_FALSE(bars->GetToolTipContext()->showShortcuts());
    // Accepting also stores the list, as ids joined by commas, under the same section name that
    // was given to LoadCommandBars.
    EXPECT_EQ(fw::Profile::GetString(QStringLiteral("CommandBars"), QStringLiteral("QuickAccess")),
              QStringLiteral("57603,57601,57607"));

    // Cancel keeps everything; reset in the dialog brings back the default set.
    fw::ModalDialogHook cancel([](QDialog* d) {
        // Reset works on the dialog's own list. Rejecting afterwards drops it and the bar keeps
        // its edited set; only the accepted reset further down reaches the bar.
        d->findChild<QPushButton*>(QStringLiteral("reset"))->click();
        d->reject();
    });
    EXPECT_FALSE(bars->Customize());
    EXPECT_EQ(ribbon->quickAccess()->commands(), ids({57603, 57601, 57607}));
    fw::ModalDialogHook reset([](QDialog* d) {
        d->findChild<QPushButton*>(QStringLiteral("reset"))->click();
        d->accept();
    });
    EXPECT_TRUE(bars->Customize());
    EXPECT_EQ(ribbon->quickAccess()->commands(), ids({57603, 57643, 57607}));
}

TEST_F(KitRibbon, ToolTipShowsTitleAndDescription)
{
    kit::RibbonBar* ribbon = buildRibbon();
    // The tip's title takes its key text from the action's shortcut, so this is what puts
    // "(Ctrl+S)" after the name.
    app->action(57603)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    showAt(1366);
    kit::ToolTipContext* tips = bars->GetToolTipContext();
    kit::CommandBarButton* save = ribbon->quickAccess()->button(57603);
    // infoFor only works out the texts and needs no tip on screen, whereas showTipFor puts one up
    // without waiting for the delay.
    kit::ToolTipInfo info = tips->infoFor(save, QPoint());
    EXPECT_EQ(info.title, QStringLiteral("Salvar (Ctrl+S)"));
    EXPECT_EQ(info.description, QStringLiteral("Save the active document"));

    // A long prompt wraps within the 180 pixels.
    kit::CommandBarButton* connect = buttonOf(ribbon, 57606);
    tips->showTipFor(connect, QPoint(5, 5));
    kit::ToolTipWindow* window = tips->visibleTip();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->title(), QStringLiteral("Configurar impressora"));
    EXPECT_EQ(window->description(), QStringLiteral("Change the printer and printing options"));
    EXPECT_LE(window->width(), 180);
    EXPECT_GT(window->height(), 3 * window->fontMetrics().height());
    quoraltest::screenshot(window, QStringLiteral("tooltip"));

    // An entry without a separate prompt shows its title alone; the user's options apply.
    EXPECT_TRUE(tips->infoFor(buttonOf(ribbon, 32641), QPoint()).description.isEmpty());
    tips->setShowShortcuts(false);
    EXPECT_EQ(tips->infoFor(save, QPoint()).title, QStringLiteral("Salvar"));
    // Switching tips off leaves none visible and also turns a direct showTipFor into a call
    // without effect, until they are enabled again.
    tips->setEnabled(false);
    EXPECT_EQ(tips->visibleTip(), nullptr);
    tips->showTipFor(save, QPoint());
    EXPECT_EQ(tips->visibleTip(), nullptr);

    // The pointer resting on a control shows its tip after the delay.
    tips->setEnabled(true);
    tips->setInitialDelay(10);
    QTest::mouseMove(save, save->rect().center());
    // Polls for the tip instead of sleeping for a fixed time. Its title has no key text because
    // the shortcuts were switched off above and enabling the tips does not bring them back.
    ASSERT_TRUE(quoraltest::ateQue([&] { return tips->visibleTip() != nullptr; }));
    EXPECT_EQ(tips->visibleTip()->title(), QStringLiteral("Salvar"));
}

// A question or a dialog ends a tip, and a tip armed before it never shows while it is up.
TEST_F(KitRibbon, NoToolTipStaysUpBehindAModalQuestion)
{
    kit::RibbonBar* ribbon = buildRibbon();
    showAt(1366);
    kit::ToolTipContext* tips = bars->GetToolTipContext();
    kit::CommandBarButton* save = ribbon->quickAccess()->button(57603);

    // A question through the program's message service.
    tips->showTipFor(save, QPoint(5, 5));
    ASSERT_NE(tips->visibleTip(), nullptr);
    // Starts as true so that the test fails if the callback never runs. The two flags for the
    // dialog further down start the same way.
    bool tipWhileAsked = true;
    {
        // The responder answers the message box in place of a user, and its callback looks at the
        // tip while the question is up. The braces end its life before the dialog part begins.
        fw::MessageBoxResponder boxes;
        boxes.whileShown([&] { tipWhileAsked = tips->visibleTip() != nullptr; });
        fw::AfxMessageBox(QStringLiteral("Salvar alterações?"), fw::MB_YESNO);
    }
    EXPECT_FALSE(tipWhileAsked);

    // The pointer resting on the control shows its tip at once (no delay)...
    tips->setInitialDelay(0);
    QTest::mouseMove(save, save->rect().center());
    // The pointer move may already have raised a tip. Hiding it makes sure that the one checked
    // next comes from rest().
    tips->hideTip();
    const auto rest = [&] {
        // The pointer is already on the button, so another move would not count as entering it;
        // the hover event is sent by hand instead. Two rounds of events give the zero-delay timer,
        // and whatever it posts, a chance to run.
        QHoverEvent enter(QEvent::HoverEnter, QPointF(5, 5), QPointF(5, 5), QPointF());
        QCoreApplication::sendEvent(save, &enter);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    };
    rest();
    ASSERT_NE(tips->visibleTip(), nullptr);
    // ... a modal dialog over its window ends it, and one armed meanwhile stays away.
    bool shownOnEntry = true, shownWhenArmed = true;
    QDialog dialog(save->window());
    // Fires inside exec(), when the dialog is up. It first notes whether the old tip survived,
    // then arms a new one, and rejects last because that ends the loop.
    QTimer::singleShot(0, &dialog, [&] {
        shownOnEntry = tips->visibleTip() != nullptr;
        rest();
        shownWhenArmed = tips->visibleTip() != nullptr;
        dialog.reject();
    });
    dialog.exec();
    EXPECT_FALSE(shownOnEntry);
    EXPECT_FALSE(shownWhenArmed);
}

TEST_F(KitRibbon, ImagesStripsAndSquares)
{
    kit::ImageManager* images = bars->GetImageManager();
    // Strips list which sizes a command has; strip 262 twice gives 34204 and 34090 the same slot.
    images->SetIcons(262, {34209, 34216, 34211, 34213, 34210, 34212, 34214, 34090}, QSize(16, 16));
    EXPECT_TRUE(images->hasIcon(57600, 32));
    EXPECT_TRUE(images->hasIcon(57600, 16));
    EXPECT_FALSE(images->hasIcon(57635, 32));
    EXPECT_TRUE(images->hasIcon(57635, 16));
    EXPECT_TRUE(images->hasIcon(34204, 16));
    EXPECT_TRUE(images->hasIcon(34090, 16));
    EXPECT_FALSE(images->contains(99999));
    EXPECT_EQ(images->strips().front(), 384);

    // A real picture strip cut into squares: each command gets its own square; 16 x 15 icons
    // are padded to 16 x 16; the transparent colour of an old strip becomes transparent.
    QImage strip(48, 15, QImage::Format_RGB32);
    const QColor colours[3] = {Qt::red, Qt::green, QColor(192, 192, 192)};
    for (int i = 0; i < 3; ++i) {
        QPainter p(&strip);
        p.fillRect(QRect(i * 16, 0, 16, 15), colours[i]);
        // Each square gets a 4 x 4 corner in the transparent colour, so pixel (0, 0) must come out
        // clear while (10, 10) keeps the fill. The third square is that colour throughout.
        p.fillRect(QRect(i * 16, 0, 4, 4), QColor(192, 192, 192));
    }
    const QString path = dir.filePath(QStringLiteral("strip.png"));
    ASSERT_TRUE(strip.save(path));
    // 48 / 16 gives three squares. A file that cannot be found gives an empty list, not an error.
    EXPECT_EQ(kit::loadImageStrip(path, QSize(16, 15)).size(), 3u);
    EXPECT_TRUE(kit::loadImageStrip(dir.filePath(QStringLiteral("missing.png")), QSize(16, 16)).empty());
    const std::vector<QImage> squares = kit::cutImageStrip(strip, QSize(16, 15), QColor(192, 192, 192));
    ASSERT_EQ(squares.size(), 3u);
    EXPECT_EQ(qAlpha(squares[0].pixel(0, 0)), 0);
    EXPECT_EQ(QColor(squares[1].pixel(10, 10)), QColor(Qt::green));

    kit::ImageManager own;
    // Four commands for three squares: 1004 has no picture. hasIcon still says yes, as it goes by
    // the list, while the icon itself is null.
    own.SetIcons(squares, {1001, 1002, 1003, 1004}, QSize(16, 15));
    const QImage second = own.icon(1002).pixmap(16, 16).toImage();
    EXPECT_EQ(second.size(), QSize(16, 16));
    EXPECT_EQ(QColor(second.pixel(10, 10)), QColor(Qt::green));
    // The picture keeps rows 0 to 14 and the padding is row 15 at the bottom, so (10, 10) is still
    // the same green pixel as before.
    EXPECT_EQ(qAlpha(second.pixel(10, 15)), 0); // the padded row
    EXPECT_TRUE(own.hasIcon(1004, 16));
    EXPECT_TRUE(own.icon(1004).isNull()); // listed beyond the picture's squares
    // One strip loaded twice gives its square at a position to the command each load lists.
    own.SetIcons(squares, {2001, 2002, 34204}, QSize(16, 16));
    // The second load adds to the first and does not replace it: 34204 keeps its icon, and both
    // commands show the square at index 2.
    own.SetIcons(squares, {2001, 2002, 34090}, QSize(16, 16));
    EXPECT_EQ(own.icon(34204).pixmap(16, 16).toImage(), own.icon(34090).pixmap(16, 16).toImage());
}

// A button whose command opens a modal window (a print preview) is not left highlighted once the
// window has closed, wherever the pointer is; moving the pointer over it shows the hover again.
TEST_F(KitRibbon, AButtonIsNotLeftHighlightedByTheWindowItOpened)
{
    for (const bool pointerStays : {false, true}) {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* action = new QAction(QStringLiteral("Visualizar ficha dados"), &window);
        auto* button = new kit::CommandBarButton(&window);
        button->setCommand(57609, action, QStringLiteral("Visualizar ficha dados"), QString(), QIcon());
        layout->addWidget(button);
        layout->addStretch(1);
        window.resize(320, 200);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window, quoraltest::limiteMs(5000)));
        // Rendered pictures are compared, not a hover flag, so the test judges what the user would
        // see.
        const QImage plain = button->grab().toImage();
        const QPoint away = window.mapToGlobal(QPoint(300, 190));
        // Runs within the mouse click below. The hook rejects the preview once it is up, so
        // execModal returns and the window has already closed when the click call comes back.
        QObject::connect(action, &QAction::triggered, &window, [&] {
            QDialog preview(&window);
            fw::ModalDialogHook hook([&](QDialog* d) {
                if (!pointerStays)
                    QCursor::setPos(away); // the user goes to the preview's own buttons
                d->reject();
            });
            fw::execModal(&preview);
        });
        const QPoint centre = button->rect().center();
        QCursor::setPos(away); // from wherever earlier tests left the pointer
        QTest::mouseMove(&window, window.mapFromGlobal(away));
        QCursor::setPos(button->mapToGlobal(centre));
        QTest::mouseMove(button, centre);
        // Some looks that earlier tests leave draw no hover at all: nothing to tell apart then.
        if (!QTest::qWaitFor([&] { return button->grab().toImage() != plain; }, quoraltest::limiteMs(500)))
            GTEST_SKIP() << "the look in use draws no hover";
        QTest::mouseClick(button, Qt::LeftButton, {}, centre);
        // The result is ignored on purpose: this only allows time for the repaint, and the EXPECT
        // after it reports a difference together with the pass it happened in.
        QTest::qWaitFor([&] { return button->grab().toImage() == plain; }, quoraltest::limiteMs(500));
        EXPECT_EQ(button->grab().toImage(), plain) << pointerStays;
        if (pointerStays) {
            window.activateWindow(); // as the closing preview gives the frame back
            ASSERT_TRUE(QTest::qWaitForWindowActive(&window, quoraltest::limiteMs(5000)));
            // In this pass the pointer never left the centre. The shift of three pixels makes it a
            // real move while staying on the button.
            QCursor::setPos(button->mapToGlobal(centre + QPoint(3, 0)));
            QTest::mouseMove(button, centre + QPoint(3, 0));
            EXPECT_TRUE(QTest::qWaitFor([&] { return button->grab().toImage() != plain; }, quoraltest::limiteMs(500)))
                << "the hover is back once the pointer moves";
        }
    }
}

// An entry with an icon that carries a state shows it as a check mark, in every look: checked and
// unchecked it looks different.
TEST_F(KitRibbon, AnEntryWithAnIconShowsItsCheckMark)
{
    QPixmap picture(16, 16);
    picture.fill(Qt::darkGreen);
    // The look is shared by the whole program, so the one in use is remembered and put back at the
    // end; 0 means there is none to restore.
    const int before = kit::currentLook();
    for (const int look : {6382, 6386}) {
        SCOPED_TRACE(look);
        ASSERT_TRUE(kit::applyLook(look));
        kit::PopupMenu menu(nullptr);
        auto* plain = menu.addAction(QIcon(picture), QStringLiteral("Animação"));
        auto* state = menu.addAction(QIcon(picture), QStringLiteral("Borda do Tema"));
        state->setCheckable(true);
        EXPECT_TRUE(plain->isIconVisibleInMenu());
        // The menu is opened afresh at the same point for each picture, and only the rectangle of
        // the entry with the state is grabbed. The check state is then the one thing the test
        // changes between the two pictures.
        const auto shot = [&] {
            menu.popup(QPoint(100, 100));
            QApplication::processEvents();
            const QImage image = menu.grab(menu.actionGeometry(state)).toImage();
            menu.close();
            return image;
        };
        const QImage off = shot();
        state->setChecked(true);
        const QImage on = shot();
        EXPECT_NE(on, off);
    }
    if (before)
        kit::applyLook(before);
}
