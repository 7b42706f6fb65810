/*
 * Runs an editable list in which a button click and its shortcut key share one path: clickButton
 * announces the command id, then OnClickButton does the work of a standard button. That work goes
 * through the virtual AddItem and RemoveItem, so overrides see additions, removals and moves
 * alike. In-place renaming starts in the delegate, which remembers the row and its old text and
 * reports to editorClosed when the editor closes. Selection signals meet in selectionMoved, which
 * updates the buttons and filters out repeats before it tells the owner.
 */
#include "widgets/EditListBox.h"

#include "framework/FileDialog.h"
#include "widgets/Icons.h"

#include <QAction>
#include <QDir>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

namespace kit {

namespace {

// The entry's number lives in the item itself, in the first role Qt leaves to applications, apart
// from the text and the edit roles.
constexpr int kDataRole = Qt::UserRole;

struct StandardInfo {
    EditListBox::StandardButton button;
    int id;
    const char* toolTip;
    const char* themeIcon;
    QStyle::StandardPixmap fallback;
    QKeySequence key;
};

// The order of the rows is the order in which SetStandardButtons adds the buttons. The table is
// built on the first call.
const std::vector<StandardInfo>& standardInfo()
{
    static const std::vector<StandardInfo> info = {
        {EditListBox::BtnNew, EditListBox::kNewId, "Novo (Insert)", "list-add", QStyle::SP_FileDialogNewFolder,
         QKeySequence(Qt::Key_Insert)},
        {EditListBox::BtnDelete, EditListBox::kDeleteId, "Excluir (Delete)", "list-remove", QStyle::SP_TrashIcon,
         QKeySequence(Qt::Key_Delete)},
        {EditListBox::BtnUp, EditListBox::kUpId, "Mover para cima (Alt+Seta acima)", "go-up", QStyle::SP_ArrowUp,
         QKeySequence(Qt::ALT | Qt::Key_Up)},
        {EditListBox::BtnDown, EditListBox::kDownId, "Mover para baixo (Alt+Seta abaixo)", "go-down",
         QStyle::SP_ArrowDown, QKeySequence(Qt::ALT | Qt::Key_Down)},
    };
    return info;
}

// A plus sign in the button text's colour: the style has no picture for "new entry".
QIcon plusIcon(const QPalette& palette)
{
    QIcon icon;
    // Both sizes scale alike: at 32 the pen is 4 wide and the strokes run from 6.4 to 25.6.
    for (int size : {16, 32}) {
        QPixmap p(size, size);
        p.fill(Qt::transparent);
        QPainter painter(&p);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(palette.color(QPalette::ButtonText), size / 8.0, Qt::SolidLine, Qt::RoundCap));
        const qreal m = size * 0.2;
        painter.drawLine(QPointF(size / 2.0, m), QPointF(size / 2.0, size - m));
        painter.drawLine(QPointF(m, size / 2.0), QPointF(size - m, size / 2.0));
        // Painting must end before the pixmap is copied into the icon.
        painter.end();
        icon.addPixmap(p);
    }
    return icon;
}

// Tries the program's command icon, then the desktop theme, then the style. New gets the drawn
// plus before the style is asked, so its colour depends on the owner's palette.
QIcon standardIcon(const StandardInfo& info, const QWidget* owner)
{
    QIcon icon = commandIcon(info.id);
    if (icon.isNull())
        icon = QIcon::fromTheme(QString::fromLatin1(info.themeIcon));
    if (icon.isNull() && info.button == EditListBox::BtnNew)
        icon = plusIcon(owner->palette());
    return icon.isNull() ? owner->style()->standardIcon(info.fallback) : icon;
}

} // namespace

