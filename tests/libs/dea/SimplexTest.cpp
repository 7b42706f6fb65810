#include <gtest/gtest.h>

#include <vector>

#include "Simplex.h"

namespace {

using fronteq::SimplexEnd;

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
      ASSERT_EQ(static_cast<int>(x.size()), c.N);
      ASSERT_EQ(static_cast<int>(y.size()), c.m);
      double primal = 0.0, dual = 0.0;
      for (int j = 0; j < c.N; ++j) {
        EXPECT_GE(x[j], 0.0);
        primal += c.c[j] * x[j];
        double column = 0.0;
        for (int r = 0; r < c.m; ++r) column += c.A[r * c.N + j] * y[r];
        EXPECT_GE(column, c.c[j] - 1e-12) << "column " << j;
      }
      for (int r = 0; r < c.m; ++r) {
        double row = 0.0;
        for (int j = 0; j < c.N; ++j) row += c.A[r * c.N + j] * x[j];
        EXPECT_NEAR(row, c.b[r], 1e-12) << "row " << r;
        dual += c.b[r] * y[r];
      }
      EXPECT_NEAR(primal, c.objective, 1e-12);
      EXPECT_NEAR(dual, c.objective, 1e-12);
    }
  }
}

}  // namespace
