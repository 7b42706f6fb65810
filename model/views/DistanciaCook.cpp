#include "DistanciaCook.h"

#include <Eigen/Cholesky>
#include <Eigen/QR>

namespace {

// Whether the p × p upper factor R of the design (Z = Q·R, or ZᵀZ = RᵀR) has full rank: a pivoted
// QR of R itself, with a threshold relative to its largest pivot.
bool postoCompleto(const Eigen::MatrixXd& R)
{
    Eigen::ColPivHouseholderQR<Eigen::MatrixXd> qr(R);
    qr.setThreshold(1e-10);
    return qr.rank() == R.cols();
}

} // namespace

CDistanciaCook CalcularDistanciaCook(const Eigen::MatrixXd& X, const Eigen::VectorXd& e, double s)
{
    CDistanciaCook out;
    const Eigen::Index n = X.rows();
    const Eigen::Index p = X.cols() + 1;
    if (n < p || e.size() != n) {
        out.posto = false;
        return out;
    }
    // ZᵀZ with Z = [1 X], from X without copying it: n, the column sums and XᵀX.
    Eigen::MatrixXd G(p, p);
    G(0, 0) = double(n);
    G.block(1, 0, p - 1, 1) = X.colwise().sum().transpose();
    G.bottomRightCorner(p - 1, p - 1).setZero();
    G.bottomRightCorner(p - 1, p - 1).selfadjointView<Eigen::Lower>().rankUpdate(X.transpose());

    // The factor R of ZᵀZ = RᵀR from its Cholesky; a design too badly conditioned for it takes a
    // Householder QR of Z instead. The hat diagonal is then |R⁻ᵀ·zᵢ|² row by row: no n × n
    // matrix, and no n × p one either on the Cholesky path.
    Eigen::LLT<Eigen::MatrixXd> llt(G.selfadjointView<Eigen::Lower>());
    Eigen::MatrixXd R;
    if (llt.info() == Eigen::Success) {
        R = llt.matrixU();
    } else {
        Eigen::MatrixXd Z(n, p);
        Z.col(0).setOnes();
        Z.rightCols(p - 1) = X;
        Eigen::HouseholderQR<Eigen::Ref<Eigen::MatrixXd>> qr(Z);
        R = qr.matrixQR().topLeftCorner(p, p).triangularView<Eigen::Upper>();
    }
    if (!postoCompleto(R)) {
        out.posto = false;
        return out;
    }
    const Eigen::MatrixXd Rt = R.transpose(); // lower triangular
    out.alavanca.resize(n);
    Eigen::VectorXd w(p);
    for (Eigen::Index i = 0; i < n; ++i) {
        // Forward substitution Rᵀ·w = zᵢ.
        double soma = 0.0;
        for (Eigen::Index r = 0; r < p; ++r) {
            double v = r == 0 ? 1.0 : X(i, r - 1);
            for (Eigen::Index c = 0; c < r; ++c)
                v -= Rt(r, c) * w[c];
            w[r] = v / Rt(r, r);
            soma += w[r] * w[r];
        }
        out.alavanca[i] = soma;
    }
    const double escala = double(p) * s * s;
    out.distancia.resize(n);
    for (Eigen::Index i = 0; i < n; ++i) {
        const double h = out.alavanca[i];
        const double um = 1.0 - h;
        out.distancia[i] = e[i] * e[i] / escala * h / (um * um);
    }
    return out;
}
