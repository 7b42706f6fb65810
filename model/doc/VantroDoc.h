#pragma once
// The model document: one open .vtq model, its sample, and the whole modelling command set.
// It owns the model and its data for its whole life, reads and writes the file through the
// data object, asks for a protected model's password, and opens the modelling windows, each as
// a frame of this document.

#include "framework/Document.h"
#include "model/DadosModelo.h"
#include "model/Modelo.h"

#include <QPointer>

#include <functional>
#include <memory>

namespace files {
class SaveTurn;
}

namespace fw {
class ChildFrame;
class DocTemplate;
class View;
template <class Tag, class Signature>
class FactoryKey;
}

class CVantroDoc;

namespace modeldoc {
struct CPropModelSheetDados;
struct WindowsTag;
enum class MetodoAjuste;
}

// The model document template (the model document, its frame and its variable list), made by
// RegisterModelDocument's entry; null until the shell made it. The shell defines it.
extern fw::DocTemplate* g_pVantroDocTemplate;

class CVantroDoc : public fw::Document {
    Q_OBJECT
public:
    CVantroDoc();
    ~CVantroDoc() override;

    bool OnNewDocument() override;
    bool OnOpenDocument(const QString& path) override;
    bool OnSaveDocument(const QString& path) override;
    void OnCloseDocument() override;
    // The variable list's frame and the three editors ask to save first; the user may cancel.
    bool CanCloseFrame(fw::ChildFrame* frame) override;

    // Saves to the document's own file.
    bool SalvarDocumento();
    // A search's results are saved once their list has painted, so that the user sees the list
    // first: the save waits here until then (the model stays modified meanwhile). Saves them
    // now if they wait; the list's window calls it when it first paints, and the command that
    // opens the list once it is closed, or when the list does not open.
    void SalvarResultadosPendentes();
    bool ResultadosPorSalvar() const { return m_bResultadosPorSalvar; }

    // The one rule for the open editors (the data window, the projection and the filter
    // window) when a command is about to change what they show: each is asked to close, and
    // closing offers to save the edits it holds ("Não" drops them). True when none stays open;
    // the command stops otherwise (the user cancelled).
    bool FecharEditores();
    // What a change made under that rule touches: the variables' layout (added, removed,
    // moved, another kind) or the rows (added, removed, reordered, considered or not).
    enum Estrutura { EstruturaVariaveis = 1, EstruturaLinhas = 2 };
    // Every change of the layout or the rows runs here: the editors close first (above), then
    // `mudanca` runs and the generations of what it touches move on, so that a window filled
    // before cannot take the new layout for its own. False when an editor stays open (nothing
    // changed) or `mudanca` answered false.
    bool AlterarEstrutura(int estrutura, const std::function<bool()>& mudanca);
    // How many times the variables' layout and the rows have changed in this document.
    int GeracaoVariaveis() const { return m_nGeracaoVariaveis; }
    int GeracaoLinhas() const { return m_nGeracaoLinhas; }
    // Marks the model changed by a command of its own (not an editor's edit), which closing an
    // editor with "Não" keeps.
    void ModeloAlterado();

    // The open model document of a file, other than `exceto`; null when none.
    static CVantroDoc* DocumentoDoArquivo(const QString& path, const CVantroDoc* exceto = nullptr);
    // A model file may be written over only while no other model document has it open; false,
    // after saying so, when one has.
    static bool ArquivoLivre(const QString& path, const CVantroDoc* exceto = nullptr);
    // Writes the model of `dados` as the file `path` (CDadosModelo::SalvarModelo) on a worker under
    // the window "Salvar modelo": a share slow to answer is waited for with the window answering,
    // and its "Cancelar" leaves the old file as it was (dados.Erro.Cancelado). False when nothing
    // was written, with the reason in dados.Erro.
    static bool GravarModelo(CDadosModelo& dados, const QString& path, std::shared_ptr<files::SaveTurn> turn = {});

    // The dependent variable, with its settings and values, becomes the last variable, under
    // the rule above; false when an editor stays open.
    bool MoverVariavelDependente();

    // What the properties command does with the sheet's answer: the identification, variables
    // and password, and, with a structure list, the rows rebuilt for the new variables (the
    // model is then no longer calculated). False, with its message, for a list that does not fit.
    bool AplicarPropriedades(const modeldoc::CPropModelSheetDados& dados);

    // Protected by a password and not unlocked.
    bool Bloqueado() const { return m_Modelo.Bloqueado(); }

