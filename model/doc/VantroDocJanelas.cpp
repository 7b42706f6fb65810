// The model document's window, dialog and export commands, and the two uses of the model
// property sheet (a new model, the properties of the open one).

#include "VantroDoc.h"

#include "InputSenha.h"
#include "ModelDocStrings.h"
#include "ModelWindows.h"
#include "Notificacoes.h"
#include "ValidarView.h"

#include "framework/Application.h"
#include "framework/ChildFrame.h"
#include "framework/DocTemplate.h"
#include "framework/FileDialog.h"
#include "framework/Launcher.h"
#include "framework/MessageBox.h"
#include "framework/ProgramFolder.h"
#include "framework/ProgressDialog.h"
#include "framework/StringTable.h"
#include "model/ListaVariaveis.h"
#include "model/SenhaModelo.h"
#include "platform/files/ReadOnly.h"
#include "widgets/CommandBars.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>

namespace {

using modeldoc::windows;

int contarNumericas(const CModeloVariaveis& v)
{
    int n = 0;
    for (Eigen::Index i = 0; i < v.Tipo.size(); ++i)
        if (v.Tipo[i] != 2)
            ++n;
    return n;
}

// The ordinal of variable v among the variables of its kind (numeric or text).
int ordinalNoTipo(const CModeloVariaveis& vars, int v)
{
    const bool texto = vars.Tipo[v] == 2;
    int n = 0;
    for (int i = 0; i < v; ++i)
        if ((vars.Tipo[i] == 2) == texto)
            ++n;
    return n;
}

std::filesystem::path caminhoCatalogo()
{
    return QDir(fw::ProgramFolder()).filePath(QStringLiteral("ListaVar.dat")).toStdString();
}

}  // namespace

// ---- New model

bool CVantroDoc::OnNewDocument()
{
    if (!fw::Document::OnNewDocument())
        return false;
    limparJanelas();
    if (!motorDisponivel())
        return false;
    const auto sheet = windows().Find(modeldoc::PropModelSheet);
    if (!sheet)
        return false;
    CListaVariaveis catalogo(caminhoCatalogo(), m_Dados.Engine);
    if (!catalogo.Erro.empty())
        fw::AfxMessageBox(QString::fromStdWString(catalogo.Erro), fw::MB_ICONEXCLAMATION);
    modeldoc::CPropModelSheetDados dados;
    dados.Aparencia = 6;
    dados.Catalogo = &catalogo;
    dados.Identificacao.AreaConcentracao = 1;
    dados.Identificacao.Tipologia = 1;
    if (sheet(dados) == fw::IDCANCEL)
        return false;

    const int n = int(dados.Variaveis.Nome.size());
    m_Modelo.Inicializar(n, contarNumericas(dados.Variaveis), 1, 1, 500);
    m_Modelo.Identificacao = dados.Identificacao;
    m_Modelo.Variaveis = dados.Variaveis;
    m_Modelo.Senha = SenhaParaArquivo(dados.Senha);
    m_Modelo.Protegido = dados.Protegido;
    m_Modelo.TipoSenha = dados.TipoSenha;
    m_Modelo.Desbloqueado = dados.Desbloqueado;
    m_Modelo.Variaveis.VarVinculada.setConstant(n, -1);
    m_Modelo.DefinirDependente();
    m_Dados.Modelo = &m_Modelo;
    m_Dados.LimparLinhas(true, true);
    m_Dados.Inicializar(&m_Modelo, true, true);
    ++m_nGeracaoVariaveis;
    ++m_nGeracaoLinhas;

    SetModifiedFlag(true);
    if (!SaveModified() || IsModified())
        return false;
    // The data editor of this model opens once it is in its window.
    fw::postCommand(this, 34092);
    return true;
}

// ---- Windows

void CVantroDoc::OnEditarDados()
{
    // Without its password the sample is not to be changed.
    if (!GuardaBloqueio())
        return;
    // An open data window comes to the front as it is: its edits are no reason to ask.
    if (m_pFrameDados) {
        m_pFrameDados->ActivateFrame();
        return;
    }
    if (!fecharJanela(m_pFrameOperarDados) || !fecharJanela(m_pFrameProjecao) || !GuardaSalvo())
        return;
    abrirJanela(m_pFrameDados, modeldoc::DadosViewTab, &modeldoc::DadosFrame, &m_pViewDados);
}

