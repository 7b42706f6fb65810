// Interface of the network library libvtqRNA.so: the parameter records, the row-pointer matrices
// it hands back, the progress callbacks and the types of its C exports. The program never links
// the library; it loads it by absolute path at each use (NeuralLoader.h).
#pragma once

#include <newmat/newmat.h>

#include <cstddef>
#include <cstdint>

static_assert(sizeof(NEWMAT::Real) == 8, "the network library exchanges NEWMAT matrices of doubles");

// Training parameters, 152 bytes, little-endian, no gaps; the order is the model file's.
struct ParametrosTreino
{
    std::int32_t infolevel;
    std::int32_t maxiter;    // epochs asked for; on return, the epochs run
    double critmin;          // stop when the criterion falls below this
    double critterm;         // with gradterm and paramterm: converged when the criterion changes less
    double gradterm;         // largest gradient element of the criterion
    double paramterm;        // largest weight change, relative to 1 + the largest weight
    double D;                // weight decay
    double lambda;           // first Levenberg-Marquardt damping
    double eta;              // learning rate of back-propagation
    double alph;
    char variante[8];
    double fflambda;         // forgetting factor
    double p0;               // start of the covariance diagonal
    double alpha_min;        // constant trace: smallest eigenvalue
    double alpha_max;        // constant trace: largest eigenvalue
    double eflambda;         // EFRA forgetting factor
    double alpha;            // momentum of back-propagation; EFRA gain when in (0, 1]
    double beta;             // EFRA
    double delta;            // EFRA
    std::int32_t skip;       // first observations left out of the criterion
    std::int32_t repeat;     // epochs without progress before the run counts as stalled
};
static_assert(sizeof(ParametrosTreino) == 152);
static_assert(offsetof(ParametrosTreino, infolevel) == 0);
static_assert(offsetof(ParametrosTreino, maxiter) == 4);
static_assert(offsetof(ParametrosTreino, critmin) == 8);
static_assert(offsetof(ParametrosTreino, critterm) == 16);
static_assert(offsetof(ParametrosTreino, gradterm) == 24);
static_assert(offsetof(ParametrosTreino, paramterm) == 32);
static_assert(offsetof(ParametrosTreino, D) == 40);
static_assert(offsetof(ParametrosTreino, lambda) == 48);
static_assert(offsetof(ParametrosTreino, eta) == 56);
static_assert(offsetof(ParametrosTreino, alph) == 64);
static_assert(offsetof(ParametrosTreino, variante) == 72);
static_assert(offsetof(ParametrosTreino, fflambda) == 80);
static_assert(offsetof(ParametrosTreino, p0) == 88);
static_assert(offsetof(ParametrosTreino, alpha_min) == 96);
static_assert(offsetof(ParametrosTreino, alpha_max) == 104);
static_assert(offsetof(ParametrosTreino, eflambda) == 112);
static_assert(offsetof(ParametrosTreino, alpha) == 120);
static_assert(offsetof(ParametrosTreino, beta) == 128);
static_assert(offsetof(ParametrosTreino, delta) == 136);
static_assert(offsetof(ParametrosTreino, skip) == 144);
static_assert(offsetof(ParametrosTreino, repeat) == 148);

// Pruning parameters: LM epochs of retraining after each step, and the share of the weights
// left that one step removes (0: one weight per step).
struct ParametrosPrune
{
    std::int32_t iterations;
    std::int32_t reserva;
    double percentage;
};
static_assert(sizeof(ParametrosPrune) == 16);
static_assert(offsetof(ParametrosPrune, percentage) == 8);

// Row-pointer matrix: rows pointers into one block of rows x cols doubles, 0-based.
struct MatrizLinhas
{
    int rows;
    int cols;
    double** mat;
};

// Results of the library's exports and of the matrix routines.
enum ResultadoRNA : int
{
    RNA_OK = 0,
    RNA_FORMATO = 1,      // shapes that do not fit together
    RNA_NAO_FINITO = 2,   // a weight, input or target that is not a finite number
    RNA_PARAMETROS = 3,   // a parameter out of range (epochs below 1, method unknown)
    RNA_DIVERGIU = 4,     // the criterion stopped being finite; the outputs are left as given
    RNA_MEMORIA = 5,
    RNA_INTERNO = 6,
};

// Training methods (`metodo`).
enum MetodoRNA : int
{
    RNA_LM = 1,
    RNA_BP_BATCH = 2,
    RNA_BP_RECURSIVO = 3,
    RNA_RPE_FF = 4,
    RNA_RPE_CT = 5,
    RNA_RPE_EFRA = 6,
};

// Called after every epoch: context, show flag (1), epoch, lower bound of the criterion scale (0),
// criterion of the epoch, largest gradient element, stop flag to write. Returns 1. Within a long
// epoch it is called as well, every few tens of milliseconds, with show flag 0, the epoch in
// progress and the last criterion: nothing to show, only the stop flag to write (a stop then
// drops the epoch in progress).
using TrainingProgressFn = int (*)(void* context, int show, int epoch, double lower, double criterion,
                                   double gradient, int* stop);

