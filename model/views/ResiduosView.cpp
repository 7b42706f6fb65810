/*
 * Computes a fitted model's residuals and shows them as a table, a chart and a statistics panel.
 * OnInitialUpdate builds the parts and OnUpdate refreshes them; both run Calcular before filling
 * anything, since the other steps read the vectors, sums and reasons it leaves in the members. The
 * linear view holds two scales and picks one by m_bRegressao, while the network and DEA views
 * override the calculation, columns and rows. Vectors are indexed by position among the considered
 * rows, not by data row number. Excluding rows clears the result flags, and OnUpdate then closes
 * the views that need them.
 */
#include "ResiduosView.h"

#include "ResultViewStrings.h"

#include "model/DadosModelo.h"
#include "model/Estimativa.h"
#include "model/Modelo.h"
#include "model/Transformacoes.h"
#include "model/fit/Alavancagem.h"
#include "model/doc/MessageRecord.h"
#include "model/doc/ModelWindows.h"
#include "model/doc/Notificacoes.h"
#include "model/doc/VantroDoc.h"
#include "model/doc/XTPPropertyGridNew.h"

#include "framework/ChildFrame.h"
#include "framework/CommandTarget.h"
#include "framework/MessageBox.h"
#include "framework/StringTable.h"
#include "widgets/PropertyGridItem.h"
#include "widgets/ReportColumn.h"
#include "widgets/ReportControl.h"
#include "widgets/ReportRecord.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLayout>
#include <QMetaObject>
#include <QResizeEvent>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

// Colours are packed with red in the low byte and blue in the high one, so 0x00FFFF is red plus
// green, which is yellow.
constexpr fw::ColorRef kAmarelo = 0x00FFFF;
constexpr fw::ColorRef kVermelho = 0x0000FF;
constexpr fw::ColorRef kAzul = 0xFF0000;

// Reads the figure of equation `s` from a one-column table. An index outside the table gives NaN
// instead of an out-of-range read, so results stored without that figure show as having none.
double estatistica(const Eigen::MatrixXd& m, int s)
{
    return s >= 0 && s < m.rows() && m.cols() > 0 ? m(s, 0) : std::nan("");
}

// A matrix without columns gives an empty vector, which the size checks of the callers can then
// handle like missing data.
Eigen::VectorXd coluna0(const Eigen::MatrixXd& m)
{
    return m.cols() > 0 ? Eigen::VectorXd(m.col(0)) : Eigen::VectorXd();
}

} // namespace

// ---- The linear model's vectors

bool CResiduosLinear::Calcular(CModelo& modelo, CDadosModelo& dados)
{
    // Column s of the result tables is the selected equation. NvConsid counts the dependent too,
    // so k is the number of independents: with 4 considered variables k is 3, rows 0 to 2 of b are
    // their coefficients and row 3 is the term passed apart from them.
    const CModeloResultados& r = modelo.Resultados;
    const int s = r.NeSelec;
    const int k = r.NvConsid - 1;
    // Row k itself is read below, hence k must be less than the row count and not merely equal to
    // it.
    if (r.Calculado <= 0 || k < 0 || s < 0 || s >= r.b.cols() || k >= r.b.rows())
        return false;
    // The data object is tied to this model before it is asked for statistics and matrices; Y,
    // YTransf and XTransf are read only after both calls succeed.
    dados.Modelo = &modelo;
    if (!dados.CalcularEstatisticasVariaveis() || !dados.MontarMatrizModelo(-1))
        return false;
    y = coluna0(dados.Y);
    yT = coluna0(dados.YTransf);
    XT = dados.XTransf;
    const Eigen::Index n = y.size();
    // The stored equation must fit the sample as it is now: one transformed value and one matrix
    // row per observed value, and one column per coefficient. On a mismatch some members are
    // already overwritten, so a caller must discard the object when the result is false.
    if (yT.size() != n || XT.rows() != n || XT.cols() != k)
        return false;
    const double dpReg = estatistica(r.DesvioPadraoReg, s);
    ResiduosEquacao(XT, yT, r.b.col(s).head(k), r.b(k, s), dpReg, yHatT, eT);
    // Row k of the transformation tables belongs to the dependent variable, the one to invert.
    // Tables without that row fall back to code 1 and exponent 1.
    const int code = k < r.Transformacoes.rows() ? r.Transformacoes(k, s) : 1;
    const double p = k < r.grau.rows() ? r.grau(k, s) : 1.0;
    yHat.resize(n);
    e.resize(n);
    // A fitted value outside the inverse's domain has no price: its estimate and residual are no
    // number (a sign-keeping inverse would give a negative price).
    const auto inversa = [code, p](double v) {
        return NoDominioInversa(v, code, p) ? DestransformarValor(v, code, p) : std::nan("");
    };
    for (Eigen::Index i = 0; i < n; ++i) {
        yHat[i] = inversa(yHatT[i]);
        // The residual is taken from the transformed fitted value and the inverse, not from
        // yHat[i], and is in the unit of y.
        e[i] = ResiduoBruto(y[i], yHatT[i], inversa);
    }
    dpRegressao = dpReg;
    dpEstimativa = estatistica(r.DesvioPadraoEst, s);
    // Two reasons are kept apart: this one concerns the regression's deviation and the degrees of
    // freedom, the next only the estimate scale, so the regression figures can stay valid when the
    // estimate has none.
    motivo = IndefinicaoVariancia(int(n), k, dpReg);
    motivoEstimativa = IndefinicaoEstimativa(estatistica(r.CorrelacaoReg, s), estatistica(r.CorrelacaoEst, s));
    return true;
}

