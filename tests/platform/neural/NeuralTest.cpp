// The network library as the program uses it: loaded from the program folder, called through its
// C exports with NEWMAT matrices.
#include "platform/neural/NeuralLoader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

const std::string kLib = std::string(QUORAL_BIN_DIR) + "/" + kNeuralLibraryName;

// A smooth problem in the scaled unit: 2 inputs, 40 observations.
struct Problema
{
    NEWMAT::Matrix X{2, 40}, Y{1, 40};
    Problema()
    {
        for (int t = 0; t < 40; ++t) {
            const double a = 0.2 + 0.6 * t / 39.0, b = 0.2 + 0.6 * ((t * 7) % 40) / 39.0;
            X.element(0, t) = a;
            X.element(1, t) = b;
            Y.element(0, t) = 0.3 + 0.3 * std::sin(3 * a) * b + 0.1 * a;
        }
    }
};

NEWMAT::Matrix Arquitetura(int nh, char oculta, char saida)
{
    NEWMAT::Matrix a(2, nh);
    a = 0.0;
    for (int c = 0; c < nh; ++c)
        a.element(0, c) = oculta;
    a.element(1, 0) = saida;
    return a;
}

ParametrosTreino Parametros(int epocas)
{
    ParametrosTreino p{};
    p.maxiter = epocas;
    p.critterm = 1e-7;
    p.gradterm = 1e-4;
    p.paramterm = 1e-3;
    p.lambda = 1.0;
    p.eta = 0.5;
    std::snprintf(p.variante, sizeof p.variante, "ff");
    p.fflambda = 0.995;
    p.p0 = 10.0;
    p.alpha_min = 1e-3;
    p.alpha_max = 10.0;
    p.eflambda = 0.995;
    p.alpha = 0.5;
    p.beta = 1e-3;
    p.delta = 1e-3;
    p.repeat = 5;
    return p;
}

class NeuralLibrary : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(lib.Load(kLib)) << lib.Error();
        training = lib.Training();
        neteval1 = lib.NetEval1();
        obsprune = lib.ObsPrune();
        semente = lib.Semente();
        ASSERT_TRUE(training && neteval1 && obsprune && semente);
        semente(12345);
    }
    nn::Library lib;
    TrainingFn training = nullptr;
    NetEval1Fn neteval1 = nullptr;
    ObsPruneFn obsprune = nullptr;
    SementeFn semente = nullptr;
    Problema pr;
};

// Criterion of a network on the problem, through neteval1.
double Criterio(NetEval1Fn eval, NEWMAT::Matrix& arq, NEWMAT::Matrix& W1, NEWMAT::Matrix& W2, Problema& pr)
{
    NEWMAT::Matrix out;
    EXPECT_EQ(eval(arq, W1, W2, pr.X, out, 1), 0);
    double s = 0;
    for (int t = 0; t < 40; ++t)
        s += std::pow(pr.Y.element(0, t) - out.element(0, t), 2);
    return s / 80.0;
}

TEST(NeuralLoad, RelativePathOrMissingFileIsRefused)
{
    nn::Library lib;
    EXPECT_FALSE(lib.Load(kNeuralLibraryName));
    EXPECT_FALSE(lib.Load(std::string(QUORAL_BIN_DIR) + "/no-such-libvtqRNA.so"));
    EXPECT_FALSE(lib.Error().empty());
    EXPECT_EQ(lib.Training(), nullptr);
}

TEST_F(NeuralLibrary, EveryMethodLowersTheCriterion)
{
    for (int metodo = 1; metodo <= 6; ++metodo) {
        for (char oculta : {'H', 'L'}) {
            NEWMAT::Matrix arq = Arquitetura(3, oculta, 'L');
            // The random start of this seed: one batch epoch at rate 0 leaves it as drawn.
            semente(7);
            NEWMAT::Matrix S1, S2;
            NEWMAT::ColumnVector crit;
            ParametrosTreino p0 = Parametros(1);
            p0.eta = 0;
            ASSERT_EQ(training(arq, S1, S2, pr.X, pr.Y, &p0, crit, 2, nullptr, nullptr), 0);
            const double inicial = crit.element(0);

            semente(7);
            NEWMAT::Matrix W1, W2;
            ParametrosTreino p = Parametros(30);
            p.critterm = 0;  // run the epochs out
            if (metodo == 3)
                p.eta = 0.05;  // one step per observation
            ASSERT_EQ(training(arq, W1, W2, pr.X, pr.Y, &p, crit, metodo, nullptr, nullptr), 0) << metodo;
            ASSERT_EQ(W1.Nrows(), 3);
            ASSERT_EQ(W1.Ncols(), 3);
            ASSERT_EQ(W2.Nrows(), 1);
            ASSERT_EQ(W2.Ncols(), 4);
            ASSERT_EQ(crit.Nrows(), p.maxiter) << metodo;
            // The criterion is SSE / 2n of the returned network, well below the start's.
            EXPECT_NEAR(crit.element(crit.Nrows() - 1), Criterio(neteval1, arq, W1, W2, pr), 1e-12) << metodo;
            EXPECT_LT(crit.element(crit.Nrows() - 1), 0.5 * inicial) << metodo << oculta;
        }
    }
}

