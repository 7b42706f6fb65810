#include "ReportView.h"

#include "ReportBoundTable.h"
#include "ReportColumn.h"
#include "ReportControl.h"
#include "ReportModel.h"
#include "ReportPageSetupDialog.h"
#include "ReportPrintOptions.h"
#include "ReportPrintWidths.h"
#include "ReportRecord.h"

#include "framework/Application.h"
#include "framework/ChildFrame.h"
#include "framework/Document.h"
#include "framework/Ids.h"
#include "framework/PrintInfo.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPrinter>
#include <QStyle>
#include <QVBoxLayout>

#include <cmath>

namespace kit {

struct ReportView::PrintLayout {
    QFont font;
    QFont bold;
    qreal rowHeight = 0;
    qreal gap = 0;
    qreal headerHeight = 0;
    qreal footerHeight = 0;
    std::vector<int> columns; // logical, in the order shown
    std::vector<qreal> widths;
    struct Line {
        const ReportModel* model;
        int row;
    };
    std::vector<Line> lines; // body rows, then footer rows
    int rowsPerPage = 1;
    int pages = 1;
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

std::vector<qreal> printColumnWidths(const std::vector<qreal>& cells, const std::vector<qreal>& captions,
                                     const std::vector<qreal>& design, qreal page)
{
    const std::size_t n = cells.size();
    std::vector<qreal> widths(n, 0);
    if (n == 0 || page <= 0)
        return widths;
    qreal needed = 0, rows = 0, designed = 0;
    std::vector<qreal> need(n);
    for (std::size_t i = 0; i < n; ++i) {
        need[i] = std::max(cells[i], i < captions.size() ? captions[i] : 0.0);
        needed += need[i];
        rows += cells[i];
        designed += i < design.size() ? std::max(design[i], 0.0) : 0.0;
    }
    if (needed <= page) {
        for (std::size_t i = 0; i < n; ++i) {
            const qreal part = designed > 0 ? (i < design.size() ? std::max(design[i], 0.0) : 0.0) / designed : 1.0 / n;
            widths[i] = need[i] + (page - needed) * part;
        }
        return widths;
    }
    if (rows <= page) {
        const qreal deficit = needed - rows;
        for (std::size_t i = 0; i < n; ++i)
            widths[i] = cells[i] + (page - rows) * (need[i] - cells[i]) / deficit;
        return widths;
    }
    // Not even the rows fit: the narrow columns stay whole, the wide ones share the rest.
    std::vector<bool> whole(n, false);
    qreal left = page;
    std::size_t open = n;
    while (open > 0) {
        const qreal share = left / qreal(open);
        bool more = false;
        for (std::size_t i = 0; i < n; ++i) {
            if (!whole[i] && cells[i] <= share) {
                widths[i] = cells[i];
                whole[i] = true;
                left -= cells[i];
                --open;
                more = true;
            }
        }
        if (!more) {
            for (std::size_t i = 0; i < n; ++i)
                if (!whole[i])
                    widths[i] = share;
            break;
        }
    }
    return widths;
}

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

ReportView::~ReportView() = default;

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
    // Point sizes follow the printer's resolution; a size in pixels would print tiny.
    QFont f = m_pControl->font();
    if (f.pointSizeF() <= 0 && f.pixelSize() > 0)
        f.setPointSizeF(f.pixelSize() * 72.0 / std::max(m_pControl->logicalDpiY(), 1));
    return f;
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

void ReportView::computeLayout(QPaintDevice* device, const QRectF& area, const fw::PrintInfo& info)
{
    auto layout = std::make_unique<PrintLayout>();
    layout->font = printFont();
    layout->bold = layout->font;
    layout->bold.setBold(true);
    const QFontMetricsF fm(layout->font, device);
    layout->rowHeight = std::ceil(fm.height() * 1.4);
    layout->gap = std::ceil(fm.height() * 0.5);

    const QString title = GetPrintTitle();
    const int pagesGuess = std::max(info.GetMaxPage() == fw::PrintInfo::kUnknownMaxPage ? 1 : info.GetMaxPage(), 1);
    layout->headerHeight = ReportPageHeaderFooter::Measure(
        layout->font, device, m_options->GetPageHeader()->FormatTexts(1, pagesGuess, title), area.width());
    layout->footerHeight = ReportPageHeaderFooter::Measure(
        layout->font, device, m_options->GetPageFooter()->FormatTexts(1, pagesGuess, title), area.width());

    // The shown columns in their order. Each prints as wide as its widest text (the caption
    // and every row, in the print fonts); spare width goes to the columns in proportion to
    // their widths on screen. When the texts do not fit the page, the rows' texts come first
    // and the captions share what is left.
    const QHeaderView* h = m_pControl->header();
    const ReportColumns* cols = m_pControl->GetColumns();
    std::vector<qreal> design;
    for (int v = 0; v < h->count(); ++v) {
        const int c = h->logicalIndex(v);
        if (h->isSectionHidden(c) || !cols->GetAt(c))
            continue;
        layout->columns.push_back(c);
        design.push_back(std::max(cols->GetAt(c)->GetWidth(), 1));
    }
    for (const ReportModel* model : {m_pControl->bodyModel(), m_pControl->footerRowsModel()}) {
        if (model == m_pControl->footerRowsModel() && !m_pControl->IsFooterRowsVisible())
            continue;
        for (int r = 0; r < model->rowCount(); ++r)
            layout->lines.push_back({model, r});
    }
    const std::size_t n = layout->columns.size();
    const QFontMetricsF fmBold(layout->bold, device);
    const qreal pad = std::ceil(fm.averageCharWidth() * 0.5);
    std::vector<qreal> cells(n, 0), captions(n, 0);
    for (std::size_t i = 0; i < n; ++i) {
        const ReportColumn* col = cols->GetAt(layout->columns[i]);
        // A caption with an icon prints the icon when narrow, as on screen.
        qreal caption = fmBold.horizontalAdvance(col->GetCaption());
        if (!m_pControl->GetImage(col->GetIconIndex()).isNull())
            caption = std::min(caption, layout->rowHeight * 0.75);
        captions[i] = caption + 2 * pad;
        qreal widest = 0;
        for (const PrintLayout::Line& ln : layout->lines) {
            const QModelIndex idx = ln.model->index(ln.row, layout->columns[i]);
            qreal w = 0;
            if (idx.data(Qt::CheckStateRole).isValid())
                w += layout->rowHeight * 0.55 + pad;
            const QVariant deco = idx.data(Qt::DecorationRole);
            if (deco.canConvert<QIcon>() && !deco.value<QIcon>().isNull())
                w += layout->rowHeight * 0.75 + pad;
            const QString text = idx.data(Qt::DisplayRole).toString();
            if (!text.isEmpty()) {
                const QVariant font = idx.data(Qt::FontRole);
                w += (font.isValid() && font.value<QFont>().bold() ? fmBold : fm).horizontalAdvance(text);
            }
            widest = std::max(widest, w);
        }
        cells[i] = widest > 0 ? widest + 2 * pad : 0;
    }
    layout->widths = printColumnWidths(cells, captions, design, area.width());

    const qreal headerSpace = layout->headerHeight > 0 ? layout->headerHeight + layout->gap : 0;
    const qreal footerSpace = layout->footerHeight > 0 ? layout->footerHeight + layout->gap : 0;
    const qreal rowsSpace = area.height() - headerSpace - footerSpace - layout->rowHeight;
    layout->rowsPerPage = std::max(int(rowsSpace / layout->rowHeight), 1);
    const int lines = int(layout->lines.size());
    layout->pages = std::max((lines + layout->rowsPerPage - 1) / layout->rowsPerPage, 1);
    m_layout = std::move(layout);
}

bool ReportView::OnPreparePrinting(fw::PrintInfo& info)
{
    // Printing shows every row: a bound query is read to its end first.
    if (ReportBoundTable* table = m_pControl->GetRecords()->boundTable())
        table->loadAll();
    if (QPrinter* printer = info.m_pPrinter) {
        const QRectF paint = printer->pageLayout().paintRectPixels(printer->resolution());
        // The count offered by the print dialog; the run counts again on the chosen paper.
        const qreal sx = printer->logicalDpiX() / 2540.0, sy = printer->logicalDpiY() / 2540.0;
        const QMargins m = m_options->GetMargins();
        QRectF area = QRectF(QPointF(0, 0), paint.size()).adjusted(m.left() * sx, m.top() * sy, -m.right() * sx, -m.bottom() * sy);
        if (!area.isValid())
            area = QRectF(QPointF(0, 0), paint.size());
        computeLayout(printer, area, info);
        info.SetMaxPage(m_layout->pages);
    }
    return DoPreparePrinting(info);
}

void ReportView::OnBeginPrinting(QPainter& painter, fw::PrintInfo& info)
{
    computeLayout(painter.device(), GetPrintArea(painter, info), info);
    info.SetMaxPage(m_layout->pages);
}

int ReportView::GetReportPageCount() const
{
    return m_layout ? m_layout->pages : 0;
}

void ReportView::OnPrint(QPainter& painter, fw::PrintInfo& info)
{
    if (!m_layout)
        computeLayout(painter.device(), GetPrintArea(painter, info), info);
    if (info.m_nCurPage >= 1 && info.m_nCurPage <= m_layout->pages)
        printReportPage(painter, info);
}

void ReportView::OnEndPrinting(QPainter&, fw::PrintInfo&)
{
    m_layout.reset();
}

QRectF ReportView::PrintPageHeaderFooter(QPainter& painter, const fw::PrintInfo& info, const QRectF& area) const
{
    const QString title = GetPrintTitle();
    const int pages = info.GetMaxPage() == fw::PrintInfo::kUnknownMaxPage ? info.m_nCurPage : info.GetMaxPage();
    painter.save();
    painter.setFont(printFont());
    painter.setPen(QApplication::style()->standardPalette().color(QPalette::Text));
    const QFontMetricsF fm(painter.font(), painter.device());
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
    const PrintLayout& L = *m_layout;
    const QRectF content = PrintPageHeaderFooter(painter, info, GetPrintArea(painter, info));
    // Paper is white whatever the screen's look: the standard palette's text and line colours.
    const QPalette pal = QApplication::style()->standardPalette();
    const QColor text = pal.color(QPalette::Text);
    const QColor line = pal.color(QPalette::Mid);
    const QFontMetricsF fm(L.font, painter.device());
    const QFontMetricsF fmBold(L.bold, painter.device());
    const qreal pad = std::ceil(fm.averageCharWidth() * 0.5);
    const ReportColumns* cols = m_pControl->GetColumns();

    painter.save();
    painter.setClipRect(content);
    qreal y = content.top();
    // Column captions.
    painter.setFont(L.bold);
    painter.setPen(text);
    qreal x = content.left();
    for (std::size_t i = 0; i < L.columns.size(); ++i) {
        const ReportColumn* col = cols->GetAt(L.columns[i]);
        const QRectF cell(x + pad, y, L.widths[i] - 2 * pad, L.rowHeight);
        x += L.widths[i];
        // A column too narrow for its caption prints its icon, as on screen.
        const QIcon icon = m_pControl->GetImage(col->GetIconIndex());
        if (!icon.isNull() && fmBold.horizontalAdvance(col->GetCaption()) > cell.width()) {
            const qreal s = std::min(L.rowHeight * 0.75, cell.width());
            if (s > 0)
                painter.drawPixmap(QRectF(cell.left(), cell.center().y() - s / 2, s, s).toRect(), icon.pixmap(QSize(int(s), int(s))));
            continue;
        }
        painter.drawText(cell, int(col->GetHeaderAlignment() | Qt::AlignVCenter),
                         fmBold.elidedText(col->GetCaption(), Qt::ElideRight, cell.width()));
    }
    y += L.rowHeight;
    painter.setPen(QPen(text, 0));
    painter.drawLine(QPointF(content.left(), y), QPointF(content.right(), y));

    const int first = (info.m_nCurPage - 1) * L.rowsPerPage;
    const int last = std::min(first + L.rowsPerPage, int(L.lines.size()));
    for (int k = first; k < last; ++k) {
        const PrintLayout::Line& ln = L.lines[std::size_t(k)];
        if (ln.model->section() == ReportModel::FooterRows && (k == first || L.lines[std::size_t(k - 1)].model != ln.model)) {
            painter.setPen(QPen(text, 0));
            painter.drawLine(QPointF(content.left(), y), QPointF(content.right(), y));
        }
        x = content.left();
        for (std::size_t i = 0; i < L.columns.size(); ++i) {
            const QModelIndex idx = ln.model->index(ln.row, L.columns[i]);
            const QRectF cell(x, y, L.widths[i], L.rowHeight);
            x += L.widths[i];
            const QVariant bg = idx.data(Qt::BackgroundRole);
            if (bg.canConvert<QBrush>())
                painter.fillRect(cell, bg.value<QBrush>());
            QRectF inner = cell.adjusted(pad, 0, -pad, 0);
            const QVariant check = idx.data(Qt::CheckStateRole);
            if (check.isValid()) {
                const qreal box = std::min(L.rowHeight * 0.55, inner.width());
                const QRectF r(inner.left(), cell.center().y() - box / 2, box, box);
                painter.setPen(QPen(text, 0));
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(r);
                if (check.toInt() == Qt::Checked) {
                    QPainterPath mark;
                    mark.moveTo(r.left() + box * 0.2, r.top() + box * 0.55);
                    mark.lineTo(r.left() + box * 0.42, r.top() + box * 0.78);
                    mark.lineTo(r.left() + box * 0.82, r.top() + box * 0.25);
                    painter.setPen(QPen(text, std::max(box / 8, 1.0)));
                    painter.drawPath(mark);
                }
                inner.setLeft(r.right() + pad);
            }
            const QVariant deco = idx.data(Qt::DecorationRole);
            if (deco.canConvert<QIcon>() && !deco.value<QIcon>().isNull()) {
                const qreal s = std::min(L.rowHeight * 0.75, inner.width());
                if (s > 0) {
                    const QRectF r(inner.left(), cell.center().y() - s / 2, s, s);
                    painter.drawPixmap(r.toRect(), deco.value<QIcon>().pixmap(QSize(int(s), int(s))));
                    inner.setLeft(r.right() + pad);
                }
            }
            const QString caption = idx.data(Qt::DisplayRole).toString();
            if (caption.isEmpty() || inner.width() <= 0)
                continue;
            const QVariant font = idx.data(Qt::FontRole);
            const bool isBold = font.isValid() && font.value<QFont>().bold();
            painter.setFont(isBold ? L.bold : L.font);
            const QVariant fg = idx.data(Qt::ForegroundRole);
            painter.setPen(fg.canConvert<QBrush>() ? fg.value<QBrush>().color() : text);
            const Qt::Alignment align = Qt::Alignment(idx.data(Qt::TextAlignmentRole).toInt());
            painter.drawText(inner, int((align & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter),
                             (isBold ? fmBold : fm).elidedText(caption, Qt::ElideRight, inner.width()));
        }
        y += L.rowHeight;
        painter.setPen(QPen(line, 0));
        painter.drawLine(QPointF(content.left(), y), QPointF(content.right(), y));
    }
    painter.restore();
}

} // namespace kit