bool EstimativasRNA(CModelo& m, CDadosModelo& d, Eigen::VectorXd& y, Eigen::VectorXd& yHat)
{
    d.Modelo = &m;
    // Both outputs are emptied first, so a failed preparation cannot leave the figures of an
    // earlier run in them.
    y = yHat = Eigen::VectorXd();
    if (!d.PrepararDadosRNA())
        return false;
    y = coluna0(d.Y);
    const Eigen::Index n = y.size();
    // The network reads each considered row's numeric values.
    Eigen::MatrixXd valores(n, std::max(0, m.Resultados.NvNum));
    Eigen::Index i = 0;
    for (const auto& l : d.Linhas) {
        if (i >= n)
            break;
        if (!l || l->Excluida)
            continue;
        // A row with fewer values than NvNum is filled up with 0.
        for (Eigen::Index c = 0; c < valores.cols(); ++c)
            valores(i, c) = c < l->Valores.size() ? l->Valores[c] : 0.0;
        ++i;
    }
    // The evaluator is looked up in the window table, so this code does not depend on it directly.
    // If none is registered, if it fails or if it returns another number of estimates, y stays
    // valid and yHat becomes n NaNs.
    const auto avaliar = modeldoc::windows().Find(modeldoc::AvaliarRNA);
    if (avaliar && avaliar(m, d, valores, yHat) && yHat.size() == n)
        return true;
    yHat = Eigen::VectorXd::Constant(n, std::numeric_limits<double>::quiet_NaN());
    return false;
}

// The shorter of the two vectors sets the length. The sum of the magnitudes is the scale for
// judging rounding: for 100 and 98 the difference 2 is weighed against 198.
Eigen::VectorXd ResiduosRNA(const Eigen::VectorXd& y, const Eigen::VectorXd& yHat)
{
    Eigen::VectorXd e(std::min(y.size(), yHat.size()));
    for (Eigen::Index i = 0; i < e.size(); ++i)
        e[i] = SemRuido(y[i] - yHat[i], std::fabs(y[i]) + std::fabs(yHat[i]));
    return e;
}

// `nv` includes the dependent, which is why nv - 1 is passed as the number of independents. With
// 20 rows, nv = 4 and a sum of squares of 64, the result is sqrt(64 / 16) = 2. Too few rows give
// NaN in place of the division.
double DesvioResiduos(const Eigen::VectorXd& e, int nv, Indefinicao& motivo)
{
    const Eigen::Index n = e.size();
    const double soma = e.squaredNorm();
    motivo = IndefinicaoVariancia(int(n), nv - 1, soma);
    return motivo == Indefinicao::GrausLiberdade ? std::nan("") : std::sqrt(soma / double(n - nv));
}

// ---- CResiduosView

CResiduosView::CResiduosView(fw::Document* doc, QWidget* parent) : CResiduosView(doc, parent, true) {}

// Commands are wired here, before a derived constructor has run, so the handlers must read members
// such as m_bLinear when they are called and not copy them now.
CResiduosView::CResiduosView(fw::Document* doc, QWidget* parent, bool comandosResiduos)
    : CXTPReportViewChart(doc, parent)
{
    // The report, the chart and the statistics share the view in fixed parts.
    layout()->removeWidget(&GetReportCtrl());
    // OnDesabilitarDados works on the whole selection, so several rows can be left out in one
    // step.
    GetReportCtrl().SetMultipleSelection(true);
    onCommand(ID_NUMERAR, [this] { OnNumerar(); });
    onUpdate(ID_NUMERAR, [this](fw::CmdUI& ui) {
        ui.Enable(true);
        ui.SetCheck(m_bNumerar ? 1 : 0);
    });
    // Rows are left out from every page that lists them, Cook's distances included.
    onCommand(ID_DESABILITAR_DADOS, [this] { OnDesabilitarDados(); });
    onUpdate(ID_DESABILITAR_DADOS,
             [this](fw::CmdUI& ui) { ui.Enable(GetReportCtrl().GetSelectedRows().GetCount() > 0); });
    // The scale switch and the copy command below are wired only when asked for; numbering and row
    // exclusion above are there either way.
    if (!comandosResiduos)
        return;

    onCommand(ID_REGRESSAO_ESTIMATIVA, [this] { OnRegressaoEstimativa(); });
    onUpdate(ID_REGRESSAO_ESTIMATIVA, [this](fw::CmdUI& ui) {
        // Read at each update: the network view clears m_bLinear after this constructor, which
        // disables the switch there and in the DEA view derived from it.
        ui.Enable(m_bLinear);
        ui.SetCheck(m_bRegressao ? 1 : 0);
    });
    // Copy follows the keyboard focus: the chart goes out as a metafile, otherwise the report
    // copies its own content.
    onCommand(fw::ID_EDIT_COPY, [this] {
        if (m_chart.hasFocus())
            m_chart.Export_CopyToClipboardMetafile();
        else
            GetReportCtrl().Copy();
    });
    onUpdate(fw::ID_EDIT_COPY, [this](fw::CmdUI& ui) { ui.Enable(m_chart.hasFocus() || GetReportCtrl().CanCopy()); });
}

CResiduosView::~CResiduosView() = default;

void CResiduosView::EsquecerJanela() {}

// Builds the parts in dependency order. The steps called from here are virtual, so a derived view
// supplies its own columns, statistics and figures without repeating this sequence.
void CResiduosView::OnInitialUpdate()
{
    SetDocument(qobject_cast<CVantroDoc*>(GetDocument()));
    m_bRegressao = true;
    m_bNumerar = false;
    // Makes the first OnUpdate that gets as far as this flag return without filling. The view is
    // filled once below, when its columns, series and panel items exist.
    m_bIgnorarUpdate = true;
    // Without a chart the grid stays null, and OnUpdate and resizeEvent both test for that before
    // touching the parts.
    if (!m_chart.Create(this, QRect(), IDC_GRAFICO))
        return;
    // Created ahead of the base class's initial update: OnUpdate returns on a null grid before it
    // reaches the ignore flag, which would then stay set and swallow a later, real refresh.
    m_grid = new CXTPPropertyGridNew(this);
    m_grid->setObjectName(QStringLiteral("6069"));
    m_grid->SetOwner(this);
    m_grid->ShowHelp(false);
    m_grid->ShowToolBar(true);
    m_pCategoria = m_grid->AddCategory(QStringLiteral("Estatísticas"));
    m_grid->show();

    CXTPReportViewChart::OnInitialUpdate();
    m_nChartPages = 1;
    CriarColunas();
    ConfigurarGrafico();
    CriarEstatisticas();
    // The figures come first, as the chart, the rows and the panel only read them. Hint 1 then
    // makes PreencherRelatorio append new records, there being none to rewrite yet.
    Calcular();
    DesenharGrafico();
    PreencherRelatorio(1);
    AtualizarEstatisticas();
    setTabOrder(&GetReportCtrl(), &m_chart);
    setTabOrder(&m_chart, m_grid);
    // resizeEvent places nothing while the chart or the grid is missing, so a resize that came
    // earlier had no effect on them. This one lays out the finished parts at the current size.
    QResizeEvent ev(size(), size());
    resizeEvent(&ev);
}

