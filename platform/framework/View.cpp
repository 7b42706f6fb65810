#include "View.h"

#include "ChildFrame.h"
#include "Document.h"

namespace fw {

View::View(Document* doc, QWidget* parent) : QWidget(parent)
{
    if (doc)
        doc->AddView(this);
}

View::~View()
{
    if (m_pDocument)
        m_pDocument->RemoveView(this);
}

ChildFrame* View::GetParentFrame() const
{
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* f = qobject_cast<ChildFrame*>(w))
            return f;
    return nullptr;
}

void View::OnInitialUpdate()
{
    OnUpdate(nullptr, 0, nullptr);
}

void View::OnUpdate(View*, qint64, QObject*)
{
    update();
}

void View::OnActivateView(bool, View*, View*) {}

bool View::OnCmdMsg(CommandId id, CmdPhase phase, CmdUI* ui)
{
    if (handleOwn(id, phase, ui))
        return true;
    return m_pDocument && m_pDocument->OnCmdMsg(id, phase, ui);
}

} // namespace fw
