/*
 * Fills the table returned by modeldoc::windows() with the functions that open the model's data
 * windows and dialogs. Some lambdas create a view for a given document or a frame without one;
 * others run a modal dialog and hand back its result.
 */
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
    modeldoc::Windows& t = modeldoc::windows();
    t.Register(modeldoc::DadosViewTab, [](CVantroDoc* doc) -> fw::View* { return new CDadosViewTab(doc); });
    t.Register(modeldoc::DadosFrame, []() -> fw::ChildFrame* { return new CDadosFrame; });
    t.Register(modeldoc::FilterBarGridView, [](CVantroDoc* doc) -> fw::View* { return new CFilterBarGridView(doc); });
    t.Register(modeldoc::FilterBarGridFrame, []() -> fw::ChildFrame* { return new CFilterBarGridFrame; });
    // The dialog lives on the lambda's stack, so it is gone once DoModal returns and nothing but
    // the result reaches the caller.
    t.Register(modeldoc::AlterarNome, [](CVantroDoc* doc) {
        CAlterarNome dlg(doc);
        return dlg.DoModal();
    });
    t.Register(modeldoc::ExibirVariaveisTab, [](CVantroDoc* doc) -> fw::View* { return new CExibirVariaveisTab(doc); });
    t.Register(modeldoc::OperarVarDlg, [](CVantroDoc* doc) {
        COperarVarDlg dlg(doc);
        return dlg.DoModal();
    });
    t.Register(modeldoc::PropModelSheet, ExecutarPropModelSheet);
}
