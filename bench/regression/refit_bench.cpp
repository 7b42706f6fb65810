// The refit of the models a regression search keeps, at the largest sizes the program accepts: a
// list of 9 999 models over 65 535 rows (five free variables and the dependent, 7 codes). Once the
// walk is over (stopped by "Cancelar" once 2.5 times the list was walked, as a user who waits no
// longer would stop it), every kept model is fitted again by the one fit of a model. Printed, on
// one thread and on two (the threads a loaded machine gives):
//   - the refit's whole time, and per model against numpy's lstsq of the same design (fit and
//     fitted values only: the refit also computes every statistic the list shows), measured in
//     this run on a sample of the kept models;
//   - the longest gap between two of its reports to the window (what the user waits for a sign
//     of life) and the time from a stop asked a quarter of the way to the search's return (what
//     the user waits after the refit's "Cancelar"), with how many models that stop dropped.
// Needs python3-numpy (scripts/setup-deps --bench).
#include "libs/regression/NucleoRL.h"
#include "libs/regression/PesquisaRL.h"
#include "../support/Boston.h"
#include "tests/libs/regression/AmostraVendas.h"

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

using benchsupport::Executar;

namespace {

using Relogio = std::chrono::steady_clock;

constexpr int kLinhas = 65535;
constexpr int kColunas = 6;
constexpr int kModelos = 9999;
constexpr int kAmostraPeer = 40;  // kept models numpy fits

double Segundos(Relogio::duration d) { return std::chrono::duration<double>(d).count(); }

// The processor time of the whole process: other work on the machine slows the wall clock, not it.
double Processador()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

struct Medida
{
    CResultadoPesquisa res;
    double recalculo = 0;     // s from the refit's first report to its last
    double processador = 0;   // processor s of the process in that time, all its threads
    double maiorIntervalo = 0; // s, the longest between two refit reports
    double esperaParada = 0;  // s from the stop asked to the return
    bool parou = false;
};

// The walk stopped at 2.5 times the list, then the refit, stopped at a quarter when `parar`.
Medida Medir(const CDadosPesquisa& d, int threads, bool parar)
{
    CConfigPesquisa cfg;
    cfg.modo = 1;
    for (int c = 0; c < 8; ++c) cfg.codigos[c] = true;
    cfg.nModelos = kModelos;
    cfg.nThreads = threads;
    cfg.intervaloProgressoMs = 0;
    Medida m;
    bool buscaParada = false;
    Relogio::time_point primeiro{}, ultimo{}, pedido{};
    double cpuPrimeiro = 0, cpuUltimo = 0;
    const Relogio::time_point vazio{};
    m.res = PesquisarModelos(
        d, cfg,
        [&](double total, double mil, double, double, int* cancelar) {
            if (!buscaParada && mil / 1000.0 * total >= 2.5 * kModelos) {
                buscaParada = true;
                *cancelar = 1;
            }
        },
        [&](std::size_t feitos, std::size_t total, int* p) {
            const Relogio::time_point agora = Relogio::now();
            const double cpu = Processador();
            if (primeiro == vazio) {
                primeiro = agora;
                cpuPrimeiro = cpu;
            } else {
                m.maiorIntervalo = std::max(m.maiorIntervalo, Segundos(agora - ultimo));
            }
            ultimo = agora;
            cpuUltimo = cpu;
            if (parar && !m.parou && feitos * 4 >= total) {
                m.parou = true;
                pedido = agora;
                *p = 1;
            }
        });
    const Relogio::time_point fim = Relogio::now();
    m.recalculo = Segundos(ultimo - primeiro);
    m.processador = cpuUltimo - cpuPrimeiro;
    if (m.parou)
        m.esperaParada = Segundos(fim - pedido);
    return m;
}

struct Par
{
    double relogio = 0, processador = 0;
};

// numpy's seconds per model over the first kept models, on the wall clock and in processor time,
// with one BLAS thread: the same transformed columns, lstsq and the fitted values.
Par Numpy(const Eigen::MatrixXd& amostra, const ListaModelos& lista)
{
    const std::string dir = "/tmp/quoral_refit_" + std::to_string(getpid());
    const std::string csv = dir + ".csv", codigos = dir + ".cod", script = dir + ".py";
    {
        std::ofstream f(csv);
        f.precision(17);
        for (Eigen::Index r = 0; r < amostra.rows(); ++r)
            for (Eigen::Index j = 0; j < amostra.cols(); ++j)
                f << amostra(r, j) << (j + 1 < amostra.cols() ? ',' : '\n');
        std::ofstream c(codigos);
        for (std::size_t i = 0; i < lista.size() && i < std::size_t(kAmostraPeer); ++i) {
            for (Eigen::Index j = 0; j < lista[i]->m_vCodigos.size(); ++j) c << lista[i]->m_vCodigos(j);
            c << '\n';
        }
        std::ofstream s(script);
        s << "import sys, time\nimport numpy as np\n"
             "T = {1: lambda x: x, 2: lambda x: 1.0 / x, 3: np.log, 4: lambda x: x ** 2, 5: np.sqrt,\n"
             "     6: lambda x: 1.0 / x ** 2, 7: lambda x: 1.0 / np.sqrt(x)}\n"
             "m = np.loadtxt(sys.argv[1], delimiter=',')\n"
             "cods = [[int(c) for c in l.strip()] for l in open(sys.argv[2]) if l.strip()]\n"
             "n, h = m.shape\nuns = np.ones(n)\nt0 = time.perf_counter()\nc0 = time.process_time()\n"
             "for cod in cods:\n"
             "    x = np.column_stack([uns] + [T[cod[j]](m[:, j]) for j in range(h - 1)])\n"
             "    y = T[cod[h - 1]](m[:, h - 1])\n"
             "    beta = np.linalg.lstsq(x, y, rcond=None)[0]\n"
             "    yhat = x @ beta\n"
             "print((time.perf_counter() - t0) / len(cods), (time.process_time() - c0) / len(cods))\n";
    }
    const std::string saida = Executar({"/usr/bin/python3", script, csv, codigos});
    std::remove(csv.c_str());
    std::remove(codigos.c_str());
    std::remove(script.c_str());
    Par p;
    if (!saida.empty()) {
        char* fim = nullptr;
        p.relogio = std::strtod(saida.c_str(), &fim);
        p.processador = std::strtod(fim, nullptr);
    }
    return p;
}

}  // namespace

