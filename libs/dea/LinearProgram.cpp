#include "LinearProgram.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace fronteq {
namespace {

// Corrections of a Newton step by the residual of its first block (see Direction).
constexpr int kRefinements = 2;
// Once the best iterate is optimal within kImpreciseTolerance, this many iterations without
// halving its measure of optimality end the solve with that iterate.
constexpr int kStallIterations = 6;
constexpr double kImpreciseTolerance = 1e-6;

// Four independent sums: the compiler may not reorder a floating-point sum by itself, and one
// chain of dependent additions would leave most of the processor idle. The order is fixed, so the
// result does not depend on anything but the operands.
double Dot(const double* a, const double* b, int n) {
  double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
  int i = 0;
  for (; i + 4 <= n; i += 4) {
    s0 += a[i] * b[i];
    s1 += a[i + 1] * b[i + 1];
    s2 += a[i + 2] * b[i + 2];
    s3 += a[i + 3] * b[i + 3];
  }
  for (; i < n; ++i) s0 += a[i] * b[i];
  return (s0 + s1) + (s2 + s3);
}

double Norm(const double* a, int n) { return std::sqrt(Dot(a, a, n)); }

// Longest step along d that keeps v positive; infinity when no component of d decreases.
double RatioBound(const double* v, const double* d, int n) {
  double bound = std::numeric_limits<double>::infinity();
  for (int i = 0; i < n; ++i)
    if (d[i] < 0.0) bound = std::min(bound, -v[i] / d[i]);
  return bound;
}

bool AllFinite(const double* a, int n) {
  double s = 0.0;
  for (int i = 0; i < n; ++i) s += a[i] * 0.0;  // NaN or infinity anywhere makes s NaN
  return s == 0.0;
}

// Solves R'.R.v = r in place for the upper triangular m x m factor R (row-major).
void FactorSolve(const double* R, double* r, int m) {
  for (int i = 0; i < m; ++i) {
    double s = r[i];
    for (int k = 0; k < i; ++k) s -= R[k * m + i] * r[k];
    r[i] = s / R[i * m + i];
  }
  for (int i = m - 1; i >= 0; --i) {
    double s = r[i];
    for (int k = i + 1; k < m; ++k) s -= R[i * m + k] * r[k];
    r[i] = s / R[i * m + i];
  }
}

}  // namespace

// Newton system A.dx = rp, A'dy - dz = rd, Z.dx + X.dz = rc, solved with the factored normal
// matrix: (A.D.A') dy = A.(rc/z + D.rd) - rp, then dz = A'dy - rd and dx = rc/z - D.dz.
// Householder QR of W = D^1/2.A' (N x m, stored by columns); keeps only R in M_. A diagonal of R
// that vanishes (a degenerate vertex) is made huge so that its component of the step is dropped.
void LpSolver::Factor(const double* A, int m, int N) {
  W_.resize(static_cast<size_t>(m) * N);
  for (int r = 0; r < m; ++r) {
    const double* Ar = A + static_cast<size_t>(r) * N;
    double* Wr = W_.data() + static_cast<size_t>(r) * N;
    for (int j = 0; j < N; ++j) Wr[j] = Ar[j] * std::sqrt(d_[j]);
  }
  std::fill(M_.begin(), M_.end(), 0.0);
  double largest = 0.0;
  for (int k = 0; k < m; ++k) {
    double* v = W_.data() + static_cast<size_t>(k) * N;  // column k; rows k.. are the reflector
    const double alpha = v[k];
    const double tail = Norm(v + k + 1, N - k - 1);
    double beta = alpha;
    if (tail > 0.0) {
      beta = -std::copysign(std::hypot(alpha, tail), alpha);
      const double tau = (beta - alpha) / beta;
      const double scale = 1.0 / (alpha - beta);
      for (int i = k + 1; i < N; ++i) v[i] *= scale;
      v[k] = 1.0;
      for (int c = k + 1; c < m; ++c) {
        double* w = W_.data() + static_cast<size_t>(c) * N;
        const double s = tau * Dot(v + k, w + k, N - k);
        for (int i = k; i < N; ++i) w[i] -= s * v[i];
      }
    }
    M_[k * m + k] = beta;
    for (int c = k + 1; c < m; ++c) M_[k * m + c] = W_[static_cast<size_t>(c) * N + k];
    largest = std::max(largest, std::fabs(beta));
  }
  for (int k = 0; k < m; ++k)
    if (!(std::fabs(M_[k * m + k]) > 1e-14 * largest)) M_[k * m + k] = 1e64;
}