// Hint 1 builds the rows anew; another value rewrites them in place as long as their number still
// matches the figures.
void CResiduosView::OnUpdate(fw::View*, qint64 hint, QObject*)
{
    SetDocument(qobject_cast<CVantroDoc*>(GetDocument()));
    // Checked before the grid, so that a view whose parts were never made also closes when its
    // regression is gone.
    if (!Calculado) {
        FecharJanela();
        return;
    }
    // Nothing to fill before the view has made its parts.
    if (!m_grid)
        return;
    if (m_bIgnorarUpdate) {
        m_bIgnorarUpdate = false;
        return;
    }
    // The order matters only for this first call: the three steps after it show whatever the
    // members hold.
    Calcular();
    PreencherRelatorio(hint);
    DesenharGrafico();
    AtualizarEstatisticas();
}

// The close is queued because OnUpdate calls this from inside the view that would go away with the
// frame. By the time it runs the frame may be destroyed or already closing, hence the QPointer and
// the isClosing test.
void CResiduosView::FecharJanela()
{
    if (fw::ChildFrame* f = GetParentFrame())
        QMetaObject::invokeMethod(f, [f = QPointer<fw::ChildFrame>(f)] {
            if (f && !f->isClosing())
                f->Close();
        }, Qt::QueuedConnection);
}

void CResiduosView::resizeEvent(QResizeEvent* event)
{
    CXTPReportViewChart::resizeEvent(event);
    if (!m_chart.parentWidget() || !m_grid)
        return;
    // The lower or right part takes the remainder, so odd sizes leave no gap. At 801 x 601 the
    // report gets 801 x 300, the strip 400 x 30 at y = 300, the chart 400 x 271 at y = 330 and the
    // grid 401 x 301 at (400, 300).
    const int cx = width(), cy = height();
    GetReportCtrl().setGeometry(0, 0, cx, cy / 2);
    if (QWidget* strip = m_chart.GetStrip())
        strip->setGeometry(0, cy / 2, cx / 2, m_nAlturaBarra);
    m_chart.setGeometry(0, cy / 2 + m_nAlturaBarra, cx / 2, cy - (cy / 2 + m_nAlturaBarra));
    m_grid->setGeometry(cx / 2, cy / 2, cx - cx / 2, cy - cy / 2);
}

// `indice` is also the item's position in each record, so the columns must be numbered in the
// order in which the row-filling method appends its cells.
void CResiduosView::AdicionarColuna(int indice, const QString& titulo, int largura, bool centro)
{
    // A caption keeps room for its text.
    const QFontMetrics metricas(GetReportCtrl().header()->font());
    // Figures take up to eight decimals in the regression scale.
    const int numero = centro ? 0 : metricas.horizontalAdvance(QStringLiteral("-0,00000000")) + 12;
    // The given width is only a minimum: the longest of it, the sample figure and the caption
    // wins.
    auto* col = new kit::ReportColumn(indice, titulo, std::max({largura, numero, metricas.horizontalAdvance(titulo) + 12}), true);
    GetReportCtrl().AddColumn(col)->SetAlignment((centro ? Qt::AlignHCenter : Qt::AlignRight) | Qt::AlignVCenter);
}

// Item 0 is the row number and items 1 to 9 are the cells PreencherLinha writes. The caption
// "Dados" is more than a label: OnDesabilitarDados finds the row numbers by it, and a changed
// caption would leave it with no rows to exclude.
void CResiduosView::CriarColunas()
{
    kit::ReportControl& c = GetReportCtrl();
    c.setAutoColumnSizing(true);
    int i = 0;
    AdicionarColuna(i++, QStringLiteral("Dados"), 20, true);
    AdicionarColuna(i++, QStringLiteral("Observado"), 50);
    AdicionarColuna(i++, QStringLiteral("Estimado"), 50);
    AdicionarColuna(i++, QStringLiteral("Resíduo"), 40);
    AdicionarColuna(i++, QStringLiteral("Resíduo Relativo"), 40);
    AdicionarColuna(i++, QStringLiteral("Residuo/DP Estimativa"), 60);
    AdicionarColuna(i++, QStringLiteral("Residuo/DP Regressão"), 60);
    AdicionarColuna(i++, QStringLiteral("Variação Inicial"), 60);
    AdicionarColuna(i++, QStringLiteral("Variação Residual"), 60);
    AdicionarColuna(i++, QStringLiteral("Variação Explicada"), 60);
}

void CResiduosView::ConfigurarGrafico()
{
    m_chart.SetAutoRepaint(false);
    // Series 0 to 2 are the horizontal lines at -2, 0 and +2, the middle one blue and the outer
    // ones red. Series 3 holds the points. DesenharPontos and OnNumerar rely on these numbers.
    for (int s = 0; s < 3; ++s) {
        m_chart.AddSeries(CPlotvia::FastLine);
        m_chart.FL_LinePen_SetWidth(s, 2);
        m_chart.Series_SetColor(s, s == 1 ? kAzul : kVermelho);
    }
    m_chart.AddSeries(CPlotvia::Points);
    // The marks start hidden, in line with m_bNumerar; OnNumerar repeats this call with the new
    // state.
    m_chart.Series_Marks(3, false, 1, true, 0, 7, 0);
    m_chart.Series_Point_Pointer(3, 1, 3, 3, true, true, kAzul, 1);
    m_chart.Series_SetColor(3, kAzul);
    m_chart.Axis_BL_SetStyle(2);
    // Both axes are fixed by hand, since DesenharPontos sets their limits from the data.
    m_chart.Axis_Bottom_SetAutomatic(false);
    m_chart.Axis_Left_SetAutomatic(false);
    m_chart.SetAutoRepaint(true);
}

