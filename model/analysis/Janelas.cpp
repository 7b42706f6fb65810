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
#include "framework/Numbers.h"
#include "framework/StringTable.h"
#include "model/doc/AvisoRNA.h"
#include "model/doc/ModelWindows.h"
#include "model/CopiaModelo.h"
#include "model/fit/RNA.h"
#include "model/doc/VantroDoc.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

namespace analysis {

namespace {

QWidget* janelaPrincipal()
{
    return QApplication::activeWindow();
}

// Runs `depois` once, from the event loop, after `janela` has first painted (so after what it
// shows has reached the screen); not at all if the window goes first.
void depoisDaPrimeiraPintura(QWidget* janela, std::function<void()> depois)
{
    class Filtro : public QObject {
    public:
        Filtro(QWidget* w, std::function<void()> f) : QObject(w), m_depois(std::move(f)) { w->installEventFilter(this); }
        bool eventFilter(QObject* o, QEvent* e) override
        {
            if (e->type() == QEvent::Paint && m_depois)
                QTimer::singleShot(0, o, std::exchange(m_depois, nullptr));
            return false;
        }

    private:
        std::function<void()> m_depois;
    };
    new Filtro(janela, std::move(depois));
}

}  // namespace

namespace {

QString figura(double v)
{
    QString t;
    FormatDouble(t, v, 6, fw::Digits::Significant);
    return t;
}

// Why a training ended before its epochs, as the end of a sentence.
QString motivoParada(int saida)
{
    switch (saida) {
    case SAIDA_CONVERGIU:
        return QStringLiteral("o treinamento convergiu (o gradiente, a variação dos pesos e a do erro ficaram abaixo "
                              "dos limites de parada)");
    case SAIDA_ESTAGNOU: return QStringLiteral("o erro quadrático deixou de diminuir");
    case SAIDA_INTERROMPIDO: return QStringLiteral("o treinamento foi interrompido em \"Finalizar\"");
    default: return QStringLiteral("o treinamento terminou antes do previsto");
    }
}

QString epocas(const CSaidaTreinoRNA& s, int epoca)
{
    return QStringLiteral("na época %1 de %2").arg(fw::formatNumber(epoca, 0), fw::formatNumber(s.epocasPedidas, 0));
}

}  // namespace

bool TreinarRNAModelo(CVantroDoc* doc, const CModeloRNA& rnaAnterior)
{
    if (!doc)
        return false;
    CModelo& modelo = doc->m_Modelo;
    EResultadoRNA resultado = EResultadoRNA::Falhou;
    CSaidaTreinoRNA saida;
    CModeloRNA treinada;
    {
        CRNAMsg progresso(janelaPrincipal());
        // The training works on its own copy: the document's views may rebuild its data meanwhile.
        // It writes the network block alone (weights, epochs, scaling limits), which comes back here.
        CCopiaModelo copia(modelo, doc->m_Dados);
        // NEWMAT keeps global state: every NEWMAT call of the training runs on the worker.
        progresso.run([&](fw::ProgressReporter&) {
            NEWMAT::Matrix W1, W2;
            NEWMAT::ColumnVector criterio;
            resultado = ::TreinarRNA(&progresso, &TrainingProgress, copia.Modelo, copia.Dados, W1, W2, criterio, &saida,
                                     &rnaAnterior);
            W1.CleanUp();
            W2.CleanUp();
            criterio.CleanUp();
        });
        treinada = copia.Modelo.RNA;
        copia.DevolverDados(doc->m_Dados);
    }
    // The network the model held, which a training that ends badly does not throw away: kept with
    // the settings it was trained with (the options may have changed its activation).
    const bool anterior = rnaAnterior.RNACalculada != 0;
    const auto tomar = [&] {
        modelo.RNA = treinada;
        doc->UpdateAllViews(nullptr, 0);
    };
    const auto manter = [&] { modelo.RNA = rnaAnterior; };
    switch (resultado) {
    case EResultadoRNA::Ok: {
        // "Finalizar" is the user's own end: the network of the epochs done is the one asked for.
        if (!saida.Antecipada() || saida.saida == SAIDA_INTERROMPIDO) {
            tomar();
            return true;
        }
        QString texto = QStringLiteral("O treinamento parou %1: %2.\n").arg(epocas(saida, saida.epoca), motivoParada(saida.saida));
        if (!anterior) {
            texto += QStringLiteral("Erro quadrático da rede: %1.").arg(figura(saida.criterio));
            fw::AfxMessageBox(texto, fw::MB_ICONINFORMATION);
            tomar();
            return true;
        }
        texto += std::isfinite(saida.criterioAnterior)
                     ? QStringLiteral("Erro quadrático da nova rede: %1; da rede anterior, nos mesmos dados: %2.\n\n")
                           .arg(figura(saida.criterio), figura(saida.criterioAnterior))
                     : QStringLiteral("Erro quadrático da nova rede: %1.\n\n").arg(figura(saida.criterio));
        texto += QStringLiteral("Deseja substituir a rede anterior pela nova? Com \"Não\", a rede anterior é mantida.");
        if (fw::AfxMessageBox(texto, fw::MB_YESNO | fw::MB_ICONQUESTION | fw::MB_DEFBUTTON2) == fw::IDYES)
            tomar();
        else
            manter();
        return true;
    }
    case EResultadoRNA::Divergiu: {
        const QString texto = QStringLiteral("O treinamento divergiu %1: o erro quadrático deixou de ser um número finito ou "
                                             "cresceu sem limite. %2 Reduza a taxa de aprendizagem ou escolha outro "
                                             "algoritmo de treinamento.")
                                  .arg(epocas(saida, std::max(1, saida.epoca)),
                                       anterior ? QStringLiteral("A rede anterior foi mantida.")
                                                : QStringLiteral("Nenhuma rede foi treinada."));
        fw::AfxMessageBox(texto, fw::MB_ICONEXCLAMATION);
        if (anterior) {
            manter();
            return true;
        }
        break;
    }
    case EResultadoRNA::Interrompido:
        // "Finalizar" before the first epoch ended: nothing was trained.
        if (anterior) {
            fw::AfxMessageBox(QStringLiteral("O treinamento foi interrompido antes de concluir a primeira época. A rede "
                                             "anterior foi mantida."),
                              fw::MB_ICONINFORMATION);
            manter();
            return true;
        }
        break;
    default:
        break;
    }
    modelo.RNA = treinada;
    // A training that began and failed leaves no trained network and no bagging networks (the old
    // weights stay stored); a sample refused before it began changes nothing.
    if (resultado == EResultadoRNA::SemBiblioteca || resultado == EResultadoRNA::SemRotina ||
        resultado == EResultadoRNA::Falhou || resultado == EResultadoRNA::Divergiu ||
        resultado == EResultadoRNA::Interrompido) {
        modelo.RNA.RNACalculada = 0;
        modelo.RNA.bagging = 0;
    }
    switch (resultado) {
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

bool TreinarRNAModelo(CVantroDoc* doc)
{
    if (!doc)
        return false;
    const CModeloRNA anterior = doc->m_Modelo.RNA;
    return TreinarRNAModelo(doc, anterior);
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
    t.Register(modeldoc::TreinarRNA, [](CVantroDoc* doc, const CModeloRNA& anterior) { return TreinarRNAModelo(doc, anterior); });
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
        // A search's results are saved right after their list first paints.
        if (doc->ResultadosPorSalvar())
            depoisDaPrimeiraPintura(&dlg, [doc = QPointer<CVantroDoc>(doc), lista = &dlg] {
                if (doc)
                    doc->SalvarResultadosPendentes();
                lista->AposTarefa();
            });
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
