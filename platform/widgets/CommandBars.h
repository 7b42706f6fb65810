#pragma once
// The command bars of one window (a ribbon, tool bars, context menus and a mini tool bar) with
// what they share: the image manager, the tooltips, the gallery item collections, the window
// list's MDI area and the saved quick-access state. Also the link between a command's action
// and the controls that show it, so that a command or update handler reaches the control's own
// value (combo text, colour, gallery item) through the action it is given:
//
//   onUpdate(6368, [this](fw::CmdUI& ui) {
//       ui.Enable();
//       kit::ControlComboBox::showText(ui.other(), currentFace());   // skips a focused combo
//   });
//   onCommand(6368, [this] {
//       if (auto* combo = kit::firingControl<kit::ControlComboBox>())
//           applyFace(combo->editText());
//   });

#include "CommandBarDefs.h"

#include "framework/CommandTarget.h"

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <vector>

class QAction;
class QIcon;
class QMdiArea;
class QWidget;

namespace kit {

class ContextMenus;
class GalleryItems;
class ImageManager;
class RibbonBar;
class ToolBar;
class ToolTipContext;

// The two halves of a command's string-table entry "prompt\ncaption". An entry without a line
// break is both. The caption may mark its key letter with "&".
struct CommandText {
    QString caption;
    QString prompt;
};
CommandText splitCommandString(const QString& entry);
CommandText commandText(int id);
// The caption without its "&" marks ("&&" stays one "&"); the marked letter when asked.
QString stripMnemonic(const QString& caption, QChar* mnemonic = nullptr);

// --- From an action to its controls -------------------------------------------------------

// Kit controls register here when they show an action's command.
void registerControl(QAction* action, QWidget* control);
QList<QWidget*> controlWidgets(const QObject* action);
template <class T>
QList<T*> controlsOf(const QObject* action)
{
    QList<T*> result;
    for (QWidget* w : controlWidgets(action))
        if (T* t = qobject_cast<T*>(w))
            result.push_back(t);
    return result;
}

// The control whose use runs the command that runs now (a combo's Enter, a gallery's click);
// null for a shortcut, a menu entry, or outside a command.
QWidget* firingWidget();
template <class T>
T* firingControl()
{
    return qobject_cast<T*>(firingWidget());
}
// Runs the action's command as fired by the control.
void fireCommand(QWidget* control, QAction* action);
// A control used in a popup closes the popups, as a menu entry does, before what it starts.
void closePopupsOf(QWidget* control);
// The ribbon group whose control fires the command that runs now (a command that sits in
// several groups may answer each differently); 0 outside a ribbon group's control.
int firingRibbonGroup();
// Marks a control as one of a ribbon group's.
void setRibbonGroupOf(QWidget* control, int group);

// --- Actions --------------------------------------------------------------------------------

// The action a control of the command shows. Without an owner and an own text it is the
// application's one action of the command (the main route); otherwise an action of its own,
// child of parent, whose command goes to the owner (or the main route). Empty text, status
// prompt and icon are filled from the string table and the image manager.
QAction* commandAction(int id, const class CommandBars* bars = nullptr, fw::CommandTarget* owner = nullptr,
                       QObject* parent = nullptr, const QString& text = QString());
// The icon of a command: the image manager's when it has one, else the program's icon table.
QIcon commandBarIcon(int id, const CommandBars* bars);

// One row of an accelerator table: a key and the command it sends.
struct Accelerator {
    QKeySequence key;
    int id;
};

class CommandBars : public QObject {
    Q_OBJECT
public:
    // The bars of a main window, a frame or a dialog.
    explicit CommandBars(QWidget* site);
    ~CommandBars() override;

    QWidget* site() const { return m_site; }

    ImageManager* GetImageManager() const { return m_images.get(); }
    ToolTipContext* GetToolTipContext() const { return m_toolTips; }
    ContextMenus* GetContextMenus() const { return m_contextMenus; }

    // The ribbon, once; a main window shows it above its central widget. The caption is the
    // bar's title (the customise dialog names it).
    RibbonBar* AddRibbonBar(const QString& caption);
    RibbonBar* ribbonBar() const;

    // A tool bar whose commands go to the owner (null: the main route). A main window docks it
    // at the top; in another window it becomes the menu bar of the window's layout.
    ToolBar* Add(const QString& title, fw::CommandTarget* owner = nullptr);
    const std::vector<QPointer<ToolBar>>& toolBars() const { return m_toolBars; }

    // Gallery item collections registered under their ids; galleries whose row names no items
    // take the collection of their id.
    GalleryItems* galleryItems(int id) const;
    void registerGalleryItems(GalleryItems* items);

    // The MDI area whose windows the window list shows (found in the site when unset).
    void setMdiArea(QMdiArea* area);
    QMdiArea* mdiArea() const;

    // Categories of the customise dialog's command list: a name and its commands; the entries
    // of a menu become one category per submenu.
    void addCustomizeCategory(const QString& name, const std::vector<int>& ids);
    void addCustomizeCategories(const std::vector<MenuDef>& menu);
    // The category of every command on the bars, at the end.
    void addAllCommandsCategory(const QString& name);
    struct Category {
        QString name;
        std::vector<int> ids;
    };
    const std::vector<Category>& customizeCategories() const { return m_categories; }
    // The name a command goes by in the customise dialog: its caption, or else the text of its
    // menu entry (a command the string table gives no caption, such as a menu-only entry).
    QString customizeCaption(int id) const;
    // Runs the customise dialog (quick-access commands and options); true when accepted.
    bool Customize();

    // Restores the bars' state (quick-access commands, tooltip options) from the settings
    // section and keeps it there: later changes the user makes are written back at once.
    void LoadCommandBars(const QString& section);
    void SaveCommandBars(const QString& section) const;
    // Writes to the section given to LoadCommandBars, if any.
    void saveState() const;

    // Every command id shown by the bars, in bar order, each once.
    std::vector<int> commandIds() const;

    // The keys of the commands in the site window (several keys may send one command); a
    // command the update pass disables ignores its keys.
    void LoadAccelerators(const std::vector<Accelerator>& table, fw::CommandTarget* owner = nullptr);

    // Runs the command update pass now.
    void UpdateCommandBars();

private:
    QWidget* m_site;
    std::unique_ptr<ImageManager> m_images;
    ToolTipContext* m_toolTips;
    ContextMenus* m_contextMenus;
    QPointer<RibbonBar> m_ribbon;
    std::vector<QPointer<ToolBar>> m_toolBars;
    std::map<int, QPointer<GalleryItems>> m_galleries;
    QPointer<QMdiArea> m_mdiArea;
    std::vector<Category> m_categories;
    std::map<int, QString> m_menuCaptions;
    QString m_stateSection;
};

} // namespace kit
