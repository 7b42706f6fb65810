#include "Kit.h"

#include <QtGlobal>

// Resources of a static library must be registered by name, outside any namespace.
static void registerKitResources()
{
    Q_INIT_RESOURCE(Icons);
    Q_INIT_RESOURCE(Looks);
}

namespace kit {

void initResources()
{
    static const bool done = (registerKitResources(), true);
    Q_UNUSED(done);
}

} // namespace kit
