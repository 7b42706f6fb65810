#pragma once
// Every id range a command handler is registered for by the targets alive now (windows,
// documents, frames, the application), whatever target holds it: what a check that each
// command has a control issuing it walks.

#include "Ids.h"

#include <utility>
#include <vector>

namespace fw {

// Ranges (first, last) in ascending order; a single id is a range of one.
std::vector<std::pair<CommandId, CommandId>> registeredCommandRanges();

} // namespace fw
