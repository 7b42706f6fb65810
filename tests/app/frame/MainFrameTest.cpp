// The main frame: its ribbon as the program lays it out, the looks and the settings it keeps,
// the options of the tab row, the window and help commands.

#include "ShellFixture.h"

#include "ChildFrame.h"
#include "MainFrame.h"
#include "RibbonLayout.h"
#include "ShellStrings.h"

#include "support/AppFixture.h"
#include "support/Screenshot.h"

#include "framework/ChildFrame.h"
#include "framework/DocTemplate.h"
#include "framework/Document.h"
#include "framework/StringTable.h"
#include "framework/View.h"
#include "widgets/CommandBarButton.h"
#include "widgets/CommandBars.h"
#include "widgets/Icons.h"
#include "widgets/ImageManager.h"
#include "widgets/Look.h"
#include "widgets/PopupMenu.h"
#include "widgets/QuickAccess.h"
#include "widgets/RibbonBar.h"
#include "widgets/RibbonGroup.h"
#include "widgets/RibbonTab.h"
#include "widgets/Splitter.h"
#include "widgets/StatusBar.h"
#include "widgets/Theme.h"

#include <QAction>
#include <QApplication>
#include <QFontInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRegularExpression>
#include <QTabBar>
#include <QWhatsThis>

#include <algorithm>

namespace {

// A main frame alone, built as start-up builds it, on the framework's application object.
class ShellMainFrame : public quoraltest::AppTest {
protected:
    void build()
    {
        frame = new CMainFrame;
        ASSERT_EQ(frame->OnCreate(), 0);
        frame->resize(1366, 768);
        frame->show();
        app->updateCommandUI();
    }
    void TearDown() override
    {
        delete frame;
        QApplication::setLayoutDirection(Qt::LeftToRight);
        quoraltest::AppTest::TearDown();
    }

    kit::RibbonBar* ribbon() const { return frame->GetRibbonBar(); }
    kit::CommandBarButton* button(int id) const
    {
        for (QWidget* w : ribbon()->controls(id))
            if (auto* b = qobject_cast<kit::CommandBarButton*>(w))
                return b;
        return nullptr;
    }
    QAction* action(int id) const { return app->action(id); }

    CMainFrame* frame = nullptr;
};

} // namespace

