// Ordinary least squares on centred data and the statistics of one linear model: the one
// factorisation every fit of the program goes through, and its one rule of dependence.
#pragma once

#include "model/fit/Ruido.h"

#include <Eigen/Core>

#include <cfloat>
#include <cmath>
#include <vector>

// Why a statistic of a fit has no value. Each has its one-line text (TextoIndefinicao).
enum class Indefinicao
{
    Nenhuma,
    Singular,        // the design is dependent: no unique coefficients
    NaoFinito,       // a value of the design or of the dependent is not a finite number
    GrandeDemais,    // every value is a number, but a column's sum of squares is above the fit's range
    PequenoDemais,   // a column's sum of squares is below the fit's range (kSomaMinima)
    GrausLiberdade,  // fewer rows than parameters plus one: no residual variance
    AjusteExato,     // the residual variance is 0: the residuals divided by it are not numbers
    RegressaoExata,  // another fit's residuals divided by the regression's deviation, which is 0
    AlavancagemUm,   // a row of leverage 1 fits itself alone: its residual and influence are 0/0
    ForaDoDominio,   // a fitted value has no inverse in the dependent's transformation (1/y of 0 or less)
    SemRegressao,    // another fit's residuals divided by the regression's deviation, with no regression
};

// The rule of dependence of every least-squares fit. The fit works on the design centred on its
// column means, each column scaled to unit norm; the column of ones never enters the factor. Two
// tests decide, in this order:
//  1. A column whose centred values have a root mean square at or below kToleranciaPosto times the
//     size of its mean is a constant (ColunaConstante): on the average row, what it varies by is
//     within about 2^20 units in the last place of its values, and the column of ones explains
//     the rest. The test reads the root mean square, so a column that varies in a few rows of a
//     large sample only is a constant too. A column of one value is the limiting case.
//  2. The centred, scaled columns are dependent when their smallest singular value is not above
//     kToleranciaPosto times their largest, that is when their condition number is 2^32 or more
//     (read from the singular values of the factor R, which are theirs). A solve through R loses
//     about the condition number's share of the 2^-52 that doubles carry: a design accepted at a
//     condition near 2^32 keeps about six significant digits in its coefficients.
// A design with fewer than p + 1 rows is dependent by the count alone. A value that is not finite
// is no dependence: the factor is refused with its own reason (Indefinicao::NaoFinito), and so is
// a column, of the design or a right-hand side, that leaves the range of the fit
// (FaixaSomaQuadrados: its centred sum of squares above kSomaMaxima or below kSomaMinima), with
// Indefinicao::GrandeDemais or PequenoDemais.
// The condition number of the design beside its column of ones is no part of the rule: it grows
// with how far the columns sit from zero, which the centring takes away. A northing in metres over
// 10 km beside its square and cube (2e11 with the column of ones, 1e8 centred) is accepted and
// fitted to about nine digits; over 200 m the same design's centred condition passes 2^32 and it is
// refused.
inline constexpr double kToleranciaPosto = 0x1p-32;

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

// The first test of the rule of dependence: a column of n values with mean `media` and centred
// norm `normaCentrada` is a constant when the root mean square of what varies is at or below
// kToleranciaPosto of its mean's size. False for figures that are not finite.
bool ColunaConstante(double normaCentrada, double media, int n);

// The range of the fit: a column's centred sum of squares lies in [kSomaMinima, kSomaMaxima], 2^96
// inside the normal doubles at each end: 64 bits keep a residual sum at the exact fit's threshold
// (2^-64 of the dependent's, kToleranciaPosto squared) normal, and 32 more keep it so over any count
// of degrees of freedom; a slope or its standard error, at most 2^32 (the largest condition
// accepted) times the ratio of two columns' norms (at most 2^927) away from 1, stays within 2^±1000.
// Real-estate values (1e-3 to 1e12) and their transformations lie far inside: the range's norms run
// from about 4e-140 to 5e139.
inline constexpr double kMargemFaixa = 0x1p96;
inline constexpr double kSomaMinima = DBL_MIN * kMargemFaixa;
inline constexpr double kSomaMaxima = DBL_MAX / kMargemFaixa;

