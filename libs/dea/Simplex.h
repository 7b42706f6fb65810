// A small dense simplex method that finishes the programs the interior point leaves short of an
// optimum. It ends on a vertex whose values are solved afresh from the basis, so on the tiny
// envelopment programs its answer is exact to rounding. Internal to the library.
#pragma once

#include <vector>

namespace fronteq {

enum class SimplexEnd { Optimal, Unbounded, Failed };

// Maximises c.x subject to A.x = b, x >= 0, with A dense and row-major (m x N). Two phases from an
// artificial basis, Bland's rule (no cycling on degenerate vertices). On Optimal, x (N) is the
// vertex and y (m) the duals, A'y >= c. Failed covers an infeasible program, a singular basis
// and the pivot limit: the caller keeps what it had.
SimplexEnd SolveSimplex(const double* A, int m, int N, const double* b, const double* c, std::vector<double>& x,
                        std::vector<double>& y);

}  // namespace fronteq
