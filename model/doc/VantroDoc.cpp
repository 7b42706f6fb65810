#include "VantroDoc.h"

#include <QDir>

#include "InputSenha.h"
#include "ModelDocStrings.h"
#include "ModelWindows.h"
#include "Notificacoes.h"

#include "framework/Application.h"
#include "framework/ChildFrame.h"
#include "framework/DocTemplate.h"
#include "framework/MessageBox.h"
#include "framework/ProgressDialog.h"
#include "framework/StringTable.h"
#include "framework/View.h"
#include "model/MotorPlanilha.h"
#include "platform/files/Replace.h"
#include "widgets/Icons.h"

#include <QFileInfo>
#include <QLabel>

namespace {

ISpreadsheetEngine* motor()
{
    SpreadsheetEnginePtr* p = GetXlsgenEngine();
    return p ? p->get() : nullptr;
}

}  // namespace

CVantroDoc::CVantroDoc() : m_Dados(motor())
{
    m_Dados.Modelo = &m_Modelo;
    mapearComandos();
}

CVantroDoc::~CVantroDoc() = default;

// ---- Life cycle

void CVantroDoc::limparJanelas()
{
    for (QPointer<fw::ChildFrame>* f :
         {&m_pFrameEquacao, &m_pFrameResiduos, &m_pFrameVariaveis, &m_pFrameCorrelacoes, &m_pFrameAderencia,
          &m_pFrameGrafico, &m_pFramePCA, &m_pFrameValidacao, &m_pFrameProjecao, &m_pFrameDistribuicao,
          &m_pFrameDados, &m_pFrameOperarDados})
        *f = nullptr;
    m_pViewOperarDados = nullptr;
    m_pViewDados = nullptr;
    m_pViewProjecao = nullptr;
}

bool CVantroDoc::motorDisponivel()
{
    if (!m_Dados.Engine)
        m_Dados.SetEngine(motor());
    if (m_Dados.Engine)
        return true;
    fw::AfxMessageBox(modeldoc::IDS_SEM_MOTOR, fw::MB_ICONERROR);
    return false;
}

bool CVantroDoc::OnOpenDocument(const QString& path)
{
    limparJanelas();
    m_Dados.Modelo = &m_Modelo;
    if (!motorDisponivel())
        return false;
    // Read off this thread: a file on a share that does not answer must not hold the window, and
    // "Cancelar" ends the wait, opening nothing and saying nothing.
    bool lido = false;
    files::Identity arquivo;
    {
        fw::ProgressDialog progresso(QStringLiteral("Abrir modelo"), fw::modalParent());
        progresso.label()->setText(QStringLiteral("Lendo o modelo \"%1\" ... Aguarde!").arg(QFileInfo(path).fileName()));
        progresso.reporter().setRange(0, 0);
        progresso.setShowDelay(300);
        progresso.run([&](fw::ProgressReporter&) { lido = m_Dados.LerModelo(path.toStdString(), &arquivo) != 0; });
        if (progresso.stopRequested())
            return false;
    }
    if (!lido) {
        // The reader's reason, with the file it was about: several may be opened at once.
        QString motivo = QString::fromStdWString(m_Dados.Erro.Texto);
        if (motivo.size() > 1 && motivo[0].isUpper() && !motivo[1].isUpper())
            motivo[0] = motivo[0].toLower();
        while (motivo.endsWith(u'.'))
            motivo.chop(1);
        fw::AfxMessageBox(QStringLiteral("O modelo \"%1\" não pôde ser aberto: %2.")
                              .arg(QDir::toNativeSeparators(path), motivo),
                          fw::MB_ICONEXCLAMATION);
        return false;
    }
    // The file the model was read from, as its descriptor told it: a later save asks when another
    // user or program has put another file under the name since.
    RememberFile(path, arquivo);
    // What the reading had to change (a text cut to what a cell holds) is told by sheet and cell.
    if (!m_Dados.Erro.Aviso.empty())
        fw::AfxMessageBox(QStringLiteral("O arquivo \"%1\" foi aberto, mas %2.")
                              .arg(QDir::toNativeSeparators(path), QString::fromStdWString(m_Dados.Erro.Aviso)),
                          fw::MB_ICONINFORMATION);
    // A model read anew is a layout no window was filled with.
    ++m_nGeracaoVariaveis;
    ++m_nGeracaoLinhas;
    m_bAlteradoForaDosEditores = false;
    if (m_Modelo.Protegido) {
        CInputSenha prompt(&m_Modelo);
        const int answer = prompt.DoModal();
        if (answer == fw::IDOK)
            m_Modelo.Desbloqueado = true;
        else if (m_Modelo.TipoSenha == 2)
            return false;
        else
            m_Modelo.Desbloqueado = false;
    }
    SetModifiedFlag(false);
    modeldoc::postarJanelaPrincipal(34100);
    return true;
}

