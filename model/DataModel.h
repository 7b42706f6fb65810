// Mix-in of the modelling views, frames and dialogs: caches the open model's
// pointers and counts.
#pragma once

class CVantroDoc;
class CModelo;
class CDadosModelo;

class CDataModel
{
public:
    CVantroDoc* m_pDoc = nullptr;
    int VarDep = -1;
    int VarDepHabilitada = -1;
    int Nv = 0;
    int NvConsid = 0;
    int Nd = 0;
    int NdConsid = 0;
    int NdProj = 0;
    int NvNum = 0;
    int NvTexto = 0;
    int Ne = 0;
    int NeSelec = 0;
    bool RNACalculada = false;
    bool DEACalculado = false;
    bool Calculado = false;
    CModelo* m_pModelo = nullptr;
    CDadosModelo* m_pDados = nullptr;

    // Doc is the model document; it exposes its model and data object as
    // m_Modelo and m_Dados. Called when a view is first updated and whenever
    // the model changed.
    template <class Doc>
    void SetDocument(Doc* doc)
    {
        if (!doc)
            return;
        m_pDoc = doc;
        SetModel(&doc->m_Modelo, &doc->m_Dados);
    }

    // Copies the counts and flags of the given model.
    void SetModel(CModelo* modelo, CDadosModelo* dados);
};
