/*
 * Draws and runs a scrolling list of captioned groups holding clickable links, without a child
 * widget per entry. The panel owns the groups, the groups own their items, and an item's QAction
 * carries its text, enabled state and command. Changes funnel into itemsChanged, whose relayout
 * stores viewport rectangles that painting, hit testing, scrolling and keyboard moves then read.
 * Raw pointers to the focused, hot, pressed and renamed entries are shared by the handlers, so
 * forget must run before an entry is deleted. Clipboard and drag share one binary format, written
 * by mimeDataFor and read by fromMime.
 */
#include "TaskPanel.h"

#include "framework/Application.h"
#include "framework/CommandTarget.h"
#include "framework/StringTable.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDataStream>
#include <QDrag>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionFocusRect>
#include <QToolTip>

#include <algorithm>

namespace kit {

namespace {

constexpr int kMargin = 6;   // around the groups (Explorer)
constexpr int kGroupGap = 8; // between groups (Explorer)
constexpr int kPad = 4;      // inside an items area
constexpr int kItemGap = 2;  // between items
constexpr quint32 kMagic = 0x51545049; // "QTPI"
// readPayload refuses any other number, so a change in the order or type of the written fields
// needs a new one.
constexpr quint8 kVersion = 1;
const QString kMime = QStringLiteral("application/x-quoral-taskpanel-item");
// Travels beside the item data in a drag and holds the addresses of the source panel and item,
// which lets dropEvent tell a move inside this panel from an arrival.
const QString kSourceMime = QStringLiteral("application/x-quoral-taskpanel-source");

// "prompt\ncaption" or a plain caption.
void splitString(int id, QString* caption, QString* tooltip)
{
    const QString text = fw::LoadString(id);
    // The first line break alone splits the string: "Opens a file\nOpen" gives the caption "Open"
    // and the tooltip "Opens a file", and a second break would stay in the caption.
    const qsizetype nl = text.indexOf(u'\n');
    if (nl < 0) {
        *caption = text;
        tooltip->clear();
    } else {
        *caption = text.mid(nl + 1);
        *tooltip = text.left(nl);
    }
}

// One entry as it is stored in the clipboard and drag data, for a group as well as for a link.
struct Record {
    qint32 id = 0;
    QString caption;
    QString tooltip;
    qint32 icon = -1;
};

// The decoded data. For a link only self is filled; layout, iconSize, expanded and items belong to
// a group.
struct Payload {
    bool group = false;
    Record self;
    qint32 layout = 0;
    QSize iconSize;
    bool expanded = false;
    std::vector<Record> items;
};

// Reads the fields in the order in which mimeDataFor and writeRecord put them; the two sides have
// to change together. On false, out may be half filled and is to be dropped.
bool readPayload(const QByteArray& bytes, Payload* out)
{
    QDataStream in(bytes);
    // A fixed stream version keeps the encoding of QString and QSize the same whichever Qt 6
    // release wrote the data.
    in.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0;
    quint8 version = 0, type = 0;
    in >> magic >> version >> type;
    if (in.status() != QDataStream::Ok || magic != kMagic || version != kVersion || type > 1)
        return false;
    out->group = type == 0;
    in >> out->self.id >> out->self.caption >> out->self.tooltip >> out->self.icon;
    if (out->group) {
        qint32 n = 0;
        in >> out->layout >> out->iconSize >> out->expanded >> n;
        // The count is checked before resize, since a negative one would turn into a huge size_t.
        // The layout has to lie in 0 to 3 because fromMime casts it straight to TaskItemLayout.
        if (in.status() != QDataStream::Ok || n < 0 || n > 100000 || out->layout < 0 || out->layout > 3)
            return false;
        out->items.resize(size_t(n));
        for (Record& r : out->items)
            in >> r.id >> r.caption >> r.tooltip >> r.icon;
    }
    // QDataStream keeps its first error, so this one test also catches data that ended in the
    // middle of the records above.
    return in.status() == QDataStream::Ok;
}

void writeRecord(QDataStream& out, const TaskPanelItem* item)
{
    out << qint32(item->GetID()) << item->GetCaption() << item->GetTooltip() << qint32(item->GetIconIndex());
}

// True for the layouts that set cells side by side and wrap them into rows; Default puts one item
// on a row.
bool flowLayout(TaskItemLayout layout)
{
    return layout != TaskItemLayout::Default;
}

} // namespace

// ---- items ---------------------------------------------------------------------------------

TaskPanelItem::TaskPanelItem(Type type, TaskPanel* panel, int id, int iconIndex)
    : m_type(type), m_panel(panel), m_nID(id), m_iconIndex(iconIndex)
{
}

TaskPanelItem::~TaskPanelItem() = default;

// m_panel is used without a test: an item lives inside a panel and must not outlive it.
void TaskPanelItem::changed()
{
    m_panel->itemsChanged();
}

void TaskPanelItem::SetCaption(const QString& caption)
{
    m_caption = caption;
    changed();
}

// No layout is needed, as the tip is read when the tooltip event arrives and takes no room in the
// panel.
void TaskPanelItem::SetTooltip(const QString& tooltip)
{
    m_tooltip = tooltip;
}

void TaskPanelItem::SetIconIndex(int index)
{
    m_iconIndex = index;
    changed();
}

QIcon TaskPanelItem::GetIcon() const
{
    return m_panel->GetImage(m_iconIndex);
}

// Searches by address on each call, so the result is right after moves and removals; -1 means the
// entry is not in its container. An entry that is not a group is taken to be a TaskPanelGroupItem,
// which the cast relies on.
int TaskPanelItem::GetIndex() const
{
    if (IsGroup()) {
        for (int i = 0; i < m_panel->GetGroupCount(); ++i)
            if (m_panel->GetGroup(i) == this)
                return i;
        return -1;
    }
    const TaskPanelGroup* group = static_cast<const TaskPanelGroupItem*>(this)->GetGroup();
    for (int i = 0; i < group->GetItemCount(); ++i)
        if (group->GetItem(i) == this)
            return i;
    return -1;
}

// Destroys this object when the panel holds it, so the caller must not touch the item afterwards.
void TaskPanelItem::Remove()
{
    m_panel->RemoveItem(this);
}

// The clipboard takes ownership of the mime data.
void TaskPanelItem::CopyToClipboard() const
{
    QApplication::clipboard()->setMimeData(m_panel->mimeDataFor(this));
}

TaskPanelGroupItem::TaskPanelGroupItem(TaskPanelGroup* group, int id, int iconIndex)
    : TaskPanelItem(Type::Link, group->GetTaskPanel(), id, iconIndex), m_group(group)
{
}

// The action is a child of the panel, not of the item, so it would stay behind if it were not
// deleted here.
TaskPanelGroupItem::~TaskPanelGroupItem()
{
    delete m_action;
}

// The action's text wins over m_caption, so a new text set on the action by command handling shows
// without a call to SetCaption.
QString TaskPanelGroupItem::GetCaption() const
{
    return m_action ? m_action->text() : m_caption;
}

void TaskPanelGroupItem::SetCaption(const QString& caption)
{
    m_caption = caption;
    // setText emits QAction::changed when the text differs, which already lays the panel out; the
    // call to changed below also serves an item without an action.
    if (m_action)
        m_action->setText(caption);
    changed();
}

// An item that has no action yet counts as enabled.
bool TaskPanelGroupItem::IsEnabled() const
{
    return !m_action || m_action->isEnabled();
}

TaskPanelGroup::TaskPanelGroup(TaskPanel* panel, int id, int iconIndex)
    : TaskPanelItem(Type::Group, panel, id, iconIndex)
{
}

TaskPanelGroup::~TaskPanelGroup() = default;

TaskPanelGroupItem* TaskPanelGroup::AddLinkItem(int id, int iconIndex)
{
    // The id serves twice: as the command bound to the item's action and as the string that
    // supplies the caption and tooltip. The action is made with an empty text here and gets the
    // real one from SetCaption below.
    TaskPanelGroupItem* item = insertItem(GetItemCount(), id, iconIndex);
    QString caption, tooltip;
    splitString(id, &caption, &tooltip);
    item->m_tooltip = tooltip;
    item->SetCaption(caption);
    return item;
}

TaskPanelGroupItem* TaskPanelGroup::insertItem(int index, int id, int iconIndex)
{
    // Out of range positions are clamped: in a group of three, 5 becomes 3, the end, and -1
    // becomes 0.
    index = qBound(0, index, GetItemCount());
    auto item = std::unique_ptr<TaskPanelGroupItem>(new TaskPanelGroupItem(this, id, iconIndex));
    // The vector owns the item, but its address holds when the vector grows, since only the
    // unique_ptr moves.
    TaskPanelGroupItem* raw = item.get();
    m_items.insert(m_items.begin() + index, std::move(item));
    m_panel->bindAction(raw);
    changed();
    return raw;
}

// Hands over ownership and nothing more: neither the panel's pointers to the item nor the layout
// are brought up to date. RemoveItem calls forget before it, and dropEvent lays out after it. Null
// comes back when the item is not in this group.
std::unique_ptr<TaskPanelGroupItem> TaskPanelGroup::takeItem(TaskPanelGroupItem* item)
{
    for (auto it = m_items.begin(); it != m_items.end(); ++it)
        if (it->get() == item) {
            std::unique_ptr<TaskPanelGroupItem> taken = std::move(*it);
            m_items.erase(it);
            return taken;
        }
    return nullptr;
}

TaskPanelGroupItem* TaskPanelGroup::GetItem(int index) const
{
    return index >= 0 && index < GetItemCount() ? m_items[size_t(index)].get() : nullptr;
}

TaskPanelGroupItem* TaskPanelGroup::FindItem(int id) const
{
    for (const auto& item : m_items)
        if (item->GetID() == id)
            return item.get();
    return nullptr;
}

// The index is the item's place after the move. In A B C D, moving A to 2 first leaves B C D and
// then gives B C A D.
void TaskPanelGroup::MoveItem(TaskPanelGroupItem* item, int index)
{
    const int from = item ? item->GetIndex() : -1;
    // GetIndex searches the item's own group, so a valid index may still belong to another group;
    // the second test refuses that.
    if (from < 0 || item->m_group != this)
        return;
    index = qBound(0, index, GetItemCount() - 1);
    if (index == from)
        return;
    // The pointer is moved out first, or erase would destroy the item.
    std::unique_ptr<TaskPanelGroupItem> moved = std::move(m_items[size_t(from)]);
    m_items.erase(m_items.begin() + from);
    m_items.insert(m_items.begin() + index, std::move(moved));
    changed();
}

void TaskPanelGroup::SetExpanded(bool expanded)
{
    if (m_panel->GetBehaviour() == TaskPanelBehaviour::Toolbox) {
        // One group stays open: opening one closes the others, closing the open one does nothing.
        if (!expanded)
            return;
        for (int i = 0; i < m_panel->GetGroupCount(); ++i)
            m_panel->GetGroup(i)->m_expanded = false;
        m_panel->verticalScrollBar()->setValue(0);
    }
    m_expanded = expanded;
    changed();
}

void TaskPanelGroup::SetItemLayout(TaskItemLayout layout)
{
    m_layout = layout;
    changed();
}

void TaskPanelGroup::SetIconSize(QSize size)
{
    m_iconSize = size;
    changed();
}

// A default constructed QSize is invalid and falls back to the panel's size; 0 by 0 is valid and
// counts as the group's own.
QSize TaskPanelGroup::GetIconSize() const
{
    return m_iconSize.isValid() ? m_iconSize : m_panel->GetIconSize();
}

// ---- the panel -----------------------------------------------------------------------------

TaskPanel::TaskPanel(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    // Groups are laid out to the width of the viewport, so there is nothing to scroll sideways.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Without tracking, move events come only while a button is held, and the hover highlight
    // would not follow the mouse.
    viewport()->setMouseTracking(true);
    viewport()->setBackgroundRole(QPalette::Window);
    viewport()->setAcceptDrops(true);
    setAcceptDrops(true);
    verticalScrollBar()->setSingleStep(20);
}

TaskPanel::~TaskPanel()
{
    // An editor that still has the focus can lose it while being destroyed; the filter would then
    // call commitRename on a panel that is being torn down.
    if (m_editor)
        m_editor->removeEventFilter(this);
    m_focused = m_hot = m_pressed = m_renamed = nullptr;
    // Destroying the items deletes their actions, which are children of this panel, before QObject
    // deletes the children that remain.
    m_groups.clear();
}

TaskPanelGroup* TaskPanel::AddGroup(int id, int iconIndex)
{
    auto group = std::unique_ptr<TaskPanelGroup>(new TaskPanelGroup(this, id, iconIndex));
    TaskPanelGroup* raw = group.get();
    QString caption, tooltip;
    splitString(id, &caption, &tooltip);
    // The members are set directly rather than through setters, so the panel is laid out once, at
    // the end.
    raw->m_caption = caption;
    raw->m_tooltip = tooltip;
    m_groups.push_back(std::move(group));
    // The first group of a toolbox starts open, because its behaviour has no state with everything
    // closed.
    if (m_behaviour == TaskPanelBehaviour::Toolbox && m_groups.size() == 1)
        raw->m_expanded = true;
    itemsChanged();
    return raw;
}

TaskPanelGroup* TaskPanel::GetGroup(int index) const
{
    return index >= 0 && index < GetGroupCount() ? m_groups[size_t(index)].get() : nullptr;
}

TaskPanelGroup* TaskPanel::FindGroup(int id) const
{
    for (const auto& g : m_groups)
        if (g->GetID() == id)
            return g.get();
    return nullptr;
}

// Ids need not be unique, as pasted items keep theirs; the first match in group order is returned.
TaskPanelGroupItem* TaskPanel::FindItem(int id) const
{
    for (const auto& g : m_groups)
        if (TaskPanelGroupItem* item = g->FindItem(id))
            return item;
    return nullptr;
}

void TaskPanel::MoveGroup(TaskPanelGroup* group, int index)
{
    // contains comes first so that GetIndex is not called on null or on a group this panel does
    // not hold.
    const int from = contains(group) ? group->GetIndex() : -1;
    if (from < 0)
        return;
    index = qBound(0, index, GetGroupCount() - 1);
    if (index == from)
        return;
    std::unique_ptr<TaskPanelGroup> moved = std::move(m_groups[size_t(from)]);
    m_groups.erase(m_groups.begin() + from);
    m_groups.insert(m_groups.begin() + index, std::move(moved));
    itemsChanged();
}

// Compares addresses and never reads through item, so it can be asked about a pointer that may
// have gone stale. startDrag, dropEvent and the keyboard handler depend on this.
bool TaskPanel::contains(const TaskPanelItem* item) const
{
    if (!item)
        return false;
    for (const auto& g : m_groups) {
        if (g.get() == item)
            return true;
        for (const auto& i : g->m_items)
            if (i.get() == item)
                return true;
    }
    return false;
}

// Clears the panel's pointers to an entry that is about to be deleted; for a group this covers the
// links inside it. It must run while the entry is still in place, since focusChain and GetGroup
// are read here.
void TaskPanel::forget(const TaskPanelItem* item)
{
    auto within = [item](const TaskPanelItem* other) {
        if (!other)
            return false;
        if (other == item)
            return true;
        return item->IsGroup() && !other->IsGroup() &&
               static_cast<const TaskPanelGroupItem*>(other)->GetGroup() == item;
    };
    // The typed text is dropped, as its item is going away.
    if (within(m_renamed))
        commitRename(false);
    if (within(m_focused)) {
        // The focus moves to the entry after the item, or before it at the end.
        const std::vector<TaskPanelItem*> chain = focusChain();
        TaskPanelItem* next = nullptr;
        auto at = std::find(chain.begin(), chain.end(), m_focused);
        // The chain G1, a, b, G2 with the focus on a gives b when a is removed. If G2 has the
        // focus and is removed, nothing follows it, and the backward search below also finds b.
        for (auto it = at; at != chain.end() && it != chain.end(); ++it)
            if (!within(*it)) {
                next = *it;
                break;
            }
        // A focused entry that is not in the chain, such as a disabled link, leaves next null and
        // the panel without a focused entry.
        if (!next && at != chain.end())
            for (auto it = std::make_reverse_iterator(at); it != chain.rend(); ++it)
                if (!within(*it)) {
                    next = *it;
                    break;
                }
        m_focused = next;
    }
    if (within(m_hot))
        m_hot = nullptr;
    if (within(m_pressed))
        m_pressed = nullptr;
}

void TaskPanel::RemoveItem(TaskPanelItem* item)
{
    if (!contains(item))
        return;
    // Has to precede the erase below: afterwards the comparison with item would read freed memory.
    forget(item);
    if (item->IsGroup()) {
        auto it = std::find_if(m_groups.begin(), m_groups.end(), [item](const auto& g) { return g.get() == item; });
        // Both values are saved now because erase invalidates the iterator and deletes the group.
        // With three groups, removing the open one at index 2 opens min(2, 1) = 1; removing index
        // 0 opens the group that slid into its place.
        const bool wasOpen = (*it)->m_expanded;
        const auto index = it - m_groups.begin();
        m_groups.erase(it);
        // A toolbox keeps one group open.
        if (wasOpen && m_behaviour == TaskPanelBehaviour::Toolbox && !m_groups.empty())
            m_groups[size_t(std::min<std::ptrdiff_t>(index, std::ptrdiff_t(m_groups.size()) - 1))]->m_expanded = true;
    } else {
        auto* link = static_cast<TaskPanelGroupItem*>(item);
        link->GetGroup()->takeItem(link); // deleted here
    }
    itemsChanged();
}

void TaskPanel::SetBehaviour(TaskPanelBehaviour behaviour)
{
    m_behaviour = behaviour;
    if (behaviour == TaskPanelBehaviour::Toolbox && !m_groups.empty()) {
        // The first open group stays open, the others close.
        TaskPanelGroup* open = nullptr;
        for (const auto& g : m_groups)
            if (g->m_expanded && !open)
                open = g.get();
        if (!open)
            open = m_groups.front().get();
        for (const auto& g : m_groups)
            g->m_expanded = g.get() == open;
        // The old offset counted the whole list, while a toolbox scrolls only the items of its
        // open group.
        verticalScrollBar()->setValue(0);
    }
    itemsChanged();
}

void TaskPanel::SetIconSize(QSize size)
{
    m_iconSize = size;
    itemsChanged();
}

void TaskPanel::SetImage(int index, const QIcon& icon)
{
    m_images[index] = icon;
    // A full layout and not just a repaint, because the first icon of a group changes the size of
    // its cells.
    itemsChanged();
}

QIcon TaskPanel::GetImage(int index) const
{
    // An unknown index, -1 included, gives a null icon, which layout and painting take as an item
    // without a picture.
    const auto it = m_images.find(index);
    return it == m_images.end() ? QIcon() : it->second;
}

void TaskPanel::SetSelectItemOnFocus(bool on)
{
    m_selectOnFocus = on;
    viewport()->update();
}

// Governs dragging out of the panel as well as dropping into it; the clipboard is not affected.
void TaskPanel::AllowDrag(bool on)
{
    m_allowDrag = on;
}

void TaskPanel::SetOwner(fw::CommandTarget* owner)
{
    m_owner = owner;
    // The panel does not own the owner. The weak token lets bindAction find out later whether the
    // owner still exists before passing its address on.
    m_ownerLife = owner ? owner->lifeToken() : std::weak_ptr<fw::CommandTarget*>();
    // The framework binds an action to one owner for good: the items get new ones.
    for (const auto& g : m_groups)
        for (const auto& item : g->m_items)
            bindAction(item.get());
}

void TaskPanel::bindAction(TaskPanelGroupItem* item)
{
    // Taken before the delete, since GetCaption reads the text from the action that is about to
    // go.
    const QString caption = item->GetCaption();
    delete item->m_action;
    auto* action = new QAction(caption, this);
    action->setData(item->GetID());
    // A change of the action's text or enabled state from outside alters widths and colours, so it
    // is laid out like a change of the item itself.
    connect(action, &QAction::changed, this, [this] { itemsChanged(); });
    item->m_action = action;
    // Stays null when no owner was set, and the application then gets a null owner.
    fw::CommandTarget* owner = nullptr;
    if (m_owner) {
        auto alive = m_ownerLife.lock();
        if (!alive || !*alive)
            return; // an owner that is gone takes no commands: the item only notifies
        owner = m_owner;
    }
    if (fw::Application* app = fw::Application::instance())
        app->bindAction(action, item->GetID(), owner);
}

// Null clears the focused entry; an entry of another panel is ignored.
void TaskPanel::SetFocusedItem(TaskPanelItem* item)
{
    if (item && !contains(item))
        return;
    m_focused = item;
    if (item)
        ensureVisible(item);
    viewport()->update();
}

// ---- layout --------------------------------------------------------------------------------

int TaskPanel::headerHeight() const
{
    QFont bold = font();
    bold.setBold(true);
    // The caption font's height plus 10, but at least 24: a height of 16 gives 26, one of 13 gives
    // 24.
    return qMax(QFontMetrics(bold).height() + 10, 24);
}

// The order matters: relayout computes the content height that sizeHint reports once
// updateGeometry makes the parent layout ask for it.
void TaskPanel::itemsChanged()
{
    relayout();
    updateGeometry();
    viewport()->update();
}

void TaskPanel::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    relayout();
}

