/*
 * Builds the pt_BR locale from constants, whatever the system's settings.
 */
#include "Locale.h"

namespace fw {

QLocale displayLocale()
{
    return QLocale(QLocale::Portuguese, QLocale::Brazil);
}

} // namespace fw
