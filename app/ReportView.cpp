#include "ReportView.h"

#include "QuoralDoc.h"

CRecordsReportControl::CRecordsReportControl(QWidget* parent) : kit::ReportControl(parent) {}

bool CRecordsReportControl::OnFocusChanging(kit::ReportRow* newRow, kit::ReportColumn* newColumn)
{
    return kit::ReportControl::OnFocusChanging(newRow, newColumn);
}

void CRecordsReportControl::OnKeyDown(QKeyEvent* event)
{
    kit::ReportControl::OnKeyDown(event);
}

CReportView::CReportView(fw::Document* doc, QWidget* parent) : kit::ReportView(doc, parent) {}

CReportView::~CReportView() = default;

CQuoralDoc* CReportView::GetDocument() const
{
    return qobject_cast<CQuoralDoc*>(fw::View::GetDocument());
}

void CReportView::OnInitialUpdate()
{
    kit::ReportView::OnInitialUpdate();
}
