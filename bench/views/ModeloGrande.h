/*
 * Fills a document's model and data in place, so a view can open on it with no fit run by the
 * program itself. Sizes are set first, since the row loop writes into storage they create; the
 * same rows then give the least-squares coefficients and residual deviation stored as results. The
 * network weights are constants and the DEA scores follow the row number, so neither depends on
 * the prices. `linhas` must be above 3.
 */
#pragma once
// The model the view benchmarks open: `linhas` rows of price on area and rooms, fitted by least
// squares in memory (codes x), with a trained network and DEA scores beside the regression.

#include "model/DadosModelo.h"
#include "model/Modelo.h"
#include "model/doc/VantroDoc.h"

#include <Eigen/QR>

#include <cmath>
#include <random>

inline void montarModeloGrande(CVantroDoc& doc, int linhas)
{
    CModelo& m = doc.m_Modelo;
    CDadosModelo& d = doc.m_Dados;
    m.Inicializar(3, 3, linhas, 1, 1);
    m.Variaveis.Nome = {L"Área", L"Quartos", L"Preço"};
    m.Variaveis.Tipo << 1, 1, 1;
    m.Variaveis.Classificacao << 1, 2, 7;
    m.Variaveis.Decimais << 2, 0, 2;
    m.Resultados.VarDep = 2;
    d.Modelo = &m;
    d.Inicializar(&m, true, true);
    std::mt19937_64 rng(7);
    std::normal_distribution<double> normal;
    Eigen::MatrixXd Z(linhas, 3);
    Eigen::VectorXd y(linhas);
    for (int r = 0; r < linhas; ++r) {
        // Rooms cycle 1 to 5; area starts at 800, and a draw of 1.5 gives 1600.
        const double area = 800 + 1600 * std::abs(normal(rng)) / 3, quartos = 1 + (r % 5);
        const double preco = 50 + 0.2 * area + 12 * quartos + 25 * normal(rng);
        d.Linhas[std::size_t(r)]->Valores << area, quartos, preco;
        Z.row(r) << area, quartos, 1.0;
        y[r] = preco;
    }
    const Eigen::VectorXd b = Z.colPivHouseholderQr().solve(y);
    CModeloResultados& res = m.Resultados;
    res.Calculado = 1;
    res.Transformacoes.setOnes();
    res.grau.setOnes();
    res.b.col(0) = b;
    // Three coefficients are fitted, hence linhas - 3.
    const double s = std::sqrt((y - Z * b).squaredNorm() / (linhas - 3));
    res.DesvioPadraoReg(0, 0) = s;
    res.DesvioPadraoEst(0, 0) = s;

    CModeloRNA& rna = m.RNA;
    rna.RNACalculada = 2;
    rna.NEUROh = 3;
    rna.funcao = 3;
    rna.m_bRNA_linear_S = 1;
    rna.W1.resize(3, 3);
    rna.W1 << 0.9, -0.4, 0.1, 0.3, 0.7, -0.2, -0.5, 0.2, 0.4;
    rna.W2.resize(1, 4);
    rna.W2 << 0.6, -0.3, 0.4, 0.1;
    d.PrepararDadosRNA();
    m.DEA.DEACalculado = 1;
    d.DEA1.ReSize(1, linhas);
    d.DEA2.ReSize(1, linhas);
    // Indexes start at 1 here.
    for (int i = 1; i <= linhas; ++i) {
        d.DEA1(1, i) = 1.0 + 0.05 * (i % 7);
        d.DEA2(1, i) = 1.0 - 0.04 * (i % 5);
    }
}
