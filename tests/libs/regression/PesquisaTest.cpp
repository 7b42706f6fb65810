// The walks of the regression search on plain data.
#include "AmostraVendas.h"
#include "libs/regression/NucleoRL.h"
#include "libs/regression/PesquisaRL.h"
#include "model/Transformacoes.h"
#include "platform/threads/Stop.h"
#include "support/RefusedThreads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <map>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

CConfigPesquisa Config(int modo, int ultimoCodigo, int nModelos)
{
    CConfigPesquisa c;
    c.modo = modo;
    for (int k = 0; k < 8; ++k) c.codigos[k] = k <= ultimoCodigo;
    c.nModelos = nModelos;
    c.intervaloProgressoMs = 0;
    return c;
}

struct Relatos
{
    std::vector<double> milesimos;
    double total = 0;
    int cancelarNa = -1;  // 1-based report at which to cancel
    FnProgresso Fn()
    {
        return [this](double t, double m, double, double, int* cancelar) {
            total = t;
            milesimos.push_back(m);
            if (static_cast<int>(milesimos.size()) == cancelarNa) *cancelar = 1;
        };
    }
};

// Finite keys descending, every non-finite key after them (the walk meets some:
// a back-transform of a negative fitted value).
void EsperarOrdenada(const ListaModelos& l)
{
    bool naoFinita = false;
    for (std::size_t i = 0; i < l.size(); ++i) {
        const double k = l[i]->m_dChave;
        if (!std::isfinite(k)) {
            naoFinita = true;
            continue;
        }
        EXPECT_FALSE(naoFinita) << "finite key after a non-finite one at " << i;
        if (i > 0 && std::isfinite(l[i - 1]->m_dChave)) {
            EXPECT_GE(l[i - 1]->m_dChave, k);
        }
    }
}

void EsperarListasIguais(const ListaModelos& a, const ListaModelos& b)
{
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i]->m_vCodigos, b[i]->m_vCodigos) << i;
        // Bitwise equal, not just close; a criterion without a value (an estimate that is not a
        // number) has none on both.
        const double ka = a[i]->m_dChave, kb = b[i]->m_dChave;
        EXPECT_TRUE(ka == kb || (std::isnan(ka) && std::isnan(kb))) << i << ": " << ka << " " << kb;
        EXPECT_EQ(a[i]->m_vCoeficientes, b[i]->m_vCoeficientes) << i;
        EXPECT_EQ(a[i]->m_dFCalc, b[i]->m_dFCalc) << i;
    }
}

TEST(PesquisarModelos, CountsOfBothWalks)
{
    struct Caso
    {
        int modo, ultimoCodigo;
        std::uint64_t ajustes, passos;
        double total;
        double ultimoMilesimo;
    };
    const Caso casos[] = {
        {1, 7, 343, 343, 343, 1000},
        // 49 + 42 fits and the best combination once more.
        {2, 7, 92, 92, 98, 938},
        {1, 3, 27, 27, 27, 1000},
        {2, 3, 16, 16, 18, 888},
    };
    const CDadosPesquisa d = DadosPesquisa(AmostraVendas());
    for (const Caso& c : casos) {
        for (int threads : {1, 4}) {
            CConfigPesquisa cfg = Config(c.modo, c.ultimoCodigo, 1000);
            cfg.nThreads = threads;
            Relatos r;
            const CResultadoPesquisa res = PesquisarModelos(d, cfg, r.Fn());
            ASSERT_EQ(res.status, StatusPesquisa::Concluida);
            EXPECT_EQ(res.ajustes, c.ajustes) << c.modo << " " << c.ultimoCodigo;
            EXPECT_EQ(res.passos, c.passos) << c.modo << " " << c.ultimoCodigo;
            EXPECT_EQ(r.total, c.total);
            ASSERT_FALSE(r.milesimos.empty());
            EXPECT_EQ(r.milesimos.back(), c.ultimoMilesimo);
            // A list larger than the walk keeps every listed fit (the final refit
            // of the simplified walk enters no list).
            EXPECT_EQ(res.lista.size(), c.modo == 1 ? c.ajustes : c.ajustes - 1);
            EsperarOrdenada(res.lista);
        }
    }
}

