#include "Icons.h"

namespace kit {

QIcon commandIcon(int)
{
    return QIcon();
}

QString iconName(int)
{
    return QString();
}

} // namespace kit
