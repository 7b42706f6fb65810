#pragma once
// The benchmarks' shared helpers: running a peer program without a shell, and the Boston
// housing sample (R package MASS, 506 rows) written by Rscript and read back by column name.

#include <Eigen/Dense>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace benchsupport {

// Runs a program with an argument list (no shell) and returns its standard output; empty when
// it could not run or did not end with status 0.
inline std::string Executar(const std::vector<std::string>& args)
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

// Reads the named columns of a CSV file with a header row, in the order given.
inline bool LerCsv(const std::string& caminho, const std::vector<std::string>& colunas, Eigen::MatrixXd& m)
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
    std::vector<std::size_t> idx;
    for (const auto& c : colunas) {
        const auto it = std::find(cab.begin(), cab.end(), c);
        if (it == cab.end()) return false;
        idx.push_back(static_cast<std::size_t>(it - cab.begin()));
    }
    std::vector<std::vector<double>> linhas;
    while (std::getline(f, linha)) {
        std::stringstream ss(linha);
        std::string c;
        std::vector<double> v;
        while (std::getline(ss, c, ',')) v.push_back(std::strtod(c.c_str(), nullptr));
        std::vector<double> sel;
        for (std::size_t i : idx) sel.push_back(v.at(i));
        linhas.push_back(sel);
    }
    m.resize(static_cast<Eigen::Index>(linhas.size()), static_cast<Eigen::Index>(colunas.size()));
    for (std::size_t r = 0; r < linhas.size(); ++r)
        for (std::size_t j = 0; j < colunas.size(); ++j)
            m(static_cast<Eigen::Index>(r), static_cast<Eigen::Index>(j)) = linhas[r][j];
    return true;
}

// The Boston sample's named columns, written by Rscript into the CSV path; false (with the
// reason on stderr) when R or the MASS package is missing or the file cannot be read.
inline bool LerBoston(const std::string& csv, const std::vector<std::string>& colunas, Eigen::MatrixXd& m)
{
    if (Executar({"Rscript", "-e", "write.csv(MASS::Boston, '" + csv + "', row.names = FALSE)"}).empty() &&
        access(csv.c_str(), R_OK) != 0) {
        std::fprintf(stderr, "Rscript could not write the Boston data (install r-cran-mass)\n");
        return false;
    }
    if (!LerCsv(csv, colunas, m)) {
        std::fprintf(stderr, "could not read %s\n", csv.c_str());
        return false;
    }
    return true;
}

} // namespace benchsupport
