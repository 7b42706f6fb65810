#pragma once
// The main window: the MDI area under a ribbon.

#include "framework/MainFrame.h"

class CMainFrame : public fw::MainFrame {
    Q_OBJECT
public:
    CMainFrame();
    ~CMainFrame() override;

    QWidget* ribbon() const { return m_pRibbon; }

private:
    QWidget* m_pRibbon;
};
