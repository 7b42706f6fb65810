#include "model/DadosModelo.h"
#include "model/Transformacoes.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(Transformations, ForwardAndInverseTable)
{
    struct Case
    {
        int code;
        double x, p, forward, inverse;
    };
    const double inf = INFINITY;
    const Case cases[] = {
        {0, 8, 3, 512, 2},        {0, 8, 1, 8, 8},           {1, -4, 1, -4, -4},       {2, 4, 1, 0.25, 0.25},
        {2, 0, 1, inf, inf},      {3, 4, 1, std::log(4.0), std::exp(4.0)},                {4, -4, 1, 16, -2},
        {4, 9, 1, 81, 3},         {5, 4, 1, 2, 16},          {5, -2, 1, NAN, -4},       {6, -4, 1, 0.0625, -0.5},
        {6, 4, 1, 0.0625, 0.5},   {7, 4, 1, 0.5, 0.0625},    {7, -2, 1, NAN, -0.25},    {7, 0, 1, inf, inf},
        {9, 5, 1, 5, 0},          {-1, 5, 1, 5, 0},
        // Zero and negative inputs of every code: IEEE results, stored as they come.
        {0, -2, 3, -8, NAN},      {0, 0, 3, 0, 0},           {1, 0, 1, 0, 0},           {3, 0, 1, -inf, 1},
        {3, -1, 1, NAN, std::exp(-1.0)},                     {4, 0, 1, 0, 0},           {5, 0, 1, 0, 0},
        {6, 0, 1, inf, inf},      {2, -4, 1, -0.25, -0.25},
    };
    for (const Case& c : cases) {
        const double f = TransformarValor(c.x, c.code, c.p);
        if (std::isnan(c.forward))
            EXPECT_TRUE(std::isnan(f)) << c.code << "/" << c.x;
        else
            EXPECT_DOUBLE_EQ(f, c.forward) << c.code << "/" << c.x;
        const double i = CalcularValorP(c.x, c.code, c.p);
        if (std::isnan(c.inverse))
            EXPECT_TRUE(std::isnan(i)) << c.code << "/" << c.x;
        else if (std::isinf(c.inverse))
            EXPECT_EQ(i, c.inverse) << c.code << "/" << c.x;
        else
            EXPECT_NEAR(i, c.inverse, 1e-12) << c.code << "/" << c.x;
    }
    EXPECT_NEAR(CalcularValorP(TransformarValor(4, 3, 1), 3, 1), 4, 1e-14);
    EXPECT_TRUE(std::isnan(CalcularValorP(-8, 0, 3)));  // log of a negative value
    EXPECT_EQ(DesfazerTransformacao(-4, 4, 1), -2);
    EXPECT_STREQ(NomeTransformacao(3), L"ln(x)");
    EXPECT_STREQ(NomeTransformacao(8), L"");
}

namespace {

// Variables: x1, text, x2 (disabled), x3, y (dependent); rows 0..4, row 2 excluded.
struct Fixture
{
    CModelo m;
    CDadosModelo d;

    Fixture()
    {
        m.Inicializar(5, 4, 5, 2, 2);
        m.Variaveis.Tipo << 1, 2, 1, 1, 1;
        m.Variaveis.Habilitada << 1, 1, 0, 1, 1;
        m.Resultados.NvConsid = 3;
        m.Resultados.VarDep = 4;
        d.Inicializar(&m, true, true);
        const double rows[5][4] = {{10, 100, 1, 2}, {20, 200, 0, 4}, {99, 999, 9, 99}, {40, 400, 1, 8}, {25, 500, 0, 16}};
        for (int r = 0; r < 5; ++r) {
            for (int k = 0; k < 4; ++k)
                d.Linhas[r]->Valores[k] = rows[r][k];
            d.Linhas[r]->Textos[0] = L"t" + std::to_wstring(r);
        }
        d.ExcluirLinha(2);
        for (int p = 0; p < 2; ++p)
            d.LinhasProjecao[p]->Valores << 4.0 * (p + 1), 0, 1, 2, 0, 0;
    }
    void calcular()
    {
        m.Resultados.Calculado = 1;
        m.Resultados.NeSelec = 1;
        // Model 1: x1 by ln, x3 by x^p with p = 2, y by 1/x.
        m.Resultados.Transformacoes.col(1).head(3) << 3, 0, 2;
        m.Resultados.grau.col(1).head(3) << 1, 2, 1;
    }
};

}  // namespace

