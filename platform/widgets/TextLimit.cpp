/*
 * Watches a line edit for input that its maximum length will cut, and tells the user with a beep
 * and a note. TellTextLimit attaches one TextLimitNotice to the edit; its event filter sees keys,
 * committed input, drops and the context menu before the edit does. It works out the text that
 * would go in, compares it with the room left, and calls refused when it is longer. The edit still
 * does the inserting and cutting itself.
 */
#include "widgets/TextLimit.h"

#include "widgets/EntryEnd.h"
#include "widgets/FieldNote.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>

namespace kit {

namespace {

// What a key, a paste key, an input method or a drop would insert; empty for anything else.
QString inserted(QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        // Tested before the text, because a paste key such as Ctrl+V carries a modifier that the
        // check further down turns away.
        if (key == QKeySequence::Paste)
            return QGuiApplication::clipboard()->text();
        const QString text = key->text();
        if (text.isEmpty() || !text.front().isPrint() || (key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)))
            return QString();
        return text;
    }
    case QEvent::InputMethod: return static_cast<QInputMethodEvent*>(event)->commitString();
    case QEvent::Drop: {
        const QMimeData* data = static_cast<QDropEvent*>(event)->mimeData();
        return data && data->hasText() ? data->text() : QString();
    }
    default: return QString();
    }
}

// The characters the line edit takes in place of its selection.
int room(const QLineEdit* edit)
{
    // With a limit of 10, 8 characters present and 3 of them selected, the room is 10 - 8 + 3 = 5,
    // since the new text replaces the selection.
    return edit->maxLength() - int(edit->text().size()) + int(edit->selectedText().size());
}

// The "Paste" of a line edit's own menu: named so by newer Qt, known by its shortcut before.
QAction* pasteAction(const QMenu* menu)
{
    if (auto* named = menu->findChild<QAction*>(QStringLiteral("edit-paste")))
        return named;
    // Menu texts carry the shortcut after a tab. When there is no paste shortcut, keys is the tab
    // alone and nothing may match it.
    const QString keys = u'\t' + QKeySequence(QKeySequence::Paste).toString(QKeySequence::NativeText);
    for (QAction* a : menu->actions())
        if (!keys.endsWith(u'\t') && a->text().endsWith(keys))
            return a;
    return nullptr;
}

} // namespace

QString TextLimitMessage(const QString& fieldName, int limit)
{
    if (fieldName.isEmpty())
        return QStringLiteral("Este campo guarda no máximo %1 caracteres. O texto chegou a esse limite: o que for "
                              "digitado ou colado além dele não entra.")
            .arg(limit);
    return QStringLiteral("O campo \"%1\" guarda no máximo %2 caracteres. O texto chegou a esse limite: o que for "
                          "digitado ou colado além dele não entra.")
        .arg(fieldName)
        .arg(limit);
}

TextLimitNotice::TextLimitNotice(QWidget* box) : QObject(box), m_box(box)
{
    setObjectName(QStringLiteral("kit_text_limit"));
    box->installEventFilter(this);
}

TextLimitNotice* TextLimitNotice::of(QWidget* box, bool make)
{
    if (!box)
        return nullptr;
    // The notice is a child of its box, so the child list serves as the registry and Qt deletes
    // the notice with the box. Only direct children count, or the notice of an edit nested in the
    // box could be taken for the box's own.
    auto* notice = box->findChild<TextLimitNotice*>(QString(), Qt::FindDirectChildrenOnly);
    return notice || !make ? notice : new TextLimitNotice(box);
}

void TextLimitNotice::refused(int limit)
{
    if (limit <= 0)
        return;
    QApplication::beep();
    if (!FieldNoteText(m_box).isEmpty())
        return;
    // A combo box's edit is known by the combo box's label.
    const QWidget* named = qobject_cast<QComboBox*>(m_box->parentWidget()) ? m_box->parentWidget() : m_box;
    ShowFieldNote(m_box, TextLimitMessage(FieldName(named, m_name), limit));
}

bool TextLimitNotice::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_box)
        return false;
    auto* edit = qobject_cast<QLineEdit*>(m_box);
    if (!edit || edit->isReadOnly())
        return false; // a memo tells by itself
    if (event->type() == QEvent::ContextMenu) {
        // The line edit's own menu, whose "Paste" tells like the paste key.
        QMenu* menu = edit->createStandardContextMenu();
        // popup returns at once, so the menu has to delete itself on closing.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        if (QAction* paste = pasteAction(menu)) {
            // Measured while the old text and selection still stand; after the paste the room
            // would already be used up.
            const bool cut = QGuiApplication::clipboard()->text().size() > room(edit);
            connect(paste, &QAction::triggered, this, [this, edit, cut] {
                if (cut)
                    refused(edit->maxLength());
            });
        }
        menu->popup(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    }
    const QString add = inserted(event);
    if (!add.isEmpty() && add.size() > room(edit))
        refused(edit->maxLength());
    // Refused or not, the event goes on to the edit, which inserts what fits.
    return false;
}

void TellTextLimit(QLineEdit* edit, const QString& fieldName)
{
    TextLimitNotice::of(edit, true)->setFieldName(fieldName);
}

} // namespace kit
