// Principal components of a data matrix.
#pragma once

#include <Eigen/Core>

// dados n x m. modo 'S'/'s': sums of squares and cross-products; 'V'/'v':
// covariance (divisor n - 1); anything else: correlation (divisor n; a column whose
// deviation is only rounding of its own size, by ColunaConstante, is a constant and
// correlates with nothing). r receives that m x m matrix, autovalores its
// eigenvalues in the routine's order (not sorted) and autovetores the matching
// eigenvectors in columns. Returns false when the iteration on one eigenvalue
// did not converge within 30 steps.
bool CalcularPCA(const Eigen::MatrixXd& dados, Eigen::MatrixXd& r, Eigen::MatrixXd& autovetores,
                 Eigen::VectorXd& autovalores, char modo);

// Whether column j of dados is a constant by that same rule: its correlations are not defined.
bool ColunaConstanteDe(const Eigen::MatrixXd& dados, Eigen::Index j);
