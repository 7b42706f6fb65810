/*
 * Binds check boxes, labels and edits to their commands, and builds each bar control from its
 * definition row. setCommand() registers a control with its action, and check boxes and edits then
 * follow that action's changes; user input goes the other way through fireCommand().
 * createControl() makes the widget, binds it, applies the row's settings and installs tool tips
 * where they apply. controlCommandId() and activateControl() later recover the concrete class by
 * cast, so a control class left out of the first reports id 0.
 */
#include "CommandBarControls.h"

#include "ColorPopup.h"
#include "CommandBars.h"
#include "ControlCombo.h"
#include "GalleryControl.h"
#include "ImageManager.h"
#include "PopupMenu.h"

#include <QAction>
#include <QKeyEvent>

namespace kit {

// --- ControlCheckBox ---------------------------------------------------------------------------

ControlCheckBox::ControlCheckBox(QWidget* parent) : QCheckBox(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

void ControlCheckBox::setCommand(int id, QAction* action, const QString& caption, const QString& prompt)
{
    m_id = id;
    setObjectName(QString::number(id));
    QChar mnemonic;
    setText(stripMnemonic(caption, &mnemonic));
    if (!mnemonic.isNull())
        m_keyTip = QString(mnemonic).toUpper();
    m_prompt = prompt;
    setStatusTip(prompt);
    m_action = action;
    if (action) {
        registerControl(action, this);
        connect(action, &QAction::changed, this, &ControlCheckBox::sync);
        // The signal comes only with the next change, so the present state is read once here.
        sync();
    }
}

void ControlCheckBox::sync()
{
    // The pointer clears itself when the action is destroyed; the box then keeps its last state.
    if (!m_action)
        return;
    setEnabled(m_action->isEnabled());
    setChecked(m_action->isChecked());
}

// QCheckBox would flip the tick at this point. This override does not, so a box without an action
// stays as it is when clicked.
void ControlCheckBox::nextCheckState()
{
    // The command decides; the update pass shows its state.
    if (m_action)
        fireCommand(this, m_action);
    // The tick is read back from the action at once: if the command left the action unchanged, the
    // box does not change either.
    sync();
}

ToolTipInfo ControlCheckBox::toolTipInfo(const QPoint&) const
{
    ToolTipInfo info;
    info.title = text();
    info.description = m_prompt;
    if (m_action)
        info.shortcut = m_action->shortcut();
    return info;
}

// --- ControlLabel ------------------------------------------------------------------------------

ControlLabel::ControlLabel(QWidget* parent) : QLabel(parent)
{
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Left to itself, QLabel detects markup, and a caption that looks like it would be shown
    // formatted instead of as written.
    setTextFormat(Qt::PlainText);
}

void ControlLabel::setCommand(int id, QAction* action)
{
    m_id = id;
    setObjectName(QString::number(id));
    if (action)
        registerControl(action, this);
}

// --- ControlEdit -------------------------------------------------------------------------------

ControlEdit::ControlEdit(QWidget* parent) : QLineEdit(parent) {}

void ControlEdit::setCommand(int id, QAction* action, const QString& caption, const QString& prompt)
{
    m_id = id;
    setObjectName(QString::number(id));
    m_caption = stripMnemonic(caption);
    m_prompt = prompt;
    setStatusTip(prompt);
    setAccessibleName(m_caption);
    m_action = action;
    if (action) {
        registerControl(action, this);
        // Just the enabled state follows the action; the text in the edit is not touched.
        auto sync = [this] {
            if (m_action)
                setEnabled(m_action->isEnabled());
        };
        connect(action, &QAction::changed, this, sync);
        sync();
    }
}

void ControlEdit::focusInEvent(QFocusEvent* event)
{
    // The base class goes first, so a selection that a receiver of focusGained() makes is not
    // undone by the base's own focus handling.
    QLineEdit::focusInEvent(event);
    emit focusGained();
}

void ControlEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    emit focusLost();
}

void ControlEdit::keyPressEvent(QKeyEvent* event)
{
    // Enter handled here does not reach QLineEdit, so returnPressed() and editingFinished() are
    // not emitted for it. Without an action, or with a disabled one, the base class treats the key
    // as usual.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && m_action && m_action->isEnabled()) {
        fireCommand(this, m_action);
        return;
    }
    QLineEdit::keyPressEvent(event);
}

