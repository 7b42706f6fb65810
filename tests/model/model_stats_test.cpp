#include "model/Estatistica.h"
#include "model/Modelo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

class StatTables : public ::testing::Test
{
protected:
    void SetUp() override { DefinirPastaPrograma(QUORAL_BIN_DIR); }
    void TearDown() override { DefinirPastaPrograma(QUORAL_BIN_DIR); }

    static std::vector<double> tabela(const char* nome)
    {
        std::ifstream in(std::filesystem::path(QUORAL_BIN_DIR) / nome, std::ios::binary);
        std::vector<double> v;
        double x;
        while (in.read(reinterpret_cast<char*>(&x), sizeof x))
            v.push_back(x);
        return v;
    }
    // Durbin-Watson bound for n (row), k' regressors, level 1..3.
    static double dw(int row, int kl, int level, bool upper)
    {
        static const std::vector<double> t = tabela("durbwat.dat");
        return t.at(1 + 30 * row + 6 * (kl - 1) + (level - 1) + (upper ? 3 : 0));
    }

    // A calculated model with n considered rows, nvc enabled variables and statistic d.
    static CModelo modeloDW(int n, int nvc, double d)
    {
        CModelo m;
        m.Inicializar(nvc, nvc, n, 1, 2);
        m.Resultados.NeSelec = 1;
        m.Resultados.DW(nvc - 1, 1) = d;
        return m;
    }
};

}  // namespace

TEST_F(StatTables, FilesHaveTheirLayout)
{
    EXPECT_EQ(std::filesystem::file_size(std::filesystem::path(QUORAL_BIN_DIR) / "stdt.dat"), 2808u);
    EXPECT_EQ(std::filesystem::file_size(std::filesystem::path(QUORAL_BIN_DIR) / "durbwat.dat"), 8u + 38 * 30 * 8);
}

TEST_F(StatTables, StudentCriticalValuesMatchPublishedTable)
{
    struct Case
    {
        int column, df;
        double expected;
    };
    // Published two-sided critical values; df 35 reads the row of 40, df 121 the row of infinity.
    const Case cases[] = {{2, 10, 2.228}, {4, 10, 1.372}, {0, 1, 63.657}, {1, 5, 3.365}, {3, 30, 1.697},
                          {9, 20, 0.127}, {2, 35, 2.021}, {2, 60, 2.000}, {2, 100, 1.980}, {2, 121, 1.960},
                          {0, 1000, 2.576}, {12, 10, 2.228}, {-1, 10, 2.228}};
    for (const Case& c : cases)
        EXPECT_NEAR(LerTabelaStudent(c.column, c.df + 3, 3), c.expected, 0.0006) << c.column << "/" << c.df;
    EXPECT_EQ(LerTabelaStudent(2, 3, 5), 0.0);  // no degrees of freedom: row 0
    EXPECT_EQ(ConsultarTabelaStudent(4, 13, 3), LerTabelaStudent(4, 13, 3));
}

TEST_F(StatTables, MissingTablesGiveZeroAndTheErrorVerdict)
{
    const auto vazio = std::filesystem::temp_directory_path() / "quoral_model_stats_empty";
    std::filesystem::create_directories(vazio);
    DefinirPastaPrograma(vazio);
    EXPECT_EQ(LerTabelaStudent(4, 20, 3), 0.0);
    const wchar_t* v = nullptr;
    const wchar_t* l = nullptr;
    EXPECT_EQ(AvaliarDurbinWatson(modeloDW(20, 3, 2.0), &v, &l), 2);
    EXPECT_STREQ(v, L"Erro no Calculo de dw   ");
    EXPECT_STREQ(l, L"");
}

TEST_F(StatTables, DurbinWatsonBoundsMatchPublishedTable)
{
    struct Case
    {
        int row, kl, level;
        double dL, dU, tol;
    };
    // Level 1 ("90%") is the one-sided 5 % point, level 3 ("98%") the 1 % point: the classic
    // two-decimal table and the exact three-decimal one (Savin and White 1977).
    const Case cases[] = {{0, 1, 1, 1.08, 1.36, 0.005},    {37, 5, 1, 1.57, 1.78, 0.005},
                          {0, 5, 1, 0.562, 2.220, 0.002},  {5, 2, 1, 1.100, 1.537, 0.002},
                          {25, 1, 1, 1.442, 1.544, 0.002}, {27, 3, 1, 1.421, 1.674, 0.002},
                          {0, 1, 3, 0.811, 1.070, 0.002},  {37, 1, 3, 1.522, 1.562, 0.002},
                          {0, 1, 2, 0.95, 1.23, 0.01}};
    for (const Case& c : cases) {
        EXPECT_NEAR(dw(c.row, c.kl, c.level, false), c.dL, c.tol) << c.row << "/" << c.kl << "/" << c.level;
        EXPECT_NEAR(dw(c.row, c.kl, c.level, true), c.dU, c.tol) << c.row << "/" << c.kl << "/" << c.level;
    }
    // Every cell: stricter levels lie further out, dL < dU, and the bounds close in as n grows.
    for (int r = 0; r < 38; ++r)
        for (int kl = 1; kl <= 5; ++kl) {
            for (int lv = 1; lv <= 3; ++lv)
                EXPECT_LT(dw(r, kl, lv, false), dw(r, kl, lv, true)) << r << "/" << kl << "/" << lv;
            for (int lv = 1; lv < 3; ++lv) {
                EXPECT_GT(dw(r, kl, lv, false), dw(r, kl, lv + 1, false)) << r << "/" << kl;
                EXPECT_GT(dw(r, kl, lv, true), dw(r, kl, lv + 1, true)) << r << "/" << kl;
            }
            if (r > 0) {
                EXPECT_GT(dw(r, kl, 1, false), dw(r - 1, kl, 1, false)) << r << "/" << kl;
            }
        }
}

