/*
 * Applies a numbered transformation to a value, undoes it, and tells when undoing has no answer.
 * The two inverses differ on negative input: CalcularValorP keeps the sign for codes 4 to 7, while
 * InverterElemento lets a root give NaN. For an interval bound, the domain test comes first, and
 * the direction of the inverse then picks the side left open.
 */
#include "Transformacoes.h"

#include <cmath>

const wchar_t* NomeTransformacao(int code)
{
    static const wchar_t* const nomes[] = {L"x", L"1/x", L"ln(x)", L"x²", L"x½", L"1/x²", L"1/x½"};
    return (code >= 1 && code <= 7) ? nomes[code - 1] : L"";
}

double TransformarValor(double x, int code, double p)
{
    switch (code) {
    case 0: return std::pow(x, p);
    case 1: return x;
    case 2: return 1.0 / x;
    case 3: return std::log(x);
    case 4: return x * x;
    case 5: return std::sqrt(x);
    case 6: return 1.0 / (x * x);
    case 7: return 1.0 / std::sqrt(x);
    default: return x;
    }
}

double CalcularValorP(double x, int code, double p)
{
    const double s = x < 0 ? -1.0 : 1.0;
    switch (code) {
    // Works through log10: x = 100 with p = 2 gives 10^(2/2) = 10. A power of 1 returns x
    // directly, since the logarithm would turn a negative value into NaN.
    case 0: return p == 1.0 ? x : std::pow(10.0, std::log10(x) / p);
    case 1: return x;
    case 2: return 1.0 / x;
    case 3: return std::exp(x);
    // -9 gives -3 here, where InverterElemento gives NaN.
    case 4: return s * std::sqrt(std::fabs(x));
    case 5: return s * x * x;
    case 6: return s * std::sqrt(std::fabs(1.0 / x));
    case 7: return s * (1.0 / x) * (1.0 / x);
    default: return 0.0;
    }
}

double InverterElemento(double x, int code, double p)
{
    switch (code) {
    case 0: return std::pow(x, 1.0 / p);
    case 2: return std::pow(x, -1.0);
    case 3: return std::exp(x);
    case 4: return std::sqrt(x);
    case 5: return x * x;
    case 6: return std::sqrt(std::pow(x, -1.0));
    case 7: { const double r = std::pow(x, -1.0); return r * r; }
    default: return x;
    }
}

bool NoDominioInversa(double t, int code, double p)
{
    if (std::isnan(t))
        return false;
    switch (code) {
    case 0: return p == 1.0 || (p > 0 ? t >= 0 : t > 0);
    case 2: case 6: case 7: return t > 0;
    case 4: case 5: return t >= 0;
    default: return true;
    }
}

int LadoSemLimite(double t, int code, double p)
{
    // NaN needs its own test: NoDominioInversa returns false for it too, and it would pass for an
    // open side. For 1/x, t = -0.1 gets past this line and gives +1.
    if (std::isnan(t) || NoDominioInversa(t, code, p))
        return 0;
    return InversaDecrescente(code, p) ? 1 : -1;
}

bool InversaDecrescente(int code, double p)
{
    return code == 2 || code == 6 || code == 7 || (code == 0 && p < 0);
}

const char* TextoSemLimite(int lado)
{
    return lado > 0 ? "sem limite superior nesta transformação" : lado < 0 ? "sem limite inferior nesta transformação" : "";
}

bool CompararPrimeiro(const std::pair<double, double>& a, const std::pair<double, double>& b)
{
    return a.first < b.first;
}
