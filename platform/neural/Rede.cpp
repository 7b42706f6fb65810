/*
 * Computes the outputs and derivatives of a one-hidden-layer network, fits its weights and prunes
 * them. The forward pass feeds the criterion and the Jacobian; training turns these into weight
 * steps by one of several methods, and pruning alternates between removing weights and retraining
 * the rest by calling the training itself. All of them share one weight order, output weights
 * before hidden rows, so Jacobian columns, masks and steps are indexed alike. Observations are
 * columns of the input matrix. A time-limited pulse lets the caller stop long work between its
 * pieces.
 */
#include "platform/neural/Rede.h"
#include "platform/threads/LoadedTls.h"

#include <Eigen/Cholesky>
#include <Eigen/LU>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <numeric>

namespace nn {

namespace {

// Its alignment is the library's whole thread-local block's (see LoadedTls.h).
alignas(kLoadedTlsAlign) thread_local std::uint64_t t_state = kSementeInicial;

// The state belongs to the calling thread, so reseed affects only draws made later on that same
// thread.
std::uint64_t nextRandom()
{
    // splitmix64: small, fast and the same on every platform.
    std::uint64_t z = (t_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

struct Forward
{
    Eigen::MatrixXd a;       // hidden sums, hidden x n
    Eigen::MatrixXd h;       // hidden outputs
    Eigen::RowVectorXd o;    // output sums
    Eigen::RowVectorXd out;  // outputs
};

// A view into theta, not a copy: it is valid only while theta is neither resized nor destroyed.
// With 3 inputs and 2 hidden units, theta has 11 values; row 0 of the view is values 3 to 6 and
// row 1 is values 7 to 10.
Eigen::Map<const Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>> w1Of(const Network& net)
{
    return {net.theta.data() + net.w1Start(), net.hidden, net.inputs + 1};
}

// Each column of x is one observation. The last column of W1 holds the hidden biases and is added
// to every column of the sums; the output bias is theta(hidden).
void forward(const Network& net, const Eigen::MatrixXd& x, Forward& f)
{
    const auto w1 = w1Of(net);
    f.a = w1.leftCols(net.inputs) * x;
    f.a.colwise() += w1.col(net.inputs);
    f.h = net.hiddenLinear ? f.a : Eigen::MatrixXd(f.a.array().tanh());
    f.o = net.theta.head(net.hidden).transpose() * f.h;
    f.o.array() += net.theta(net.hidden);
    f.out = net.outputLinear ? f.o : Eigen::RowVectorXd(f.o.array().tanh());
}

bool allFinite(const Eigen::VectorXd& v) { return v.allFinite(); }

// Hands the caller's pulse on once 20 ms have passed since the work began or since the last
// pulse: reading the clock costs nothing next to a piece of the work, a call into the program
// (which may handle its window's events) does, and work that ends sooner needs none. Once it has
// asked to stop, it keeps saying so.
class Pulser
{
public:
    explicit Pulser(const Pulse& pulse) : m_pulse(pulse), m_last(std::chrono::steady_clock::now()) {}

    bool stop()
    {
        if (m_stopped || !m_pulse)
            return m_stopped;
        const auto now = std::chrono::steady_clock::now();
        if (now - m_last < std::chrono::milliseconds(20))
            return false;
        m_last = now;
        m_stopped = m_pulse();
        return m_stopped;
    }

private:
    // Held by reference, so the caller's pulse must outlive the Pulser. An empty pulse never asks
    // to stop.
    const Pulse& m_pulse;
    std::chrono::steady_clock::time_point m_last;
    bool m_stopped = false;
};

// J'J by dot products of the Jacobian's contiguous columns: for these shapes (hundreds of rows,
// tens of columns) several times faster than a blocked product, whose blocking depends on cache
// sizes that virtual machines misreport. False when the pulse asked to stop half-way.
bool gram(const Eigen::MatrixXd& j, Eigen::MatrixXd& h, Pulser& pulser)
{
    const Eigen::Index p = j.cols();
    h.resize(p, p);
    for (Eigen::Index a = 0; a < p; ++a) {
        if (pulser.stop())
            return false;
        // The product is symmetric, so each pair of columns is multiplied once and written to both
        // halves.
        for (Eigen::Index b = 0; b <= a; ++b)
            h(a, b) = h(b, a) = j.col(a).dot(j.col(b));
    }
    return true;
}

}  // namespace

void reseed(std::uint64_t seed) { t_state = seed; }

void randomize(Network& net)
{
    net.theta.resize(net.weightCount());
    // The top 53 bits fill a double's precision exactly; scaled by 2^-53 they lie in [0, 1), and
    // the shift makes that [-0.5, 0.5).
    for (Eigen::Index i = 0; i < net.theta.size(); ++i)
        net.theta(i) = static_cast<double>(nextRandom() >> 11) * 0x1.0p-53 - 0.5;
}

Eigen::RowVectorXd evaluate(const Network& net, const Eigen::MatrixXd& x)
{
    Forward f;
    forward(net, x, f);
    return f.out;
}

// Applies the chain rule backwards from the output, one weight per column. The derivative of tanh
// is taken from its value, 1 - tanh², so the forward pass's results are enough.
void jacobian(const Network& net, const Eigen::MatrixXd& x, Eigen::MatrixXd& jac, Eigen::RowVectorXd& out)
{
    Forward f;
    forward(net, x, f);
    const Eigen::Index n = x.cols();
    const int nh = net.hidden, ni = net.inputs;
    // d out / d o
    Eigen::RowVectorXd dOut = net.outputLinear ? Eigen::RowVectorXd::Ones(n)
                                               : Eigen::RowVectorXd(1.0 - f.out.array().square());
    jac.resize(n, net.weightCount());
    jac.leftCols(nh) = (f.h.array().rowwise() * dOut.array()).transpose();
    jac.col(nh) = dOut.transpose();
    for (int j = 0; j < nh; ++j) {
        // Derivative of the output with respect to hidden sum j. Multiplied by an input it gives
        // that input's weight column; alone it gives the bias column.
        Eigen::RowVectorXd c = dOut * net.theta(j);
        if (!net.hiddenLinear)
            c.array() *= 1.0 - f.h.row(j).array().square();
        const int base = net.w1Start() + j * (ni + 1);
        for (int i = 0; i < ni; ++i)
            jac.col(base + i) = (c.array() * x.row(i).array()).transpose();
        jac.col(base + ni) = c.transpose();
    }
    out = f.out;
}

// The network is evaluated for all observations and the first `skip` are left out of the error.
// Squared errors summing to 8 over 4 counted observations give 8 / (2 * 4) = 1 without decay. At
// least one observation must remain after the skip.
double criterion(const Network& net, const Eigen::MatrixXd& x, const Eigen::RowVectorXd& y, double decay, int skip)
{
    const Eigen::Index n = x.cols() - skip;
    const Eigen::RowVectorXd e = y.tail(n) - evaluate(net, x).tail(n);
    return (e.squaredNorm() + decay * net.theta.squaredNorm()) / (2.0 * static_cast<double>(n));
}

namespace {

// Gradient (of the output) for one observation.
void psiOf(const Network& net, const Eigen::VectorXd& xt, Eigen::VectorXd& psi, double& out)
{
    // The same derivatives as jacobian, in the same weight order, for a single column. The
    // recursive methods need them anew after each weight change, so a whole Jacobian would be out
    // of date after its first row.
    const int nh = net.hidden, ni = net.inputs;
    const auto w1 = w1Of(net);
    Eigen::VectorXd a = w1.leftCols(ni) * xt + w1.col(ni);
    Eigen::VectorXd h = net.hiddenLinear ? a : Eigen::VectorXd(a.array().tanh());
    const double o = net.theta.head(nh).dot(h) + net.theta(nh);
    out = net.outputLinear ? o : std::tanh(o);
    const double dOut = net.outputLinear ? 1.0 : 1.0 - out * out;
    psi.resize(net.weightCount());
    psi.head(nh) = dOut * h;
    psi(nh) = dOut;
    for (int j = 0; j < nh; ++j) {
        double c = dOut * net.theta(j);
        if (!net.hiddenLinear)
            c *= 1.0 - h(j) * h(j);
        const int base = net.w1Start() + j * (ni + 1);
        psi.segment(base, ni) = c * xt;
        psi(base + ni) = c;
    }
}

// A null mask holds no weight. Otherwise it must have an entry for each element of v.
void applyMask(Eigen::VectorXd& v, const std::vector<bool>* mask)
{
    if (!mask)
        return;
    for (Eigen::Index i = 0; i < v.size(); ++i)
        if ((*mask)[static_cast<std::size_t>(i)])
            v(i) = 0.0;
}

}  // namespace

TrainResult train(Network& net, const Eigen::MatrixXd& x, const Eigen::RowVectorXd& y, const ParametrosTreino& p,
                  int method, const EpochHook& hook, const std::vector<bool>* mask, const Pulse& pulse)
{
    TrainResult r;
    Pulser pulser(pulse);
    // At least one observation is kept for the error, however large the skip; x itself must have a
    // column.
    const int skip = std::clamp(p.skip, 0, static_cast<int>(x.cols()) - 1);
    const Eigen::Index n = x.cols() - skip;
    const double nd = static_cast<double>(n);
    const int pcount = net.weightCount();
    const double decay = std::max(0.0, p.D);
    const int repeat = p.repeat > 0 ? p.repeat : 5;
    applyMask(net.theta, mask);

    double crit = criterion(net, x, y, decay, skip);
    if (!std::isfinite(crit)) {
        r.exit = Exit::Diverged;
        return r;
    }
    // Training counts as diverged once the criterion passes 1e12 times its start value. The tiny
    // floor keeps a start of exactly zero from giving a limit of zero.
    const double limit = std::max(crit, 1e-300) * 1e12;
    // Carried from epoch to epoch, so each Levenberg-Marquardt search starts from the damping that
    // last worked.
    double lambda = p.lambda > 0 ? p.lambda : 1.0;
    Eigen::VectorXd lastStep = Eigen::VectorXd::Zero(pcount);
    Eigen::MatrixXd P;
    // Only the recursive prediction error methods use P. The test relies on their codes being
    // numbered from RNA_RPE_FF upwards. A large p0 lets the first observations move the weights
    // far.
    if (method >= RNA_RPE_FF)
        P = Eigen::MatrixXd::Identity(pcount, pcount) * (p.p0 > 0 ? p.p0 : 10.0);
    int flat = 0;
    Eigen::MatrixXd jac;
    Eigen::RowVectorXd out;
    Eigen::VectorXd psi;

    for (int epoch = 1; epoch <= p.maxiter; ++epoch) {
        const double before = crit;
        // Serves as the way back after a stop or a failed search, as the base of each trial step,
        // and for measuring the epoch's step.
        const Eigen::VectorXd thetaBefore = net.theta;
        // A stop within the epoch keeps the network of the epoch before.
        auto stopped = [&] {
            net.theta = thetaBefore;
            r.exit = Exit::Stopped;
            return r;
        };
        double gradMax = 0;
        bool stalled = false;
        if (method == RNA_LM || method == RNA_BP_BATCH) {
            jacobian(net, x, jac, out);
            if (pulser.stop())
                return stopped();
            Eigen::VectorXd e = (y - out).transpose();
            // A zero error removes an observation's share from J'e without reshaping the Jacobian:
            // with a skip of 3, its first three rows add nothing to g.
            if (skip > 0)
                e.head(skip).setZero();
            // Descent direction of the criterion times n.
            Eigen::VectorXd g = jac.transpose() * e - decay * net.theta;
            applyMask(g, mask);
            // g belongs to n times the criterion, so dividing by n gives the gradient of the
            // criterion itself.
            gradMax = g.lpNorm<Eigen::Infinity>() / nd;
            if (method == RNA_LM) {
                Eigen::MatrixXd h;
                if (!gram(jac, h, pulser))
                    return stopped();
                h.diagonal().array() += decay;
                if (mask)
                    for (int i = 0; i < pcount; ++i)
                        if ((*mask)[static_cast<std::size_t>(i)]) {
                            // A held weight gets the equation 1 * step = 0, its gradient having
                            // been masked to zero. This keeps the matrix solvable and cuts the
                            // weight's ties to the others.
                            h.row(i).setZero();
                            h.col(i).setZero();
                            h(i, i) = 1.0;
                        }
                bool accepted = false;
                // Raises the damping until a trial lowers the criterion. From lambda 1, two
                // failures give 4 and 16, and a success then leaves 16 / 3 for the next epoch.
                // More damping means a shorter step, closer to the gradient's direction.
                while (!accepted && lambda < 1e16) {
                    if (pulser.stop())
                        return stopped();
                    // Copied afresh for each trial; otherwise the lambdas of earlier trials would
                    // add up on the diagonal.
                    Eigen::MatrixXd a = h;
                    a.diagonal().array() += lambda;
                    Eigen::VectorXd step = a.ldlt().solve(g);
                    applyMask(step, mask);
                    net.theta = thetaBefore + step;
                    const double c = criterion(net, x, y, decay, skip);
                    if (std::isfinite(c) && c < crit) {
                        crit = c;
                        accepted = true;
                        lambda = std::max(lambda / 3.0, 1e-12);
                    } else {
                        lambda *= 4.0;
                    }
                }
                // No damping below the cap helped, so the old weights return. The epoch is still
                // recorded and reported before the stall ends training.
                if (!accepted) {
                    net.theta = thetaBefore;
                    stalled = true;
                }
            } else {
                // Gradient step plus a share alpha of the previous step (momentum). g is a sum
                // over the observations, hence the division by n.
                lastStep = (p.eta / nd) * g + p.alpha * lastStep;
                applyMask(lastStep, mask);
                net.theta += lastStep;
            }
        } else if (method == RNA_BP_RECURSIVO || method >= RNA_RPE_FF) {
            // Weights change after each observation, so the order of the columns matters. P and
            // lastStep carry over into the next epoch.
            for (Eigen::Index t = skip; t < x.cols(); ++t) {
                if (pulser.stop())
                    return stopped();
                double o;
                psiOf(net, x.col(t), psi, o);
                applyMask(psi, mask);
                const double e = y(t) - o;
                if (method == RNA_BP_RECURSIVO) {
                    lastStep = p.eta * e * psi + p.alpha * lastStep;
                    net.theta += lastStep;
                    continue;
                }
                const Eigen::VectorXd pp = P * psi;
                const double s = psi.dot(pp);
                if (method == RNA_RPE_FF) {
                    // The forgetting factor weighs older observations down geometrically; at 0.995
                    // the memory spans about 1 / (1 - 0.995) = 200 observations.
                    const double ff = p.fflambda > 0 ? p.fflambda : 0.995;
                    const Eigen::VectorXd k = pp / (ff + s);
                    net.theta += k * e;
                    P = (P - k * pp.transpose()) / ff;
                } else if (method == RNA_RPE_CT) {
                    const Eigen::VectorXd k = pp / (1.0 + s);
                    net.theta += k * e;
                    P -= k * pp.transpose();
                    const double amin = p.alpha_min > 0 ? p.alpha_min : 1e-3;
                    const double amax = p.alpha_max > amin ? p.alpha_max : 10.0;
                    // Scales the trace to amax - amin, then adds amin to each diagonal element, so
                    // P neither dies out nor blows up. With the defaults the scaled trace is 10 -
                    // 0.001 = 9.999.
                    const double tr = P.trace();
                    if (tr > 0)
                        P *= (amax - amin) / tr;
                    P.diagonal().array() += amin;
                } else {
                    const double ga = (p.alpha > 0 && p.alpha <= 1) ? p.alpha : 0.5;
                    const double ef = p.eflambda > 0 ? p.eflambda : 0.995;
                    const Eigen::VectorXd k = ga * pp / (1.0 + s);
                    net.theta += k * e;
                    // Dividing by ef lets P grow, the delta term holds back large values through P
                    // squared, and beta keeps adding to the diagonal so that adaptation does not
                    // fade.
                    P = P / ef - k * pp.transpose() - p.delta * P * P;
                    P.diagonal().array() += p.beta;
                }
                // Rounding slowly makes P unsymmetric, which the updates assume it is not. eval()
                // is needed because the transpose would otherwise read elements already
                // overwritten.
                P = 0.5 * (P + P.transpose()).eval();
                applyMask(net.theta, mask);
            }
        } else {
            r.exit = Exit::Diverged;
            return r;
        }
        // The Levenberg-Marquardt search has already set crit for the weights it kept.
        if (method != RNA_LM)
            crit = criterion(net, x, y, decay, skip);
        if (!std::isfinite(crit) || crit > limit || !allFinite(net.theta)) {
            r.exit = Exit::Diverged;
            return r;
        }
        // The recursive methods have no batch gradient yet, so it is computed here at the epoch's
        // final weights. For the two batch methods gradMax is that of the weights the epoch
        // started from.
        if (method != RNA_LM && method != RNA_BP_BATCH) {
            jacobian(net, x, jac, out);
            Eigen::VectorXd e = (y - out).transpose();
            if (skip > 0)
                e.head(skip).setZero();
            Eigen::VectorXd g = jac.transpose() * e - decay * net.theta;
            applyMask(g, mask);
            gradMax = g.lpNorm<Eigen::Infinity>() / nd;
        }
        r.epochs = epoch;
        r.criteria.push_back(crit);
        const double change = before - crit;
        const double stepMax = (net.theta - thetaBefore).lpNorm<Eigen::Infinity>() /
                               (1.0 + net.theta.lpNorm<Eigen::Infinity>());
        // Counts epochs in a row without enough gain; a rise counts too, its change being
        // negative. With critterm 1e-6 and a criterion of 1, a gain up to 2e-6 is flat.
        flat = (change <= p.critterm * (1.0 + crit)) ? flat + 1 : 0;
        // Runs before the end tests, so the last epoch is reported as well. A stop asked for here
        // keeps this epoch's weights, unlike one from the pulse.
        if (hook && hook(epoch, crit, gradMax)) {
            r.exit = Exit::Stopped;
            return r;
        }
        if (crit < p.critmin) {
            r.exit = Exit::CritMin;
            return r;
        }
        if (gradMax < p.gradterm && stepMax < p.paramterm && change >= 0 && change <= p.critterm * (1.0 + crit)) {
            r.exit = Exit::Converged;
            return r;
        }
        if (stalled || flat >= repeat) {
            r.exit = Exit::Stall;
            return r;
        }
    }
    r.exit = Exit::MaxIter;
    return r;
}

std::vector<PruneStep> prune(const Network& start, const Eigen::MatrixXd& x, const Eigen::RowVectorXd& y,
                             const Eigen::MatrixXd* xv, const Eigen::RowVectorXd* yv, const ParametrosTreino& p,
                             int iterations, double percentage,
                             const std::function<bool(const std::vector<PruneStep>&)>& hook, const Pulse& pulse)
{
    Pulser pulser(pulse);
    Network net = start;
    const int total = net.weightCount();
    const double n = static_cast<double>(x.cols());
    std::vector<bool> pruned(static_cast<std::size_t>(total), false);
    int left = total;
    std::vector<PruneStep> steps;
    ParametrosTreino lm = p;
    lm.maxiter = iterations;
    lm.critmin = 0;  // retraining runs its epochs; only a stall ends it early
    // The end tests are strict comparisons of values that cannot be negative, so a threshold of
    // zero switches them off.
    lm.gradterm = 0;
    lm.paramterm = 0;
    const double decay = std::max(0.0, p.D);

    auto record = [&]() {
        PruneStep s;
        s.training = criterion(net, x, y, decay, 0);
        s.validation = (xv && yv) ? criterion(net, *xv, *yv, 0.0, 0) : 0.0;
        // Final prediction error, which charges for the weights still in use: a training value of
        // 0.5 with 100 observations and 20 weights gives 0.5 * 120 / 80 = 0.75. It stays 0 when
        // there are not more observations than weights.
        s.fpe = (n > left) ? s.training * (n + left) / (n - left) : 0.0;
        s.weights = net.theta;
        steps.push_back(std::move(s));
        return hook && hook(steps);
    };
    if (record())
        return steps;

    Eigen::MatrixXd jac;
    Eigen::RowVectorXd out;
    while (left > 1) {
        // Inverse Gauss-Newton Hessian of the weights left, slightly damped so that it exists. A
        // stop asked for within the step drops it.
        jacobian(net, x, jac, out);
        if (pulser.stop())
            break;
        // Maps a position among the remaining weights to its index in theta. ja, h, hinv, w and
        // gone use the compact positions; pruned and net.theta use the full ones.
        std::vector<int> active;
        for (int i = 0; i < total; ++i)
            if (!pruned[static_cast<std::size_t>(i)])
                active.push_back(i);
        const int m = static_cast<int>(active.size());
        Eigen::MatrixXd ja(jac.rows(), m);
        for (int k = 0; k < m; ++k)
            ja.col(k) = jac.col(active[static_cast<std::size_t>(k)]);
        Eigen::MatrixXd h;
        if (!gram(ja, h, pulser))
            break;
        h /= n;
        h.diagonal().array() += decay / n + 1e-8 * (1.0 + h.diagonal().maxCoeff());
        // The inverse a block of columns at a time, with a pulse between blocks.
        const Eigen::LDLT<Eigen::MatrixXd> ldlt(h);
        if (pulser.stop())
            break;
        Eigen::MatrixXd hinv(m, m);
        constexpr int kBlock = 64;
        bool cut = false;
        // With 150 weights left the blocks are 64, 64 and 22 columns wide.
        for (int c0 = 0; c0 < m && !cut; c0 += kBlock) {
            const int width = std::min(kBlock, m - c0);
            Eigen::MatrixXd unit = Eigen::MatrixXd::Zero(m, width);
            for (int k = 0; k < width; ++k)
                unit(c0 + k, k) = 1.0;
            hinv.middleCols(c0, width) = ldlt.solve(unit);
            cut = pulser.stop();
        }
        if (cut)
            break;
        Eigen::VectorXd w(m);
        for (int k = 0; k < m; ++k)
            w(k) = net.theta(active[static_cast<std::size_t>(k)]);

        int remove = 1;
        if (percentage > 0)
            remove = std::max(1, static_cast<int>(std::floor(percentage / 100.0 * left)));
        // One weight is left standing at the end. At 5 percent, 50 weights lose 2 (2.5 rounded
        // down), while 10 weights still lose 1.
        remove = std::min(remove, left - 1);
        std::vector<bool> gone(static_cast<std::size_t>(m), false);
        for (int r = 0; r < remove; ++r) {
            int q = -1;
            double best = std::numeric_limits<double>::infinity();
            for (int k = 0; k < m; ++k) {
                // Written as a negated test so that a diagonal that is not a number is passed over
                // too.
                if (gone[static_cast<std::size_t>(k)] || !(hinv(k, k) > 0))
                    continue;
                // Estimated rise of the criterion if this weight is removed: 0.2 with an inverse
                // diagonal of 0.5 costs 0.04 / 1 = 0.04. The cheapest weight goes.
                const double s = w(k) * w(k) / (2.0 * hinv(k, k));
                if (s < best) {
                    best = s;
                    q = k;
                }
            }
            if (q < 0)
                break;
            // Adjust the others so that the criterion rises least, then drop q from the inverse.
            const Eigen::VectorXd col = hinv.col(q);
            // At position q the correction equals w(q) itself; the assignment after it clears what
            // rounding leaves.
            w -= (w(q) / hinv(q, q)) * col;
            w(q) = 0;
            // This leaves the inverse of the Hessian without q, so several weights can go in one
            // step without another factorization.
            hinv -= col * col.transpose() / col(q);
            hinv.row(q).setZero();
            hinv.col(q).setZero();
            gone[static_cast<std::size_t>(q)] = true;
            pruned[static_cast<std::size_t>(active[static_cast<std::size_t>(q)])] = true;
            --left;
        }
        for (int k = 0; k < m; ++k)
            net.theta(active[static_cast<std::size_t>(k)]) = gone[static_cast<std::size_t>(k)] ? 0.0 : w(k);
        if (iterations > 0) {
            // Retrains a copy, so a diverged run leaves the adjusted weights in net. The mask
            // keeps the pruned weights at zero.
            Network trial = net;
            const TrainResult tr = train(trial, x, y, lm, RNA_LM, {}, &pruned, pulse);
            if (tr.exit == Exit::Stopped)
                break;
            if (tr.exit != Exit::Diverged)
                net = trial;
        }
        // Records the pruned network after any retraining; the breaks above skip this, which is
        // how an interrupted step is dropped.
        if (record())
            break;
    }
    return steps;
}

}  // namespace nn
