/*
 * Checks the row container and the cached counts on small models built in memory, with no workbook
 * involved. The fixture sizes a model first and then lets the data object make its rows from the
 * model's counts, so each sample starts with types, dependent variable and rows in agreement. The
 * tests then change rows or counts and watch the considered-row counter in the model, the handover
 * of rows and the figures CDataModel takes over.
 */
#include "model/DadosModelo.h"
#include "model/DataModel.h"

#include <gtest/gtest.h>

namespace {

// A model of nv numeric variables and nd rows, the last variable dependent.
struct Amostra
{
    CModelo modelo;
    CDadosModelo dados;

    Amostra(int nv, int nd, int nt = 0)
    {
        // The arguments are variables, numeric variables, rows, projection rows and models. This
        // comes first because it sizes Tipo, which is filled next, and sets the counts dados makes
        // its rows from.
        modelo.Inicializar(nv + nt, nv, nd, 2, 3);
        for (int v = nv; v < nv + nt; ++v)
            modelo.Variaveis.Tipo[v] = 2;
        for (int v = 0; v < nv; ++v)
            modelo.Variaveis.Tipo[v] = 1;
        modelo.Resultados.VarDep = nv - 1;
        dados.Inicializar(&modelo, true, true);
    }
    void set(int row, std::initializer_list<double> values)
    {
        int k = 0;
        for (double x : values)
            dados.Linhas[row]->Valores[k++] = x;
    }
};

}  // namespace

TEST(ModelData, InicializarCreatesRowsAndRefusesEmptySample)
{
    Amostra a(2, 4, 1);
    ASSERT_EQ(a.dados.Linhas.size(), 4u);
    EXPECT_EQ(a.dados.Linhas[0]->Valores.size(), 2);
    EXPECT_EQ(a.dados.Linhas[0]->ValoresPorModelo.size(), 0);  // none until a model's are written
    EXPECT_EQ(a.dados.Linhas[0]->Textos.size(), 1u);
    ASSERT_EQ(a.dados.LinhasProjecao.size(), 2u);
    EXPECT_EQ(a.dados.LinhasProjecao[0]->Valores.size(), 4);

    CModelo vazio;
    vazio.Inicializar(2, 2, 0, 1, 1);
    CDadosModelo d;
    // Without data rows the call returns 0 and leaves Modelo null, just as it returns 0 for a null
    // model.
    EXPECT_EQ(d.Inicializar(&vazio, true, true), 0);
    EXPECT_EQ(d.Modelo, nullptr);
    EXPECT_EQ(d.Inicializar(nullptr, true, true), 0);
}

TEST(ModelData, RowOperationsKeepNdConsid)
{
    Amostra a(2, 3);
    // A reference into the model, so every check below sees the counter as the last row operation
    // left it.
    int& ndc = a.modelo.Resultados.NdConsid;
    a.dados.ExcluirLinha(0);
    a.dados.ExcluirLinha(0);
    EXPECT_EQ(ndc, 2);
    a.dados.IncluirLinha(1);
    EXPECT_EQ(ndc, 2);
    a.dados.IncluirLinha(0);
    EXPECT_EQ(ndc, 3);

    a.dados.SetRowKind(2, 1);
    EXPECT_EQ(ndc, 2);
    EXPECT_FALSE(a.dados.IsRowConsidered(2));
    a.dados.SetRowKind(2, 1);
    EXPECT_EQ(ndc, 2);
    // Going back to kind 0 does not bring the row back into the calculations; IncluirLinha does
    // that, as row 1 shows below.
    a.dados.SetRowKind(2, 0);
    EXPECT_FALSE(a.dados.IsRowConsidered(2));
    EXPECT_EQ(ndc, 2);

    // A validation row taken back into the calculations and marked again leaves them once.
    a.dados.SetRowKind(1, 1);
    a.dados.IncluirLinha(1);
    EXPECT_EQ(ndc, 2);
    a.dados.SetRowKind(1, 1);
    EXPECT_FALSE(a.dados.IsRowConsidered(1));
    EXPECT_EQ(ndc, 1);

    EXPECT_THROW(a.dados.ExcluirLinha(3), std::out_of_range);
    EXPECT_THROW(a.dados.IsRowConsidered(-1), std::out_of_range);
}

TEST(ModelData, CopiarDadosHandsTheRowsOver)
{
    Amostra a(2, 3);
    {
        CDadosModelo temp;
        CModelo m2;
        m2.Inicializar(2, 2, 5, 1, 1);
        temp.Inicializar(&m2, true, true);
        temp.Linhas[4]->Valores[1] = 99;
        a.dados.CopiarDados(temp);
        EXPECT_TRUE(temp.Linhas.empty());
        EXPECT_TRUE(temp.LinhasProjecao.empty());
    }
    ASSERT_EQ(a.dados.Linhas.size(), 5u);
    EXPECT_EQ(a.dados.Linhas[4]->Valores[1], 99);  // still alive after the temporary went
    EXPECT_EQ(a.dados.LinhasProjecao.size(), 1u);
}

// Making the rows again frees those the slots held (the sanitizer's leak check sees the rest).
TEST(ModelData, InicializarAgainReplacesTheRows)
{
    Amostra a(2, 3);
    a.dados.Linhas[0]->Valores[0] = 7;
    // The number of rows is read from the model's Nd, so three rows become two, filled with zeros.
    a.modelo.Resultados.Nd = 2;
    ASSERT_EQ(a.dados.Inicializar(&a.modelo, true, true), 1);
    ASSERT_EQ(a.dados.Linhas.size(), 2u);
    EXPECT_EQ(a.dados.Linhas[0]->Valores[0], 0);
}

TEST(ModelData, DataModelCachesCounts)
{
    Amostra a(3, 4, 1);
    // With variable 0 disabled, the dependent variable 2 is the second enabled one, hence index 1
    // below.
    a.modelo.Variaveis.Habilitada[0] = 0;
    a.modelo.Resultados.NvConsid = 2;
    CDataModel dm;
    dm.SetModel(&a.modelo, &a.dados);
    EXPECT_EQ(dm.NvTexto, 1);
    EXPECT_EQ(dm.VarDepHabilitada, 1);
    EXPECT_FALSE(dm.Calculado);
    a.modelo.Resultados.VarDep = -1;
    // The figures are taken when the model is set, so each change to it needs another SetModel.
    dm.SetModel(&a.modelo, &a.dados);
    EXPECT_EQ(dm.VarDepHabilitada, -1);
    a.modelo.RNA.RNACalculada = 1;
    a.modelo.Resultados.Calculado = 1;
    dm.SetModel(&a.modelo, &a.dados);
    EXPECT_TRUE(dm.RNACalculada);
    EXPECT_TRUE(dm.Calculado);
    a.modelo.RNA.RNACalculada = 2; // as training leaves it
    dm.SetModel(&a.modelo, &a.dados);
    EXPECT_TRUE(dm.RNACalculada);
}
