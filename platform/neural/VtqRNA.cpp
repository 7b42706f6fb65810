// The C exports of libvtqRNA.so. NEWMAT keeps global state, so every touch of a NEWMAT matrix here
// runs under one lock; the numerics run on Eigen copies outside it, so several threads may train
// at once. No exception leaves an export and nothing is printed.
#include "platform/neural/Rede.h"

#include <mutex>
#include <new>

// Lets C callers train, evaluate and prune a network with one hidden layer whose weights and data
// they hold in NEWMAT matrices. These three exports copy their matrices to Eigen, check shapes and
// finiteness, pack the weights into the single vector theta through readNetwork, and leave the
// computing to nn::train, nn::evaluate or nn::prune. Results go into the caller's matrices last,
// so a refused call changes none of them. How a training ended is kept per thread, so vtqRNA_saida
// must be called on the thread that trained.
#define VTQ_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Not recursive, so it must be free while nn::train and nn::prune run: a progress callback that
// calls back into these exports would otherwise deadlock.
std::mutex g_newmat;

// How this thread's last training ended (vtqRNA_saida).
thread_local int t_saida = SAIDA_NENHUMA;
// Only training writes this pair; neteval1 and obsprune leave the outcome of the last training
// readable.
thread_local int t_epoca = 0;

// There is no default label, so a compiler can warn when nn::Exit gains a value that has no code
// here; a value outside the enumeration falls through to SAIDA_NENHUMA.
int codigoSaida(nn::Exit e)
{
    switch (e) {
    case nn::Exit::MaxIter: return SAIDA_EPOCAS;
    case nn::Exit::CritMin: return SAIDA_TOLERANCIA;
    case nn::Exit::Converged: return SAIDA_CONVERGIU;
    case nn::Exit::Stall: return SAIDA_ESTAGNOU;
    case nn::Exit::Stopped: return SAIDA_INTERROMPIDO;
    case nn::Exit::Diverged: return SAIDA_DIVERGIU;
    }
    return SAIDA_NENHUMA;
}

using RowMajor = Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;

// Call with g_newmat held. NEWMAT stores a full matrix row by row, hence the row-major map; the
// returned matrix is a copy that stays valid after the lock is released.
Eigen::MatrixXd toEigen(const NEWMAT::Matrix& m)
{
    // An empty matrix keeps its shape without its store being looked at; readNetwork later takes
    // empty weights as a request for none.
    if (m.Nrows() == 0 || m.Ncols() == 0)
        return Eigen::MatrixXd(m.Nrows(), m.Ncols());
    return Eigen::Map<const RowMajor>(m.Store(), m.Nrows(), m.Ncols());
}

// Call with g_newmat held. The destination takes the shape of e, whatever size it had before.
void toNewmat(const Eigen::MatrixXd& e, NEWMAT::Matrix& m)
{
    m.ReSize(static_cast<int>(e.rows()), static_cast<int>(e.cols()));
    if (e.size() > 0)
        Eigen::Map<RowMajor>(m.Store(), e.rows(), e.cols()) = e;
}

bool isLinear(double code) { return code == 'L'; }

// Builds the network from the architecture and the weights; empty weights leave theta empty.
int readNetwork(const Eigen::MatrixXd& arch, const Eigen::MatrixXd& w1, const Eigen::MatrixXd& w2, int inputs,
                nn::Network& net)
{
    // At least one hidden unit and one input are required, which also means that valid weight
    // matrices can never be empty.
    if (arch.rows() != 2 || arch.cols() < 1 || inputs < 1)
        return RNA_FORMATO;
    net.inputs = inputs;
    net.hidden = static_cast<int>(arch.cols());
    net.hiddenLinear = isLinear(arch(0, 0));
    net.outputLinear = isLinear(arch(1, 0));
    // Both must be empty to count as "no weights given". If only one is, the shape test below
    // refuses the pair, since hidden + 1 and inputs + 1 are at least 2.
    if (w1.size() == 0 && w2.size() == 0) {
        net.theta.resize(0);
        return RNA_OK;
    }
    if (w1.rows() != net.hidden || w1.cols() != inputs + 1 || w2.rows() != 1 || w2.cols() != net.hidden + 1)
        return RNA_FORMATO;
    if (!w1.allFinite() || !w2.allFinite())
        return RNA_NAO_FINITO;
    net.theta.resize(net.weightCount());
    // theta holds W2 first, bias last, then W1 row by row. With 2 inputs and 3 hidden units, W2
    // fills the first 4 places and each row of W1 takes 3, so row 2 begins 6 places after
    // w1Start(). writeNetwork must unpack in this same order.
    net.theta.head(net.hidden + 1) = w2.row(0).transpose();
    for (int j = 0; j < net.hidden; ++j)
        net.theta.segment(net.w1Start() + j * (inputs + 1), inputs + 1) = w1.row(j).transpose();
    return RNA_OK;
}

