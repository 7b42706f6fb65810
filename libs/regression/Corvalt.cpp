// Library start-up: the folder of the library itself, where its data files live.
#include <dlfcn.h>

#include <cstdlib>
#include <string>

wchar_t g_szPastaBiblioteca[260] = {};

namespace {

// Fills the folder when the library is loaded: its own file name cut at the last '/'
// (empty when the name holds no '/' or only a leading one).
__attribute__((constructor)) void IniciarBiblioteca()
{
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&IniciarBiblioteca), &info) || !info.dli_fname) return;
    const std::string nome = info.dli_fname;
    const auto barra = nome.rfind('/');
    if (barra == std::string::npos || barra == 0) return;
    const std::string pasta = nome.substr(0, barra);
    std::mbstowcs(g_szPastaBiblioteca, pasta.c_str(), 259);
}

}  // namespace
