#include "ModelWindows.h"

namespace modeldoc {

Windows& windows()
{
    static Windows table;
    return table;
}

}  // namespace modeldoc
