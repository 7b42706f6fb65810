/*
 * Trains, evaluates and projects neural networks through an external library, converting between
 * the model's Eigen matrices and the library's NEWMAT ones. Training prepares the scaled data,
 * loads the library, seeds the random start and stores the weights only once the run has
 * succeeded. Evaluation rebuilds the architecture and weights from the model, runs the network on
 * scaled inputs and brings the outputs back to the dependent's unit. Bagging trains several
 * networks in parallel on the same data and packs each one's weights into a column, which the
 * bagging evaluation unpacks in the same order.
 */
#include "model/fit/RNA.h"

#include "model/CopiaModelo.h"
#include "model/DadosModelo.h"
#include "model/Estatistica.h"
#include "model/Modelo.h"
#include "platform/neural/NeuralLoader.h"
#include "platform/threads/Stop.h"
#include "platform/threads/Threads.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <thread>

namespace {

// Loads the library and resolves one export; the library is freed when `lib` goes.
template <class F>
EResultadoRNA Carregar(nn::Library& lib, F& fn, const char* nome)
{
    if (!lib.Load(CaminhoBibliotecaRNA().string()))
        return EResultadoRNA::SemBiblioteca;
    // The pointer is valid only while `lib` is loaded, so callers keep both in the same scope. A
    // missing file and a missing export give different results.
    fn = lib.Resolve<F>(nome);
    return fn ? EResultadoRNA::Ok : EResultadoRNA::SemRotina;
}

void EigenParaNewmat(const Eigen::MatrixXd& e, NEWMAT::Matrix& m)
{
    m.ReSize(static_cast<int>(e.rows()), static_cast<int>(e.cols()));
    for (Eigen::Index r = 0; r < e.rows(); ++r)
        for (Eigen::Index c = 0; c < e.cols(); ++c)
            m.element(static_cast<int>(r), static_cast<int>(c)) = e(r, c);
}

Eigen::MatrixXd NewmatParaEigen(const NEWMAT::Matrix& m)
{
    Eigen::MatrixXd e(m.Nrows(), m.Ncols());
    for (int r = 0; r < m.Nrows(); ++r)
        for (int c = 0; c < m.Ncols(); ++c)
            e(r, c) = m.element(r, c);
    return e;
}

// Brings a scaled output back to the dependent's unit.
void Desescalar(const CModelo& modelo, NEWMAT::Matrix& saida)
{
    const CModeloRNA& rna = modelo.RNA;
    // The limits are indexed by position among the enabled variables, not by variable number.
    // Without limits for the dependent the output stays on the network's scale.
    const int d = modelo.VarToEnabledIndex(modelo.Resultados.VarDep);
    if (d < 0 || d >= rna.lInf.size() || d >= rna.lSup.size())
        return;
    // Inverse of (v - inf) / (sup - inf): with limits 100 and 300, an output of 0.25 becomes 0.25
    // * 200 + 100 = 150.
    const double inf = rna.lInf[d], sup = rna.lSup[d];
    for (int r = 0; r < saida.Nrows(); ++r)
        for (int c = 0; c < saida.Ncols(); ++c)
            saida.element(r, c) = saida.element(r, c) * (sup - inf) + inf;
}

// Network data of the considered rows: inputs (NvConsid - 1) x n and targets 1 x n; with the
// data envelope (a training of a model set to it) the envelope rows follow them.
EResultadoRNA DadosTreino(CModelo& modelo, CDadosModelo& dados, NEWMAT::Matrix& X, NEWMAT::Matrix& Y, bool envoltoria)
{
    // Only an unset link is filled; data already tied to a model keep that model.
    if (!dados.Modelo)
        dados.Modelo = &modelo;
    // Without an enabled dependent every column would become an input and the target all zeros.
    if (modelo.VarToEnabledIndex(modelo.Resultados.VarDep) < 0)
        return EResultadoRNA::SemDados;
    if (envoltoria && !dados.EnvoltoriaDisponivel())
        return EResultadoRNA::Envoltoria;
    const int preparado = envoltoria ? dados.PrepararDadosTreinoRNA() : dados.PrepararDadosRNA();
    if (!preparado || dados.XEscalado.rows() < 1 || dados.XEscalado.cols() < 1)
        return EResultadoRNA::SemDados;
    // The prepared data hold one observation per row and the library takes one per column, hence
    // the transpose.
    EigenParaNewmat(dados.XEscalado.transpose(), X);
    EigenParaNewmat(dados.YEscalado.transpose(), Y);
    return EResultadoRNA::Ok;
}

// What a bagging run's trainings report to: the stop flag and the caller's pulse.
struct ContextoBagging
{
    const std::atomic<bool>* parar = nullptr;
    const std::function<void()>* pulso = nullptr;
};

// The stop request travels through `*parar`; the return value is 1 in every case. The pulse runs
// on whichever thread is training, so several networks can call it at the same time.
int ProgressoBagging(void* contexto, int, int, double, double, double, int* parar)
{
    const auto* c = static_cast<const ContextoBagging*>(contexto);
    if (!c)
        return 1;
    if (c->pulso && *c->pulso)
        (*c->pulso)();
    if (c->parar && parar)
        *parar = c->parar->load() ? 1 : 0;
    return 1;
}

}  // namespace