// The eleven tabs in order, the commands nothing handles shown disabled, the quick-access
// defaults, and every command of the ribbon with a caption and an icon of the program's theme.
TEST_F(ShellMainFrame, RibbonHoldsTheElevenTabsWithCaptionsAndIcons)
{
    build();
    const std::vector<std::pair<int, const char*>> tabs = {
        {3511, "Banco de dados"}, {407, "Editar"}, {3522, "Exibir"}, {409, "Tabelas"},
        {413, "Modelos"}, {410, "Variáveis"}, {419, "Dados"}, {408, "Ferramentas"},
        {412, "Laudos de Avaliação"}, {440, "GEO"}, {411, "Gráficos"}};
    ASSERT_EQ(ribbon()->tabCount(), int(tabs.size()));
    for (int i = 0; i < ribbon()->tabCount(); ++i) {
        EXPECT_EQ(ribbon()->tabAt(i)->id(), tabs[size_t(i)].first);
        EXPECT_EQ(ribbon()->tabAt(i)->caption(), QString::fromUtf8(tabs[size_t(i)].second));
    }
    EXPECT_EQ(ribbon()->tab(409)->group(434)->commandIds(), (std::vector<int>{233, 34096, 34096, 441, 32623}));
    EXPECT_EQ(ribbon()->tab(3511)->group(57607)->caption(), QStringLiteral("Imprimir"));
    EXPECT_EQ(ribbon()->tab(412)->group(429)->caption(), QStringLiteral("Modalidades de Laudo"));
    EXPECT_EQ(ribbon()->quickAccess()->commands(), (std::vector<int>{57603, 57643, 57607}));
    EXPECT_EQ(kit::stripMnemonic(ribbon()->systemButton()->caption()), QStringLiteral("Início"));
    EXPECT_EQ(button(414)->prompt(), QStringLiteral("Laudo na modalidade \"Completo\""));
    EXPECT_EQ(button(57606)->caption(), QStringLiteral("Configurar impressora"));

    // Nothing handles these: present and disabled.
    for (int id : {32623, 34133, 387, 389, 421})
        EXPECT_FALSE(action(id)->isEnabled()) << id;
    // The frame's own commands are enabled.
    for (int id : {6382, 32900, 32594, fw::ID_VIEW_STATUS_BAR})
        EXPECT_TRUE(action(id)->isEnabled()) << id;

    // Every control has a caption and an icon; the prompts the program has always had in English
    // stay as they are, beside Portuguese captions.
    for (int id : ribbon()->commandIds()) {
        EXPECT_FALSE(kit::commandText(id).caption.isEmpty()) << id;
        EXPECT_FALSE(kit::iconName(id).isEmpty()) << id;
    }
    const struct {
        int id;
        const char* caption;
        const char* prompt;
    } textos[] = {
        {57603, "Salvar", "Save the active document"},
        {57604, "Salvar Como", "Save the active document with a new name"},
        {57606, "Configurar impressora", "Change the printer and printing options"},
        {57635, "Recortar", "Cut the selection and put it on the Clipboard"},
        {59393, "Toggle StatusBar", "Show or hide the status bar"},
    };
    for (const auto& t : textos) {
        EXPECT_EQ(kit::commandText(t.id).caption, QString::fromUtf8(t.caption)) << t.id;
        EXPECT_EQ(kit::commandText(t.id).prompt, QString::fromUtf8(t.prompt)) << t.id;
    }
    for (const ribbon::IconStrip& strip : ribbon::IconStrips())
        for (int id : strip.commands)
            EXPECT_FALSE(kit::iconName(id).isEmpty()) << id;
    // The adherence and the frequency chart share one picture; 32-pixel strips make large buttons.
    EXPECT_EQ(kit::iconName(34204), kit::iconName(34090));
    EXPECT_EQ(button(57600)->look(), kit::CommandBarButton::Look::Large);
    EXPECT_EQ(button(34214)->look(), kit::CommandBarButton::Look::Small);

    // The accelerators of the frame.
    EXPECT_TRUE(action(fw::ID_FILE_OPEN)->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_O)));
    EXPECT_TRUE(action(fw::ID_EDIT_UNDO)->shortcuts().contains(QKeySequence(Qt::ALT | Qt::Key_Backspace)));
    // A key the system menu shows beside an entry is the key that runs it.
    int mostrados = 0;
    for (const kit::MenuDef& m : ribbon::SystemMenu()) {
        const qsizetype tab = m.text.indexOf(u'\t');
        if (tab < 0)
            continue;
        ++mostrados;
        const QKeySequence shown(m.text.mid(tab + 1), QKeySequence::PortableText);
        EXPECT_FALSE(shown.isEmpty()) << m.text.toStdString();
        EXPECT_TRUE(action(m.id)->shortcuts().contains(shown)) << m.text.toStdString();
    }
    EXPECT_EQ(mostrados, 3);
}

// The stored look is applied at creation (an unknown one, or the system's colours, gives the
// first); the look is never written back, so a look chosen and the settings the frame writes at
// its end leave the stored one as it was.
TEST_F(ShellMainFrame, LookIsReadAtStartAndNeverWritten)
{
    struct Case {
        int stored; // 0: none
        int applied;
    };
    for (const Case& c : {Case{0, 6382}, Case{6384, 6384}, Case{6389, 6389}, Case{6390, 6382}, Case{6391, 6382},
                          Case{100, 6382}}) {
        SCOPED_TRACE(c.stored);
        fw::Profile::RemoveSection(QStringLiteral("Theme"));
        if (c.stored)
            fw::Profile::WriteInt(QStringLiteral("Theme"), QStringLiteral("Style"), c.stored);
        build();
        EXPECT_EQ(frame->m_nStyle, c.applied);
        EXPECT_EQ(kit::currentLook(), c.applied);
        EXPECT_TRUE(action(c.applied)->isChecked());
        delete frame;
        frame = nullptr;
        EXPECT_EQ(fw::Profile::GetInt(QStringLiteral("Theme"), QStringLiteral("Style"), 0), c.stored);
    }
    for (int chosen : {6387, 6390}) {
        SCOPED_TRACE(chosen);
        fw::Profile::RemoveSection(QStringLiteral("Theme"));
        build();
        frame->SendCommand(chosen);
        app->updateCommandUI();
        EXPECT_EQ(frame->m_nStyle, chosen);
        EXPECT_TRUE(action(chosen)->isChecked());
        EXPECT_FALSE(action(6382)->isChecked());
        delete frame;
        frame = nullptr;
        // The next start is in the first look again.
        EXPECT_FALSE(fw::Profile::GetInt(QStringLiteral("Theme"), QStringLiteral("Style"), 0));
        build();
        EXPECT_EQ(frame->m_nStyle, 6382);
        EXPECT_EQ(kit::currentLook(), 6382);
        delete frame;
        frame = nullptr;
    }
}

