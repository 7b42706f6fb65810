#include "DocChildFrame.h"

#include "framework/Application.h"
#include "widgets/Icons.h"

#include <QMdiSubWindow>

CDocChildFrame::CDocChildFrame(QWidget* parent) : fw::ChildFrame(parent)
{
    setAlwaysMaximized(true);
    setWindowIcon(kit::commandIcon(274));
}

void CDocChildFrame::ActivateFrame()
{
    fw::ChildFrame::ActivateFrame();
    if (QMdiSubWindow* sub = subWindow()) {
        sub->setWindowIcon(windowIcon());
        sub->showMaximized();
    }
    // the ribbon shows the report's commands at once, not at the next idle pass
    fw::requestIdleUpdate();
    update();
}
