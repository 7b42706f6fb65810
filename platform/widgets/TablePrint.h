#pragma once
// Prints a table of cells on pages: the one way the lists, reports and grids of the program
// print. The column captions head every page and every caption and value prints whole: columns
// are measured with the printing device's own font metrics and get what their values need, a
// value wider than half the page wraps onto more lines, a caption wraps between its words (never
// inside one) and a word wider than its column breaks rather than being cut. A table wider than
// the page prints in a smaller type, down to a floor that still reads well; wider still, it goes
// on on pages across, each led again by the leading columns. Spare width is shared in proportion
// to the widths the columns have on screen.
//
//   kit::TablePrint table;
//   table.setColumns({{0, "Código"}, {1, "Endereço"}});
//   table.setRows({{&model}});
//   const int pages = table.layout(painter.device(), area);
//   for (int p = 1; p <= pages; ++p) { ...new page...; table.printPage(painter, p); }
//
// Cells are read from the models' roles: display text, text alignment, bold font, text and
// background colours, check state and icon. Pages go across first, then down.

#include "GridColumn.h"

#include <QFont>
#include <QIcon>
#include <QRectF>
#include <QString>

#include <functional>
#include <utility>
#include <vector>

class QAbstractItemModel;
class QPaintDevice;
class QPainter;
class QWidget;

namespace kit {

struct PrintColumn {
    int column = 0; // in the models
    QString caption;
    Qt::Alignment alignment = Qt::AlignLeft; // of the caption
    QIcon icon;                              // printed in place of an empty caption
    qreal design = 1;                        // the width on screen
};

struct PrintRows {
    const QAbstractItemModel* model = nullptr; // every row of it, in order
    bool ruleAbove = false;                    // a line before the run (a list's total rows)
};

class TablePrint {
public:
    enum class Look {
        Report, // a line under the captions and between rows
        Grid,   // every cell outlined, captions on the headings' colour
    };

    // The type of a widget's text in points, as a print font: a size in pixels would print tiny.
    static QFont printFont(const QWidget* widget);

    void setColumns(std::vector<PrintColumn> columns) { m_columns = std::move(columns); }
    void setRows(std::vector<PrintRows> rows) { m_runs = std::move(rows); }
    // The type the table prints in when it fits (in points).
    void setFont(const QFont& font) { m_font = font; }
    void setCaptionsShown(bool shown) { m_captions = shown; }
    void setLook(Look look) { m_look = look; }
    // Leading columns printed again at the left of every page across (when they take no more
    // than a quarter of the page).
    void setRepeatedColumns(int count) { m_repeated = count; }
    // The key of the rows, the first column whose rows show a text, printed again at the left of
    // every page across after it (when it takes no more than a quarter of the page).
    void setRepeatKeyColumn(bool repeat) { m_repeatKey = repeat; }
    // Which model columns print on the headings' colour (a grid's fixed columns).
    void setHeadingLook(std::function<bool(int column)> look) { m_headingLook = std::move(look); }
    // The merged block that holds a cell (rows of the first model), invalid for none; a block
    // prints once, over its cells.
    void setSpanLookup(std::function<CellRange(int row, int column)> lookup) { m_spanOf = std::move(lookup); }

    // Lays the table out in the area of the device's pages and returns the number of pages (at
    // least 1). In a job that can be stopped (thr::StopScope), the job's window lives while a
    // long table is measured, and its stop gives the layout up: the table then has no page (0).
    int layout(const QPaintDevice* device, const QRectF& area);
    int pageCount() const { return m_pagesDown * int(m_bands.size()); }
    // Prints page `page` (from 1) of the layout into the area it was made for.
    void printPage(QPainter& painter, int page) const;
    void clear();

    // After layout: the area, the type printed in, the model columns of a page in print order,
    // its first and last row (counted over the runs, -1 for none) and the height the table
    // takes on it.
    QRectF area() const { return m_area; }
    QFont printedFont() const { return m_printed; }
    std::vector<int> pageColumns(int page) const;
    std::pair<int, int> pageRows(int page) const;
    qreal pageHeight(int page) const;

private:
    struct Line {
        const QAbstractItemModel* model;
        int row;
        bool ruleAbove;
        qreal height = 0;
    };
    struct Cell {
        std::size_t column; // index into m_columns
        qreal width;
    };

    void measure(const QFont& font);
    void makeBands();
    void measureHeights();
    bool spanned(const Line& line, int column) const;

    std::vector<PrintColumn> m_columns;
    std::vector<PrintRows> m_runs;
    QFont m_font;
    bool m_captions = true;
    Look m_look = Look::Report;
    int m_repeated = 0;
    bool m_repeatKey = false;
    std::function<bool(int)> m_headingLook;
    std::function<CellRange(int, int)> m_spanOf;

    // The layout.
    const QPaintDevice* m_device = nullptr;
    QRectF m_area;
    QFont m_printed;
    QFont m_bold;
    qreal m_rowHeight = 0; // a row of one line
    qreal m_vpad = 0;
    qreal m_pad = 0;
    qreal m_captionHeight = 0;
    std::vector<Line> m_lines;
    std::vector<float> m_advance; // each cell's text on one line, lines by columns; -1 not measured
    std::vector<qreal> m_extra;   // room of check boxes and icons before a column's text
    std::vector<qreal> m_least;   // per column: what its values and caption's words need
    std::vector<qreal> m_wanted;  // per column: that with the caption on one line
    std::vector<std::vector<Cell>> m_bands;
    std::vector<int> m_firstLines; // the first line of each page down
    int m_pagesDown = 1;
    bool m_givenUp = false; // the job the layout ran for was stopped
};

} // namespace kit
