#include "Simplex.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace fronteq {
namespace {

// The library calls this on scaled programs (the scored unit's values and every slack at 1), so
// absolute tolerances serve.
// A smaller entry of the entering column in terms of the basis is taken for zero. A tiny pivot
// can make the next basis singular, so a failed solve is tried again with the next, coarser one;
// the caller checks what comes out.
constexpr double kPivotTolerances[] = {1e-9, 1e-7, 1e-5};
constexpr double kCostTolerance = 1e-9;   // a smaller reduced cost does not improve the objective
constexpr double kFeasibilityTolerance = 1e-9;
// Ties of the ratio test within this (relative) margin go to the smallest basic index, as
// Bland's rule asks; exact ties are common on coded data but rounding splits them.
constexpr double kTieMargin = 1e-12;
// Pivots of the dual simplex by the most infeasible row before it turns to the smallest index.
constexpr int kDantzigPivots = 50;

// Dense LU factorization with partial pivoting, P.B = L.U, of the basis.
class Lu {
 public:
  bool Factor(const std::vector<double>& a, int m) {
    m_ = m;
    a_ = a;
    w_.resize(m);
    perm_.resize(m);
    for (int i = 0; i < m; ++i) perm_[i] = i;
    double largest = 0.0;
    for (double v : a_) largest = std::max(largest, std::fabs(v));
    for (int k = 0; k < m; ++k) {
      int p = k;
      for (int i = k + 1; i < m; ++i)
        if (std::fabs(a_[i * m + k]) > std::fabs(a_[p * m + k])) p = i;
      if (!(std::fabs(a_[p * m + k]) > 1e-12 * largest)) return false;
      if (p != k) {
        for (int j = 0; j < m; ++j) std::swap(a_[k * m + j], a_[p * m + j]);
        std::swap(perm_[k], perm_[p]);
      }
      for (int i = k + 1; i < m; ++i) {
        const double f = a_[i * m + k] /= a_[k * m + k];
        if (f != 0.0)
          for (int j = k + 1; j < m; ++j) a_[i * m + j] -= f * a_[k * m + j];
      }
    }
    return true;
  }

  // B.v = r, in place.
  void Solve(double* v) const {
    std::vector<double>& w = w_;
    for (int i = 0; i < m_; ++i) w[i] = v[perm_[i]];
    for (int i = 0; i < m_; ++i)
      for (int k = 0; k < i; ++k) w[i] -= a_[i * m_ + k] * w[k];
    for (int i = m_ - 1; i >= 0; --i) {
      for (int k = i + 1; k < m_; ++k) w[i] -= a_[i * m_ + k] * w[k];
      w[i] /= a_[i * m_ + i];
    }
    std::copy(w.begin(), w.end(), v);
  }

  // B'.v = r, in place.
  void SolveTransposed(double* v) const {
    std::vector<double>& w = w_;
    std::copy(v, v + m_, w.begin());
    for (int i = 0; i < m_; ++i) {
      for (int k = 0; k < i; ++k) w[i] -= a_[k * m_ + i] * w[k];
      w[i] /= a_[i * m_ + i];
    }
    for (int i = m_ - 1; i >= 0; --i)
      for (int k = i + 1; k < m_; ++k) w[i] -= a_[k * m_ + i] * w[k];
    for (int i = 0; i < m_; ++i) v[perm_[i]] = w[i];
  }

 private:
  int m_ = 0;
  std::vector<double> a_;
  mutable std::vector<double> w_;  // scratch of the solves
  std::vector<int> perm_;
};

// Revised simplex on the rows made non-negative on the right, with one artificial column per row.
// The basis is factored afresh after every pivot: with a handful of rows that costs less than
// pricing the columns, and no rounding piles up from pivot to pivot.
class Basis {
 public:
  Basis() = default;
  Basis(const double* A, int m, int N, const double* b, double pivotTolerance) { Init(A, m, N, b, pivotTolerance); }

  // Starts over on another program, keeping the buffers.
  void Init(const double* A, int m, int N, const double* b, double pivotTolerance) {
    pivotTolerance_ = pivotTolerance;
    A_ = A;
    m_ = m;
    N_ = N;
    cols_ = N + m;
    sign_.resize(m);
    rhs_.resize(m);
    basis_.resize(m);
    basic_.resize(N + m);
    xB_.resize(m);
    y_.resize(m);
    d_.resize(N + m);
    t_.resize(m);
    B_.resize(static_cast<size_t>(m) * m);
    alpha_.resize(N);
    for (int r = 0; r < m; ++r) {
      sign_[r] = b[r] < 0.0 ? -1.0 : 1.0;
      rhs_[r] = sign_[r] * b[r];
    }
    Reset();
  }

