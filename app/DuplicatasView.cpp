#include "DuplicatasView.h"

#include "QuoralDoc.h"
#include "ReportView.h"

CDuplicatasView::CDuplicatasView(fw::Document* doc, QWidget* parent) : kit::ReportView(doc, parent) {}

CDuplicatasView::~CDuplicatasView() = default;

CQuoralDoc* CDuplicatasView::GetDocument() const
{
    return qobject_cast<CQuoralDoc*>(fw::View::GetDocument());
}

void CDuplicatasView::OnInitialUpdate()
{
    kit::ReportView::OnInitialUpdate();
}
