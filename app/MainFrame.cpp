#include "MainFrame.h"

#include "framework/Application.h"

#include <QAction>
#include <QFrame>
#include <QKeySequence>

CMainFrame::CMainFrame() : m_pRibbon(new QFrame(this))
{
    // The ribbon's place above the MDI area; its tabs come with the shell.
    m_pRibbon->setObjectName(QStringLiteral("ribbon"));
    static_cast<QFrame*>(m_pRibbon)->setFrameShape(QFrame::StyledPanel);
    m_pRibbon->setMinimumHeight(96);
    setMenuWidget(m_pRibbon);

    auto* app = fw::Application::instance();
    struct Accel {
        fw::CommandId id;
        QKeySequence key;
    };
    for (const Accel& a : {Accel{fw::ID_FILE_NEW, QKeySequence(Qt::CTRL | Qt::Key_N)},
                           Accel{fw::ID_FILE_CLOSE, QKeySequence(Qt::CTRL | Qt::Key_F4)},
                           Accel{fw::ID_APP_EXIT, QKeySequence(Qt::ALT | Qt::Key_F4)}}) {
        QAction* action = app->action(a.id);
        action->setShortcut(a.key);
        addAction(action);
    }
    resize(1024, 700);
}

CMainFrame::~CMainFrame() = default;
