/*
 * Appends paragraphs, lists, tables and pictures to a text document through one cursor. Settings
 * are remembered in m_char and m_block and reach a paragraph when its first content arrives,
 * through ensureParagraph, so they can still change while it is empty. endParagraph closes a
 * paragraph and opens the next empty one, which the other methods then fill or reuse. Flags carry
 * what must wait for later content: a page break, bullets, and whether the caret stands in the
 * block that closes a table.
 */
#include "Composer.h"

#include "Formats.h"
#include "PageSetup.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

namespace rtf {

// Starts at the end of the document, so existing content is kept and its last character format is
// the first font.
Composer::Composer(QTextDocument& doc) : m_doc(doc), m_c(&doc)
{
    m_c.movePosition(QTextCursor::End);
    m_char = m_c.charFormat();
}

void Composer::setFont(const QString& family, double points, bool bold, bool italic, bool underline)
{
    // Built from nothing, so properties set earlier through charFormat(), such as a colour, are
    // dropped.
    QTextCharFormat f;
    f.setFontFamilies(QStringList {family});
    f.setFontPointSize(points);
    f.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(italic);
    f.setFontUnderline(underline);
    m_char = f;
    if (currentEmpty())
        m_c.setBlockCharFormat(m_char);
}

bool Composer::currentEmpty() const
{
    // A block's length counts its separator, so an empty paragraph has length 1. Inside a table
    // the answer is false even for an empty cell.
    return m_c.block().length() <= 1 && !m_c.currentTable();
}

void Composer::setAlignment(Qt::Alignment align)
{
    m_block.setAlignment(align);
    if (currentEmpty()) {
        // Changes the live format rather than replacing it with m_block, which would lose a page
        // break that pageBreak has already put on this block. setIndents and setTabs do the same.
        QTextBlockFormat f = m_c.blockFormat();
        f.setAlignment(align);
        m_c.setBlockFormat(f);
    }
}

void Composer::setIndents(int leftTwips, int rightTwips, int firstLineTwips)
{
    m_block.setLeftMargin(twipsToPixels(leftTwips));
    m_block.setRightMargin(twipsToPixels(rightTwips));
    m_block.setTextIndent(twipsToPixels(firstLineTwips));
    if (currentEmpty()) {
        QTextBlockFormat f = m_c.blockFormat();
        f.setLeftMargin(m_block.leftMargin());
        f.setRightMargin(m_block.rightMargin());
        f.setTextIndent(m_block.textIndent());
        m_c.setBlockFormat(f);
    }
}

void Composer::setTabs(const QList<int>& twips)
{
    // The new list replaces the old one; an empty list removes the custom stops.
    QList<QTextOption::Tab> tabs;
    for (int t : twips)
        tabs.append(QTextOption::Tab(twipsToPixels(t), QTextOption::LeftTab));
    m_block.setTabPositions(tabs);
    if (currentEmpty()) {
        QTextBlockFormat f = m_c.blockFormat();
        f.setTabPositions(tabs);
        m_c.setBlockFormat(f);
    }
}

void Composer::setBulleted(bool on)
{
    // Turning bullets off forgets the list, so bullets turned on later begin a new one. The
    // paragraph itself joins or leaves a list in ensureParagraph.
    m_bulleted = on;
    if (!on)
        m_bullets = nullptr;
}

void Composer::ensureParagraph()
{
    // Formats chosen after a paragraph ended apply to the next one as it starts.
    if (!currentEmpty())
        return;
    // m_block never holds the page break, so the break applies to this paragraph alone and must be
    // added from the flag here, or setBlockFormat would erase it.
    QTextBlockFormat f = m_block;
    if (m_pendingBreak)
        f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    m_pendingBreak = false;
    m_c.setBlockFormat(f);
    m_c.setBlockCharFormat(m_char);
    if (m_bulleted) {
        if (m_bullets) {
            m_bullets->add(m_c.block());
        } else {
            QTextListFormat lf;
            lf.setStyle(QTextListFormat::ListDisc);
            lf.setIndent(1);
            m_bullets = m_c.createList(lf);
        }
    } else if (QTextList* l = m_c.block().textList()) {
        l->remove(m_c.block());
    }
}

void Composer::leaveTableEnd()
{
    // Leaves the empty block that closes the table as it is and moves on to a fresh one. After
    // table(), a single endParagraph() therefore yields one visible blank line.
    if (m_afterTable && m_c.block().length() <= 1)
        m_c.insertBlock(m_block, m_char);
    m_afterTable = false;
}

void Composer::endParagraph()
{
    leaveTableEnd();
    ensureParagraph();
    QTextBlockFormat f = m_block;
    m_c.insertBlock(f, m_char);
    // The new block may have inherited the list of the paragraph before it. It is taken out here,
    // and joins one again only when ensureParagraph or heading puts it there.
    if (QTextList* l = m_c.block().textList())
        l->remove(m_c.block());
    // Leaving a list can alter the block's indent, so the paragraph settings are applied once
    // more.
    m_c.setBlockFormat(m_block);
}

void Composer::write(const QString& text)
{
    write(text, m_char);
}

void Composer::write(const QString& text, const QTextCharFormat& format)
{
    // Every carriage return is removed, not only those before a newline. "a\nb" then gives two
    // paragraphs with the caret still in the second, while "a\n" ends the first and leaves an
    // empty one open.
    QString t = text;
    t.remove(QLatin1Char('\r'));
    const QStringList parts = t.split(QLatin1Char('\n'));
    for (int i = 0; i < parts.size(); ++i) {
        if (i)
            endParagraph();
        if (!parts[i].isEmpty()) {
            // Text may use the block after a table directly; once it holds text it needs no extra
            // block.
            m_afterTable = false;
            ensureParagraph();
            m_c.insertText(parts[i], format);
        }
    }
}

void Composer::heading(const QString& text, bool numbered, const QString& suffix)
{
    if (!currentEmpty())
        endParagraph();
    m_afterTable = false;
    ensureParagraph();
    if (numbered) {
        // m_headings is never reset, so numbering runs on across text, bullets and tables. The
        // suffix counts only for the heading that creates the list.
        if (m_headings) {
            m_headings->add(m_c.block());
        } else {
            QTextListFormat lf;
            lf.setStyle(QTextListFormat::ListDecimal);
            lf.setNumberSuffix(suffix);
            lf.setIndent(1);
            m_headings = m_c.createList(lf);
        }
    }
    m_c.insertText(text, m_char);
    endParagraph();
}

void Composer::pageBreak()
{
    if (!currentEmpty())
        endParagraph();
    leaveTableEnd();
    // The break is set both as a flag and on the live block: ensureParagraph rebuilds the format
    // and needs the flag, while the block shows the break even if nothing is written afterwards.
    // Two calls in a row still give one break.
    m_pendingBreak = true;
    QTextBlockFormat f = m_c.blockFormat();
    f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    m_c.setBlockFormat(f);
}

void Composer::table(const QList<TableRow>& rows, const QTextCharFormat& font, int headerRows)
{
    if (rows.isEmpty())
        return;
    // The first row with the most cells decides the column count and all the widths. For rows of
    // 2, 4 and 3 cells the table gets 4 columns measured from row 1; widths in the other rows are
    // not used.
    int widest = 0;
    for (int r = 1; r < rows.size(); ++r)
        if (rows[r].size() > rows[widest].size())
            widest = r;
    const int columns = qMax<int>(1, rows[widest].size());
    QTextTableFormat tf;
    tf.setBorderCollapse(true);
    tf.setBorder(0);
    tf.setCellSpacing(0);
    tf.setCellPadding(twipsToPixels(108));
    tf.setHeaderRowCount(headerRows);
    QList<QTextLength> widths;
    for (const TableCell& c : rows[widest])
        widths.append(QTextLength(QTextLength::FixedLength, twipsToPixels(c.width)));
    tf.setColumnWidthConstraints(widths);
    if (!currentEmpty())
        endParagraph();
    QTextTable* table = m_c.insertTable(rows.size(), columns, tf);
    // Takes the setters as arguments so one helper serves all four sides; a width of 0 also turns
    // the line style off.
    auto border = [](auto&& setWidth, auto&& setStyle, int twips) {
        setWidth(twipsToPixels(twips));
        setStyle(twips > 0 ? QTextFrameFormat::BorderStyle_Solid : QTextFrameFormat::BorderStyle_None);
    };
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < columns; ++c) {
            QTextTableCell cell = table->cellAt(r, c);
            // The grid is rectangular, so a short row still gets cells here; they are marked
            // AbsentCell and receive no text or borders.
            if (c >= rows[r].size()) {
                QTextTableCellFormat absent;
                absent.setProperty(AbsentCell, true);
                cell.setFormat(absent);
                continue;
            }
            const TableCell& d = rows[r][c];
            QTextTableCellFormat f;
            border([&](double w) { f.setLeftBorder(w); }, [&](auto s) { f.setLeftBorderStyle(s); }, d.left);
            border([&](double w) { f.setRightBorder(w); }, [&](auto s) { f.setRightBorderStyle(s); }, d.right);
            border([&](double w) { f.setTopBorder(w); }, [&](auto s) { f.setTopBorderStyle(s); }, d.top);
            border([&](double w) { f.setBottomBorder(w); }, [&](auto s) { f.setBottomBorderStyle(s); }, d.bottom);
            f.setBorderBrush(Qt::black);
            if (d.background.isValid())
                f.setBackground(d.background);
            cell.setFormat(f);
            QTextCursor cc = cell.firstCursorPosition();
            QTextBlockFormat bf;
            bf.setAlignment(d.align);
            cc.setBlockFormat(bf);
            // The cell's format is its first block's character format: keep its background.
            QTextCharFormat mark = cell.format();
            mark.merge(font);
            cc.setBlockCharFormat(mark);
            if (d.runs.isEmpty()) {
                cc.insertText(d.text, font);
            } else {
                for (const auto& [text, format] : d.runs) {
                    // Properties the piece sets win; those it leaves out come from the table's
                    // font.
                    QTextCharFormat merged = font;
                    merged.merge(format);
                    cc.insertText(text, merged);
                }
            }
        }
    }
    // The block right after the table ends it and is laid out beside the table while it is
    // empty: an empty paragraph or a page break there takes a block of its own.
    m_c = table->lastCursorPosition();
    m_c.movePosition(QTextCursor::NextBlock);
    m_c.setBlockFormat(m_block);
    m_c.setBlockCharFormat(m_char);
    m_afterTable = true;
    // Bullets after the table start a new list instead of joining the one above it.
    m_bullets = nullptr;
}

void Composer::picture(const QImage& image, int widthTwips, int heightTwips)
{
    if (image.isNull())
        return;
    m_afterTable = false;
    ensureParagraph();
    // The counter gives each picture its own name; a repeated name would replace the earlier image
    // in the document's resources.
    const QString name = QStringLiteral("composer-picture:%1").arg(++m_pictures);
    m_doc.addResource(QTextDocument::ImageResource, QUrl(name), image);
    QTextImageFormat f;
    f.setName(name);
    // Each side falls back on its own: with a width given and a height of 0, the height is the
    // image's own in pixels, not scaled to match.
    f.setWidth(widthTwips > 0 ? twipsToPixels(widthTwips) : image.width());
    f.setHeight(heightTwips > 0 ? twipsToPixels(heightTwips) : image.height());
    m_c.insertImage(f);
}

} // namespace rtf
