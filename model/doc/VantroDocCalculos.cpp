// The model document's calculation commands: the regression search (Corvalt), the DEA
// (Fronteq), the non-linear fit, the network's training, bagging and pruning, Durbin-Watson,
// the choice of the selected model and the reconsideration of the sample.

#include "VantroDoc.h"

#include "ModelDocStrings.h"
#include "ModelWindows.h"
#include "Notificacoes.h"
#include "RelatorioRL.h"

#include "Fronteq.h"
#include "framework/Application.h"
#include "framework/MessageBox.h"
#include "framework/Numbers.h"
#include "framework/ProgramFolder.h"
#include "framework/ProgressDialog.h"
#include "framework/StringTable.h"
#include "model/CopiaModelo.h"
#include "model/fit/DurbinWatson.h"
#include "model/fit/RNA.h"

#include <QDir>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace {

using modeldoc::windows;

// The library's file in the program folder, loaded by absolute path at each search.
constexpr const char* kCorvalt = "libcorvalt.so";

using ProgressoFn = int (*)(void*, double, double, double, double, int*);
using CalculaFn = bool (*)(CModelo*, CDadosModelo*, void*, ProgressoFn);
using RecalculoFn = int (*)(void*, int, int, int*);
using CalculaComRecalculoFn = bool (*)(CModelo*, CDadosModelo*, void*, ProgressoFn, RecalculoFn, int*);
using MensagemFn = const char* (*)();

// Holds the loaded library and unloads it on every path.
class Biblioteca {
public:
    explicit Biblioteca(const QString& path) : m_h(dlopen(path.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL)) {}
    ~Biblioteca()
    {
        if (m_h)
            dlclose(m_h);
    }
    Biblioteca(const Biblioteca&) = delete;
    Biblioteca& operator=(const Biblioteca&) = delete;
    explicit operator bool() const { return m_h != nullptr; }
    void* simbolo(const char* nome) const { return m_h ? dlsym(m_h, nome) : nullptr; }

private:
    void* m_h;
};

bool dependenteHabilitada(const CModelo& m)
{
    const int dep = m.Resultados.VarDep;
    return dep >= 0 && dep < m.Resultados.Nv && m.IsEnabled(dep);
}

bool exigirDependente(const CModelo& m)
{
    if (dependenteHabilitada(m))
        return true;
    fw::AfxMessageBox(modeldoc::IDS_DEP_NAO_HABILITADA);
    return false;
}

// A fit needs a target that varies over the considered rows: an all-zero or constant dependent
// would be fitted to nothing and still look like a result. Call after the sample-size checks.
bool alvoVariavel(CModelo& m, CDadosModelo& d)
{
    d.Modelo = &m;
    const int e = m.VarToEnabledIndex(m.Resultados.VarDep);
    if (!d.CalcularEstatisticasVariaveis() || e < 0 || e >= d.Minimo.size() || e >= d.Maximo.size()) {
        fw::AfxMessageBox(6349, fw::MB_ICONERROR);
        return false;
    }
    if (d.Minimo[e] != d.Maximo[e])
        return true;
    const QString nome = QString::fromStdWString(m.Variaveis.Nome[size_t(m.Resultados.VarDep)]);
    fw::AfxMessageBox(fw::FormatString(modeldoc::IDS_VARIAVEL_CONSTANTE, {nome}), fw::MB_ICONEXCLAMATION);
    return false;
}

// The checks that training and the linear and non-linear fits share (6349).
bool amostraSuficiente(const CModelo& m)
{
    const CModeloResultados& r = m.Resultados;
    if (r.NvConsid >= 2 && r.NdConsid >= 1 && r.NdConsid >= r.NvConsid + 1)
        return true;
    fw::AfxMessageBox(6349, fw::MB_ICONERROR);
    return false;
}

// The checks that DEA and bagging share, with their plain messages.
bool amostraEnvoltoria(const CModelo& m)
{
    const CModeloResultados& r = m.Resultados;
    if (!exigirDependente(m))
        return false;
    if (r.NvConsid < 2) {
        fw::AfxMessageBox(modeldoc::IDS_VARIAVEIS_INSUFICIENTE);
        return false;
    }
    if (r.NdConsid < r.NvConsid + 1) {
        fw::AfxMessageBox(modeldoc::IDS_DADOS_INSUFICIENTE);
        return false;
    }
    return true;
}