bool CVantroDoc::OnSaveDocument(const QString& path)
{
    if (!ArquivoLivre(path, this))
        return false;
    // Until the model is written, no other copy saves over it after this check.
    std::shared_ptr<files::SaveTurn> turn;
    if (!MayWriteOver(path, &turn))
        return false;
    // Only the first open editor of the three writes its edits back.
    modeldoc::IEditorModelo* editor = nullptr;
    if (m_pFrameDados)
        editor = dynamic_cast<modeldoc::IEditorModelo*>(m_pViewDados.data());
    else if (m_pFrameProjecao)
        editor = dynamic_cast<modeldoc::IEditorModelo*>(m_pViewProjecao.data());
    else if (m_pFrameOperarDados)
        editor = dynamic_cast<modeldoc::IEditorModelo*>(m_pViewOperarDados.data());
    QString recusa;
    if (editor && !editor->SalvarDados(recusa)) {
        // No other copy waits for this save's turn while the user reads why.
        turn.reset();
        fw::AfxMessageBox(recusa, fw::MB_ICONEXCLAMATION);
        return false;
    }
    m_Dados.Modelo = &m_Modelo;
    const bool gravado = GravarModelo(m_Dados, path, turn);
    if (!gravado && m_Dados.Erro.Cancelado)
        return false;
    // The file this save put in place; the turn goes before anything is told.
    const std::optional<files::Identity> escrito = turn->written();
    turn.reset();
    if (!gravado) {
        const CErroArquivoModelo& erro = m_Dados.Erro;
        if (erro.Mensagem == 6304)
            fw::AfxMessageBox(6304, fw::MB_ICONEXCLAMATION);
        else
            fw::AfxMessageBox(QString::fromStdWString(erro.Texto), fw::MB_ICONEXCLAMATION);
        return false;
    }
    if (escrito)
        RememberFile(path, escrito);
    else
        RememberFile(path);
    SetModifiedFlag(false);
    m_bAlteradoForaDosEditores = false;
    UpdateAllViews(nullptr, 1);
    modeldoc::enviarJanelaPrincipal({34100, 34101, 34102});
    return true;
}

void CVantroDoc::OnCloseDocument()
{
    m_bFechando = true;
    fw::Document::OnCloseDocument();
}

bool CVantroDoc::CanCloseFrame(fw::ChildFrame* frame)
{
    if (frame && (frame == m_pFrameDados || frame == m_pFrameProjecao || frame == m_pFrameOperarDados)) {
        // An editor asks every time it closes. Answered "Não", its edits go with it, and the
        // model is as its file again unless a command of the model changed it meanwhile.
        if (!SaveModified())
            return false;
        if (!m_bAlteradoForaDosEditores)
            SetModifiedFlag(false);
        return true;
    }
    // The model's own window asks every time it closes.
    if (frame && frame->inherits("CVtqChildFrame"))
        return SaveModified();
    return fw::Document::CanCloseFrame(frame);
}

void CVantroDoc::ModeloAlterado()
{
    SetModifiedFlag(true);
    m_bAlteradoForaDosEditores = true;
}

CVantroDoc* CVantroDoc::DocumentoDoArquivo(const QString& path, const CVantroDoc* exceto)
{
    const fw::Application* app = fw::Application::instance();
    if (!app || path.isEmpty())
        return nullptr;
    const QString alvo = fw::normalizedPath(path);
    for (fw::Document* d : app->documents()) {
        auto* doc = qobject_cast<CVantroDoc*>(d);
        if (doc && doc != exceto && !doc->GetPathName().isEmpty() && fw::normalizedPath(doc->GetPathName()) == alvo)
            return doc;
    }
    return nullptr;
}

bool CVantroDoc::ArquivoLivre(const QString& path, const CVantroDoc* exceto)
{
    // Written over, the other model's window would go on showing, and later save, the old one.
    if (!DocumentoDoArquivo(path, exceto))
        return true;
    fw::AfxMessageBox(fw::FormatString(modeldoc::IDS_MODELO_ABERTO, {QFileInfo(path).fileName()}),
                      fw::MB_ICONEXCLAMATION);
    return false;
}

