// The search of the best linear-regression models over the combinations of
// variable transformations, on plain data (no model records).
#pragma once

#include "libs/regression/ModeloPesquisado.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

enum class StatusPesquisa
{
    Concluida,        // the walk ended
    Cancelada,        // stopped by the caller; the list holds the models found so far
    SemModelo,        // no combination could be fitted (every system singular)
    EntradaInvalida,  // the data or the options cannot be searched
    Excessiva,        // too many combinations to walk
    Falha,            // an error inside the walk (allocation, callback)
};

struct CConfigPesquisa
{
    int modo = 1;             // 1 all combinations, 2 simplified walk
    bool estimativa = true;   // criterion: correlation of the estimate, else of the regression
    bool codigos[8] = {true, true, true, true, false, false, false, false};
    int nModelos = 1;         // capacity of the best-model list
    int nThreads = 0;         // full walk only; 0 every hardware thread
    int intervaloProgressoMs = 50;  // least time between two progress reports
    // Rows fitted (each fit counting the sample's rows) after which the walk reports at the latest,
    // whatever the thousandth and the clock: the report reads the caller's stop.
    std::uint64_t linhasEntreRelatos = std::uint64_t(1) << 24;
};

// Largest number of fits a full walk may take.
inline constexpr double kMaximoAjustes = 1e10;

struct CDadosPesquisa
{
    Eigen::MatrixXd dados;                 // n x h, untransformed, the dependent last
    Eigen::VectorXi fixos;                 // h fixed codes, 0 searched
    Eigen::VectorXd media, minimo, maximo; // h
    std::vector<std::string> nomes;        // h names (UTF-8) for the messages; "coluna j" when missing
    // Carried unchanged into every record.
    double carregados[9] = {};
    Eigen::VectorXd dw, expoentes;  // h
};

// total, thousandths, the regression and estimate correlations of the best model so
// far, and the cancel flag that the callback may set to 1.
using FnProgresso =
    std::function<void(double total, double milesimos, double correlReg, double correlEst, int* cancelar)>;

// The refit of the kept models once the walk is over (each by its one fit): the models refitted so
// far and how many there are, and the stop flag that the callback may set to 1. A stopped refit
// keeps only the models already refitted.
using FnRecalculo = std::function<void(std::size_t feitos, std::size_t total, int* parar)>;

struct CResultadoPesquisa
{
    StatusPesquisa status = StatusPesquisa::Falha;
    std::string mensagem;
    ListaModelos lista;           // sorted, best first
    std::uint64_t ajustes = 0;    // fits made
    std::uint64_t passos = 0;     // steps of the walk
    std::uint64_t singulares = 0; // fits refused as singular
    std::uint64_t descartados = 0; // models the walk kept that left the list unrefitted (refit stopped)
    double total = 0;             // the reported total of steps
    int ultimoMilesimo = -1;      // the last progress reported
    int chamadas = 0;             // progress reports made
};

// A stopped refit leaves the status Cancelada.
CResultadoPesquisa PesquisarModelos(const CDadosPesquisa& dados, const CConfigPesquisa& config,
                                    const FnProgresso& progresso, const FnRecalculo& recalculo = {});