TEST(ModelComputations, PerVariableStatistics)
{
    Fixture f;
    ASSERT_EQ(f.d.CalcularEstatisticasVariaveis(), 1);
    ASSERT_EQ(f.d.Dados.rows(), 4);
    ASSERT_EQ(f.d.Dados.cols(), 3);
    EXPECT_EQ(f.d.Dados.row(2), Eigen::RowVector3d(40, 1, 8));
    EXPECT_EQ(f.d.X.cols(), 2);
    EXPECT_EQ(f.d.Y.col(0), Eigen::Vector4d(2, 4, 8, 16));
    EXPECT_DOUBLE_EQ(f.d.Media[0], 23.75);
    EXPECT_EQ(f.d.Minimo[0], 10);
    EXPECT_EQ(f.d.Maximo[2], 16);
    EXPECT_EQ(f.d.Dicotomica, Eigen::Vector3i(0, 1, 0));  // x3 only takes 0 and 1
}

TEST(ModelComputations, NothingConsideredReturnsZero)
{
    Fixture f;
    for (int r : {0, 1, 3, 4})
        f.d.ExcluirLinha(r);
    EXPECT_EQ(f.d.CalcularEstatisticasVariaveis(), 0);
    EXPECT_EQ(f.d.MontarMatrizModelo(-1), 0);
    EXPECT_EQ(f.d.MontarMatrizDEA(), 0);
    EXPECT_EQ(f.d.MontarTabelaDados(), 0);
    EXPECT_EQ(f.d.PrepararDadosRNA(), 0);
    EXPECT_EQ(f.d.CalcularEstatisticasModelo(-1), 1);
}

TEST(ModelComputations, ModelAndDeaMatricesAreRawWhileNotCalculated)
{
    Fixture f;
    f.m.DEA.TransformacaoDEA.head(3) << 2, 1, 1;  // ignored while not calculated
    ASSERT_EQ(f.d.MontarMatrizModelo(-1), 1);
    ASSERT_EQ(f.d.MontarMatrizDEA(), 1);
    f.d.CalcularEstatisticasVariaveis();
    EXPECT_EQ(f.d.XTransf, f.d.X);
    EXPECT_EQ(f.d.YTransf, f.d.Y);
    EXPECT_EQ(f.d.XDEA, f.d.X);
    EXPECT_EQ(f.d.YDEA, f.d.Y);
}

TEST(ModelComputations, ModelMatricesFollowTheSelectedModel)
{
    Fixture f;
    f.calcular();
    ASSERT_EQ(f.d.MontarMatrizModelo(-1), 1);
    EXPECT_DOUBLE_EQ(f.d.XTransf(1, 0), std::log(20.0));
    EXPECT_DOUBLE_EQ(f.d.XTransf(2, 1), 1.0);  // 1 squared
    EXPECT_DOUBLE_EQ(f.d.YTransf(3, 0), 1.0 / 16);
    EXPECT_DOUBLE_EQ(f.d.DadosTransf(3, 2), 1.0 / 16);
    EXPECT_DOUBLE_EQ(f.d.MaximoXTransf[0], std::log(40.0));
    EXPECT_DOUBLE_EQ(f.d.MediaXTransf[1], 0.5);

    // DEA codes are the transformation code less one; -1 is the free exponent of the selected model.
    f.m.DEA.TransformacaoDEA.head(3) << 1, -1, 0;
    ASSERT_EQ(f.d.MontarMatrizDEA(), 1);
    EXPECT_DOUBLE_EQ(f.d.XDEA(0, 0), 0.1);
    EXPECT_DOUBLE_EQ(f.d.XDEA(1, 1), 0.0);
    EXPECT_DOUBLE_EQ(f.d.YDEA(1, 0), 4.0);

    ASSERT_EQ(f.d.CalcularEstatisticasModelo(-1), 1);
    ASSERT_EQ(f.d.XProjTransf.rows(), 2);
    EXPECT_DOUBLE_EQ(f.d.XProjTransf(1, 0), std::log(8.0));
    EXPECT_DOUBLE_EQ(f.d.XProjTransf(0, 1), 1.0);
    EXPECT_DOUBLE_EQ(f.d.YProjTransf(0, 0), 0.5);
    EXPECT_EQ(f.d.DadosProj(1, 0), 8.0);

    Eigen::VectorXd v(2);
    v << std::log(5.0), std::log(7.0);
    f.d.AplicarTransformacao(v, 0);
    EXPECT_NEAR(v[0], 5.0, 1e-12);
    Eigen::VectorXd w(1);
    w << 9.0;
    f.d.AplicarTransformacao(w, 3);  // code 0, exponent 2
    EXPECT_DOUBLE_EQ(w[0], 3.0);
    f.d.DestransformarVetor(w, 2);  // disabled: unchanged
    EXPECT_DOUBLE_EQ(w[0], 3.0);
}