    // The modelling windows of this document: null while closed; cleared as the frame closes.
    QPointer<fw::ChildFrame> m_pFrameEquacao;
    QPointer<fw::ChildFrame> m_pFrameResiduos;
    QPointer<fw::ChildFrame> m_pFrameVariaveis;
    QPointer<fw::ChildFrame> m_pFrameCorrelacoes;
    QPointer<fw::ChildFrame> m_pFrameAderencia;
    QPointer<fw::ChildFrame> m_pFrameGrafico;
    QPointer<fw::ChildFrame> m_pFramePCA;
    QPointer<fw::ChildFrame> m_pFrameValidacao;
    QPointer<fw::ChildFrame> m_pFrameProjecao;
    QPointer<fw::ChildFrame> m_pFrameDistribuicao;
    QPointer<fw::ChildFrame> m_pFrameDados;
    QPointer<fw::ChildFrame> m_pFrameOperarDados;
    QPointer<fw::View> m_pViewOperarDados;
    QPointer<fw::View> m_pViewDados;
    QPointer<fw::View> m_pViewProjecao;

    // Declared in this order so that the data object goes first.
    CModelo m_Modelo;
    CDadosModelo m_Dados;

    // Command handlers (the command ids in brackets).
    void OnEditarDados();               // 34092
    void OnExibirVariaveis();           // 34046
    void OnIncluirExcluirVariaveis();   // 34040, 34041
    void OnRenomear();                  // 34043
    void OnOperarVariaveis();           // 34042
    void OnOperarDados();               // 34093
    void OnProjetar();                  // 34211
    void OnResiduos();                  // 34210
    void OnPCA();                       // 34219
    void OnEquacao();                   // 34213
    void OnAderencia();                 // 34204
    void OnCorrelacoes();               // 34214
    void OnGraficoVariaveis();          // 34063
    void OnDistribuicaoFrequencia();    // 34090
    void OnValidarModelo();             // 34203
    void OnAnaliseVariancia();          // 34221
    void OnOutliers();                  // 34212
    void OnResultados();                // 34215
    void OnExportarExcel();             // 34113
    void OnExportarMelkon();            // 34116
    void OnExportarTordivex();          // 34117
    void OnPropriedades();              // 34115
    void OnDesprotegerModelo();         // 34218
    void OnCalcularRegressao();         // 34209
    void OnCalcularDEA();               // 34205
    void OnCalcularRegressaoNaoLinear(); // 34206
    void OnTreinamentoRNA();            // 34200
    void OnBagging();                   // 34208
    void OnPoda();                      // 34207
    void OnDurbinWatson();              // 34220
    void OnEscolhaModelo();             // 34216
    void OnReconsiderarDados();         // 34095
    void OnEnviar();                    // 57612

    // The guards of the commands. Each shows its own message and answers whether to go on.
    bool GuardaBloqueio();
    // Asks to save a modified model; true only when it is saved afterwards.
    bool GuardaSalvo();
    // Asks to save a modified model once; true when it is saved afterwards.
    bool SalvarPrimeiro();

private:
    void mapearComandos();
    void limparJanelas();
    // Opens the window of a view entry in the frame of a frame entry (null: a plain frame), or
    // brings the open one to the top; false when its entries are not registered.
    bool abrirJanela(QPointer<fw::ChildFrame>& frame,
                     const fw::FactoryKey<modeldoc::WindowsTag, fw::View*(CVantroDoc*)>& viewEntry,
                     const fw::FactoryKey<modeldoc::WindowsTag, fw::ChildFrame*()>* frameEntry = nullptr,
                     QPointer<fw::View>* view = nullptr);
    bool abrirJanela(QPointer<fw::ChildFrame>& frame, const std::function<fw::View*(fw::Document*)>& newView,
                     fw::ChildFrame* newFrame, QPointer<fw::View>* view);
    // Opens or raises a window of pages per method on the page of the ribbon group whose button
    // gave the command (the same command sits in the group of every method).
    void abrirNoMetodo(QPointer<fw::ChildFrame>& frame,
                       const fw::FactoryKey<modeldoc::WindowsTag, fw::View*(CVantroDoc*)>& viewEntry);
    void abrirNoMetodo(QPointer<fw::ChildFrame>& frame,
                       const fw::FactoryKey<modeldoc::WindowsTag, fw::View*(CVantroDoc*)>& viewEntry,
                       modeldoc::MetodoAjuste metodo);
    // A command that shows the linear regression's results, given while only the DEA has any:
    // says so, naming what it shows (`oQue`). True when there are regression results.
    bool ComRegressao(const QString& oQue);
    // Asks the frame to close; true when it is gone.
    bool fecharJanela(QPointer<fw::ChildFrame>& frame);
    bool motorDisponivel();
    void exportarIrmao(bool melkon);
    bool aplicarPropriedades(const modeldoc::CPropModelSheetDados& dados);

    bool m_bFechando = false;
    bool m_bResultadosPorSalvar = false;
    bool m_bAlteradoForaDosEditores = false;
    int m_nGeracaoVariaveis = 0;
    int m_nGeracaoLinhas = 0;
};
