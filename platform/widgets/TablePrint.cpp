/*
 * Turns rows of item models into printed pages in two phases. layout collects one Line per model
 * row, measures the cells in the device's metrics, splits the columns into bands (pages across),
 * finds the row heights and then the first row of each page down. printPage paints one page from
 * these results and reads the cells from the models again, so the models must stay alive and
 * unchanged until the last page is painted. Both phases share the paddings, the two fonts and the
 * wrapping helpers, which keeps measured and painted text in step.
 */
#include "TablePrint.h"

#include "ReportPrintWidths.h"

#include "platform/threads/Stop.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QTextLayout>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace kit {

namespace {

// Below that share of its usual type (kSmallestPrintFit) a table would be hard to read: a wider
// one goes on on pages across instead.
constexpr qreal kSmallestFit = kSmallestPrintFit;

// A cell's text as it prints: its line breaks kept, tabs as spaces.
QString printable(QString text)
{
    // Dropping the carriage returns first lets a CR LF pair end as one separator. QTextLayout
    // breaks lines at LineSeparator, not at a plain newline, hence the exchange.
    text.remove(u'\r');
    text.replace(u'\n', QChar::LineSeparator);
    text.replace(u'\t', u' ');
    return text;
}

qreal advanceOf(const QFontMetricsF& fm, const QString& text)
{
    if (!text.contains(QChar::LineSeparator))
        return fm.horizontalAdvance(text);
    qreal widest = 0;
    for (const QString& line : text.split(QChar::LineSeparator))
        widest = std::max(widest, fm.horizontalAdvance(line));
    return widest;
}

// Every this many rows a long measuring lets its job's window live and looks at its stop.
constexpr std::size_t kRowsBetweenChecks = 1024;

bool stoppedAt(std::size_t row)
{
    // The remainder is tested first, so the stop is asked for only at rows 1023, 2047 and so on; a
    // table of fewer than 1024 lines runs through without asking.
    return row % kRowsBetweenChecks == kRowsBetweenChecks - 1 && thr::stopRequested();
}

// The widest word of a text: narrower than that, a text wrapped between words would need to
// break a word.
qreal widestWord(const QFontMetricsF& fm, QString text)
{
    text.replace(QChar::LineSeparator, u' ');
    qreal widest = 0;
    for (const QString& word : text.split(u' ', Qt::SkipEmptyParts))
        widest = std::max(widest, fm.horizontalAdvance(word));
    return widest;
}

// Lays a text out in lines of the width: between words, and inside a word only where the word
// alone is wider. Returns the height of the lines.
qreal layOut(QTextLayout& layout, qreal width, Qt::Alignment alignment)
{
    QTextOption option(alignment & Qt::AlignHorizontal_Mask ? alignment & Qt::AlignHorizontal_Mask : Qt::AlignLeft);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    qreal y = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width can come in at zero or below when check box and icon take up the whole cell;
        // it is raised to 1.
        line.setLineWidth(std::max(width, 1.0));
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    return y;
}

qreal wrappedHeight(const QFont& font, const QPaintDevice* device, const QString& text, qreal width)
{
    QTextLayout layout(text, font, device);
    return layOut(layout, width, Qt::AlignLeft);
}

void drawWrapped(QPainter& painter, const QRectF& rect, const QString& text, const QFont& font, Qt::Alignment alignment)
{
    if (text.isEmpty() || rect.width() <= 0)
        return;
    QTextLayout layout(text, font, painter.device());
    layOut(layout, rect.width(), alignment);
    layout.draw(&painter, rect.topLeft());
}

bool isBold(const QModelIndex& index)
{
    const QVariant font = index.data(Qt::FontRole);
    return font.isValid() && font.value<QFont>().bold();
}

QIcon iconOf(const QModelIndex& index)
{
    const QVariant decoration = index.data(Qt::DecorationRole);
    return decoration.canConvert<QIcon>() ? decoration.value<QIcon>() : QIcon();
}

} // namespace

