#pragma once
// The task panel: groups with a caption, each holding link items (id, caption, icon). A click on
// an item (or Enter on it) sends the item's id as a command through the framework: to the
// owner's command chain when the panel has one, else along the main route; the item shows
// disabled while no target handles its id. The panel also tells its owner of clicks and right
// clicks with the item, so the owner can act on its caption or offer a menu.
//
// The user may rename items and groups in place (F2), and drag items to another place or
// group; the owner adds, deletes, moves, copies and pastes items through the calls below.
// Groups expand one at a time in the toolbox behaviour. Keyboard: arrows move between the
// group captions and the items, Home and End go to the ends, Enter or Space runs an item or
// opens a group, F2 renames, the menu key or Shift+F10 asks for the item's menu.

#include <QAbstractScrollArea>
#include <QIcon>
#include <QPointer>

#include <map>
#include <memory>
#include <vector>

class QAction;
class QLineEdit;
class QMimeData;

namespace fw {
class CommandTarget;
}

namespace kit {

class TaskPanel;
class TaskPanelGroup;

enum class TaskPanelBehaviour {
    Explorer = 0, // groups open and close independently; the panel scrolls
    List = 1,     // as Explorer
    Toolbox = 2   // one group open at a time, its items filling the room between the captions
};

enum class TaskItemLayout {
    Default = 0,            // one item per row, icon then text
    Images = 1,             // icons only, side by side (an item without an icon shows its text)
    ImagesWithText = 2,     // icon then text, items side by side in columns
    ImagesWithTextBelow = 3 // icon over text, side by side
};

// What groups and link items share.
class TaskPanelItem {
public:
    enum class Type { Group, Link };
    virtual ~TaskPanelItem();
    TaskPanelItem(const TaskPanelItem&) = delete;
    TaskPanelItem& operator=(const TaskPanelItem&) = delete;

    Type GetType() const { return m_type; }
    bool IsGroup() const { return m_type == Type::Group; }
    int GetID() const { return m_nID; }
    TaskPanel* GetTaskPanel() const { return m_panel; }

    virtual QString GetCaption() const { return m_caption; }
    virtual void SetCaption(const QString& caption);
    QString GetTooltip() const { return m_tooltip; }
    void SetTooltip(const QString& tooltip);
    // The image of the panel's image list shown for the item; -1 for none.
    int GetIconIndex() const { return m_iconIndex; }
    void SetIconIndex(int index);
    QIcon GetIcon() const;

    // Position among the groups of the panel, or among the items of the group.
    int GetIndex() const;
    // Takes the item out of the panel and deletes it (a group with its items).
    void Remove();
    // Puts a copy of the item (a group with its items) on the clipboard.
    void CopyToClipboard() const;

protected:
    TaskPanelItem(Type type, TaskPanel* panel, int id, int iconIndex);
    void changed();

    Type m_type;
    TaskPanel* m_panel;
    int m_nID;
    int m_iconIndex;
    QString m_caption;
    QString m_tooltip;

private:
    friend class TaskPanel;
    QRect m_rect; // laid out place in the viewport (a group: its caption)
};

class TaskPanelGroupItem : public TaskPanelItem {
public:
    ~TaskPanelGroupItem() override;
    TaskPanelGroup* GetGroup() const { return m_group; }
    QString GetCaption() const override;
    void SetCaption(const QString& caption) override;
    // The action that carries the item's command; the update pass enables and disables it.
    QAction* action() const { return m_action; }
    bool IsEnabled() const;

private:
    friend class TaskPanel;
    friend class TaskPanelGroup;
    TaskPanelGroupItem(TaskPanelGroup* group, int id, int iconIndex);
    TaskPanelGroup* m_group;
    QAction* m_action = nullptr;
};

class TaskPanelGroup : public TaskPanelItem {
public:
    ~TaskPanelGroup() override;

    // A new link item at the end; its caption comes from the string table entry of the id
    // (the text after a line break when there is one, the text before it being the tooltip).
    TaskPanelGroupItem* AddLinkItem(int id, int iconIndex = -1);
    int GetItemCount() const { return int(m_items.size()); }
    TaskPanelGroupItem* GetItem(int index) const;
    TaskPanelGroupItem* FindItem(int id) const;
    // Moves an item of this group to the position (clamped).
    void MoveItem(TaskPanelGroupItem* item, int index);

    void SetExpanded(bool expanded);
    bool IsExpanded() const { return m_expanded; }
    void SetItemLayout(TaskItemLayout layout);
    TaskItemLayout GetItemLayout() const { return m_layout; }
    // Icon size of the group's items; the panel's when none was set.
    void SetIconSize(QSize size);
    QSize GetIconSize() const;

private:
    friend class TaskPanel;
    friend class TaskPanelItem;
    TaskPanelGroup(TaskPanel* panel, int id, int iconIndex);
    TaskPanelGroupItem* insertItem(int index, int id, int iconIndex);
    std::unique_ptr<TaskPanelGroupItem> takeItem(TaskPanelGroupItem* item);

