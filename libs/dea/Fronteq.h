// Fronteq: efficiency scores of two envelopment models (variable returns to scale) for every unit
// of a sample. The interface is NEWMAT's, and the program links the library at load time.
#pragma once

#include <cstdint>
#include <vector>

#include <newmat/newmat.h>

#define FRONTEQ_API __attribute__((visibility("default")))

namespace fronteq {

// How one linear program ended. Every status but Optimal means that the score is the value of an
// iterate and not a proven optimum. Every unit's score is a simplex vertex, reached by the dual
// simplex from a neighbouring unit's optimal basis or, where that does not serve, from the vertex
// the unit's interior-point solve points at: the unit's status is Optimal only for a vertex that
// passed the check on the unit's program, Unbounded for a ray, and otherwise what the interior
// point ended with (Imprecise where that was convergence).
enum class LpStatus : std::uint8_t {
  Optimal = 0,         // relative gap and both residuals within the tolerance
  IterationLimit = 1,  // no convergence within the iteration limit
  Unbounded = 2,       // no finite optimum: the primal iterate grew without bound, or a ray
  Breakdown = 3,       // the Newton system gave no finite direction
  Imprecise = 4,       // stalled short of the tolerance, or converged without a checked vertex;
                       // the iterate can sit by a wrong vertex, its score far off
};

// The score is an optimum (to the solver's accuracy).
inline bool Converged(LpStatus s) { return s == LpStatus::Optimal; }

}  // namespace fronteq

// Passed by reference to fnFronteq. The library never reads it; it reports there how each unit's
// two programs ended, so a caller can tell a proven score from a flagged one.
struct FRONTEQ_API param {
  std::vector<fronteq::LpStatus> status1;  // per unit: the output-oriented model
  std::vector<fronteq::LpStatus> status2;  // per unit: the inverted model
  int flagged = 0;                         // units with a program that did not end Optimal
  const char* refusal = nullptr;           // why the last sample was refused (UTF-8), else null
};

// Scores of every unit. y: the output of each of the n units; X: n rows of h inputs.
// R1 and R2 become 2 x n: row 1 the unit number, row 2 the score of the output-oriented model
// (1/theta) and of the inverted model (theta). A unit whose program ended without an optimum is
// counted in p.flagged and keeps the score of the last iterate, a finite number (near 0 for a unit
// with output 0, whose output-oriented program is unbounded). Every unit's score is a vertex of its
// own program, checked there and against the whole sample, so a score that is not flagged is an
// optimum; and since every column is brought to a common scale first, no score depends on the
// units in which an input or the output is given.
// Returns false, leaving R1, R2 and p's statuses and count untouched and p.refusal pointing at the
// reason, when the sample is refused: X and y of different lengths, a value that is not finite, a
// negative output, no positive output at all, or values so far apart that no double-precision
// solve gives reliable scores (outputs more than 1e10 times apart, an input's values more than
// 1e15 times apart); likewise, with its own reason, when the calculation fails (memory running
// out). Nothing is thrown.
FRONTEQ_API bool fnFronteq(const NEWMAT::ColumnVector& y, const NEWMAT::Matrix& X, NEWMAT::Matrix& R1,
                           NEWMAT::Matrix& R2, param& p);

// The caller's view of a long calculation: `relatar` gets the programs solved so far and their
// number in all (two per unit), from any thread of the library, after each unit and, on the
// calling thread, every few tens of milliseconds while other threads work; it answers true to
// stop the calculation. It must not throw.
struct FRONTEQ_API FronteqProgresso {
  void* usuario = nullptr;
  bool (*relatar)(void* usuario, int feitos, int total) = nullptr;
};

// fnFronteq with progress and a way to stop: a stopped calculation returns false with the results
// untouched and p.refusal pointing at kFronteqInterrompido.
FRONTEQ_API bool fnFronteq(const NEWMAT::ColumnVector& y, const NEWMAT::Matrix& X, NEWMAT::Matrix& R1,
                           NEWMAT::Matrix& R2, param& p, const FronteqProgresso& progresso);

// The refusal of a calculation stopped by its caller.
inline constexpr const char* kFronteqInterrompido = "Cálculo interrompido.";

class FRONTEQ_API CFronteq {
 public:
  CFronteq();
  CFronteq& operator=(const CFronteq&);
};

extern FRONTEQ_API int nFronteq;
