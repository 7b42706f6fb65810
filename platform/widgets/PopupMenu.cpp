/*
 * Builds menus from MenuDef rows and adds what QMenu lacks: keyboard travel in and out of embedded
 * galleries, large icons and a recent files section. addItems turns each row into an action, a
 * submenu or a widget action, with m_bars and m_owner passed down to submenus. Key presses go
 * first to a focused gallery, then to the arrow handling here, then to QMenu. m_choosing links the
 * key and mouse handlers to hideEvent, which runs inside them and needs to know whether an entry
 * is being chosen. TrackPopupMenu stands apart: it uses a plain QMenu and reports the choice.
 */
#include "PopupMenu.h"

#include "CommandBars.h"
#include "Gallery.h"
#include "GalleryControl.h"
#include "ToolTip.h"
#include "WindowList.h"

#include "framework/Application.h"
#include "framework/Ids.h"

#include <QAction>
#include <QActionEvent>
#include <QApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QPointer>
#include <QProxyStyle>
#include <QScopedValueRollback>
#include <QWidgetAction>

namespace kit {

namespace {

// Menu entries drawn with 32-pixel icons.
class LargeIconStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    // QMenu takes its icon size from this metric; the other metrics pass through.
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        if (metric == PM_SmallIconSize)
            return 32;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

} // namespace

PopupMenu::PopupMenu(const CommandBars* bars, fw::CommandTarget* owner, QWidget* parent)
    : QMenu(parent), m_bars(bars), m_owner(owner)
{
    if (auto* app = fw::Application::instance())
        app->watchMenu(this);
    // The pointer on another entry takes the keys back from a gallery.
    connect(this, &QMenu::hovered, this, [this](QAction* action) {
        if (focusedGallery() && !qobject_cast<QWidgetAction*>(action))
            setFocus(Qt::OtherFocusReason);
    });
}

// Climbs from the application's focus widget, because the focus may be on a child inside the
// gallery. The climb ends at this menu, and a gallery that is not inside it gives null.
ControlGallery* PopupMenu::focusedGallery() const
{
    for (QWidget* w = QApplication::focusWidget(); w && w != this; w = w->parentWidget())
        if (auto* g = qobject_cast<ControlGallery*>(w))
            return isAncestorOf(g) ? g : nullptr;
    return nullptr;
}

QAction* PopupMenu::holderOf(const ControlGallery* gallery) const
{
    for (QAction* a : actions())
        if (auto* w = qobject_cast<QWidgetAction*>(a); w && w->defaultWidget() == gallery)
            return a;
    return nullptr;
}

// Finds the next visible, enabled entry that is no separator, without wrapping round; null means
// the edge was reached. Without a start, down begins at -1 and so tries entry 0 first, while up
// begins at the list's size and tries the last.
QAction* PopupMenu::neighbour(QAction* from, int direction) const
{
    const QList<QAction*> list = actions();
    int i = from ? int(list.indexOf(from)) : (direction > 0 ? -1 : int(list.size()));
    for (i += direction; i >= 0 && i < list.size(); i += direction) {
        QAction* a = list[i];
        if (a->isVisible() && !a->isSeparator() && a->isEnabled())
            return a;
    }
    return nullptr;
}

// Gives the keys either to the gallery an action holds or to the menu with that action
// highlighted. The highlight is cleared before a gallery takes over, so that two places do not
// look current. False means there was nowhere to go.
bool PopupMenu::moveTo(QAction* action, int direction)
{
    if (!action)
        return false;
    if (auto* holder = qobject_cast<QWidgetAction*>(action)) {
        if (auto* g = qobject_cast<ControlGallery*>(holder->defaultWidget())) {
            setActiveAction(nullptr);
            g->setFocus(Qt::TabFocusReason);
            g->enterFrom(direction);
            return true;
        }
    }
    setFocus(Qt::OtherFocusReason);
    setActiveAction(action);
    return true;
}

void PopupMenu::keyPressEvent(QKeyEvent* event)
{
    ControlGallery* gallery = focusedGallery();
    // A key the gallery ignores travels up to its parent, this menu, while sendEvent is still
    // running. The flag lets that nested call skip the forwarding and handle the key itself
    // instead of sending it round again.
    if (gallery && !m_forwarding) {
        // A key sent to the menu itself belongs to the gallery that has the focus.
        m_forwarding = true;
        event->accept();
        QCoreApplication::sendEvent(gallery, event);
        m_forwarding = false;
        if (event->isAccepted())
            return;
    }
    const int key = event->key();
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
        const int direction = key == Qt::Key_Down ? 1 : -1;
        // Out of the gallery at its edge, or into the gallery next to the current entry.
        QAction* from = gallery ? holderOf(gallery) : activeAction();
        QAction* next = neighbour(from, direction);
        // Steps between two plain entries are left to QMenu, wrapping included. Leaving a gallery,
        // or entering one, is done here.
        if (gallery || qobject_cast<QWidgetAction*>(next)) {
            if (moveTo(next, direction))
                event->accept();
            return;
        }
    }
    // Letters and digits count because they can pick an entry by its mnemonic. The flag holds only
    // while QMenu handles the key, so a menu that hides for another reason closes nothing below
    // it.
    const bool chooses = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space
                         || key == Qt::Key_Select || (!event->text().isEmpty() && event->text().at(0).isLetterOrNumber());
    const QScopedValueRollback choosing(m_choosing, chooses);
    QMenu::keyPressEvent(event);
}

