/*
 * Shows a table of observed, estimated and residual values beside two charts, one of estimates
 * against observations and one of how the standardised residuals are distributed. An update
 * refreshes the document pointers and runs Calcular, which fills member vectors with one entry per
 * considered row; the table and the charts are then built from those vectors. Virtual steps let
 * CAderenciaViewRNA put a network's residuals in place of the linear ones while it keeps the
 * layout, the class stepping and the drawing. Drawing and layout wait until OnInitialUpdate has
 * set m_bCriada.
 */
#include "AderenciaView.h"

#include "ResiduosView.h"

#include "model/DadosModelo.h"
#include "model/Modelo.h"
#include "model/doc/MessageRecord.h"
#include "model/doc/ModelWindows.h"
#include "model/doc/VantroDoc.h"

#include "framework/ChildFrame.h"
#include "framework/Ids.h"
#include "widgets/ReportColumn.h"
#include "widgets/ReportControl.h"
#include "widgets/ReportRecord.h"
#include "widgets/StepButtons.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QLayout>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>

namespace {
// Colours are held as 0x00BBGGRR, with red in the low byte, so yellow is 0x00FFFF and blue is
// 0xFF0000.
constexpr fw::ColorRef kAmarelo = 0x00FFFF;
constexpr fw::ColorRef kAzul = 0xFF0000;
constexpr fw::ColorRef kVerde = 0x00FF00;
} // namespace

// The square root is rounded down before it is clamped: 50 values give 7 classes, 5 values give 2
// and are raised to 3, and 2000 values give 44 and are cut to 32. A count of zero or less also
// ends at 3.
int ClassesPara(int n)
{
    const int r = n > 0 ? int(std::floor(std::sqrt(double(n)))) : 0;
    return std::clamp(r, 3, 32);
}

// The first and last classes are centred on the minimum and the maximum, so the width is the range
// over classes - 1. For the values 0, 1, 2, 3, 4 in 3 classes, w is 2, the centres are 0, 2 and 4,
// and the counts are 1, 2 and 2. The densities 0.1, 0.2 and 0.2 times the width add up to 1. No
// values, or fewer than one class, return an empty result.
CClassesFrequencia CalcularClasses(const Eigen::VectorXd& valores, int classes)
{
    CClassesFrequencia out;
    const Eigen::Index n = valores.size();
    if (n == 0 || classes < 1)
        return out;
    const double rMin = valores.minCoeff(), rMax = valores.maxCoeff();
    // One class has to be handled apart, because the general width would divide by classes - 1,
    // which is 0 here.
    if (classes == 1) {
        out.centro = Eigen::VectorXd::Constant(1, rMin);
        out.contagem = Eigen::VectorXi::Constant(1, int(n));
        out.densidade = Eigen::VectorXd::Constant(1, 1.0);
        return out;
    }
    // Without a positive range the width would be 0 and the index and density divisions below
    // would fail. The negated comparison also comes here when an extreme is NaN.
    if (!(rMax > rMin)) {
        // Equal values: every class has width 0 on the one value, and none counts it.
        out.centro = Eigen::VectorXd::Constant(classes, rMin);
        out.contagem = Eigen::VectorXi::Zero(classes);
        out.densidade = Eigen::VectorXd::Zero(classes);
        return out;
    }
    const double w = (rMax - rMin) / double(classes - 1);
    out.largura = w;
    out.centro.resize(classes);
    out.contagem = Eigen::VectorXi::Zero(classes);
    out.densidade.resize(classes);
    // The lower edge lies half a width below the minimum, so the maximum falls at classes - 0.5
    // and rounds down to the last class. The clamp below keeps the index within the vector.
    const double base = rMin - w / 2.0;
    for (int j = 0; j < classes; ++j)
        out.centro[j] = rMin + j * w;
    for (Eigen::Index i = 0; i < n; ++i) {
        const int j = std::clamp(int(std::floor((valores[i] - base) / w)), 0, classes - 1);
        ++out.contagem[j];
    }
    for (int j = 0; j < classes; ++j)
        out.densidade[j] = double(out.contagem[j]) / (double(n) * w);
    return out;
}

// ---- CAderenciaView

