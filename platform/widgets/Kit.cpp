#include "Kit.h"

namespace kit {

void initResources()
{
}

} // namespace kit
