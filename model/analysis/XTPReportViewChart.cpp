/*
 * Prints a report and its chart pages as one run of pages. The initial update copies the
 * document's page texts and margins into the print options, the start of printing fixes where the
 * report ends, and each page is then compared with that boundary to choose the report's path or
 * the chart's. The boundary is m_nReportPages, so OnBeginPrinting has to run before pages are
 * prepared or printed. Chart and title are kept in members between pages.
 */
#include "XTPReportViewChart.h"

#include "model/doc/VantroDoc.h"

#include "charts/Plotvia.h"
#include "framework/PrintInfo.h"
#include "widgets/ReportControl.h"
#include "widgets/ReportPrintOptions.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPalette>
#include <QStyle>

#include <algorithm>

CXTPReportViewChart::CXTPReportViewChart(fw::Document* doc, QWidget* parent) : kit::ReportView(doc, parent) {}

CXTPReportViewChart::~CXTPReportViewChart() = default;

void CXTPReportViewChart::OnInitialUpdate()
{
    fw::View::OnInitialUpdate();
    auto* doc = qobject_cast<CVantroDoc*>(GetDocument());
    if (!doc)
        return;
    const CModeloPagina& p = doc->m_Modelo.Pagina;
    kit::ReportPrintOptions* options = GetPrintOptions();
    options->GetPageFooter()->m_strFormatString = QString::fromStdWString(p.Rodape);
    options->GetPageHeader()->m_strFormatString = QString::fromStdWString(p.Cabecalho);
    // The print options measure margins in hundredths of a millimetre.
    options->SetMargins(p.m_Esq * 100, p.m_Sup * 100, p.m_Dir * 100, p.m_Inf * 100);
}

void CXTPReportViewChart::OnBeginPrinting(QPainter& painter, fw::PrintInfo& info)
{
    kit::ReportView::OnBeginPrinting(painter, info);
    // A negative count becomes 0 before the unsigned cast, which would store -1 as 4294967295.
    m_nReportPages = std::uint32_t(std::max(GetReportPageCount(), 0));
    // A preview shows the chart pages too: its pages are the run's pages.
    info.SetMaxPage(int(m_nReportPages) + m_nChartPages);
}

void CXTPReportViewChart::OnPrepareDC(QPainter& painter, fw::PrintInfo* info)
{
    if (info && info->m_nCurPage > int(m_nReportPages))
        fw::View::OnPrepareDC(painter, info);
    else
        kit::ReportView::OnPrepareDC(painter, info);
}

void CXTPReportViewChart::OnPrint(QPainter& painter, fw::PrintInfo& info)
{
    if (info.m_nCurPage > int(m_nReportPages)) {
        // With 5 report pages, page 6 asks for chart page 1 and page 8 for chart page 3. The
        // members go in by reference, so an override that leaves them alone prints the previous
        // chart and title again.
        GetChartPage(info.m_nCurPage - int(m_nReportPages), m_pChart, m_strTitle, m_strSubTitle);
        PrintChartPage(painter, &info, m_pChart, m_strTitle);
        return;
    }
    kit::ReportView::OnPrint(painter, info);
    // The report may end earlier than counted at the start: the chart pages then follow its
    // last page directly.
    const int report = GetReportPageCount();
    // If 5 pages were counted but the report ends after 4, two chart pages bring the last page
    // from 7 down to 6, and page 5 becomes the first chart page. A count of 0 leaves the boundary
    // as it is.
    if (report > 0 && std::uint32_t(report) < m_nReportPages) {
        m_nReportPages = std::uint32_t(report);
        info.SetMaxPage(report + m_nChartPages);
    }
}

void CXTPReportViewChart::GetChartPage(int, CPlotvia*&, QString&, QString&) {}

void CXTPReportViewChart::PrintChartPage(QPainter& painter, fw::PrintInfo* info, CPlotvia* chart, QString title)
{
    if (!info)
        return;
    m_bPreviewPage = info->m_bPreview;

    const QRectF usable = GetPrintArea(painter, *info);
    painter.fillRect(usable, Qt::white);
    const QRect content = PrintPageHeaderFooter(painter, *info, usable).toAlignedRect();

    painter.save();
    QFont bold = GetReportCtrl().font();
    // Qt reports a point size of -1 for a font set in pixels; such a font is printed at 9 points.
    if (bold.pointSizeF() <= 0)
        bold.setPointSizeF(9);
    bold.setWeight(QFont::Bold);
    painter.setFont(bold);
    painter.setPen(QApplication::style()->standardPalette().color(QPalette::Text));
    const int w = content.width();
    const QRect titleArea(QPoint(content.left(), content.top() + content.height() / 6),
                          QPoint(content.right(), content.bottom()));
    // The wrapped title is measured before it is drawn because its height also decides where the
    // chart starts.
    const QRect measured = painter.boundingRect(titleArea, Qt::AlignHCenter | Qt::TextWordWrap, title);
    const int h = measured.height();
    const QRect titleRect(titleArea.left(), titleArea.top(), titleArea.width(), h);
    painter.drawText(titleRect, Qt::AlignHCenter | Qt::TextWordWrap, title);
    painter.restore();
    m_rcLastTitle = titleRect;

    // With a content width of 600 the chart starts 100 from the left and is 5 * 100 - 100 = 400
    // wide. QRect::bottom() is top + height - 1, hence the + 1; a title 20 high then leaves a gap
    // of 40.
    const QRect chartRect(QPoint(content.left() + w / 6, titleRect.bottom() + 1 + 2 * h),
                          QSize(5 * (w / 6) - w / 6, content.height() / 3));
    m_rcLastChart = chartRect;
    if (!chart)
        return;
    painter.save();
    chart->Draw(painter, chartRect);
    painter.restore();
    // Switching pages may have changed the chart's content: the screen shows it again.
    chart->Repaint();
}