CAderenciaView::CAderenciaView(fw::Document* doc, QWidget* parent) : CXTPReportViewChart(doc, parent)
{
    // The table leaves the layout because resizeEvent places it by hand; a layout still managing
    // it would compete for its geometry.
    layout()->removeWidget(&GetReportCtrl());
    onCommand(ID_NUMERAR, [this] { OnNumerar(); });
    onUpdate(ID_NUMERAR, [this](fw::CmdUI& ui) {
        ui.Enable(Calculado);
        ui.SetCheck(m_bNumerar ? 1 : 0);
    });
    onCommand(ID_MODELOS, [this] {
        auto* d = qobject_cast<CVantroDoc*>(GetDocument());
        const auto dlg = modeldoc::windows().Find(modeldoc::Resultados);
        // Choosing another model changes the results: not without the password.
        if (!d || !dlg || !d->GuardaBloqueio())
            return;
        // The selection is remembered before the dialogue runs, so the document is saved only when
        // another equation was really chosen.
        const int antes = d->m_Modelo.Resultados.NeSelec;
        dlg(d, antes);
        if (d->m_Modelo.Resultados.NeSelec != antes) {
            SetDocument(d);
            d->SalvarDocumento();
        }
    });
    onCommand(fw::ID_EDIT_COPY, [this] {
        GetReportCtrl().Copy();
        m_chart.Export_CopyToClipboardMetafile();
    });
    onUpdate(fw::ID_EDIT_COPY, [](fw::CmdUI& ui) { ui.Enable(true); });
}

CAderenciaView::~CAderenciaView() = default;

// Builds the parts in a fixed order: document pointers, charts, step buttons, then columns, series
// and class range, and only then the base class's own initial update. If either chart can't be
// created the method stops with m_bCriada false, and the other methods that test that flag leave
// the parts alone.
void CAderenciaView::OnInitialUpdate()
{
    SetDocument(qobject_cast<CVantroDoc*>(GetDocument()));
    if (!m_chart.Create(this, QRect(), IDC_GRAFICO) || !m_chartFrequencia.Create(this, QRect(), IDC_FREQUENCIA))
        return;
    m_spin = new kit::StepButtons(this);
    m_spin->setObjectName(QString::number(IDC_SPIN));
    connect(m_spin, &kit::StepButtons::deltaPos, this, [this](int, int delta) { Passo(delta); });
    m_bCriada = true;
    CriarColunas();
    ConfigurarGrafico();
    ConfigurarClasses();
    CXTPReportViewChart::OnInitialUpdate();
    // Two pages match GetChartPage, which gives page 1 to the scatter chart and any other page to
    // the distribution.
    m_nChartPages = 2;
    m_spin->raise();
    m_bNumerar = false;
    setTabOrder(&GetReportCtrl(), m_spin);
    setTabOrder(m_spin, &m_chart);
    setTabOrder(&m_chart, &m_chartFrequencia);
    // Resize events that came before m_bCriada was set placed nothing, so one is run by hand at
    // the current size.
    QResizeEvent ev(size(), size());
    resizeEvent(&ev);
}

void CAderenciaView::OnUpdate(fw::View*, qint64, QObject*)
{
    SetDocument(qobject_cast<CVantroDoc*>(GetDocument()));
    if (!Calculada()) {
        // Closing is queued so that the frame, and this view with it, isn't torn down while the
        // update is still running. The QPointer turns null if the frame dies before the queued
        // call, and isClosing stops a second close when several updates have queued one.
        if (fw::ChildFrame* f = GetParentFrame())
            QMetaObject::invokeMethod(f, [f = QPointer<fw::ChildFrame>(f)] {
                if (f && !f->isClosing())
                    f->Close();
            }, Qt::QueuedConnection);
        return;
    }
    if (!m_bCriada)
        return;
    // The order matters: the table and the charts read the vectors that Calcular has just filled.
    Calcular();
    PreencherRelatorio(1);
    DesenharGrafico();
}

