#include "MainFrame.h"

#include "Application.h"
#include "ChildFrame.h"
#include "DocTemplate.h"
#include "Document.h"
#include "Help.h"
#include "MessageBox.h"
#include "ProgressDialog.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStatusBar>
#include <QWhatsThis>

namespace fw {

MainFrame::MainFrame(QWidget* parent) : QMainWindow(parent), m_mdiArea(new QMdiArea(this))
{
    m_mdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(m_mdiArea);
    connect(m_mdiArea, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
        // A window taken out of the area as it closes is shown no more: parentless, it would
        // stand as a window of its own over the whole program until its deletion.
        if (sub && sub->mdiArea() == m_mdiArea) {
            if (auto* f = qobject_cast<ChildFrame*>(sub->widget());
                f && f->alwaysMaximized() && !f->isClosing() && !sub->isMaximized())
                sub->showMaximized();
        }
        OnUpdateFrameTitle();
        requestIdleUpdate();
    });
    if (auto* app = Application::instance(); app && !app->mainFrame())
        app->setMainFrame(this);

    onCommand(ID_WINDOW_NEW, [this] { OnWindowNew(); });
    onUpdate(ID_WINDOW_NEW, [this](CmdUI& ui) {
        ChildFrame* f = MDIGetActive();
        ui.Enable(f && f->GetActiveDocument() && f->GetActiveDocument()->GetDocTemplate());
    });
    onCommand(ID_WINDOW_ARRANGE, [this] { MDIIconArrange(); });
    onUpdate(ID_WINDOW_ARRANGE, [this](CmdUI& ui) { ui.Enable(!m_mdiArea->subWindowList().isEmpty()); });
    onCommand(ID_VIEW_STATUS_BAR, [this] { OnViewStatusBar(); });
    onUpdate(ID_VIEW_STATUS_BAR, [this](CmdUI& ui) {
        auto* bar = findChild<QStatusBar*>(QString(), Qt::FindDirectChildrenOnly);
        ui.Enable(bar != nullptr);
        ui.SetCheck(bar && !bar->isHidden() ? 1 : 0);
    });
    for (CommandId id : {ID_HELP_FINDER, ID_HELP, ID_DEFAULT_HELP}) {
        onCommand(id, [] { ShowHelp(); });
        onUpdate(id, [](CmdUI& ui) { ui.Enable(HelpAvailable()); });
    }
    onCommand(ID_CONTEXT_HELP, [] { QWhatsThis::enterWhatsThisMode(); });
}

MainFrame::~MainFrame()
{
    // The area reports activation changes while it is torn down; this frame is gone by then.
    m_mdiArea->disconnect(this);
    // Documents still open lose their windows below and update the captions of those left:
    // they must not reach this frame any more.
    if (auto* app = Application::instance(); app && app->mainFrame() == this)
        app->setMainFrame(nullptr);
}

ChildFrame* MainFrame::MDIGetActive() const
{
    // currentSubWindow also answers while the application is not the active one.
    QMdiSubWindow* sub = m_mdiArea->currentSubWindow();
    if (!sub || sub->isHidden())
        return nullptr;
    return qobject_cast<ChildFrame*>(sub->widget());
}

std::vector<ChildFrame*> MainFrame::childFrames() const
{
    std::vector<ChildFrame*> result;
    for (QMdiSubWindow* sub : m_mdiArea->subWindowList(QMdiArea::CreationOrder))
        if (auto* f = qobject_cast<ChildFrame*>(sub->widget()))
            result.push_back(f);
    return result;
}

QMdiSubWindow* MainFrame::addChildFrame(ChildFrame* frame)
{
    auto* sub = new QMdiSubWindow;
    sub->setWidget(frame);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    m_mdiArea->addSubWindow(sub);
    sub->hide();
    return sub;
}

void MainFrame::OnUpdateFrameTitle()
{
    QString title;
    if (auto* app = Application::instance())
        title = app->appName();
    if (ChildFrame* f = MDIGetActive()) {
        if (Document* doc = f->GetActiveDocument(); doc && !doc->GetTitle().isEmpty())
            title += QStringLiteral(" - ") + f->windowTitle();
    }
    setWindowTitle(title);
}

void MainFrame::OnWindowNew()
{
    ChildFrame* active = MDIGetActive();
    Document* doc = active ? active->GetActiveDocument() : nullptr;
    DocTemplate* tmpl = doc ? doc->GetDocTemplate() : nullptr;
    if (!tmpl)
        return;
    if (ChildFrame* frame = tmpl->CreateNewFrame(doc))
        tmpl->InitialUpdateFrame(frame, doc, true);
}

void MainFrame::MDIIconArrange()
{
    // Left to right along the bottom, a new row above when one is full.
    const QRect area = m_mdiArea->viewport()->rect();
    int x = area.left();
    int bottom = area.bottom() + 1;
    int rowHeight = 0;
    for (QMdiSubWindow* sub : m_mdiArea->subWindowList(QMdiArea::CreationOrder)) {
        if (sub->isHidden() || !sub->isMinimized())
            continue;
        const QSize size = sub->size();
        if (x > area.left() && x + size.width() > area.right() + 1) {
            x = area.left();
            bottom -= rowHeight;
            rowHeight = 0;
        }
        sub->move(x, bottom - size.height());
        x += size.width();
        rowHeight = qMax(rowHeight, size.height());
    }
}

void MainFrame::OnViewStatusBar()
{
    if (auto* bar = findChild<QStatusBar*>(QString(), Qt::FindDirectChildrenOnly))
        bar->setVisible(bar->isHidden());
}

bool MainFrame::OnCmdMsg(CommandId id, CmdPhase phase, CmdUI* ui)
{
    if (ChildFrame* f = MDIGetActive(); f && f->routeLocal(id, phase, ui))
        return true;
    if (handleOwn(id, phase, ui))
        return true;
    Application* app = Application::instance();
    return app && app->OnCmdMsg(id, phase, ui);
}

void MainFrame::closeEvent(QCloseEvent* event)
{
    Application* app = Application::instance();
    if (app && app->isBusy()) {
        // The work may be using any document: the window stays until it ends, and the user is
        // told so rather than left to wonder why nothing happened.
        event->ignore();
        AfxMessageBox(jobRunningMessage(QStringLiteral("o programa")), MB_ICONINFORMATION);
        return;
    }
    if (app && !app->SaveAllModified()) {
        event->ignore();
        return;
    }
    if (app)
        app->CloseAllDocuments();
    event->accept();
    QMainWindow::closeEvent(event);
    // The main window's end is the program's end.
    if (app && app->mainFrame() == this)
        QCoreApplication::quit();
}

} // namespace fw
