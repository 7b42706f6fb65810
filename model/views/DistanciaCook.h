#pragma once
// Leverages and Cook's distances of a least-squares fit with a constant, from the QR factor of the
// centred design with its columns scaled to unit norm: the same whatever unit a column is in, in
// O(n·p²) time, never the n × n hat matrix nor a copy of the design.

#include <Eigen/Core>

struct CDistanciaCook {
    Eigen::VectorXd alavanca;  // diagonal of the hat matrix of [1 X]
    Eigen::VectorXd distancia; // Cook's distance of each row
    bool posto = true;         // false: the design's columns are linearly dependent (nothing computed)
};

// X holds the n rows of the k independents (transformed), e the residuals and s the
// regression's standard deviation; p = k + 1 parameters.
CDistanciaCook CalcularDistanciaCook(const Eigen::MatrixXd& X, const Eigen::VectorXd& e, double s);
