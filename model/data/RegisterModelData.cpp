#include "RegisterModelData.h"

#include "AlterarNome.h"
#include "DadosFrame.h"
#include "DataIds.h"
#include "ExibirVariaveis.h"
#include "FilterBarGrid.h"
#include "OperarVarDlg.h"
#include "PropModelSheet.h"

#include "model/doc/ModelWindows.h"
#include "model/doc/VantroDoc.h"

void RegisterModelData()
{
    modeldata::RegistrarTextosDados();
    fw::FactoryTable& t = modeldoc::windows();
    t.Register<fw::View*(CVantroDoc*)>(modeldoc::DadosViewTab,
                                       [](CVantroDoc* doc) -> fw::View* { return new CDadosViewTab(doc); });
    t.Register<fw::ChildFrame*()>(modeldoc::DadosFrame, []() -> fw::ChildFrame* { return new CDadosFrame; });
    t.Register<fw::View*(CVantroDoc*)>(modeldoc::FilterBarGridView,
                                       [](CVantroDoc* doc) -> fw::View* { return new CFilterBarGridView(doc); });
    t.Register<fw::ChildFrame*()>(modeldoc::FilterBarGridFrame,
                                  []() -> fw::ChildFrame* { return new CFilterBarGridFrame; });
    t.Register<int(CVantroDoc*)>(modeldoc::AlterarNome, [](CVantroDoc* doc) {
        CAlterarNome dlg(doc);
        return dlg.DoModal();
    });
    t.Register<fw::View*(CVantroDoc*)>(modeldoc::ExibirVariaveisTab,
                                       [](CVantroDoc* doc) -> fw::View* { return new CExibirVariaveisTab(doc); });
    t.Register<int(CVantroDoc*)>(modeldoc::OperarVarDlg, [](CVantroDoc* doc) {
        COperarVarDlg dlg(doc);
        return dlg.DoModal();
    });
    t.Register<int(modeldoc::CPropModelSheetDados&)>(modeldoc::PropModelSheet, ExecutarPropModelSheet);
}
