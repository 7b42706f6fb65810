/*
 * Builds the window around a model's variable list and keeps the column chooser's command in step
 * with its bar. The constructor only registers the command and the closing handler; the bars and
 * the notes pane come later, in OnCreateClient. The flag m_bListaColunas is shared by the command,
 * its check mark and the bar's visibility handler. When the frame of the active model closes, the
 * global pointer to that model is cleared and the main window is notified.
 */
#include "VtqChildFrame.h"

#include "Notificacoes.h"
#include "VantroDoc.h"
#include "VantroView.h"

#include "widgets/CommandBars.h"
#include "widgets/DockingPane.h"
#include "widgets/Icons.h"
#include "widgets/ReportControl.h"
#include "widgets/ReportFieldChooser.h"

#include <QDockWidget>
#include <QGuiApplication>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QScreen>

CVtqChildFrame::CVtqChildFrame()
{
    setAlwaysMaximized(true);
    setWindowIcon(kit::commandIcon(6355));
    onCommand(ID_LISTA_COLUNAS, [this] { OnListaColunas(); });
    onUpdate(ID_LISTA_COLUNAS, [this](fw::CmdUI& ui) {
        ui.Enable(true);
        ui.SetCheck(m_bListaColunas ? 1 : 0);
    });
    connect(this, &fw::ChildFrame::closed, this, &CVtqChildFrame::aoFechar);
}

CVtqChildFrame::~CVtqChildFrame() = default;

bool CVtqChildFrame::OnCreateClient(fw::CreateContext& ctx)
{
    // The base class goes first; if it or the docking manager fails, no bar is created and the bar
    // pointers stay null.
    if (!fw::ChildFrame::OnCreateClient(ctx))
        return false;
    m_pPanes = new kit::DockingPaneManager(this);
    if (!m_pPanes->InstallDockingPanes(this))
        return false;
    QMainWindow* host = m_pPanes->mainWindow();
    // Both floating bars start at this height: a third of the usable screen, so 1080 pixels give
    // 360, or 200 when no screen is reported.
    const int tercoTela = [] {
        const QScreen* tela = QGuiApplication::primaryScreen();
        return tela ? tela->availableGeometry().height() / 3 : 200;
    }();

    // The list's column chooser: a floating bar that never docks.
    m_pBarraColunas = new QDockWidget(kit::commandText(ID_LISTA_COLUNAS).caption, host);
    m_pBarraColunas->setObjectName(QString::number(ID_BARRA_COLUNAS));
    m_pColunas = new kit::ReportSubListControl(m_pBarraColunas);
    m_pColunas->setObjectName(QString::number(IDC_COLUNAS));
    m_pBarraColunas->setWidget(m_pColunas);
    m_pBarraColunas->setAllowedAreas(Qt::NoDockWidgetArea);
    // The bar must belong to the host's layout before it floats; the area given here is only
    // formal, since no area is allowed for docking.
    host->addDockWidget(Qt::LeftDockWidgetArea, m_pBarraColunas);
    m_pBarraColunas->setFloating(true);
    m_pBarraColunas->move(100, tercoTela);
    m_pBarraColunas->resize(180, 240);
    m_pBarraColunas->hide();
    // A bar also stops being visible when a window around it is hidden. isHidden() is true only
    // when the bar itself was hidden, so the check survives the other case.
    connect(m_pBarraColunas, &QDockWidget::visibilityChanged, this, [this](bool visivel) {
        // Closed by its own button: the command's check follows.
        if (!visivel && m_pBarraColunas->isHidden())
            m_bListaColunas = false;
    });

    // The filter box: docks at the top only.
    m_pBarraFiltro = new QDockWidget(kit::commandText(34136).caption, host);
    m_pBarraFiltro->setObjectName(QString::number(ID_BARRA_FILTRO));
    m_pFiltro = new kit::ReportFilterEditControl(m_pBarraFiltro);
    m_pFiltro->setObjectName(QString::number(IDC_FILTRO));
    m_pFiltro->setPlaceholderText(kit::commandText(34136).prompt);
    m_pBarraFiltro->setWidget(m_pFiltro);
    m_pBarraFiltro->setAllowedAreas(Qt::TopDockWidgetArea);
    host->addDockWidget(Qt::TopDockWidgetArea, m_pBarraFiltro);
    m_pBarraFiltro->setFloating(true);
    m_pBarraFiltro->move(400, tercoTela);
    m_pBarraFiltro->hide();

    // "Anotações": a side pane collapsed at the bottom, with the model's description.
    kit::DockingPane* anotacoes =
        m_pPanes->CreatePane(ID_PANE_ANOTACOES, QSize(200, 120), kit::DockDirection::Bottom);
    if (anotacoes) {
        anotacoes->SetTitle(QStringLiteral("Anotações"));
        m_pPanes->DockSidePane(anotacoes, kit::DockDirection::Bottom, QSize(120, 200));
        // The text box is created when the pane is shown and receives a copy of the description,
        // so later edits to the model do not reach it. Without a CVantroDoc it stays empty.
        connect(m_pPanes, &kit::DockingPaneManager::showWindow, this, [this](kit::DockingPane* pane) {
            if (pane->GetID() != ID_PANE_ANOTACOES)
                return;
            auto* texto = new QPlainTextEdit;
            texto->setReadOnly(true);
            if (auto* doc = qobject_cast<CVantroDoc*>(GetActiveDocument()))
                texto->setPlainText(QString::fromStdWString(doc->m_Modelo.Identificacao.Descricao));
            pane->Attach(texto);
        });
    }
    return true;
}

void CVtqChildFrame::OnListaColunas()
{
    m_bListaColunas = !m_bListaColunas;
    if (m_pBarraColunas)
        m_pBarraColunas->setVisible(m_bListaColunas);
}

void CVtqChildFrame::aoFechar()
{
    fw::Document* doc = GetActiveDocument();
    // The test of doc keeps two null pointers from matching when no model is active. Closing
    // another model's frame leaves the active one alone.
    if (doc && doc == g_pActiveModelDoc.data()) {
        // Cleared before the notifications, so that their handlers find no active model.
        g_pActiveModelDoc = nullptr;
        modeldoc::postarJanelaPrincipal(34102);
        modeldoc::postarJanelaPrincipal(34101);
        modeldoc::postarJanelaPrincipal(34100);
    }
}
