#pragma once
// Copies values into a vector that is already sized: as many as the destination holds, in
// order. A shorter source fills only the first elements and leaves the rest as they were.

#include <Eigen/Core>

#include <span>

void CopyVectorValues(Eigen::VectorXd& destino, std::span<const double> origem);

inline void CopyVectorValues(Eigen::VectorXd& destino, const Eigen::VectorXd& origem)
{
    CopyVectorValues(destino, std::span<const double>(origem.data(), std::size_t(origem.size())));
}