ToolTipInfo ControlEdit::toolTipInfo(const QPoint&) const
{
    ToolTipInfo info;
    info.title = m_caption;
    info.description = m_prompt;
    return info;
}

// --- Factory -----------------------------------------------------------------------------------

namespace {

ToolTipContext* tipsOf(const CommandBars* bars)
{
    // Bars that have no tool tip context, and callers without bars, share the default one.
    return bars && bars->GetToolTipContext() ? bars->GetToolTipContext() : ToolTipContext::defaultContext();
}

CommandBarButton::Look lookFor(const ControlDef& def, const CommandBars* bars, ControlPlace place)
{
    // A style set in the row wins over the place; only Automatic goes on to the second switch.
    switch (def.style) {
    case ButtonStyle::Large:
        return CommandBarButton::Look::Large;
    case ButtonStyle::Small:
        return CommandBarButton::Look::Small;
    case ButtonStyle::IconOnly:
        return CommandBarButton::Look::IconOnly;
    case ButtonStyle::Automatic:
        break;
    }
    switch (place) {
    case ControlPlace::RibbonGroup:
        // Without bars there is no image manager to ask, so the button is small.
        return bars && bars->GetImageManager()->hasIcon(def.id, 32) ? CommandBarButton::Look::Large
                                                                      : CommandBarButton::Look::Small;
    default:
        return CommandBarButton::Look::IconOnly;
    }
}

} // namespace

QWidget* createControl(const ControlDef& def, const CommandBars* bars, fw::CommandTarget* owner, ControlPlace place,
                       QWidget* parent)
{
    const CommandText strings = commandText(def.id);
    // The row's caption replaces the string table's, while the prompt comes from the table in
    // either case.
    const QString caption = def.caption.isEmpty() ? strings.caption : def.caption;
    QWidget* control = nullptr;
    switch (def.type) {
    case ControlType::Button:
    case ControlType::SplitButton:
    case ControlType::PopupButton:
    case ControlType::ButtonPopup:
    case ControlType::PopupColor: {
        CommandBarButton* button =
            def.type == ControlType::PopupColor ? new ControlPopupColor(parent) : new CommandBarButton(parent);
        // A PopupButton only opens its popup, so it gets no action. A ButtonPopup does get one,
        // although activate() opens its popup too.
        QAction* action =
            def.type == ControlType::PopupButton ? nullptr : commandAction(def.id, bars, owner, button);
        button->setCommand(def.id, action, caption, strings.prompt, commandBarIcon(def.id, bars));
        button->setKind(def.type);
        button->setLook(lookFor(def, bars, place));
        // A plain button gets a menu only when its row lists entries. The other kinds get one even
        // when the list is empty, and popupIsEmpty() then keeps an empty menu from opening.
        if (def.type != ControlType::Button || !def.popup.empty()) {
            auto* menu = new PopupMenu(bars, owner, button);
            menu->addItems(def.popup);
            button->setMenu(menu);
        }
        // This comes after setCommand(), so the row's key tip replaces the letter marked in the
        // caption.
        if (!def.keyTip.isEmpty())
            button->setKeyTip(def.keyTip.toUpper());
        control = button;
        break;
    }
    case ControlType::CheckBox: {
        auto* box = new ControlCheckBox(parent);
        box->setCommand(def.id, commandAction(def.id, bars, owner, box), caption, strings.prompt);
        control = box;
        break;
    }
    case ControlType::ComboBox: {
        auto* combo = new ControlComboBox(parent);
        combo->setCommand(def.id, commandAction(def.id, bars, owner, combo), caption, strings.prompt);
        if (def.width > 0)
            combo->setFixedWidth(def.width);
        const GalleryDef& g = def.gallery;
        if (g.id || g.items) {
            // Items given in the row come first, then those the bars hold under the gallery's id;
            // with neither, the pointer is null. The gallery gets a command of its own only if its
            // id is not 0.
            GalleryItems* items = g.items ? g.items : (bars ? bars->galleryItems(g.id) : nullptr);
            combo->setDropDownGallery(g, items, g.id ? commandAction(g.id, bars, owner, combo) : nullptr);
            // The drop-down is a widget of its own, and the installation at the end of the
            // function covers only the combo.
            tipsOf(bars)->install(combo->dropDownGallery());
        }
        combo->setAutoComplete(def.flags & ComboAutoComplete);
        control = combo;
        break;
    }
    case ControlType::Gallery: {
        auto* gallery = new ControlGallery(parent);
        const GalleryDef& g = def.gallery;
        gallery->setItems(g.items ? g.items : (bars ? bars->galleryItems(g.id) : nullptr));
        gallery->setShowLabels(g.labels);
        gallery->setShowScrollBar(g.scrollBar);
        gallery->setPreferredSize(QSize(g.width, g.height));
        gallery->setFrameShape(QFrame::StyledPanel);
        // A gallery with id 0 shows its items without being bound to a command.
        if (def.id)
            gallery->setCommand(def.id, commandAction(def.id, bars, owner, gallery));
        control = gallery;
        break;
    }
    case ControlType::Label: {
        auto* label = new ControlLabel(parent);
        label->setText(stripMnemonic(caption));
        // With id 0 the label is plain text: it has no action and is not registered.
        label->setCommand(def.id, def.id ? commandAction(def.id, bars, owner, label) : nullptr);
        control = label;
        break;
    }
    case ControlType::Edit: {
        auto* edit = new ControlEdit(parent);
        edit->setCommand(def.id, commandAction(def.id, bars, owner, edit), caption, strings.prompt);
        if (def.width > 0)
            edit->setFixedWidth(def.width);
        // SkipFocus takes the edit out of the Tab order, but a click still puts the cursor in it.
        edit->setFocusPolicy(def.flags & SkipFocus ? Qt::ClickFocus : Qt::StrongFocus);
        control = edit;
        break;
    }
    }
    // Labels are not tool tip sources. A type without a case above leaves control null, and the
    // caller gets that null.
    if (control && def.type != ControlType::Label)
        tipsOf(bars)->install(control);
    return control;
}