// The options of the tab row: ribbon font sizes, the title in the tab row, right-to-left,
// group folding, animation, and the status bar.
TEST_F(ShellMainFrame, OptionsOfTheTabRow)
{
    build();
    for (auto [id, height] : {std::pair{32903, 16}, {32901, 11}, {32900, 0}}) {
        frame->SendCommand(id);
        app->updateCommandUI();
        EXPECT_EQ(ribbon()->GetFontHeight(), height);
        for (int other = 32900; other <= 32903; ++other)
            EXPECT_EQ(action(other)->isChecked(), other == id) << id << " " << other;
    }

    frame->setWindowTitle(QStringLiteral("Quoral v4 - Banco de Dados Imobiliário - QuoralBR.db"));
    EXPECT_TRUE(ribbon()->IsFrameThemeEnabled());
    EXPECT_EQ(ribbon()->frameTitle(), frame->windowTitle());
    frame->SendCommand(ribbon::ID_FRAME_THEME);
    app->updateCommandUI();
    EXPECT_FALSE(ribbon()->IsFrameThemeEnabled());
    EXPECT_FALSE(action(ribbon::ID_FRAME_THEME)->isChecked());

    // Not on the bars: the customise dialog offers it.
    QAction* rtl = action(ribbon::ID_LAYOUT_RTL);
    frame->SendCommand(ribbon::ID_LAYOUT_RTL);
    app->updateCommandUI();
    EXPECT_EQ(QApplication::layoutDirection(), Qt::RightToLeft);
    EXPECT_TRUE(rtl->isChecked());
    frame->SendCommand(ribbon::ID_LAYOUT_RTL);
    EXPECT_EQ(QApplication::layoutDirection(), Qt::LeftToRight);

    // Narrow, the tools tab folds its last groups; with group reduction off nothing folds.
    kit::RibbonTab* tools = ribbon()->tab(408);
    ribbon()->setCurrentTab(tools);
    tools->resize(tools->sizeHint().width() / 2, tools->height());
    EXPECT_TRUE(tools->groups().back()->isCollapsed());
    frame->SendCommand(ribbon::ID_AUTO_ARRANGE);
    app->updateCommandUI();
    EXPECT_FALSE(action(ribbon::ID_AUTO_ARRANGE)->isChecked());
    for (kit::RibbonGroup* g : tools->groups())
        EXPECT_FALSE(g->isCollapsed());
    frame->SendCommand(ribbon::ID_AUTO_ARRANGE);
    EXPECT_TRUE(tools->groups().back()->isCollapsed());

    EXPECT_TRUE(frame->m_bAnimation);
    frame->SendCommand(ribbon::ID_ANIMATION);
    EXPECT_FALSE(frame->m_bAnimation);
    EXPECT_FALSE(QApplication::isEffectEnabled(Qt::UI_AnimateMenu));
    frame->SendCommand(ribbon::ID_ANIMATION);

    ASSERT_EQ(frame->statusBar(), frame->m_wndStatusBar);
    EXPECT_EQ(frame->m_wndStatusBar->GetPaneCount(), 4);
    frame->SendCommand(fw::ID_VIEW_STATUS_BAR);
    app->updateCommandUI();
    EXPECT_TRUE(frame->m_wndStatusBar->isHidden());
    EXPECT_FALSE(action(fw::ID_VIEW_STATUS_BAR)->isChecked());
    frame->SendCommand(fw::ID_VIEW_STATUS_BAR);
    EXPECT_FALSE(frame->m_wndStatusBar->isHidden());
}