// Near the optimum D spans many orders of magnitude and the factor loses digits, so the step is
// refined until A.dx matches rp: otherwise the primal residual stalls above the tolerance.
void LpSolver::Direction(const double* A, int m, int N, const double* z) {
  for (int j = 0; j < N; ++j) w_[j] = rc_[j] / z[j] + d_[j] * rd_[j];
  for (int r = 0; r < m; ++r) dy_[r] = Dot(A + static_cast<size_t>(r) * N, w_.data(), N) - rp_[r];
  FactorSolve(M_.data(), dy_.data(), m);
  for (int pass = 0;; ++pass) {
    for (int j = 0; j < N; ++j) dz_[j] = -rd_[j];
    for (int r = 0; r < m; ++r) {
      const double* Ar = A + static_cast<size_t>(r) * N;
      const double dyr = dy_[r];
      for (int j = 0; j < N; ++j) dz_[j] += dyr * Ar[j];
    }
    for (int j = 0; j < N; ++j) dx_[j] = rc_[j] / z[j] - d_[j] * dz_[j];
    if (pass == kRefinements) break;
    // A.dx - rp = (A.D.A') (exact dy - dy): one more solve with the same factor corrects dy.
    for (int r = 0; r < m; ++r) e_[r] = rp_[r] - Dot(A + static_cast<size_t>(r) * N, dx_.data(), N);
    if (Norm(e_.data(), m) <= 1e-3 * (Norm(rp_.data(), m) + 1e-12 * normB_)) break;
    FactorSolve(M_.data(), e_.data(), m);
    for (int r = 0; r < m; ++r) dy_[r] -= e_[r];
  }
}

