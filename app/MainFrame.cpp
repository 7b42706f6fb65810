#include "MainFrame.h"

#include "framework/Application.h"
#include "framework/Profile.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEvent>

namespace {
const QString kSettings = QStringLiteral("Settings");
}

CMainFrame::CMainFrame()
{
    m_nControlTheme = fw::Profile::GetInt(kSettings, QStringLiteral("Theme"), 5);
    m_bTreeView = fw::Profile::GetInt(kSettings, QStringLiteral("TreeView"), 1) != 0;
    m_bTabView = fw::Profile::GetInt(kSettings, QStringLiteral("TabView"), 1) != 0;
    m_bPreviewView = fw::Profile::GetInt(kSettings, QStringLiteral("PreviewView"), 1) != 0;
    resize(1024, 700);
}

CMainFrame::~CMainFrame()
{
    fw::Profile::WriteInt(kSettings, QStringLiteral("Theme"), m_nControlTheme);
    fw::Profile::WriteInt(kSettings, QStringLiteral("TreeView"), m_bTreeView ? 1 : 0);
    fw::Profile::WriteInt(kSettings, QStringLiteral("TabView"), m_bTabView ? 1 : 0);
    fw::Profile::WriteInt(kSettings, QStringLiteral("PreviewView"), m_bPreviewView ? 1 : 0);
}

void CMainFrame::changeEvent(QEvent* event)
{
    fw::MainFrame::changeEvent(event);
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event)
{
    fw::MainFrame::dragEnterEvent(event);
}

void CMainFrame::dropEvent(QDropEvent* event)
{
    fw::MainFrame::dropEvent(event);
}

CMainFrame* GetMainFrame()
{
    auto* app = fw::Application::instance();
    return app ? qobject_cast<CMainFrame*>(app->mainFrame()) : nullptr;
}