TEST_F(NeuralLibrary, LevenbergMarquardtFitsTheSmoothProblem)
{
    NEWMAT::Matrix arq = Arquitetura(4, 'H', 'L'), W1, W2;
    NEWMAT::ColumnVector crit;
    ParametrosTreino p = Parametros(200);
    ASSERT_EQ(training(arq, W1, W2, pr.X, pr.Y, &p, crit, 1, nullptr, nullptr), 0);
    EXPECT_LT(crit.element(crit.Nrows() - 1), 1e-5);
    for (int i = 1; i < crit.Nrows(); ++i)
        EXPECT_LE(crit.element(i), crit.element(i - 1));  // an LM epoch is only taken downhill
}

TEST_F(NeuralLibrary, ExitsAndStopFlag)
{
    struct Parada
    {
        int epocas = 0;
        int pararEm = 3;
    } ctx;
    auto cb = [](void* c, int show, int epoch, double, double crit, double, int* stop) {
        auto* s = static_cast<Parada*>(c);
        // Within a long epoch (a slow machine): only the stop flag is read.
        if (show == 0)
            return 1;
        EXPECT_TRUE(std::isfinite(crit));
        s->epocas = epoch;
        *stop = epoch >= s->pararEm;
        return 1;
    };
    NEWMAT::Matrix arq = Arquitetura(3, 'H', 'H'), W1, W2;
    NEWMAT::ColumnVector crit;
    ParametrosTreino p = Parametros(100);
    // How the last training of this thread ended, and at which epoch.
    const SaidaTreinoFn saida = lib.SaidaTreino();
    ASSERT_TRUE(saida);
    const auto como = [&] {
        int epoca = -1;
        const int s = saida(&epoca);
        return std::pair(s, epoca);
    };
    // A stop returns success with the epochs finished so far.
    ASSERT_EQ(training(arq, W1, W2, pr.X, pr.Y, &p, crit, 1, &ctx, cb), 0);
    EXPECT_EQ(ctx.epocas, 3);
    EXPECT_EQ(p.maxiter, 3);
    EXPECT_EQ(crit.Nrows(), 3);
    EXPECT_EQ(como(), std::pair(int(SAIDA_INTERROMPIDO), 3));

    // critmin: below it the run ends; the epochs run come back in maxiter.
    ParametrosTreino q = Parametros(100);
    q.critmin = 1e-3;
    NEWMAT::Matrix V1, V2;
    ASSERT_EQ(training(arq, V1, V2, pr.X, pr.Y, &q, crit, 1, nullptr, nullptr), 0);
    EXPECT_LT(q.maxiter, 100);
    EXPECT_LT(crit.element(crit.Nrows() - 1), 1e-3);
    EXPECT_GE(crit.element(crit.Nrows() - 2), 1e-3);
    EXPECT_EQ(como(), std::pair(int(SAIDA_TOLERANCIA), q.maxiter));

    // Back-propagation with a huge learning rate diverges: failure, outputs left as given.
    NEWMAT::Matrix lin = Arquitetura(3, 'L', 'L'), D1 = W1, D2 = W2;
    ParametrosTreino d = Parametros(50);
    d.eta = 1e6;
    EXPECT_EQ(training(lin, D1, D2, pr.X, pr.Y, &d, crit, 2, nullptr, nullptr), RNA_DIVERGIU);
    EXPECT_EQ(D1.element(0, 0), W1.element(0, 0));
    EXPECT_EQ(d.maxiter, 50);
    const auto [fim, epoca] = como();
    EXPECT_EQ(fim, SAIDA_DIVERGIU);
    EXPECT_GE(epoca, 1);
    EXPECT_LE(epoca, 50);
    // Every epoch asked for.
    {
        ParametrosTreino todas = Parametros(4);
        NEWMAT::Matrix A1, A2;
        ASSERT_EQ(training(arq, A1, A2, pr.X, pr.Y, &todas, crit, 1, nullptr, nullptr), 0);
        EXPECT_EQ(como(), std::pair(int(SAIDA_EPOCAS), 4));
    }
    // Limits of gradient, step and change that any accepted step meets: converged at once.
    {
        ParametrosTreino largos = Parametros(100);
        largos.gradterm = largos.paramterm = largos.critterm = 1e300;
        NEWMAT::Matrix A1, A2;
        ASSERT_EQ(training(arq, A1, A2, pr.X, pr.Y, &largos, crit, 1, nullptr, nullptr), 0);
        EXPECT_EQ(como(), std::pair(int(SAIDA_CONVERGIU), 1));
    }
    // Back-propagation whose steps change nothing: stalled after `repeat` flat epochs.
    {
        ParametrosTreino lento = Parametros(100);
        lento.eta = 1e-12;
        lento.alpha = 0;
        NEWMAT::Matrix A1, A2;
        ASSERT_EQ(training(arq, A1, A2, pr.X, pr.Y, &lento, crit, 2, nullptr, nullptr), 0);
        EXPECT_EQ(como(), std::pair(int(SAIDA_ESTAGNOU), 5));
        EXPECT_EQ(lento.maxiter, 5);
    }

    // A call refused before it trained leaves no exit of its own.
    ParametrosTreino nenhuma = Parametros(0);
    EXPECT_EQ(training(arq, W1, W2, pr.X, pr.Y, &nenhuma, crit, 1, nullptr, nullptr), RNA_PARAMETROS);
    EXPECT_EQ(como().first, SAIDA_NENHUMA);
}

