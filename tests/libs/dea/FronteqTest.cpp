#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "DeaReference.h"
#include "Envelopment.h"
#include "Fronteq.h"

namespace {

using fronteq::Converged;

NEWMAT::ColumnVector ToY(const dea_ref::Sample& s) {
  NEWMAT::ColumnVector y(s.n);
  for (int j = 0; j < s.n; ++j) y(j + 1) = s.y[j];
  return y;
}

NEWMAT::Matrix ToX(const dea_ref::Sample& s) {
  NEWMAT::Matrix X(s.n, s.h);
  for (int j = 0; j < s.n; ++j)
    for (int i = 0; i < s.h; ++i) X(j + 1, i + 1) = s.X[static_cast<size_t>(j) * s.h + i];
  return X;
}

struct Scored {
  bool ok = false;
  NEWMAT::Matrix R1, R2;
  param p;
};

Scored Score(const dea_ref::Sample& s) {
  Scored r;
  r.ok = fnFronteq(ToY(s), ToX(s), r.R1, r.R2, r.p);
  return r;
}

TEST(Fronteq, RefusedSampleLeavesResultsUntouched) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    std::string name;
    int xRows;
    int yAt;
    double yValue;
    double xValue;
  };
  // xRows != 5 is a shape mismatch; otherwise y(yAt) or X(1,1) gets the bad value.
  const Case cases[] = {
      {"five rows, four outputs", 5, 0, 0.0, 0.0}, {"negative output", 4, 2, -1.0, 0.0},
      {"NaN output", 4, 3, nan, 0.0},               {"infinite input", 4, 0, 0.0, inf},
      {"NaN input", 4, 0, 0.0, nan},                {"no positive output", 4, -1, 0.0, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NEWMAT::ColumnVector y(4);
    y << 10.0 << 20.0 << 15.0 << 12.0;
    if (c.yAt > 0) y(c.yAt) = c.yValue;
    if (c.yAt < 0) y = 0.0;
    NEWMAT::Matrix X(c.xRows == 4 ? 4 : 5, 2);
    X = 3.0;
    if (c.xValue != 0.0 || std::isnan(c.xValue)) X(1, 1) = c.xValue;
    NEWMAT::Matrix R1(3, 1), R2(1, 2);
    R1 = 7.0;
    R2 = 8.0;
    param p;
    p.flagged = 42;
    EXPECT_FALSE(fnFronteq(y, X, R1, R2, p));
    ASSERT_EQ(R1.Nrows(), 3);
    ASSERT_EQ(R1.Ncols(), 1);
    ASSERT_EQ(R2.Nrows(), 1);
    ASSERT_EQ(R2.Ncols(), 2);
    EXPECT_EQ(R1(2, 1), 7.0);
    EXPECT_EQ(R2(1, 2), 8.0);
    EXPECT_EQ(p.flagged, 42);
    EXPECT_TRUE(p.status1.empty());
    EXPECT_NE(p.refusal, nullptr);
  }
}

// Scores a large sample with the address space capped below one copy of it, after a refused
// call; exits with 0 when the call fails, leaves the results alone and gives a reason of its own,
// which it writes to stderr.
[[noreturn]] void ScoreWithMemoryCapped() {
  const dea_ref::Sample big = dea_ref::MakeSample(200000, 3, 9);
  const NEWMAT::ColumnVector y = ToY(big);
  const NEWMAT::Matrix X = ToX(big);
  NEWMAT::Matrix R1, R2;
  param p;
  NEWMAT::ColumnVector negative(1);
  negative = -1.0;
  fnFronteq(negative, NEWMAT::Matrix(1, 1), R1, R2, p);
  const std::string before = p.refusal ? p.refusal : "";
  unsigned long pages = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%lu", &pages) != 1) pages = 0;
    std::fclose(f);
  }
  const rlim_t cap = static_cast<rlim_t>(pages) * sysconf(_SC_PAGESIZE) + (1 << 20);
  const rlimit limit{cap, cap};
  if (pages == 0 || setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(2);
  const bool ok = fnFronteq(y, X, R1, R2, p);
  std::fprintf(stderr, "%s", p.refusal ? p.refusal : "(none)");
  std::_Exit(!ok && p.refusal && before != p.refusal && R1.Ncols() == 0 ? 0 : 1);
}