void CAderenciaView::resizeEvent(QResizeEvent* event)
{
    CXTPReportViewChart::resizeEvent(event);
    if (!m_bCriada)
        return;
    const int cx = width(), cy = height();
    // The table takes the left half and the charts share the right one. Subtracting the half from
    // the whole keeps odd pixels: a width of 801 gives 400 and 401. At a height of 600 the strip
    // takes 30, the upper chart 270 and the lower one 300. The maxima stop tiny windows from
    // giving negative heights.
    GetReportCtrl().setGeometry(0, 0, cx / 2, std::max(0, cy - 2));
    if (QWidget* strip = m_chart.GetStrip())
        strip->setGeometry(cx / 2, 0, cx - cx / 2, m_nAlturaBarra);
    m_chart.setGeometry(cx / 2, m_nAlturaBarra, cx - cx / 2, std::max(0, cy / 2 - m_nAlturaBarra));
    m_chartFrequencia.setGeometry(cx / 2, cy / 2, cx - cx / 2, cy - cy / 2);
    m_spin->resize(m_spin->sizeHint());
    m_spin->move(cx - 2 - m_spin->width(), cy / 2 + 2);
    // The buttons overlap the lower chart, a sibling widget, and must be raised to stay visible
    // and clickable.
    m_spin->raise();
}

void CAderenciaView::AdicionarColuna(int indice, const QString& titulo, int largura, bool centro)
{
    // A caption keeps room for its text.
    const QFontMetrics metricas(GetReportCtrl().header()->font());
    // Figures take up to eight decimals in the regression scale.
    const int numero = centro ? 0 : metricas.horizontalAdvance(QStringLiteral("-0,00000000")) + 12;
    auto* col = new kit::ReportColumn(indice, titulo, std::max({largura, numero, metricas.horizontalAdvance(titulo) + 12}), true);
    GetReportCtrl().AddColumn(col)->SetAlignment((centro ? Qt::AlignHCenter : Qt::AlignRight) | Qt::AlignVCenter);
}

// The column order must match the order in which PreencherLinha appends its cells, since a cell
// belongs to a column by its position.
void CAderenciaView::CriarColunas()
{
    GetReportCtrl().setAutoColumnSizing(true);
    int i = 0;
    AdicionarColuna(i++, QStringLiteral("Dados"), 20, true);
    AdicionarColuna(i++, QStringLiteral("Observado"), 50);
    AdicionarColuna(i++, QStringLiteral("Estimado"), 50);
    AdicionarColuna(i++, QStringLiteral("Resíduo"), 40);
    AdicionarColuna(i++, QStringLiteral("Resíduo Relativo"), 40);
    AdicionarColuna(i++, QStringLiteral("Residuo/DP Estimativa"), 60);
    AdicionarColuna(i++, QStringLiteral("Residuo/DP Regressão"), 60);
}

void CAderenciaView::ConfigurarGrafico()
{
    // Later code addresses series by the order they are added here: 0 is the trend, 1 the points
    // and 2 the identity line. In the distribution chart 0 is the columns and 1 the normal curve.
    // Repainting is held back until each chart is fully set up.
    m_chart.SetAutoRepaint(false);
    m_chart.AddSeries(CPlotvia::FastLine);
    m_chart.FL_LinePen_SetWidth(0, 2);
    m_chart.Series_SetFunction(0, CPlotvia::FunctionTrend, 0, 0, 0);
    m_chart.Series_SetDataSource(0, QStringLiteral("Series1"));
    m_chart.AddSeries(CPlotvia::Points);
    m_chart.Series_Marks(1, false, 1, true, 0, 7, 0);
    m_chart.Series_Point_Pointer(1, 1, 3, 3, true, true, kAzul, 1);
    m_chart.Series_SetColor(1, kAzul);
    m_chart.AddSeries(CPlotvia::FastLine);
    m_chart.FL_LinePen_SetWidth(2, 1);
    m_chart.Series_SetColor(2, 0);
    m_chart.Axis_BL_SetStyle(2);
    m_chart.Legend_SetVisible(false);
    m_chart.SetAutoRepaint(true);

    m_chartFrequencia.SetAutoRepaint(false);
    m_chartFrequencia.AddSeries(CPlotvia::FrequencyColumns);
    m_chartFrequencia.Series_Marks(0, true, 0, true, 0, 7, 0);
    m_chartFrequencia.AddSeries(CPlotvia::FastLine);
    m_chartFrequencia.FL_LinePen_SetWidth(1, 2);
    m_chartFrequencia.Series_SetColor(1, kAzul);
    m_chartFrequencia.SetAutoRepaint(true);
}

