/*
 * Shows a report control in a view and turns it into printed pages. A run works from a measured
 * layout, made early when a printer is at hand so that a page count can be offered, and checked
 * against the real paper once the painter exists. The pages are then drawn from it, each with its
 * header and footer around the table. m_layout is the state the printing steps share: it is filled
 * before the first page and dropped when the run ends or is given up.
 */
#include "ReportView.h"

#include "ReportColumn.h"
#include "ReportControl.h"
#include "ReportModel.h"
#include "ReportPageSetupDialog.h"
#include "ReportPrintOptions.h"
#include "TablePrint.h"
#include "ReportRecord.h"

#include "framework/Application.h"
#include "framework/ChildFrame.h"
#include "framework/Document.h"
#include "framework/Ids.h"
#include "framework/PrintInfo.h"
#include "framework/ProgressDialog.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace kit {

// Holds the measured table together with the inputs it depends on. OnBeginPrinting compares area,
// resolution, row count and font with the current ones, so a new input that affects the measuring
// belongs both here and in that comparison.
struct ReportView::PrintLayout {
    // What it was made for: a run lays the report out again only when its device or area differ.
    QRectF area;
    int dpiX = 0, dpiY = 0;
    int rows = -1;
    QFont font;
    qreal gap = 0;
    qreal headerHeight = 0;
    qreal footerHeight = 0;
    TablePrint table;
};

namespace {

// The rectangle of the run with the painter's origin: a printer that is not in full-page mode
// already starts the painter at its printable area.
QRectF pageRectOf(const QPaintDevice* device, const fw::PrintInfo& info)
{
    QRectF r = info.m_rectDraw;
    if (auto* printer = dynamic_cast<const QPrinter*>(device); printer && !printer->fullPage())
        r.moveTopLeft(QPointF(0, 0));
    return r;
}

} // namespace

ReportView::ReportView(fw::Document* doc, QWidget* parent)
    : fw::View(doc, parent), m_options(std::make_unique<ReportPrintOptions>())
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    SetReportCtrl(new ReportControl(this));

    onCommand(fw::ID_FILE_PRINT, [this] { OnFilePrint(); });
    onCommand(fw::ID_FILE_PRINT_DIRECT, [this] { OnFilePrintDirect(); });
    onCommand(fw::ID_FILE_PRINT_PREVIEW, [this] { OnFilePrintPreview(); });
    onCommand(fw::ID_FILE_PAGE_SETUP, [this] { OnFilePageSetup(); });
    onCommand(fw::ID_EDIT_COPY, [this] { m_pControl->Copy(); });
    onUpdate(fw::ID_EDIT_COPY, [this](fw::CmdUI& ui) { ui.Enable(m_pControl->CanCopy()); });
}

// Defined here because the two unique_ptr members need the complete types of the print options and
// the layout, which the header only declares.
ReportView::~ReportView() = default;

// Null and the control already shown are ignored, so after the constructor m_pControl is never
// null and the other methods use it unchecked. A reference taken from GetReportCtrl earlier is
// dead after a change.
void ReportView::SetReportCtrl(ReportControl* control)
{
    if (!control || control == m_pControl)
        return;
    ReportControl* old = m_pControl;
    control->setParent(this);
    layout()->addWidget(control);
    control->show();
    setFocusProxy(control);
    m_pControl = control;
    delete old;
}

void ReportView::OnFilePageSetup()
{
    fw::Application* app = fw::Application::instance();
    ReportPageSetupDialog dialog(m_options.get(), app ? app->printer() : nullptr, this);
    dialog.DoModal();
}

QFont ReportView::printFont() const
{
    return TablePrint::printFont(m_pControl);
}

QRectF ReportView::GetPrintArea(const QPainter& painter, const fw::PrintInfo& info) const
{
    return m_options->GetUsableRect(painter, pageRectOf(painter.device(), info));
}

QString ReportView::GetPrintTitle() const
{
    if (const fw::ChildFrame* frame = GetParentFrame(); frame && !frame->windowTitle().isEmpty())
        return frame->windowTitle();
    if (GetDocument() && !GetDocument()->GetTitle().isEmpty())
        return GetDocument()->GetTitle();
    return window()->windowTitle();
}

