#include "AnalysisEntries.h"

#include "model/doc/AvisoRNA.h"
#include "model/doc/ModelWindows.h"
#include "model/fit/Curvena.h"
#include "model/fit/RNA.h"

namespace analysis {

int Curvena(const modeldoc::CCurvenaEntrada& e, modeldoc::CCurvenaSaida& s)
{
    s = modeldoc::CCurvenaSaida{};
    // The fit may rewrite missing options with its defaults: it works on a copy.
    Eigen::VectorXd opcoes = e.Opcoes;
    Eigen::VectorXd out;
    const int r =
        fnCurvena(e.y, e.X, e.Inicio, e.Inferior, e.Superior, e.Codigos, e.Expoentes, opcoes, e.Iteracoes, out, e.Progresso);
    if (r < 0)
        return 1;
    const Eigen::Index k = e.X.cols();
    if (out.size() < k + 1 + kInfoCurvena)
        return 1;
    s.Convergiu = CurvenaConvergiu(r);
    s.Coeficientes = out.head(k + 1);
    // Info block after the coefficients: [1] final ||e||, [5] iterations.
    const double normaFinal = out[k + 2];
    s.Erro = normaFinal * normaFinal;
    s.Iteracoes = int(out[k + 6]);
    return 0;
}

bool AvaliarRNA(const CModelo& modelo, CDadosModelo&, const Eigen::MatrixXd& valores, Eigen::VectorXd& estimativas)
{
    const EResultadoRNA r = AvaliarRNAValores(modelo, valores, estimativas);
    modeldoc::AvisarFalhaRNA(r);
    return r == EResultadoRNA::Ok;
}

}  // namespace analysis