TEST(PesquisarModelos, ThreadsGiveExactlyTheOneThreadList)
{
    const CDadosPesquisa d = DadosPesquisa(AmostraSintetica(80, 5));
    // A list of 600 is completed on the threads too.
    for (const auto& [estimativa, capacidade] : {std::pair{true, 25}, {false, 25}, {true, 600}}) {
        SCOPED_TRACE(testing::Message() << estimativa << " " << capacidade);
        CConfigPesquisa cfg = Config(1, 7, capacidade);
        cfg.estimativa = estimativa;
        cfg.nThreads = 1;
        const CResultadoPesquisa referencia = PesquisarModelos(d, cfg, {});
        ASSERT_EQ(referencia.status, StatusPesquisa::Concluida);
        EXPECT_EQ(referencia.ajustes, 7u * 7 * 7 * 7 * 7);
        for (int threads : {3, 8}) {
            cfg.nThreads = threads;
            const CResultadoPesquisa res = PesquisarModelos(d, cfg, {});
            EsperarListasIguais(res.lista, referencia.lista);
            EXPECT_EQ(res.ajustes, referencia.ajustes);
        }
    }
}

// Threads the system refuses to start (none, or some of those asked for) leave their parts to the
// threads that did start, or to the caller's thread: the same list, never an ended program. The
// list of 600 is long enough to be completed on threads as well.
TEST(PesquisarModelos, RefusedThreadsGiveTheOneThreadList)
{
    const CDadosPesquisa d = DadosPesquisa(AmostraSintetica(60, 5));
    for (int modo : {1, 2}) {
        CConfigPesquisa cfg = Config(modo, 7, 600);
        cfg.nThreads = 1;
        const CResultadoPesquisa referencia = PesquisarModelos(d, cfg, {});
        ASSERT_EQ(referencia.status, StatusPesquisa::Concluida);
        cfg.nThreads = 4;
        for (int iniciam : {0, 1, 3}) {
            SCOPED_TRACE(testing::Message() << modo << " " << iniciam);
            Relatos r;
            CResultadoPesquisa res;
            int recusadas = 0;
            {
                RefusedThreads recusa(iniciam);
                res = PesquisarModelos(d, cfg, r.Fn());
                recusadas = recusa.refused();
            }
            if (modo == 1) { // the simplified walk runs on one thread
                EXPECT_GT(recusadas, 0);
            }
            ASSERT_EQ(res.status, StatusPesquisa::Concluida);
            EXPECT_EQ(res.ajustes, referencia.ajustes);
            EsperarListasIguais(res.lista, referencia.lista);
            ASSERT_FALSE(r.milesimos.empty());
            if (modo == 1) {
                EXPECT_EQ(r.milesimos.back(), 1000);
            }
        }
    }
}

TEST(PesquisarModelos, EveryKernelGivesTheSameBits)
{
    // An odd number of rows takes the kernels' tails; the dependent's inverse codes
    // all occur; in the second sample column 1 is twice column 0, so every system
    // with both at one code is singular. Each level this processor runs must list the
    // same models with the same bits as the plain build, and refuse the same systems.
    Eigen::MatrixXd dobro = AmostraSintetica(81, 5);
    dobro.col(1) = 2.0 * dobro.col(0);
    for (const CDadosPesquisa& d : {DadosPesquisa(AmostraSintetica(81, 5)), DadosPesquisa(dobro)}) {
        for (bool estimativa : {true, false}) {
            CConfigPesquisa cfg = Config(1, 7, 40);
            cfg.estimativa = estimativa;
            cfg.nThreads = 1;
            ASSERT_TRUE(UsarNucleoRL("base"));
            const CResultadoPesquisa referencia = PesquisarModelos(d, cfg, {});
            ASSERT_EQ(referencia.lista.size(), 40u);
            EXPECT_EQ(referencia.singulares > 0, d.dados(0, 1) == 2.0 * d.dados(0, 0));
            for (const char* nivel : {"x86-64-v3", "x86-64-v4"}) {
                if (!UsarNucleoRL(nivel)) continue;
                EXPECT_STREQ(NucleoRL().nome, nivel);
                const CResultadoPesquisa res = PesquisarModelos(d, cfg, {});
                EXPECT_EQ(res.singulares, referencia.singulares) << nivel;
                EsperarListasIguais(res.lista, referencia.lista);
                for (std::size_t i = 0; i < res.lista.size(); ++i) {
                    EXPECT_EQ(res.lista[i]->m_dCorrelReg, referencia.lista[i]->m_dCorrelReg) << nivel << " " << i;
                    EXPECT_EQ(res.lista[i]->m_vT, referencia.lista[i]->m_vT) << nivel << " " << i;
                }
            }
        }
    }
    EXPECT_FALSE(UsarNucleoRL("x86-64-v9"));
    UsarNucleoRL(nullptr);
}

