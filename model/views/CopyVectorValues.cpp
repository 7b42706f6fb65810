/*
 * Copies the smaller of the two sizes, so neither buffer is overrun.
 */
#include "CopyVectorValues.h"

#include <algorithm>

void CopyVectorValues(Eigen::VectorXd& destino, std::span<const double> origem)
{
    const std::size_t n = std::min(std::size_t(destino.size()), origem.size());
    std::copy_n(origem.begin(), n, destino.data());
}
