// The kernels of NucleoRL.h for one instruction-set level. Included once by each
// level's translation unit, with NUCLEO_RL_ALVO naming that level's namespace. No
// header is included here: an inline function of the library compiled with this
// level's flags could be merged with the plain build's copy and then run on a
// processor without those instructions.
#include "libs/regression/NucleoRL.h"

#ifndef NUCLEO_RL_ALVO
#error "NUCLEO_RL_ALVO must name the level's namespace"
#endif

namespace NUCLEO_RL_ALVO {
namespace {

// Four partial sums: element i goes to s[i % 4] over the first 4 * (n / 4) elements;
// then (s0 + s2) and (s1 + s3), one more pair when n / 2 is odd, their sum, and the
// last element when n is odd.
struct CSoma
{
    double s[4] = {0, 0, 0, 0};
    double Final(const double* resto, int n) const
    {
        double a = s[0] + s[2], b = s[1] + s[3];
        int k = 0;
        if ((n >> 1) & 1) {
            a = a + resto[k++];
            b = b + resto[k++];
        }
        double r = a + b;
        if (n & 1) r = r + resto[k];
        return r;
    }
};

void Previsoes(const double* const* x, const double* B, const double* media, int n, int p, int kd, double* Y)
{
    for (int d = 0; d < kd; ++d) {
        const double* b = B + static_cast<long>(d) * p;
        double* y = Y + static_cast<long>(d) * n;
        const double b0 = b[0];
        const double* x0 = x[0];
        for (int i = 0; i < n; ++i) y[i] = x0[i] * b0;
        for (int j = 1; j < p; ++j) {
            const double bj = b[j];
            const double* xj = x[j];
            for (int i = 0; i < n; ++i) y[i] = y[i] + xj[i] * bj;
        }
        const double m = media[d];
        for (int i = 0; i < n; ++i) y[i] = y[i] + m;
    }
}

// The bits of a double with exponent field e (the value 2^(e - 1023)).
inline double Potencia2(long long e)
{
    const long long bits = e << 52;
    double r;
    __builtin_memcpy(&r, &bits, sizeof r);
    return r;
}

// exp(v) by the rational approximation of Eigen's packet exponential, step by step
// as its SSE2 form takes it (separate multiply and add, floor, ldexp in four
// factors), so that the result has its bits.
inline double Exp(double v)
{
    double x = 709.784 < v ? 709.784 : v;
    x = -709.784 > x ? -709.784 : x;
    double fx = 1.4426950408889634073599 * x + 0.5;
    {
        const double t = static_cast<double>(static_cast<int>(fx));
        fx = t > fx ? t - 1.0 : t;
    }
    const double tmp = fx * 0.693145751953125;
    const double z = fx * 1.42860682030941723212e-6;
    x = x - tmp;
    x = x - z;
    const double x2 = x * x;
    double px = 1.26177193074810590878e-4;
    px = px * x2 + 3.02994407707441961300e-2;
    px = px * x2 + 9.99999999999999999910e-1;
    px = px * x;
    double qx = 3.00198505138664455042e-6;
    qx = qx * x2 + 2.52448340349684104192e-3;
    qx = qx * x2 + 2.27265548208155028766e-1;
    qx = qx * x2 + 2.00000000000000000009e0;
    x = px / (qx - px);
    x = 2.0 * x + 1.0;
    // ldexp(x, fx): the exponent clamped to +-2099, then 2^b three times and 2^(e - 3b).
    double e = -2099.0 > fx ? -2099.0 : fx;
    e = 2099.0 < e ? 2099.0 : e;
    const int ei = static_cast<int>(e);
    const int b = ei >> 2;
    const double c = Potencia2(static_cast<long long>(b + 1023));
    double r = x * c * c * c;
    r = r * Potencia2(static_cast<long long>(ei - 3 * b + 1023));
    return v > r ? v : r;
}

template <int CD>
inline double Inversa(double v)
{
    if constexpr (CD == 2) return 1.0 / v;
    else if constexpr (CD == 3) return Exp(v);
    else if constexpr (CD == 4) return __builtin_sqrt(v);
    else if constexpr (CD == 5) return v * v;
    else if constexpr (CD == 6) return __builtin_sqrt(1.0 / v);
    else if constexpr (CD == 7) {
        const double u = 1.0 / v;
        return u * u;
    } else return v;
}

template <int CD, bool BRUTO>
void Residuos(const double* y, const double* t, const double* yb, int n, double* sse, double* sseBruto)
{
    CSoma s, sb;
    const int n4 = n & ~3;
    for (int i = 0; i < n4; i += 4) {
        for (int l = 0; l < 4; ++l) {
            const double d = t[i + l] - y[i + l];
            s.s[l] = s.s[l] + d * d;
            if constexpr (BRUTO) {
                const double e = yb[i + l] - Inversa<CD>(y[i + l]);
                sb.s[l] = sb.s[l] + e * e;
            }
        }
    }
    double resto[3], restoB[3];
    for (int i = n4; i < n; ++i) {
        const double d = t[i] - y[i];
        resto[i - n4] = d * d;
        if constexpr (BRUTO) {
            // The element after the last pair is taken one at a time, as the scalar
            // exponential.
            const double v = (CD == 3 && (n & 1) && i == n - 1) ? __builtin_exp(y[i]) : Inversa<CD>(y[i]);
            const double e = yb[i] - v;
            restoB[i - n4] = e * e;
        }
    }
    *sse = s.Final(resto, n);
    if constexpr (BRUTO) *sseBruto = sb.Final(restoB, n);
}

template <int CD>
void ResiduosCodigo(const double* y, const double* t, const double* yb, int n, double* sse, double* sseBruto)
{
    if (sseBruto) Residuos<CD, true>(y, t, yb, n, sse, sseBruto);
    else Residuos<CD, false>(y, t, yb, n, sse, nullptr);
}

void ResiduosRL(int cd, const double* y, const double* t, const double* yb, int n, double* sse, double* sseBruto)
{
    switch (cd) {
    case 2: ResiduosCodigo<2>(y, t, yb, n, sse, sseBruto); break;
    case 3: ResiduosCodigo<3>(y, t, yb, n, sse, sseBruto); break;
    case 4: ResiduosCodigo<4>(y, t, yb, n, sse, sseBruto); break;
    case 5: ResiduosCodigo<5>(y, t, yb, n, sse, sseBruto); break;
    case 6: ResiduosCodigo<6>(y, t, yb, n, sse, sseBruto); break;
    case 7: ResiduosCodigo<7>(y, t, yb, n, sse, sseBruto); break;
    default: ResiduosCodigo<1>(y, t, yb, n, sse, sseBruto); break;
    }
}

}  // namespace

extern const CNucleoRL nucleo;
const CNucleoRL nucleo = {NUCLEO_RL_NOME, Previsoes, ResiduosRL};

}  // namespace NUCLEO_RL_ALVO