std::filesystem::path CaminhoBibliotecaRNA()
{
    return std::filesystem::absolute(PastaPrograma() / kNeuralLibraryName);
}

// Row 0 holds one function code per hidden unit, and the first cell of row 1 the output unit's;
// the rest of row 1 stays 0. With 3 hidden units, funcao 1 and a non-linear output the rows are L
// L L and H 0 0, stored as character codes.
NEWMAT::Matrix MontarArquiteturaRNA(const CModeloRNA& rna)
{
    // A negative count is taken as 0, which gives a matrix with no columns; the output cell is
    // then not written.
    const int nh = std::max(rna.NEUROh, 0);
    NEWMAT::Matrix a(2, nh);
    a = 0.0;
    for (int c = 0; c < nh; ++c)
        a.element(0, c) = rna.funcao == 1 ? 'L' : 'H';
    if (nh > 0)
        a.element(1, 0) = rna.m_bRNA_linear_S ? 'L' : 'H';
    return a;
}

ParametrosTreino MontarParametrosTreino(const CModeloRNA& rna)
{
    ParametrosTreino p{};
    p.infolevel = 0;
    p.maxiter = rna.k;
    p.critmin = rna.toler;
    // A tolerance of 0 clears both criterion thresholds, so a small criterion or a small change in
    // it does not end the run. Any other tolerance sets critmin alone, and critterm stays at 1e-7.
    p.critterm = rna.toler == 0 ? 0.0 : 1e-7;
    p.gradterm = 1e-4;
    p.paramterm = 1e-3;
    p.D = 0;
    p.lambda = 1.0;
    p.eta = rna.FatorConv;
    p.alph = 0;
    std::memcpy(p.variante, "ff", 3);
    p.fflambda = 0.995;
    p.p0 = 10.0;
    p.alpha_min = 1e-3;
    p.alpha_max = 10.0;
    p.eflambda = 0.995;
    p.alpha = rna.Momentum_RNA;
    p.beta = 1e-3;
    p.delta = 1e-3;
    p.skip = 0;
    p.repeat = 5;
    return p;
}

// Starts from the training parameters and replaces four of them, so the model's tolerance, rate
// and momentum have no effect here, while its epoch limit still does.
ParametrosTreino MontarParametrosPoda(const CModeloRNA& rna)
{
    ParametrosTreino p = MontarParametrosTreino(rna);
    p.critmin = 0.01;
    p.critterm = 1e-7;
    p.eta = 1e-4;
    p.alpha = 1.0;
    return p;
}

void PesosDoModelo(const CModeloRNA& rna, NEWMAT::Matrix& W1, NEWMAT::Matrix& W2)
{
    EigenParaNewmat(rna.W1, W1);
    EigenParaNewmat(rna.W2, W2);
}