// The font of the tab row is the one chosen under every look, not only under the system's colours.
TEST_F(ShellMainFrame, TheChosenFontSizeReachesTheRibbonUnderEveryLook)
{
    build();
    frame->show();
    for (int look = 6382; look <= 6390; ++look) {
        frame->SendCommand(look);
        for (auto [id, height] : {std::pair{32903, 16}, {32901, 11}}) {
            frame->SendCommand(id);
            app->updateCommandUI();
            QCoreApplication::processEvents();
            EXPECT_EQ(QFontInfo(button(57607)->font()).pixelSize(), height)
                << "look " << look << ", font command " << id;
            EXPECT_EQ(QFontInfo(ribbon()->tab(3511)->font()).pixelSize(), height) << "look " << look;
        }
        frame->SendCommand(32900);
        app->updateCommandUI();
        EXPECT_EQ(QFontInfo(button(57607)->font()).pixelSize(), QFontInfo(QApplication::font()).pixelSize())
            << "look " << look << ": the system's size again";
    }
    // A look chosen after the size keeps it.
    frame->SendCommand(32903);
    frame->SendCommand(6386);
    QCoreApplication::processEvents();
    EXPECT_EQ(QFontInfo(ribbon()->font()).pixelSize(), 16);
    EXPECT_EQ(QFontInfo(ribbon()->tab(3511)->font()).pixelSize(), 16);
    EXPECT_EQ(QFontInfo(button(57607)->font()).pixelSize(), 16);
    // Measured again at the new size: every caption of the shown tab whole.
    for (kit::CommandBarButton* b : ribbon()->tab(3511)->findChildren<kit::CommandBarButton*>())
        if (b->isVisible())
            EXPECT_GE(b->width(), b->sizeHint().width()) << b->caption().toStdString();
    quoraltest::screenshot(frame, QStringLiteral("ribbon-large-font"));
    frame->SendCommand(32900);
}

// Every entry of the customise dialog goes by its name, the menu-only ones included.
TEST_F(ShellMainFrame, TheCustomiseDialogNamesEveryCommand)
{
    build();
    for (const kit::CommandBars::Category& c : frame->GetCommandBars()->customizeCategories())
        for (int id : c.ids) {
            const QString name = frame->GetCommandBars()->customizeCaption(id);
            EXPECT_NE(name, QString::number(id)) << c.name.toStdString();
            EXPECT_FALSE(name.isEmpty());
        }
    EXPECT_EQ(frame->GetCommandBars()->customizeCaption(32799), QStringLiteral("Propriedades"));
    EXPECT_EQ(frame->GetCommandBars()->customizeCaption(32940), QStringLiteral("Opções"));
}

