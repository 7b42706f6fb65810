// The statistics views of the fitting part in the model document's table, with their texts.
#include "AnalysisEntries.h"

#include "CorrelacoesView.h"
#include "DistFrequencia.h"
#include "GraficoVariaveis.h"
#include "PCAView.h"

#include "framework/FactoryTable.h"
#include "framework/StringTable.h"
#include "model/doc/ModelWindows.h"
#include "model/doc/VantroDoc.h"

namespace analysis {

// Adds captions to the string table by number and gives the caller's table one factory for each of
// four view types. Each number must match the id its reader loads.
void RegistrarVistasEstatisticas(modeldoc::Windows& t)
{
    fw::AddStrings({
        {6083, "Forma"},
        {6330, "Variável"},
        {32850, "Isoladas / Influência"},
        {32851, "Variável a exibir"},
        {32917, "Quant. de Classes"},
        {34134, "Altera a Variável"},
    });
    // Registering builds no view: a factory runs when the table calls it. The lambdas capture
    // nothing and take the document as an argument, so they may outlive this call.
    t.Register(modeldoc::PCAView, [](CVantroDoc* doc) -> fw::View* { return new CPCAView(doc); });
    t.Register(modeldoc::DistFrequencia, [](CVantroDoc* doc) -> fw::View* { return new CDistFrequencia(doc); });
    t.Register(modeldoc::CorrelacoesView, [](CVantroDoc* doc) -> fw::View* { return new CCorrelacoesView(doc); });
    t.Register(modeldoc::GraficoVariaveis, [](CVantroDoc* doc) -> fw::View* { return new CGraficoVariaveis(doc); });
}

}  // namespace analysis
