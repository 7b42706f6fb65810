#pragma once
// The program's icons: one table from command or resource id to an icon of the theme the
// program ships. Windows look ids up here and never name image files themselves.

#include <QIcon>
#include <QString>

namespace kit {

// The icon of a command or resource id; an empty icon when the table has none.
QIcon commandIcon(int id);
// The theme name the table gives the id; empty when none.
QString iconName(int id);

} // namespace kit