TEST(PesquisarModelos, ForcedAndFixedColumnsAreFittedAtTheirCodeOnly)
{
    Eigen::MatrixXd m = AmostraSintetica(40, 5);
    for (int r = 0; r < 40; ++r) m(r, 1) = r % 2;  // a dummy
    m(3, 2) = 0.0;                                  // a value not above 0
    // Column 0 fixed at ln; the dummy and the column with a zero are forced to x.
    const CDadosPesquisa d = DadosPesquisa(m, {3, 0, 0, 0, 0});
    for (int threads : {1, 4}) {
        CConfigPesquisa cfg = Config(1, 7, 5000);
        cfg.nThreads = threads;
        Relatos r;
        const CResultadoPesquisa res = PesquisarModelos(d, cfg, r.Fn());
        ASSERT_EQ(res.status, StatusPesquisa::Concluida);
        // Only the free independent and the dependent are walked, plus the final refit.
        EXPECT_EQ(res.ajustes, 7u * 7 + 1);
        EXPECT_EQ(res.lista.size(), 49u);
        for (const auto& rec : res.lista) {
            EXPECT_EQ(rec->m_vCodigos(0), 3);
            EXPECT_EQ(rec->m_vCodigos(1), 1);
            EXPECT_EQ(rec->m_vCodigos(2), 1);
        }
        // The walk counts the positions it skips: column 0 runs from ln
        // through the codes above it (5), the forced columns through every code from x
        // (7 each), then the final step.
        EXPECT_EQ(res.passos, 5u * 7 * 7 * 7 * 7 + 1);
        EXPECT_EQ(r.total, std::pow(7.0, 5));
    }
    // The simplified walk moves only the free independent: 7 x 7 fits, then column 3
    // at its best code once more with the dependent running, which ends on the total.
    Relatos r2;
    const CResultadoPesquisa simpl = PesquisarModelos(d, Config(2, 7, 5000), r2.Fn());
    EXPECT_EQ(simpl.ajustes, 56u);
    EXPECT_EQ(r2.total, 56.0);
    EXPECT_EQ(r2.milesimos.back(), 1000.0);
    for (const auto& rec : simpl.lista) EXPECT_EQ(rec->m_vCodigos(0), 3);

    // The dummy's relative change runs from its minimum to its maximum with the mean
    // point taking its minimum (here with the dependent at x, so the change is linear).
    const CResultadoPesquisa res = PesquisarModelos(d, Config(1, 7, 5000), {});
    for (const auto& rec : res.lista) {
        if (rec->m_vCodigos(4) != 1) continue;
        const Eigen::VectorXd& b = rec->m_vCoeficientes;
        const double y0 = b(4) + b(0) * std::log(d.media(0)) + b(1) * 0.0 + b(2) * d.media(2) +
                          b(3) * TransformarValor(d.media(3), rec->m_vCodigos(3), 1.0);
        EXPECT_NEAR(rec->m_vVariacao(1, 0), b(1) / y0, 1e-12);
        const double passo = 0.1 * (d.maximo(2) - d.minimo(2));
        EXPECT_NEAR(rec->m_vVariacao(2, 0), b(2) * passo / y0, 1e-12);
    }
}

