#pragma once
// The context menus of a window's command bars, by id: their entries (bound to the commands),
// and the mini tool bars that may stand above them.

#include "CommandBarDefs.h"
#include "MiniToolBar.h"

#include <QObject>
#include <QPoint>

#include <map>
#include <vector>

namespace kit {

class CommandBars;
class PopupMenu;

class ContextMenus : public QObject {
    Q_OBJECT
public:
    explicit ContextMenus(CommandBars* bars);

    void Add(int id, const QString& title, const std::vector<MenuDef>& items);
    void AddMiniToolBar(const MiniToolBarDef& def);
    bool contains(int id) const;
    QString title(int id) const;
    // The ids registered (menus and mini tool bars), in order.
    std::vector<int> ids() const { return m_order; }

    // A new menu of the registered entries, with the mini tool bar (when one is named) as its
    // first entry.
    PopupMenu* createMenu(int id, int miniToolBarId = 0, QWidget* parent = nullptr) const;
    MiniToolBar* createMiniToolBar(int id, QWidget* parent = nullptr) const;

    // Shows the context menu at the point; its entries run their commands.
    void showContextMenu(int id, const QPoint& globalPos, int miniToolBarId = 0, QWidget* parent = nullptr) const;

private:
    struct Menu {
        QString title;
        std::vector<MenuDef> items;
    };
    CommandBars* m_bars;
    std::map<int, Menu> m_menus;
    std::map<int, MiniToolBarDef> m_miniBars;
    std::vector<int> m_order;
};

} // namespace kit
