#pragma once
// Prints the cells of a grid on pages, laid out as every table prints (TablePrint): the caption
// row on top of every page, every cell outlined, the leading fixed columns at the left of every
// page across, no page header or footer. A grid's print steps (begin, one page, end) call it.

#include <QMarginsF>
#include <QPointer>
#include <QRectF>

#include <functional>
#include <vector>

#include "GridColumn.h"
#include "TablePrint.h"

class QPainter;
class QTableView;

namespace kit {

class GridPrinter {
public:
    explicit GridPrinter(const QTableView* view);

    // Space kept free on each side of the paper, in millimetres; the printer's unprintable
    // border counts as part of it. Default 10 mm all round.
    void setMargins(const QMarginsF& millimetres) { m_margins = millimetres; }
    QMarginsF margins() const { return m_margins; }
    // Leading columns printed again at the left of every band of columns.
    void setRepeatedColumns(int count) { m_repeatedColumns = count; }
    // Which columns print in the headings' colours (the grid's fixed columns, say).
    void setHeadingLook(std::function<bool(int column)> look) { m_headingLook = std::move(look); }
    // The merged block that holds a cell (model rows and columns), invalid for none; merged
    // cells print as one.
    void setSpanLookup(std::function<CellRange(int row, int column)> lookup) { m_spanOf = std::move(lookup); }

    // Lays out the pages for the painter's device (a printer, a PDF writer or an image) and
    // returns their number (at least 1).
    int begin(QPainter& painter);
    int pageCount() const;
    // Draws page (from 1) of the layout that begin made.
    void printPage(QPainter& painter, int page) const;
    void end();

    // Where the cells go on the page, in the painter's coordinates (valid after begin).
    QRectF contentRect() const { return m_table.area(); }
    // Columns of the band that page prints, in print order (valid after begin).
    std::vector<int> pageColumns(int page) const;
    // First and last model row of the page, -1 for none (valid after begin).
    std::pair<int, int> pageRows(int page) const;

private:
    QPointer<const QTableView> m_view;
    QMarginsF m_margins{10, 10, 10, 10};
    int m_repeatedColumns = 0;
    std::function<bool(int)> m_headingLook;
    std::function<CellRange(int, int)> m_spanOf;
    TablePrint m_table;
    bool m_begun = false;
};

} // namespace kit