// Why a column whose centred values have the norm `normaCentrada` is out of the range of a fit, or
// Nenhuma: GrandeDemais when its sum of squares is above kSomaMaxima (a norm that is not a number
// came from sums that overflowed), PequenoDemais when it is below kSomaMinima. A norm of 0 is in
// range: that column is a constant.
Indefinicao FaixaSomaQuadrados(double normaCentrada);

// Least squares with a constant, by the QR factor of the design centred on its column means and
// scaled to unit column norms, so that no figure depends on the unit a column is in. The rows are
// reduced a block at a time (no copy of the design is kept), with m right-hand sides carried through
// the same rotations: their projections and residual norms come out of the same factor.
// Whatever Fatorar answers, the factor is safe to read: a refused one gives not-a-number figures.
class CFatorQR
{
public:
    // x: p columns of n values, the design without its column of ones; y: m columns of n values.
    // False when the design is dependent by the rule of kToleranciaPosto (fewer than p + 1 rows
    // included), or a value, of the design or of a right-hand side, is not finite, or a column
    // leaves the range of the fit (FaixaSomaQuadrados).
    bool Fatorar(int n, int p, const double* const* x, int m = 0, const double* const* y = nullptr);
    bool Fatorar(const Eigen::MatrixXd& X);
    bool Fatorar(const Eigen::MatrixXd& X, const Eigen::VectorXd& y);

    bool Singular() const { return m_bSingular; }
    // Why the values refused the factor (its figures are then not numbers): NaoFinito, GrandeDemais
    // (every value a number, but a sum of squares above the range) or PequenoDemais; Nenhuma when
    // they did not.
    Indefinicao MotivoValores() const { return m_motivo; }
    int Linhas() const { return m_n; }
    int Ordem() const { return m_p; }
    // Condition number of the centred design with unit-norm columns (infinite when a column is a
    // constant; not a number when the data were not).
    double Condicao() const { return m_condicao; }
    // Corrected mean of column c (design columns first, then the right-hand sides), and a value of
    // that column centred on it.
    double MediaCorrigida(int c) const { return m_media(c) + m_resto(c); }
    double Centrar(int c, double v) const { return (v - m_media(c)) - m_resto(c); }
    // The two parts of that mean, as Centrar takes them.
    double Media(int c) const { return m_media(c); }
    double Resto(int c) const { return m_resto(c); }
    // The design's corrected column means (p).
    Eigen::VectorXd Medias() const;

    // Slopes b (p values) and intercept of right-hand side d; not numbers when the design is
    // dependent or d is not a right-hand side.
    void Coeficientes(int d, double* b, double* b0) const;
    // t of each slope of right-hand side d (p values), s the residual standard deviation in its
    // units: the slope over s times the root of its diagonal entry of (Xc'Xc)^-1, taken on the
    // scaled columns so that no column's size is squared. Not numbers when dependent.
    void ValoresT(int d, double s, double* t) const;
    // The quadratic form v' (Xc'Xc)^-1 v, Xc the centred design.
    double FormaQuadratica(const double* v) const;
    // Leverage of a row x (p values): 1/n + (x - mean)' (Xc'Xc)^-1 (x - mean), which is
    // x0' (X0'X0)^-1 x0 with x0 = (1, x).
    double Alavancagem(const double* x) const;
    // The leverage of every row of X (n x p), a block of rows at a time.
    Eigen::VectorXd Alavancagens(const Eigen::MatrixXd& X) const;
    // A leverage that the factor cannot tell from 1: within kToleranciaPosto, or within the
    // rounding a solve through this design's R leaves. Such a row fits itself alone.
    bool AlavancagemUm(double h) const;
    // Inverse of the correlation matrix of the design's columns (p x p).
    Eigen::MatrixXd InversaCorrelacoes() const;

private:
    // An empty factor of p design columns and m right-hand sides; false when those counts cannot be.
    bool Iniciar(int n, int p, int m);
    // Rotates b rows of centred, scaled columns (the first b rows of bloco, p + m columns) into R.
    void Reduzir(Eigen::MatrixXd& bloco, int b);
    // The rule of dependence and the inverse of R's design block, once every row is in.
    bool Concluir(bool constante);
    // The slopes of right-hand side d on the scaled columns, in units of its own norm: R11 z = its
    // projection. False when dependent or d is not a right-hand side.
    bool Escalados(int d, Eigen::VectorXd& z) const;

