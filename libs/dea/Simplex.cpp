#include "Simplex.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace fronteq {
namespace {

// The library calls this on scaled programs (entries and right-hand sides at most 1 in
// magnitude), so absolute tolerances serve.
// A smaller tableau entry is taken for zero. A tiny pivot can make the next basis singular, so a
// failed solve is tried again with the next, coarser one; the caller checks what comes out.
constexpr double kPivotTolerances[] = {1e-9, 1e-7, 1e-5};
constexpr double kCostTolerance = 1e-9;   // a smaller reduced cost does not improve the objective
constexpr double kFeasibilityTolerance = 1e-9;
// Ties of the ratio test within this (relative) margin go to the smallest basic index, as
// Bland's rule asks; exact ties are common on coded data but rounding splits them.
constexpr double kTieMargin = 1e-12;

// Dense LU factorization with partial pivoting, P.B = L.U, of the basis.
class Lu {
 public:
  bool Factor(std::vector<double> a, int m) {
    m_ = m;
    a_ = std::move(a);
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
    std::vector<double> w(m_);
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
    std::vector<double> w(v, v + m_);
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
  std::vector<int> perm_;
};

// Tableau of the rows made non-negative on the right and one artificial column per row.
class Tableau {
 public:
  Tableau(const double* A, int m, int N, const double* b, double pivotTolerance)
      : pivotTolerance_(pivotTolerance), A_(A), m_(m), N_(N), cols_(N + m), sign_(m), rhs_(m), basis_(m), basic_(N + m, 0),
        T_(static_cast<size_t>(m) * (N + m)), xB_(m) {
    for (int r = 0; r < m; ++r) {
      sign_[r] = b[r] < 0.0 ? -1.0 : 1.0;
      rhs_[r] = sign_[r] * b[r];
      basis_[r] = N + r;
      basic_[N + r] = 1;
    }
  }

  double Column(int j, int r) const {
    return j < N_ ? sign_[r] * A_[static_cast<size_t>(r) * N_ + j] : (j - N_ == r ? 1.0 : 0.0);
  }

  // The tableau and the basic values solved afresh from the basis, so that rounding does not
  // pile up from pivot to pivot. False when the basis is singular or has lost feasibility.
  bool Rebuild() {
    std::vector<double> B(static_cast<size_t>(m_) * m_);
    for (int r = 0; r < m_; ++r)
      for (int k = 0; k < m_; ++k) B[static_cast<size_t>(r) * m_ + k] = Column(basis_[k], r);
    if (!lu_.Factor(std::move(B), m_)) return false;
    std::vector<double> v(m_);
    for (int j = 0; j < cols_; ++j) {
      for (int r = 0; r < m_; ++r) v[r] = Column(j, r);
      lu_.Solve(v.data());
      for (int r = 0; r < m_; ++r) T_[static_cast<size_t>(r) * cols_ + j] = v[r];
    }
    xB_ = rhs_;
    lu_.Solve(xB_.data());
    for (double& v2 : xB_) {
      if (v2 < -kFeasibilityTolerance) return false;
      v2 = std::max(v2, 0.0);
    }
    return true;
  }

  void Pivot(int r, int j) {
    double* row = T_.data() + static_cast<size_t>(r) * cols_;
    const double p = row[j];
    for (int k = 0; k < cols_; ++k) row[k] /= p;
    row[j] = 1.0;
    xB_[r] /= p;
    for (int i = 0; i < m_; ++i) {
      if (i == r) continue;
      double* other = T_.data() + static_cast<size_t>(i) * cols_;
      const double f = other[j];
      if (f == 0.0) continue;
      for (int k = 0; k < cols_; ++k) other[k] -= f * row[k];
      other[j] = 0.0;
      xB_[i] = std::max(0.0, xB_[i] - f * xB_[r]);
    }
    basic_[basis_[r]] = 0;
    basis_[r] = j;
    basic_[j] = 1;
  }

