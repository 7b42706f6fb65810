// Leverage of an item in a linear model's sample, in the centred form shared by every valuation.
#pragma once

#include "model/fit/ModeloLinear.h"

#include <Eigen/Core>

// h = 1/n + (x - mean)' (Xc'Xc)^-1 (x - mean), where Xc is the sample's design matrix (n x p, no
// column of ones) centred on its column means. This is x0' (X0'X0)^-1 x0 with x0 = (1, x): the
// intercept's share is the 1/n, counted once. Computed from the QR factor of the centred design
// with its columns scaled to unit norm, so that it is the same whatever unit a column is in.
class CAlavancagem
{
public:
    // False when the sample is too small or its columns are (almost) dependent.
    bool Preparar(const Eigen::MatrixXd& X);
    bool Valida() const { return m_n > 0; }
    // The leverage of an item's transformed independent values (p of them); NaN when not prepared.
    double operator()(const Eigen::VectorXd& x) const;
    // The leverage of every row of X (the hat matrix's diagonal for the sample itself).
    Eigen::VectorXd Alavancagens(const Eigen::MatrixXd& X) const;

private:
    int m_n = 0;
    int m_p = 0;
    CFatorQR m_fator;
};
