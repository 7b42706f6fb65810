// A small dense simplex method that takes each program to its optimal vertex: the dual simplex
// from a neighbouring program's optimal basis, the primal one from where the interior point
// stopped (or from scratch). It ends on a vertex whose values are solved afresh from the basis,
// so on the tiny envelopment programs its answer is exact to rounding. Internal to the library.
#pragma once

#include <memory>
#include <vector>

namespace fronteq {

enum class SimplexEnd { Optimal, Unbounded, Failed };

// Maximises c.x subject to A.x = b, x >= 0, with A dense and row-major (m x N). Two phases,
// Bland's rule (no cycling on degenerate vertices). On Optimal, x (N) is the vertex and y (m) the
// duals, A'y >= c. Failed covers an infeasible program, a singular basis and the pivot limit: the
// caller keeps what it had.
// The first basis is made of the columns of `start`, in that order, that are independent of
// those before them (the columns an interior-point iterate holds away from zero, largest first),
// with artificials for the rows they leave; from a good guess the optimum is a few pivots away.
// When that basis is not feasible the solve starts from the artificial basis instead.
// On Optimal, `basis` (when given) receives the m columns of the final basis, in row order; a
// column N + r is row r's artificial, left in a redundant row.
SimplexEnd SolveSimplex(const double* A, int m, int N, const double* b, const double* c, std::vector<double>& x,
                        std::vector<double>& y, const std::vector<int>& start = {},
                        std::vector<int>* basis = nullptr);

// The same program from `basis` (m structural columns), optimal for another right-hand side: a
// basis whose reduced costs stay non-positive whatever b is, so the dual simplex takes it to the
// optimum of this b, usually in a few pivots. On Optimal, x, y and basis are the new vertex's.
// Failed, leaving basis as given, when the basis is singular or not dual feasible here, when the
// program is infeasible and when rounding stops the pivots: the caller then solves afresh.
// Keeps its buffers from one solve to the next; one per thread.
class DualSimplex {
 public:
  DualSimplex();
  ~DualSimplex();
  DualSimplex(const DualSimplex&) = delete;
  DualSimplex& operator=(const DualSimplex&) = delete;

  SimplexEnd Solve(const double* A, int m, int N, const double* b, const double* c, std::vector<int>& basis,
                   std::vector<double>& x, std::vector<double>& y);

 private:
  struct Work;
  std::unique_ptr<Work> work_;
};

}  // namespace fronteq
