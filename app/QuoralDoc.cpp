#include "QuoralDoc.h"

#include "DuplicatasView.h"
#include "ReportView.h"

CQuoralDoc::CQuoralDoc() = default;

CQuoralDoc::~CQuoralDoc() = default;

bool CQuoralDoc::OnNewDocument()
{
    return fw::Document::OnNewDocument();
}

bool CQuoralDoc::OnOpenDocument(const QString&)
{
    return true;
}

bool CQuoralDoc::OnSaveDocument(const QString&)
{
    return false;
}

void CQuoralDoc::OnCloseDocument()
{
    m_pFrameDuplicatas = nullptr;
    fw::Document::OnCloseDocument();
}

CReportView* CQuoralDoc::GetReportView() const
{
    return findView<CReportView>();
}

CDuplicatasView* CQuoralDoc::GetDuplicatasView() const
{
    return findView<CDuplicatasView>();
}