TEST_F(NeuralLibrary, ShapesAndValuesAreRefused)
{
    NEWMAT::Matrix arq = Arquitetura(3, 'H', 'L');
    NEWMAT::Matrix W1(3, 3), W2(1, 4);
    W1 = 0.1;
    W2 = 0.2;
    NEWMAT::Matrix X3(3, 40), Y39(1, 39), Arq3(3, 3), W1b(3, 2), Xnan = pr.X;
    X3 = 0.5;
    Y39 = 0.5;
    Arq3 = 'H';
    W1b = 0.1;
    Xnan.element(1, 5) = std::nan("");
    struct Caso
    {
        const char* nome;
        NEWMAT::Matrix *arq, *w1, *x, *y;
        int maxiter, metodo, esperado;
    };
    const Caso casos[] = {
        {"three input rows for a two-input W1", &arq, &W1, &X3, &pr.Y, 10, 1, RNA_FORMATO},
        {"targets of another length", &arq, &W1, &pr.X, &Y39, 10, 1, RNA_FORMATO},
        {"architecture of three rows", &Arq3, &W1, &pr.X, &pr.Y, 10, 1, RNA_FORMATO},
        {"W1 without its bias column", &arq, &W1b, &pr.X, &pr.Y, 10, 1, RNA_FORMATO},
        {"an input not a number", &arq, &W1, &Xnan, &pr.Y, 10, 1, RNA_NAO_FINITO},
        {"no epochs", &arq, &W1, &pr.X, &pr.Y, 0, 1, RNA_PARAMETROS},
        {"method 7", &arq, &W1, &pr.X, &pr.Y, 10, 7, RNA_PARAMETROS},
    };
    for (const Caso& c : casos) {
        NEWMAT::Matrix w1 = *c.w1, w2 = W2;
        NEWMAT::ColumnVector crit(2);
        crit = 9.0;
        ParametrosTreino p = Parametros(c.maxiter);
        EXPECT_EQ(training(*c.arq, w1, w2, *c.x, *c.y, &p, crit, c.metodo, nullptr, nullptr), c.esperado) << c.nome;
        EXPECT_EQ(w1.Ncols(), c.w1->Ncols()) << c.nome;
        EXPECT_EQ(crit.Nrows(), 2) << c.nome;
        EXPECT_EQ(p.maxiter, c.maxiter) << c.nome;
    }
    NEWMAT::Matrix out;
    EXPECT_EQ(neteval1(arq, W1, W2, X3, out, 1), RNA_FORMATO);
    NEWMAT::ColumnVector crit;
    EXPECT_EQ(training(arq, W1, W2, pr.X, pr.Y, nullptr, crit, 1, nullptr, nullptr), RNA_PARAMETROS);
}

