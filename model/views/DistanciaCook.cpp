#include "DistanciaCook.h"

#include <Eigen/QR>

CDistanciaCook CalcularDistanciaCook(const Eigen::MatrixXd& X, const Eigen::VectorXd& e, double s)
{
    CDistanciaCook out;
    const Eigen::Index n = X.rows();
    const Eigen::Index p = X.cols() + 1;
    if (n < p || e.size() != n) {
        out.posto = false;
        return out;
    }
    Eigen::MatrixXd Z(n, p);
    Z.col(0).setOnes();
    Z.rightCols(p - 1) = X;
    // Z·P = Q·R: the hat diagonal is the squared norm of each row of Q = Z·P·R⁻¹.
    Eigen::ColPivHouseholderQR<Eigen::MatrixXd> qr(Z);
    qr.setThreshold(1e-10);
    if (qr.rank() < p) {
        out.posto = false;
        return out;
    }
    const auto R = qr.matrixR().topLeftCorner(p, p).triangularView<Eigen::Upper>();
    Z = Z * qr.colsPermutation();
    // Qᵀ = R⁻ᵀ·(Z·P)ᵀ, p × n.
    const Eigen::MatrixXd Qt = R.transpose().solve(Z.transpose());
    out.alavanca = Qt.colwise().squaredNorm().transpose();
    const double escala = double(p) * s * s;
    out.distancia.resize(n);
    for (Eigen::Index i = 0; i < n; ++i) {
        const double h = out.alavanca[i];
        const double um = 1.0 - h;
        out.distancia[i] = e[i] * e[i] / escala * h / (um * um);
    }
    return out;
}
