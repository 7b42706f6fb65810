// Ordinary least squares on centred data and the statistics of one linear model.
#pragma once

#include <Eigen/Core>

#include <cmath>
#include <vector>

// Share of a column, as a fraction of its own norm, that the constant and the columns before it
// must leave unexplained for the column to count as independent; below it the design is singular
// (its columns are linearly dependent). A column's scale does not enter: the test is on the centred
// design with every column scaled to unit norm. It is the square root of the Cholesky pivot test of
// CSistemaNormal (64 eps of the column's squared norm), so that both call the same designs singular.
inline constexpr double kToleranciaPosto = 1.1920928955078125e-7;  // 2^-23

// Mean of n values with a second pass that corrects the first one's rounding: a column far from
// zero and nearly collinear with another (a coordinate in metres and its square) is centred on its
// true mean, or the rounding of the mean is magnified by the collinearity into every hat value.
// The mean in two parts: the first pass's rounded mean and what that rounding left out, their sum
// the corrected mean. A value centred as (x - media) - resto keeps the digits of what varies.
void MediaEmPartes(const double* x, Eigen::Index n, double& media, double& resto);
double MediaCorrigida(const double* x, Eigen::Index n);
inline double MediaCorrigida(const Eigen::VectorXd& x) { return MediaCorrigida(x.data(), x.size()); }
// The corrected mean of every column.
Eigen::RowVectorXd MediasCorrigidas(const Eigen::MatrixXd& x);

// A column of n values with mean `media` and centred norm `normaCentrada` is a constant when what
// varies is below the tolerance of its own size: its centred values are then rounding, not data.
bool ColunaConstante(double normaCentrada, double media, int n);

// Cholesky factor of symmetric normal equations A (the search's centred and scaled cross-products).
// A pivot below 64 eps of its column's own square sum means that column is a linear combination of
// the ones before it: that is reported instead of solved into non-finite numbers.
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

// Least squares with a constant, by the QR factor of the design centred on its column means and
// scaled to unit column norms, so that no figure depends on the unit a column is in. The rows are
// reduced a block at a time (no copy of the design is kept), with m right-hand sides carried through
// the same rotations: their projections and residual norms come out of the same factor.
class CFatorQR
{
public:
    // x: p columns of n values, the design without its column of ones; y: m columns of n values.
    // False when the design is singular: fewer than p + 1 rows, a value that is not finite, a
    // constant column, or a column that the others explain to within kToleranciaPosto.
    bool Fatorar(int n, int p, const double* const* x, int m = 0, const double* const* y = nullptr);
    bool Fatorar(const Eigen::MatrixXd& X);
    bool Fatorar(const Eigen::MatrixXd& X, const Eigen::VectorXd& y);
    // The factor of some columns of another factor: p design columns, then m right-hand sides, by
    // their places among todos' columns (design columns first, then its right-hand sides). The
    // same as factoring those columns of the data, at the cost of todos' rows of R, not the data's.
    bool Fatorar(const CFatorQR& todos, const int* colunas, int p, int m);

    bool Singular() const { return m_bSingular; }
    // False when a value of the data was not finite (the factor is then not numbers).
    bool Finito() const { return m_r.allFinite(); }
    int Linhas() const { return m_n; }
    int Ordem() const { return m_p; }
    // Column means of the design (p).
    const Eigen::VectorXd& Media() const { return m_media; }

    // Slopes b (p values) and intercept of right-hand side d.
    void Coeficientes(int d, double* b, double* b0) const;
    // Diagonal of (Xc'Xc)^-1, Xc the centred design, and the quadratic form v' (Xc'Xc)^-1 v.
    void DiagonalInversa(double* d) const;
    double FormaQuadratica(const double* v) const;
    // Leverage of a row x (p values): 1/n + (x - mean)' (Xc'Xc)^-1 (x - mean), which is
    // x0' (X0'X0)^-1 x0 with x0 = (1, x).
    double Alavancagem(const double* x) const;
    // The leverage of every row of X (n x p), a block of rows at a time.
    Eigen::VectorXd Alavancagens(const Eigen::MatrixXd& X) const;
    // Inverse of the correlation matrix of the design's columns (p x p).
    Eigen::MatrixXd InversaCorrelacoes() const;

private:
    // An empty factor of p design columns and m right-hand sides; false when those counts cannot be.
    bool Iniciar(int n, int p, int m);
    // Rotates b rows of centred, scaled columns (the first b rows of bloco, p + m columns) into R.
    void Reduzir(Eigen::MatrixXd& bloco, int b);
    // The rank test and the inverse of R's design block, once every row is in.
    bool Concluir(bool constante);

    int m_n = 0, m_p = 0, m_m = 0;
    bool m_bSingular = true;
    Eigen::VectorXd m_media;   // p + m column means
    Eigen::VectorXd m_resto;   // what each mean's rounding left out: a value is centred as (x - media) - resto
    Eigen::VectorXd m_norma;   // p + m centred column norms (0 for a constant column of the design)
    Eigen::MatrixXd m_r;       // (p + m) x (p + m) upper triangular factor of the scaled columns
    Eigen::MatrixXd m_rInv;    // inverse of its leading p x p block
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

// Second stage, from the sums of squares and residuals of the first with p slopes: F and its
// significance, both standard deviations and the residual bands.
void SomasRL(int p, CEstatisticasRL& out);

// Last stage: the coefficients (p slopes, then the intercept) of the factor's right-hand side d and
// their t values, with the regression's variance from the sums already in out.
void CoeficientesRL(const CFatorQR& fator, int d, CEstatisticasRL& out);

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