int main()
{
    // The peer on one thread, as the refit's first figures.
    for (const char* v : {"OPENBLAS_NUM_THREADS", "OMP_NUM_THREADS", "MKL_NUM_THREADS"})
        setenv(v, "1", 1);
    const Eigen::MatrixXd amostra = AmostraSintetica(kLinhas, kColunas);
    const CDadosPesquisa d = DadosPesquisa(amostra);
    std::printf("refit of the kept models: %d rows, %d free variables + dependent, 7 codes, list of %d; kernel %s\n",
                kLinhas, kColunas - 1, kModelos, NucleoRL().nome);
    Par porModelo1;
    ListaModelos referencia;
    for (const int threads : {1, 2}) {
        Medida inteira = Medir(d, threads, false);
        const Medida parada = Medir(d, threads, true);
        const std::size_t n = inteira.res.lista.size();
        const Par porModelo{n ? inteira.recalculo / double(n) : 0.0, n ? inteira.processador / double(n) : 0.0};
        if (threads == 1) {
            porModelo1 = porModelo;
            referencia = std::move(inteira.res.lista);
        }
        std::printf("%d thread(s): refit of %zu models %.3f s wall, %.3f s processor (%.3f / %.3f ms a model); "
                    "longest wait between two reports %.3f s\n",
                    threads, n, inteira.recalculo, inteira.processador, 1e3 * porModelo.relogio,
                    1e3 * porModelo.processador, inteira.maiorIntervalo);
        std::printf("%d thread(s): stop asked at a quarter: %s, %zu models kept, %llu dropped; search returned %.3f s "
                    "after the stop (longest wait between two reports %.3f s)\n",
                    threads, parada.parou && parada.res.status == StatusPesquisa::Cancelada ? "stopped" : "NOT stopped",
                    parada.res.lista.size(), static_cast<unsigned long long>(parada.res.descartados),
                    parada.esperaParada, parada.maiorIntervalo);
        std::fflush(stdout);
    }
    const Par py = Numpy(amostra, referencia);
    if (py.relogio <= 0) {
        std::fprintf(stderr, "numpy peer failed (install python3-numpy)\n");
        return 1;
    }
    std::printf("numpy lstsq of the same design: %.3f ms wall, %.3f ms processor a model (first %d kept models)\n",
                1e3 * py.relogio, 1e3 * py.processador, kAmostraPeer);
    std::printf("ratio numpy/refit a model, 1 thread: %.2fx wall, %.2fx processor (the refit also computes every "
                "statistic of the list)\n",
                porModelo1.relogio > 0 ? py.relogio / porModelo1.relogio : 0.0,
                porModelo1.processador > 0 ? py.processador / porModelo1.processador : 0.0);
    return 0;
}
