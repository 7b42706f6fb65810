/*
 * Gives every caller the same table, built on first use.
 */
#include "ShellWindows.h"

namespace shell {

Windows& windows()
{
    static Windows table;
    return table;
}

} // namespace shell
