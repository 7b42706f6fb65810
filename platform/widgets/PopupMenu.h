#pragma once
// Popup menus built from menu rows: command entries bound to the commands' actions (the
// update pass enables and checks them before the menu opens), separators, submenus, galleries,
// the window list and the recent files. Also the tracked menu that returns the chosen command
// instead of running it.

#include "CommandBarDefs.h"

#include <QMenu>
#include <QPointer>

#include <vector>

namespace fw {
class CommandTarget;
}

namespace kit {

class CommandBars;
class ControlGallery;

class PopupMenu : public QMenu {
    Q_OBJECT
public:
    // Commands go to the owner (null: the main route); icons, galleries and the window list
    // come from the bars (may be null).
    explicit PopupMenu(const CommandBars* bars, fw::CommandTarget* owner = nullptr, QWidget* parent = nullptr);

    void addItems(const std::vector<MenuDef>& items);
    // Entries with 32-pixel icons (the system button's menu).
    void setLargeIcons(bool on);
    bool hasLargeIcons() const { return m_largeIcons; }

    // The galleries this menu and its submenus hold.
    QList<ControlGallery*> galleries() const;
    // The command ids of the entries, submenus included, in order.
    std::vector<int> commandIds() const;

    // Shows the entries at the point and returns the id of the entry chosen (0: none), without
    // running it. Each entry is enabled and checked by the target's update handlers first (a
    // command the target does not handle shows disabled); without a target all are enabled.
    static int TrackPopupMenu(const std::vector<MenuDef>& items, const QPoint& globalPos,
                              fw::CommandTarget* target, QWidget* parent = nullptr);

protected:
    // The arrows move into and out of the galleries the menu holds; keys go to a gallery that
    // has the focus.
    void keyPressEvent(QKeyEvent* event) override;
    // An entry chosen in a menu that stands over another popup (a folded group's) closes that
    // popup too before its command runs, as a control chosen in the popup does.
    void mouseReleaseEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    // An entry that carries a state shows it as a check mark: the menu draws a checked entry's
    // icon in place of the mark, so such an entry shows no icon here.
    void actionEvent(QActionEvent* event) override;

private:
    ControlGallery* focusedGallery() const;
    QAction* holderOf(const ControlGallery* gallery) const;
    QAction* neighbour(QAction* from, int direction) const;
    bool moveTo(QAction* action, int direction);
    void addItem(const MenuDef& def);
    void addWindowList(const MenuDef& def);
    void addRecentFiles(const MenuDef& def);

    const CommandBars* m_bars;
    fw::CommandTarget* m_owner;
    bool m_largeIcons = false;
    bool m_forwarding = false;
    bool m_choosing = false; // a click or a key that may choose the active entry is at work
};

} // namespace kit