bool CVantroDoc::GravarModelo(CDadosModelo& dados, const QString& path, std::shared_ptr<files::SaveTurn> turn)
{
    // Written off this thread: a file on a share that does not answer must not hold the window,
    // and "Cancelar" ends the wait, the old file left as it was.
    bool gravado = false;
    fw::ProgressDialog progresso(QStringLiteral("Salvar modelo"), fw::modalParent());
    progresso.label()->setText(QStringLiteral("Gravando o modelo \"%1\" ... Aguarde!").arg(QFileInfo(path).fileName()));
    progresso.reporter().setRange(0, 0);
    progresso.setShowDelay(300);
    progresso.run([&](fw::ProgressReporter&) { gravado = dados.SalvarModelo(path.toStdString(), true, std::move(turn)) != 0; });
    // A stop that came where the save no longer heeds it (building the workbook, or the file
    // already in place) leaves the file written: the model is that file now, and a later save
    // must not take it for another's change.
    if (progresso.stopRequested() && !gravado)
        dados.Erro.Cancelado = true;
    return gravado;
}

bool CVantroDoc::SalvarDocumento()
{
    return OnSaveDocument(GetPathName());
}

void CVantroDoc::SalvarResultadosPendentes()
{
    if (std::exchange(m_bResultadosPorSalvar, false))
        SalvarDocumento();
}

bool CVantroDoc::fecharJanela(QPointer<fw::ChildFrame>& frame)
{
    if (frame && !frame->isClosing())
        frame->Close();
    return !frame || frame->isClosing();
}

bool CVantroDoc::FecharEditores()
{
    if (m_bFechando)
        return false;
    // The filter window too: it writes its whole grid back, so kept open it would undo the
    // change on its next save.
    for (QPointer<fw::ChildFrame>* f : {&m_pFrameDados, &m_pFrameProjecao, &m_pFrameOperarDados})
        if (!fecharJanela(*f))
            return false;
    // The model itself may have gone with its last window.
    return !m_bFechando;
}

bool CVantroDoc::AlterarEstrutura(int estrutura, const std::function<bool()>& mudanca)
{
    if (!FecharEditores())
        return false;
    m_Dados.Modelo = &m_Modelo;
    const bool feita = mudanca();
    // Also after a change that stopped half-way: no window may take the old layout for this one.
    if (estrutura & EstruturaVariaveis)
        ++m_nGeracaoVariaveis;
    if (estrutura & EstruturaLinhas)
        ++m_nGeracaoLinhas;
    return feita;
}

bool CVantroDoc::MoverVariavelDependente()
{
    const CModeloResultados& r = m_Modelo.Resultados;
    if (r.VarDep < 0 || r.VarDep >= r.Nv - 1)
        return true;
    return AlterarEstrutura(EstruturaVariaveis, [this] { return m_Dados.MoverVarDepParaFim(); });
}

// ---- Guards

bool CVantroDoc::GuardaBloqueio()
{
    if (!Bloqueado())
        return true;
    fw::AfxMessageBox(6353, fw::MB_OK);
    return false;
}

bool CVantroDoc::GuardaSalvo()
{
    if (IsModified() && !SaveModified())
        return false;
    return !IsModified();
}

bool CVantroDoc::SalvarPrimeiro()
{
    SaveModified();
    return !IsModified();
}

// ---- Windows

bool CVantroDoc::abrirJanela(QPointer<fw::ChildFrame>& frame, const modeldoc::ViewKey& viewEntry,
                             const modeldoc::FrameKey* frameEntry, QPointer<fw::View>* view)
{
    if (frame) {
        frame->ActivateFrame();
        return true;
    }
    const auto makeView = modeldoc::windows().Find(viewEntry);
    if (!makeView)
        return false;
    fw::ChildFrame* novo = nullptr;
    if (frameEntry) {
        const auto makeFrame = modeldoc::windows().Find(*frameEntry);
        if (!makeFrame)
            return false;
        novo = makeFrame();
    }
    return abrirJanela(
        frame, [makeView](fw::Document* d) { return makeView(static_cast<CVantroDoc*>(d)); }, novo, view);
}

bool CVantroDoc::abrirJanela(QPointer<fw::ChildFrame>& frame, const std::function<fw::View*(fw::Document*)>& newView,
                             fw::ChildFrame* novo, QPointer<fw::View>* view)
{
    if (frame) {
        frame->ActivateFrame();
        return true;
    }
    if (!g_pVantroDocTemplate) {
        delete novo;
        return false;
    }
    if (!novo)
        novo = new fw::ChildFrame;
    novo->setWindowIcon(kit::commandIcon(6355));
    fw::ChildFrame* criado = g_pVantroDocTemplate->CreateNewFrame(this, novo, newView);
    if (!criado)
        return false;
    frame = criado;
    QPointer<fw::ChildFrame>* slot = &frame;
    // The document forgets the window as it closes, not at its later deletion.
    connect(criado, &fw::ChildFrame::closed, this, [slot, view](fw::ChildFrame* f) {
        if (*slot == f) {
            *slot = nullptr;
            if (view)
                *view = nullptr;
        }
    });
    if (view) {
        const std::vector<fw::View*> views = criado->views();
        *view = views.empty() ? nullptr : views.front();
    }
    g_pVantroDocTemplate->InitialUpdateFrame(criado, this, true);
    return true;
}

