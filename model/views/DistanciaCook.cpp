/*
 * Computes each distance as e²/(p·s²) · h/(1 - h)², with h the row's leverage. Too few rows,
 * mismatched sizes or a failed Preparar return posto false.
 */
#include "DistanciaCook.h"

#include "model/fit/Alavancagem.h"

CDistanciaCook CalcularDistanciaCook(const Eigen::MatrixXd& X, const Eigen::VectorXd& e, double s)
{
    CDistanciaCook out;
    const Eigen::Index n = X.rows();
    const Eigen::Index p = X.cols() + 1;
    CAlavancagem alavancagem;
    if (n < p || e.size() != n || !alavancagem.Preparar(X)) {
        out.posto = false;
        return out;
    }
    out.alavanca = alavancagem.Alavancagens(X);
    const double escala = double(p) * s * s;
    out.distancia.resize(n);
    for (Eigen::Index i = 0; i < n; ++i) {
        const double h = out.alavanca[i];
        const double um = 1.0 - h;
        // With e = 2, s = 1, p = 2 and h = 0.5 the distance is 4.
        out.distancia[i] = e[i] * e[i] / escala * h / (um * um);
    }
    return out;
}
