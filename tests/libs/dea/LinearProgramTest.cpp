#include <gtest/gtest.h>

#include <cmath>

#include "LinearProgram.h"

namespace {

using fronteq::LpStatus;

NEWMAT::Matrix Mat(int r, int c, std::initializer_list<double> v) {
  NEWMAT::Matrix M(r, c);
  auto it = v.begin();
  for (int i = 1; i <= r; ++i)
    for (int j = 1; j <= c; ++j) M(i, j) = *it++;
  return M;
}

NEWMAT::Matrix Filled(int r, int c, double v) {
  NEWMAT::Matrix M(r, c);
  M = v;
  return M;
}

// maximise x1 + x2 with x1 + 2 x2 <= 4 and 3 x1 + x2 <= 6 (slacks x3, x4): the optimum is the
// vertex (1.6, 1.2) with value 2.8 and duals (0.4, 0.2).
TEST(SolveLinearProgram, FindsPrimalAndDualOptimum) {
  const NEWMAT::Matrix A = Mat(2, 4, {1, 2, 1, 0, 3, 1, 0, 1});
  const NEWMAT::Matrix b = Mat(2, 1, {4, 6});
  const NEWMAT::Matrix c = Mat(1, 4, {1, 1, 0, 0});
  NEWMAT::Matrix x = Filled(4, 1, 50.0), y = Filled(1, 2, 1.0), z = Filled(4, 1, 1.0);
  const LPResult r = SolveLinearProgram(A, b, c, x, y, 4, 1e-10, 0.995, z);
  EXPECT_EQ(r.status, LpStatus::Optimal);
  EXPECT_GT(r.iterations, 0);
  EXPECT_NEAR(r.objective, 2.8, 1e-9);
  EXPECT_NEAR(r.solution(1, 1), 1.6, 1e-8);
  EXPECT_NEAR(r.solution(2, 1), 1.2, 1e-8);
  EXPECT_EQ(r.solution(1, 1), x(1, 1));  // x holds the last iterate too
  EXPECT_NEAR(y(1, 1), 0.4, 1e-8);
  EXPECT_NEAR(y(1, 2), 0.2, 1e-8);
}

// A start that already meets the tolerance is returned as it is, with its objective.
TEST(SolveLinearProgram, OptimalStartTakesNoIteration) {
  const NEWMAT::Matrix A = Mat(1, 2, {1, 1});
  const NEWMAT::Matrix b = Mat(1, 1, {1});
  const NEWMAT::Matrix c = Mat(1, 2, {-1, 0});
  NEWMAT::Matrix x = Mat(2, 1, {1e-13, 1.0}), y = Mat(1, 1, {0.0}), z = Mat(2, 1, {1.0, 1e-13});
  const LPResult r = SolveLinearProgram(A, b, c, x, y, 2, 1e-9, 0.995, z);
  EXPECT_EQ(r.status, LpStatus::Optimal);
  EXPECT_EQ(r.iterations, 0);
  EXPECT_EQ(r.objective, -1e-13);
  EXPECT_EQ(x(2, 1), 1.0);
  EXPECT_EQ(z(1, 1), 1.0);
}

// maximise x1 with x1 - x2 = 0: no finite optimum. The solve ends, flagged, on finite numbers.
TEST(SolveLinearProgram, UnboundedProgramIsFlagged) {
  const NEWMAT::Matrix A = Mat(1, 2, {1, -1});
  const NEWMAT::Matrix b = Mat(1, 1, {0});
  const NEWMAT::Matrix c = Mat(1, 2, {1, 0});
  NEWMAT::Matrix x = Filled(2, 1, 50.0), y = Filled(1, 1, 1.0), z = Filled(2, 1, 1.0);
  const LPResult r = SolveLinearProgram(A, b, c, x, y, 2, 1e-8, 0.995, z);
  EXPECT_TRUE(r.status == LpStatus::Unbounded || r.status == LpStatus::IterationLimit);
  EXPECT_TRUE(std::isfinite(r.objective));
  EXPECT_GT(r.objective, 1e6);
}

TEST(SolveLinearProgram, InconsistentShapesThrow) {
  const NEWMAT::Matrix A = Filled(2, 3, 1.0), b = Filled(2, 1, 1.0), c = Filled(1, 3, 1.0);
  NEWMAT::Matrix x = Filled(3, 1, 1.0), y = Filled(1, 2, 1.0), z = Filled(3, 1, 1.0);
  NEWMAT::Matrix shortX = Filled(2, 1, 1.0), wrongB = Filled(3, 1, 1.0);
  EXPECT_THROW(SolveLinearProgram(A, b, c, shortX, y, 3, 1e-8, 0.995, z), NEWMAT::IncompatibleDimensionsException);
  EXPECT_THROW(SolveLinearProgram(A, wrongB, c, x, y, 3, 1e-8, 0.995, z), NEWMAT::IncompatibleDimensionsException);
  EXPECT_THROW(SolveLinearProgram(A, b, c, x, y, 4, 1e-8, 0.995, z), NEWMAT::IncompatibleDimensionsException);
}

}  // namespace