// Shares a page's width among columns: cells holds what the values need, captions the captions on
// one line, design the screen widths. The last two may be shorter than cells; a missing entry
// counts as 0. Three cases follow: everything fits, only the cells fit, or not even they do.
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
    // Adds spare room in proportion to the screen widths, or in equal parts when none is positive.
    // With needs of 20 and 30, a page of 100 and screen widths 1 and 3, the spare 50 splits into
    // 12.5 and 37.5, giving 32.5 and 67.5.
    auto spread = [&](qreal spare) {
        for (std::size_t i = 0; i < n; ++i)
            widths[i] += spare * (designed > 0 ? (i < design.size() ? std::max(design[i], 0.0) : 0.0) / designed : 1.0 / n);
    };
    if (needed <= page) {
        widths = need;
        spread(page - needed);
        return widths;
    }
    if (rows <= page) {
        // As many captions on one line as the room allows, those that lack least first (a caption
        // that still wraps gains nothing from a little more); the rest by the screen widths.
        widths = cells;
        qreal spare = page - rows;
        std::vector<std::size_t> order(n);
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(),
                         [&](std::size_t a, std::size_t b) { return need[a] - cells[a] < need[b] - cells[b]; });
        // With cells 20 and 30, captions 50 and 35 and a page of 60, the spare is 10 and the
        // captions lack 30 and 5. The second gets its 5, the first no longer fits and wraps, and
        // the remaining 5 is spread.
        for (std::size_t i : order)
            if (const qreal lack = need[i] - cells[i]; lack > 0 && lack <= spare) {
                widths[i] = need[i];
                spare -= lack;
            }
        spread(spare);
        return widths;
    }
    // Not even the rows fit: the narrow columns stay whole, the wide ones share the rest.
    std::vector<bool> whole(n, false);
    qreal left = page;
    std::size_t open = n;
    // Each pass fixes the columns that need no more than an equal share, which leaves more for the
    // others; a pass that fixes none ends the loop. Cells of 10, 60 and 80 on a page of 100: the
    // first share is 33.3, so 10 stays whole; the next is 45, too little for the other two, so
    // both get 45.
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

QFont TablePrint::printFont(const QWidget* widget)
{
    QFont f = widget ? widget->font() : QApplication::font();
    // A font set in pixels has no point size (-1) and is converted by the widget's resolution: 16
    // pixels at 96 dots per inch become 12 points. The max keeps the divisor above zero.
    if (f.pointSizeF() <= 0 && f.pixelSize() > 0)
        f.setPointSizeF(f.pixelSize() * 72.0 / std::max(widget ? widget->logicalDpiY() : 96, 1));
    return f;
}

// Drops the results of a layout but keeps the columns, rows, font and other settings, so that
// layout can run again. Without bands pageCount() is 0 and printPage returns at once.
void TablePrint::clear()
{
    m_device = nullptr;
    m_lines.clear();
    m_advance.clear();
    m_extra.clear();
    m_least.clear();
    m_wanted.clear();
    m_bands.clear();
    m_firstLines.clear();
    m_pagesDown = 1;
    m_givenUp = false;
}

// True for a cell in a merged block of more than one cell; only the first run's model has blocks.
// measure passes over such cells, as a block's text may spread over several columns and must not
// widen one of them.
bool TablePrint::spanned(const Line& line, int column) const
{
    if (!m_spanOf || m_runs.empty() || line.model != m_runs.front().model)
        return false;
    const CellRange span = m_spanOf(line.row, column);
    return span.isValid() && (span.top != span.bottom || span.left != span.right);
}