// The stored rectangles already have the scroll offset taken off, so a scroll makes them stale and
// calls for a new layout rather than a shift of pixels.
void TaskPanel::scrollContentsBy(int, int)
{
    relayout();
    viewport()->update();
}

// Places the items of one group in an area whose top may lie above the viewport, and returns the
// height used, padding included. The group's caption is not part of it.
int TaskPanel::layoutItems(TaskPanelGroup* group, int left, int top, int width)
{
    const QFontMetrics fm = fontMetrics();
    const QSize icon = group->GetIconSize();
    // One icon in the group reserves the icon column for its other items too, so captions line up.
    // The flag is kept because paintItem and sizeHint need the same answer.
    group->m_anyIcon = std::any_of(group->m_items.begin(), group->m_items.end(),
                                   [](const auto& i) { return !i->GetIcon().isNull(); });
    const bool anyIcon = group->m_anyIcon;
    const int inner = qMax(0, width - 2 * kPad);
    int widest = 0;
    for (const auto& item : group->m_items)
        widest = qMax(widest, fm.horizontalAdvance(item->GetCaption()));

    // Text under an icon wraps onto two lines in a narrow cell.
    const int belowWidth = qMin(inner, qMax(icon.width() + 24, fm.horizontalAdvance(QLatin1Char('x')) * 15));
    // Cells of a group share one height. With a 15 pixel font, a row with a 16 pixel icon is 16 +
    // 6 = 22 high, and a 32 pixel icon with text below takes 32 + 4 + 30 + 8 = 74.
    int cellH = 0;
    switch (group->m_layout) {
    case TaskItemLayout::Default:
    case TaskItemLayout::ImagesWithText: cellH = qMax(anyIcon ? icon.height() : 0, fm.height()) + 6; break;
    case TaskItemLayout::Images: cellH = anyIcon ? qMax(icon.height() + 8, fm.height() + 6) : fm.height() + 6; break;
    case TaskItemLayout::ImagesWithTextBelow: cellH = (anyIcon ? icon.height() + 4 : 0) + 2 * fm.height() + 8; break;
    }
    // ImagesWithText sizes its cells by the widest caption so that columns align: a 16 pixel icon
    // and a widest caption of 80 give 16 + 22 + 80 = 118, cut to the inner width.
    auto cellWidth = [&](const TaskPanelGroupItem* item) {
        switch (group->m_layout) {
        case TaskItemLayout::Default: return inner;
        case TaskItemLayout::ImagesWithText: return qMin(inner, 16 + (anyIcon ? icon.width() + 6 : 0) + widest);
        case TaskItemLayout::Images:
            return item->GetIcon().isNull() ? qMin(inner, fm.horizontalAdvance(item->GetCaption()) + 12)
                                            : icon.width() + 8;
        case TaskItemLayout::ImagesWithTextBelow: return belowWidth;
        }
        return inner;
    };

    int x = left + kPad;
    int y = top + kPad;
    for (const auto& item : group->m_items) {
        const int w = cellWidth(item.get());
        // A cell wraps when it would pass the inner width, except at the start of a row, where a
        // cell that is too wide would gain nothing from a new row. With left 0 and inner 100,
        // cells of 30 start at 4, 36 and 68; a fourth at 100 would end at 130, past 104, and
        // wraps.
        if (flowLayout(group->m_layout) && x > left + kPad && x + w > left + kPad + inner) {
            x = left + kPad;
            y += cellH + kItemGap;
        }
        item->m_rect = QRect(x, y, w, cellH);
        if (flowLayout(group->m_layout)) {
            x += w + kItemGap;
        } else {
            y += cellH + kItemGap;
        }
    }
    // An empty group keeps the room of one line, which dropPlace accepts as a target.
    if (group->m_items.empty())
        return 2 * kPad + fm.height();
    // The loop leaves y at the top of the last row in a flow, but past the last cell and its gap
    // in a list. Two rows of 22 from top 0 leave y at 52: the bottom is 50 and the result 54.
    const int bottom = flowLayout(group->m_layout) ? y + cellH : y - kItemGap;
    return bottom + kPad - top;
}