namespace {

// The training criterion (SSE / 2n on the scaled targets) of a stored network on X and Y; not a
// number when there is none or it cannot be evaluated.
double CriterioRedeAtual(const nn::Library& lib, const CModeloRNA& rna, int nvc, const NEWMAT::Matrix& X,
                         const NEWMAT::Matrix& Y)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const NetEval1Fn eval = lib.NetEval1();
    // The shapes are checked before the library sees the weights: W1 has one row per hidden unit
    // and nvc columns, one more than the inputs, and W2 one value per hidden unit plus one. With 3
    // variables and 4 hidden units they are 4 x 3 and 1 x 5.
    if (!eval || !rna.RNACalculada || rna.W1.rows() != rna.NEUROh || rna.W1.cols() != nvc || rna.W2.rows() != 1 ||
        rna.W2.cols() != rna.NEUROh + 1 || Y.Ncols() < 1)
        return nan;
    NEWMAT::Matrix w1, w2, x = X, out;
    PesosDoModelo(rna, w1, w2);
    NEWMAT::Matrix arq = MontarArquiteturaRNA(rna);
    if (eval(arq, w1, w2, x, out, 1) != 0 || out.Ncols() != Y.Ncols())
        return nan;
    double sse = 0.0;
    for (int c = 0; c < Y.Ncols(); ++c) {
        const double e = Y.element(0, c) - out.element(0, c);
        sse += e * e;
    }
    // For two rows with errors 0.1 and 0.3 the sum is 0.10 and the criterion 0.10 / 4 = 0.025.
    return sse / (2.0 * Y.Ncols());
}

}  // namespace

// The model's weights, its epoch count and `criterio` change only on success. `saida` is filled
// whenever the training routine was called, even if it diverged or failed, and is left alone by
// the earlier returns.
EResultadoRNA TreinarRNA(void* contexto, TrainingProgressFn progresso, CModelo& modelo, CDadosModelo& dados,
                         NEWMAT::Matrix& W1, NEWMAT::Matrix& W2, NEWMAT::ColumnVector& criterio,
                         CSaidaTreinoRNA* saida, const CModeloRNA* anterior)
{
    CModeloRNA& rna = modelo.RNA;
    NEWMAT::Matrix X, Y;
    if (const EResultadoRNA r = DadosTreino(modelo, dados, X, Y, rna.m_bRNA_DEA != 0); r != EResultadoRNA::Ok)
        return r;
    ParametrosTreino p = MontarParametrosTreino(rna);
    const int nvc = modelo.Resultados.NvConsid;
    // Empty matrices ask the library for a random start. Otherwise training goes on from the
    // stored weights, which must fit the present number of hidden units and variables.
    if (rna.Aleatoria) {
        W1.ReSize(0, 0);
        W2.ReSize(0, 0);
    } else {
        if (rna.W1.rows() != rna.NEUROh || rna.W1.cols() != nvc || rna.W2.rows() != 1 ||
            rna.W2.cols() != rna.NEUROh + 1)
            return EResultadoRNA::Falhou;
        PesosDoModelo(rna, W1, W2);
    }
    NEWMAT::Matrix arq = MontarArquiteturaRNA(rna);
    nn::Library lib;
    TrainingFn training = nullptr;
    if (const EResultadoRNA r = Carregar(lib, training, "training"); r != EResultadoRNA::Ok)
        return r;
    // A random start is the same whichever thread trains: a worker of its own, or the caller's
    // when the system refuses one.
    if (rna.Aleatoria)
        if (const SementeFn semente = lib.Semente())
            semente(kSementeInicial);
    CSaidaTreinoRNA fim;
    fim.epocasPedidas = p.maxiter;
    // Measured before training, while the model still holds its old weights, and on the new data,
    // so that it compares with the final criterion.
    fim.criterioAnterior = CriterioRedeAtual(lib, anterior ? *anterior : rna, nvc, X, Y);
    // The library trains these copies, so a run that fails leaves the caller's W1 and W2 at the
    // starting weights.
    NEWMAT::Matrix w1 = W1, w2 = W2;
    NEWMAT::ColumnVector crit;
    const int r = training(arq, w1, w2, X, Y, &p, crit, rna.metodo, contexto, progresso);
    if (const SaidaTreinoFn como = lib.SaidaTreino())
        fim.saida = como(&fim.epoca);
    if (r == 0 && crit.Nrows() >= 1)
        fim.criterio = crit.element(crit.Nrows() - 1);
    if (saida)
        *saida = fim;
    if (r == RNA_DIVERGIU)
        return EResultadoRNA::Divergiu;
    // Stopped before its first epoch ended: no network to take.
    if (r == 0 && crit.Nrows() < 1 && fim.saida == SAIDA_INTERROMPIDO)
        return EResultadoRNA::Interrompido;
    if (r != 0 || crit.Nrows() < 1)
        return EResultadoRNA::Falhou;
    W1 = w1;
    W2 = w2;
    criterio = crit;
    rna.W1 = NewmatParaEigen(W1);
    rna.W2 = NewmatParaEigen(W2);
    // The training takes `p` by pointer, so the epoch count is read back after the call;
    // epocasPedidas kept the requested one.
    rna.k = p.maxiter;
    rna.ep = crit.element(crit.Nrows() - 1);
    rna.RNACalculada = 2;
    rna.bagging = 0;
    return EResultadoRNA::Ok;
}