void CVantroDoc::OnOperarDados()
{
    if (!GuardaBloqueio())
        return;
    if (m_pFrameOperarDados) {
        m_pFrameOperarDados->ActivateFrame();
        return;
    }
    if (!fecharJanela(m_pFrameProjecao) || !fecharJanela(m_pFrameDados) || !GuardaSalvo())
        return;
    abrirJanela(m_pFrameOperarDados, modeldoc::FilterBarGridView, &modeldoc::FilterBarGridFrame, &m_pViewOperarDados);
}

bool CVantroDoc::ComRegressao(const QString& oQue)
{
    if (m_Modelo.Resultados.Calculado > 0)
        return true;
    fw::AfxMessageBox(fw::FormatString(modeldoc::IDS_SEM_REGRESSAO, {oQue}), fw::MB_ICONINFORMATION);
    return false;
}

void CVantroDoc::OnProjetar()
{
    if (m_pFrameProjecao) {
        m_pFrameProjecao->ActivateFrame();
        return;
    }
    if (!ComRegressao(QStringLiteral("A projeção de valores")))
        return;
    if (!fecharJanela(m_pFrameDados) || !fecharJanela(m_pFrameOperarDados) || m_Modelo.Resultados.Calculado <= 0)
        return;
    abrirJanela(m_pFrameProjecao, modeldoc::ProjetarTabView, &modeldoc::ProjetarFrame, &m_pViewProjecao);
}

void CVantroDoc::OnExibirVariaveis()
{
    if (m_pFrameVariaveis) {
        m_pFrameVariaveis->ActivateFrame();
        return;
    }
    if (m_Modelo.Resultados.NvConsid < 2 || m_Modelo.Resultados.NdConsid < 1) {
        fw::AfxMessageBox(6349, fw::MB_ICONERROR);
        return;
    }
    abrirJanela(m_pFrameVariaveis, modeldoc::ExibirVariaveisTab);
}

void CVantroDoc::OnResiduos() { abrirNoMetodo(m_pFrameResiduos, modeldoc::ResiduosViewTab); }
void CVantroDoc::OnPCA() { abrirJanela(m_pFramePCA, modeldoc::PCAView); }
void CVantroDoc::OnEquacao() { abrirNoMetodo(m_pFrameEquacao, modeldoc::EquacaoViewTab); }
void CVantroDoc::OnAderencia() { abrirNoMetodo(m_pFrameAderencia, modeldoc::ValoresAjustadosTab); }

namespace {

// The method of the ribbon group that gave the running command (the groups of the tools tab).
modeldoc::MetodoAjuste metodoDoComando()
{
    switch (kit::firingRibbonGroup()) {
    case 418: return modeldoc::MetodoAjuste::Linear;
    case 415: return modeldoc::MetodoAjuste::NaoLinear;
    case 437: return modeldoc::MetodoAjuste::Rede;
    case 438: return modeldoc::MetodoAjuste::Envoltoria;
    default: return modeldoc::MetodoAjuste::Nenhum;
    }
}

}  // namespace

void CVantroDoc::abrirNoMetodo(QPointer<fw::ChildFrame>& frame, const modeldoc::ViewKey& viewEntry)
{
    abrirNoMetodo(frame, viewEntry, metodoDoComando());
}

void CVantroDoc::abrirNoMetodo(QPointer<fw::ChildFrame>& frame, const modeldoc::ViewKey& viewEntry,
                               modeldoc::MetodoAjuste metodo)
{
    if (!abrirJanela(frame, viewEntry) || !frame || metodo == modeldoc::MetodoAjuste::Nenhum)
        return;
    for (fw::View* view : frame->views())
        if (auto* janela = dynamic_cast<modeldoc::IJanelaMetodos*>(view)) {
            janela->MostrarMetodo(metodo);
            return;
        }
}
void CVantroDoc::OnCorrelacoes() { abrirJanela(m_pFrameCorrelacoes, modeldoc::CorrelacoesView); }
void CVantroDoc::OnGraficoVariaveis() { abrirJanela(m_pFrameGrafico, modeldoc::GraficoVariaveis); }
void CVantroDoc::OnDistribuicaoFrequencia() { abrirJanela(m_pFrameDistribuicao, modeldoc::DistFrequencia); }

