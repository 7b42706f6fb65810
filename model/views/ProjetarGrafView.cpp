/*
 * Shows the projection curve as a list over two charts. The curve is a matrix owned by the form
 * view and read through m_pCurva: columns 0 to 4 hold the estimate, the two confidence bounds and
 * the two prediction bounds, column 5 the base variable's value. lerDependente first takes from
 * the document whether the dependent is a unit or a total value, then Atualizar tests the matrix,
 * refills the list and redraws both charts. Until OnInitialUpdate has made the charts Atualizar
 * does nothing, so a curve computed earlier waits for it.
 */
#include "ProjetarGrafView.h"

#include "ProjecaoRL.h"

#include "ProjetarFrame.h"
#include "ProjetarViews.h"

#include "charts/Plotvia.h"
#include "model/data/DataIds.h"
#include "model/doc/MessageRecord.h"
#include "model/doc/VantroDoc.h"
#include "widgets/ReportColumn.h"
#include "widgets/ReportControl.h"
#include "widgets/ReportRecord.h"

#include <QHeaderView>
#include <QLabel>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>

namespace {

// Must match the 21 rows the form view gives its matrix, because the list and chart loops index
// this many rows directly.
constexpr int kPontos = 21;
// The order in which each point's five values go into their series.
constexpr int kOrdem[] = {1, 0, 2, 3, 4};

// Series k takes curve column k: 0 is the estimate, 1 and 2 the confidence bounds, 3 and 4 the
// prediction bounds. The two bounds of a pair share colour and width.
void configurar(CPlotvia& c, const QString& titulo)
{
    c.SetAutoRepaint(false);
    for (int s = 0; s < 5; ++s)
        c.AddSeries(CPlotvia::FastLine);
    c.FL_LinePen_SetWidth(0, 4);
    c.Series_SetColor(0, 0x000000);
    for (int s : {1, 2}) {
        c.FL_LinePen_SetWidth(s, 2);
        c.Series_SetColor(s, fw::ColorRef(0xFF6633));  // RGB 51, 102, 255
    }
    for (int s : {3, 4}) {
        c.FL_LinePen_SetWidth(s, 2);
        c.Series_SetColor(s, fw::ColorRef(0x0066FF));  // RGB 255, 102, 0
    }
    c.Axis_BL_SetStyle(2);
    // Both axes are fixed by hand: DesenharGrafico computes their ranges for each curve.
    c.Axis_Bottom_SetAutomatic(false);
    c.Axis_Left_SetAutomatic(false);
    c.Title_Header(titulo, false, 8, true);
    c.SetAutoRepaint(true);
}

}  // namespace

CProjetarGrafView::CProjetarGrafView(CVantroDoc* doc, QWidget* parent) : CXTPReportViewChart(doc, parent)
{
    // Redraws the curve as it stands; a new one is computed by the form view.
    onCommand(projecao::ID_PROJETAR, [this] {
        lerDependente();
        if (!m_pCurva)
            return;
        PreencherRelatorio(1);
        DesenharGrafico();
    });
    onCommand(modeldata::ID_FILE_SAVE, [this] {
        if (m_pDados)
            m_pDados->SendCommand(modeldata::ID_FILE_SAVE);
    });
}

// An index outside the document's vectors counts as no base variable (-1) and as a total value, so
// a model without a dependent is handled too.
void CProjetarGrafView::lerDependente()
{
    auto* doc = qobject_cast<CVantroDoc*>(GetDocument());
    if (!doc)
        return;
    SetDocument(doc);
    const CModeloVariaveis& v = doc->m_Modelo.Variaveis;
    const int dep = doc->m_Modelo.Resultados.VarDep;
    m_nVarVinculada = dep >= 0 && dep < v.VarVinculada.size() ? v.VarVinculada[dep] : -1;
    m_bUnitario = dep >= 0 && dep < v.Unitario.size() && v.Unitario[dep] != 0;
    // The points run along the base variable: without one the list stays empty, and says why.
    if (m_aviso)
        m_aviso->setVisible(m_nVarVinculada < 0);
}