void CAderenciaView::ConfigurarClasses()
{
    // The largest number of classes is also the starting one. With 50 considered rows the buttons
    // run from 3 to 7; with 15 rows or fewer the result is 3, there is nothing to choose, and the
    // buttons are hidden. The maximum then becomes -1, which Passo takes as a sign to do nothing.
    m_nClasses = m_nMaxClasses = ClassesPara(NdConsid);
    if (!m_spin)
        return;
    m_spin->resize(m_spin->sizeHint());
    if (m_nClasses > 3) {
        m_spin->SetRange(3, m_nClasses);
        m_spin->SetPos(m_nClasses);
        m_spin->show();
    } else {
        m_spin->SetRange(1, m_nClasses);
        m_spin->hide();
        m_nMaxClasses = -1;
    }
    m_spin->raise();
}

// Only the sign of delta counts. A step beyond 3 or the maximum returns before any redraw. The
// residuals don't depend on the number of classes, so redrawing is enough and Calcular isn't run
// again.
void CAderenciaView::Passo(int delta)
{
    if (m_nMaxClasses == -1)
        return;
    if (delta < 0 && m_nClasses >= 4)
        --m_nClasses;
    else if (delta > 0 && m_nClasses < m_nMaxClasses)
        ++m_nClasses;
    else
        return;
    if (m_spin)
        m_spin->SetPos(m_nClasses);
    DesenharGrafico();
}

void CAderenciaView::OnNumerar()
{
    m_bNumerar = !m_bNumerar;
    if (m_bCriada) {
        m_chart.Series_Marks(1, m_bNumerar, 1, true, 0, 7, 0);
        m_chartFrequencia.Series_Marks(1, m_bNumerar, 1, true, 0, 7, 0);
    }
}

void CAderenciaView::Calcular()
{
    if (!m_pModelo || !m_pDados)
        return;
    CResiduosLinear r;
    if (!r.Calcular(*m_pModelo, *m_pDados)) {
        // When the residuals can't be computed, the vectors are emptied so that no figures from an
        // earlier model remain: NovaLinha then adds no records and CalcularClasses returns no
        // classes.
        m_motivo = m_motivoEstimativa = Indefinicao::Nenhuma;
        m_y = m_yT = m_e = m_eT = m_yHat = m_yHatT = Eigen::VectorXd();
        return;
    }
    m_y = r.y, m_yT = r.yT, m_yHat = r.yHat, m_yHatT = r.yHatT, m_e = r.e, m_eT = r.eT;
    m_ones = Eigen::VectorXd::Ones(m_y.size());
    m_dpRegressao = r.dpRegressao;
    m_dpEstimativa = r.dpEstimativa;
    m_motivo = r.motivo;
    m_motivoEstimativa = r.motivoEstimativa;
}

// The division isn't guarded here; the caller has to check m_motivo first, as DesenharGrafico
// does.
Eigen::VectorXd CAderenciaView::Padronizados() const
{
    return m_eT / m_dpRegressao;
}

// Maps a data row to its place in the result vectors, which hold considered rows only. The counter
// posicao starts at 0 and rows must come in ascending order: if row 1 of rows 0 to 3 is left out,
// row 2 gets posicao 2 and i = 1. A row left out doesn't move the counter and leaves i unset; a
// row past the end of the vectors gets no record.
kit::ReportRecord* CAderenciaView::NovaLinha(int linha, int& posicao, qint64 hint, Eigen::Index& i)
{
    if (!m_pDados->IsRowConsidered(linha))
        return nullptr;
    ++posicao;
    i = posicao - 1;
    if (i >= m_y.size())
        return nullptr;
    (void)hint;
    return GetReportCtrl().AddRecord(new CMessageRecord_Res);
}

