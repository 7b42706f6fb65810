#include "ModelWindows.h"

namespace modeldoc {

fw::FactoryTable& windows()
{
    static fw::FactoryTable table;
    return table;
}

}  // namespace modeldoc
