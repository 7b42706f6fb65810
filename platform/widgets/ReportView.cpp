#include "ReportView.h"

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

#include <algorithm>
#include <cmath>

namespace kit {

struct ReportView::PrintLayout {
    QFont font;
    QFont bold;
    qreal rowHeight = 0; // a row of one line
    qreal gap = 0;
    qreal pad = 0;
    qreal headerHeight = 0;
    qreal footerHeight = 0;
    qreal captionHeight = 0;
    std::vector<int> columns; // logical, in the order shown
    // The columns of each page across: indexes into `columns` with their printed widths.
    struct Cell {
        std::size_t column;
        qreal width;
    };
    std::vector<std::vector<Cell>> bands;
    struct Line {
        const ReportModel* model;
        int row;
        qreal height = 0;
    };
    std::vector<Line> lines;      // body rows, then footer rows
    std::vector<int> firstLines;  // the first line of each page down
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

namespace {

constexpr int kWrap = Qt::TextWordWrap;

// The widest word of a text: narrower than that, a wrapped text would still be cut.
qreal widestWord(const QFontMetricsF& fm, const QString& text)
{
    qreal widest = 0;
    for (const QString& word : text.split(u' ', Qt::SkipEmptyParts))
        widest = std::max(widest, fm.horizontalAdvance(word));
    return widest;
}

// The height of a text wrapped into the width.
qreal wrappedHeight(const QFontMetricsF& fm, const QString& text, qreal width)
{
    if (text.isEmpty() || fm.horizontalAdvance(text) <= width)
        return fm.height();
    return fm.boundingRect(QRectF(0, 0, std::max(width, 1.0), 1e9), kWrap, text).height();
}

} // namespace

void ReportView::computeLayout(QPaintDevice* device, const QRectF& area, const fw::PrintInfo& info)
{
    auto layout = std::make_unique<PrintLayout>();
    PrintLayout& L = *layout;
    L.font = printFont();
    L.bold = L.font;
    L.bold.setBold(true);
    const QFontMetricsF fm(L.font, device);
    const QFontMetricsF fmBold(L.bold, device);
    L.rowHeight = std::ceil(fm.height() * 1.4);
    L.gap = std::ceil(fm.height() * 0.5);
    L.pad = std::ceil(fm.averageCharWidth() * 0.5);
    const qreal vpad = L.rowHeight - fm.height();

    const QString title = GetPrintTitle();
    const int pagesGuess = std::max(info.GetMaxPage() == fw::PrintInfo::kUnknownMaxPage ? 1 : info.GetMaxPage(), 1);
    L.headerHeight = ReportPageHeaderFooter::Measure(
        L.font, device, m_options->GetPageHeader()->FormatTexts(1, pagesGuess, title), area.width());
    L.footerHeight = ReportPageHeaderFooter::Measure(
        L.font, device, m_options->GetPageFooter()->FormatTexts(1, pagesGuess, title), area.width());

    const QHeaderView* h = m_pControl->header();
    const ReportColumns* cols = m_pControl->GetColumns();
    for (int v = 0; v < h->count(); ++v) {
        const int c = h->logicalIndex(v);
        if (!h->isSectionHidden(c) && cols->GetAt(c))
            L.columns.push_back(c);
    }
    for (const ReportModel* model : {m_pControl->bodyModel(), m_pControl->footerRowsModel()}) {
        if (model == m_pControl->footerRowsModel() && !m_pControl->IsFooterRowsVisible())
            continue;
        for (int r = 0; r < model->rowCount(); ++r)
            L.lines.push_back({model, r});
    }

    // Every column as wide as its values, so no figure is cut; a value wider than half the page
    // wraps onto more lines. The captions take what is left of a page (below).
    const qreal widest = std::max(area.width() * 0.5, 1.0);
    const qreal narrowest = std::min(fm.averageCharWidth() * 4 + 2 * L.pad, widest);
    std::vector<qreal> widths(L.columns.size());
    std::vector<qreal> extras(L.columns.size(), 0.0); // check boxes and icons before the text
    for (std::size_t i = 0; i < L.columns.size(); ++i) {
        qreal w = 0;
        for (const PrintLayout::Line& ln : L.lines) {
            const QModelIndex idx = ln.model->index(ln.row, L.columns[i]);
            qreal extra = 0;
            if (idx.data(Qt::CheckStateRole).isValid())
                extra += L.rowHeight * 0.55 + L.pad;
            if (const QVariant deco = idx.data(Qt::DecorationRole); deco.canConvert<QIcon>() && !deco.value<QIcon>().isNull())
                extra += L.rowHeight * 0.75 + L.pad;
            extras[i] = std::max(extras[i], extra);
            const QVariant font = idx.data(Qt::FontRole);
            const QFontMetricsF& metrics = font.isValid() && font.value<QFont>().bold() ? fmBold : fm;
            w = std::max(w, extra + metrics.horizontalAdvance(idx.data(Qt::DisplayRole).toString()));
        }
        widths[i] = std::clamp(std::ceil(w + 2 * L.pad + 1), narrowest, widest);
    }

    // Pages across: the columns in order, as many as the width takes; the first column (the key
    // of the row, as a rule) starts every page again when it is narrow, so each row is known.
    const bool repeatFirst = L.columns.size() > 1 && widths[0] <= area.width() * 0.25;
    std::vector<PrintLayout::Cell> band;
    qreal used = 0;
    auto closeBand = [&] {
        // Each column of the page keeps what its values need; the captions take what they need
        // of the rest (wrapping short of it) and what is left goes to the columns in proportion
        // to their widths on screen, so a page is filled across.
        std::vector<qreal> cells, captions, design;
        for (const PrintLayout::Cell& cell : band) {
            const ReportColumn* col = cols->GetAt(L.columns[cell.column]);
            cells.push_back(cell.width);
            captions.push_back(std::ceil(widestWord(fmBold, col->GetCaption()) + 2 * L.pad + 1));
            design.push_back(std::max(col->GetWidth(), 1));
        }
        const std::vector<qreal> shared = printColumnWidths(cells, captions, design, area.width());
        for (std::size_t k = 0; k < band.size(); ++k)
            band[k].width = std::floor(shared[k]);
        L.bands.push_back(std::move(band));
        band.clear();
        used = 0;
    };
    for (std::size_t i = 0; i < L.columns.size(); ++i) {
        const bool onlyRepeated = repeatFirst && band.size() == 1 && i > 0;
        if (!band.empty() && !onlyRepeated && used + widths[i] > area.width())
            closeBand();
        if (band.empty() && repeatFirst && i > 0) {
            band.push_back({0, widths[0]});
            used += widths[0];
        }
        band.push_back({i, widths[i]});
        used += widths[i];
    }
    if (!band.empty() || L.bands.empty())
        closeBand();

    // Each row as high as its highest cell on any page across, so the rows of a page down are
    // the same on every page across.
    L.captionHeight = L.rowHeight;
    for (const auto& b : L.bands)
        for (const PrintLayout::Cell& cell : b)
            L.captionHeight = std::max(L.captionHeight, vpad + wrappedHeight(fmBold, cols->GetAt(L.columns[cell.column])->GetCaption(),
                                                                          cell.width - 2 * L.pad));
    for (PrintLayout::Line& ln : L.lines) {
        ln.height = L.rowHeight;
        for (const auto& b : L.bands)
            for (const PrintLayout::Cell& cell : b) {
                const QModelIndex idx = ln.model->index(ln.row, L.columns[cell.column]);
                const QVariant font = idx.data(Qt::FontRole);
                const QFontMetricsF& metrics = font.isValid() && font.value<QFont>().bold() ? fmBold : fm;
                const qreal room = cell.width - 2 * L.pad - extras[cell.column];
                ln.height = std::max(ln.height, std::ceil(vpad + wrappedHeight(metrics, idx.data(Qt::DisplayRole).toString(), room)));
            }
    }

    // Pages down: as many rows as the height takes.
    const qreal headerSpace = L.headerHeight > 0 ? L.headerHeight + L.gap : 0;
    const qreal footerSpace = L.footerHeight > 0 ? L.footerHeight + L.gap : 0;
    const qreal rowsSpace = area.height() - headerSpace - footerSpace - L.captionHeight;
    qreal filled = 0;
    L.firstLines.push_back(0);
    for (std::size_t k = 0; k < L.lines.size(); ++k) {
        if (filled > 0 && filled + L.lines[k].height > rowsSpace) {
            L.firstLines.push_back(int(k));
            filled = 0;
        }
        filled += L.lines[k].height;
    }
    L.pages = int(L.firstLines.size() * L.bands.size());
    m_layout = std::move(layout);
}

bool ReportView::OnPreparePrinting(fw::PrintInfo& info)
{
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
    const qreal pad = L.pad;
    const qreal vpad = std::floor((L.rowHeight - fm.height()) / 2);
    const ReportColumns* cols = m_pControl->GetColumns();
    // Pages across first, then down.
    const int across = int(L.bands.size());
    const std::vector<PrintLayout::Cell>& band = L.bands[std::size_t((info.m_nCurPage - 1) % across)];
    const std::size_t down = std::size_t((info.m_nCurPage - 1) / across);
    qreal right = content.left();
    for (const PrintLayout::Cell& cell : band)
        right += cell.width;

    painter.save();
    painter.setClipRect(content);
    qreal y = content.top();
    // Column captions, wrapped where a column is narrower than its caption.
    painter.setFont(L.bold);
    painter.setPen(text);
    qreal x = content.left();
    for (const PrintLayout::Cell& c : band) {
        const ReportColumn* col = cols->GetAt(L.columns[c.column]);
        const QRectF cell(x + pad, y + vpad, c.width - 2 * pad, L.captionHeight - vpad);
        x += c.width;
        // A column too narrow for a word of its caption prints its icon, as on screen.
        const QIcon icon = m_pControl->GetImage(col->GetIconIndex());
        if (!icon.isNull() && widestWord(fmBold, col->GetCaption()) > cell.width()) {
            const qreal s = std::min(L.rowHeight * 0.75, cell.width());
            if (s > 0)
                painter.drawPixmap(QRectF(cell.left(), y + (L.rowHeight - s) / 2, s, s).toRect(), icon.pixmap(QSize(int(s), int(s))));
            continue;
        }
        painter.drawText(cell, int((col->GetHeaderAlignment() & Qt::AlignHorizontal_Mask) | Qt::AlignTop) | kWrap,
                         col->GetCaption());
    }
    y += L.captionHeight;
    painter.setPen(QPen(text, 0));
    painter.drawLine(QPointF(content.left(), y), QPointF(right, y));

    const int first = down < L.firstLines.size() ? L.firstLines[down] : int(L.lines.size());
    const int last = down + 1 < L.firstLines.size() ? L.firstLines[down + 1] : int(L.lines.size());
    for (int k = first; k < last; ++k) {
        const PrintLayout::Line& ln = L.lines[std::size_t(k)];
        if (ln.model->section() == ReportModel::FooterRows && (k == first || L.lines[std::size_t(k - 1)].model != ln.model)) {
            painter.setPen(QPen(text, 0));
            painter.drawLine(QPointF(content.left(), y), QPointF(right, y));
        }
        x = content.left();
        for (const PrintLayout::Cell& c : band) {
            const QModelIndex idx = ln.model->index(ln.row, L.columns[c.column]);
            const QRectF cell(x, y, c.width, ln.height);
            x += c.width;
            const QVariant bg = idx.data(Qt::BackgroundRole);
            if (bg.canConvert<QBrush>())
                painter.fillRect(cell, bg.value<QBrush>());
            QRectF inner = cell.adjusted(pad, vpad, -pad, 0);
            const QVariant check = idx.data(Qt::CheckStateRole);
            if (check.isValid()) {
                const qreal box = std::min(L.rowHeight * 0.55, inner.width());
                const QRectF r(inner.left(), cell.top() + (L.rowHeight - box) / 2, box, box);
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
                    const QRectF r(inner.left(), cell.top() + (L.rowHeight - s) / 2, s, s);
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
            // The whole value, on more lines where the column is narrower than it.
            painter.drawText(inner, int((align & Qt::AlignHorizontal_Mask) | Qt::AlignTop) | kWrap, caption);
        }
        y += ln.height;
        painter.setPen(QPen(line, 0));
        painter.drawLine(QPointF(content.left(), y), QPointF(right, y));
    }
    painter.restore();
}

} // namespace kit