TEST_F(NeuralLibrary, NetEvalMatchesAHandForwardPass)
{
    NEWMAT::Matrix W1(2, 3), W2(1, 3), X(2, 2), out;
    // W1 rows: weights of input 1, input 2, bias.
    W1.element(0, 0) = 0.5, W1.element(0, 1) = -1.0, W1.element(0, 2) = 0.25;
    W1.element(1, 0) = 2.0, W1.element(1, 1) = 0.3, W1.element(1, 2) = -0.1;
    W2.element(0, 0) = 1.5, W2.element(0, 1) = -0.7, W2.element(0, 2) = 0.2;
    X.element(0, 0) = 0.4, X.element(1, 0) = 0.6, X.element(0, 1) = 0.8, X.element(1, 1) = 0.2;
    for (char oculta : {'H', 'L'})
        for (char saida : {'H', 'L'}) {
            NEWMAT::Matrix arq = Arquitetura(2, oculta, saida);
            ASSERT_EQ(neteval1(arq, W1, W2, X, out, 1), 0);
            ASSERT_EQ(out.Nrows(), 1);
            ASSERT_EQ(out.Ncols(), 2);
            for (int t = 0; t < 2; ++t) {
                const double x1 = X.element(0, t), x2 = X.element(1, t);
                double a1 = 0.5 * x1 - 1.0 * x2 + 0.25, a2 = 2.0 * x1 + 0.3 * x2 - 0.1;
                if (oculta == 'H')
                    a1 = std::tanh(a1), a2 = std::tanh(a2);
                double o = 1.5 * a1 - 0.7 * a2 + 0.2;
                if (saida == 'H')
                    o = std::tanh(o);
                EXPECT_NEAR(out.element(0, t), o, 1e-14) << oculta << saida << t;
            }
        }
}

TEST_F(NeuralLibrary, SeededRandomStarts)
{
    auto treinar = [&](std::uint64_t s) {
        semente(s);
        NEWMAT::Matrix arq = Arquitetura(3, 'H', 'L'), W1, W2;
        NEWMAT::ColumnVector crit;
        ParametrosTreino p = Parametros(1);
        EXPECT_EQ(training(arq, W1, W2, pr.X, pr.Y, &p, crit, 2, nullptr, nullptr), 0);
        return std::vector<double>(W1.Store(), W1.Store() + W1.Storage());
    };
    EXPECT_EQ(treinar(99), treinar(99));
    EXPECT_NE(treinar(99), treinar(100));
    // Stored weights are where training starts: one batch epoch with rate 0 leaves them.
    NEWMAT::Matrix arq = Arquitetura(2, 'H', 'L'), W1(2, 3), W2(1, 3);
    W1 = 0.3;
    W2 = -0.2;
    NEWMAT::ColumnVector crit;
    ParametrosTreino p = Parametros(1);
    p.eta = 0;
    ASSERT_EQ(training(arq, W1, W2, pr.X, pr.Y, &p, crit, 2, nullptr, nullptr), 0);
    EXPECT_EQ(W1.element(1, 2), 0.3);
    EXPECT_EQ(W2.element(0, 2), -0.2);
}

struct Passos
{
    int chamadas = 0, ultimoPasso = 0, primeiro = 0;
    std::vector<double> treino, fpe, validacao;
    std::vector<std::vector<double>> pesos;
    int validacaoFlag = -1;
};

int Registrar(void* c, int first, int step, int valid, MatrizLinhas* tr, MatrizLinhas* va, MatrizLinhas* fp,
              MatrizLinhas* w)
{
    // Within a long step: no records to read.
    if (first == 2)
        return 1;
    auto* p = static_cast<Passos*>(c);
    ++p->chamadas;
    EXPECT_EQ(getcols(tr), step);
    EXPECT_EQ(getcols(w), step);
    if (!first) {
        EXPECT_EQ(step, p->ultimoPasso + 1);
        p->ultimoPasso = step;
        return 1;
    }
    ++p->primeiro;
    p->validacaoFlag = valid;
    p->treino.assign(tr->mat[0], tr->mat[0] + step);
    p->fpe.assign(fp->mat[0], fp->mat[0] + step);
    p->validacao.assign(va->mat[0], va->mat[0] + step);
    p->pesos.assign(static_cast<std::size_t>(step), {});
    for (int k = 0; k < step; ++k)
        for (int r = 0; r < getrows(w); ++r)
            p->pesos[static_cast<std::size_t>(k)].push_back(w->mat[r][k]);
    return 1;
}

