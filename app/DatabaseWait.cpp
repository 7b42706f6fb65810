#include "DatabaseWait.h"

#include "framework/Application.h"
#include "platform/database/Connection.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>

namespace {

// A wait shorter than this is not felt: the screen stays as it is.
constexpr std::chrono::milliseconds kUnfelt{200};

bool isUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::InputMethod:
        return true;
    default:
        return false;
    }
}

} // namespace

DatabaseWait::DatabaseWait()
{
    sql::setLockWaiter({[this] { begin(); }, [this] { return between(); }, [this] { end(); }});
}

DatabaseWait::~DatabaseWait()
{
    sql::setLockWaiter({});
}

void DatabaseWait::begin()
{
    if (m_depth++ == 0)
        m_since = std::chrono::steady_clock::now();
}

bool DatabaseWait::between()
{
    if (!m_answering && std::chrono::steady_clock::now() - m_since >= kUnfelt) {
        m_answering = true;
        // Commands wait: nothing the user started runs inside the call that waits.
        if (fw::Application* app = fw::Application::instance())
            app->beginBusy();
        qApp->installEventFilter(this);
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    if (m_answering)
        QCoreApplication::processEvents();
    return true;
}

void DatabaseWait::end()
{
    if (--m_depth > 0 || !m_answering)
        return;
    m_answering = false;
    QApplication::restoreOverrideCursor();
    qApp->removeEventFilter(this);
    if (fw::Application* app = fw::Application::instance())
        app->endBusy();
}

bool DatabaseWait::eventFilter(QObject* watched, QEvent* event)
{
    // What the user does while the database is waited for is dropped, not kept for later.
    if (m_answering && isUserInput(event->type()))
        return true;
    return QObject::eventFilter(watched, event);
}
