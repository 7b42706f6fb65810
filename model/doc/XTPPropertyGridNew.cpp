#include "XTPPropertyGridNew.h"

#include <QToolBar>

CXTPPropertyGridNew::CXTPPropertyGridNew(QWidget* parent) : kit::PropertyGrid(parent)
{
    // Tool bar 6394: the two orders, a separator, then the owner's command.
    LoadToolBar({kit::ID_PROPERTYGRID_CATEGORIZED, kit::ID_PROPERTYGRID_ALPHABETICAL, 0, ID_REGRESSAO_ESTIMATIVA});
    ShowToolBar(true);
}

bool CXTPPropertyGridNew::OnCmdMsg(fw::CommandId id, fw::CmdPhase phase, fw::CmdUI* ui)
{
    if (kit::PropertyGrid::OnCmdMsg(id, phase, ui))
        return true;
    if (id != ID_REGRESSAO_ESTIMATIVA)
        return false;
    // No owner took it: the nearest window around the grid that takes commands.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* target = dynamic_cast<fw::CommandTarget*>(w))
            return target->OnCmdMsg(id, phase, ui);
    return false;
}