// The order of the steps matters: makeBands splits the columns by the widths from measure,
// measureHeights wraps the texts to the column widths of the bands, and the page breaks add up
// those heights. A table without rows still gets one page down.
int TablePrint::layout(const QPaintDevice* device, const QRectF& area)
{
    clear();
    m_device = device;
    m_area = area;
    for (const PrintRows& run : m_runs)
        if (run.model)
            for (int r = 0; r < run.model->rowCount(); ++r)
                m_lines.push_back({run.model, r, run.ruleAbove});

    QFont base = m_font;
    if (base.pointSizeF() <= 0)
        base.setPointSizeF(9);
    // measure and measureHeights only set the flag and return with their vectors half filled;
    // clearing them here turns that into a layout of 0 pages.
    const auto givenUp = [this] {
        if (!m_givenUp)
            return false;
        clear(); // no band: no page
        return true;
    };
    measure(base);
    if (givenUp())
        return 0;
    // Wider than the page: a smaller type, while it still reads well; else pages across.
    const qreal width = std::max(m_area.width(), 1.0);
    const auto needed = [this] { return std::accumulate(m_least.begin(), m_least.end(), 0.0); };
    if (needed() > width) {
        QFont smaller = base;
        // Rounded widths and paddings don't shrink exactly in step with the type, so up to three
        // sizes are tried. At 10 points, with 600 needed and 500 there, the first is 10 * 500 /
        // 600 * 0.98 = 8.17 points. The floor is a share of the base size, not of the last try.
        for (int attempt = 0; attempt < 3 && needed() > width; ++attempt) {
            const qreal points = smaller.pointSizeF() * width / needed() * 0.98;
            if (points < base.pointSizeF() * kSmallestFit)
                break;
            smaller.setPointSizeF(points);
            measure(smaller);
            if (givenUp())
                return 0;
        }
        // No size above the floor fitted, so the table goes back to full size and onto pages
        // across. Each measure overwrites the fonts and widths, hence the new run for the base
        // font.
        if (needed() > width)
            measure(base);
        if (givenUp())
            return 0;
    }
    makeBands();
    measureHeights();
    if (givenUp())
        return 0;

    // Pages down: as many rows as the height takes below the captions.
    const qreal room = m_area.height() - m_captionHeight;
    qreal filled = 0;
    m_firstLines.push_back(0);
    // Pages break between rows only. Testing filled first keeps a row higher than the room from
    // leaving an empty page before it. With room for 100 and rows of 40, the third row starts a
    // new page.
    for (std::size_t k = 0; k < m_lines.size(); ++k) {
        if (filled > 0 && filled + m_lines[k].height > room) {
            m_firstLines.push_back(int(k));
            filled = 0;
        }
        filled += m_lines[k].height;
    }
    m_pagesDown = int(m_firstLines.size());
    return pageCount();
}

