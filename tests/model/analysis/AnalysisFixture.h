#pragma once
// What the fitting part's tests share: the model document's world (settings in a temporary
// folder, the application, the spreadsheet engine, in-memory models) and a flush of queued
// notices.

#include "../doc/ModelDocFixture.h"

#include "model/analysis/AnalysisEntries.h"
#include "model/analysis/RegisterAnalysis.h"
#include "model/doc/VantroDoc.h"

#include "support/Screenshot.h"

#include <dlfcn.h>

#include <string>

namespace analysistest {

using modeltest::Forma;
using modeltest::montarModelo;

extern "C" {
typedef int (*ProgressoFn)(void*, double, double, double, double, int*);
typedef bool (*CalculaFn)(CModelo*, CDadosModelo*, void*, ProgressoFn);
}

// The real search library, loaded by path as the program loads it, and unloaded when it goes.
struct BibliotecaBusca {
    BibliotecaBusca() = default;
    BibliotecaBusca(const BibliotecaBusca&) = delete;
    BibliotecaBusca& operator=(const BibliotecaBusca&) = delete;
    ~BibliotecaBusca()
    {
        if (h)
            dlclose(h);
    }
    void* h = dlopen((std::string(QUORAL_BIN_DIR) + "/libcorvalt.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    CalculaFn calcula = h ? reinterpret_cast<CalculaFn>(dlsym(h, "Calcula")) : nullptr;
};

inline void flush()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// Gives the document's model a network of three hidden tanh units with a linear output, trained
// from a random start by the program's own command routine.
inline bool treinarRede(CVantroDoc* doc)
{
    doc->m_Dados.Modelo = &doc->m_Modelo;
    CModeloRNA& rna = doc->m_Modelo.RNA;
    rna.NEUROh = 3;
    rna.funcao = 3;
    rna.metodo = 1;
    rna.k = 10;
    rna.toler = 0;
    rna.FatorConv = 0.01;
    rna.m_bRNA_linear_S = 1;
    rna.Aleatoria = 1;
    return analysis::TreinarRNAModelo(doc);
}

}  // namespace analysistest
