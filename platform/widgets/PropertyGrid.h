#pragma once
// The property grid: categories of named values in two columns, edited in place, with an
// optional tool bar (categorised or alphabetical order, and the owner's commands), a
// description pane and a chooser between several stores of properties. A tree view over a
// model of the store's items; the items' own editors run through the view's delegate.
//
// Keyboard: Up and Down move, Left and Right collapse and expand, Enter or F2 edits (Enter on
// a category opens or closes it), F4 or Alt+Down opens a drop-down or presses the "..." button,
// the space bar toggles a yes/no value, Esc cancels the edit, Tab ends the edit and edits the
// next value (past the last one the focus leaves the grid).

#include "framework/CommandTarget.h"

#include <QWidget>

#include <memory>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QModelIndex;
class QSplitter;
class QToolBar;
class QTreeView;

namespace kit {

class PropertyGrid;
class PropertyGridItem;
class PropertyGridModel;
class PropertyGridTree;

// The program's command ids of the grid's own tool-bar buttons.
inline constexpr fw::CommandId ID_PROPERTYGRID_CATEGORIZED = 9501;
inline constexpr fw::CommandId ID_PROPERTYGRID_ALPHABETICAL = 9502;

// Categories and items, owned by the store; a grid shows one store at a time.
class PropertyStore {
public:
    explicit PropertyStore(const QString& name = QString());
    virtual ~PropertyStore();
    PropertyStore(const PropertyStore&) = delete;
    PropertyStore& operator=(const PropertyStore&) = delete;

    QString GetName() const { return m_name; }
    void SetName(const QString& name);

    PropertyGridItem* AddCategory(const QString& caption);
    PropertyGridItem* InsertCategory(int index, const QString& caption);
    // Top-level items (categories or plain items); the store takes ownership.
    PropertyGridItem* AddItem(PropertyGridItem* item);
    PropertyGridItem* InsertItem(int index, PropertyGridItem* item);
    void RemoveItem(PropertyGridItem* item);
    void RemoveAll();
    int GetCount() const;
    PropertyGridItem* GetAt(int index) const;
    PropertyGridItem* FindItem(const QString& caption) const;
    PropertyGridItem* FindItemByID(int id) const;

    // The grid that shows the store now, or null.
    PropertyGrid* GetGrid() const { return m_grid; }

private:
    friend class PropertyGrid;
    friend class PropertyGridItem;
    friend class PropertyGridModel;
    QString m_name;
    std::unique_ptr<PropertyGridItem> m_root;
    PropertyGrid* m_grid = nullptr;     // the grid showing it
    PropertyGrid* m_listedIn = nullptr; // the grid whose chooser lists it
};

class PropertyGrid : public QWidget, public fw::CommandTarget {
    Q_OBJECT
public:
    enum Sort { Categorized, Alphabetical };

    explicit PropertyGrid(QWidget* parent = nullptr);
    ~PropertyGrid() override;

    // The items of the store shown now (the grid's own store unless another was chosen).
    PropertyGridItem* AddCategory(const QString& caption);
    PropertyGridItem* InsertCategory(int index, const QString& caption);
    PropertyGridItem* AddItem(PropertyGridItem* item);
    int GetCategoryCount() const;
    PropertyGridItem* GetCategory(int index) const;
    PropertyGridItem* FindItem(const QString& caption) const;
    PropertyGridItem* FindItemByID(int id) const;
    void ResetContent();

    // Stores. The grid owns its own store; other stores stay the caller's. A store added to
    // the chooser can be picked by the user when the chooser is shown.
    PropertyStore* GetStore() const { return m_store; }
    PropertyStore* GetOwnStore() const { return m_ownStore.get(); }
    void SetStore(PropertyStore* store);
    void AddStore(PropertyStore* store, qint64 data = 0);
    void RemoveAllStores();
    int GetStoreCount() const { return int(m_stores.size()); }
    PropertyStore* GetStoreAt(int index) const;
    qint64 GetStoreData(int index) const;
    void ShowStoreChooser(bool show = true);

    PropertyGridItem* GetSelectedItem() const;
    void SetPropertySort(Sort sort);
    Sort GetPropertySort() const { return m_sort; }
    void ExpandAll();
    void CollapseAll();

