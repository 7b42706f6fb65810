#pragma once
// Twelve sales (area, rooms, price) and a network of three hidden units, for the tests of the
// model's side of the network library.
#include "model/DadosModelo.h"
#include "model/Modelo.h"

struct ModeloRede
{
    CModelo m;
    CDadosModelo d;
    ModeloRede()
    {
        const double x1[] = {1200, 850, 2100, 1500, 980, 1750, 1320, 2400, 1100, 1650, 900, 1980};
        const double x2[] = {3, 2, 4, 3, 2, 4, 3, 5, 2, 3, 1, 4};
        const double y[] = {310, 205, 545, 390, 240, 470, 330, 640, 260, 425, 195, 515};
        m.Inicializar(3, 3, 12, 0, 1);
        m.Variaveis.Tipo.setOnes();
        m.Resultados.VarDep = 2;
        d.Inicializar(&m, true, false);
        for (int r = 0; r < 12; ++r)
            d.Linhas[r]->Valores << x1[r], x2[r], y[r];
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
