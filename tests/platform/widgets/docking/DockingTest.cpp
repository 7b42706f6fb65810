#include "Fixture.h"

#include "widgets/AutoHide.h"
#include "widgets/CaptionButton.h"
#include "widgets/DockHost.h"

#include "support/Screenshot.h"

#include <QMainWindow>

using namespace docktest;
using kit::DockDirection;
using kit::DockingPane;

namespace {

struct DatabasePanes {
    DockingPane* props;
    DockingPane* filter;
    DockingPane* model;
    DockingPane* sql;
};

// The four panes of the database frame: three tabbed on the right, the SQL pane hidden at the
// bottom, the record pane in front.
DatabasePanes buildDatabasePanes(kit::DockingPaneManager* m)
{
    DatabasePanes p{};
    p.props = m->CreatePane(294, QSize(200, 200), DockDirection::Right);
    p.filter = m->CreatePane(6022, QSize(200, 200), DockDirection::Right, p.props);
    p.model = m->CreatePane(34103, QSize(200, 200), DockDirection::Right, p.filter);
    p.sql = m->CreatePane(6023, QSize(200, 220), DockDirection::Bottom);
    m->AttachPane(p.props, p.filter);
    m->AttachPane(p.model, p.filter);
    m->HidePane(p.sql);
    p.props->SetTitle(QStringLiteral("Informações sobre o Imóvel"));
    p.filter->SetTitle(QStringLiteral("Consulta Tabela de dados"));
    p.model->SetTitle(QStringLiteral("Exportar Dados"));
    p.sql->SetTitle(QStringLiteral("SQL - Consulta Tabela de Dados"));
    p.props->SetOptions(kit::PaneNoCloseable);
    p.filter->SetOptions(kit::PaneNoCloseable | kit::PaneNoFloatable);
    p.model->SetOptions(kit::PaneNoCloseable | kit::PaneNoFloatable);
    p.sql->SetOptions(kit::PaneNoFloatable);
    p.props->Select();
    return p;
}

kit::DockHost* hostOf(kit::DockingPaneManager* m)
{
    return static_cast<kit::DockHost*>(m->host());
}

class KitDockingPanes : public DockingTest {};

} // namespace

