#include "Envelopment.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <thread>

#include "LinearProgram.h"
#include "Simplex.h"
#include "platform/threads/LoadedTls.h"
#include "platform/threads/Threads.h"

namespace fronteq {
namespace {

// Start point of every solve.
constexpr double kStartX = 50.0;
constexpr double kStartY = 1.0;
constexpr double kStartZ = 1.0;
// Far above the solver's accuracy, so that no unit of the frontier is taken for one below it.
constexpr double kFrontierTolerance = 1e-6;
// Where the interior point stops: by then x_j / z_j is far apart on the columns of the optimal
// vertex and the others.
constexpr double kInteriorTolerance = 1e-6;
// Relative tolerance of the check of a unit's vertex on its program: a simplex vertex is exact to
// rounding, and a wrong answer is far above it.
constexpr double kCheckTolerance = 1e-9;

// Counts the programs solved and tells the caller, whose answer may stop the calculation. Every
// thread reports after each unit; the calling thread also while it waits for the others.
class Tracker {
 public:
  Tracker(const FronteqProgresso* progress, int total) : progress_(progress), total_(total) {}

  // After a unit's program: true when the calculation is to stop.
  bool Solved() { return Report(done_.fetch_add(1) + 1); }
  // Between pieces of work that solve no program.
  bool Poll() { return Report(done_.load()); }
  bool Stopped() const { return stop_.load(); }

 private:
  bool Report(int done) {
    if (stop_.load()) return true;
    if (progress_ && progress_->relatar && progress_->relatar(progress_->usuario, std::min(done, total_), total_))
      stop_ = true;
    return stop_.load();
  }

