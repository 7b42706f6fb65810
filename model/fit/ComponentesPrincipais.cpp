/*
 * Computes principal components as the eigenvalues and eigenvectors of a symmetric matrix built
 * from the data. CalcularPCA forms sums of products, covariances or correlations, Tridiagonalizar
 * reduces that matrix, and QLImplicito diagonalises the result. One matrix passes through both
 * steps, holding first the input, then the accumulated transformation and at last the
 * eigenvectors. Eigenvalue i belongs to column i; no step sorts them.
 */
#include "model/fit/ComponentesPrincipais.h"

#include "model/fit/ModeloLinear.h"

#include <cmath>

namespace {

double Pitagoras(double a, double b)
{
    // The larger size is factored out, so the squared ratio is at most 1 and cannot overflow: 3
    // and 4 give 4 · sqrt(1 + 0.5625) = 5. The test for 0 avoids 0/0 when both are 0.
    const double aa = std::fabs(a), ab = std::fabs(b);
    if (aa > ab) return aa * std::sqrt(1.0 + (ab / aa) * (ab / aa));
    return ab == 0.0 ? 0.0 : ab * std::sqrt(1.0 + (aa / ab) * (aa / ab));
}

// Householder reduction of the symmetric a to tridiagonal form; a receives the
// accumulated orthogonal transformation, d the diagonal, e the subdiagonal (e[0] = 0).
void Tridiagonalizar(Eigen::MatrixXd& a, Eigen::VectorXd& d, Eigen::VectorXd& e)
{
    const int n = static_cast<int>(a.rows());
    d.setZero(n);
    e.setZero(n);
    // Rows are reduced from the last upwards. Only the lower triangle is kept current; the upper
    // one stores vectors for the accumulation below.
    for (int i = n - 1; i >= 1; --i) {
        const int l = i - 1;
        double h = 0.0, escala = 0.0;
        if (l > 0) {
            for (int k = 0; k <= l; ++k) escala += std::fabs(a(i, k));
            // The row is already 0 left of the diagonal, so no reflection is needed and h stays 0.
            if (escala == 0.0) {
                e(i) = a(i, l);
            } else {
                for (int k = 0; k <= l; ++k) {
                    a(i, k) /= escala;
                    h += a(i, k) * a(i, k);
                }
                double f = a(i, l);
                // The sign is opposite to f, so that f - g adds sizes instead of cancelling. A row
                // 3, 4 is scaled by 7, g is -5/7 and the subdiagonal becomes -5.
                double g = f >= 0.0 ? -std::sqrt(h) : std::sqrt(h);
                e(i) = escala * g;
                h -= f * g;
                a(i, l) = f - g;
                f = 0.0;
                for (int j = 0; j <= l; ++j) {
                    a(j, i) = a(i, j) / h;
                    g = 0.0;
                    for (int k = 0; k <= j; ++k) g += a(j, k) * a(i, k);
                    // Entries beyond the diagonal are read from the mirrored place in the lower
                    // triangle.
                    for (int k = j + 1; k <= l; ++k) g += a(k, j) * a(i, k);
                    e(j) = g / h;
                    f += e(j) * a(i, j);
                }
                const double hh = f / (h + h);
                for (int j = 0; j <= l; ++j) {
                    f = a(i, j);
                    // e(j) must be updated before the inner loop, which uses the new e(0) to e(j).
                    e(j) = g = e(j) - hh * f;
                    for (int k = 0; k <= j; ++k) a(j, k) -= (f * e(k) + g * a(i, k));
                }
            }
        } else {
            e(i) = a(i, l);
        }
        // Holds h for now: a value other than 0 tells the accumulation that this row had a
        // reflection.
        d(i) = h;
    }
    d(0) = 0.0;
    e(0) = 0.0;
    for (int i = 0; i < n; ++i) {
        const int l = i - 1;
        if (d(i) != 0.0) {
            for (int j = 0; j <= l; ++j) {
                double g = 0.0;
                for (int k = 0; k <= l; ++k) g += a(i, k) * a(k, j);
                for (int k = 0; k <= l; ++k) a(k, j) -= g * a(k, i);
            }
        }
        // The true diagonal replaces h, and row and column i become those of the identity for the
        // next pass.
        d(i) = a(i, i);
        a(i, i) = 1.0;
        for (int j = 0; j <= l; ++j) a(j, i) = a(i, j) = 0.0;
    }
}

// QL with implicit shifts on the tridiagonal (d, e); z accumulates the eigenvectors.
bool QLImplicito(Eigen::VectorXd& d, Eigen::VectorXd& e, Eigen::MatrixXd& z)
{
    const int n = static_cast<int>(d.size());
    // Shifted so that e(i) links i and i + 1, as the sweeps expect.
    for (int i = 1; i < n; ++i) e(i - 1) = e(i);
    if (n > 0) e(n - 1) = 0.0;
    for (int l = 0; l < n; ++l) {
        int iter = 0, m;
        do {
            for (m = l; m < n - 1; ++m) {
                const double dd = std::fabs(d(m)) + std::fabs(d(m + 1));
                // The subdiagonal is negligible when adding it no longer changes its diagonal
                // neighbours' sum, so the test needs no tolerance of its own. Without a break, m
                // ends at n - 1.
                if (std::fabs(e(m)) + dd == dd) break;
            }
            if (m != l) {
                // Each eigenvalue gets at most 30 sweeps. On failure d and z are left partly
                // reduced, and CalcularPCA still copies them out, so its return value must be
                // checked.
                if (iter++ == 30) return false;
                double g = (d(l + 1) - d(l)) / (2.0 * e(l));
                double r = Pitagoras(g, 1.0);
                // Giving r the sign of g keeps the denominator away from 0.
                g = d(m) - d(l) + e(l) / (g + (g >= 0.0 ? std::fabs(r) : -std::fabs(r)));
                double s = 1.0, c = 1.0, p = 0.0;
                int i;
                for (i = m - 1; i >= l; --i) {
                    double f = s * e(i);
                    const double b = c * e(i);
                    e(i + 1) = (r = Pitagoras(f, g));
                    if (r == 0.0) {
                        d(i + 1) -= p;
                        e(m) = 0.0;
                        break;
                    }
                    s = f / r;
                    c = g / r;
                    g = d(i + 1) - p;
                    r = (d(i) - g) * s + 2.0 * c * b;
                    d(i + 1) = g + (p = s * r);
                    g = c * r - b;
                    for (int k = 0; k < n; ++k) {
                        f = z(k, i + 1);
                        z(k, i + 1) = s * z(k, i) + c * f;
                        z(k, i) = c * z(k, i) - s * f;
                    }
                }
                // The rotation broke off at r = 0; the continue goes to the loop's test, where m
                // still differs from l, and a new sweep starts.
                if (r == 0.0 && i >= l) continue;
                d(l) -= p;
                e(l) = g;
                e(m) = 0.0;
            }
        } while (m != l);
    }
    return true;
}

}  // namespace

