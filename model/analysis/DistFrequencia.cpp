/*
 * Shows the frequency distribution of one variable as a list of classes and as a column chart, and
 * prints both. A change of variable or of class count, like a document notice with data to show,
 * ends in atualizarTudo, which runs Recalcular and, only if that succeeds, Listar and Desenhar.
 * Those two read the class vectors that Recalcular fills, so the order matters. The chosen class
 * counts are kept in the model, one per variable, while the shown position belongs to the view.
 * For printing, OnBeginPrinting lays out the list and places the chart, OnPrint relies on both
 * decisions, and OnEndPrinting drops the layout.
 */
#include "DistFrequencia.h"

#include "ImpressaoVistas.h"
#include "VistasComuns.h"

#include "charts/Plotvia.h"
#include "framework/Ids.h"
#include "framework/Numbers.h"
#include "framework/PrintInfo.h"
#include "framework/StringTable.h"
#include "model/DadosModelo.h"
#include "model/doc/VantroDoc.h"
#include "widgets/StepButtons.h"
#include "widgets/ListHeader.h"

#include <QHeaderView>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>

namespace {

constexpr fw::ColorRef kVerde = fw::RGBRef(0, 255, 0);

}  // namespace

CDistFrequencia::CDistFrequencia(CVantroDoc* doc, QWidget* parent) : fw::View(doc, parent)
{
    m_pLista = new QTreeWidget(this);
    kit::UseListHeader(m_pLista);
    m_pLista->setObjectName(QString::number(IDC_LISTA));
    m_pLista->setRootIsDecorated(false);
    m_pLista->setUniformRowHeights(true);
    m_pLista->setAllColumnsShowFocus(true);
    m_pLista->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pLista->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pLista->setColumnCount(5);
    struct Coluna {
        const char* titulo;
        int largura;
        Qt::Alignment alinhamento;
    };
    const Coluna colunas[] = {{"Classe", 55, Qt::AlignLeft},
                              {"Intervalo de Classe", 130, Qt::AlignRight},
                              {"Freq. Absoluta", 80, Qt::AlignRight},
                              {"Freq. Relativa", 80, Qt::AlignRight},
                              {"Freq. Acumulada", 80, Qt::AlignRight}};
    QTreeWidgetItem* cabecalho = m_pLista->headerItem();
    // The headings are drawn in bold, so their widths below are measured with the same bold font.
    QFont negrito = m_pLista->header()->font();
    negrito.setBold(true);
    m_pLista->header()->setFont(negrito);
    const QFontMetrics medida(negrito);
    for (int c = 0; c < 5; ++c) {
        const QString titulo = QString::fromUtf8(colunas[c].titulo);
        cabecalho->setText(c, titulo);
        cabecalho->setTextAlignment(c, Qt::Alignment(colunas[c].alinhamento) | Qt::AlignVCenter);
        // Never narrower than its heading.
        m_pLista->setColumnWidth(c, std::max(colunas[c].largura, medida.horizontalAdvance(titulo) + 16));
    }
    // Every column keeps the width set above; dispor adds these widths up to size the list.
    m_pLista->header()->setStretchLastSection(false);

    m_pGrafico = new CPlotvia(this);
    m_pGrafico->Create(this, QRect(), IDC_GRAFICO);
    if (QWidget* strip = m_pGrafico->GetStrip())
        strip->hide();
    // Repainting stays off until the series and its marks are set, so the chart is not drawn half
    // configured.
    m_pGrafico->SetAutoRepaint(false);
    m_pGrafico->AddSeries(CPlotvia::FrequencyColumns);
    m_pGrafico->Series_Marks(0, false, 2, false, 0, 8, 0);
    m_pGrafico->SetAutoRepaint(true);

    m_pSpinVariavel = new kit::StepButtons(this);
    m_pSpinVariavel->setObjectName(QString::number(IDC_SPIN_VARIAVEL));
    m_pSpinVariavel->setToolTip(fw::LoadString(34134));
    m_pSpinClasses = new kit::StepButtons(this);
    m_pSpinClasses->setObjectName(QString::number(IDC_SPIN_CLASSES));
    m_pSpinClasses->setToolTip(fw::LoadString(32917));
    m_pSpinClasses->SetRange(kMinClasses, kMaxClasses);
    connect(m_pSpinVariavel, &kit::StepButtons::deltaPos, this, [this](int, int delta) { MoverVariavel(delta); });
    connect(m_pSpinClasses, &kit::StepButtons::deltaPos, this, [this](int, int delta) { MoverClasses(delta); });

    setFocusProxy(m_pLista);
    // The chain gives the Tab order: list, variable buttons, class buttons, chart.
    QWidget::setTabOrder(m_pLista, m_pSpinVariavel);
    QWidget::setTabOrder(m_pSpinVariavel, m_pSpinClasses);
    QWidget::setTabOrder(m_pSpinClasses, m_pGrafico);

    onCommand(ID_NUMERAR, [this] { OnNumerar(); });
    // The labels can be switched only once the model has been calculated; the check mark follows
    // m_bRotulos, which OnNumerar flips.
    onUpdate(ID_NUMERAR, [this](fw::CmdUI& ui) {
        ui.Enable(m_pModelo && m_pModelo->Resultados.Calculado > 0);
        ui.SetCheck(m_bRotulos ? 1 : 0);
    });
    onCommand(fw::ID_EDIT_COPY, [this] { OnEditCopy(); });
    onUpdate(fw::ID_EDIT_COPY, [](fw::CmdUI& ui) { ui.Enable(true); });
    onCommand(fw::ID_FILE_PRINT, [this] { OnFilePrint(); });
    onCommand(fw::ID_FILE_PRINT_DIRECT, [this] { OnFilePrintDirect(); });
    onCommand(fw::ID_FILE_PRINT_PREVIEW, [this] { OnFilePrintPreview(); });
}

