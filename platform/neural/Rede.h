// The network library's own numerics on Eigen: a one-hidden-layer network with one output, its
// training methods and Optimal Brain Surgeon pruning. Internal to libvtqRNA.so.
#pragma once

#include "platform/neural/RedeNeural.h"

#include <Eigen/Core>

#include <functional>
#include <vector>

namespace nn {

// Weights as one vector: W2 (hidden + 1, bias last), then W1 row by row (inputs + 1, bias last).
struct Network
{
    int inputs = 0;
    int hidden = 0;
    bool hiddenLinear = false;
    bool outputLinear = false;
    Eigen::VectorXd theta;

    int weightCount() const { return hidden + 1 + hidden * (inputs + 1); }
    int w1Start() const { return hidden + 1; }
};

// Outputs for inputs (inputs x n).
Eigen::RowVectorXd evaluate(const Network& net, const Eigen::MatrixXd& x);

// Jacobian of the outputs with respect to the weights (n x weights) and the outputs.
void jacobian(const Network& net, const Eigen::MatrixXd& x, Eigen::MatrixXd& jac, Eigen::RowVectorXd& out);

// SSE / 2n (plus the weight decay term) from observation `skip` on.
double criterion(const Network& net, const Eigen::MatrixXd& x, const Eigen::RowVectorXd& y, double decay,
                 int skip);

enum class Exit { MaxIter, CritMin, Converged, Stall, Stopped, Diverged };

struct TrainResult
{
    Exit exit = Exit::MaxIter;
    int epochs = 0;
    std::vector<double> criteria;  // one per epoch
};

// Called after each epoch with (epoch, criterion, largest gradient element); true asks to stop.
using EpochHook = std::function<bool(int, double, double)>;

// Asked between the pieces of an epoch or of a pruning step, at most every few tens of
// milliseconds, so that a large network's long epoch still lets its caller live and stop it;
// true asks to stop.
using Pulse = std::function<bool()>;

// Trains in place. `mask` (optional, one entry per weight) marks the weights held at zero. A stop
// asked for within an epoch drops that epoch: the weights are those of the last complete one.
TrainResult train(Network& net, const Eigen::MatrixXd& x, const Eigen::RowVectorXd& y, const ParametrosTreino& p,
                  int method, const EpochHook& hook, const std::vector<bool>* mask = nullptr,
                  const Pulse& pulse = {});

// Uniform start weights in [-0.5, 0.5] from the calling thread's generator.
void randomize(Network& net);
void reseed(std::uint64_t seed);

struct PruneStep
{
    double training = 0;
    double validation = 0;
    double fpe = 0;
    Eigen::VectorXd weights;
};

// Optimal Brain Surgeon on the Gauss-Newton Hessian; step 0 is the network as given. The hook gets
// the steps so far and returns true to stop; a stop asked through the pulse within a step drops
// that step.
std::vector<PruneStep> prune(const Network& net, const Eigen::MatrixXd& x, const Eigen::RowVectorXd& y,
                             const Eigen::MatrixXd* xv, const Eigen::RowVectorXd* yv, const ParametrosTreino& p,
                             int iterations, double percentage,
                             const std::function<bool(const std::vector<PruneStep>&)>& hook, const Pulse& pulse = {});

}  // namespace nn
