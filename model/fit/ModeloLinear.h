// Ordinary least squares on centred data and the statistics of one linear model.
#pragma once

#include <Eigen/Core>

#include <cmath>
#include <vector>

// Cholesky factor of the centred normal equations Xc'Xc. A column that is (almost)
// a linear combination of the others makes the system singular: that is reported
// instead of solved into non-finite numbers.
class CSistemaNormal
{
public:
    // a: p x p symmetric, column-major. False when singular.
    bool Fatorar(const double* a, int p);
    bool Singular() const { return m_bSingular; }
    int Ordem() const { return m_p; }
    // b = A^-1 c.
    void Resolver(const double* c, double* b) const;
    // Diagonal of A^-1 and the quadratic form v' A^-1 v.
    void DiagonalInversa(double* d) const;
    double FormaQuadratica(const double* v) const;

private:
    int m_p = 0;
    bool m_bSingular = true;
    std::vector<double> m_l;  // lower factor, column-major
    mutable std::vector<double> m_tmp;
};

// Everything the fit of one model writes, on the transformed scale unless told.
struct CEstatisticasRL
{
    bool Singular = false;
    int n = 0, p = 0;
    Eigen::VectorXd Coef;     // p slopes then the intercept
    Eigen::VectorXd t;        // t of each slope then of the intercept
    double SQResid = 0, SQTotal = 0;
    double FCalc = 0, SignifModelo = 0;
    double CorrelReg = 0, CorrelEst = 0;
    double DPReg = 0, DPEst = 0;
    int NOutliers = 0;
    double Faixas[3] = {0, 0, 0};   // whole percentages within 1, 1.64, 1.96 deviations
    Eigen::VectorXd Residuos;       // transformed scale
    Eigen::VectorXd ResiduosBrutos; // untransformed scale
    Eigen::VectorXd Ajustados;      // fitted values, transformed scale
    double SQResidBruto = 0, SQTotalBruto = 0;
};

// Correlation of the estimate on the untransformed scale: the signed root of the
// share of the total sum of squares explained (negative when the fit is worse than
// the mean).
inline double CorrelacaoEstimativa(double sqTotal, double sqResid)
{
    const double q = (sqTotal - sqResid) / sqTotal;
    return (q >= 0 || std::isnan(q)) ? std::sqrt(q) : -std::sqrt(std::fabs(q));
}

// First stage of the statistics, all that a criterion needs: residuals and sums of
// squares on both scales and the two correlations, from the fitted values yhat, the
// observed y (transformed), yBruto (untransformed) and the inverse of the
// dependent's transformation.
template <class Inversa>
void DeterminacoesRL(const Eigen::VectorXd& yhat, const Eigen::VectorXd& y,
                     const Eigen::VectorXd& yBruto, Inversa inversa, CEstatisticasRL& out);

// Second stage: coefficients b (p) and b0, t values from the solved system, F and
// its significance, standard deviations and residual bands.
void RestanteRL(const CSistemaNormal& sistema, const double* b, double b0, const double* xMedia,
                CEstatisticasRL& out);

// Full fit of X (n x p, transformed) on y, with the untransformed yBruto and the
// inverse of the dependent's transformation for the estimate's statistics.
template <class Inversa>
CEstatisticasRL AjustarMQO(const Eigen::MatrixXd& X, const Eigen::VectorXd& y,
                           const Eigen::VectorXd& yBruto, Inversa inversa);

// Inverse of a square matrix: by LU with full pivoting when that finds it of full rank,
// otherwise by LU with partial pivoting, whose rank test is none (a badly scaled but regular
// matrix, such as the cross products of 1/x² next to a column of ones, is still inverted).
// False, with out holding A's shape and not-a-number entries, when A is not square or the
// inverse has an entry that is not finite (a singular matrix).
bool InvertMatrix(const Eigen::MatrixXd& a, Eigen::MatrixXd& out);

// Residual statistics shared by every fit: SSE and the bands of |e / s|.
void BandasResiduos(const Eigen::VectorXd& e, double s, CEstatisticasRL& out);

#include "model/fit/ModeloLinear.inl"
