// The two envelopment programs of every unit, built and solved on plain arrays so that units can
// run on several threads (NEWMAT keeps global state and stays on the caller's thread). Only units
// that can carry weight at an optimum enter the programs, which keeps them small.
#pragma once

#include <vector>

#include "Fronteq.h"

namespace fronteq {

struct UnitScores {
  std::vector<double> score1;  // output-oriented model: 1 / theta
  std::vector<double> score2;  // inverted model: theta
  std::vector<LpStatus> status1, status2;
};

// y: n outputs; X: n rows of h inputs, row-major. threads 0 picks one per core.
// Returns false, leaving out untouched, when the sample is refused (a value that is not finite,
// a negative output, no positive output at all, or values so far apart that no double-precision
// solve gives reliable scores); refusal, when given, then points at the reason. Likewise when the
// progress (may be null) asks to stop, with kFronteqInterrompido.
bool ComputeScores(const double* y, const double* X, int n, int h, int threads, UnitScores& out,
                   const char** refusal = nullptr, const FronteqProgresso* progress = nullptr);

}  // namespace fronteq