// Sets the fonts, paddings and column needs for one type size. The caption gives two widths: its
// widest word, which the column must have, and its whole line, which it gets if there is room.
void TablePrint::measure(const QFont& font)
{
    m_printed = font;
    m_bold = font;
    m_bold.setBold(true);
    const QFontMetricsF fm(m_printed, m_device);
    const QFontMetricsF fmBold(m_bold, m_device);
    m_rowHeight = std::ceil(fm.height() * 1.4);
    m_vpad = std::floor((m_rowHeight - fm.height()) / 2);
    m_pad = std::ceil(fm.averageCharWidth() * 0.5);
    const qreal page = std::max(m_area.width(), 1.0);
    const qreal widest = std::max(page * 0.5, 1.0);
    const qreal narrowest = std::min(m_rowHeight, widest);
    // printPage draws the box and the icon at these same shares of the row height, 0.55 and 0.75;
    // both places must change together.
    const qreal box = m_rowHeight * 0.55;
    const qreal icon = m_rowHeight * 0.75;

    const std::size_t n = m_columns.size();
    // One entry per line and column, at k * n + c. The -1 stays for cells of merged blocks:
    // measureHeights skips them and the key search in makeBands does not count them as text.
    m_advance.assign(m_lines.size() * n, -1.0f);
    m_extra.assign(n, 0.0);
    m_least.assign(n, 0.0);
    m_wanted.assign(n, 0.0);
    for (std::size_t c = 0; c < n; ++c) {
        const PrintColumn& col = m_columns[c];
        qreal text = 0;
        for (std::size_t k = 0; k < m_lines.size(); ++k) {
            if (stoppedAt(k)) {
                m_givenUp = true;
                return;
            }
            const Line& line = m_lines[k];
            if (spanned(line, col.column))
                continue;
            const QModelIndex index = line.model->index(line.row, col.column);
            qreal extra = 0;
            if (index.data(Qt::CheckStateRole).isValid())
                extra += box + m_pad;
            if (!iconOf(index).isNull())
                extra += icon + m_pad;
            m_extra[c] = std::max(m_extra[c], extra);
            const QString s = printable(index.data(Qt::DisplayRole).toString());
            const QFontMetricsF& metrics = isBold(index) ? fmBold : fm;
            const qreal advance = s.isEmpty() ? 0 : advanceOf(metrics, s);
            m_advance[k * n + c] = float(advance);
            text = std::max(text, extra + advance);
        }
        // A value wider than half the page wraps (between words, and inside a word wider still).
        const qreal values = std::min(std::ceil(text + 2 * m_pad + 1), widest);
        qreal captionWord = 0, captionLine = 0;
        if (m_captions) {
            if (col.caption.isEmpty() && !col.icon.isNull()) {
                captionWord = captionLine = std::ceil(icon + 2 * m_pad);
            } else if (!col.caption.isEmpty()) {
                const QString caption = printable(col.caption);
                captionWord = std::min(std::ceil(widestWord(fmBold, caption) + 2 * m_pad + 1), page);
                captionLine = std::ceil(advanceOf(fmBold, caption) + 2 * m_pad + 1);
            }
        }
        // Values are held to half the page and a caption's word to the whole page, so a column by
        // itself fits on a page. An empty column is still about as wide as a row is high.
        m_least[c] = std::max({values, captionWord, narrowest});
        m_wanted[c] = std::max(m_least[c], captionLine);
    }
}

// Splits the columns into the sets that print together on a page across. With a page of 500, least
// widths of 100, 200, 150 and 250 and the first column repeated, the first band takes 450; the
// last column opens a second one, led by the repeated column, of 350.
void TablePrint::makeBands()
{
    m_bands.clear();
    const std::size_t n = m_columns.size();
    const qreal page = std::max(m_area.width(), 1.0);
    // The columns that lead every page across after them, while they leave most of it to the
    // others.
    std::vector<std::size_t> repeated;
    for (std::size_t c = 0; c < n && c < std::size_t(std::max(m_repeated, 0)); ++c)
        repeated.push_back(c);
    if (m_repeatKey && repeated.empty()) {
        for (std::size_t c = 0; c < n && repeated.empty(); ++c)
            for (std::size_t k = 0; k < m_lines.size(); ++k)
                if (m_advance[k * n + c] > 0) {
                    repeated.push_back(c);
                    break;
                }
    }
    qreal repeatedWidth = 0;
    for (std::size_t c : repeated)
        repeatedWidth += m_least[c];
    if (repeatedWidth > page / 4)
        repeated.clear();

    std::vector<std::size_t> band;
    std::size_t own = 0; // columns of the band that are not repeated ones
    qreal used = 0;
    // Ends the band: shares the page among its columns and starts an empty one. Rounding the
    // widths down keeps their sum within the page and costs less than one unit per column.
    auto close = [&] {
        std::vector<qreal> least, wanted, design;
        for (std::size_t c : band) {
            least.push_back(m_least[c]);
            wanted.push_back(m_wanted[c]);
            design.push_back(std::max(m_columns[c].design, 1.0));
        }
        const std::vector<qreal> widths = printColumnWidths(least, wanted, design, page);
        std::vector<Cell> cells;
        for (std::size_t k = 0; k < band.size(); ++k)
            cells.push_back({band[k], std::floor(widths[k])});
        m_bands.push_back(std::move(cells));
        band.clear();
        own = 0;
        used = 0;
    };
    // Testing own gives each band at least one column that is not repeated, even when it and the
    // repeated ones pass the page together; printColumnWidths then narrows them.
    for (std::size_t c = 0; c < n; ++c) {
        if (own > 0 && used + m_least[c] > page)
            close();
        // Only repeated columns left of c go in front; one at c or beyond has not printed yet and
        // comes in its turn.
        if (band.empty() && !m_bands.empty())
            for (std::size_t r : repeated)
                if (r < c) {
                    band.push_back(r);
                    used += m_least[r];
                }
        band.push_back(c);
        used += m_least[c];
        ++own;
    }
    // Without columns one empty band is made, so that a finished layout still counts a page.
    if (!band.empty() || m_bands.empty())
        close();
}

