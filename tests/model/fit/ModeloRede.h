#pragma once
// Twelve sales (area, rooms, price) and a network of three hidden units, for the tests of the
// model's side of the network library.
#include "model/DadosModelo.h"
#include "model/Modelo.h"

#include "../VendasDoze.h"

struct ModeloRede
{
    CModelo m;
    CDadosModelo d;
    ModeloRede()
    {
        m.Inicializar(3, 3, 12, 0, 1);
        m.Variaveis.Tipo.setOnes();
        m.Resultados.VarDep = 2;
        d.Inicializar(&m, true, false);
        for (int r = 0; r < 12; ++r)
            d.Linhas[r]->Valores << modeltest::kArea[r], modeltest::kQuartos[r], modeltest::kPreco[r];
        CModeloRNA& rna = m.RNA;
        rna.NEUROh = 3;
        rna.funcao = 3;
        rna.m_bRNA_linear_S = 1;
        rna.Aleatoria = 1;
        rna.k = 40;
        rna.toler = 0;
        rna.FatorConv = 0.01;
        rna.Momentum_RNA = 0.5;
        rna.metodo = 1;
    }
};
