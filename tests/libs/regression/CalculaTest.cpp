// Calcula loaded by absolute path, as the program loads it, on a model and its sample.
#include "AmostraVendas.h"
#include "model/DadosModelo.h"
#include "model/Modelo.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

extern "C" {
typedef int (*Progresso)(void*, double, double, double, double, int*);
typedef bool (*FnCalcula)(CModelo*, CDadosModelo*, void*, Progresso);
typedef int (*Recalculo)(void*, int, int, int*);
typedef bool (*FnCalculaComRecalculo)(CModelo*, CDadosModelo*, void*, Progresso, Recalculo, int*);
typedef const char* (*FnMensagem)();
}

class Biblioteca
{
public:
    Biblioteca()
    {
        const std::string caminho = std::string(QUORAL_BIN_DIR) + "/libcorvalt.so";
        m_h = dlopen(caminho.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!m_h) return;
        calcula = reinterpret_cast<FnCalcula>(dlsym(m_h, "Calcula"));
        mensagem = reinterpret_cast<FnMensagem>(dlsym(m_h, "CalculaMensagem"));
        calculaComRecalculo = reinterpret_cast<FnCalculaComRecalculo>(dlsym(m_h, "CalculaComRecalculo"));
    }
    ~Biblioteca()
    {
        if (m_h) dlclose(m_h);
    }
    FnCalcula calcula = nullptr;
    FnMensagem mensagem = nullptr;
    FnCalculaComRecalculo calculaComRecalculo = nullptr;

private:
    void* m_h = nullptr;
};

// A model of the twelve sales: area, rooms, a text variable, price (the dependent).
struct ModeloVendas
{
    CModelo m;
    CDadosModelo d;
    explicit ModeloVendas(int nModelos, int modo = 1)
    {
        const Eigen::MatrixXd a = AmostraVendas();
        m.Inicializar(4, 3, 12, 0, nModelos);
        m.Variaveis.Tipo << 1, 1, 2, 1;
        m.Variaveis.Nome = {L"Área", L"Quartos", L"Endereço", L"Preço"};
        m.Resultados.VarDep = 3;
        m.OpcoesRL.Metodo = modo;
        m.OpcoesRL.SeleMod = true;
        for (int c = 0; c < 8; ++c) m.OpcoesRL.Transformacoes[c] = true;
        m.OpcoesRL.Reserva4 = 77;  // never set by the dialog: must survive
        m.Resultados.ReservaM4(0, 0) = 4.25;
        d.Inicializar(&m, true, false);
        for (int r = 0; r < 12; ++r) d.Linhas[r]->Valores << a(r, 0), a(r, 1), a(r, 2);
    }
    int Coluna(int c0, int c1, int c2) const
    {
        const auto& t = m.Resultados.Transformacoes;
        for (int i = 0; i < m.Resultados.Ne; ++i)
            if (t(0, i) == c0 && t(1, i) == c1 && t(2, i) == c2) return i;
        return -1;
    }
};

struct Chamadas
{
    int n = 0;
    double total = 0, ultimo = -1;
};

int Contar(void* u, double total, double mil, double, double, int* cancelar)
{
    auto* c = static_cast<Chamadas*>(u);
    ++c->n;
    c->total = total;
    c->ultimo = mil;
    *cancelar = 0;
    return 0;
}

