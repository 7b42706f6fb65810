/*
 * Pushes a wait cursor on Qt's override stack and pops it at destruction, provided a QApplication
 * exists at construction.
 */
#include "WaitCursor.h"

#include <QApplication>
#include <QCursor>

namespace fw {

WaitCursor::WaitCursor()
{
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        m_active = true;
    }
}

WaitCursor::~WaitCursor()
{
    if (m_active)
        QApplication::restoreOverrideCursor();
}

void WaitCursor::Restore()
{
    // Changes the top entry without pushing, so the destructor's single pop still balances.
    if (m_active)
        QApplication::changeOverrideCursor(QCursor(Qt::WaitCursor));
}

} // namespace fw