void writeNetwork(const nn::Network& net, Eigen::MatrixXd& w1, Eigen::MatrixXd& w2)
{
    w2 = net.theta.head(net.hidden + 1).transpose();
    w1.resize(net.hidden, net.inputs + 1);
    for (int j = 0; j < net.hidden; ++j)
        w1.row(j) = net.theta.segment(net.w1Start() + j * (net.inputs + 1), net.inputs + 1).transpose();
}

// One observation per column: 3 inputs and 50 observations need x of 3 x 50 and y of 1 x 50.
// Shapes are judged first, so data with both faults gives RNA_FORMATO.
int checkData(const Eigen::MatrixXd& x, const Eigen::MatrixXd& y)
{
    if (x.rows() < 1 || x.cols() < 1 || y.rows() != 1 || y.cols() != x.cols())
        return RNA_FORMATO;
    if (!x.allFinite() || !y.allFinite())
        return RNA_NAO_FINITO;
    return RNA_OK;
}

// mat[0] points at the start of one contiguous block, so a single map fills every row. The result
// is null when mmake gives null, as it does for a dimension below 1; otherwise the caller frees it
// with mfree.
MatrizLinhas* rowMatrix(const Eigen::MatrixXd& e)
{
    MatrizLinhas* m = mmake(static_cast<int>(e.rows()), static_cast<int>(e.cols()));
    if (m)
        Eigen::Map<RowMajor>(m->mat[0], e.rows(), e.cols()) = e;
    return m;
}

}  // namespace

VTQ_EXPORT int training(NEWMAT::Matrix& arquitetura, NEWMAT::Matrix& W1, NEWMAT::Matrix& W2,
                        NEWMAT::Matrix& entradas, NEWMAT::Matrix& alvos, ParametrosTreino* parametros,
                        NEWMAT::ColumnVector& criterio, int metodo, void* contexto, TrainingProgressFn progresso)
{
    // Cleared before the first check, so a refused call does not leave the outcome of an earlier
    // training behind.
    t_saida = SAIDA_NENHUMA;
    t_epoca = 0;
    try {
        if (!parametros)
            return RNA_PARAMETROS;
        if (parametros->maxiter < 1 || metodo < RNA_LM || metodo > RNA_RPE_EFRA)
            return RNA_PARAMETROS;
        Eigen::MatrixXd arch, w1, w2, x, y;
        {
            // The lock covers just the copying; this block ends before the long computation
            // starts.
            std::lock_guard lock(g_newmat);
            arch = toEigen(arquitetura);
            w1 = toEigen(W1);
            w2 = toEigen(W2);
            x = toEigen(entradas);
            y = toEigen(alvos);
        }
        if (const int c = checkData(x, y))
            return c;
        nn::Network net;
        if (const int c = readNetwork(arch, w1, w2, static_cast<int>(x.rows()), net))
            return c;
        // An empty theta is readNetwork's sign that the caller gave no weights.
        if (net.theta.size() == 0)
            nn::randomize(net);
        int epoca = 1;
        double ultimo = 0.0;
        const nn::TrainResult r = nn::train(
            net, x, y.row(0), *parametros, metodo,
            [&](int epoch, double crit, double grad) {
                // Kept for the calls within an epoch: once epoch 4 is reported, they pass 5 as the
                // epoch in progress along with epoch 4's criterion. Before any epoch has ended
                // they pass 1 and 0.0.
                epoca = epoch + 1;
                ultimo = crit;
                if (!progresso)
                    return false;
                int stop = 0;
                progresso(contexto, 1, epoch, 0.0, crit, grad, &stop);
                return stop != 0;
            },
            nullptr,
            // Within an epoch: nothing to show, only the stop request to read.
            [&] {
                if (!progresso)
                    return false;
                int stop = 0;
                progresso(contexto, 0, epoca, 0.0, ultimo, 0.0, &stop);
                return stop != 0;
            });
        // Recorded before the divergence return below, so vtqRNA_saida can answer after
        // RNA_DIVERGIU too. If 7 epochs ran before a divergence, it reports epoch 8.
        t_saida = codigoSaida(r.exit);
        // A divergence happened in the epoch after the last one that ran.
        t_epoca = r.exit == nn::Exit::Diverged ? r.epochs + 1 : r.epochs;
        // Leaves before anything is written: the weights, criterio and maxiter stay as the caller
        // gave them.
        if (r.exit == nn::Exit::Diverged)
            return RNA_DIVERGIU;
        writeNetwork(net, w1, w2);
        std::lock_guard lock(g_newmat);
        toNewmat(w1, W1);
        toNewmat(w2, W2);
        criterio.ReSize(static_cast<int>(r.criteria.size()));
        for (std::size_t i = 0; i < r.criteria.size(); ++i)
            criterio.Store()[i] = r.criteria[i];
        // Overwrites the request with the epochs run. A caller that asked for 100 and stopped
        // after 37 must set maxiter again before reusing the record, or the next training is
        // limited to 37.
        parametros->maxiter = r.epochs;
        return RNA_OK;
    } catch (const std::bad_alloc&) {
        return RNA_MEMORIA;
    } catch (...) {
        return RNA_INTERNO;
    }
}