// The notice is made before lerDependente, which shows or hides it, and the charts before the
// layout at the end, which returns early without them.
void CProjetarGrafView::OnInitialUpdate()
{
    if (m_bIniciado)
        return;
    m_bIniciado = true;
    m_aviso = new QLabel(QStringLiteral("Os pontos máximos e mínimos seguem a variável base da variável dependente "
                                        "(a área a que o seu valor se refere). Escolha-a em \"Variável base\" nas "
                                        "opções de \"Calcular\" da regressão linear e projete o item outra vez."),
                         this);
    m_aviso->setObjectName(QStringLiteral("aviso"));
    m_aviso->setWordWrap(true);
    m_aviso->setAlignment(Qt::AlignCenter);
    m_aviso->setMargin(12);
    m_aviso->setAutoFillBackground(true);
    m_aviso->hide();
    lerDependente();
    m_chartEsq = new CPlotvia(this);
    m_chartDir = new CPlotvia(this);
    if (!m_chartEsq->Create(this, QRect(), 6060) || !m_chartDir->Create(this, QRect(), 6061))
        return;
    kit::ReportControl& c = GetReportCtrl();
    c.setAutoColumnSizing(true);
    const struct {
        const char* titulo;
        int largura;
    } colunas[] = {{"Id", 20},         {"Área", 50},       {"Estimado", 50},  {"Mínimo(IC)", 40},
                   {"Máximo(IC)", 40}, {"Mínimo(IP)", 60}, {"Máximo(IP)", 60}};
    for (int i = 0; i < 7; ++i) {
        auto* col = new kit::ReportColumn(i, QString::fromUtf8(colunas[i].titulo), colunas[i].largura, true);
        col->SetSortable(true);
        c.AddColumn(col)->SetAlignment((i == 0 ? Qt::AlignHCenter : Qt::AlignRight) | Qt::AlignVCenter);
    }
    configurar(*m_chartEsq, QStringLiteral("Estimado - Total"));
    configurar(*m_chartDir, QStringLiteral("Estimado - Unitário"));
    CXTPReportViewChart::OnInitialUpdate();
    m_nChartPages = 2;
    setTabOrder(&GetReportCtrl(), m_chartEsq);
    setTabOrder(m_chartEsq, m_chartDir);
    // Earlier resize events found no charts to place, so the layout is run once more with the
    // present size.
    QResizeEvent ev(size(), size());
    resizeEvent(&ev);
    // A curve computed before this view was ready is drawn now.
    Atualizar(1);
}

void CProjetarGrafView::OnUpdate(fw::View*, qint64 hint, QObject*)
{
    auto* doc = qobject_cast<CVantroDoc*>(GetDocument());
    if (!doc || !m_bIniciado || doc->m_Modelo.Resultados.Calculado <= 0 || !m_pCurva || m_pCurva->cols() == 0)
        return;
    lerDependente();
    Atualizar(int(hint));
}

int CProjetarGrafView::Atualizar(int hint)
{
    if (!m_bIniciado || !m_chartEsq || !m_pCurva || m_pCurva->rows() < kPontos || m_pCurva->cols() < 6)
        return 0;
    const Eigen::MatrixXd& c = *m_pCurva;
    // The first of rows 0 to 10 with a non-zero base value settles it: base values 0, 5, 10 draw
    // at row 1. An infinite estimate met on the way refuses the curve, and a matrix still all
    // zero, as the form view first sets it, draws nothing.
    for (int p = 0; p <= 10; ++p) {
        if (std::isinf(c(p, 0)))
            return 0;
        if (c(p, 5) != 0.0) {
            PreencherRelatorio(hint);
            DesenharGrafico();
            return 1;
        }
    }
    return 0;
}

void CProjetarGrafView::PreencherRelatorio(int hint)
{
    kit::ReportControl& c = GetReportCtrl();
    if (hint == 1)
        c.GetRecords()->RemoveAll();
    for (int p = 0; p < kPontos; ++p)
        PreencherLinha(p, hint == 1 ? 1 : 0);
    c.Populate();
}

// Mode 1 appends a row; otherwise row p is rewritten, or appended when the list is still shorter
// than that.
void CProjetarGrafView::PreencherLinha(int p, int mode)
{
    if (!m_pCurva)
        return;
    const Eigen::MatrixXd& c = *m_pCurva;
    kit::ReportRecords* registros = GetReportCtrl().GetRecords();
    const double valores[] = {c(p, 5), c(p, 0), c(p, 1), c(p, 2), c(p, 3), c(p, 4)};
    // A bound of an estimate that has one but none itself lies past the inverse's domain: that
    // side of the interval is open.
    auto motivo = [&](int i) {
        return i >= 2 && std::isnan(valores[i]) && std::isfinite(valores[1])
                   ? CProjecaoRL::SemLimite(m_bDecrescente ? 1 : -1)
                   : QString();
    };
    const bool nova = mode == 1 || p >= registros->GetCount();
    kit::ReportRecord* r = nova ? new CMessageRecord_Res : registros->GetAt(p);
    if (nova)
        AddIntItem(r, p + 1);
    for (int i = 0; i < 6; ++i) {
        // Item 0 of a record is the point's number, so value i sits in item i + 1.
        auto* item = nova ? AddDoubleItem(r, valores[i], 2, 0, 0)
                          : dynamic_cast<CXTPReportRecordItemDouble*>(r->GetItem(i + 1));
        if (!item)
            continue;
        item->SetValue(valores[i]);
        // Set on a rewrite too, empty or not, so that a cell does not keep the reason of a former
        // curve.
        item->SetMotivo(motivo(i));
    }
    if (nova)
        registros->Add(r);
}

