#include "LinearProgram.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace fronteq {
namespace {

constexpr int kRefinements = 2;

double Dot(const double* a, const double* b, int n) {
  double s = 0.0;
  for (int i = 0; i < n; ++i) s += a[i] * b[i];
  return s;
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

// Cholesky factor, in place, of the symmetric positive definite m x m matrix whose lower triangle
// M holds. A pivot that vanishes, as the normal matrix nears singularity at the end of the
// iterations, is replaced by a huge one so that its component of the step is dropped instead of
// blowing up.
void Factor(double* M, int m) {
  double maxDiag = 0.0;
  for (int j = 0; j < m; ++j) maxDiag = std::max(maxDiag, M[j * m + j]);
  const double tiny = 1e-30 * std::max(maxDiag, 1e-300);
  for (int j = 0; j < m; ++j) {
    double* Lj = M + j * m;
    const double s = Lj[j] - Dot(Lj, Lj, j);
    const double piv = (s > tiny) ? std::sqrt(s) : 1e64;
    Lj[j] = piv;
    for (int i = j + 1; i < m; ++i) {
      double* Li = M + i * m;
      Li[j] = (Li[j] - Dot(Li, Lj, j)) / piv;
    }
  }
}

// Solves L.L'.v = r in place with the factor of Factor.
void FactorSolve(const double* L, double* r, int m) {
  for (int i = 0; i < m; ++i) r[i] = (r[i] - Dot(L + i * m, r, i)) / L[i * m + i];
  for (int i = m - 1; i >= 0; --i) {
    double s = r[i];
    for (int k = i + 1; k < m; ++k) s -= L[k * m + i] * r[k];
    r[i] = s / L[i * m + i];
  }
}

}  // namespace

// Newton system A.dx = rp, A'dy - dz = rd, Z.dx + X.dz = rc, solved with the factored normal
// matrix: (A.D.A') dy = A.(rc/z + D.rd) - rp, then dz = A'dy - rd and dx = rc/z - D.dz.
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
  const double normC = Norm(c, N);
  double maxB = 0.0;
  for (int r = 0; r < m; ++r) maxB = std::max(maxB, std::fabs(b[r]));
  // Far beyond any vertex of a problem of this scale: the iterate is running away along a ray.
  const double divergence = 1e20 * (1.0 + maxB);

  LpOutcome out;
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
    if (Norm(rp_.data(), m) <= options.tolerance * (1.0 + normB) &&
        Norm(rd_.data(), N) <= options.tolerance * (1.0 + normC) &&
        xz <= options.tolerance * (1.0 + std::fabs(pobj))) {
      out.status = LpStatus::Optimal;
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

    // Normal matrix A.D.A' with D = X/Z: m x m whatever the number of variables.
    for (int j = 0; j < N; ++j) d_[j] = x[j] / z[j];
    for (int r = 0; r < m; ++r) {
      const double* Ar = A + static_cast<size_t>(r) * N;
      for (int j = 0; j < N; ++j) w_[j] = Ar[j] * d_[j];
      for (int s = 0; s <= r; ++s) M_[r * m + s] = Dot(w_.data(), A + static_cast<size_t>(s) * N, N);
    }
    Factor(M_.data(), m);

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

    // Never beyond the full Newton step, and never onto the boundary.
    const double ap = std::min(1.0, options.step * RatioBound(x, dx_.data(), N));
    const double ad = std::min(1.0, options.step * RatioBound(z, dz_.data(), N));
    for (int j = 0; j < N; ++j) x[j] += ap * dx_[j];
    for (int r = 0; r < m; ++r) y[r] += ad * dy_[r];
    for (int j = 0; j < N; ++j) z[j] += ad * dz_[j];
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
