// The dialogs and views of the fitting part, entered in the model document's table.
#include "AnalysisEntries.h"

#include "AnaliseVarianciaDlg.h"
#include "CalcularDEA.h"
#include "DurbinWatsonDlg.h"
#include "FitRLDlg.h"
#include "FitRNLDlg.h"
#include "Resultados.h"
#include "TreinamentoRNADlg.h"

#include "framework/FactoryTable.h"
#include "framework/MainFrame.h"
#include "model/doc/ModelWindows.h"
#include "model/doc/VantroDoc.h"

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
    t.Register<int(CModelo&)>(modeldoc::FitRNLDlg, [](CModelo& modelo) {
        CFitRNLDlg dlg(modelo, janelaPrincipal());
        return dlg.DoModal();
    });
    t.Register<int(CVantroDoc*)>(modeldoc::CalcularDEA, [](CVantroDoc* doc) {
        if (!doc)
            return int(fw::IDCANCEL);
        CCalcularDEA dlg(doc->m_Modelo, doc->m_Dados, janelaPrincipal());
        return dlg.DoModal();
    });
    t.Register<int(CModelo&, int*)>(modeldoc::DurbinWatsonDlg, [](CModelo& modelo, int* variavel) {
        CDurbinWatsonDlg dlg(modelo, janelaPrincipal());
        const int r = dlg.DoModal();
        if (r == fw::IDOK && variavel)
            *variavel = dlg.m_nVariavel;
        return r;
    });
    t.Register<int(CVantroDoc*)>(modeldoc::AnaliseVarianciaDlg, [](CVantroDoc* doc) {
        if (!doc)
            return int(fw::IDCANCEL);
        CAnaliseVarianciaDlg dlg(doc->m_Modelo, janelaPrincipal());
        return dlg.DoModal();
    });
    t.Register<int(CVantroDoc*)>(modeldoc::TreinamentoRNADlg, [](CVantroDoc* doc) {
        if (!doc)
            return int(fw::IDCANCEL);
        CTreinamentoRNADlg dlg(doc->m_Modelo, janelaPrincipal());
        const int r = dlg.DoModal();
        if (r == fw::IDOK)
            doc->SetModifiedFlag(true);
        return r;
    });
    t.Register<int(CVantroDoc*, int)>(modeldoc::Resultados, [](CVantroDoc* doc, int selecao) {
        if (!doc)
            return int(fw::IDCANCEL);
        doc->m_Modelo.Resultados.NeSelec = selecao;
        CResultados dlg(doc->m_Modelo, doc->m_Dados, janelaPrincipal());
        return dlg.DoModal();
    });
}

}  // namespace analysis
