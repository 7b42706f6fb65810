// The search's kernels for the x86-64-v3 level (see NucleoRL.h; flags in CMakeLists.txt).
#define NUCLEO_RL_ALVO nucleo_rl_v3
#define NUCLEO_RL_NOME "x86-64-v3"
#define NUCLEO_RL_LARGURA 4
#include "libs/regression/NucleoRLAlvo.h"
