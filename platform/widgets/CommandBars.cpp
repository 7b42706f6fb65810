/*
 * Holds what the bars of one window share and ties each command's action to the controls that show
 * it. commandAction finds or makes the action, registerControl lists a control under it, and
 * fireCommand triggers it while recording which control was used, so a handler can ask
 * firingWidget() for that control. CommandBars creates the ribbon and tool bars, gathers their
 * commands for the customise dialog, and reads and writes the user's choices through Profile. Bars
 * should exist before LoadCommandBars and addAllCommandsCategory run, since both work on what is
 * there at the time.
 */
#include "CommandBars.h"

#include "CommandBarToolBar.h"
#include "ContextMenu.h"
#include "Customize.h"
#include "Gallery.h"
#include "ImageManager.h"
#include "QuickAccess.h"
#include "RibbonBar.h"
#include "ToolTip.h"
#include "widgets/Icons.h"

#include "framework/Application.h"
#include "framework/Dialog.h"
#include "framework/Profile.h"
#include "framework/StringTable.h"

#include <QAction>
#include <QApplication>
#include <QLayout>
#include <QMainWindow>
#include <QMdiArea>
#include <QPointer>

#include <algorithm>

namespace kit {

// --- Command texts ---------------------------------------------------------------------------

CommandText splitCommandString(const QString& entry)
{
    // "Save the file\nSave" gives the prompt "Save the file" and the caption "Save"; "Save" alone
    // gives both. An entry that ends at the break has an empty caption.
    CommandText text;
    const qsizetype newline = entry.indexOf(u'\n');
    if (newline < 0) {
        text.caption = entry;
        text.prompt = entry;
        return text;
    }
    text.prompt = entry.left(newline);
    text.caption = entry.mid(newline + 1);
    // Only the first line after the break is the caption.
    const qsizetype more = text.caption.indexOf(u'\n');
    if (more >= 0)
        text.caption.truncate(more);
    return text;
}

CommandText commandText(int id)
{
    return splitCommandString(fw::LoadString(id));
}

// The character after an "&" is copied unread, which is how "A&&B" becomes "A&B". "Sal&var" gives
// "Salvar" with the mnemonic "v". Only the first marked letter is reported, and a lone "&" at the
// end stays in the text.
QString stripMnemonic(const QString& caption, QChar* mnemonic)
{
    QString out;
    out.reserve(caption.size());
    if (mnemonic)
        *mnemonic = QChar();
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == u'&' && i + 1 < caption.size()) {
            ++i;
            if (caption[i] != u'&' && mnemonic && mnemonic->isNull())
                *mnemonic = caption[i];
        }
        out += caption[i];
    }
    return out;
}

// --- From an action to its controls -----------------------------------------------------------

namespace {

// Kept as a child of the action, so it goes with it.
class ControlList : public QObject {
public:
    using QObject::QObject;
    // The list does not own the controls. When one is destroyed its entry turns null, so readers
    // skip nulls and the next registration clears them out.
    QList<QPointer<QWidget>> controls;
};

ControlList* controlList(const QObject* action, bool create)
{
    if (!action)
        return nullptr;
    if (auto* list = action->findChild<ControlList*>(QString(), Qt::FindDirectChildrenOnly))
        return list;
    return create ? new ControlList(const_cast<QObject*>(action)) : nullptr;
}

// The control in use and its action, set by fireCommand for the length of the trigger. If the
// command destroys either one, the pointer turns null and firingWidget() answers null.
QPointer<QWidget> g_firing;
QPointer<QAction> g_firingAction;

} // namespace

void registerControl(QAction* action, QWidget* control)
{
    ControlList* list = controlList(action, true);
    if (!list || !control)
        return;
    list->controls.removeAll(nullptr);
    if (!list->controls.contains(control))
        list->controls.push_back(control);
}

// Returns a separate list of the controls still alive, so a caller can go through it while
// controls register or disappear.
QList<QWidget*> controlWidgets(const QObject* action)
{
    QList<QWidget*> result;
    if (ControlList* list = controlList(action, false))
        for (const QPointer<QWidget>& w : list->controls)
            if (w)
                result.push_back(w);
    return result;
}

// Compares the recorded action with the one the application reports as triggering. If a combo's
// command triggers a second action directly, the recorded pair still names the combo, and without
// this check the second command would take the combo's value as its own. With no application the
// recorded control is returned unchecked.
QWidget* firingWidget()
{
    if (!g_firing || !g_firingAction)
        return nullptr;
    // Only while the command of the control's own use runs.
    auto* app = fw::Application::instance();
    if (app && app->triggeringAction() != g_firingAction)
        return nullptr;
    return g_firing;
}

