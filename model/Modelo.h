// Model records shared by the program and the regression-search library.
// Field order, width and element type are part of the interface between both
// sides: append only, never reorder.
#pragma once

#include <Eigen/Core>
#include <string>
#include <vector>

using TextList = std::vector<std::wstring>;

// Print page of a model.
class CModeloPagina
{
public:
    std::wstring Cabecalho;
    std::wstring Rodape;
    int m_Esq = 0;
    int m_Dir = 0;
    int m_Sup = 0;
    int m_Inf = 0;
    int m_Cab = 0;
    int m_Rod = 0;
    bool Reserva1 = false;
    bool Reserva2 = false;
    bool DataImpressao = false;
    bool NumeroPagina = false;

    static std::wstring CabecalhoPadrao();
    static std::wstring RodapePadrao();
};

// Identification of a model.
class CModeloInfo
{
public:
    std::wstring Nome;
    std::wstring Autor;
    std::wstring Descricao;
    std::wstring DataCriacao;
    int AreaConcentracao = 0;
    int Tipologia = 0;
    int Reserva1 = 0;
    int Reserva2 = 0;
};

// Per-variable settings, one entry per variable in model order.
class CModeloVariaveis
{
public:
    TextList Nome;
    TextList Descricao;
    Eigen::VectorXi Crescimento;
    Eigen::VectorXi Tipo;           // 2 = text variable
    Eigen::VectorXi Classificacao;  // 1..7 numeric (7 dependent), 8 text
    Eigen::VectorXi Continua;
    Eigen::VectorXi Decimais;
    Eigen::VectorXi Reserva;
    Eigen::VectorXi Habilitada;
    Eigen::VectorXi VarVinculada;
    Eigen::VectorXi Unitario;
    Eigen::VectorXi LarguraColuna;
    Eigen::VectorXi TransformacaoRL;  // 0 searched, 1..7 fixed code
};

// Counts and linear-regression results.
class CModeloResultados
{
public:
    int Calculado = 0;
    int NeSelec = 0;
    int Ne = 0;
    int Nv = 0;
    int NvNum = 0;
    int NvConsid = 0;
    int Nd = 0;
    int NdConsid = 0;
    int NdProj = 0;
    int NdValid = 0;
    int VarDep = -1;
    int ReservaI1 = 0;
    int ReservaI2 = 0;
    int ReservaI3 = 0;
    int Metodo = -1;  // Durbin-Watson ordering variable, -1 none
    bool SeleMod = false;
    bool ReservaB = false;

    Eigen::MatrixXi Transformacoes;  // NvNum x Ne, row = enabled index
    Eigen::MatrixXd Normalidade;     // 3 x Ne
    Eigen::VectorXi ReservaV1;
    Eigen::VectorXi ReservaV2;
    Eigen::VectorXi Outliers;  // Ne
    Eigen::MatrixXd t;         // NvNum x Ne, coefficient rows
    Eigen::MatrixXd b;         // independents first, intercept at NvConsid-1
    Eigen::MatrixXd stdt;
    Eigen::MatrixXd DW;
    Eigen::MatrixXd grau;  // row = enabled index
    Eigen::MatrixXd crescReg;
    Eigen::MatrixXd crescEst;
    // Per-model statistics, Ne x 1 each, in file order.
    Eigen::MatrixXd SQResiduos;
    Eigen::MatrixXd SQTotal;
    Eigen::MatrixXd ReservaM1;
    Eigen::MatrixXd ReservaM2;
    Eigen::MatrixXd FCalculado;
    Eigen::MatrixXd CorrelacaoReg;
    Eigen::MatrixXd ReservaM3;
    Eigen::MatrixXd DesvioPadraoReg;
    Eigen::MatrixXd SignificanciaModelo;
    Eigen::MatrixXd ReservaM4;
    Eigen::MatrixXd ReservaM5;
    Eigen::MatrixXd ReservaM6;
    Eigen::MatrixXd ReservaM7;
    Eigen::MatrixXd ReservaM8;
    Eigen::MatrixXd CorrelacaoEst;
    Eigen::MatrixXd ReservaM9;
    Eigen::MatrixXd DesvioPadraoEst;

    static constexpr int NumEstatisticas = 17;
    // The seventeen per-model statistics in file order (columns A..Q of the RL sheet).
    Eigen::MatrixXd* Estatistica(int k);
    const Eigen::MatrixXd* Estatistica(int k) const;
};

// Options of the linear-regression search.
class COpcoesCalculoRL
{
public:
    int Metodo = 1;  // 1 all combinations, 2 simplified walk, 3 one model
    bool Reserva1 = false;
    int Reserva2 = -1;
    bool Reserva3 = false;
    bool SeleMod = true;  // false: correlation of the regression, true: of the estimate
    bool Transformacoes[10] = {true, true, true, true, false, false, false, false, false, false};
    bool MQ_MV = true;  // true least squares, false maximum likelihood
    int Reserva4 = 0;
    int Reserva5 = 0;
    int neModelos = 0;
    bool Reserva6 = false;
};