void CVantroDoc::OnValidarModelo()
{
    abrirJanela(
        m_pFrameValidacao, [](fw::Document* d) { return new CValidarView(static_cast<CVantroDoc*>(d)); }, nullptr,
        nullptr);
}

// ---- Dialogs

void CVantroDoc::OnRenomear()
{
    // The rename changes the model's variables: not while it is locked.
    if (!GuardaBloqueio())
        return;
    const auto dialog = windows().Find(modeldoc::AlterarNome);
    if (!dialog)
        return;
    dialog(this);
    ModeloAlterado();
    UpdateAllViews(nullptr, 2);
}

void CVantroDoc::OnOperarVariaveis()
{
    const auto dialog = windows().Find(modeldoc::OperarVarDlg);
    if (!GuardaBloqueio() || !dialog)
        return;
    // The dialog appends the new variable and rebuilds every row.
    AlterarEstrutura(EstruturaVariaveis | EstruturaLinhas, [&] { return dialog(this) == fw::IDOK; });
}

void CVantroDoc::OnAnaliseVariancia()
{
    if (const auto dialog = windows().Find(modeldoc::AnaliseVarianciaDlg))
        dialog(this);
}

void CVantroDoc::OnOutliers()
{
    if (const auto dialog = windows().Find(modeldoc::Outliers))
        dialog(this);
}

void CVantroDoc::OnResultados()
{
    const auto relatorio = windows().Find(modeldoc::RelatorioEstatistico);
    if (!relatorio)
        return;
    if (!relatorio(this))
        fw::AfxMessageBox(6348);
}

void CVantroDoc::OnDesprotegerModelo()
{
    CInputSenha prompt(&m_Modelo);
    if (prompt.DoModal() != fw::IDOK)
        return;
    m_Modelo.Desbloqueado = true;
    SaveModified();
    UpdateAllViews(nullptr, 0);
}

void CVantroDoc::OnEnviar()
{
    if (GetPathName().isEmpty() || !SalvarPrimeiro())
        return;
    QString motivo;
    if (!fw::StartDetached(QStringLiteral("xdg-email"), {QStringLiteral("--attach"), GetPathName()}, QString(), &motivo))
        fw::AfxMessageBox(fw::LoadString(modeldoc::IDS_ENVIAR_FALHOU) + QStringLiteral("\n\nMotivo: ") + motivo,
                          fw::MB_ICONEXCLAMATION);
}

// ---- Exports

namespace {

// The name proposed for an export: the title cut before its first point (unless it starts
// with one), in the model's folder.
QString nomeProposto(const CVantroDoc& doc)
{
    QString nome = doc.GetTitle();
    const int ponto = nome.indexOf(u'.');
    if (ponto > 0)
        nome.truncate(ponto);
    const QString pasta = QFileInfo(doc.GetPathName()).absolutePath();
    return doc.GetPathName().isEmpty() ? nome : QDir(pasta).filePath(nome);
}

// Asks for the target of an export until it is not the model's own file; empty when cancelled.
// A target that exists and cannot be written is refused with 6342.
QString escolherDestino(const CVantroDoc& doc, const QString& filtro, const QString& extensao)
{
    const QString proposto = nomeProposto(doc);
    const QString proprio = fw::normalizedPath(doc.GetPathName());
    // The model's own name is refused as the user chose it, before the export's extension is
    // added and before any question about replacing it.
    const auto naoProprio = [&proprio](const QString& escolhido) {
        if (proprio.isEmpty() || fw::normalizedPath(escolhido) != proprio)
            return true;
        fw::AfxMessageBox(6343);
        return false;
    };
    const QString path =
        fw::GetSaveFileName(fw::LoadString(fw::AFX_IDS_SAVEFILE), proposto, filtro, extensao, naoProprio);
    if (path.isEmpty())
        return QString();
    // Looked at aside, as long as the folder takes to answer, the window answering.
    const auto recusado = std::make_shared<std::atomic<bool>>(false);
    if (!fw::waitAsideShown(QStringLiteral("Exportar modelo"),
                            QStringLiteral("Verificando o arquivo \"%1\" ... Aguarde!").arg(QFileInfo(path).fileName()),
                            [recusado, path](const std::function<bool()>&) {
                                const QFileInfo alvo(path);
                                *recusado = alvo.exists()
                                            && (!alvo.isFile() || files::markedReadOnly(QFile::encodeName(path).toStdString()));
                            }))
        return QString();
    if (*recusado) {
        fw::AfxMessageBox(6342);
        return QString();
    }
    return path;
}

// Why an export failed, as its writer recorded it; nothing when the user cancelled it.
void mostrarFalhaExportacao(const CErroArquivoModelo& erro, const QString& path)
{
    if (erro.Cancelado)
        return;
    QString texto = QStringLiteral("Não foi possível criar o arquivo \"%1\".").arg(QDir::toNativeSeparators(path));
    const QString motivo = erro.Mensagem ? fw::LoadString(erro.Mensagem) : QString::fromStdWString(erro.Texto);
    if (!motivo.isEmpty())
        texto += QLatin1Char('\n') + motivo;
    fw::AfxMessageBox(texto, fw::MB_ICONERROR);
}

}  // namespace