  double Column(int j, int r) const {
    return j < N_ ? sign_[r] * A_[static_cast<size_t>(r) * N_ + j] : (j - N_ == r ? 1.0 : 0.0);
  }

  // Every row's artificial basic, as the two phases start.
  void Reset() {
    std::fill(basic_.begin(), basic_.end(), 0);
    for (int r = 0; r < m_; ++r) {
      basis_[r] = N_ + r;
      basic_[N_ + r] = 1;
    }
  }

  // Basis of the columns of `order` that are independent of those before them, completed with
  // artificials; false when it is singular or infeasible (the basis must then be reset).
  bool Crash(const std::vector<int>& order) {
    std::vector<double> q;  // orthonormal vectors spanning the columns taken so far, m each
    std::vector<double> v(m_);
    std::fill(basic_.begin(), basic_.end(), 0);
    int taken = 0;
    auto take = [&](int j) {
      if (j < 0 || j >= cols_ || basic_[j]) return;
      double size = 0.0;
      for (int r = 0; r < m_; ++r) size = std::max(size, std::fabs(v[r] = Column(j, r)));
      if (!(size > 0.0)) return;
      for (int pass = 0; pass < 2; ++pass)  // twice, or rounding leaves part of a dependent column
        for (int k = 0; k < taken; ++k) {
          const double* e = q.data() + static_cast<size_t>(k) * m_;
          double d = 0.0;
          for (int r = 0; r < m_; ++r) d += e[r] * v[r];
          for (int r = 0; r < m_; ++r) v[r] -= d * e[r];
        }
      double norm = 0.0;
      for (int r = 0; r < m_; ++r) norm += v[r] * v[r];
      norm = std::sqrt(norm);
      if (!(norm > 1e-9 * size)) return;
      for (int r = 0; r < m_; ++r) q.push_back(v[r] / norm);
      basis_[taken++] = j;
      basic_[j] = 1;
    };
    for (size_t i = 0; i < order.size() && taken < m_; ++i) take(order[i]);
    for (int r = 0; r < m_ && taken < m_; ++r) take(N_ + r);
    return taken == m_ && Refactor();
  }

  // The factor of the basis and the basic values solved afresh. False when the basis is
  // singular or, unless the dual simplex asks for it as it is, has lost feasibility.
  bool Refactor(bool feasible = true) {
    for (int r = 0; r < m_; ++r)
      for (int k = 0; k < m_; ++k) B_[static_cast<size_t>(r) * m_ + k] = Column(basis_[k], r);
    if (!lu_.Factor(B_, m_)) return false;
    xB_ = rhs_;
    lu_.Solve(xB_.data());
    if (!feasible) return true;
    for (double& v : xB_) {
      if (v < -kFeasibilityTolerance) return false;
      v = std::max(v, 0.0);
    }
    return true;
  }

  // The basis of the given structural columns, feasible or not; false when it is singular.
  bool Load(const std::vector<int>& columns) {
    if (static_cast<int>(columns.size()) != m_) return false;
    std::fill(basic_.begin(), basic_.end(), 0);
    for (int r = 0; r < m_; ++r) {
      const int j = columns[r];
      if (j < 0 || j >= N_ || basic_[j]) return false;
      basis_[r] = j;
      basic_[j] = 1;
    }
    return Refactor(false);
  }

  // Whether no column below limit improves the objective by more than the tolerance.
  bool DualFeasible(const std::vector<double>& cost, int limit) {
    Price(cost, limit);
    for (int j = 0; j < limit; ++j)
      if (!basic_[j] && d_[j] > kCostTolerance) return false;
    return true;
  }

