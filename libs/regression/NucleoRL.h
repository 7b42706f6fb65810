// The hot loops of the regression search, compiled once per instruction-set level
// and chosen once at run time by the processor's features. Only raw pointers cross
// this boundary: the kernels are built with other code-generation flags than the
// rest of the library, so no Eigen object nor any inline library code may be
// shared between the two sides.
//
// The plain level is the Eigen code as built for every x86-64 processor. The wider
// levels give its bits: no fused multiply-add, each sum in the order of Eigen's SSE2
// reduction, the exponential by its approximation step by step, so that a search
// lists the same models on every processor.
#pragma once

struct CNucleoRL
{
    const char* nome;
    // Y(:, d) = sum over j of x[j] * B(j, d), then + media[d]; Y n x kd and B p x kd,
    // both column-major, x[j] a column of n values. The sum runs over j in order.
    // trabalho: room for n * p doubles.
    void (*previsoes)(const double* const* x, const double* B, const double* media, int n, int p, int kd,
                      double* Y, double* trabalho);
    // Over the n fitted values y on the dependent's scale of code cd: *sse = sum of
    // (t - y)^2 and, when sseBruto is not null, *sseBruto = sum of (yBruto - inverse of
    // code cd at y)^2. trabalho: room for n doubles.
    void (*residuos)(int cd, const double* y, const double* t, const double* yBruto, int n, double* sse,
                     double* sseBruto, double* trabalho);
    // B = A^-1 C for the kd columns of C (p x kd), A p x p symmetric, all column-major, by
    // the Cholesky factor L of A, left in trabalho (p x p, column-major, the lower part),
    // and forward and back substitution (ResolverRL.inc, the same arithmetic on every
    // level). False when the factor breaks down: the search then hands the system to
    // CFatorQR, which decides whether it is dependent. trabalho: room for p * (p + 9) + 8
    // doubles.
    bool (*resolver)(const double* a, int p, const double* C, int kd, double* B, double* trabalho);
};

// The kernel chosen for this processor (or the one fixed by UsarNucleoRL).
const CNucleoRL& NucleoRL();

// Fixes the kernel by its name ("base", "x86-64-v3", "x86-64-v4"); false when this
// processor cannot run it or the name is unknown. nullptr returns to the choice by
// the processor's features.
bool UsarNucleoRL(const char* nome);
