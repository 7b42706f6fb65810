#include "QuoralApp.h"

#include "MainFrame.h"

#include "framework/ChildFrame.h"
#include "framework/DocTemplate.h"
#include "framework/Document.h"
#include "framework/View.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

// Until the database document arrives the one template shows an empty page.
class CEmptyView : public fw::View {
public:
    explicit CEmptyView(fw::Document* doc) : fw::View(doc)
    {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel(this));
    }
};

class CChildFrame : public fw::ChildFrame {
public:
    CChildFrame() { setAlwaysMaximized(true); }
};

} // namespace

CQuoralApp::CQuoralApp() : fw::Application(QStringLiteral("Quoral"))
{
    onCommand(fw::ID_FILE_NEW, [this] { OnFileNew(); });
}

CQuoralApp::~CQuoralApp()
{
    delete m_pMainFrame;
}

bool CQuoralApp::InitInstance()
{
    LoadStdProfileSettings(4);

    m_pDocTemplate = AddDocTemplate(std::make_unique<fw::DocTemplate>(
        100, QStringLiteral("Quoral - Banco de Dados\n\nQuoral\n\n\nQuoral.Document\nQuoral Document"),
        [] { return new fw::Document; }, [] { return new CChildFrame; },
        [](fw::Document* doc) { return new CEmptyView(doc); }));

    m_pMainFrame = new CMainFrame;
    setMainFrame(m_pMainFrame);
    m_pMainFrame->showMaximized();

    return OnFileNew() != nullptr;
}