// Computes the rectangles of groups and items and the range of the scroll bar for the current
// viewport. Nothing is painted here; callers that change what shows ask for the update themselves.
void TaskPanel::relayout()
{
    // Setting the range below can move the bar, and scrollContentsBy would come back in here in
    // the middle of a layout.
    if (m_inLayout)
        return;
    m_inLayout = true;
    // The second pass is for a bar that had to give way: with an offset of 200 and a new range of
    // 120 the bar drops to 120, and the rectangles made for 200 would be wrong.
    for (int pass = 0; pass < 2; ++pass) {
        const int scroll = verticalScrollBar()->value();
        const int vw = viewport()->width();
        const int vh = viewport()->height();
        const int header = headerHeight();
        int range = 0;
        // Items of closed groups get no rectangle below, so the old ones are cleared first;
        // otherwise clicks and painting could use places that no longer hold.
        for (const auto& g : m_groups) {
            g->m_itemsRect = QRect();
            for (const auto& item : g->m_items)
                item->m_rect = QRect();
        }
        if (m_behaviour == TaskPanelBehaviour::Toolbox) {
            // Captions of the groups up to the open one on top, the others at the bottom;
            // the open group's items scroll in between.
            const int n = GetGroupCount();
            int open = 0;
            // The last expanded group counts as the open one, and the first group when none is
            // expanded.
            for (int i = 0; i < n; ++i)
                if (m_groups[size_t(i)]->m_expanded)
                    open = i;
            // With a height of 400, captions of 24 and the second of four groups open, the items
            // get 48 to 352 and the last two captions stand at 352 and 376. In a viewport too low
            // for this the area shrinks to zero height and the lower captions run past the edge.
            const int areaTop = (open + 1) * header;
            const int areaBottom = qMax(areaTop, vh - (n - 1 - open) * header);
            for (int i = 0; i < n; ++i) {
                TaskPanelGroup* g = m_groups[size_t(i)].get();
                const int y = i <= open ? i * header : areaBottom + (i - open - 1) * header;
                g->m_rect = QRect(0, y, vw, header);
            }
            if (n > 0) {
                TaskPanelGroup* g = m_groups[size_t(open)].get();
                g->m_expanded = true;
                const int used = layoutItems(g, 0, areaTop - scroll, vw);
                g->m_itemsRect = QRect(0, areaTop, vw, areaBottom - areaTop);
                // Only the overflow of the open group scrolls: items using 350 pixels in an area
                // of 304 give a range of 46.
                range = qMax(0, used - (areaBottom - areaTop));
            }
            // sizeHint reads this height, so the items of a toolbox do not add to the preferred
            // size.
            m_contentHeight = n * header;
        } else {
            int y = kMargin - scroll;
            const int w = qMax(0, vw - 2 * kMargin);
            for (const auto& g : m_groups) {
                g->m_rect = QRect(kMargin, y, w, header);
                y += header;
                if (g->m_expanded) {
                    const int h = layoutItems(g.get(), kMargin, y, w);
                    g->m_itemsRect = QRect(kMargin, y, w, h);
                    y += h;
                }
                y += kGroupGap;
            }
            // y is a viewport position, so the offset is added back, and the gap after the last
            // group gives way to the bottom margin. One closed group with a caption of 24 ends
            // with y at 38, which makes 38 - 8 + 6 = 36.
            m_contentHeight = m_groups.empty() ? 0 : y + scroll - kGroupGap + kMargin;
            range = qMax(0, m_contentHeight - vh);
        }
        verticalScrollBar()->setRange(0, range);
        verticalScrollBar()->setPageStep(qMax(1, vh));
        // An unchanged value means the offset used in this pass is still the right one.
        if (verticalScrollBar()->value() == scroll)
            break; // the range kept the position: the layout stands
    }
    m_inLayout = false;
}