void CResiduosView::CriarEstatisticas()
{
    if (!m_grid || !m_pCategoria)
        return;
    // AtualizarEstatisticas fills these items by position, so the names must keep the order of its
    // value array.
    for (const char* nome : {"DP Regressão", "DP Estimativa", "Var. total regressão", "Var. total estimativa",
                             "Média regressão", "Média estimativa"}) {
        auto* item = new kit::PropertyGridItemNumber(QString::fromUtf8(nome), 0.0, 4);
        // A deviation of 4.85e-11 shows its digits, never 0,0000 as an exact fit would.
        item->SetDigits(fw::Digits::Significant);
        item->SetReadOnly(true);
        m_pCategoria->AddChildItem(item);
        m_itens.push_back(item);
    }
    m_pCategoria->Expand();
}

// A reason alone does not blank an item; the value must be NaN as well. An exact fit has a
// deviation of 0 and is shown as 0, although the figures divided by it are blank.
void CResiduosView::Estatistica(kit::PropertyGridItemNumber* item, double valor, Indefinicao motivo)
{
    // A standard deviation without value (too few rows, a fitted value outside the inverse's
    // domain, no regression) is blank, with the reason as its tip.
    if (std::isnan(valor) && (motivo == Indefinicao::GrausLiberdade || motivo == Indefinicao::ForaDoDominio
                              || motivo == Indefinicao::SemRegressao)) {
        item->SetNull();
        item->SetTooltip(QString::fromUtf8(TextoIndefinicao(motivo)));
    } else {
        item->SetDouble(valor);
        // Removes a reason left by an earlier refresh, when the item had no value.
        item->SetTooltip(QString());
    }
}

void CResiduosView::AtualizarEstatisticas()
{
    // Same order as the items of CriarEstatisticas. Item 1, the estimate's deviation, takes the
    // estimate's reason, and so does item 3, its residual sum, but only when that sum is NaN. The
    // others carry the regression's reason.
    const double v[] = {m_dpRegressao, m_dpEstimativa, m_ssResT, m_ssRes, m_mediaT, m_media};
    for (std::size_t i = 0; i < m_itens.size() && i < std::size(v); ++i)
        Estatistica(m_itens[i], v[i], i == 1 || (i == 3 && std::isnan(v[i])) ? motivoEstimativa() : m_motivo);
}

// Needs m_y and m_e. The explained sum is the total less the residual one: for y = 1, 2, 3 and
// residuals 0.5, -1, 0.5 the mean is 2, the total 2, the residual sum 1.5 and the explained 0.5. A
// NaN residual spreads to the residual and explained sums but not to the total. Without rows they
// are all 0.
void CResiduosView::SomasEstimativa()
{
    const Eigen::Index n = m_y.size();
    m_ones = Eigen::VectorXd::Ones(n);
    m_media = n > 0 ? m_y.sum() / double(n) : 0.0;
    m_ssRes = m_e.squaredNorm();
    m_ssTot = (m_y - m_media * m_ones).squaredNorm();
    m_ssExp = m_ssTot - m_ssRes;
}

// Sets m_motivo along with the deviation, and reads m_e, so the residuals must be in place.
void CResiduosView::DesvioDosResiduos(int nv)
{
    m_dpEstimativa = DesvioResiduos(m_e, nv, m_motivo);
}

void CResiduosView::Calcular()
{
    if (!m_pModelo || !m_pDados)
        return;
    CResiduosLinear r;
    if (!r.Calcular(*m_pModelo, *m_pDados)) {
        // No usable equation: the vectors are emptied, so that no row is written and no point
        // drawn from the previous results.
        m_motivo = m_motivoEstimativa = Indefinicao::Nenhuma;
        m_y = m_yT = m_e = m_eT = m_yHat = m_yHatT = Eigen::VectorXd();
        m_XT.resize(0, 0);
        SomasEstimativa();
        return;
    }
    m_y = r.y, m_yT = r.yT, m_yHat = r.yHat, m_yHatT = r.yHatT, m_e = r.e, m_eT = r.eT;
    m_XT = std::move(r.XT);
    m_dpRegressao = r.dpRegressao;
    m_dpEstimativa = r.dpEstimativa;
    m_motivo = r.motivo;
    m_motivoEstimativa = r.motivoEstimativa;
    SomasEstimativa();
    // The transformed sums come after SomasEstimativa because m_ones gets its length there; yT has
    // as many rows as y.
    const Eigen::Index n = m_yT.size();
    m_mediaT = n > 0 ? m_yT.sum() / double(n) : 0.0;
    m_ssResT = m_eT.squaredNorm();
    m_ssTotT = (m_yT - m_mediaT * m_ones).squaredNorm();
    m_ssExpT = m_ssTotT - m_ssResT;
}

// For a hint other than 1 the record must already exist at that position: position 3 is record 2.
// PreencherRelatorio compares the counts beforehand and switches to hint 1 when they differ.
kit::ReportRecord* CResiduosView::RegistroLinha(int posicao, qint64 hint)
{
    if (hint == 1) {
        auto* r = new CMessageRecord_Res;
        GetReportCtrl().AddRecord(r);
        return r;
    }
    return GetReportCtrl().GetRecords()->GetAt(posicao - 1);
}

kit::ReportRecord* CResiduosView::IniciarLinha(int linha, int& posicao, qint64 hint, Eigen::Index& i)
{
    if (!m_pDados->IsRowConsidered(linha))
        return nullptr;
    // Only considered rows advance the position. With data rows 1 and 3 kept and 2 left out, row 3
    // gets position 2, index 1 in the vectors, and still shows the number 3.
    ++posicao;
    i = posicao - 1;
    if (i >= m_y.size())
        return nullptr;
    kit::ReportRecord* r = RegistroLinha(posicao, hint);
    if (!r)
        return nullptr;
    if (hint == 1)
        AddIntItem(r, linha + 1);
    else if (auto* item = dynamic_cast<kit::ReportRecordItemInt*>(r->GetItem(0)))
        item->SetValue(linha + 1);
    return r;
}

