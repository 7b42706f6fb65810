/*
 * Values one row with a fitted regression: EstimativaTransformada sums the intercept and the
 * weighted transformed inputs, and EstimarValor takes that sum back through the dependent
 * variable's transformation. Both resolve the column with colunaValida, and NaN carries a failure
 * through to the caller.
 */
#include "Estimativa.h"

#include "Transformacoes.h"

#include <cmath>
#include <limits>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The model column, or -1 when the results cannot give an estimate for it.
int colunaValida(const CModelo& m, int coluna)
{
    const CModeloResultados& r = m.Resultados;
    if (r.Calculado <= 0)
        return -1;
    const int c = coluna < 0 ? r.NeSelec : coluna;
    const int nvc = r.NvConsid;
    if (c < 0 || nvc < 1 || c >= r.b.cols() || c >= r.Transformacoes.cols() || c >= r.grau.cols() ||
        r.b.rows() < nvc || r.Transformacoes.rows() < nvc || r.grau.rows() < nvc)
        return -1;
    return c;
}

}  // namespace

double EstimativaTransformada(const CModelo& m, const Eigen::VectorXd& valores, int coluna)
{
    const int c = colunaValida(m, coluna);
    if (c < 0)
        return kNaN;
    const CModeloResultados& r = m.Resultados;
    // The intercept is in the last considered row of b, after the independents' coefficients.
    double y = r.b(r.NvConsid - 1, c);
    for (int v = 0; v < r.Nv; ++v) {
        const int k = m.VarToIndependentIndex(v);
        if (k < 0)
            continue;
        // Coefficients are indexed by independent, transformations by enabled variable and values
        // by numeric variable; one index out of range voids the whole estimate.
        const int e = m.VarToEnabledIndex(v);
        const int n = m.VarToNumericIndex(v);
        if (k >= r.NvConsid - 1 || e < 0 || e >= r.NvConsid || n < 0 || n >= valores.size())
            return kNaN;
        y += r.b(k, c) * TransformarValor(valores[n], r.Transformacoes(e, c), r.grau(e, c));
    }
    return y;
}

double EstimarValor(const CModelo& m, const Eigen::VectorXd& valores, int coluna)
{
    const double yT = EstimativaTransformada(m, valores, coluna);
    if (!std::isfinite(yT))
        return kNaN;
    const int c = colunaValida(m, coluna);
    const int e = m.VarToEnabledIndex(m.Resultados.VarDep);
    if (e < 0)
        return kNaN;
    return DestransformarValor(yT, m.Resultados.Transformacoes(e, c), m.Resultados.grau(e, c));
}

double EstimativaDEA(double y, double c, double v)
{
    // For y = 100, c = 0.8 and v = 1.1 this is (110 + 125) / 2 = 117.5.
    return (y * v + y / c) / 2.0;
}
