#include "Fixture.h"

#include "widgets/Caption.h"
#include "widgets/PaneNavigation.h"
#include "widgets/Splitter.h"

#include "framework/View.h"

#include <QAction>
#include <QLineEdit>
#include <QTreeWidget>

using namespace docktest;

namespace {

// A view that holds one control (the pane's focus goes into it).
class ControlView : public fw::View {
public:
    ControlView(QWidget* control) : fw::View(nullptr)
    {
        auto* box = new QVBoxLayout(this);
        box->setContentsMargins(0, 0, 0, 0);
        control->setParent(this);
        box->addWidget(control);
    }
};

// The frame of the database window in small: a caption row over a tree view and a list view
// side by side, a docked pane on the right and one hidden at the bottom.
class KitDockingNavigation : public DockingTest {
protected:
    void SetUp() override
    {
        DockingTest::SetUp();
        f = std::make_unique<Frame>(QSize(900, 600));
        auto* data = new kit::SplitterWnd(2, 1);
        data->SetPane(0, 0, new kit::Caption(QStringLiteral("Banco de dados")), QSize(0, 22));
        auto* tables = new kit::SplitterWnd(1, 2);
        tree = new QTreeWidget;
        list = new QLineEdit;
        treeView = new ControlView(tree);
        listView = new ControlView(list);
        tables->SetPane(0, 0, treeView, QSize(175, 0));
        tables->SetPane(0, 1, listView);
        data->SetPane(1, 0, tables);
        f->manager->setClient(data);
        auto* right = f->manager->CreatePane(294, QSize(200, 200), kit::DockDirection::Right);
        hidden = f->manager->CreatePane(6023, QSize(200, 200), kit::DockDirection::Bottom);
        f->manager->HidePane(hidden);
        kit::bindPaneCommands(f->frame.get(), f->frame.get());
        f->show();
        paneContent = right->GetChild();
        ASSERT_NE(paneContent, nullptr);
    }
    void TearDown() override
    {
        f.reset();
        DockingTest::TearDown();
    }
    QWidget* next(bool previous = false)
    {
        f->frame->SendCommand(previous ? fw::ID_PREV_PANE : fw::ID_NEXT_PANE);
        return QApplication::focusWidget();
    }

    std::unique_ptr<Frame> f;
    QTreeWidget* tree = nullptr;
    QLineEdit* list = nullptr;
    ControlView* treeView = nullptr;
    ControlView* listView = nullptr;
    kit::DockingPane* hidden = nullptr;
    QWidget* paneContent = nullptr;
};

} // namespace

// F6 goes through the panes in order and wraps; Shift+F6 goes back. The caption (nothing to
// focus) and the hidden pane are passed over; a view reached becomes the active view.
TEST_F(KitDockingNavigation, NextAndPreviousPane)
{
    EXPECT_EQ(kit::framePanes(f->frame.get()), (std::vector<QWidget*>{treeView, listView, paneContent}));
    f->frame->setFocus();
    EXPECT_EQ(next(), tree);
    EXPECT_EQ(f->frame->GetActiveView(), treeView);
    EXPECT_EQ(next(), list);
    EXPECT_EQ(f->frame->GetActiveView(), listView);
    EXPECT_EQ(next(), paneContent);
    EXPECT_EQ(next(), tree);
    EXPECT_EQ(next(true), paneContent);
    EXPECT_EQ(next(true), list);

    // A pane slid out from its edge joins the round while it is out.
    f->manager->ShowPane(hidden, false);
    EXPECT_EQ(kit::framePanes(f->frame.get()).back(), hidden->GetChild());
    // A hidden column drops out of it.
    auto* tables = static_cast<kit::SplitterWnd*>(listView->parentWidget());
    tables->HideColumn(0);
    EXPECT_EQ(kit::framePanes(f->frame.get()).front(), listView);
}

// The keys reach the frame as its commands through a bound action.
TEST_F(KitDockingNavigation, F6KeyGoesThroughTheCommand)
{
    auto* action = new QAction(f->frame.get());
    action->setShortcuts({QKeySequence(Qt::Key_F6)});
    auto* back = new QAction(f->frame.get());
    back->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F6));
    f->frame->addAction(action);
    f->frame->addAction(back);
    app->bindAction(action, fw::ID_NEXT_PANE, f->frame.get());
    app->bindAction(back, fw::ID_PREV_PANE, f->frame.get());
    app->updateCommandUI();
    EXPECT_TRUE(action->isEnabled());

    list->setFocus();
    QTest::keyClick(list, Qt::Key_F6);
    EXPECT_EQ(QApplication::focusWidget(), paneContent);
    QTest::keyClick(paneContent, Qt::Key_F6, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), list);
}

// Making a splitter pane active puts the focus in it and makes its view the active view.
TEST_F(KitDockingNavigation, SetActivePane)
{
    auto* tables = static_cast<kit::SplitterWnd*>(listView->parentWidget());
    tables->SetActivePane(0, 1);
    EXPECT_EQ(QApplication::focusWidget(), list);
    EXPECT_EQ(f->frame->GetActiveView(), listView);
    int row = -1, col = -1;
    EXPECT_EQ(tables->GetActivePane(&row, &col), listView);
    EXPECT_EQ(col, 1);
}