// In viewport coordinates as of the last layout; a null rectangle stands for an unknown entry or
// an item in a closed group.
QRect TaskPanel::itemRect(const TaskPanelItem* item) const
{
    return contains(item) ? item->m_rect : QRect();
}

TaskPanelItem* TaskPanel::itemAt(const QPoint& pos) const
{
    for (const auto& g : m_groups) {
        if (g->m_rect.contains(pos))
            return g.get();
        // Scrolled toolbox items have rectangles that reach under the captions, so an item counts
        // only where the group's visible area does.
        if (!g->m_itemsRect.contains(pos))
            continue;
        for (const auto& item : g->m_items)
            if (item->m_rect.contains(pos))
                return item.get();
    }
    return nullptr;
}

// Works by moving the scroll bar, which lays the panel out again; rectangles read before the call
// may be out of date after it.
void TaskPanel::ensureVisible(const TaskPanelItem* item)
{
    if (!contains(item))
        return;
    QRect area = viewport()->rect();
    if (!item->IsGroup() && m_behaviour == TaskPanelBehaviour::Toolbox) {
        const auto* link = static_cast<const TaskPanelGroupItem*>(item);
        // An item of a closed group has no place to scroll to.
        if (!link->GetGroup()->m_expanded)
            return;
        area = link->GetGroup()->m_itemsRect;
    } else if (item->IsGroup() && m_behaviour == TaskPanelBehaviour::Toolbox) {
        return; // captions of a toolbox never scroll
    }
    const QRect r = item->m_rect;
    QScrollBar* bar = verticalScrollBar();
    // An item whose top is 30 pixels above the area moves a bar at 100 to 100 - 30 - 4 = 66,
    // leaving the padding visible. The top is tested first, so it wins for an item taller than the
    // area.
    if (r.top() < area.top())
        bar->setValue(bar->value() - (area.top() - r.top()) - kPad);
    else if (r.bottom() > area.bottom())
        bar->setValue(bar->value() + (r.bottom() - area.bottom()) + kPad);
}

