#include "model/fit/Alavancagem.h"

#include <cmath>

bool CAlavancagem::Preparar(const Eigen::MatrixXd& X)
{
    m_n = 0;
    m_p = static_cast<int>(X.cols());
    const Eigen::Index n = X.rows();
    if (n < 1 || !X.allFinite())
        return false;
    if (m_p > 0 && !m_fator.Fatorar(X))
        return false;
    m_n = static_cast<int>(n);
    return true;
}

double CAlavancagem::operator()(const Eigen::VectorXd& x) const
{
    if (m_n < 1 || x.size() != m_p)
        return std::nan("");
    if (m_p == 0)
        return 1.0 / m_n;
    return m_fator.Alavancagem(x.data());
}

Eigen::VectorXd CAlavancagem::Alavancagens(const Eigen::MatrixXd& X) const
{
    if (m_n < 1 || X.cols() != m_p)
        return Eigen::VectorXd::Constant(X.rows(), std::nan(""));
    if (m_p == 0)
        return Eigen::VectorXd::Constant(X.rows(), 1.0 / m_n);
    return m_fator.Alavancagens(X);
}
