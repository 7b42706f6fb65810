#include "Fixture.h"

#include <QAction>
#include <QMdiArea>
#include <QMenu>
#include <QSplitter>
#include <QTest>
#include <QVBoxLayout>

using namespace fwtest;
using Log = std::vector<std::string>;

namespace {

class CommandTest : public FrameworkTest {
protected:
    void SetUp() override
    {
        FrameworkTest::SetUp();
        addTemplate(QStringLiteral("\nDoc\nDoc\n\n\n"));
        doc = app->OnFileNew();
        ASSERT_NE(doc, nullptr);
        frame = doc->frames().front();
        view = frame->GetActiveView();
        ASSERT_NE(view, nullptr);
    }
    fw::Document* doc = nullptr;
    fw::ChildFrame* frame = nullptr;
    fw::View* view = nullptr;
};

} // namespace

// A command from the user interface goes view, document, child frame, main frame,
// application; each level only sees it when the ones before it have no handler.
TEST_F(CommandTest, RoutingOrderAndFallThrough)
{
    const fw::CommandId id = 5000;
    std::vector<std::pair<std::string, fw::CommandTarget*>> chain = {
        {"view", view}, {"document", doc}, {"frame", frame}, {"main", main.data()}, {"app", app.get()}};
    for (auto& [name, target] : chain)
        target->onCommand(id, [n = name] { note(n); });

    for (auto& [name, target] : chain) {
        log.clear();
        EXPECT_TRUE(app->commandRoot()->SendCommand(id));
        EXPECT_EQ(log, Log{name});
        target->removeCommand(id);
    }
    log.clear();
    EXPECT_FALSE(app->commandRoot()->SendCommand(id));
    EXPECT_TRUE(log.empty());
}

// Only the active frame's view and document are on the route; a second window of another
// document takes over when it becomes active.
TEST_F(CommandTest, RouteFollowsTheActiveFrame)
{
    fw::Document* other = app->OnFileNew();
    ASSERT_NE(other, nullptr);
    doc->onCommand(5001, [] { note("first"); });
    other->onCommand(5001, [] { note("second"); });

    EXPECT_EQ(main->MDIGetActive(), other->frames().front());
    app->commandRoot()->SendCommand(5001);
    main->mdiArea()->setActiveSubWindow(frame->subWindow());
    app->commandRoot()->SendCommand(5001);
    EXPECT_EQ(log, (Log{"second", "first"}));
}

// Sent to a frame directly, a command passes its view and document, then the frame, then the
// application; a view passes only itself and its document.
TEST_F(CommandTest, EntryPointDecidesTheChain)
{
    main->onCommand(5002, [] { note("main"); });
    app->onCommand(5002, [] { note("app"); });
    frame->SendCommand(5002);
    EXPECT_EQ(log, Log{"app"});
    log.clear();
    EXPECT_FALSE(view->SendCommand(5002));
    EXPECT_TRUE(log.empty());
}

// A frame that lays its views out in panes starts with no active view, also once shown and
// focused: until the user clicks into a view the frame, not the document, takes what both handle.
TEST_F(CommandTest, PaneFrameStartsWithoutActiveView)
{
    struct PaneFrame : fw::ChildFrame {
        bool OnCreateClient(fw::CreateContext& ctx) override
        {
            auto* layout = new QVBoxLayout(this);
            auto* splitter = new QSplitter(Qt::Vertical, this);
            layout->addWidget(splitter);
            for (int i = 0; i < 2; ++i)
                splitter->addWidget(CreateView(ctx, splitter));
            return true;
        }
    };
    auto* panes = app->AddDocTemplate(std::make_unique<fw::DocTemplate>(
        101, QStringLiteral("\nPanes\nPanes\n\n.pan\n"), [] { return new TestDoc; }, [] { return new PaneFrame; },
        [](fw::Document* d) {
            auto* v = new TestView(d);
            v->setFocusPolicy(Qt::StrongFocus);
            return v;
        }));
    fw::Document* paneDoc = panes->OpenDocumentFile(QString());
    ASSERT_NE(paneDoc, nullptr);
    fw::ChildFrame* paneFrame = paneDoc->frames().front();
    paneDoc->onCommand(241, [] { note("document"); });
    paneFrame->onCommand(241, [] { note("frame"); });

    flush();
    EXPECT_EQ(paneFrame->GetActiveView(), nullptr);
    app->commandRoot()->SendCommand(241);
    QTest::mouseClick(paneDoc->views().back(), Qt::LeftButton);
    EXPECT_EQ(paneFrame->GetActiveView(), paneDoc->views().back());
    app->commandRoot()->SendCommand(241);
    EXPECT_EQ(log, (Log{"frame", "document"}));
}