namespace {
constexpr char kRibbonGroup[] = "kitRibbonGroup";
} // namespace

// A control never marked by setRibbonGroupOf has no such property, and the invalid QVariant
// converts to 0, the same answer as for no control.
int firingRibbonGroup()
{
    const QWidget* w = firingWidget();
    return w ? w->property(kRibbonGroup).toInt() : 0;
}

void setRibbonGroupOf(QWidget* control, int group)
{
    if (control)
        control->setProperty(kRibbonGroup, group);
}

// Qt::Popup includes the Window bit, so the whole mask is compared; a test for any common bit
// would also match an ordinary window. A control outside a popup leaves open popups alone.
void closePopupsOf(QWidget* control)
{
    // A dialog the command opens would otherwise stand under a popup that still takes the mouse,
    // and the second click of a double click would give the command again inside it.
    if (!control || (control->window()->windowFlags() & Qt::Popup) != Qt::Popup)
        return;
    // Nested popups close from the innermost outwards. A popup that refuses to close remains the
    // active one, and the check after close() then ends the loop instead of spinning forever.
    while (QWidget* popup = QApplication::activePopupWidget()) {
        popup->close();
        if (QApplication::activePopupWidget() == popup)
            break;
    }
}

void fireCommand(QWidget* control, QAction* action)
{
    if (!action)
        return;
    closePopupsOf(control);
    // A command may fire another control's command before it returns, so the outer pair is kept
    // and put back afterwards. These are QPointers too: an outer control destroyed in the meantime
    // comes back as null.
    QPointer<QWidget> outerControl = g_firing;
    QPointer<QAction> outerAction = g_firingAction;
    g_firing = control;
    g_firingAction = action;
    // The command may destroy the control or the action, so neither argument is used after this
    // call.
    action->trigger();
    g_firing = outerControl;
    g_firingAction = outerAction;
}

// --- Actions -----------------------------------------------------------------------------------

QIcon commandBarIcon(int id, const CommandBars* bars)
{
    // A null icon from the image manager counts as no icon and falls through to the program's
    // table.
    if (bars && bars->GetImageManager() && bars->GetImageManager()->contains(id)) {
        QIcon icon = bars->GetImageManager()->icon(id);
        if (!icon.isNull())
            return icon;
    }
    return commandIcon(id);
}

QAction* commandAction(int id, const CommandBars* bars, fw::CommandTarget* owner, QObject* parent, const QString& text)
{
    auto* app = fw::Application::instance();
    const CommandText strings = commandText(id);
    QAction* action = nullptr;
    // Only a command without an owner and without its own text can share the application's action;
    // a new text or target there would change every control that shows it. The other case gets a
    // new action with the id as its data, bound to the owner when there is an application.
    if (app && !owner && text.isEmpty()) {
        action = app->action(id);
    } else {
        action = new QAction(parent ? parent : static_cast<QObject*>(app));
        action->setData(id);
        action->setObjectName(QString::number(id));
        action->setText(text);
        if (app)
            app->bindAction(action, id, owner);
    }
    // Only empty fields are filled. An entry's own "&Novo...\tCtrl+N" therefore survives, and a
    // shared action keeps its text, prompt and icon when another control asks for it.
    if (action->text().isEmpty())
        action->setText(strings.caption);
    if (action->statusTip().isEmpty() && !strings.prompt.isEmpty())
        action->setStatusTip(strings.prompt);
    if (action->icon().isNull()) {
        const QIcon icon = commandBarIcon(id, bars);
        if (!icon.isNull())
            action->setIcon(icon);
    }
    return action;
}

// --- CommandBars -------------------------------------------------------------------------------

CommandBars::CommandBars(QWidget* site)
    : QObject(site),
      m_site(site),
      m_images(std::make_unique<ImageManager>()),
      m_toolTips(new ToolTipContext(this)),
      m_contextMenus(new ContextMenus(this))
{
}

// Defined here because the unique_ptr needs the complete ImageManager type to delete it, and the
// header only declares that class.
CommandBars::~CommandBars() = default;

// A second call returns the existing ribbon and ignores the new caption.
RibbonBar* CommandBars::AddRibbonBar(const QString& caption)
{
    if (m_ribbon)
        return m_ribbon;
    m_ribbon = new RibbonBar(this, m_site);
    m_ribbon->setWindowTitle(caption);
    m_ribbon->setAccessibleName(caption);
    if (auto* main = qobject_cast<QMainWindow*>(m_site))
        main->setMenuWidget(m_ribbon);
    // Until LoadCommandBars has named a section, saveState has nowhere to write and this signal
    // stores nothing.
    connect(m_ribbon->quickAccess(), &QuickAccessBar::changedByUser, this, &CommandBars::saveState);
    return m_ribbon;
}

