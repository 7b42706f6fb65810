#pragma once
// The application object: brings the program up (settings, template, main frame, first
// document) and down.

#include "framework/Application.h"

namespace fw {
class DocTemplate;
}

class CMainFrame;

class CQuoralApp : public fw::Application {
    Q_OBJECT
public:
    CQuoralApp();
    ~CQuoralApp() override;

    bool InitInstance() override;

    fw::DocTemplate* m_pDocTemplate = nullptr;

private:
    CMainFrame* m_pMainFrame = nullptr;
};