  const FronteqProgresso* progress_;
  const int total_;
  std::atomic<int> done_{0};
  std::atomic<bool> stop_{false};
};

// The sample with inputs stored by row (input i of unit j at i * n + j), as the programs use them,
// each input and the output divided by a power of two near the middle of its magnitudes. A
// score does not depend on the units of any column, and after this neither does anything the
// programs see: a column given in other units differs here by rounding and a power of two at
// most, and dividing by a power of two is exact.
struct Sample {
  int n = 0, h = 0;
  std::vector<double> Xt;  // h x n
  std::vector<double> y;   // n
};

// The power of two nearest the geometric middle of the non-zero magnitudes of v (1 when all are
// zero), taken from the exponents alone so that no product overflows or underflows.
double ColumnScale(const double* v, size_t count, size_t stride) {
  int lo = 0, hi = 0;
  bool any = false;
  for (size_t i = 0; i < count; ++i) {
    const double a = v[i * stride];
    if (a == 0.0) continue;
    const int e = std::ilogb(a);
    lo = any ? std::min(lo, e) : e;
    hi = any ? std::max(hi, e) : e;
    any = true;
  }
  return any ? std::ldexp(1.0, (lo + hi) / 2) : 1.0;
}

Sample Normalise(const double* y, const double* X, int n, int h) {
  Sample s;
  s.n = n;
  s.h = h;
  s.Xt.resize(static_cast<size_t>(h) * n);
  s.y.resize(n);
  for (int i = 0; i < h; ++i) {
    const double f = ColumnScale(X + i, n, h);
    for (int j = 0; j < n; ++j) s.Xt[static_cast<size_t>(i) * n + j] = X[static_cast<size_t>(j) * h + i] / f;
  }
  const double f = ColumnScale(y, n, 1);
  for (int j = 0; j < n; ++j) s.y[j] = y[j] / f;
  return s;
}

// Row factors for scoring unit k: each input row and the output row divided by unit k's own value
// (left as normalised where the unit's value is 0), so that the programs see the unit at
// magnitude 1 whatever the other units hold. One unit far larger than the rest then cannot
// shrink everyone else's coefficients to the level of the solver's tolerance, and residuals are
// measured against the unit scored. Scaling a row changes neither the feasible set nor theta.
struct RowScale {
  std::vector<double> f;  // h + 2: inputs, output, convexity (always 1)
  // The factor of each column of the unit's program (see SetUnit), and room to find them.
  std::vector<double> column, largest;
};

void UnitScale(const Sample& s, int k, RowScale& out) {
  out.f.assign(s.h + 2, 1.0);
  for (int r = 0; r <= s.h; ++r) {
    const double own = std::fabs(r < s.h ? s.Xt[static_cast<size_t>(r) * s.n + k] : s.y[k]);
    if (own > 0.0) out.f[r] = 1.0 / own;
  }
}

// The units that may carry weight in a model. A unit whose inputs and output are no better, in
// the model's direction, than those of a unit already kept can be left out: moving its weight to
// that unit keeps every constraint satisfied, so no optimum changes, while the programs shrink
// from the whole sample to little more than its frontier. Model 1 prefers small inputs and a
// large output, model 2 (the inverted frontier) the opposite.
std::vector<int> ReferenceUnits(const Sample& s, int model, Tracker& tracker) {
  const int n = s.n, h = s.h;
  const double dir = model == 1 ? 1.0 : -1.0;
  std::vector<double> inputSum(n, 0.0);
  for (int i = 0; i < h; ++i)
    for (int j = 0; j < n; ++j) inputSum[j] += s.Xt[static_cast<size_t>(i) * n + j];
  // Likely dominators first, so that most units meet theirs early.
  std::vector<int> order(n);
  for (int j = 0; j < n; ++j) order[j] = j;
  std::sort(order.begin(), order.end(), [&](int a, int b) {
    if (s.y[a] != s.y[b]) return dir * s.y[a] > dir * s.y[b];
    if (inputSum[a] != inputSum[b]) return dir * inputSum[a] < dir * inputSum[b];
    return a < b;
  });
  std::vector<int> kept;
  int looked = 0;
  for (int j : order) {
    if (++looked % 256 == 0 && tracker.Poll()) return {};
    bool covered = false;
    for (int r : kept) {
      if (dir * s.y[r] < dir * s.y[j]) continue;
      bool noWorse = true;
      for (int i = 0; i < h && noWorse; ++i)
        noWorse = dir * s.Xt[static_cast<size_t>(i) * n + r] <= dir * s.Xt[static_cast<size_t>(i) * n + j];
      if (noWorse) {
        covered = true;
        break;
      }
    }
    if (!covered) kept.push_back(j);
  }
  std::sort(kept.begin(), kept.end());
  return kept;
}

// One model's program: variables theta, one weight per reference unit, one slack per input and
// the output slack; rows one per input, the output and the convexity (m = h + 2). Only theta's
// coefficient in the output row and the right-hand side depend on the unit being scored.
struct Program {
  int N = 0;
  std::vector<double> A, c;  // A row-major m x N
};

Program BuildProgram(const Sample& s, const std::vector<int>& units, int model) {
  const int h = s.h, m = h + 2, L = static_cast<int>(units.size());
  const double sg = model == 1 ? 1.0 : -1.0;
  Program p;
  p.N = L + h + 2;
  p.A.assign(static_cast<size_t>(m) * p.N, 0.0);
  p.c.assign(p.N, 0.0);
  auto row = [&](int r) { return p.A.data() + static_cast<size_t>(r) * p.N; };
  for (int i = 0; i < h; ++i) {
    for (int l = 0; l < L; ++l) row(i)[1 + l] = s.Xt[static_cast<size_t>(i) * s.n + units[l]];
    row(i)[1 + L + i] = sg;  // model 1: sum X.lambda + s_i = x_k; model 2: sum X.lambda - s_i = x_k
  }
  for (int l = 0; l < L; ++l) {
    row(h)[1 + l] = sg * s.y[units[l]];
    row(h + 1)[1 + l] = 1.0;
  }
  row(h)[p.N - 1] = -1.0;
  p.c[0] = sg;  // maximise theta (model 1) or -theta (model 2)
  return p;
}

// Sets program p (a copy of base) and right-hand side b (m) to unit k's, each row multiplied by
// its factor. Only theta's coefficient in the output row and b depend on the unit otherwise.
// The slack columns keep their coefficients of magnitude 1: each slack is then measured in the
// units of its scaled row, as large as the row's other terms, never a column scaled away by the
// size of the unit's own value (the slack of an input of 1e8 taken for a free variable).
void SetUnit(const Sample& s, int model, int k, const Program& base, RowScale& scale, Program& p, double* b) {
  const int h = s.h, N = base.N, L = N - h - 2;
  // Each weight's column brought to the geometric middle of its magnitudes: a unit far larger
  // than the one scored then gets a small weight of moderate coefficients instead of a column
  // spanning the whole range. A column's scale changes neither theta nor any check. Row by row,
  // so that the loops run along the stored rows.
  std::vector<double>& lo = scale.column;
  std::vector<double>& hi = scale.largest;
  lo.assign(L + 1, std::numeric_limits<double>::infinity());
  hi.assign(L + 1, 0.0);
  for (int r = 0; r < h + 2; ++r) {
    const double f = scale.f[r];
    const double* from = base.A.data() + static_cast<size_t>(r) * N;
    double* to = p.A.data() + static_cast<size_t>(r) * N;
    for (int j = 0; j <= L; ++j) {
      const double v = to[j] = from[j] * f, a = std::fabs(v);
      lo[j] = a > 0.0 && a < lo[j] ? a : lo[j];
      hi[j] = std::max(hi[j], a);
    }
  }
  lo[0] = 1.0;  // theta's column keeps its scale
  for (int j = 1; j <= L; ++j) lo[j] = hi[j] > 0.0 ? 1.0 / std::sqrt(lo[j] * hi[j]) : 1.0;
  for (int r = 0; r < h + 2; ++r) {
    double* to = p.A.data() + static_cast<size_t>(r) * N;
    for (int j = 1; j <= L; ++j) to[j] *= lo[j];
  }
  for (int i = 0; i < h; ++i) b[i] = s.Xt[static_cast<size_t>(i) * s.n + k] * scale.f[i];
  b[h] = 0.0;
  b[h + 1] = 1.0;
  p.A[static_cast<size_t>(h) * N] = (model == 1 ? -1.0 : 1.0) * s.y[k] * scale.f[h];
}

// Whether x and y are optimal for maximising c.x subject to A.x = b, x >= 0 (A m x N): x feasible,
// y dual feasible (A'y >= c), and no gap between c.x and b.y, each relative to 1 plus its terms.
// The programs are scaled to the unit scored, so 1 is that unit's own magnitude: a residual is
// judged against the unit, never against the largest unit of the sample.
bool CheckOptimum(const Program& p, int m, const double* b, const std::vector<double>& x, const std::vector<double>& y,
                  double tolerance) {
  const int N = p.N;
  const double* A = p.A.data();
  // A vertex holds at most m columns away from zero; the other terms add nothing to any sum.
  // Its alignment is the library's whole thread-local block's (see LoadedTls.h).
  alignas(kLoadedTlsAlign) thread_local std::vector<int> support;
  support.clear();
  for (int j = 0; j < N; ++j) {
    if (!(x[j] >= 0.0) || !std::isfinite(x[j])) return false;
    if (x[j] != 0.0) support.push_back(j);
  }
  for (int r = 0; r < m; ++r) {
    double sum = 0.0, size = 1.0 + std::fabs(b[r]);
    for (int j : support) {
      sum += A[static_cast<size_t>(r) * N + j] * x[j];
      size += std::fabs(A[static_cast<size_t>(r) * N + j] * x[j]);
    }
    if (!(std::fabs(b[r] - sum) <= tolerance * size)) return false;
  }
  // Every column's sum over the rows in row order, gathered row by row along the stored rows.
  thread_local std::vector<double> sums, sizes;
  sums.assign(N, 0.0);
  sizes.resize(N);
  for (int j = 0; j < N; ++j) sizes[j] = 1.0 + std::fabs(p.c[j]);
  for (int r = 0; r < m; ++r) {
    const double* Ar = A + static_cast<size_t>(r) * N;
    const double yr = y[r];
    for (int j = 0; j < N; ++j) {
      sums[j] += Ar[j] * yr;
      sizes[j] += std::fabs(Ar[j] * yr);
    }
  }
  for (int j = 0; j < N; ++j)
    if (!(p.c[j] - sums[j] <= tolerance * sizes[j])) return false;
  double primal = 0.0, dual = 0.0, size = 1.0;
  for (int j : support) {
    primal += p.c[j] * x[j];
    size += std::fabs(p.c[j] * x[j]);
  }
  for (int r = 0; r < m; ++r) {
    dual += b[r] * y[r];
    size += std::fabs(b[r] * y[r]);
  }
  return std::fabs(primal - dual) <= tolerance * size;
}

void Snap(std::vector<double>& v) {
  double largest = 0.0;
  for (double e : v) largest = std::max(largest, std::fabs(e));
  for (double& e : v)
    if (std::fabs(e) <= 1e-12 * largest) e = 0.0;
}

// Whether the duals y of unit k's scaled program price no unit of the whole sample above its cost
// (0): a column left out of a pruned program must not be one that would improve the optimum.
bool DualFeasibleOnSample(const Sample& s, int model, const RowScale& scale, const std::vector<double>& y,
                          double tolerance) {
  const int n = s.n, h = s.h;
  const double sg = model == 1 ? 1.0 : -1.0;
  // Every unit's sum in the order of the rows, gathered input by input along the stored rows.
  thread_local std::vector<double> sums, sizes;
  sums.assign(n, y[h + 1]);
  sizes.assign(n, 1.0 + std::fabs(y[h + 1]));
  for (int i = 0; i < h; ++i) {
    const double* row = s.Xt.data() + static_cast<size_t>(i) * n;
    const double f = scale.f[i], yi = y[i];
    for (int j = 0; j < n; ++j) {
      const double t = row[j] * f * yi;
      sums[j] += t;
      sizes[j] += std::fabs(t);
    }
  }
  for (int j = 0; j < n; ++j) {
    const double t = sg * s.y[j] * scale.f[h] * y[h];
    sums[j] += t;
    sizes[j] += std::fabs(t);
    if (!(-sums[j] <= tolerance * sizes[j])) return false;
  }
  return true;
}

// Whether x and y solve unit k's scaled program p (right-hand side b) and, when asked, price the
// whole sample too (p then being a pruned program).
bool CheckUnit(const Sample& s, int model, const RowScale& scale, const Program& p, const double* b,
               const std::vector<double>& x, const std::vector<double>& y, double tolerance, bool wholeSample) {
  return CheckOptimum(p, s.h + 2, b, x, y, tolerance) &&
         (!wholeSample || DualFeasibleOnSample(s, model, scale, y, tolerance));
}

// Solves unit k's scaled program p (right-hand side b) to a vertex with the simplex, from the
// basis that `start` suggests, and takes the vertex only once it passes the check on that
// program (and, with wholeSample, prices the whole sample). Optimal with theta set then (and
// the vertex's basis in `basis`, when given), Unbounded when the program has a ray, Failed
// otherwise.
SimplexEnd SolveVertex(const Sample& s, int model, const RowScale& scale, const Program& p, const double* b,
                       const std::vector<int>& start, bool wholeSample, double& theta,
                       std::vector<int>* basis = nullptr) {
  std::vector<double> x, y;
  std::vector<int> found;
  const SimplexEnd end = SolveSimplex(p.A.data(), s.h + 2, p.N, b, p.c.data(), x, y, start, &found);
  if (end != SimplexEnd::Optimal) return end;
  // Values at the level of rounding (a dual of 1e-17 where its peers are near 1) are zeros; left
  // as they are they would fail the relative check of a row or column that holds nothing else.
  Snap(x);
  Snap(y);
  if (!CheckUnit(s, model, scale, p, b, x, y, kCheckTolerance, wholeSample)) return SimplexEnd::Failed;
  theta = x[0];
  if (basis) *basis = std::move(found);
  return SimplexEnd::Optimal;
}

// The same from the optimal basis of another unit's program over the same columns. The
// programs differ by a scale of each row and column, which no basis notices, and by theta's
// coefficient, which is a scale of theta's column, and the right-hand side: that basis keeps its
// reduced costs' signs, and the dual simplex takes it to this unit's optimum. Neighbouring units
// share most of their optimal bases, so that is a pivot or two. On Optimal (checked as above)
// basis becomes this unit's; otherwise it stays as it was.
bool SolveVertexFrom(const Sample& s, int model, const RowScale& scale, const Program& p, const double* b,
                     bool wholeSample, DualSimplex& simplex, std::vector<int>& basis, double& theta,
                     std::vector<double>& x, std::vector<double>& y, std::vector<int>& trial) {
  trial = basis;
  if (simplex.Solve(p.A.data(), s.h + 2, p.N, b, p.c.data(), trial, x, y) != SimplexEnd::Optimal) return false;
  Snap(x);
  Snap(y);
  if (!CheckUnit(s, model, scale, p, b, x, y, kCheckTolerance, wholeSample)) return false;
  theta = x[0];
  basis.swap(trial);
  return true;
}

// Finishes a unit whose pruned program gave no checked vertex. On rounded, coded data the
// interior point can stall just short of its tolerance beside a wrong vertex; the simplex then
// solves the unit's whole (unpruned) scaled program from the artificial basis.
class Finisher {
 public:
  Finisher(const Sample& s, int model) : s_(s), model_(model) {
    std::vector<int> all(s.n);
    for (int j = 0; j < s.n; ++j) all[j] = j;
    base_ = BuildProgram(s, all, model);
    scaled_ = base_;
  }

