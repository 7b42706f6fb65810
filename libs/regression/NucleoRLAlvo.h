// The kernels of NucleoRL.h for one of the wider instruction-set levels, written
// to give the bits of the plain level's Eigen code. Included once by each wider
// level's translation unit, with NUCLEO_RL_ALVO naming that level's namespace. No
// header is included here: an inline function of the library compiled with this
// level's flags could be merged with the plain build's copy and then run on a
// processor without those instructions. ResolverRL.inc is no header: it is
// included inside the unnamed namespace, where nothing is merged.
#include "libs/regression/NucleoRL.h"

#ifndef NUCLEO_RL_ALVO
#error "NUCLEO_RL_ALVO must name the level's namespace"
#endif

namespace NUCLEO_RL_ALVO {
namespace {

#ifndef NUCLEO_RL_LARGURA
#error "NUCLEO_RL_LARGURA must give the level's lanes of doubles (4 or 8)"
#endif

// N lanes of doubles, and of the integers that go with them.
template <int N>
struct CLanes;
template <>
struct CLanes<4>
{
    typedef double D __attribute__((vector_size(32)));
    typedef long long L __attribute__((vector_size(32)));
    typedef int I __attribute__((vector_size(16)));
};
template <>
struct CLanes<8>
{
    typedef double D __attribute__((vector_size(64)));
    typedef long long L __attribute__((vector_size(64)));
    typedef int I __attribute__((vector_size(32)));
};
typedef CLanes<4>::D v4d;
typedef CLanes<8>::D v8d;

// Four partial sums: element i goes to s[i % 4] over the first 4 * (n / 4) elements;
// then (s0 + s2) and (s1 + s3), one more pair when n / 2 is odd, their sum, and the
// last element when n is odd.
struct CSoma
{
    v4d s;
    double Final(v4d resto, int n) const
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

template <typename V = v4d>
inline V Todos(double x)
{
    V v;
    for (unsigned k = 0; k < sizeof(V) / sizeof(double); ++k) v[k] = x;
    return v;
}

template <typename V = v4d>
inline V Carregar(const double* p)
{
    V v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
}

// Lanes 4k to 4k + 3 of eight.
inline v4d Metade(v8d v, int k)
{
    v4d r;
    __builtin_memcpy(&r, reinterpret_cast<const char*>(&v) + k * sizeof r, sizeof r);
    return r;
}

// Eight rows at a time for every code of the dependent together: each column of the
// rows is loaded once and each coefficient broadcast once, every fitted value is
// its own sum over the columns in order, and each is written once.
template <int KD>
void PrevisoesKd(const double* const* x, const double* B, const double* media, int n, int p, double* Y)
{
    const int n8 = n & ~7;
    for (int i = 0; i < n8; i += 8) {
        if constexpr (NUCLEO_RL_LARGURA == 8) {
            v8d a[KD];
            {
                const v8d xa = Carregar<v8d>(x[0] + i);
                for (int d = 0; d < KD; ++d) a[d] = xa * B[d * p];
            }
            for (int j = 1; j < p; ++j) {
                const v8d xa = Carregar<v8d>(x[j] + i);
                for (int d = 0; d < KD; ++d) a[d] = a[d] + xa * B[d * p + j];
            }
            for (int d = 0; d < KD; ++d) {
                const v8d ya = a[d] + media[d];
                __builtin_memcpy(Y + static_cast<long>(d) * n + i, &ya, sizeof ya);
            }
        } else {
            v4d a[KD], c[KD];
            {
                const v4d xa = Carregar(x[0] + i), xc = Carregar(x[0] + i + 4);
                for (int d = 0; d < KD; ++d) {
                    const double b = B[d * p];
                    a[d] = xa * b;
                    c[d] = xc * b;
                }
            }
            for (int j = 1; j < p; ++j) {
                const v4d xa = Carregar(x[j] + i), xc = Carregar(x[j] + i + 4);
                for (int d = 0; d < KD; ++d) {
                    const double b = B[d * p + j];
                    a[d] = a[d] + xa * b;
                    c[d] = c[d] + xc * b;
                }
            }
            for (int d = 0; d < KD; ++d) {
                const v4d ya = a[d] + media[d], yc = c[d] + media[d];
                __builtin_memcpy(Y + static_cast<long>(d) * n + i, &ya, sizeof ya);
                __builtin_memcpy(Y + static_cast<long>(d) * n + i + 4, &yc, sizeof yc);
            }
        }
    }
    for (int i = n8; i < n; ++i) {
        for (int d = 0; d < KD; ++d) {
            const double* b = B + static_cast<long>(d) * p;
            double acc = x[0][i] * b[0];
            for (int j = 1; j < p; ++j) acc = acc + x[j][i] * b[j];
            Y[static_cast<long>(d) * n + i] = acc + media[d];
        }
    }
}

void Previsoes(const double* const* x, const double* B, const double* media, int n, int p, int kd, double* Y,
               double*)
{
    // At most seven codes of the dependent; more are taken seven at a time.
    while (kd > 0) {
        const int k = kd < 7 ? kd : 7;
        switch (k) {
        case 1: PrevisoesKd<1>(x, B, media, n, p, Y); break;
        case 2: PrevisoesKd<2>(x, B, media, n, p, Y); break;
        case 3: PrevisoesKd<3>(x, B, media, n, p, Y); break;
        case 4: PrevisoesKd<4>(x, B, media, n, p, Y); break;
        case 5: PrevisoesKd<5>(x, B, media, n, p, Y); break;
        case 6: PrevisoesKd<6>(x, B, media, n, p, Y); break;
        default: PrevisoesKd<7>(x, B, media, n, p, Y); break;
        }
        B += static_cast<long>(k) * p;
        media += k;
        Y += static_cast<long>(k) * n;
        kd -= k;
    }
}

// exp(v) by the rational approximation of Eigen's packet exponential, step by step
// as its SSE2 form takes it (separate multiply and add, floor, ldexp in four
// factors), so that each lane has its bits.
template <typename V>
inline V Exp(V v)
{
    constexpr int N = sizeof(V) / sizeof(double);
    typedef typename CLanes<N>::I VI;
    typedef typename CLanes<N>::L VL;
    const V alto = Todos<V>(709.784), baixo = Todos<V>(-709.784);
    V x = alto < v ? alto : v;
    x = baixo > x ? baixo : x;
    V fx = 1.4426950408889634073599 * x + 0.5;
    {
        const V t = __builtin_convertvector(__builtin_convertvector(fx, VI), V);
        fx = t > fx ? t - 1.0 : t;
    }
    const V tmp = fx * 0.693145751953125;
    const V z = fx * 1.42860682030941723212e-6;
    x = x - tmp;
    x = x - z;
    const V x2 = x * x;
    V px = Todos<V>(1.26177193074810590878e-4);
    px = px * x2 + 3.02994407707441961300e-2;
    px = px * x2 + 9.99999999999999999910e-1;
    px = px * x;
    V qx = Todos<V>(3.00198505138664455042e-6);
    qx = qx * x2 + 2.52448340349684104192e-3;
    qx = qx * x2 + 2.27265548208155028766e-1;
    qx = qx * x2 + 2.00000000000000000009e0;
    x = px / (qx - px);
    x = 2.0 * x + 1.0;
    // ldexp(x, fx): the exponent clamped to +-2099, then 2^b three times and 2^(e - 3b).
    const V limite = Todos<V>(2099.0), menosLimite = Todos<V>(-2099.0);
    V e = menosLimite > fx ? menosLimite : fx;
    e = limite < e ? limite : e;
    const VI ei = __builtin_convertvector(e, VI);
    const VI b = ei >> 2;
    const V c = reinterpret_cast<V>(__builtin_convertvector(b + 1023, VL) << 52);
    V r = x * c * c * c;
    r = r * reinterpret_cast<V>(__builtin_convertvector(ei - 3 * b + 1023, VL) << 52);
    return v > r ? v : r;
}

// The r < 4 values at p, then zeros.
inline v4d Resto(const double* p, int r)
{
    return v4d{r > 0 ? p[0] : 0.0, r > 1 ? p[1] : 0.0, r > 2 ? p[2] : 0.0, 0.0};
}

inline v4d Raiz(v4d v)
{
    return v4d{__builtin_sqrt(v[0]), __builtin_sqrt(v[1]), __builtin_sqrt(v[2]), __builtin_sqrt(v[3])};
}

inline v8d Raiz(v8d v)
{
    return v8d{__builtin_sqrt(v[0]), __builtin_sqrt(v[1]), __builtin_sqrt(v[2]), __builtin_sqrt(v[3]),
               __builtin_sqrt(v[4]), __builtin_sqrt(v[5]), __builtin_sqrt(v[6]), __builtin_sqrt(v[7])};
}

// The inverse of code CD, lane by lane.
template <int CD, typename V>
inline V Inversa(V v)
{
    if constexpr (CD == 2) return 1.0 / v;
    else if constexpr (CD == 3) return Exp(v);
    else if constexpr (CD == 4) return Raiz(v);
    else if constexpr (CD == 5) return v * v;
    else if constexpr (CD == 6) return Raiz(1.0 / v);
    else if constexpr (CD == 7) {
        const V u = 1.0 / v;
        return u * u;
    } else return v;
}

template <int CD, bool BRUTO>
void Residuos(const double* y, const double* t, const double* yb, int n, double* sse, double* sseBruto)
{
    v4d s = Todos(0.0), sb = Todos(0.0);
    const int n4 = n & ~3, n8 = n & ~7;
    // Eight rows at a time: on eight lanes, or as two groups of four so that their
    // long chains of the inverse overlap. The groups of four enter the sums in order.
    for (int i = 0; NUCLEO_RL_LARGURA == 8 && i < n8; i += 8) {
        const v8d yv = Carregar<v8d>(y + i);
        const v8d d = Carregar<v8d>(t + i) - yv;
        const v8d q = d * d;
        s = s + Metade(q, 0);
        s = s + Metade(q, 1);
        if constexpr (BRUTO) {
            const v8d e = Carregar<v8d>(yb + i) - Inversa<CD>(yv);
            const v8d qb = e * e;
            sb = sb + Metade(qb, 0);
            sb = sb + Metade(qb, 1);
        }
    }
    for (int i = 0; NUCLEO_RL_LARGURA == 4 && i < n8; i += 8) {
        const v4d ya = Carregar(y + i), yc = Carregar(y + i + 4);
        const v4d da = Carregar(t + i) - ya, dc = Carregar(t + i + 4) - yc;
        s = s + da * da;
        s = s + dc * dc;
        if constexpr (BRUTO) {
            const v4d ia = Inversa<CD>(ya), ic = Inversa<CD>(yc);
            const v4d ea = Carregar(yb + i) - ia, ec = Carregar(yb + i + 4) - ic;
            sb = sb + ea * ea;
            sb = sb + ec * ec;
        }
    }
    if (n8 < n4) {
        const v4d yv = Carregar(y + n8);
        const v4d d = Carregar(t + n8) - yv;
        s = s + d * d;
        if constexpr (BRUTO) {
            const v4d e = Carregar(yb + n8) - Inversa<CD>(yv);
            sb = sb + e * e;
        }
    }
    // The last pair and the element after it. The element after the last pair is
    // taken as the scalar exponential.
    const int r = n - n4;
    const v4d yv = Resto(y + n4, r), tv = Resto(t + n4, r), bv = Resto(yb + n4, r);
    const v4d d = tv - yv;
    const v4d resto = d * d;
    *sse = CSoma{s}.Final(resto, n);
    if constexpr (BRUTO) {
        v4d inv = Inversa<CD>(yv);
        if (CD == 3 && (n & 1)) inv[n - 1 - n4] = __builtin_exp(y[n - 1]);
        const v4d e = bv - inv;
        *sseBruto = CSoma{sb}.Final(e * e, n);
    }
}

template <int CD>
void ResiduosCodigo(const double* y, const double* t, const double* yb, int n, double* sse, double* sseBruto)
{
    if (sseBruto) Residuos<CD, true>(y, t, yb, n, sse, sseBruto);
    else Residuos<CD, false>(y, t, yb, n, sse, nullptr);
}

void ResiduosRL(int cd, const double* y, const double* t, const double* yb, int n, double* sse, double* sseBruto,
                double*)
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

#include "libs/regression/ResolverRL.inc"

bool ResolverRL(const double* a, int p, const double* C, int kd, double* B, double* trabalho)
{
    return ResolverCholesky<CLanes<NUCLEO_RL_LARGURA>::D>(a, p, C, kd, B, trabalho);
}

}  // namespace

extern const CNucleoRL nucleo;
const CNucleoRL nucleo = {NUCLEO_RL_NOME, Previsoes, ResiduosRL, ResolverRL};

}  // namespace NUCLEO_RL_ALVO
