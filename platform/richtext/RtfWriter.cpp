/*
 * Turns a text document into one RTF byte string. The walk over the document's frames comes first
 * and fills three things together: the body bytes, the font list and the colour list, whose
 * positions the body refers to by number. RTF wants the font and colour tables ahead of the text,
 * so the output is put together only once the walk has finished. Section breaks are shared work:
 * the paragraph before a new section writes the break where it can, and m_sectionEnded tells the
 * section's start that this has been done.
 */
#include "RtfWriter.h"

#include "Formats.h"
#include "PageSetup.h"
#include "framework/Windows1252.h"

#include <QBuffer>
#include <QImage>
#include <QPageLayout>
#include <QPixmap>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

#include <algorithm>

namespace rtf {

namespace {

int twips(double px) { return pixelsToTwips(px); }

// Holds a reference to the document, which must outlive the writer. One object serves one run(): a
// second would append to the body and lists the first left behind.
class Writer {
public:
    explicit Writer(const QTextDocument& doc) : m_doc(doc)
    {
        // The default family must be entry 0: \deff0 in the file head and \f0 in headers and
        // footers both point at it.
        m_fonts.append(doc.defaultFont().family());
    }

    QByteArray run()
    {
        // The body has to come first, because fontIndex() and colorIndex() add entries while it is
        // written. Tables written before this call would miss fonts and colours that the body
        // uses.
        writeFrame(m_doc.rootFrame());
        const PageSetup page = pageSetup(m_doc);
        QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n{\\fonttbl";
        for (int i = 0; i < m_fonts.size(); ++i) {
            const QString& f = m_fonts[i];
            // Charset 2 marks a symbol font, whose codes are not letters of the ANSI set; the
            // other families are declared with charset 0.
            const bool symbol = f.compare(QLatin1String("Symbol"), Qt::CaseInsensitive) == 0;
            out += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset" + (symbol ? "2 " : "0 ");
            appendText(out, f);
            out += ";}";
        }
        // The lone semicolon is entry 0, the automatic colour, so m_colors[0] becomes \cf1. This
        // matches the 1 that colorIndex() adds.
        out += "}\n{\\colortbl;";
        for (QRgb c : m_colors)
            out += "\\red" + QByteArray::number(qRed(c)) + "\\green" + QByteArray::number(qGreen(c)) + "\\blue"
                + QByteArray::number(qBlue(c)) + ';';
        out += "}\n";
        out += "\\paperw" + QByteArray::number(page.paperWidth) + "\\paperh" + QByteArray::number(page.paperHeight)
            + "\\margl" + QByteArray::number(page.marginLeft) + "\\margr" + QByteArray::number(page.marginRight)
            + "\\margt" + QByteArray::number(page.marginTop) + "\\margb" + QByteArray::number(page.marginBottom)
            + '\n';
        // Safe to write after the tables are closed, since headers and footers use only font 0 and
        // no colours, and so add no entry.
        writeHeaderFooter(out, "header", page.header);
        writeHeaderFooter(out, "footer", page.footer);
        out += m_body;
        out += "}\n";
        return out;
    }

private:
    static void appendText(QByteArray& out, QStringView text)
    {
        for (QChar qc : text) {
            const char16_t c = qc.unicode();
            if (c == '\\' || c == '{' || c == '}') {
                out += '\\';
                out += char(c);
            } else if (c == '\t') {
                // The space ends the control word and is swallowed by the reader. Without it a
                // following letter would be read as part of the word, so "a", tab, "b" must become
                // "a\tab b".
                out += "\\tab ";
            } else if (c == 0x2028 || c == '\n') {
                // 0x2028 is how Qt stores a line break inside a paragraph, so it becomes \line and
                // not \par.
                out += "\\line ";
            } else if (c == 0x00A0) {
                out += "\\~";
            } else if (c >= 0x20 && c < 0x7F) {
                out += char(c);
            } else if (c < 0x20 || c == 0xFFFC || c == 0x2029) {
                // Dropped: other control characters, the placeholder Qt puts where an object
                // stands (writeImage() handles pictures) and the paragraph separator (writeBlock()
                // writes paragraph ends).
                continue;
            } else if (const int code = fw::windows1252Code(c); code >= 0x80) {
                out += "\\'" + QByteArray::number(code, 16).rightJustified(2, '0');
            } else {
                out += "\\u" + QByteArray::number(qint16(c)) + '?';
            }
        }
    }

    // The text is plain, with a newline between paragraphs: "a\nb" gives "a\par b\par". It is set
    // in the default font at 10 points, as \fs counts half points. Empty text writes no group at
    // all.
    void writeHeaderFooter(QByteArray& out, const char* word, const QString& text)
    {
        if (text.isEmpty())
            return;
        out += QByteArray("{\\") + word + "\\pard\\plain\\ql\\f0\\fs20 ";
        const QStringList lines = text.split(QLatin1Char('\n'));
        for (int i = 0; i < lines.size(); ++i) {
            if (i)
                out += "\\par ";
            appendText(out, lines[i]);
        }
        out += "\\par}\n";
    }

    // Gives the number of a family in the font table, adding it on first use. Entries must never
    // be removed or reordered, because body text already written holds their numbers.
    int fontIndex(const QString& family)
    {
        int i = m_fonts.indexOf(family);
        if (i < 0) {
            m_fonts.append(family);
            i = m_fonts.size() - 1;
        }
        return i;
    }

    int colorIndex(const QColor& c)
    {
        // Alpha is forced to opaque since the colour table holds only red, green and blue; colours
        // differing in alpha alone share an entry.
        const QRgb rgb = c.rgb() | 0xFF000000u;
        int i = m_colors.indexOf(rgb);
        if (i < 0) {
            m_colors.append(rgb);
            i = m_colors.size() - 1;
        }
        return i + 1; // index 0 is the automatic colour
    }

    // Only the first family of a format's list is written; a missing list or an empty first name
    // falls back on the document's default family.
    QString family(const QTextCharFormat& cf) const
    {
        const QStringList families = cf.fontFamilies().toStringList();
        return families.isEmpty() || families.first().isEmpty() ? m_doc.defaultFont().family() : families.first();
    }

    double pointSize(const QTextCharFormat& cf) const
    {
        if (cf.hasProperty(QTextFormat::FontPointSize) && cf.fontPointSize() > 0)
            return cf.fontPointSize();
        // A font sized in pixels reports a point size of -1, hence the test and the final 12
        // points.
        const double s = m_doc.defaultFont().pointSizeF();
        return s > 0 ? s : 12.0;
    }

    // A run's group starts from plain text, so it never inherits the paragraph's mark format.
    QByteArray charProps(const QTextCharFormat& cf, bool highlight = true)
    {
        // \fs counts half points, so 10.5 points becomes \fs21 and finer sizes are rounded to the
        // nearest half.
        QByteArray p = "\\f" + QByteArray::number(fontIndex(family(cf))) + "\\fs"
            + QByteArray::number(qRound(pointSize(cf) * 2));
        // \b is a plain switch, so weights from DemiBold up become bold and lighter ones are
        // written as normal.
        if (cf.fontWeight() >= QFont::DemiBold)
            p += "\\b";
        if (cf.fontItalic())
            p += "\\i";
        // Tested before the ordinary underline, so the double one wins when a format has both.
        if (cf.boolProperty(DoubleUnderline))
            p += "\\uldb";
        else if (cf.fontUnderline())
            p += "\\ul";
        if (cf.fontStrikeOut())
            p += "\\strike";
        if (cf.verticalAlignment() == QTextCharFormat::AlignSuperScript)
            p += "\\super";
        else if (cf.verticalAlignment() == QTextCharFormat::AlignSubScript)
            p += "\\sub";
        if (cf.foreground().style() != Qt::NoBrush)
            p += "\\cf" + QByteArray::number(colorIndex(cf.foreground().color()));
        if (highlight && cf.background().style() != Qt::NoBrush)
            p += "\\highlight" + QByteArray::number(colorIndex(cf.background().color()));
        return p;
    }

    // Builds everything that precedes a paragraph's text. It starts by resetting paragraph and
    // character properties, so nothing carries over from the paragraph before, and ends with the
    // format of the paragraph mark.
    QByteArray blockProps(const QTextBlock& block, bool inTable)
    {
        const QTextBlockFormat bf = block.blockFormat();
        QByteArray p = "\\pard\\plain";
        if (inTable)
            p += "\\intbl";
        if (bf.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
            p += "\\pagebb";
        // The mask drops the vertical bits. A format with no alignment set falls through to \ql
        // like a left-aligned one.
        const Qt::Alignment a = bf.alignment() & Qt::AlignHorizontal_Mask;
        p += a & Qt::AlignHCenter ? "\\qc" : a & Qt::AlignRight ? "\\qr" : a & Qt::AlignJustify ? "\\qj" : "\\ql";
        // Zero can be left out because \pard has already reset these lengths. The test is on the
        // rounded twips, so a length that rounds to nothing is left out too.
        auto length = [&p](const char* word, double px) {
            if (const int t = twips(px))
                p += QByteArray("\\") + word + QByteArray::number(t);
        };
        length("li", bf.leftMargin());
        length("ri", bf.rightMargin());
        length("fi", bf.textIndent());
        length("sb", bf.topMargin());
        length("sa", bf.bottomMargin());
        switch (bf.lineHeightType()) {
        case QTextBlockFormat::ProportionalHeight:
            // With \slmult1 the value counts 240ths of a single line, so a percentage is
            // multiplied by 2.4: 150 % gives \sl360. Single spacing is the default and is not
            // written.
            if (bf.lineHeight() != 100)
                p += "\\sl" + QByteArray::number(qRound(bf.lineHeight() * 2.4)) + "\\slmult1";
            break;
        case QTextBlockFormat::MinimumHeight:
            // A positive \sl means "at least this high"; the minus sign in the fixed case below
            // means "exactly this high".
            p += "\\sl" + QByteArray::number(twips(bf.lineHeight())) + "\\slmult0";
            break;
        case QTextBlockFormat::FixedHeight:
            p += "\\sl-" + QByteArray::number(twips(bf.lineHeight())) + "\\slmult0";
            break;
        default:
            break;
        }
        // The word for the kind of tab must stand before the \tx it applies to. A left tab has no
        // such word.
        for (const QTextOption::Tab& tab : bf.tabPositions()) {
            if (tab.type == QTextOption::RightTab)
                p += "\\tqr";
            else if (tab.type == QTextOption::CenterTab)
                p += "\\tqc";
            else if (tab.type == QTextOption::DelimiterTab)
                p += "\\tqdec";
            p += "\\tx" + QByteArray::number(twips(tab.position));
        }
        if (QTextList* list = block.textList())
            p += listProps(list, block);
        // The first block of a table cell carries the cell's format, background included; the
        // cell definition writes that.
        p += charProps(block.charFormat(), false);
        return p;
    }

    // Describes the list mark of one paragraph in a \pn group. Bullets return early with their
    // mark; numbered styles go on to add the start number and the text before and after it.
    QByteArray listProps(QTextList* list, const QTextBlock& block)
    {
        const QTextListFormat lf = list->format();
        QByteArray p = "{\\*\\pn";
        // 600 twips for each list level: level 2 gives \pnindent1200.
        const QByteArray indent = "\\pnindent" + QByteArray::number(lf.indent() * 600);
        switch (lf.style()) {
        case QTextListFormat::ListDisc:
        case QTextListFormat::ListCircle:
        case QTextListFormat::ListSquare: {
            // Each of the three bullet styles gets a mark of its own, which keeps them
            // distinguishable in the file.
            const char* mark = lf.style() == QTextListFormat::ListCircle ? "o"
                : lf.style() == QTextListFormat::ListSquare              ? "\\'a7"
                                                                         : "\\'95";
            return p + "\\pnlvlblt" + indent + "{\\pntxtb " + mark + "}}";
        }
        case QTextListFormat::ListLowerAlpha: p += "\\pnlvlbody\\pnlcltr"; break;
        case QTextListFormat::ListUpperAlpha: p += "\\pnlvlbody\\pnucltr"; break;
        case QTextListFormat::ListLowerRoman: p += "\\pnlvlbody\\pnlcrm"; break;
        case QTextListFormat::ListUpperRoman: p += "\\pnlvlbody\\pnucrm"; break;
        default: p += "\\pnlvlbody\\pndec"; break;
        }
        // Each item carries its own number, so numbering survives paragraphs in between.
        p += "\\pnstart" + QByteArray::number(1 + list->itemNumber(block)) + indent;
        const QString prefix = lf.numberPrefix();
        // The full stop stands in only when the format says nothing about a suffix. One set to
        // empty on purpose stays empty.
        const QString suffix = lf.hasProperty(QTextFormat::ListNumberSuffix) ? lf.numberSuffix() : QStringLiteral(".");
        if (!prefix.isEmpty()) {
            p += "{\\pntxtb ";
            appendText(p, prefix);
            p += '}';
        }
        p += "{\\pntxta ";
        appendText(p, suffix);
        return p + "}}";
    }

    // Looks up the picture by name among the document's resources and decodes it, as the pixel
    // size is needed even when the stored bytes are used. Bytes that are already PNG or JPEG are
    // written unchanged, without a second compression. A picture that is missing or cannot be
    // decoded writes nothing.
    void writeImage(const QTextImageFormat& f)
    {
        const QVariant res = m_doc.resource(QTextDocument::ImageResource, QUrl(f.name()));
        QByteArray bytes;
        QImage image;
        if (res.userType() == QMetaType::QByteArray) {
            bytes = res.toByteArray();
            image.loadFromData(bytes);
        } else if (res.userType() == QMetaType::QImage) {
            // Images held decoded leave bytes empty, so neither signature test below matches and
            // they are encoded as PNG.
            image = res.value<QImage>();
        } else if (res.userType() == QMetaType::QPixmap) {
            image = res.value<QPixmap>().toImage();
        }
        if (image.isNull())
            return;
        const bool jpeg = bytes.startsWith("\xFF\xD8");
        if (!bytes.startsWith("\x89PNG") && !jpeg) {
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
        }
        // The size set in the document wins over the picture's own pixels. It goes into \picwgoal
        // and \pichgoal in twips, while \picw and \pich keep the real pixel size.
        const double w = f.width() > 0 ? f.width() : image.width();
        const double h = f.height() > 0 ? f.height() : image.height();
        m_body += QByteArray("{\\pict") + (jpeg ? "\\jpegblip" : "\\pngblip") + "\\picw" + QByteArray::number(image.width())
            + "\\pich" + QByteArray::number(image.height()) + "\\picwgoal" + QByteArray::number(twips(w))
            + "\\pichgoal" + QByteArray::number(twips(h)) + '\n';
        const QByteArray hex = bytes.toHex();
        // 128 hex digits, or 64 bytes of picture, to a line. Readers ignore line breaks inside
        // picture data.
        for (qsizetype i = 0; i < hex.size(); i += 128) {
            m_body += hex.mid(i, 128);
            m_body += '\n';
        }
        m_body += '}';
    }

    // Writes one paragraph: a section start if it has one, its properties, its runs and the word
    // that ends it. In a cell the last paragraph must end with \cell in place of \par, so the
    // caller says which one that is.
    void writeBlock(const QTextBlock& block, bool inTable, bool lastInCell)
    {
        if (!inTable)
            writeSection(block.blockFormat());
        m_body += blockProps(block, inTable);
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            const QTextCharFormat cf = frag.charFormat();
            const QString text = frag.text();
            if (cf.isImageFormat()) {
                // Qt joins neighbouring characters of equal format into one fragment, so the same
                // picture twice in a row arrives as one fragment with two placeholders. Hence one
                // picture for each placeholder.
                for (QChar c : text)
                    if (c.unicode() == 0xFFFC)
                        writeImage(cf.toImageFormat());
                continue;
            }
            // A group for each run keeps its format from reaching the next one. The space ends the
            // last control word, so text beginning with a digit is not taken for its number.
            m_body += "{\\plain" + charProps(cf) + ' ';
            appendText(m_body, text);
            m_body += '}';
        }
        // The last paragraph of a section ends with the section's break.
        const QTextBlock next = block.next();
        // Looks ahead because \sect takes the place of this paragraph's \par. The result is kept
        // for writeSection(), which would otherwise write a second break.
        m_sectionEnded = !inTable && !lastInCell && next.isValid() && startsSection(next);
        m_body += lastInCell ? "\\cell\n" : m_sectionEnded ? "\\sect\n" : "\\par\n";
    }

    // The block starts a section: by its own format, or as the first of a table that starts one.
    static bool startsSection(const QTextBlock& block)
    {
        if (block.blockFormat().hasProperty(SectionOrientation))
            return true;
        // The table's own format holds the property, so only the block at its very first position
        // counts; later cells must not start the section again.
        const QTextTable* table = QTextCursor(block).currentTable();
        return table && table->firstPosition() == block.position() && table->format().hasProperty(SectionOrientation);
    }

    // A paragraph or table that starts a section (its format says so): the break before it (none
    // before the first) and the section's paper, the document's turned to the section's
    // orientation.
    bool m_sectionEnded = false; // the paragraph written last ended its section

    // Takes the general format type so that paragraphs and tables can share it. A format without
    // the orientation property writes nothing and the current section goes on.
    void writeSection(const QTextFormat& format)
    {
        const QVariant orientation = format.property(SectionOrientation);
        if (!orientation.isValid())
            return;
        const PageSetup page = pageSetup(m_doc);
        // Sorting the sides makes the result independent of how the document's own page is turned.
        // An 11906 by 16838 page gives a landscape section 16838 wide and 11906 high.
        const int longSide = std::max(page.paperWidth, page.paperHeight);
        const int shortSide = std::min(page.paperWidth, page.paperHeight);
        // The property holds the orientation plus one: 1 for portrait, 2 for landscape.
        const bool wide = orientation.toInt() == 1 + int(QPageLayout::Landscape);
        // Paragraphs in cells leave m_sectionEnded false, as they never end a section, so after a
        // table the break is still owed here.
        if (!m_body.isEmpty() && !m_sectionEnded)
            m_body += "\\sect"; // after a table
        m_sectionEnded = false;
        m_body += "\\sectd";
        // A section starts on a new page by default, so one without a page break has to say that
        // it continues on the same page.
        if (!(format.intProperty(QTextFormat::PageBreakPolicy) & QTextFormat::PageBreak_AlwaysBefore))
            m_body += "\\sbknone";
        if (wide)
            m_body += "\\lndscpsxn";
        m_body += "\\pgwsxn" + QByteArray::number(wide ? longSide : shortSide) + "\\pghsxn"
            + QByteArray::number(wide ? shortSide : longSide) + '\n';
    }

    // Walks a frame in text order. Tables go to writeTable(); other frames leave no trace of their
    // own, and their paragraphs are written in place.
    void writeFrame(QTextFrame* frame, bool inTable = false)
    {
        // True only for the item directly after a table, which is where Qt keeps an empty block. A
        // length of 1 below means a block with nothing but its separator.
        bool afterTable = false;
        for (auto it = frame->begin(); !it.atEnd(); ++it) {
            if (QTextFrame* child = it.currentFrame()) {
                if (auto* table = qobject_cast<QTextTable*>(child); table && !inTable) {
                    writeSection(table->format());
                    writeTable(table);
                    afterTable = true;
                    continue;
                }
                writeFrame(child, inTable);
            } else if (const QTextBlock block = it.currentBlock(); block.isValid()) {
                // The empty block that ends a table is not a paragraph of the text (nothing
                // shows it), unless the text ends there.
                if (!(afterTable && !inTable && block.length() == 1 && block.next().isValid()))
                    writeBlock(block, inTable, false);
            }
            afterTable = false;
        }
    }

    // Widths in twips, one for each column. Columns without a fixed width get an equal share of
    // the space between the margins: 11906 wide with margins of 1440 and three columns gives 3008.
    // A table with no columns skips the division.
    QList<int> columnWidths(const QTextTable* table) const
    {
        const QTextTableFormat tf = table->format();
        const QList<QTextLength> c = tf.columnWidthConstraints();
        const PageSetup page = pageSetup(m_doc);
        const int n = table->columns();
        const int share = n ? (page.paperWidth - page.marginLeft - page.marginRight) / n : 0;
        QList<int> widths;
        for (int i = 0; i < n; ++i)
            widths.append(i < c.size() && c[i].type() == QTextLength::FixedLength ? twips(c[i].rawValue()) : share);
        return widths;
    }

    // Gives the words for one side of a cell (t, l, b or r), or nothing when there is no line.
    // Styles other than double are written as a single line, and black is left out as the default
    // colour.
    QByteArray border(const char* side, double width, QTextFrameFormat::BorderStyle style, const QBrush& brush)
    {
        if (width <= 0 || style == QTextFrameFormat::BorderStyle_None)
            return {};
        QByteArray p = QByteArray("\\clbrdr") + side + (style == QTextFrameFormat::BorderStyle_Double ? "\\brdrdb" : "\\brdrs")
            + "\\brdrw" + QByteArray::number(twips(width));
        if (brush.style() != Qt::NoBrush && brush.color() != Qt::black)
            p += "\\brdrcf" + QByteArray::number(colorIndex(brush.color()));
        return p;
    }

    // Writes each row twice over: first the definitions of its cells, then their contents. The two
    // passes must produce the same number of cells, since RTF matches them by position alone; both
    // therefore run to the same count.
    void writeTable(QTextTable* table)
    {
        const QTextTableFormat tf = table->format();
        const QList<int> widths = columnWidths(table);
        const QByteArray gap = "\\trgaph" + QByteArray::number(twips(tf.cellPadding()));
        for (int r = 0; r < table->rows(); ++r) {
            // Cells marked absent at the right end are cut off, which lets rows differ in length.
            // The search stops at the first real cell from the right.
            int count = table->columns();
            while (count > 0 && table->cellAt(r, count - 1).format().boolProperty(AbsentCell))
                --count;
            m_body += "\\trowd" + gap;
            if (r < tf.headerRowCount())
                m_body += "\\trhdr";
            int right = 0;
            for (int c = 0; c < count; ++c) {
                const QTextTableCell cell = table->cellAt(r, c);
                const QTextTableCellFormat f = cell.format().toTableCellFormat();
                // For a covered position cellAt() returns the merged cell that covers it, so
                // comparing its row and column with r and c finds the origin. A 2 by 2 merge gives
                // \clvmgf\clmgf and \clmrg in its first row, \clvmrg\clmgf and \clmrg in its
                // second.
                if (cell.row() == r && cell.column() == c) {
                    if (cell.rowSpan() > 1)
                        m_body += "\\clvmgf";
                    if (cell.columnSpan() > 1)
                        m_body += "\\clmgf";
                } else if (cell.column() == c) {
                    m_body += "\\clvmrg";
                    if (cell.columnSpan() > 1)
                        m_body += "\\clmgf";
                } else {
                    m_body += "\\clmrg";
                }
                m_body += border("t", f.topBorder(), f.topBorderStyle(), f.topBorderBrush());
                m_body += border("l", f.leftBorder(), f.leftBorderStyle(), f.leftBorderBrush());
                m_body += border("b", f.bottomBorder(), f.bottomBorderStyle(), f.bottomBorderBrush());
                m_body += border("r", f.rightBorder(), f.rightBorderStyle(), f.rightBorderBrush());
                if (f.background().style() != Qt::NoBrush)
                    m_body += "\\clcbpat" + QByteArray::number(colorIndex(f.background().color()));
                // \cellx is the cell's right edge, not its width: columns of 3000 and 2000 twips
                // give 3000 and 5000.
                right += widths[c];
                m_body += "\\cellx" + QByteArray::number(right);
            }
            m_body += '\n';
            for (int c = 0; c < count; ++c) {
                const QTextTableCell cell = table->cellAt(r, c);
                // A covered position still needs an empty cell of its own, or the contents after
                // it would slip one cell to the left.
                if (cell.row() != r || cell.column() != c) {
                    m_body += "\\pard\\plain\\intbl\\cell\n";
                    continue;
                }
                // Gathered before writing because only the last block may end with \cell. Frames
                // inside the cell, nested tables included, are flattened into plain paragraphs.
                QList<QTextBlock> blocks;
                for (auto it = cell.begin(); !it.atEnd(); ++it) {
                    if (it.currentBlock().isValid())
                        blocks.append(it.currentBlock());
                    else if (QTextFrame* f = it.currentFrame())
                        for (QTextBlock b = m_doc.findBlock(f->firstPosition()); b.isValid() && b.position() < f->lastPosition(); b = b.next())
                            blocks.append(b);
                }
                if (blocks.isEmpty())
                    m_body += "\\pard\\plain\\intbl\\cell\n";
                for (int i = 0; i < blocks.size(); ++i)
                    writeBlock(blocks[i], true, i == blocks.size() - 1);
            }
            m_body += "\\row\n";
        }
    }

    const QTextDocument& m_doc;
    // The position in the list is the number used after \f.
    QStringList m_fonts;
    // The position plus one is the number used after \cf, \highlight, \clcbpat and \brdrcf.
    QList<QRgb> m_colors;
    QByteArray m_body;
};

} // namespace

QByteArray write(const QTextDocument& doc)
{
    // A new Writer for each call, so no fonts, colours or text pass from one document to the next.
    return Writer(doc).run();
}

} // namespace rtf