// A code under which a free column's sum of squares leaves the range of the fit (x² and 1/x² of
// values near 1e100 or 1e-120) is one the data cannot take: the column is searched at x only, and
// the list is that of the sample in units of 1 with the column fixed at x. At x out of range, at a
// code the user fixed out of range, or with the untransformed dependent out of range under any
// code, the search is refused with the reason.
TEST(PesquisarModelos, ACodeOutOfTheRangeOfTheFitSearchesTheColumnAtXOnly)
{
    const Eigen::MatrixXd m = AmostraSintetica(40, 5);
    for (const int expoente : {332, -400}) {
        SCOPED_TRACE(expoente);
        // Powers of two: the scaled columns' fits are the unscaled ones to the bit.
        Eigen::MatrixXd escalada = m;
        escalada.col(2) *= std::ldexp(1.0, expoente);
        escalada.col(4) *= std::ldexp(1.0, expoente);
        const CResultadoPesquisa res = PesquisarModelos(DadosPesquisa(escalada), Config(1, 7, 5000), {});
        const CResultadoPesquisa ref = PesquisarModelos(DadosPesquisa(m, {0, 0, 1, 0, 1}), Config(1, 7, 5000), {});
        ASSERT_EQ(res.status, StatusPesquisa::Concluida) << res.mensagem;
        EXPECT_EQ(res.ajustes, ref.ajustes);
        EXPECT_EQ(res.passos, ref.passos);
        ASSERT_EQ(res.lista.size(), ref.lista.size());
        for (std::size_t i = 0; i < res.lista.size(); ++i) {
            EXPECT_EQ(res.lista[i]->m_vCodigos, ref.lista[i]->m_vCodigos) << i;
            EXPECT_EQ(res.lista[i]->m_dChave, ref.lista[i]->m_dChave) << i;
            EXPECT_EQ(res.lista[i]->m_vT, ref.lista[i]->m_vT) << i;
        }
    }
    const struct {
        int coluna, fixo;
        double fator;
        const char* mensagem;
    } recusas[] = {
        {0, 0, 1e160, "A amostra contém valores grandes demais para o cálculo na coluna 1."},
        {1, 0, 1e-170, "A amostra contém valores pequenos demais para o cálculo na coluna 2."},
        {4, 0, 1e-170, "A amostra contém valores pequenos demais para o cálculo na coluna 5."},
        // In range at ln, but the estimate's figures are those of the untransformed dependent.
        {4, 3, 1e160, "A amostra contém valores grandes demais para o cálculo na coluna 5."},
        // Out of range at the code the user fixed: refused, not searched at x in its place.
        {0, 4, 1e75, "A amostra contém valores grandes demais para o cálculo na coluna 1 com a transformação x²."},
        {4, 6, 1e75, "A amostra contém valores pequenos demais para o cálculo na coluna 5 com a transformação 1/x²."},
    };
    for (const auto& r : recusas) {
        Eigen::MatrixXd fora = m;
        fora.col(r.coluna) *= r.fator;
        std::vector<int> fixos(5, 0);
        fixos[std::size_t(r.coluna)] = r.fixo;
        const CResultadoPesquisa res = PesquisarModelos(DadosPesquisa(fora, fixos), Config(1, 7, 10), {});
        EXPECT_EQ(res.status, StatusPesquisa::EntradaInvalida) << r.mensagem;
        EXPECT_EQ(res.mensagem, r.mensagem);
        EXPECT_EQ(res.ajustes, 0u);
    }
}

TEST(PesquisarModelos, FixedDependentDoesNotCycle)
{
    const CDadosPesquisa d = DadosPesquisa(AmostraVendas(), {0, 0, 3});
    for (int modo : {1, 2}) {
        Relatos r;
        const CResultadoPesquisa res = PesquisarModelos(d, Config(modo, 7, 1000), r.Fn());
        ASSERT_EQ(res.status, StatusPesquisa::Concluida);
        for (const auto& rec : res.lista) EXPECT_EQ(rec->m_vCodigos(2), 3);
        // Mode 1: 7 x 7 independents; mode 2: 7 + 6 and the final refit.
        EXPECT_EQ(res.ajustes, modo == 1 ? 49u + 1 : 14u);
    }
}

