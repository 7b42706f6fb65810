#include "Envelopment.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <thread>

#include "LinearProgram.h"
#include "Simplex.h"

namespace fronteq {
namespace {

// Start point of every solve.
constexpr double kStartX = 50.0;
constexpr double kStartY = 1.0;
constexpr double kStartZ = 1.0;
// Far above the solver's accuracy, so that no unit of the frontier is taken for one below it.
constexpr double kFrontierTolerance = 1e-6;
// Relative tolerance of the check of a finished unit on the original program.
constexpr double kCheckTolerance = 1e-9;

// Data scaled so that every input row and the output row of the programs have largest magnitude 1.
// Scaling a constraint row changes neither the feasible set nor theta, but keeps the normal
// equations well conditioned for values such as prices in the millions.
struct ScaledSample {
  int n = 0, h = 0;
  std::vector<double> Xt;  // h x n: input i of unit j at i * n + j
  std::vector<double> y;   // n
  std::vector<double> inputScale;  // h: the factor of each input row
  double outputScale = 1.0;
};

// With scale false the sample as given, for the check of results on the original program.
ScaledSample Scale(const double* y, const double* X, int n, int h, bool scale = true) {
  ScaledSample s;
  s.n = n;
  s.h = h;
  s.Xt.resize(static_cast<size_t>(h) * n);
  s.y.resize(n);
  for (int i = 0; i < h; ++i) {
    double big = 0.0;
    for (int j = 0; j < n; ++j) big = std::max(big, std::fabs(X[static_cast<size_t>(j) * h + i]));
    const double f = big > 0.0 && scale ? 1.0 / big : 1.0;
    s.inputScale.push_back(f);
    for (int j = 0; j < n; ++j) s.Xt[static_cast<size_t>(i) * n + j] = X[static_cast<size_t>(j) * h + i] * f;
  }
  double big = 0.0;
  for (int j = 0; j < n; ++j) big = std::max(big, std::fabs(y[j]));
  const double f = big > 0.0 && scale ? 1.0 / big : 1.0;
  s.outputScale = f;
  for (int j = 0; j < n; ++j) s.y[j] = y[j] * f;
  return s;
}

// The units that may carry weight in a model. A unit whose inputs and output are no better, in
// the model's direction, than those of a unit already kept can be left out: moving its weight to
// that unit keeps every constraint satisfied, so no optimum changes, while the programs shrink
// from the whole sample to little more than its frontier. Model 1 prefers small inputs and a
// large output, model 2 (the inverted frontier) the opposite.
std::vector<int> ReferenceUnits(const ScaledSample& s, int model) {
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
  for (int j : order) {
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

Program BuildProgram(const ScaledSample& s, const std::vector<int>& units, int model) {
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

// Sets program p and right-hand side b (m) to unit k's.
void SetUnit(const ScaledSample& s, int model, int k, Program& p, double* b) {
  for (int i = 0; i < s.h; ++i) b[i] = s.Xt[static_cast<size_t>(i) * s.n + k];
  b[s.h] = 0.0;
  b[s.h + 1] = 1.0;
  p.A[static_cast<size_t>(s.h) * p.N] = (model == 1 ? -1.0 : 1.0) * s.y[k];
}

// Whether x and y are optimal for maximising c.x subject to A.x = b, x >= 0 (A m x N): x feasible,
// y dual feasible (A'y >= c), and no gap between c.x and b.y, each relative to its terms.
bool CheckOptimum(const Program& p, int m, const double* b, const std::vector<double>& x, const std::vector<double>& y) {
  const int N = p.N;
  const double* A = p.A.data();
  for (int j = 0; j < N; ++j)
    if (!(x[j] >= 0.0) || !std::isfinite(x[j])) return false;
  for (int r = 0; r < m; ++r) {
    double sum = 0.0, size = std::fabs(b[r]);
    for (int j = 0; j < N; ++j) {
      sum += A[static_cast<size_t>(r) * N + j] * x[j];
      size += std::fabs(A[static_cast<size_t>(r) * N + j] * x[j]);
    }
    if (!(std::fabs(b[r] - sum) <= kCheckTolerance * size)) return false;
  }
  for (int j = 0; j < N; ++j) {
    double sum = 0.0, size = std::fabs(p.c[j]);
    for (int r = 0; r < m; ++r) {
      sum += A[static_cast<size_t>(r) * N + j] * y[r];
      size += std::fabs(A[static_cast<size_t>(r) * N + j] * y[r]);
    }
    if (!(p.c[j] - sum <= kCheckTolerance * size)) return false;
  }
  double primal = 0.0, dual = 0.0, size = 0.0;
  for (int j = 0; j < N; ++j) {
    primal += p.c[j] * x[j];
    size += std::fabs(p.c[j] * x[j]);
  }
  for (int r = 0; r < m; ++r) {
    dual += b[r] * y[r];
    size += std::fabs(b[r] * y[r]);
  }
  return std::fabs(primal - dual) <= kCheckTolerance * size;
}

void Snap(std::vector<double>& v) {
  double largest = 0.0;
  for (double e : v) largest = std::max(largest, std::fabs(e));
  for (double& e : v)
    if (std::fabs(e) <= 1e-12 * largest) e = 0.0;
}

// Finishes a unit whose interior-point solve ended without an optimum. On rounded, coded data
// the interior point can stall just short of its tolerance beside a wrong vertex; the simplex
// then solves the unit's whole (unpruned) scaled program to a vertex, and that vertex counts only
// once it passes the check on the original, unscaled program.
class Finisher {
 public:
  Finisher(const ScaledSample& s, const ScaledSample& original, int model)
      : s_(s), original_(original), model_(model) {
    std::vector<int> all(s.n);
    for (int j = 0; j < s.n; ++j) all[j] = j;
    scaled_ = BuildProgram(s, all, model);
    unscaled_ = BuildProgram(original, all, model);
  }

  // True with theta set when the unit has a checked optimum. Sets status to Unbounded when the
  // program has no finite optimum, and leaves it when the unit could not be finished.
  bool Finish(int k, LpStatus& status, double& theta) {
    const int h = s_.h, m = h + 2, N = scaled_.N;
    std::vector<double> b(m), x, y;
    SetUnit(s_, model_, k, scaled_, b.data());
    const SimplexEnd end = SolveSimplex(scaled_.A.data(), m, N, b.data(), scaled_.c.data(), x, y);
    if (end == SimplexEnd::Unbounded) status = LpStatus::Unbounded;
    if (end != SimplexEnd::Optimal) return false;
    // Values at the level of rounding (a dual of 1e-17 where its peers are near 1) are zeros; left
    // as they are they would fail the relative check of a row or column that holds nothing else.
    Snap(x);
    Snap(y);
    // Row i was multiplied by its scale and its slack column was not: the slack and the dual of
    // the row carry the factor.
    for (int i = 0; i < h; ++i) {
      x[1 + s_.n + i] /= s_.inputScale[i];
      y[i] *= s_.inputScale[i];
    }
    x[N - 1] /= s_.outputScale;
    y[h] *= s_.outputScale;
    SetUnit(original_, model_, k, unscaled_, b.data());
    if (!CheckOptimum(unscaled_, m, b.data(), x, y)) return false;
    theta = x[0];
    status = LpStatus::Optimal;
    return true;
  }

 private:
  const ScaledSample& s_;
  const ScaledSample& original_;
  int model_;
  Program scaled_, unscaled_;
};

// Scores, in one model, of the given units against program p, on up to `threads` threads. Each
// thread works on its own copy of the program, of which only theta's coefficient in the output
// row and the right-hand side change from unit to unit. Every unit's result depends on that
// unit alone, so the thread count never changes a score. False on allocation failure.
bool SolveUnits(const ScaledSample& s, const ScaledSample& original, const Program& p, int model,
                const std::vector<int>& units, int threads, UnitScores& res) {
  const int count = static_cast<int>(units.size());
  const int m = s.h + 2;
  std::vector<double>& score = model == 1 ? res.score1 : res.score2;
  std::vector<LpStatus>& status = model == 1 ? res.status1 : res.status2;
  std::atomic<int> next{0};
  std::atomic<bool> failed{false};
  auto work = [&] {
    try {
      Program local = p;
      std::vector<double> b(m, 0.0), x(p.N), y(m), z(p.N);
      b[s.h + 1] = 1.0;
      LpSolver solver;
      const LpOptions options;
      std::unique_ptr<Finisher> finisher;  // only when a unit needs it
      for (int t; (t = next.fetch_add(1)) < count && !failed;) {
        const int k = units[t];
        SetUnit(s, model, k, local, b.data());
        std::fill(x.begin(), x.end(), kStartX);
        std::fill(y.begin(), y.end(), kStartY);
        std::fill(z.begin(), z.end(), kStartZ);
        const LpOutcome r =
            solver.Solve(local.A.data(), m, p.N, b.data(), local.c.data(), x.data(), y.data(), z.data(), options);
        score[k] = model == 1 ? 1.0 / r.objective : -r.objective;
        status[k] = r.status;
        if (r.status != LpStatus::Optimal) {
          if (!finisher) finisher = std::make_unique<Finisher>(s, original, model);
          double theta = 0.0;
          if (finisher->Finish(k, status[k], theta)) score[k] = model == 1 ? 1.0 / theta : theta;
        }
      }
    } catch (...) {
      failed = true;
    }
  };
  // A unit is worth a thread only when there are enough of them to share.
  threads = std::clamp(count / 16, 1, threads);
  if (threads == 1) {
    work();
  } else {
    std::vector<std::jthread> pool;
    pool.reserve(threads);
    for (int t = 0; t < threads; ++t) pool.emplace_back(work);
  }
  return !failed;
}

bool Acceptable(const double* y, const double* X, int n, int h) {
  bool anyPositive = false;
  for (int j = 0; j < n; ++j) {
    if (!std::isfinite(y[j]) || y[j] < 0.0) return false;
    anyPositive = anyPositive || y[j] > 0.0;
  }
  for (size_t i = 0; i < static_cast<size_t>(n) * h; ++i)
    if (!std::isfinite(X[i])) return false;
  // With no positive output no unit has a finite output-oriented score.
  return n == 0 || anyPositive;
}

}  // namespace

bool ComputeScores(const double* y, const double* X, int n, int h, int threads, UnitScores& out) {
  if (n < 0 || h < 0 || !Acceptable(y, X, n, h)) return false;

  const ScaledSample sample = Scale(y, X, n, h);
  const ScaledSample original = Scale(y, X, n, h, false);
  UnitScores res;
  res.score1.assign(n, 0.0);
  res.score2.assign(n, 0.0);
  res.status1.assign(n, LpStatus::Optimal);
  res.status2.assign(n, LpStatus::Optimal);

  if (threads <= 0) threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));

  for (int model : {1, 2}) {
    // First the units that are not dominated, against each other.
    const std::vector<int> reference = ReferenceUnits(sample, model);
    if (!SolveUnits(sample, original, BuildProgram(sample, reference, model), model, reference, threads, res))
      return false;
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
    if (!SolveUnits(sample, original, BuildProgram(sample, frontier, model), model, rest, threads, res)) return false;
  }
  out = std::move(res);
  return true;
}

}  // namespace fronteq
