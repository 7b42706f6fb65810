#include "GridPrint.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPrinter>
#include <QStyle>
#include <QTableView>

#include <algorithm>
#include <cmath>

namespace kit {

namespace {

// Below this the shrunk text gets too small to read; wider grids print in bands instead.
constexpr double kSmallestFit = 0.6;

double mmToPixels(double mm, double dpi)
{
    return mm / 25.4 * dpi;
}

// The part of the page the cells may use, in the painter's coordinates.
QRectF contentArea(QPainter& painter, const QMarginsF& mm)
{
    QPaintDevice* device = painter.device();
    const double dpiX = device->logicalDpiX();
    const double dpiY = device->logicalDpiY();
    const QMarginsF px(mmToPixels(mm.left(), dpiX), mmToPixels(mm.top(), dpiY), mmToPixels(mm.right(), dpiX),
                       mmToPixels(mm.bottom(), dpiY));
    if (auto* paged = dynamic_cast<QPagedPaintDevice*>(device)) {
        const QPageLayout layout = paged->pageLayout();
        const int resolution = int(std::lround(dpiX));
        const QRectF paper = layout.fullRectPixels(resolution);
        const QRectF paint = layout.paintRectPixels(resolution);
        QRectF area = paper.marginsRemoved(px).intersected(paint);
        auto* printer = dynamic_cast<QPrinter*>(device);
        // Without full-page mode the painter's origin is the printable area's corner.
        if (!printer || !printer->fullPage())
            area.translate(-paint.topLeft());
        return area;
    }
    return QRectF(0, 0, device->width(), device->height()).marginsRemoved(px);
}

} // namespace

GridPrinter::GridPrinter(const QTableView* view) : m_view(view) {}

int GridPrinter::begin(QPainter& painter)
{
    m_begun = false;
    m_fixed.clear();
    m_bands.clear();
    m_pagesDown = m_pagesAcross = 1;
    if (!m_view || !m_view->model() || !painter.device())
        return 1;
    const QAbstractItemModel* model = m_view->model();
    const QHeaderView* header = m_view->horizontalHeader();
    m_content = contentArea(painter, m_margins);

    const double screenDpi = std::max(1, m_view->logicalDpiX());
    const double deviceDpi = painter.device()->logicalDpiX();
    m_scale = deviceDpi / screenDpi;
    m_fontPoints = 9;

    // Visible columns in the order the user sees them.
    std::vector<int> columns;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (logical >= 0 && logical < model->columnCount() && !m_view->isColumnHidden(logical) &&
            m_view->columnWidth(logical) > 0)
            columns.push_back(logical);
    }
    double total = 0;
    double fixedWidth = 0;
    std::vector<int> rest;
    for (int c : columns) {
        total += m_view->columnWidth(c);
        if (c < m_repeatedColumns) {
            m_fixed.push_back(c);
            fixedWidth += m_view->columnWidth(c);
        } else {
            rest.push_back(c);
        }
    }
    const double width = std::max(1.0, m_content.width());
    const double fit = total * m_scale > width ? width / (total * m_scale) : 1.0;
    if (fit >= kSmallestFit) {
        m_scale *= fit;
        m_fontPoints *= fit;
        m_bands.push_back(rest);
    } else {
        // Bands at full size, each led by the fixed columns.
        std::vector<int> band;
        double used = fixedWidth * m_scale;
        for (int c : rest) {
            const double w = m_view->columnWidth(c) * m_scale;
            if (!band.empty() && used + w > width) {
                m_bands.push_back(band);
                band.clear();
                used = fixedWidth * m_scale;
            }
            band.push_back(c);
            used += w;
        }
        m_bands.push_back(band);
    }
    m_pagesAcross = int(m_bands.size());

    QFont font = m_view->font();
    font.setPointSizeF(m_fontPoints);
    const QFontMetricsF metrics(font, painter.device());
    m_rowHeight = std::ceil(metrics.height() * 1.5);
    m_headerHeight = header->isHidden() ? 0.0 : m_rowHeight;
    m_rowsPerPage = std::max(1, int((m_content.height() - m_headerHeight) / m_rowHeight));
    const int rows = model->rowCount();
    m_pagesDown = std::max(1, (rows + m_rowsPerPage - 1) / m_rowsPerPage);
    m_begun = true;
    return pageCount();
}

void GridPrinter::end()
{
    m_begun = false;
}

std::vector<int> GridPrinter::pageColumns(int page) const
{
    if (!m_begun || page < 1 || page > pageCount())
        return {};
    std::vector<int> out = m_fixed;
    const auto& band = m_bands[size_t((page - 1) % m_pagesAcross)];
    out.insert(out.end(), band.begin(), band.end());
    return out;
}

std::pair<int, int> GridPrinter::pageRows(int page) const
{
    if (!m_begun || !m_view || !m_view->model() || page < 1 || page > pageCount())
        return {-1, -1};
    const int rows = m_view->model()->rowCount();
    const int first = ((page - 1) / m_pagesAcross) * m_rowsPerPage;
    if (first >= rows)
        return {-1, -1};
    return {first, std::min(rows, first + m_rowsPerPage) - 1};
}