void CAderenciaView::PreencherLinha(int linha, int& posicao, qint64 hint)
{
    Eigen::Index i = 0;
    kit::ReportRecord* r = NovaLinha(linha, posicao, hint, i);
    if (!r)
        return;
    AddIntItem(r, linha + 1);
    AddDoubleItem(r, m_y[i], 2, 0, 0);
    // A fitted value outside the inverse's domain has no price: blank, with the reason.
    const QString semPreco = std::isnan(m_yHat[i]) && !std::isnan(m_yHatT[i])
                                 ? QString::fromUtf8(TextoIndefinicao(Indefinicao::ForaDoDominio))
                                 : QString();
    AddDoubleItem(r, m_yHat[i], 2, 0, 0)->SetMotivo(semPreco);
    AddDoubleItem(r, m_e[i], 2, 0, 1)->SetMotivo(semPreco);
    AddDoubleItem(r, 100.0 * m_e[i] / m_y[i], 2, 1, 1)->SetMotivo(semPreco);
    // Standardised residuals over a residual variance without value or of 0: blank, with the reason.
    const QString motivo = QString::fromUtf8(TextoIndefinicao(m_motivo));
    // The regression's own reason comes first, because it blanks both standardised columns; the
    // estimate scale's reason is used only when that one is empty, and blanks a single column.
    const QString motivoEstimativa = motivo.isEmpty() ? QString::fromUtf8(TextoIndefinicao(m_motivoEstimativa)) : motivo;
    AddDoubleItem(r, motivoEstimativa.isEmpty() ? m_e[i] / m_dpEstimativa : std::nan(""), 2, 0, 1)->SetMotivo(motivoEstimativa);
    AddDoubleItem(r, motivo.isEmpty() ? m_eT[i] / m_dpRegressao : std::nan(""), 2, 0, 1)->SetMotivo(motivo);
}

void CAderenciaView::PreencherRelatorio(qint64)
{
    kit::ReportControl& c = GetReportCtrl();
    // The table is cleared before the data is tested, so losing the data leaves an empty table and
    // no old rows.
    c.ResetContent();
    if (!m_pDados)
        return;
    const int nd = std::min<int>(Nd, int(m_pDados->Linhas.size()));
    int posicao = 0;
    for (int linha = 0; linha < nd; ++linha)
        PreencherLinha(linha, posicao, 1);
    c.Populate();
}

void CAderenciaView::DesenharGrafico()
{
    if (!m_bCriada)
        return;
    // Estimated against observed, the identity line over their common range and the trend.
    m_chart.Series_Clear(0);
    m_chart.Series_Clear(1);
    m_chart.Series_Clear(2);
    const Eigen::Index n = std::min(m_y.size(), m_yHat.size());
    if (n > 0 && m_pDados) {
        // An estimate without a price (outside the inverse's domain) is not drawn.
        const double lo = std::min(m_y.head(n).minCoeff(), m_yHat.head(n).minCoeff<Eigen::PropagateNumbers>());
        // PropagateNumbers skips NaN estimates. If all of them are NaN, the result is NaN too, and
        // std::min and std::max then return their first argument, the observed extreme; the
        // argument order therefore matters.
        const double hi = std::max(m_y.head(n).maxCoeff(), m_yHat.head(n).maxCoeff<Eigen::PropagateNumbers>());
        m_chart.SetAutoRepaint(false);
        Eigen::Index i = 0;
        for (int linha = 0; linha < int(m_pDados->Linhas.size()) && i < n; ++linha) {
            if (!m_pDados->IsRowConsidered(linha))
                continue;
            if (!std::isnan(m_yHat[i]))
                m_chart.Series_AddXY(1, m_y[i], m_yHat[i], QString::number(linha + 1), kAmarelo);
            // The index moves on even when the point wasn't drawn, otherwise later rows would be
            // paired with the wrong estimates.
            ++i;
        }
        m_chart.Series_AddXY(2, lo, lo, QString(), 0);
        m_chart.Series_AddXY(2, hi, hi, QString(), 0);
        // The trend takes its data from another series, so this call comes after the points have
        // been added.
        m_chart.Series_CheckDataSource(0);
        m_chart.SetAutoRepaint(true);
    }
    m_chart.Axis_Left(QStringLiteral("Estimado"), true);
    m_chart.Axis_Bottom(QStringLiteral("Observado"), true);
    m_chart.Title_Header(QString(), false, 8, true);

    // Densities of the standardised residuals over the reduced normal curve.
    m_chartFrequencia.Series_Clear(0);
    m_chartFrequencia.Series_Clear(1);
    m_chartFrequencia.Axis_Bottom_SetMinMax(-3.5, 3.5);
    m_chartFrequencia.SetAutoRepaint(false);
    // The 61 points run from -3.0 to 3.0 in steps of 0.1, each computed from p so that rounding
    // doesn't build up. The constant is 2π, which puts the peak at about 0.399. The columns are
    // densities too, so both share one vertical scale.
    for (int p = 0; p < kPontosNormal; ++p) {
        const double x = -3.0 + 0.1 * p;
        m_chartFrequencia.Series_AddXY(1, x, std::exp(-x * x / 2.0) / std::sqrt(6.283184), QString(), kAzul);
    }
    const QString motivo = QString::fromUtf8(TextoIndefinicao(m_motivo));
    // With a reason present the standardised residuals have no value: the columns are left out,
    // the normal curve stays, and the title carries the reason.
    if (motivo.isEmpty()) {
        const CClassesFrequencia classes = CalcularClasses(Padronizados(), m_nClasses);
        for (Eigen::Index j = 0; j < classes.centro.size(); ++j)
            m_chartFrequencia.Series_AddXY(0, classes.centro[j], classes.densidade[j], QString(), kVerde);
    }
    m_chartFrequencia.SetAutoRepaint(true);
    m_chartFrequencia.Title_Header(motivo.isEmpty() ? QStringLiteral("Distribuição Freqüências")
                                                    : QStringLiteral("Distribuição Freqüências (%1)").arg(motivo),
                                   false, 8, true);
}

