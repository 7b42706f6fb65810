#include "CopiaModelo.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

namespace {

// Every working matrix and vector of the data object, in declaration order. The data object's
// layout is shared with the regression library and only grows at its end: the assertion below
// fails when a member is appended, so that it is added to these lists (or named as not copied).
using M = Eigen::MatrixXd CDadosModelo::*;
using V = Eigen::VectorXd CDadosModelo::*;
using N = NEWMAT::Matrix CDadosModelo::*;
constexpr N kNewmat[] = {&CDadosModelo::DEA1, &CDadosModelo::DEA2, &CDadosModelo::PesosBagging};
constexpr M kMatrizes[] = {
    &CDadosModelo::DadosNum,    &CDadosModelo::ReservaA,       &CDadosModelo::ReservaB,
    &CDadosModelo::ReservaC,    &CDadosModelo::DadosNumEscalados, &CDadosModelo::ReservaD,
    &CDadosModelo::Dados,       &CDadosModelo::ReservaE,       &CDadosModelo::DadosTransf,
    &CDadosModelo::DadosProj,   &CDadosModelo::DadosEscalados, &CDadosModelo::ReservaF,
    &CDadosModelo::DadosDEA,    &CDadosModelo::Y,              &CDadosModelo::X,
    &CDadosModelo::YTransf,     &CDadosModelo::XTransf,        &CDadosModelo::YEscalado,
    &CDadosModelo::XEscalado,   &CDadosModelo::ReservaG,       &CDadosModelo::ReservaH,
    &CDadosModelo::YProjTransf, &CDadosModelo::XProjTransf,    &CDadosModelo::YDEA,
    &CDadosModelo::XDEA,        &CDadosModelo::ReservaI};
constexpr V kVetores[] = {
    &CDadosModelo::Media,          &CDadosModelo::Minimo,         &CDadosModelo::Maximo,
    &CDadosModelo::MediaXTransf,   &CDadosModelo::MinimoXTransf,  &CDadosModelo::MaximoXTransf,
    &CDadosModelo::MediaEscalada,  &CDadosModelo::MinimoEscalado, &CDadosModelo::MaximoEscalado,
    &CDadosModelo::MediaXDEA,      &CDadosModelo::MinimoXDEA,     &CDadosModelo::MaximoXDEA};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// Erro is the last member: Modelo, the rows, Engine, Workbook and Erro are handled apart.
static_assert(offsetof(CDadosModelo, Erro) + sizeof(CErroArquivoModelo) == sizeof(CDadosModelo),
              "a member was appended to CDadosModelo: copy it in CCopiaModelo");
static_assert(offsetof(CDadosModelo, Dicotomica) + sizeof(Eigen::VectorXi) == offsetof(CDadosModelo, Engine),
              "a member was added among CDadosModelo's matrices: copy it in CCopiaModelo");
#pragma GCC diagnostic pop
static_assert(std::size(kMatrizes) == 26 && std::size(kVetores) == 12 && std::size(kNewmat) == 3);

void copiarMatrizes(const CDadosModelo& de, CDadosModelo& para)
{
    for (N n : kNewmat)
        para.*n = de.*n;
    for (M m : kMatrizes)
        para.*m = de.*m;
    for (V v : kVetores)
        para.*v = de.*v;
    para.Dicotomica = de.Dicotomica;
}

}  // namespace

CCopiaModelo::CCopiaModelo(const CModelo& modelo, const CDadosModelo& dados) : Modelo(modelo)
{
    Dados.Modelo = &Modelo;
    copiarMatrizes(dados, Dados);
    Dados.Linhas.reserve(dados.Linhas.size());
    for (const CLinhaDados* l : dados.Linhas)
        Dados.Linhas.push_back(l ? new CLinhaDados(*l) : nullptr);
    Dados.LinhasProjecao.reserve(dados.LinhasProjecao.size());
    for (const CLinhaProjecao* p : dados.LinhasProjecao)
        Dados.LinhasProjecao.push_back(p ? new CLinhaProjecao(*p) : nullptr);
}

void CCopiaModelo::DevolverDados(CDadosModelo& dados) const
{
    copiarMatrizes(Dados, dados);
    const std::size_t n = std::min(Dados.Linhas.size(), dados.Linhas.size());
    for (std::size_t i = 0; i < n; ++i)
        if (Dados.Linhas[i] && dados.Linhas[i])
            dados.Linhas[i]->ValoresPorModelo = Dados.Linhas[i]->ValoresPorModelo;
}
