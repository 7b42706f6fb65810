// Bounded non-linear least squares: Levenberg-Marquardt with the steps projected on the bounds and a
// forward-difference Jacobian. Fits the parameters of a model function that the caller gives.
#pragma once

#include <Eigen/Core>

#include <atomic>
#include <functional>

namespace cf {

// Why the fit ended; values below 0 are refusals and nothing was fitted.
enum class Status : int
{
    RelativeDecrease = 1,  // an accepted step lowered the SSE by less than the tolerance, relatively
    Gradient = 2,          // largest element of J'e below its tolerance
    Step = 3,              // the step, relative to the parameters, below its tolerance
    SmallSse = 4,          // SSE below its tolerance
    Iterations = 5,        // iteration cap
    Stalled = 6,           // no damping gives a lower SSE
    Cancelled = 7,
    BadShape = -1,
    NotFinite = -2,        // non-finite data, start, bounds or tolerances
    OutsideBounds = -3,    // a start value outside its bounds, or a lower bound above its upper one
    ModelFailed = -4,      // the model gives non-finite values at the start
};

struct Options
{
    double relativeDecrease = 1e-3;
    double gradient = 1e-10;
    double step = 1e-10;
    double sse = 0.0;
    double jacobianStep = 1e-7;  // forward difference of jacobianStep * |p| (jacobianStep at p = 0)
    int maxIterations = 100;
    const std::atomic<bool>* cancel = nullptr;
    // Told before each iteration how many have run and the SSE so far; true stops the fit
    // (Cancelled). May be empty.
    std::function<bool(int iterations, double sse)> progress;
};

struct Result
{
    Status status = Status::BadShape;
    Eigen::VectorXd parameters;
    double initialNorm = 0;  // ||e|| at the start
    double finalNorm = 0;
    double gradientNorm = 0;  // ||J'e||_inf at the end
    double stepNorm = 0;      // ||dp|| of the last accepted step
    double damping = 0;
    int iterations = 0;
    int functionEvaluations = 0;
    int jacobianEvaluations = 0;
};

// values(p, f) fills f with the model's n values for parameters p; false when it cannot.
using ModelFunction = std::function<bool(const Eigen::VectorXd& p, Eigen::VectorXd& f)>;

// Minimises ||y - f(p)||^2 over lower <= p <= upper from start.
Result fit(const ModelFunction& values, const Eigen::VectorXd& y, const Eigen::VectorXd& start,
           const Eigen::VectorXd& lower, const Eigen::VectorXd& upper, const Options& options);

}  // namespace cf