// A control without a body model counts as 0 rows, and footer rows count only while they are
// shown: 120 body rows and 2 visible footer rows give 122. OnBeginPrinting uses the figure to tell
// whether a layout still fits.
int ReportView::printedRows() const
{
    int rows = m_pControl->bodyModel() ? m_pControl->bodyModel()->rowCount() : 0;
    if (m_pControl->IsFooterRowsVisible() && m_pControl->footerRowsModel())
        rows += m_pControl->footerRowsModel()->rowCount();
    return rows;
}

// Measures in the device's own pixels, so the result holds only for that resolution. The new
// layout is built aside and put into m_layout at the end, which leaves an earlier one in place
// until then.
void ReportView::computeLayout(QPaintDevice* device, const QRectF& area)
{
    auto layout = std::make_unique<PrintLayout>();
    PrintLayout& L = *layout;
    L.area = area;
    L.dpiX = device->logicalDpiX();
    L.dpiY = device->logicalDpiY();
    L.rows = printedRows();
    L.font = printFont();
    const QFontMetricsF fm(L.font, device);
    L.gap = std::ceil(fm.height() * 0.5);
    // The header and footer as high as on the page whose numbers are widest.
    const QString title = GetPrintTitle();
    const int widest = 88888;
    L.headerHeight = ReportPageHeaderFooter::Measure(L.font, device, m_options->GetPageHeader()->FormatTexts(widest, widest, title),
                                                     area.width());
    L.footerHeight = ReportPageHeaderFooter::Measure(L.font, device, m_options->GetPageFooter()->FormatTexts(widest, widest, title),
                                                     area.width());

    const QHeaderView* h = m_pControl->header();
    const ReportColumns* cols = m_pControl->GetColumns();
    std::vector<PrintColumn> columns;
    // Walks the columns by their place on screen and maps each to its logical index, so moved
    // columns print in the order shown. A width of 0 goes in as 1.
    for (int v = 0; v < h->count(); ++v) {
        const int c = h->logicalIndex(v);
        const ReportColumn* col = cols->GetAt(c);
        if (h->isSectionHidden(c) || !col)
            continue;
        columns.push_back({c, col->GetCaption(), col->GetHeaderAlignment(), m_pControl->GetImage(col->GetIconIndex()),
                           qreal(std::max(col->GetWidth(), 1))});
    }
    std::vector<PrintRows> rows{{m_pControl->bodyModel(), false}};
    if (m_pControl->IsFooterRowsVisible())
        rows.push_back({m_pControl->footerRowsModel(), true});
    L.table.setColumns(std::move(columns));
    L.table.setRows(std::move(rows));
    L.table.setFont(L.font);
    // The key of the rows starts every page across again, so that each row is known.
    L.table.setRepeatKeyColumn(true);
    // The gap is added only where a header or footer has height: a header of 30 with a font height
    // of 21 gets a gap of 11, so the table starts 41 below the top of the area.
    const qreal headerSpace = L.headerHeight > 0 ? L.headerHeight + L.gap : 0;
    const qreal footerSpace = L.footerHeight > 0 ? L.footerHeight + L.gap : 0;
    L.table.layout(device, area.adjusted(0, headerSpace, 0, -footerSpace));
    m_layout = std::move(layout);
}

// Returning false gives the print up, and both ways of doing so drop the layout first. Without a
// printer in info nothing is measured here, and OnBeginPrinting does it.
bool ReportView::OnPreparePrinting(fw::PrintInfo& info)
{
    if (QPrinter* printer = info.m_pPrinter) {
        const QRectF paint = printer->pageLayout().paintRectPixels(printer->resolution());
        // The count offered by the print dialog; the run lays the report out again when the
        // paper chosen there differs.
        const qreal sx = printer->logicalDpiX() / 2540.0, sy = printer->logicalDpiY() / 2540.0;
        // The margins are in hundredths of a millimetre, 2540 to the inch: at 600 dpi a margin of
        // 1000 becomes about 236 pixels.
        const QMargins m = m_options->GetMargins();
        QRectF area = QRectF(QPointF(0, 0), paint.size()).adjusted(m.left() * sx, m.top() * sy, -m.right() * sx, -m.bottom() * sy);
        if (!area.isValid())
            area = QRectF(QPointF(0, 0), paint.size());
        // A list of thousands of rows takes seconds to measure: a job whose "Cancelar" gives the
        // print up, its window showing once it has lasted long enough to be seen.
        fw::ProgressDialog job(info.m_bPreview ? QStringLiteral("Visualizar Impressão") : QStringLiteral("Imprimir"), window());
        job.setShowDelay(500);
        job.label()->setText(QStringLiteral("Preparando a impressão ..."));
        job.reporter().setRange(0, 0);
        // computeLayout does not look at the reporter, so a stop request takes effect only after
        // the measuring is done.
        job.runHere([&](fw::ProgressReporter&) { computeLayout(printer, area); });
        if (job.stopRequested()) {
            m_layout.reset();
            return false;
        }
        // Includes the pages a derived view adds, so 4 report pages and 2 more offer 6. A negative
        // number adds nothing.
        info.SetMaxPage(m_layout->table.pageCount() + std::max(GetPagesAfterReport(), 0));
    }
    if (DoPreparePrinting(info))
        return true;
    m_layout.reset();
    return false;
}

