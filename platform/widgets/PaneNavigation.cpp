/*
 * Moves the keyboard focus between the panes below a root widget. Each command flattens the widget
 * tree into an ordered list again, so panes opened, closed or hidden in between need no
 * bookkeeping. The pane that holds the focus gives the starting index, and the chosen pane's view
 * is made active before its target widget takes the focus. The command handlers hold only a
 * guarded pointer to the root.
 */
#include "PaneNavigation.h"

#include "AutoHide.h"
#include "DockHost.h"
#include "DockingPane.h"
#include "Splitter.h"

#include "framework/ChildFrame.h"
#include "framework/CommandTarget.h"
#include "framework/View.h"

#include <QApplication>
#include <QMainWindow>
#include <QPointer>

#include <algorithm>

namespace kit {

namespace {

// Searches at any depth, so collect opens up plain containers only where a splitter or dock host
// lies below them.
bool holdsPanes(const QWidget* w)
{
    return !w->findChildren<SplitterWnd*>().isEmpty() || !w->findChildren<DockHost*>().isEmpty();
}

void collect(QWidget* w, std::vector<QWidget*>& out)
{
    // isHidden rather than !isVisible: a widget whose parent alone is hidden still counts.
    if (!w || w->isHidden())
        return;
    if (auto* splitter = qobject_cast<SplitterWnd*>(w)) {
        for (int i = 0; i < splitter->count(); ++i)
            collect(splitter->widget(i), out);
        return;
    }
    if (auto* host = qobject_cast<DockHost*>(w)) {
        collect(host->mainWindow()->centralWidget(), out);
        for (DockingPane* pane : host->manager()->GetPaneList()) {
            // A pane behind another tab, closed or hidden at its edge does not count.
            if (pane->isAutoHidden() || pane->IsClosed() || !pane->isShown())
                continue;
            // The content goes in whole, so a splitter inside a docked pane counts as one pane.
            if (QWidget* content = pane->GetChild())
                out.push_back(content);
        }
        // The loop above passed over auto-hidden panes, so the open one is added here.
        if (AutoHideOverlay* overlay = host->overlay(); overlay->isOpen() && overlay->pane())
            if (QWidget* content = overlay->pane()->GetChild())
                out.push_back(content);
        return;
    }
    if (holdsPanes(w)) {
        for (QWidget* child : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (!child->isWindow())
                collect(child, out);
        return;
    }
    out.push_back(w);
}

} // namespace

std::vector<QWidget*> framePanes(QWidget* root)
{
    std::vector<QWidget*> panes;
    collect(root, panes);
    std::erase_if(panes, [](QWidget* p) { return !paneFocusTarget(p); });
    return panes;
}

QWidget* paneFocusTarget(QWidget* pane)
{
    if (!pane || !pane->isEnabled() || pane->isHidden())
        return nullptr;
    if (pane->focusPolicy() & Qt::TabFocus)
        return pane;
    if (QWidget* proxy = pane->focusProxy(); proxy && proxy->isEnabled() && (proxy->focusPolicy() & Qt::TabFocus))
        return proxy;
    // The focus chain is a ring through the whole window, hence the ancestor test and the stop on
    // returning to the pane.
    for (QWidget* w = pane->nextInFocusChain(); w && w != pane; w = w->nextInFocusChain()) {
        if (pane->isAncestorOf(w) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(pane))
            return w;
    }
    return nullptr;
}

bool activatePane(QWidget* pane)
{
    QWidget* target = paneFocusTarget(pane);
    if (!target)
        return false;
    // The view of the pane becomes its frame's active view, so commands go to it.
    for (QWidget* w = target; w; w = w->parentWidget()) {
        if (auto* view = qobject_cast<fw::View*>(w)) {
            if (fw::ChildFrame* frame = view->GetParentFrame())
                frame->SetActiveView(view);
            break;
        }
        // The pane itself was tested above; a view that merely encloses it is not activated.
        if (w == pane)
            break;
    }
    target->setFocus(Qt::ShortcutFocusReason);
    return true;
}

bool ActivateNextPane(QWidget* root, bool previous)
{
    const std::vector<QWidget*> panes = framePanes(root);
    if (panes.empty())
        return false;
    const QWidget* focus = QApplication::focusWidget();
    int current = -1;
    // Without a focus widget, or with one outside the panes, current stays -1.
    for (int i = 0; i < int(panes.size()); ++i)
        if (focus && (panes[size_t(i)] == focus || panes[size_t(i)]->isAncestorOf(focus))) {
            current = i;
            break;
        }
    const int n = int(panes.size());
    int next;
    // Adding n - 1 steps back without a negative remainder: with three panes, previous from 0
    // gives (0 + 2) % 3 = 2.
    if (current < 0)
        next = previous ? n - 1 : 0;
    else
        next = (current + (previous ? n - 1 : 1)) % n;
    return activatePane(panes[size_t(next)]);
}

void bindPaneCommands(fw::CommandTarget* target, QWidget* root)
{
    if (!target)
        return;
    // The QPointer turns null when root is destroyed, which makes the handlers do nothing and
    // disables both commands.
    QPointer<QWidget> guard(root);
    target->onCommand(fw::ID_NEXT_PANE, [guard] {
        if (guard)
            ActivateNextPane(guard, false);
    });
    target->onCommand(fw::ID_PREV_PANE, [guard] {
        if (guard)
            ActivateNextPane(guard, true);
    });
    // Cheap on purpose: the update pass runs at every idle moment.
    auto update = [guard](fw::CmdUI& ui) { ui.Enable(!guard.isNull()); };
    target->onUpdate(fw::ID_NEXT_PANE, update);
    target->onUpdate(fw::ID_PREV_PANE, update);
}

} // namespace kit
