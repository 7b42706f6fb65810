// Transformation codes of the model variables and their inverses.
// Codes: 0 x^p (p = exponent of the variable in the model), 1 x, 2 1/x,
// 3 ln(x), 4 x², 5 x½, 6 1/x², 7 1/x½.
#pragma once

#include <utility>

inline constexpr int NumTransformacoes = 8;

// Display name of codes 1 to 7 ("x", "1/x", ...); empty for any other code.
const wchar_t* NomeTransformacao(int code);

// The transformation; any other code leaves the value as it is.
double TransformarValor(double x, int code, double p);

// The inverse, bringing a value back to the variable's own scale. Codes 4 to 7
// keep the sign of a negative value; any other code gives 0.
double CalcularValorP(double x, int code, double p);
inline double DestransformarValor(double x, int code, double p) { return CalcularValorP(x, code, p); }
inline double DesfazerTransformacao(double x, int code, double p) { return CalcularValorP(x, code, p); }

// The inverse applied to the elements of a vector (roots of negative values are
// not a number); codes outside 0 to 7 and code 1 leave the value unchanged.
double InverterElemento(double x, int code, double p);

// Orders (value, residual) pairs ascending by value.
bool CompararPrimeiro(const std::pair<double, double>& a, const std::pair<double, double>& b);
