// Writes the Boston housing sample (R package MASS, 506 rows) as a model file for the real
// program's bench (resultados_real.sh): six free variables and the dependent (medv, last), not
// calculated, its search set to every regression, all seven transformations and the given number
// of models, so that the regression options open as a user would leave them.
//
//   boston_vtq OUT.vtq [models=9999]
#include "../support/Boston.h"

#include "model/DadosModelo.h"
#include "model/Modelo.h"
#include "platform/spreadsheet/SpreadsheetLoader.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: boston_vtq OUT.vtq [models]\n");
        return 2;
    }
    const int modelos = argc > 2 ? std::clamp(std::atoi(argv[2]), 2, 9999) : 9999;
    const std::vector<std::string> colunas = {"crim", "nox", "rm", "dis", "ptratio", "lstat", "medv"};
    const std::string csv = "/tmp/quoral_boston_vtq_" + std::to_string(getpid()) + ".csv";
    Eigen::MatrixXd amostra;
    const bool lida = benchsupport::LerBoston(csv, colunas, amostra);
    std::remove(csv.c_str());
    if (!lida)
        return 1;

    SpreadsheetLibrary biblioteca;
    if (!biblioteca.Load(std::string(QUORAL_BIN_DIR) + "/" + kSpreadsheetLibraryName)) {
        std::fprintf(stderr, "%s\n", biblioteca.Error().c_str());
        return 1;
    }
    SpreadsheetEnginePtr motor = biblioteca.CreateEngine();
    const int nv = int(amostra.cols());
    const int nd = int(amostra.rows());
    CModelo m;
    CDadosModelo d(motor.get());
    m.Inicializar(nv, nv, nd, 1, 1);
    for (int j = 0; j < nv; ++j) {
        m.Variaveis.Nome[size_t(j)] = std::wstring(colunas[size_t(j)].begin(), colunas[size_t(j)].end());
        m.Variaveis.Tipo[j] = 1;
        m.Variaveis.Continua[j] = 1;
        m.Variaveis.Decimais[j] = 3;
    }
    m.Resultados.VarDep = nv - 1;
    m.Identificacao.Nome = L"Boston";
    m.OpcoesRL.Metodo = 1;
    m.OpcoesRL.neModelos = modelos;
    // As the options dialog leaves them with every transformation ticked.
    for (int t = 0; t < 8; ++t)
        m.OpcoesRL.Transformacoes[t] = true;
    d.Modelo = &m;
    d.Inicializar(&m, true, true);
    for (int r = 0; r < nd; ++r)
        d.Linhas[size_t(r)]->Valores = amostra.row(r).transpose();
    if (d.SalvarModelo(argv[1], true) != 1) {
        std::fprintf(stderr, "could not write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
