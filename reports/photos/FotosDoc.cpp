#include "FotosDoc.h"

#include "DialogosEfeito.h"
#include "EfeitosFoto.h"
#include "ImageToolView.h"
#include "PreviewDlg.h"
#include "RegistrarFotos.h"

#include "framework/Application.h"
#include "framework/Document.h"
#include "framework/Ids.h"
#include "framework/Launcher.h"
#include "framework/MessageBox.h"
#include "framework/Profile.h"

#include "platform/threads/Threads.h"

#include <cmath>

namespace {

constexpr int ID_EDIT_UNDO = 57643;
constexpr int ID_EDIT_REDO = 57644;
constexpr int ID_VISUALIZAR_IMAGEM = 32605;
constexpr int ID_EDITAR_IMAGEM = 349;

} // namespace

CFotosDoc::CFotosDoc(fw::Document* doc) : QObject(doc), m_pDoc(doc)
{
    RegistrarTextosFotos();
    registrarComandos();
}

CFotosDoc::~CFotosDoc()
{
    // Its call to concluir() goes with this object.
    if (m_worker.joinable())
        m_worker.join();
}

CFotosDoc* CFotosDoc::de(const fw::Document* doc)
{
    return doc ? doc->findChild<CFotosDoc*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void CFotosDoc::registrarComandos()
{
    fw::Document* doc = m_pDoc;
    for (int id : fotos::kEfeitos) {
        if (id == fotos::ID_GAMMA)
            doc->onCommand(id, [this] { OnGamma(); });
        else if (id == fotos::ID_PSEUDO_SEGMENTACAO)
            doc->onCommand(id, [this] { OnPseudoSegmentacao(); });
        else
            doc->onCommand(id, [this, id] { OnEfeito(id); });
        doc->onUpdate(id, [this](fw::CmdUI& ui) { ui.Enable(m_estado.EfeitosHabilitados()); });
    }
    doc->onCommand(ID_EDIT_UNDO, [this] { OnEditUndo(); });
    doc->onUpdate(ID_EDIT_UNDO, [this](fw::CmdUI& ui) {
        ui.Enable(m_estado.PodeDesfazer());
        ui.SetText(QStringLiteral("Undo (%1)").arg(m_estado.m_nHistorico));
    });
    doc->onCommand(ID_EDIT_REDO, [this] { OnEditRedo(); });
    doc->onUpdate(ID_EDIT_REDO, [this](fw::CmdUI& ui) { ui.Enable(m_estado.PodeRefazer()); });
    // Leaving while an effect runs is refused; otherwise the application decides.
    doc->onUpdate(fw::ID_APP_EXIT, [this](fw::CmdUI& ui) {
        if (m_estado.Ocupado())
            ui.Enable(false);
    });
    // The preview and the editor belong to the photo view; the document forwards them so they
    // work whichever pane of the window is active.
    doc->onCommand(ID_VISUALIZAR_IMAGEM, [this] { OnVisualizarImagem(); });
    doc->onUpdate(ID_VISUALIZAR_IMAGEM, [this](fw::CmdUI& ui) {
        ui.Enable(m_pImageToolView != nullptr);
        ui.SetCheck(m_pImageToolView && m_pImageToolView->PreviewVisivel() ? 1 : 0);
    });
    doc->onCommand(ID_EDITAR_IMAGEM, [this] { OnEditarImagem(); });
    doc->onUpdate(ID_EDITAR_IMAGEM, [this](fw::CmdUI& ui) {
        ui.Enable(m_pImageToolView && m_pImageToolView->PodeEditarImagem());
    });
}

void CFotosDoc::CarregarFotos(const QStringList& names, const QString& folder, const QString&)
{
    if (m_pImageToolView)
        m_pImageToolView->PararCarga();
    m_estado.CarregarLista(names, folder);
    emit listaMudou();
    emit imagemMudou();
    fw::requestIdleUpdate();
}

void CFotosDoc::SelecionarFoto(int i)
{
    if (!m_estado.SelecionarFoto(i))
        return;
    emit imagemMudou();
    fw::requestIdleUpdate();
}

void CFotosDoc::iniciar(int efeito, int parametro)
{
    CEstadoFotos::Trabalho t;
    if (!m_estado.IniciarEfeito(efeito, parametro, t))
        return;
    m_nGeracaoTrabalho = t.geracao;
    // The effect before has ended (the state takes one at a time) and handed its result over.
    if (m_worker.joinable())
        m_worker.join();
    auto resultado = std::make_shared<QImage>();
    m_pResultado = resultado;
    // The worker edits its own copy; the interface thread swaps it in when it is done. This
    // object waits for the worker before it goes.
    const auto aplicar = [this, t, resultado] {
        *resultado = fotos::AplicarEfeito(t.imagem, t.efeito, t.parametro);
        QMetaObject::invokeMethod(this, &CFotosDoc::concluir, Qt::QueuedConnection);
    };
    // Without a thread the effect is applied here, and its result arrives the same way.
    if (!thr::tryStart(m_worker, aplicar))
        aplicar();
    fw::requestIdleUpdate();
}

void CFotosDoc::concluir()
{
    if (!m_estado.Ocupado())
        return;
    // The worker posted this call as its last act.
    if (m_worker.joinable())
        m_worker.join();
    const QImage resultado = m_pResultado ? std::move(*m_pResultado) : QImage();
    m_pResultado.reset();
    if (m_estado.ConcluirEfeito(m_nGeracaoTrabalho, resultado))
        emit imagemMudou();
    fw::requestIdleUpdate();
}

void CFotosDoc::AguardarEfeito()
{
    if (m_worker.joinable())
        m_worker.join();
    concluir();
}

void CFotosDoc::OnEfeito(int efeito)
{
    iniciar(efeito, 0);
}

void CFotosDoc::OnGamma()
{
    if (!m_estado.EfeitosHabilitados())
        return;
    CGammaDlg dlg(fw::modalParent());
    dlg.m_fGammaFactor = 0.5f;
    if (dlg.DoModal() != fw::IDOK)
        return;
    const double mil = double(dlg.m_fGammaFactor) * 1000.0;
    // Thousandths, truncated; a factor that gives 0 or less changes nothing.
    const int parametro = std::isfinite(mil) && std::abs(mil) < 2e9 ? int(mil) : 0;
    iniciar(fotos::ID_GAMMA, parametro);
}

void CFotosDoc::OnPseudoSegmentacao()
{
    if (!m_estado.EfeitosHabilitados())
        return;
    CThresholdDlg dlg(fw::modalParent());
    if (dlg.DoModal() != fw::IDOK)
        return;
    iniciar(fotos::ID_PSEUDO_SEGMENTACAO, dlg.m_nLevel);
}

void CFotosDoc::OnEditUndo()
{
    if (m_estado.Desfazer())
        emit imagemMudou();
}

void CFotosDoc::OnEditRedo()
{
    if (m_estado.Refazer())
        emit imagemMudou();
}

void CFotosDoc::OnVisualizarImagem()
{
    if (m_pImageToolView)
        m_pImageToolView->OnVisualizarImagem();
}

void CFotosDoc::OnEditarImagem()
{
    if (m_pImageToolView)
        m_pImageToolView->OnEditarImagem();
}