void ReportView::OnBeginPrinting(QPainter& painter, fw::PrintInfo& info)
{
    // The layout made for the print dialog serves the run when the paper, margins and rows are
    // still those it was made for.
    const QRectF area = GetPrintArea(painter, info);
    const QPaintDevice* device = painter.device();
    // The two areas come from different calculations and may differ by a fraction: 236.2 and 236.0
    // count as the same, a difference of half a pixel or more does not.
    const auto same = [](qreal a, qreal b) { return std::abs(a - b) < 0.5; };
    const bool fits = m_layout && m_layout->table.pageCount() > 0 && m_layout->rows == printedRows() &&
                      m_layout->dpiX == device->logicalDpiX() && m_layout->dpiY == device->logicalDpiY() && m_layout->font == printFont() &&
                      same(m_layout->area.left(), area.left()) && same(m_layout->area.top(), area.top()) &&
                      same(m_layout->area.width(), area.width()) && same(m_layout->area.height(), area.height());
    if (!fits)
        computeLayout(painter.device(), area);
    // Replaces the larger count OnPreparePrinting may have set, so extra pages have to be added
    // again after this call.
    info.SetMaxPage(m_layout->table.pageCount());
}

// Gives 0 until a layout exists and again after OnEndPrinting.
int ReportView::GetReportPageCount() const
{
    return m_layout ? m_layout->table.pageCount() : 0;
}

void ReportView::OnPrint(QPainter& painter, fw::PrintInfo& info)
{
    if (!m_layout)
        computeLayout(painter.device(), GetPrintArea(painter, info));
    // Pages count from 1, and a number past the report's pages draws nothing here.
    if (info.m_nCurPage >= 1 && info.m_nCurPage <= m_layout->table.pageCount())
        printReportPage(painter, info);
}

void ReportView::OnEndPrinting(QPainter&, fw::PrintInfo&)
{
    m_layout.reset();
}

QRectF ReportView::PrintPageHeaderFooter(QPainter& painter, const fw::PrintInfo& info, const QRectF& area) const
{
    const QString title = GetPrintTitle();
    // While the total is unknown the current page stands in for it, so page 3 is formatted with a
    // total of 3.
    const int pages = info.GetMaxPage() == fw::PrintInfo::kUnknownMaxPage ? info.m_nCurPage : info.GetMaxPage();
    painter.save();
    painter.setFont(printFont());
    painter.setPen(QApplication::style()->standardPalette().color(QPalette::Text));
    const QFontMetricsF fm(painter.font(), painter.device());
    // Has to stay the same gap as in computeLayout, or the returned rectangle and the table would
    // no longer line up.
    const qreal gap = std::ceil(fm.height() * 0.5);
    const qreal footer = ReportPageHeaderFooter::Draw(
        painter, m_options->GetPageFooter()->FormatTexts(info.m_nCurPage, pages, title), area, false);
    const qreal header = ReportPageHeaderFooter::Draw(
        painter, m_options->GetPageHeader()->FormatTexts(info.m_nCurPage, pages, title), area, true);
    painter.restore();
    QRectF content = area.adjusted(0, header > 0 ? header + gap : 0, 0, footer > 0 ? -(footer + gap) : 0);
    if (m_pControl->GetPaintManager()->m_bPrintPageRectangle) {
        painter.save();
        painter.setPen(QPen(QApplication::style()->standardPalette().color(QPalette::Dark), 0));
        painter.drawRect(content);
        painter.restore();
    }
    return content;
}

void ReportView::printReportPage(QPainter& painter, const fw::PrintInfo& info)
{
    PrintPageHeaderFooter(painter, info, GetPrintArea(painter, info));
    m_layout->table.printPage(painter, info.m_nCurPage);
}

} // namespace kit
