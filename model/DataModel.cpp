/*
 * Refreshes the cached snapshot that views read: pointers are kept but counts are copied, so a
 * change in the model shows only after SetModel runs again.
 */
#include "DataModel.h"

#include "DadosModelo.h"

void CDataModel::SetModel(CModelo* modelo, CDadosModelo* dados)
{
    m_pModelo = modelo;
    m_pDados = dados;
    // With a null model the counts and flags keep their previous values.
    if (!modelo)
        return;
    const CModeloResultados& r = modelo->Resultados;
    Nv = r.Nv;
    NvConsid = r.NvConsid;
    Nd = r.Nd;
    NdConsid = r.NdConsid;
    NdProj = r.NdProj;
    NvNum = r.NvNum;
    NvTexto = r.Nv - r.NvNum;
    Ne = r.Ne;
    NeSelec = r.NeSelec;
    VarDep = r.VarDep;
    VarDepHabilitada = (VarDep >= 0 && VarDep < Nv) ? modelo->VarToEnabledIndex(VarDep) : -1;
    // Training stores 2 and older files 1: any non-zero value is a trained network.
    RNACalculada = modelo->RNA.RNACalculada != 0;
    DEACalculado = modelo->DEA.DEACalculado == 1;
    Calculado = r.Calculado > 0;
}