QSize TaskPanel::sizeHint() const
{
    const QFontMetrics fm = fontMetrics();
    int widest = 0;
    for (const auto& g : m_groups) {
        QFont bold = font();
        bold.setBold(true);
        widest = qMax(widest, QFontMetrics(bold).horizontalAdvance(g->GetCaption()) + 40);
        const int iconW = g->m_anyIcon ? g->GetIconSize().width() + 6 : 0;
        for (const auto& item : g->m_items)
            widest = qMax(widest, iconW + fm.horizontalAdvance(item->GetCaption()) + 12);
    }
    // The width follows the longest caption but stays between 160 and 320, so one long text cannot
    // push the neighbouring widgets aside.
    const int w = qBound(160, widest + 2 * kMargin + 2 * kPad + verticalScrollBar()->sizeHint().width(), 320);
    // An empty panel still asks for four caption heights; the line below stops at 600 and leaves
    // the rest to scrolling.
    const int h = qMax(m_contentHeight, headerHeight() * 4);
    return {w + 2 * frameWidth(), qMin(h, 600) + 2 * frameWidth()};
}

QSize TaskPanel::minimumSizeHint() const
{
    return {100, headerHeight() * 2};
}

// ---- painting ------------------------------------------------------------------------------

void TaskPanel::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), palette().color(QPalette::Window));
    for (const auto& g : m_groups)
        paintGroup(p, g.get());
    // Painted last so that no group covers the insertion line.
    if (!m_dropMarker.isNull())
        p.fillRect(m_dropMarker, palette().color(QPalette::Highlight));
}

void TaskPanel::paintGroup(QPainter& p, TaskPanelGroup* group)
{
    const QPalette& pal = palette();
    if (group->m_expanded && !group->m_itemsRect.isEmpty()) {
        const QRect area = group->m_itemsRect;
        p.fillRect(area, pal.color(QPalette::Base));
        if (m_behaviour != TaskPanelBehaviour::Toolbox) {
            p.setPen(pal.color(QPalette::Mid));
            p.drawRect(area.adjusted(0, 0, -1, -1));
        }
        p.save();
        // Items half scrolled out of view would otherwise be drawn over the frame and the
        // neighbouring captions.
        p.setClipRect(area.adjusted(1, 1, -1, -1));
        for (const auto& item : group->m_items)
            if (item->m_rect.intersects(area))
                paintItem(p, item.get());
        p.restore();
    }

    // The caption.
    const QRect r = group->m_rect;
    QColor face = pal.color(QPalette::Button);
    if (m_hot == group)
        face = pal.color(QPalette::Midlight);
    QLinearGradient shade(r.topLeft(), r.bottomLeft());
    shade.setColorAt(0, face.lighter(106));
    shade.setColorAt(1, face);
    p.fillRect(r, shade);
    p.setPen(pal.color(QPalette::Mid));
    p.drawRect(r.adjusted(0, 0, -1, -1));

    int x = r.left() + 8;
    const QIcon icon = group->GetIcon();
    if (!icon.isNull()) {
        icon.paint(&p, QRect(x, r.top() + (r.height() - 16) / 2, 16, 16));
        x += 16 + 6;
    }
    // A chevron at the right end: down to open, up to close.
    const int chevron = 8;
    const QPointF c(r.right() - 12, r.center().y() + 0.5);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(pal.color(QPalette::ButtonText), 1.5));
    // Screen y grows downwards. For a closed group dy is 2: the ends lie 2 above the centre and
    // the tip 2 below, pointing down. For an open one the signs swap.
    const qreal dy = group->m_expanded ? -chevron / 4.0 : chevron / 4.0;
    p.drawPolyline(QPolygonF({c + QPointF(-chevron / 2.0, -dy), c + QPointF(0, dy), c + QPointF(chevron / 2.0, -dy)}));
    p.restore();

    QFont bold = font();
    bold.setBold(true);
    p.setFont(bold);
    p.setPen(pal.color(QPalette::ButtonText));
    // The 24 pixels kept free at the right hold the chevron.
    const QRect text(x, r.top(), r.right() - 24 - x, r.height());
    p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
               QFontMetrics(bold).elidedText(group->GetCaption(), Qt::ElideRight, text.width()));
    p.setFont(font());
    // While a rename is running the editor shows the focus, so the frame is left out.
    if (hasFocus() && m_focused == group && !m_editor) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = r.adjusted(2, 2, -2, -2);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
    }
}

void TaskPanel::paintItem(QPainter& p, TaskPanelGroupItem* item)
{
    const QPalette& pal = palette();
    const QRect r = item->m_rect;
    const TaskPanelGroup* group = item->GetGroup();
    // Disabling the whole panel greys its items even when their actions are enabled.
    const bool enabled = item->IsEnabled() && isEnabled();
    const bool selected = m_selectOnFocus && m_focused == item;
    const bool hot = m_hot == item && enabled;
    // A selected item stays highlighted when the panel loses the focus, but in the inactive
    // colours.
    const QPalette::ColorGroup cg = !enabled ? QPalette::Disabled : hasFocus() ? QPalette::Active : QPalette::Inactive;

    if (selected) {
        p.fillRect(r, pal.color(cg, QPalette::Highlight));
    } else if (hot) {
        QColor hover = pal.color(QPalette::Highlight);
        hover.setAlpha(40);
        p.fillRect(r, hover);
    }
    QColor ink = pal.color(cg, selected ? QPalette::HighlightedText : QPalette::Text);
    if (hot && !selected)
        ink = pal.color(QPalette::Link);
    QFont f = font();
    f.setUnderline(hot);
    p.setFont(f);
    p.setPen(ink);

    const QSize iconSize = group->GetIconSize();
    const QIcon icon = item->GetIcon();
    const QIcon::Mode mode = !enabled ? QIcon::Disabled : selected ? QIcon::Selected : QIcon::Normal;
    const QFontMetrics fm(f);
    switch (group->m_layout) {
    case TaskItemLayout::Default:
    case TaskItemLayout::ImagesWithText: {
        int x = r.left() + 6;
        // The room for an icon is skipped even when this item has none, as long as another item of
        // the group does.
        if (group->m_anyIcon) {
            if (!icon.isNull())
                icon.paint(&p, QRect(QPoint(x, r.top() + (r.height() - iconSize.height()) / 2), iconSize),
                           Qt::AlignCenter, mode);
            x += iconSize.width() + 6;
        }
        const QRect text(x, r.top(), r.right() - 4 - x, r.height());
        p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                   fm.elidedText(item->GetCaption(), Qt::ElideRight, text.width()));
        break;
    }
    case TaskItemLayout::Images:
        // An item without a picture shows its caption instead, or its cell would be blank.
        if (icon.isNull())
            p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine,
                       fm.elidedText(item->GetCaption(), Qt::ElideRight, r.width() - 8));
        else
            icon.paint(&p, QRect(QPoint(r.left() + (r.width() - iconSize.width()) / 2,
                                        r.top() + (r.height() - iconSize.height()) / 2),
                                 iconSize),
                       Qt::AlignCenter, mode);
        break;
    case TaskItemLayout::ImagesWithTextBelow: {
        int y = r.top() + 4;
        if (group->m_anyIcon) {
            if (!icon.isNull())
                icon.paint(&p, QRect(QPoint(r.left() + (r.width() - iconSize.width()) / 2, y), iconSize),
                           Qt::AlignCenter, mode);
            y += iconSize.height() + 4;
        }
        // Two lines at most; what does not fit is in the tooltip.
        p.save();
        const QRect text(r.left() + 3, y, r.width() - 6, 2 * fm.height());
        p.setClipRect(text);
        p.drawText(text, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, item->GetCaption());
        p.restore();
        break;
    }
    }
    p.setFont(font());
    if (hasFocus() && m_focused == item && !m_editor) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = r.adjusted(1, 1, -1, -1);
        focus.backgroundColor = selected ? pal.color(cg, QPalette::Highlight) : pal.color(QPalette::Base);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
    }
}

