/*
 * Rewrites the matches pair by pair inside one outer edit block, so a whole call undoes as a
 * single step.
 */
#include "Placeholders.h"

#include <QTextCursor>
#include <QTextDocument>

namespace rtf {

int replacePlaceholders(QTextDocument& doc, const QStringList& pairs)
{
    int count = 0;
    QTextCursor edit(&doc);
    edit.beginEditBlock();
    for (qsizetype i = 0; i + 1 < pairs.size(); i += 2) {
        const QString& placeholder = pairs[i];
        const QString& value = pairs[i + 1];
        if (placeholder.isEmpty())
            continue;
        int from = 0;
        for (;;) {
            QTextCursor found = doc.find(placeholder, from, QTextDocument::FindCaseSensitively);
            if (found.isNull())
                break;
            QTextCursor first(&doc);
            // charFormat() describes the character before the cursor, so this one stands one past
            // the match's start, and is read before the text goes.
            first.setPosition(found.selectionStart() + 1);
            const QTextCharFormat format = first.charFormat();
            found.beginEditBlock();
            found.removeSelectedText();
            found.insertText(value, format);
            found.endEditBlock();
            // A match at 4 replaced by a three-letter value continues from 7.
            from = found.position();
            ++count;
        }
    }
    edit.endEditBlock();
    if (count)
        doc.setModified(true);
    return count;
}

} // namespace rtf
