#pragma once
// A list whose entries the user adds, renames in place, deletes and moves, under a caption bar
// that carries its buttons: the standard New, Delete, Up and Down and buttons of the owner's
// (icon, tool tip, shortcut, command id).
//
//   class CVarList : public kit::EditListBox {
//       int AddItem(const QString& text, qint64 data, int pos) override;   // keep own data in step
//       void OnClickButton(int index) override;                             // post GetButtonId(index)
//   };
//   list->SetCaption(QStringLiteral("Variáveis: 0"));
//   list->AddButton(textIcon, QStringLiteral("Texto (Ctrl+T)"), QKeySequence(QStringLiteral("Ctrl+T")), 6288);
//   list->SetStandardButtons(kit::EditListBox::BtnDelete | kit::EditListBox::BtnUp | kit::EditListBox::BtnDown);
//
// Every change of the entries goes through AddItem and RemoveItem: moving an entry removes it
// and adds it again one place further, so an owner that keeps data beside each entry follows
// every change by overriding the two. Keys on the list: Insert new, Delete, Alt+Up and Alt+Down
// move, F2 or a double click rename, plus the shortcuts of the owner's buttons.

#include <QIcon>
#include <QKeySequence>
#include <QWidget>

#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QToolButton;

namespace kit {

class EditListBox : public QWidget {
    Q_OBJECT
public:
    enum StandardButton : unsigned { BtnNew = 1, BtnDelete = 2, BtnUp = 4, BtnDown = 8 };
    // Command ids of the standard buttons.
    static constexpr int kNewId = 65525;
    static constexpr int kDeleteId = 65524;
    static constexpr int kUpId = 65523;
    static constexpr int kDownId = 65522;

    explicit EditListBox(QWidget* parent = nullptr);
    ~EditListBox() override;

    void SetCaption(const QString& caption);
    QString GetCaption() const;

    // Adds the chosen standard buttons after the buttons there are, in the order New, Delete,
    // Up, Down; returns false when some are there already.
    bool SetStandardButtons(unsigned buttons = BtnNew | BtnDelete | BtnUp | BtnDown);
    // Adds a button of the owner; returns its index (the index OnClickButton receives).
    int AddButton(const QIcon& icon, const QString& toolTip, const QKeySequence& shortcut, int commandId);
    int AddButton(int iconId, const QString& toolTip, const QKeySequence& shortcut, int commandId);
    int GetButtonsCount() const { return int(m_buttons.size()); }
    int GetButtonId(int index) const;
    int GetButtonIndex(int commandId) const;
    // A browse button in the editor of an entry (OnBrowse chooses what it fills in).
    void EnableBrowseButton(bool enable = true) { m_browse = enable; }

    // Adds an entry at the position (-1: at the end); returns its index, -1 when none was added.
    virtual int AddItem(const QString& text, qint64 data = 0, int pos = -1);
    // Removes the entry; false when there is none at the index.
    virtual bool RemoveItem(int index);

    int GetCount() const;
    QString GetItemText(int index) const;
    void SetItemText(int index, const QString& text);
    qint64 GetItemData(int index) const;
    void SetItemData(int index, qint64 data);
    int GetSelItem() const;
    bool SelectItem(int index);
    // Starts renaming the entry in place.
    void EditItem(int index);

    QListWidget* listWidget() const { return m_list; }

signals:
    void buttonClicked(int commandId);
    void selectionChanged();
    void itemRenamed(int index);

protected:
    // A button was pressed (or its key): the standard buttons do their work here; the owner's
    // do nothing unless overridden.
    virtual void OnClickButton(int index);
    virtual void OnSelectionChanged() {}
    virtual void OnAfterRenameItem(int index) { Q_UNUSED(index) }
    // The browse button of the entry editor: by default a file chooser that fills the editor.
    virtual void OnBrowse(int index, QLineEdit* editor);

    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    class Delegate;
    friend class Delegate;
    struct Button {
        QToolButton* tool;
        int commandId;
        QKeySequence shortcut;
        int standard; // 0, or the StandardButton
    };
    int addButton(const QIcon& icon, const QString& toolTip, const QKeySequence& shortcut, int commandId, int standard);
    void clickButton(int index);
    void createNew();
    void deleteSelected();
    void moveSelected(int step);
    void editorClosed(int row, bool committed, const QString& before);
    void selectionMoved();
    void updateButtons();
    void refreshStandardIcons();

    QLabel* m_caption;
    QWidget* m_bar;
    QListWidget* m_list;
    std::vector<Button> m_buttons;
    bool m_browse = false;
    int m_newRow = -1; // the entry New added, while it is edited for the first time
    // The selected entry the owner was last told of.
    int m_selectedRow = -1;
    const QListWidgetItem* m_selectedItem = nullptr;
};

} // namespace kit
