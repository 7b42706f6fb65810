/*
 * Keeps a block of menu entries in step with the sub-windows of an MDI area. The constructor
 * places a hidden separator in the menu and ties refresh to aboutToShow. Each refresh drops the
 * entries of the run before and inserts new ones ahead of that separator, which holds their place.
 */
#include "WindowList.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>

namespace kit {

WindowList::WindowList(QMenu* menu, std::function<QMdiArea*()> area)
    : QObject(menu), m_menu(menu), m_area(std::move(area)), m_marker(new QAction(menu))
{
    m_marker->setVisible(false);
    m_marker->setSeparator(true);
    menu->addAction(m_marker);
    connect(menu, &QMenu::aboutToShow, this, &WindowList::refresh);
}

void WindowList::refresh()
{
    for (QAction* a : std::as_const(m_actions)) {
        m_menu->removeAction(a);
        a->deleteLater();
    }
    m_actions.clear();
    QMdiArea* area = m_area ? m_area() : nullptr;
    const QList<QMdiSubWindow*> windows = area ? area->subWindowList(QMdiArea::CreationOrder) : QList<QMdiSubWindow*>();
    int number = 0;
    for (QMdiSubWindow* sub : windows) {
        if (sub->isHidden())
            continue;
        // Counted after the hidden windows are skipped, so the numbers shown have no gaps.
        ++number;
        QString title = sub->windowTitle();
        if (title.isEmpty() && sub->widget())
            title = sub->widget()->windowTitle();
        title.remove(QStringLiteral("[*]"));
        // Doubled to show as a plain ampersand; the mnemonic's own is added afterwards.
        title.replace(u'&', QStringLiteral("&&"));
        // The tenth window and later ones show the bare title, since a mnemonic is one key.
        const QString text = number < 10 ? QStringLiteral("&%1 %2").arg(number).arg(title) : title;
        auto* action = new QAction(text, m_menu);
        action->setCheckable(true);
        action->setChecked(sub == area->activeSubWindow() || (!area->activeSubWindow() && sub == area->currentSubWindow()));
        // A window or area may go before the entry is clicked; its guarded pointer is then null
        // and the click does nothing.
        QPointer<QMdiSubWindow> target(sub);
        QPointer<QMdiArea> owner(area);
        connect(action, &QAction::triggered, this, [target, owner] {
            if (target && owner) {
                if (target->isMinimized())
                    target->showNormal();
                owner->setActiveSubWindow(target);
            }
        });
        m_menu->insertAction(m_marker, action);
        m_actions << action;
    }
    if (m_actions.isEmpty()) {
        auto* none = new QAction(QStringLiteral("Nenhuma janela aberta"), m_menu);
        none->setEnabled(false);
        m_menu->insertAction(m_marker, none);
        m_actions << none;
    }
}

} // namespace kit
