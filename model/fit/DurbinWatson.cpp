#include "model/fit/DurbinWatson.h"

#include <algorithm>
#include <numeric>
#include <vector>

double EstatisticaDurbinWatson(const double* residuos, const double* chaves, std::size_t n)
{
    std::vector<std::size_t> ordem(n);
    std::iota(ordem.begin(), ordem.end(), std::size_t{0});
    std::stable_sort(ordem.begin(), ordem.end(),
                     [&](std::size_t a, std::size_t b) { return chaves[a] < chaves[b]; });
    double num = 0.0, den = 0.0;
    for (std::size_t t = 0; t < n; ++t) {
        const double e = residuos[ordem[t]];
        den += e * e;
        if (t > 0) {
            const double d = e - residuos[ordem[t - 1]];
            num += d * d;
        }
    }
    return num / den;
}