// Renames in place; tells the list when an editor closes, committed or not.
class EditListBox::Delegate : public QStyledItemDelegate {
public:
    explicit Delegate(EditListBox* owner) : QStyledItemDelegate(owner), m_owner(owner)
    {
        // Enter and Tab write the text to the model before closeEditor is emitted, so editorClosed
        // can already read the new text from the list.
        connect(this, &QAbstractItemDelegate::closeEditor, this, [this](QWidget*, EndEditHint hint) {
            // Escape reverts; anything else (Enter, Tab, a click elsewhere) has committed.
            m_owner->editorClosed(m_row, hint != RevertModelCache, m_before);
        });
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        auto* editor = qobject_cast<QLineEdit*>(QStyledItemDelegate::createEditor(parent, option, index));
        m_row = index.row();
        // The text before editing lets editorClosed tell a real rename from an editor closed
        // without a change.
        m_before = index.data(Qt::EditRole).toString();
        if (editor && m_owner->m_browse) {
            QAction* browse = editor->addAction(m_owner->style()->standardIcon(QStyle::SP_DirOpenIcon),
                                                QLineEdit::TrailingPosition);
            browse->setToolTip(QStringLiteral("Procurar... (F4)"));
            const int row = index.row();
            QPointer<QLineEdit> guard(editor);
            // The editor is the context object, so the connection goes with it.
            connect(browse, &QAction::triggered, editor, [this, row, guard] {
                if (guard)
                    m_owner->OnBrowse(row, guard);
            });
            editor->installEventFilter(const_cast<Delegate*>(this));
        }
        return editor;
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F4) {
            if (auto* editor = qobject_cast<QLineEdit*>(watched)) {
                // The key path uses m_row, the row of the editor opened last, because an event
                // carries no row.
                m_owner->OnBrowse(m_row, editor);
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(watched, event);
    }

private:
    EditListBox* m_owner;
    // Set in createEditor, which is const in Qt's interface, hence mutable. They describe one
    // editor at a time.
    mutable int m_row = -1;
    mutable QString m_before;
};

EditListBox::EditListBox(QWidget* parent)
    : QWidget(parent), m_caption(new QLabel(this)), m_bar(new QWidget(this)), m_list(new QListWidget(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(0);
    // Plain text shows a caption holding markup characters as it was typed.
    m_caption->setTextFormat(Qt::PlainText);
    m_caption->setBuddy(m_list);
    header->addWidget(m_caption, 1);
    auto* bar = new QHBoxLayout(m_bar);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(0);
    header->addWidget(m_bar);
    layout->addLayout(header);
    layout->addWidget(m_list, 1);

    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    // A view does not take ownership of its delegate; the delegate is a child of this widget and
    // dies with it.
    m_list->setItemDelegate(new Delegate(this));
    // Lets eventFilter see the list's keys first, so a button's shortcut wins over the list's own
    // use of the key.
    m_list->installEventFilter(this);
    setFocusProxy(m_list);
    // A click makes the entry current before it selects it, the keyboard both at once: the
    // buttons and the owner follow whichever comes last.
    connect(m_list, &QListWidget::currentRowChanged, this, &EditListBox::selectionMoved);
    connect(m_list, &QListWidget::itemSelectionChanged, this, &EditListBox::selectionMoved);
    updateButtons();
}

EditListBox::~EditListBox() = default;

void EditListBox::SetCaption(const QString& caption)
{
    m_caption->setText(caption);
}

QString EditListBox::GetCaption() const
{
    return m_caption->text();
}

// Shared by the standard and the owner's buttons; standard is 0 for the owner's, which keeps them
// out of the built-in actions.
int EditListBox::addButton(const QIcon& icon, const QString& toolTip, const QKeySequence& shortcut, int commandId,
                           int standard)
{
    auto* tool = new QToolButton(m_bar);
    tool->setIcon(icon);
    tool->setToolTip(toolTip);
    tool->setAutoRaise(true);
    tool->setFocusPolicy(Qt::NoFocus); // the keys of the list reach every button
    m_bar->layout()->addWidget(tool);
    const int index = int(m_buttons.size());
    m_buttons.push_back({tool, commandId, shortcut, standard});
    // The captured index stays right because buttons are only appended to m_buttons, never removed
    // or reordered.
    connect(tool, &QToolButton::clicked, this, [this, index] { clickButton(index); });
    updateButtons();
    return index;
}

bool EditListBox::SetStandardButtons(unsigned buttons)
{
    bool added = true;
    for (const StandardInfo& info : standardInfo()) {
        if (!(buttons & info.button))
            continue;
        // Presence is judged by command id, and one button already there does not stop the rest:
        // with Delete present, asking for Delete and Up adds Up and returns false.
        if (GetButtonIndex(info.id) >= 0) {
            added = false;
            continue;
        }
        addButton(standardIcon(info, this), QString::fromUtf8(info.toolTip), info.key, info.id, info.button);
    }
    return added;
}

int EditListBox::AddButton(const QIcon& icon, const QString& toolTip, const QKeySequence& shortcut, int commandId)
{
    return addButton(icon, toolTip, shortcut, commandId, 0);
}

int EditListBox::AddButton(int iconId, const QString& toolTip, const QKeySequence& shortcut, int commandId)
{
    return addButton(commandIcon(iconId), toolTip, shortcut, commandId, 0);
}

int EditListBox::GetButtonId(int index) const
{
    return index >= 0 && index < GetButtonsCount() ? m_buttons[size_t(index)].commandId : 0;
}

// With duplicate ids the first button added is found; -1 means none.
int EditListBox::GetButtonIndex(int commandId) const
{
    for (size_t i = 0; i < m_buttons.size(); ++i)
        if (m_buttons[i].commandId == commandId)
            return int(i);
    return -1;
}

int EditListBox::AddItem(const QString& text, qint64 data, int pos)
{
    const int count = m_list->count();
    // Negative or too large positions mean the end: with 3 entries, -1, 3 and 7 all give row 3.
    // The row really used is returned.
    const int row = pos < 0 || pos > count ? count : pos;
    auto* item = new QListWidgetItem(text);
    item->setData(kDataRole, data);
    // List items are not editable by default, and without this flag no editor would open.
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    m_list->insertItem(row, item);
    // A new entry can change what Down allows without moving the selection: one added below the
    // selected last entry enables it.
    updateButtons();
    return row;
}

bool EditListBox::RemoveItem(int index)
{
    if (index < 0 || index >= m_list->count())
        return false;
    // takeItem hands the item over to the caller, so it must be deleted here.
    delete m_list->takeItem(index);
    updateButtons();
    return true;
}

int EditListBox::GetCount() const
{
    return m_list->count();
}

QString EditListBox::GetItemText(int index) const
{
    // item() gives null for an index outside the list, so the getters answer with an empty text or
    // 0 and the setters do nothing.
    const QListWidgetItem* item = m_list->item(index);
    return item ? item->text() : QString();
}

void EditListBox::SetItemText(int index, const QString& text)
{
    if (QListWidgetItem* item = m_list->item(index))
        item->setText(text);
}

qint64 EditListBox::GetItemData(int index) const
{
    const QListWidgetItem* item = m_list->item(index);
    return item ? item->data(kDataRole).toLongLong() : 0;
}

void EditListBox::SetItemData(int index, qint64 data)
{
    if (QListWidgetItem* item = m_list->item(index))
        item->setData(kDataRole, data);
}

int EditListBox::GetSelItem() const
{
    const QListWidgetItem* item = m_list->currentItem();
    // The current entry counts only while it is also selected; otherwise the answer is -1, as for
    // an empty list.
    return item && item->isSelected() ? m_list->row(item) : -1;
}

bool EditListBox::SelectItem(int index)
{
    if (index < 0 || index >= m_list->count()) {
        // An index outside the list clears the selection. The callers rely on this when the last
        // entry has gone and they pass -1.
        m_list->setCurrentRow(-1);
        return false;
    }
    m_list->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
    m_list->scrollToItem(m_list->item(index));
    return true;
}

void EditListBox::EditItem(int index)
{
    if (QListWidgetItem* item = m_list->item(index)) {
        SelectItem(index);
        m_list->setFocus();
        m_list->editItem(item);
    }
}

void EditListBox::clickButton(int index)
{
    // Qt blocks clicks on a disabled button, but shortcut keys call this directly, so the enabled
    // state must be checked here too.
    if (index < 0 || index >= GetButtonsCount() || !m_buttons[size_t(index)].tool->isEnabled())
        return;
    emit buttonClicked(m_buttons[size_t(index)].commandId);
    OnClickButton(index);
}

void EditListBox::OnClickButton(int index)
{
    if (index < 0 || index >= GetButtonsCount())
        return;
    switch (m_buttons[size_t(index)].standard) {
    case BtnNew:
        createNew();
        break;
    case BtnDelete:
        deleteSelected();
        break;
    case BtnUp:
        moveSelected(-1);
        break;
    case BtnDown:
        moveSelected(1);
        break;
    default:
        break;
    }
}

void EditListBox::createNew()
{
    const int row = AddItem(QString(), 0, -1);
    // An override of AddItem may decline the entry by returning a negative index.
    if (row < 0)
        return;
    // Set before the editor opens, so that editorClosed can recognise the entry's first edit.
    m_newRow = row;
    EditItem(row);
}

void EditListBox::deleteSelected()
{
    const int row = GetSelItem();
    if (row < 0 || !RemoveItem(row))
        return;
    // The next entry moves up into the freed row. Deleting row 2 of 3 leaves 2 entries and selects
    // row 1; deleting the only entry gives -1, which clears the selection.
    SelectItem(std::min(row, GetCount() - 1));
}

void EditListBox::moveSelected(int step)
{
    const int row = GetSelItem();
    const int to = row + step;
    // The lower bound also matters because AddItem would read a target of -1 as the end of the
    // list.
    if (row < 0 || to < 0 || to >= GetCount())
        return;
    // Copied first, since RemoveItem deletes the item.
    const QString text = GetItemText(row);
    const qint64 data = GetItemData(row);
    if (!RemoveItem(row))
        return;
    // The target needs no correction after the removal: moving row 1 of 3 down gives 2, which is
    // the end of the 2 entries left.
    const int added = AddItem(text, data, to);
    SelectItem(added >= 0 ? added : std::min(row, GetCount() - 1));
}

void EditListBox::editorClosed(int row, bool committed, const QString& before)
{
    const bool wasNew = row >= 0 && row == m_newRow;
    // Cleared on every close, so a later edit of the same row is treated as a plain rename.
    m_newRow = -1;
    if (row < 0 || row >= GetCount())
        return;
    // A new entry left empty was never made; it goes once the view is done with its editor.
    if (wasNew && GetItemText(row).isEmpty()) {
        // A persistent index follows the entry if rows shift before the queued call runs, and
        // turns invalid if the entry is removed meanwhile.
        const QPersistentModelIndex entry(m_list->model()->index(row, 0));
        QMetaObject::invokeMethod(
            this,
            [this, entry] {
                const int at = entry.isValid() ? entry.row() : -1;
                // Checked again because the entry may have been given a text in the meantime.
                if (at >= 0 && GetItemText(at).isEmpty()) {
                    RemoveItem(at);
                    SelectItem(std::min(at, GetCount() - 1));
                }
            },
            Qt::QueuedConnection);
        return;
    }
    // A new entry given a text passes here as well, since its old text was empty.
    if (committed && GetItemText(row) != before) {
        OnAfterRenameItem(row);
        emit itemRenamed(row);
    }
}

void EditListBox::OnBrowse(int, QLineEdit* editor)
{
    const QString chosen = fw::GetOpenFileName(QStringLiteral("Abrir"), editor->text(), QString());
    // Cancelling the chooser gives an empty name and keeps the text. A chosen path only fills the
    // editor; the entry changes when the editor commits.
    if (!chosen.isEmpty())
        editor->setText(QDir::toNativeSeparators(chosen));
    editor->setFocus();
}

void EditListBox::selectionMoved()
{
    updateButtons();
    const int row = GetSelItem();
    const QListWidgetItem* item = m_list->item(row);
    // Both signals may report one move, and the second stops here. The item is compared as well as
    // the row, because after a deletion another entry can stand at the same row.
    if (row == m_selectedRow && item == m_selectedItem)
        return;
    // Stored before the owner is told, so a selection change made inside its handler is compared
    // with the newest state.
    m_selectedRow = row;
    m_selectedItem = item;
    OnSelectionChanged();
    emit selectionChanged();
}

// With 3 entries and row 2 selected, Delete and Up are on and Down is off; with nothing selected
// all three are off. New and the owner's buttons are set enabled on each pass.
void EditListBox::updateButtons()
{
    const int row = GetSelItem();
    for (const Button& b : m_buttons) {
        bool enabled = true;
        switch (b.standard) {
        case BtnDelete:
            enabled = row >= 0;
            break;
        case BtnUp:
            enabled = row > 0;
            break;
        case BtnDown:
            enabled = row >= 0 && row < GetCount() - 1;
            break;
        default:
            break;
        }
        b.tool->setEnabled(enabled);
    }
}

// Matches on the standard value, so the icons the owner supplied stay as they are.
void EditListBox::refreshStandardIcons()
{
    for (const Button& b : m_buttons)
        for (const StandardInfo& info : standardInfo())
            if (b.standard == int(info.button))
                b.tool->setIcon(standardIcon(info, this));
}

bool EditListBox::eventFilter(QObject* watched, QEvent* event)
{
    // Only keys meant for the list itself: an entry's editor keeps Delete, Insert and the rest.
    if (watched == m_list && event->type() == QEvent::KeyPress && m_list->hasFocus()) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Qt marks keypad keys with an extra modifier; removing it lets Delete or Alt+Up on the
        // keypad match too.
        const QKeySequence pressed(QKeyCombination(key->modifiers() & ~Qt::KeypadModifier, Qt::Key(key->key())));
        for (size_t i = 0; i < m_buttons.size(); ++i) {
            if (!m_buttons[i].shortcut.isEmpty() && m_buttons[i].shortcut.matches(pressed) == QKeySequence::ExactMatch) {
                clickButton(int(i));
                // The first matching button takes the key, even when it is disabled and
                // clickButton does nothing, so the list does not act on it as well.
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void EditListBox::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The palette matters as well as the style, because the plus is painted in the button text
    // colour.
    if (event->type() == QEvent::StyleChange || event->type() == QEvent::PaletteChange)
        refreshStandardIcons();
}

} // namespace kit