TEST(Calcula, FindsTheBestModelsAndWritesThemBack)
{
    Biblioteca lib;
    ASSERT_TRUE(lib.calcula) << dlerror();
    ModeloVendas mv(500);
    mv.d.Linhas[5]->ValoresPorModelo.setConstant(3, 7.0);  // of the models the search replaces
    Chamadas ch;
    ASSERT_TRUE(lib.calcula(&mv.m, &mv.d, &ch, &Contar));
    const CModeloResultados& r = mv.m.Resultados;
    EXPECT_EQ(r.Calculado, 1);
    EXPECT_EQ(r.NeSelec, 0);
    EXPECT_EQ(r.VarDep, 3);
    EXPECT_EQ(r.Ne, 343);  // every combination, the list being larger than the walk
    EXPECT_EQ(ch.total, 343);
    EXPECT_EQ(ch.ultimo, 1000);
    EXPECT_EQ(mv.m.OpcoesRL.Reserva4, 77);
    for (int i = 1; i < r.Ne; ++i)
        if (std::isfinite(r.CorrelacaoEst(i, 0))) {
            EXPECT_GE(r.CorrelacaoEst(i - 1, 0), r.CorrelacaoEst(i, 0));
        }
    EXPECT_EQ(r.ReservaM4(100, 0), 4.25);  // carried from column 0 into every model
    // The search writes no per-row value of a model: rows get none (not 343 zeros each).
    for (const auto& l : mv.d.Linhas)
        EXPECT_EQ(l->ValoresPorModelo.size(), 0);

    // ln area, rooms, ln price against statsmodels 0.13.5 OLS of the same model and
    // numpy/scipy for the estimate's figures (/usr/bin/python3).
    const int c = mv.Coluna(3, 1, 3);
    ASSERT_GE(c, 0);
    EXPECT_NEAR(r.b(0, c), 0.9295231329403575, 1e-11);
    EXPECT_NEAR(r.b(1, c), 0.06863257826465946, 1e-12);
    EXPECT_NEAR(r.b(2, c), -1.076723114987793, 1e-10);
    EXPECT_NEAR(r.t(0, c), 12.630785251573688, 1e-9);
    EXPECT_NEAR(r.t(1, c), 3.0448225820372588, 1e-10);
    EXPECT_NEAR(r.t(2, c), -2.2903475822468735, 1e-10);
    EXPECT_NEAR(r.stdt(0, c), 99.99, 1e-9);
    EXPECT_NEAR(r.stdt(1, c), 98.60910711989011, 1e-7);
    EXPECT_NEAR(r.stdt(2, c), 95.22525019053427, 1e-7);
    EXPECT_NEAR(r.CorrelacaoReg(c, 0), 0.9978585697399802, 1e-12);
    EXPECT_NEAR(r.CorrelacaoEst(c, 0), 0.9970696816580862, 1e-12);
    EXPECT_NEAR(r.DesvioPadraoReg(c, 0), 0.02861741733646098, 1e-13);
    EXPECT_NEAR(r.DesvioPadraoEst(c, 0), 12.213809855706524, 1e-9);
    EXPECT_NEAR(r.FCalculado(c, 0), 1047.3258443102711, 1e-7);
    EXPECT_NEAR(r.SignificanciaModelo(c, 0), 0.9999999999780866, 1e-13);
    EXPECT_NEAR(r.SQResiduos(c, 0), 0.007370609175082596, 1e-15);
    EXPECT_NEAR(r.SQTotal(c, 0), 1.7227993819249519, 1e-13);
    EXPECT_NEAR(r.crescEst(0, c), 0.09716574723440838, 1e-11);
    EXPECT_NEAR(r.crescEst(1, c), 0.027833337983829205, 1e-11);
    EXPECT_EQ(r.Normalidade(0, c), 66);
    EXPECT_EQ(r.Normalidade(1, c), 100);
    EXPECT_EQ(r.Outliers(c), 0);

    // A second call on the same model lists the same models in the same order.
    const Eigen::MatrixXi primeira = r.Transformacoes;
    const Eigen::MatrixXd coef = r.b;
    ModeloVendas outra(500);
    ASSERT_TRUE(lib.calcula(&outra.m, &outra.d, nullptr, &Contar));
    EXPECT_EQ(outra.m.Resultados.Transformacoes, primeira);
    EXPECT_EQ(outra.m.Resultados.b, coef);
}

TEST(Calcula, FullListHoldsTheBestAndCancelKeepsWhatWasFound)
{
    Biblioteca lib;
    ASSERT_TRUE(lib.calcula);
    ModeloVendas todos(500), poucos(5);
    ASSERT_TRUE(lib.calcula(&todos.m, &todos.d, nullptr, nullptr));
    ASSERT_TRUE(lib.calcula(&poucos.m, &poucos.d, nullptr, nullptr));
    EXPECT_EQ(poucos.m.Resultados.Ne, 5);
    EXPECT_EQ(poucos.m.Resultados.Transformacoes.leftCols(5), todos.m.Resultados.Transformacoes.leftCols(5));

    // A cancel at the first report: a calculated model with what was found.
    ModeloVendas cancelado(5);
    auto cancelar = [](void*, double, double, double, double, int* c) {
        *c = 1;
        return 0;
    };
    int u = 0;
    ASSERT_TRUE(lib.calcula(&cancelado.m, &cancelado.d, &u, cancelar));
    EXPECT_EQ(cancelado.m.Resultados.Calculado, 1);
    EXPECT_GE(cancelado.m.Resultados.Ne, 1);
}

