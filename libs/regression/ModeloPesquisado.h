// Records of the best models kept by the regression search.
#pragma once

#include <Eigen/Core>

#include <cstdint>
#include <memory>
#include <vector>

class CModeloResultados;

class CModeloPesquisado
{
public:
    Eigen::VectorXi m_vCodigos;        // h transformation codes
    Eigen::MatrixXd m_vFaixas;         // 3 x 1 residual bands
    int m_nOutliers = 0;
    Eigen::VectorXd m_vT;              // h: slopes then intercept
    Eigen::VectorXd m_vCoeficientes;   // h
    Eigen::VectorXd m_vSignificancia;  // h, percent
    Eigen::MatrixXd m_vDW;             // h x 1, carried
    Eigen::VectorXd m_vExpoentes;      // h, carried
    Eigen::VectorXd m_vSegundoBloco;   // h - 1, always 0
    Eigen::MatrixXd m_vVariacao;       // (h - 1) x 1 relative change of the estimate
    // The seventeen per-model statistics in member order.
    double m_dSQResid = 0, m_dSQTotal = 0, m_dS1 = 0, m_dS2 = 0, m_dFCalc = 0, m_dCorrelReg = 0,
           m_dS3 = 0, m_dS4 = 0, m_dS5 = 0, m_dS6 = 0, m_dS7 = 0, m_dS8 = 0, m_dCorrelEst = 0,
           m_dS9 = 0, m_dDPReg = 0, m_dDPEst = 0, m_dSignifModelo = 0;
    double m_dChave = 0;
    int m_nId = 0;
    // Position of the combination in the walk; breaks ties so that the earlier
    // combination ranks first, whatever the number of threads.
    std::uint64_t m_nOrdem = 0;
};

using ListaModelos = std::vector<std::unique_ptr<CModeloPesquisado>>;

// a before b: a finite key before a non-finite one, a larger key first.
bool CompararModelosPesquisados(const CModeloPesquisado& a, const CModeloPesquisado& b);
// The total order of the list: the comparison above, then the earlier combination.
bool PrecedeModelo(const CModeloPesquisado& a, const CModeloPesquisado& b);

// Fills record `indice` of the list from model column `coluna` of a results block
// (h = NvConsid values per variable). Nothing when the column is not below Ne;
// std::out_of_range for an index outside the list.
void PreencherModeloPesquisado(ListaModelos& lista, int indice, const CModeloResultados& r, int coluna);

// Writes the list into the results block, one model column per record in list order.
void GravarModelosPesquisados(CModeloResultados& r, const ListaModelos& lista);