void CVantroDoc::OnExportarExcel()
{
    const auto exportar = windows().Find(modeldoc::ExportarExcel);
    if (!exportar || !SalvarPrimeiro())
        return;
    // The engine writes .xlsx workbooks only.
    const QString path =
        escolherDestino(*this, QStringLiteral("Microsoft Excel 2007-2010 (*.xlsx)"), QStringLiteral("xlsx"));
    if (path.isEmpty())
        return;
    m_Dados.Erro = {};
    if (!exportar(m_Dados, path))
        mostrarFalhaExportacao(m_Dados.Erro, path);
}

void CVantroDoc::OnExportarMelkon()
{
    exportarIrmao(true);
}

void CVantroDoc::OnExportarTordivex()
{
    exportarIrmao(false);
}

void CVantroDoc::exportarIrmao(bool melkon)
{
    const auto exportar = windows().Find(melkon ? modeldoc::ExportarModeloMelkon : modeldoc::ExportarModeloTordivex);
    if (!exportar || !SalvarPrimeiro())
        return;
    const CModeloResultados& r = m_Modelo.Resultados;
    if (r.Nd > 64000 || r.NvNum > (melkon ? 40 : 60)) {
        fw::AfxMessageBox(melkon ? 6346 : 6347, fw::MB_ICONERROR);
        return;
    }
    if (r.VarDep < 0) {
        fw::AfxMessageBox(modeldoc::IDS_DEP_NAO_DEFINIDA, fw::MB_ICONERROR);
        return;
    }
    if (r.Calculado > 0 && r.Ne > 100) {
        fw::AfxMessageBox(melkon ? modeldoc::IDS_LIMITE_EQUACOES_MELKON : modeldoc::IDS_LIMITE_EQUACOES_TORDIVEX,
                          fw::MB_ICONERROR);
        return;
    }
    const QString path = melkon ? escolherDestino(*this, QStringLiteral("Melkon Windows (*.mlk)"), QStringLiteral("mlk"))
                                : escolherDestino(*this, QStringLiteral("Tordivex Windows (*.tdx)"), QStringLiteral("tdx"));
    if (path.isEmpty())
        return;
    std::vector<int> mapeamento(6, -1);
    if (r.NvNum < r.Nv) {
        const auto dialogo = windows().Find(modeldoc::ExportarDlg);
        if (!dialogo)
            return;
        dialogo(this, mapeamento);
    }
    m_Dados.Erro = {};
    if (exportar(m_Modelo, m_Dados, path, mapeamento))
        fw::AfxMessageBox(6350);
    else
        mostrarFalhaExportacao(m_Dados.Erro, path);
}

// ---- Properties

void CVantroDoc::OnIncluirExcluirVariaveis()
{
    if (!GuardaBloqueio() || !FecharEditores())
        return;
    OnPropriedades();
}