// The refit of the kept models reports through its own callback and stops there: stopped at its
// report of k models, the model holds those k, each the whole run's model of the same codes to the
// bit, every row a value per model, and the others are counted as dropped; stopped before the
// first, the calculation fails with its reason and the model stays uncalculated.
TEST(Calcula, AStoppedRefitWritesTheModelsItRefittedAndCountsTheOthers)
{
    Biblioteca lib;
    ASSERT_TRUE(lib.calcula && lib.calculaComRecalculo && lib.mensagem);
    ModeloVendas inteiro(20);
    ASSERT_TRUE(lib.calcula(&inteiro.m, &inteiro.d, nullptr, nullptr));
    ASSERT_EQ(inteiro.m.Resultados.Ne, 20);
    struct Parada
    {
        int em;
        int total = -1;
    };
    const Recalculo parar = [](void* u, int feitos, int total, int* p) {
        auto* parada = static_cast<Parada*>(u);
        parada->total = total;
        *p = feitos >= parada->em ? 1 : 0;
        return 1;
    };
    for (const int em : {7, 1, 0}) {
        SCOPED_TRACE(em);
        ModeloVendas mv(20);
        Parada parada{em};
        int descartados = -1;
        const bool ok = lib.calculaComRecalculo(&mv.m, &mv.d, &parada, nullptr, parar, &descartados);
        EXPECT_EQ(parada.total, 20);
        EXPECT_EQ(descartados, 20 - em);
        const CModeloResultados& r = mv.m.Resultados;
        if (em == 0) {
            EXPECT_FALSE(ok);
            EXPECT_EQ(r.Calculado, 0);
            EXPECT_STREQ(lib.mensagem(),
                         "Cálculo cancelado antes de recalcular um dos modelos encontrados: o modelo ficou como estava.");
            continue;
        }
        ASSERT_TRUE(ok);
        EXPECT_EQ(r.Calculado, 1);
        EXPECT_EQ(r.Ne, em);
        EXPECT_EQ(r.NeSelec, 0);
        for (const auto& l : mv.d.Linhas)
            EXPECT_EQ(l->ValoresPorModelo.size(), 0);
        for (int i = 0; i < em; ++i) {
            const int j = inteiro.Coluna(r.Transformacoes(0, i), r.Transformacoes(1, i), r.Transformacoes(2, i));
            ASSERT_GE(j, 0) << i;
            EXPECT_EQ(r.b.col(i), inteiro.m.Resultados.b.col(j)) << i;
            EXPECT_EQ(r.t.col(i), inteiro.m.Resultados.t.col(j)) << i;
            EXPECT_EQ(r.CorrelacaoEst(i, 0), inteiro.m.Resultados.CorrelacaoEst(j, 0)) << i;
            EXPECT_EQ(r.DesvioPadraoReg(i, 0), inteiro.m.Resultados.DesvioPadraoReg(j, 0)) << i;
        }
    }
}

TEST(Calcula, FailuresLeaveTheModelUntouched)
{
    Biblioteca lib;
    ASSERT_TRUE(lib.calcula && lib.mensagem);
    // The dependent is not the last enabled variable.
    ModeloVendas mv(5);
    mv.m.Resultados.VarDep = 0;
    EXPECT_FALSE(lib.calcula(&mv.m, &mv.d, nullptr, nullptr));
    EXPECT_EQ(mv.m.Resultados.Calculado, 0);
    EXPECT_EQ(mv.m.Resultados.Ne, 5);
    EXPECT_STRNE(lib.mensagem(), "");

    // Rooms and area made identical and fixed at x: no model can be fitted.
    ModeloVendas sing(5);
    for (const auto& l : sing.d.Linhas) l->Valores[1] = l->Valores[0];
    sing.m.Variaveis.TransformacaoRL << 1, 1, 0, 0;
    EXPECT_FALSE(lib.calcula(&sing.m, &sing.d, nullptr, nullptr));
    EXPECT_EQ(sing.m.Resultados.Calculado, 0);

    // Cancelled before any model was found (the start combination is singular):
    // nothing was calculated.
    ModeloVendas vazio(5, 2);
    for (const auto& l : vazio.d.Linhas) l->Valores[1] = l->Valores[0];
    int u = 0;
    auto cancelar = [](void*, double, double, double, double, int* c) {
        *c = 1;
        return 0;
    };
    EXPECT_FALSE(lib.calcula(&vazio.m, &vazio.d, &u, cancelar));
    EXPECT_EQ(vazio.m.Resultados.Calculado, 0);
    EXPECT_STRNE(lib.mensagem(), "");

    // Samples no double-precision fit can serve are refused before the walk, with their reason and
    // the variable it lies in.
    struct Amostra {
        int coluna;   // column changed (2 = the dependent, price)
        double fator; // 0: made constant
        const char* mensagem;
    };
    const Amostra amostras[] = {
        {2, 0, "A variável dependente é constante."},
        {2, 1e152, "A amostra contém valores grandes demais para o cálculo na variável \"Preço\"."},
        {0, 1e156, "A amostra contém valores grandes demais para o cálculo na variável \"Área\"."},
    };
    for (const Amostra& a : amostras) {
        ModeloVendas mv(5);
        for (const auto& l : mv.d.Linhas)
            l->Valores[a.coluna] = a.fator == 0 ? 250000.0 : l->Valores[a.coluna] * a.fator;
        EXPECT_FALSE(lib.calcula(&mv.m, &mv.d, nullptr, nullptr)) << a.mensagem;
        EXPECT_EQ(mv.m.Resultados.Calculado, 0);
        EXPECT_STREQ(lib.mensagem(), a.mensagem);
    }
    // Unsupported mode, no model or no data.
    ModeloVendas modo(5, 3);
    EXPECT_FALSE(lib.calcula(&modo.m, &modo.d, nullptr, nullptr));
    EXPECT_FALSE(lib.calcula(nullptr, nullptr, nullptr, nullptr));
}

}  // namespace