void TablePrint::measureHeights()
{
    const std::size_t n = m_columns.size();
    const qreal lineHeight = QFontMetricsF(m_printed, m_device).height();
    // The space a row has beyond its text, added to wrapped texts as well so that they keep the
    // same margins.
    const qreal vspace = m_rowHeight - lineHeight;
    m_captionHeight = 0;
    if (m_captions) {
        m_captionHeight = m_rowHeight;
        for (const auto& band : m_bands)
            for (const Cell& cell : band) {
                const QString caption = printable(m_columns[cell.column].caption);
                if (!caption.isEmpty())
                    m_captionHeight = std::max(
                        m_captionHeight, std::ceil(vspace + wrappedHeight(m_bold, m_device, caption, cell.width - 2 * m_pad)));
            }
    }
    for (std::size_t k = 0; k < m_lines.size(); ++k) {
        if (stoppedAt(k)) {
            m_givenUp = true;
            return;
        }
        Line& line = m_lines[k];
        line.height = m_rowHeight;
        // As high as its highest cell on any page across, so that the rows of a page down are
        // the same on every page across.
        for (const auto& band : m_bands)
            for (const Cell& cell : band) {
                const qreal advance = m_advance[k * n + cell.column];
                const qreal room = cell.width - 2 * m_pad - m_extra[cell.column];
                if (advance < 0 || advance <= room)
                    continue;
                const QModelIndex index = line.model->index(line.row, m_columns[cell.column].column);
                const QString s = printable(index.data(Qt::DisplayRole).toString());
                line.height = std::max(line.height, std::ceil(vspace + wrappedHeight(isBold(index) ? m_bold : m_printed,
                                                                                      m_device, s, room)));
            }
    }
}

// Pages run across the bands first: with 3 bands, page 5 gives (5 - 1) % 3 = 1, the second band,
// while pageRows gets (5 - 1) / 3 = 1, the second page down.
std::vector<int> TablePrint::pageColumns(int page) const
{
    std::vector<int> out;
    if (page < 1 || page > pageCount() || m_bands.empty())
        return out;
    for (const Cell& cell : m_bands[std::size_t((page - 1) % int(m_bands.size()))])
        out.push_back(m_columns[cell.column].column);
    return out;
}

// The numbers are positions in m_lines, which runs on over the models. A page outside the layout
// or a table without lines gives -1, -1, which the k >= 0 tests in pageHeight and printPage catch.
std::pair<int, int> TablePrint::pageRows(int page) const
{
    if (page < 1 || page > pageCount() || m_bands.empty())
        return {-1, -1};
    const std::size_t down = std::size_t((page - 1) / int(m_bands.size()));
    const int first = down < m_firstLines.size() ? m_firstLines[down] : int(m_lines.size());
    const int last = down + 1 < m_firstLines.size() ? m_firstLines[down + 1] : int(m_lines.size());
    if (first >= last)
        return {-1, -1};
    return {first, last - 1};
}

qreal TablePrint::pageHeight(int page) const
{
    const auto [first, last] = pageRows(page);
    qreal h = m_captionHeight;
    for (int k = first; k >= 0 && k <= last; ++k)
        h += m_lines[std::size_t(k)].height;
    return h;
}