TEST(ModelComputations, NetworkScaling)
{
    Fixture f;
    f.d.Linhas[0]->Valores[0] = 10;
    f.d.Linhas[1]->Valores[0] = 40;
    f.d.Linhas[3]->Valores[0] = 25;
    f.d.Linhas[4]->Valores[0] = 25;
    ASSERT_EQ(f.d.PrepararDadosRNA(), 1);
    EXPECT_NEAR(f.m.RNA.lInf[0], 0.0, 1e-12);
    EXPECT_NEAR(f.m.RNA.lSup[0], 50.0, 1e-12);
    EXPECT_EQ(f.m.RNA.lInf.size(), 3);
    EXPECT_NEAR(f.d.XEscalado(0, 0), 0.2, 1e-12);
    EXPECT_NEAR(f.d.XEscalado(1, 0), 0.8, 1e-12);
    EXPECT_NEAR(f.d.XEscalado(2, 0), 0.5, 1e-12);
    EXPECT_NEAR(f.d.MinimoEscalado[2], 0.2, 1e-12);
    EXPECT_NEAR(f.d.MaximoEscalado[2], 0.8, 1e-12);
    EXPECT_NEAR(f.d.YEscalado(3, 0), 0.8, 1e-12);

    Eigen::VectorXd v(3);
    v << 25, 0.5, 16;
    ASSERT_EQ(f.d.NormalizarVetor(v), 1);
    EXPECT_NEAR(v[0], 0.5, 1e-12);
    EXPECT_NEAR(v[2], 0.8, 1e-12);
    Eigen::VectorXd vazio;
    EXPECT_EQ(f.d.NormalizarVetor(vazio), 0);
    Eigen::VectorXd coluna(3);  // values of the first variable only
    coluna << 10, 25, 40;
    ASSERT_EQ(f.d.NormalizarVetor(coluna, 0), 1);
    EXPECT_NEAR(coluna[0], 0.2, 1e-12);
    EXPECT_NEAR(coluna[1], 0.5, 1e-12);
    EXPECT_NEAR(coluna[2], 0.8, 1e-12);
    EXPECT_EQ(f.d.NormalizarVetor(coluna, 3), 0);
    Eigen::MatrixXd mat(1, 2);
    mat << 40, 0;
    ASSERT_EQ(f.d.NormalizarMatriz(mat), 1);
    EXPECT_NEAR(mat(0, 0), 0.8, 1e-12);
    EXPECT_NEAR(mat(0, 1), 0.2, 1e-12);

    ASSERT_EQ(f.d.MontarTabelaDados(), 1);
    ASSERT_EQ(f.d.DadosNum.cols(), 4);
    EXPECT_NEAR(f.d.DadosNumEscalados(0, 0), 0.2, 1e-12);
    EXPECT_EQ(f.d.DadosNumEscalados(0, 1), 100);  // disabled: raw
    EXPECT_EQ(f.d.Maximo[1], 500);
}

TEST(ModelComputations, NewmatRoutines)
{
    Fixture f;
    NEWMAT::Matrix X(4, 2);
    X = 0.0;
    MontarMatrizX(X, &f.m, &f.d);
    EXPECT_EQ(X(3, 1), 40);
    EXPECT_EQ(X(3, 2), 1);
    NEWMAT::ColumnVector y(4);
    MontarVetorY(y, &f.m, &f.d, true);
    EXPECT_EQ(y(4), 16);  // the dependent's own value, though a disabled variable stands before it

    f.calcular();
    MontarMatrizXTransformada(X, &f.m, &f.d, 3);
    EXPECT_DOUBLE_EQ(X(2, 1), std::log(20.0));
    EXPECT_EQ(X(2, 2), 0);  // kept raw
    MontarVetorY(y, &f.m, &f.d, false);
    EXPECT_DOUBLE_EQ(y(1), 0.5);
    EXPECT_DOUBLE_EQ(ValorTransformado(&f.m, &f.d, 2, 0), 100);  // disabled: raw
    EXPECT_EQ(ValorTransformado(nullptr, &f.d, 0, 0), 0.0);
    EXPECT_THROW(ValorTransformado(&f.m, &f.d, 0, 9), std::out_of_range);
}

