#include "ModelTabView.h"

#include "DataIds.h"

#include "framework/ChildFrame.h"
#include "model/doc/VantroDoc.h"
#include "widgets/SheetTabs.h"

#include <QVBoxLayout>

#include <algorithm>

using namespace modeldata;

int PaginaDaView(const fw::View* view)
{
    const auto* pagina = dynamic_cast<const CPaginaModelo*>(view);
    return pagina ? pagina->pageIndex() : -1;
}

CModelTabView::CModelTabView(CVantroDoc* doc, const std::vector<CAbaModelo>& abas, Referencia janela, QWidget* parent)
    : fw::View(doc, parent), m_pDoc(doc), m_janela(janela), m_abas(abas)
{
    construir();
    onCommand(ID_FILE_PRINT, [this] { OnFilePrint(); });
    onCommand(ID_FILE_PRINT_DIRECT, [this] { OnFilePrintDirect(); });
    onCommand(ID_FILE_PRINT_PREVIEW, [this] { OnFilePrintPreview(); });
}

CModelTabView::~CModelTabView()
{
    desmontar();
}

CVantroDoc* CModelTabView::GetDocumento() const
{
    return m_pDoc.data();
}

void CModelTabView::construir()
{
    // One repaint when everything is in place.
    setUpdatesEnabled(false);
    m_pTabs = new kit::SheetTabs(this);
    m_pTabs->setObjectName(QString::number(IDC_TABS));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pTabs);
    setFocusProxy(m_pTabs);

    m_views.assign(m_abas.size(), nullptr);
    // A view that cannot be made ends the build: it and the views after it get no tab.
    m_nLinhasMontadas = m_abas.size();
    for (size_t i = 0; i < m_abas.size(); ++i)
        if (!criarView(i) && (!m_abas[i].criada || (m_pDoc && m_abas[i].criada(m_pDoc->m_Modelo)))) {
            m_nLinhasMontadas = i;
            break;
        }
    const CModelo* modelo = m_pDoc ? &m_pDoc->m_Modelo : nullptr;
    for (size_t i = 0; i < m_abas.size(); ++i)
        if (m_views[i] && (!m_abas[i].visivel || (modelo && m_abas[i].visivel(*modelo))))
            m_pTabs->InsertItem(m_abas[i].posicao, m_abas[i].texto, m_views[i]);
    m_pTabs->SetCurSel(0);
    setUpdatesEnabled(true);
    connect(m_pTabs, &kit::SheetTabs::currentChanged, this, [this] { AtivarAbaSelecionada(); });
}

bool CModelTabView::criarView(size_t linha)
{
    const CAbaModelo& aba = m_abas[linha];
    if (aba.criada && !(m_pDoc && aba.criada(m_pDoc->m_Modelo)))
        return false;
    fw::View* view = aba.criar ? aba.criar(m_pDoc.data()) : nullptr;
    if (!view)
        return false;
    view->setObjectName(QString::number(aba.id));
    view->setParent(m_pTabs);
    view->hide();
    m_views[linha] = view;
    return true;
}

int CModelTabView::inserirAba(size_t linha)
{
    const CAbaModelo& aba = m_abas[linha];
    int posicao = aba.posicao;
    if (posicao < 0) {
        // After the tabs of the rows before it.
        posicao = 0;
        for (size_t j = 0; j < linha; ++j)
            if (m_views[j] && m_pTabs->FindItem(m_views[j]) >= 0)
                posicao = std::max(posicao, m_pTabs->FindItem(m_views[j]) + 1);
    }
    return m_pTabs->InsertItem(std::min(posicao, m_pTabs->GetItemCount()), aba.texto, m_views[linha]);
}

bool CModelTabView::MostrarMetodo(modeldoc::MetodoAjuste metodo)
{
    if (m_bDesmontado || !m_pTabs || !m_pDoc)
        return false;
    for (size_t i = 0; i < m_abas.size(); ++i) {
        if (m_abas[i].metodo != metodo)
            continue;
        if (!m_views[i]) {
            if (!criarView(i))
                continue;
            // Made after the window was shown: it takes the document as its first update.
            m_views[i]->OnInitialUpdate();
        }
        int aba = m_pTabs->FindItem(m_views[i]);
        if (aba < 0) {
            if (m_abas[i].visivel && !m_abas[i].visivel(m_pDoc->m_Modelo))
                continue;
            aba = inserirAba(i);
        }
        m_pTabs->SetCurSel(aba);
        AtivarAbaSelecionada();
        return true;
    }
    return false;
}

void CModelTabView::OnInitialUpdate()
{
    m_pFrame = GetParentFrame();
    fw::View::OnInitialUpdate();
}

void CModelTabView::OnUpdate(fw::View*, qint64, QObject*)
{
    if (m_bDesmontado || !m_pTabs || !m_pDoc)
        return;
    const CModelo& modelo = m_pDoc->m_Modelo;
    for (size_t i = 0; i < m_nLinhasMontadas; ++i) {
        const CAbaModelo& aba = m_abas[i];
        // Only a page made on a condition can come later; one that could not be made, and those
        // after it, stay out.
        if (m_views[i] || !aba.criada || !aba.criada(modelo) || !criarView(i))
            continue;
        m_views[i]->OnInitialUpdate();
        if (!aba.visivel || aba.visivel(modelo))
            inserirAba(i);
    }
}

void CModelTabView::OnActivateView(bool activate, fw::View* activated, fw::View* deactivated)
{
    fw::View::OnActivateView(activate, activated, deactivated);
    AtivarAbaSelecionada();
}

void CModelTabView::AtivarAbaSelecionada()
{
    if (m_bDesmontado || !m_pTabs)
        return;
    const int aba = m_pTabs->GetCurSel();
    if (aba < 0)
        return;
    auto* view = qobject_cast<fw::View*>(m_pTabs->GetItemWindow(aba));
    fw::ChildFrame* frame = GetParentFrame();
    if (!view || !frame)
        return;
    frame->SetActiveView(view);
    OnAbaAtivada(view);
}

void CModelTabView::OnAbaAtivada(fw::View*) {}

void CModelTabView::OnDraw(QPainter&)
{
    // The tabs cover the whole view.
}

int CModelTabView::pageIndex() const
{
    return m_pTabs && m_pTabs->GetItemCount() > 0 ? m_pTabs->GetCurSel() : -1;
}

fw::View* CModelTabView::GetView(int linha) const
{
    return linha >= 0 && linha < int(m_views.size()) ? m_views[size_t(linha)].data() : nullptr;
}

int CModelTabView::LinhaDaAba(int aba) const
{
    QWidget* w = m_pTabs ? m_pTabs->GetItemWindow(aba) : nullptr;
    if (!w)
        return -1;
    for (size_t i = 0; i < m_views.size(); ++i)
        if (m_views[i] == w)
            return int(i);
    return -1;
}

void CModelTabView::desmontar()
{
    if (m_bDesmontado)
        return;
    m_bDesmontado = true;
    // The hosted views stay children of the tabs and go with this view.
    if (m_pTabs) {
        m_pTabs->disconnect(this);
        m_pTabs->DeleteAllItems();
    }
    // The document opens a new window of this kind on its next command. A window that closes
    // has told the document so already (fw::ChildFrame::closed); one deleted without closing (with
    // the main window) is no frame any more while its views go, and the document's pointer to it
    // is not read then: it empties itself as the window ends.
    if (m_pDoc && m_janela && GetParentFrame()) {
        QPointer<fw::ChildFrame>& ref = m_pDoc.data()->*m_janela;
        if (!ref || ref == m_pFrame)
            ref = nullptr;
    }
}