TEST_F(StatTables, DurbinWatsonVerdicts)
{
    // 20 observations, 3 enabled variables: row 5, group 1 (k' = 2).
    const double dU90 = dw(5, 2, 1, true), dU95 = dw(5, 2, 2, true), dL98 = dw(5, 2, 3, false);
    struct Case
    {
        double d;
        int result;
        const wchar_t* verdict;
        const wchar_t* level;
    };
    const Case cases[] = {
        {2.0, 3, L"Não auto-regressão ", L"90%"},
        {(dU90 + dU95) / 2, 3, L"Não auto-regressão ", L"95%"},  // inconclusive at 90 %, settled at 95 %
        {dL98 / 2, 1, L"Auto-regressão positiva ", L"98%"},
        {4 - dL98 / 2, 1, L"Auto-regressão negativa ", L"98%"},
        {(dL98 + dw(5, 2, 3, true)) / 2, 2, L"Região nao conclusiva ", L"98%"},
        {NAN, 2, L"Erro no Calculo de dw   ", L""},
    };
    for (const Case& c : cases) {
        const wchar_t* v = nullptr;
        const wchar_t* l = nullptr;
        EXPECT_EQ(AvaliarDurbinWatson(modeloDW(20, 3, c.d), &v, &l), c.result) << c.d;
        EXPECT_STREQ(v, c.verdict) << c.d;
        EXPECT_STREQ(l, c.level) << c.d;
    }
    // Beyond the table: 250 observations read the row of 100; 9 variables the group of five regressors.
    const wchar_t* v = nullptr;
    const wchar_t* l = nullptr;
    EXPECT_EQ(AvaliarDurbinWatson(modeloDW(250, 9, (dw(37, 5, 1, true) + 2) / 2), &v, &l), 3);
    EXPECT_EQ(AvaliarDurbinWatson(modeloDW(5, 1, 2.0), &v, &l), 3);  // rows and groups clamp at 0
}

TEST(StudentProbability, TwoSidedWithCaps)
{
    struct Case
    {
        double df, t, expected;
    };
    const Case cases[] = {{10, 7, 0.9999},     {1, 1, 0.5},        {2, 0, 0.0},       {10, 2.228, 0.95},
                          {5, -2.015, 0.90},   {30, 1.697, 0.90},  {1, 1e9, 0.9999},  {3, 6.5, 0.99261},
                          {250, 1.5, 0.86509}, {7, 3.499, 0.99},   {0, 2, 0.0}};
    for (const Case& c : cases)
        EXPECT_NEAR(ProbabilidadeStudent(c.df, c.t), c.expected, 2e-4) << c.df << "/" << c.t;
    EXPECT_EQ(ProbabilidadeStudent(300, 1.5), ProbabilidadeStudent(250, 1.5));
    EXPECT_EQ(ProbabilidadeStudent(300, 6.5), 0.9999);
}

TEST(FDistribution, SignificanceOfTheSelectedModel)
{
    // The selected model's F with NvConsid - 1 and NdConsid - NvConsid degrees of freedom; the far
    // tail keeps its digits (the reference is mpmath betainc at 60 digits); degrees of freedom of
    // 0 or less, or a negative F, give 0.
    struct Case {
        int nv, nd;
        double f, expected, tolerance;
    };
    const Case cases[] = {
        {3, 13, 4.0, 1 - std::pow(1.8, -5.0), 1e-15}, // 2 numerator df: 1 - (1 + 2f/d)^(-d/2)
        {5, 35, 3.29, 0.97619110390465318, 1e-15}, // near the table value F(0.975; 4, 30) = 3.25
        {201, 202, 1e12, 0.99999920311216766, 1e-16},
        {3, 13, -1.0, 0.0, 0.0},
        {3, 3, 2.0, 0.0, 0.0},
        {1, 13, 2.0, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        CModelo m;
        m.Inicializar(c.nv, c.nv, c.nd, 1, 2);
        m.Resultados.NeSelec = 1;
        m.Resultados.FCalculado(1, 0) = c.f;
        EXPECT_NEAR(SignificanciaF(m), c.expected, c.tolerance) << c.nv << "/" << c.nd << "/" << c.f;
        EXPECT_EQ(SignificanciaF(c.f, c.nv - 1, c.nd - c.nv), SignificanciaF(m));
    }
    EXPECT_NEAR(BetaIncompletaRegularizada(0.3, 1, 1), 0.3, 1e-14);
    EXPECT_NEAR(BetaIncompletaRegularizada(0.5, 7.5, 7.5), 0.5, 1e-13);
}
