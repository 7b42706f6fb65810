/*
 * Builds the data window, an edit bar over a view with two grids, and writes those grids back into
 * the document's model. Focus and key events of the value box are filtered in the frame and become
 * calls on the active grid view, so a tab change has to make the new tab's grid active before the
 * bar can serve it. The tab view holds the variable copy that both grids point to. A save first
 * matches that copy with the model as it is now and touches the model's rows only if the match
 * succeeds.
 */
#include "DadosFrame.h"

#include "DadosEditView.h"
#include "DataIds.h"

#include "framework/Application.h"
#include "framework/StringTable.h"
#include "model/DadosModelo.h"
#include "model/doc/VantroDoc.h"
#include "widgets/Icons.h"
#include "widgets/SheetTabs.h"

#include <QAction>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

using namespace modeldata;

CDadosFrame::CDadosFrame()
{
    setWindowIcon(kit::commandIcon(6355));
}

bool CDadosFrame::OnCreateClient(fw::CreateContext& ctx)
{
    m_pBarra = new QToolBar(fw::LoadString(IDS_BARRA_EDICAO), this);
    m_pBarra->setObjectName(QString::number(ID_BARRA_EDICAO));
    m_pBarra->setIconSize(QSize(20, 20));
    m_pBarra->setMovable(false);

    m_pPosicao = new QLineEdit(m_pBarra);
    m_pPosicao->setObjectName(QString::number(IDC_POSICAO));
    m_pPosicao->setFixedWidth(140);
    m_pPosicao->setReadOnly(true);
    m_pPosicao->setFocusPolicy(Qt::NoFocus);
    m_pBarra->addWidget(m_pPosicao);

    // The command's string holds several texts parted by line breaks, and section 1 is the second
    // of them: "a\nb" gives "b", while a string without a break gives an empty text.
    m_pEnter = new QAction(kit::commandIcon(ID_DIRECAO_ENTER), fw::LoadString(ID_DIRECAO_ENTER).section('\n', 1, 1),
                           this);
    m_pEnter->setObjectName(QString::number(ID_DIRECAO_ENTER));
    m_pBarra->addAction(m_pEnter);
    if (fw::Application* app = fw::Application::instance())
        app->bindAction(m_pEnter, ID_DIRECAO_ENTER, this);

    m_pValor = new QLineEdit(m_pBarra);
    m_pValor->setObjectName(QString::number(IDC_VALOR));
    m_pValor->setFixedWidth(280);
    // The frame sees the box's events before the box does, which is how eventFilter can take Enter
    // and Escape away from it.
    m_pValor->installEventFilter(this);
    m_pBarra->addWidget(m_pValor);
    m_pBarra->addWidget(new QLabel(QStringLiteral("   "), m_pBarra));

    fw::View* view = CreateView(ctx, this);
    if (!view)
        return false;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_pBarra);
    layout->addWidget(view, 1);
    return true;
}

// Changes the icon only. OnCreateClient must have run, since it creates the action.
void CDadosFrame::SetDirecaoEnter(bool abaixo)
{
    m_pEnter->setIcon(kit::commandIcon(abaixo ? ID_ENTER_ABAIXO : ID_DIRECAO_ENTER));
}

void CDadosFrame::MostrarBarraEdicao(bool mostrar)
{
    m_pBarra->setVisible(mostrar);
}

// Leaving the box by any route writes it into the current cell through FocusOut. The view is null
// when the active view is not one of the grids, and then the keys go on to the box as usual.
bool CDadosFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pValor) {
        auto* view = qobject_cast<CDadosEditView*>(GetActiveView());
        switch (event->type()) {
        case QEvent::FocusIn:
            // Queued, or the mouse press that brought the focus would drop the selection.
            QTimer::singleShot(0, m_pValor, [this] { m_pValor->selectAll(); });
            break;
        case QEvent::FocusOut:
            if (view)
                view->GravarCaixaValor();
            break;
        case QEvent::KeyPress: {
            // Enter and Escape hand the keyboard back to the grid (Enter writes the box as it goes).
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (view && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape)) {
                // The order matters: moving the focus raises FocusOut, which writes the box.
                // Escape therefore refills the box from the cell first, so that what gets written
                // is the cell's own value; Enter skips the refill and the typed text is written.
                if (key == Qt::Key_Escape)
                    view->AtualizarCaixas();
                view->GetGrid()->setFocus(Qt::OtherFocusReason);
                return true;
            }
            break;
        }
        default:
            break;
        }
    }
    return fw::ChildFrame::eventFilter(watched, event);
}

// ---- The tab view