void CProjetarGrafView::DesenharGrafico()
{
    if (!m_pCurva || !m_chartEsq || !m_chartDir)
        return;
    const Eigen::MatrixXd& c = *m_pCurva;
    for (CPlotvia* g : {m_chartEsq, m_chartDir})
        for (int s = 0; s < 5; ++s)
            g->Series_Clear(s);
    // The right chart shows the dependent's own kind, the left one the other kind.
    m_chartEsq->SetAutoRepaint(false);
    m_chartDir->SetAutoRepaint(false);
    m_chartDir->Title_Header(m_bUnitario ? QStringLiteral("Unitário") : QStringLiteral("Total"), true, 8, true);
    m_chartEsq->Title_Header(m_bUnitario ? QStringLiteral("Total") : QStringLiteral("Unitário"), true, 8, true);

    auto desenhar = [&](CPlotvia& g, bool derivado) {
        // Starting at 0 keeps zero inside the vertical range. Values of 100 to 1000 give lo = 0
        // and hi = 1000, so the axis runs from 0 to 1100.
        double lo = 0.0, hi = 0.0;
        // Converts by the point's base value: a unit value of 200 at base 50 gives the total
        // 10000, and a total of 10000 at base 50 gives the unit value 200.
        auto valor = [&](int p, int k) {
            const double x = c(p, 5), y = c(p, k);
            if (!derivado)
                return y;
            return m_bUnitario ? y * x : y / x;
        };
        for (int p = 0; p < kPontos; ++p) {
            // A zero linked value has no unit value: left out of the range.
            if (derivado && !m_bUnitario && c(p, 5) == 0.0)
                continue;
            for (int k = 0; k < 5; ++k) {
                const double z = valor(p, k);
                if (std::isfinite(z)) {
                    lo = std::min(lo, z);
                    hi = std::max(hi, z);
                }
            }
        }
        // Takes the first and last points as the ends, which needs the rows in order of the base
        // value.
        g.Axis_Bottom_SetMinMax(c(0, 5), c(kPontos - 1, 5));
        g.Axis_Left_SetMinMax(lo * 1.1, hi * 1.1);
        for (int p = 0; p < kPontos; ++p)
            for (int k : kOrdem)
                g.FL_AddRealTime(k, c(p, 5), valor(p, k), QString(), 0xFFFF);
        g.SetAutoRepaint(true);
    };
    desenhar(*m_chartEsq, true);
    desenhar(*m_chartDir, false);
}

void CProjetarGrafView::GetChartPage(int page, CPlotvia*& chart, QString& title, QString& subTitle)
{
    chart = page == 1 ? m_chartEsq : m_chartDir;
    title = chart ? QStringLiteral("Projeção para ") + chart->Get_Title_Header() : QString();
    subTitle.clear();
}

void CProjetarGrafView::resizeEvent(QResizeEvent* event)
{
    CXTPReportViewChart::resizeEvent(event);
    if (!m_chartEsq || !m_chartDir || !m_chartEsq->parentWidget())
        return;
    const int cx = width(), cy = height();
    GetReportCtrl().setGeometry(0, 0, cx, cy / 2);
    if (m_aviso) {
        // Over the list's rows, below its captions.
        const int topo = std::min(cy / 2, GetReportCtrl().header()->height() + 2);
        m_aviso->setGeometry(1, topo, std::max(0, cx - 2), std::max(0, cy / 2 - topo - 1));
        m_aviso->raise();
    }
    // The second half takes the remainder, so no pixel is lost: a width of 801 gives charts of 400
    // and 401.
    m_chartEsq->setGeometry(0, cy / 2, cx / 2, cy - cy / 2);
    m_chartDir->setGeometry(cx / 2, cy / 2, cx - cx / 2, cy - cy / 2);
}