  // Dual simplex from a dual feasible basis (Price done) to a feasible one, over the columns below
  // limit: the most negative basic value leaves, for the column that keeps every reduced cost
  // non-positive. After kDantzigPivots pivots the smallest basic index leaves instead, and ties of
  // the ratio go to the smallest column, which cannot cycle.
  SimplexEnd RunDual(int limit, int& pivots, int maxPivots) {
    for (int done = 0;; ++done) {
      int leave = -1;
      for (int r = 0; r < m_; ++r) {
        if (!(xB_[r] < -kFeasibilityTolerance)) continue;
        if (leave < 0 || (done < kDantzigPivots ? xB_[r] < xB_[leave] : basis_[r] < basis_[leave])) leave = r;
      }
      if (leave < 0) {
        for (double& v : xB_) v = std::max(v, 0.0);
        return SimplexEnd::Optimal;
      }
      // Row `leave` of B^-1.A is rho'.A with B'.rho = e_leave.
      std::fill(t_.begin(), t_.end(), 0.0);
      t_[leave] = 1.0;
      lu_.SolveTransposed(t_.data());
      for (int r = 0; r < m_; ++r) t_[r] *= sign_[r];
      const int structural = std::min(limit, N_);
      std::fill(alpha_.begin(), alpha_.begin() + structural, 0.0);
      for (int r = 0; r < m_; ++r) {
        const double w = t_[r];
        const double* Ar = A_ + static_cast<size_t>(r) * N_;
        for (int j = 0; j < structural; ++j) alpha_[j] += w * Ar[j];
      }
      int enter = -1;
      double least = std::numeric_limits<double>::infinity();
      for (int j = 0; j < structural; ++j) {
        if (basic_[j] || !(alpha_[j] < -pivotTolerance_)) continue;
        const double ratio = std::min(d_[j], 0.0) / alpha_[j];
        if (enter < 0 || ratio < least - kTieMargin * (1.0 + least)) {
          least = ratio;
          enter = j;
        }
      }
      if (enter < 0) return SimplexEnd::Failed;  // no feasible point, or lost to rounding
      if (++pivots > maxPivots) return SimplexEnd::Failed;
      // The reduced costs move along the pivot row; the primal simplex that follows prices afresh.
      for (int j = 0; j < structural; ++j)
        if (!basic_[j]) d_[j] -= least * alpha_[j];
      d_[basis_[leave]] = -least;
      d_[enter] = 0.0;
      Swap(leave, enter);
      if (!Refactor(false)) return SimplexEnd::Failed;
    }
  }

  const std::vector<int>& Columns() const { return basis_; }

  // Primal simplex with Bland's rule on the columns below `limit`, for cost vector cost
  // (cols_ long): the first column whose reduced cost improves enters.
  SimplexEnd Run(const std::vector<double>& cost, int limit, int& pivots, int maxPivots) {
    for (;;) {
      Price(cost, limit);
      int enter = -1;
      for (int j = 0; j < limit && enter < 0; ++j)
        if (!basic_[j] && d_[j] > kCostTolerance) enter = j;
      if (enter < 0) return SimplexEnd::Optimal;
      for (int r = 0; r < m_; ++r) t_[r] = Column(enter, r);
      lu_.Solve(t_.data());
      double least = std::numeric_limits<double>::infinity();
      for (int r = 0; r < m_; ++r)
        if (t_[r] > pivotTolerance_) least = std::min(least, xB_[r] / t_[r]);
      if (least == std::numeric_limits<double>::infinity()) return SimplexEnd::Unbounded;
      int leave = -1;
      for (int r = 0; r < m_; ++r)
        if (t_[r] > pivotTolerance_ && xB_[r] / t_[r] <= least + kTieMargin * (1.0 + least) &&
            (leave < 0 || basis_[r] < basis_[leave]))
          leave = r;
      if (++pivots > maxPivots) return SimplexEnd::Failed;
      Swap(leave, enter);
      if (!Refactor()) return SimplexEnd::Failed;
    }
  }

  // Artificials still basic after the first phase sit at zero; each is swapped for a structural
  // column of its row where there is one. A row with none is redundant and keeps its artificial.
  bool DriveOutArtificials() {
    for (int r = 0; r < m_; ++r) {
      if (basis_[r] < N_) continue;
      // Row r of B^-1.A is rho'.A with B'.rho = e_r.
      std::fill(t_.begin(), t_.end(), 0.0);
      t_[r] = 1.0;
      lu_.SolveTransposed(t_.data());
      int best = -1;
      double size = pivotTolerance_;
      for (int j = 0; j < N_; ++j) {
        if (basic_[j]) continue;
        double a = 0.0;
        for (int i = 0; i < m_; ++i) a += t_[i] * Column(j, i);
        if (std::fabs(a) > size) {
          size = std::fabs(a);
          best = j;
        }
      }
      if (best < 0) continue;
      Swap(r, best);
      if (!Refactor()) return false;
    }
    return true;
  }

  double ArtificialSum() const {
    double s = 0.0;
    for (int r = 0; r < m_; ++r)
      if (basis_[r] >= N_) s += xB_[r];
    return s;
  }

  void Solution(const double* c, std::vector<double>& x, std::vector<double>& y) const {
    x.assign(N_, 0.0);
    for (int r = 0; r < m_; ++r)
      if (basis_[r] < N_) x[basis_[r]] = xB_[r];
    y.assign(m_, 0.0);
    for (int r = 0; r < m_; ++r) y[r] = basis_[r] < N_ ? c[basis_[r]] : 0.0;
    lu_.SolveTransposed(y.data());
    for (int r = 0; r < m_; ++r) y[r] *= sign_[r];
  }