// The database frame's panes as the frame builds them: contents are made only for what shows,
// the right-hand panes share one tab group with the record pane in front, the SQL pane waits in
// the bottom side bar, and the options decide what the user may close or float.
TEST_F(KitDockingPanes, DatabaseFrameLayoutAndLazyContent)
{
    Frame f;
    DatabasePanes p = buildDatabasePanes(f.manager);
    ASSERT_TRUE(p.props && p.filter && p.model && p.sql);
    EXPECT_EQ(f.manager->CreatePane(294, QSize(), DockDirection::Left), nullptr) << "ids are unique";
    EXPECT_TRUE(f.built.empty()) << "nothing is built before the frame shows";

    f.show();
    quoraltest::screenshot(f.frame.get(), QStringLiteral("docking-database-panes"));
    EXPECT_EQ(f.built, (std::map<int, int>{{294, 1}}));
    EXPECT_TRUE(p.props->isShown());
    EXPECT_FALSE(p.filter->isShown());
    EXPECT_FALSE(p.model->isShown());
    EXPECT_NEAR(p.props->width(), 200, 10);
    QMainWindow* main = f.manager->mainWindow();
    EXPECT_EQ(main->centralWidget(), f.client) << "the frame's client sits in the middle";
    EXPECT_EQ(main->tabifiedDockWidgets(p.filter).size(), 2);

    EXPECT_TRUE(p.sql->isAutoHidden());
    EXPECT_EQ(p.sql->autoHideSide(), DockDirection::Bottom);
    EXPECT_EQ(p.sql->slideSize(), 220);
    kit::DockHost* host = hostOf(f.manager);
    for (int side = 0; side < 4; ++side)
        EXPECT_EQ(host->sideBar(DockDirection(side))->isVisible(), side == int(DockDirection::Bottom)) << side;
    EXPECT_EQ(host->sideBar(DockDirection::Bottom)->count(), 1);

    // Bringing a tab to the front builds its content once; coming back builds nothing.
    QWidget* propsContent = p.props->GetChild();
    p.filter->Select();
    settle();
    EXPECT_TRUE(p.filter->isShown());
    EXPECT_FALSE(p.props->isShown());
    p.props->Select();
    settle();
    EXPECT_EQ(f.built, (std::map<int, int>{{294, 1}, {6022, 1}}));
    EXPECT_EQ(p.props->GetChild(), propsContent);

    // Options: the title bar offers close only where allowed; floating only where allowed.
    auto* propsTitle = static_cast<kit::DockTitleBar*>(p.props->titleBarWidget());
    EXPECT_FALSE(propsTitle->closeButton()->isVisibleTo(propsTitle));
    EXPECT_TRUE(p.props->features() & QDockWidget::DockWidgetFloatable);
    EXPECT_FALSE(p.filter->features() & QDockWidget::DockWidgetFloatable);
    EXPECT_TRUE(p.sql->features() & QDockWidget::DockWidgetClosable);
    EXPECT_FALSE(p.props->features() & QDockWidget::DockWidgetClosable);

    // The bar asks for room for its title as it stands now, in the font it has now.
    const QSize before = propsTitle->sizeHint();
    p.props->SetTitle(p.props->windowTitle() + QStringLiteral(" com um título bem mais longo"));
    const QSize longer = propsTitle->sizeHint();
    EXPECT_GT(longer.width(), before.width());
    EXPECT_EQ(longer.height(), before.height());
    QFont big = propsTitle->font();
    big.setPointSize(big.pointSize() + 8);
    propsTitle->setFont(big);
    EXPECT_GT(propsTitle->sizeHint().width(), longer.width());
    EXPECT_GT(propsTitle->sizeHint().height(), longer.height());
}

// A pane without content (nobody answers the notification) shows empty and can still be
// moved between its states.
TEST_F(KitDockingPanes, PaneWithoutContentIsHarmless)
{
    Frame f;
    QObject::disconnect(f.manager, &kit::DockingPaneManager::showWindow, nullptr, nullptr);
    DockingPane* notes = f.manager->CreatePane(6393, QSize(200, 120), DockDirection::Bottom);
    f.manager->DockSidePane(notes, DockDirection::Bottom, QSize(120, 200));
    f.show();
    EXPECT_TRUE(notes->isAutoHidden());
    EXPECT_EQ(notes->slideSize(), 200);
    f.manager->ShowPane(notes);
    EXPECT_EQ(f.manager->slidOutPane(), notes);
    EXPECT_EQ(notes->GetChild(), nullptr);
    f.manager->ToggleAutoHide(notes);
    EXPECT_TRUE(notes->isVisible());
    f.manager->ClosePane(notes);
    EXPECT_TRUE(notes->IsClosed());
}

// Closing and showing again, for a docked pane and for one hidden at an edge; a pane the user
// may not close refuses its window's close.
TEST_F(KitDockingPanes, CloseAndShowAgain)
{
    Frame f;
    DatabasePanes p = buildDatabasePanes(f.manager);
    f.show();
    kit::AutoHideSideBar* bottom = hostOf(f.manager)->sideBar(DockDirection::Bottom);

    f.manager->ShowPane(p.model);
    settle();
    EXPECT_TRUE(p.model->isVisible());
    f.manager->ClosePane(p.model);
    EXPECT_TRUE(p.model->IsClosed());
    EXPECT_FALSE(p.model->isVisible());
    f.manager->ShowPane(34103);
    settle();
    EXPECT_FALSE(p.model->IsClosed());
    EXPECT_TRUE(p.model->isVisible());
    EXPECT_EQ(p.model->GetChild(), QApplication::focusWidget()) << "shown with the focus";

    EXPECT_FALSE(p.props->close()) << "a pane that may not close stays";
    EXPECT_FALSE(p.props->IsClosed());

    f.manager->ClosePane(p.sql);
    EXPECT_TRUE(p.sql->IsClosed());
    EXPECT_EQ(bottom->count(), 0);
    EXPECT_FALSE(bottom->isVisible()) << "an empty side bar hides";
    f.manager->ShowPane(p.sql);
    EXPECT_EQ(bottom->count(), 1);
    EXPECT_EQ(f.manager->slidOutPane(), p.sql) << "it comes back where it was: at its edge, slid out";
}