// With `novo` the item is appended and `coluna` is not used, so a new record's calls must follow
// the column order without gaps. On a refresh `coluna` finds the item to rewrite.
void CResiduosView::Valor(kit::ReportRecord* r, int coluna, bool novo, double valor, int decimais, int percent,
                          int modulo, Indefinicao motivo)
{
    auto* item = novo ? AddDoubleItem(r, valor, decimais, percent, modulo)
                      : dynamic_cast<CXTPReportRecordItemDouble*>(r->GetItem(coluna));
    if (!item)
        return;
    // Set again on each refresh, since the scale switch changes a column between 8 and 2 decimals.
    item->SetDecimals(decimais);
    item->SetPercent(percent);
    // A reason overrides the number passed in, so callers may divide by a deviation of 0 or NaN
    // and hand over the result. The reason is written even when there is none, which clears an
    // earlier one.
    item->SetValue(motivo == Indefinicao::Nenhuma ? valor : std::nan(""));
    item->SetMotivo(QString::fromUtf8(TextoIndefinicao(motivo)));
}

Indefinicao CResiduosView::MotivoVariacaoResidual(double somaResiduos)
{
    // No residual variation to share out: every residual is 0.
    return somaResiduos == 0.0 ? Indefinicao::AjusteExato : Indefinicao::Nenhuma;
}

QString CResiduosView::ComMotivo(const QString& titulo, const QString& motivo)
{
    return motivo.isEmpty() ? titulo : QStringLiteral("%1 (%2)").arg(titulo, motivo);
}

// The scale is chosen once in the locals below. Columns 5 and 6 are the exception: they show the
// residual of the estimate and of the regression side by side, whichever scale is active.
void CResiduosView::PreencherLinha(int linha, int& posicao, qint64 hint)
{
    Eigen::Index i = 0;
    kit::ReportRecord* r = IniciarLinha(linha, posicao, hint, i);
    if (!r)
        return;
    const bool novo = hint == 1;
    const bool reg = m_bRegressao;
    const int d = reg ? 8 : 2;
    const double y = reg ? m_yT[i] : m_y[i];
    const double yHat = reg ? m_yHatT[i] : m_yHat[i];
    const double e = reg ? m_eT[i] : m_e[i];
    const double media = reg ? m_mediaT : m_media;
    const double tot = reg ? m_ssTotT : m_ssTot;
    const double res = reg ? m_ssResT : m_ssRes;
    const double exp = reg ? m_ssExpT : m_ssExp;
    // The last three columns are the row's shares of the sums. With y = 120, mean 100, residual 5
    // and sums 2000, 500 and 1500, dif2 is 400: 400/2000 = 20% of the total, 25/500 = 5% of the
    // residual and 375/1500 = 25% of the explained variation.
    const double dif2 = (y - media) * (y - media);
    // On the price scale, a row whose fitted value has no inverse has no estimate, and the sums of
    // squares that take it in have none either.
    const Indefinicao semPreco = std::isnan(yHat) && !std::isnan(m_yHatT[i]) ? Indefinicao::ForaDoDominio : Indefinicao::Nenhuma;
    // The regression scale involves no inverse, so this reason applies to the estimate scale
    // alone.
    const Indefinicao semSoma = !reg && std::isnan(res) ? m_motivoEstimativa : Indefinicao::Nenhuma;
    Valor(r, 1, novo, y, d, 0, 0);
    Valor(r, 2, novo, yHat, d, 0, 0, semPreco);
    Valor(r, 3, novo, e, d, 0, 1, semPreco);
    Valor(r, 4, novo, 100.0 * e / y, 2, 1, 1, semPreco);
    Valor(r, 5, novo, m_e[i] / m_dpEstimativa, 2, 0, 1, motivoEstimativa());
    Valor(r, 6, novo, m_eT[i] / m_dpRegressao, 2, 0, 1, m_motivo);
    Valor(r, 7, novo, 100.0 * dif2 / tot, 2, 1, 0);
    // A sum without value takes precedence over the exact-fit reason, which stands for a sum of
    // exactly 0.
    Valor(r, 8, novo, 100.0 * e * e / res, 2, 1, 0, semSoma != Indefinicao::Nenhuma ? semSoma : MotivoVariacaoResidual(res));
    Valor(r, 9, novo, 100.0 * (dif2 - e * e) / exp, 2, 1, 0, semSoma);
}

void CResiduosView::PreencherRelatorio(qint64 hint)
{
    kit::ReportControl& c = GetReportCtrl();
    if (!m_pDados)
        return;
    // Bounded by both the model's row count and the rows actually held, so that neither is overrun
    // if they differ.
    const int nd = std::min<int>(Nd, int(m_pDados->Linhas.size()));
    // A refresh writes into the rows in place; a changed set of rows is built again.
    if (hint != 1 && c.GetRecords()->GetCount() != int(m_y.size()))
        hint = 1;
    // Old records must go before new ones are appended, or each row would be listed twice.
    if (hint == 1)
        c.ResetContent();
    int posicao = 0;
    for (int linha = 0; linha < nd; ++linha)
        PreencherLinha(linha, posicao, hint);
    // Tiny figures (a 1/y² model's) take exponent notation for their whole column.
    UmaNotacaoPorColuna(c);
    if (hint == 1)
        c.Populate();
    c.RedrawControl();
}

void CResiduosView::ConfigurarTitulo(const QString& titulo, bool negrito)
{
    m_chart.Title_Header(titulo, negrito, 8, true);
}