NEWMAT::Matrix paraNewmat(const Eigen::MatrixXd& m)
{
    NEWMAT::Matrix r(int(m.rows()), int(m.cols()));
    for (Eigen::Index i = 0; i < m.rows(); ++i)
        for (Eigen::Index j = 0; j < m.cols(); ++j)
            r(int(i) + 1, int(j) + 1) = m(i, j);
    return r;
}

Eigen::MatrixXd paraEigen(const NEWMAT::Matrix& m)
{
    Eigen::MatrixXd r(m.Nrows(), m.Ncols());
    for (int i = 0; i < m.Nrows(); ++i)
        for (int j = 0; j < m.Ncols(); ++j)
            r(i, j) = m(i + 1, j + 1);
    return r;
}

}  // namespace

// ---- Regression search

void CVantroDoc::OnCalcularRegressao()
{
    if (!GuardaBloqueio() || !amostraSuficiente(m_Modelo))
        return;
    if (!FecharEditores() || !GuardaSalvo())
        return;
    const auto opcoes = windows().Find(modeldoc::FitRLDlg);
    if (!opcoes || opcoes(m_Modelo, m_Dados) == fw::IDCANCEL)
        return;
    if (!exigirDependente(m_Modelo) || !alvoVariavel(m_Modelo, m_Dados))
        return;

    // The library is found before anything of the model changes.
    const Biblioteca corvalt(QDir(fw::ProgramFolder()).filePath(QString::fromLatin1(kCorvalt)));
    if (!corvalt) {
        fw::AfxMessageBox(fw::FormatString(6345, {QString::fromLatin1(kCorvalt)}));
        return;
    }
    const auto calcula = reinterpret_cast<CalculaFn>(corvalt.simbolo("Calcula"));
    // Where the library has it, the refit of the kept models shows its own progress and stops.
    const auto calculaComRecalculo = reinterpret_cast<CalculaComRecalculoFn>(corvalt.simbolo("CalculaComRecalculo"));
    const auto mensagem = reinterpret_cast<MensagemFn>(corvalt.simbolo("CalculaMensagem"));
    if (!calcula) {
        fw::AfxMessageBox(modeldoc::IDS_ROTINA_CALCULO);
        return;
    }

    bool resultado = false;
    int descartados = 0;
    std::string porque;
    {
        CRelatorioRL progresso;
        // The search works on its own copy, with the dependent moved last there: the views may
        // rebuild the document's data meanwhile, and a search that fails leaves the model as it
        // was. It writes the results block and the options, which come back here when it
        // succeeds, after the same move of the dependent here. A search stopped by "Cancelar"
        // succeeds with the models it found so far, and a refit of those stopped in its turn with
        // the models it refitted; stopped before it found or refitted one, it fails with its
        // reason.
        m_Dados.Modelo = &m_Modelo;
        CCopiaModelo copia(m_Modelo, m_Dados);
        copia.Modelo.Resultados.Metodo = -1;
        const CModeloResultados& r = copia.Modelo.Resultados;
        if (r.VarDep >= 0 && r.VarDep < r.Nv - 1 && !copia.Dados.MoverVarDepParaFim())
            return;
        progresso.run([&](fw::ProgressReporter&) {
            resultado = calculaComRecalculo ? calculaComRecalculo(&copia.Modelo, &copia.Dados, &progresso, &CalculaProgress,
                                                                  &RecalculoProgress, &descartados)
                                            : calcula(&copia.Modelo, &copia.Dados, &progresso, &CalculaProgress);
            // The reason is kept per thread: read it here, right after the call.
            if (!resultado && mensagem)
                if (const char* m = mensagem())
                    porque = m;
        });
        // The program was asked to end (the session ends) while the search ran, which stops it:
        // what it found by then is no choice of the user's, and the model and its file stay as
        // they were.
        if (fw::Application* app = fw::Application::instance(); resultado && app && app->isEnding())
            return;
        if (resultado) {
            m_Modelo.Resultados.Metodo = -1;
            if (!MoverVariavelDependente())
                return;
            m_Modelo.Resultados = std::move(copia.Modelo.Resultados);
            m_Modelo.OpcoesRL = copia.Modelo.OpcoesRL;
            copia.DevolverDados(m_Dados);
        }
    }
    if (!resultado) {
        // A failure inside the search is an error under the program's old caption; a refusal
        // before it (options, data) is a warning.
        const QString texto = QString::fromStdString(porque);
        if (texto == QStringLiteral("Cálculo indeterminado !"))
            fw::MessageBox(texto, QStringLiteral("Vantro Windows"), fw::MB_ICONERROR);
        else if (!texto.isEmpty())
            fw::AfxMessageBox(texto, fw::MB_ICONEXCLAMATION);
        return;
    }
    m_Modelo.Resultados.NeSelec = 0;
    SetModifiedFlag(true);
    // Saved once the list of the models found has painted (OnEscolhaModelo, posted below).
    m_bResultadosPorSalvar = true;
    UpdateAllViews(nullptr, 2);
    // A refit stopped by "Cancelar" says what the list lost, before the list is shown.
    if (descartados > 0)
        fw::AfxMessageBox(fw::FormatString(modeldoc::IDS_RECALCULO_INTERROMPIDO,
                                           {fw::formatNumber(descartados, 0), fw::formatNumber(m_Modelo.Resultados.Ne, 0)}),
                          fw::MB_ICONINFORMATION);
    modeldoc::postarJanelaPrincipal(34102);
    // The choice of the model goes to this model, whichever window is active then.
    fw::postCommand(this, 34216);
}