void TaskPanel::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    switch (event->type()) {
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
    case QEvent::FontChange:
    case QEvent::EnabledChange:
        // A new font or style changes the measured sizes, so these events need a layout as well as
        // a repaint.
        itemsChanged();
        break;
    default:
        break;
    }
}

// ---- mouse and keyboard --------------------------------------------------------------------

bool TaskPanel::viewportEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Leave:
        // Leaving sends no further move event to clear the highlight.
        if (m_hot) {
            m_hot = nullptr;
            viewport()->update();
        }
        break;
    case QEvent::ToolTip: {
        auto* help = static_cast<QHelpEvent*>(event);
        TaskPanelItem* item = itemAt(help->pos());
        if (!item) {
            QToolTip::hideText();
            return true;
        }
        // The caption when it is not all shown, and the item's tip.
        QString tip = item->GetTooltip();
        if (!item->IsGroup()) {
            const auto* link = static_cast<TaskPanelGroupItem*>(item);
            const TaskItemLayout layout = link->GetGroup()->m_layout;
            const bool textShown = layout != TaskItemLayout::Images || link->GetIcon().isNull();
            // The caption is measured as paintItem wraps it, in the cell width less 6. With a font
            // height of 15, three lines give 45, more than the 30 that are drawn, and the tooltip
            // adds the whole caption. The width test catches a single word too long to break.
            const QRect wrapped = fontMetrics().boundingRect(QRect(0, 0, link->m_rect.width() - 6, 10000),
                                                             Qt::TextWordWrap, link->GetCaption());
            const bool cut = layout == TaskItemLayout::ImagesWithTextBelow
                                 ? wrapped.height() > 2 * fontMetrics().height() || wrapped.width() > link->m_rect.width() - 6
                                 : fontMetrics().horizontalAdvance(link->GetCaption()) > link->m_rect.width() - 12;
            if (!textShown || cut)
                tip = tip.isEmpty() ? link->GetCaption() : link->GetCaption() + u'\n' + tip;
        }
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, viewport(), item->m_rect);
        return true;
    }
    default:
        break;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void TaskPanel::mousePressEvent(QMouseEvent* event)
{
    TaskPanelItem* item = itemAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton) {
        // A press only records its target; the action waits for the release, which leaves time to
        // turn the press into a drag or to slide off and cancel.
        m_pressed = item;
        m_pressPos = event->position().toPoint();
        // A disabled link does not take the focus, since focusChain leaves such links out.
        if (item && (item->IsGroup() || static_cast<TaskPanelGroupItem*>(item)->IsEnabled())) {
            m_focused = item;
            viewport()->update();
        }
    }
    event->accept();
}

void TaskPanel::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    TaskPanelItem* item = itemAt(pos);
    // Moves within one entry cause no repaint.
    if (item != m_hot) {
        m_hot = item;
        const bool link = item && !item->IsGroup() && static_cast<TaskPanelGroupItem*>(item)->IsEnabled();
        viewport()->setCursor(link || (item && item->IsGroup()) ? Qt::PointingHandCursor : Qt::ArrowCursor);
        viewport()->update();
    }
    if (m_allowDrag && m_pressed && !m_pressed->IsGroup() && (event->buttons() & Qt::LeftButton) &&
        (pos - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
        auto* dragged = static_cast<TaskPanelGroupItem*>(m_pressed);
        // Cleared before the drag starts, so that a later release is not taken for a click and
        // nothing points to an item the drag may remove.
        m_pressed = nullptr;
        startDrag(dragged);
    }
}

void TaskPanel::mouseReleaseEvent(QMouseEvent* event)
{
    TaskPanelItem* pressed = m_pressed;
    m_pressed = nullptr;
    // A click counts only when the button is released over the entry where it was pressed. If that
    // entry was removed meanwhile, forget has set m_pressed to null.
    if (event->button() != Qt::LeftButton || !pressed || itemAt(event->position().toPoint()) != pressed)
        return;
    if (pressed->IsGroup())
        toggle(static_cast<TaskPanelGroup*>(pressed));
    else
        activate(static_cast<TaskPanelGroupItem*>(pressed));
}

void TaskPanel::activate(TaskPanelGroupItem* item)
{
    if (!item->IsEnabled())
        return;
    // The signal goes out before the command runs, and a handler may delete the item. The guarded
    // pointer then turns null, while reading item again would touch freed memory.
    QPointer<QAction> action = item->m_action;
    emit itemClicked(item);
    // The owner may have removed the item meanwhile; its action went with it.
    if (action)
        action->trigger();
}

void TaskPanel::toggle(TaskPanelGroup* group)
{
    if (m_behaviour == TaskPanelBehaviour::Toolbox)
        group->SetExpanded(true);
    else
        group->SetExpanded(!group->m_expanded);
    m_focused = group;
    viewport()->update();
}

// The entries the keyboard can reach, from top to bottom: the captions, and the enabled links of
// open groups. It is built anew on each call, so it must not be kept across a change.
std::vector<TaskPanelItem*> TaskPanel::focusChain() const
{
    std::vector<TaskPanelItem*> chain;
    for (const auto& g : m_groups) {
        chain.push_back(g.get());
        if (g->m_expanded)
            for (const auto& item : g->m_items)
                if (item->IsEnabled())
                    chain.push_back(item.get());
    }
    return chain;
}

TaskPanelItem* TaskPanel::neighbour(TaskPanelItem* from, int key) const
{
    const std::vector<TaskPanelItem*> chain = focusChain();
    if (chain.empty())
        return nullptr;
    auto at = std::find(chain.begin(), chain.end(), from);
    // An entry that has dropped out of the chain, such as a link disabled while focused, restarts
    // at the top.
    if (at == chain.end())
        return chain.front();
    const auto index = at - chain.begin();
    const auto last = std::ptrdiff_t(chain.size()) - 1;
    switch (key) {
    case Qt::Key_Home: return chain.front();
    case Qt::Key_End: return chain.back();
    case Qt::Key_Left: return chain[size_t(std::max<std::ptrdiff_t>(0, index - 1))];
    case Qt::Key_Right: return chain[size_t(std::min(last, index + 1))];
    default: break;
    }
    const bool down = key == Qt::Key_Down;
    // Items side by side: up and down go to the nearest item of the row above or below in
    // the same group; past the first or last row they go on as in a list.
    if (!from->IsGroup()) {
        const auto* link = static_cast<TaskPanelGroupItem*>(from);
        const TaskPanelGroup* group = link->GetGroup();
        if (flowLayout(group->m_layout)) {
            const QRect r = link->m_rect;
            TaskPanelItem* best = nullptr;
            int bestDy = 0, bestDx = 0;
            for (const auto& other : group->m_items) {
                if (other.get() == link || !other->IsEnabled())
                    continue;
                const QRect o = other->m_rect;
                // Positive only for cells wholly in the wanted direction, which skips the item's
                // own row. A cell of height 22 at 4 has its bottom at 25; the next row at 28 gives
                // 3 and the one after, at 52, gives 27.
                const int dy = down ? o.top() - r.bottom() : r.top() - o.bottom();
                if (dy <= 0)
                    continue;
                const int dx = qAbs(o.center().x() - r.center().x());
                // The nearest row wins, and within it the cell whose centre is closest sideways;
                // on a tie the earlier item stays.
                if (!best || dy < bestDy || (dy == bestDy && dx < bestDx)) {
                    best = other.get();
                    bestDy = dy;
                    bestDx = dx;
                }
            }
            if (best)
                return best;
            // Out of the group: the caption above it, or the entry after its last item.
            if (!down)
                return const_cast<TaskPanelGroup*>(group);
            // Skips the rest of this group. When nothing follows, the focus stays where it is.
            auto after = std::find_if(chain.begin() + index, chain.end(), [group](TaskPanelItem* e) {
                return e->IsGroup() || static_cast<TaskPanelGroupItem*>(e)->GetGroup() != group;
            });
            return after == chain.end() ? from : *after;
        }
    }
    return chain[size_t(down ? std::min(last, index + 1) : std::max<std::ptrdiff_t>(0, index - 1))];
}

