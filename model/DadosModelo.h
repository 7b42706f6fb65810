// Sample data of a model: rows, projection items and the working matrices.
// Shared with the regression-search library; append only.
#pragma once

#include "Modelo.h"

#include <newmat/newmat.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class ISpreadsheetEngine;
class ISpreadsheetWorkbook;
namespace files {
struct Identity;
class SaveTurn;
}

// One observation.
class CLinhaDados
{
public:
    Eigen::VectorXd Valores;           // NvNum values, numeric variables in variable order
    // One value per model column, as far as one was written: a column past its end holds zero.
    // Rows are made with none, so that a list of thousands of models costs nothing per row until a
    // model's values are written. Not stored in the file.
    Eigen::VectorXd ValoresPorModelo;
    TextList Textos;                   // Nv - NvNum texts, text variables in variable order
    bool Excluida = false;             // not considered in the calculations
    bool Reserva1 = false;
    bool Reserva2 = false;
    unsigned char Tipo = 0;  // 0 sample row, 1 validation row
};

// One item to value with the fitted model.
class CLinhaProjecao
{
public:
    Eigen::VectorXd Valores;  // NvNum values followed by two further values
    TextList Textos;
};

// Why the last file operation failed, for the caller to show.
struct CErroArquivoModelo
{
    int Mensagem = 0;   // string id of the message, 0 when none
    std::wstring Texto;  // text of the message
    bool Cancelado = false;  // the user cancelled (a password prompt): nothing to show
    // What a reading that succeeded had to change (a text cut to what a cell holds), for the
    // caller to tell; empty when nothing.
    std::wstring Aviso;
};

class CDadosModelo
{
public:
    CModelo* Modelo = nullptr;
    NEWMAT::Matrix DEA1;
    NEWMAT::Matrix DEA2;
    NEWMAT::Matrix PesosBagging;  // one column per bagged network
    // Each row owned by its slot; laid out as a vector of row pointers, as the regression-search
    // library reads them.
    std::vector<std::unique_ptr<CLinhaDados>> Linhas;
    std::vector<std::unique_ptr<CLinhaProjecao>> LinhasProjecao;
    Eigen::MatrixXd DadosNum;
    Eigen::MatrixXd ReservaA;
    Eigen::MatrixXd ReservaB;
    Eigen::MatrixXd ReservaC;
    Eigen::MatrixXd DadosNumEscalados;
    Eigen::MatrixXd ReservaD;
    Eigen::MatrixXd Dados;  // considered rows x enabled variables, raw
    Eigen::MatrixXd ReservaE;
    Eigen::MatrixXd DadosTransf;
    Eigen::MatrixXd DadosProj;
    Eigen::MatrixXd DadosEscalados;
    Eigen::MatrixXd ReservaF;
    Eigen::MatrixXd DadosDEA;
    Eigen::MatrixXd Y;
    Eigen::MatrixXd X;
    Eigen::MatrixXd YTransf;
    Eigen::MatrixXd XTransf;
    Eigen::MatrixXd YEscalado;
    Eigen::MatrixXd XEscalado;
    Eigen::MatrixXd ReservaG;
    Eigen::MatrixXd ReservaH;
    Eigen::MatrixXd YProjTransf;
    Eigen::MatrixXd XProjTransf;
    Eigen::MatrixXd YDEA;
    Eigen::MatrixXd XDEA;
    Eigen::MatrixXd ReservaI;
    Eigen::VectorXd Media;
    Eigen::VectorXd Minimo;
    Eigen::VectorXd Maximo;
    Eigen::VectorXd MediaXTransf;
    Eigen::VectorXd MinimoXTransf;
    Eigen::VectorXd MaximoXTransf;
    Eigen::VectorXd MediaEscalada;
    Eigen::VectorXd MinimoEscalado;
    Eigen::VectorXd MaximoEscalado;
    Eigen::VectorXd MediaXDEA;
    Eigen::VectorXd MinimoXDEA;
    Eigen::VectorXd MaximoXDEA;
    Eigen::VectorXi Dicotomica;
    ISpreadsheetEngine* Engine = nullptr;      // one reference held
    ISpreadsheetWorkbook* Workbook = nullptr;  // one reference held, null when none
    CErroArquivoModelo Erro;                   // set by a failed save or read

