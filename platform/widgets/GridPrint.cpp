/*
 * Turns a table view's columns and model into a TablePrint layout and draws it page by page. begin
 * measures the usable page area, collects the shown columns in screen order and lays them out;
 * printPage and the page queries then read that layout until end clears it. m_begun guards the
 * order of calls: outside begin and end the queries give neutral answers and printPage draws
 * nothing.
 */
#include "GridPrint.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QIcon>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrinter>
#include <QTableView>

#include <cmath>

namespace kit {

namespace {

double mmToPixels(double mm, double dpi)
{
    // An inch is 25.4 mm, so 10 mm at 300 dpi is about 118 pixels.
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
        // Margins count from the paper's edge, and the cut with the printable area keeps the
        // larger of margin and unprintable border on each side: a 10 mm margin over a 4 mm border
        // stays 10 mm, a 2 mm margin becomes 4 mm.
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
    m_table.clear();
    // m_begun stays false here, so pageCount also answers 1 and printPage leaves that page blank.
    if (!m_view || !m_view->model() || !painter.device())
        return 1;
    const QAbstractItemModel* model = m_view->model();
    const QHeaderView* header = m_view->horizontalHeader();
    // Visible columns in the order the user sees them.
    std::vector<PrintColumn> columns;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int c = header->logicalIndex(visual);
        if (c < 0 || c >= model->columnCount() || m_view->isColumnHidden(c) || m_view->columnWidth(c) <= 0)
            continue;
        const QVariant align = model->headerData(c, Qt::Horizontal, Qt::TextAlignmentRole);
        columns.push_back({c, model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(),
                           align.isValid() ? Qt::Alignment(align.toInt()) : Qt::Alignment(Qt::AlignHCenter),
                           model->headerData(c, Qt::Horizontal, Qt::DecorationRole).value<QIcon>(),
                           qreal(m_view->columnWidth(c))});
    }
    // The leading columns repeated are the fixed ones the user sees first.
    int repeated = 0;
    // The count is compared with model columns, but the walk follows the screen order and stops at
    // the first other column: with 2 to repeat and the order 0, 5, 1 the result is 1.
    while (repeated < int(columns.size()) && columns[std::size_t(repeated)].column < m_repeatedColumns)
        ++repeated;
    QFont font = m_view->font();
    font.setPointSizeF(9);
    m_table.setColumns(std::move(columns));
    m_table.setRows({{model, false}});
    m_table.setFont(font);
    m_table.setLook(TablePrint::Look::Grid);
    m_table.setCaptionsShown(!header->isHidden());
    m_table.setRepeatedColumns(repeated);
    m_table.setHeadingLook(m_headingLook);
    m_table.setSpanLookup(m_spanOf);
    m_table.layout(painter.device(), contentArea(painter, m_margins));
    m_begun = true;
    return pageCount();
}

int GridPrinter::pageCount() const
{
    return m_begun ? m_table.pageCount() : 1;
}

void GridPrinter::end()
{
    m_begun = false;
    m_table.clear();
}

std::vector<int> GridPrinter::pageColumns(int page) const
{
    return m_begun ? m_table.pageColumns(page) : std::vector<int>();
}

std::pair<int, int> GridPrinter::pageRows(int page) const
{
    return m_begun ? m_table.pageRows(page) : std::pair<int, int>(-1, -1);
}

void GridPrinter::printPage(QPainter& painter, int page) const
{
    // The view is held by a guarded pointer and may have gone since begin, or lost its model,
    // which the layout was given to print from.
    if (m_begun && m_view && m_view->model())
        m_table.printPage(painter, page);
}

} // namespace kit
