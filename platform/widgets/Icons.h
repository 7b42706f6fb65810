#pragma once
// The program's icons: one table from command or resource id to an icon of the theme the
// program ships (Oxygen, in resources/icons at 16 and 32 pixels). Windows look ids up here and
// never name image files themselves.

#include <QIcon>
#include <QList>
#include <QString>

namespace kit {

// The icon of a command or resource id, with its 16 and 32 pixel images; an empty icon when
// the table has none.
QIcon commandIcon(int id);
// The theme name the table gives the id; empty when none.
QString iconName(int id);

// Image `index` of an image list the program names by its resource id (the variable-kind list
// of the model windows, say); an empty icon, or an empty name, when the table has none.
QIcon imageListIcon(int resource, int index);
QString imageListIconName(int resource, int index);

// Every command or resource id of the table, in table order.
QList<int> iconIds();

} // namespace kit