TEST(ModelComputations, DependentVariableMovesLastWithItsValues)
{
    CModelo m;
    m.Inicializar(4, 3, 2, 1, 1);
    // The dependent is numeric of another type code and not yet classified as the dependent.
    m.Variaveis.Tipo << 3, 1, 2, 1;
    m.Variaveis.Nome = {L"y", L"a", L"txt", L"b"};
    m.Variaveis.Classificacao << 1, 1, 8, 1;
    m.Variaveis.VarVinculada << -1, 3, -1, 0;
    m.Resultados.VarDep = 0;
    CDadosModelo d;
    d.Inicializar(&m, true, true);
    d.Linhas[1]->Valores << 100, 1, 2;
    d.Linhas[1]->Textos[0] = L"x";
    d.LinhasProjecao[0]->Valores << 7, 8, 9, 4, 5;

    ASSERT_TRUE(d.MoverVarDepParaFim());
    EXPECT_EQ(m.Variaveis.Nome, (TextList{L"a", L"txt", L"b", L"y"}));
    // Moved last it is numeric (type 1) and classified 7; the others keep theirs.
    EXPECT_EQ(m.Variaveis.Tipo, Eigen::Vector4i(1, 2, 1, 1));
    EXPECT_EQ(m.Variaveis.Classificacao, Eigen::Vector4i(1, 8, 1, 7));
    EXPECT_EQ(m.Variaveis.VarVinculada, Eigen::Vector4i(2, -1, 3, -1));
    EXPECT_EQ(m.Resultados.VarDep, 3);
    EXPECT_EQ(d.Linhas[1]->Valores, Eigen::Vector3d(1, 2, 100));
    // An item's values follow, then two zeros.
    EXPECT_EQ(d.LinhasProjecao[0]->Valores, (Eigen::VectorXd(5) << 8, 9, 7, 0, 0).finished());
    EXPECT_EQ(d.Linhas[1]->Textos[0], L"x");
    EXPECT_EQ(m.VarToEnabledIndex(3), 2);
    // Already last: nothing at all changes, an item's two numbers neither.
    d.LinhasProjecao[0]->Valores.tail(2) << 4, 5;
    EXPECT_FALSE(d.MoverVarDepParaFim());
    EXPECT_EQ(d.LinhasProjecao[0]->Valores.tail(2), Eigen::Vector2d(4, 5));

    // DEA codes sized to every variable follow the enabled index as well.
    m.Resultados.VarDep = 0;
    m.DEA.TransformacaoDEA << 4, 5, 6, 0;
    ASSERT_TRUE(d.MoverVarDepParaFim());
    EXPECT_EQ(m.DEA.TransformacaoDEA, Eigen::Vector4i(5, 6, 4, 0));

    // A text variable marked dependent carries its texts along.
    CModelo t;
    t.Inicializar(3, 1, 1, 1, 1);
    t.Variaveis.Tipo << 2, 1, 2;
    t.Resultados.VarDep = 0;
    CDadosModelo dt;
    dt.Inicializar(&t, true, false);
    dt.Linhas[0]->Textos = {L"dep", L"outro"};
    ASSERT_TRUE(dt.MoverVarDepParaFim());
    EXPECT_EQ(dt.Linhas[0]->Textos, (TextList{L"outro", L"dep"}));
}

TEST(ModelComputations, NewModelTakesItsDependentFromTheClassificationOrTheGivenVariable)
{
    // Variables: a number, a text classified 7, two numbers classified 7 (the first disabled).
    struct Caso {
        int dado;        // the variable asked for, -1 none
        int dependente;  // expected
        int nvConsid;
    };
    for (const Caso c : {Caso{-1, 2, 3}, Caso{0, 0, 2}, Caso{1, 2, 3}, Caso{9, 2, 3}}) {
        SCOPED_TRACE(c.dado);
        CModelo m;
        m.Inicializar(4, 3, 1, 1, 1);
        m.Variaveis.Tipo << 1, 2, 1, 1;
        m.Variaveis.Classificacao << 1, 7, 7, 7;
        m.Variaveis.Habilitada << 1, 1, 0, 1;
        m.DefinirDependente(c.dado);
        EXPECT_EQ(m.Resultados.VarDep, c.dependente);
        // The dependent is enabled, and NvConsid counts it.
        EXPECT_EQ(m.Variaveis.Habilitada[c.dependente], 1);
        EXPECT_EQ(m.Resultados.NvConsid, c.nvConsid);
    }
    // No numeric variable classified 7: no dependent.
    CModelo m;
    m.Inicializar(3, 2, 1, 1, 1);
    m.Variaveis.Tipo << 1, 2, 1;
    m.Variaveis.Classificacao << 1, 7, 3;
    m.Variaveis.Habilitada << 1, 1, 0;
    m.DefinirDependente();
    EXPECT_EQ(m.Resultados.VarDep, -1);
    EXPECT_EQ(m.Resultados.NvConsid, 1);
}

