// Simple and partial correlations of a model's variables as the model transforms them.
#pragma once

#include <Eigen/Core>

// dados: n x p transformed values, the dependent in the last column. simples: r of every
// pair; parciais: the partial r of every pair given all the other variables, its size only;
// both p x p with a zero diagonal, the same whatever unit a variable is in. Returns false
// when the variables are linearly dependent (a constant, or one that the others explain, by
// the rule of CFatorQR) or a result is not finite; the partial correlations are then not
// numbers.
bool CalcularCorrelacoes(const Eigen::MatrixXd& dados, Eigen::MatrixXd& simples, Eigen::MatrixXd& parciais);

// Centred cross-products C(i, j) = sum over the rows of (x_i - mean_i)(x_j - mean_j), each column
// divided first by its power of two (EscalaBinaria): up to that factor per column, which no
// correlation sees, and finite whatever the columns' units.
Eigen::MatrixXd ProdutosCentrados(const Eigen::MatrixXd& dados);

// What the windows and the reports show for each partial correlation of a singular set (an exact
// fit is one), and the reason they give (UTF-8).
inline constexpr const char* kParcialIndeterminada = "Indeterminada";
inline constexpr const char* kParciaisIndeterminadas =
    "Correlações com influência indeterminadas: variáveis linearmente dependentes";

class CModelo;
class CDadosModelo;

// The two correlation matrices of the selected model's variables as that model
// transforms them (codes and exponents of the results block), the dependent last.
class CCalculoCorrelacoes
{
public:
    CCalculoCorrelacoes(CModelo* modelo, CDadosModelo* dados, Eigen::MatrixXd& simples,
                        Eigen::MatrixXd& parciais);
    // False when the sample could not be read or a set of variables is singular.
    bool Valido() const { return m_bValido; }
    // False when a transformed value is not a finite number (no dependence of the variables).
    bool Finito() const { return m_bFinito; }

private:
    bool m_bValido = false;
    bool m_bFinito = true;
};
