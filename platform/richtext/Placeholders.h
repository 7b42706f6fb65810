#pragma once
// Placeholder replacement in a rich-text document: the one helper that every report filled
// from a template uses.

#include <QStringList>

class QTextDocument;

namespace rtf {

// pairs holds placeholder, value, placeholder, value …; an unpaired last entry is ignored. Pairs
// act in order, each on the whole text, so a value may carry a later pair's placeholder. A
// placeholder split over differently formatted runs still matches; its value takes the format of
// the placeholder's first character, and an empty value removes it. The search resumes after each
// inserted value, so a value holding its own placeholder cannot loop. Marks the document modified
// when anything was replaced; returns the number of replacements.
int replacePlaceholders(QTextDocument& doc, const QStringList& pairs);

} // namespace rtf