// The inputs come already scaled, one item per column. `saida` is assigned only on success, in the
// dependent's unit.
EResultadoRNA AvaliarRNA(const CModelo& modelo, const NEWMAT::Matrix& entradas, NEWMAT::Matrix& saida)
{
    NEWMAT::Matrix x = entradas, W1, W2;
    PesosDoModelo(modelo.RNA, W1, W2);
    NEWMAT::Matrix arq = MontarArquiteturaRNA(modelo.RNA);
    nn::Library lib;
    NetEval1Fn eval = nullptr;
    if (const EResultadoRNA r = Carregar(lib, eval, "neteval1"); r != EResultadoRNA::Ok)
        return r;
    NEWMAT::Matrix out;
    if (eval(arq, W1, W2, x, out, 1) != 0)
        return EResultadoRNA::Falhou;
    Desescalar(modelo, out);
    saida = out;
    return EResultadoRNA::Ok;
}

// Gives one row per network and one column per item, unscaled and not averaged. One network that
// cannot be evaluated fails the whole call.
EResultadoRNA AvaliarRNABagging(const CModelo& modelo, const NEWMAT::Matrix& pesos, const NEWMAT::Matrix& entradas,
                                NEWMAT::Matrix& saida)
{
    const CModeloRNA& rna = modelo.RNA;
    if (!rna.bagging || rna.nRNAS < 1)
        return EResultadoRNA::SemBagging;
    const int nh = rna.NEUROh, nvc = modelo.Resultados.NvConsid;
    // Each column of `pesos` is one network: nh + 1 values of W2, then W1 row by row. With nh = 2
    // and nvc = 3 that is 3 + 6 = 9 rows. Columns beyond nRNAS are ignored.
    if (pesos.Nrows() != nh + 1 + nh * nvc || pesos.Ncols() < rna.nRNAS)
        return EResultadoRNA::Falhou;
    NEWMAT::Matrix x = entradas;
    NEWMAT::Matrix arq = MontarArquiteturaRNA(rna);
    nn::Library lib;
    NetEval1Fn eval = nullptr;
    if (const EResultadoRNA r = Carregar(lib, eval, "neteval1"); r != EResultadoRNA::Ok)
        return r;
    NEWMAT::Matrix R(rna.nRNAS, x.Ncols());
    R = 0.0;
    NEWMAT::Matrix W1(nh, nvc), W2(1, nh + 1), out;
    for (int h = 0; h < rna.nRNAS; ++h) {
        // `k` runs down the column across both loops, so their order must match the packing in
        // TreinarBagging.
        int k = 0;
        for (int c = 0; c < nh + 1; ++c)
            W2.element(0, c) = pesos.element(k++, h);
        for (int r = 0; r < nh; ++r)
            for (int c = 0; c < nvc; ++c)
                W1.element(r, c) = pesos.element(k++, h);
        if (eval(arq, W1, W2, x, out, 1) != 0 || out.Ncols() != x.Ncols())
            return EResultadoRNA::Falhou;
        for (int c = 0; c < x.Ncols(); ++c)
            R.element(h, c) = out.element(0, c);
    }
    Desescalar(modelo, R);
    saida = R;
    return EResultadoRNA::Ok;
}

