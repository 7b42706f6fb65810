// The leverage of an item, and the Durbin-Watson verdict of any d.
#include "model/Estatistica.h"
#include "model/Modelo.h"
#include "model/fit/Alavancagem.h"

#include <gtest/gtest.h>

#include <Eigen/LU>

#include <cmath>

namespace {

TEST(ModelFitAlavancagem, CentredFormEqualsTheHatMatrix)
{
    Eigen::MatrixXd X(7, 2);
    X << 1200, 3, 850, 2, 2100, 4, 1500, 3, 980, 2, 1750, 5, 1320, 3;
    Eigen::MatrixXd X0(7, 3);
    X0 << Eigen::VectorXd::Ones(7), X;
    const Eigen::MatrixXd inv = (X0.transpose() * X0).inverse();
    CAlavancagem h;
    ASSERT_TRUE(h.Preparar(X));
    double soma = 0;
    for (int i = 0; i < 7; ++i) {
        const Eigen::VectorXd x0 = X0.row(i).transpose();
        const double esperado = x0.dot(inv * x0);
        EXPECT_NEAR(h(X.row(i).transpose()), esperado, 1e-12) << i;
        soma += h(X.row(i).transpose());
    }
    EXPECT_NEAR(soma, 3.0, 1e-12);  // the trace of the hat matrix: p + 1
    // An item outside the sample; at the means only the intercept's 1/n is left.
    const Eigen::Vector3d x0(1, 2600, 1);
    EXPECT_NEAR(h(Eigen::Vector2d(2600, 1)), x0.dot(inv * x0), 1e-12);
    EXPECT_NEAR(h(X.colwise().mean().transpose()), 1.0 / 7, 1e-15);

    // Dependent columns and wrong sizes are said, not computed.
    Eigen::MatrixXd dep(4, 2);
    dep << 1, 2, 2, 4, 3, 6, 4, 8;
    CAlavancagem s;
    EXPECT_FALSE(s.Preparar(dep));
    EXPECT_FALSE(s.Valida());
    EXPECT_TRUE(std::isnan(s(Eigen::Vector2d(1, 2))));
    EXPECT_TRUE(std::isnan(h(Eigen::Vector3d(1, 2, 3))));
}

TEST(ModelFitDurbinWatson, VerdictOfAnyD)
{
    DefinirPastaPrograma(QUORAL_BIN_DIR);
    // The selected model's verdict is the verdict of its own d; another model's d gets its own.
    CModelo m;
    m.Inicializar(3, 3, 20, 0, 2);
    m.Variaveis.Tipo.setOnes();
    m.Resultados.NvConsid = 3;
    m.Resultados.NdConsid = 20;
    m.Resultados.DW.setConstant(-1);
    m.Resultados.DW(2, 0) = 2.0;
    m.Resultados.DW(2, 1) = 0.4;
    m.Resultados.NeSelec = 0;
    const wchar_t *v = nullptr, *l = nullptr, *v2 = nullptr, *l2 = nullptr;
    const int sel = AvaliarDurbinWatson(m, &v, &l);
    EXPECT_EQ(VereditoDurbinWatson(2.0, 20, 2, &v2, &l2), sel);
    EXPECT_STREQ(v, v2);
    EXPECT_STREQ(l, l2);
    EXPECT_EQ(sel, 3);
    EXPECT_EQ(VereditoDurbinWatson(m.Resultados.DW(2, 1), 20, 2, &v2, &l2), 1);
    EXPECT_STREQ(v2, L"Auto-regressão positiva ");
    EXPECT_EQ(VereditoDurbinWatson(3.6, 20, 2, &v2, &l2), 1);
    EXPECT_STREQ(v2, L"Auto-regressão negativa ");
    EXPECT_EQ(VereditoDurbinWatson(INFINITY, 20, 2, &v2, &l2), 2);
    EXPECT_STREQ(v2, L"Erro no Calculo de dw   ");
    EXPECT_STREQ(l2, L"");
    // More independents than the table has groups read its last group.
    EXPECT_EQ(VereditoDurbinWatson(1.0, 60, 9, &v2, nullptr), VereditoDurbinWatson(1.0, 60, 5, &v, nullptr));
}

}  // namespace
