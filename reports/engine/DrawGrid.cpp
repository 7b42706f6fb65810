/*
 * Paints one page's slice of text rows as a ruled table. Draw turns the column widths into pixels,
 * works out from the page number which rows belong to it, paints the outline and the column rules,
 * then walks the rows from the top. A row holding a separator marker becomes a line; another is
 * split at each bar into cells, whose own markers choose the font. Column widths and rows per inch
 * must be set before drawing, as both the slice and the layout derive from them.
 */
#include "DrawGrid.h"

#include "TemplateParser.h"

#include <QPainter>

#include <algorithm>

namespace {

// Character cell height for a column whose font size is 0.
constexpr double kDefaultCellPoints = 10.0;

QRectF Edges(int left, int top, int right, int bottom)
{
    return QRectF(left, top, right - left, bottom - top);
}

} // namespace

// The size is in tenths of a point and its sign is dropped, so 120 and -120 both give 12 points.
// The bold and italic arguments can add to the column's own style but not take it away.
QFont CColumn::CreateFont(int dpi, QPainter& painter, bool bold, bool italic) const
{
    const int cell = m_nFontSize != 0 ? PointsToDevice(std::abs(m_nFontSize) / 10.0, dpi)
                                      : PointsToDevice(kDefaultCellPoints, dpi);
    return ReportFont(m_strFaceName, cell, bold || m_nBold != 0, italic || m_nItalic != 0, m_nUnderline != 0,
                      m_nStrikeOut != 0, painter);
}

int CDrawGrid::RemoveBoldMarker(QString& text)
{
    return RemoveMarker(text, QStringLiteral("[%bold%]"));
}

int CDrawGrid::RemoveItalicMarker(QString& text)
{
    return RemoveMarker(text, QStringLiteral("[%italic%]"));
}

int CDrawGrid::RemoveBoldSeparatorMarker(QString& text)
{
    return RemoveMarker(text, QStringLiteral("[%bold-separator%]"));
}

int CDrawGrid::RemoveSeparatorMarker(QString& text)
{
    return RemoveMarker(text, QStringLiteral("[%separator%]"));
}

int CDrawGrid::RemoveDoubleSeparatorMarker(QString& text)
{
    return RemoveMarker(text, QStringLiteral("[%double-separator%]"));
}

int CDrawGrid::GetRowsPerPage() const
{
    double top, left, right, bottom;
    GetRect(top, left, right, bottom);
    // A hair of slack so that 4 rows an inch over 6.1 inches make 24 however the sum rounds.
    const double rows = m_nRowsPerInch * (bottom - top) + 1e-9;
    return rows > 0 ? static_cast<int>(rows) : 0;
}

