#pragma once
// What the model document opens from the program's modules: one table of entries, filled
// at start-up by each module from its own target (tests register stand-ins). A command whose
// entry is empty shows disabled, so the model document links none of the windows, dialogs and
// exporters it opens. Each entry's key, with its signature and contract, is declared below and
// nowhere else.

#include "framework/FactoryTable.h"
#include "model/Modelo.h"

#include <newmat/newmat.h>

#include <QString>

#include <functional>
#include <string>
#include <utility>
#include <vector>

class CDadosModelo;
class CListaVariaveis;
class CVantroDoc;

namespace fw {
class ChildFrame;
class Document;
class View;
}

namespace modeldoc {

struct WindowsTag;
// The table of the model document and its keys.
using Windows = fw::FactoryTable<WindowsTag>;
template <class Signature>
using Key = fw::FactoryKey<WindowsTag, Signature>;
using AnyKey = fw::FactoryAnyKey<WindowsTag>;

Windows& windows();

struct CCurvenaEntrada;
struct CCurvenaSaida;
struct CEntradaPoda;
struct CPropModelSheetDados;
struct CResumoProjecao;

// ---- Windows. The view of the window, made on the document (a view of a frame that the
// document keeps: it brings that frame to the top instead of opening a second one, and forgets
// it when the frame closes).
using ViewKey = Key<fw::View*(CVantroDoc*)>;
inline const ViewKey DadosViewTab{34092, "DadosViewTab"};            // the data editor (an IEditorModelo)
inline const ViewKey FilterBarGridView{34093, "FilterBarGridView"};  // the data operations (an IEditorModelo)
inline const ViewKey ProjetarTabView{34211, "ProjetarTabView"};      // the projection (an IEditorModelo)
inline const ViewKey ExibirVariaveisTab{34046, "ExibirVariaveisTab"};
inline const ViewKey ResiduosViewTab{34210, "ResiduosViewTab"};
inline const ViewKey PCAView{34219, "PCAView"};
inline const ViewKey EquacaoViewTab{34213, "EquacaoViewTab"};
inline const ViewKey ValoresAjustadosTab{34204, "ValoresAjustadosTab"};
inline const ViewKey CorrelacoesView{34214, "CorrelacoesView"};
inline const ViewKey GraficoVariaveis{34063, "GraficoVariaveis"};
inline const ViewKey DistFrequencia{34090, "DistFrequencia"};
// The frames of the three editors (the other windows sit in a plain frame).
using FrameKey = Key<fw::ChildFrame*()>;
inline const FrameKey DadosFrame{1, "DadosFrame"};
inline const FrameKey FilterBarGridFrame{2, "FilterBarGridFrame"};
inline const FrameKey ProjetarFrame{3, "ProjetarFrame"};

// ---- Modal dialogs on the document; each answers IDOK or IDCANCEL.
using DialogKey = Key<int(CVantroDoc*)>;
inline const DialogKey AlterarNome{34043, "AlterarNome"};    // renames variables
inline const DialogKey OperarVarDlg{34042, "OperarVarDlg"};  // operations on variables
inline const DialogKey AnaliseVarianciaDlg{34221, "AnaliseVarianciaDlg"};
inline const DialogKey Outliers{34212, "Outliers"};
inline const DialogKey CalcularDEA{34205, "CalcularDEA"};              // DEA options; IDOK: go on with the calculation
inline const DialogKey TreinamentoRNADlg{34200, "TreinamentoRNADlg"};  // network options; IDOK: they are in the model
inline const DialogKey BagginDlg{34208, "BagginDlg"};                  // runs the bagging itself
// The found models, with the selection preset; IDOK when the user applied a choice (the dialog
// has changed the model).
inline const Key<int(CVantroDoc*, int selecao)> Resultados{34216, "Resultados"};
// The regression search options; IDOK: written into the model.
inline const Key<int(CModelo&, CDadosModelo&)> FitRLDlg{34209, "FitRLDlg"};
// The non-linear fit options; IDOK: written into the model.
inline const Key<int(CModelo&)> FitRNLDlg{34206, "FitRNLDlg"};
// The Durbin-Watson ordering variable; IDOK: chosen into *variavel.
inline const Key<int(CModelo&, int* variavel)> DurbinWatsonDlg{34220, "DurbinWatsonDlg"};
// Network pruning on the prepared matrices; IDOK: W1 and W2 hold the pruned weights; -1 when
// the dialog cannot be made.
inline const Key<int(CEntradaPoda&)> PruneDlg{34207, "PruneDlg"};
// The text fields of a sibling product's file: fills the six entries with text-variable
// ordinals (-1 none); its answer is not used.
inline const Key<int(CVantroDoc*, std::vector<int>& mapeamento)> ExportarDlg{4, "ExportarDlg"};
// The model property sheet on a working copy; IDCANCEL when cancelled.
inline const Key<int(CPropModelSheetDados&)> PropModelSheet{5, "PropModelSheet"};

// ---- Work without a window of the document's.
// Trains the network (with its own progress window, off the interface thread) and stores the
// weights and results in the model; true when it trained or the model keeps the network it had.
// `anterior` is that network as it was before its options changed: what is kept.
inline const Key<bool(CVantroDoc*, const CModeloRNA& anterior)> TreinarRNA{6, "TreinarRNA"};
// The non-linear least-squares fit (see CCurvenaEntrada below).
inline const Key<int(const CCurvenaEntrada&, CCurvenaSaida&)> Curvena{7, "Curvena"};
// The network's estimates of the dependent, in its own units, for rows of numeric values (one
// row per estimate, NvNum columns in variable order); false when there is no trained network.
inline const Key<bool(const CModelo&, CDadosModelo&, const Eigen::MatrixXd& valores, Eigen::VectorXd& estimativas)>
    AvaliarRNA{8, "AvaliarRNA"};
// Opens a new rich-text document with the statistical report of the model; null when no
// document could be made.
inline const Key<fw::Document*(CVantroDoc*)> RelatorioEstatistico{34215, "RelatorioEstatistico"};
// Writes the model report workbook at the path and opens it; false on failure.
inline const Key<bool(CDadosModelo&, const QString& path)> ExportarExcel{34113, "ExportarExcel"};
// A sibling product's model file at the path, with the text-field mapping; false when the file
// could not be written.
using ExportadorKey = Key<bool(CModelo&, CDadosModelo&, const QString& path, const std::vector<int>& mapeamento)>;
inline const ExportadorKey ExportarModeloMelkon{34116, "ExportarModeloMelkon"};
inline const ExportadorKey ExportarModeloTordivex{34117, "ExportarModeloTordivex"};
// The summary of a projection in a new, visible rich-text document, from the projection
// window's items and results; null when no document could be made.
inline const Key<fw::Document*(CVantroDoc*, const CResumoProjecao&)> ResumoProjecao{34022, "ResumoProjecao"};

// What the projection window hands to its summary: (caption, value) pairs of the item's
// numeric, text and disabled variables, and the nineteen regression results in the frame's
// order ("Valor Unitário" and its three, "Valor Total" and its three, "Intervalo Predição" and
// its four, "Campo de Arbítrio" and its two, "Parâmetros" and its two).
struct CResumoProjecao {
    using Itens = std::vector<std::pair<QString, QString>>;
    Itens Numericos;
    Itens Textos;
    Itens Desabilitados;
    Itens Regressao;
};

// A window of the data or projection modules whose pending edits the document writes into the
// model before it saves (the data editor, the data operations and the projection). It writes by
// variable, as the variables were when it was filled; when the model's layout or rows have
// changed since in a way it cannot follow, it writes nothing and answers false with the message
// to show.
class IEditorModelo {
public:
    virtual ~IEditorModelo() = default;
    virtual bool SalvarDados(QString& erro) = 0;
};

// The fitting method whose page a window of several methods shows (residuals, equations,
// goodness of fit): the ribbon holds the window's command in each method's group.
enum class MetodoAjuste { Nenhum, Linear, NaoLinear, Rede, Envoltoria };

// A window with a page per method: shows the method's page, making it when the method's
// results came after the window; false when the window has no page for it.
class IJanelaMetodos {
public:
    virtual ~IJanelaMetodos() = default;
    virtual bool MostrarMetodo(MetodoAjuste metodo) = 0;
};

// What the model property sheet works on: the document fills it, the sheet edits it, and the
// document reads it back unless the sheet was cancelled.
struct CPropModelSheetDados {
    int Aparencia = 4;  // 6: the new-model wizard; 4: the navigation list
    CListaVariaveis* Catalogo = nullptr;
    CModeloInfo Identificacao;
    CModeloVariaveis Variaveis;
    std::wstring Senha;  // empty, a stored hash kept as it is, or a new password as typed
    bool Protegido = false;
    int TipoSenha = 1;
    bool Desbloqueado = false;
    // One pair (kind, index) per variable of the new list, in its order: kind 2 takes its data
    // from the model's variable at the index. Empty: the variable list keeps its structure.
    std::vector<std::pair<int, int>> Origens;
};

// The parameter record of the pruning (152 bytes, in this order).
struct CParametrosPoda {
    int Reserva0 = 0;
    int k = 0;
    double Valores1[8] = {0.01, 1e-7, 1e-4, 1e-3, 0.0, 1.0, 1e-4, 0.0};
    char Nome[4] = {'f', 'f', '\0', '\0'};
    double Valores2[8] = {0.995, 10.0, 1e-3, 10.0, 0.995, 1.0, 1e-3, 1e-3};
    int Reserva1 = 0;
    int Repeticoes = 5;
};
static_assert(sizeof(CParametrosPoda) == 152, "the pruning record is 152 bytes");

// What the pruning dialog gets (NEWMAT, 1-based) and gives back in W1 and W2.
struct CEntradaPoda {
    NEWMAT::Matrix W1;         // NEUROh x NvConsid
    NEWMAT::Matrix W2;         // 1 x (NEUROh + 1)
    NEWMAT::Matrix Entradas;   // (NvConsid - 1) x NdConsid, the scaled inputs
    NEWMAT::Matrix Vazia1;
    NEWMAT::Matrix Vazia2;
    NEWMAT::Matrix Saidas;     // 1 x NdConsid, the scaled targets
    NEWMAT::ColumnVector Vetor;
    NEWMAT::Matrix Definicao;  // 2 x NEUROh: 'H' or 'L' per unit
    CParametrosPoda Parametros;
    int Iteracoes = 20;
    double Percentual = 0.0;
};

// The non-linear least-squares fit of the selected model. One value per enabled numeric
// variable (the dependent included, in variable order) in Inicio, Inferior, Superior, Codigos
// and Expoentes; y holds the observed dependent, X the independents, over the considered rows.
struct CCurvenaEntrada {
    Eigen::VectorXd y;
    Eigen::MatrixXd X;
    Eigen::VectorXd Inicio;
    Eigen::VectorXd Inferior;
    Eigen::VectorXd Superior;
    Eigen::VectorXi Codigos;
    Eigen::VectorXd Expoentes;
    Eigen::VectorXd Opcoes;  // the model's options; element 0 the largest error accepted
    int Iteracoes = 0;       // the model's iteration limit
    // Told before each iteration how many have run; true stops the fit. May be empty.
    std::function<bool(int)> Progresso;
};
// What the fit found: whether it converged, after how many iterations, the final error (sum of
// squared residuals) and the coefficients in the order of Inicio. The answer of the call is 0
// when the fit ran and nonzero when the input was refused.
struct CCurvenaSaida {
    bool Convergiu = false;
    int Iteracoes = 0;
    double Erro = 0.0;
    Eigen::VectorXd Coeficientes;
};
// Why the fit refused its input, for the user: a start coefficient beyond its bound, named by its
// variable, with what to try; else the data's values.
QString TextoRecusaRNL(const CModelo& modelo, const CCurvenaEntrada& entrada);

}  // namespace modeldoc
