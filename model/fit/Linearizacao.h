// Search of the power x^p of one variable that raises a model's determination.
#pragma once

#include "model/fit/Alavancagem.h"
#include "model/fit/ModeloLinear.h"

#include <functional>
#include <vector>

// Starting exponent and first direction of the search for a transformation code.
struct CInicioLinearizacao
{
    double p0 = 1.0;
    bool descendo = true;
};
CInicioLinearizacao InicioLinearizacao(int codigo, double expoente);

struct CResultadoBusca
{
    double p = 0;          // exponent at the end of the search
    int ensaios = 0;       // trials run
    bool invertida = false;
};

// The step-wise search: N = increment / step steps (step 0 taken as 1) from p0 in the
// first direction, one reversal when the very first step lowers the determination,
// exponent 0 skipped. ensaio(p) gives the determination of a trial (NaN never counts
// as a decrease); progresso(position) is told each step. N <= 0 ends at once at p0.
CResultadoBusca BuscarExpoente(const CInicioLinearizacao& inicio, double incremento, double passo,
                               double r2Ref, const std::function<double(double)>& ensaio,
                               const std::function<void(int)>& progresso = {});

// Data of the trials: the design matrix and the dependent of the model with the
// ticked variable at position `posicao` (X.cols() for the dependent) kept raw in g.
struct CEnsaioLinearizacao
{
    Eigen::MatrixXd X;      // n x k, transformed, the ticked independent's column replaced per trial
    Eigen::VectorXd y;      // regression scale, replaced per trial when the dependent is ticked
    Eigen::VectorXd yBruto; // untransformed dependent
    Eigen::VectorXd g;      // untransformed values of the ticked variable
    int posicao = 0;
    bool estimativa = true; // criterion: determination of the estimate, else of the regression
    // Back-transform of a fitted value given the trial's exponent.
    std::function<double(double yhat, double p)> inversa;

    bool DependenteMarcada() const { return posicao == X.cols(); }
    void AplicarExpoente(double p);
    // R^2 of the trial under the criterion; -infinity for a singular trial, so that
    // it counts as a decrease and the search does not move onto it.
    double Determinacao(double p);
    // The complete fit at p.
    CEstatisticasRL Ajustar(double p);
};

class CModelo;
class CDadosModelo;

struct CResultadoLinearizacao
{
    bool semVariavel = false;  // no variable was ticked: nothing done
    bool alterado = false;     // the exponent changed and model C was refitted
    bool singular = false;     // the refit had no solution: the model is unchanged
    bool semPasso = false;     // the increment and step make no whole step: nothing done
    double p0 = 0, p = 0;
};

// Relative change of the estimate when each independent moves from its mean by a tenth of its
// range (a two-valued one from its lower to its upper value), all others at their means: one
// fraction per independent. media, minimo, maximo: untransformed, one per independent; dois:
// whether each is two-valued; equacao: the model's equation over its sample (slopes b). The
// estimate at the mean point and each change of it are taken apart, the change as the slope times
// the move, so that no term of the equation larger than the change enters it.
Eigen::VectorXd VariacaoRelativa(const CEquacaoCentrada& equacao, const Eigen::VectorXd& b, const Eigen::VectorXd& media,
                                 const Eigen::VectorXd& minimo, const Eigen::VectorXd& maximo,
                                 const std::vector<char>& dois, const std::function<int(int)>& codigo,
                                 const std::function<double(int)>& expoente, int codigoDep, double expoenteDep);

// Searches the power of the variable at `posicao` (an enabled position; the last is
// the dependent) in the selected model and, when the exponent changes, refits that
// model and writes its statistics (sums of squares and relative changes included), residuals and
// Durbin-Watson statistic back. An increment and step that make no whole step are refused.
// progresso(position, steps) follows the search.
CResultadoLinearizacao LinearizarVariavel(CModelo& modelo, CDadosModelo& dados, int posicao,
                                          double incremento, double passo,
                                          const std::function<void(int, int)>& progresso = {});
