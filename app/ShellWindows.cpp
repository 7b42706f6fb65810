#include "ShellWindows.h"

namespace shell {

fw::FactoryTable& windows()
{
    static fw::FactoryTable table;
    return table;
}

} // namespace shell
