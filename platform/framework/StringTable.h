#pragma once
// The string table: numeric ids -> the program's texts; "%1".."%9" placeholders.

#include <QString>
#include <QStringList>

#include <initializer_list>
#include <utility>

namespace fw {

struct StringEntry {
    int id;
    const char* text; // UTF-8
};

// Adds or replaces entries; each subsystem registers its own table at start-up.
void AddStrings(std::initializer_list<StringEntry> entries);
void AddString(int id, const QString& text);
// The text of the id; empty when the table has none.
QString LoadString(int id);
bool HasString(int id);
// The ids whose text was replaced by a different one: parts that picked the same id for
// different messages (each part's texts may be registered again without showing here).
QList<int> ReplacedStrings();
// Replaces %1..%9 by the arguments in one pass (an argument's own "%1" stays as it is);
// a placeholder without an argument stays as it is.
QString FormatMessage(const QString& format, const QStringList& args);
QString FormatString(int id, const QStringList& args);

// The framework's own prompts (save prompt, data-exchange messages, dialog titles).
void registerFrameworkStrings();

} // namespace fw
