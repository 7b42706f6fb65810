// Full walk of the regression search on the Boston housing sample (R package MASS,
// 506 rows): six free variables and the dependent, all seven codes (7^7 models).
// Prints models per second for one thread and for every thread, and the ratio
// against a numpy least-squares loop over the same models, measured in this run, and
// whether the run met the goal: at least 1 000 000 models/s on one thread and at
// least 100 times the numpy loop. Both are judged on the wall clock and, since other
// work on the machine slows the wall clock of both sides, also on processor time.
// The refit of the kept models is measured apart (refit_bench.cpp).
#include "libs/regression/NucleoRL.h"
#include "libs/regression/PesquisaRL.h"
#include "../support/Boston.h"
#include "tests/libs/regression/AmostraVendas.h"

#include <spawn.h>
#include <time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using benchsupport::Executar;

namespace {

constexpr double kMetaModelos = 1e6;  // models/s, one thread
constexpr double kMetaRazao = 100;    // times the numpy loop, one thread

const std::vector<std::string> kColunas = {"crim", "nox", "rm", "dis", "ptratio", "lstat", "medv"};

struct Medida
{
    double segundos = 0;
    double segundosCpu = 0;  // processor time of the calling thread
    CResultadoPesquisa res;
};

double TempoCpu()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

Medida Medir(const CDadosPesquisa& d, int threads)
{
    CConfigPesquisa cfg;
    cfg.modo = 1;
    cfg.estimativa = true;
    for (int c = 0; c < 8; ++c) cfg.codigos[c] = true;
    cfg.nModelos = 500;
    cfg.nThreads = threads;
    Medida m;
    const auto t0 = std::chrono::steady_clock::now();
    const double c0 = TempoCpu();
    m.res = PesquisarModelos(d, cfg, {});
    m.segundosCpu = TempoCpu() - c0;
    m.segundos = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return m;
}

std::string Codigos(const CModeloPesquisado& r)
{
    std::string s;
    for (Eigen::Index j = 0; j < r.m_vCodigos.size(); ++j) s += std::to_string(r.m_vCodigos(j));
    return s;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string csv = "/tmp/quoral_boston_" + std::to_string(getpid()) + ".csv";
    Eigen::MatrixXd m;
    if (!benchsupport::LerBoston(csv, kColunas, m))
        return 1;
    const int h = static_cast<int>(m.cols());
    const CDadosPesquisa d = DadosPesquisa(m);

    std::printf("Boston housing: %lld rows, %d free variables + dependent, 7 codes; kernel %s\n",
                static_cast<long long>(m.rows()), h - 1, NucleoRL().nome);
    const Medida um = Medir(d, 1);
    const Medida todos = Medir(d, 0);
    const unsigned nt = std::max(1u, std::thread::hardware_concurrency());
    const double modelos = static_cast<double>(um.res.ajustes);
    std::printf("corvalt 1 thread : %9.0f models in %7.3f s = %10.0f models/s "
                "(processor time %.3f s = %.0f models/s)\n",
                modelos, um.segundos, modelos / um.segundos, um.segundosCpu, modelos / um.segundosCpu);
    std::printf("corvalt %u threads: %9.0f models in %7.3f s = %10.0f models/s (speed-up %.2f)\n", nt,
                static_cast<double>(todos.res.ajustes), todos.segundos, todos.res.ajustes / todos.segundos,
                um.segundos / todos.segundos);
    bool iguais = um.res.lista.size() == todos.res.lista.size();
    for (std::size_t i = 0; iguais && i < um.res.lista.size(); ++i)
        iguais = um.res.lista[i]->m_vCodigos == todos.res.lista[i]->m_vCodigos &&
                 um.res.lista[i]->m_dChave == todos.res.lista[i]->m_dChave;
    std::printf("lists of 1 and %u threads identical: %s\n", nt, iguais ? "yes" : "NO");
    if (!um.res.lista.empty())
        std::printf("best model: codes %s, estimate correlation %.12f\n", Codigos(*um.res.lista.front()).c_str(),
                    um.res.lista.front()->m_dChave);

    std::string colunas;
    for (const auto& c : kColunas) colunas += (colunas.empty() ? "" : ",") + c;
    const std::string limite = argc > 1 ? argv[1] : "0";
    const std::string saida = Executar({"/usr/bin/python3", std::string(QUORAL_BENCH_DIR) + "/numpy_peer.py", csv,
                                        colunas, limite});
    std::remove(csv.c_str());
    long long nPy = 0;
    double sPy = 0, chavePy = 0, cpuPy = 0;
    char codPy[64] = {};
    if (std::sscanf(saida.c_str(), "%lld %lf %lf %63s %lf", &nPy, &sPy, &chavePy, codPy, &cpuPy) != 5) {
        std::fprintf(stderr, "numpy peer failed (install python3-numpy)\n");
        return 1;
    }
    const double taxaPy = nPy / sPy;
    const double taxaPyCpu = nPy / cpuPy;
    std::printf("numpy lstsq loop : %9lld models in %7.3f s = %10.0f models/s "
                "(processor time %.3f s = %.0f models/s)%s\n",
                nPy, sPy, taxaPy, cpuPy, taxaPyCpu, limite != "0" ? " (first models only)" : "");
    if (limite == "0")
        std::printf("numpy best model: codes %s, estimate correlation %.12f\n", codPy, chavePy);
    const double taxa = modelos / um.segundos, razao = taxa / taxaPy;
    std::printf("ratio corvalt/numpy: %.1fx (1 thread), %.1fx (%u threads)\n", razao,
                (todos.res.ajustes / todos.segundos) / taxaPy, nt);
    const double taxaCpu = modelos / um.segundosCpu, razaoCpu = taxaCpu / taxaPyCpu;
    std::printf("ratio corvalt/numpy in processor time: %.1fx (1 thread)\n", razaoCpu);
    auto meta = [&](const char* relogio, double t, double r) {
        const bool metaTaxa = t >= kMetaModelos, metaRazao = r >= kMetaRazao;
        std::printf("goal (%s): >= %.0f models/s on 1 thread: %s (%.0f); >= %.0fx numpy on 1 thread: %s (%.1fx); %s\n",
                    relogio, kMetaModelos, metaTaxa ? "met" : "missed", t, kMetaRazao, metaRazao ? "met" : "missed",
                    r, metaTaxa && metaRazao && iguais ? "GOAL MET" : "GOAL MISSED");
    };
    meta("wall clock", taxa, razao);
    meta("processor time", taxaCpu, razaoCpu);
    return 0;
}
