/*
 * Carries one regression calculation from the caller's model and sample to the model's results
 * block. Constructing CCalculoRL does all the work: Executar has Preparar check and copy the
 * inputs, passes the copies to PesquisarModelos and hands the models found to
 * GravarModelosPesquisados. The model's results are written here only once the search has returned
 * a non-empty list, so an earlier exit writes nothing to them. The exported functions wrap the
 * class, stop exceptions at the C boundary and keep the message in a string per thread.
 */
#include "libs/regression/CalculoRL.h"

#include "model/DadosModelo.h"
#include "model/TextoUtf8.h"
#include "platform/threads/LoadedTls.h"

#include <exception>

namespace {

// Reads row `linha` of the first column, or 0 when the matrix has no such row or no column, so a
// block that was never sized yields zeros. `linha` must not be negative.
double Coluna0(const Eigen::MatrixXd& m, int linha)
{
    return (linha < m.rows() && m.cols() > 0) ? m(linha, 0) : 0.0;
}

}  // namespace

CCalculoRL::CCalculoRL(CModelo* modelo, CDadosModelo* dados, void* usuario, ProgressoCalculoRL progresso,
                       bool* resultado, int nThreads, ProgressoRecalculoRL recalculo)
    : m_pUsuario(usuario), m_pfnProgresso(progresso), m_pfnRecalculo(recalculo), m_pResultado(resultado),
      m_pModelo(modelo), m_pDados(dados), m_nThreads(nThreads)
{
    bool ok = false;
    try {
        ok = Executar();
    } catch (const std::exception&) {
        m_status = StatusPesquisa::Falha;
        m_mensagem = "Cálculo indeterminado !";
        ok = false;
    }
    // Written after the catch, so the caller's flag is set on failure too. An exception not
    // derived from std::exception skips this line and reaches the catch-all of
    // CalculaComRecalculo.
    if (m_pResultado) *m_pResultado = ok;
}

bool CCalculoRL::Preparar(CDadosPesquisa& d, CConfigPesquisa& cfg)
{
    CModelo& modelo = *m_pModelo;
    // Set before the checks so that each early return below reports invalid input; Executar
    // replaces it with the status of the search.
    m_status = StatusPesquisa::EntradaInvalida;
    // The sample must point back to this very model, and its statistics must succeed before Media,
    // Minimo and Maximo are copied below.
    if (m_pDados->Modelo != m_pModelo || !m_pDados->CalcularEstatisticasVariaveis()) {
        m_mensagem = "Número de dados insuficiente !";
        return false;
    }
    m_Opcoes = modelo.OpcoesRL;
    m_Resultados = modelo.Resultados;
    m_Variaveis = modelo.Variaveis;
    m_nVariaveis = m_Resultados.NvConsid;
    m_nLinhas = m_Resultados.NdConsid;
    m_nModelosMax = m_Opcoes.neModelos;
    // VarDep is an index among all variables, while the search counts enabled ones. With four
    // enabled variables the converted index must be 3.
    m_nVarDep = modelo.VarToEnabledIndex(m_Resultados.VarDep);
    const int h = m_nVariaveis;
    // The search takes the last enabled variable as the dependent; the program moves
    // it there before calling.
    if (h < 2 || m_nVarDep != h - 1) {
        m_mensagem = "A variável dependente deve ser a última variável habilitada.";
        return false;
    }
    if (m_Resultados.Ne < 1 || m_nModelosMax < 1) {
        m_mensagem = "Número de modelos inválido.";
        return false;
    }
    const CDadosModelo& dm = *m_pDados;
    if (dm.Dados.rows() != m_nLinhas || dm.Dados.cols() != h) {
        m_mensagem = "Número de dados insuficiente !";
        return false;
    }
    d.dados = dm.Dados;
    d.media = dm.Media;
    d.minimo = dm.Minimo;
    d.maximo = dm.Maximo;
    d.fixos.setZero(h);
    d.nomes.resize(static_cast<std::size_t>(h));
    // j counts enabled variables, but codes and names are stored by variable index v, hence the
    // conversion. An index out of range gives code 0 and leaves the name as resize made it.
    for (int j = 0; j < h; ++j) {
        const int v = modelo.EnabledToVarIndex(j);
        d.fixos(j) = (v >= 0 && v < m_Variaveis.TransformacaoRL.size()) ? m_Variaveis.TransformacaoRL(v) : 0;
        if (v >= 0 && static_cast<std::size_t>(v) < m_Variaveis.Nome.size())
            d.nomes[static_cast<std::size_t>(j)] = ParaUtf8(m_Variaveis.Nome[static_cast<std::size_t>(v)]);
    }
    // What the fit does not compute is carried from model column 0 as it stood.
    const Eigen::MatrixXd* carregados[9] = {&m_Resultados.ReservaM1, &m_Resultados.ReservaM2,
                                            &m_Resultados.ReservaM3, &m_Resultados.ReservaM4,
                                            &m_Resultados.ReservaM5, &m_Resultados.ReservaM6,
                                            &m_Resultados.ReservaM7, &m_Resultados.ReservaM8,
                                            &m_Resultados.ReservaM9};
    for (int k = 0; k < 9; ++k) d.carregados[k] = Coluna0(*carregados[k], 0);
    d.dw.resize(h);
    d.expoentes.resize(h);
    // DW and grau are read by enabled position j, not by v; rows they lack become 0.
    for (int j = 0; j < h; ++j) {
        d.dw(j) = Coluna0(m_Resultados.DW, j);
        d.expoentes(j) = Coluna0(m_Resultados.grau, j);
    }
    cfg.modo = m_Opcoes.Metodo;
    cfg.estimativa = m_Opcoes.SeleMod;
    for (int c = 0; c < 8; ++c) cfg.codigos[c] = m_Opcoes.Transformacoes[c];
    cfg.nModelos = m_nModelosMax;
    cfg.nThreads = m_nThreads;
    return true;
}