// Neural-network parameters and results; names follow the model file's labels.
class CModeloRNA
{
public:
    int RNACalculada = 0;
    int nvEntrada = 0;
    int nvSaida = 0;
    int NEUROh = 0;
    int funcao = 0;
    int OUTh = 0;
    int k = 0;
    int k_total = 0;
    int sw = 0;
    int Aleatoria = 0;
    int bagging = 0;
    int nRNAS = 0;
    int bag_k = 0;
    int bag_OUTh = 0;
    int bag_NEUROh = 0;
    double bag_toler = 0;
    double bag_ep = 0;
    double bag_FatorConv = 0;
    int m_bRNA_linear_S = 0;
    int m_bCalculadoDEA = 0;
    int m_bRNA_DEA = 0;
    double r2 = 0;
    double toler = 0;
    double ep = 0;
    double FatorConv = 0;
    double Momentum_RNA = 0;
    double epVal = 0;
    double DPRNA = 0;
    double R2RNA = 0;
    double fRNA = 0;
    Eigen::VectorXd lInf;  // per enabled variable, network scaling bounds
    Eigen::VectorXd lSup;
    int infolevel = 0;
    int maxiter = 0;
    double critmin = 0;
    double critterm = 0;
    double gradterm = 0;
    double paramterm = 0;
    double D = 0;
    double lambda = 0;
    double eta = 0;
    double alph = 0;
    double fflambda = 0;
    double p0 = 0;
    double alpha_min = 0;
    double alpha_max = 0;
    double eflambda = 0;
    double alpha = 0;
    double beta = 0;
    double delta = 0;
    int skip = 0;
    int repeat = 0;
    int metodo = 0;
    Eigen::MatrixXd W1;  // NEUROh x NvConsid
    Eigen::MatrixXd W2;  // 1 x (NEUROh + 1)

    // The values the file reader takes when no trained network is stored.
    void PadroesArquivo();
};

class CModeloDEA
{
public:
    int DEACalculado = 0;
    double Reserva1 = 0;
    double Reserva2 = 0;
    Eigen::VectorXi TransformacaoDEA;  // code - 1 per enabled variable
    Eigen::VectorXd Reserva;
};

class CModeloRNL
{
public:
    int RNLCalculada = 0;
    int Iteracoes = 0;
    int Metodo = 0;
    Eigen::VectorXd Opcoes;  // element 0: maximum error of the fit
    Eigen::VectorXd Info;
};

// One statistical valuation model: definition and results.
class CModelo
{
public:
    Eigen::VectorXd Reserva;
    char Versao[12] = {};
    char Codigo[6] = {};
    CModeloPagina Pagina;
    CModeloInfo Identificacao;
    std::wstring Senha;  // see SenhaModelo.h for how it is stored
    bool Protegido = false;
    int TipoSenha = 0;  // 2: the model does not open without the password
    bool Desbloqueado = false;
    CModeloVariaveis Variaveis;
    CModeloResultados Resultados;
    COpcoesCalculoRL OpcoesRL;
    TextList ReservaTextos;
    Eigen::MatrixXi ReservaMatriz;
    int ReservaInt[5] = {};
    CModeloRNA RNA;
    CModeloDEA DEA;
    CModeloRNL RNL;
    // Kept in memory only: the item to value shown last by the projection window.
    int ProjAtual = 0;
    // Kept in memory only: the number of classes of the frequency distribution,
    // one per enabled variable; the distribution view sizes and fills it.
    Eigen::VectorXi ClassesFrequencia;
    // Kept in memory only: the classification (1 to 6) the dependent had before it became the
    // dependent, given back to it when another variable takes its place; 0 when unknown.
    int ClasseAnteriorDependente = 0;

    CModelo() = default;
    CModelo(const CModelo&) = default;
    // Copies definition, variables, results and options; the network, DEA and
    // non-linear blocks and the reserved fields of the target keep their values.
    CModelo& operator=(CModelo src);

    void Inicializar(int nv, int nvNum, int nd, int ndProj, int ne);
    void Limpar();
    // A model of other variables (room for 500 models) that keeps what the user set up in this
    // one: identification, page, password, regression search options and the considered and
    // validation row counts; nothing that was fitted. The dependent is decided as
    // DefinirDependente decides it from `dependente`; `anterior` is this model's dependent in the
    // new variables (-1 when it is gone) and `classeAnterior` as for DefinirDependente. Every
    // command that rebuilds the variables starts from it.
    CModelo ComVariaveis(const CModeloVariaveis& variaveis, int nd, int ndProj, int dependente, int anterior,
                         int classeAnterior = 0) const;

    bool Bloqueado() const { return Protegido && !Desbloqueado; }

    // Intercept of model i; 0 while not calculated.
    double GetModelResult(int i) const;
    // Slopes of model i (NvConsid - 1 values, independents in their order); zeros while not
    // calculated or when the column does not exist.
    Eigen::VectorXd ObterCoeficientes(int i) const;

    // Index maps between the variable spaces; -1 when nothing matches.
    int NumericToVarIndex(int k) const;
    int VarToNumericIndex(int v) const;
    int EnabledToVarIndex(int k) const;
    int IndependentToVarIndex(int k) const;
    int VarToEnabledIndex(int v) const;
    int VarToIndependentIndex(int v) const;
    int VarToTextIndex(int v) const;

    bool IsNumeric(int v) const;
    bool IsEnabled(int v) const;  // numeric and enabled

    // The one decision of the dependent, on every route that sets it (a new model, a worksheet,
    // a sibling file, the property sheet, the regression options): variable v when it is
    // numeric, else the current dependent while it is numeric and classified 7 ("Dependente"),
    // else the first numeric variable classified 7; none (-1) without one. Every fit reads the
    // dependent, so it is enabled and classified 7, and NvConsid counts the enabled variables
    // again. There is one dependent at a time: any other numeric variable classified 7 loses the
    // class, the previous dependent to the class it had before it became the dependent (1
    // "Quantitativa" when that is unknown), and the previous dependent leaves the fits (disabled)
    // until the user enables it again. classeAnterior is the class the new dependent had before
    // its caller already classified it 7 (the property sheet writes the class itself).
    void DefinirDependente(int v = -1, int classeAnterior = 0);
};
