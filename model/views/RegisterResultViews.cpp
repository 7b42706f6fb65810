/*
 * Fills the model document's window table with factories, each allocating a new window per call,
 * so that code opening one by its key need not know its class. The texts of the two groups are
 * registered along the way.
 */
#include "RegisterResultViews.h"

#include "ResultTabs.h"
#include "ResultViewStrings.h"
#include "ProjetarFrame.h"
#include "ProjetarViews.h"

#include "model/doc/ModelWindows.h"
#include "model/doc/VantroDoc.h"

void RegisterResultViews()
{
    [[maybe_unused]] modeldoc::Windows& t = modeldoc::windows();
    resultviews::RegistrarTextosResultados();
    t.Register(modeldoc::ResiduosViewTab, [](CVantroDoc* doc) -> fw::View* { return new CResiduosViewTab(doc); });
    t.Register(modeldoc::EquacaoViewTab, [](CVantroDoc* doc) -> fw::View* { return new CEquacaoViewTab(doc); });
    t.Register(modeldoc::ValoresAjustadosTab,
               [](CVantroDoc* doc) -> fw::View* { return new CValoresAjustadosTab(doc); });
    projecao::RegistrarTextos();
    t.Register(modeldoc::ProjetarTabView, [](CVantroDoc* doc) -> fw::View* { return new CProjetarTabView(doc); });
    // A frame's factory takes no document, unlike those of the views.
    t.Register(modeldoc::ProjetarFrame, []() -> fw::ChildFrame* { return new CProjetarFrame; });
}
