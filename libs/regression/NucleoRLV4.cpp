// The search's kernels for the x86-64-v4 level (see NucleoRL.h; flags in CMakeLists.txt).
#define NUCLEO_RL_ALVO nucleo_rl_v4
#define NUCLEO_RL_NOME "x86-64-v4"
#define NUCLEO_RL_LARGURA 8
#include "libs/regression/NucleoRLAlvo.h"