TEST_F(NeuralLibrary, ObsPruneStepsFpeAndTheUnprunedColumn)
{
    NEWMAT::Matrix arq = Arquitetura(3, 'H', 'L'), W1, W2;
    NEWMAT::ColumnVector crit;
    ParametrosTreino p = Parametros(60);
    ASSERT_EQ(training(arq, W1, W2, pr.X, pr.Y, &p, crit, 1, nullptr, nullptr), 0);
    const NEWMAT::Matrix W1antes = W1;

    // Validation: the last ten observations again.
    NEWMAT::Matrix Xv = pr.X.Columns(31, 40), Yv = pr.Y.Columns(31, 40);
    ParametrosPrune pp{5, 0, 0.0};
    Passos passos;
    const long vivas = mlive();
    ASSERT_EQ(obsprune(arq, W1, W2, pr.X, pr.Y, &p, &pp, &Xv, &Yv, crit, &passos, Registrar), 0);
    EXPECT_EQ(mlive(), vivas);  // the library frees what it hands over
    const int total = 3 * 3 + 4;
    // One weight a step down to one left: the unpruned network and total - 1 steps.
    ASSERT_EQ(passos.primeiro, 1);
    ASSERT_EQ(static_cast<int>(passos.treino.size()), total);
    EXPECT_EQ(passos.ultimoPasso, total);
    EXPECT_EQ(passos.validacaoFlag, 1);
    EXPECT_EQ(crit.Nrows(), total);
    // Column 0 is the network as given: W2 first, then W1 row by row.
    EXPECT_EQ(passos.pesos[0][0], W2.element(0, 0));
    EXPECT_EQ(passos.pesos[0][4], W1antes.element(0, 0));
    EXPECT_EQ(passos.pesos[0][4 + 3 + 2], W1antes.element(1, 2));
    EXPECT_EQ(W1.element(0, 0), W1antes.element(0, 0));  // obsprune leaves the caller's network
    for (int k = 0; k < total; ++k) {
        const int d = total - k;  // weights left
        int zeros = 0;
        for (double w : passos.pesos[static_cast<std::size_t>(k)])
            zeros += w == 0.0;
        EXPECT_EQ(zeros, k) << k;
        const double fpe = d < 40 ? passos.treino[static_cast<std::size_t>(k)] * (40.0 + d) / (40.0 - d) : 0.0;
        EXPECT_NEAR(passos.fpe[static_cast<std::size_t>(k)], fpe, 1e-15) << k;
        EXPECT_GT(passos.validacao[static_cast<std::size_t>(k)], 0.0) << k;
    }
    // Removing the first weights costs little; the last ones cost a lot.
    EXPECT_LT(passos.treino[1], 2 * passos.treino[0] + 1e-6);
    EXPECT_GT(passos.treino[total - 1], passos.treino[0]);

    // A percentage removes that share of the weights left per step; no validation: flag 0.
    Passos porPercentual;
    ParametrosPrune pc{2, 0, 20.0};
    ASSERT_EQ(obsprune(arq, W1, W2, pr.X, pr.Y, &p, &pc, nullptr, nullptr, crit, &porPercentual, Registrar), 0);
    EXPECT_LT(porPercentual.treino.size(), passos.treino.size());
    EXPECT_EQ(porPercentual.validacaoFlag, 0);
    int zeros1 = 0;
    for (double w : porPercentual.pesos[1])
        zeros1 += w == 0.0;
    EXPECT_EQ(zeros1, 2);  // 20 % of 13, rounded down

    // A callback result of 0 stops after that step.
    auto pararNoTerceiro = [](void* c, int first, int step, int, MatrizLinhas*, MatrizLinhas*, MatrizLinhas*,
                              MatrizLinhas*) {
        if (first == 2)
            return 1;
        if (first)
            *static_cast<int*>(c) = step;
        return step >= 3 ? 0 : 1;
    };
    int passosFinais = 0;
    ASSERT_EQ(obsprune(arq, W1, W2, pr.X, pr.Y, &p, &pp, nullptr, nullptr, crit, &passosFinais, pararNoTerceiro), 0);
    EXPECT_EQ(passosFinais, 3);

    ParametrosPrune ruim{5, 0, 100.0};
    EXPECT_EQ(obsprune(arq, W1, W2, pr.X, pr.Y, &p, &ruim, nullptr, nullptr, crit, nullptr, nullptr), RNA_PARAMETROS);
    NEWMAT::Matrix vazio;
    EXPECT_EQ(obsprune(arq, vazio, W2, pr.X, pr.Y, &p, &pp, nullptr, nullptr, crit, nullptr, nullptr), RNA_FORMATO);
}

