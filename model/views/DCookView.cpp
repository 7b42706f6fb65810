/*
 * Lists the residuals and Cook's distance of each considered row in the regression's scale and
 * plots the distances by row number against a line at 1. The residuals and their deviation come
 * from the base class; Calcular hands them to CalcularDistanciaCook and keeps the distances,
 * leverages and reasons for missing values side by side. Those vectors count considered rows only,
 * so the methods that walk the data rows advance a separate index. Undefined distances are left
 * off the chart, and the title names rows of leverage 1.
 */
#include "DCookView.h"

#include "model/fit/Alavancagem.h"
#include "ResultViewStrings.h"

#include "model/DadosModelo.h"
#include "model/doc/MessageRecord.h"

#include "framework/MessageBox.h"
#include "widgets/ReportControl.h"
#include "widgets/ReportRecord.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
constexpr fw::ColorRef kAmarelo = 0x00FFFF;
constexpr fw::ColorRef kVermelho = 0x0000FF;
constexpr fw::ColorRef kAzul = 0xFF0000;
} // namespace

CDCookView::CDCookView(fw::Document* doc, QWidget* parent) : CResiduosView(doc, parent, false)
{
    GetReportCtrl().SetMultipleSelection(false);
}

void CDCookView::CriarColunas()
{
    kit::ReportControl& c = GetReportCtrl();
    c.setAutoColumnSizing(true);
    int i = 0;
    AdicionarColuna(i++, QStringLiteral("Dados"), 20, true);
    AdicionarColuna(i++, QStringLiteral("Observado"), 50);
    AdicionarColuna(i++, QStringLiteral("Estimado"), 50);
    AdicionarColuna(i++, QStringLiteral("Resíduo"), 40);
    AdicionarColuna(i++, QStringLiteral("Resíduo Relativo"), 40);
    AdicionarColuna(i++, QStringLiteral("Residuo/DP Regressão"), 60);
    AdicionarColuna(i++, QStringLiteral("Distância de Cook"), 60);
    // The footer record gets one blank cell per column, seven in all, so that its cells line up
    // with the columns above.
    auto* rodape = new CMessageRecord_DCook;
    for (int k = 0; k < i; ++k)
        rodape->AddItem(new kit::ReportRecordItemText(QString()));
    c.GetFooterRecords()->Add(rodape);
    c.ShowFooterRows(true);
    c.PopulateFooterRows();
}

void CDCookView::ConfigurarGrafico()
{
    // Series 0 is the reference line and series 1 the points, and DesenharGrafico relies on these
    // numbers. The bottom axis isn't automatic because its range follows the row count.
    m_chart.SetAutoRepaint(false);
    m_chart.AddSeries(CPlotvia::FastLine);
    m_chart.FL_LinePen_SetWidth(0, 2);
    m_chart.Series_SetColor(0, kAzul);
    m_chart.AddSeries(CPlotvia::Points);
    m_chart.Series_Marks(1, false, 1, true, 0, 7, 0);
    m_chart.Series_Point_Pointer(1, 1, 3, 3, true, true, kAzul, 1);
    m_chart.Series_SetColor(1, kAzul);
    m_chart.Axis_BL_SetStyle(2);
    m_chart.Axis_Left_SetAutomatic(true);
    m_chart.Axis_Bottom_SetAutomatic(false);
    m_chart.SetAutoRepaint(true);
}

void CDCookView::Calcular()
{
    // The flag is set before the base calculation, and the distance needs m_XT, m_eT and
    // m_dpRegressao afterwards, so this order must stand.
    m_bRegressao = true;
    CResiduosView::Calcular();
    const Eigen::Index n = m_eT.size();
    const CDistanciaCook cook = CalcularDistanciaCook(m_XT, m_eT, m_dpRegressao);
    m_cook = cook.distancia;
    m_alavanca = cook.alavanca;
    m_motivos = cook.motivo;
    if (!cook.posto || !cook.finito) {
        // A design whose columns depend on one another has no inverse to give leverages; a value
        // that is not a number gives none either, for its own reason.
        if (n > 0 && !m_bAvisado) {
            // Updates may recalculate often, so the message appears once for a run of failures. A
            // successful calculation clears the flag, and a later failure is then announced again.
            // With no residuals there is no message.
            m_bAvisado = true;
            fw::AfxMessageBox(cook.finito ? resultviews::IDS_COOK_DEPENDENTES : resultviews::IDS_COOK_NAO_FINITO,
                              fw::MB_OK | fw::MB_ICONEXCLAMATION);
        }
        return;
    }
    m_bAvisado = false;
}