// `itens` has one item per row, with the inputs already scaled; AvaliarRNAValores is the entry for
// values in their own units.
EResultadoRNA ProjetarRNA(const CModelo& modelo, const Eigen::MatrixXd& itens, Eigen::VectorXd& estimativas)
{
    NEWMAT::Matrix x, out;
    EigenParaNewmat(itens.transpose(), x);
    const EResultadoRNA r = AvaliarRNA(modelo, x, out);
    if (r != EResultadoRNA::Ok)
        return r;
    estimativas.resize(out.Ncols());
    for (int i = 0; i < out.Ncols(); ++i)
        estimativas[i] = out.element(0, i);
    return r;
}

EResultadoRNA ProjetarRNABagging(const CModelo& modelo, const NEWMAT::Matrix& pesos, const Eigen::MatrixXd& itens,
                                 Eigen::VectorXd& estimativas)
{
    NEWMAT::Matrix x, out;
    EigenParaNewmat(itens.transpose(), x);
    const EResultadoRNA r = AvaliarRNABagging(modelo, pesos, x, out);
    if (r != EResultadoRNA::Ok)
        return r;
    // The mean runs over the networks, item by item: estimates of 90, 100 and 110 give 100.
    estimativas = NewmatParaEigen(out).colwise().mean().transpose();
    return r;
}

EResultadoRNA AvaliarRNAValores(const CModelo& modelo, const Eigen::MatrixXd& valores, Eigen::VectorXd& estimativas)
{
    const CModeloRNA& rna = modelo.RNA;
    const int nvc = modelo.Resultados.NvConsid;
    if (!rna.RNACalculada || nvc < 2 || rna.lInf.size() < nvc || rna.lSup.size() < nvc)
        return EResultadoRNA::SemDados;
    const int dep = modelo.VarToEnabledIndex(modelo.Resultados.VarDep);
    Eigen::MatrixXd itens(valores.rows(), nvc - 1);
    // `c` counts input columns and `pos` enabled variables, and they part at the dependent: with
    // nvc = 4 and the dependent at position 1, positions 0, 2 and 3 fill columns 0, 1 and 2.
    int c = 0;
    for (int pos = 0; pos < nvc; ++pos) {
        if (pos == dep)
            continue;
        const int num = modelo.VarToNumericIndex(modelo.EnabledToVarIndex(pos));
        // Also catches a dependent that is not enabled: no position is then skipped, and the last
        // variable finds no column left.
        if (num < 0 || num >= valores.cols() || c >= nvc - 1)
            return EResultadoRNA::SemDados;
        // With limits 0 and 200, a value of 50 becomes 0.25. Values outside the limits are not
        // clamped: 300 becomes 1.5.
        itens.col(c++) = (valores.col(num).array() - rna.lInf[pos]) / (rna.lSup[pos] - rna.lInf[pos]);
    }
    return ProjetarRNA(modelo, itens, estimativas);
}

// The seed depends on the network's index alone, so neither the number of threads nor the order
// they work in changes a network's start.
std::uint64_t SementeBagging(int i) { return 0x5EEDBA66ull * 1000003ull + static_cast<std::uint64_t>(i); }