    int m_n = 0, m_p = 0, m_m = 0;
    bool m_bSingular = true;
    Indefinicao m_motivo = Indefinicao::Nenhuma;
    double m_condicao = std::nan("");
    Eigen::VectorXd m_media;   // p + m column means
    Eigen::VectorXd m_resto;   // what each mean's rounding left out: a value is centred as (x - media) - resto
    Eigen::VectorXd m_norma;   // p + m centred column norms (0 for a constant column of the design)
    Eigen::MatrixXd m_r;       // (p + m) x (p + m) upper triangular factor of the scaled columns
    Eigen::MatrixXd m_rInv;    // inverse of its leading p x p block (not numbers when dependent)
};

// The reason in Portuguese (UTF-8), empty for Nenhuma.
const char* TextoIndefinicao(Indefinicao motivo);
// Why the figures that divide by the residual variance (t values and their significances, F and
// its significance, the residual bands and outliers, standardised residuals, Cook's distances) are
// undefined for a model of n rows, p independents and residual sum of squares sqResid, as stored.
Indefinicao IndefinicaoVariancia(int n, int p, double sqResid);

// Why the estimate scale's figures of a model (its correlation, determination and deviation there)
// have no value, from the figures stored: ForaDoDominio when the regression's correlation has one
// and the estimate's has none (a fitted value left the inverse's domain), else Nenhuma.
Indefinicao IndefinicaoEstimativa(double correlReg, double correlEst);

// Everything the fit of one model writes, on the transformed scale unless told. A figure without
// a value is not a number, and `Indefinida` says why.
struct CEstatisticasRL
{
    bool Singular = false;
    Indefinicao Indefinida = Indefinicao::Nenhuma;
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

// Significance of a t value with gl degrees of freedom, in percent (100 times the two-sided Student
// probability); not a number for a t that has none.
double SignificanciaT(int gl, double t);

// The sums of squares of a fit, each over its values divided by a power of two (EscalaBinaria), so
// that none overflows or underflows: on the regression scale (`escala`) and on the dependent's own
// (`escalaBruta`). A sum in the values' units is the scaled one times the scale squared.
struct CSomasRL
{
    double resid = 0, total = 0, escala = 1;
    double residBruto = 0, totalBruto = 0, escalaBruta = 1;
};
// The power of two nearest below the largest size in v (1 when v is all 0 or not numbers): values
// divided by it are exact, and their squares fit whatever the values' units.
double EscalaBinaria(const Eigen::VectorXd& v);

// From the scaled sums and the residuals of a fit with p slopes: the stored sums, F and its
// significance, both standard deviations and the residual bands; not numbers where the residual
// variance is undefined or 0 (out.Indefinida set accordingly). The verdicts read the scaled sums.
void SomasRL(int p, const CSomasRL& somas, CEstatisticasRL& out);

// The one fit of one model: right-hand side d of a factor of the design columns x (p of them, as
// factored) and the dependent y (its column d), with the untransformed yBruto and the inverse of the
// dependent's transformation for the estimate's statistics. Fitted values are taken in the centred
// form, mean of y plus the slopes times the centred columns, so that no column's size enters them.
// The fit is exact (residual variance 0) when the residuals are below kToleranciaPosto of what the
// dependent varies by: they are then rounding, and are set to 0. Otherwise each residual within its
// own rounding (Ruido.h) is 0, on either scale; a fitted value whose residual is 0 is the observed one.
template <class Inversa>
CEstatisticasRL EstatisticasFator(const CFatorQR& fator, int d, const double* const* x, const double* y,
                                  const Eigen::VectorXd& yBruto, Inversa inversa);

// Full fit of X (n x p, transformed) on y, with the untransformed yBruto and the
// inverse of the dependent's transformation for the estimate's statistics.
template <class Inversa>
CEstatisticasRL AjustarMQO(const Eigen::MatrixXd& X, const Eigen::VectorXd& y,
                           const Eigen::VectorXd& yBruto, Inversa inversa);

// Residual statistics shared by every fit: SSE and the bands of |e / s|.
void BandasResiduos(const Eigen::VectorXd& e, double s, CEstatisticasRL& out);

#include "model/fit/ModeloLinear.inl"