// Another window on the active document, minimised windows lined up at the bottom, and help.
TEST_F(ShellMainFrame, WindowAndHelpCommands)
{
    build();
    fw::DocTemplate* tmpl = app->AddDocTemplate(std::make_unique<fw::DocTemplate>(
        1, QStringLiteral("Doc\nDoc\nDoc\n\n\n\n"), [] { return new fw::Document; }, [] { return new fw::ChildFrame; },
        [](fw::Document* doc) { return new fw::View(doc); }));
    app->updateCommandUI();
    EXPECT_FALSE(action(fw::ID_WINDOW_NEW)->isEnabled());
    fw::Document* doc = tmpl->OpenDocumentFile(QString());
    ASSERT_NE(doc, nullptr);
    app->updateCommandUI();
    EXPECT_TRUE(action(fw::ID_WINDOW_NEW)->isEnabled());
    frame->SendCommand(fw::ID_WINDOW_NEW);
    EXPECT_EQ(doc->frames().size(), 2u);
    EXPECT_EQ(frame->mdiArea()->subWindowList().size(), 2);

    for (QMdiSubWindow* sub : frame->mdiArea()->subWindowList())
        sub->showMinimized();
    frame->SendCommand(fw::ID_WINDOW_ARRANGE);
    const QRect area = frame->mdiArea()->viewport()->rect();
    int left = area.left();
    for (QMdiSubWindow* sub : frame->mdiArea()->subWindowList(QMdiArea::CreationOrder)) {
        EXPECT_EQ(sub->geometry().bottom(), area.bottom());
        EXPECT_EQ(sub->geometry().left(), left);
        left += sub->width();
    }

    // No help ships: the help commands show disabled, and enabled once a help index is there.
    const std::vector<QAction*> help = {action(fw::ID_HELP_FINDER), action(fw::ID_HELP), action(fw::ID_DEFAULT_HELP)};
    app->updateCommandUI();
    for (QAction* a : help)
        EXPECT_FALSE(a->isEnabled()) << a->data().toInt();
    QDir(dir.path()).mkpath(QStringLiteral("bin/help"));
    QFile index(dir.filePath(QStringLiteral("bin/help/index.html")));
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    index.close();
    fw::setProgramFolder(dir.filePath(QStringLiteral("bin")));
    app->updateCommandUI();
    EXPECT_TRUE(action(fw::ID_HELP)->isEnabled());
    fw::setProgramFolder(QString());
    app->updateCommandUI();

    fw::MessageBoxResponder boxes;
    frame->SendCommand(fw::ID_HELP_FINDER);
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_TRUE(boxes.calls()[0].text.startsWith(QStringLiteral("A ajuda do programa não foi encontrada")));
    frame->SendCommand(fw::ID_CONTEXT_HELP);
    EXPECT_TRUE(QWhatsThis::inWhatsThisMode());
    QWhatsThis::leaveWhatsThisMode();
    doc->OnCloseDocument();
}

// With the pane flags stored off, the database window starts with its table tree and task
// panel hidden, also when a start-up message box (here: no company registered) runs its own
// event loop before that window exists, and the flags are stored off again at exit; the paint
// theme is kept and gives the frame's windows their control theme.
class ShellSettings : public shelltest::ShellTest {};

TEST_F(ShellSettings, PaneFlagsAndPaintThemeRoundTrip)
{
    fw::Profile::WriteInt(QStringLiteral("Settings"), QStringLiteral("TreeView"), 0);
    fw::Profile::WriteInt(QStringLiteral("Settings"), QStringLiteral("TabView"), 0);
    fw::Profile::WriteInt(QStringLiteral("Settings"), QStringLiteral("Theme"), 1);
    boxes.whileShown([this] { settle(); });
    ASSERT_TRUE(start());
    ASSERT_NE(frame(), nullptr);
    EXPECT_FALSE(boxes.calls().empty());
    EXPECT_FALSE(frame()->m_bTreeView);
    EXPECT_FALSE(frame()->m_bTabView);
    auto* database = qobject_cast<CChildFrame*>(frame()->MDIGetActive());
    ASSERT_NE(database, nullptr);
    EXPECT_TRUE(database->m_wndSplitterTabelas->isPaneHidden(0, 0));
    EXPECT_TRUE(database->m_wndSplitter->isPaneHidden(0, 0));
    EXPECT_TRUE(frame()->m_bPreviewView);
    EXPECT_EQ(frame()->m_nControlTheme, 1);
    frame()->OnSysColorChange();
    EXPECT_EQ(kit::controlTheme(frame()), kit::kControlThemePlain);
    stop();
    EXPECT_EQ(fw::Profile::GetInt(QStringLiteral("Settings"), QStringLiteral("TreeView"), -1), 0);
    EXPECT_EQ(fw::Profile::GetInt(QStringLiteral("Settings"), QStringLiteral("TabView"), -1), 0);
    EXPECT_EQ(fw::Profile::GetInt(QStringLiteral("Settings"), QStringLiteral("Theme"), -1), 1);
    EXPECT_EQ(fw::Profile::GetInt(QStringLiteral("Settings"), QStringLiteral("PreviewView"), -1), 1);
}
