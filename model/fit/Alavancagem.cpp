#include "model/fit/Alavancagem.h"

#include <cmath>

bool CAlavancagem::Preparar(const Eigen::MatrixXd& X)
{
    m_n = 0;
    const Eigen::Index n = X.rows(), p = X.cols();
    if (n < 1 || !X.allFinite())
        return false;
    m_media = X.colwise().mean().transpose();
    if (p > 0) {
        const Eigen::MatrixXd xc = X.rowwise() - m_media.transpose();
        const Eigen::MatrixXd a = xc.transpose() * xc;
        if (!m_sistema.Fatorar(a.data(), static_cast<int>(p)))
            return false;
    }
    m_n = static_cast<int>(n);
    return true;
}

double CAlavancagem::operator()(const Eigen::VectorXd& x) const
{
    if (m_n < 1 || x.size() != m_media.size())
        return std::nan("");
    if (m_media.size() == 0)
        return 1.0 / m_n;
    const Eigen::VectorXd d = x - m_media;
    return 1.0 / m_n + m_sistema.FormaQuadratica(d.data());
}
