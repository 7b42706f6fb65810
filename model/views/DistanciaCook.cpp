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
    // Zᵀ, p × n: the constant, then the independents.
    Eigen::MatrixXd Qt(p, n);
    Qt.row(0).setOnes();
    Qt.bottomRows(p - 1) = X.transpose();

    // The factor R of ZᵀZ = RᵀR from a Cholesky of the p × p cross-product; a design too badly
    // conditioned for it takes a Householder QR of Z instead. Either way the hat diagonal is the
    // squared norm of each column of R⁻ᵀ·Zᵀ, and no n × n matrix is formed.
    Eigen::MatrixXd G = Eigen::MatrixXd::Zero(p, p);
    G.selfadjointView<Eigen::Lower>().rankUpdate(Qt);
    Eigen::LLT<Eigen::MatrixXd> llt(G.selfadjointView<Eigen::Lower>());
    Eigen::MatrixXd R;
    if (llt.info() == Eigen::Success) {
        R = llt.matrixU();
    } else {
        Eigen::MatrixXd Z = Qt.transpose();
        Eigen::HouseholderQR<Eigen::Ref<Eigen::MatrixXd>> qr(Z);
        R = qr.matrixQR().topLeftCorner(p, p).triangularView<Eigen::Upper>();
    }
    if (!postoCompleto(R)) {
        out.posto = false;
        return out;
    }
    R.triangularView<Eigen::Upper>().transpose().solveInPlace(Qt);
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