    std::vector<std::unique_ptr<TaskPanelGroupItem>> m_items;
    bool m_expanded = false;
    TaskItemLayout m_layout = TaskItemLayout::Default;
    QSize m_iconSize;
    QRect m_itemsRect;     // laid out area of the items
    bool m_anyIcon = false; // some item has an icon: the text column leaves room for icons
};

class TaskPanel : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TaskPanel(QWidget* parent = nullptr);
    ~TaskPanel() override;

    // A new group at the end; its caption comes from the string table entry of the id. The
    // first group of a toolbox panel opens.
    TaskPanelGroup* AddGroup(int id, int iconIndex = -1);
    int GetGroupCount() const { return int(m_groups.size()); }
    TaskPanelGroup* GetGroup(int index) const;
    TaskPanelGroup* FindGroup(int id) const;
    // The first link item with the id, in any group.
    TaskPanelGroupItem* FindItem(int id) const;
    void MoveGroup(TaskPanelGroup* group, int index);
    // Takes the item (a group with its items, or a link item) out and deletes it.
    void RemoveItem(TaskPanelItem* item);
    bool contains(const TaskPanelItem* item) const;

    void SetBehaviour(TaskPanelBehaviour behaviour);
    TaskPanelBehaviour GetBehaviour() const { return m_behaviour; }
    // Icon size of every group that sets none.
    void SetIconSize(QSize size);
    QSize GetIconSize() const { return m_iconSize; }
    // The image list: icons by index, which items and groups name.
    void SetImage(int index, const QIcon& icon);
    QIcon GetImage(int index) const;
    // The item that has the keyboard focus shows selected (on by default).
    void SetSelectItemOnFocus(bool on);
    // The user may drag items to another place or group.
    void AllowDrag(bool on);
    bool IsDragAllowed() const { return m_allowDrag; }
    // The command target whose chain receives the items' commands; null: the main route.
    void SetOwner(fw::CommandTarget* owner);

    TaskPanelItem* GetFocusedItem() const { return m_focused; }
    void SetFocusedItem(TaskPanelItem* item);

    // Edits the caption in place: Enter or leaving the editor keeps the text (an empty text
    // changes nothing), Esc drops it.
    void RenameItem(TaskPanelItem* item);
    // The open rename editor, or null.
    QLineEdit* renameEditor() const { return m_editor; }

    // What a copy or drag of the item carries.
    QMimeData* mimeDataFor(const TaskPanelItem* item) const;
    static bool IsClipboardFormatAvailable();
    // Pastes the clipboard's item: a link item at the end of the group, a group at the end of
    // the panel. Returns the new item, or null when the clipboard holds none.
    TaskPanelItem* PasteFromClipboard(TaskPanelGroup* group);

    // Where the item is laid out (viewport coordinates; a group's caption), and what is at a
    // point.
    QRect itemRect(const TaskPanelItem* item) const;
    TaskPanelItem* itemAt(const QPoint& pos) const;
    void ensureVisible(const TaskPanelItem* item);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // A link item was clicked (or run with the keyboard), before its command is sent.
    void itemClicked(kit::TaskPanelGroupItem* item);
    // The item's menu is asked for (right click, menu key, Shift+F10) at the global point.
    void itemRightClicked(kit::TaskPanelItem* item, const QPoint& globalPos);
    void itemRenamed(kit::TaskPanelItem* item);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void changeEvent(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class TaskPanelItem;
    friend class TaskPanelGroup;
    friend class TaskPanelGroupItem;

    void itemsChanged();
    void relayout();
    int layoutItems(TaskPanelGroup* group, int left, int top, int width);
    int headerHeight() const;
    void bindAction(TaskPanelGroupItem* item);
    void activate(TaskPanelGroupItem* item);
    void toggle(TaskPanelGroup* group);
    std::vector<TaskPanelItem*> focusChain() const;
    TaskPanelItem* neighbour(TaskPanelItem* from, int key) const;
    void forget(const TaskPanelItem* item);
    void commitRename(bool keep);
    void paintGroup(QPainter& p, TaskPanelGroup* group);
    void paintItem(QPainter& p, TaskPanelGroupItem* item);
    bool dropPlace(const QPoint& pos, TaskPanelGroup** group, int* index, QRect* marker) const;
    TaskPanelItem* fromMime(const QMimeData* mime, TaskPanelGroup* group, int index);
    void startDrag(TaskPanelGroupItem* item);

    std::vector<std::unique_ptr<TaskPanelGroup>> m_groups;
    std::map<int, QIcon> m_images;
    TaskPanelBehaviour m_behaviour = TaskPanelBehaviour::Explorer;
    QSize m_iconSize{16, 16};
    bool m_selectOnFocus = true;
    bool m_allowDrag = false;
    fw::CommandTarget* m_owner = nullptr;
    std::weak_ptr<fw::CommandTarget*> m_ownerLife;

    TaskPanelItem* m_focused = nullptr;
    TaskPanelItem* m_hot = nullptr;
    TaskPanelItem* m_pressed = nullptr;
    QPoint m_pressPos;
    QLineEdit* m_editor = nullptr;
    TaskPanelItem* m_renamed = nullptr;
    QRect m_dropMarker;
    bool m_droppedHere = false;
    int m_contentHeight = 0;
    bool m_inLayout = false;
};

} // namespace kit
