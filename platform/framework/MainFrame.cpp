#include "MainFrame.h"

#include "Application.h"
#include "ChildFrame.h"
#include "Document.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace fw {

MainFrame::MainFrame(QWidget* parent) : QMainWindow(parent), m_mdiArea(new QMdiArea(this))
{
    m_mdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(m_mdiArea);
    connect(m_mdiArea, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
        if (sub) {
            if (auto* f = qobject_cast<ChildFrame*>(sub->widget()); f && f->alwaysMaximized() && !sub->isMaximized())
                sub->showMaximized();
        }
        OnUpdateFrameTitle();
        requestIdleUpdate();
    });
    if (auto* app = Application::instance(); app && !app->mainFrame())
        app->setMainFrame(this);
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
    if (app && (app->isBusy() || !app->SaveAllModified())) {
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