CDadosViewTab::CDadosViewTab(CVantroDoc* doc, QWidget* parent) : fw::View(doc, parent), m_pDoc(doc)
{
    if (m_pDoc)
        m_Vinculo.Tomar(*m_pDoc);
    setUpdatesEnabled(false);
    m_pTabs = new kit::SheetTabs(this);
    m_pTabs->setObjectName(QString::number(IDC_TABS));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pTabs);
    m_pAmostra = new CDadosEditView(doc, m_pTabs);
    m_pAmostra->setObjectName(QString::number(IDC_AMOSTRA));
    m_pProjecoes = new CDadosAvalView(doc, m_pTabs);
    m_pProjecoes->setObjectName(QString::number(IDC_PROJECOES));
    // Both grids keep a pointer to this one copy, not a copy of their own. Tomar assigns into the
    // same object, so the pointer stays good when the copy is renewed in OnInitialUpdate.
    m_pAmostra->SetVariaveis(&m_Vinculo.variaveis);
    m_pProjecoes->SetVariaveis(&m_Vinculo.variaveis);
    m_pTabs->InsertItem(0, fw::LoadString(IDS_AMOSTRA), m_pAmostra);
    m_pTabs->InsertItem(1, fw::LoadString(IDS_PROJECOES), m_pProjecoes);
    m_pTabs->SetCurSel(0);
    setUpdatesEnabled(true);
    // Connected last, so that inserting the pages and choosing the first one do not reach
    // ativarAba during construction.
    connect(m_pTabs, &kit::SheetTabs::currentChanged, this, &CDadosViewTab::ativarAba);
}

CDadosViewTab::~CDadosViewTab()
{
    // The document's pointer is cleared only while it still names this window, so a window
    // registered later is not unhooked. The QPointer is null if the document went first.
    if (m_pDoc && m_pDoc->m_pViewDados == this)
        m_pDoc->m_pViewDados = nullptr;
}

void CDadosViewTab::OnInitialUpdate()
{
    fw::View::OnInitialUpdate();
    if (m_pDoc) {
        m_pDoc->m_pViewDados = this;
        // Taken again just before the grids fill themselves, so that the copy and its generations
        // describe the layout and rows the grids will show.
        m_Vinculo.Tomar(*m_pDoc);
    }
    // The grid views fill themselves in their own initial update, which follows this one; the
    // sample's grid serves the frame's boxes and commands from the start.
    QTimer::singleShot(0, this, [this] { ativarAba(m_pTabs->GetCurSel()); });
    ativarAba(m_pTabs->GetCurSel());
}

void CDadosViewTab::OnUpdate(fw::View*, qint64, QObject*)
{
    // The grid views are views of the document and take its notices themselves.
}

void CDadosViewTab::OnActivateView(bool activate, fw::View* activated, fw::View* deactivated)
{
    fw::View::OnActivateView(activate, activated, deactivated);
    if (activate && activated == this)
        ativarAba(m_pTabs->GetCurSel());
}

void CDadosViewTab::ativarAba(int index)
{
    fw::ChildFrame* frame = GetParentFrame();
    if (!frame)
        return;
    // The items grid derives from CDadosEditView, so the cast accepts either tab; a null result
    // leaves the active view as it was.
    if (auto* view = qobject_cast<CDadosEditView*>(m_pTabs->GetItemWindow(index))) {
        frame->SetActiveView(view);
        view->AtualizarCaixas();
    }
}

// With neither grid edited it returns true before any check, so a changed model does not stop such
// a save. Otherwise one map serves both grids, as both were filled from the same variable copy,
// and the row check applies even if only one grid was edited.
bool CDadosViewTab::SalvarDados(QString& erro)
{
    if (!m_pDoc || !m_pAmostra || !m_pProjecoes)
        return true;
    CModelo& modelo = m_pDoc->m_Modelo;
    CDadosModelo& dados = m_pDoc->m_Dados;
    dados.Modelo = &modelo;
    const bool amostra = m_pAmostra->m_bEditado;
    const bool projecoes = m_pProjecoes->m_bEditado;
    if (!amostra && !projecoes)
        return true;
    // Both grids rewrite their rows whole: nothing is written unless both still fit.
    std::vector<int> mapa;
    if (!m_Vinculo.Mapear(*m_pDoc, true, mapa, erro))
        return false;
    // Grid column primeiraVariavel + i belongs to the window's variable i: with a first variable
    // column of 3 and mapa[0] = 2, the width of column 3 goes to the model's variable 2. Sorting
    // the grid does not reorder the model, because the rows are written in OrdemDoModelo's order.
    if (amostra) {
        CBasicGridCtrl* g = m_pAmostra->GetGrid();
        const modeldata::LayoutGrade& layout = m_pAmostra->Layout();
        // The widths the user gave the columns come back with the model.
        for (int i = 0; i < int(mapa.size()); ++i)
            if (layout.primeiraVariavel + i < g->GetColumnCount() && mapa[size_t(i)] < modelo.Variaveis.LarguraColuna.size())
                modelo.Variaveis.LarguraColuna[mapa[size_t(i)]] = g->GetColumnWidth(layout.primeiraVariavel + i);
        modeldata::GravarAmostra(*g, layout, modeldata::OrdemDoModelo(*g), modelo, dados, m_Vinculo.variaveis, mapa);
    }
    if (projecoes)
        modeldata::GravarProjecoes(*m_pProjecoes->GetGrid(), 0, modelo, dados, m_Vinculo.variaveis, mapa);
    // This flag is apart from m_bEditado: an edit that sets only the latter rewrites the rows but
    // keeps the calculated results.
    if (m_pAmostra->m_bDadosAlterados) {
        modeldata::InvalidarResultados(modelo, true);
        // Once written, the sample agrees with the model again: a later save keeps a later fit.
        m_pAmostra->m_bDadosAlterados = false;
        m_pDoc->UpdateAllViews(this, 0);
    }
    // Reached only after a successful write; the failure return above leaves the flags set, so the
    // next save tries again.
    m_pAmostra->m_bEditado = false;
    m_pProjecoes->m_bEditado = false;
    return true;
}
