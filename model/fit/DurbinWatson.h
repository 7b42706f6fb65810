// Durbin-Watson statistic of residuals ordered by a key.
#pragma once

#include <cstddef>
#include <functional>

// d = sum_{t>=2} (e_t - e_{t-1})^2 / sum e_t^2 with the residuals put in ascending
// order of key by a stable sort (equal keys keep row order). All residuals zero
// give a non-finite d, returned as computed.
double EstatisticaDurbinWatson(const double* residuos, const double* chaves, std::size_t n);

class CModelo;
class CDadosModelo;

// d of every model column with the residuals (regression scale) ordered by the
// variable at enabled position o (the dependent: by the fitted values); stored in
// row o of DW. Afterwards Metodo = o and SeleMod set. Nothing for a null argument
// or a position outside the model. `seguir`, when given, is told after each model how
// many are done of how many; its false stops the calculation there. True when every
// model was done.
bool CalcularDurbinWatson(CModelo* modelo, CDadosModelo* dados, int o,
                          const std::function<bool(int feitos, int total)>& seguir = {});