// Works on a copy of the model, whose training settings it overwrites, and never uses the envelope
// data. Falha is set to a network's index when a training fails and to -1 on success; the other
// returns leave it as it was.
EResultadoRNA TreinarBagging(CCopiaModelo& copia, const CParametrosBagging& parametros,
                             const std::atomic<bool>* parar, const std::function<void(int)>& concluida,
                             CResultadoBagging& resultado)
{
    const int n = parametros.redes;
    if (n < 1)
        return EResultadoRNA::Falhou;
    // The preparation writes the copy's scaling limits, the training nothing.
    CModeloRNA& rna = copia.Modelo.RNA;
    rna.k = parametros.epocas;
    rna.FatorConv = parametros.taxa;
    rna.toler = parametros.tolerancia;
    NEWMAT::Matrix X, Y;
    if (const EResultadoRNA prep = DadosTreino(copia.Modelo, copia.Dados, X, Y, false); prep != EResultadoRNA::Ok)
        return prep;

    nn::Library lib;
    TrainingFn training = nullptr;
    if (const EResultadoRNA r = Carregar(lib, training, "training"); r != EResultadoRNA::Ok)
        return r;
    const SementeFn semente = lib.Semente();
    if (!semente)
        return EResultadoRNA::SemRotina;

    // Every NEWMAT object is made here, before the threads start; the library guards its own use.
    struct Rede
    {
        NEWMAT::Matrix arq, W1, W2;
        NEWMAT::ColumnVector crit;
        ParametrosTreino p;
        int resultado = -1;
    };
    std::vector<Rede> redes(static_cast<std::size_t>(n));
    for (Rede& r : redes) {
        r.arq = MontarArquiteturaRNA(rna);
        r.p = MontarParametrosTreino(rna);
    }
    std::atomic<int> proxima{0};
    std::atomic<bool> falhou{false};
    const ContextoBagging contexto{parar, &parametros.pulso};
    auto trabalhar = [&]() {
        for (;;) {
            // Each index is handed out once, so a Rede is touched by one thread only and needs no
            // lock. The counter goes past n as the threads run out of work.
            const int i = proxima.fetch_add(1);
            if (i >= n || falhou.load() || (parar && parar->load()))
                return;
            thr::unitStarts();
            Rede& r = redes[static_cast<std::size_t>(i)];
            // Seeded on the same thread, right before the training that draws from it.
            semente(SementeBagging(i));
            // X and Y are shared by all the trainings, while weights, criteria and parameters are
            // each network's own. The const_cast only fits the library's signature:
            // ProgressoBagging reads the context as const.
            r.resultado = training(r.arq, r.W1, r.W2, X, Y, &r.p, r.crit, rna.metodo,
                                   const_cast<ContextoBagging*>(&contexto), ProgressoBagging);
            if (r.resultado != 0) {
                falhou = true;
            } else if (parar && parar->load()) {
                // The stop ends a network's training early as a success: it is not done.
                return;
            } else if (concluida) {
                // Called from the thread that trained the network, in the order they finish, not
                // by index.
                concluida(i);
            }
        }
    };
    // hardware_concurrency may return 0, hence the floor of 1. With 8 processors and 5 networks, 5
    // threads train: this one and 4 more.
    int threads = parametros.threads > 0 ? parametros.threads
                                         : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    threads = std::min(threads, n);
    // This thread trains too; a thread the system refuses to start leaves its networks to the
    // others, which take the next one as they finish. While the others train, the caller still
    // gets its pulse from this thread.
    thr::workTogether(threads - 1, trabalhar, parametros.pulso);

    // A network that never ran keeps -1, which is not 0 either, so `falhou` is what tells a failed
    // training from a stop.
    for (int i = 0; i < n; ++i)
        if (redes[static_cast<std::size_t>(i)].resultado != 0 && falhou.load()) {
            resultado.Falha = i;
            return EResultadoRNA::Falhou;
        }
    // A stop requested after the last network finished still discards the run.
    if (parar && parar->load())
        return EResultadoRNA::Interrompido;
    const int nh = rna.NEUROh, nvc = copia.Modelo.Resultados.NvConsid;
    NEWMAT::Matrix pesos(nh + 1 + nh * nvc, n);
    pesos = 0.0;
    resultado.Criterios.assign(static_cast<std::size_t>(n), {});
    for (int i = 0; i < n; ++i) {
        const Rede& r = redes[static_cast<std::size_t>(i)];
        // The shapes are checked before the elements are read, since the packing below indexes by
        // the model's sizes.
        if (r.W1.Nrows() != nh || r.W1.Ncols() != nvc || r.W2.Ncols() != nh + 1)
            return EResultadoRNA::Falhou;
        int k = 0;
        for (int c = 0; c < nh + 1; ++c)
            pesos.element(k++, i) = r.W2.element(0, c);
        for (int a = 0; a < nh; ++a)
            for (int c = 0; c < nvc; ++c)
                pesos.element(k++, i) = r.W1.element(a, c);
        for (int e = 0; e < r.crit.Nrows(); ++e)
            resultado.Criterios[static_cast<std::size_t>(i)].push_back(r.crit.element(e));
    }
    // Reached only when every network was packed, so Pesos never holds a partial set.
    resultado.Pesos = pesos;
    resultado.Falha = -1;
    return EResultadoRNA::Ok;
}
