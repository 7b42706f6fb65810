// The dialogs and views of the fitting part, entered in the model document's table.
#include "AnalysisEntries.h"

#include "AnaliseVarianciaDlg.h"
#include "BagginDlg.h"
#include "ExportarDlg.h"
#include "Outliers.h"
#include "PruneDlg.h"
#include "CalcularDEA.h"
#include "DurbinWatsonDlg.h"
#include "FitRLDlg.h"
#include "FitRNLDlg.h"
#include "RNAMsg.h"
#include "Resultados.h"
#include "TextosAjuste.h"
#include "TreinamentoRNADlg.h"

#include "framework/FactoryTable.h"
#include "framework/MainFrame.h"
#include "framework/MessageBox.h"
#include "framework/StringTable.h"
#include "model/doc/AvisoRNA.h"
#include "model/doc/ModelWindows.h"
#include "model/CopiaModelo.h"
#include "model/fit/RNA.h"
#include "model/doc/VantroDoc.h"

#include <QApplication>

namespace analysis {

namespace {

QWidget* janelaPrincipal()
{
    return QApplication::activeWindow();
}

}  // namespace

bool TreinarRNAModelo(CVantroDoc* doc)
{
    if (!doc)
        return false;
    CModelo& modelo = doc->m_Modelo;
    EResultadoRNA resultado = EResultadoRNA::Falhou;
    {
        CRNAMsg progresso(janelaPrincipal());
        // The training works on its own copy: the document's views may rebuild its data meanwhile.
        // It writes the network block alone (weights, epochs, scaling limits), which comes back here.
        CCopiaModelo copia(modelo, doc->m_Dados);
        // NEWMAT keeps global state: every NEWMAT call of the training runs on the worker.
        progresso.run([&](fw::ProgressReporter&) {
            NEWMAT::Matrix W1, W2;
            NEWMAT::ColumnVector criterio;
            resultado = ::TreinarRNA(&progresso, &TrainingProgress, copia.Modelo, copia.Dados, W1, W2, criterio);
            W1.CleanUp();
            W2.CleanUp();
            criterio.CleanUp();
        });
        modelo.RNA = copia.Modelo.RNA;
        copia.DevolverDados(doc->m_Dados);
    }
    // A training that began and failed leaves no trained network and no bagging networks (the old
    // weights stay stored); a sample refused before it began changes nothing.
    if (resultado == EResultadoRNA::SemBiblioteca || resultado == EResultadoRNA::SemRotina ||
        resultado == EResultadoRNA::Falhou) {
        modelo.RNA.RNACalculada = 0;
        modelo.RNA.bagging = 0;
    }
    switch (resultado) {
    case EResultadoRNA::Ok:
        return true;
    case EResultadoRNA::SemBiblioteca:
    case EResultadoRNA::SemRotina:
        modeldoc::AvisarFalhaRNA(resultado);
        return false;
    case EResultadoRNA::Envoltoria:
        fw::AfxMessageBox(IDS_ENVOLTORIA_INDISPONIVEL, fw::MB_ICONEXCLAMATION);
        return false;
    default:
        return false;
    }
}

void RegistrarJanelas(modeldoc::Windows& t)
{
    t.Register(modeldoc::FitRLDlg, [](CModelo& modelo, CDadosModelo& dados) {
        CFitRLDlg dlg(modelo, dados, janelaPrincipal());
        return dlg.DoModal();
    });
    t.Register(modeldoc::FitRNLDlg, [](CModelo& modelo) {
        CFitRNLDlg dlg(modelo, janelaPrincipal());
        return dlg.DoModal();
    });
    t.Register(modeldoc::CalcularDEA, [](CVantroDoc* doc) {
        if (!doc)
            return int(fw::IDCANCEL);
        CCalcularDEA dlg(doc->m_Modelo, doc->m_Dados, janelaPrincipal());
        return dlg.DoModal();
    });
    t.Register(modeldoc::DurbinWatsonDlg, [](CModelo& modelo, int* variavel) {
        CDurbinWatsonDlg dlg(modelo, janelaPrincipal());
        const int r = dlg.DoModal();
        if (r == fw::IDOK && variavel)
            *variavel = dlg.m_nVariavel;
        return r;
    });
    t.Register(modeldoc::AnaliseVarianciaDlg, [](CVantroDoc* doc) {
        if (!doc)
            return int(fw::IDCANCEL);
        CAnaliseVarianciaDlg dlg(doc->m_Modelo, janelaPrincipal());
        return dlg.DoModal();
    });
    t.Register(modeldoc::TreinamentoRNADlg, [](CVantroDoc* doc) {
        if (!doc)
            return int(fw::IDCANCEL);
        CTreinamentoRNADlg dlg(doc->m_Modelo, janelaPrincipal());
        const int r = dlg.DoModal();
        if (r == fw::IDOK)
            doc->SetModifiedFlag(true);
        return r;
    });
    t.Register(modeldoc::TreinarRNA, &TreinarRNAModelo);
    t.Register(modeldoc::BagginDlg, [](CVantroDoc* doc) {
        if (!doc)
            return int(fw::IDCANCEL);
        CBagginDlg dlg(janelaPrincipal());
        dlg.m_pDoc = doc;
        return dlg.DoModal();
    });
    t.Register(modeldoc::PruneDlg, [](modeldoc::CEntradaPoda& entrada) {
        CPruneDlg dlg(janelaPrincipal());
        dlg.m_Entrada = entrada;
        const int r = dlg.DoModal();
        if (r == fw::IDOK) {
            entrada.W1 = dlg.m_Entrada.W1;
            entrada.W2 = dlg.m_Entrada.W2;
        }
        return r;
    });
    t.Register(modeldoc::Outliers, [](CVantroDoc* doc) {
        if (!doc)
            return int(fw::IDCANCEL);
        COutliers dlg(doc->m_Modelo, doc->m_Dados, janelaPrincipal());
        return dlg.DoModal();
    });
    t.Register(modeldoc::ExportarDlg, [](CVantroDoc* doc, std::vector<int>& mapeamento) {
        if (!doc)
            return int(fw::IDCANCEL);
        CExportarDlg dlg(janelaPrincipal());
        dlg.m_pModelo = &doc->m_Modelo;
        dlg.m_pMapeamento = &mapeamento;
        return dlg.DoModal();
    });
    t.Register(modeldoc::Resultados, [](CVantroDoc* doc, int selecao) {
        if (!doc)
            return int(fw::IDCANCEL);
        doc->m_Modelo.Resultados.NeSelec = selecao;
        CResultados dlg(doc->m_Modelo, doc->m_Dados, janelaPrincipal());
        const int resposta = dlg.DoModal();
        // A linearisation stays in the model whichever button closed the list: the document
        // has changed, and its windows show the change.
        if (resposta != fw::IDOK && dlg.Linearizou()) {
            doc->SetModifiedFlag(true);
            doc->UpdateAllViews(nullptr, 2);
        }
        return resposta;
    });
    RegistrarVistasEstatisticas(t);
}

}  // namespace analysis