TEST(PesquisarModelos, TiesKeepTheEarlierCombination)
{
    // price = 2 area + 3 exactly: every combination with area and price at x fits
    // perfectly whatever the rooms' code, so those seven tie at 1.
    Eigen::MatrixXd m = AmostraVendas();
    m.col(2) = 2.0 * m.col(0).array() + 3.0;
    const CDadosPesquisa d = DadosPesquisa(m);
    for (int threads : {1, 4}) {
        CConfigPesquisa cfg = Config(1, 7, 3);
        cfg.nThreads = threads;
        const CResultadoPesquisa res = PesquisarModelos(d, cfg, {});
        ASSERT_EQ(res.lista.size(), 3u);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(res.lista[i]->m_dChave, 1.0);
            EXPECT_EQ(res.lista[i]->m_vCodigos, Eigen::Vector3i(1, i + 1, 1)) << threads;
            // A perfect fit is a fit, not a singular system.
            EXPECT_NEAR(res.lista[i]->m_vCoeficientes(0), 2.0, 1e-9);
        }
    }
}

// The search's units of work (thr::unitStarts), told to this test's copy of the threads' code: the
// fits of the walk started after the search was asked to stop, and the kept models fitted again.
struct Unidades
{
    static inline std::atomic<bool> pedido{false};     // the callback asked to stop
    static inline std::atomic<bool> guardando{false};  // the search began to keep what it found
    static inline std::atomic<int> depoisDoPedido{0};   // fits started after the callback asked to stop
    static inline std::atomic<int> depoisDeGuardar{0};  // fits started once the keeping began
    static inline std::atomic<int> guardados{0};        // kept models fitted again

    Unidades()
    {
        pedido = guardando = false;
        depoisDoPedido = depoisDeGuardar = guardados = 0;
        thr::listenToUnits([](int tipo) {
            if (tipo == static_cast<int>(thr::Unit::Keep)) {
                guardando = true;
                ++guardados;
                return;
            }
            if (pedido) ++depoisDoPedido;
            if (guardando) ++depoisDeGuardar;
        });
    }
    ~Unidades() { thr::listenToUnits(nullptr); }
};

TEST(PesquisarModelos, CancelStopsAfterTheReportingStepAndKeepsTheModels)
{
    const CDadosPesquisa d = DadosPesquisa(AmostraVendas());
    for (int modo : {1, 2}) {
        Relatos r;
        r.cancelarNa = 2;
        CConfigPesquisa cfg = Config(modo, 7, 10);
        cfg.nThreads = 1;
        const Unidades u;
        FnProgresso fn = r.Fn();
        const CResultadoPesquisa res = PesquisarModelos(d, cfg, [&](double t, double m, double a, double b, int* c) {
            fn(t, m, a, b, c);
            Unidades::pedido = *c == 1;
        });
        EXPECT_EQ(res.status, StatusPesquisa::Cancelada);
        EXPECT_EQ(r.milesimos.size(), 2u);
        EXPECT_EQ(res.ajustes, 2u);
        EXPECT_EQ(res.lista.size(), 2u);
        // The thread that reports fits nothing after the stop; the models it keeps are fitted once.
        EXPECT_EQ(Unidades::depoisDoPedido.load(), 0) << modo;
        EXPECT_EQ(Unidades::guardados.load(), 2) << modo;
    }
    // With worker threads the request still stops the walk and returns a list. The workers hear of
    // the stop from the reporting thread and may fit until then, but not once the search keeps
    // what it found: at most the models the user asked to keep, each fitted once.
    Relatos r;
    r.cancelarNa = 1;
    CConfigPesquisa cfg = Config(1, 7, 10);
    cfg.nThreads = 4;
    const Unidades u;
    const CResultadoPesquisa res = PesquisarModelos(DadosPesquisa(AmostraSintetica(200, 9)), cfg, r.Fn());
    EXPECT_EQ(res.status, StatusPesquisa::Cancelada);
    EXPECT_LT(res.ajustes, 40353607u);
    EXPECT_EQ(Unidades::depoisDeGuardar.load(), 0);
    EXPECT_GE(Unidades::guardados.load(), static_cast<int>(res.lista.size()));
    EXPECT_LE(Unidades::guardados.load(), cfg.nModelos);
}