  SimplexEnd Finish(int k, double& theta) {
    std::vector<double> b(s_.h + 2);
    RowScale scale;
    UnitScale(s_, k, scale);
    SetUnit(s_, model_, k, base_, scale, scaled_, b.data());
    return SolveVertex(s_, model_, scale, scaled_, b.data(), {}, false, theta);
  }

 private:
  const Sample& s_;
  int model_;
  Program base_, scaled_;
};

// The columns an interior-point iterate holds away from zero, in the order of x_j / z_j (which
// tends to infinity on the columns of the optimal vertex and to 0 on the others), at most `count`.
void BasisGuess(const std::vector<double>& x, const std::vector<double>& z, int count, std::vector<double>& key,
                std::vector<int>& order) {
  const int N = static_cast<int>(x.size());
  key.resize(N);
  order.resize(N);
  for (int j = 0; j < N; ++j) {
    const double r = x[j] / z[j];
    key[j] = std::isnan(r) ? -1.0 : r;
    order[j] = j;
  }
  count = std::min(count, N);
  std::partial_sort(order.begin(), order.begin() + count, order.end(),
                    [&](int a, int b) { return key[a] != key[b] ? key[a] > key[b] : a < b; });
  order.resize(count);
}

// The units in an order in which neighbours have similar inputs: the Morton order of their ranks
// in each input. The right-hand side of a unit's program is its inputs, so neighbours tend to
// share the facet of the frontier their optimum lies on.
std::vector<int> NeighbourOrder(const Sample& s, const std::vector<int>& units) {
  const int count = static_cast<int>(units.size()), h = s.h;
  const int dims = std::min(h, 62), bits = std::max(1, std::min(20, 62 / std::max(dims, 1)));
  std::vector<std::uint64_t> code(count, 0);
  std::vector<int> byValue(count);
  for (int i = 0; i < dims; ++i) {
    const double* row = s.Xt.data() + static_cast<size_t>(i) * s.n;
    for (int t = 0; t < count; ++t) byValue[t] = t;
    std::sort(byValue.begin(), byValue.end(),
              [&](int a, int b) { return row[units[a]] != row[units[b]] ? row[units[a]] < row[units[b]] : a < b; });
    for (int rank = 0; rank < count; ++rank) {
      const std::uint64_t q = (static_cast<std::uint64_t>(rank) << bits) / static_cast<std::uint64_t>(count);
      for (int bit = 0; bit < bits; ++bit)
        code[byValue[rank]] |= ((q >> bit) & 1u) << (static_cast<std::uint64_t>(bit) * dims + i);
    }
  }
  std::vector<int> order(count);
  for (int t = 0; t < count; ++t) order[t] = t;
  std::sort(order.begin(), order.end(), [&](int a, int b) { return code[a] != code[b] ? code[a] < code[b] : a < b; });
  for (int& t : order) t = units[t];
  return order;
}

// Units solved one after the other from each other's bases. Every chain starts from the same
// basis, so a unit's result depends on its chain alone and never on the number of threads.
constexpr int kChainLength = 32;

// Solves units' programs over one set of columns, one after the other, on its own copy of the
// program. Each unit starts from the optimal basis given, when there is one, and the dual simplex
// reaches its own vertex, exact to rounding. A unit that start does not serve is solved from
// scratch: the interior point comes within its tolerance of the optimum and points at the optimal
// vertex; the simplex, started from there, ends on that vertex in a few pivots. Only a vertex that
// passes the check on its program, and with wholeSample against every unit of the sample as well
// (the programs of the units that decide which others may be left out), counts as optimal: an
// iterate is only as good as the tolerance it met. What fails goes to the whole program, and what
// fails there too stays flagged.
class UnitSolver {
 public:
  UnitSolver(const Sample& s, int model, const Program& base, bool wholeSample)
      : s_(s), model_(model), wholeSample_(wholeSample), base_(base), local_(base), b_(s.h + 2, 0.0), x_(base.N),
        y_(s.h + 2), z_(base.N) {
    // Near enough to show the optimal vertex; the simplex makes the score exact from there.
    options_.tolerance = kInteriorTolerance;
  }

