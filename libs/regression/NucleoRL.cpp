/*
 * Decides which table of kernels the search calls through. A table fixed by UsarNucleoRL wins;
 * otherwise the processor's features choose, tried from the v4 level down to base. Without
 * QUORAL_NUCLEO_RL_X86 the base table is the sole candidate.
 */
#include "libs/regression/NucleoRL.h"

#include <atomic>
#include <cstring>

namespace nucleo_rl_base { extern const CNucleoRL nucleo; }
#ifdef QUORAL_NUCLEO_RL_X86
namespace nucleo_rl_v3 { extern const CNucleoRL nucleo; }
namespace nucleo_rl_v4 { extern const CNucleoRL nucleo; }
#endif

namespace {

bool Suportado(const CNucleoRL* n)
{
#ifdef QUORAL_NUCLEO_RL_X86
    __builtin_cpu_init();
    if (n == &nucleo_rl_v4::nucleo) return __builtin_cpu_supports("x86-64-v4");
    if (n == &nucleo_rl_v3::nucleo) return __builtin_cpu_supports("x86-64-v3");
#endif
    return n == &nucleo_rl_base::nucleo;
}

const CNucleoRL* PorProcessador()
{
#ifdef QUORAL_NUCLEO_RL_X86
    if (Suportado(&nucleo_rl_v4::nucleo)) return &nucleo_rl_v4::nucleo;
    if (Suportado(&nucleo_rl_v3::nucleo)) return &nucleo_rl_v3::nucleo;
#endif
    return &nucleo_rl_base::nucleo;
}

std::atomic<const CNucleoRL*> g_fixado{nullptr};

}  // namespace

const CNucleoRL& NucleoRL()
{
    // Detection runs once, at the first call, even when several threads arrive together.
    static const CNucleoRL* const escolhido = PorProcessador();
    const CNucleoRL* f = g_fixado.load(std::memory_order_relaxed);
    return f ? *f : *escolhido;
}

bool UsarNucleoRL(const char* nome)
{
    if (!nome) {
        g_fixado = nullptr;
        return true;
    }
    const CNucleoRL* todos[] = {
        &nucleo_rl_base::nucleo,
#ifdef QUORAL_NUCLEO_RL_X86
        &nucleo_rl_v3::nucleo, &nucleo_rl_v4::nucleo,
#endif
    };
    for (const CNucleoRL* n : todos)
        if (std::strcmp(n->nome, nome) == 0) {
            // A known level that this processor cannot run is refused before the store, so the
            // earlier choice stays in force.
            if (!Suportado(n)) return false;
            g_fixado = n;
            return true;
        }
    return false;
}