// Each frame keeps its own panes: what the user does in one changes nothing in another, and the
// layout is saved and read back per frame through the settings.
TEST_F(KitDockingPanes, StatePerFrameSavedAndRestored)
{
    Frame a, b;
    DatabasePanes pa = buildDatabasePanes(a.manager);
    DatabasePanes pb = buildDatabasePanes(b.manager);
    a.show();
    b.show();

    a.manager->ToggleAutoHide(pa.props);
    a.manager->ClosePane(pa.model);
    a.manager->DockSidePane(pa.filter, DockDirection::Left, QSize(260, 300));
    EXPECT_FALSE(pb.props->isAutoHidden());
    EXPECT_FALSE(pb.model->IsClosed());
    EXPECT_TRUE(a.manager->SaveState(QStringLiteral("FrameA")));
    EXPECT_TRUE(b.manager->SaveState(QStringLiteral("FrameB")));

    Frame c;
    DatabasePanes pc = buildDatabasePanes(c.manager);
    c.show();
    ASSERT_TRUE(c.manager->LoadState(QStringLiteral("FrameA")));
    settle();
    quoraltest::screenshot(c.frame.get(), QStringLiteral("docking-side-bars"));
    EXPECT_TRUE(pc.props->isAutoHidden());
    EXPECT_EQ(pc.props->autoHideSide(), DockDirection::Right);
    EXPECT_EQ(pc.props->slideSize(), pa.props->slideSize());
    EXPECT_TRUE(pc.model->IsClosed());
    EXPECT_TRUE(pc.filter->isAutoHidden());
    EXPECT_EQ(pc.filter->autoHideSide(), DockDirection::Left);
    EXPECT_EQ(pc.filter->slideSize(), 260);
    EXPECT_TRUE(pc.sql->isAutoHidden());
    kit::DockHost* host = hostOf(c.manager);
    EXPECT_EQ(host->sideBar(DockDirection::Right)->count(), 1);
    EXPECT_EQ(host->sideBar(DockDirection::Left)->count(), 1);
    EXPECT_EQ(host->sideBar(DockDirection::Bottom)->count(), 1);

    // Back to the other frame's layout: everything docked again as it was there.
    ASSERT_TRUE(c.manager->LoadState(QStringLiteral("FrameB")));
    settle();
    EXPECT_FALSE(pc.props->isAutoHidden());
    EXPECT_TRUE(pc.props->isVisible());
    EXPECT_FALSE(pc.model->IsClosed());
    EXPECT_FALSE(pc.filter->isAutoHidden());
    EXPECT_EQ(host->sideBar(DockDirection::Right)->count(), 0);
    EXPECT_EQ(host->sideBar(DockDirection::Left)->count(), 0);

    // Nothing stored, or something unreadable: the layout stays as it is.
    EXPECT_FALSE(c.manager->LoadState(QStringLiteral("Nowhere")));
    fw::Profile::WriteBinary(QStringLiteral("Broken"), QStringLiteral("DockingPaneLayout"), QByteArray("garbage"));
    EXPECT_FALSE(c.manager->LoadState(QStringLiteral("Broken")));
    QByteArray cut = a.manager->saveState();
    cut.chop(6);
    EXPECT_FALSE(c.manager->restoreState(cut));
    EXPECT_FALSE(pc.props->isAutoHidden());
    EXPECT_TRUE(pc.props->isVisible());
}