// ---- DEA

void CVantroDoc::OnCalcularDEA()
{
    if (!GuardaBloqueio() || !amostraEnvoltoria(m_Modelo) || !alvoVariavel(m_Modelo, m_Dados) || !GuardaSalvo())
        return;
    const auto opcoes = windows().Find(modeldoc::CalcularDEA);
    if (!opcoes || opcoes(this) == fw::IDCANCEL)
        return;

    bool ok = false;
    bool interrompido = false;
    param resultado;
    NEWMAT::Matrix dea1, dea2;
    {
        fw::ProgressDialog progresso(fw::LoadString(modeldoc::IDS_CALCULANDO_DEA));
        progresso.reporter().setRange(0, 0);
        // The DEA works on its own copy: the views may rebuild the document's data meanwhile.
        m_Dados.Modelo = &m_Modelo;
        CCopiaModelo copia(m_Modelo, m_Dados);
        // NEWMAT keeps global state: every NEWMAT call of the command runs on the worker (the
        // copy's results are copied back once it has ended).
        progresso.run([&](fw::ProgressReporter& reporter) {
            CDadosModelo& dados = copia.Dados;
            if (!dados.MontarMatrizDEA())
                return;
            const int n = copia.Modelo.Resultados.NdConsid;
            NEWMAT::ColumnVector y(n);
            for (int i = 0; i < n; ++i)
                y(i + 1) = dados.YDEA(i, 0);
            const NEWMAT::Matrix X = paraNewmat(dados.XDEA);
            NEWMAT::Matrix r1, r2;
            // Each unit's programs move the bar; "Cancelar" stops the library after the unit in
            // progress.
            FronteqProgresso acompanhar;
            acompanhar.usuario = &reporter;
            acompanhar.relatar = [](void* usuario, int feitos, int total) {
                auto& r = *static_cast<fw::ProgressReporter*>(usuario);
                r.setRange(0, total);
                r.setValue(feitos);
                r.setText(fw::FormatString(modeldoc::IDS_PROGRESSO_DEA, {QString::number(feitos), QString::number(total)}));
                return r.stopRequested();
            };
            ok = fnFronteq(y, X, r1, r2, resultado, acompanhar);
            if (!ok)
                return;
            dea1.ReSize(1, n);
            dea2.ReSize(1, n);
            for (int j = 1; j <= n; ++j) {
                dea1(1, j) = r1(2, j);
                dea2(1, j) = r2(2, j);
            }
            dados.DEA1 = dea1;
            dados.DEA2 = dea2;
            dea1.CleanUp();
            dea2.CleanUp();
        });
        // A cancelled DEA stores no score and saves nothing.
        interrompido = progresso.stopRequested();
        if (ok && !interrompido)
            copia.DevolverDados(m_Dados);
    }
    if (interrompido)
        return;
    if (!ok) {
        const QString porque = resultado.refusal ? QString::fromUtf8(resultado.refusal) : QString();
        fw::AfxMessageBox(fw::FormatString(modeldoc::IDS_DEA_RECUSADA, {porque}), fw::MB_ICONEXCLAMATION);
        return;
    }
    m_Modelo.DEA.DEACalculado = 1;
    SetModifiedFlag(true);
    SalvarDocumento();
    // An open residual window shows the new scores, on a tab of their own if it had none.
    UpdateAllViews(nullptr, 2);
    // Without a regression no other window shows them: the residual window opens on their page.
    if (m_Modelo.Resultados.Calculado <= 0)
        abrirNoMetodo(m_pFrameResiduos, modeldoc::ResiduosViewTab, modeldoc::MetodoAjuste::Envoltoria);
    if (resultado.flagged > 0)
        fw::AfxMessageBox(fw::FormatString(modeldoc::IDS_DEA_SINALIZADAS, {QString::number(resultado.flagged)}),
                          fw::MB_ICONEXCLAMATION);
}

