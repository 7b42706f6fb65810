#include "RegisterResultViews.h"

#include "ResultTabs.h"
#include "ResultViewStrings.h"

#include "model/doc/ModelWindows.h"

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
}
