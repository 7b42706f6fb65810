// Rounding noise: a figure no larger than its own rounding error is 0, so that what is left of a
// difference of equal quantities (the residual of an exact fit, of a row that fits itself alone, of
// a unit on the frontier) shows as 0 and not as a number of the size of the last digit.
//
// A figure's rounding error is taken where the figure is computed: kRuido times the total size of
// the quantities it is computed from (the terms of a sum or difference, before they cancel). That
// size changes with the units of the data as the figure does, so the verdict does not depend on
// them. kRuido allows for a sum of a few tens of terms, each rounded once, and for the rounding
// already in the terms.
// Plain C++, no other header of the program: the search and the DEA libraries include it too.
#pragma once

#include <cmath>

inline constexpr double kRuido = 0x1p-46;  // 64 units of 2^-52

// valor, or 0 when it is within the rounding of quantities whose sizes total `tamanho`.
inline double SemRuido(double valor, double tamanho)
{
    return std::fabs(valor) <= kRuido * tamanho ? 0.0 : valor;
}

// The residual observado - inversa(ajustado) of a fitted value on the regression scale brought back
// to the dependent's own scale. Its rounding error is that of the two values and that of the fitted
// value (its own size's rounding) carried through the inverse.
template <class Inversa>
double ResiduoBruto(double observado, double ajustado, Inversa inversa)
{
    const double estimado = inversa(ajustado);
    const double carregado = std::fabs(inversa(ajustado + kRuido * std::fabs(ajustado)) - estimado) / kRuido;
    return SemRuido(observado - estimado, std::fabs(observado) + std::fabs(estimado) + carregado);
}
