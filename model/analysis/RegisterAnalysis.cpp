#include "RegisterAnalysis.h"

#include "AnalysisEntries.h"
#include "TextosAjuste.h"

#include "model/doc/ModelWindows.h"

void RegisterAnalysis()
{
    fw::FactoryTable& t = modeldoc::windows();
    t.Register<int(const modeldoc::CCurvenaEntrada&, modeldoc::CCurvenaSaida&)>(modeldoc::Curvena, &analysis::Curvena);
    t.Register<bool(const CModelo&, CDadosModelo&, const Eigen::MatrixXd&, Eigen::VectorXd&)>(
        modeldoc::AvaliarRNA, &analysis::AvaliarRNA);
    analysis::RegistrarTextosAjuste();
    analysis::RegistrarJanelas(t);
}
