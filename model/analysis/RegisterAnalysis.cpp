/*
 * Enters two dialog functions in the model document's window table, then has the analysis
 * registrars add their texts and windows.
 */
#include "RegisterAnalysis.h"

#include "AnalysisEntries.h"
#include "TextosAjuste.h"

#include "model/doc/ModelWindows.h"

void RegisterAnalysis()
{
    modeldoc::Windows& t = modeldoc::windows();
    t.Register(modeldoc::Curvena, &analysis::Curvena);
    t.Register(modeldoc::AvaliarRNA, &analysis::AvaliarRNA);
    analysis::RegistrarTextosAjuste();
    analysis::RegistrarJanelas(t);
}
