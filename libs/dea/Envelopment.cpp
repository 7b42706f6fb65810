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

// Variables: theta, lambda_1..n, one slack per input, the output slack (N = n + h + 2).
// Rows: one per input, the output, the convexity (m = h + 2).
class UnitPrograms {
 public:
  explicit UnitPrograms(const ScaledSample& s)
      : s_(s), m_(s.h + 2), N_(s.n + s.h + 2), A1_(static_cast<size_t>(m_) * N_, 0.0), A2_(A1_),
        c1_(N_, 0.0), c2_(N_, 0.0), b_(m_, 0.0), x_(N_), y_(m_), z_(N_) {
    const int n = s.n, h = s.h;
    for (int i = 0; i < h; ++i) {
      double* r1 = Row(A1_, i);
      double* r2 = Row(A2_, i);
      std::copy_n(&s.Xt[static_cast<size_t>(i) * n], n, r1 + 1);
      std::copy_n(&s.Xt[static_cast<size_t>(i) * n], n, r2 + 1);
      r1[n + 1 + i] = 1.0;   // model 1: sum X.lambda + s_i = x_k
      r2[n + 1 + i] = -1.0;  // model 2: sum X.lambda - s_i = x_k
    }
    double* o1 = Row(A1_, h);
    double* o2 = Row(A2_, h);
    for (int j = 0; j < n; ++j) {
      o1[1 + j] = s.y[j];
      o2[1 + j] = -s.y[j];
    }
    o1[N_ - 1] = -1.0;
    o2[N_ - 1] = -1.0;
    std::fill_n(Row(A1_, h + 1) + 1, n, 1.0);
    std::fill_n(Row(A2_, h + 1) + 1, n, 1.0);
    c1_[0] = 1.0;   // maximise theta
    c2_[0] = -1.0;  // maximise -theta
    b_[h + 1] = 1.0;
  }

  void Solve(int k, const LpOptions& options, UnitScores& out) {
    const int n = s_.n, h = s_.h;
    for (int i = 0; i < h; ++i) b_[i] = s_.Xt[static_cast<size_t>(i) * n + k];
    Row(A1_, h)[0] = -s_.y[k];
    Row(A2_, h)[0] = s_.y[k];

    Start();
    LpOutcome r = solver_.Solve(A1_.data(), m_, N_, b_.data(), c1_.data(), x_.data(), y_.data(), z_.data(), options);
    out.score1[k] = 1.0 / r.objective;
    out.status1[k] = r.status;

    Start();
    r = solver_.Solve(A2_.data(), m_, N_, b_.data(), c2_.data(), x_.data(), y_.data(), z_.data(), options);
    out.score2[k] = -r.objective;
    out.status2[k] = r.status;
  }

 private:
  double* Row(std::vector<double>& A, int r) { return A.data() + static_cast<size_t>(r) * N_; }
  void Start() {
    std::fill(x_.begin(), x_.end(), kStartX);
    std::fill(y_.begin(), y_.end(), kStartY);
    std::fill(z_.begin(), z_.end(), kStartZ);
  }

  const ScaledSample& s_;
  int m_, N_;
  std::vector<double> A1_, A2_, c1_, c2_, b_, x_, y_, z_;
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
  auto work = [&] {
    try {
      UnitPrograms programs(sample);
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