// The series are cleared before any return, so a case without figures leaves an empty chart and
// not the previous points. The reason test also keeps a deviation of 0 out of the divisions below.
void CResiduosView::DesenharPontos(const Eigen::VectorXd& estimado, const Eigen::VectorXd& residuo, double dp,
                                   Indefinicao motivo)
{
    for (int s = 0; s < 4; ++s)
        m_chart.Series_Clear(s);
    const Eigen::Index n = std::min(estimado.size(), residuo.size());
    // Standardised residuals without value are not drawn: the title says why.
    if (n == 0 || !m_pDados || motivo != Indefinicao::Nenhuma)
        return;
    // 2% beyond the extreme estimates, outward whatever their sign, so that no point is cut off.
    const charts::Range x = charts::outwardRange(estimado.head(n).minCoeff(), estimado.head(n).maxCoeff(), 0.02);
    const double xMin = x.min;
    const double xMax = x.max;
    m_chart.Axis_Bottom_SetMinMax(xMin, xMax);
    // The vertical axis is symmetric and reaches at least 2.5, so that the lines at -2 and +2 are
    // in view. A largest deviation of 3.2 gives -3.7 to 3.7; residuals all within 1 give -2.5 to
    // 2.5.
    const double r = std::max({std::abs(residuo.head(n).minCoeff() / dp), std::abs(residuo.head(n).maxCoeff() / dp), 2.0});
    m_chart.Axis_Left_SetMinMax(-r - 0.5, r + 0.5);

    m_chart.SetAutoRepaint(false);
    // i runs over the vectors and `linha` over the data rows, so each point is labelled with its
    // data row number even when earlier rows are left out. Both limits are tested, as either may
    // end first.
    Eigen::Index i = 0;
    for (int linha = 0; linha < int(m_pDados->Linhas.size()) && i < n; ++linha) {
        if (!m_pDados->IsRowConsidered(linha))
            continue;
        const double z = residuo[i] / dp;
        // Points inside the band are yellow; one at exactly 2 already counts as outside and is
        // red.
        m_chart.Series_AddXY(3, estimado[i], z, QString::number(linha + 1), std::abs(z) < 2.0 ? kAmarelo : kVermelho);
        ++i;
    }
    m_chart.SetAutoRepaint(true);
    // Each level needs just two points, at the ends of the horizontal axis.
    const double niveis[] = {-2.0, 0.0, 2.0};
    for (int s = 0; s < 3; ++s) {
        m_chart.FL_AddRealTime(s, xMin, niveis[s], QString(), kAmarelo);
        m_chart.FL_AddRealTime(s, xMax, niveis[s], QString(), kAmarelo);
    }
}

void CResiduosView::DesenharGrafico()
{
    // The title is set even when DesenharPontos draws nothing, because it then carries the
    // explanation.
    const Indefinicao motivo = m_bRegressao ? m_motivo : motivoEstimativa();
    if (m_bRegressao)
        DesenharPontos(m_yHatT, m_eT, m_dpRegressao, motivo);
    else
        DesenharPontos(m_yHat, m_e, m_dpEstimativa, motivo);
    ConfigurarTitulo(ComMotivo(m_bRegressao ? QStringLiteral("Resíduos Regressão") : QStringLiteral("Residuos Estimativa"),
                               QString::fromUtf8(TextoIndefinicao(motivo))),
                     true);
}

// The page number is ignored, as OnInitialUpdate declares a single chart page.
void CResiduosView::GetChartPage(int, CPlotvia*& chart, QString& title, QString& subTitle)
{
    chart = &m_chart;
    title = QStringLiteral("Gráfico de Residuos padronizados x Valores estimados");
    subTitle.clear();
}

void CResiduosView::OnRegressaoEstimativa()
{
    if (!m_bLinear)
        return;
    m_bRegressao = !m_bRegressao;
    // Hint 2 rewrites the existing rows in the other scale, as the set of rows is unchanged.
    OnUpdate(nullptr, 2, nullptr);
}

void CResiduosView::OnNumerar()
{
    m_bNumerar = !m_bNumerar;
    // Before the chart is created only the flag changes.
    if (m_chart.parentWidget())
        m_chart.Series_Marks(3, m_bNumerar, 1, true, 0, 7, 0);
}

// Leaves the selected rows out of the model in a fixed sequence: collect their numbers, have the
// document saved, ask the user, change the rows, then drop the results computed with them.
void CResiduosView::OnDesabilitarDados()
{
    auto* doc = qobject_cast<CVantroDoc*>(GetDocument());
    if (!doc || !doc->GuardaBloqueio())
        return;
    // The rows are taken by their numbers before the save: a save fills the list again, and its
    // selection with it.
    kit::ReportControl& c = GetReportCtrl();
    // Found by caption, since this handler serves views with different columns. If no column
    // matches, the list stays empty and nothing is excluded.
    int colunaDados = -1;
    const kit::ReportColumns* cols = c.GetColumns();
    for (int i = 0; i < cols->GetCount(); ++i)
        if (cols->GetAt(i)->GetCaption() == QStringLiteral("Dados"))
            colunaDados = cols->GetAt(i)->GetItemIndex();
    std::vector<int> linhas;
    for (kit::ReportRow* row : c.GetSelectedRows())
        if (kit::ReportRecord* rec = colunaDados >= 0 ? row->GetRecord() : nullptr)
            if (auto* item = dynamic_cast<kit::ReportRecordItemInt*>(rec->GetItem(colunaDados)))
                linhas.push_back(item->GetIntValue());
    if (!doc->GuardaSalvo() || linhas.empty())
        return;
    if (fw::AfxMessageBox(resultviews::IDS_DESABILITAR_SELECIONADOS, fw::MB_YESNO | fw::MB_ICONQUESTION) != fw::IDYES)
        return;
    CModelo& m = doc->m_Modelo;
    bool excluiu = false;
    // The open editors keep copies of the rows that their next save would write back.
    const bool fechadas = doc->AlterarEstrutura(CVantroDoc::EstruturaLinhas, [&] {
        // The collected numbers are 1-based, so 5 means index 4. The save may have changed the
        // data since they were read, hence the range is checked again here, and rows already left
        // out are skipped.
        const int nd = std::min<int>(m.Resultados.Nd, int(doc->m_Dados.Linhas.size()));
        for (const int r : linhas)
            if (r >= 1 && r <= nd && doc->m_Dados.IsRowConsidered(r - 1)) {
                doc->m_Dados.ExcluirLinha(r - 1);
                excluiu = true;
            }
        return excluiu;
    });
    // The results are kept when the change did not go through. The message about open editors
    // appears only if one of the three frames is still set.
    if (!fechadas) {
        if (doc->m_pFrameDados || doc->m_pFrameOperarDados || doc->m_pFrameProjecao)
            fw::AfxMessageBox(resultviews::IDS_EDITORES_ABERTOS, fw::MB_OK | fw::MB_ICONEXCLAMATION);
        return;
    }
    // These results were computed with the rows just excluded. The flags are cleared before the
    // save, so the document is not stored with them marked as calculated, and before
    // UpdateAllViews, where OnUpdate reads them.
    m.Resultados.Calculado = 0;
    m.DEA.DEACalculado = 0;
    m.RNA.RNACalculada = 0;
    m.RNA.bagging = 0;
    m.RNL.RNLCalculada = 0;
    doc->SetModifiedFlag(true);
    doc->SalvarDocumento();
    // No sender is given, so this view is updated too and asks to be closed. As FecharJanela only
    // queues the close, the view still exists for the rest of this method.
    doc->UpdateAllViews(nullptr, 0, nullptr);
    modeldoc::enviarJanelaPrincipal({34100, 34101, 34102});
}

