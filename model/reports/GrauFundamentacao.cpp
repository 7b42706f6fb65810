#include "GrauFundamentacao.h"

#include "model/Modelo.h"

#include <algorithm>

namespace {
// Percentages come from 100 x (1 - p) and 100 - t: a limit met exactly must not miss it by a
// rounding error (100 x (1 - 0.95) is 5.000000000000004).
constexpr double kFolga = 1e-9;
}

int PontosAmostra(int n, int m)
{
    if (n >= 6 * m)
        return 3;
    if (n >= 4 * m)
        return 2;
    if (n >= 3 * m)
        return 1;
    return 0;
}

int PontosRegressores(double s)
{
    if (s <= 10.0 + kFolga)
        return 3;
    if (s <= 20.0 + kFolga)
        return 2;
    if (s <= 30.0 + kFolga)
        return 1;
    return 0;
}

int PontosSignificanciaModelo(double f)
{
    if (f <= 1.0 + kFolga)
        return 3;
    if (f <= 2.0 + kFolga)
        return 2;
    if (f <= 5.0 + kFolga)
        return 1;
    return 0;
}

CPontuacaoNBR PontuarModeloNBR(const CModelo& modelo)
{
    CPontuacaoNBR p;
    const CModeloResultados& r = modelo.Resultados;
    if (r.Calculado == 0)
        return p;
    p.Amostra = PontosAmostra(r.NdConsid, r.NvConsid);
    const int sel = r.NeSelec;
    // The stored values are 100 minus each coefficient's significance; the intercept counts too.
    if (sel >= 0 && sel < r.stdt.cols() && r.NvConsid > 0 && r.stdt.rows() >= r.NvConsid) {
        const double minimo = r.stdt.col(sel).head(r.NvConsid).minCoeff();
        p.Regressores = PontosRegressores(100.0 - minimo);
    }
    if (sel >= 0 && sel < r.SignificanciaModelo.rows() && r.SignificanciaModelo.cols() > 0)
        p.Modelo = PontosSignificanciaModelo(100.0 * (1.0 - r.SignificanciaModelo(sel, 0)));
    return p;
}
