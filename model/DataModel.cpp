#include "DataModel.h"

#include "DadosModelo.h"

void CDataModel::SetModel(CModelo* modelo, CDadosModelo* dados)
{
    m_pModelo = modelo;
    m_pDados = dados;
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
    RNACalculada = modelo->RNA.RNACalculada == 1;
    DEACalculado = modelo->DEA.DEACalculado == 1;
    Calculado = r.Calculado > 0;
}