// ---- CResiduosViewRNA

CResiduosViewRNA::CResiduosViewRNA(fw::Document* doc, QWidget* parent) : CResiduosView(doc, parent)
{
    // There is a single scale here: the switch command is disabled and would return at once if
    // called.
    m_bLinear = false;
    m_bRegressao = false;
}

bool CResiduosViewRNA::Calculada() const { return m_pModelo && m_pModelo->RNA.RNACalculada != 0; }

// Same sequence as the base, but it tests Calculada() and not the regression's flag. The DEA view
// overrides that test and reuses this method.
void CResiduosViewRNA::OnUpdate(fw::View*, qint64 hint, QObject*)
{
    SetDocument(qobject_cast<CVantroDoc*>(GetDocument()));
    if (!Calculada()) {
        FecharJanela();
        return;
    }
    // Nothing to fill before the view has made its parts.
    if (!m_grid)
        return;
    if (m_bIgnorarUpdate) {
        m_bIgnorarUpdate = false;
        return;
    }
    m_bRegressao = false;
    Calcular();
    PreencherRelatorio(hint);
    DesenharGrafico();
    // The panel shows the figures of the network and the DEA the model holds now.
    AtualizarEstatisticas();
}

// Without the regression deviation's column, the items from 6 on sit one place lower than in the
// linear view: the initial variation is item 6 and not 7.
void CResiduosViewRNA::CriarColunas()
{
    GetReportCtrl().setAutoColumnSizing(true);
    int i = 0;
    AdicionarColuna(i++, QStringLiteral("Dados"), 20, true);
    AdicionarColuna(i++, QStringLiteral("Observado"), 50);
    AdicionarColuna(i++, QStringLiteral("Estimado"), 50);
    AdicionarColuna(i++, QStringLiteral("Resíduo"), 40);
    AdicionarColuna(i++, QStringLiteral("Resíduo Relativo"), 40);
    AdicionarColuna(i++, QStringLiteral("Residuo/DP Estimativa"), 60);
    AdicionarColuna(i++, QStringLiteral("Variação Inicial"), 60);
    AdicionarColuna(i++, QStringLiteral("Variação Residual"), 60);
    AdicionarColuna(i++, QStringLiteral("Variação Explicada"), 60);
}

void CResiduosViewRNA::CriarEstatisticas()
{
    if (!m_grid || !m_pCategoria)
        return;
    // Three items in the order of the value array in this class's AtualizarEstatisticas; the
    // regression statistics are absent.
    for (const char* nome : {"DP Estimativa", "Var. total estimativa", "Média estimativa"}) {
        auto* item = new kit::PropertyGridItemNumber(QString::fromUtf8(nome), 0.0, 4);
        // A deviation of 4.85e-11 shows its digits, never 0,0000 as an exact fit would.
        item->SetDigits(fw::Digits::Significant);
        item->SetReadOnly(true);
        m_pCategoria->AddChildItem(item);
        m_itens.push_back(item);
    }
    m_pCategoria->Expand();
}

void CResiduosViewRNA::AtualizarEstatisticas()
{
    const double v[] = {m_dpEstimativa, m_ssRes, m_media};
    for (std::size_t i = 0; i < m_itens.size() && i < std::size(v); ++i)
        Estatistica(m_itens[i], v[i], m_motivo);
}

void CResiduosViewRNA::Calcular()
{
    // OnInitialUpdate sets this flag for every view, so it is cleared again before anything is
    // drawn or written.
    m_bRegressao = false;
    if (!m_pModelo || !m_pDados)
        return;
    CModelo& m = *m_pModelo;
    // The result can be ignored: on failure the estimates are NaN for each row, or both vectors
    // are empty.
    EstimativasRNA(m, *m_pDados, m_y, m_yHat);
    m_e = ResiduosRNA(m_y, m_yHat);
    SomasEstimativa();
    // NvConsid includes the dependent, so n less it equals the rows minus the independents minus
    // one.
    DesvioDosResiduos(m.Resultados.NvConsid);
}

void CResiduosViewRNA::PreencherLinha(int linha, int& posicao, qint64 hint)
{
    Eigen::Index i = 0;
    kit::ReportRecord* r = IniciarLinha(linha, posicao, hint, i);
    if (!r)
        return;
    const bool novo = hint == 1;
    const double y = m_y[i], yHat = m_yHat[i], e = m_e[i];
    const double dif2 = (y - m_media) * (y - m_media);
    // The counter follows CriarColunas, with item 0 already written by IniciarLinha. A column
    // added or moved there needs the same change here.
    int c = 1;
    Valor(r, c++, novo, y, 2, 0, 0);
    Valor(r, c++, novo, yHat, 2, 0, 0);
    Valor(r, c++, novo, e, 2, 0, 1);
    Valor(r, c++, novo, 100.0 * e / y, 2, 1, 1);
    Valor(r, c++, novo, e / m_dpEstimativa, 2, 0, 1, m_motivo);
    Valor(r, c++, novo, 100.0 * dif2 / m_ssTot, 2, 1, 0);
    Valor(r, c++, novo, 100.0 * e * e / m_ssRes, 2, 1, 0, MotivoVariacaoResidual(m_ssRes));
    Valor(r, c++, novo, 100.0 * (dif2 - e * e) / m_ssExp, 2, 1, 0);
}