void TablePrint::printPage(QPainter& painter, int page) const
{
    if (page < 1 || page > pageCount() || m_bands.empty())
        return;
    const std::vector<Cell>& band = m_bands[std::size_t((page - 1) % int(m_bands.size()))];
    const auto [first, last] = pageRows(page);
    // Paper is white whatever look the screen wears.
    const QPalette palette = QApplication::style()->standardPalette();
    const bool grid = m_look == Look::Grid;
    // A pen of width 0 draws one device pixel wide at any resolution or scale.
    QPen rule(palette.color(QPalette::Mid), 0);
    QPen strong(palette.color(QPalette::Text), 0);

    std::vector<qreal> lefts;
    qreal right = m_area.left();
    for (const Cell& cell : band) {
        lefts.push_back(right);
        right += cell.width;
    }
    auto outline = [&](const QRectF& r) {
        painter.setPen(rule);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(r);
    };

    painter.save();
    painter.setClipRect(m_area);
    qreal y = m_area.top();
    if (m_captions) {
        for (std::size_t i = 0; i < band.size(); ++i) {
            const PrintColumn& col = m_columns[band[i].column];
            const QRectF cell(lefts[i], y, band[i].width, m_captionHeight);
            if (grid)
                painter.fillRect(cell, palette.brush(QPalette::Button));
            if (col.caption.isEmpty() && !col.icon.isNull()) {
                const qreal s = std::min(m_rowHeight * 0.75, cell.width() - 2 * m_pad);
                if (s > 0)
                    painter.drawPixmap(QRectF(cell.center().x() - s / 2, y + (m_rowHeight - s) / 2, s, s).toRect(),
                                       col.icon.pixmap(64, 64));
            } else {
                painter.setPen(palette.color(grid ? QPalette::ButtonText : QPalette::Text));
                drawWrapped(painter, cell.adjusted(m_pad, m_vpad, -m_pad, 0), printable(col.caption), m_bold, col.alignment);
            }
            if (grid)
                outline(cell);
        }
        y += m_captionHeight;
        if (!grid) {
            painter.setPen(strong);
            painter.drawLine(QPointF(m_area.left(), y), QPointF(right, y));
        }
    }

    // The top of each line of the page, for blocks of merged cells that span rows.
    std::vector<qreal> tops;
    // Holds one entry more than the page has lines: the last is the bottom of the last line, from
    // which a block ending there gets its height.
    for (int k = first; k >= 0 && k <= last + 1; ++k) {
        tops.push_back(y);
        if (k <= last)
            y += m_lines[std::size_t(k)].height;
    }
    const bool firstRun = !m_runs.empty();
    for (int k = first; k >= 0 && k <= last; ++k) {
        const Line& line = m_lines[std::size_t(k)];
        const qreal top = tops[std::size_t(k - first)];
        // The rule is drawn where the run begins and again at the top of a page that starts within
        // it.
        if (!grid && line.ruleAbove && (k == first || m_lines[std::size_t(k - 1)].model != line.model)) {
            painter.setPen(strong);
            painter.drawLine(QPointF(m_area.left(), top), QPointF(right, top));
        }
        for (std::size_t i = 0; i < band.size(); ++i) {
            const int column = m_columns[band[i].column].column;
            QRectF cell(lefts[i], top, band[i].width, line.height);
            int textRow = line.row;
            int textColumn = column;
            if (m_spanOf && firstRun && line.model == m_runs.front().model) {
                const CellRange span = m_spanOf(line.row, column);
                if (span.isValid() && (span.top != span.bottom || span.left != span.right)) {
                    // The block prints once, from its first cell on this page and band.
                    const bool firstRowHere = line.row == std::max(span.top, m_lines[std::size_t(first)].row);
                    // The block's left column may be on another band; then it starts at the first
                    // column here that has no neighbour of the same block to its left.
                    const bool firstColumnHere = column == span.left || i == 0 ||
                                                 !span.contains(span.top, m_columns[band[i - 1].column].column);
                    if (!firstRowHere || !firstColumnHere)
                        continue;
                    qreal w = 0;
                    for (std::size_t j = i; j < band.size() && span.contains(span.top, m_columns[band[j].column].column); ++j)
                        w += band[j].width;
                    const int lastHere = std::min(span.bottom - line.row + k, last);
                    cell = QRectF(lefts[i], top, w, tops[std::size_t(lastHere + 1 - first)] - top);
                    // Text and colours come from the block's top left cell, even where only a
                    // later part of it is on this page.
                    textRow = span.top;
                    textColumn = span.left;
                }
            }
            const QModelIndex index = line.model->index(textRow, textColumn);
            const bool heading = m_headingLook && m_headingLook(column);
            QColor fill;
            if (const QVariant bg = index.data(Qt::BackgroundRole);
                bg.canConvert<QBrush>() && bg.value<QBrush>().style() != Qt::NoBrush)
                fill = bg.value<QBrush>().color();
            if (fill.isValid())
                painter.fillRect(cell, fill);
            else if (heading)
                painter.fillRect(cell, palette.brush(QPalette::Button));
            // The ink is first matched to the fill; a foreground colour from the model then
            // replaces it.
            QColor ink = fill.isValid() ? gridTextColor(palette, fill)
                                        : palette.color(heading ? QPalette::ButtonText : QPalette::Text);
            if (const QVariant fg = index.data(Qt::ForegroundRole); fg.canConvert<QBrush>())
                ink = fg.value<QBrush>().color();

            // The room left for the contents. Box and icon each move its left edge on by their
            // side and a pad, so the text starts after them, as measure counted.
            QRectF inner = cell.adjusted(m_pad, m_vpad, -m_pad, 0);
            const QString text = printable(index.data(Qt::DisplayRole).toString());
            const QVariant check = index.data(Qt::CheckStateRole);
            if (check.isValid()) {
                const qreal side = std::min(m_rowHeight * 0.55, inner.width());
                // Alone in its cell the box stands in the middle, as grids show it.
                const qreal left = text.isEmpty() ? cell.center().x() - side / 2 : inner.left();
                const QRectF box(left, top + (m_rowHeight - side) / 2, side, side);
                painter.setPen(QPen(ink, 0));
                painter.setBrush(Qt::NoBrush);
                painter.drawRect(box);
                if (check.toInt() == Qt::Checked) {
                    QPainterPath tick;
                    tick.moveTo(box.left() + side * 0.2, box.top() + side * 0.55);
                    tick.lineTo(box.left() + side * 0.42, box.top() + side * 0.78);
                    tick.lineTo(box.left() + side * 0.82, box.top() + side * 0.25);
                    painter.setPen(QPen(ink, std::max(side / 8, 1.0)));
                    painter.drawPath(tick);
                }
                inner.setLeft(box.right() + m_pad);
            }
            if (const QIcon icon = iconOf(index); !icon.isNull()) {
                // After the box there may be no width left; the side is then zero or less and the
                // icon is left out.
                const qreal side = std::min(m_rowHeight * 0.75, inner.width());
                if (side > 0) {
                    const QRectF r(inner.left(), top + (m_rowHeight - side) / 2, side, side);
                    painter.drawPixmap(r.toRect(), icon.pixmap(QSize(64, 64)));
                    inner.setLeft(r.right() + m_pad);
                }
            }
            if (!text.isEmpty()) {
                painter.setPen(ink);
                const Qt::Alignment align = Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt());
                drawWrapped(painter, inner, text, isBold(index) ? m_bold : m_printed, align);
            }
            if (grid)
                outline(cell);
        }
        if (!grid) {
            painter.setPen(rule);
            painter.drawLine(QPointF(m_area.left(), top + line.height), QPointF(right, top + line.height));
        }
    }
    painter.restore();
}

} // namespace kit