// Long epochs and pruning steps call back within them too, so that a window lives and a stop is
// read: a stop asked there drops the epoch (or step) in progress and keeps the last complete one,
// exactly as a run of that many epochs (or steps) gives it.
TEST_F(NeuralLibrary, AStopWithinAnEpochOrStepKeepsTheLastCompleteOne)
{
    // Large enough that the work takes many tens of milliseconds on any machine.
    constexpr int n = 1500, ni = 8;
    NEWMAT::Matrix X(ni, n), Y(1, n);
    for (int t = 0; t < n; ++t) {
        double soma = 0;
        for (int i = 0; i < ni; ++i) {
            X.element(i, t) = 0.1 + 0.8 * ((t * (i + 3)) % 97) / 96.0;
            soma += X.element(i, t) * (i % 3 - 1);
        }
        Y.element(0, t) = 0.5 + 0.3 * std::tanh(soma);
    }
    NEWMAT::Matrix arq = Arquitetura(20, 'H', 'L');
    ParametrosTreino p = Parametros(1000000);
    p.critterm = 0;
    p.gradterm = 0;
    p.paramterm = 0;
    p.repeat = 1000000000;
    struct Parada
    {
        int epocas = 0;
        int pulsos = 0;
    } ctx;
    auto cb = [](void* c, int show, int epoch, double, double, double, int* stop) {
        auto* s = static_cast<Parada*>(c);
        if (show)
            s->epocas = epoch;
        else
            ++s->pulsos;
        // The first pulse once an epoch is complete stops the run.
        *stop = !show && s->epocas >= 1;
        return 1;
    };
    semente(777);
    NEWMAT::Matrix W1, W2;
    NEWMAT::ColumnVector crit;
    ASSERT_EQ(training(arq, W1, W2, X, Y, &p, crit, 1, &ctx, cb), 0);
    EXPECT_GE(ctx.pulsos, 1);
    ASSERT_GE(ctx.epocas, 1);
    EXPECT_EQ(p.maxiter, ctx.epocas) << "the epoch in progress was dropped";
    EXPECT_EQ(crit.Nrows(), ctx.epocas);
    semente(777);
    NEWMAT::Matrix V1, V2;
    ParametrosTreino q = p;
    q.maxiter = ctx.epocas;
    ASSERT_EQ(training(arq, V1, V2, X, Y, &q, crit, 1, nullptr, nullptr), 0);
    for (int r = 0; r < 20; ++r)
        for (int c = 0; c <= ni; ++c)
            ASSERT_EQ(W1.element(r, c), V1.element(r, c)) << r << "," << c;

    // Pruning: a pulse's answer 0 ends the run with the steps recorded before it.
    struct Poda
    {
        int pulsos = 0;
        int passos = 0;
        int finais = 0;
    } poda;
    auto parar = [](void* c, int first, int step, int, MatrizLinhas* treino, MatrizLinhas*, MatrizLinhas*,
                    MatrizLinhas*) {
        auto* s = static_cast<Poda*>(c);
        if (first == 2) {
            EXPECT_EQ(treino, nullptr);
            ++s->pulsos;
            return s->passos >= 2 ? 0 : 1;
        }
        if (first == 1)
            s->finais = step;
        else
            s->passos = step;
        return 1;
    };
    ParametrosPrune pp{100000, 0, 0.0};
    ParametrosTreino pt = Parametros(100);
    ASSERT_EQ(obsprune(arq, V1, V2, X, Y, &pt, &pp, nullptr, nullptr, crit, &poda, parar), 0);
    EXPECT_GE(poda.pulsos, 1);
    EXPECT_GE(poda.passos, 2);
    EXPECT_EQ(poda.finais, poda.passos) << "no step past the stop";
}

