// A small dense simplex method that takes each program from where the interior point stopped to
// its optimal vertex (and solves from scratch those it cannot). It ends on a vertex whose values
// are solved afresh from the basis, so on the tiny envelopment programs its answer is exact to
// rounding. Internal to the library.
#pragma once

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
SimplexEnd SolveSimplex(const double* A, int m, int N, const double* b, const double* c, std::vector<double>& x,
                        std::vector<double>& y, const std::vector<int>& start = {});

}  // namespace fronteq