void CVantroDoc::OnPropriedades()
{
    if (!GuardaBloqueio())
        return;
    const auto sheet = windows().Find(modeldoc::PropModelSheet);
    if (!sheet || !SaveModified() || IsModified())
        return;
    // The rebuild below frees the rows that an open editor shows.
    if (!FecharEditores())
        return;
    CListaVariaveis catalogo(caminhoCatalogo(), m_Dados.Engine);
    if (!catalogo.Erro.empty())
        fw::AfxMessageBox(QString::fromStdWString(catalogo.Erro), fw::MB_ICONEXCLAMATION);
    modeldoc::CPropModelSheetDados dados;
    dados.Aparencia = 4;
    dados.Catalogo = &catalogo;
    dados.Identificacao = m_Modelo.Identificacao;
    dados.Variaveis = m_Modelo.Variaveis;
    dados.Senha = m_Modelo.Senha;
    dados.Protegido = m_Modelo.Protegido;
    dados.TipoSenha = m_Modelo.TipoSenha;
    dados.Desbloqueado = m_Modelo.Desbloqueado;
    if (sheet(dados) == fw::IDCANCEL)
        return;

    if (!AplicarPropriedades(dados))
        return;
    SetModifiedFlag(true);
    // A failed save still leaves the list to show the model as it now is.
    if (!OnSaveDocument(GetPathName()))
        UpdateAllViews(nullptr, 1);
    modeldoc::enviarJanelaPrincipal({34100, 34101, 34102});
}

bool CVantroDoc::AplicarPropriedades(const modeldoc::CPropModelSheetDados& dados)
{
    // A structure list rebuilds the variables and every row; without one the variables keep
    // their places, yet their kinds and names are what the editors show.
    return AlterarEstrutura(EstruturaVariaveis | EstruturaLinhas, [&] { return aplicarPropriedades(dados); });
}

namespace {

// The classification of numeric variable i; 0 for a text variable or none.
int classificacaoNumerica(const CModeloVariaveis& v, int i)
{
    return i >= 0 && i < v.Classificacao.size() && i < v.Tipo.size() && v.Tipo[i] != 2 ? v.Classificacao[i] : 0;
}

// The dependent the sheet leaves: a variable the user has just classified "Dependente", else the
// model's dependent at its new place unless the user classified it otherwise; -1 leaves the
// choice to the model's own rule. origem gives each new variable's old index (-1 for none): a new
// variable brings the classification of the list it came from, which is no choice of the user's.
int dependenteDaFolha(const CModeloVariaveis& antiga, int depAntiga, const CModeloVariaveis& nova,
                      const std::function<int(int)>& origem)
{
    const int n = int(nova.Nome.size());
    int seguida = -1;
    for (int j = 0; j < n; ++j) {
        const int s = origem(j);
        if (s >= 0 && classificacaoNumerica(nova, j) == 7 && classificacaoNumerica(antiga, s) != 7)
            return j;
        if (s >= 0 && s == depAntiga && classificacaoNumerica(nova, j) != 0)
            seguida = j;
    }
    // A dependent the user reclassified is one no more.
    if (seguida >= 0 && classificacaoNumerica(antiga, depAntiga) == 7 && classificacaoNumerica(nova, seguida) != 7)
        return -1;
    return seguida;
}

}  // namespace