// What a call printed on the standard output.
std::string impresso(const std::function<void()>& chamada)
{
    testing::internal::CaptureStdout();
    chamada();
    return testing::internal::GetCapturedStdout();
}

std::string aviso(const char* motivo)
{
    return std::string("--- Runtime error in matrix library:\n--- ") + motivo + "\n\n";
}

TEST(NeuralMatrices, RowPointerRoutines)
{
    const long vivas = mlive();
    mfree(nullptr);
    MatrizLinhas* a = mmake(3, 4);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(getrows(a), 3);
    EXPECT_EQ(getcols(a), 4);
    EXPECT_EQ(mlive(), vivas + 1);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j)
            a->mat[i][j] = 10 * i + j;
    MatrizLinhas* b = mmake(2, 2);
    b->mat[0][0] = -1;
    MatrizLinhas* c = mmake(3, 4);
    MatrizLinhas* col = mmake(6, 1);
    for (int i = 0; i < 6; ++i)
        col->mat[i][0] = i;

    // Every misuse returns its code, prints its reason and changes nothing.
    struct Uso {
        const char* nome;
        std::function<int()> chamada;
        int codigo;
        const char* motivo;
    };
    const Uso usos[] = {
        {"mmake 0 rows", [] { return mmake(0, 3) ? MATRIZ_OK : MATRIZ_DIMENSAO; }, MATRIZ_DIMENSAO, "Invalid dimension error in mmake!"},
        {"mmake 0 columns", [] { return mmake(3, 0) ? MATRIZ_OK : MATRIZ_DIMENSAO; }, MATRIZ_DIMENSAO, "Invalid dimension error in mmake!"},
        // The last row equal to the row count is out of range.
        {"submat past the rows", [&] { return submat(b, a, 2, 3, 0, 1); }, MATRIZ_FORA, "Argument out of range in function submat!"},
        {"submat of another size", [&] { return submat(b, a, 0, 2, 0, 1); }, MATRIZ_DIMENSAO, "Dimension mismatch error in function submat!"},
        {"submat of null", [&] { return submat(nullptr, a, 0, 0, 0, 0); }, MATRIZ_NULA, "Null matrix error in function submat!"},
        {"mcopy onto itself", [&] { return mcopy(a, a); }, MATRIZ_CONFLITO, "Memory conflict error in mcopy!"},
        {"mcopy of another size", [&] { return mcopy(a, b); }, MATRIZ_DIMENSAO, "Dimension mismatch error in function mcopy!"},
        {"vec2mat past the column", [&] { return vec2mat(b, col, 3); }, MATRIZ_FORA, "Argument out of range in function vec2mat!"},
        {"vec2mat of a matrix", [&] { return vec2mat(b, a, 0); }, MATRIZ_DIMENSAO, "Dimension mismatch error in function vec2mat!"},
    };
    for (const Uso& u : usos) {
        int codigo = -1;
        EXPECT_EQ(impresso([&] { codigo = u.chamada(); }), aviso(u.motivo)) << u.nome;
        EXPECT_EQ(codigo, u.codigo) << u.nome;
    }
    EXPECT_EQ(b->mat[0][0], -1);
    EXPECT_EQ(mlive(), vivas + 4);

    // Sound calls print nothing.
    const std::string nada = impresso([&] {
        EXPECT_EQ(submat(b, a, 1, 2, 2, 3), MATRIZ_OK);
        EXPECT_EQ(b->mat[0][0], 12);
        EXPECT_EQ(b->mat[1][1], 23);
        EXPECT_EQ(mcopy(a, c), MATRIZ_OK);
        EXPECT_EQ(vec2mat(b, col, 1), MATRIZ_OK);  // a weight column into 2 x 2 from position 1, row by row
    });
    EXPECT_EQ(nada, "");
    EXPECT_EQ(c->mat[2][3], 23);
    EXPECT_EQ(b->mat[0][1], 2);
    EXPECT_EQ(b->mat[1][0], 3);
    for (MatrizLinhas* m : {a, b, c, col})
        mfree(m);
    EXPECT_EQ(mlive(), vivas);
}

}  // namespace