// ---- Non-linear fit

void CVantroDoc::OnCalcularRegressaoNaoLinear()
{
    if (!GuardaBloqueio())
        return;
    if (!exigirDependente(m_Modelo) || !amostraSuficiente(m_Modelo) || !alvoVariavel(m_Modelo, m_Dados) ||
        !GuardaSalvo())
        return;
    const auto opcoes = windows().Find(modeldoc::FitRNLDlg);
    const auto curvena = windows().Find(modeldoc::Curvena);
    if (!opcoes || !curvena || opcoes(m_Modelo) == fw::IDCANCEL)
        return;

    const CModeloResultados& r = m_Modelo.Resultados;
    const int s = r.NeSelec;
    const int nvc = r.NvConsid;
    if (s < 0 || s >= r.b.cols() || r.b.rows() < nvc || r.Transformacoes.rows() < nvc || r.grau.rows() < nvc)
        return;
    modeldoc::CCurvenaEntrada entrada;
    entrada.Inicio.resize(nvc);
    entrada.Codigos.resize(nvc);
    entrada.Expoentes.resize(nvc);
    entrada.Inferior.setConstant(nvc, -1e10);
    entrada.Superior.setConstant(nvc, 1e10);
    for (int i = 0; i < nvc; ++i) {
        const int codigo = r.Transformacoes(i, s);
        entrada.Inicio[i] = r.b(i, s);
        entrada.Codigos[i] = codigo;
        static const double expoentes[] = {0.0, 1.0, -1.0, 0.2, 2.0, 0.5, -2.0, -0.5};
        entrada.Expoentes[i] = codigo == 0 ? r.grau(i, s) : (codigo > 0 && codigo <= 7 ? expoentes[codigo] : 1.0);
    }
    m_Dados.Modelo = &m_Modelo;
    m_Dados.CalcularEstatisticasVariaveis();
    entrada.y = m_Dados.Y.cols() > 0 ? Eigen::VectorXd(m_Dados.Y.col(0)) : Eigen::VectorXd();
    entrada.X = m_Dados.X;
    entrada.Opcoes = m_Modelo.RNL.Opcoes;
    entrada.Iteracoes = m_Modelo.RNL.Iteracoes;

    // The fit leaves the model and its file as they are: it shows what it found.
    modeldoc::CCurvenaSaida saida;
    int resposta = -1;
    bool interrompido = false;
    {
        fw::ProgressDialog progresso(fw::LoadString(34206).section(u'\n', 0, 0));
        fw::ProgressReporter& reporter = progresso.reporter();
        const int maximo = std::max(1, entrada.Iteracoes);
        reporter.setRange(0, maximo);
        const QString limite = QString::number(maximo);
        entrada.Progresso = [&reporter, limite](int iteracoes) {
            reporter.setValue(iteracoes);
            reporter.setText(fw::FormatString(modeldoc::IDS_PROGRESSO_RNL, {QString::number(iteracoes + 1), limite}));
            return reporter.stopRequested();
        };
        progresso.run([&](fw::ProgressReporter&) { resposta = curvena(entrada, saida); });
        interrompido = progresso.stopRequested();
    }
    // Cancelled, the fit shows nothing: nothing of the model changed.
    if (interrompido)
        return;
    if (resposta != 0) {
        fw::AfxMessageBox(modeldoc::TextoRecusaRNL(m_Modelo, entrada), fw::MB_ICONEXCLAMATION);
        return;
    }
    QString erro;
    // Small figures keep their significant digits: a coefficient never reads as zero.
    FormatDouble(erro, saida.Erro, 6, fw::Digits::Significant);
    QString texto = fw::FormatString(saida.Convergiu ? modeldoc::IDS_RNL_CONVERGIU : modeldoc::IDS_RNL_NAO_CONVERGIU,
                                     {QString::number(saida.Iteracoes), erro});
    texto += u'\n' + fw::LoadString(modeldoc::IDS_RNL_COEFICIENTES);
    for (Eigen::Index i = 0; i < saida.Coeficientes.size(); ++i) {
        const int v = m_Modelo.EnabledToVarIndex(int(i));
        QString valor;
        FormatDouble(valor, saida.Coeficientes[i], 6, fw::Digits::Significant);
        const QString nome =
            v >= 0 && v < int(m_Modelo.Variaveis.Nome.size()) ? QString::fromStdWString(m_Modelo.Variaveis.Nome[v]) : QString();
        texto += QStringLiteral("\n%1 = %2").arg(nome, valor);
    }
    fw::AfxMessageBox(texto, saida.Convergiu ? fw::MB_ICONINFORMATION : fw::MB_ICONEXCLAMATION);
}