void TaskPanel::keyPressEvent(QKeyEvent* event)
{
    if (m_groups.empty()) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    // Guards the uses of m_focused below, which read through the pointer.
    if (!contains(m_focused))
        m_focused = nullptr;
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
        // Left to the base class, so that shortcuts with Ctrl or Alt keep working.
        if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
            break;
        // The chain cannot be empty here, since each group adds at least its caption and a panel
        // without groups has returned above.
        SetFocusedItem(m_focused ? neighbour(m_focused, event->key()) : focusChain().front());
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (m_focused) {
            if (m_focused->IsGroup())
                toggle(static_cast<TaskPanelGroup*>(m_focused));
            else
                activate(static_cast<TaskPanelGroupItem*>(m_focused));
            return;
        }
        break;
    case Qt::Key_F2:
        if (m_focused) {
            RenameItem(m_focused);
            return;
        }
        break;
    case Qt::Key_F10:
        if ((event->modifiers() & Qt::ShiftModifier) && m_focused) {
            emit itemRightClicked(m_focused, viewport()->mapToGlobal(m_focused->m_rect.bottomLeft()));
            return;
        }
        break;
    default:
        break;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void TaskPanel::contextMenuEvent(QContextMenuEvent* event)
{
    TaskPanelItem* item = nullptr;
    QPoint global = event->globalPos();
    // The menu key has no useful mouse position, so the menu belongs to the focused entry and
    // opens at its lower left corner.
    if (event->reason() == QContextMenuEvent::Keyboard) {
        item = contains(m_focused) ? m_focused : nullptr;
        if (item)
            global = viewport()->mapToGlobal(item->m_rect.bottomLeft());
    } else {
        item = itemAt(viewport()->mapFromGlobal(event->globalPos()));
    }
    if (!item)
        return;
    m_focused = item;
    viewport()->update();
    emit itemRightClicked(item, global);
}

void TaskPanel::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    // Entering by Tab needs an entry for the keys to act on; an earlier one that still exists is
    // kept.
    if (!contains(m_focused)) {
        const auto chain = focusChain();
        m_focused = chain.empty() ? nullptr : chain.front();
    }
    viewport()->update();
}

void TaskPanel::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

// ---- renaming ------------------------------------------------------------------------------

void TaskPanel::RenameItem(TaskPanelItem* item)
{
    if (!contains(item))
        return;
    // Only one editor exists at a time; a rename in progress is finished with its text first.
    commitRename(true);
    // An item of a closed group is renamed where it can be seen.
    if (!item->IsGroup()) {
        TaskPanelGroup* group = static_cast<TaskPanelGroupItem*>(item)->GetGroup();
        if (!group->IsExpanded())
            group->SetExpanded(true);
    }
    // Has to come before m_rect is read below, since scrolling changes the rectangle.
    ensureVisible(item);
    m_focused = item;
    m_renamed = item;
    m_editor = new QLineEdit(viewport());
    m_editor->setObjectName(QStringLiteral("taskPanelRename"));
    m_editor->setText(item->GetCaption());
    m_editor->selectAll();
    QRect r = item->m_rect;
    // On a caption the editor stops 24 pixels short of the right end, where the chevron is.
    if (item->IsGroup())
        r = r.adjusted(4, 2, -24, -2);
    const int h = m_editor->sizeHint().height();
    // The editor takes its natural height, centred on the entry, and at least 120 pixels of width
    // even over a narrow icon cell.
    r = QRect(r.left(), r.center().y() - h / 2, qMax(r.width(), 120), h);
    m_editor->setGeometry(r);
    // The filter sees Escape and the loss of focus, neither of which is covered by returnPressed.
    m_editor->installEventFilter(this);
    connect(m_editor, &QLineEdit::returnPressed, this, [this] { commitRename(true); });
    m_editor->show();
    m_editor->setFocus(Qt::OtherFocusReason);
    viewport()->update();
}

// Ends a rename from Enter, Escape, loss of focus, a new rename or a removal. Without an open
// editor it does nothing, so calling it twice does no harm.
void TaskPanel::commitRename(bool keep)
{
    if (!m_editor)
        return;
    QLineEdit* editor = m_editor;
    TaskPanelItem* item = m_renamed;
    // The members are cleared before the editor is hidden: hiding it takes its focus away, and the
    // resulting event would otherwise lead back here.
    m_editor = nullptr;
    m_renamed = nullptr;
    editor->removeEventFilter(this);
    const QString text = editor->text().trimmed();
    // Asked before hide, after which the answer would be false and the panel would not get the
    // focus back.
    const bool hadFocus = editor->hasFocus();
    editor->hide();
    // This may be running inside a signal or an event of the editor, so it cannot be deleted on
    // the spot.
    editor->deleteLater();
    if (hadFocus)
        setFocus(Qt::OtherFocusReason);
    // Blank or unchanged text leaves the item alone and emits no signal.
    if (keep && item && contains(item) && !text.isEmpty() && text != item->GetCaption()) {
        item->SetCaption(text);
        emit itemRenamed(item);
    }
    viewport()->update();
}

bool TaskPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_editor) {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            commitRename(false);
            // Escape is used up here, so it does not also reach a surrounding dialog.
            return true;
        }
        if (event->type() == QEvent::FocusOut) {
            commitRename(true);
            // The editor still handles its own focus event.
            return false;
        }
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

// ---- clipboard and drag and drop -----------------------------------------------------------

QMimeData* TaskPanel::mimeDataFor(const TaskPanelItem* item) const
{
    auto* mime = new QMimeData;
    // An entry that is not in this panel gives empty mime data, not null; the caller takes
    // ownership in either case.
    if (!contains(item))
        return mime;
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_0);
    out << kMagic << kVersion << quint8(item->IsGroup() ? 0 : 1);
    writeRecord(out, item);
    if (item->IsGroup()) {
        const auto* group = static_cast<const TaskPanelGroup*>(item);
        // The group's own icon size is written, not GetIconSize, so a group that has none stays
        // without one and follows the panel it is pasted into.
        out << qint32(group->m_layout) << group->m_iconSize << group->m_expanded << qint32(group->GetItemCount());
        for (const auto& link : group->m_items)
            writeRecord(out, link.get());
    }
    mime->setData(kMime, bytes);
    // Lets a program that does not know the private format paste the caption.
    mime->setText(item->GetCaption());
    return mime;
}