CDistFrequencia::~CDistFrequencia() = default;

void CDistFrequencia::OnInitialUpdate()
{
    SetDocument(static_cast<CVantroDoc*>(GetDocument()));
    fw::View::OnInitialUpdate();
    dispor(width(), height());
    m_bRotulos = false;
}

// Without a model, data, rows or variables it returns early and leaves the list and the chart as
// they were.
void CDistFrequencia::OnUpdate(fw::View*, qint64, QObject*)
{
    SetDocument(static_cast<CVantroDoc*>(GetDocument()));
    if (!m_pModelo || !m_pDados || NdConsid <= 0 || NvConsid <= 0)
        return;
    // Set before atualizarTudo, because Recalcular positions these buttons between 0 and NvConsid
    // - 1.
    m_pSpinVariavel->SetRange(0, NvConsid - 1);
    m_pModelo->ClassesFrequencia.setConstant(NvConsid, 5);
    m_nVariavel = 0;
    m_nClasses = 5;
    atualizarTudo();
}

void CDistFrequencia::atualizarTudo()
{
    if (!Recalcular())
        return;
    Listar();
    Desenhar();
}

// Takes the column m_nVariavel of the data, chooses the number and width of the classes, then
// counts the rows in each. On false the class vectors keep their former contents, and
// atualizarTudo neither lists nor draws.
bool CDistFrequencia::Recalcular()
{
    if (!m_pModelo || !m_pDados)
        return false;
    // The statistics are computed for whichever model the data object points to, so it is pointed
    // at this one first.
    m_pDados->Modelo = m_pModelo;
    if (!m_pDados->CalcularEstatisticasVariaveis())
        return false;
    m_vMinimo = m_pDados->Minimo;
    m_vMaximo = m_pDados->Maximo;
    const Eigen::MatrixXd& dados = m_pDados->Dados;
    const int v = m_nVariavel;
    // The position must exist in the data matrix and in the minima, not only in the count of
    // variables, since all of them are indexed with it below.
    if (v < 0 || v >= NvConsid || v >= dados.cols() || v >= m_vMinimo.size())
        return false;
    const double minimo = m_vMinimo[v];
    const double maximo = m_vMaximo[v];
    // Written as a negation so that a minimum or maximum that is not a number also ends in the
    // single class.
    const bool constante = !(maximo > minimo);
    const bool doisValores = v < m_pDados->Dicotomica.size() && m_pDados->Dicotomica[v] != 0;
    // The left arrow (a step below zero) goes to the next variable: the spin counts from the last.
    m_pSpinVariavel->SetPos(NvConsid - 1 - v);
    if (constante) {
        // One class holding every row: a width of 0 would count none of them.
        m_pSpinClasses->hide();
        m_nClasses = 1;
        m_dLargura = 0.0;
    } else if (doisValores) {
        // Two values get three classes with the middle one empty. For 0 and 1 the width is 1 / 2 =
        // 0.5 and the lower bounds are -0.25, 0.25 and 0.75, so 0 falls in the first class and 1
        // in the last.
        m_pSpinClasses->hide();
        m_nClasses = 3;
        m_dLargura = (maximo - minimo) / (m_nClasses - 1);
    } else {
        m_pSpinClasses->show();
        m_pSpinClasses->raise();
        // A vector of another length does not belong to the present variables, so every variable
        // goes back to five classes.
        if (m_pModelo->ClassesFrequencia.size() != NvConsid)
            m_pModelo->ClassesFrequencia.setConstant(NvConsid, 5);
        m_nClasses = std::clamp(int(m_pModelo->ClassesFrequencia[v]), kMinClasses, kMaxClasses);
        m_pSpinClasses->SetPos(m_nClasses);
        // kMinClasses is 2, so the divisor is at least 1.
        m_dLargura = (maximo - minimo) / (m_nClasses - 1);
    }
    const double w = m_dLargura;
    m_vInferior.resize(m_nClasses);
    m_vAbsoluta.setZero(m_nClasses);
    m_vRelativa.setZero(m_nClasses);
    m_vAcumulada.setZero(m_nClasses);
    // The minimum is the centre of the first class and the maximum the centre of the last. From 10
    // to 50 in five classes the width is 10 and the lower bounds are 5, 15, 25, 35 and 45. With a
    // width of 0 the only bound is the value itself.
    for (int i = 0; i < m_nClasses; ++i)
        m_vInferior[i] = minimo - w / 2.0 + i * w;
    // Each value falls in exactly one class, so the cumulative ends at 100 %.
    const Eigen::Index n = dados.rows();
    for (Eigen::Index r = 0; r < n; ++r) {
        const double x = dados(r, v);
        // Class 0 also takes every row when the width is 0, and any value that is not finite.
        // Otherwise the lower bound belongs to the class: with bounds from 5 and a width of 10, 15
        // gives (15 - 5) / 10 = 1, the second class. The clamp keeps rounding at the ends from
        // indexing outside the vector.
        int classe = 0;
        if (w > 0.0 && std::isfinite(x))
            classe = std::clamp(int(std::floor((x - m_vInferior[0]) / w)), 0, m_nClasses - 1);
        m_vAbsoluta[classe] += 1.0;
    }
    double acumulada = 0.0;
    for (int i = 0; i < m_nClasses; ++i) {
        // Kept as a fraction of 1; Listar multiplies by 100 for the percentages, while Desenhar
        // plots the fraction itself.
        m_vRelativa[i] = n > 0 ? m_vAbsoluta[i] / double(n) : 0.0;
        acumulada += m_vRelativa[i];
        m_vAcumulada[i] = acumulada;
    }
    return true;
}