// The refit of the kept models tells how far it is and stops when asked: the list keeps only the
// models refitted by then, each with the record the whole refit gives it, and counts the others as
// dropped. On one thread the refit goes in list order, so a stop at the report of k models keeps k;
// on several, whatever each thread had taken is finished and nothing is lost unaccounted.
TEST(PesquisarModelos, AStoppedRefitKeepsOnlyTheRefittedModels)
{
    const CDadosPesquisa d = DadosPesquisa(AmostraSintetica(80, 5));
    for (const int threads : {1, 4}) {
        // 600 models give the refit threads of its own (64 a thread at least).
        const int capacidade = threads == 1 ? 40 : 600;
        SCOPED_TRACE(testing::Message() << threads << " thread(s)");
        CConfigPesquisa cfg = Config(1, 7, capacidade);
        cfg.nThreads = threads;
        std::vector<std::size_t> feitos;
        std::size_t total = 0;
        const CResultadoPesquisa inteira = PesquisarModelos(d, cfg, {}, [&](std::size_t f, std::size_t t, int* parar) {
            feitos.push_back(f);
            total = t;
            *parar = 0;
        });
        ASSERT_EQ(inteira.status, StatusPesquisa::Concluida);
        ASSERT_EQ(inteira.lista.size(), std::size_t(capacidade));
        EXPECT_EQ(inteira.descartados, 0u);
        // From none to all, never back.
        EXPECT_EQ(total, std::size_t(capacidade));
        ASSERT_GE(feitos.size(), 2u);
        EXPECT_EQ(feitos.front(), 0u);
        EXPECT_EQ(feitos.back(), total);
        EXPECT_TRUE(std::is_sorted(feitos.begin(), feitos.end()));
        std::map<std::vector<int>, const CModeloPesquisado*> porCodigos;
        for (const auto& r : inteira.lista)
            porCodigos[std::vector<int>(r->m_vCodigos.data(), r->m_vCodigos.data() + r->m_vCodigos.size())] = r.get();

        // On several threads the others may finish the list before a late stop is read.
        std::vector<std::size_t> paradas = {0, 1, 17};
        if (threads == 1)
            paradas.push_back(total - 1);
        for (const std::size_t paradaEm : paradas) {
            SCOPED_TRACE(testing::Message() << "stopped at the report of " << paradaEm);
            const CResultadoPesquisa res = PesquisarModelos(d, cfg, {}, [&](std::size_t f, std::size_t, int* parar) {
                *parar = f >= paradaEm ? 1 : 0;
            });
            EXPECT_EQ(res.lista.size() + res.descartados + (res.singulares - inteira.singulares), total);
            if (threads == 1 || paradaEm == 0) {
                EXPECT_EQ(res.status, StatusPesquisa::Cancelada);
                EXPECT_EQ(res.lista.size(), paradaEm);
                EXPECT_GT(res.descartados, 0u);
            } else {
                // The other threads may refit the whole list before this one reads the stop: a
                // search with nothing dropped is then a whole one.
                EXPECT_GE(res.lista.size(), paradaEm);
                EXPECT_EQ(res.status, res.descartados > 0 ? StatusPesquisa::Cancelada : StatusPesquisa::Concluida);
            }
            EsperarOrdenada(res.lista);
            for (const auto& r : res.lista) {
                const auto it = porCodigos.find(std::vector<int>(r->m_vCodigos.data(), r->m_vCodigos.data() + r->m_vCodigos.size()));
                ASSERT_NE(it, porCodigos.end());
                const CModeloPesquisado& a = *it->second;
                EXPECT_EQ(std::memcmp(&r->m_dChave, &a.m_dChave, sizeof(double)), 0);
                EXPECT_EQ(r->m_vCoeficientes, a.m_vCoeficientes);
                EXPECT_EQ(r->m_vT, a.m_vT);
                EXPECT_EQ(std::memcmp(&r->m_dFCalc, &a.m_dFCalc, sizeof(double)), 0);
                EXPECT_EQ(std::memcmp(&r->m_dDPEst, &a.m_dDPEst, sizeof(double)), 0);
            }
        }
    }
}

