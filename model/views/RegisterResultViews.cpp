#include "RegisterResultViews.h"

#include "ResultTabs.h"
#include "ResultViewStrings.h"
#include "ProjetarFrame.h"
#include "ProjetarViews.h"

#include "model/doc/ModelWindows.h"
#include "model/doc/VantroDoc.h"

void RegisterResultViews()
{
    [[maybe_unused]] fw::FactoryTable& t = modeldoc::windows();
    resultviews::RegistrarTextosResultados();
    t.Register<fw::View*(CVantroDoc*)>(modeldoc::ResiduosViewTab,
                                       [](CVantroDoc* doc) -> fw::View* { return new CResiduosViewTab(doc); });
    t.Register<fw::View*(CVantroDoc*)>(modeldoc::EquacaoViewTab,
                                       [](CVantroDoc* doc) -> fw::View* { return new CEquacaoViewTab(doc); });
    t.Register<fw::View*(CVantroDoc*)>(modeldoc::ValoresAjustadosTab,
                                       [](CVantroDoc* doc) -> fw::View* { return new CValoresAjustadosTab(doc); });
    projecao::RegistrarTextos();
    t.Register<fw::View*(CVantroDoc*)>(modeldoc::ProjetarTabView,
                                       [](CVantroDoc* doc) -> fw::View* { return new CProjetarTabView(doc); });
    t.Register<fw::ChildFrame*()>(modeldoc::ProjetarFrame, []() -> fw::ChildFrame* { return new CProjetarFrame; });
}