void GridPrinter::printPage(QPainter& painter, int page) const
{
    if (!m_begun || !m_view || !m_view->model())
        return;
    const QAbstractItemModel* model = m_view->model();
    const std::vector<int> columns = pageColumns(page);
    const auto [firstRow, lastRow] = pageRows(page);

    // Paper is white whatever look the screen wears.
    const QPalette palette = m_view->style()->standardPalette();
    QFont font = m_view->font();
    font.setPointSizeF(m_fontPoints);
    QFont bold = font;
    bold.setBold(true);
    const double pad = std::max(1.0, 3 * m_scale);

    std::vector<double> lefts;
    std::vector<double> widths;
    double x = m_content.left();
    for (int c : columns) {
        lefts.push_back(x);
        widths.push_back(m_view->columnWidth(c) * m_scale);
        x += widths.back();
    }

    painter.save();
    painter.setClipRect(m_content);
    QPen line(palette.color(QPalette::Mid));
    line.setCosmetic(true);

    // Each cell draws its own border, so a merged block shows no line across it.
    auto outline = [&](const QRectF& cell) {
        painter.setPen(line);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(cell);
    };
    auto drawText = [&](const QRectF& cell, const QString& text, int align, const QFont& f, const QColor& color) {
        painter.setFont(f);
        painter.setPen(color);
        const QRectF inner = cell.adjusted(pad, 0, -pad, 0);
        const QString shown = QFontMetricsF(f, painter.device()).elidedText(text, Qt::ElideRight, inner.width());
        painter.drawText(inner, align | Qt::TextSingleLine, shown);
    };

    double y = m_content.top();
    if (m_headerHeight > 0) {
        for (size_t i = 0; i < columns.size(); ++i) {
            const QRectF cell(lefts[i], y, widths[i], m_headerHeight);
            painter.fillRect(cell, palette.brush(QPalette::Button));
            QRectF textCell = cell;
            const QIcon icon = model->headerData(columns[i], Qt::Horizontal, Qt::DecorationRole).value<QIcon>();
            if (!icon.isNull()) {
                const double side = std::min(m_headerHeight * 0.7, cell.width() - 2 * pad);
                const QString text = model->headerData(columns[i], Qt::Horizontal, Qt::DisplayRole).toString();
                const QRectF target(text.isEmpty() ? cell.center().x() - side / 2 : cell.left() + pad,
                                    cell.center().y() - side / 2, side, side);
                painter.drawPixmap(target, icon.pixmap(64, 64), QRectF(0, 0, 64, 64));
                textCell.setLeft(target.right());
            }
            const QVariant align = model->headerData(columns[i], Qt::Horizontal, Qt::TextAlignmentRole);
            drawText(textCell, model->headerData(columns[i], Qt::Horizontal, Qt::DisplayRole).toString(),
                     align.isValid() ? align.toInt() : int(Qt::AlignCenter), bold, palette.color(QPalette::ButtonText));
            outline(cell);
        }
        y += m_headerHeight;
    }

    for (int r = firstRow; r >= 0 && r <= lastRow; ++r) {
        const double top = y + (r - firstRow) * m_rowHeight;
        for (size_t i = 0; i < columns.size(); ++i) {
            const int c = columns[i];
            QRectF cell(lefts[i], top, widths[i], m_rowHeight);
            int textRow = r;
            int textColumn = c;
            if (m_spanOf) {
                const CellRange span = m_spanOf(r, c);
                if (span.isValid()) {
                    // The block prints once, from its first cell on this page and band.
                    const bool firstRowHere = r == std::max(span.top, firstRow);
                    const bool firstColumnHere = c == span.left || (i == 0) ||
                                                 !span.contains(span.top, columns[i - 1]);
                    if (!firstRowHere || !firstColumnHere)
                        continue;
                    double w = 0;
                    for (size_t j = i; j < columns.size() && span.contains(span.top, columns[j]); ++j)
                        w += widths[j];
                    const int lastHere = std::min(span.bottom, lastRow);
                    cell = QRectF(lefts[i], top, w, (lastHere - r + 1) * m_rowHeight);
                    textRow = span.top;
                    textColumn = span.left;
                }
            }
            const QModelIndex index = model->index(textRow, textColumn);
            const bool fixed = m_headingLook && m_headingLook(c);
            const QVariant background = index.data(Qt::BackgroundRole);
            QColor fill;
            if (background.canConvert<QBrush>() && background.value<QBrush>().style() != Qt::NoBrush)
                fill = background.value<QBrush>().color();
            if (fill.isValid())
                painter.fillRect(cell, fill);
            else if (fixed)
                painter.fillRect(cell, palette.brush(QPalette::Button));
            const QColor ink = fill.isValid() ? gridTextColor(palette, fill)
                                              : palette.color(fixed ? QPalette::ButtonText : QPalette::Text);
            const QVariant check = index.data(Qt::CheckStateRole);
            if (check.isValid()) {
                const double side = std::min(cell.height(), cell.width()) * 0.55;
                const QRectF box(cell.center().x() - side / 2, cell.center().y() - side / 2, side, side);
                QPen boxPen(ink);
                boxPen.setWidthF(std::max(1.0, side / 12));
                painter.setPen(boxPen);
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(box);
                if (check.toInt() == Qt::Checked) {
                    QPainterPath tick;
                    tick.moveTo(box.left() + side * 0.2, box.top() + side * 0.55);
                    tick.lineTo(box.left() + side * 0.42, box.top() + side * 0.78);
                    tick.lineTo(box.left() + side * 0.82, box.top() + side * 0.25);
                    painter.drawPath(tick);
                }
                outline(cell);
                continue;
            }
            const QVariant align = index.data(Qt::TextAlignmentRole);
            const QVariant fontData = index.data(Qt::FontRole);
            QFont cellFont = font;
            if (fontData.canConvert<QFont>() && fontData.value<QFont>().bold())
                cellFont = bold;
            drawText(cell, index.data(Qt::DisplayRole).toString(),
                     align.isValid() ? align.toInt() : int(Qt::AlignLeft | Qt::AlignVCenter), cellFont, ink);
            outline(cell);
        }
    }
    painter.restore();
}

} // namespace kit
