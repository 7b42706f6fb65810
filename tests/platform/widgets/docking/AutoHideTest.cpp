#include "Fixture.h"

#include "widgets/AutoHide.h"
#include "widgets/CaptionButton.h"
#include "widgets/DockHost.h"

#include "support/Screenshot.h"
#include "support/Prazo.h"

#include <QDialog>
#include <QMainWindow>

using namespace docktest;
using kit::DockDirection;
using kit::DockingPane;

namespace {

class KitDockingAutoHide : public DockingTest {
protected:
    // A frame with a pane docked on the right and one hidden at the bottom.
    void SetUp() override
    {
        DockingTest::SetUp();
        f = std::make_unique<Frame>();
        right = f->manager->CreatePane(294, QSize(220, 200), DockDirection::Right);
        right->SetTitle(QStringLiteral("Informações sobre o Imóvel"));
        bottom = f->manager->CreatePane(6023, QSize(200, 220), DockDirection::Bottom);
        bottom->SetTitle(QStringLiteral("SQL - Consulta Tabela de Dados"));
        f->manager->HidePane(bottom);
        f->show();
        host = static_cast<kit::DockHost*>(f->manager->host());
        overlay = host->overlay();
    }
    void TearDown() override
    {
        f.reset();
        DockingTest::TearDown();
    }

    QWidget* grip() const
    {
        for (QWidget* w : overlay->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (w->cursor().shape() == Qt::SplitVCursor || w->cursor().shape() == Qt::SplitHCursor)
                return w;
        return nullptr;
    }

    std::unique_ptr<Frame> f;
    DockingPane* right = nullptr;
    DockingPane* bottom = nullptr;
    kit::DockHost* host = nullptr;
    kit::AutoHideOverlay* overlay = nullptr;
};

} // namespace

// The hidden pane slides out over the client from its edge with its own size and the focus; its
// content is built once, lives in the slide while it is out and goes back into the pane after.
TEST_F(KitDockingAutoHide, SlideOutAndBackKeepsOneContent)
{
    f->client->setFocus();
    kit::AutoHideTab* tab = host->sideBar(DockDirection::Bottom)->tabOf(bottom);
    ASSERT_NE(tab, nullptr);
    QTest::mouseClick(tab, Qt::LeftButton);
    settle();
    quoraltest::screenshot(f->frame.get(), QStringLiteral("docking-autohide-open"));
    EXPECT_EQ(f->manager->slidOutPane(), bottom);
    QWidget* content = bottom->GetChild();
    ASSERT_NE(content, nullptr);
    EXPECT_TRUE(overlay->isAncestorOf(content));
    EXPECT_EQ(QApplication::focusWidget(), content);
    const QRect main = f->manager->mainWindow()->geometry();
    EXPECT_EQ(overlay->geometry(), QRect(main.left(), main.bottom() + 1 - 220, main.width(), 220));

    // The tab again slides it back; the focus returns to where it was.
    QTest::mouseClick(tab, Qt::LeftButton);
    settle();
    EXPECT_EQ(f->manager->slidOutPane(), nullptr);
    EXPECT_FALSE(overlay->isVisible());
    EXPECT_EQ(bottom->widget(), content);
    EXPECT_EQ(QApplication::focusWidget(), f->client);

    f->manager->ShowPane(6023);
    EXPECT_EQ(bottom->GetChild(), content);
    EXPECT_EQ(f->built[6023], 1);
}

// Dragging the inner edge sets the size; it is kept for the next slide, kept inside the frame
// and belongs to that pane alone.
TEST_F(KitDockingAutoHide, SlideSizeIsRememberedAndClamped)
{
    const int mainHeight = f->manager->mainWindow()->height();
    struct Case {
        int dragToFromBottom; // where the edge is released, measured up from the client's bottom
        int expected;
    };
    const Case cases[] = {{300, 300}, {mainHeight + 200, mainHeight - 24}, {150, 150}};
    for (const Case& c : cases) {
        f->manager->ShowPane(bottom);
        QWidget* g = grip();
        ASSERT_NE(g, nullptr);
        QTest::mousePress(g, Qt::LeftButton, {}, g->rect().center());
        const QPoint to = f->manager->mainWindow()->mapToGlobal(QPoint(10, mainHeight - c.dragToFromBottom));
        QTest::mouseMove(g, g->mapFromGlobal(to));
        QTest::mouseRelease(g, Qt::LeftButton, {}, g->mapFromGlobal(to));
        EXPECT_EQ(bottom->slideSize(), c.expected) << c.dragToFromBottom;
        f->manager->HidePane(bottom);
        f->manager->ShowPane(bottom);
        EXPECT_EQ(overlay->height(), c.expected) << "kept for the next slide";
        f->manager->HidePane(bottom);
    }
    EXPECT_EQ(right->slideSize(), 220) << "another pane keeps its own size";

    // A frame made smaller keeps the slide inside it.
    f->manager->ShowPane(bottom);
    f->frame->resize(600, 300);
    settle();
    EXPECT_LE(overlay->height(), f->manager->mainWindow()->height() - 24);
    EXPECT_EQ(overlay->geometry().bottom(), f->manager->mainWindow()->geometry().bottom());
}

// A click elsewhere in the frame's window slides the pane back in; clicks inside it, or in
// another window (a dialog the pane opened), do not. Esc does too.
TEST_F(KitDockingAutoHide, OutsideClickAndEscClose)
{
    f->manager->ShowPane(bottom);
    QWidget* content = bottom->GetChild();
    QTest::mouseClick(content, Qt::LeftButton);
    EXPECT_EQ(f->manager->slidOutPane(), bottom);

    QDialog dialog;
    dialog.resize(200, 100);
    dialog.show();
    QTest::mouseClick(&dialog, Qt::LeftButton);
    EXPECT_EQ(f->manager->slidOutPane(), bottom);
    dialog.hide();

    QTest::mouseClick(f->client, Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(f->manager->slidOutPane(), nullptr);

    f->frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f->frame.get(), quoraltest::limiteMs(5000)));
    f->client->setFocus();
    f->manager->ShowPane(bottom);
    ASSERT_EQ(QApplication::focusWidget(), content);
    QTest::keyClick(content, Qt::Key_Escape);
    EXPECT_EQ(f->manager->slidOutPane(), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), f->client);
}

