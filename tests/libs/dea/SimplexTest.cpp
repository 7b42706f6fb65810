#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Simplex.h"

namespace {

using fronteq::SimplexEnd;

// x feasible, y dual feasible (A'y >= c) and both objectives at `objective`.
void ExpectCertified(int m, int N, const std::vector<double>& A, const std::vector<double>& b,
                     const std::vector<double>& c, const std::vector<double>& x, const std::vector<double>& y,
                     double objective) {
  ASSERT_EQ(static_cast<int>(x.size()), N);
  ASSERT_EQ(static_cast<int>(y.size()), m);
  double primal = 0.0, dual = 0.0;
  for (int j = 0; j < N; ++j) {
    EXPECT_GE(x[j], 0.0);
    primal += c[j] * x[j];
    double column = 0.0;
    for (int r = 0; r < m; ++r) column += A[r * N + j] * y[r];
    EXPECT_GE(column, c[j] - 1e-12) << "column " << j;
  }
  for (int r = 0; r < m; ++r) {
    double row = 0.0;
    for (int j = 0; j < N; ++j) row += A[r * N + j] * x[j];
    EXPECT_NEAR(row, b[r], 1e-12) << "row " << r;
    dual += b[r] * y[r];
  }
  EXPECT_NEAR(primal, objective, 1e-12);
  EXPECT_NEAR(dual, objective, 1e-12);
}

// Every optimum must come with its certificate: x feasible, y dual feasible (A'y >= c) and no gap.
// The same from the artificial basis and from every suggested start: the optimal basis, a
// degenerate vertex, a start that is not feasible, one whose columns depend on each other.
TEST(SolveSimplex, EndsOnCertifiedVertexOrReportsWhyNot) {
  struct Case {
    const char* name;
    int m, N;
    std::vector<double> A, b, c;
    SimplexEnd end;
    double objective;
    std::vector<std::vector<int>> starts;
  };
  const Case cases[] = {
      // Beale's program, on which the largest-coefficient rule cycles for ever on its degenerate
      // start vertex; the optimum is x4 = x6 = 1 with value 5/4.
      {"degenerate, cycles without Bland's rule",
       3,
       7,
       {0.25, -8, -1, 9, 1, 0, 0, 0.5, -12, -0.5, 3, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1},
       {0, 0, 1},
       {0.75, -20, 0.5, -6, 0, 0, 0},
       SimplexEnd::Optimal,
       1.25,
       {{0, 2, 4}, {0, 1, 6}, {0, 1, 2}}},
      // x1 + x2 >= 2 written with a negative right-hand side, once more as a multiple (a redundant
      // row whose artificial cannot leave), and x1 <= 3: minimise x1 + x2.
      {"negative right-hand side, redundant row",
       3,
       4,
       {-1, -1, 1, 0, -2, -2, 2, 0, 1, 0, 0, 1},
       {-2, -4, 3},
       {-1, -1, 0, 0},
       SimplexEnd::Optimal,
       -2.0,
       {{1, 2, 3, 0}, {3}}},
      {"unbounded: maximise x1 with x1 = x2", 1, 2, {1, -1}, {0}, {1, 0}, SimplexEnd::Unbounded, 0.0, {{0}, {1}}},
      {"infeasible: x1 + x2 = -1", 1, 2, {1, 1}, {-1}, {1, 0}, SimplexEnd::Failed, 0.0, {{0}}},
  };
  for (const Case& c : cases) {
    std::vector<std::vector<int>> starts = c.starts;
    starts.insert(starts.begin(), std::vector<int>{});
    for (const std::vector<int>& start : starts) {
      SCOPED_TRACE(testing::Message() << c.name << ", start " << testing::PrintToString(start));
      std::vector<double> x, y;
      const SimplexEnd end = fronteq::SolveSimplex(c.A.data(), c.m, c.N, c.b.data(), c.c.data(), x, y, start);
      ASSERT_EQ(end, c.end);
      if (end != SimplexEnd::Optimal) continue;
      ExpectCertified(c.m, c.N, c.A, c.b, c.c, x, y, c.objective);
    }
  }
}

// From the optimal basis of one right-hand side to the optimum of another. maximise x1 + x2 with
// x1 + 2 x2 + x3 = b1 and 3 x1 + x2 + x4 = b2; for b = (4, 6) the optimal basis is {x1, x2}.
// A basis that is singular or has an improving column is refused, and so is a b without a
// feasible point; the basis given then stays as it was.
TEST(DualSimplex, TakesAnOptimalBasisToAnotherRightHandSide) {
  const std::vector<double> A{1, 2, 1, 0, 3, 1, 0, 1}, c{1, 1, 0, 0};
  struct Case {
    const char* name;
    std::vector<double> b;
    std::vector<int> basis;
    SimplexEnd end;
    double objective;
    std::vector<int> columns;  // of the optimal basis, in any order
  };
  const Case cases[] = {
      {"the same b", {4, 6}, {0, 1}, SimplexEnd::Optimal, 2.8, {0, 1}},
      // x1 = 7.2, x2 = -1.6 in the old basis: x2 leaves, x4 enters; the optimum is x1 = 4.
      {"x2 pushed below zero", {4, 20}, {1, 0}, SimplexEnd::Optimal, 4.0, {0, 3}},
      {"x1 pushed below zero", {8, 3}, {0, 1}, SimplexEnd::Optimal, 3.0, {1, 2}},
      {"no feasible point", {-1, 6}, {0, 1}, SimplexEnd::Failed, 0.0, {}},
      {"slack basis: x1 and x2 improve", {4, 6}, {2, 3}, SimplexEnd::Failed, 0.0, {}},
      {"a column twice", {4, 6}, {0, 0}, SimplexEnd::Failed, 0.0, {}},
      {"too few columns", {4, 6}, {0}, SimplexEnd::Failed, 0.0, {}},
  };
  fronteq::DualSimplex simplex;  // one for all, as its buffers carry over
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    std::vector<int> basis = k.basis;
    std::vector<double> x, y;
    ASSERT_EQ(simplex.Solve(A.data(), 2, 4, k.b.data(), c.data(), basis, x, y), k.end);
    if (k.end != SimplexEnd::Optimal) {
      EXPECT_EQ(basis, k.basis);
      continue;
    }
    ExpectCertified(2, 4, A, k.b, c, x, y, k.objective);
    std::sort(basis.begin(), basis.end());
    EXPECT_EQ(basis, k.columns);
  }
}

}  // namespace