// Always the estimate scale. The title and its weight come from virtual methods, which is all the
// DEA view changes about its chart.
void CResiduosViewRNA::DesenharGrafico()
{
    DesenharPontos(m_yHat, m_e, m_dpEstimativa, m_motivo);
    ConfigurarTitulo(ComMotivo(TituloGrafico(), QString::fromUtf8(TextoIndefinicao(m_motivo))), TituloNegrito());
}

// ---- CResiduosViewDEA

CResiduosViewDEA::CResiduosViewDEA(fw::Document* doc, QWidget* parent) : CResiduosViewRNA(doc, parent) {}

bool CResiduosViewDEA::Calculada() const { return m_pModelo && m_pModelo->DEA.DEACalculado != 0; }

// Two columns are inserted after the observed value, so the estimate is item 4 here and the
// remaining ones move along with it.
void CResiduosViewDEA::CriarColunas()
{
    GetReportCtrl().setAutoColumnSizing(true);
    int i = 0;
    AdicionarColuna(i++, QStringLiteral("Dados"), 20, true);
    AdicionarColuna(i++, QStringLiteral("Observado"), 50);
    AdicionarColuna(i++, QStringLiteral("% C"), 50);
    AdicionarColuna(i++, QStringLiteral("% V"), 50);
    AdicionarColuna(i++, QStringLiteral("Estimado"), 50);
    AdicionarColuna(i++, QStringLiteral("Resíduo"), 40);
    AdicionarColuna(i++, QStringLiteral("Resíduo Relativo"), 40);
    AdicionarColuna(i++, QStringLiteral("Residuo/DP Estimativa"), 60);
    AdicionarColuna(i++, QStringLiteral("Variação Inicial"), 60);
    AdicionarColuna(i++, QStringLiteral("Variação Residual"), 60);
    AdicionarColuna(i++, QStringLiteral("Variação Explicada"), 60);
}

void CResiduosViewDEA::Calcular()
{
    m_bRegressao = false;
    if (!m_pModelo || !m_pDados)
        return;
    CModelo& m = *m_pModelo;
    CDadosModelo& d = *m_pDados;
    d.Modelo = &m;
    // Emptied before the statistics are computed: if those fail, IniciarLinha finds no figures and
    // PreencherLinha returns before it reads m_c or m_v.
    m_y = m_yHat = m_e = Eigen::VectorXd();
    if (!d.CalcularEstatisticasVariaveis())
        return;
    m_y = coluna0(d.Y);
    const Eigen::Index n = m_y.size();
    m_c.resize(n);
    m_v.resize(n);
    m_yHat.resize(n);
    // NEWMAT counts from 1, so row index 0 reads element (1, 1). A score missing from the matrix
    // becomes NaN.
    const auto elemento = [](const NEWMAT::Matrix& x, Eigen::Index i) {
        return x.Nrows() >= 1 && i < x.Ncols() ? x(1, int(i) + 1) : std::numeric_limits<double>::quiet_NaN();
    };
    for (Eigen::Index i = 0; i < n; ++i) {
        m_c[i] = elemento(d.DEA1, i);
        m_v[i] = elemento(d.DEA2, i);
        m_yHat[i] = EstimativaDEA(m_y[i], m_c[i], m_v[i]);
    }
    // A residual within the rounding of the observed value and of the estimate's two terms is 0.
    m_e.resize(n);
    for (Eigen::Index i = 0; i < n; ++i)
        m_e[i] = SemRuido(m_y[i] - m_yHat[i], std::fabs(m_y[i]) + std::fabs(m_y[i] * m_v[i]) + std::fabs(m_y[i] / m_c[i]));
    // These sums use the DEA residuals, while the deviation below is the regression's. The shares
    // of variation thus remain available when there is no regression.
    SomasEstimativa();
    // DEA's residuals are read against the regression's deviation of the estimate: 0 for an exact
    // regression, and then what divides by it has no value, for that reason and not DEA's.
    const CModeloResultados& r = m.Resultados;
    if (r.Calculado <= 0) {
        // No regression, no deviation to read them against: blank, and said why.
        m_dpEstimativa = std::nan("");
        m_motivo = Indefinicao::SemRegressao;
        return;
    }
    // An equation index outside the stored table gives NaN here.
    m_dpEstimativa = estatistica(r.DesvioPadraoEst, r.NeSelec);
    m_motivo = IndefinicaoVariancia(int(n), r.NvConsid - 1, m_dpEstimativa);
    if (m_motivo == Indefinicao::AjusteExato)
        m_motivo = Indefinicao::RegressaoExata;
}

void CResiduosViewDEA::PreencherLinha(int linha, int& posicao, qint64 hint)
{
    Eigen::Index i = 0;
    kit::ReportRecord* r = IniciarLinha(linha, posicao, hint, i);
    if (!r)
        return;
    const bool novo = hint == 1;
    const double y = m_y[i], yHat = m_yHat[i], e = m_e[i];
    const double dif2 = (y - m_media) * (y - m_media);
    // Same order as CriarColunas, with the two DEA figures ahead of the estimate.
    int c = 1;
    Valor(r, c++, novo, y, 2, 0, 0);
    Valor(r, c++, novo, m_c[i], 2, 0, 0);
    Valor(r, c++, novo, m_v[i], 2, 0, 0);
    Valor(r, c++, novo, yHat, 2, 0, 0);
    Valor(r, c++, novo, e, 2, 0, 1);
    Valor(r, c++, novo, 100.0 * e / y, 2, 1, 1);
    // Blank with its reason when the regression is missing or exact; the other cells do not divide
    // by that deviation.
    Valor(r, c++, novo, e / m_dpEstimativa, 2, 0, 1, m_motivo);
    Valor(r, c++, novo, 100.0 * dif2 / m_ssTot, 2, 1, 0);
    Valor(r, c++, novo, 100.0 * e * e / m_ssRes, 2, 1, 0, MotivoVariacaoResidual(m_ssRes));
    Valor(r, c++, novo, 100.0 * (dif2 - e * e) / m_ssExp, 2, 1, 0);
}
