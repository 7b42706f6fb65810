#include "Locale.h"

namespace fw {

QLocale displayLocale()
{
    QLocale l(QLocale::Portuguese, QLocale::Brazil);
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    return l;
}

} // namespace fw