// The pushpin of a docked pane hides it at its edge (at the size it had); the pushpin of the
// slid-out pane docks it again and its side bar empties.
TEST_F(KitDockingAutoHide, PushpinBothWays)
{
    const int dockedWidth = right->width();
    auto* title = static_cast<kit::DockTitleBar*>(right->titleBarWidget());
    QTest::mouseClick(title->pinButton(), Qt::LeftButton);
    settle();
    EXPECT_TRUE(right->isAutoHidden());
    EXPECT_EQ(right->autoHideSide(), DockDirection::Right);
    EXPECT_FALSE(right->isVisible());
    kit::AutoHideSideBar* bar = host->sideBar(DockDirection::Right);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(right->slideSize(), dockedWidth);

    QTest::mouseClick(bar->tabOf(right), Qt::LeftButton);
    settle();
    ASSERT_EQ(f->manager->slidOutPane(), right);
    const QRect main = f->manager->mainWindow()->geometry();
    EXPECT_EQ(overlay->geometry(), QRect(main.right() + 1 - dockedWidth, main.top(), dockedWidth, main.height()));
    EXPECT_EQ(overlay->titleBar()->pinButton()->glyph(), kit::CaptionButton::Glyph::PinUp);
    EXPECT_TRUE(overlay->titleBar()->isActive()) << "the pane with the focus shows an active caption";

    QTest::mouseClick(overlay->titleBar()->pinButton(), Qt::LeftButton);
    settle();
    EXPECT_FALSE(right->isAutoHidden());
    EXPECT_TRUE(right->isVisible());
    EXPECT_EQ(right->widget(), right->GetChild());
    EXPECT_EQ(bar->count(), 0);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_NEAR(right->width(), dockedWidth, 10);
}

// With the animation on, the pane ends where it belongs and goes back into its pane after
// sliding in; a second slide asked for halfway through takes over cleanly.
TEST_F(KitDockingAutoHide, AnimatedSlide)
{
    f->manager->setAnimationDuration(40);
    const QRect main = f->manager->mainWindow()->geometry();
    const QRect out(main.left(), main.bottom() + 1 - 220, main.width(), 220);
    f->manager->ShowPane(bottom);
    QWidget* content = bottom->GetChild();
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return overlay->geometry() == out; }, quoraltest::limiteMs(5000)));

    f->manager->HidePane(bottom);
    EXPECT_EQ(f->manager->slidOutPane(), nullptr) << "on its way in";
    f->manager->ShowPane(bottom);
    EXPECT_EQ(f->manager->slidOutPane(), bottom);
    EXPECT_TRUE(QTest::qWaitFor([&] { return overlay->geometry() == out; }, quoraltest::limiteMs(5000)));
    EXPECT_TRUE(overlay->isAncestorOf(content));

    f->manager->HidePane(bottom);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !overlay->isVisible(); }, quoraltest::limiteMs(5000)));
    EXPECT_EQ(bottom->widget(), content);
}
