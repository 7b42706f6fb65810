#pragma once
// The network library's failures as the user is told them.

#include "model/fit/RNA.h"

namespace modeldoc {

// For a library that could not be loaded (6345, naming its file) or a routine it lacks, tells the
// user and returns true; false for any other outcome. Several evaluations of one command (every
// window it refreshes) tell it once.
bool AvisarFalhaRNA(EResultadoRNA resultado);

} // namespace modeldoc