void PopupMenu::mouseReleaseEvent(QMouseEvent* event)
{
    const QScopedValueRollback choosing(m_choosing, true);
    QMenu::mouseReleaseEvent(event);
}

void PopupMenu::hideEvent(QHideEvent* event)
{
    const QAction* entry = activeAction(); // the menu forgets it as it hides
    QMenu::hideEvent(event);
    // The menu hides itself and the menus it came from before the entry's command runs; a popup
    // it stands over (the folded group it was opened from) would stay and take the mouse.
    if (!m_choosing || !entry || !entry->isEnabled() || entry->isSeparator() || entry->menu()
        || qobject_cast<const QWidgetAction*>(entry))
        return;
    // Menus it came from are the menu's own to hide.
    if (QWidget* below = QApplication::activePopupWidget(); below && below != this && !qobject_cast<QMenu*>(below))
        closePopupsOf(this);
}

void PopupMenu::setLargeIcons(bool on)
{
    if (on == m_largeIcons)
        return;
    m_largeIcons = on;
    if (on) {
        auto* style = new LargeIconStyle;
        // setStyle does not take ownership, so the menu becomes the style's parent and deletes it.
        style->setParent(this);
        setStyle(style);
    } else {
        setStyle(nullptr);
    }
}

// Runs for added and changed actions alike, so an action made checkable later loses its icon too.
// Hiding the icon raises another change event; the isIconVisibleInMenu test ends that loop.
void PopupMenu::actionEvent(QActionEvent* event)
{
    QMenu::actionEvent(event);
    if (event->type() == QEvent::ActionRemoved)
        return;
    QAction* a = event->action();
    if (a && a->isCheckable() && a->isIconVisibleInMenu())
        a->setIconVisibleInMenu(false);
}

void PopupMenu::addItems(const std::vector<MenuDef>& items)
{
    for (const MenuDef& def : items)
        addItem(def);
}

// Adds one row at the end. Submenus are filled by the same route, so they may nest to any depth.
void PopupMenu::addItem(const MenuDef& def)
{
    switch (def.kind) {
    case MenuDef::Command: {
        QAction* action = commandAction(def.id, m_bars, m_owner, this, def.text);
        addAction(action);
        break;
    }
    case MenuDef::Separator:
        addSeparator();
        break;
    case MenuDef::Submenu: {
        auto* sub = new PopupMenu(m_bars, m_owner, this);
        sub->setTitle(def.text);
        if (def.id)
            sub->setObjectName(QString::number(def.id));
        sub->addItems(def.items);
        addMenu(sub);
        break;
    }
    case MenuDef::Gallery: {
        const GalleryDef& g = def.gallery;
        auto* gallery = new ControlGallery;
        // Items given in the row win over those the bars hold under the gallery's id; with
        // neither, the gallery gets null.
        GalleryItems* items = g.items ? g.items : (m_bars ? m_bars->galleryItems(g.id) : nullptr);
        gallery->setItems(items);
        gallery->setShowLabels(g.labels);
        gallery->setShowScrollBar(g.scrollBar);
        gallery->setPreferredSize(QSize(g.width, g.height));
        if (g.id)
            gallery->setCommand(g.id, commandAction(g.id, m_bars, m_owner, gallery));
        if (m_bars && m_bars->GetToolTipContext())
            m_bars->GetToolTipContext()->install(gallery);
        else
            ToolTipContext::defaultContext()->install(gallery);
        auto* holder = new QWidgetAction(this);
        // The widget action owns the gallery from here on.
        holder->setDefaultWidget(gallery);
        addAction(holder);
        break;
    }
    case MenuDef::WindowList: {
        const CommandBars* bars = m_bars;
        new WindowList(this, [bars]() -> QMdiArea* { return bars ? bars->mdiArea() : nullptr; });
        break;
    }
    case MenuDef::RecentFiles:
        addRecentFiles(def);
        break;
    }
}

