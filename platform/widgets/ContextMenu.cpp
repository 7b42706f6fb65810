/*
 * Keeps the definitions of menus and of mini tool bars in two maps that share one list of ids, in
 * order of first registration, and builds fresh widgets from them on demand. createMenu() joins
 * the two kinds, putting a bar found by its id above the entries, and showContextMenu() opens the
 * result.
 */
#include "ContextMenu.h"

#include "CommandBars.h"
#include "PopupMenu.h"

#include <QWidgetAction>

#include <algorithm>

namespace kit {

ContextMenus::ContextMenus(CommandBars* bars) : QObject(bars), m_bars(bars) {}

void ContextMenus::Add(int id, const QString& title, const std::vector<MenuDef>& items)
{
    // Registering an id again replaces its definition but keeps its place. An id used for both a
    // menu and a bar is listed once.
    if (!contains(id))
        m_order.push_back(id);
    m_menus[id] = {title, items};
}

void ContextMenus::AddMiniToolBar(const MiniToolBarDef& def)
{
    if (!contains(def.id))
        m_order.push_back(def.id);
    m_miniBars[def.id] = def;
}

bool ContextMenus::contains(int id) const
{
    return std::find(m_order.begin(), m_order.end(), id) != m_order.end();
}

QString ContextMenus::title(int id) const
{
    if (auto it = m_menus.find(id); it != m_menus.end())
        return it->second.title;
    if (auto it = m_miniBars.find(id); it != m_miniBars.end())
        return it->second.title;
    return QString();
}

MiniToolBar* ContextMenus::createMiniToolBar(int id, QWidget* parent) const
{
    auto it = m_miniBars.find(id);
    return it == m_miniBars.end() ? nullptr : new MiniToolBar(it->second, m_bars, parent);
}

PopupMenu* ContextMenus::createMenu(int id, int miniToolBarId, QWidget* parent) const
{
    auto* menu = new PopupMenu(m_bars, nullptr, parent);
    menu->setObjectName(QString::number(id));
    if (MiniToolBar* bar = createMiniToolBar(miniToolBarId)) {
        // The bar stands above the entries, inside the menu, so both take the mouse and keys.
        auto* holder = new QWidgetAction(menu);
        holder->setDefaultWidget(bar);
        menu->addAction(holder);
        menu->addSeparator();
    }
    // An unknown id still gives a menu, without title or entries, so the result is not null.
    if (auto it = m_menus.find(id); it != m_menus.end()) {
        menu->setTitle(it->second.title);
        menu->addItems(it->second.items);
    }
    return menu;
}

void ContextMenus::showContextMenu(int id, const QPoint& globalPos, int miniToolBarId, QWidget* parent) const
{
    PopupMenu* menu = createMenu(id, miniToolBarId, parent);
    // popup() returns while the menu is still open, so the menu must outlive this call and frees
    // itself on closing.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPos);
}

} // namespace kit
