// Full walk of the regression search on the Boston housing sample (R package MASS,
// 506 rows): six free variables and the dependent, all seven codes (7^7 models).
// Prints models per second for one thread and for every thread, and the ratio
// against a numpy least-squares loop over the same models, measured in this run.
#include "libs/regression/PesquisaRL.h"

#include <spawn.h>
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

extern char** environ;

namespace {

const std::vector<std::string> kColunas = {"crim", "nox", "rm", "dis", "ptratio", "lstat", "medv"};

// Runs a program with an argument list (no shell) and returns its standard output.
std::string Executar(const std::vector<std::string>& args)
{
    int canal[2];
    if (pipe(canal) != 0) return {};
    posix_spawn_file_actions_t acoes;
    posix_spawn_file_actions_init(&acoes);
    posix_spawn_file_actions_adddup2(&acoes, canal[1], 1);
    posix_spawn_file_actions_addclose(&acoes, canal[0]);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid;
    const int erro = posix_spawnp(&pid, argv[0], &acoes, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&acoes);
    close(canal[1]);
    std::string saida;
    if (erro == 0) {
        char buf[4096];
        ssize_t k;
        while ((k = read(canal[0], buf, sizeof buf)) > 0) saida.append(buf, static_cast<std::size_t>(k));
        int st = 0;
        waitpid(pid, &st, 0);
        if (!WIFEXITED(st) || WEXITSTATUS(st) != 0) saida.clear();
    }
    close(canal[0]);
    return saida;
}

bool LerCsv(const std::string& caminho, Eigen::MatrixXd& m)
{
    std::ifstream f(caminho);
    std::string linha;
    if (!std::getline(f, linha)) return false;
    std::vector<std::string> cab;
    {
        std::stringstream ss(linha);
        std::string c;
        while (std::getline(ss, c, ',')) {
            c.erase(std::remove(c.begin(), c.end(), '"'), c.end());
            cab.push_back(c);
        }
    }
    std::vector<int> idx;
    for (const auto& c : kColunas) {
        int i = -1;
        for (std::size_t k = 0; k < cab.size(); ++k)
            if (cab[k] == c) i = static_cast<int>(k);
        if (i < 0) return false;
        idx.push_back(i);
    }
    std::vector<std::vector<double>> linhas;
    while (std::getline(f, linha)) {
        std::stringstream ss(linha);
        std::string c;
        std::vector<double> v;
        while (std::getline(ss, c, ',')) v.push_back(std::strtod(c.c_str(), nullptr));
        std::vector<double> sel;
        for (int i : idx) sel.push_back(v.at(static_cast<std::size_t>(i)));
        linhas.push_back(sel);
    }
    m.resize(static_cast<Eigen::Index>(linhas.size()), static_cast<Eigen::Index>(kColunas.size()));
    for (std::size_t r = 0; r < linhas.size(); ++r)
        for (std::size_t j = 0; j < kColunas.size(); ++j) m(r, j) = linhas[r][j];
    return true;
}

struct Medida
{
    double segundos = 0;
    CResultadoPesquisa res;
};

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
    m.res = PesquisarModelos(d, cfg, {});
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
    if (Executar({"Rscript", "-e", "write.csv(MASS::Boston, '" + csv + "', row.names = FALSE)"}).empty() &&
        access(csv.c_str(), R_OK) != 0) {
        std::fprintf(stderr, "Rscript could not write the Boston data (install r-cran-mass)\n");
        return 1;
    }
    Eigen::MatrixXd m;
    if (!LerCsv(csv, m)) {
        std::fprintf(stderr, "could not read %s\n", csv.c_str());
        return 1;
    }
    CDadosPesquisa d;
    const int h = static_cast<int>(m.cols());
    d.dados = m;
    d.fixos.setZero(h);
    d.media = m.colwise().mean().transpose();
    d.minimo = m.colwise().minCoeff().transpose();
    d.maximo = m.colwise().maxCoeff().transpose();
    d.dw = Eigen::VectorXd::Constant(h, -1);
    d.expoentes = Eigen::VectorXd::Ones(h);

    std::printf("Boston housing: %lld rows, %d free variables + dependent, 7 codes\n",
                static_cast<long long>(m.rows()), h - 1);
    const Medida um = Medir(d, 1);
    const Medida todos = Medir(d, 0);
    const unsigned nt = std::max(1u, std::thread::hardware_concurrency());
    const double modelos = static_cast<double>(um.res.ajustes);
    std::printf("corvalt 1 thread : %9.0f models in %7.3f s = %10.0f models/s\n", modelos, um.segundos,
                modelos / um.segundos);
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
    double sPy = 0, chavePy = 0;
    char codPy[64] = {};
    if (std::sscanf(saida.c_str(), "%lld %lf %lf %63s", &nPy, &sPy, &chavePy, codPy) != 4) {
        std::fprintf(stderr, "numpy peer failed (install python3-numpy)\n");
        return 1;
    }
    const double taxaPy = nPy / sPy;
    std::printf("numpy lstsq loop : %9lld models in %7.3f s = %10.0f models/s%s\n", nPy, sPy, taxaPy,
                limite != "0" ? " (first models only)" : "");
    if (limite == "0")
        std::printf("numpy best model: codes %s, estimate correlation %.12f\n", codPy, chavePy);
    std::printf("ratio corvalt/numpy: %.1fx (1 thread), %.1fx (%u threads)\n", (modelos / um.segundos) / taxaPy,
                (todos.res.ajustes / todos.segundos) / taxaPy, nt);
    return 0;
}
