// Non-linear refinement of a linear model's coefficients on the untransformed dependent.
#pragma once

#include <Eigen/Core>

#include <functional>

// Number of information values that follow the coefficients in `out`.
inline constexpr int kInfoCurvena = 9;

// Fits b in yhat = D(b[k] + sum_j b[j] T(X(:, j))) to the untransformed y, where k = X.cols(),
// T and D apply the transformation code and exponent of each variable (entry k: the dependent's)
// and stay fixed. Entries of the vectors: one per variable in model order, the dependent (whose
// start value is the intercept) last. Opcoes: [0] relative SSE decrease that ends the fit, [1]
// largest |J'e|, [2] relative step, [3] SSE, [4] Jacobian step (missing or not positive entries
// take 1e-3, 1e-10, 1e-10, 0 and 1e-7). Iteracoes caps the iterations.
// out = the k + 1 coefficients (intercept last), then ||e|| at the start and at the end,
// ||J'e||_inf, ||dp||, damping, iterations, stop reason, function and Jacobian evaluations.
// Result >= 0: the stop reason (cf::Status); < 0: refused (shapes, non-finite values, start outside
// the bounds, a model not finite at the start), out then left empty.
// progresso (may be empty) is told before each iteration how many have run; true stops the fit,
// which then ends with the reason Cancelled.
int fnCurvena(const Eigen::VectorXd& y, const Eigen::MatrixXd& X, const Eigen::VectorXd& inicio,
              const Eigen::VectorXd& inferior, const Eigen::VectorXd& superior, const Eigen::VectorXi& codigos,
              const Eigen::VectorXd& expoentes, Eigen::VectorXd& Opcoes, int Iteracoes, Eigen::VectorXd& out,
              const std::function<bool(int)>& progresso = {});

// True for the stop reasons of a converged fit (relative decrease, gradient, step, SSE); the
// iteration cap, a stall and a cancel are not.
inline bool CurvenaConvergiu(int resultado) { return resultado >= 1 && resultado <= 4; }

// Exponent passed for a transformation code when it is not 0 (code 0 passes the model's own).
double ExpoenteCurvena(int codigo);
