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

// Whether t, a value in the regression scale of code c (exponent p), has an inverse in the
// variable's own scale, an amount above zero: 1/x, 1/x², 1/x½ and a power other than 1 need t > 0
// (t = 0 for a positive power), x² and x½ need t >= 0; x and ln x take any t.
bool NoDominioInversa(double t, int code, double p);

// Whether the inverse of code c reverses the order of values: 1/x, 1/x², 1/x½ and a negative power.
bool InversaDecrescente(int code, double p);

// The side of the variable's own scale that a bound of an interval leaves open when the bound falls
// outside the inverse's domain: +1 none above (the inverse decreases, 1/x, 1/x², 1/x½, a negative
// power), -1 none below (x², x½, a positive power); 0 when t lies in the domain.
int LadoSemLimite(double t, int code, double p);
// What a bound shows for the side it leaves open (UTF-8): "sem limite superior nesta
// transformação" (+1), "sem limite inferior nesta transformação" (-1), empty for 0.
const char* TextoSemLimite(int lado);

// Orders (value, residual) pairs ascending by value.
bool CompararPrimeiro(const std::pair<double, double>& a, const std::pair<double, double>& b);