void CAderenciaView::GetChartPage(int page, CPlotvia*& chart, QString& title, QString& subTitle)
{
    if (page == 1) {
        chart = &m_chart;
        title = QStringLiteral("Gráfico de Valores Estimados x Observados");
    } else {
        chart = &m_chartFrequencia;
        title = QStringLiteral("Gráfico de Aderência à Curva Normal Reduzida");
    }
    subTitle.clear();
}

// ---- CAderenciaViewRNA

CAderenciaViewRNA::CAderenciaViewRNA(fw::Document* doc, QWidget* parent) : CAderenciaView(doc, parent) {}

// OnUpdate asks this override, so the window stays open while the network is calculated, whatever
// the state of the linear results.
bool CAderenciaViewRNA::Calculada() const { return m_pModelo && m_pModelo->RNA.RNACalculada != 0; }

// Six columns, one for each cell of this class's PreencherLinha; the column scaled by the
// regression's deviation is absent.
void CAderenciaViewRNA::CriarColunas()
{
    GetReportCtrl().setAutoColumnSizing(true);
    int i = 0;
    AdicionarColuna(i++, QStringLiteral("Dados"), 20, true);
    AdicionarColuna(i++, QStringLiteral("Observado"), 50);
    AdicionarColuna(i++, QStringLiteral("Estimado"), 50);
    AdicionarColuna(i++, QStringLiteral("Resíduo"), 40);
    AdicionarColuna(i++, QStringLiteral("Resíduo Relativo"), 40);
    AdicionarColuna(i++, QStringLiteral("Residuo/DP Estimativa"), 60);
}

// The residuals need both vectors from EstimativasRNA, and the deviation needs the residuals, so
// the three steps can't be reordered. DesvioResiduos also sets m_motivo, which the table and the
// distribution chart test before they divide.
void CAderenciaViewRNA::Calcular()
{
    if (!m_pModelo || !m_pDados)
        return;
    EstimativasRNA(*m_pModelo, *m_pDados, m_y, m_yHat);
    // As the network's residual page: a deviation of 0, or none, leaves the standardised
    // residuals blank with the reason.
    m_e = ResiduosRNA(m_y, m_yHat);
    m_dpEstimativa = DesvioResiduos(m_e, m_pModelo->Resultados.NvConsid, m_motivo);
}

// This class's Calcular fills neither m_eT nor m_dpRegressao, so the base version would have no
// residuals to count.
Eigen::VectorXd CAderenciaViewRNA::Padronizados() const
{
    return m_e / m_dpEstimativa;
}

void CAderenciaViewRNA::PreencherLinha(int linha, int& posicao, qint64 hint)
{
    Eigen::Index i = 0;
    kit::ReportRecord* r = NovaLinha(linha, posicao, hint, i);
    if (!r)
        return;
    AddIntItem(r, posicao);
    AddDoubleItem(r, m_y[i], 2, 0, 0);
    AddDoubleItem(r, m_yHat[i], 2, 0, 0);
    AddDoubleItem(r, m_e[i], 2, 0, 1);
    AddDoubleItem(r, 100.0 * m_e[i] / m_y[i], 2, 1, 1);
    const QString motivo = QString::fromUtf8(TextoIndefinicao(m_motivo));
    AddDoubleItem(r, motivo.isEmpty() ? m_e[i] / m_dpEstimativa : std::nan(""), 2, 0, 1)->SetMotivo(motivo);
}