// ---- Network

void CVantroDoc::OnTreinamentoRNA()
{
    // Without its dependent the network would be trained on a target of zeros.
    if (!GuardaBloqueio() || !amostraSuficiente(m_Modelo) || !exigirDependente(m_Modelo) ||
        !alvoVariavel(m_Modelo, m_Dados) || !GuardaSalvo())
        return;
    const auto opcoes = windows().Find(modeldoc::TreinamentoRNADlg);
    const auto treinar = windows().Find(modeldoc::TreinarRNA);
    // The network with the settings it was trained with: the options change the model's.
    const CModeloRNA anterior = m_Modelo.RNA;
    if (!opcoes || !treinar || opcoes(this) == fw::IDCANCEL)
        return;
    if (treinar(this, anterior)) {
        SetModifiedFlag(true);
        SalvarDocumento();
    } else {
        fw::AfxMessageBox(modeldoc::IDS_TREINAMENTO);
        // A failed training leaves no network: its windows close and its commands go off.
        UpdateAllViews(nullptr, 1);
        modeldoc::enviarJanelaPrincipal({34100, 34101, 34102});
    }
}

void CVantroDoc::OnBagging()
{
    if (!GuardaBloqueio() || !amostraEnvoltoria(m_Modelo) || !alvoVariavel(m_Modelo, m_Dados) || !GuardaSalvo())
        return;
    if (const auto dialogo = windows().Find(modeldoc::BagginDlg))
        dialogo(this);
}

void CVantroDoc::OnPoda()
{
    if (!GuardaBloqueio() || !exigirDependente(m_Modelo) || !amostraSuficiente(m_Modelo) ||
        !alvoVariavel(m_Modelo, m_Dados))
        return;
    m_Dados.Modelo = &m_Modelo;
    // A network trained on the data envelope is pruned on the rows it was trained on.
    if (m_Modelo.RNA.m_bRNA_DEA && !m_Dados.EnvoltoriaDisponivel()) {
        fw::AfxMessageBox(modeldoc::IDS_PODA_ENVOLTORIA, fw::MB_ICONEXCLAMATION);
        return;
    }
    const auto dialogo = windows().Find(modeldoc::PruneDlg);
    if (!dialogo)
        return;
    if (!m_Dados.PrepararDadosTreinoRNA()) {
        fw::AfxMessageBox(6349, fw::MB_ICONERROR);
        return;
    }
    const CModeloRNA& rna = m_Modelo.RNA;
    modeldoc::CEntradaPoda entrada;
    entrada.W1 = paraNewmat(rna.W1);
    entrada.W2 = paraNewmat(rna.W2);
    entrada.Entradas = paraNewmat(m_Dados.XEscalado.transpose());
    entrada.Saidas = paraNewmat(m_Dados.YEscalado.transpose());
    // The network is pruned with the units it was trained and is evaluated with.
    entrada.Definicao = MontarArquiteturaRNA(rna);
    entrada.Parametros.k = rna.k;
    entrada.Iteracoes = 20;
    entrada.Percentual = 0.0;

    const int resposta = dialogo(entrada);
    if (resposta == -1) {
        fw::AfxMessageBox(modeldoc::IDS_DIALOGO_NAO_CRIADO);
        return;
    }
    if (resposta != fw::IDOK)
        return;
    m_Modelo.RNA.W1 = paraEigen(entrada.W1);
    m_Modelo.RNA.W2 = paraEigen(entrada.W2);
    m_Dados.PesosBagging.CleanUp();
    m_Modelo.RNA.bagging = 0;
    m_Modelo.RNA.nRNAS = 0;
    SetModifiedFlag(true);
    SalvarDocumento();
    // Every open window shows the pruned network, and no bagging.
    UpdateAllViews(nullptr, 0);
}