// A failure that no check of the sample foresees (here memory running out) is a refusal with its
// own reason, never the reason of the call before.
TEST(FronteqDeathTest, UnexpectedFailureGivesItsOwnReason) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "address-space limits do not work with the address sanitizer";
#else
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(ScoreWithMemoryCapped(), testing::ExitedWithCode(0), "Memória insuficiente");
#endif
}

TEST(Fronteq, NoUnitsGivesEmptyResults) {
  NEWMAT::ColumnVector y(0);
  NEWMAT::Matrix X(0, 3), R1(4, 4), R2;
  param p;
  EXPECT_TRUE(fnFronteq(y, X, R1, R2, p));
  EXPECT_EQ(R1.Nrows(), 2);
  EXPECT_EQ(R1.Ncols(), 0);
  EXPECT_EQ(R2.Nrows(), 2);
  EXPECT_EQ(R2.Ncols(), 0);
}

TEST(Fronteq, OneUnitAndIdenticalUnitsScoreOne) {
  for (int n : {1, 6}) {
    SCOPED_TRACE(n);
    dea_ref::Sample s{n, 2, {}, {}};
    for (int j = 0; j < n; ++j) {
      s.X.insert(s.X.end(), {120.0, 15.0});
      s.y.push_back(350000.0);
    }
    Scored r = Score(s);
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.R1.Ncols(), n);
    for (int k = 1; k <= n; ++k) {
      EXPECT_EQ(r.R1(1, k), k);
      EXPECT_EQ(r.R2(1, k), k);
      EXPECT_NEAR(r.R1(2, k), 1.0, 1e-6);
      EXPECT_NEAR(r.R2(2, k), 1.0, 1e-6);
    }
    EXPECT_EQ(r.p.flagged, 0);
  }
}

