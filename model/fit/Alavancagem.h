// Leverage of an item in a linear model's sample, in the centred form shared by every valuation;
// the model's equation evaluated in that form; and Cook's distances of the sample's rows.
#pragma once

#include "model/fit/ModeloLinear.h"

#include <Eigen/Core>

#include <vector>

// h = 1/n + (x - mean)' (Xc'Xc)^-1 (x - mean), where Xc is the sample's design matrix (n x p, no
// column of ones) centred on its column means. This is x0' (X0'X0)^-1 x0 with x0 = (1, x): the
// intercept's share is the 1/n, counted once. Computed from the QR factor of the centred design
// with its columns scaled to unit norm, so that it is the same whatever unit a column is in.
class CAlavancagem
{
public:
    // False when the sample is too small or its columns are dependent (by the rule of CFatorQR).
    bool Preparar(const Eigen::MatrixXd& X);
    bool Valida() const { return m_n > 0; }
    // Why the columns' values refused it (CFatorQR::MotivoValores), Nenhuma when they did not.
    Indefinicao MotivoValores() const { return m_fator.MotivoValores(); }
    // The leverage of an item's transformed independent values (p of them); NaN when not prepared.
    double operator()(const Eigen::VectorXd& x) const;
    // The leverage of every row of X (the hat matrix's diagonal for the sample itself).
    Eigen::VectorXd Alavancagens(const Eigen::MatrixXd& X) const;
    // A leverage this sample cannot tell from 1 (CFatorQR::AlavancagemUm).
    bool AlavancagemUm(double h) const;

private:
    int m_n = 0;
    int m_p = 0;
    CFatorQR m_fator;
};

// A model's equation b0 + b'x over the sample it was fitted to, evaluated as the estimate at the
// sample's means plus the slopes times the point's distance from those means. The terms b_j x_j
// can be far larger than their sum (a coordinate in metres beside its square and cube), and b0
// then holds only the rounding of their difference; the estimate at the means is the sample's
// mean of y, which the slopes of a least-squares fit give exactly. An equation that is not the
// sample's fit (its b0 differs from mean(y) - b'mean(x) by more than rounding) keeps its own b0.
class CEquacaoCentrada
{
public:
    // X: the sample's transformed independents (n x p); y: its transformed dependent; b: the p
    // slopes; b0: the intercept.
    void Preparar(const Eigen::MatrixXd& X, const Eigen::VectorXd& y, const Eigen::VectorXd& b, double b0);
    // The least-squares fit of right-hand side d of a factor, with its slopes b.
    void Preparar(const CFatorQR& fator, int d, const Eigen::VectorXd& b);
    // The estimate at x (p transformed values), on the regression scale; NaN when not prepared.
    double operator()(const double* x) const;
    double operator()(const Eigen::VectorXd& x) const { return x.size() == m_b.size() ? (*this)(x.data()) : std::nan(""); }
    // The estimate of every row of X; with tamanhos, the sum of the sizes of each estimate's terms,
    // which bounds its rounding.
    Eigen::VectorXd Estimativas(const Eigen::MatrixXd& X, Eigen::VectorXd* tamanhos = nullptr) const;

private:
    Eigen::VectorXd m_media, m_resto, m_b;
    double m_centro = std::nan("");
};

// The fitted values and residuals of a model's equation over its sample (X, y on the regression
// scale), as the result windows show them: by CEquacaoCentrada, and all residuals 0 for a model
// whose residual standard deviation dpReg is 0 (an exact fit: the residuals are then rounding). A
// residual within its own rounding is 0 too (Ruido.h), with the observed value as its estimate.
void ResiduosEquacao(const Eigen::MatrixXd& X, const Eigen::VectorXd& y, const Eigen::VectorXd& b, double b0,
                     double dpReg, Eigen::VectorXd& ajustados, Eigen::VectorXd& residuos);

// Leverages and Cook's distances of a least-squares fit with a constant, from the QR factor of the
// centred design with unit-norm columns, never the n x n hat matrix. A distance without a value is
// not a number and its row's `motivo` says why: a value that is not a number, a dependent design, a
// residual variance that is 0 or undefined, or a row of leverage 1 (its residual and its influence
// are then 0/0).
struct CDistanciaCook
{
    Eigen::VectorXd alavanca;  // diagonal of the hat matrix of [1 X]
    Eigen::VectorXd distancia; // Cook's distance of each row
    std::vector<Indefinicao> motivo;
    bool posto = true;         // false: the design's columns are dependent (nothing computed)
    bool finito = true;        // false: a value of the design or a residual is not a number (nothing computed)
};

// X holds the n rows of the k independents (transformed), e the residuals and s the regression's
// standard deviation; p = k + 1 parameters.
CDistanciaCook CalcularDistanciaCook(const Eigen::MatrixXd& X, const Eigen::VectorXd& e, double s);
