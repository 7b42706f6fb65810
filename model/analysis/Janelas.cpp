// The dialogs and views of the fitting part, entered in the model document's table.
#include "AnalysisEntries.h"

#include "FitRLDlg.h"

#include "framework/FactoryTable.h"
#include "framework/MainFrame.h"
#include "model/doc/ModelWindows.h"

#include <QApplication>

namespace analysis {

namespace {

QWidget* janelaPrincipal()
{
    return QApplication::activeWindow();
}

}  // namespace

void RegistrarJanelas(fw::FactoryTable& t)
{
    t.Register<int(CModelo&, CDadosModelo&)>(modeldoc::FitRLDlg, [](CModelo& modelo, CDadosModelo& dados) {
        CFitRLDlg dlg(modelo, dados, janelaPrincipal());
        return dlg.DoModal();
    });
}

}  // namespace analysis