VTQ_EXPORT int neteval1(NEWMAT::Matrix& arquitetura, NEWMAT::Matrix& W1, NEWMAT::Matrix& W2,
                        NEWMAT::Matrix& entradas, NEWMAT::Matrix& saida, int /*escala*/)
{
    try {
        Eigen::MatrixXd arch, w1, w2, x;
        {
            std::lock_guard lock(g_newmat);
            arch = toEigen(arquitetura);
            w1 = toEigen(W1);
            w2 = toEigen(W2);
            x = toEigen(entradas);
        }
        // Missing weights are refused here because readNetwork accepts them, as training needs,
        // and would leave nothing to evaluate.
        if (x.rows() < 1 || x.cols() < 1 || w1.size() == 0)
            return RNA_FORMATO;
        if (!x.allFinite())
            return RNA_NAO_FINITO;
        nn::Network net;
        if (const int c = readNetwork(arch, w1, w2, static_cast<int>(x.rows()), net))
            return c;
        const Eigen::MatrixXd out = nn::evaluate(net, x);
        // The inputs were copied at the start, so saida may even be the same matrix as entradas.
        std::lock_guard lock(g_newmat);
        toNewmat(out, saida);
        return RNA_OK;
    } catch (const std::bad_alloc&) {
        return RNA_MEMORIA;
    } catch (...) {
        return RNA_INTERNO;
    }
}

