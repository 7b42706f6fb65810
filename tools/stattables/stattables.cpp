// Writes the statistical tables of the modelling module:
//   stdt.dat     two-sided Student-t critical values
//   durbwat.dat  lower and upper Durbin-Watson bounds
// Both files are little-endian doubles after one unread leading double.
//
// Student: rows df 0..30, 40, 60, 120, infinity; columns the two-sided levels
// 99, 98, 95, 90, 80, 60, 50, 40, 20 and 10 %. Row 0 (no degrees of freedom) is 0.
//
// Durbin-Watson: rows n = 15..40 and 45, 50, ..., 100; groups k' = 1..5
// regressors besides the intercept; per group dL at the one-sided 5, 2.5 and 1 %
// points, then dU at the same points. The bounds are the exact quantiles of
//   d = sum nu_i z_i² / sum z_i²
// over the n - k smallest (dL) or largest (dU) non-zero eigenvalues nu of the
// Durbin-Watson matrix, nu_j = 2 (1 - cos(pi j / n)), k = k' + 1; the
// distribution is Imhof's integral, evaluated on a logarithmic grid.
#include "model/ArquivoBytes.h"
#include "model/Estatistica.h"
#include "model/TextoUtf8.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <vector>

namespace {

constexpr double kPi = 3.141592653589793238462643;

// P(|T| <= t) = 1 - I_{df/(df+t²)}(df/2, 1/2); for df = 0 the normal law.
double probDoisLados(double df, double t)
{
    if (df <= 0)
        return std::erf(t / std::sqrt(2.0));
    return 1.0 - BetaIncompletaRegularizada(df / (df + t * t), df / 2.0, 0.5);
}

double quantilStudent(double df, double confianca)
{
    double lo = 0.0, hi = 1.0;
    while (probDoisLados(df, hi) < confianca)
        hi *= 2.0;
    for (int i = 0; i < 200 && hi - lo > 1e-14 * hi; ++i) {
        const double mid = 0.5 * (lo + hi);
        (probDoisLados(df, mid) < confianca ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi);
}

// P(sum w_i z_i² < 0) by Imhof's formula:
//   1/2 - 1/pi * integral_0^inf sin(theta(u)) / (u rho(u)) du,
//   theta = 1/2 sum atan(w_i u), rho = prod (1 + w_i² u²)^(1/4),
// with u = e^s, so the integrand sin(theta)/rho is smooth in s.
double probNegativa(const std::vector<double>& w)
{
    double wmax = 0.0, wmin = 1e300;
    for (double x : w) {
        wmax = std::max(wmax, std::fabs(x));
        if (x != 0)
            wmin = std::min(wmin, std::fabs(x));
    }
    const double s0 = std::log(1e-9 / wmax);
    // Beyond u = e^s1 the integrand is below 1e-13 for every weight mix.
    double s1 = std::log(1.0 / wmin) + 2.0;
    auto g = [&](double s) {
        const double u = std::exp(s);
        double theta = 0.0, lnRho = 0.0;
        for (double x : w) {
            theta += std::atan(x * u);
            lnRho += std::log1p(x * x * u * u);
        }
        return std::sin(0.5 * theta) * std::exp(-0.25 * lnRho);
    };
    while (std::fabs(g(s1)) > 1e-13 || std::fabs(g(s1 + 1)) > 1e-13)
        s1 += 1.0;
    const double h = 0.1;
    const int n = static_cast<int>(std::ceil((s1 - s0) / h / 2)) * 2;
    const double step = (s1 - s0) / n;
    double soma = g(s0) + g(s1);
    for (int i = 1; i < n; ++i)
        soma += (i % 2 ? 4.0 : 2.0) * g(s0 + i * step);
    return 0.5 - soma * step / 3.0 / kPi;
}

// The alpha-quantile of sum nu_i z_i² / sum z_i².
double quantilRazao(const std::vector<double>& nu, double alpha)
{
    double lo = nu.front(), hi = nu.back();
    std::vector<double> w(nu.size());
    for (int i = 0; i < 60 && hi - lo > 1e-9; ++i) {
        const double c = 0.5 * (lo + hi);
        for (size_t j = 0; j < nu.size(); ++j)
            w[j] = nu[j] - c;
        (probNegativa(w) < alpha ? lo : hi) = c;
    }
    return 0.5 * (lo + hi);
}

bool gravar(const std::filesystem::path& path, const std::vector<double>& valores)
{
    // The build machine is little-endian, like the file.
    std::vector<unsigned char> bytes(valores.size() * sizeof(double));
    std::memcpy(bytes.data(), valores.data(), bytes.size());
    std::wstring erro;
    if (GravarArquivoBytes(path, bytes, erro))
        return true;
    std::cerr << "stattables: " << ParaUtf8(erro) << "\n";
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: stattables <output folder>\n";
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    std::filesystem::create_directories(dir);

    std::vector<double> stdt{0.0};
    const double niveis[] = {0.99, 0.98, 0.95, 0.90, 0.80, 0.60, 0.50, 0.40, 0.20, 0.10};
    std::vector<double> graus;
    for (int df = 0; df <= 30; ++df)
        graus.push_back(df);
    graus.insert(graus.end(), {40, 60, 120, 0});
    for (size_t r = 0; r < graus.size(); ++r)
        for (double nivel : niveis)
            stdt.push_back(r == 0 ? 0.0 : quantilStudent(graus[r], nivel));

    std::vector<double> dw{0.0};
    std::vector<int> ns;
    for (int n = 15; n <= 40; ++n)
        ns.push_back(n);
    for (int n = 45; n <= 100; n += 5)
        ns.push_back(n);
    const double alfas[] = {0.05, 0.025, 0.01};
    for (int n : ns) {
        std::vector<double> nu(n - 1);
        for (int j = 1; j < n; ++j)
            nu[j - 1] = 2.0 * (1.0 - std::cos(kPi * j / n));
        for (int kl = 1; kl <= 5; ++kl) {
            const int m = n - (kl + 1);
            const std::vector<double> menores(nu.begin(), nu.begin() + m);
            const std::vector<double> maiores(nu.end() - m, nu.end());
            for (double a : alfas)
                dw.push_back(quantilRazao(menores, a));
            for (double a : alfas)
                dw.push_back(quantilRazao(maiores, a));
        }
    }

    if (!gravar(dir / "stdt.dat", stdt) || !gravar(dir / "durbwat.dat", dw)) {
        std::cerr << "stattables: cannot write into " << dir << "\n";
        return 1;
    }
    return 0;
}
