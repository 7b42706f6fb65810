#include "CopiaModelo.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace {

// Every member of the data object, in declaration order, each in the list of how it is copied.
// The layout is shared with the regression library. The assertion below walks the whole list and
// fails when a member is added anywhere (or one moves), so that it is named here and copied (or
// named as handled apart).
#define QUORAL_NEWMAT(F) F(DEA1) F(DEA2) F(PesosBagging)
#define QUORAL_MATRIZES(F)                                                                                   \
    F(DadosNum) F(ReservaA) F(ReservaB) F(ReservaC) F(DadosNumEscalados) F(ReservaD) F(Dados) F(ReservaE)     \
    F(DadosTransf) F(DadosProj) F(DadosEscalados) F(ReservaF) F(DadosDEA) F(Y) F(X) F(YTransf) F(XTransf)     \
    F(YEscalado) F(XEscalado) F(ReservaG) F(ReservaH) F(YProjTransf) F(XProjTransf) F(YDEA) F(XDEA) F(ReservaI)
#define QUORAL_VETORES(F)                                                                                    \
    F(Media) F(Minimo) F(Maximo) F(MediaXTransf) F(MinimoXTransf) F(MaximoXTransf) F(MediaEscalada)          \
    F(MinimoEscalado) F(MaximoEscalado) F(MediaXDEA) F(MinimoXDEA) F(MaximoXDEA) F(Dicotomica)
// Modelo, the rows, Engine, Workbook and Erro are handled apart.
#define QUORAL_MEMBROS(F)                                                                                    \
    F(Modelo) QUORAL_NEWMAT(F) F(Linhas) F(LinhasProjecao) QUORAL_MATRIZES(F) QUORAL_VETORES(F) F(Engine)     \
    F(Workbook) F(Erro)

struct Lugar {
    std::size_t inicio, tamanho;
};

// Every member of a row; the values per model stay out of the copy.
#define QUORAL_LINHA_COPIADA(F) F(Valores) F(Textos) F(Excluida) F(Reserva1) F(Reserva2) F(Tipo)
#define QUORAL_LINHA(F) F(Valores) F(ValoresPorModelo) F(Textos) F(Excluida) F(Reserva1) F(Reserva2) F(Tipo)

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
#define QUORAL_LUGAR(m) Lugar{offsetof(CDadosModelo, m), sizeof(CDadosModelo::m)},
constexpr Lugar kLugares[] = {QUORAL_MEMBROS(QUORAL_LUGAR)};
#undef QUORAL_LUGAR
#define QUORAL_LUGAR(m) Lugar{offsetof(CLinhaDados, m), sizeof(CLinhaDados::m)},
constexpr Lugar kLugaresLinha[] = {QUORAL_LINHA(QUORAL_LUGAR)};
#undef QUORAL_LUGAR
#pragma GCC diagnostic pop

// Each member begins where the one before it ends, and the last ends the object but for its
// closing padding (less than its alignment): no member lies between or after them that the list
// does not name.
template <std::size_t N>
constexpr bool membrosListados(const Lugar (&lugares)[N], std::size_t tamanho, std::size_t alinhamento)
{
    std::size_t fim = 0;
    for (const Lugar& l : lugares) {
        if (l.inicio != fim)
            return false;
        fim = l.inicio + l.tamanho;
    }
    return fim <= tamanho && tamanho - fim < alinhamento;
}
static_assert(membrosListados(kLugares, sizeof(CDadosModelo), 1),
              "CDadosModelo has a member this file does not name: copy it in CCopiaModelo");
static_assert(membrosListados(kLugaresLinha, sizeof(CLinhaDados), alignof(CLinhaDados)),
              "CLinhaDados has a member this file does not name: copy it in CCopiaModelo");

void copiarMatrizes(const CDadosModelo& de, CDadosModelo& para)
{
#define QUORAL_COPIAR(m) para.m = de.m;
    QUORAL_NEWMAT(QUORAL_COPIAR)
    QUORAL_MATRIZES(QUORAL_COPIAR)
    QUORAL_VETORES(QUORAL_COPIAR)
#undef QUORAL_COPIAR
}

void moverMatrizes(CDadosModelo& de, CDadosModelo& para)
{
#define QUORAL_COPIAR(m) para.m = de.m;
#define QUORAL_MOVER(m) para.m = std::move(de.m);
    QUORAL_NEWMAT(QUORAL_COPIAR)
    QUORAL_MATRIZES(QUORAL_MOVER)
    QUORAL_VETORES(QUORAL_MOVER)
#undef QUORAL_MOVER
#undef QUORAL_COPIAR
}

}  // namespace

CCopiaModelo::CCopiaModelo(const CModelo& modelo, const CDadosModelo& dados) : Modelo(modelo)
{
    Dados.Modelo = &Modelo;
    copiarMatrizes(dados, Dados);
    Dados.Linhas.reserve(dados.Linhas.size());
    for (const auto& l : dados.Linhas) {
        if (!l) {
            Dados.Linhas.push_back(nullptr);
            continue;
        }
        auto linha = std::make_unique<CLinhaDados>();
#define QUORAL_COPIAR(m) linha->m = l->m;
        QUORAL_LINHA_COPIADA(QUORAL_COPIAR)
#undef QUORAL_COPIAR
        Dados.Linhas.push_back(std::move(linha));
    }
    Dados.LinhasProjecao.reserve(dados.LinhasProjecao.size());
    for (const auto& p : dados.LinhasProjecao)
        Dados.LinhasProjecao.push_back(p ? std::make_unique<CLinhaProjecao>(*p) : nullptr);
}

void CCopiaModelo::DevolverDados(CDadosModelo& dados)
{
    moverMatrizes(Dados, dados);
    const std::size_t n = std::min(Dados.Linhas.size(), dados.Linhas.size());
    for (std::size_t i = 0; i < n; ++i)
        if (Dados.Linhas[i] && dados.Linhas[i] && Dados.Linhas[i]->ValoresPorModelo.size() > 0)
            dados.Linhas[i]->ValoresPorModelo = std::move(Dados.Linhas[i]->ValoresPorModelo);
}
