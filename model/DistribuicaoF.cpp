#include "DistribuicaoF.h"

#include <boost/math/policies/policy.hpp>
#include <boost/math/special_functions/beta.hpp>
#include <boost/math/tools/roots.hpp>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

using namespace boost::math::policies;
// Never throw and never touch errno: a bad argument yields NaN, like the arithmetic. The
// incomplete beta runs in long double, so both tails keep double precision far out.
using SemErro = policy<domain_error<ignore_error>, pole_error<ignore_error>,
                       overflow_error<ignore_error>, evaluation_error<ignore_error>>;

constexpr double kInfinito = 1e300;
constexpr double kZero = 1e-300;

// I_x(a, b) and its complement with y = 1 - x given exactly, so that the tail that
// is small is never obtained by cancellation.
void Beta(double a, double b, double x, double y, double& w, double& w1)
{
    if (x <= 0.5) {
        w = boost::math::ibeta(a, b, x, SemErro());
        w1 = boost::math::ibetac(a, b, x, SemErro());
    } else {
        w = boost::math::ibetac(b, a, y, SemErro());
        w1 = boost::math::ibeta(b, a, y, SemErro());
    }
}

// Finds x in [lo, hi] with g(x) = 0 for a monotone g, starting at 5 and widening
// the step as the bracketing search of the library does. Returns the status of cdff.
template <class G>
int Inverter(G g, double lo, double hi, double& x, double& bound)
{
    double a = 5.0, fa = g(a);
    if (fa == 0) {
        x = a;
        return 0;
    }
    // The direction in which g grows, from a second point near the start.
    double b = 5.5, fb = g(b);
    const bool crescente = fb > fa;
    const bool subir = (fa < 0) == crescente;
    // Widening steps from the start, as the library's bracketing search takes them.
    double passo = std::max(0.5, 0.5 * std::fabs(a));
    b = a;
    fb = fa;
    for (int i = 0; i < 3000; ++i) {
        a = b;
        fa = fb;
        b = subir ? std::min(hi, a + passo) : std::max(lo, a - passo);
        fb = g(b);
        if (fb == 0 || (fa < 0) != (fb < 0)) break;
        if (b == lo || b == hi || std::isnan(fb)) {
            x = b;
            bound = b;
            return subir ? 2 : 1;
        }
        passo *= 5.0;
    }
    if (fb == 0) {
        x = b;
        return 0;
    }
    double l = std::min(a, b), r = std::max(a, b);
    double fl = (l == a) ? fa : fb, fr = (r == a) ? fa : fb;
    auto tol = [](double u, double v) {
        return std::fabs(u - v) <= std::max(1e-50, 1e-8 * std::max(std::fabs(u), std::fabs(v)));
    };
    std::uintmax_t iter = 500;
    auto par = boost::math::tools::toms748_solve(g, l, r, fl, fr, tol, iter, SemErro());
    x = 0.5 * (par.first + par.second);
    return 0;
}

}  // namespace

void cumf(double* f, double* dfn, double* dfd, double* cum, double* ccum)
{
    if (*f <= 0.0) {
        *cum = 0.0;
        *ccum = 1.0;
        return;
    }
    const double prod = *dfn * *f;
    const double soma = *dfd + prod;
    double xx = *dfd / soma, yy;
    if (xx > 0.5) {
        yy = prod / soma;
        xx = 1.0 - yy;
    } else {
        yy = 1.0 - xx;
    }
    Beta(*dfd * 0.5, *dfn * 0.5, xx, yy, *ccum, *cum);
}

void cdff(int* which, double* p, double* q, double* f, double* dfn, double* dfd, int* status,
          double* bound)
{
    if (*which < 1 || *which > 4) {
        *bound = *which < 1 ? 1.0 : 4.0;
        *status = -1;
        return;
    }
    if (*which != 1) {
        if (*p < 0.0 || *p > 1.0) {
            *bound = *p < 0.0 ? 0.0 : 1.0;
            *status = -2;
            return;
        }
        if (*q <= 0.0 || *q > 1.0) {
            *bound = *q <= 0.0 ? 0.0 : 1.0;
            *status = -3;
            return;
        }
    }
    if (*which != 2 && *f < 0.0) {
        *bound = 0.0;
        *status = -4;
        return;
    }
    if (*which != 3 && *dfn <= 0.0) {
        *bound = 0.0;
        *status = -5;
        return;
    }
    if (*which != 4 && *dfd <= 0.0) {
        *bound = 0.0;
        *status = -6;
        return;
    }
    if (*which != 1) {
        const double pq = *p + *q;
        if (std::fabs(pq - 0.5 - 0.5) > 3.0 * DBL_EPSILON) {
            *bound = pq < 0.0 ? 0.0 : 1.0;
            *status = 3;
            return;
        }
    }
    if (*which == 1) {
        cumf(f, dfn, dfd, p, q);
        *status = 0;
        return;
    }
    // The search uses the smaller of the two tails, as the library does.
    const bool usarP = *p <= *q;
    const double alvoP = *p, alvoQ = *q;
    auto erro = [&](double cum, double ccum) { return usarP ? cum - alvoP : ccum - alvoQ; };
    double x = 5.0;
    if (*which == 2) {
        double a = *dfn, b = *dfd;
        auto g = [&](double v) {
            double c, cc;
            cumf(&v, &a, &b, &c, &cc);
            return erro(c, cc);
        };
        *status = Inverter(g, 0.0, kInfinito, x, *bound);
        *f = x;
    } else if (*which == 3) {
        double ff = *f, b = *dfd;
        auto g = [&](double v) {
            double c, cc;
            cumf(&ff, &v, &b, &c, &cc);
            return erro(c, cc);
        };
        *status = Inverter(g, kZero, kInfinito, x, *bound);
        *dfn = x;
    } else {
        double ff = *f, a = *dfn;
        auto g = [&](double v) {
            double c, cc;
            cumf(&ff, &a, &v, &c, &cc);
            return erro(c, cc);
        };
        *status = Inverter(g, kZero, kInfinito, x, *bound);
        *dfd = x;
    }
}