LpOutcome LpSolver::Solve(const double* A, int m, int N, const double* b, const double* c, double* x, double* y,
                          double* z, const LpOptions& options) {
  rd_.resize(N);
  rc_.resize(N);
  d_.resize(N);
  w_.resize(N);
  dx_.resize(N);
  dz_.resize(N);
  dy_.resize(m);
  rp_.resize(m);
  e_.resize(m);
  M_.resize(static_cast<size_t>(m) * m);

  const double normB = Norm(b, m);
  normB_ = normB;
  const double normC = Norm(c, N);
  double maxB = 0.0;
  for (int r = 0; r < m; ++r) maxB = std::max(maxB, std::fabs(b[r]));
  // Far beyond any vertex of a problem of this scale: the iterate is running away along a ray.
  const double divergence = 1e20 * (1.0 + maxB);

  LpOutcome out;
  struct {
    double merit, objective;
    int idle;
  } best{std::numeric_limits<double>::infinity(), 0.0, 0};
  for (int iter = 0;; ++iter) {
    // Residuals of the current iterate: rp = b - A.x, rd = c - A'y + z.
    for (int r = 0; r < m; ++r) rp_[r] = b[r] - Dot(A + static_cast<size_t>(r) * N, x, N);
    for (int j = 0; j < N; ++j) rd_[j] = c[j] + z[j];
    for (int r = 0; r < m; ++r) {
      const double* Ar = A + static_cast<size_t>(r) * N;
      const double yr = y[r];
      for (int j = 0; j < N; ++j) rd_[j] -= yr * Ar[j];
    }
    const double pobj = Dot(c, x, N);
    const double xz = Dot(x, z, N);
    out.objective = pobj;
    out.iterations = iter;

    // Relative measures, so that the accuracy does not depend on the size or scale of the problem.
    const double merit = std::max({Norm(rp_.data(), m) / (1.0 + normB), Norm(rd_.data(), N) / (1.0 + normC),
                                   xz / (1.0 + std::fabs(pobj))});
    if (merit <= options.tolerance) {
      out.status = LpStatus::Optimal;
      return out;
    }
    // On a degenerate vertex the directions can lose the digits needed for the last decade of
    // the tolerance; the iterates then wander. Keep the best one and stop when it stops improving.
    // Small residuals do not make that iterate near-optimal (a step of 1e-7 across a row of
    // coded data can move theta by half), so the caller must not take it as an optimum.
    if (merit < 0.5 * best.merit) {
      best = {merit, pobj, 0};
      xBest_.assign(x, x + N);
      yBest_.assign(y, y + m);
      zBest_.assign(z, z + N);
    } else if (++best.idle >= kStallIterations && best.merit <= kImpreciseTolerance) {
      std::copy(xBest_.begin(), xBest_.end(), x);
      std::copy(yBest_.begin(), yBest_.end(), y);
      std::copy(zBest_.begin(), zBest_.end(), z);
      out.objective = best.objective;
      out.iterations = iter;
      out.status = LpStatus::Imprecise;
      return out;
    }
    double maxX = 0.0;
    for (int j = 0; j < N; ++j) maxX = std::max(maxX, x[j]);
    if (maxX > divergence) {
      out.status = LpStatus::Unbounded;
      return out;
    }
    if (iter >= options.maxIterations) {
      out.status = LpStatus::IterationLimit;
      return out;
    }

    // The normal matrix A.D.A' (D = X/Z, m x m whatever the number of variables) is factored as
    // R'.R from a QR factorization of D^1/2.A' instead of being formed: near the optimum D spans
    // many orders of magnitude, and forming the product would square its condition.
    for (int j = 0; j < N; ++j) d_[j] = x[j] / z[j];
    Factor(A, m, N);

    // Mehrotra's predictor-corrector: the affine step towards the optimum shows how far the
    // complementarity can fall, which sets the centring target; a second solve with the same
    // factor adds the centring and the second-order term.
    for (int j = 0; j < N; ++j) rc_[j] = -x[j] * z[j];
    Direction(A, m, N, z);
    const double apAff = std::min(1.0, RatioBound(x, dx_.data(), N));
    const double adAff = std::min(1.0, RatioBound(z, dz_.data(), N));
    double xzAff = 0.0;
    for (int j = 0; j < N; ++j) xzAff += (x[j] + apAff * dx_[j]) * (z[j] + adAff * dz_[j]);
    const double ratio = std::clamp(xzAff / xz, 0.0, 1.0);
    const double target = ratio * ratio * ratio * (xz / N);
    for (int j = 0; j < N; ++j) rc_[j] = target - x[j] * z[j] - dx_[j] * dz_[j];
    Direction(A, m, N, z);

    if (!AllFinite(dx_.data(), N) || !AllFinite(dz_.data(), N) || !AllFinite(dy_.data(), m)) {
      out.status = LpStatus::Breakdown;
      return out;
    }

    // Never beyond the full Newton step, and never onto the boundary. One length for both sides:
    // with separate ones the complementarity can grow again, and on some degenerate programs the
    // iterates then cycle without converging.
    const double a = std::min({1.0, options.step * RatioBound(x, dx_.data(), N),
                               options.step * RatioBound(z, dz_.data(), N)});
    for (int j = 0; j < N; ++j) x[j] += a * dx_[j];
    for (int r = 0; r < m; ++r) y[r] += a * dy_[r];
    for (int j = 0; j < N; ++j) z[j] += a * dz_[j];
  }
}

}  // namespace fronteq

LPResult SolveLinearProgram(const NEWMAT::Matrix& A, const NEWMAT::Matrix& b, const NEWMAT::Matrix& c,
                            NEWMAT::Matrix& x, NEWMAT::Matrix& y, int N, double tolerance, double step,
                            NEWMAT::Matrix& z) {
  const int m = A.Nrows();
  if (A.Ncols() != N || c.Nrows() != 1 || c.Ncols() != N) throw NEWMAT::IncompatibleDimensionsException(A, c);
  if (b.Nrows() != m || b.Ncols() != 1) throw NEWMAT::IncompatibleDimensionsException(A, b);
  if (x.Nrows() != N || x.Ncols() != 1) throw NEWMAT::IncompatibleDimensionsException(A, x);
  if (y.Nrows() != 1 || y.Ncols() != m) throw NEWMAT::IncompatibleDimensionsException(A, y);
  if (z.Nrows() != N || z.Ncols() != 1) throw NEWMAT::IncompatibleDimensionsException(A, z);

  fronteq::LpOptions options;
  options.tolerance = tolerance;
  options.step = step;
  fronteq::LpSolver solver;
  const fronteq::LpOutcome out =
      solver.Solve(A.Store(), m, N, b.Store(), c.Store(), x.Store(), y.Store(), z.Store(), options);
  LPResult result;
  result.objective = out.objective;
  result.solution = x;
  result.status = out.status;
  result.iterations = out.iterations;
  return result;
}
