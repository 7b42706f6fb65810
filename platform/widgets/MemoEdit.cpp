/*
 * Keeps the user's input within a character limit, along two paths. Keys, composed text and pasted
 * text are measured before they go in and cut to the room left. What a key or input method event
 * still adds past the limit is removed afterwards by takeBack, which needs the length from before
 * the event. Lengths are counted in UTF-16 units, so each cut takes care not to split a surrogate
 * pair.
 */
#include "widgets/MemoEdit.h"

#include "widgets/TextLimit.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextCursor>

#include <algorithm>

namespace kit {

MemoEdit::MemoEdit(QWidget* parent) : QPlainTextEdit(parent) {}

void MemoEdit::SetLimitText(int maxChars)
{
    // Zero and negative values both mean no limit. Text already in the edit is not shortened.
    m_limit = maxChars > 0 ? maxChars : 0;
    TextLimitNotice::of(this, m_limit > 0);
}

void MemoEdit::SetFieldName(const QString& name)
{
    TextLimitNotice::of(this, true)->setFieldName(name);
}

void MemoEdit::tellRefused()
{
    if (TextLimitNotice* notice = TextLimitNotice::of(this, m_limit > 0))
        notice->refused(m_limit);
}

// Selected characters count as free because the input replaces them: limit 10, text 8 and 3
// selected give 5. The result is negative when the program set a text longer than the limit, so
// callers clamp it to 0 before cutting.
int MemoEdit::room() const
{
    return m_limit - int(toPlainText().size()) + int(textCursor().selectedText().size());
}

bool MemoEdit::typeWithin(const QString& text)
{
    if (m_limit <= 0 || isReadOnly() || int(text.size()) <= room())
        return false;
    // What fits goes in; a key with no room changes nothing, so it is no change of the text.
    QString fits = text.left(std::max(room(), 0));
    // A high surrogate left at the end has lost its other half to the cut, so it goes too.
    if (!fits.isEmpty() && fits.back().isHighSurrogate())
        fits.chop(1);
    if (!fits.isEmpty())
        textCursor().insertText(fits);
    tellRefused();
    return true;
}

void MemoEdit::keyPressEvent(QKeyEvent* event)
{
    // What the key types: its text, or a new line for Enter (Tab too where it does not move on).
    QString typed;
    // With Ctrl or Meta held the key is taken as a command, not as typing, and goes to the base
    // class.
    if (!(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))) {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
            typed = QStringLiteral("\n");
        else if (event->key() == Qt::Key_Tab && !tabChangesFocus())
            typed = QStringLiteral("\t");
        else if (!event->text().isEmpty() && event->text().front().isPrint())
            typed = event->text();
    }
    if (!typed.isEmpty() && typeWithin(typed))
        return;
    const int before = int(toPlainText().size());
    QPlainTextEdit::keyPressEvent(event);
    takeBack(before);
}

void MemoEdit::inputMethodEvent(QInputMethodEvent* event)
{
    const QString commit = event->commitString();
    // Only the net growth counts, as the commit also replaces replacementLength characters. With
    // limit 10, text 9 and no selection, a commit of 4 replacing 2 grows by 2 where 1 fits, so 3
    // characters are kept: 9 - 2 + 3 = 10.
    if (m_limit > 0 && !isReadOnly() && int(commit.size()) - event->replacementLength() > room()) {
        // The composed text goes in as far as there is room.
        QString fits = commit.left(std::max(room() + event->replacementLength(), 0));
        if (!fits.isEmpty() && fits.back().isHighSurrogate())
            fits.chop(1);
        QInputMethodEvent cut(event->preeditString(), event->attributes());
        cut.setCommitString(fits, event->replacementStart(), event->replacementLength());
        QPlainTextEdit::inputMethodEvent(&cut);
        // The base class saw only the shortened copy, so the original event is accepted here.
        event->accept();
        tellRefused();
        return;
    }
    const int before = int(toPlainText().size());
    QPlainTextEdit::inputMethodEvent(event);
    takeBack(before);
}

void MemoEdit::insertFromMimeData(const QMimeData* source)
{
    if (m_limit <= 0 || !source || !source->hasText()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    // What fits in place of the selection goes in; the rest is refused.
    const int room = m_limit - int(toPlainText().size()) + int(textCursor().selectedText().size());
    QString text = source->text();
    // A line break takes one character in the edit, so it must count as one before the text is
    // measured.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (text.size() > room) {
        text.truncate(std::max(room, 0));
        if (!text.isEmpty() && text.back().isHighSurrogate())
            text.chop(1);
        tellRefused();
    }
    if (!text.isEmpty())
        textCursor().insertText(text);
}

void MemoEdit::takeBack(int lengthBefore)
{
    const int length = int(toPlainText().size());
    if (m_limit <= 0 || length <= m_limit || length <= lengthBefore)
        return;
    // Removes no more than this input added, so a longer text set by the program survives. With
    // limit 10, growing from 14 to 15 removes 1, not 5; growing from 9 to 12 removes 2.
    const int excess = std::min(length - m_limit, length - lengthBefore);
    QTextCursor cursor = textCursor();
    const int end = cursor.position();
    int start = std::max(end - excess, 0);
    // Never half of a character made of two units.
    if (start > 0 && toPlainText().at(start).isLowSurrogate())
        --start;
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    tellRefused();
}

} // namespace kit
