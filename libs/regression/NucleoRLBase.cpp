// The search's kernels for the base level (see NucleoRL.h; flags in CMakeLists.txt).
#define NUCLEO_RL_ALVO nucleo_rl_base
#define NUCLEO_RL_NOME "base"
#include "libs/regression/NucleoRLAlvo.h"