bool CCalculoRL::Executar()
{
    if (!m_pModelo || !m_pDados) {
        m_status = StatusPesquisa::EntradaInvalida;
        m_mensagem = "Modelo não informado.";
        return false;
    }
    CDadosPesquisa d;
    CConfigPesquisa cfg;
    if (!Preparar(d, cfg)) return false;

    FnProgresso progresso;
    // Both the user pointer and the callback are needed. Otherwise the function object stays empty
    // and the search gets no progress report to call.
    if (m_pUsuario && m_pfnProgresso) {
        progresso = [this](double total, double milesimos, double rReg, double rEst, int* cancelar) {
            // Cleared before each report, so a callback that leaves the flag alone means "go on"
            // and an earlier value is not carried over.
            m_nCancelar = 0;
            m_pfnProgresso(m_pUsuario, total, milesimos, rReg, rEst, &m_nCancelar);
            *cancelar = m_nCancelar;
        };
    }
    FnRecalculo recalculo;
    if (m_pUsuario && m_pfnRecalculo) {
        recalculo = [this](std::size_t feitos, std::size_t total, int* parar) {
            int p = 0;
            m_pfnRecalculo(m_pUsuario, static_cast<int>(feitos), static_cast<int>(total), &p);
            *parar = p;
        };
    }
    CResultadoPesquisa res = PesquisarModelos(d, cfg, progresso, recalculo);
    m_status = res.status;
    m_mensagem = res.mensagem;
    m_nDescartados = static_cast<int>(res.descartados);
    // A cancelled search passes this test because it may still hold models; the empty list is
    // dealt with next.
    if (res.status != StatusPesquisa::Concluida && res.status != StatusPesquisa::Cancelada) return false;

    // A cancelled search keeps the models it found, as far as their refit went; the model is
    // calculated with them. Cancelled before it found one, or before it refitted one, nothing was
    // calculated.
    if (res.lista.empty()) {
        m_mensagem = res.descartados > 0
                         ? "Cálculo cancelado antes de recalcular um dos modelos encontrados: o modelo ficou como estava."
                         : "Cálculo cancelado antes de encontrar um modelo.";
        return false;
    }
    CModeloResultados& r = m_pModelo->Resultados;
    GravarModelosPesquisados(r, res.lista);
    // The search writes no per-model value of a row, and those held belong to the models it
    // replaced: they go. Nothing is made per row per model here (at 9 999 models over 65 535 rows
    // that would be 5 GB of zeros between the stop and the return).
    for (const auto& l : m_pDados->Linhas)
        if (l) l->ValoresPorModelo.resize(0);
    r.Calculado = 1;
    r.NeSelec = 0;
    // Must follow GravarModelosPesquisados, which resets VarDep to -1. The enabled position is
    // turned back into a variable index.
    r.VarDep = m_pModelo->EnabledToVarIndex(m_nVarDep);
    // Puts back the options copied in Preparar, so the model holds those the search ran with even
    // if they changed meanwhile.
    m_pModelo->OpcoesRL = m_Opcoes;
    return true;
}

namespace {
// Its alignment is the library's whole thread-local block's (see LoadedTls.h).
alignas(kLoadedTlsAlign) thread_local std::string g_mensagem;
}

extern "C" bool CalculaComRecalculo(CModelo* modelo, CDadosModelo* dados, void* usuario, ProgressoCalculoRL progresso,
                                    ProgressoRecalculoRL recalculo, int* descartados)
{
    // Zeroed first so that a failure or an exception also leaves a defined count.
    if (descartados) *descartados = 0;
    // No exception may cross into the caller.
    try {
        bool resultado = false;
        CCalculoRL calculo(modelo, dados, usuario, progresso, &resultado, 0, recalculo);
        // Copied because the calculator dies on return. A cancelled search that still wrote models
        // counts as success, so its message is dropped and the discarded count is what tells of
        // models left out.
        g_mensagem = resultado ? std::string() : calculo.Mensagem();
        if (descartados) *descartados = calculo.Descartados();
        return resultado;
    } catch (...) {
        g_mensagem = "Cálculo indeterminado !";
        return false;
    }
}

extern "C" bool Calcula(CModelo* modelo, CDadosModelo* dados, void* usuario, ProgressoCalculoRL progresso)
{
    return CalculaComRecalculo(modelo, dados, usuario, progresso, nullptr, nullptr);
}

// The pointer belongs to this thread's string: the next calculation on the same thread may
// overwrite or free the text, so a caller that needs it longer must copy it.
extern "C" const char* CalculaMensagem() { return g_mensagem.c_str(); }