// Called by obsprune after every step (first 0, step 1 = the network as given) with the records of
// the steps so far, one column each; then once more with first 1 and the complete records, which
// the receiver keeps. Matrices: 1 x steps training criteria, validation criteria (zero without
// validation data), FPE (0 where the weights left are not fewer than the observations), and
// weights x steps (W2's weights, then W1's row by row; pruned weights are 0). They belong to the
// library and live until the callback returns. A result of 0 asks to stop after this step. Within
// a long step it is called as well, every few tens of milliseconds, with first 2, the steps done
// and null matrices: nothing to keep, and a result of 0 stops at once, dropping the step.
using ObsPruneProgressFn = int (*)(void* context, int first, int step, int validation, MatrizLinhas* training,
                                   MatrizLinhas* validationErrors, MatrizLinhas* fpe, MatrizLinhas* weights);

// The exports. Architecture: 2 x hidden units of character codes; row 1 'L' linear hidden units,
// anything else tanh; row 2 column 1 'L' linear output, anything else tanh. W1 hidden x (inputs + 1)
// and W2 1 x (hidden + 1), biases last; inputs one column per observation; targets 1 x n.
// training: W1 and W2 empty (0 x 0) start from random weights. On 0 the weights, the criterion
// per epoch (SSE / 2n) and maxiter (epochs run) are written; any other result leaves them.
using TrainingFn = int (*)(NEWMAT::Matrix& arquitetura, NEWMAT::Matrix& W1, NEWMAT::Matrix& W2,
                           NEWMAT::Matrix& entradas, NEWMAT::Matrix& alvos, ParametrosTreino* parametros,
                           NEWMAT::ColumnVector& criterio, int metodo, void* contexto, TrainingProgressFn progresso);
using NetEval1Fn = int (*)(NEWMAT::Matrix& arquitetura, NEWMAT::Matrix& W1, NEWMAT::Matrix& W2,
                           NEWMAT::Matrix& entradas, NEWMAT::Matrix& saida, int escala);
// Optimal Brain Surgeon. Validation matrices null when there are none. W1 and W2 are not changed.
using ObsPruneFn = int (*)(NEWMAT::Matrix& arquitetura, NEWMAT::Matrix& W1, NEWMAT::Matrix& W2,
                           NEWMAT::Matrix& entradas, NEWMAT::Matrix& alvos, ParametrosTreino* parametros,
                           ParametrosPrune* prune, NEWMAT::Matrix* entradasValidacao,
                           NEWMAT::Matrix* alvosValidacao, NEWMAT::ColumnVector& criterio, void* contexto,
                           ObsPruneProgressFn progresso);
// Resets the calling thread's generator of random start weights.
using SementeFn = void (*)(std::uint64_t semente);

// How the calling thread's last call of training ended, and at which epoch: the last one run, or
// for a divergence the one whose criterion stopped being finite or grew without bound.
enum SaidaTreino : int
{
    SAIDA_EPOCAS = 0,       // every epoch asked for ran
    SAIDA_TOLERANCIA = 1,   // the criterion fell below critmin
    SAIDA_CONVERGIU = 2,    // gradient, weight change and criterion change all below their limits
    SAIDA_ESTAGNOU = 3,     // the criterion stopped falling (repeat epochs flat, or no step lowers it)
    SAIDA_INTERROMPIDO = 4, // the callback asked to stop
    SAIDA_DIVERGIU = 5,     // the criterion stopped being finite or grew without bound
    SAIDA_NENHUMA = -1,     // no training ran on this thread, or it was refused before its first epoch
};
using SaidaTreinoFn = int (*)(int* epoca);
// The generator's state on a thread that has drawn nothing yet.
inline constexpr std::uint64_t kSementeInicial = 0x9E3779B97F4A7C15ull;

// Results of the row-pointer matrix routines.
enum ErroMatriz : int
{
    MATRIZ_OK = 0,
    MATRIZ_NULA = 1,          // a null matrix was given
    MATRIZ_CONFLITO = 2,      // the same matrix as source and destination
    MATRIZ_DIMENSAO = 3,      // the destination's shape does not fit
    MATRIZ_FORA = 4,          // a row, column or element index outside the source
    MATRIZ_MEMORIA = 5,       // no memory for a new matrix
};

// The row-pointer matrix routines. Misuse returns an error (null or nonzero) and prints its
// reason on the standard output ("--- Runtime error in matrix library:", "--- " and the reason,
// a blank line); the program goes on.
// Exported by the library too (hidden visibility elsewhere).
#define RNA_MATRIZ_API __attribute__((visibility("default")))
extern "C" {
RNA_MATRIZ_API MatrizLinhas* mmake(int rows, int cols);    // null for a dimension below 1 or no memory
RNA_MATRIZ_API void mfree(MatrizLinhas* m);                // null does nothing
RNA_MATRIZ_API int mcopy(const MatrizLinhas* source, MatrizLinhas* destination);  // copies rows x cols of the source
// Copies rows r1..r2 and columns c1..c2 (inclusive) of source; destination must be exactly that size.
RNA_MATRIZ_API int submat(MatrizLinhas* destination, const MatrizLinhas* source, int r1, int r2, int c1, int c2);
RNA_MATRIZ_API int getrows(const MatrizLinhas* m);
RNA_MATRIZ_API int getcols(const MatrizLinhas* m);
// Fills destination row by row from elements start, start + 1, ... of a column (n x 1).
RNA_MATRIZ_API int vec2mat(MatrizLinhas* destination, const MatrizLinhas* source, int start);
RNA_MATRIZ_API long mlive();  // matrices made and not yet freed
}
