// Where every label and value of the .vtq model file lives: thirteen sheets, each value at a
// fixed cell or in a block that starts at a fixed cell. Rows and columns count from 1, as the
// spreadsheet engine takes them. The writer and the reader of the file (ArquivoModelo.cpp) take
// their cells from these tables alone.
#pragma once

#include "Modelo.h"

#include <array>
#include <string_view>
#include <utility>

namespace vtq {

// The sheets in workbook order (a sheet's number is its position).
enum Folha : int { Version = 1, Page, Var, Model, Options, RL, RNA, RNL, DEA, WHeight, WBagging, Data, Proj };
inline constexpr std::array kNomesFolhas = {"Version", "Page", "Var", "Model", "Options", "RL", "RNA",
                                            "RNL", "DEA", "WHeight", "WBagging", "Data", "Proj"};
inline constexpr int kFolhas = Proj;
static_assert(kNomesFolhas.size() == kFolhas);

// Sheet "Version": a label a row down column A, its value beside it in column B.
namespace version {
enum Linha : int {
    Aplicacao = 1, Pacote, Versao, Subversao, Copyright, Autor, DataCriacao, Senha, TipoSenha, Nome, Descricao,
    AreaConcentracao, Tipologia
};
inline constexpr int kColunaRotulo = 1, kColunaValor = 2;
inline constexpr std::array kRotulos = {"Application", "Packge", "Version", "Subversion", "Copyright",
                                        "Autor Modelo", "Data Criação", "Senha", "Tipo Senha", "Nome do Modelo",
                                        "Descrição do Modelo", "Área de Concentração", "Tipologia"};
static_assert(kRotulos.size() == Tipologia);
// The values every file carries in the first five rows.
inline constexpr const char* kAplicacao = "Vantro";
inline constexpr const char* kPacote = "Home";
inline constexpr int kVersao = 1;
inline constexpr double kSubversao = 0.1;
inline constexpr const char* kCopyright = "Quoral";
}  // namespace version

// Sheet "Page": a label a row down column A, its value beside it in column B.
namespace page {
enum Linha : int {
    Cabecalho = 1, Rodape, MargemEsq, MargemDir, MargemSup, MargemInf, MargemCab, MargemRod, DataImpressao,
    NumeroPagina
};
inline constexpr int kColunaRotulo = 1, kColunaValor = 2;
inline constexpr int kMargens = MargemRod - MargemEsq + 1;  // left, right, top, bottom, header, footer
inline constexpr std::array kRotulos = {"Cabeçalho", "Rodapé", "m_Esq", "m_Dir", "m_Sup",
                                        "m_Inf", "m_Cab", "m_Rod", "Data Impressão", "Número da Página"};
static_assert(kRotulos.size() == NumeroPagina);
}  // namespace page

// Sheet "Var": the labels along row 1, then a row per variable with a field a column.
namespace var {
enum Coluna : int {
    Nome = 1, Descricao, Tipo, Crescimento, Classificacao, Continua, Decimais, Habilitada, Unitario, VarVinculada,
    LarguraColuna, TransformacaoRL
};
inline constexpr int kLinhaRotulos = 1;
inline constexpr int kPrimeiraLinha = 2;  // the first variable's row
inline constexpr std::array kRotulos = {"Nome", "Descrição", "Tipo", "Crescimento", "Classificação", "Continua",
                                        "Decimais", "Habilitada", "Unitário", "VarVinculada", "LarguraColuna",
                                        "Transformacao RL"};
static_assert(kRotulos.size() == TransformacaoRL);
// The integer columns, each with its field.
inline constexpr std::pair<int, Eigen::VectorXi CModeloVariaveis::*> kColunasInteiras[] = {
    {Tipo, &CModeloVariaveis::Tipo},
    {Crescimento, &CModeloVariaveis::Crescimento},
    {Classificacao, &CModeloVariaveis::Classificacao},
    {Continua, &CModeloVariaveis::Continua},
    {Decimais, &CModeloVariaveis::Decimais},
    {Habilitada, &CModeloVariaveis::Habilitada},
    {Unitario, &CModeloVariaveis::Unitario},
    {VarVinculada, &CModeloVariaveis::VarVinculada},
    {LarguraColuna, &CModeloVariaveis::LarguraColuna},
    {TransformacaoRL, &CModeloVariaveis::TransformacaoRL}};
}  // namespace var

// The methods heading columns B to F of sheets "Model" and "Options" (row 1).
enum ColunaMetodo : int { ColunaRL = 2, ColunaFE, ColunaRNL, ColunaRNA, ColunaDEA };
inline constexpr int kLinhaMetodos = 1;
inline constexpr std::array kMetodos = {"RL", "FE", "RNL", "RNA", "DEA"};
static_assert(kMetodos.size() == ColunaDEA - ColunaRL + 1);

// Sheet "Model": the counts a row down column B, labelled in column A down to "Var Dep"; row
// "Calculado" holds each method's flag in its column; the last two rows carry no label.
namespace model {
enum Linha : int { Nd = 2, NdConsid, NdProj, NdValid, Nv, NvConsid, NvNum, Ne, NeSelec, Calculado, VarDep, Metodo, SeleMod };
inline constexpr int kColunaRotulo = 1, kColunaValor = 2;
inline constexpr std::array kRotulos = {"Nd", "NdConsid", "NdProj", "NdValid", "Nv", "NvConsid",
                                        "NvNum", "Ne", "NeSelec", "Calculado", "Var Dep"};
static_assert(kRotulos.size() == VarDep - Nd + 1);
}  // namespace model

// Sheet "Options": the linear-regression options a row down column B, labelled in column A.
namespace options {
enum Linha : int {
    VarDep = 2, Metodo, SeleMod, MQ_MV, TransfX, TransfInvX, TransfLnX, TransfX2, TransfInvX2, TransfRaiz,
    TransfInvRaiz, SaidaLinear, Bagging, Prune, NeModelos
};
inline constexpr int kColunaRotulo = 1, kColunaValor = 2;
// Transformation k (1 to 7; 0, the identity, is not stored) in row TransfX + k - 1.
inline constexpr int kTransformacoes = TransfInvRaiz - TransfX + 1;
inline constexpr std::array kRotulos = {"Var Dep", "Metodo", "SeleMod", "MQ_MV", "x",
                                        "1/x", "Ln(x)", "x2", "1/x2", "x(1/2)",
                                        "1/x(1/2)", "Saida Linear", "Bagging", "Prune", "neModelos"};
static_assert(kRotulos.size() == NeModelos - VarDep + 1);
}  // namespace options

// Sheet "RL", written for a calculated model of Ne models: eight blocks of Ne rows (a row per model,
// a column per considered variable from column B, the block's label in column A of its first row),
// three labels, a blank row, then a row of statistics per model.
namespace rl {
enum Bloco : int { EQ = 0, T, B, Stdt, DW, Grau, CrescReg, CrescEst };
inline constexpr int kBlocos = CrescEst + 1;
inline constexpr std::array kRotulosBlocos = {"EQ", "t", "b", "stdt", "DW", "grau", "crescReg", "crescEst"};
static_assert(kRotulosBlocos.size() == kBlocos);
// The blocks of reals, each with its matrix (block EQ holds the integer transformation codes).
inline constexpr std::pair<int, Eigen::MatrixXd CModeloResultados::*> kBlocosReais[] = {
    {T, &CModeloResultados::t},       {B, &CModeloResultados::b},       {Stdt, &CModeloResultados::stdt},
    {DW, &CModeloResultados::DW},     {Grau, &CModeloResultados::grau}, {CrescReg, &CModeloResultados::crescReg},
    {CrescEst, &CModeloResultados::crescEst}};
inline constexpr int kColunaRotulo = 1;
inline constexpr int kPrimeiraColuna = 2;  // the first considered variable's column
// Blocks from this one on have no row for the intercept (the last considered variable).
inline constexpr int kPrimeiroBlocoSemConstante = CrescReg;
inline constexpr std::array kRotulosFim = {"transf", "nClasses", "dis_cont"};
// Columns of a statistics row: the statistics from column A, then the three normality
// percentages, then the outlier count.
inline constexpr int kColunaEstatisticas = 1;
inline constexpr int kColunaNormalidade = kColunaEstatisticas + CModeloResultados::NumEstatisticas;
inline constexpr int kNormalidade = 3;
inline constexpr int kColunaOutliers = kColunaNormalidade + kNormalidade;

constexpr long long LinhaBloco(int bloco, int ne, int modelo)
{
    return static_cast<long long>(bloco) * ne + modelo + 1;
}
constexpr long long LinhaRotuloFim(int i, int ne)
{
    return LinhaBloco(kBlocos, ne, 0) + i;
}
constexpr long long LinhaEstatisticas(int ne, int modelo)
{
    return LinhaRotuloFim(static_cast<int>(kRotulosFim.size()), ne) + 1 + modelo;
}
}  // namespace rl

// Sheet "RNA": the network's fields a row down column B, labelled in column A; two rows hold the
// bounds of the considered variables along the row from column B.
namespace rna {
struct Campo
{
    const char* rotulo;
    int CModeloRNA::*inteiro = nullptr;
    double CModeloRNA::*real = nullptr;
    bool inteiroComoReal = false;  // an integer field stored as a real cell
};
inline constexpr int kColunaRotulo = 1, kColunaValor = 2;
inline constexpr std::array kCampos = {
    Campo{"nvEntrada", &CModeloRNA::nvEntrada}, Campo{"nvSaida", &CModeloRNA::nvSaida},
    Campo{"NEUROh", &CModeloRNA::NEUROh}, Campo{"funcao", &CModeloRNA::funcao}, Campo{"OUTh", &CModeloRNA::OUTh},
    Campo{"k", &CModeloRNA::k}, Campo{"k_total", &CModeloRNA::k_total}, Campo{"sw", &CModeloRNA::sw},
    Campo{"Aleatoria", &CModeloRNA::Aleatoria}, Campo{"bagging", &CModeloRNA::bagging},
    Campo{"nRNAS", &CModeloRNA::nRNAS}, Campo{"bag_k", &CModeloRNA::bag_k},
    Campo{"bag_OUTh", &CModeloRNA::bag_OUTh}, Campo{"bag_NEUROh", &CModeloRNA::bag_NEUROh},
    Campo{"bag_toler", nullptr, &CModeloRNA::bag_toler}, Campo{"bag_ep", nullptr, &CModeloRNA::bag_ep},
    Campo{"bag_FatorConv", nullptr, &CModeloRNA::bag_FatorConv},
    Campo{"m_bRNA_linear_S", &CModeloRNA::m_bRNA_linear_S}, Campo{"m_bCalculadoDEA", &CModeloRNA::m_bCalculadoDEA},
    Campo{"m_bRNA_DEA", &CModeloRNA::m_bRNA_DEA}, Campo{"r2", nullptr, &CModeloRNA::r2},
    Campo{"toler", nullptr, &CModeloRNA::toler}, Campo{"ep", nullptr, &CModeloRNA::ep},
    Campo{"FatorConv", nullptr, &CModeloRNA::FatorConv}, Campo{"Momentum_RNA", nullptr, &CModeloRNA::Momentum_RNA},
    Campo{"epVal", nullptr, &CModeloRNA::epVal}, Campo{"DPRNA", nullptr, &CModeloRNA::DPRNA},
    Campo{"R2RNA", nullptr, &CModeloRNA::R2RNA}, Campo{"fRNA", nullptr, &CModeloRNA::fRNA},
    Campo{"lInf(Nv)"}, Campo{"lSup(Nv)"},
    Campo{"infolevel", &CModeloRNA::infolevel, nullptr, true}, Campo{"maxiter", &CModeloRNA::maxiter, nullptr, true},
    Campo{"critmin", nullptr, &CModeloRNA::critmin}, Campo{"critterm", nullptr, &CModeloRNA::critterm},
    Campo{"gradterm", nullptr, &CModeloRNA::gradterm}, Campo{"paramterm", nullptr, &CModeloRNA::paramterm},
    Campo{"D", nullptr, &CModeloRNA::D}, Campo{"lambda", nullptr, &CModeloRNA::lambda},
    Campo{"eta", nullptr, &CModeloRNA::eta}, Campo{"alph", nullptr, &CModeloRNA::alph},
    Campo{"fflambda", nullptr, &CModeloRNA::fflambda}, Campo{"p0", nullptr, &CModeloRNA::p0},
    Campo{"alpha_min", nullptr, &CModeloRNA::alpha_min}, Campo{"alpha_max", nullptr, &CModeloRNA::alpha_max},
    Campo{"eflambda", nullptr, &CModeloRNA::eflambda}, Campo{"alpha", nullptr, &CModeloRNA::alpha},
    Campo{"beta", nullptr, &CModeloRNA::beta}, Campo{"delta", nullptr, &CModeloRNA::delta},
    Campo{"skip", &CModeloRNA::skip}, Campo{"repeat", &CModeloRNA::repeat}, Campo{"metodo", &CModeloRNA::metodo}};
// Field i in row i + 1.
constexpr int Linha(std::size_t campo)
{
    return static_cast<int>(campo) + 1;
}
inline constexpr int kLinhaLInf = 30, kLinhaLSup = 31;
static_assert(std::string_view(kCampos[kLinhaLInf - 1].rotulo) == "lInf(Nv)");
static_assert(std::string_view(kCampos[kLinhaLSup - 1].rotulo) == "lSup(Nv)");
inline constexpr int kPrimeiraColunaLimites = 2;  // the first considered variable's bound
}  // namespace rna

// Sheet "RNL": a label a row down column A; the scalars in column B, the vectors along their row
// from column B.
namespace rnl {
enum Linha : int { Iteracoes = 1, Metodo, Opcoes, Info };
inline constexpr int kColunaRotulo = 1, kColunaValor = 2;
inline constexpr int kOpcoes = 5, kInfo = 9;
inline constexpr std::array kRotulos = {"Iterações", "Metodo", "Opções", "Info"};
static_assert(kRotulos.size() == Info);
}  // namespace rnl

// Sheet "DEA": two labels along row 1; a row per considered variable (its transformation) and a
// row per considered data row (its two efficiencies), both from row 1.
namespace dea {
inline constexpr int kLinhaRotulos = 1, kPrimeiraColunaRotulos = 1;
inline constexpr std::array kRotulos = {"Opção", "R2"};
enum Coluna : int { Transformacao = 3, DEA1, DEA2 };
inline constexpr int kPrimeiraLinha = 1;
}  // namespace dea

// Sheet "WHeight": the NEUROh rows of W1 from A1 (a column per considered variable), then the one
// row of W2 (NEUROh + 1 weights). Sheet "WBagging": the bagged networks' weights from A1, a column
// per network.
namespace pesos {
inline constexpr int kPrimeiraLinha = 1, kPrimeiraColuna = 1;
}  // namespace pesos

// Sheets "Data" and "Proj": a row per data row (projection item) from row 1. A data row starts with
// its considered flag and its kind; the variables follow a column each, from column C in "Data"
// and column A in "Proj".
namespace dados {
inline constexpr int kPrimeiraLinha = 1;
enum Coluna : int { Considerada = 1, Tipo, PrimeiraVariavel };
inline constexpr int kPrimeiraVariavelProjecao = 1;
}  // namespace dados

}  // namespace vtq
