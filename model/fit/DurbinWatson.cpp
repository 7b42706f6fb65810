/*
 * Measures how far neighbouring residuals differ once they are put in the order of a chosen key.
 * For each model CalcularDurbinWatson has dados build the matrix, recomputes the residuals from
 * the stored coefficients and puts the statistic in row o of DW. Metodo and SeleMod are written
 * after the last model, so an early return leaves them as they were while the values already
 * stored in DW stay.
 */
#include "model/fit/DurbinWatson.h"

#include "model/DadosModelo.h"
#include "model/Modelo.h"
#include "model/fit/Alavancagem.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

double EstatisticaDurbinWatson(const double* residuos, const double* chaves, std::size_t n)
{
    std::vector<std::size_t> ordem(n);
    std::iota(ordem.begin(), ordem.end(), std::size_t{0});
    std::stable_sort(ordem.begin(), ordem.end(),
                     [&](std::size_t a, std::size_t b) { return chaves[a] < chaves[b]; });
    double num = 0.0, den = 0.0;
    // Residuals 1, -1, 1 in key order give num = 4 + 4 = 8 and den = 3, so d is about 2.67.
    for (std::size_t t = 0; t < n; ++t) {
        const double e = residuos[ordem[t]];
        den += e * e;
        if (t > 0) {
            const double d = e - residuos[ordem[t - 1]];
            num += d * d;
        }
    }
    return num / den;
}

bool CalcularDurbinWatson(CModelo* modelo, CDadosModelo* dados, int o,
                          const std::function<bool(int feitos, int total)>& seguir)
{
    if (!modelo || !dados) return false;
    CModeloResultados& r = modelo->Resultados;
    const int h = r.NvConsid, k = h - 1;
    if (o < 0 || o > k) return false;
    // The table only grows: each dimension takes the larger of its old and needed size, so rows of
    // other orderings are kept.
    if (r.DW.rows() < h || r.DW.cols() < r.Ne) {
        // Orderings never computed read -1.
        Eigen::MatrixXd dw = Eigen::MatrixXd::Constant(std::max<Eigen::Index>(h, r.DW.rows()),
                                                       std::max<Eigen::Index>(r.Ne, r.DW.cols()), -1.0);
        dw.topLeftCorner(r.DW.rows(), r.DW.cols()) = r.DW;
        r.DW = dw;
    }
    for (int j = 0; j < r.Ne; ++j) {
        if (!dados->MontarMatrizModelo(j)) return false;
        const Eigen::MatrixXd& x = dados->XTransf;
        const Eigen::VectorXd y = dados->YTransf.col(0);
        Eigen::VectorXd beta(k);
        for (int i = 0; i < k; ++i) beta(i) = r.b(i, j);
        // The residuals as the result windows show them: an exact fit's are 0, and its d has no value.
        const double dp = r.DesvioPadraoReg.rows() > j && r.DesvioPadraoReg.cols() > 0 ? r.DesvioPadraoReg(j, 0) : std::nan("");
        Eigen::VectorXd yhat, e;
        ResiduosEquacao(x, y, beta, r.b(k, j), dp, yhat, e);
        // Position k has no design column of its own here, so the fitted values are the key. The
        // explicit VectorXd gives both branches one type.
        const Eigen::VectorXd chaves = o == k ? yhat : Eigen::VectorXd(x.col(o));
        r.DW(o, j) = EstatisticaDurbinWatson(e.data(), chaves.data(), static_cast<std::size_t>(e.size()));
        if (seguir && !seguir(j + 1, r.Ne)) return false;
    }
    r.Metodo = o;
    r.SeleMod = true;
    return true;
}