    CDadosModelo();
    explicit CDadosModelo(ISpreadsheetEngine* engine);
    ~CDadosModelo();
    CDadosModelo(const CDadosModelo&) = delete;
    CDadosModelo& operator=(const CDadosModelo&) = delete;

    int Inicializar(CModelo* model, bool rows, bool projections);
    void LimparLinhas(bool rows, bool projections);
    // Takes the source's result matrices by copy and its rows by hand-over: the rows this object
    // held are freed and the source is left without rows.
    void CopiarDados(CDadosModelo& src);

    void ExcluirLinha(int index);
    void IncluirLinha(int index);
    void SetRowKind(int index, int kind);
    bool IsRowConsidered(int index) const;

    // Moves the dependent variable, with its settings and every row's value,
    // to the last position of the model. False when there was nothing to move.
    bool MoverVarDepParaFim();

    // Computations (i = model column, -1 = the selected model).
    int CalcularEstatisticasVariaveis();
    int MontarMatrizModelo(int i);
    int MontarMatrizDEA();
    int CalcularEstatisticasModelo(int i);
    int MontarTabelaDados();
    int PrepararDadosRNA();
    // Whether the model's DEA scores cover its considered rows (the data envelope can be built).
    bool EnvoltoriaDisponivel() const;
    // The network data a training or a pruning reads: PrepararDadosRNA, then, when the model
    // trains on the data envelope (m_bRNA_DEA), XEscalado and YEscalado hold the considered rows
    // followed by as many envelope rows: each row's inputs with its DEA estimate as the target,
    // kept within the sample's range of the dependent so that the scaling limits stay those of
    // the sample, which every evaluation of the network prepares. 0 when the data cannot be
    // prepared or the envelope is not available.
    int PrepararDadosTreinoRNA();
    int NormalizarMatriz(Eigen::MatrixXd& m);
    int NormalizarVetor(Eigen::VectorXd& v);
    // Every element scaled with the limits of one enabled position (the values
    // of one variable); 0 for an empty vector or a position without statistics.
    int NormalizarVetor(Eigen::VectorXd& v, int position);
    int AplicarTransformacao(Eigen::VectorXd& v, int variable);
    int DestransformarVetor(Eigen::VectorXd& v, int variable) { return AplicarTransformacao(v, variable); }

    // The model file. A failure returns 0 and leaves the reason in Erro; a
    // failed read leaves the model and the rows as they were, a failed save the
    // old file. `lido`, when given, receives which file was read (its
    // descriptor's identity); `vez`, the save's turn at the file (see
    // GravarArquivoBytes).
    ISpreadsheetWorkbook* AbrirPlanilha(const std::filesystem::path& path, files::Identity* lido = nullptr);
    int CriarArquivoModelo(const std::filesystem::path& path);
    int SalvarModelo(const std::filesystem::path& path, bool recreate, std::shared_ptr<files::SaveTurn> vez = {});
    int LerModelo(const std::filesystem::path& path, files::Identity* lido = nullptr);

    void SetEngine(ISpreadsheetEngine* engine);

    // The model report workbook (.xlsx) at the UTF-8 path, opened afterwards with the desktop's
    // program. Defined by the program's report library, not by the regression library: 1 when
    // written, 0 when it failed (the old file kept, the reason in Erro).
    int ExportarExcel(std::string path);

private:
    void ReleaseWorkbook();
};

// Routines over NEWMAT matrices (1-based, sized by the caller), over the
// considered rows. X holds the enabled variables other than the dependent one
// (the last variable when none is set), y the dependent variable.
void MontarMatrizX(NEWMAT::Matrix& X, const CModelo* model, const CDadosModelo* data);
double ValorTransformado(const CModelo* model, const CDadosModelo* data, int variable, int row);
void MontarMatrizXTransformada(NEWMAT::Matrix& X, const CModelo* model, const CDadosModelo* data, int keepRaw);
void MontarVetorY(NEWMAT::ColumnVector& y, const CModelo* model, const CDadosModelo* data, bool raw);