  struct Result {
    double score = 0.0;
    LpStatus status = LpStatus::Optimal;
  };

  // Unit k's score; basis, when not empty, is where the solve starts, and becomes the unit's
  // optimal basis when it has one.
  Result Solve(int k, std::vector<int>& basis) {
    const int m = s_.h + 2;
    UnitScale(s_, k, scale_);
    SetUnit(s_, model_, k, base_, scale_, local_, b_.data());
    double theta = 0.0;
    Result out;
    if (!basis.empty() &&
        SolveVertexFrom(s_, model_, scale_, local_, b_.data(), wholeSample_, dual_, basis, theta, vx_, vy_, trial_)) {
      out.score = model_ == 1 ? 1.0 / theta : theta;
      return out;
    }
    std::fill(x_.begin(), x_.end(), kStartX);
    std::fill(y_.begin(), y_.end(), kStartY);
    std::fill(z_.begin(), z_.end(), kStartZ);
    const LpOutcome r = solver_.Solve(local_.A.data(), m, local_.N, b_.data(), local_.c.data(), x_.data(), y_.data(),
                                      z_.data(), options_);
    out.score = model_ == 1 ? 1.0 / r.objective : -r.objective;
    // Converged or not, the iterate is no proven optimum until a vertex is checked.
    out.status = r.status == LpStatus::Optimal ? LpStatus::Imprecise : r.status;
    BasisGuess(x_, z_, 2 * m, key_, guess_);
    SimplexEnd end = SolveVertex(s_, model_, scale_, local_, b_.data(), guess_, wholeSample_, theta, &trial_);
    if (end == SimplexEnd::Optimal) {
      basis.swap(trial_);
    } else if (end == SimplexEnd::Failed) {  // a ray of the program over part of the sample is one of the whole
      if (!finisher_) finisher_ = std::make_unique<Finisher>(s_, model_);
      end = finisher_->Finish(k, theta);
    }
    if (end == SimplexEnd::Unbounded) out.status = LpStatus::Unbounded;
    if (end != SimplexEnd::Optimal) return out;
    out.status = LpStatus::Optimal;
    out.score = model_ == 1 ? 1.0 / theta : theta;
    return out;
  }

