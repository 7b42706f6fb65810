/*
 * Derives the analysis-of-variance table from the stored sums of squares and F, and turns its
 * figures into cell texts.
 */
#include "model/fit/AnaliseVariancia.h"

#include <cstdio>

namespace {
std::string Formatar(const char* fmt, double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, v);
    return buf;
}
}  // namespace

std::string CTabelaAnaliseVariancia::FormatarSomaQuadrados(double v)
{
    // The limit is strict: 100 shows as 100.000000, while 150.7 shows as 151.
    return Formatar(v > 100 ? "%.0f" : "%f", v);
}

std::string CTabelaAnaliseVariancia::FormatarGrausLiberdade(int v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%i", v);
    return buf;
}

std::string CTabelaAnaliseVariancia::FormatarQuadradoMedio(double v) { return Formatar("%.4f", v); }

std::string CTabelaAnaliseVariancia::FormatarF(double v) { return Formatar("%.2f", v); }

CTabelaAnaliseVariancia CalcularAnaliseVariancia(double sqTotal, double sqResid, double fCalc, int p,
                                                 int n)
{
    CTabelaAnaliseVariancia t;
    t.SQTotal = sqTotal;
    t.SQResidual = sqResid;
    t.SQExplicada = sqTotal - sqResid;
    // Since p includes the dependent, p - 1 is the number of slopes. With n = 20 and p = 4 the
    // degrees of freedom are 3, 16 and 19.
    t.GLExplicada = p - 1;
    t.GLResidual = n - p;
    t.GLTotal = n - 1;
    // A divisor of 0 (p = 1, or n = p below) gives an infinity or NaN, as the division is in
    // floating point.
    t.QMExplicada = t.SQExplicada / t.GLExplicada;
    t.QMResidual = t.SQResidual / t.GLResidual;
    t.FCalc = fCalc;
    return t;
}