// One dependent at a time: a new one gives the previous one back the class it had before it
// became the dependent (Quantitativa when that is unknown), and the rebuilt model of a command
// that changes the variables keeps that memory with the dependent.
TEST(ModelComputations, ANewDependentReturnsThePreviousOneToItsFormerClass)
{
    const auto novo = [] {
        CModelo m;
        m.Inicializar(4, 4, 1, 1, 1);
        m.Variaveis.Tipo << 1, 1, 1, 1;
        m.Variaveis.Classificacao << 3, 4, 1, 7;  // Proxy, Dicotomica, Quantitativa, Dependente
        m.Variaveis.Habilitada << 1, 1, 1, 1;
        m.DefinirDependente();
        return m;
    };
    const auto dependentes = [](const CModelo& m) { return int((m.Variaveis.Classificacao.array() == 7).count()); };

    // The dependent of a file: its former class is unknown.
    CModelo m = novo();
    ASSERT_EQ(m.Resultados.VarDep, 3);
    m.DefinirDependente(0);
    EXPECT_EQ(m.Resultados.VarDep, 0);
    EXPECT_EQ(m.Variaveis.Classificacao, Eigen::Vector4i(7, 4, 1, 1));
    // The former dependent explains nothing of the new one: it leaves the fits.
    EXPECT_EQ(m.Variaveis.Habilitada, Eigen::Vector4i(1, 1, 1, 0));
    EXPECT_EQ(m.Resultados.NvConsid, 3);
    // Back and forth: each returns to what it was.
    m.DefinirDependente(1);
    EXPECT_EQ(m.Variaveis.Classificacao, Eigen::Vector4i(3, 7, 1, 1));
    m.DefinirDependente(0);
    EXPECT_EQ(m.Variaveis.Classificacao, Eigen::Vector4i(7, 4, 1, 1));
    // The same dependent again changes nothing.
    m.DefinirDependente(0);
    EXPECT_EQ(m.Variaveis.Classificacao, Eigen::Vector4i(7, 4, 1, 1));

    // A caller that classified the new dependent itself (the property sheet) names its former class.
    m.Variaveis.Classificacao[2] = 7;
    m.DefinirDependente(2, 6);
    EXPECT_EQ(m.Variaveis.Classificacao, Eigen::Vector4i(3, 4, 7, 1));
    EXPECT_EQ(m.ClasseAnteriorDependente, 6);

    // A second variable classified 7 by a route that chose no dependent loses the class; the
    // first stays the dependent.
    CModelo w = novo();
    w.Variaveis.Classificacao[1] = 7;
    w.DefinirDependente();
    EXPECT_EQ(w.Resultados.VarDep, 3);
    EXPECT_EQ(dependentes(w), 1);
    EXPECT_EQ(w.Variaveis.Classificacao[1], 1);
    EXPECT_EQ(w.Variaveis.Habilitada[1], 1);

    // A rebuild that moves the variables: the dependent now at index 0 of the new list, a new
    // variable appended; a new dependent later still gives the old one its class back.
    CModelo r = novo();
    r.DefinirDependente(1);  // 1 was Dicotomica
    CModeloVariaveis v = r.Variaveis;
    std::swap(v.Classificacao[0], v.Classificacao[1]);
    std::swap(v.Nome[0], v.Nome[1]);
    CModelo rebuilt = r.ComVariaveis(v, 1, 1, 0, 0);
    EXPECT_EQ(rebuilt.Resultados.VarDep, 0);
    rebuilt.DefinirDependente(2);
    EXPECT_EQ(rebuilt.Variaveis.Classificacao, Eigen::Vector4i(4, 3, 7, 1));
    EXPECT_EQ(dependentes(rebuilt), 1);

    // Copies written back keep the memory with the variables.
    CModelo copia = r;
    copia.DefinirDependente(0);  // 0 was Proxy
    r = copia;
    r.DefinirDependente(2);
    EXPECT_EQ(r.Variaveis.Classificacao, Eigen::Vector4i(3, 4, 7, 1));
}
