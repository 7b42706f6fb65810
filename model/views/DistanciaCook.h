#pragma once
// Leverages and Cook's distances of a least-squares fit with a constant, from a Cholesky of the
// design's cross-product (a QR of the design when that fails): O(n·p²) time and O(n·p) memory,
// never the n × n hat matrix.

#include <Eigen/Core>

struct CDistanciaCook {
    Eigen::VectorXd alavanca;  // diagonal of the hat matrix of [1 X]
    Eigen::VectorXd distancia; // Cook's distance of each row
    bool posto = true;         // false: the design's columns are linearly dependent (nothing computed)
};

// X holds the n rows of the k independents (transformed), e the residuals and s the
// regression's standard deviation; p = k + 1 parameters.
CDistanciaCook CalcularDistanciaCook(const Eigen::MatrixXd& X, const Eigen::VectorXd& e, double s);
