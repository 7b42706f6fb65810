/*
 * Fits the parameters of a model to data by least squares within bounds, using the
 * Levenberg-Marquardt method. After checking the input, fit() loops: it takes a Jacobian by
 * differences, solves for a damped step, cuts it to the bounds and tries it. A step that lowers
 * the sum of squares is accepted and sets the damping anew by how well the linear model foretold
 * the gain; another is rejected and raises the damping. So the parameters returned are the best
 * accepted so far, whichever status ends the loop.
 */
#include "platform/curvefit/CurveFit.h"

#include <Eigen/Cholesky>

#include <algorithm>
#include <cmath>
#include <limits>

namespace cf {

namespace {

bool finiteOptions(const Options& o)
{
    return std::isfinite(o.relativeDecrease) && std::isfinite(o.gradient) && std::isfinite(o.step) &&
           std::isfinite(o.sse) && std::isfinite(o.jacobianStep);
}

}  // namespace

Result fit(const ModelFunction& values, const Eigen::VectorXd& y, const Eigen::VectorXd& start,
           const Eigen::VectorXd& lower, const Eigen::VectorXd& upper, const Options& options)
{
    Result r;
    r.parameters = start;
    const Eigen::Index m = start.size(), n = y.size();
    if (m < 1 || n < 1 || lower.size() != m || upper.size() != m || !values) {
        r.status = Status::BadShape;
        return r;
    }
    // Bounds may be infinite, which leaves that side open; only NaN is refused.
    if (!y.allFinite() || !start.allFinite() || lower.array().isNaN().any() || upper.array().isNaN().any() ||
        !finiteOptions(options)) {
        r.status = Status::NotFinite;
        return r;
    }
    if ((start.array() < lower.array()).any() || (start.array() > upper.array()).any()) {
        r.status = Status::OutsideBounds;
        return r;
    }

    Eigen::VectorXd p = start, f(n), fTrial(n);
    auto evaluate = [&](const Eigen::VectorXd& q, Eigen::VectorXd& out) {
        ++r.functionEvaluations;
        out.resize(n);
        return values(q, out) && out.size() == n && out.allFinite();
    };
    if (!evaluate(p, f)) {
        r.status = Status::ModelFailed;
        return r;
    }
    Eigen::VectorXd e = y - f;
    double sse = e.squaredNorm();
    r.initialNorm = std::sqrt(sse);

    const double h0 = options.jacobianStep > 0 ? options.jacobianStep : 1e-7;
    Eigen::MatrixXd jac(n, m);
    // Forward differences; backwards where the upper bound leaves no room.
    auto jacobian = [&]() {
        ++r.jacobianEvaluations;
        Eigen::VectorXd q = p;
        for (Eigen::Index j = 0; j < m; ++j) {
            // The step is relative to the parameter: with h0 at 1e-7, a value of 200 moves by
            // 2e-5, and a value of 0 by 1e-7.
            double h = h0 * (p(j) != 0 ? std::fabs(p(j)) : 1.0);
            if (p(j) + h > upper(j))
                h = -h;
            q(j) = p(j) + h;
            h = q(j) - p(j);  // the step as represented
            if (!evaluate(q, fTrial))
                return false;
            jac.col(j) = (fTrial - f) / h;
            q(j) = p(j);
        }
        return true;
    };

    // Negative means not set yet; the first step puts it at 1e-3, and done() reports it as 0 until
    // then.
    double lambda = -1;
    double nu = 2;
    const int cap = std::max(0, options.maxIterations);
    Eigen::VectorXd g, scale;
    auto done = [&](Status s) {
        r.status = s;
        r.parameters = p;
        r.finalNorm = std::sqrt(sse);
        r.damping = std::max(lambda, 0.0);
        return r;
    };
    if (sse < options.sse)
        return done(Status::SmallSse);
    // Only an accepted step moves p, so after a rejection the Jacobian and gradient still hold and
    // just the damping differs.
    bool fresh = true;
    while (true) {
        if (fresh) {
            if (!jacobian())
                return done(Status::Stalled);
            g = jac.transpose() * e;  // descent direction of SSE / 2
            // A parameter held at a bound that the descent pushes against takes no part.
            for (Eigen::Index j = 0; j < m; ++j)
                if ((p(j) <= lower(j) && g(j) < 0) || (p(j) >= upper(j) && g(j) > 0))
                    g(j) = 0;
            r.gradientNorm = g.lpNorm<Eigen::Infinity>();
            if (r.gradientNorm < options.gradient)
                return done(Status::Gradient);
        }
        if (r.iterations >= cap)
            return done(Status::Iterations);
        if (options.cancel && options.cancel->load())
            return done(Status::Cancelled);
        if (options.progress && options.progress(r.iterations, sse))
            return done(Status::Cancelled);
        ++r.iterations;
        Eigen::MatrixXd a = jac.transpose() * jac;
        for (Eigen::Index j = 0; j < m; ++j)
            if (g(j) == 0 && ((p(j) <= lower(j)) || (p(j) >= upper(j)))) {
                // With its row, column and gradient at zero, a held parameter gets a zero step and
                // does not disturb the others.
                a.row(j).setZero();
                a.col(j).setZero();
            }
        // Marquardt's scaling by the largest diagonal seen so far: parameters of very different
        // sizes get comparable damping.
        scale = scale.size() ? scale.cwiseMax(a.diagonal()) : Eigen::VectorXd(a.diagonal());
        // Keeps the damped diagonal above zero for held parameters and for those the model does
        // not react to.
        scale = scale.cwiseMax(1e-300);
        if (lambda < 0)
            lambda = 1e-3;
        Eigen::MatrixXd damped = a;
        damped.diagonal() += lambda * scale;
        Eigen::VectorXd step = damped.ldlt().solve(g);
        // Projection on the bounds.
        Eigen::VectorXd trial = (p + step).cwiseMax(lower).cwiseMin(upper);
        step = trial - p;
        // The fall of SSE / 2 in the linear model, taken for the step as cut by the bounds, to
        // match actual below.
        const double predicted = step.dot(g) - 0.5 * step.dot(a * step);
        // A failed evaluation stays infinite and so counts as a rejected step.
        double sseTrial = std::numeric_limits<double>::infinity();
        if (step.allFinite() && evaluate(trial, fTrial))
            sseTrial = (y - fTrial).squaredNorm();
        const double actual = 0.5 * (sse - sseTrial);
        if (std::isfinite(sseTrial) && sseTrial < sse && predicted > 0) {
            const double rho = actual / predicted;
            const double before = sse;
            p = trial;
            f = fTrial;
            e = y - f;
            sse = sseTrial;
            r.stepNorm = step.norm();
            // A perfect forecast (rho 1) cuts lambda to a third, rho 0.5 keeps it, and rho 0.25
            // raises it by 1.125.
            lambda *= std::max(1.0 / 3.0, 1.0 - std::pow(2.0 * rho - 1.0, 3));
            nu = 2;
            fresh = true;
            if (sse < options.sse)
                return done(Status::SmallSse);
            if ((before - sse) < options.relativeDecrease * before)
                return done(Status::RelativeDecrease);
            if (r.stepNorm < options.step * (p.norm() + options.step))
                return done(Status::Step);
        } else {
            // Rejections in a row raise it ever faster: 0.001, 0.002, 0.008, 0.064.
            lambda *= nu;
            nu *= 2;
            fresh = false;
            if (!(lambda < 1e300) || step.norm() <= 1e-15 * (p.norm() + 1e-15))
                return done(Status::Stalled);
        }
    }
}

}  // namespace cf
