// Durbin-Watson statistic of residuals ordered by a key.
#pragma once

#include <cstddef>

// d = sum_{t>=2} (e_t - e_{t-1})^2 / sum e_t^2 with the residuals put in ascending
// order of key by a stable sort (equal keys keep row order). All residuals zero
// give a non-finite d, returned as computed.
double EstatisticaDurbinWatson(const double* residuos, const double* chaves, std::size_t n);