// Rebuilds the rows from the vectors of the last Recalcular. The upper bound is not stored but
// derived as lower bound plus width, so it equals the next row's lower bound.
void CDistFrequencia::Listar()
{
    m_pLista->clear();
    QList<QTreeWidgetItem*> itens;
    for (int i = 0; i < m_nClasses && i < m_vInferior.size(); ++i) {
        auto* item = new QTreeWidgetItem;
        QString de, ate, absoluta, relativa, acumulada;
        // A variable of small figures keeps its bounds apart (0,00012 - 0,00034, never 0,00 - 0,00).
        FormatDouble(de, m_vInferior[i], 2, fw::Digits::Significant);
        FormatDouble(ate, m_vInferior[i] + m_dLargura, 2, fw::Digits::Significant);
        FormatDouble(absoluta, m_vAbsoluta[i], 0);
        FormatDoublePercent(relativa, m_vRelativa[i] * 100.0, 0, 1);
        FormatDoublePercent(acumulada, m_vAcumulada[i] * 100.0, 0, 1);
        item->setText(0, QString::asprintf("%i", i + 1));
        item->setText(1, QStringLiteral("%1 - %2").arg(de, ate));
        item->setText(2, absoluta);
        item->setText(3, relativa);
        item->setText(4, acumulada);
        for (int c = 1; c < 5; ++c)
            item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
        itens.push_back(item);
    }
    m_pLista->addTopLevelItems(itens);
}

void CDistFrequencia::Desenhar()
{
    CPlotvia& g = *m_pGrafico;
    g.SetAutoRepaint(false);
    g.Series_Clear(0);
    g.Axis_Bottom_SetAutomatic(true);
    const double maior = m_vRelativa.size() > 0 ? m_vRelativa.maxCoeff() : 0.0;
    // The axis ends at the tallest column; with no frequency above zero it runs to 1, which avoids
    // an axis of no height.
    g.Axis_Left_SetMinMax(0.0, maior > 0.0 ? maior : 1.0);
    // Each column stands at the centre of its class: a lower bound of 5 and a width of 10 put it
    // at 10.
    for (int i = 0; i < m_nClasses && i < m_vInferior.size(); ++i)
        g.Series_AddXY(0, m_vInferior[i] + m_dLargura / 2.0, m_vRelativa[i], QString(), kVerde);
    QString nome;
    // m_nVariavel counts only the enabled variables, so it is converted to the model's own index
    // before the name is looked up.
    if (m_pModelo)
        nome = analysis::NomeVariavel(*m_pModelo, m_pModelo->EnabledToVarIndex(m_nVariavel));
    g.Title_Header(QStringLiteral("Dist. Freqüências - %1").arg(nome), true, 8, true);
    g.SetAutoRepaint(true);
}