    // The tool bar shows the categorised and alphabetical buttons until other buttons are
    // loaded. Every button's command goes to the grid, which runs its own two and hands the
    // others to its owner; the idle update pass enables and checks the buttons.
    void ShowToolBar(bool show = true);
    bool IsToolBarVisible() const;
    QToolBar* GetToolBar() const { return m_toolBar; }
    // Replaces the buttons (0 is a separator).
    void LoadToolBar(const std::vector<int>& ids);
    void AddToolBarButton(int id);
    void AddToolBarSeparator();
    QAction* GetToolBarAction(int id) const;
    void SetOwner(fw::CommandTarget* owner);

    // The description pane under the grid: caption and description of the current item.
    void ShowHelp(bool show = true);
    bool IsHelpVisible() const;
    void SetHelpHeight(int height);
    QString GetHelpText() const;

    // Column captions above the grid; hidden until given.
    void ShowHeader(const QString& nameCaption, const QString& valueCaption);
    void HideHeader();
    // Share of the width taken by the name column (0.1 to 0.9).
    void SetViewDivider(double share);
    double GetViewDivider() const { return m_divider; }
    // Values the user changed are shown in bold.
    void SetMarkModified(bool mark = true);
    bool GetMarkModified() const { return m_markModified; }

    // The view and its model (for tests and for reaching the rows).
    QTreeView* treeView() const;
    // The item a row shows, or null; the row of an item (invalid while it has none).
    static PropertyGridItem* itemOf(const QModelIndex& index);
    QModelIndex indexOf(const PropertyGridItem* item, int column = 0) const;

    bool OnCmdMsg(fw::CommandId id, fw::CmdPhase phase, fw::CmdUI* ui) override;

signals:
    // The user changed a value (after the edit has ended).
    void valueChanged(kit::PropertyGridItem* item);
    // The user ended an edit, changed or not.
    void editCommitted(kit::PropertyGridItem* item);
    // The user ended an edit with Enter and left the value as it was.
    void returnedUnchanged(kit::PropertyGridItem* item);
    // A button of a value cell was pressed (the "..." button reports ExpandButtonId).
    void inplaceButtonClicked(kit::PropertyGridItem* item, int buttonId);
    void selectionChanged(kit::PropertyGridItem* item);
    void storeChanged(kit::PropertyStore* store);

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class PropertyGridItem;
    friend class PropertyStore;
    friend class PropertyGridTree;
    friend class PropertyGridDelegate;

    // Rows follow the items of the store shown (the model is told before and after).
    void beginAdd(PropertyGridItem* parent, int index, PropertyGridItem* item);
    void endAdd(PropertyGridItem* item);
    void beginRemove(PropertyGridItem* item);
    void endRemove();
    void itemChanged(PropertyGridItem* item);
    void itemRenamed(PropertyGridItem* item);
    void storeDeleted(PropertyStore* store);
    void storeRenamed(PropertyStore* store);
    void showStore(PropertyStore* store);
    void reset();
    void setUpRows(PropertyGridItem* item);
    void applyExpanded(PropertyGridItem* item);

    // Editing and notifications.
    void selectItem(PropertyGridItem* item);
    bool startEdit(PropertyGridItem* item, bool openPopup);
    void pressButton(PropertyGridItem* item);
    bool toggleItem(PropertyGridItem* item);
    void queueNotify(PropertyGridItem* item, bool changed);
    void flushNotifications();
    void editNext(quint64 fromSerial, bool forward);
    PropertyGridItem* itemBySerial(quint64 serial) const;
    std::vector<PropertyGridItem*> visibleItems() const;

    void currentRowChanged(const QModelIndex& index);
    void updateHelp();
    void updateDivider();
    void updateRowHeight();
    QAction* makeAction(int id);

    PropertyGridModel* m_model;
    PropertyGridTree* m_tree;
    QToolBar* m_toolBar;
    QComboBox* m_chooser;
    QSplitter* m_splitter;
    QWidget* m_help;
    QLabel* m_helpTitle;
    QLabel* m_helpText;
    std::unique_ptr<PropertyStore> m_ownStore;
    PropertyStore* m_store;
    struct StoreEntry {
        PropertyStore* store;
        qint64 data;
    };
    std::vector<StoreEntry> m_stores;
    Sort m_sort = Categorized;
    double m_divider = 0.5;
    bool m_markModified = false;
    bool m_rebuilding = false;
    std::weak_ptr<fw::CommandTarget*> m_owner;
    struct Pending {
        quint64 serial;
        bool changed;
        bool byReturn;
    };
    std::vector<Pending> m_pending;
    bool m_returning = false; // an edit is being ended by Enter
    bool m_flushQueued = false;
    bool m_dying = false;
};

} // namespace kit
