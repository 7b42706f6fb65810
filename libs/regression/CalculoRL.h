// The calculator behind Calcula: reads the caller's model and sample, runs the
// search and writes the best models back into the model's results block.
#pragma once

#include "libs/regression/PesquisaRL.h"
#include "model/Modelo.h"

#include <string>

class CDadosModelo;

// user pointer, total, thousandths, regression and estimate correlation of the best
// model so far, cancel flag (1 stops the search). The result is ignored.
extern "C" {
typedef int (*ProgressoCalculoRL)(void* usuario, double total, double milesimos, double correlReg,
                                  double correlEst, int* cancelar);
// user pointer, kept models refitted so far, models to refit, stop flag (1 stops the refit: the
// models not yet refitted leave the list). Called on the thread that called the calculation: as
// the refit begins, as it moves and once it is done. The result is ignored.
typedef int (*ProgressoRecalculoRL)(void* usuario, int feitos, int total, int* parar);
}

class CCalculoRL
{
public:
    // Runs the whole calculation; the result lands in *resultado. nThreads 0 uses
    // every hardware thread for the full walk.
    CCalculoRL(CModelo* modelo, CDadosModelo* dados, void* usuario, ProgressoCalculoRL progresso,
               bool* resultado, int nThreads = 0, ProgressoRecalculoRL recalculo = nullptr);

    StatusPesquisa Status() const { return m_status; }
    const std::string& Mensagem() const { return m_mensagem; }
    // Models the search found that left the list because their refit was stopped.
    int Descartados() const { return m_nDescartados; }

private:
    bool Executar();
    bool Preparar(CDadosPesquisa& d, CConfigPesquisa& cfg);

    COpcoesCalculoRL m_Opcoes;
    CModeloResultados m_Resultados;
    CModeloVariaveis m_Variaveis;
    int m_nVarDep = -1;
    int m_nVariaveis = 0;
    int m_nLinhas = 0;
    int m_nModelosMax = 0;
    int m_nCancelar = 0;
    void* m_pUsuario = nullptr;
    ProgressoCalculoRL m_pfnProgresso = nullptr;
    ProgressoRecalculoRL m_pfnRecalculo = nullptr;
    int m_nDescartados = 0;
    bool* m_pResultado = nullptr;
    CModelo* m_pModelo = nullptr;
    CDadosModelo* m_pDados = nullptr;
    int m_nThreads = 0;
    StatusPesquisa m_status = StatusPesquisa::Falha;
    std::string m_mensagem;
};

extern "C" {
// The library's export: true when the search ran and its models were written.
bool Calcula(CModelo* modelo, CDadosModelo* dados, void* usuario, ProgressoCalculoRL progresso);
// Calcula with the refit of the kept models reported through `recalculo` (may be null) and stopped
// by it; *descartados (may be null) receives how many found models a stop left out.
bool CalculaComRecalculo(CModelo* modelo, CDadosModelo* dados, void* usuario, ProgressoCalculoRL progresso,
                         ProgressoRecalculoRL recalculo, int* descartados);
// Why the last Calcula on this thread returned false (UTF-8; empty after success).
const char* CalculaMensagem();
}