void CDrawGrid::Draw(int page, const DrawContext& dc)
{
    QPainter& painter = *dc.painter;
    const QRect device = DeviceRect(dc);
    const int left = device.left(), top = device.top();
    // Built from width and height because QRect's own right() and bottom() lie one pixel short of
    // the edge.
    const int right = left + device.width(), bottom = top + device.height();

    std::vector<int> widths;
    int fixed = 0;
    for (const auto& column : m_Columns)
        fixed += InchesToDevice(column->GetWidth(), dc.dpi);
    const int rest = (right - left) - fixed;
    for (const auto& column : m_Columns) {
        const int w = InchesToDevice(column->GetWidth(), dc.dpi);
        // A column without a width takes what the others leave: at 100 dpi, a 7 inch grid with
        // columns of 1, 0 and 2 inches gives the middle one 400 pixels.
        widths.push_back(w != 0 ? w : rest);
    }

    // A grid without rows per inch takes no rows: it draws its outline and rules only.
    const int rowHeight = m_nRowsPerInch > 0 ? static_cast<int>(double(dc.dpi) / m_nRowsPerInch + 0.5) : 0;
    const int perPage = rowHeight > 0 ? GetRowsPerPage() : 0;
    const int rel = page - m_nPageBase;
    // With page base 1 and 24 rows a page, page 2 has rel 1 and shows rows 24 to 47, or fewer if
    // the list ends sooner. A page before the base gets no rows, just the outline and rules.
    const int first = rel >= 0 ? rel * perPage : 0;
    const int end = rel >= 0 ? std::min<int>(m_Rows.size(), first + perPage) : 0;

    painter.save();
    painter.setBackgroundMode(Qt::TransparentMode);
    painter.setBrush(Qt::NoBrush);

    const CBorderLine& outline = GetBorder();
    const CBorderLine& vertical = GetVerticalRule();
    const CBorderLine& horizontal = GetHorizontalRule();
    if (outline.GetEnabled()) {
        painter.setPen(outline.pen(dc.dpi));
        painter.drawRect(Edges(left, top, right, bottom));
    }
    if (vertical.GetEnabled() && !widths.empty()) {
        painter.setPen(vertical.pen(dc.dpi));
        int x = left;
        for (size_t c = 0; c + 1 < widths.size(); ++c) {
            x += widths[c];
            painter.drawLine(x, top, x, bottom);
        }
    }

    const QPen black(Qt::black, 0);
    // At least one pixel, since a pen whose width rounds to 0 still draws a line that the text
    // must clear.
    const int outlineInset = outline.GetEnabled() ? std::max(1, InchesToDevice(outline.GetWidth(), dc.dpi)) : 0;
    const int ruleInset = vertical.GetEnabled() ? std::max(1, InchesToDevice(vertical.GetWidth(), dc.dpi)) : 0;
    std::vector<QFont> fonts;
    for (const auto& column : m_Columns)
        fonts.push_back(column->CreateFont(dc.dpi, painter));

    int y = top;
    for (int r = first; r < end; ++r, y += rowHeight) {
        QString row = m_Rows.at(r);
        const int q = rowHeight / 4;
        // Separator rows use up a full row's height, because continue still runs the loop's step
        // of y, but they skip the horizontal rule below.
        if (RemoveSeparatorMarker(row) > 0) {
            painter.setPen(black);
            painter.drawLine(left, y + q, right, y + q);
            continue;
        }
        if (RemoveDoubleSeparatorMarker(row) > 0) {
            painter.setPen(black);
            painter.drawLine(left, y + q, right, y + q);
            painter.drawLine(left, y + 2 * q, right, y + 2 * q);
            continue;
        }
        if (RemoveBoldSeparatorMarker(row) > 0) {
            // In a row 24 pixels high, q is 6 and this line is 3 thick.
            painter.setPen(QPen(Qt::black, q / 2, Qt::SolidLine, Qt::FlatCap));
            painter.drawLine(left, y + q, right, y + q);
            continue;
        }
        const QStringList cells = SplitString(row, u'|');
        int x = left;
        // The columns set the count: missing cells are blank and surplus ones are not drawn.
        for (int c = 0; c < GetColumnCount(); ++c) {
            const CColumn& column = *m_Columns[c];
            QString text = c < cells.size() ? cells.at(c) : QString();
            const bool bold = RemoveBoldMarker(text) > 0;
            const bool italic = RemoveItalicMarker(text) > 0;
            // Cells without markers reuse the font built once per column; a marked cell has its
            // own made.
            painter.setFont(bold || italic ? column.CreateFont(dc.dpi, painter, bold, italic) : fonts[c]);
            painter.setPen(black);
            // A quarter of the font size as side margin: size 100 is 10 points, so 2.5 points, or
            // 5 pixels at 144 dpi.
            const int inset = PointsToDevice(std::abs(column.GetFontSize()) / 40.0, dc.dpi)
                              + (c == 0 ? outlineInset : ruleInset);
            // Both corners are inclusive, hence the -1. Insets wider than the column make the
            // rectangle invalid, and the text is then skipped.
            const QRect cell(QPoint(x + inset, y), QPoint(x + widths[c] - inset - 1, y + rowHeight - 1));
            if (!text.isEmpty() && cell.isValid())
                DrawReportText(painter, cell,
                               column.GetTextFormat() | ReportFormat::kVCenter | ReportFormat::kWordBreak
                                   | ReportFormat::kNoPrefix,
                               text);
            x += widths[c];
        }
        if (horizontal.GetEnabled()) {
            painter.setPen(horizontal.pen(dc.dpi));
            painter.drawLine(left, y + rowHeight, right, y + rowHeight);
        }
    }
    painter.restore();
}