// Adds a disabled placeholder and the application's shared recent file actions, then decides on
// every opening which of them to show. With two files in the list, two entries show and the
// placeholder hides; with none, the placeholder stands alone. Without an application there are no
// entries, so it always shows.
void PopupMenu::addRecentFiles(const MenuDef& def)
{
    auto* placeholder = new QAction(def.text.isEmpty() ? QStringLiteral("Arquivos recentes") : def.text, this);
    placeholder->setEnabled(false);
    addAction(placeholder);
    QList<QAction*> entries;
    if (auto* app = fw::Application::instance()) {
        for (int id = fw::ID_FILE_MRU_FILE1; id <= fw::ID_FILE_MRU_LAST; ++id) {
            QAction* a = app->action(id);
            addAction(a);
            entries << a;
        }
    }
    // Asked afresh each time: a hidden action reads as disabled, so the state the update pass
    // left on it cannot tell whether the list has grown.
    connect(this, &QMenu::aboutToShow, this, [placeholder, entries] {
        auto* app = fw::Application::instance();
        bool any = false;
        for (QAction* a : entries) {
            fw::CmdUI ui(a->data().toInt(), a);
            if (app)
                app->commandRoot()->UpdateCommand(ui);
            // A handler that enables the command but sets no text does not count as a file.
            const bool present = app && ui.enabled() && ui.textSet() && !ui.text().isEmpty();
            if (present)
                a->setText(ui.text());
            a->setVisible(present);
            // Enabled explicitly, since the state left from when the entry was hidden may still be
            // off.
            if (present)
                a->setEnabled(true);
            any = any || present;
        }
        placeholder->setVisible(!any);
    });
}

QList<ControlGallery*> PopupMenu::galleries() const
{
    return findChildren<ControlGallery*>();
}

// A submenu's ids are inserted where the submenu stands. Entries with no numeric id, or with id 0,
// are left out, but hidden entries are counted: visibility is not asked.
std::vector<int> PopupMenu::commandIds() const
{
    std::vector<int> ids;
    for (QAction* a : actions()) {
        if (a->menu()) {
            if (auto* sub = qobject_cast<PopupMenu*>(a->menu())) {
                const std::vector<int> inner = sub->commandIds();
                ids.insert(ids.end(), inner.begin(), inner.end());
            }
            continue;
        }
        if (auto* w = qobject_cast<QWidgetAction*>(a)) {
            if (auto* g = qobject_cast<ControlGallery*>(w->defaultWidget()); g && g->commandId())
                ids.push_back(g->commandId());
            continue;
        }
        bool ok = false;
        const int id = a->data().toInt(&ok);
        if (ok && id && !a->isSeparator())
            ids.push_back(id);
    }
    return ids;
}

// Fills a temporary menu, blocks until it closes and reads the id from the chosen action before
// the menu and its actions go. No command is bound to the actions, so choosing one runs nothing.
int PopupMenu::TrackPopupMenu(const std::vector<MenuDef>& items, const QPoint& globalPos,
                              fw::CommandTarget* target, QWidget* parent)
{
    QMenu menu(parent);
    // A std::function held by reference, so that the lambda can call itself for submenus.
    std::function<void(QMenu*, const std::vector<MenuDef>&)> fill = [&](QMenu* m, const std::vector<MenuDef>& rows) {
        for (const MenuDef& def : rows) {
            switch (def.kind) {
            case MenuDef::Separator:
                m->addSeparator();
                break;
            case MenuDef::Submenu: {
                QMenu* sub = m->addMenu(def.text);
                fill(sub, def.items);
                break;
            }
            case MenuDef::Command: {
                const QString text = def.text.isEmpty() ? commandText(def.id).caption : def.text;
                QAction* a = m->addAction(text);
                a->setData(def.id);
                a->setStatusTip(commandText(def.id).prompt);
                if (target) {
                    fw::CmdUI ui(def.id, a);
                    target->UpdateCommand(ui);
                    a->setEnabled(ui.enabled());
                    // A negative check means the handler set no check state, and the entry then
                    // stays without a mark.
                    if (ui.check() >= 0) {
                        a->setCheckable(true);
                        a->setChecked(ui.check() != 0);
                    }
                    if (ui.textSet())
                        a->setText(ui.text());
                }
                break;
            }
            default:
                // Galleries and lists have no command to return.
                break;
            }
        }
    };
    fill(&menu, items);
    QAction* chosen = menu.exec(globalPos);
    return chosen ? chosen->data().toInt() : 0;
}

} // namespace kit