 private:
  const Sample& s_;
  int model_;
  bool wholeSample_;
  const Program& base_;
  Program local_;
  std::vector<double> b_, x_, y_, z_, key_, vx_, vy_;
  std::vector<int> guess_, trial_;
  RowScale scale_;
  LpSolver solver_;
  DualSimplex dual_;
  LpOptions options_;
  std::unique_ptr<Finisher> finisher_;  // only when a unit needs it
};

// Scores, in one model, of the given units against the program over the units `columns`, on up
// to `threads` threads. The units go in chains of neighbours; within a chain each unit starts
// from the optimal basis of the one before. The first unit of every chain starts from the optimal
// basis of one unit solved from scratch before them all: the optimal basis of any unit's program
// keeps its reduced costs' signs in every other unit's. False on allocation failure.
bool SolveUnits(const Sample& s, int model, const std::vector<int>& columns,
                const std::vector<int>& units, bool wholeSample, int threads, UnitScores& res, Tracker& tracker) {
  const Program base = BuildProgram(s, columns, model);
  const std::vector<int> order = NeighbourOrder(s, units);
  const int count = static_cast<int>(units.size());
  const int chains = (count + kChainLength - 1) / kChainLength;
  std::vector<double>& score = model == 1 ? res.score1 : res.score2;
  std::vector<LpStatus>& status = model == 1 ? res.status1 : res.status2;
  // The seed: the first unit from the middle of the order with an optimal basis, within a few.
  std::vector<int> seed;
  try {
    UnitSolver first(s, model, base, wholeSample);
    for (int t = count / 2, tries = 0; t < count && tries < 4 && seed.empty() && !tracker.Poll(); ++t, ++tries)
      first.Solve(order[t], seed);
  } catch (...) {
    return false;
  }
  std::atomic<int> next{0};
  std::atomic<bool> failed{false};
  auto work = [&] {
    try {
      UnitSolver solver(s, model, base, wholeSample);
      std::vector<int> basis;
      for (int chain; (chain = next.fetch_add(1)) < chains && !failed && !tracker.Stopped();) {
        basis = seed;
        const int end = std::min(count, (chain + 1) * kChainLength);
        for (int t = chain * kChainLength; t < end; ++t) {
          const int k = order[t];
          const UnitSolver::Result r = solver.Solve(k, basis);
          score[k] = r.score;
          status[k] = r.status;
          if (tracker.Solved()) return;
        }
      }
    } catch (...) {
      failed = true;
    }
  };
  // A chain is worth a thread only when there are enough of them to share. This thread takes
  // chains too: all that are left when the system refuses the others.
  threads = std::clamp(chains / 2, 1, threads);
  // The others' progress reaches the caller from this thread too while it waits for them.
  thr::workTogether(threads - 1, work, [&] { tracker.Poll(); });
  return !failed;
}

// Widest ratio of the largest to the smallest output that still gives every score to about 1e-6:
// a unit's output enters its own program only through its ratio to the others', so an error of
// rounding in one unit's value moves a score by up to that ratio times the precision of a double.
constexpr double kMaxOutputRange = 1e10;
// Widest ratio within an input: beyond the precision of a double one unit's value is below the
// rounding of another's, and the programs no longer hold the smaller one at all.
constexpr double kMaxInputRange = 1e15;

// Magnitudes of the non-zero values of one row spread wider than `limit`.
bool TooWide(const double* v, size_t count, size_t stride, double limit) {
  double lo = 0.0, hi = 0.0;
  for (size_t i = 0; i < count; ++i) {
    const double a = std::fabs(v[i * stride]);
    if (a > 0.0) {
      lo = lo > 0.0 ? std::min(lo, a) : a;
      hi = std::max(hi, a);
    }
  }
  return hi > 0.0 && hi / lo > limit;
}

// Why the sample cannot be scored, or null when it can.
const char* Refusal(const double* y, const double* X, int n, int h) {
  bool anyPositive = false;
  for (int j = 0; j < n; ++j) {
    if (!std::isfinite(y[j])) return "A amostra contém valores inválidos.";
    if (y[j] < 0.0) return "A amostra contém um produto negativo.";
    anyPositive = anyPositive || y[j] > 0.0;
  }
  for (size_t i = 0; i < static_cast<size_t>(n) * h; ++i)
    if (!std::isfinite(X[i])) return "A amostra contém valores inválidos.";
  // With no positive output no unit has a finite output-oriented score.
  if (n > 0 && !anyPositive) return "Nenhuma unidade tem produto positivo.";
  if (TooWide(y, n, 1, kMaxOutputRange))
    return "Os produtos da amostra variam demais: o maior passa de 10^10 vezes o menor, e nenhum cálculo "
           "em precisão dupla daria eficiências confiáveis.";
  for (int i = 0; i < h; ++i)
    if (TooWide(X + i, n, h, kMaxInputRange))
      return "Os valores de um insumo variam demais: o maior passa de 10^15 vezes o menor, e nenhum cálculo "
             "em precisão dupla daria eficiências confiáveis.";
  return nullptr;
}

}  // namespace

bool ComputeScores(const double* y, const double* X, int n, int h, int threads, UnitScores& out, const char** refusal,
                   const FronteqProgresso* progress) {
  if (n < 0 || h < 0) return false;
  if (const char* why = Refusal(y, X, n, h)) {
    if (refusal) *refusal = why;
    return false;
  }

  const Sample sample = Normalise(y, X, n, h);
  UnitScores res;
  res.score1.assign(n, 0.0);
  res.score2.assign(n, 0.0);
  res.status1.assign(n, LpStatus::Optimal);
  res.status2.assign(n, LpStatus::Optimal);

  if (threads <= 0) threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));

  // Each unit's program is solved once in each model, as a reference unit or as one of the rest.
  Tracker tracker(progress, 2 * n);
  auto stopped = [&] {
    if (refusal) *refusal = kFronteqInterrompido;
    return false;
  };
  for (int model : {1, 2}) {
    // First the units that are not dominated, against each other.
    const std::vector<int> reference = ReferenceUnits(sample, model, tracker);
    if (tracker.Stopped()) return stopped();
    if (!SolveUnits(sample, model, reference, reference, true, threads, res, tracker)) return false;
    if (tracker.Stopped()) return stopped();
    // Of those, a unit off the frontier (score below 1) can be left out as well: a combination
    // of other units does strictly better on its output, so an optimum puts no weight on it.
    // That needs a positive output: a unit without output scores 0 in the inverted model and
    // still may be the only way to reach a score of 0 there. A unit whose score is not a clean
    // optimum stays too.
    const std::vector<double>& score = model == 1 ? res.score1 : res.score2;
    const std::vector<LpStatus>& status = model == 1 ? res.status1 : res.status2;
    std::vector<int> frontier, rest;
    for (int j : reference)
      if (status[j] != LpStatus::Optimal || score[j] >= 1.0 - kFrontierTolerance || !(sample.y[j] > 0.0))
        frontier.push_back(j);
    for (int j = 0, r = 0; j < n; ++j) {
      if (r < static_cast<int>(reference.size()) && reference[r] == j)
        ++r;
      else
        rest.push_back(j);
    }
    if (!SolveUnits(sample, model, frontier, rest, false, threads, res, tracker)) return false;
    if (tracker.Stopped()) return stopped();
  }
  out = std::move(res);
  return true;
}

}  // namespace fronteq
