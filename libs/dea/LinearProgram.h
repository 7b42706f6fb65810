// The library's linear-programming solver: a primal-dual path-following interior-point method for
//   maximise c.x  subject to  A.x = b, x >= 0      (dual: minimise b.y subject to A'y - z = c, z >= 0).
// Internal to the library.
#pragma once

#include <vector>

#include "Fronteq.h"

namespace fronteq {

struct LpOptions {
  double tolerance = 1e-8;  // on the relative gap and the relative primal and dual residuals
  double step = 0.995;      // fraction of the longest step that keeps x and z positive
  int maxIterations = 200;
};

struct LpOutcome {
  LpStatus status = LpStatus::Optimal;
  int iterations = 0;
  double objective = 0.0;  // c.x at the last iterate
};

// Solves with dense, row-major A (m x N). x and z (N) and y (m) hold the start point on entry and
// the last iterate on return; x and z must start positive. Plain arrays and no shared state, so
// one solver per thread may run at the same time. Keeps its buffers between calls.
class LpSolver {
 public:
  LpOutcome Solve(const double* A, int m, int N, const double* b, const double* c, double* x, double* y,
                  double* z, const LpOptions& options);

 private:
  void Factor(const double* A, int m, int N);
  void Direction(const double* A, int m, int N, const double* z);

  std::vector<double> rd_, rc_, d_, w_, dx_, dz_, dy_, rp_, e_, M_, W_;
  std::vector<double> xBest_, yBest_, zBest_;
  double normB_ = 0.0;
};

}  // namespace fronteq

// The solver on NEWMAT operands: A (m x N), b (m x 1), c (1 x N), x (N x 1), y (1 x m), z (N x 1).
// x, y and z are overwritten with the last iterate. Inconsistent shapes raise NEWMAT's
// IncompatibleDimensionsException.
struct LPResult {
  double objective = 0.0;     // c.x at the last iterate
  NEWMAT::Matrix solution;    // a copy of the last x
  fronteq::LpStatus status = fronteq::LpStatus::Optimal;
  int iterations = 0;
};

LPResult SolveLinearProgram(const NEWMAT::Matrix& A, const NEWMAT::Matrix& b, const NEWMAT::Matrix& c,
                            NEWMAT::Matrix& x, NEWMAT::Matrix& y, int N, double tolerance, double step,
                            NEWMAT::Matrix& z);