TEST_F(CommandTest, RangeHandlersAndLaterEntriesWin)
{
    doc->onCommandRange(6382, 6389, [](fw::CommandId id) { note(std::to_string(id)); });
    doc->onCommand(6385, [] { note("override"); });
    for (fw::CommandId id : {6382, 6385, 6389, 6390})
        app->commandRoot()->SendCommand(id);
    EXPECT_EQ(log, (Log{"6382", "override", "6389"}));

    // Handlers may change their own target's map while they run (the sanitizer build sees a
    // handler that outlives its entry).
    fw::Document* d = doc;
    d->onUpdate(6391, [d](fw::CmdUI& ui) {
        for (int i = 0; i < 64; ++i)
            d->onUpdate(6400 + i, [](fw::CmdUI&) {});
        ui.Enable(d->IsModified());
    });
    d->onCommand(6392, [d] {
        for (int i = 0; i < 64; ++i)
            d->onCommand(6500 + i, [] {});
        d->SetModifiedFlag();
    });
    app->commandRoot()->SendCommand(6392);
    fw::CmdUI ui(6391);
    app->commandRoot()->UpdateCommand(ui);
    EXPECT_TRUE(ui.enabled());
}

// The idle pass sets every action: unhandled ones disabled, handled ones enabled, update
// handlers decide enabled, check and text. An update handler anywhere on the route comes
// before command handlers (a frame can disable what its document handles).
TEST_F(CommandTest, IdleUpdateAppliesStatesToActions)
{
    doc->onCommand(6001, [] {});
    frame->onUpdate(6002, [](fw::CmdUI& ui) {
        ui.SetCheck(1);
        ui.SetText(QStringLiteral("Exibir dados"));
    });
    doc->onCommand(6002, [] {});
    doc->onCommand(6004, [] {});
    frame->onUpdate(6004, [](fw::CmdUI& ui) { ui.Enable(false); });
    bool checked = false;
    doc->onUpdate(6005, [&](fw::CmdUI& ui) { ui.SetCheck(checked); }); // no command handler

    QAction* handled = app->action(6001);
    QAction* withUpdate = app->action(6002);
    QAction* unhandled = app->action(6003);
    QAction* disabledByFrame = app->action(6004);
    QAction* checkOnly = app->action(6005);
    EXPECT_EQ(app->action(6001), handled); // one action per command

    EXPECT_TRUE(unhandled->isEnabled()); // nothing happens before idle
    flush();
    EXPECT_TRUE(handled->isEnabled());
    EXPECT_TRUE(withUpdate->isEnabled());
    EXPECT_TRUE(withUpdate->isChecked());
    EXPECT_EQ(withUpdate->text(), QStringLiteral("Exibir dados"));
    EXPECT_FALSE(unhandled->isEnabled());
    EXPECT_FALSE(disabledByFrame->isEnabled());
    EXPECT_FALSE(checkOnly->isEnabled());
    EXPECT_FALSE(checkOnly->isChecked());

    doc->removeCommand(6001);
    checked = true;
    EXPECT_TRUE(handled->isEnabled());
    app->requestIdleUpdate();
    flush();
    EXPECT_FALSE(handled->isEnabled());
    EXPECT_TRUE(checkOnly->isChecked());

    // A menu updates its actions before it opens, without waiting for idle.
    doc->onCommand(6003, [] {});
    QMenu menu;
    menu.addAction(unhandled);
    app->watchMenu(&menu);
    emit menu.aboutToShow();
    EXPECT_TRUE(unhandled->isEnabled());
}