bool TaskPanel::IsClipboardFormatAvailable()
{
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    return mime && mime->hasFormat(kMime);
}

TaskPanelItem* TaskPanel::PasteFromClipboard(TaskPanelGroup* group)
{
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    if (!mime)
        return nullptr;
    return fromMime(mime, contains(group) ? group : nullptr, group ? group->GetItemCount() : 0);
}

// Turns received data into new entries and returns the link or group made, or null for unreadable
// data or a link without a target group. A group goes to the end of the panel whatever the target
// is.
TaskPanelItem* TaskPanel::fromMime(const QMimeData* mime, TaskPanelGroup* group, int index)
{
    Payload payload;
    if (!mime->hasFormat(kMime) || !readPayload(mime->data(kMime), &payload))
        return nullptr;
    auto fill = [](TaskPanelGroupItem* item, const Record& r) {
        item->m_tooltip = r.tooltip;
        // Runs after insertItem has made the action, so the caption reaches both the item and the
        // action.
        item->SetCaption(r.caption);
    };
    if (!payload.group) {
        if (!group)
            return nullptr;
        TaskPanelGroupItem* item = group->insertItem(index, payload.self.id, payload.self.icon);
        fill(item, payload.self);
        return item;
    }
    auto made = std::unique_ptr<TaskPanelGroup>(new TaskPanelGroup(this, payload.self.id, payload.self.icon));
    TaskPanelGroup* raw = made.get();
    raw->m_caption = payload.self.caption;
    raw->m_tooltip = payload.self.tooltip;
    raw->m_layout = TaskItemLayout(payload.layout);
    raw->m_iconSize = payload.iconSize;
    m_groups.push_back(std::move(made));
    for (const Record& r : payload.items)
        fill(raw->insertItem(raw->GetItemCount(), r.id, r.icon), r);
    // A toolbox ignores the stored state, or a pasted group would be marked open beside the one
    // already open.
    if (m_behaviour != TaskPanelBehaviour::Toolbox)
        raw->m_expanded = payload.expanded;
    else if (m_groups.size() == 1)
        raw->m_expanded = true;
    itemsChanged();
    return raw;
}

void TaskPanel::startDrag(TaskPanelGroupItem* item)
{
    QMimeData* mime = mimeDataFor(item);
    // Two decimal addresses with a space between them, the form that dropEvent splits again.
    mime->setData(kSourceMime, QByteArray::number(quintptr(this)) + ' ' + QByteArray::number(quintptr(item)));
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    drag->setPixmap(viewport()->grab(item->m_rect));
    // Keeps the picture under the mouse at the point where the item was pressed.
    drag->setHotSpot(m_pressPos - item->m_rect.topLeft());
    m_droppedHere = false;
    const Qt::DropAction result = drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
    // Moved into another panel: it leaves this one.
    if (result == Qt::MoveAction && !m_droppedHere && contains(item))
        RemoveItem(item);
    m_droppedHere = false;
}

// Translates a position into a group, an insertion index and the line that marks it; marker may be
// null. False means there is no group at that place.
bool TaskPanel::dropPlace(const QPoint& pos, TaskPanelGroup** group, int* index, QRect* marker) const
{
    TaskPanelItem* item = itemAt(pos);
    QRect line;
    if (item && !item->IsGroup()) {
        auto* link = static_cast<TaskPanelGroupItem*>(item);
        const QRect r = link->m_rect;
        const bool flow = flowLayout(link->GetGroup()->m_layout);
        // The half of the cell decides: over the right half of item 2 in a flow the index is 3,
        // over the left half it is 2. In a list the upper and lower halves count.
        const bool after = flow ? pos.x() > r.center().x() : pos.y() > r.center().y();
        *group = link->GetGroup();
        *index = link->GetIndex() + (after ? 1 : 0);
        if (flow)
            line = QRect(after ? r.right() : r.left() - 2, r.top(), 2, r.height());
        else
            line = QRect(r.left(), after ? r.bottom() : r.top() - 2, r.width(), 2);
    } else {
        // On a caption or on the free room of a group: at its end.
        TaskPanelGroup* target = nullptr;
        for (const auto& g : m_groups)
            if (g->m_rect.contains(pos) || g->m_itemsRect.contains(pos))
                target = g.get();
        if (!target)
            return false;
        *group = target;
        *index = target->GetItemCount();
        const QRect r = target->m_rect;
        line = QRect(r.left(), r.bottom() - 1, r.width(), 2);
    }
    if (marker)
        *marker = line;
    return true;
}

void TaskPanel::dragEnterEvent(QDragEnterEvent* event)
{
    if (m_allowDrag && event->mimeData()->hasFormat(kMime))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TaskPanel::dragMoveEvent(QDragMoveEvent* event)
{
    TaskPanelGroup* group = nullptr;
    int index = 0;
    QRect marker;
    // The marker has to go when the mouse moves to a place that takes no drop, or it would point
    // at the last valid one.
    if (!m_allowDrag || !event->mimeData()->hasFormat(kMime) ||
        !dropPlace(event->position().toPoint(), &group, &index, &marker)) {
        m_dropMarker = QRect();
        viewport()->update();
        event->ignore();
        return;
    }
    m_dropMarker = marker;
    viewport()->update();
    event->acceptProposedAction();
}

void TaskPanel::dragLeaveEvent(QDragLeaveEvent*)
{
    m_dropMarker = QRect();
    viewport()->update();
}

void TaskPanel::dropEvent(QDropEvent* event)
{
    m_dropMarker = QRect();
    viewport()->update();
    TaskPanelGroup* group = nullptr;
    int index = 0;
    const QMimeData* mime = event->mimeData();
    if (!m_allowDrag || !mime->hasFormat(kMime) || !dropPlace(event->position().toPoint(), &group, &index, nullptr)) {
        event->ignore();
        return;
    }
    // An item of this panel moves; one from elsewhere is copied in (its panel removes it when
    // the drag was a move).
    const QList<QByteArray> source = mime->data(kSourceMime).split(' ');
    // The address is compared with this first, so the item address is used only when this panel is
    // named as the source; contains then checks it before it is read.
    if (source.size() == 2 && source[0].toULongLong() == quintptr(this)) {
        auto* moved = reinterpret_cast<TaskPanelItem*>(quintptr(source[1].toULongLong()));
        if (contains(moved) && !moved->IsGroup()) {
            auto* link = static_cast<TaskPanelGroupItem*>(moved);
            if (link->GetGroup() == group) {
                // The index was found with the item still in place, while MoveItem expects the
                // place after the move. Dropping A before D in A B C D gives 3, which becomes 2
                // and yields B C A D.
                group->MoveItem(link, index > link->GetIndex() ? index - 1 : index);
            } else {
                // The item changes groups without being rebuilt, so its action, id and caption
                // stay, as does any pointer to it. m_group has to be set by hand because takeItem
                // leaves it on the old group.
                std::unique_ptr<TaskPanelGroupItem> taken = link->GetGroup()->takeItem(link);
                taken->m_group = group;
                group->m_items.insert(group->m_items.begin() + qBound(0, index, group->GetItemCount()),
                                      std::move(taken));
                itemsChanged();
            }
            m_focused = link;
            // Read by startDrag once exec returns, to keep it from removing the item just moved.
            m_droppedHere = true;
            event->setDropAction(Qt::MoveAction);
            event->accept();
            return;
        }
    }
    // Reached for items from elsewhere: a copy is made here, and for a move the source panel
    // deletes its own item after the drag.
    if (TaskPanelItem* copy = fromMime(mime, group, index)) {
        m_focused = copy;
        event->acceptProposedAction();
        return;
    }
    event->ignore();
}

} // namespace kit
