#include "Envelopment.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

#include "LinearProgram.h"

namespace fronteq {
namespace {

// Start point of every solve.
constexpr double kStartX = 50.0;
constexpr double kStartY = 1.0;
constexpr double kStartZ = 1.0;
// Far above the solver's accuracy, so that no unit of the frontier is taken for one below it.
constexpr double kFrontierTolerance = 1e-6;

// Data scaled so that every input row and the output row of the programs have largest magnitude 1.
// Scaling a constraint row changes neither the feasible set nor theta, but keeps the normal
// equations well conditioned for values such as prices in the millions.
struct ScaledSample {
  int n = 0, h = 0;
  std::vector<double> Xt;  // h x n: input i of unit j at i * n + j
  std::vector<double> y;   // n
};

ScaledSample Scale(const double* y, const double* X, int n, int h) {
  ScaledSample s;
  s.n = n;
  s.h = h;
  s.Xt.resize(static_cast<size_t>(h) * n);
  s.y.resize(n);
  for (int i = 0; i < h; ++i) {
    double big = 0.0;
    for (int j = 0; j < n; ++j) big = std::max(big, std::fabs(X[static_cast<size_t>(j) * h + i]));
    const double f = big > 0.0 ? 1.0 / big : 1.0;
    for (int j = 0; j < n; ++j) s.Xt[static_cast<size_t>(i) * n + j] = X[static_cast<size_t>(j) * h + i] * f;
  }
  double big = 0.0;
  for (int j = 0; j < n; ++j) big = std::max(big, std::fabs(y[j]));
  const double f = big > 0.0 ? 1.0 / big : 1.0;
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

// Scores, in one model, of the given units against program p, on up to `threads` threads. Each
// thread works on its own copy of the program, of which only theta's coefficient in the output
// row and the right-hand side change from unit to unit. Every unit's result depends on that
// unit alone, so the thread count never changes a score. False on allocation failure.
bool SolveUnits(const ScaledSample& s, const Program& p, int model, const std::vector<int>& units, int threads,
                UnitScores& res) {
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
      for (int t; (t = next.fetch_add(1)) < count && !failed;) {
        const int k = units[t];
        for (int i = 0; i < s.h; ++i) b[i] = s.Xt[static_cast<size_t>(i) * s.n + k];
        local.A[static_cast<size_t>(s.h) * p.N] = (model == 1 ? -1.0 : 1.0) * s.y[k];
        std::fill(x.begin(), x.end(), kStartX);
        std::fill(y.begin(), y.end(), kStartY);
        std::fill(z.begin(), z.end(), kStartZ);
        const LpOutcome r =
            solver.Solve(local.A.data(), m, p.N, b.data(), local.c.data(), x.data(), y.data(), z.data(), options);
        score[k] = model == 1 ? 1.0 / r.objective : -r.objective;
        status[k] = r.status;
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
  UnitScores res;
  res.score1.assign(n, 0.0);
  res.score2.assign(n, 0.0);
  res.status1.assign(n, LpStatus::Optimal);
  res.status2.assign(n, LpStatus::Optimal);

  if (threads <= 0) threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));

  for (int model : {1, 2}) {
    // First the units that are not dominated, against each other.
    const std::vector<int> reference = ReferenceUnits(sample, model);
    if (!SolveUnits(sample, BuildProgram(sample, reference, model), model, reference, threads, res)) return false;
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
    if (!SolveUnits(sample, BuildProgram(sample, frontier, model), model, rest, threads, res)) return false;
  }
  out = std::move(res);
  return true;
}

}  // namespace fronteq