TEST_F(CommandTest, TriggeredActionRunsThroughTheRoute)
{
    doc->onCommand(6010, [] { note("doc"); });
    flush();
    app->action(6010)->trigger();
    EXPECT_EQ(log, Log{"doc"});
}

// A posted command runs after the handler that posted it has returned; a sent one at once.
TEST_F(CommandTest, PostedCommandRunsAfterThePostingHandler)
{
    doc->onCommand(7001, [this] {
        note("A start");
        fw::postCommand(doc, 7002);
        fw::sendCommand(doc, 7003);
        note("A end");
    });
    doc->onCommand(7002, [] { note("posted"); });
    doc->onCommand(7003, [] { note("sent"); });
    app->commandRoot()->SendCommand(7001);
    EXPECT_EQ(log, (Log{"A start", "sent", "A end"}));
    flush();
    EXPECT_EQ(log, (Log{"A start", "sent", "A end", "posted"}));
}

TEST_F(CommandTest, PostedCommandToAGoneTargetIsDropped)
{
    auto* target = new fw::CommandTarget;
    target->onCommand(7010, [] { note("ran"); });
    fw::postCommand(target, 7010);
    delete target;
    flush();
    EXPECT_TRUE(log.empty());
}

// A window closed before its posted commands come off the queue does not run them, although
// its deletion is itself deferred; nor does a closed document.
TEST_F(CommandTest, PostedCommandToAClosedWindowIsDropped)
{
    view->onCommand(7030, [] { note("view"); });
    doc->onCommand(7031, [] { note("document"); });
    frame->onCommand(7032, [] { note("frame"); });
    fw::ChildFrame* second = doc->GetDocTemplate()->CreateNewFrame(doc);
    doc->GetDocTemplate()->InitialUpdateFrame(second, doc);
    second->onCommand(7032, [] { note("second frame"); });

    fw::postCommand(second, 7032);
    fw::postCommand(second->GetActiveView(), 7031);
    ASSERT_TRUE(second->Close());
    fw::postCommand(frame, 7032);
    flush();
    EXPECT_EQ(log, Log{"frame"}); // the document stays with its first window

    log.clear();
    fw::postCommand(view, 7030);
    fw::postCommand(view, 7031);
    fw::postCommand(doc, 7031);
    fw::postCommand(frame, 7032);
    doc->OnCloseDocument();
    flush();
    EXPECT_TRUE(log.empty());
}

// While long work runs the user's commands are ignored and posted ones wait for its end,
// keeping the order in which they were posted (also behind one still queued at the end).
TEST_F(CommandTest, BusyBlocksUserCommandsAndDefersPostedOnes)
{
    doc->onCommand(7020, [] { note("user"); });
    doc->onCommand(7021, [] { note("posted"); });
    doc->onCommand(7022, [] { note("posted later"); });
    QAction* action = app->action(7020);
    flush();
    ASSERT_TRUE(action->isEnabled());

    app->beginBusy();
    EXPECT_FALSE(action->isEnabled());
    action->trigger();
    fw::postCommand(doc, 7021);
    flush();
    EXPECT_TRUE(log.empty());

    fw::postCommand(doc, 7022); // still in the queue when the work ends
    app->endBusy();
    flush();
    flush();
    EXPECT_EQ(log, (Log{"posted", "posted later"}));
    EXPECT_TRUE(action->isEnabled());
}
