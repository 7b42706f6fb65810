// The search's kernels for the plain x86-64 level (see NucleoRL.h): the Eigen code,
// built with the flags of the rest of the library, that the wider levels reproduce.
#include "libs/regression/NucleoRL.h"

#include <Eigen/Core>

namespace nucleo_rl_base {
namespace {

using Matriz = Eigen::Map<Eigen::MatrixXd>;
using MatrizC = Eigen::Map<const Eigen::MatrixXd>;
using Vetor = Eigen::Map<Eigen::VectorXd>;
using VetorC = Eigen::Map<const Eigen::VectorXd>;

void Previsoes(const double* const* x, const double* B, const double* media, int n, int p, int kd, double* Y,
               double* trabalho)
{
    Matriz xc(trabalho, n, p);
    for (int j = 0; j < p; ++j) xc.col(j) = VetorC(x[j], n);
    Matriz y(Y, n, kd);
    y.noalias() = xc * MatrizC(B, p, kd);
    for (int d = 0; d < kd; ++d) y.col(d).array() += media[d];
}

void ResiduosRL(int cd, const double* yp, const double* tp, const double* ybp, int n, double* sse, double* sseBruto,
                double* trabalho)
{
    const VetorC y(yp, n);
    *sse = (VetorC(tp, n) - y).squaredNorm();
    if (!sseBruto) return;
    const auto v = y.array();
    auto inv = Vetor(trabalho, n).array();
    switch (cd) {
    case 2: inv = v.inverse(); break;
    case 3: inv = v.exp(); break;
    case 4: inv = v.sqrt(); break;
    case 5: inv = v.square(); break;
    case 6: inv = v.inverse().sqrt(); break;
    case 7: inv = v.inverse().square(); break;
    default: inv = v; break;
    }
    *sseBruto = (VetorC(ybp, n) - Vetor(trabalho, n)).squaredNorm();
}

// Two right-hand sides at a time, on the two lanes every x86-64 processor has.
typedef double V2 __attribute__((vector_size(16)));

#include "libs/regression/ResolverRL.inc"

bool ResolverRL(const double* a, int p, const double* C, int kd, double* B, double* trabalho)
{
    return ResolverCholesky<V2>(a, p, C, kd, B, trabalho);
}

}  // namespace

extern const CNucleoRL nucleo;
const CNucleoRL nucleo = {"base", Previsoes, ResiduosRL, ResolverRL};

}  // namespace nucleo_rl_base