  int Width() const { return cols_; }

 private:
  // Reduced costs d = cost - A'y of the columns below limit, with the duals B'.y = cost of the basis.
  void Price(const std::vector<double>& cost, int limit) {
    for (int r = 0; r < m_; ++r) y_[r] = cost[basis_[r]];
    lu_.SolveTransposed(y_.data());
    std::copy(cost.begin(), cost.begin() + limit, d_.begin());
    const int structural = std::min(limit, N_);
    for (int r = 0; r < m_; ++r) {
      const double w = sign_[r] * y_[r];
      const double* Ar = A_ + static_cast<size_t>(r) * N_;
      for (int j = 0; j < structural; ++j) d_[j] -= w * Ar[j];
      if (N_ + r < limit) d_[N_ + r] -= y_[r];
    }
  }

  void Swap(int r, int j) {
    basic_[basis_[r]] = 0;
    basis_[r] = j;
    basic_[j] = 1;
  }

  double pivotTolerance_ = 0.0;
  const double* A_ = nullptr;
  int m_ = 0, N_ = 0, cols_ = 0;
  std::vector<double> sign_, rhs_;
  std::vector<int> basis_;
  std::vector<char> basic_;
  std::vector<double> xB_, y_, d_, t_, B_, alpha_;
  Lu lu_;
};

SimplexEnd Solve(const double* A, int m, int N, const double* b, const double* c, double pivotTolerance,
                 const std::vector<int>& start, std::vector<double>& x, std::vector<double>& y,
                 std::vector<int>* basis) {
  Basis t(A, m, N, b, pivotTolerance);
  if (start.empty() || !t.Crash(start)) {
    t.Reset();
    if (!t.Refactor()) return SimplexEnd::Failed;
  }
  // Bland's rule cannot cycle, so the limit only guards against rounding gone wrong.
  const int maxPivots = 50 * (m + N) + 100;
  int pivots = 0;

  // Phase one: drive the artificials to zero.
  std::vector<double> cost(t.Width(), 0.0);
  for (int j = N; j < t.Width(); ++j) cost[j] = -1.0;
  if (t.Run(cost, t.Width(), pivots, maxPivots) != SimplexEnd::Optimal) return SimplexEnd::Failed;
  if (t.ArtificialSum() > kFeasibilityTolerance) return SimplexEnd::Failed;  // no feasible point
  if (!t.DriveOutArtificials()) return SimplexEnd::Failed;

  // Phase two: the objective, artificials barred from entering.
  std::fill(cost.begin(), cost.end(), 0.0);
  std::copy(c, c + N, cost.begin());
  const SimplexEnd end = t.Run(cost, N, pivots, maxPivots);
  if (end == SimplexEnd::Optimal) {
    t.Solution(c, x, y);
    if (basis) *basis = t.Columns();
  }
  return end;
}

}  // namespace

SimplexEnd SolveSimplex(const double* A, int m, int N, const double* b, const double* c, std::vector<double>& x,
                        std::vector<double>& y, const std::vector<int>& start, std::vector<int>* basis) {
  SimplexEnd end = SimplexEnd::Failed;
  for (double tolerance : kPivotTolerances)
    if ((end = Solve(A, m, N, b, c, tolerance, start, x, y, basis)) != SimplexEnd::Failed) break;
  return end;
}

struct DualSimplex::Work {
  Basis basis;
  std::vector<double> cost;
};

DualSimplex::DualSimplex() : work_(std::make_unique<Work>()) {}

DualSimplex::~DualSimplex() = default;

SimplexEnd DualSimplex::Solve(const double* A, int m, int N, const double* b, const double* c, std::vector<int>& basis,
                              std::vector<double>& x, std::vector<double>& y) {
  Basis& t = work_->basis;
  t.Init(A, m, N, b, kPivotTolerances[0]);
  if (!t.Load(basis)) return SimplexEnd::Failed;
  std::vector<double>& cost = work_->cost;
  cost.assign(t.Width(), 0.0);
  std::copy(c, c + N, cost.begin());
  if (!t.DualFeasible(cost, N)) return SimplexEnd::Failed;
  const int maxPivots = 50 * (m + N) + 100;
  int pivots = 0;
  if (t.RunDual(N, pivots, maxPivots) != SimplexEnd::Optimal) return SimplexEnd::Failed;
  // What rounding left of an improving column goes by the primal simplex.
  const SimplexEnd end = t.Run(cost, N, pivots, maxPivots);
  if (end == SimplexEnd::Optimal) {
    t.Solution(c, x, y);
    basis = t.Columns();
  }
  return end;
}

}  // namespace fronteq