VTQ_EXPORT int obsprune(NEWMAT::Matrix& arquitetura, NEWMAT::Matrix& W1, NEWMAT::Matrix& W2,
                        NEWMAT::Matrix& entradas, NEWMAT::Matrix& alvos, ParametrosTreino* parametros,
                        ParametrosPrune* prune, NEWMAT::Matrix* entradasValidacao, NEWMAT::Matrix* alvosValidacao,
                        NEWMAT::ColumnVector& criterio, void* contexto, ObsPruneProgressFn progresso)
{
    try {
        // The percentage test is written as a negated range so that NaN, which fails every
        // comparison, is refused as well. Zero iterations are allowed.
        if (!parametros || !prune || prune->iterations < 0 || !(prune->percentage >= 0 && prune->percentage < 100))
            return RNA_PARAMETROS;
        Eigen::MatrixXd arch, w1, w2, x, y, xv, yv;
        // Both pointers are needed; one alone counts as having no validation data.
        const bool validation = entradasValidacao && alvosValidacao;
        {
            std::lock_guard lock(g_newmat);
            arch = toEigen(arquitetura);
            w1 = toEigen(W1);
            w2 = toEigen(W2);
            x = toEigen(entradas);
            y = toEigen(alvos);
            if (validation) {
                xv = toEigen(*entradasValidacao);
                yv = toEigen(*alvosValidacao);
            }
        }
        if (const int c = checkData(x, y))
            return c;
        if (validation) {
            if (const int c = checkData(xv, yv))
                return c;
            if (xv.rows() != x.rows())
                return RNA_FORMATO;
        }
        // Pruning needs weights to start from, and readNetwork alone would let two empty matrices
        // through.
        if (w1.size() == 0)
            return RNA_FORMATO;
        nn::Network net;
        if (const int c = readNetwork(arch, w1, w2, static_cast<int>(x.rows()), net))
            return c;
        const Eigen::RowVectorXd yr = y.row(0);
        const Eigen::RowVectorXd yvr = validation ? Eigen::RowVectorXd(yv.row(0)) : Eigen::RowVectorXd();

        // Hands the steps so far to the callback; returns true when it asks to stop.
        int passos = 0;
        // Rebuilds the records from the whole history at each call, one column per step. passos is
        // set before the callback is tested because the calls made within a step pass it on.
        auto report = [&](const std::vector<nn::PruneStep>& steps, int first) {
            passos = static_cast<int>(steps.size());
            if (!progresso)
                return false;
            const Eigen::Index s = static_cast<Eigen::Index>(steps.size());
            Eigen::MatrixXd tr(1, s), va(1, s), fp(1, s), w(net.weightCount(), s);
            for (Eigen::Index k = 0; k < s; ++k) {
                const nn::PruneStep& st = steps[static_cast<std::size_t>(k)];
                tr(0, k) = st.training;
                va(0, k) = st.validation;
                fp(0, k) = st.fpe;
                w.col(k) = st.weights;
            }
            MatrizLinhas* m[4] = {rowMatrix(tr), rowMatrix(va), rowMatrix(fp), rowMatrix(w)};
            int ok = 1;
            // If one of the matrices could not be made, the callback is skipped and ok stays 1, so
            // pruning carries on. An empty history ends the same way, as mmake refuses zero
            // columns.
            if (m[0] && m[1] && m[2] && m[3])
                ok = progresso(contexto, first, static_cast<int>(s), validation ? 1 : 0, m[0], m[1], m[2], m[3]);
            // Frees all four whether or not the callback ran; mfree accepts the null ones. The
            // receiver must therefore copy what it wants to keep.
            for (MatrizLinhas* p : m)
                mfree(p);
            return ok == 0;
        };
        const std::vector<nn::PruneStep> steps =
            nn::prune(net, x, yr, validation ? &xv : nullptr, validation ? &yvr : nullptr, *parametros,
                      prune->iterations, prune->percentage,
                      [&](const std::vector<nn::PruneStep>& so) { return report(so, 0); },
                      // Within a step: no records, only the answer whether to go on.
                      [&] {
                          return progresso && progresso(contexto, 2, passos, validation ? 1 : 0, nullptr, nullptr,
                                                        nullptr, nullptr) == 0;
                      });
        // The closing call with the complete records. Its answer is ignored, as nothing is left to
        // stop, and it comes before the lock so that the receiver can use the exports.
        report(steps, 1);
        std::lock_guard lock(g_newmat);
        criterio.ReSize(static_cast<int>(steps.size()));
        for (std::size_t i = 0; i < steps.size(); ++i)
            criterio.Store()[i] = steps[i].training;
        return RNA_OK;
    } catch (const std::bad_alloc&) {
        return RNA_MEMORIA;
    } catch (...) {
        return RNA_INTERNO;
    }
}

// Resets the calling thread's generator of random start weights (tests, and bagging's one seed
// per network).
VTQ_EXPORT void vtqRNA_semente(std::uint64_t semente) { nn::reseed(semente); }

// How the calling thread's last training ended (SaidaTreino) and its epoch.
VTQ_EXPORT int vtqRNA_saida(int* epoca)
{
    // A null epoca asks only how the training ended.
    if (epoca)
        *epoca = t_epoca;
    return t_saida;
}