void CDCookView::PreencherLinha(int linha, int& posicao, qint64 hint)
{
    if (!m_pDados->IsRowConsidered(linha))
        return;
    // Counts considered rows from 1, while the vectors start at 0. It moves even if the row gets
    // no record, which keeps later rows aligned.
    ++posicao;
    const Eigen::Index i = posicao - 1;
    if (i >= m_yT.size() || i >= m_cook.size())
        return;
    kit::ReportRecord* r = RegistroLinha(posicao, hint);
    if (!r)
        return;
    // A hint of 1 appends new cells, which must therefore be added in column order; any other hint
    // overwrites the cells of an existing record.
    const bool novo = hint == 1;
    if (novo)
        AddIntItem(r, linha + 1);
    else if (auto* item = dynamic_cast<kit::ReportRecordItemInt*>(r->GetItem(0)))
        item->SetValue(linha + 1);
    Valor(r, 1, novo, m_yT[i], 2, 0, 0);
    Valor(r, 2, novo, m_yHatT[i], 2, 0, 0);
    Valor(r, 3, novo, m_eT[i], 2, 0, 1);
    Valor(r, 4, novo, 100.0 * m_eT[i] / m_yT[i], 2, 1, 1);
    Valor(r, 5, novo, m_eT[i] / m_dpRegressao, 2, 0, 1, m_motivo);
    // A dependent design concerns the whole model and is announced by Calcular's message, so
    // Singular isn't given as a cell's reason. The size test covers rows for which no reason was
    // stored.
    const Indefinicao motivo = size_t(i) < m_motivos.size() && m_motivos[size_t(i)] != Indefinicao::Singular
                                   ? m_motivos[size_t(i)]
                                   : Indefinicao::Nenhuma;
    Valor(r, 6, novo, m_cook[i], 4, 0, 0, motivo);
}

// Considered rows 4 and 9 with leverage 1 give "Distância de Cook: sem valor nos dados 4, 9
// (alavancagem 1)". The distance divides by the square of 1 - h, which is 0 at leverage 1. The
// numbers are positions among all data rows, as in the first column.
QString CDCookView::Titulo() const
{
    // One reason for all the rows (the residual variance), or the rows of leverage 1 by number.
    QString titulo = QStringLiteral("Distância de Cook");
    if (m_motivo != Indefinicao::Nenhuma)
        return ComMotivo(titulo, QString::fromUtf8(TextoIndefinicao(m_motivo)));
    QStringList linhas;
    Eigen::Index i = 0;
    for (int linha = 0; m_pDados && linha < int(m_pDados->Linhas.size()) && size_t(i) < m_motivos.size(); ++linha) {
        if (!m_pDados->IsRowConsidered(linha))
            continue;
        if (m_motivos[size_t(i++)] == Indefinicao::AlavancagemUm)
            linhas << QString::number(linha + 1);
    }
    if (linhas.isEmpty())
        return titulo;
    // The whole reason is each blank cell's tooltip; the title names the rows.
    return QStringLiteral("%1: sem valor %2 %3 (alavancagem 1)")
        .arg(titulo, linhas.size() == 1 ? QStringLiteral("no dado") : QStringLiteral("nos dados"),
             linhas.join(QStringLiteral(", ")));
}

void CDCookView::DesenharGrafico()
{
    m_chart.Series_Clear(0);
    m_chart.Series_Clear(1);
    if (!m_pDados)
        return;
    // The minimum starts high so that the first ordinary distance replaces it. If no distance is
    // finite it stays above the maximum of 0, is reset to 0, and the axis runs from 0 to 1.
    // Distances of 0.02 and 0.5 give an axis from 0.02 to 0.55, with a tenth of headroom.
    double dMax = 0.0, dMin = 10000.0;
    for (Eigen::Index i = 0; i < m_cook.size(); ++i)
        if (std::isfinite(m_cook[i])) {
            dMax = std::max(dMax, m_cook[i]);
            dMin = std::min(dMin, m_cook[i]);
        }
    if (dMin > dMax)
        dMin = 0.0;
    m_chart.Axis_Bottom_SetMinMax(0, Nd + 1);
    m_chart.Axis_Left_SetMinMax(dMin, dMax > 0 ? 1.1 * dMax : 1.0);
    m_chart.SetAutoRepaint(false);
    Eigen::Index i = 0;
    for (int linha = 0; linha < int(m_pDados->Linhas.size()) && i < m_cook.size(); ++linha) {
        if (!m_pDados->IsRowConsidered(linha))
            continue;
        // The index advances before the NaN test, so a skipped distance doesn't shift the rows
        // after it.
        const double d = m_cook[i++];
        // A distance without value is no point, and no outlier.
        if (std::isnan(d))
            continue;
        // Points below 1 are yellow, and those at 1 or above are red, which agrees with the
        // reference line.
        m_chart.Series_AddXY(1, linha + 1, d, QString::number(linha + 1), d < 1.0 ? kAmarelo : kVermelho);
    }
    m_chart.SetAutoRepaint(true);
    // Two points at height 1, from 0 to Nd + 1, carry the line across the whole bottom axis.
    m_chart.FL_AddRealTime(0, 0, 1, QString(), kAmarelo);
    m_chart.FL_AddRealTime(0, Nd + 1, 1, QString(), kAmarelo);
    m_chart.Title_Header(Titulo(), false, 8, true);
}

void CDCookView::GetChartPage(int, CPlotvia*& chart, QString& title, QString& subTitle)
{
    chart = &m_chart;
    title = QStringLiteral("Gráfico - Distância de Cook");
    subTitle.clear();
}

void CDCookView::OnNumerar()
{
    m_bNumerar = !m_bNumerar;
    // A chart without a parent widget is left alone, but the choice is still kept in m_bNumerar.
    if (m_chart.parentWidget())
        m_chart.Series_Marks(1, m_bNumerar, 1, true, 0, 7, 0);
}