bool CVantroDoc::aplicarPropriedades(const modeldoc::CPropModelSheetDados& dados)
{
    CModeloResultados& r = m_Modelo.Resultados;
    const CModeloVariaveis& nova = dados.Variaveis;
    const int n = int(nova.Nome.size());
    if (dados.Origens.empty()) {
        // Without a structure list the rows keep their layout: so must the variables.
        bool mesmaEstrutura = n == r.Nv && nova.Tipo.size() == n;
        for (int v = 0; mesmaEstrutura && v < n; ++v)
            mesmaEstrutura = (nova.Tipo[v] == 2) == (m_Modelo.Variaveis.Tipo[v] == 2);
        if (!mesmaEstrutura) {
            fw::AfxMessageBox(modeldoc::IDS_ESTRUTURA_VARIAVEIS, fw::MB_ICONERROR);
            return false;
        }
        const int depAntiga = r.VarDep;
        const int consideradas = r.NvConsid;
        const int dep = dependenteDaFolha(m_Modelo.Variaveis, depAntiga, nova, [](int j) { return j; });
        const int classeAntes = classificacaoNumerica(m_Modelo.Variaveis, dep);
        m_Modelo.Identificacao = dados.Identificacao;
        m_Modelo.Variaveis = nova;
        m_Modelo.DefinirDependente(dep, classeAntes);
        // Results fitted to another dependent, or to other variables, are no results of this model.
        if (r.VarDep != depAntiga || r.NvConsid != consideradas) {
            r.Calculado = 0;
            m_Modelo.DEA.DEACalculado = 0;
            m_Modelo.RNA.RNACalculada = 0;
            m_Modelo.RNL.RNLCalculada = 0;
        }
    } else {
        if (int(dados.Origens.size()) != n || nova.Tipo.size() != n) {
            fw::AfxMessageBox(modeldoc::IDS_ESTRUTURA_VARIAVEIS, fw::MB_ICONERROR);
            return false;
        }
        const CModeloVariaveis antiga = m_Modelo.Variaveis;
        const int depAntiga = r.VarDep;
        const auto origem = [&dados](int j) {
            const auto [tipo, fonte] = dados.Origens[size_t(j)];
            return tipo == 2 ? fonte : -1;
        };

        const int dep = dependenteDaFolha(antiga, depAntiga, nova, origem);
        int depNaNova = -1;
        for (int j = 0; j < n && depAntiga >= 0; ++j)
            if (origem(j) == depAntiga)
                depNaNova = j;
        const int classeAntes = dep >= 0 ? classificacaoNumerica(antiga, origem(dep)) : 0;
        CModelo novo = m_Modelo.ComVariaveis(nova, r.Nd, r.NdProj, dep, depNaNova, classeAntes);
        novo.Identificacao = dados.Identificacao;

        CDadosModelo novosDados(m_Dados.Engine);
        novosDados.Modelo = &novo;
        novosDados.Inicializar(&novo, true, true);
        for (int j = 0; j < n; ++j) {
            const auto [tipo, s] = dados.Origens[j];
            if (tipo != 2 || s < 0 || s >= r.Nv || s >= antiga.Tipo.size())
                continue;
            const bool texto = nova.Tipo[j] == 2;
            // A variable turned from text to number or back starts empty.
            if (texto != (antiga.Tipo[s] == 2))
                continue;
            const int de = ordinalNoTipo(antiga, s);
            const int para = ordinalNoTipo(nova, j);
            auto copiar = [&](auto& destino, const auto& origem) {
                if (texto) {
                    if (de < int(origem.Textos.size()) && para < int(destino.Textos.size()))
                        destino.Textos[para] = origem.Textos[de];
                } else if (de < origem.Valores.size() && para < destino.Valores.size()) {
                    destino.Valores[para] = origem.Valores[de];
                }
            };
            for (std::size_t l = 0; l < novosDados.Linhas.size() && l < m_Dados.Linhas.size(); ++l)
                copiar(*novosDados.Linhas[l], *m_Dados.Linhas[l]);
            for (std::size_t l = 0; l < novosDados.LinhasProjecao.size() && l < m_Dados.LinhasProjecao.size(); ++l)
                copiar(*novosDados.LinhasProjecao[l], *m_Dados.LinhasProjecao[l]);
        }
        for (std::size_t l = 0; l < novosDados.Linhas.size() && l < m_Dados.Linhas.size(); ++l) {
            CLinhaDados& destino = *novosDados.Linhas[l];
            const CLinhaDados& origem = *m_Dados.Linhas[l];
            destino.Excluida = origem.Excluida;
            destino.Reserva1 = origem.Reserva1;
            destino.Reserva2 = origem.Reserva2;
            destino.Tipo = origem.Tipo;
        }
        m_Dados.LimparLinhas(true, true);
        m_Modelo = CModelo(novo);
        r.Calculado = 0;
        m_Modelo.DEA.DEACalculado = 0;
        m_Modelo.RNA.RNACalculada = 0;
        m_Modelo.RNL.RNLCalculada = 0;
        // The per-variable settings of the DEA block follow the new variable count.
        if (m_Modelo.DEA.TransformacaoDEA.size() != n)
            m_Modelo.DEA.TransformacaoDEA.setZero(n);
        if (m_Modelo.DEA.Reserva.size() != n)
            m_Modelo.DEA.Reserva.setZero(n);
        m_Dados.CopiarDados(novosDados);
        m_Dados.Modelo = &m_Modelo;
    }
    // A new password is kept hashed from here on, as the file keeps it.
    m_Modelo.Senha = SenhaParaArquivo(dados.Senha);
    m_Modelo.Protegido = dados.Protegido;
    m_Modelo.Desbloqueado = dados.Desbloqueado;
    m_Modelo.TipoSenha = dados.TipoSenha;
    return true;
}
