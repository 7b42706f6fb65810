#include "RegisterResultViews.h"

#include "ProjetarFrame.h"
#include "ProjetarViews.h"

#include "model/doc/ModelWindows.h"
#include "model/doc/VantroDoc.h"

void RegisterResultViews()
{
    [[maybe_unused]] fw::FactoryTable& t = modeldoc::windows();
    projecao::RegistrarTextos();
    t.Register<fw::View*(CVantroDoc*)>(modeldoc::ProjetarTabView,
                                       [](CVantroDoc* doc) -> fw::View* { return new CProjetarTabView(doc); });
    t.Register<fw::ChildFrame*()>(modeldoc::ProjetarFrame, []() -> fw::ChildFrame* { return new CProjetarFrame; });
}
