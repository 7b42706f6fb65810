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

// The two programs of every unit, solved by one thread.
class UnitPrograms {
 public:
  UnitPrograms(const ScaledSample& s, const Program& p1, const Program& p2)
      : s_(s), m_(s.h + 2), p1_(p1), p2_(p2), b_(m_, 0.0), y_(m_) {
    b_[s.h + 1] = 1.0;
  }

  void Solve(int k, const LpOptions& options, UnitScores& out) {
    for (int i = 0; i < s_.h; ++i) b_[i] = s_.Xt[static_cast<size_t>(i) * s_.n + k];
    const LpOutcome r1 = Solve(p1_, -s_.y[k], options);
    out.score1[k] = 1.0 / r1.objective;
    out.status1[k] = r1.status;
    const LpOutcome r2 = Solve(p2_, s_.y[k], options);
    out.score2[k] = -r2.objective;
    out.status2[k] = r2.status;
  }

 private:
  LpOutcome Solve(Program& p, double thetaCoefficient, const LpOptions& options) {
    p.A[static_cast<size_t>(s_.h) * p.N] = thetaCoefficient;  // output row, theta column
    x_.assign(p.N, kStartX);
    z_.assign(p.N, kStartZ);
    std::fill(y_.begin(), y_.end(), kStartY);
    return solver_.Solve(p.A.data(), m_, p.N, b_.data(), p.c.data(), x_.data(), y_.data(), z_.data(), options);
  }

  const ScaledSample& s_;
  int m_;
  Program p1_, p2_;  // this thread's copies
  std::vector<double> b_, x_, y_, z_;
  LpSolver solver_;
};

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

  const LpOptions options;
  if (threads <= 0) threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  // A unit is worth a thread only when there are enough of them to share.
  threads = std::clamp(n / 16, 1, threads);

  // Every unit's result depends on that unit alone, so the thread count never changes a score.
  std::atomic<int> next{0};
  std::atomic<bool> failed{false};
  const Program p1 = BuildProgram(sample, ReferenceUnits(sample, 1), 1);
  const Program p2 = BuildProgram(sample, ReferenceUnits(sample, 2), 2);
  auto work = [&] {
    try {
      UnitPrograms programs(sample, p1, p2);
      for (int k; (k = next.fetch_add(1)) < n && !failed;) programs.Solve(k, options, res);
    } catch (...) {  // allocation failure: the whole call is refused
      failed = true;
    }
  };
  if (threads == 1) {
    work();
  } else {
    std::vector<std::jthread> pool;
    pool.reserve(threads);
    for (int t = 0; t < threads; ++t) pool.emplace_back(work);
  }
  if (failed) return false;
  out = std::move(res);
  return true;
}

}  // namespace fronteq
