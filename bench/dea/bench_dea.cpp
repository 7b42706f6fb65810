// Time of the DEA scores against GLPK's simplex solving the same 2n programs (each from its
// standard start basis, on one problem object per model whose theta column and right-hand side
// change per unit), on one thread, at 250, 1000 and 4000 units (or the sizes given). Each side is
// timed as the best of a few runs, so that a busy machine hurts both alike. Prints per size both
// times, how many times faster than GLPK the library is, the goal, whether this run met it, the
// largest score difference and the time of fnFronteq on every core.
//   bench_dea [units ...] [--inputs h] [--profile units runs]
// --profile only scores the sample, runs times on one thread (for perf or callgrind).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "DeaReference.h"
#include "Envelopment.h"
#include "Fronteq.h"

namespace {

// How many times faster than GLPK one thread must be.
constexpr double kGoal = 10.0;

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// Best time of f over at least `least` runs, more while they add up to under `budget` seconds
// (at most 25).
template <typename F>
double Best(F&& f, int least, double budget) {
  double best = 1e300, total = 0.0;
  for (int run = 0; run < 25 && (run < least || total < budget); ++run) {
    const auto t0 = Clock::now();
    f();
    const double t = Seconds(t0, Clock::now());
    best = std::min(best, t);
    total += t;
  }
  return best;
}

struct Outcome {
  bool scored = false, met = false;
};

Outcome RunSize(int n, int h) {
  const dea_ref::Sample s = dea_ref::MakeSample(n, h, 42);
  Outcome out;

  NEWMAT::ColumnVector y(n);
  NEWMAT::Matrix X(n, h), R1, R2;
  for (int j = 0; j < n; ++j) {
    y(j + 1) = s.y[j];
    for (int i = 0; i < h; ++i) X(j + 1, i + 1) = s.X[static_cast<size_t>(j) * h + i];
  }
  param p;
  const auto t0 = Clock::now();
  out.scored = fnFronteq(y, X, R1, R2, p);
  const double tAll = Seconds(t0, Clock::now());

  fronteq::UnitScores single;
  const double tOne = Best(
      [&] {
        single = {};
        out.scored = fronteq::ComputeScores(s.y.data(), s.X.data(), n, h, 1, single) && out.scored;
      },
      3, 0.5);

  std::vector<double> theta1(n), theta2(n);
  const double tGlpk = Best(
      [&] {
        dea_ref::Reference m1(s, 1), m2(s, 2);
        for (int k = 0; k < n; ++k) {
          theta1[k] = m1.Theta(k, false);
          theta2[k] = m2.Theta(k, false);
        }
      },
      1, 1.0);

  double diff = 0.0, diffAll = 0.0;
  for (int k = 0; out.scored && k < n; ++k) {
    diff = std::max({diff, std::fabs(single.score1[k] - 1.0 / theta1[k]), std::fabs(single.score2[k] - theta2[k])});
    diffAll = std::max({diffAll, std::fabs(R1(2, k + 1) - single.score1[k]), std::fabs(R2(2, k + 1) - single.score2[k])});
  }
  const double faster = tGlpk / tOne;
  out.met = out.scored && faster >= kGoal;
  std::printf("DEA, %d units, %d inputs, 1 output: %d linear programs\n", n, h, 2 * n);
  std::printf("  one thread     %9.4f s  (best of runs; %d units flagged)\n", tOne, p.flagged);
  std::printf("  GLPK simplex   %9.4f s  (best of runs, one thread)\n", tGlpk);
  std::printf("  one thread is %.2fx faster than GLPK; goal >= %.0fx: %s\n", faster, kGoal,
              out.met ? "met" : "NOT met");
  std::printf("  fnFronteq, every core %9.4f s (returned %s; scores %s those of one thread)\n", tAll,
              out.scored ? "true" : "false", diffAll == 0.0 ? "identical to" : "DIFFERENT from");
  std::printf("  largest score difference from GLPK = %.2e\n", diff);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> sizes;
  int h = 3;
  for (int a = 1; a < argc; ++a) {
    if (!std::strcmp(argv[a], "--inputs") && a + 1 < argc) {
      h = std::atoi(argv[++a]);
    } else if (!std::strcmp(argv[a], "--profile") && a + 2 < argc) {
      const int n = std::atoi(argv[a + 1]), runs = std::atoi(argv[a + 2]);
      const dea_ref::Sample s = dea_ref::MakeSample(n, h, 42);
      fronteq::UnitScores scores;
      for (int r = 0; r < runs; ++r) fronteq::ComputeScores(s.y.data(), s.X.data(), n, h, 1, scores);
      return 0;
    } else {
      sizes.push_back(std::atoi(argv[a]));
    }
  }
  if (sizes.empty()) sizes = {250, 1000, 4000};
  bool scored = true, met = true;
  for (int n : sizes) {
    const Outcome o = RunSize(n, h);
    scored = scored && o.scored;
    met = met && o.met;
  }
  std::printf("goal (one thread >= %.0fx faster than GLPK at every size): %s\n", kGoal, met ? "met" : "NOT met");
  return scored ? 0 : 1;
}