ToolBar* CommandBars::Add(const QString& title, fw::CommandTarget* owner)
{
    auto* bar = new ToolBar(title, this, owner, m_site);
    // Outside a main window a layout has room for one menu bar, so the first tool bar takes it. A
    // later one, or one on a site without a layout, is left as a plain child of the site for the
    // caller to place.
    if (auto* main = qobject_cast<QMainWindow*>(m_site))
        main->addToolBar(Qt::TopToolBarArea, bar);
    else if (m_site && m_site->layout() && !m_site->layout()->menuBar())
        m_site->layout()->setMenuBar(bar);
    // A destroyed bar leaves a null entry here, so whoever walks the list must test each pointer,
    // as commandIds does.
    m_toolBars.push_back(bar);
    return bar;
}

RibbonBar* CommandBars::ribbonBar() const
{
    return m_ribbon;
}

void CommandBars::setMdiArea(QMdiArea* area)
{
    m_mdiArea = area;
}

GalleryItems* CommandBars::galleryItems(int id) const
{
    auto it = m_galleries.find(id);
    return it != m_galleries.end() ? it->second.data() : nullptr;
}

// A later collection with the same id replaces the earlier one in the map. One without a parent
// becomes a child of this object and is deleted with it; one that has a parent keeps it, and its
// entry turns null when it is destroyed.
void CommandBars::registerGalleryItems(GalleryItems* items)
{
    if (!items)
        return;
    m_galleries[items->id()] = items;
    if (!items->parent())
        items->setParent(this);
}

// An area set by hand wins, then the main window's central widget, and last the first one found
// anywhere below the site.
QMdiArea* CommandBars::mdiArea() const
{
    if (m_mdiArea)
        return m_mdiArea;
    if (auto* main = qobject_cast<QMainWindow*>(m_site))
        if (auto* area = qobject_cast<QMdiArea*>(main->centralWidget()))
            return area;
    return m_site ? m_site->findChild<QMdiArea*>() : nullptr;
}

void CommandBars::addCustomizeCategory(const QString& name, const std::vector<int>& ids)
{
    m_categories.push_back({name, ids});
}

void CommandBars::addCustomizeCategories(const std::vector<MenuDef>& menu)
{
    // A std::function, so that the lambda can call itself for nested submenus. Their commands land
    // in the same list, which flattens each top-level menu into one category.
    std::function<void(const std::vector<MenuDef>&, std::vector<int>&)> collect =
        [&](const std::vector<MenuDef>& rows, std::vector<int>& ids) {
            for (const MenuDef& m : rows) {
                // An id already in this category is skipped. emplace keeps the first text seen for
                // an id, so a later menu with different wording does not rename the command.
                if (m.kind == MenuDef::Command && m.id && std::find(ids.begin(), ids.end(), m.id) == ids.end()) {
                    ids.push_back(m.id);
                    if (!m.text.isEmpty())
                        m_menuCaptions.emplace(m.id, m.text);
                }
                else if (m.kind == MenuDef::Submenu)
                    collect(m.items, ids);
            }
        };
    for (const MenuDef& top : menu) {
        // Entries directly on the top level that are not submenus have no category to go into and
        // are passed over.
        if (top.kind != MenuDef::Submenu)
            continue;
        std::vector<int> ids;
        collect(top.items, ids);
        addCustomizeCategory(stripMnemonic(top.text), ids);
    }
}

// Tries the string table, then the menu text, then the number itself, so the result is never
// empty. Trailing dots are removed from menu texts only.
QString CommandBars::customizeCaption(int id) const
{
    QString caption = stripMnemonic(commandText(id).caption);
    if (caption.isEmpty()) {
        const auto menu = m_menuCaptions.find(id);
        if (menu != m_menuCaptions.end()) {
            // "Proprie&dades ...\tCtrl+P" names the command "Propriedades".
            caption = stripMnemonic(menu->second.section(u'\t', 0, 0)).trimmed();
            while (caption.endsWith(u'.'))
                caption.chop(1);
            // Removing the dots can uncover a space: "Propriedades ..." becomes "Propriedades "
            // and needs this second trim.
            caption = caption.trimmed();
        }
    }
    return caption.isEmpty() ? QString::number(id) : caption;
}