TEST(PesquisarModelos, AnExceptionFromTheCallbackFailsTheSearch)
{
    // With worker threads the caller's thread reports while they run; a throwing
    // callback must stop them, not end the process.
    const CDadosPesquisa d = DadosPesquisa(AmostraSintetica(200, 9));
    for (int threads : {1, 4}) {
        CConfigPesquisa cfg = Config(1, 7, 10);
        cfg.nThreads = threads;
        const CResultadoPesquisa res = PesquisarModelos(
            d, cfg, [](double, double, double, double, int*) { throw std::runtime_error("callback"); });
        EXPECT_EQ(res.status, StatusPesquisa::Falha) << threads;
        EXPECT_TRUE(res.lista.empty()) << threads;
    }
}

TEST(PesquisarModelos, RefusalsAndSingularSystems)
{
    // 7^13 fits is beyond the limit of a full walk; the simplified walk is fine.
    const CDadosPesquisa grande = DadosPesquisa(AmostraSintetica(30, 13));
    EXPECT_EQ(PesquisarModelos(grande, Config(1, 7, 5), {}).status, StatusPesquisa::Excessiva);
    EXPECT_EQ(PesquisarModelos(grande, Config(2, 7, 5), {}).status, StatusPesquisa::Concluida);

    // Two identical independents: every system is singular.
    Eigen::MatrixXd m = AmostraVendas();
    Eigen::MatrixXd dup(12, 4);
    dup << m.col(0), m.col(0), m.col(1), m.col(2);
    const CDadosPesquisa d = DadosPesquisa(dup, {1, 1, 0, 0});
    const CResultadoPesquisa res = PesquisarModelos(d, Config(1, 7, 5), {});
    EXPECT_EQ(res.status, StatusPesquisa::SemModelo);
    EXPECT_EQ(res.singulares, 49u);
    EXPECT_TRUE(res.lista.empty());

    EXPECT_EQ(PesquisarModelos(DadosPesquisa(AmostraVendas()), Config(3, 7, 5), {}).status,
              StatusPesquisa::EntradaInvalida);
    EXPECT_EQ(PesquisarModelos(DadosPesquisa(AmostraVendas()), Config(1, 7, 0), {}).status,
              StatusPesquisa::EntradaInvalida);
    EXPECT_EQ(PesquisarModelos(DadosPesquisa(AmostraVendas().topRows(3)), Config(1, 7, 5), {}).status,
              StatusPesquisa::EntradaInvalida);
    Eigen::MatrixXd nan = AmostraVendas();
    nan(4, 1) = std::nan("");
    EXPECT_EQ(PesquisarModelos(DadosPesquisa(nan), Config(1, 7, 5), {}).status, StatusPesquisa::EntradaInvalida);
}

TEST(PesquisarModelos, ReportsAtABoundedRate)
{
    const CDadosPesquisa d = DadosPesquisa(AmostraSintetica(60, 6));
    Relatos r;
    CConfigPesquisa cfg = Config(1, 7, 10);
    cfg.nThreads = 1;
    const CResultadoPesquisa res = PesquisarModelos(d, cfg, r.Fn());
    EXPECT_EQ(res.ajustes, 117649u);
    // One report per thousandth at most, increasing, the last at 1000.
    EXPECT_LE(r.milesimos.size(), 1001u);
    for (std::size_t i = 1; i < r.milesimos.size(); ++i) EXPECT_GT(r.milesimos[i], r.milesimos[i - 1]);
    EXPECT_EQ(r.milesimos.back(), 1000.0);
}

}  // namespace