void CDistFrequencia::MoverVariavel(int delta)
{
    // A step below zero goes to the next variable, a step above it to the previous one (the
    // keyboard's Home and End step to the ends).
    if (NvConsid > 0)
        m_nVariavel = std::clamp(m_nVariavel - delta, 0, NvConsid - 1);
    atualizarTudo();
}

// Only the direction of delta counts, so a larger step still changes the number by one.
void CDistFrequencia::MoverClasses(int delta)
{
    m_nClasses = std::clamp(delta < 1 ? m_nClasses - 1 : m_nClasses + 1, kMinClasses, kMaxClasses);
    // Stored before atualizarTudo, because Recalcular reads the count back from the model; left
    // out, the step would be lost. It also brings the count back when the user returns to this
    // variable.
    if (m_pModelo && m_nVariavel >= 0 && m_nVariavel < m_pModelo->ClassesFrequencia.size())
        m_pModelo->ClassesFrequencia[m_nVariavel] = m_nClasses;
    atualizarTudo();
}

void CDistFrequencia::OnNumerar()
{
    m_bRotulos = !m_bRotulos;
    m_pGrafico->Series_Marks(0, m_bRotulos, 2, true, 0, 8, 0);
}

void CDistFrequencia::OnEditCopy()
{
    m_pGrafico->Export_CopyToClipboardMetafile(true);
}

void CDistFrequencia::OnBeginPrinting(QPainter& painter, fw::PrintInfo& info)
{
    const QRectF area = analysis::AreaImpressao(painter, info);
    analysis::PrepararLista(m_tabela, *m_pLista);
    m_nPaginasLista = m_tabela.layout(painter.device(), area);
    // The chart goes under the last rows of the list when it still gets a third of the page.
    const qreal resta = area.height() - m_tabela.pageHeight(m_nPaginasLista);
    // On an area 900 high, a last list page of 500 leaves 400, at least the 300 required, and the
    // chart shares it; one of 700 leaves 200, and the chart gets a page of its own.
    m_bGraficoSozinho = resta < area.height() / 3.0;
    info.SetMaxPage(m_nPaginasLista + (m_bGraficoSozinho ? 1 : 0));
}

// Pages count from 1: those up to m_nPaginasLista hold the list, and one beyond them holds the
// chart alone.
void CDistFrequencia::OnPrint(QPainter& painter, fw::PrintInfo& info)
{
    const QRectF area = analysis::AreaImpressao(painter, info);
    const int pagina = info.m_nCurPage;
    if (pagina > m_nPaginasLista) {
        analysis::ImprimirGraficos(painter, area, {m_pGrafico});
        return;
    }
    m_tabela.printPage(painter, pagina);
    // The chart starts below the rows after a gap of 4 % of the height: with 900 high and 500
    // used, at 536.
    if (pagina == m_nPaginasLista && !m_bGraficoSozinho)
        analysis::ImprimirGraficos(painter, area.adjusted(0, m_tabela.pageHeight(pagina) + area.height() * 0.04, 0, 0),
                                   {m_pGrafico});
}

void CDistFrequencia::OnEndPrinting(QPainter& painter, fw::PrintInfo& info)
{
    fw::View::OnEndPrinting(painter, info);
    m_tabela.clear();
}

void CDistFrequencia::resizeEvent(QResizeEvent* event)
{
    fw::View::resizeEvent(event);
    dispor(event->size().width(), event->size().height());
}

void CDistFrequencia::dispor(int cx, int cy)
{
    // The left third, widened up to half the view when the five columns need it to be read
    // without scrolling.
    int colunas = 2 * m_pLista->frameWidth() + m_pLista->verticalScrollBar()->sizeHint().width();
    for (int c = 0; c < m_pLista->columnCount(); ++c)
        colunas += m_pLista->columnWidth(c);
    // With columns needing 500, a view 1200 wide gives the list max(400, min(500, 600)) = 500, and
    // one 900 wide gives max(300, min(500, 450)) = 450.
    const int lista = std::max(cx / 3, std::min(colunas, cx / 2));
    m_pLista->setGeometry(0, 0, lista, cy);
    m_pGrafico->setGeometry(lista, 0, std::max(cx - lista, 0), cy);
    // Sized before being placed, since the class buttons are aligned to the right by their own
    // width.
    for (kit::StepButtons* s : {m_pSpinVariavel, m_pSpinClasses})
        s->resize(s->sizeHint());
    const QRect g = m_pGrafico->geometry();
    m_pSpinVariavel->move(g.left() + 2, g.top() + 2);
    m_pSpinClasses->move(g.right() - 2 - m_pSpinClasses->width(), g.top() + 2);
    // The buttons are siblings of the chart and lie over it, so they must stay on top of it.
    m_pSpinVariavel->raise();
    m_pSpinClasses->raise();
}