bool ColunaConstanteDe(const Eigen::MatrixXd& dados, Eigen::Index j)
{
    // A deviation that is only rounding of the column's own size is a constant's. A small
    // deviation in small units is not: the test is relative, so no unit turns a variable into a
    // constant.
    const double media = MediaCorrigida(dados.col(j).data(), dados.rows());
    return ColunaConstante((dados.col(j).array() - media).matrix().stableNorm(), media, static_cast<int>(dados.rows()));
}

bool CalcularPCA(const Eigen::MatrixXd& dados, Eigen::MatrixXd& r, Eigen::MatrixXd& autovetores,
                 Eigen::VectorXd& autovalores, char modo)
{
    const Eigen::Index n = dados.rows(), m = dados.cols();
    Eigen::MatrixXd x = dados;
    Eigen::MatrixXd s(m, m);
    if (modo == 'S' || modo == 's') {
        // Raw sums of products, with no centring.
        s = x.transpose() * x;
    } else if (modo == 'V' || modo == 'v') {
        x.rowwise() -= MediasCorrigidas(x);
        // Divides by n - 1, so this mode needs at least two rows.
        s = x.transpose() * x / static_cast<double>(n - 1);
    } else {
        const double raizN = std::sqrt(static_cast<double>(n));
        for (Eigen::Index j = 0; j < m; ++j) {
            // A constant's centred values are 0 (the deviation taken as 1).
            if (ColunaConstanteDe(dados, j)) {
                x.col(j).setZero();
                continue;
            }
            const double media = MediaCorrigida(x.col(j).data(), x.rows());
            const double dp = (x.col(j).array() - media).matrix().stableNorm() / raizN;
            // raizN · dp is the norm of the deviations, so each column gets unit length and the
            // products are correlations. Values 1, 2, 3 become about -0.707, 0, 0.707.
            x.col(j) = (x.col(j).array() - media) / (raizN * dp);
        }
        s = x.transpose() * x;
        // Removes rounding from the diagonal and gives a constant column a 1 there, with 0 in the
        // rest of its row.
        s.diagonal().setOnes();
    }
    // Copied out now because the reduction overwrites s.
    r = s;
    Eigen::VectorXd e;
    Tridiagonalizar(s, autovalores, e);
    const bool ok = QLImplicito(autovalores, e, s);
    autovetores = s;
    return ok;
}