  // Primal simplex with Bland's rule on the columns below `limit`, for cost vector cost
  // (cols_ long). The tableau is rebuilt every m pivots and before optimality is accepted.
  SimplexEnd Run(const std::vector<double>& cost, int limit, int& pivots, int maxPivots) {
    int sinceRebuild = 0;
    for (;;) {
      int enter = -1;
      for (int j = 0; j < limit && enter < 0; ++j) {
        if (basic_[j]) continue;
        double d = cost[j];
        for (int r = 0; r < m_; ++r) d -= cost[basis_[r]] * T_[static_cast<size_t>(r) * cols_ + j];
        if (d > kCostTolerance) enter = j;
      }
      // Optimality and unboundedness are only accepted on a freshly rebuilt tableau.
      if (enter < 0) {
        if (sinceRebuild == 0) return SimplexEnd::Optimal;
        if (!Rebuild()) return SimplexEnd::Failed;
        sinceRebuild = 0;
        continue;
      }
      double least = std::numeric_limits<double>::infinity();
      for (int r = 0; r < m_; ++r) {
        const double t = T_[static_cast<size_t>(r) * cols_ + enter];
        if (t > pivotTolerance_) least = std::min(least, xB_[r] / t);
      }
      if (least == std::numeric_limits<double>::infinity()) {
        if (sinceRebuild == 0) return SimplexEnd::Unbounded;
        if (!Rebuild()) return SimplexEnd::Failed;
        sinceRebuild = 0;
        continue;
      }
      int leave = -1;
      for (int r = 0; r < m_; ++r) {
        const double t = T_[static_cast<size_t>(r) * cols_ + enter];
        if (t > pivotTolerance_ && xB_[r] / t <= least + kTieMargin * (1.0 + least) &&
            (leave < 0 || basis_[r] < basis_[leave]))
          leave = r;
      }
      if (++pivots > maxPivots) return SimplexEnd::Failed;
      Pivot(leave, enter);
      if (++sinceRebuild >= m_) {
        if (!Rebuild()) return SimplexEnd::Failed;
        sinceRebuild = 0;
      }
    }
  }

  // Artificials still basic after the first phase sit at zero; each is swapped for a structural
  // column of its row where there is one. A row with none is redundant and keeps its artificial.
  bool DriveOutArtificials() {
    for (int r = 0; r < m_; ++r) {
      if (basis_[r] < N_) continue;
      int best = -1;
      double size = pivotTolerance_;
      for (int j = 0; j < N_; ++j) {
        const double t = std::fabs(T_[static_cast<size_t>(r) * cols_ + j]);
        if (!basic_[j] && t > size) {
          size = t;
          best = j;
        }
      }
      if (best >= 0) {
        xB_[r] = 0.0;
        Pivot(r, best);
      }
    }
    return Rebuild();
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

  int Columns() const { return cols_; }

 private:
  double pivotTolerance_;
  const double* A_;
  int m_, N_, cols_;
  std::vector<double> sign_, rhs_;
  std::vector<int> basis_;
  std::vector<char> basic_;
  std::vector<double> T_, xB_;
  Lu lu_;
};

}  // namespace

namespace {

SimplexEnd Solve(const double* A, int m, int N, const double* b, const double* c, double pivotTolerance,
                 std::vector<double>& x, std::vector<double>& y) {
  Tableau t(A, m, N, b, pivotTolerance);
  if (!t.Rebuild()) return SimplexEnd::Failed;
  // Bland's rule cannot cycle, so the limit only guards against rounding gone wrong.
  const int maxPivots = 50 * (m + N) + 100;
  int pivots = 0;

  // Phase one: drive the artificials to zero.
  std::vector<double> cost(t.Columns(), 0.0);
  for (int j = N; j < t.Columns(); ++j) cost[j] = -1.0;
  if (t.Run(cost, t.Columns(), pivots, maxPivots) != SimplexEnd::Optimal) return SimplexEnd::Failed;
  if (t.ArtificialSum() > kFeasibilityTolerance) return SimplexEnd::Failed;  // no feasible point
  if (!t.DriveOutArtificials()) return SimplexEnd::Failed;

  // Phase two: the objective, artificials barred from entering.
  std::fill(cost.begin(), cost.end(), 0.0);
  std::copy(c, c + N, cost.begin());
  const SimplexEnd end = t.Run(cost, N, pivots, maxPivots);
  if (end == SimplexEnd::Optimal) t.Solution(c, x, y);
  return end;
}

}  // namespace

SimplexEnd SolveSimplex(const double* A, int m, int N, const double* b, const double* c, std::vector<double>& x,
                        std::vector<double>& y) {
  SimplexEnd end = SimplexEnd::Failed;
  for (double tolerance : kPivotTolerances)
    if ((end = Solve(A, m, N, b, c, tolerance, x, y)) != SimplexEnd::Failed) break;
  return end;
}

}  // namespace fronteq
