#include "ChildFrame.h"

#include "QuoralDoc.h"

CChildFrame::CChildFrame(QWidget* parent) : fw::ChildFrame(parent), m_strFiltro(QStringLiteral("TRUE"))
{
    setAlwaysMaximized(true);
}

CChildFrame::~CChildFrame() = default;

bool CChildFrame::OnCreateClient(fw::CreateContext& ctx)
{
    return fw::ChildFrame::OnCreateClient(ctx);
}