// Samples of one input and one output whose scores follow from a drawing of the points
// (input across, output up); a convex combination of units may stand in for a unit.
// Model 1 (row 2 of R1) is 1/theta for the largest theta with which some combination using no
// more input than unit k yields theta times its output: the upper-left hull. Model 2 (row 2 of
// R2) is the smallest theta with which some combination using at least unit k's input yields no
// more than theta times its output: the lower-right hull.
TEST(Fronteq, HandSolvedSamples) {
  struct Case {
    const char* name;
    std::vector<double> x, y, score1, score2;
    std::vector<int> flagged;  // units (0-based) whose output-oriented program has no optimum
  };
  const Case cases[] = {
      // Upper hull A(2,2)-B(4,6)-C(6,7); D(5,5) lies under the segment B-C, whose output at input
      // 5 is 6.5, so theta = 6.5/5 and the score 10/13. Lower hull A-D-C: B(4,6) sits above the
      // segment A-D, whose output at input 4 is 4, so its inverted score is 4/6.
      {"concave frontier", {2, 4, 6, 5}, {2, 6, 7, 5}, {1, 1, 1, 10.0 / 13}, {1, 4.0 / 6, 1, 1}, {}},
      // Equal inputs: the largest output bounds model 1 (y/8) and the smallest model 2 (2/y).
      {"equal inputs", {3, 3, 3}, {2, 4, 8}, {0.25, 0.5, 1}, {1, 0.5, 0.25}, {}},
      // C(3,0) yields nothing: with all weight on C, A and B meet the inverted model with
      // theta 0; only D(4,3) uses more input than C. C has no finite expansion (flagged, score
      // near 0); A, B and D are on the upper hull.
      {"zero output", {1, 2, 3, 4}, {1, 2, 0, 3}, {1, 1, 0, 1}, {0, 0, 0, 1}, {2}},
      // Two units without output; the one with more input holds the other's inverted score at 0.
      {"two zero outputs", {1, 4, 2, 3}, {0, 0, 3, 5}, {0, 0, 1, 1}, {0, 0, 0, 0}, {0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int n = static_cast<int>(c.x.size());
    const Scored r = Score(dea_ref::Sample{n, 1, c.x, c.y});
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(r.R1.Nrows(), 2);
    ASSERT_EQ(r.R1.Ncols(), n);
    ASSERT_EQ(r.R2.Nrows(), 2);
    ASSERT_EQ(r.R2.Ncols(), n);
    for (int k = 0; k < n; ++k) {
      EXPECT_EQ(r.R1(1, k + 1), k + 1);
      EXPECT_EQ(r.R2(1, k + 1), k + 1);
      EXPECT_NEAR(r.R1(2, k + 1), c.score1[k], 1e-6) << "unit " << k;
      EXPECT_NEAR(r.R2(2, k + 1), c.score2[k], 1e-6) << "unit " << k;
      const bool flagged = std::find(c.flagged.begin(), c.flagged.end(), k) != c.flagged.end();
      EXPECT_EQ(Converged(r.p.status1[k]), !flagged) << "unit " << k;
      EXPECT_TRUE(Converged(r.p.status2[k])) << "unit " << k;
    }
    EXPECT_EQ(r.p.flagged, static_cast<int>(c.flagged.size()));
  }
}

// A unit that produces nothing has no finite expansion factor: the solve stops and is flagged,
// and its score is still a finite number near 0, never NaN.
TEST(Fronteq, ZeroOutputUnitIsFlagged) {
  dea_ref::Sample s = dea_ref::MakeSample(20, 3, 7);
  s.y[5] = 0.0;
  Scored r = Score(s);
  ASSERT_TRUE(r.ok);
  EXPECT_FALSE(Converged(r.p.status1[5]));
  EXPECT_TRUE(std::isfinite(r.R1(2, 6)));
  EXPECT_NEAR(r.R1(2, 6), 0.0, 1e-6);
  EXPECT_TRUE(Converged(r.p.status2[5]));
  EXPECT_NEAR(r.R2(2, 6), 0.0, 1e-6);
  EXPECT_EQ(r.p.flagged, 1);
  for (int k = 0; k < s.n; ++k)
    if (k != 5) {
      EXPECT_TRUE(Converged(r.p.status1[k]) && Converged(r.p.status2[k])) << k;
    }
}

// Scores against GLPK's exact rational solution of the same programs. On the largest samples
// every seventh unit is checked exactly, to keep the test quick.
TEST(Fronteq, ScoresMatchExactSolution) {
  struct Case {
    const char* name;
    dea_ref::Sample sample;
    int stride;
  };
  const Case cases[] = {
      {"10 units", dea_ref::MakeSample(10, 3, 1010), 1},
      {"100 units", dea_ref::MakeSample(100, 3, 1100), 1},
      {"1000 units", dea_ref::MakeSample(1000, 3, 42), 7},
      {"300 coded units with ties", dea_ref::MakeCodedSample(300, 5), 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const dea_ref::Sample& s = c.sample;
    Scored r = Score(s);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.p.flagged, 0);
    const dea_ref::ExactScores want = dea_ref::Exact(s, c.stride);
    for (int k = 0; k < s.n; k += c.stride) {
      EXPECT_NEAR(r.R1(2, k + 1), want.score1[k], 1e-6) << "unit " << k;
      EXPECT_NEAR(r.R2(2, k + 1), want.score2[k], 1e-6) << "unit " << k;
    }
  }
}

// Small samples of coded values on which the interior point stalls just short of its tolerance
// beside a wrong vertex (scores up to a half off). Those units are finished by the simplex and
// must match the exact solution and count as converged; only an output-oriented program of a unit
// without output (unbounded) stays flagged, with a finite score.
TEST(Fronteq, StalledSolvesAreFinishedExactly) {
  const dea_ref::Sample cases[] = {
      {11, 2,
       {0, 1002, 3001, 3000, 1002, 3000, 3000, 2001, 2001, 1, 0, 2, 2001, 1, 0, 2001, 2000, 1000, 3001, 2, 2000, 1},
       {3, 2, 1, 3, 3, 1, 2, 3, 2, 3, 2}},
      {12, 2,
       {0, 2001, 3002, 2000, 3001, 0, 3000, 1, 3001, 1000, 0, 3002, 1002, 1002, 1, 3002, 1000, 2, 1000, 1000, 2002,
        3001, 2000, 0},
       {2, 0, 2, 1, 2, 1, 1, 2, 2, 2, 3, 1}},
      {11, 2, {1002, 0, 2, 3000, 1, 3001, 1001, 2, 3000, 1, 2, 0, 2, 0, 1, 2, 1, 1, 1000, 2, 0, 1000},
       {1, 3, 1, 1, 3, 1, 3, 3, 2, 3, 3}},
      {13, 2, {1002, 2002, 3001, 2001, 2002, 2000, 1001, 2001, 0, 2001, 3002, 3002, 2000,
               1001, 3000, 2000, 1, 1000, 2002, 2, 3000, 1002, 1001, 1002, 1001, 1002},
       {1, 3, 1, 3, 1, 2, 2, 2, 3, 2, 1, 2, 1}},
      {14, 2, {3001, 3002, 1,    1001, 3001, 2000, 1002, 0,    3000, 2,    3001, 2000, 2002, 3001,
               2002, 1,    3000, 2000, 0,    2000, 3001, 1001, 2001, 3002, 3002, 3000, 2001, 3000},
       {0, 3, 3, 2, 3, 1, 3, 1, 0, 2, 3, 1, 0, 1}},
      {10, 3, {3001, 1001, 1, 2000, 1001, -1, 3002, 3002, 2, 3002, 3001, -1, 0, 1, -2,
               0,    2002, 2, 3002, 3001, 0,  1002, 0,    0, 2002, 2,    -1, 1001, 1, 1},
       {1, 1, 3, 1, 3, 2, 3, 3, 1, 1}},
      {8, 2, {3001, 3001, 1001, 3000, 2001, 2, 3001, 2000, 1, 3002, 2, 0, 3002, 2002, 3002, 3001},
       {3, 1, 1, 1, 3, 2, 2, 3}},
      {13, 3, {2000, 3001, -1, 2002, 2000, -1, 1000, 3000, -2, 2,    3001, 2, 2,
               3001, 2,    1001, 1002, 1,  2002, 3000, 0,    3000, 1,    -2, 2000, 0,
               1,    1002, 1000, -1, 3001, 1000, 2,    2000, 2001, -2, 3000, 1000, -1},
       {1, 1, 3, 2, 0, 2, 1, 0, 0, 3, 0, 1, 2}},
  };
  for (const dea_ref::Sample& s : cases) {
    SCOPED_TRACE(testing::Message() << s.n << " units, " << s.h << " inputs");
    const Scored r = Score(s);
    ASSERT_TRUE(r.ok);
    const dea_ref::ExactScores want = dea_ref::Exact(s);
    int unbounded = 0;
    for (int k = 0; k < s.n; ++k) {
      if (s.y[k] > 0.0) {
        EXPECT_TRUE(Converged(r.p.status1[k])) << "unit " << k;
        EXPECT_NEAR(r.R1(2, k + 1), want.score1[k], 1e-6) << "unit " << k;
      } else {
        ++unbounded;
        EXPECT_EQ(r.p.status1[k], fronteq::LpStatus::Unbounded) << "unit " << k;
        EXPECT_TRUE(std::isfinite(r.R1(2, k + 1))) << "unit " << k;
      }
      EXPECT_TRUE(Converged(r.p.status2[k])) << "unit " << k;
      EXPECT_NEAR(r.R2(2, k + 1), want.score2[k], 1e-6) << "unit " << k;
    }
    EXPECT_EQ(r.p.flagged, unbounded);
  }
}

// With the convexity constraint both models are unchanged by shifting an input, so inputs that
// a log transformation made negative score as well as the raw ones.
TEST(Fronteq, ShiftedInputsKeepTheirScores) {
  const dea_ref::Sample s = dea_ref::MakeSample(60, 3, 11);
  dea_ref::Sample shifted = s;
  for (int j = 0; j < s.n; ++j) shifted.X[static_cast<size_t>(j) * s.h + 1] -= 50.0;
  Scored a = Score(s), b = Score(shifted);
  ASSERT_TRUE(a.ok && b.ok);
  for (int k = 1; k <= s.n; ++k) {
    EXPECT_NEAR(a.R1(2, k), b.R1(2, k), 1e-6);
    EXPECT_NEAR(a.R2(2, k), b.R2(2, k), 1e-6);
  }
}

// A score does not depend on the units of any column. Small samples from fixed seeds are scored
// as given and with columns multiplied by factors from 1e-150 to 1e150: each input alone, all
// inputs, the output, the whole sample, and every column by a factor of its own. In every run a
// unit either matches GLPK's exact solution of the unscaled sample to 1e-8 in both models or is
// flagged; samples whose outputs are all positive have no flagged unit at all.
TEST(Fronteq, ScoresDoNotDependOnColumnUnits) {
  std::mt19937_64 rng(20240611);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  const double factors[] = {1e-150, 1e-100, 1e-20, 1e-8, 1e8, 1e20, 1e100, 1e150};
  int samples = 0, runs = 0;
  double largest = 0.0;
  for (int t = 0; t < 100; ++t) {
    const int kind = t % 3, n = 2 + static_cast<int>(u(rng) * 30), h = 1 + static_cast<int>(u(rng) * 4);
    dea_ref::Sample s{n, h, std::vector<double>(static_cast<size_t>(n) * h), std::vector<double>(n)};
    for (int j = 0; j < n; ++j) {
      for (int i = 0; i < h; ++i) {
        double& v = s.X[static_cast<size_t>(j) * h + i];
        if (kind == 1)  // coded: rooms, parking spaces, rounded areas; ties and zeros
          v = i % 2 == 0 ? 1 + static_cast<int>(u(rng) * 5) : static_cast<int>(u(rng) * 3) * std::pow(10.0, i);
        else  // input k spanning a factor of 100 around 10^(3k): rooms, areas, values in reais
          v = std::pow(10.0, 3 * i + 2 * u(rng));
        if (kind == 2 && i == 0) v -= 30.0;  // a shifted input, negative for some units
      }
      s.y[j] = kind == 1 ? 1000.0 * (1 + static_cast<int>(u(rng) * 8)) : 1e5 * std::pow(30.0, u(rng));
    }
    const dea_ref::ExactScores want = dea_ref::Exact(s);
    ++samples;
    auto check = [&](const dea_ref::Sample& scaled, const std::string& how) {
      SCOPED_TRACE(testing::Message() << "sample " << t << " (" << n << " units, " << h << " inputs), " << how);
      ++runs;
      const Scored r = Score(scaled);
      ASSERT_TRUE(r.ok) << (r.p.refusal ? r.p.refusal : "");
      EXPECT_EQ(r.p.flagged, 0);
      for (int k = 0; k < n; ++k) {
        if (!Converged(r.p.status1[k]) || !Converged(r.p.status2[k])) continue;
        const double a1 = r.R1(2, k + 1), a2 = r.R2(2, k + 1);
        EXPECT_NEAR(a1, want.score1[k], 1e-8) << "unit " << k;
        EXPECT_NEAR(a2, want.score2[k], 1e-8) << "unit " << k;
        largest = std::max({largest, std::fabs(a1 - want.score1[k]), std::fabs(a2 - want.score2[k])});
      }
    };
    check(s, "as given");
    auto scaledBy = [&](auto factorOf) {
      dea_ref::Sample x = s;
      for (int j = 0; j < n; ++j) {
        for (int i = 0; i < h; ++i) x.X[static_cast<size_t>(j) * h + i] *= factorOf(i);
        x.y[j] *= factorOf(h);
      }
      return x;
    };
    for (double f : factors) {
      const int one = t % h;
      check(scaledBy([&](int c) { return c == one ? f : 1.0; }), testing::PrintToString(f) + " on input " +
                                                                     std::to_string(one));
      check(scaledBy([&](int c) { return c < h ? f : 1.0; }), testing::PrintToString(f) + " on every input");
      check(scaledBy([&](int c) { return c == h ? f : 1.0; }), testing::PrintToString(f) + " on the output");
      check(scaledBy([&](int) { return f; }), testing::PrintToString(f) + " on the whole sample");
    }
    for (int draw = 0; draw < 3; ++draw) {
      std::vector<double> own(h + 1);
      for (double& f : own) f = std::pow(10.0, -150.0 + 300.0 * u(rng));
      check(scaledBy([&](int c) { return own[c]; }), "a factor per column");
    }
  }
  std::printf("%d samples, %d runs, largest difference from the exact scores %.3g\n", samples, runs, largest);
}

// A unit on the frontier scores 1 exactly, not 1 give or take the last digits' rounding, so that
// its residual is 0: in samples of several sizes, with every column's unit changed and the units
// reordered, every unit whose exact score is 1 scores 1.0 in both models, and no other does.
TEST(Fronteq, UnitsOnTheFrontierScoreExactlyOne) {
  for (const auto& [n, h, seed] : {std::tuple{12, 2, 7u}, {40, 3, 11u}, {120, 4, 13u}}) {
    const dea_ref::Sample s = dea_ref::MakeSample(n, h, seed);
    const dea_ref::ExactScores want = dea_ref::Exact(s);
    std::vector<int> ordem(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) ordem[static_cast<size_t>(k)] = k;
    std::mt19937 g(seed);
    int naFronteira = 0;
    for (const double unidade : {1.0, 1e-8, 1e12}) {
      for (const bool embaralhar : {false, true}) {
        SCOPED_TRACE(testing::Message() << n << " units, unit " << unidade << (embaralhar ? ", reordered" : ""));
        if (embaralhar) std::shuffle(ordem.begin(), ordem.end(), g);
        dea_ref::Sample x = s;
        for (int k = 0; k < n; ++k) {
          const int o = ordem[static_cast<size_t>(k)];
          for (int i = 0; i < h; ++i)
            x.X[static_cast<size_t>(k) * h + i] = s.X[static_cast<size_t>(o) * h + i] * (i == 0 ? unidade : 1.0);
          x.y[k] = s.y[o] / unidade;
        }
        const Scored r = Score(x);
        ASSERT_TRUE(r.ok);
        ASSERT_EQ(r.p.flagged, 0);
        for (int k = 0; k < n; ++k) {
          const int o = ordem[static_cast<size_t>(k)];
          EXPECT_EQ(r.R1(2, k + 1) == 1.0, want.score1[o] == 1.0) << "unit " << o << ": " << r.R1(2, k + 1) - 1.0;
          EXPECT_EQ(r.R2(2, k + 1) == 1.0, want.score2[o] == 1.0) << "unit " << o << ": " << r.R2(2, k + 1) - 1.0;
          naFronteira += want.score1[o] == 1.0;
        }
      }
    }
    EXPECT_GT(naFronteira, 0);
  }
}

TEST(Fronteq, ThreadCountDoesNotChangeScores) {
  const dea_ref::Sample s = dea_ref::MakeSample(300, 4, 3);
  fronteq::UnitScores one, many;
  ASSERT_TRUE(fronteq::ComputeScores(s.y.data(), s.X.data(), s.n, s.h, 1, one));
  ASSERT_TRUE(fronteq::ComputeScores(s.y.data(), s.X.data(), s.n, s.h, 5, many));
  EXPECT_EQ(one.score1, many.score1);
  EXPECT_EQ(one.score2, many.score2);
  EXPECT_EQ(one.status1, many.status1);
}

// Progress counts each unit's two programs, from every thread, up to the whole; a stop asked at
// any count ends the calculation there with its own reason and the results untouched, whatever
// the number of threads.
TEST(Fronteq, ProgressCountsEveryProgramAndAStopEndsTheCalculation) {
  const dea_ref::Sample s = dea_ref::MakeSample(300, 4, 3);
  struct Acompanhar {
    std::atomic<int> chamadas{0}, maior{0};
    int pararEm = -1;
    int total = 0;
  };
  for (const int threads : {1, 5})
    for (const int pararEm : {-1, 1, 250, 599}) {
      SCOPED_TRACE(std::to_string(threads) + " threads, stop at " + std::to_string(pararEm));
      Acompanhar a;
      a.pararEm = pararEm;
      FronteqProgresso p;
      p.usuario = &a;
      p.relatar = [](void* u, int feitos, int total) {
        auto& a = *static_cast<Acompanhar*>(u);
        ++a.chamadas;
        a.total = total;
        for (int m = a.maior.load(); feitos > m && !a.maior.compare_exchange_weak(m, feitos);) {
        }
        return a.pararEm >= 0 && feitos >= a.pararEm;
      };
      fronteq::UnitScores out;
      out.score1 = {42.0};
      const char* why = nullptr;
      const bool ok = fronteq::ComputeScores(s.y.data(), s.X.data(), s.n, s.h, threads, out, &why, &p);
      EXPECT_EQ(a.total, 2 * s.n);
      if (pararEm < 0) {
        EXPECT_TRUE(ok);
        EXPECT_EQ(a.maior.load(), 2 * s.n) << "every program counted";
      } else {
        EXPECT_FALSE(ok);
        EXPECT_STREQ(why, kFronteqInterrompido);
        EXPECT_EQ(out.score1, std::vector<double>{42.0}) << "results untouched";
        // Each thread ends the unit it solves, no more.
        EXPECT_LE(a.maior.load(), pararEm + threads);
      }
    }
  // Through the export: the results untouched, the reason told.
  Acompanhar a;
  a.pararEm = 10;
  FronteqProgresso p{&a, [](void* u, int feitos, int) { return feitos >= static_cast<Acompanhar*>(u)->pararEm; }};
  NEWMAT::Matrix R1, R2;
  param prm;
  EXPECT_FALSE(fnFronteq(ToY(s), ToX(s), R1, R2, prm, p));
  EXPECT_EQ(R1.Ncols(), 0);
  EXPECT_STREQ(prm.refusal, kFronteqInterrompido);
}

}  // namespace

// One unit whose output or input dwarfs the others': every score that ends Optimal matches the
// exact solution to the unit's own magnitude; a unit the solver could not serve is flagged, never
// returned wrong and unflagged; a sample whose values no double-precision solve can hold apart is
// refused with its reason, the results untouched.
TEST(Fronteq, OutlierUnitsNeverGiveWrongUnflaggedScores) {
  struct Case {
    bool output;
    double ratio;
    bool refused;
  };
  const Case cases[] = {
      {true, 1e6, false},   {true, 1e8, false},   {true, 1e9, false},   {true, 1e11, true},
      {true, 1e12, true},   {true, 1e300, true},  {false, 1e6, false},  {false, 1e8, false},
      {false, 1e10, false}, {false, 1e12, false}, {false, 1e14, false}, {false, 1e16, true},
      {false, 1e-16, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.output ? "output" : "input") << " x" << c.ratio);
    dea_ref::Sample s = dea_ref::MakeSample(12, 2, 2024);
    if (c.output)
      s.y[4] *= c.ratio;
    else
      s.X[4 * s.h + 1] *= c.ratio;
    Scored r = Score(s);
    if (c.refused) {
      EXPECT_FALSE(r.ok);
      ASSERT_NE(r.p.refusal, nullptr);
      EXPECT_NE(std::string(r.p.refusal).find("variam demais"), std::string::npos);
      EXPECT_TRUE(r.p.status1.empty());
      continue;
    }
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.p.refusal, nullptr);
    const dea_ref::ExactScores want = dea_ref::Exact(s);
    for (int k = 0; k < s.n; ++k) {
      const double want1 = want.score1[k], want2 = want.score2[k];
      if (Converged(r.p.status1[k])) {
        EXPECT_NEAR(r.R1(2, k + 1), want1, 1e-6 * std::max(1.0, std::fabs(want1))) << "unit " << k;
      }
      if (Converged(r.p.status2[k])) {
        EXPECT_NEAR(r.R2(2, k + 1), want2, 1e-6 * std::max(1.0, std::fabs(want2))) << "unit " << k;
      }
    }
    // A moderate outlier is served whole.
    if (c.ratio <= 1e6) {
      EXPECT_EQ(r.p.flagged, 0);
    }
  }
}
