#include "Fronteq.h"

#include <new>

#include "Envelopment.h"
#include "model/fit/Ruido.h"

FRONTEQ_API int nFronteq = 0;

namespace {

// A failure that no check of the sample foresaw.
constexpr const char* kUnexpected = "Cálculo indeterminado !";

}  // namespace

CFronteq::CFronteq() = default;

CFronteq& CFronteq::operator=(const CFronteq&) { return *this; }

bool fnFronteq(const NEWMAT::ColumnVector& y, const NEWMAT::Matrix& X, NEWMAT::Matrix& R1, NEWMAT::Matrix& R2,
               param& p) {
  return fnFronteq(y, X, R1, R2, p, FronteqProgresso{});
}

bool fnFronteq(const NEWMAT::ColumnVector& y, const NEWMAT::Matrix& X, NEWMAT::Matrix& R1, NEWMAT::Matrix& R2,
               param& p, const FronteqProgresso& progresso) {
  // No exception leaves the library: any failure is a refusal with its reason and the results
  // untouched, never the reason of an earlier call.
  try {
    if (X.Nrows() != y.Nrows()) {
      p.refusal = "A matriz de insumos e o vetor de produtos têm tamanhos diferentes.";
      return false;
    }
    const int n = X.Nrows();
    const int h = X.Ncols();

    fronteq::UnitScores scores;
    const char* refusal = kUnexpected;
    if (!fronteq::ComputeScores(y.Store(), X.Store(), n, h, 0, scores, &refusal,
                                progresso.relatar ? &progresso : nullptr)) {
      p.refusal = refusal;
      return false;
    }

    // Everything that can fail has run; only now are the caller's objects written. A unit whose
    // score is within its rounding of 1 is on the frontier: its score is 1, so that its residual
    // is 0 and not the last digit's noise.
    const auto fronteira = [](double score) { return 1.0 + SemRuido(score - 1.0, std::fabs(score) + 1.0); };
    NEWMAT::Matrix r1(2, n), r2(2, n);
    int flagged = 0;
    for (int k = 0; k < n; ++k) {
      r1(1, k + 1) = k + 1;
      r1(2, k + 1) = fronteira(scores.score1[k]);
      r2(1, k + 1) = k + 1;
      r2(2, k + 1) = fronteira(scores.score2[k]);
      if (!fronteq::Converged(scores.status1[k]) || !fronteq::Converged(scores.status2[k])) ++flagged;
    }
    std::vector<fronteq::LpStatus> s1 = std::move(scores.status1), s2 = std::move(scores.status2);
    R1.ReSize(2, n);
    R2.ReSize(2, n);
    R1 = r1;
    R2 = r2;
    p.status1.swap(s1);
    p.status2.swap(s2);
    p.flagged = flagged;
    p.refusal = nullptr;
    return true;
  } catch (const std::bad_alloc&) {
    p.refusal = "Memória insuficiente para calcular a envoltória de dados.";
    return false;
  } catch (...) {
    p.refusal = kUnexpected;
    return false;
  }
}