// Takes the commands on the bars at this moment; controls added later do not join the category.
void CommandBars::addAllCommandsCategory(const QString& name)
{
    addCustomizeCategory(name, commandIds());
}

std::vector<int> CommandBars::commandIds() const
{
    std::vector<int> ids;
    // Searching the vector keeps the order of first appearance, ribbon before tool bars, which a
    // sorted set would lose. Ids of zero or below are dropped.
    auto add = [&ids](int id) {
        if (id > 0 && std::find(ids.begin(), ids.end(), id) == ids.end())
            ids.push_back(id);
    };
    if (m_ribbon)
        for (int id : m_ribbon->commandIds())
            add(id);
    for (const auto& bar : m_toolBars)
        if (bar)
            for (int id : bar->commandIds())
                add(id);
    return ids;
}

bool CommandBars::Customize()
{
    CustomizeDialog dialog(this, m_site);
    // Cancelling returns before apply(), so neither the bars nor the stored settings change.
    if (fw::execModal(&dialog) != QDialog::Accepted)
        return false;
    dialog.apply();
    saveState();
    return true;
}

namespace {
constexpr const char* kQuickAccess = "QuickAccess";
constexpr const char* kToolTips = "ShowToolTips";
constexpr const char* kShortcuts = "ShowShortcutsInToolTips";
} // namespace

void CommandBars::LoadCommandBars(const QString& section)
{
    m_stateSection = section;
    // A missing key leaves the quick-access bar as the program set it up, while a stored empty
    // value clears it. Without this test a first run would look like a user who removed all the
    // commands.
    if (m_ribbon && fw::Profile::Contains(section, QLatin1String(kQuickAccess))) {
        std::vector<int> ids;
        const QStringList parts =
            fw::Profile::GetString(section, QLatin1String(kQuickAccess)).split(u',', Qt::SkipEmptyParts);
        for (const QString& part : parts) {
            bool ok = false;
            const int id = part.trimmed().toInt(&ok);
            // Parts that are not positive numbers are skipped, so "57634, x,,383" restores 57634
            // and 383.
            if (ok && id > 0)
                ids.push_back(id);
        }
        m_ribbon->quickAccess()->setCommands(ids);
    }
    // Both tooltip options default to 1, so they are on until a 0 has been stored.
    m_toolTips->setEnabled(fw::Profile::GetInt(section, QLatin1String(kToolTips), 1) != 0);
    m_toolTips->setShowShortcuts(fw::Profile::GetInt(section, QLatin1String(kShortcuts), 1) != 0);
}

void CommandBars::SaveCommandBars(const QString& section) const
{
    // Without a ribbon the stored quick-access list is left as it is, not overwritten with an
    // empty one.
    if (m_ribbon) {
        QStringList parts;
        for (int id : m_ribbon->quickAccess()->commands())
            parts << QString::number(id);
        fw::Profile::WriteString(section, QLatin1String(kQuickAccess), parts.join(u','));
    }
    fw::Profile::WriteInt(section, QLatin1String(kToolTips), m_toolTips->isEnabled() ? 1 : 0);
    fw::Profile::WriteInt(section, QLatin1String(kShortcuts), m_toolTips->showShortcuts() ? 1 : 0);
}

void CommandBars::saveState() const
{
    if (!m_stateSection.isEmpty())
        SaveCommandBars(m_stateSection);
}

void CommandBars::LoadAccelerators(const std::vector<Accelerator>& table, fw::CommandTarget* owner)
{
    // Keys are grouped by command first because setShortcuts replaces an action's whole list. Rows
    // Ctrl+C for 10, Ctrl+V for 11 and Ctrl+Ins for 10 give 10 two keys and 11 one; order keeps
    // the commands in table order.
    std::map<int, QList<QKeySequence>> keys;
    std::vector<int> order;
    for (const Accelerator& a : table) {
        if (!keys.count(a.id))
            order.push_back(a.id);
        keys[a.id].push_back(a.key);
    }
    for (int id : order) {
        QAction* action = commandAction(id, this, owner, m_site);
        // Starts from the keys the action already has, so loading a second table adds to a shared
        // action's keys, and a repeated key is not entered twice.
        QList<QKeySequence> all = action->shortcuts();
        for (const QKeySequence& k : keys[id])
            if (!all.contains(k))
                all.push_back(k);
        action->setShortcuts(all);
        // A key works in a window that holds its action, whatever tab shows the button.
        if (m_site)
            m_site->addAction(action);
    }
}

// Does nothing when there is no application object.
void CommandBars::UpdateCommandBars()
{
    if (auto* app = fw::Application::instance())
        app->updateCommandUI();
}

} // namespace kit
