#include "DocChildFrame.h"

#include "framework/Application.h"

#include <QMdiSubWindow>

CDocChildFrame::CDocChildFrame(QWidget* parent) : fw::ChildFrame(parent)
{
    setAlwaysMaximized(true);
}

void CDocChildFrame::ActivateFrame()
{
    fw::ChildFrame::ActivateFrame();
    if (QMdiSubWindow* sub = subWindow())
        sub->showMaximized();
    // the ribbon shows the report's commands at once, not at the next idle pass
    fw::requestIdleUpdate();
    update();
}
