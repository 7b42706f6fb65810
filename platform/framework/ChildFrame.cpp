#include "ChildFrame.h"

#include "Application.h"
#include "Document.h"
#include "MainFrame.h"
#include "MessageBox.h"
#include "ProgressDialog.h"
#include "View.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QVBoxLayout>

#include <algorithm>

namespace fw {

ChildFrame::ChildFrame(QWidget* parent) : QWidget(parent) {}

ChildFrame::~ChildFrame() = default;

bool ChildFrame::OnCreateClient(CreateContext& ctx)
{
    View* view = CreateView(ctx, this);
    if (!view)
        return false;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    return true;
}

View* ChildFrame::CreateView(CreateContext& ctx, QWidget* parent)
{
    if (!ctx.newView || !ctx.document)
        return nullptr;
    View* view = ctx.newView(ctx.document);
    if (!view)
        return nullptr;
    if (view->GetDocument() != ctx.document)
        ctx.document->AddView(view);
    if (!m_pDocument)
        m_pDocument = ctx.document;
    view->setParent(parent ? parent : this);
    return view;
}

void ChildFrame::SetActiveView(View* view)
{
    if (view == m_pActiveView)
        return;
    View* old = m_pActiveView;
    m_pActiveView = view;
    if (old)
        old->OnActivateView(false, view, old);
    if (view)
        view->OnActivateView(true, view, old);
    requestIdleUpdate();
}

Document* ChildFrame::GetActiveDocument() const
{
    if (m_pActiveView)
        return m_pActiveView->GetDocument();
    if (m_pDocument)
        return m_pDocument;
    for (View* v : views())
        if (v->GetDocument())
            return v->GetDocument();
    return nullptr;
}

std::vector<View*> ChildFrame::views() const
{
    std::vector<View*> result;
    for (View* v : findChildren<View*>())
        if (v->GetParentFrame() == this)
            result.push_back(v);
    return result;
}

QMdiSubWindow* ChildFrame::subWindow() const
{
    return qobject_cast<QMdiSubWindow*>(parentWidget());
}

void ChildFrame::ActivateFrame()
{
    // A closing window has left the area: shown now, it would be a window of its own.
    if (m_bClosing)
        return;
    QMdiSubWindow* sub = subWindow();
    QWidget* w = sub ? static_cast<QWidget*>(sub) : this;
    if (m_bAlwaysMaximized)
        w->showMaximized();
    else
        w->show();
    if (sub && sub->mdiArea())
        sub->mdiArea()->setActiveSubWindow(sub);
    if (auto* app = Application::instance(); app && app->mainFrame())
        app->mainFrame()->OnUpdateFrameTitle();
    requestIdleUpdate();
}

ChildFrame* ChildFrame::successor() const
{
    QMdiSubWindow* sub = subWindow();
    QMdiArea* area = sub ? sub->mdiArea() : nullptr;
    if (!area || area->currentSubWindow() != sub)
        return nullptr;
    const auto takesOver = [this](ChildFrame* other) {
        const Document* doc = other ? other->GetActiveDocument() : nullptr;
        return other && other != this && !other->isClosing() && !(doc && doc->isClosing()) &&
               !(other->subWindow() && other->subWindow()->isHidden());
    };
    const QList<QMdiSubWindow*> used = area->subWindowList(QMdiArea::ActivationHistoryOrder);
    const auto usedLast = [&](const auto& accepts) -> ChildFrame* {
        for (auto it = used.rbegin(); it != used.rend(); ++it)
            if (auto* other = qobject_cast<ChildFrame*>((*it)->widget()); takesOver(other) && accepts(other))
                return other;
        return nullptr;
    };
    // The active window of a document hands over to the window of the same document used last,
    // so the document's commands stay where they were; left alone, the area would pick by
    // creation order.
    if (Document* doc = GetActiveDocument()) {
        const auto frames = doc->frames();
        if (ChildFrame* same = usedLast([&frames](ChildFrame* other) {
                return std::find(frames.begin(), frames.end(), other) != frames.end();
            }))
            return same;
    }
    // A window opened from another (a report from a model) gives the focus back to it; else the
    // window used last takes over.
    if (takesOver(m_pOpener))
        return m_pOpener;
    return usedLast([](ChildFrame*) { return true; });
}

void ChildFrame::DestroyFrame()
{
    const QPointer<ChildFrame> heir = successor();
    if (!m_bClosing) {
        m_bClosing = true;
        emit closed(this);
    }
    retire();
    m_pDocument = nullptr;
    for (View* v : views())
        v->retire();
    QMdiSubWindow* sub = subWindow();
    if (sub) {
        sub->hide();
        if (QMdiArea* area = sub->mdiArea())
            area->removeSubWindow(sub);
        // Out of the area the sub-window is a window of its own, and a maximised one shows
        // itself again: it must stay hidden until it goes, or the program's end would close
        // it a second time.
        sub->hide();
        sub->deleteLater();
    } else {
        hide();
        deleteLater();
    }
    if (heir && !heir->isClosing())
        heir->ActivateFrame();
    else if (auto* app = Application::instance(); app && app->mainFrame())
        app->mainFrame()->OnUpdateFrameTitle();
}

void ChildFrame::OnUpdateFrameTitle()
{
    Document* doc = GetActiveDocument();
    QString title = doc ? doc->GetTitle() : QString();
    if (doc) {
        // A document shown in several frames numbers them, "name:1", "name:2".
        auto frames = doc->frames();
        if (frames.size() > 1) {
            auto it = std::find(frames.begin(), frames.end(), this);
            title += QStringLiteral(":%1").arg(it - frames.begin() + 1);
        }
    }
    setWindowTitle(title);
    if (QMdiSubWindow* sub = subWindow())
        sub->setWindowTitle(title);
    if (auto* app = Application::instance(); app && app->mainFrame() && app->mainFrame()->MDIGetActive() == this)
        app->mainFrame()->OnUpdateFrameTitle();
}

bool ChildFrame::routeLocal(CommandId id, CmdPhase phase, CmdUI* ui)
{
    if (m_pActiveView)
        return m_pActiveView->OnCmdMsg(id, phase, ui) || handleOwn(id, phase, ui);
    if (handleOwn(id, phase, ui))
        return true;
    // Until the user works in one of its views, the frame's own handlers come first and its
    // document still answers the rest: a window on show offers its document's commands
    // without a click into it first.
    Document* doc = GetActiveDocument();
    return doc && doc->OnCmdMsg(id, phase, ui);
}

bool ChildFrame::OnCmdMsg(CommandId id, CmdPhase phase, CmdUI* ui)
{
    if (routeLocal(id, phase, ui))
        return true;
    Application* app = Application::instance();
    return app && app->OnCmdMsg(id, phase, ui);
}

bool ChildFrame::Close()
{
    // A frame already on its way out has had its document's question.
    if (m_bClosing)
        return true;
    const QPointer<ChildFrame> self(this);
    Document* doc = GetActiveDocument();
    if (doc && !doc->CanCloseFrame(this))
        return false;
    // The question waits in a loop of its own, where posted calls run: the frame may have gone
    // meanwhile, with its document.
    if (!self || m_bClosing)
        return true;
    const auto frames = doc ? doc->frames() : std::vector<ChildFrame*>{};
    if (doc && doc->m_bAutoDelete && frames.size() == 1 && frames.front() == this) {
        doc->OnCloseDocument(); // the last frame: the document goes, and takes the frame with it
        return true;
    }
    DestroyFrame();
    return true;
}

void ChildFrame::closeEvent(QCloseEvent* event)
{
    // The frame and its sub-window go through Close; the event itself is never taken, but by
    // a frame already on its way out.
    // While long work runs the window stays: the work may be using its document.
    if (m_bClosing) {
        event->accept();
        return;
    }
    event->ignore();
    if (auto* app = Application::instance(); app && app->isBusy()) {
        // As the main window does: the user learns why the window stays.
        AfxMessageBox(jobRunningMessage(QStringLiteral("esta janela")), MB_ICONINFORMATION);
        return;
    }
    Close();
}

void postClose(QWidget* window)
{
    QPointer<QWidget> guard(window);
    // Like a posted command, it waits for long work to end.
    postCall([guard] {
        if (!guard)
            return;
        if (auto* frame = qobject_cast<ChildFrame*>(guard.data())) {
            // A frame closed meanwhile waits only for its deletion.
            if (auto alive = frame->lifeToken().lock(); alive && *alive)
                frame->Close();
        }
        else
            guard->close();
    });
}

} // namespace fw