int controlCommandId(const QWidget* control)
{
    // The cast accepts null and derived classes: a null control falls through to 0, and a colour
    // button is found here as a CommandBarButton.
    if (auto* b = qobject_cast<const CommandBarButton*>(control))
        return b->commandId();
    if (auto* c = qobject_cast<const ControlComboBox*>(control))
        return c->commandId();
    if (auto* g = qobject_cast<const ControlGallery*>(control))
        return g->commandId();
    if (auto* x = qobject_cast<const ControlCheckBox*>(control))
        return x->commandId();
    if (auto* l = qobject_cast<const ControlLabel*>(control))
        return l->commandId();
    if (auto* e = qobject_cast<const ControlEdit*>(control))
        return e->commandId();
    return 0;
}

void activateControl(QWidget* control)
{
    if (!control || !control->isEnabled())
        return;
    // This must come before the general button branch, because click() alone would not open the
    // menu of a popup button.
    if (auto* b = qobject_cast<CommandBarButton*>(control)) {
        b->activate();
    } else if (auto* x = qobject_cast<ControlCheckBox*>(control)) {
        x->click();
    } else if (auto* c = qobject_cast<ControlComboBox*>(control)) {
        // The focus arrives with the whole text selected, so typing replaces the old value.
        c->setFocus(Qt::ShortcutFocusReason);
        c->lineEdit()->selectAll();
    } else if (auto* e = qobject_cast<ControlEdit*>(control)) {
        e->setFocus(Qt::ShortcutFocusReason);
        e->selectAll();
    } else if (auto* other = qobject_cast<QAbstractButton*>(control)) {
        other->click();
    } else {
        control->setFocus(Qt::ShortcutFocusReason);
    }
}

} // namespace kit