// ---- Durbin-Watson, the choice of the model, the sample

void CVantroDoc::OnDurbinWatson()
{
    if (!GuardaBloqueio())
        return;
    const auto dialogo = windows().Find(modeldoc::DurbinWatsonDlg);
    int variavel = -1;
    if (!dialogo || dialogo(m_Modelo, &variavel) != fw::IDOK)
        return;
    // Every kept model is fitted again over the whole sample: on a worker, over a copy that the
    // views cannot rebuild meanwhile. Stopped, it changes nothing.
    bool feito = false;
    bool interrompido = false;
    {
        fw::ProgressDialog progresso(fw::LoadString(modeldoc::IDS_CALCULANDO_DW));
        m_Dados.Modelo = &m_Modelo;
        CCopiaModelo copia(m_Modelo, m_Dados);
        progresso.run([&](fw::ProgressReporter& reporter) {
            feito = CalcularDurbinWatson(&copia.Modelo, &copia.Dados, variavel, [&reporter](int feitos, int total) {
                reporter.setRange(0, total);
                reporter.setText(fw::FormatString(modeldoc::IDS_PROGRESSO_DW,
                                                  {fw::formatNumber(feitos, 0), fw::formatNumber(total, 0)}));
                reporter.setValue(feitos);
                return !reporter.stopRequested();
            });
        });
        interrompido = progresso.stopRequested();
        if (feito && !interrompido) {
            CModeloResultados& r = m_Modelo.Resultados;
            r.DW = copia.Modelo.Resultados.DW;
            r.Metodo = copia.Modelo.Resultados.Metodo;
            r.SeleMod = copia.Modelo.Resultados.SeleMod;
        }
    }
    if (interrompido)
        return;
    if (!feito) {
        fw::AfxMessageBox(6349, fw::MB_ICONERROR);
        return;
    }
    fw::AfxMessageBox(modeldoc::IDS_CALCULOS_FINALIZADOS);
    SetModifiedFlag(true);
    SalvarDocumento();
    UpdateAllViews(nullptr, 2);
    modeldoc::postarJanelaPrincipal(34102);
    fw::postCommand(this, 34216);
}

void CVantroDoc::OnEscolhaModelo()
{
    // A search's results waiting for their list are saved with it, not asked about.
    const bool pendentes = m_bResultadosPorSalvar;
    if (!ComRegressao(QStringLiteral("A escolha do melhor modelo")))
        return;
    const auto dialogo = windows().Find(modeldoc::Resultados);
    if (!GuardaBloqueio() || !dialogo || (!pendentes && !SalvarPrimeiro())) {
        SalvarResultadosPendentes();
        return;
    }
    const int resposta = dialogo(this, m_Modelo.Resultados.NeSelec);
    // The list saved them when it painted; a list that never painted leaves it to here.
    SalvarResultadosPendentes();
    if (resposta != fw::IDOK)
        return;
    SetModifiedFlag(true);
    SalvarDocumento();
    modeldoc::postarJanelaPrincipal(34102);
}

void CVantroDoc::OnReconsiderarDados()
{
    if (!GuardaBloqueio() || !SaveModified() || IsModified())
        return;
    if (!FecharEditores())
        return;
    if (fw::AfxMessageBox(modeldoc::IDS_RECONSIDERAR, fw::MB_YESNO | fw::MB_ICONQUESTION) != fw::IDYES)
        return;
    const bool feito = AlterarEstrutura(EstruturaLinhas, [this] {
        for (int i = 0; i < int(m_Dados.Linhas.size()) && i < m_Modelo.Resultados.Nd; ++i)
            // Validation rows stay out of the calculations.
            if (!m_Dados.IsRowConsidered(i) && m_Dados.Linhas[i]->Tipo == 0)
                m_Dados.IncluirLinha(i);
        return true;
    });
    if (!feito)
        return;
    m_Modelo.Resultados.Calculado = 0;
    m_Modelo.DEA.DEACalculado = 0;
    m_Modelo.RNA.RNACalculada = 0;
    m_Modelo.RNA.bagging = 0;
    m_Modelo.RNL.RNLCalculada = 0;
    SetModifiedFlag(true);
    SalvarDocumento();
    modeldoc::enviarJanelaPrincipal({34100, 34101, 34102});
}