// ---- Command map

void CVantroDoc::mapearComandos()
{
    using modeldoc::windows;
    auto has = [](const modeldoc::AnyKey& entry) { return windows().Has(entry); };
    auto calculado = [this] { return m_Modelo.Resultados.Calculado > 0; };
    auto treinada = [this] { return m_Modelo.RNA.RNACalculada != 0; };
    // The DEA group's commands take the DEA's results too: without a regression, the residual
    // window shows the DEA's page and the others say that they need the regression.
    auto envoltoria = [this] { return m_Modelo.DEA.DEACalculado != 0; };

    onCommand(34092, [this] { OnEditarDados(); });
    onUpdate(34092, [has](fw::CmdUI& ui) { ui.Enable(has(modeldoc::DadosViewTab) && has(modeldoc::DadosFrame)); });
    onCommand(34046, [this] { OnExibirVariaveis(); });
    onUpdate(34046, [has](fw::CmdUI& ui) { ui.Enable(has(modeldoc::ExibirVariaveisTab)); });
    onCommand(34041, [this] { OnIncluirExcluirVariaveis(); });
    onCommand(34040, [this] { OnIncluirExcluirVariaveis(); });
    onUpdate(34041, [has](fw::CmdUI& ui) { ui.Enable(has(modeldoc::PropModelSheet)); });
    onUpdate(34040, [has](fw::CmdUI& ui) { ui.Enable(has(modeldoc::PropModelSheet)); });
    // Enabled, and does nothing.
    onCommand(34044, [] {});
    onCommand(34043, [this] { OnRenomear(); });
    onUpdate(34043, [has](fw::CmdUI& ui) { ui.Enable(has(modeldoc::AlterarNome)); });
    onCommand(34042, [this] { OnOperarVariaveis(); });
    onUpdate(34042, [has](fw::CmdUI& ui) { ui.Enable(has(modeldoc::OperarVarDlg)); });
    onCommand(34116, [this] { OnExportarMelkon(); });
    onCommand(34117, [this] { OnExportarTordivex(); });
    for (const auto& [id, exportar] : {std::pair<int, modeldoc::AnyKey>{34116, modeldoc::ExportarModeloMelkon},
                                       std::pair<int, modeldoc::AnyKey>{34117, modeldoc::ExportarModeloTordivex}}) {
        onUpdate(id, [this, has, exportar](fw::CmdUI& ui) {
            const bool textos = m_Modelo.Resultados.NvNum < m_Modelo.Resultados.Nv;
            ui.Enable(has(exportar) && (!textos || has(modeldoc::ExportarDlg)));
        });
    }
    onCommand(fw::ID_FILE_SEND_MAIL, [this] { OnEnviar(); });
    onUpdate(fw::ID_FILE_SEND_MAIL, [this](fw::CmdUI& ui) { ui.Enable(!GetPathName().isEmpty()); });
    onCommand(34115, [this] { OnPropriedades(); });
    onUpdate(34115, [has](fw::CmdUI& ui) { ui.Enable(has(modeldoc::PropModelSheet)); });
    onCommand(34209, [this] { OnCalcularRegressao(); });
    onUpdate(34209, [has](fw::CmdUI& ui) { ui.Enable(has(modeldoc::FitRLDlg)); });
    onCommand(34205, [this] { OnCalcularDEA(); });
    onUpdate(34205, [has](fw::CmdUI& ui) { ui.Enable(has(modeldoc::CalcularDEA)); });
    onCommand(34206, [this] { OnCalcularRegressaoNaoLinear(); });
    onUpdate(34206, [has, calculado](fw::CmdUI& ui) {
        ui.Enable(calculado() && has(modeldoc::FitRNLDlg) && has(modeldoc::Curvena));
    });
    onCommand(34200, [this] { OnTreinamentoRNA(); });
    onUpdate(34200, [has](fw::CmdUI& ui) { ui.Enable(has(modeldoc::TreinamentoRNADlg) && has(modeldoc::TreinarRNA)); });
    onCommand(34220, [this] { OnDurbinWatson(); });
    onUpdate(34220, [has, calculado](fw::CmdUI& ui) { ui.Enable(calculado() && has(modeldoc::DurbinWatsonDlg)); });
    onCommand(34219, [this] { OnPCA(); });
    onCommand(34221, [this] { OnAnaliseVariancia(); });
    onCommand(34208, [this] { OnBagging(); });
    onUpdate(34208, [has, treinada](fw::CmdUI& ui) { ui.Enable(treinada() && has(modeldoc::BagginDlg)); });
    onCommand(34207, [this] { OnPoda(); });
    onUpdate(34207, [has, treinada](fw::CmdUI& ui) { ui.Enable(treinada() && has(modeldoc::PruneDlg)); });
    onCommand(34210, [this] { OnResiduos(); });
    onCommand(34213, [this] { OnEquacao(); });
    onCommand(34204, [this] { OnAderencia(); });
    onCommand(34214, [this] { OnCorrelacoes(); });
    onCommand(34215, [this] { OnResultados(); });
    // The windows and dialogs that need a calculated model.
    const std::pair<int, modeldoc::AnyKey> calculadas[] = {
        {34219, modeldoc::PCAView},
        {34221, modeldoc::AnaliseVarianciaDlg},
        {34213, modeldoc::EquacaoViewTab},
        {34204, modeldoc::ValoresAjustadosTab},
        {34214, modeldoc::CorrelacoesView},
        {34215, modeldoc::RelatorioEstatistico},
    };
    for (const auto& [id, janela] : calculadas)
        onUpdate(id, [has, calculado, janela](fw::CmdUI& ui) { ui.Enable(calculado() && has(janela)); });
    onUpdate(34210, [has, calculado, envoltoria](fw::CmdUI& ui) {
        ui.Enable((calculado() || envoltoria()) && has(modeldoc::ResiduosViewTab));
    });
    onCommand(34211, [this] { OnProjetar(); });
    onUpdate(34211, [has, calculado, envoltoria](fw::CmdUI& ui) {
        ui.Enable((calculado() || envoltoria()) && has(modeldoc::ProjetarTabView) && has(modeldoc::ProjetarFrame));
    });
    onCommand(34063, [this] { OnGraficoVariaveis(); });
    onUpdate(34063, [this, has](fw::CmdUI& ui) {
        ui.Enable(m_Modelo.Resultados.NvNum > 2 && has(modeldoc::GraficoVariaveis));
    });
    onCommand(34113, [this] { OnExportarExcel(); });
    onUpdate(34113, [has](fw::CmdUI& ui) { ui.Enable(has(modeldoc::ExportarExcel)); });
    onCommand(34216, [this] { OnEscolhaModelo(); });
    onUpdate(34216, [this, has, calculado, envoltoria](fw::CmdUI& ui) {
        ui.Enable((calculado() ? m_Modelo.Resultados.Ne > 1 : envoltoria()) && has(modeldoc::Resultados));
    });
    onCommand(34212, [this] { OnOutliers(); });
    onUpdate(34212, [this, has, calculado](fw::CmdUI& ui) {
        const CModeloResultados& r = m_Modelo.Resultados;
        const bool outliers = r.NeSelec >= 0 && r.NeSelec < r.Outliers.size() && r.Outliers[r.NeSelec] != 0;
        ui.Enable(calculado() && outliers && has(modeldoc::Outliers));
    });
    onCommand(34218, [this] { OnDesprotegerModelo(); });
    onUpdate(34218, [this](fw::CmdUI& ui) { ui.Enable(m_Modelo.Protegido && !m_Modelo.Desbloqueado); });
    onCommand(34090, [this] { OnDistribuicaoFrequencia(); });
    onUpdate(34090, [this, has](fw::CmdUI& ui) {
        ui.Enable(m_Modelo.Resultados.NvNum > 0 && has(modeldoc::DistFrequencia));
    });
    onCommand(34203, [this] { OnValidarModelo(); });
    onUpdate(34203, [this, calculado](fw::CmdUI& ui) { ui.Enable(calculado() && m_Modelo.Resultados.NdValid > 0); });
    onCommand(34093, [this] { OnOperarDados(); });
    onUpdate(34093, [has](fw::CmdUI& ui) {
        ui.Enable(has(modeldoc::FilterBarGridView) && has(modeldoc::FilterBarGridFrame));
    });
    onCommand(34095, [this] { OnReconsiderarDados(); });
    onUpdate(34095, [this](fw::CmdUI& ui) {
        // Only sample rows come back; validation rows stay out.
        bool excluida = false;
        for (const auto& l : m_Dados.Linhas)
            if (l && l->Excluida && l->Tipo == 0) {
                excluida = true;
                break;
            }
        ui.Enable(excluida);
    });
}
